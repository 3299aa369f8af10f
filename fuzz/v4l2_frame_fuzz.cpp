// The frame converter on arbitrary bytes with an arbitrary claimed form, size, stride
// and byte count (the header of testing/frame_fixtures.h). A frame it accepts must
// come out whole; the vector and plain YUYV forms must agree on whatever they get.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "frame_convert.h"
#include "testing/frame_fixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vgrab;
  static FrameConverter converter;  // kept across inputs, as the engine keeps it across frames
  const auto frame = testing::FromFuzzInput(std::span<const uint8_t>(data, size));
  if (!frame) return 0;
  Frame out;
  if (converter.Convert(*frame, out)) {
    if (out.width != frame->width || out.height != frame->height || (out.bits != 24 && out.bits != 48) ||
        out.stride != BitmapStride(out.width, out.bits) || out.rows.size() != out.stride * size_t(out.height))
      std::abort();
  }
  // Every whole YUYV row the input holds, through both forms.
  const int32_t width = frame->width & ~1;
  if (frame->form == PixelForm::kYuyv && width > 0 && width <= 4096) {
    const size_t row = size_t(width) * 2;
    const int32_t rows = int32_t(std::min<size_t>(frame->data.size() / row, 64));
    if (rows > 0) {
      std::vector<uint8_t> plain(size_t(width) * 3 * size_t(rows)), vector(plain.size());
      YuyvToBgr24(frame->data.data(), row, width, rows, plain.data(), ptrdiff_t(width) * 3, YuyvForm::kPlain);
      YuyvToBgr24(frame->data.data(), row, width, rows, vector.data(), ptrdiff_t(width) * 3, YuyvForm::kVector);
      if (plain != vector) std::abort();
    }
  }
  return 0;
}
