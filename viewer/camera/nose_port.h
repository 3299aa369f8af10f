// The nosepiece's serial port and its reader thread.
//
// Ownership and threads: the page (user-interface thread) opens, sends and closes;
// the reader thread, started by Open and joined by Close, alone reads and writes the
// port. They share the pending frame and the receive buffer under `mutex_` (no other
// lock is taken while it is held). The page wakes the thread through a pipe (a frame
// is pending, or it is to stop); the thread reports new bytes (1526) and a failed
// read or write (1525 with the Win32 error code) through `post`, which it calls
// without the lock; after a failure it ends and the port waits for Close.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>

namespace kestrix::camera {

inline constexpr int kNosePortError = 1525;
inline constexpr int kNoseBytesReceived = 1526;

class NosePort {
 public:
  // Called on the reader thread: (message, Win32 error code or 0).
  using Post = std::function<void(int message, uint32_t code)>;
  // The port's reads and writes (tests make them fail on request).
  using ReadFn = std::function<ssize_t(int fd, void* buffer, size_t length)>;
  using WriteFn = std::function<ssize_t(int fd, const void* buffer, size_t length)>;

  explicit NosePort(Post post);
  ~NosePort();
  NosePort(const NosePort&) = delete;
  NosePort& operator=(const NosePort&) = delete;

  // Opens `name` as given for reading and writing, exclusively; a name without '/'
  // that fails is opened again in `deviceFolder` ("/dev/<name>"). Sets 115200 baud, 8 data bits, no
  // parity, one stop bit and no flow control, clears a break and pending bytes and
  // starts the reader. Answers 0, or the Win32 code of the failure (nothing open).
  uint32_t Open(const std::string& name, const std::string& deviceFolder = "/dev");
  // Stops the reader, waits for its end, closes the port and empties both buffers.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The name the port was opened under (empty when closed).
  const std::string& OpenedName() const { return opened_; }

  // Replaces the pending frame (an unsent one is dropped) and wakes the reader.
  void Send(std::span<const uint8_t> frame);
  // How many frames were handed to Send while open (user-interface thread).
  uint64_t QueuedFrames() const { return queued_; }
  // Runs `use` on the receive buffer under the lock.
  void WithReceived(const std::function<void(std::string&)>& use);

  void SetIoForTesting(ReadFn read, WriteFn write) {
    read_ = std::move(read);
    write_ = std::move(write);
  }

 private:
  void Run();
  bool WriteAll(const std::string& frame);
  void Wake();

  Post post_;
  ReadFn read_;
  WriteFn write_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  std::string opened_;
  uint64_t queued_ = 0;
  std::atomic<bool> running_{false};
  std::mutex mutex_;
  std::string received_;  // guarded by mutex_
  std::string pending_;   // guarded by mutex_
  std::thread reader_;
};

}  // namespace kestrix::camera
