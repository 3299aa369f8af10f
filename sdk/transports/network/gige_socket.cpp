/*
 * Wraps the POSIX UDP calls for the transport: making and binding sockets, sending with padding,
 * receiving without blocking, and converting waits and addresses. socknew builds on socksetopt,
 * and both hand the descriptor to the caller, who releases it with sockclose. The two send
 * routines differ in that socksend needs a socket already connected to its peer.
 */
#include "network/gige_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "base/log/trace_log.h"
#include "network/datagram.h"
#include "win/clock.h"
#include "win/scaled_clock.h"

namespace ostrel {

int socksetopt(bool broadcast) {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (s < 0) return -1;
  if (broadcast) {
    const int32_t on = 1;
    if (::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
      // Traced before the close, which could overwrite errno.
      OSTREL_TRACE_ERROR("%s: errno = %u", "socksetopt", unsigned(errno));
      ::close(s);
      return -1;
    }
  }
  int nonblocking = 1;
  (void)::ioctl(s, FIONBIO, &nonblocking);
  return s;
}

int socknew(const sockaddr_in& address, bool broadcast) {
  int s = socksetopt(broadcast);
  if (s < 0) return -1;
  if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    OSTREL_TRACE_ERROR("%s: errno = %u", "socknew", unsigned(errno));
    sockclose(s);
    return -1;
  }
  return s;
}

long socksendto(int socket, std::span<const uint8_t> data, const sockaddr_in& destination) {
  std::vector<uint8_t> padded;
  // `padded` must live until the send returns, because `wire` may point into it.
  const auto wire = PadForSend(data, padded);
  const long n = ::sendto(socket, wire.data(), wire.size(), MSG_NOSIGNAL,
                          reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
  if (n <= 0) {
    OSTREL_TRACE_ERROR("%s: errno = %u, len = %u", "socksendto", unsigned(errno),
                       unsigned(data.size()));
  }
  // The count is that of the padded datagram, so a 10-byte command returns 30 on success.
  return n;
}

long socksend(int socket, std::span<const uint8_t> data) {
  std::vector<uint8_t> padded;
  const auto wire = PadForSend(data, padded);
  const long n = ::send(socket, wire.data(), wire.size(), MSG_NOSIGNAL);
  if (n <= 0) {
    OSTREL_TRACE_ERROR("%s: errno = %u, len = %u", "socksend", unsigned(errno),
                       unsigned(data.size()));
  }
  return n;
}

long sockrecv(int socket, uint8_t* buffer, sockaddr_in* from) {
  socklen_t length = sizeof(sockaddr_in);
  // A longer datagram is cut at 1500 bytes by the kernel (MSG_TRUNC not asked for).
  const long n = ::recvfrom(socket, buffer, gige::kMaxDatagram, MSG_DONTWAIT,
                            reinterpret_cast<sockaddr*>(from), from ? &length : nullptr);
  // 0 is an empty datagram, not an end of stream.
  return n < 0 ? -1 : n;
}

int PollWaitMs(uint32_t clock_ms) {
  double ms = clock_ms;
  if (const auto* scaled = dynamic_cast<const win::ScaledClock*>(&win::CurrentClock())) {
    ms /= scaled->factor();
  }
  // With a factor of 10, 100 ms become 10, and 5 ms become 0.5, raised to 1 so that a poll loop
  // does not spin. A span of 0 stays 0 and polls without waiting.
  return clock_ms == 0 ? 0 : std::max(1, int(ms));
}

void sockclose(int& socket) {
  if (socket >= 0) ::close(socket);
  // Makes a second call on the same variable harmless; the descriptor number may already belong to
  // another socket.
  socket = -1;
}

sockaddr_in MakeAddress(uint32_t host_order_ip, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(host_order_ip);
  return a;
}

std::string DottedText(in_addr address) {
  // INET_ADDRSTRLEN has room for the longest dotted address and its terminator.
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

}  // namespace ostrel
