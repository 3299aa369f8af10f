// Conversion of decoded frames to the reader's packed BGR forms. FFmpeg types stay
// out of the public header; this one is internal to mediaio.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct SwsContext;

namespace mediaio {

struct MediaFrame;

// A swscale context for whole frames of one size and format; large frames are
// converted in slices on several threads (sws_scale_frame runs them). Null on failure.
SwsContext* NewFrameScaler(int src_w, int src_h, AVPixelFormat src, int dst_w, int dst_h, AVPixelFormat dst, int flags);

// 48 for sources of more than 8 bits per component (nothing is lost), else 24;
// 0 when the format cannot be converted at all.
int OutputBitsFor(AVPixelFormat source);

// Scales and converts frames to width x height BGR24/BGR48, top-down rows packed at
// width * bits / 8 bytes. Keeps its swscale context while the source stays the same.
class FrameConverter {
 public:
  FrameConverter() = default;
  ~FrameConverter();
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // False when swscale cannot take the frame's format or size.
  bool Convert(const AVFrame& source, int width, int height, int bits, MediaFrame& out);

 private:
  SwsContext* sws_ = nullptr;
  // swscale's vector writers run on past a row's end (whole blocks of pixels), so
  // they write into FFmpeg's own padded frame and the rows are packed from there.
  AVFrame* padded_ = nullptr;
  int src_w_ = 0, src_h_ = 0, dst_w_ = 0, dst_h_ = 0, dst_bits_ = 0;
  AVPixelFormat src_fmt_ = AV_PIX_FMT_NONE;
};

}  // namespace mediaio
