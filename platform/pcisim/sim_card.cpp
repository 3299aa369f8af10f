/*
 * Plays the device side of the card in memory. Packets written to the register file are checked
 * and then change the register space, start or stop the stream, or leave one pending read request.
 * A reply is only built when the host polls the status position after the delay has passed; the
 * host then fetches it from the reply position. DMA reads copy a frame rendered at stream start
 * and stamp it with a counter. One mutex guards the mutable state, and the private helpers expect
 * their caller to hold it, since it cannot be locked twice by one thread.
 */
#include "pcisim/sim_card.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pcie/protocol_constants.h"
#include "win/clock.h"
#include "zip/archive_builder.h"

namespace pcisim {
namespace {

uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }
// Manifest numbers are stored highest byte first, unlike the feature registers, which are
// little-endian.
void PutBe64(std::map<uint32_t, uint8_t>& space, uint32_t address, uint64_t v) {
  for (int i = 0; i < 8; ++i) space[address + uint32_t(i)] = uint8_t(v >> (56 - 8 * i));
}

// The ones-complement sum of big-endian words, folded once at the end: the same
// value the protocol defines with an end-around carry after each addition.
uint16_t OnesComplementSum(const uint8_t* p, size_t n) {
  uint64_t sum = 0;
  // An odd last byte counts as the high half of a word whose low half is zero. The 64-bit sum
  // keeps the carries until the fold: 0xFFFF + 0x0002 = 0x10001 becomes 0x0001 + 1 = 0x0002.
  for (size_t i = 0; i < n; i += 2) sum += uint32_t(p[i]) << 8 | (i + 1 < n ? p[i + 1] : 0);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return uint16_t(sum);
}

std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08x", v);
  return b;
}

// Bytes per pixel times two (12-bit packed is one and a half bytes).
uint32_t HalfBytesPerPixel(const std::string& format) {
  // The packed test comes first: "Mono12Packed" gives 3, "Mono8" 2 and "Mono12" 4.
  if (format.ends_with("Packed")) return 3;
  if (format.ends_with("8") && !format.ends_with("18")) return 2;
  return 4;
}

}  // namespace

SimCard::SimCard(CardProfile profile) : profile_(std::move(profile)) {
  written_ = WriteDescription(profile_.camera);
  blob_ = profile_.description_blob ? *profile_.description_blob
                                    : zip::testing::BuildArchive("description.xml", written_.xml);
  interface_path_ = profile_.interface_path.empty()
                        ? "\\\\?\\pci#ven_10EE&dev_7024&subsys_000710EE&rev_00#sim&" + profile_.camera.device_id + "#" +
                              pcie::kInterfaceClass
                        : profile_.interface_path;
  // The registers are spread into single bytes, so that later reads and writes may start at any
  // address and have any length.
  for (const auto& [address, bytes] : written_.registers)
    for (size_t i = 0; i < bytes.size(); ++i) space_[address + uint32_t(i)] = bytes[i];
  // The manifest register points to the manifest, whose entry starts eight bytes in. With the
  // default address 0x700000 the description's address goes to 0x700010 and its size to 0x700018.
  // A declared_size replaces only the number written here; the bytes served stay those of blob_.
  PutBe64(space_, pcie::kManifestRegister, profile_.manifest_address);
  PutBe64(space_, profile_.manifest_address, 1);
  const uint32_t entry = profile_.manifest_address + 8;
  PutBe64(space_, entry + 8, profile_.description_address);
  PutBe64(space_, entry + 16, profile_.declared_size.value_or(blob_.size()));
}

// The caller holds the mutex. Counting the dropped lines keeps trace positions stable after the
// oldest are gone.
void SimCard::Record(std::string line) {
  constexpr size_t kKeptLines = 65536;
  trace_.push_back(std::move(line));
  if (trace_.size() > kKeptLines) {
    trace_.pop_front();
    ++dropped_;
  }
}

std::vector<std::string> SimCard::Trace() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {trace_.begin(), trace_.end()};
}
// The result is a position to hand to TraceSince later, so it has to include the dropped lines.
size_t SimCard::TraceSize() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_ + trace_.size();
}
std::vector<std::string> SimCard::TraceSince(size_t from) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Turns an absolute position into an index: with 10 lines dropped, 12 skips 2 kept lines, and 5
  // starts at the oldest line still there.
  const size_t skip = from > dropped_ ? from - dropped_ : 0;
  if (skip >= trace_.size()) return {};
  return {trace_.begin() + std::ptrdiff_t(skip), trace_.end()};
}

uint8_t SimCard::ByteAtLocked(uint64_t address) const {
  // The description hides registers at the same addresses, so a write there is stored but does not
  // read back. Subtracting, instead of adding the size to the address, avoids overflow near the
  // top of the range.
  if (address >= profile_.description_address && address - profile_.description_address < blob_.size())
    return blob_[size_t(address - profile_.description_address)];
  auto it = space_.find(uint32_t(address));
  // The lookup uses the low 32 bits, so the range check keeps a larger address from aliasing a
  // register. Addresses that were not set read as zero.
  return it != space_.end() && address <= UINT32_MAX ? it->second : 0;
}

