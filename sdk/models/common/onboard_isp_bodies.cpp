#include "models/common/onboard_isp_bodies.h"

#include "base/sensor/capability.h"
#include "base/usb/vendor_request.h"

namespace ostrel::models::onboard_isp {

uint32_t GetCapsTb48(uint64_t model_flags, uint8_t feature_level) {
  return UsbDefaultCaps(model_flags, feature_level) | kCapsTb48;
}

HRESULT SetConversionGainTb20(CUsb& usb, uint8_t value) { return WriteSonyI2C(&usb, 0x3034, value != 0 ? 1 : 0); }

}  // namespace ostrel::models::onboard_isp
