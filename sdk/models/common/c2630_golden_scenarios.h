// The golden-trace scenarios of the C2630 sensor drivers: open; start at each
// resolution; exposures; gains; speeds; a region; a bin/skip change and the whole region;
// the still switch at resolution 0; stop; close. golden_trace.h says how the reviewed
// copies are written and updated.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "base/sensor/cam.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_a::testing {

struct C2630GoldenPlan {
  uint8_t scenario_resolution;  // where exposure, gain, speed and region run
  std::initializer_list<uint32_t> exposures_us;
  std::initializer_list<uint16_t> gains;
  uint16_t speeds;  // levels 0 to speeds - 1
  RoiRect region;
  uint8_t resolutions = 3;  // started in turn from index 0
};

// `close` ends the driver (the fixture's reset) after the last section.
template <class Driver, class Close>
std::string RunC2630GoldenScenarios(Driver& d, camsim::SimCamera& cam, const C2630GoldenPlan& p, Close close) {
  group2::GoldenSections g(cam);
  g.Section("open");
  for (uint8_t index = 0; index < p.resolutions; ++index) {
    (void)d.StartCamera(index);
    (void)d.StartSensor();
    g.Section("start, resolution " + std::to_string(index));
    (void)d.StopCamera();
    g.Section("stop");
  }
  (void)d.StartCamera(p.scenario_resolution);
  g.Skip();
  for (uint32_t time : p.exposures_us) {
    (void)d.SetExpoTimeInternal(time);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (uint16_t gain : p.gains) {
    (void)d.SetExpoGainInternal(gain);
    g.Section("gain " + std::to_string(gain));
  }
  for (uint16_t level = 0; level < p.speeds; ++level) {
    (void)d.SetSpeed(level, true);
    g.Section("speed " + std::to_string(level));
  }
  const RoiRect& r = p.region;
  d.WriteRoiRegisters(d.AlignRoi(r));
  g.Section("region (" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
            ", " + std::to_string(r.bottom) + ")");
  (void)d.SetBinSkipMode(0);
  g.Section("bin/skip change");
  d.WriteRoiRegisters(d.AlignRoi({}));
  g.Section("whole region");
  (void)d.SwitchStill(0, 1, 0);
  g.Section("still at resolution 0");
  (void)d.StopCamera();
  g.Section("stop");
  close();
  g.Section("close");
  return g.Text();
}

}  // namespace ostrel::models::cmos_a::testing
