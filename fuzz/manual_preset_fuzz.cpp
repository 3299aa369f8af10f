// The manual counting presets' reader on arbitrary bytes. The first byte picks a road:
// even, the rest is a stored list behind the digest this target computes (so that the
// records are reached, whatever the magic); odd, the rest is a ".cmpst" file. Never a
// crash; never more presets or classes than the bytes can hold; sizes and shapes within
// the editor's limits; what reads writes and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "manual_count_presets.h"
#include "md5_digest.h"

using namespace kestrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  std::vector<uint8_t> blob;
  if (data[0] % 2 == 0) {
    blob.assign(rest.begin(), rest.end());
    if (blob.size() >= 32) {
      const Md5Digest d = md5_of(std::string_view(reinterpret_cast<const char*>(blob.data()) + 32, blob.size() - 32));
      std::copy(d.begin(), d.end(), blob.begin() + 16);
    }
  } else {
    const std::optional<std::span<const uint8_t>> stored = PresetFileBlob(rest, kManualPresetStorage.extension);
    if (!stored) return 0;
    blob.assign(stored->begin(), stored->end());
  }
  const std::vector<CountManualSaveV2> read = ParseManualPresets(blob);
  size_t classes = 0;
  for (const CountManualSaveV2& p : read) {
    classes += p.classes.size();
    for (const ManualCountClassDef& c : p.classes)
      if (c.size < 1 || c.size > 7 || c.shape > 6) std::abort();
  }
  // A preset takes at least 8 bytes after the header, a class at least 8 more.
  if (!read.empty() && 36 + 8 * read.size() + 8 * classes > blob.size()) std::abort();
  if (ParseManualPresets(SerializeManualPresets(read)) != read) std::abort();
  return 0;
}
