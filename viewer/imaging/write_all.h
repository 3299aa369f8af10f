#pragma once
// Writes every byte to a descriptor, going on after short writes and interruptions.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace kestrix {

inline bool WriteAll(int fd, const void* data, size_t n) {
  const auto* at = static_cast<const uint8_t*>(data);
  while (n > 0) {
    const ssize_t done = ::write(fd, at, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    at += done;
    n -= size_t(done);
  }
  return true;
}

}  // namespace kestrix
