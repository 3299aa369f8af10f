// A camera connection fed arbitrary datagrams: answer matching, events,
// notifications and the cache, with commands queued between them. Each datagram is a
// length byte then that many bytes (cut at the input's end); the top bit of the
// length byte also queues an unwaited put, so answers meet a current command.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "network/gcam.h"

using namespace ostrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  DiscoveryRecord record;
  record.sid = "fuzz";
  auto cam = std::make_shared<GCam>(record, nullptr);
  cam->SetSink([](GChannel, std::span<const uint8_t> d) {
    if (d.size() > 1500) __builtin_trap();
    return long(d.size());
  });
  cam->SetSession(data[0] & 1);
  size_t at = 0;
  while (at < size) {
    const uint8_t head = data[at++];
    if (head & 0x80) {
      auto cmd = std::make_shared<GCmd>();
      cmd->para = head & 0x7F;
      cam->put(cmd, false, 0);
    }
    const size_t n = std::min<size_t>(head & 0x7F ? size_t(head) * 12 % 1500 : 0, size - at);
    cam->next();
    cam->onread(std::span<const uint8_t>(data + at, n));
    cam->timeout();
    at += n;
  }
  int32_t value = 0;
  (void)GCamGetValue(cam, 34, value);
  return 0;
}
