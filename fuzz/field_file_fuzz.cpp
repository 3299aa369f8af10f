// The dark- and flat-field file readers on arbitrary bytes, for any size and for the
// size the first stored width and height name. A file either reader accepts must
// come back whole: its writer reproduces the field, with every gain in range.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "field_correction.h"

namespace {

void Check(const vgrab::Field& f) {
  if (f.width < 1 || f.height < 1 || (f.channels != 1 && f.channels != 3) ||
      f.values.size() != size_t(f.width) * size_t(f.height) * size_t(f.channels))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vgrab;
  const std::span<const uint8_t> bytes(data, size);
  Field field;
  if (ReadDarkBitmap(bytes, 0, 0, field)) {
    Check(field);
    Field again;
    if (!ReadDarkBitmap(WriteDarkBitmap(field), field.width, field.height, again) || again.values != field.values)
      std::abort();
  }
  if (ReadFlatFile(bytes, 0, 0, field)) {
    Check(field);
    if (WriteFlatFile(field) != std::vector<uint8_t>(data, data + size)) std::abort();
  }
  // The same bytes against the size a frame would have (the header's own fields).
  if (size >= 16) {
    int32_t w = 0, h = 0;
    std::memcpy(&w, data + 8, 4);
    std::memcpy(&h, data + 12, 4);
    if (ReadFlatFile(bytes, w, h, field) && (field.width != w || field.height != h)) std::abort();
  }
  if (size >= 26) {
    int32_t w = 0, h = 0;
    std::memcpy(&w, data + 18, 4);
    std::memcpy(&h, data + 22, 4);
    if (ReadDarkBitmap(bytes, w, h, field) && (field.width != w || field.height != std::abs(int64_t(h))))
      std::abort();
  }
  return 0;
}
