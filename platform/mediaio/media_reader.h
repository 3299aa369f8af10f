// Reads video files, streams and in-memory files through FFmpeg and hands out frames
// converted to BGR24 (BGR48 for sources deeper than 8 bits). No Qt.
//
// Media files and streams are outside input: a path opens with the "file" protocol
// only and never through a demuxer that can name further files (playlists,
// concatenation); a URL may use only the network protocols of kUrlProtocols; memory is
// read through our own I/O context and never touches the file system or the network.
// A frame larger than kMaxFrameSide on a side (kMaxMemoryPixels from memory) or of a
// pixel format we cannot convert is refused at open. A frame that fails to decode is
// dropped and reading goes on. One reader is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mediaio {

enum class MediaStatus : int {
  kOk = 0,
  kEnd = 1,             // no more frames
  kNotFound = -1,       // no such file
  kUnreadable = -2,     // not a media file we can parse (empty, truncated, text)
  kUnsupported = -3,    // no decoder, or a pixel format we cannot convert
  kTooLarge = -4,       // frame size beyond the limit
  kRefused = -5,        // a protocol or demuxer not allowed for this kind of input
  kDecodeError = -6,    // the input stopped on a read error (after the frames before it)
  kNoVideo = -7,        // a media file without a video stream (sound only)
};

// A short English text for logs and messages.
const char* StatusText(MediaStatus status);

struct MediaInfo {
  int width = 0;
  int height = 0;
  int bits = 24;  // 24: BGR24, 48: BGR48
  double fps = 0;
  int64_t frames = 0;          // 0 when the container does not tell (live streams)
  int64_t duration_100ns = 0;  // 0 when unknown
  bool seekable = false;
  std::string codec;           // decoder name, for logs
  std::string source_format;   // the decoder's pixel format name, for logs
};

struct MediaFrame {
  std::vector<uint8_t> data;  // rows top-down, stride bytes each
  int width = 0;
  int height = 0;
  int bits = 24;
  size_t stride = 0;  // width * bits / 8
  int64_t pts_100ns = 0;
  int64_t index = 0;  // frame number from the start, derived from the time and rate
};

inline constexpr int kMaxFrameSide = 16384;
// Frames from memory (outside bytes with no user behind them) are held to 16 megapixels.
inline constexpr int64_t kMaxMemoryPixels = int64_t(4096) * 4096;

struct MediaOptions {
  int max_side = kMaxFrameSide;
  int64_t max_pixels = int64_t(kMaxFrameSide) * kMaxFrameSide;
  // Told of every file or URL the reader opens or is asked to open (allowed false:
  // refused). For diagnostics and for tests that prove nothing else is opened.
  std::function<void(const std::string& url, bool allowed)> on_open;
};
// Protocols a URL may use; a path may use "file" only.
inline constexpr const char* kUrlProtocols = "http,https,tcp,udp,rtp,rtsp,tls";

class MediaReader {
 public:
  // A path opens with the "file" protocol only; a URL ("scheme://...") with
  // kUrlProtocols only. On failure answers null and sets *status (when non-null).
  static std::unique_ptr<MediaReader> Open(const std::string& path_or_url, MediaStatus* status);
  static std::unique_ptr<MediaReader> Open(const std::string& path_or_url, MediaOptions options,
                                           MediaStatus* status);
  // The bytes must outlive the reader. Frames beyond 16 megapixels are refused.
  static std::unique_ptr<MediaReader> OpenMemory(std::span<const uint8_t> bytes, MediaStatus* status);
  static std::unique_ptr<MediaReader> OpenMemory(std::span<const uint8_t> bytes, MediaOptions options,
                                                 MediaStatus* status);

  const MediaInfo& Info() const;
  // kOk with the next frame (rows top-down, stride = width * bits / 8), kEnd at the end.
  MediaStatus Read(MediaFrame& frame);
  // To the nearest earlier key frame, then decodes forward so that the next Read
  // answers the frame shown at time_100ns.
  MediaStatus Seek(int64_t time_100ns);

  ~MediaReader();
  MediaReader(const MediaReader&) = delete;
  MediaReader& operator=(const MediaReader&) = delete;

  struct State;

 private:
  explicit MediaReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace mediaio
