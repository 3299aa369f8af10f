// The socket routines every part of the network transport uses: POSIX UDP sockets,
// non-blocking, with the host's 30-byte padding applied on every send. Failures are
// traced with errno and answered as -1 (or a send count of 0 or less); callers decide.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace ostrel {

// A UDP socket, non-blocking; with `broadcast` SO_BROADCAST is set (a refusal closes
// the socket and answers -1 with the "socksetopt" line).
int socksetopt(bool broadcast);
// socksetopt, then bound to `address`; a refused bind closes it ("socknew" line).
int socknew(const sockaddr_in& address, bool broadcast);
// sendto / send with the padding; the error line reports the length asked for.
long socksendto(int socket, std::span<const uint8_t> data, const sockaddr_in& destination);
long socksend(int socket, std::span<const uint8_t> data);
// One datagram of at most 1500 bytes into `buffer` (which holds at least that many);
// the byte count, or -1 when none is waiting or on error. `from` may be null.
long sockrecv(int socket, uint8_t* buffer, sockaddr_in* from);
// The real milliseconds poll waits for `clock_ms` of the installed clock (a scaled
// clock runs faster than real time), at least 1 for a span that is not 0.
int PollWaitMs(uint32_t clock_ms);

// Closes a handle that is not -1 and sets it to -1.
void sockclose(int& socket);

// An IPv4 socket address from host-order address and port.
sockaddr_in MakeAddress(uint32_t host_order_ip, uint16_t port);
// Dotted text of an address in network order ("192.0.2.5").
std::string DottedText(in_addr address);

}  // namespace ostrel
