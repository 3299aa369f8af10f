// The USB back end the library talks through: libusb for real devices, plus the
// simulated cameras named by OSTREL_SIMULATE (nothing simulated without it).
#pragma once

#include "usb/usb_device.h"

namespace ostrel {

// Built on first use; lives until ReleaseUsbBackend (the unload step) or the process
// ends.
usb::Backend& UsbBackend();
// Destroys the back end; a later UsbBackend builds a new one. Call it only when no
// device opened through it is open.
void ReleaseUsbBackend();
// Re-plugs a simulated device (its open handle sees it gone, a new open finds it
// again); ERROR_FILE_NOT_FOUND when `path` names no simulated device.
uint32_t ReplugSimulatedDevice(const std::string& path);
// Tests: routes every open through `backend` (not owned; null restores the default).
void SetUsbBackendForTesting(usb::Backend* backend);
// What the simulated cameras' sensors look like, from the model records: mono, or the
// Bayer code (the library's naming) at the sensor's origin, or "GMCY" for a
// complementary-colour mosaic. Set before the back end is built (the enumeration
// does), so that the live cameras it plugs read their scene so.
using SensorLayoutLookup = bool (*)(uint16_t vendor_id, uint16_t product_id, bool* mono, uint32_t* bayer_code);
void SetSimulatedSensorLayout(SensorLayoutLookup lookup);

}  // namespace ostrel
