// Plain records and error codes of the USB access layer.
//
// Every operation answers a Win32 error code (0 = success) so that the host code
// keeps its documented error handling. Four codes carry the cases recovery must tell
// apart: a time-out (ERROR_SEM_TIMEOUT), a vanished device (ERROR_GEN_FAILURE), a
// stalled endpoint (kErrorStall) and a cancelled transfer (ERROR_OPERATION_ABORTED).
#pragma once

#include <cstdint>
#include <string>

#include "win/hresult.h"

namespace usb {

// ERROR_BAD_COMMAND ("the device does not recognise the command"): the endpoint
// answered with a STALL handshake. Distinct from ERROR_GEN_FAILURE, which means the
// device is gone.
inline constexpr uint32_t kErrorStall = 22;
// ERROR_IO_DEVICE: any other transfer failure.
inline constexpr uint32_t kErrorIoDevice = 1117;

// The device-interface class of WinUSB devices, part of every device path.
inline constexpr const char* kDeviceInterfaceClass = "{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

// The 18-byte standard device descriptor, fields in wire order.
struct DeviceDescriptor {
  uint8_t bLength = 18;
  uint8_t bDescriptorType = 1;
  uint16_t bcdUSB = 0x0200;
  uint8_t bDeviceClass = 0xFF;
  uint8_t bDeviceSubClass = 0;
  uint8_t bDeviceProtocol = 0;
  uint8_t bMaxPacketSize0 = 64;
  uint16_t idVendor = 0;
  uint16_t idProduct = 0;
  uint16_t bcdDevice = 0;
  uint8_t iManufacturer = 0;
  uint8_t iProduct = 0;
  uint8_t iSerialNumber = 0;
  uint8_t bNumConfigurations = 1;
};

// One present device as enumeration reports it.
struct DeviceInfo {
  // "\\?\usb#vid_xxxx&pid_xxxx#<instance>" (the WinUSB device path without the
  // interface class) and the kernel-driver name "%u-%04x".
  std::string path;
  std::string kernel_name;
  uint16_t vendor_id = 0;
  uint16_t product_id = 0;
  uint16_t bcd_device = 0;
};

// The setup packet of a control transfer.
struct ControlSetup {
  uint8_t request_type = 0;  // bit 7: device to host
  uint8_t request = 0;
  uint16_t value = 0;
  uint16_t index = 0;
  bool IsIn() const { return (request_type & 0x80) != 0; }
};
inline constexpr uint8_t kVendorOut = 0x40;  // vendor request, host to device
inline constexpr uint8_t kVendorIn = 0xC0;   // vendor request, device to host

// Pipe policies the host sets (WinUSB's numbering).
enum class PipePolicy : uint32_t {
  kTransferTimeout = 3,  // ms, 0 = none
  kRawIo = 7,            // 0/1
};

// "\\?\usb#vid_%04x&pid_%04x#<instance>" in lower case.
std::string MakeDevicePath(uint16_t vendor_id, uint16_t product_id, const std::string& instance);
// The device path with "#{class}" appended, as the system's interface lists give it.
std::string MakeInterfacePath(const std::string& device_path);
// "%u-%04x".
std::string MakeKernelName(uint32_t index, uint16_t product_id);

// Parses vendor and product id from "\\?\usb#vid_XXXX&pid_XXXX..." (either case).
// False unless both are present and non-zero.
bool ParseDevicePath(const std::string& path, uint16_t& vendor_id, uint16_t& product_id);
// Parses "%u-%04x"; false when the text is no such name.
bool ParseKernelName(const std::string& name, uint32_t& index, uint16_t& product_id);
// ASCII case-insensitive comparison of two paths.
bool SamePath(const std::string& a, const std::string& b);

}  // namespace usb
