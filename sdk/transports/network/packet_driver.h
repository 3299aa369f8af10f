// The stream packet driver seam. The maker's packet-filter driver has no Linux
// counterpart, so the production back end answers "device missing" for every open and
// the transport goes the socket way; tests put a back end of their own in its place.
// The control plane asks it one thing: whether an adapter is busy.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace ostrel {

inline constexpr uint32_t kDriverAdapterBusy = 0x17001C;  // in: the adapter's 6-byte MAC
inline constexpr int32_t kBusyResult = int32_t(0x800700AAu);
inline constexpr char kPacketDriverName[] = "tamrivex";

class PacketDriverBackend {
 public:
  // Opens "\\.\<name>": 0 and a handle, or the open's error as an HRESULT.
  virtual int32_t Open(const std::string& device, int& handle) = 0;
  // One control request: 0 or the driver's error as an HRESULT.
  virtual int32_t Control(int handle, uint32_t code, std::span<const uint8_t> in,
                          std::span<uint8_t> out) = 0;
  virtual void Close(int handle) = 0;

 protected:
  ~PacketDriverBackend() = default;
};

// Tests put a back end of their own in place of the production one (null restores
// it); answers the previous one.
PacketDriverBackend* SetPacketDriverForTesting(PacketDriverBackend* backend);

// The installed back end (the production one unless a test put its own in place).
PacketDriverBackend& PacketDriver();

// Whether the driver reports the adapter of `mac` busy: 0, or the driver's or the
// device open's error as an HRESULT (0x800700AA busy; 0x80070002 without a driver).
int32_t DriverBusy(const std::array<uint8_t, 6>& mac);

}  // namespace ostrel
