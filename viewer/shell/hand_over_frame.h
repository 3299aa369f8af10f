// The frames a second start of the program sends the running one, one per file to
// open: u32 tag "OPEN" (0x4E45504F), u32 byte count (even, 2..65,536), then the path
// as UTF-16LE with its terminating zero; both numbers little-endian. What arrives is
// outside input: the reader checks every frame and hands on only sound paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrix {

inline constexpr uint32_t kOpenFrameTag = 0x4E45504F;
inline constexpr uint32_t kMaxOpenFrameBytes = 65536;
inline constexpr size_t kOpenFrameHeaderBytes = 8;

// The frame for `path` (no zero inside); empty when the path does not fit a frame.
std::vector<uint8_t> EncodeOpenFrame(const std::u16string& path);

// Reads the frames of one connection as its bytes come in. A header that cannot be
// trusted (wrong tag, odd, zero or oversized count) leaves the stream without a known
// frame boundary: the reader stops and the connection is to be closed. A body whose
// text is not a zero-terminated path is dropped and reading goes on with the next
// frame.
class OpenFrameReader {
 public:
  enum class State { kReading, kBroken };

  // Takes `size` more bytes; appends each sound path to `paths`.
  State Feed(const uint8_t* data, size_t size, std::vector<std::u16string>* paths);

  State state() const { return state_; }
  // True while a frame has begun but is not complete (a sender that stops here stalls).
  bool InsideFrame() const { return !buffer_.empty(); }
  // Frames dropped so far for their bodies.
  int DroppedFrames() const { return dropped_; }

 private:
  std::vector<uint8_t> buffer_;  // the current frame's bytes so far
  uint32_t body_bytes_ = 0;     // known once the header is complete
  State state_ = State::kReading;
  int dropped_ = 0;
};

}  // namespace kestrix
