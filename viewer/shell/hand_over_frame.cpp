/*
 * Packs a file path into a frame of tag, byte count and zero-terminated UTF-16 text, and unpacks
 * such frames from a stream that may arrive in pieces of any size. The reader collects first a
 * header and then the body it announces, and keeps unfinished bytes between calls.
 */
#include "hand_over_frame.h"

#include <algorithm>

namespace kestrix {
namespace {

uint32_t ReadU32(const uint8_t* p) {
  // Low byte first on every machine, matching AppendU32.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void AppendU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(uint8_t(v >> shift));
}

bool HeaderIsSound(uint32_t tag, uint32_t count) {
  return tag == kOpenFrameTag && count >= 2 && count % 2 == 0 && count <= kMaxOpenFrameBytes;
}

// A body is a path of at least one character followed by its one terminating zero.
bool BodyToPath(const uint8_t* body, uint32_t bytes, std::u16string* path) {
  const uint32_t units = bytes / 2;
  path->clear();
  for (uint32_t i = 0; i < units; ++i) {
    const char16_t c = char16_t(body[2 * i] | body[2 * i + 1] << 8);
    const bool last = i + 1 == units;
    // Refuses both a zero inside the path and a last unit that is not zero.
    if ((c == 0) != last) return false;
    if (!last) path->push_back(c);
  }
  return !path->empty();
}

}  // namespace

std::vector<uint8_t> EncodeOpenFrame(const std::u16string& path) {
  // The count includes the terminator: a path of 2 units gives 6 bytes.
  const size_t bytes = (path.size() + 1) * 2;
  if (path.empty() || bytes > kMaxOpenFrameBytes || path.find(u'\0') != std::u16string::npos)
    return {};
  std::vector<uint8_t> frame;
  frame.reserve(kOpenFrameHeaderBytes + bytes);
  AppendU32(&frame, kOpenFrameTag);
  AppendU32(&frame, uint32_t(bytes));
  for (const char16_t c : path) {
    frame.push_back(uint8_t(c));
    frame.push_back(uint8_t(c >> 8));
  }
  frame.push_back(0);
  frame.push_back(0);
  return frame;
}

OpenFrameReader::State OpenFrameReader::Feed(const uint8_t* data, size_t size,
                                             std::vector<std::u16string>* paths) {
  while (size > 0 && state_ == State::kReading) {
    const size_t wanted =
        buffer_.size() < kOpenFrameHeaderBytes ? kOpenFrameHeaderBytes : kOpenFrameHeaderBytes + body_bytes_;
    const size_t take = std::min(size, wanted - buffer_.size());
    buffer_.insert(buffer_.end(), data, data + take);
    data += take;
    size -= take;
    if (buffer_.size() < wanted) break;
    // A sound count is at least 2, so a wanted size equal to the header can only mean that the
    // header has just been completed.
    if (wanted == kOpenFrameHeaderBytes) {
      const uint32_t count = ReadU32(buffer_.data() + 4);
      if (!HeaderIsSound(ReadU32(buffer_.data()), count)) {
        // Without a sound count the next frame's start is unknown, so reading stops for good;
        // later calls take no data.
        state_ = State::kBroken;
        buffer_.clear();
        break;
      }
      body_bytes_ = count;
      continue;
    }
    std::u16string path;
    // The length was sound, so a bad body costs only its own frame and reading goes on.
    if (BodyToPath(buffer_.data() + kOpenFrameHeaderBytes, body_bytes_, &path))
      paths->push_back(std::move(path));
    else
      ++dropped_;
    buffer_.clear();
    body_bytes_ = 0;
  }
  return state_;
}

}  // namespace kestrix
