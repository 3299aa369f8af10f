// The browser's listing classifier, its file-type rank and the cache key over arbitrary
// file names and link targets: input byte 0 says whether the entry is a link, then the
// name and the target separated by a NUL.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "browse_cache.h"
#include "browse_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool link = data[0] & 1;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t nul = rest.find('\0');
  const std::string_view name = rest.substr(0, nul);
  const std::string_view target = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  const kestrix::browse::BrowsableTest browsable = [](std::string_view extension) {
    return extension == "png" || extension == "JPG" || extension.empty();
  };
  const int kind = kestrix::browse::ClassifyBrowseName(name, link, target, browsable);
  // Only a name with a dot is ever listed; links and plain files keep their signs.
  if (kind != 0 && name.find('.') == std::string_view::npos) std::abort();
  if (link ? (kind != 0 && kind != -1) : (kind != 0 && kind != 1)) std::abort();
  const int rank = kestrix::browse::FileTypeRank(name);
  if (rank < -1) std::abort();
  const std::string path = "/f/" + std::string(name);
  const kestrix::browse::ThumbnailCache cache("/c/", [](const std::string&) { return std::optional<int64_t>(0xEF53); });
  const auto key = kestrix::browse::ThumbnailCache::CacheKey(path);
  if (key[0].size() != 2 || key[1].size() != 30) std::abort();
  const std::string file = cache.CachePath(path);
  if (!file.empty() && file != "/c/" + key[0] + "/" + key[1]) std::abort();
  return 0;
}
