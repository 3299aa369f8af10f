/*
 * Builds the packets the host writes to a card's register file and derives card ids from interface
 * paths. Read and write requests start as zeroed buffers, get their header and then their own
 * fields or data, and are checksummed last, since the sums cover all bytes from 8 on. Stream
 * commands have a fixed layout without checksums.
 */
#include "pcie/pci_packets.h"

#include "pcie/protocol_constants.h"

namespace ostrel {
namespace {

void Put16(std::vector<uint8_t>& p, size_t at, uint32_t v) {
  p[at] = uint8_t(v >> 8);
  p[at + 1] = uint8_t(v);
}
void Put32(std::vector<uint8_t>& p, size_t at, uint32_t v) {
  // High half first: 0x1D0 is stored as 00 00 01 D0.
  Put16(p, at, v >> 16);
  Put16(p, at + 2, v & 0xFFFF);
}

// Header checksum over bytes 8-15; the packet checksum continues that sum to the end
// (odd data padded with a zero byte that is not sent).
void Checksums(std::vector<uint8_t>& p) {
  // Bytes 0 to 7 are outside both sums, so storing the results at 2 to 5 does not disturb them.
  const std::span<const uint8_t> all(p);
  const uint16_t header = AddWords(0, all.subspan(8, 8));
  const uint16_t packet = AddWords(header, all.subspan(16));
  Put16(p, 2, uint16_t(~header));
  Put16(p, 4, uint16_t(~packet));
}

void Header(std::vector<uint8_t>& p, uint16_t command, uint16_t data_length, uint16_t id, uint32_t address) {
  p[0] = pcie::kPacketVersion[0];
  p[1] = pcie::kPacketVersion[1];
  Put16(p, 8, pcie::kRequestFlags);
  Put16(p, 10, command);
  Put16(p, 12, data_length);
  Put16(p, 14, id);
  Put32(p, 20, address);
}

}  // namespace

uint16_t AddWords(uint16_t sum, std::span<const uint8_t> bytes) {
  uint32_t s = sum;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    // An odd last byte becomes the high half of a word: AA BB CC adds 0xAABB and 0xCC00, giving
    // 0x176BB, and the carry folds back to 0x76BC.
    s += uint32_t(bytes[i]) << 8 | (i + 1 < bytes.size() ? bytes[i + 1] : 0);
    s = (s & 0xFFFF) + (s >> 16);
  }
  return uint16_t(s);
}

std::vector<uint8_t> BuildReadRequest(uint16_t id, uint32_t address, uint16_t length) {
  std::vector<uint8_t> p(pcie::kReadRequestSize, 0);
  Header(p, pcie::kCommandRead, pcie::kReadDataLength, id, address);
  Put16(p, 26, length);
  Checksums(p);
  return p;
}

std::vector<uint8_t> BuildWriteRequest(uint16_t id, uint32_t address, std::span<const uint8_t> data) {
  std::vector<uint8_t> p(pcie::kWriteHeaderSize + data.size(), 0);
  // The length field counts more than the data: three data bytes give 11.
  Header(p, pcie::kCommandWrite, uint16_t(pcie::kWriteDataLengthBase + data.size()), id, address);
  std::copy(data.begin(), data.end(), p.begin() + pcie::kWriteHeaderSize);
  Checksums(p);
  return p;
}

std::vector<uint8_t> BuildStreamCommand(uint8_t code) {
  std::vector<uint8_t> p(pcie::kStreamCommandSize, 0);
  p[0] = p[1] = pcie::kStreamMagic;
  p[9] = pcie::kStreamByte9;
  p[10] = pcie::kStreamByte10;
  p[11] = code;
  p[13] = pcie::kStreamByte13;
  return p;
}

std::string IdFromPath(const std::string& path) {
  std::string id = path;
  const std::string parts[] = {"\\\\?\\pci#ven_", "dev_", "subsys_", "rev_",
                               std::string("#") + pcie::kInterfaceClass};
  for (const std::string& part : parts) {
    // The search resumes where the text was removed, so repeats in a row go too: "dev_dev_rev_x"
    // loses dev_ twice, then rev_, and leaves "x".
    for (size_t at = id.find(part); at != std::string::npos; at = id.find(part, at)) id.erase(at, part.size());
  }
  return id;
}

}  // namespace ostrel
