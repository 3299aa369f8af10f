#include "camsim/sim_st4_port.h"

#include "win/clock.h"

namespace camsim {

HRESULT SimSt4Port::Out(uint8_t request, uint16_t value, uint16_t index) {
  if (request < kFirstPulseRequest || request > kLastPulseRequest || index >= 30) return E_INVALIDARG;
  const uint32_t duration = uint32_t(value) * 30u + index;
  pulses_.push_back({uint32_t(request - kFirstPulseRequest), duration});
  ends_at_ms_ = win::TickCount64() + duration;
  return S_OK;
}

HRESULT SimSt4Port::In(uint8_t request, uint8_t* data, uint32_t length) {
  if (request != kStateRequest || length < 1) return E_INVALIDARG;
  data[0] = win::TickCount64() < ends_at_ms_ ? 1 : 0;
  return S_OK;
}

}  // namespace camsim
