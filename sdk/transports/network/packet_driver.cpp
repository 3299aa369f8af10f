/*
 * Sends driver requests through one atomically held back-end pointer, initially a stub whose opens
 * all fail, so DriverBusy answers 0x80070002 until a test installs another.
 */
#include "network/packet_driver.h"

#include <atomic>

namespace ostrel {
namespace {

constexpr int32_t kDeviceMissing = int32_t(0x80070002u);

// No such driver exists here: every open finds no device.
class MissingDriver final : public PacketDriverBackend {
 public:
  int32_t Open(const std::string&, int& handle) override {
    handle = -1;
    return kDeviceMissing;
  }
  int32_t Control(int, uint32_t, std::span<const uint8_t>, std::span<uint8_t>) override {
    return kDeviceMissing;
  }
  void Close(int) override {}
};

MissingDriver g_missing;
std::atomic<PacketDriverBackend*> g_backend{&g_missing};

}  // namespace

PacketDriverBackend* SetPacketDriverForTesting(PacketDriverBackend* backend) {
  PacketDriverBackend* previous = g_backend.exchange(backend != nullptr ? backend : &g_missing);
  // The stub is reported as null, so a caller can pass this answer straight back to restore what
  // it found.
  return previous == &g_missing ? nullptr : previous;
}

PacketDriverBackend& PacketDriver() { return *g_backend.load(); }

int32_t DriverBusy(const std::array<uint8_t, 6>& mac) {
  PacketDriverBackend& driver = PacketDriver();
  int handle = -1;
  const int32_t opened = driver.Open(std::string("\\\\.\\") + kPacketDriverName, handle);
  // A failed open leaves no handle to close; after a successful one, Close runs whatever Control
  // answers.
  if (opened != 0) return opened;
  const int32_t hr = driver.Control(handle, kDriverAdapterBusy, mac, {});
  driver.Close(handle);
  return hr;
}

}  // namespace ostrel
