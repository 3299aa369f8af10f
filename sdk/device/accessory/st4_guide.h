// ST4 guiding without an open camera: one process-wide guide device, either a camera
// with an ST4 port opened as a bare USB device or the HID guide adapter.
//
// Threads: none of its own. The caller connects, guides and disconnects from one
// thread at a time (the exported functions take no lock, as documented for them).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/accessory/control_channel.h"
#include "device/accessory/st4_pulse.h"

namespace ostrel::accessory {

// The HID adapter's two report calls; true on success.
class HidGuideTransport {
 public:
  virtual ~HidGuideTransport() = default;
  virtual bool SetOutputReport(const uint8_t* report, uint32_t length) = 0;
  virtual bool GetInputReport(uint8_t* report, uint32_t length) = 0;
};

// Camera side: the guide-pulse request and the guide-state request of the ST4 port.
HRESULT St4UsbPulse(ControlChannel& usb, uint32_t direction, uint32_t duration_ms);
// S_OK while a pulse runs, S_FALSE otherwise (also when the request fails).
HRESULT St4UsbState(ControlChannel& usb);

// Where a guide device may come from, in order of preference.
struct St4Sources {
  // Cameras whose model has the ST4 port, in enumeration order; each opener answers
  // null when its device does not open.
  std::vector<std::function<std::unique_ptr<ControlChannel>()>> cameras;
  std::function<std::unique_ptr<HidGuideTransport>()> find_adapter;
};

class St4Standalone {
 public:
  // Flag 0 disconnects and answers 1; otherwise connects when nothing is connected
  // (a camera before the adapter) and answers whether a device is connected.
  int Connect(int flag, const St4Sources& sources);
  // One kind of answer on both roads: S_OK when the pulse went out, the request's
  // failure (USB) or E_FAIL (HID) otherwise, E_UNEXPECTED with no device connected.
  HRESULT Pulse(uint32_t direction, uint32_t duration_ms);
  // 1 while a pulse runs, else 0.
  int State();

  bool HasCamera() const { return usb_ != nullptr; }
  bool HasAdapter() const { return hid_ != nullptr; }

 private:
  std::unique_ptr<ControlChannel> usb_;
  std::unique_ptr<HidGuideTransport> hid_;
};

// Linux hidraw: finds the adapter among /sys/class/hidraw (under `sysfs_root`) by its
// vendor and product id and opens its /dev node (under `dev_root`).
std::unique_ptr<HidGuideTransport> OpenHidrawGuideAdapter(const std::string& sysfs_root = "/sys",
                                                          const std::string& dev_root = "/dev");

}  // namespace ostrel::accessory
