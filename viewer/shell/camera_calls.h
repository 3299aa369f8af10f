// The few camera-object calls the shell makes on the live camera, behind one seam so
// that tests record them. Codes are HRESULTs (negative: failed).
#pragma once
#include <cstdint>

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
};

}  // namespace kestrix
