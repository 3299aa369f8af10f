// Received frames to the engine's published form: bottom-up BGR rows padded to 4
// bytes, 24 bits a pixel, or 48 for 48-bit sources. YUYV, NV12 and GREY are
// converted here, MJPEG is decoded with libavcodec. The input is outside data: every
// size and byte count is checked against the bytes present before anything is read.
//
// Threads: one converter per engine, used only on that engine's frame thread (it
// keeps the MJPEG decoder between frames).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "frame.h"

namespace vgrab {

// YUYV rows to BGR24 rows, exposed so a test can hold the vector form to the plain one
// and the benchmark can time it. `src` holds `height` rows of `src_stride` bytes, each
// at least 2 * width (width even); `dst_stride` may be negative for bottom-up output.
enum class YuyvForm : uint8_t { kPlain, kVector };
bool YuyvVectorAvailable();  // the processor runs the vector form
void YuyvToBgr24(const uint8_t* src, size_t src_stride, int32_t width, int32_t height, uint8_t* dst,
                 ptrdiff_t dst_stride, YuyvForm form);

class FrameConverter {
 public:
  FrameConverter();
  ~FrameConverter();
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // Fills out.width, height, bits, stride and rows from `in` (reusing out.rows'
  // storage); false, with `out` unusable, when the frame is malformed (sizes beyond
  // 16384 x 16384, fewer bytes than its form needs, an undecodable picture).
  // `raw` and `info` are not touched: the caller moves them over.
  bool Convert(const SourceFrame& in, Frame& out);
  // Whether `in`'s bytes already are the published form (bottom-up BGR rows of the
  // bitmap stride), so that ConvertTaking hands them over instead of copying.
  static bool Adoptable(const SourceFrame& in);
  // As Convert, but an adoptable frame's buffer becomes out.rows (and `in.data` takes
  // out.rows' old storage); others are converted into out.rows as it comes (give it a
  // pooled buffer of OutputBytes, which is then reused untouched).
  bool ConvertTaking(SourceFrame& in, Frame& out);
  // The bytes of the rows Convert makes of `in` (0 when `in` is malformed): the size
  // a buffer for out.rows must have to be reused untouched.
  static size_t OutputBytes(const SourceFrame& in);

 private:
  struct Decoder;
  std::unique_ptr<Decoder> decoder_;  // MJPEG, made on first use
};

}  // namespace vgrab
