// The device side of a camera's ST4 guide port: pulse requests (code + 0x82, duration
// in 30 ms steps in the value and the remaining milliseconds in the index) and the
// state request 0x81, whose byte stays non-zero until the pulse's time has passed on
// the process clock.
//
// Threads: one caller at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "win/hresult.h"

namespace camsim {

class SimSt4Port {
 public:
  static constexpr uint8_t kStateRequest = 0x81;
  static constexpr uint8_t kFirstPulseRequest = 0x82;
  static constexpr uint8_t kLastPulseRequest = 0x86;

  struct Pulse {
    uint32_t direction;
    uint32_t duration_ms;
  };

  // E_INVALIDARG for a request that is not the port's.
  HRESULT Out(uint8_t request, uint16_t value, uint16_t index);
  HRESULT In(uint8_t request, uint8_t* data, uint32_t length);

  const std::vector<Pulse>& pulses() const { return pulses_; }

 private:
  std::vector<Pulse> pulses_;
  uint64_t ends_at_ms_ = 0;
};

}  // namespace camsim
