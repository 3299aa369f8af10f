// The nosepiece reply parser on arbitrary bytes cut into arbitrary reads: the first
// byte gives the objective count, then each read is a length byte and that many
// bytes. After every read no position outside 1..count comes back and the kept
// buffer is at most a reply without its position byte.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "nose_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int objectives = data[0] % 10;
  std::string buffer;
  size_t at = 1;
  while (at < size) {
    const size_t asked = data[at++];
    const size_t length = std::min(asked, size - at);
    buffer.append(reinterpret_cast<const char*>(data + at), length);
    at += length;
    for (int p : kestrix::camera::TakeNoseReplies(buffer, objectives))
      if (p < 1 || p > objectives) std::abort();
    if (buffer.size() >= kestrix::camera::kNoseReplySize) std::abort();
  }
  return 0;
}
