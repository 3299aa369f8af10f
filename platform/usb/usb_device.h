// The USB operations the camera library uses, behind one interface with two back
// ends: libusb-1.0 for real devices (libusb_backend.h) and the simulator
// (simulator_backend.h). Every operation answers a Win32 error code (usb_types.h).
//
// Ownership: a Backend hands out Device objects owned by the caller (unique_ptr);
// closing is destroying. A Device must be destroyed before its Backend. An open
// Device is exclusive: a second Open of the same device answers ERROR_ACCESS_DENIED
// until the first is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "usb/usb_types.h"
#include "win/event.h"

namespace usb {

// One asynchronous bulk IN read. The caller owns it and keeps it (and its buffer)
// alive and untouched until `done` is signalled; `error` and `bytes` are valid then.
// Reads of one pipe complete in submission order; a zero-length packet completes
// with bytes = 0 and error 0.
struct BulkRead {
  explicit BulkRead(uint8_t* data = nullptr, uint32_t size = 0) : buffer(data), length(size) {}
  uint8_t* buffer;
  uint32_t length;
  win::Event done{win::Event::ResetMode::kManual};
  uint32_t error = 0;
  uint32_t bytes = 0;
};

class Device {
 public:
  virtual ~Device() = default;

  virtual uint32_t GetDeviceDescriptor(DeviceDescriptor& out) = 0;
  virtual uint32_t SetPipePolicy(uint8_t pipe, PipePolicy policy, uint32_t value) = 0;

  // A control transfer on the default pipe; `length` up to 65535 bytes. The time-out
  // is the pipe-0 transfer time-out policy (0: none). `transferred` may be null.
  virtual uint32_t ControlTransfer(const ControlSetup& setup, uint8_t* data, uint32_t length,
                                   uint32_t* transferred) = 0;

  // Starts an asynchronous read on IN pipe `pipe` (0x81, 0x82, ...). Answers 0 when
  // the read was queued (it completes through `read.done`), else the error, and then
  // `read.done` is not touched.
  virtual uint32_t SubmitBulkRead(uint8_t pipe, BulkRead& read) = 0;
  // Cancels every read in flight on `pipe`: they complete with ERROR_OPERATION_ABORTED.
  virtual uint32_t AbortPipe(uint8_t pipe) = 0;
  virtual uint32_t ResetPipe(uint8_t pipe) = 0;

  // Synchronous raw pipe transfers. ReadPipe ends early with ERROR_OPERATION_ABORTED
  // when `cancel` (may be null) is signalled; its time-out is the pipe's policy.
  virtual uint32_t ReadPipe(uint8_t pipe, uint8_t* data, uint32_t length, win::Event* cancel,
                            uint32_t* transferred) = 0;
  virtual uint32_t WritePipe(uint8_t pipe, const uint8_t* data, uint32_t length,
                             uint32_t* transferred) = 0;

  // The extra operations of the kernel-driver road.
  virtual uint32_t GetAlternateSetting(uint8_t& setting) = 0;
  virtual uint32_t SelectInterface(uint8_t interface_number, uint8_t alternate_setting) = 0;
  // 0 and `gone` = whether the device has left the bus.
  virtual uint32_t QueryDeviceGone(bool& gone) = 0;
  virtual uint32_t ResetPort() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // The present devices with this vendor id. Never fails: no devices, no access to
  // the bus or no bus at all all give an empty list.
  virtual std::vector<DeviceInfo> Enumerate(uint16_t vendor_id) = 0;
  // Opens exclusively by WinUSB device path (with or without the "#{class}" tail) or
  // by kernel-driver name. ERROR_FILE_NOT_FOUND when no such device is present,
  // ERROR_ACCESS_DENIED when it is open already.
  virtual uint32_t Open(const std::string& path, std::unique_ptr<Device>& out) = 0;
  // Makes the device leave and re-enter the bus (its open handles then see it gone).
  virtual uint32_t Replug(const std::string& path) = 0;
};

}  // namespace usb
