// The media reader on in-memory files through its own I/O context (the road that
// files and URLs share past the opening): at most 16 frames decoded per input, frames
// held to 16 megapixels, and a seek when the input claims to allow one.
#include <cstddef>
#include <cstdint>

#include "mediaio/media_reader.h"

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)quiet;
  using namespace mediaio;
  MediaStatus status = MediaStatus::kOk;
  auto reader = MediaReader::OpenMemory({data, size}, &status);
  if (reader == nullptr) {
    if (status == MediaStatus::kOk) __builtin_trap();  // a failure must say why
    return 0;
  }
  const MediaInfo& info = reader->Info();
  if (info.width <= 0 || info.height <= 0 || int64_t(info.width) * info.height > kMaxMemoryPixels) __builtin_trap();
  MediaFrame frame;
  for (int i = 0; i < 16 && reader->Read(frame) == MediaStatus::kOk; ++i) {
    // Every frame comes in the size and form told at open.
    if (frame.width != info.width || frame.height != info.height || frame.bits != info.bits ||
        frame.stride != size_t(info.width) * size_t(info.bits / 8) || frame.data.size() != frame.stride * size_t(frame.height)) {
      __builtin_trap();
    }
  }
  if (info.seekable && reader->Seek(info.duration_100ns / 2) == MediaStatus::kOk) reader->Read(frame);
  return 0;
}
