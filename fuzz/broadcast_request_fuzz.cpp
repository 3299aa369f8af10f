// The broadcast server's request reader on any bytes: every input gets a verdict,
// and a complete request within the limit gets the same verdict however it is split.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "broadcast_http.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const vgrab::RequestVerdict whole = vgrab::ReadRequest(bytes);
  // The server judges each growing prefix; a verdict other than "incomplete" ends the
  // request, so a shorter prefix may only be incomplete or the same verdict's cause.
  if (whole == vgrab::RequestVerdict::kLiveStream) {
    for (size_t n = 0; n < size; ++n) {
      const vgrab::RequestVerdict part = vgrab::ReadRequest(bytes.first(n));
      if (part != vgrab::RequestVerdict::kIncomplete) std::abort();
    }
  }
  return 0;
}
