// The grid preset file reader on arbitrary bytes. The first byte chooses whether the
// rest is read as it is or first given a version identifier and a matching digest, so
// the record loops run too. Whatever it reads must write and read back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "md5_digest.h"
#include "view/grid_presets_file.h"

namespace {

constexpr uint8_t kIds[2][16] = {
    {0xE9, 0x94, 0x19, 0x29, 0x10, 0x63, 0x65, 0x45, 0x99, 0x90, 0x23, 0x61, 0x48, 0x4C, 0x99, 0xCA},
    {0xC6, 0x05, 0x5B, 0x1E, 0x76, 0x92, 0x05, 0x49, 0xBE, 0x75, 0xAD, 0xC1, 0xF4, 0xE8, 0x49, 0x13},
};

std::span<const uint8_t> Bytes(const std::string& s) {
  return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned choice = data[0] % 3;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (choice > 0) {
    const Md5Digest d = md5_of(bytes);
    bytes.insert(0, reinterpret_cast<const char*>(kIds[choice - 1]), 16);
    bytes.append(reinterpret_cast<const char*>(d.data()), 16);
  }
  const kestrix::GridPresetList before{{u"before", {}}};
  for (auto parse : {&kestrix::ParseGridPresetsV2, &kestrix::ParseGridPresetsV1}) {
    kestrix::GridPresetList list = before;
    const int rc = parse(Bytes(bytes), list);
    if (rc != kestrix::kGridFileOk) {
      if (rc != kestrix::kGridFileInvalid || list != before) std::abort();
      continue;
    }
    // Compared as bytes: a stored length may be a NaN.
    const std::string again = kestrix::SerializeGridPresets(list);
    kestrix::GridPresetList back;
    if (kestrix::ParseGridPresetsV2(Bytes(again), back) != kestrix::kGridFileOk ||
        kestrix::SerializeGridPresets(back) != again)
      std::abort();
  }
  return 0;
}