uint32_t SimCard::Register32(uint32_t address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  uint32_t v = 0;
  for (uint32_t i = 0; i < 4; ++i) v |= uint32_t(ByteAtLocked(uint64_t(address) + i)) << (8 * i);
  return v;
}

std::string SimCard::NameOfLocked(uint32_t address) const {
  // Only a feature's first address matches; a write into the middle of a register is traced by
  // number.
  for (const auto& [name, a] : written_.addresses)
    if (a == address) return name;
  return Hex(address);
}

IoAnswer SimCard::RegisterWrite(uint64_t position, const uint8_t* data, size_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (position == pcie::kReadRequestPosition) {
    HandleReadRequest(data, length);
  } else if (position == pcie::kWritePosition) {
    HandleWritePosition(data, length);
  } else {
    Record("bad packet: position " + Hex(uint32_t(position)));
  }
  // The full length is reported even for a rejected packet; the trace is the only place where the
  // rejection shows.
  return {length, 0};
}

void SimCard::HandleReadRequest(const uint8_t* p, size_t n) {
  // The size test has to come first, because the fields below are read at fixed offsets.
  if (n != pcie::kReadRequestSize || p[0] != 0x01 || p[1] != 0x00) {
    Record("bad packet: read request of " + std::to_string(n) + " bytes");
    return;
  }
  // The first checksum covers bytes 8 to 15, the second bytes 8 to 27.
  if (uint16_t(~OnesComplementSum(p + 8, 8)) != Be16(p + 2) ||
      uint16_t(~OnesComplementSum(p + 8, 20)) != Be16(p + 4)) {
    Record("bad packet: read checksum");
    return;
  }
  if (Be16(p + 8) != pcie::kRequestFlags || Be16(p + 10) != pcie::kCommandRead ||
      Be16(p + 12) != pcie::kReadDataLength || Be32(p + 16) != 0) {
    Record("bad packet: read header");
    return;
  }
  PendingReply r;
  r.id = uint16_t(Be16(p + 14));
  r.address = Be32(p + 20);
  r.length = uint16_t(Be16(p + 26));
  r.due_ms = win::SteadyMs() + profile_.reply_delay_ms;
  Record("read " + Hex(r.address) + " " + std::to_string(r.length));
  // There is room for one request: a new one replaces a request not yet answered. The status word
  // keeps the previous reply's id until then, so the host has to compare ids.
  pending_ = r;
}

void SimCard::HandleWritePosition(const uint8_t* p, size_t n) {
  if (n >= 2 && p[0] == pcie::kStreamMagic && p[1] == pcie::kStreamMagic) {
    // The size is tested before the bytes are touched. Byte 11 is left out, as it carries the
    // start or stop code checked next.
    const bool fixed = n == pcie::kStreamCommandSize && p[9] == pcie::kStreamByte9 &&
                       p[10] == pcie::kStreamByte10 && p[12] == 0 && p[13] == pcie::kStreamByte13 &&
                       std::all_of(p + 2, p + 9, [](uint8_t b) { return b == 0; }) &&
                       std::all_of(p + 14, p + n, [](uint8_t b) { return b == 0; });
    if (!fixed || (p[11] != pcie::kStreamStart && p[11] != pcie::kStreamStop)) {
      Record("bad packet: stream command");
      return;
    }
    Record("stream " + std::to_string(p[11]));
    streaming_ = p[11] == pcie::kStreamStart;
    if (streaming_) {
      // Pre-rendered: a DMA read is then one copy plus the frame counter.
      frame_.resize(FrameBytesLocked());
      // The second term shifts the pattern by one every 256 bytes, which would otherwise repeat
      // exactly: byte 0 is 0, byte 1 is 7, byte 256 is 1.
      for (size_t i = 0; i < frame_.size(); ++i) frame_[i] = uint8_t(i * 7 + (i >> 8));
    }
    return;
  }
  if (n < pcie::kWriteHeaderSize || p[0] != 0x01 || p[1] != 0x00) {
    Record("bad packet: write of " + std::to_string(n) + " bytes");
    return;
  }
  if (uint16_t(~OnesComplementSum(p + 8, 8)) != Be16(p + 2) ||
      uint16_t(~OnesComplementSum(p + 8, n - 8)) != Be16(p + 4)) {
    Record("bad packet: write checksum");
    return;
  }
  const size_t data = n - pcie::kWriteHeaderSize;
  if (Be16(p + 8) != pcie::kRequestFlags || Be16(p + 10) != pcie::kCommandWrite ||
      Be16(p + 12) != pcie::kWriteDataLengthBase + data || Be32(p + 16) != 0) {
    Record("bad packet: write header");
    return;
  }
  const uint32_t address = Be32(p + 20);
  for (size_t i = 0; i < data; ++i) space_[address + uint32_t(i)] = p[24 + i];
  uint32_t value = 0;
  // The trace shows at most the first four data bytes as a little-endian number, though all of
  // them were stored.
  for (size_t i = 0; i < std::min<size_t>(data, 4); ++i) value |= uint32_t(p[24 + i]) << (8 * i);
  Record("write " + NameOfLocked(address) + " " + std::to_string(value));
}

