// A preset blob as the configuration object or a preset file holds it: the reader
// must refuse or convert it, and what it accepts must write and read back as the
// same records (the current layout may still bound two values of older ones, so the
// names and the camera part are compared).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "base/plbase/preset_blob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<ostrel::PresetRecord> list;
  const std::u16string key = u"TestCam";
  if (ostrel::ReadPresetBlob(std::span<const uint8_t>(data, size), key, list) != 0) return 0;
  const std::vector<uint8_t> blob = ostrel::WritePresetBlob(list, key);
  std::vector<ostrel::PresetRecord> again;
  if (ostrel::ReadPresetBlob(blob, key, again) != 0 || again.size() != list.size()) std::abort();
  for (size_t i = 0; i < list.size(); ++i) {
    if (!std::equal(list[i].begin(), list[i].begin() + 256, again[i].begin()) ||
        !std::equal(list[i].begin() + 440, list[i].end(), again[i].begin() + 440)) {
      std::abort();
    }
  }
  return 0;
}
