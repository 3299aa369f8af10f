// The process-wide table of acquired WinUSB-road devices, by device-interface path:
// objects of one process share one open device under the sharing rule below.
//
// Sharing rule: an acquirer with the trivial flag (accessories) always gets an entry
// that exists; any other acquirer only when the entry is shareable, which then stops
// being shareable. A new entry is shareable when its first acquirer was trivial.
//
// Lock: one mutex guards the table; acquire and release run entirely under it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "usb/usb_device.h"

namespace ostrel {

class UsbHandleTable {
 public:
  // Answers the device (null on failure) and sets `error` (0, ERROR_BUSY or the open's
  // error).
  static std::shared_ptr<usb::Device> Acquire(const std::string& interface_path, bool trivial,
                                              uint32_t& error);
  // Releases one reference of the entry holding `device`.
  static void Release(const std::shared_ptr<usb::Device>& device);
};

}  // namespace ostrel