void SimCard::PublishDueReplyLocked() {
  // While silent is set the request stays pending, so it can still be answered once the fault is
  // switched off.
  if (!pending_ || faults_.silent || win::SteadyMs() < pending_->due_ms) return;
  const PendingReply r = *pending_;
  pending_.reset();
  const uint16_t id = faults_.stale_id ? uint16_t(r.id - 1) : r.id;
  status_word_ = pcie::kReplyMarker << 16 | id;
  reply_.assign(pcie::kReplyHeaderSize, 0);
  reply_[0] = 0x01;
  reply_[10] = uint8_t(pcie::kCommandRead >> 8);
  reply_[14] = uint8_t(id >> 8);
  reply_[15] = uint8_t(id);
  if (!faults_.short_reply)
    for (uint32_t i = 0; i < r.length; ++i) reply_.push_back(ByteAtLocked(uint64_t(r.address) + i));
}

IoAnswer SimCard::RegisterRead(uint64_t position, uint8_t* buffer, size_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (position == pcie::kStatusPosition) {
    PublishDueReplyLocked();
    const size_t n = std::min<size_t>(length, 4);
    for (size_t i = 0; i < n; ++i) buffer[i] = uint8_t(status_word_ >> (24 - 8 * i));
    return {n, 0};
  }
  if (position == pcie::kReplyPosition) {
    // Reading does not consume the reply: each read starts again at its first byte, and before the
    // first reply there are no bytes.
    const size_t n = std::min(length, reply_.size());
    std::memcpy(buffer, reply_.data(), n);
    return {n, 0};
  }
  return {0, 0};
}

size_t SimCard::FrameBytesLocked() const {
  // Register32 would lock the mutex again, hence this local read. A missing name gives 0, which is
  // why Width and Height are checked for presence below.
  auto read32 = [&](const char* name) {
    uint32_t v = 0;
    auto it = written_.addresses.find(name);
    if (it == written_.addresses.end()) return v;
    for (uint32_t i = 0; i < 4; ++i) v |= uint32_t(ByteAtLocked(uint64_t(it->second) + i)) << (8 * i);
    return v;
  };
  const uint32_t index = read32("PixelFormat");
  const auto& formats = profile_.camera.pixel_formats;
  const std::string format = index < formats.size() ? formats[index] : formats.front();
  const uint32_t width = written_.addresses.count("Width") ? read32("Width") : profile_.camera.sensor_width;
  const uint32_t height = written_.addresses.count("Height") ? read32("Height") : profile_.camera.sensor_height;
  // Halving comes last to keep the arithmetic whole: 640 x 480 in Mono12 is 307200 * 4 / 2 =
  // 614400 bytes.
  return size_t(width) * height * HalfBytesPerPixel(format) / 2;
}

size_t SimCard::FrameBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return FrameBytesLocked();
}

bool SimCard::streaming() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return streaming_;
}

IoAnswer SimCard::DmaRead(uint8_t* buffer, size_t capacity) {
  if (const int error = faults_.dma_read_error.load()) return {0, error};
  bool running;
  {
    // The lock is released before the wait so that register traffic can go on. The stream state is
    // tested again afterwards, because a stop or start may have arrived meanwhile.
    std::lock_guard<std::mutex> lock(mutex_);
    running = streaming_;
  }
  // Reads return within a bounded time, with no bytes when no frame came.
  win::SleepMs(running ? profile_.frame_interval_ms : profile_.idle_read_ms);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!streaming_) return {0, 0};
  size_t n = std::min(capacity, frame_.size());
  if (faults_.short_frames) n /= 2;
  std::memcpy(buffer, frame_.data(), n);
  // The counter is not reset at stream start, so numbering continues across restarts. It
  // overwrites the first four bytes of the frame in the host's byte order.
  const uint32_t counter = ++frame_counter_;
  if (n >= 4) std::memcpy(buffer, &counter, 4);
  Record("frame " + std::to_string(counter) + " " + std::to_string(n));
  return {n, 0};
}

// Names must match exactly. Settings not assigned here keep the CardProfile defaults; the colour
// card thus has no Binning feature.
std::optional<CardProfile> NamedCardProfile(const std::string& name) {
  CardProfile p;
  if (name == "SIMPCIE-MONO") {
    p.camera.model = "SimPCIe-M640";
    p.camera.cls = "SIMPCIEM640";
    p.camera.device_id = "SIMM640001";
    p.camera.sensor_width = 640;
    p.camera.sensor_height = 480;
    p.camera.pixel_formats = {"Mono8", "Mono12"};
    p.camera.binning = {"1x1", "2x2"};
    return p;
  }
  if (name == "SIMPCIE-COLOR") {
    p.camera.model = "SimPCIe-C1280";
    p.camera.cls = "SIMPCIEC1280";
    p.camera.device_id = "SIMC1280001";
    p.camera.sensor_width = 1280;
    p.camera.sensor_height = 960;
    p.camera.pixel_formats = {"BayerRG8", "BayerRG12"};
    return p;
  }
  return std::nullopt;
}

}  // namespace pcisim
