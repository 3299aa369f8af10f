// Camera identifiers as the functions that act on a device without opening it read
// them: the reduced form and the two USB forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// The identifier without a first marker character ('!', '@', '$', '%', '&', '*') and
// without the parameter tail from the first ';' on.
std::string StripCamId(std::string_view identifier);

// The USB ids an identifier names, in one of two forms:
//  - path form "\\?\usb#vid_XXXX&pid_XXXX..." (either case, both ids non-zero);
//  - name form "%u-%04x" of the library's own kernel driver (instance, product id).
struct UsbIdentifier {
  enum class Form { Path, Name };
  Form form = Form::Path;
  uint16_t vendor_id = 0;  // name form: always kKernelDriverVendorId
  uint16_t product_id = 0;
  uint32_t instance = 0;   // name form only
};

// Vendor id of every device of the library's own kernel driver.
inline constexpr uint16_t kKernelDriverVendorId = 0x0547;

std::optional<UsbIdentifier> ParseUsbIdentifier(std::string_view bare_identifier);

// True when the identifier holds the path-form marker "\\?\usb#vid" (either case).
bool IsUsbPathIdentifier(std::string_view identifier);

// An identifier for opening: the bare identifier (marker and tail removed) and the
// parameter text of the camera's configuration ('$' "wb=rgb;ae=false", '@'
// "wb=rgb;ae=true", no marker and no tail "wb=temptint;ae=true", then the tail from the
// first ';').
struct OpenTarget {
  std::string id;
  std::string params;
};
OpenTarget ParseOpenIdentifier(std::string_view identifier);

}  // namespace ostrel
