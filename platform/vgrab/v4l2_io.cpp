/*
 * Carries the V4L2 seam to the Linux system calls through one stateless object, reading errno
 * right after the call that set it.
 */
#include "v4l2_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace vgrab {
namespace {

class SystemIo final : public V4l2Io {
 public:
  int Open(const std::string& path) override {
    // Non-blocking: the poll loop waits, so a dequeue never hangs a stop.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0 ? fd : -errno;
  }
  int Close(int fd) override { return ::close(fd) == 0 ? 0 : -errno; }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    int r;
    // A signal restarts the request with the same `arg`, so -EINTR never reaches the caller.
    do {
      r = ::ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? -errno : 0;
  }
  void* Map(int fd, size_t length, off_t offset, int* error) override {
    void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, offset);
    // mmap fails with MAP_FAILED, which is not null; `*error` is written only then.
    if (p == MAP_FAILED) {
      *error = errno;
      return nullptr;
    }
    return p;
  }
  int Unmap(void* address, size_t length) override { return ::munmap(address, length) == 0 ? 0 : -errno; }
  int Poll(int fd, int timeout_ms, short* revents) override {
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, timeout_ms);
    // A signal ends the wait early as a time-out, leaving `*revents` unwritten.
    if (r < 0) return errno == EINTR ? 0 : -errno;
    *revents = p.revents;
    // 1 may also mean only POLLERR or POLLHUP, so `*revents` decides.
    return r;
  }
};

}  // namespace

V4l2Io& SystemV4l2Io() {
  static SystemIo io;
  return io;
}

}  // namespace vgrab
