/*
 * Binds a non-blocking UDP socket and hands out one datagram per call, with its sender,
 * destination and bytes. Waits come in as milliseconds of the installed clock and become real ones
 * before poll. A failed set-up throws nothing: it leaves an errno for the caller to read first.
 */
#include "netcamsim/datagram_tap.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "network/gige_protocol.h"
#include "win/clock.h"
#include "win/scaled_clock.h"

namespace netcamsim {

// Rounds up so that a short wait does not turn into a poll that returns at once: 5 ms at factor 10
// is 0.5, which becomes 1.
int RealWaitMs(uint32_t clock_ms) {
  double ms = clock_ms;
  if (const auto* scaled = dynamic_cast<const win::ScaledClock*>(&win::CurrentClock())) {
    ms /= scaled->factor();
  }
  return int(std::ceil(ms));
}

DatagramTap::DatagramTap(uint32_t host_order_ip, uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  // IP_PKTINFO makes the kernel attach the destination address to each datagram; without it
  // Receive would leave `to` at zero.
  const int on = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  ::setsockopt(fd_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(host_order_ip);
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) error_ = errno;
}

DatagramTap::~DatagramTap() {
  if (fd_ >= 0) ::close(fd_);
}

uint16_t DatagramTap::port() const {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);
}

std::optional<ReceivedDatagram> DatagramTap::Receive(uint32_t clock_ms) {
  if (fd_ < 0) return std::nullopt;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, RealWaitMs(clock_ms)) <= 0) return std::nullopt;
  ReceivedDatagram d;
  d.bytes.resize(ostrel::gige::kMaxDatagram);
  iovec io{d.bytes.data(), d.bytes.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
  msghdr m{};
  m.msg_name = &d.from;
  m.msg_namelen = sizeof d.from;
  m.msg_iov = &io;
  m.msg_iovlen = 1;
  m.msg_control = control;
  m.msg_controllen = sizeof control;
  const ssize_t n = ::recvmsg(fd_, &m, 0);
  // poll can announce a datagram that the kernel then drops for a bad checksum; the non-blocking
  // socket ends that case here as none.
  if (n < 0) return std::nullopt;
  d.bytes.resize(size_t(n));
  for (cmsghdr* c = CMSG_FIRSTHDR(&m); c != nullptr; c = CMSG_NXTHDR(&m, c)) {
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
      in_pktinfo info;
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      d.to = info.ipi_addr;
    }
  }
  return d;
}

}  // namespace netcamsim
