// The still form's bodies of the C2630 sensor drivers: the switch's resolution stored,
// the driver's InitSensor as the start-up, and the pipeline's gain re-applied.
//
// Used by C2630SensorDriver's still form and by camera 1235's.
#pragma once

#include <cstdint>

#include "models/frame/step_list.h"

namespace ostrel::models::cmos_a {

template <class Driver>
class C2630StillHooks final : public StepHooks {
 public:
  C2630StillHooks(Driver& d, uint8_t resolution) : d_(d), resolution_(resolution) {}
  HRESULT Body(const Step& step) override {
    switch (step.id) {
      case step_body::kSetResolution: d_.m_resolution = resolution_; return S_OK;
      case step_body::kStartup: return d_.InitSensor();
      case step_body::kExpoGain: return d_.CallExpoProcGain();
      default: return E_NOTIMPL;
    }
  }

 private:
  Driver& d_;
  uint8_t resolution_;
};

}  // namespace ostrel::models::cmos_a
