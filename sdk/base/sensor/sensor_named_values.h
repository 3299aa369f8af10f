// Named device values of the USB base (Cam slots 125 and 126): ids, the stored name,
// OEM id, microcontroller and firmware versions, the firmware revision.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/sensor/register_port.h"

namespace ostrel {

// What the device object knows without a request.
struct NamedValueDevice {
  uint16_t vendor_id = 0;
  uint16_t product_id = 0;
  uint32_t caps = 0;  // GetCaps
};

inline constexpr size_t kVersionTextMax = 16;  // bytes of "fwversion" / "hwversion"

// `out` holds kNamedValueOutSize bytes (cam.h); texts are always zero-terminated
// within it: "fwversion"/"hwversion" within 17 bytes, "mcuversion" within 23.
// "revision" answers the revision itself. Unknown keys answer E_NOTIMPL.
HRESULT UsbReadNamedValue(RegisterPort& port, const NamedValueDevice& device, const char* key, void* out);
// Only "name" is writable.
HRESULT UsbWriteNamedValue(RegisterPort& port, const char* key, const char* value);

// "%d.%d.%d.%04d%02d%02d" from registers 0xFD00, 0xFB00, 0xF900.
void FormatMcuVersion(uint16_t a, uint16_t b, uint16_t c, char* out, size_t size);

}  // namespace ostrel
