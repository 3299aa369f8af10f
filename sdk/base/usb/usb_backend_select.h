// The USB back end the library talks through: libusb for real devices, plus the
// simulated cameras named by OSTREL_SIMULATE (nothing simulated without it).
#pragma once

#include "usb/usb_device.h"

namespace ostrel {

// Built on first use; lives until the process ends.
usb::Backend& UsbBackend();
// Tests: routes every open through `backend` (not owned; null restores the default).
void SetUsbBackendForTesting(usb::Backend* backend);

}  // namespace ostrel
