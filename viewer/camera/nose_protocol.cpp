#include "nose_protocol.h"

#include <algorithm>
#include <string_view>

namespace kestrix::camera {

namespace {

// The reply's fixed part: sync, length 3, position report, "OK".
constexpr char kNoseReplyHeader[] = {'\x5A', '\xA5', '\x03', '\x82', '\x4F', '\x4B'};
constexpr std::string_view kNoseHeader(kNoseReplyHeader, sizeof kNoseReplyHeader);

}  // namespace

NoseCommand NoseFrame(uint8_t command, uint8_t argument) {
  NoseCommand f = {0x5A, 0xA5, 0x06, command, 0x10, 0x03, 0x01, 0x00, argument, 0};
  unsigned sum = 0;
  for (size_t i = 2; i <= 8; ++i) sum += f[i];
  f[9] = uint8_t(sum);
  return f;
}

std::vector<int> TakeNoseReplies(std::string& buffer, int objectives) {
  std::vector<int> positions;
  while (buffer.size() >= kNoseReplySize) {
    const size_t k = std::string_view(buffer).find(kNoseHeader);
    if (k == std::string_view::npos) break;
    if (k + kNoseReplySize > buffer.size()) {
      // The position byte has not come yet: what came before the header is noise.
      buffer.erase(0, k);
      break;
    }
    const int p = uint8_t(buffer[k + 6]);
    if (p >= 1 && p <= objectives) positions.push_back(p);
    buffer.erase(0, k + kNoseReplySize);
  }
  if (buffer.size() > kNoseKeptTail && std::string_view(buffer).find(kNoseHeader) == std::string_view::npos) {
    // No whole header: only a header cut at the end can still become a reply.
    buffer.erase(0, buffer.size() - kNoseKeptTail);
  }
  return positions;
}

}  // namespace kestrix::camera
