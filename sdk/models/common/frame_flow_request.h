// The CCmos cameras' frame-flow request: vendor request 0x22, OUT without data, value 1
// lets frames flow and 0 holds them; the index 1 asks for every sample as a 16-bit word
// (deep formats), 0 for one byte. Cameras without a trigger mode always send value 0.
//
// Threads: the caller's; the camera object serialises the device.
#pragma once

#include <cstdint>

#include "base/usb/cusb.h"
#include "base/usb/vendor_request.h"

namespace ostrel::models::cmos_b {

inline constexpr uint8_t kFrameFlowRequest = 0x22;
inline constexpr uint16_t kFrameFlowHold = 0;
inline constexpr uint16_t kFrameFlowRun = 1;

inline HRESULT FrameFlowRequest(CUsb& usb, uint16_t value, bool deep) {
  return usb.VenReq({0, kFrameFlowRequest, value, uint16_t(deep ? 1 : 0)}, nullptr, 0, nullptr, true);
}

}  // namespace ostrel::models::cmos_b
