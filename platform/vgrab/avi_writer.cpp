/*
 * Wraps vgrab::MediaWriter in a handle for callers: open checks the arguments and chooses the
 * codec, each write adds one picture, and close finishes the file and frees the handle, while
 * exceptions become null or an error code.
 */
#include "avi_writer.h"

#include <memory>

#include "frame.h"
#include "record_media.h"
#include "engine.h"

struct VgrabAviWriter {
  std::unique_ptr<vgrab::MediaWriter> writer;
  int32_t width = 0;
  int32_t height = 0;
};

HVgrabAvi vgrab_avi_open(const char* path, int32_t width, int32_t height, int32_t quality, double fps) {
  // Written as !(fps > 0) so that NaN is refused too, which fps <= 0 would let through.
  if (path == nullptr || *path == '\0' || width <= 0 || height <= 0 || !(fps > 0)) return nullptr;
  try {
    vgrab::MediaWriterOptions o;
    o.codec = quality < 0 ? vgrab::MediaCodec::kUncompressed : vgrab::MediaCodec::kMjpeg;
    o.quality = quality;
    o.width = width;
    o.height = height;
    vgrab::RateFraction(fps, &o.rate_num, &o.rate_den);
    std::string error;
    auto writer = vgrab::MediaWriter::Open(path, o, &error);
    if (writer == nullptr) return nullptr;
    return new VgrabAviWriter{std::move(writer), width, height};
  } catch (...) {
    return nullptr;
  }
}

int32_t vgrab_avi_write(HVgrabAvi avi, const void* rows) {
  if (avi == nullptr || rows == nullptr) return vgrab::kEInvalidArg;
  try {
    const size_t stride = vgrab::BitmapStride(avi->width, 24);
    return avi->writer->Write(static_cast<const uint8_t*>(rows), stride, true) ? vgrab::kSOk : vgrab::kEFail;
  } catch (...) {
    return vgrab::kEFail;
  }
}

void vgrab_avi_close(HVgrabAvi avi) {
  if (avi == nullptr) return;
  try {
    avi->writer->Close();
  } catch (...) {
  }
  // The handle is freed even when Close throws, so it must not be used again.
  delete avi;
}
