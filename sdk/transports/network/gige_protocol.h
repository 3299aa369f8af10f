// The network camera protocol's constants, shared by the host transport and the
// simulated camera (platform/netcamsim) and by nothing else: the datagram header,
// the kinds, the ports and the parameter ids. Everything else each side derives on
// its own, so a misreading on one side shows against the other.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel::gige {

// Every datagram begins 'X', 'W', session byte, kind.
inline constexpr uint8_t kMagic0 = 'X';
inline constexpr uint8_t kMagic1 = 'W';
inline constexpr size_t kHeaderSize = 4;
inline constexpr size_t kSessionOffset = 2;
inline constexpr size_t kKindOffset = 3;

// A receiver on the adapter sockets and the command channel reads at most this many
// bytes per datagram; the host pads everything it sends to at least kMinSendSize.
inline constexpr size_t kMaxDatagram = 1500;
inline constexpr size_t kMinSendSize = 30;

// Cameras listen for discovery on this port (broadcast to 255.255.255.255).
inline constexpr uint16_t kDiscoveryPort = 59018;

// Kinds (the letter alone tells the kind; some serve two channels).
enum Kind : uint8_t {
  kDiscovery = 'B',     // request (host, broadcast) and reply (camera)
  kPut = 'P',           // put command, heartbeat, identity commands
  kGet = 'G',
  kOpen = 'O',
  kClose = 'C',
  kAnswer = 'R',
  kResultAnswer = 'r',  // answer carrying a 32-bit result
  kEvent = 'E',
  kNotification = 'N',
  kAck = 'A',           // command channel: event/notification ack; stream: control ack
  kStreamStart = 'S',
  kStreamStop = 'T',
  kStreamDrop = 'D',
  kResend = 'L',
};

// Parameter ids the control plane itself uses.
enum Para : uint32_t {
  kParaMac = 0,
  kParaIpConfig = 1,
  kParaExpoTime = 11,
  kParaExpoGain = 12,
  kParaSpeed = 15,
  kParaFlashData = 58,
  kParaHeartbeatWatch = 60,
  kParaHeartbeat = 62,
  kParaCmdSeq = 82,
};

}  // namespace ostrel::gige
