#include "mediaio/media_convert.h"

#include <algorithm>
#include <thread>

#include "mediaio/media_reader.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace mediaio {

namespace {

// swscale treats the JPEG (full-range) formats as deprecated aliases; naming the
// plain format and the range explicitly keeps the colours right and the log quiet.
AVPixelFormat PlainFormat(AVPixelFormat f, bool* full_range) {
  switch (f) {
    case AV_PIX_FMT_YUVJ420P: *full_range = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: *full_range = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: *full_range = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: *full_range = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: *full_range = true; return AV_PIX_FMT_YUV411P;
    default: return f;
  }
}

// Conversion of a 4K frame is as costly as decoding it: slices go to several threads.
int ConversionThreads(int height) {
  if (height < 540) return 1;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return int(std::min(cores, 8u));
}

}  // namespace

SwsContext* NewFrameScaler(int src_w, int src_h, AVPixelFormat src, int dst_w, int dst_h, AVPixelFormat dst,
                           int flags) {
  SwsContext* s = sws_alloc_context();
  if (s == nullptr) return nullptr;
  av_opt_set_int(s, "srcw", src_w, 0);
  av_opt_set_int(s, "srch", src_h, 0);
  av_opt_set_int(s, "src_format", src, 0);
  av_opt_set_int(s, "dstw", dst_w, 0);
  av_opt_set_int(s, "dsth", dst_h, 0);
  av_opt_set_int(s, "dst_format", dst, 0);
  av_opt_set_int(s, "sws_flags", flags, 0);
  av_opt_set_int(s, "threads", ConversionThreads(std::max(src_h, dst_h)), 0);
  if (sws_init_context(s, nullptr, nullptr) < 0) {
    sws_freeContext(s);
    return nullptr;
  }
  return s;
}

int OutputBitsFor(AVPixelFormat source) {
  bool full = false;
  const AVPixelFormat plain = PlainFormat(source, &full);
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(plain);
  if (d == nullptr || sws_isSupportedInput(plain) <= 0) return 0;
  if (d->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) return 0;
  int depth = 0;
  for (int i = 0; i < d->nb_components; ++i) depth = std::max(depth, d->comp[i].depth);
  return depth > 8 ? 48 : 24;
}

FrameConverter::~FrameConverter() {
  sws_freeContext(sws_);
  av_frame_free(&padded_);
}

bool FrameConverter::Convert(const AVFrame& source, int width, int height, int bits, MediaFrame& out) {
  const AVPixelFormat src_fmt = AVPixelFormat(source.format);
  const AVPixelFormat dst_fmt = bits == 48 ? AV_PIX_FMT_BGR48LE : AV_PIX_FMT_BGR24;
  if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0) return false;
  if (sws_ == nullptr || src_fmt != src_fmt_ || source.width != src_w_ || source.height != src_h_ ||
      width != dst_w_ || height != dst_h_ || bits != dst_bits_) {
    sws_freeContext(sws_);
    sws_ = nullptr;
    bool full_range = source.color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat plain = PlainFormat(src_fmt, &full_range);
    if (OutputBitsFor(src_fmt) == 0) return false;
    SwsContext* s = NewFrameScaler(source.width, source.height, plain, width, height, dst_fmt, SWS_BILINEAR);
    if (s == nullptr) return false;
    // Source colourspace from the frame (BT.601 unless it says otherwise); output full-range RGB.
    const int space = source.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    const int* coefs = sws_getCoefficients(space);
    sws_setColorspaceDetails(s, coefs, full_range ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                             1 << 16);
    sws_ = s;
    src_fmt_ = src_fmt;
    src_w_ = source.width;
    src_h_ = source.height;
    dst_w_ = width;
    dst_h_ = height;
    dst_bits_ = bits;
  }
  if (padded_ == nullptr || padded_->width != width || padded_->height != height || padded_->format != dst_fmt) {
    av_frame_free(&padded_);
    padded_ = av_frame_alloc();
    if (padded_ == nullptr) return false;
    padded_->width = width;
    padded_->height = height;
    padded_->format = dst_fmt;
    // Rows aligned to 64 bytes and the tail padding FFmpeg's writers count on.
    if (av_frame_get_buffer(padded_, 64) < 0) {
      av_frame_free(&padded_);
      return false;
    }
  }
  AVFrame* src = av_frame_clone(&source);
  bool ok = src != nullptr;
  if (ok) {
    // swscale does not know the JPEG formats' range from the format any more.
    bool full = false;
    src->format = PlainFormat(AVPixelFormat(src->format), &full);
    ok = sws_scale_frame(sws_, padded_, src) >= 0;
  }
  av_frame_free(&src);
  if (!ok) return false;
  const size_t stride = size_t(width) * size_t(bits / 8);
  // Resizing a reused buffer to the same size costs nothing; no clearing of what is overwritten.
  if (out.data.size() != stride * size_t(height)) out.data.resize(stride * size_t(height));
  av_image_copy_plane(out.data.data(), int(stride), padded_->data[0], padded_->linesize[0], int(stride), height);
  out.width = width;
  out.height = height;
  out.bits = bits;
  out.stride = stride;
  return true;
}

}  // namespace mediaio
