// The seam between the V4L2 source and the kernel: the six calls it makes on a video
// device. The real one goes to the system calls; the fake (v4l2_fake.h) answers as a
// UVC camera would, with faults on request, so the source's handling of hostile
// device answers can be tested without a device.
//
// Errors are values: every call answers 0 (or a descriptor, or a count) on success and
// the negative errno on failure, so no caller reads errno across threads.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace vgrab {

class V4l2Io {
 public:
  virtual ~V4l2Io() = default;
  // A descriptor (>= 0) or -errno.
  virtual int Open(const std::string& path) = 0;
  virtual int Close(int fd) = 0;
  // 0 or -errno; `arg` is the request's structure, as for ioctl(2).
  virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
  // The mapping of `length` bytes at the buffer's `offset` (read-only), or nullptr
  // with `*error` set to the errno.
  virtual void* Map(int fd, size_t length, off_t offset, int* error) = 0;
  virtual int Unmap(void* address, size_t length) = 0;
  // Waits up to `timeout_ms` for a buffer to dequeue: 1 with `*revents` set, 0 on
  // time-out, -errno on failure.
  virtual int Poll(int fd, int timeout_ms, short* revents) = 0;
};

// The system calls.
V4l2Io& SystemV4l2Io();

}  // namespace vgrab
