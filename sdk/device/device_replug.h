// Re-plugging a USB device and describing its device stack, by camera identifier,
// without opening the camera.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/usb_device_tree.h"
#include "win/hresult.h"

namespace ostrel {

// Configuration-manager style results: the device-tree errors are expressed in them
// so that one table turns them into result codes.
inline constexpr uint32_t kCrSuccess = 0;
inline constexpr uint32_t kCrFailure = 1;  // any failure without a closer meaning
inline constexpr uint32_t kCrOutOfMemory = 2;
inline constexpr uint32_t kCrNoSuchDevnode = 13;
inline constexpr uint32_t kCrAccessDenied = 51;
inline constexpr uint32_t kCrDeviceBusy = 54;

HRESULT CrToHResult(uint32_t cr);
// The result a failed device-tree operation with `error_number` stands for.
uint32_t CrFromErrno(int error_number);

// Collects the device nodes of a bare identifier: the first device with the path
// form's ids, or every device of the kernel-driver vendor with the name form's
// product id. E_INVALIDARG when the identifier parses in neither form or no device
// matches.
HRESULT GetDevInst(const UsbDeviceTree& tree, std::string_view bare_identifier,
                   std::vector<std::string>& nodes);

// Re-plugs one node (de-authorise, authorise, reopen once with ";updatefw" and set
// option 0x22). `bare_identifier` is the reduced identifier the node was found by.
HRESULT ReplugNode(UsbDeviceTree& tree, const std::string& node, const std::string& bare_identifier);

// The body of the re-plug exports: the number of nodes re-plugged, or an error.
HRESULT Replug(UsbDeviceTree& tree, const char* identifier);

// The device stack above the identifier's first node, nearest parent first, at most
// `max_levels` texts "name[provider;version;date;manufacturer;hwid]".
std::vector<std::string> DumpStack(const UsbDeviceTree& tree, const char* identifier,
                                   size_t max_levels);

}  // namespace ostrel
