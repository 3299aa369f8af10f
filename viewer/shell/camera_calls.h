// The few camera-object calls the shell makes on the live camera, behind one seam so
// that tests record them. Codes are HRESULTs (negative: failed).
#pragma once
#include <cstdint>

#include "win/hresult.h"

namespace kestrix {

class CameraCalls {
 public:
  virtual ~CameraCalls() = default;
  // Raw vendor request; direction 1 reads into `buffer`, 0 writes it.
  virtual int32_t VenReq(uint8_t obscure, uint8_t request, uint8_t direction, uint16_t index,
                         uint16_t value, void* buffer, uint32_t length, uint32_t* transferred) = 0;
  // Writes a named value.
  virtual int32_t SetName(const char* name, const void* data, uint32_t length) = 0;
  virtual int32_t PutRealTime(int32_t on) = 0;
  // The exposure the camera runs with: automatic (non-zero) or the time in
  // microseconds and the analogue gain. A camera object without them answers E_NOTIMPL.
  virtual int32_t get_AutoExpoEnable(int32_t* /*on*/) { return E_NOTIMPL; }
  virtual int32_t get_ExpoTime(uint32_t* /*microseconds*/) { return E_NOTIMPL; }
  virtual int32_t get_ExpoAGain(uint16_t* /*gain*/) { return E_NOTIMPL; }
};

}  // namespace kestrix
