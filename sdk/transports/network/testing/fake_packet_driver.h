// An in-process stream packet driver for tests: scripted version, find and bind
// answers, frames written into the engine's packet pool (level 1) or into bound front
// buffers (level 2) as the simulated camera renders them, and every request recorded.
#pragma once

#include <unistd.h>

#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "device/camera/front_buffer.h"
#include "netcamsim/sim_stream.h"
#include "network/datagram.h"
#include "network/gpkt.h"
#include "network/packet_driver.h"
#include "network/packet_driver_records.h"
#include "network/testing/packet_pool.h"

namespace ostrel::testing {

// Control takes mutex_ once and holds it through Wait1, Wait2, Next and Address, which take no
// lock themselves. The record saved by a bind request drives what follows: pool layout, shared
// block, wake descriptor and front buffers are read from it by byte offset.
class FakeDriver final : public PacketDriverBackend {
 public:
  struct Request {
    uint32_t code;
    std::vector<uint8_t> in;
  };
  struct Event {
    uint32_t type = 1;
    uint32_t frame = 0;   // type 0: the status
    FrontBuffer* buffer = nullptr;  // level 2
    uint64_t value = 0;
    uint64_t bad_address = 0;  // level 1: a packet address outside the pool
  };

  // Frames of `frame_bytes` as a camera of `profile` renders them.
  FakeDriver(size_t frame_bytes, netcamsim::DescriptionProfile profile)
      : frame_bytes_(frame_bytes), profile_(std::move(profile)) {
    // The destructor puts the earlier backend back, so nested instances must end in reverse order
    // of creation.
    previous_ = SetPacketDriverForTesting(this);
  }
  ~FakeDriver() { SetPacketDriverForTesting(previous_); }

  int32_t Open(const std::string& device, int& handle) override {
    std::lock_guard lock(mutex_);
    opened.push_back(device);
    handle = 7;
    return 0;
  }
  int32_t Control(int, uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out) override {
    std::unique_lock lock(mutex_);
    // Recorded before the switch, so Count also sees requests that are answered with a failure or
    // fall to the default 0.
    requests.push_back({code, {in.begin(), in.end()}});
    switch (code) {
      case kDriverAdapterBusy: return find;
      case kDriverVersion:
        std::memcpy(out.data(), version, 12);
        return 0;
      case kDriverBind1:
      case kDriverBind2:
        // Kept even when bind_answer is a failure; a later bind replaces it.
        bind.assign(in.begin(), in.end());
        return bind_answer;
      case kDriverWait1: return Wait1(out);
      case kDriverWait2: return Wait2();
      case kDriverReturn2: {
        DriverReturnRecord r;
        // The return record lies 32 bytes into the same shared block at whose start Wait2 writes
        // its event.
        std::memcpy(&r, reinterpret_cast<const uint8_t*>(Address(120)) + 32, sizeof r);
        returned.push_back(r);
        return 0;
      }
      default: return 0;
    }
  }
  void Close(int) override {}

  void Push(const Event& e) {
    std::lock_guard lock(mutex_);
    events.push_back(e);
    const uint64_t one = 1;
    // The descriptor number fills the 8 bytes at 112, hence the minimum of 120. Before a bind the
    // event is only queued and nothing is woken.
    if (bind.size() >= 120) (void)::write(int(Address(112)), &one, sizeof one);
  }
  size_t Count(uint32_t code) {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const Request& r : requests) n += r.code == code;
    return n;
  }
  bool SawSetting(uint32_t id, uint32_t value) {
    std::lock_guard lock(mutex_);
    for (const Request& r : requests) {
      if (r.code == kDriverSetting && r.in.size() == 8 && LoadU32(&r.in[0]) == id && LoadU32(&r.in[4]) == value) return true;
    }
    return false;
  }

  int32_t find = 0;
  uint32_t version[3] = {2, 1, 0};
  int32_t bind_answer = 0;
  std::vector<std::string> opened;
  std::vector<Request> requests;
  std::vector<uint8_t> bind;
  std::vector<DriverReturnRecord> returned;
  std::mutex mutex_;

