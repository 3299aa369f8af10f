// The colour composite's preset reader on arbitrary bytes. The target puts the right
// digest into bytes 16..31 first, so inputs get past it to the presets. What is read
// must write and read back as the same presets, and an import never gives more than
// the menu can offer.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "composite_presets.h"
#include "md5_digest.h"

using kestrix::composite::CompositePreset;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> blob(data, data + size);
  if (blob.size() >= 32) {
    const Md5Digest d = md5_of(std::string_view(reinterpret_cast<const char*>(blob.data()) + 32, blob.size() - 32));
    std::copy(d.begin(), d.end(), blob.begin() + 16);
  }
  const std::vector<CompositePreset> read = kestrix::composite::ReadCompositePresets(blob.data(), blob.size());
  // Each preset takes at least 28 bytes: never more presets than the bytes can hold.
  if (read.size() > size / 28) std::abort();
  const std::vector<uint8_t> written = kestrix::composite::WriteCompositePresets(read);
  if (kestrix::composite::ReadCompositePresets(written.data(), written.size()) != read) std::abort();
  if (kestrix::composite::ImportCompositePresets(blob).size() > kestrix::composite::kMaxCompositePresets) std::abort();
  return 0;
}
