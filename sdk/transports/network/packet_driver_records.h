// What the stream engine and the stream packet driver exchange: the control codes,
// the fixed records (bind record with its reply template, the level-2 bind record,
// the event and return records of the shared area), the choice of the driver API
// level, and the checks that every driver report passes before a frame is handed on.
// The driver is outside input: a report that names memory the engine did not give it
// is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "device/camera/front_buffer.h"
#include "network/gpkt.h"

namespace ostrel {

class StreamReceiver;

// Control codes (device type 0x17).
inline constexpr uint32_t kDriverVersion = 0x170004;
inline constexpr uint32_t kDriverBind1 = 0x170008;
inline constexpr uint32_t kDriverWait1 = 0x17000E;
inline constexpr uint32_t kDriverRelease1 = 0x170013;
inline constexpr uint32_t kDriverSetting = 0x170014;
inline constexpr uint32_t kDriverStatistics = 0x170018;
inline constexpr uint32_t kDriverBind2 = 0x170020;
inline constexpr uint32_t kDriverWait2 = 0x170027;
inline constexpr uint32_t kDriverReturn2 = 0x17002B;
// Event types and the status that means the adapter went away.
inline constexpr uint32_t kDriverEventStatus = 0;
inline constexpr uint32_t kDriverEventFrame = 1;
inline constexpr uint32_t kDriverEventRestart = 2;
inline constexpr uint32_t kStatusDeviceRemoved = 0xC00002B6;

#pragma pack(push, 1)
// Ethernet, IPv4 and UDP headers of the 30-byte host acknowledgement the driver sends
// in the engine's place. Multi-byte fields are in network order.
struct DriverReplyTemplate {
  uint8_t destination_mac[6];
  uint8_t source_mac[6];
  uint8_t ethertype[2];
  uint8_t version_ihl;
  uint8_t tos;
  uint8_t total_length[2];
  uint8_t identification[2];
  uint8_t fragment[2];
  uint8_t ttl;
  uint8_t protocol;
  uint8_t checksum[2];
  uint8_t source[4];
  uint8_t destination[4];
  uint8_t udp_source[2];
  uint8_t udp_destination[2];
  uint8_t udp_length[2];
  uint8_t udp_checksum[2];
};

struct DriverBindRecord {
  uint32_t maxnum;
  uint32_t header_kind;
  uint32_t header_bytes;
  uint32_t payload_bytes;
  uint32_t packet_bytes;
  uint32_t gsize;
  uint32_t wait_percent;
  uint8_t session;
  uint8_t zero1[3];
  uint64_t pool;  // level 1; 0 at level 2
  uint8_t adapter_mac[6];
  uint8_t camera_mac[6];
  uint8_t ethertype[2];
  uint8_t zero2[2];
  uint8_t camera_ip[4];  // network order
  uint8_t local_ip[4];
  uint8_t camera_port[2];
  uint8_t local_port[2];
  DriverReplyTemplate reply;
  uint8_t zero3[2];
  uint64_t event;  // the driver event's handle
};

struct DriverEventRecord {
  uint32_t type;
  uint32_t unused;
  uint32_t frame;  // type 0: the status
  uint32_t length;
  uint64_t buffer;  // the FrontBuffer's address
  uint64_t value;   // the driver's value for it
};

struct DriverReturnRecord {
  uint64_t buffer;
  uint64_t value;
};

struct DriverSharedArea {
  DriverEventRecord event;
  DriverReturnRecord ret;
};

// The head of the level-1 event record; maxnum u64 packet addresses follow.
struct DriverLevel1Head {
  uint32_t type;
  uint32_t unused;
  uint32_t frame;  // type 0: the status
  uint32_t num;
};
#pragma pack(pop)

static_assert(sizeof(DriverReplyTemplate) == 42);
static_assert(offsetof(DriverReplyTemplate, version_ihl) == 82 - 68);
static_assert(offsetof(DriverReplyTemplate, checksum) == 92 - 68);
static_assert(offsetof(DriverReplyTemplate, udp_length) == 106 - 68);
static_assert(sizeof(DriverBindRecord) == 120);
static_assert(offsetof(DriverBindRecord, maxnum) == 0);
static_assert(offsetof(DriverBindRecord, header_kind) == 4);
static_assert(offsetof(DriverBindRecord, header_bytes) == 8);
static_assert(offsetof(DriverBindRecord, payload_bytes) == 12);
static_assert(offsetof(DriverBindRecord, packet_bytes) == 16);
static_assert(offsetof(DriverBindRecord, gsize) == 20);
static_assert(offsetof(DriverBindRecord, wait_percent) == 24);
static_assert(offsetof(DriverBindRecord, session) == 28);
static_assert(offsetof(DriverBindRecord, pool) == 32);
static_assert(offsetof(DriverBindRecord, adapter_mac) == 40);
static_assert(offsetof(DriverBindRecord, camera_mac) == 46);
static_assert(offsetof(DriverBindRecord, ethertype) == 52);
static_assert(offsetof(DriverBindRecord, camera_ip) == 56);
static_assert(offsetof(DriverBindRecord, local_ip) == 60);
static_assert(offsetof(DriverBindRecord, camera_port) == 64);
static_assert(offsetof(DriverBindRecord, local_port) == 66);
static_assert(offsetof(DriverBindRecord, reply) == 68);
static_assert(offsetof(DriverBindRecord, event) == 112);
static_assert(sizeof(DriverEventRecord) == 32);
static_assert(offsetof(DriverEventRecord, frame) == 8);
static_assert(offsetof(DriverEventRecord, length) == 12);
static_assert(offsetof(DriverEventRecord, buffer) == 16);
static_assert(offsetof(DriverEventRecord, value) == 24);
static_assert(sizeof(DriverReturnRecord) == 16);
static_assert(sizeof(DriverSharedArea) == 48);
static_assert(offsetof(DriverSharedArea, ret) == 32);
static_assert(sizeof(DriverLevel1Head) == 16);

struct BindInputs {
  uint32_t maxnum = 0, header_kind = 0, header_bytes = 0, payload_bytes = 0, packet_bytes = 0, gsize = 0;
  uint32_t wait_percent = 0;
  uint8_t session = 0;
  uint64_t pool = 0;
  uint8_t adapter_mac[6] = {};
  uint8_t camera_mac[6] = {};
  uint32_t camera_ip = 0, local_ip = 0;  // host order
  uint16_t camera_port = 0, local_port = 0;
  uint64_t event = 0;
};

// The ones' complement of the ones' complement sum of a 20-byte IPv4 header's words
// (its checksum field counted as it stands).
uint16_t Ipv4HeaderChecksum(const uint8_t* header);
DriverBindRecord FillBindRecord(const BindInputs& in);
// The level-2 bind record: the bind record, the shared area's address, the frame
// bytes and the buffers (data address and record address per 64-byte entry).
std::vector<uint8_t> BuildLevel2Bind(const DriverBindRecord& bind, uint64_t shared_area, uint32_t frame_bytes,
                                     std::span<FrontBuffer* const> buffers);

// The level option against the driver's offer: below 0 disabled; 0 the driver's own
// level; 1 or 2 that level, refused when the driver offers less.
struct DriverLevel {
  bool use = false;
  bool too_low = false;
  uint32_t drvapi = 1;
};
DriverLevel ChooseDriverLevel(int32_t option, uint32_t offered);

// A level-1 frame report of `size` bytes: its packets when num is within maxnum and
// the record, and every address is a buffer of the engine's pool; else empty.
std::vector<GPkt*> CheckLevel1Frame(const uint8_t* record, size_t size, uint32_t maxnum,
                                    const StreamReceiver& pool);
// A level-2 frame report: the bound buffer it names when its length fits the buffer's
// capacity; else null.
FrontBuffer* CheckLevel2Frame(const DriverEventRecord& event, std::span<FrontBuffer* const> bound);

}  // namespace ostrel
