// Defect storage as a camera delivers it: first the raw bytes as a whole record
// (length, '2', decompressed length, bzip2 body, serial number), then the same bytes
// as an already decompressed body of each version.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/plbase/defect_storage.h"

namespace {

struct Lists {
  ostrel::CameraDefectList l[ostrel::kDefectTableSlots] = {};
  ~Lists() { ostrel::FreeDefectLists(l, ostrel::kDefectTableSlots); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 9) {
    const uint32_t length = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                            uint32_t(data[3]) << 24;
    if (length >= 9 && length <= size && data[4] == '2') {
      Lists lists;
      ostrel::PlbOnReadDefectV2(data + 4, length, uint32_t(size), 2, true, lists.l);
    }
  }
  Lists lists;
  ostrel::ParseDefectBody(std::span<const uint8_t>(data, size), size > 2 ? data[1] : 1, false, lists.l);
  for (const char version : {'2', '3', '4'}) {
    ostrel::CameraDefectList one{};
    ostrel::PlbParseDefectList(one, data, size, version);
    ostrel::FreeDefectLists(&one, 1);
  }
  return 0;
}