  // The front buffers of a level-2 bind record.
  std::vector<FrontBuffer*> Bound() {
    std::lock_guard lock(mutex_);
    std::vector<FrontBuffer*> out;
    // A 136-byte head comes first, then 64-byte entries with the buffer address in their last 8
    // bytes. Entry 1 starts at 200 and its address at 256, so two entries need 264 bytes; a count
    // larger than the record holds stops at the last whole entry.
    if (bind.size() < 136) return out;
    const uint32_t count = LoadU32(&bind[132]);
    for (uint32_t i = 0; i < count && 136 + 64 * size_t(i) + 64 <= bind.size(); ++i) {
      uint64_t record = 0;
      std::memcpy(&record, &bind[136 + 64 * size_t(i) + 56], 8);
      out.push_back(reinterpret_cast<FrontBuffer*>(uintptr_t(record)));
    }
    return out;
  }

 private:
  uint64_t Address(size_t at) const {
    uint64_t v = 0;
    std::memcpy(&v, &bind[at], 8);
    return v;
  }
  bool Next(Event& e) {
    if (events.empty()) return false;
    e = events.front();
    events.erase(events.begin());
    return true;
  }
  int32_t Wait1(std::span<uint8_t> out) {
    Event e;
    // An empty queue leaves `out` untouched, so the caller must have zeroed it for this to read as
    // type 0.
    if (!Next(e)) return 0;  // type 0, status 0: nothing yet
    DriverLevel1Head head{e.type, 0, e.frame, 0};
    if (e.type == kDriverEventFrame) {
      // The frame as the camera renders it, written into pool buffers 0.. as datagrams.
      std::vector<uint8_t> frame;
      netcamsim::SimStream::RenderFrame(e.frame, frame, frame_bytes_, profile_);
      const uint32_t gsize = LoadU32(&bind[20]), header = LoadU32(&bind[8]), payload = LoadU32(&bind[12]);
      const uint64_t pool = Address(32);
      // Rounds up: 1000 frame bytes at a payload of 300 give 4 packets, the last with 100. The
      // pool needs at least that many buffers, since each frame starts again at buffer 0, and
      // `out` needs 16 + 8 * 4 = 48 bytes.
      head.num = uint32_t((frame.size() + payload - 1) / payload);
      for (uint32_t i = 0; i < head.num; ++i) {
        auto* p = reinterpret_cast<GPkt*>(uintptr_t(pool + uint64_t(i) * gsize));
        const size_t n = std::min<size_t>(payload, frame.size() - size_t(i) * payload);
        uint8_t* d = p->datagram();
        d[0] = 'X';
        d[1] = 'W';
        PacketPool::Put(d + 4, e.frame);
        PacketPool::Put(d + 8, i);
        PacketPool::Put(d + 12, head.num);
        std::memcpy(d + header, frame.data() + size_t(i) * payload, n);
        p->length = uint32_t(n);
        // Only the reported address of packet 0 is swapped; its datagram still goes to the real
        // buffer.
        const uint64_t address = i == 0 && e.bad_address ? e.bad_address : uint64_t(uintptr_t(p));
        std::memcpy(out.data() + 16 + 8 * size_t(i), &address, 8);
      }
    }
    std::memcpy(out.data(), &head, sizeof head);
    return 0;
  }
  int32_t Wait2() {
    Event e;
    // Taken before the queue is checked, so even an idle wait needs a level-2 bind record.
    auto* shared = reinterpret_cast<DriverEventRecord*>(uintptr_t(Address(120)));
    if (!Next(e)) return 0;
    DriverEventRecord r{e.type, 0, e.frame, 0, 0, e.value};
    if (e.type == kDriverEventFrame) {
      std::vector<uint8_t> frame;
      netcamsim::SimStream::RenderFrame(e.frame, frame, frame_bytes_, profile_);
      // The copy stops at the buffer's capacity while the length reports the full frame: 768
      // rendered bytes into a 512-byte buffer copy 512 and report 768.
      std::memcpy(e.buffer->data, frame.data(), std::min<size_t>(frame.size(), e.buffer->capacity));
      r.length = uint32_t(frame.size());
      r.buffer = reinterpret_cast<uintptr_t>(e.buffer);
    }
    std::memcpy(shared, &r, sizeof r);
    return 0;
  }

  std::vector<Event> events;
  PacketDriverBackend* previous_ = nullptr;
  size_t frame_bytes_;
  netcamsim::DescriptionProfile profile_;
};


}  // namespace ostrel::testing
