// The simulated camera's receiving end: a UDP socket that records every datagram it
// gets with its source, its destination address and its bytes, as the camera saw it.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace netcamsim {

struct ReceivedDatagram {
  sockaddr_in from{};
  in_addr to{};  // the destination address the datagram carried
  std::vector<uint8_t> bytes;
};

class DatagramTap {
 public:
  // Bound to `host_order_ip`:`port` (port 0: any) with SO_REUSEADDR, so several
  // cameras share the discovery port, and SO_BROADCAST.
  DatagramTap(uint32_t host_order_ip, uint16_t port);
  ~DatagramTap();
  DatagramTap(const DatagramTap&) = delete;
  DatagramTap& operator=(const DatagramTap&) = delete;

  int error() const { return error_; }  // errno of a failed set-up, else 0
  int fd() const { return fd_; }
  uint16_t port() const;

  // The next datagram, waiting at most `clock_ms` of the installed clock's time
  // (converted to real time for the kernel's wait); none when nothing came.
  std::optional<ReceivedDatagram> Receive(uint32_t clock_ms);

 private:
  int fd_ = -1;
  int error_ = 0;
};

// Real milliseconds for a span of the installed clock (scaled clocks run faster).
int RealWaitMs(uint32_t clock_ms);

}  // namespace netcamsim
