/*
 * Drives a serial port from one thread that sleeps in poll on two descriptors, the port and the
 * read end of a wake pipe. A frame given to Send waits in the pending buffer until a pipe byte
 * makes the thread take and write it; bytes from the port go into the receive buffer, are
 * announced, and are picked up through WithReceived. Open has both descriptors ready before the
 * thread starts, and Close joins the thread before closing them.
 */
#include "nose_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "win/hresult.h"

namespace kestrix::camera {

namespace {

constexpr size_t kNoseReadChunk = 256;
// Bytes the page has not parsed yet beyond this are stale: only the newest are kept.
constexpr size_t kNoseReceivedCap = 4096;

int OpenNosePortFile(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  // Not shared: a second opener is refused while we hold it.
  ::ioctl(fd, TIOCEXCL);
  return fd;
}

// 115200 8N1, raw, no hardware or software flow control; written only when it differs.
void ConfigureNosePort(int fd) {
  termios current{};
  // A file that is no terminal fails here and keeps its settings; Open still succeeds.
  if (::tcgetattr(fd, &current) != 0) return;
  termios wanted = current;
  ::cfmakeraw(&wanted);
  ::cfsetispeed(&wanted, B115200);
  ::cfsetospeed(&wanted, B115200);
  // The size bits are a field, so they are cleared before CS8 is set.
  wanted.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
  wanted.c_cflag |= CS8 | CLOCAL | CREAD;
  wanted.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
  wanted.c_cc[VMIN] = 0;
  wanted.c_cc[VTIME] = 0;
  if (std::memcmp(&current, &wanted, sizeof wanted) != 0) ::tcsetattr(fd, TCSANOW, &wanted);
  ::ioctl(fd, TIOCCBRK);
  ::tcflush(fd, TCIOFLUSH);
}

}  // namespace

NosePort::NosePort(Post post)
    : post_(std::move(post)),
      read_([](int fd, void* b, size_t n) { return ::read(fd, b, n); }),
      write_([](int fd, const void* b, size_t n) { return ::write(fd, b, n); }) {}

NosePort::~NosePort() { Close(); }

uint32_t NosePort::Open(const std::string& name, const std::string& deviceFolder) {
  // A reader that ended on a failure is still joinable, and assigning a new thread over it would
  // terminate the program.
  Close();
  std::string used = name;
  int fd = OpenNosePortFile(used);
  int error = errno;
  if (fd < 0 && !name.empty() && name.find('/') == std::string::npos) {
    used = deviceFolder + "/" + name;
    fd = OpenNosePortFile(used);
    // The second attempt's error replaces the first, so the caller learns why the device folder's
    // entry failed.
    error = errno;
  }
  if (fd < 0) return win::Win32ErrorFromErrno(error);
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = errno;
    ::close(fd);
    return win::Win32ErrorFromErrno(error);
  }
  ConfigureNosePort(fd);
  fd_ = fd;
  opened_ = used;
  // Set before the thread starts, or Run could see false and end at once.
  running_.store(true);
  reader_ = std::thread([this] { Run(); });
  return 0;
}

void NosePort::Wake() {
  const char byte = 1;
  // A full pipe already wakes the reader.
  [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
}

void NosePort::Close() {
  if (reader_.joinable()) {
    // The flag goes first: the woken reader tests it right after draining the pipe.
    running_.store(false);
    Wake();
    reader_.join();
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  for (int& end : wake_) {
    if (end >= 0) ::close(end);
    end = -1;
  }
  opened_.clear();
  std::lock_guard lock(mutex_);
  received_.clear();
  pending_.clear();
}

void NosePort::Send(std::span<const uint8_t> frame) {
  if (fd_ < 0) return;
  ++queued_;
  {
    std::lock_guard lock(mutex_);
    // The frame is stored before the wake byte is written, so a reader that sees the byte finds
    // the frame.
    pending_.assign(reinterpret_cast<const char*>(frame.data()), frame.size());
  }
  Wake();
}

void NosePort::WithReceived(const std::function<void(std::string&)>& use) {
  std::lock_guard lock(mutex_);
  use(received_);
}

bool NosePort::WriteAll(const std::string& frame) {
  size_t done = 0;
  while (done < frame.size()) {
    const ssize_t n = write_(fd_, frame.data() + done, frame.size() - done);
    // A short write goes on from where it stopped: 4 of 10 bytes taken leaves 6 for the next call.
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd out{fd_, POLLOUT, 0};
      if (::poll(&out, 1, -1) >= 0) continue;
    }
    return false;
  }
  return true;
}

void NosePort::Run() {
  while (running_.load()) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      post_(kNosePortError, win::Win32ErrorFromErrno(errno));
      return;
    }
    if (fds[1].revents != 0) {
      char drain[64];
      // Empties the non-blocking pipe, so several wakes cost one pass; only the newest pending
      // frame is left to send.
      while (::read(wake_[0], drain, sizeof drain) > 0) {
      }
      if (!running_.load()) return;
      std::string frame;
      {
        std::lock_guard lock(mutex_);
        // Taking the frame by swap lets the write run without the lock, so Send need not wait for
        // the port.
        frame.swap(pending_);
      }
      if (!frame.empty() && !WriteAll(frame)) {
        // A write that fails is reported as a read that fails: the page closes the port.
        post_(kNosePortError, win::Win32ErrorFromErrno(errno));
        return;
      }
    }
    // Zero means only the pipe woke the thread. A hangup or error flag goes on to the read, which
    // reports it.
    if (fds[0].revents == 0) continue;
    char bytes[kNoseReadChunk];
    const ssize_t n = read_(fd_, bytes, sizeof bytes);
    if (n > 0) {
      {
        std::lock_guard lock(mutex_);
        received_.append(bytes, size_t(n));
        // Drops the oldest bytes: 4000 held plus 256 new make 4256, so the first 160 go.
        if (received_.size() > kNoseReceivedCap) received_.erase(0, received_.size() - kNoseReceivedCap);
      }
      post_(kNoseBytesReceived, 0);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // End of file or a failure: the device is gone.
    post_(kNosePortError, win::Win32ErrorFromErrno(n == 0 ? EIO : errno));
    return;
  }
}

}  // namespace kestrix::camera
