/*
 * Builds the bind records for the packet driver, settles the API level and vets the frames the
 * driver reports. FillBindRecord comes first, as its result forms the opening 120 bytes of the
 * level-2 record. Both frame checks treat a reported address as a plain number until it matches
 * the pool or a bound buffer, and answer a refused report with an empty vector or null. Nothing is
 * kept between calls.
 */
#include "network/packet_driver_records.h"

#include <cstring>

#include "base/log/trace_log.h"
#include "network/stream_layout.h"
#include "network/stream_receiver.h"

namespace ostrel {
namespace {

void Big16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
void Big32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

constexpr size_t kLevel2Head = 136;
constexpr size_t kLevel2Entry = 64;

}  // namespace

uint16_t Ipv4HeaderChecksum(const uint8_t* h) {
  // Ten words of at most 0xFFFF cannot overflow 32 bits, so carries are folded in at the end. A
  // sum of 0x37C48 folds to 0x7C48 + 3 = 0x7C4B, whose complement is 0x83B4.
  uint32_t sum = 0;
  for (int i = 0; i < 20; i += 2) sum += uint32_t(h[i]) << 8 | h[i + 1];
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return uint16_t(~sum);
}

DriverBindRecord FillBindRecord(const BindInputs& in) {
  DriverBindRecord r;
  // Fields not set below stay zero, among them the reply's UDP checksum, where 0 means none was
  // computed over IPv4.
  std::memset(&r, 0, sizeof r);
  r.maxnum = in.maxnum;
  r.header_kind = in.header_kind;
  r.header_bytes = in.header_bytes;
  r.payload_bytes = in.payload_bytes;
  r.packet_bytes = in.packet_bytes;
  r.gsize = in.gsize;
  r.wait_percent = in.wait_percent;
  r.session = in.session;
  r.pool = in.pool;
  std::memcpy(r.adapter_mac, in.adapter_mac, 6);
  std::memcpy(r.camera_mac, in.camera_mac, 6);
  r.ethertype[0] = 0x08;
  Big32(r.camera_ip, in.camera_ip);
  Big32(r.local_ip, in.local_ip);
  Big16(r.camera_port, in.camera_port);
  Big16(r.local_port, in.local_port);
  DriverReplyTemplate& t = r.reply;
  std::memset(t.destination_mac, 0xFF, 6);
  std::memcpy(t.source_mac, in.adapter_mac, 6);
  t.ethertype[0] = 0x08;
  t.version_ihl = 0x45;
  Big16(t.total_length, uint16_t(20 + 8 + kHostAckSize));
  t.ttl = 64;
  t.protocol = 17;
  Big32(t.source, in.local_ip);
  Big32(t.destination, 0xFFFFFFFFu);
  Big16(t.udp_source, in.local_port);
  Big16(t.udp_destination, in.camera_port);
  Big16(t.udp_length, uint16_t(8 + kHostAckSize));
  // Must follow the other writes to the IPv4 header, while the checksum field itself is still 0.
  Big16(t.checksum, Ipv4HeaderChecksum(&t.version_ihl));
  r.event = in.event;
  return r;
}

std::vector<uint8_t> BuildLevel2Bind(const DriverBindRecord& bind, uint64_t shared_area, uint32_t frame_bytes,
                                     std::span<FrontBuffer* const> buffers) {
  // Entries start at 136 but the size counts from 200, so 64 zero bytes follow the last entry: two
  // buffers give 328 bytes, with the tail from 264.
  std::vector<uint8_t> r(200 + kLevel2Entry * buffers.size(), 0);
  std::memcpy(r.data(), &bind, sizeof bind);
  std::memcpy(&r[120], &shared_area, 8);
  std::memcpy(&r[128], &frame_bytes, 4);
  const uint32_t count = uint32_t(buffers.size());
  std::memcpy(&r[132], &count, 4);
  for (size_t i = 0; i < buffers.size(); ++i) {
    const uint64_t data = reinterpret_cast<uintptr_t>(buffers[i]->data);
    const uint64_t record = reinterpret_cast<uintptr_t>(buffers[i]);
    std::memcpy(&r[kLevel2Head + kLevel2Entry * i + 40], &data, 8);
    std::memcpy(&r[kLevel2Head + kLevel2Entry * i + 56], &record, 8);
  }
  return r;
}

DriverLevel ChooseDriverLevel(int32_t option, uint32_t offered) {
  if (option < 0) {
    OSTREL_TRACE("%s: disable = %d", "checkdrv", option);
    return {};
  }
  // Negative options have left already, so the cast keeps the value. Option 2 against offer 1 is
  // refused; option 0 takes any offer, even 0.
  if (option > 0 && offered < uint32_t(option)) {
    OSTREL_TRACE_ERROR("%s: version too low, %hu", "checkdrv", static_cast<unsigned short>(option));
    return {.use = false, .too_low = true, .drvapi = 1};
  }
  const uint32_t level = option > 0 ? uint32_t(option) : offered;
  OSTREL_TRACE("%s: ok, drvapi = %u", "checkdrv", level);
  return {.use = true, .too_low = false, .drvapi = level};
}

std::vector<GPkt*> CheckLevel1Frame(const uint8_t* record, size_t size, uint32_t maxnum,
                                    const StreamReceiver& pool) {
  DriverLevel1Head head;
  if (size < sizeof head) return {};
  std::memcpy(&head, record, sizeof head);
  // The size is divided rather than num multiplied, so no product can wrap: 32 bytes hold (32 -
  // 16) / 8 = 2 addresses, and num 3 is refused. The maxnum limit also bounds the allocation
  // below.
  if (head.type != kDriverEventFrame || head.num == 0 || head.num > maxnum ||
      (size - sizeof head) / 8 < head.num) {
    OSTREL_TRACE_ERROR("%s: bad frame, fno = %u, num = %u", "loopdrv", head.frame, head.num);
    return {};
  }
  std::vector<GPkt*> packets(head.num);
  for (uint32_t i = 0; i < head.num; ++i) {
    uint64_t address = 0;
    std::memcpy(&address, record + sizeof head + 8 * size_t(i), 8);
    auto* p = reinterpret_cast<GPkt*>(uintptr_t(address));
    // One bad address drops the whole frame, and no packet is dereferenced here.
    if (!pool.InPool(p)) {
      OSTREL_TRACE_ERROR("%s: bad packet, fno = %u, index = %u", "loopdrv", head.frame, i);
      return {};
    }
    packets[i] = p;
  }
  return packets;
}

FrontBuffer* CheckLevel2Frame(const DriverEventRecord& event, std::span<FrontBuffer* const> bound) {
  for (FrontBuffer* b : bound) {
    // Only address values are compared; the pointer followed and returned comes from `bound`, not
    // from the driver. A length equal to the capacity passes.
    if (reinterpret_cast<uintptr_t>(b) != event.buffer) continue;
    if (event.length > b->capacity) {
      OSTREL_TRACE_ERROR("%s: bad length, fno = %u, length = %u", "loopdrv", event.frame, event.length);
      return nullptr;
    }
    return b;
  }
  OSTREL_TRACE_ERROR("%s: unknown buffer, fno = %u", "loopdrv", event.frame);
  return nullptr;
}

}  // namespace ostrel
