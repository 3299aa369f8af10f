// The nosepiece tests' fixtures: frames as bytes, and a pseudo-terminal pair whose
// name the port opens while the test is the nosepiece on the other end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>

#include "nose_protocol.h"

namespace kestrix::camera::testing {

// Bytes written as numbers, a position report, a command as bytes.
inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(char(uint8_t(v)));
  return s;
}
inline std::string Reply(int position) { return Bytes({0x5A, 0xA5, 0x03, 0x82, 0x4F, 0x4B, position}); }
inline std::string Text(const NoseCommand& c) { return std::string(reinterpret_cast<const char*>(c.data()), c.size()); }

class NosePty {
 public:
  NosePty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    if (const char* name = ::ptsname(master_)) name_ = name;
    // Held open here as well: the terminal's settings last between the port's opens.
    slave_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~NosePty() {
    CloseNosepiece();
    if (slave_ >= 0) ::close(slave_);
  }
  bool Ready() const { return master_ >= 0 && slave_ >= 0 && !name_.empty(); }
  const std::string& Name() const { return name_; }

  // The nosepiece sends.
  void Write(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += size_t(n);
    }
  }
  // What the port sent, up to `count` bytes, waiting at most `bound` for them.
  std::string Read(size_t count, std::chrono::milliseconds bound = std::chrono::milliseconds(5000)) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + bound;
    while (got.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd in{master_, POLLIN, 0};
      if (::poll(&in, 1, int(left.count())) <= 0) break;
      char buffer[256];
      const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - got.size()));
      if (n <= 0) break;
      got.append(buffer, size_t(n));
    }
    return got;
  }
  // The nosepiece goes away: the port's reads fail.
  void CloseNosepiece() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string name_;
};

}  // namespace kestrix::camera::testing
