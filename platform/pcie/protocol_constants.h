// The register-file protocol between the library and a PCIe camera card: positions
// in the register file, packet codes, the reply marker and the timing limits. The
// host (sdk/transports/pcie) and the simulated card (platform/pcisim) share only
// this header; each builds and parses packets on its own.
#pragma once

#include <cstdint>

namespace pcie {

// Positions in the register file.
inline constexpr uint32_t kReadRequestPosition = 0;      // read requests (written)
inline constexpr uint32_t kReplyPosition = 0;            // their replies (read)
inline constexpr uint32_t kStatusPosition = 0x6000;      // reply status word (read)
inline constexpr uint32_t kWritePosition = 0x10000;      // writes and stream commands

// Packet layout: all numbers big-endian.
inline constexpr uint32_t kReadRequestSize = 28;
inline constexpr uint32_t kWriteHeaderSize = 24;
inline constexpr uint32_t kReplyHeaderSize = 28;
inline constexpr uint32_t kStreamCommandSize = 28;
inline constexpr uint8_t kPacketVersion[2] = {0x01, 0x00};
inline constexpr uint16_t kRequestFlags = 0x4001;
inline constexpr uint16_t kCommandRead = 0x0800;
inline constexpr uint16_t kCommandWrite = 0x0802;
inline constexpr uint16_t kReadDataLength = 12;          // command data of a read request
inline constexpr uint16_t kWriteDataLengthBase = 8;      // + the data bytes

// Stream command: bytes 0-1, 9, 10, 13 fixed; byte 11 the code.
inline constexpr uint8_t kStreamMagic = 0x05;
inline constexpr uint8_t kStreamByte9 = 0x01;
inline constexpr uint8_t kStreamByte10 = 0xA0;
inline constexpr uint8_t kStreamByte13 = 0x0C;
inline constexpr uint8_t kStreamStart = 14;
inline constexpr uint8_t kStreamStop = 12;

// The status word: marker in the upper half, request id in the lower half.
inline constexpr uint32_t kReplyMarker = 0xAAAA;

// The card's register that holds the address of its description manifest.
inline constexpr uint32_t kManifestRegister = 0x1D0;

// Reply polling.
inline constexpr uint32_t kReplyPollMs = 5;
inline constexpr uint32_t kReplyLimitMs = 50;

// The device interface class of camera cards.
inline constexpr const char* kInterfaceClass = "{a8af2540-e35c-458a-b92c-7236b55ec8d9}";

}  // namespace pcie
