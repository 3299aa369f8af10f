// Bodies of the cameras with on-camera image processing that cooled classes of another
// group share: the capability word of the 720 x 540 first-board camera, which offers
// the camera's sharpening and denoise, and the 3840 x 2160 camera's conversion gain.
#pragma once

#include <cstdint>

#include "base/plbase/plbase.h"
#include "win/hresult.h"

namespace ostrel {
class CUsb;
}  // namespace ostrel

namespace ostrel::models::onboard_isp {

// The bits the 720 x 540 camera adds to the USB base's word: sharpening ("usm") and
// denoise done in the camera.
inline constexpr uint32_t kCapsTb48 = kCapSharpen | kCapDenoise;

// GetCaps of the 720 x 540 camera: the hardware-defect bit from model flag bit 56, the
// feature-level bit when the byte of request 0x10 read at open is 56 or more, and
// kCapsTb48.
uint32_t GetCapsTb48(uint64_t model_flags, uint8_t feature_level);

// SetConversionGain of the 3840 x 2160 camera: sensor register 0x3034 = 1 for high and 0
// for low conversion gain through the Sony I2C request; the write's result.
HRESULT SetConversionGainTb20(CUsb& usb, uint8_t value);

}  // namespace ostrel::models::onboard_isp
