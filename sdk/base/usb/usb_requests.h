// Requests of the USB base that carry no register and back no slot of their own: the
// stream reset, the device flag and the mode request of the drivers that use them,
// and the region size update of the frame path.
//
// Legacy firmware (revision below 256) takes the stream reset and the mode request as
// IN requests with a one-byte data stage.
#pragma once

#include <cstdint>

#include "base/usb/cusb.h"

namespace ostrel {

// Request 0x2A: resets the camera's frame stream.
HRESULT StreamReset(CUsb& usb);
// Request 0x2E: true only when the request succeeds and its byte is non-zero; the byte
// goes to `byte` when given (drivers keep it as the model variant).
bool QueryDeviceFlag(CUsb& usb, uint8_t* byte = nullptr);
// Request 0x2F with value = mode; `byte` is the initial content of the legacy data stage.
HRESULT SendModeRequest(CUsb& usb, uint8_t byte, uint16_t mode);
// Rewrites the current region with bWriteRoi, except on C2630-framing models whose
// region already has this width and height; either way the region-changed mark is
// cleared (the sensor has the region now).
HRESULT UpdateRoiSize(CUsb& usb, uint32_t width, uint32_t height);

}  // namespace ostrel
