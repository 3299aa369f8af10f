// The golden-trace scenarios of the bridged boards with the I/O block (CM2904, CM2905):
// open; start at each resolution with the whole window, deep at 3 x 3; exposure and
// gain; the model's frame timing; a region; black level and conversion gain; the
// sequencer; software trigger mode with a count of 3, a 5 s exposure, the re-arm and
// back; the model's last section; stop; close.
#pragma once

#include <functional>
#include <string>

#include "models/common/golden_scenarios.h"

namespace ostrel::models::group3::testing {

template <class Driver>
struct BridgedScenario {
  std::function<void(Driver&)> after_window;   // the start's step after the whole window
  std::function<void(Driver&, group2::GoldenSections&)> timing;  // the frame-timing sections
  std::string long_exposure;                   // the name of the 5 s exposure's section
  std::function<void(Driver&, group2::GoldenSections&)> last;    // before the stop
};

template <class Driver>
void RunBridgedScenarios(Driver& d, group2::GoldenSections& g, const BridgedScenario<Driver>& s) {
  const auto start = [&](uint8_t index) {
    (void)d.StartCamera(index);
    d.WriteRoiRegisters({0, 0, 0, 0});
    if (s.after_window) s.after_window(d);
    (void)d.StartSensor();
  };
  g.Section("open");
  for (uint8_t index : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
    start(index);
    g.Section("start, resolution " + std::to_string(index));
    (void)d.StopCamera();
    g.Section("stop");
  }
  d.m_pixel_format = 2;
  start(2);
  g.Section("start, resolution 2, deep");
  d.PutPixelFormat(0, true);
  g.Section("pixel format 8-bit");
  (void)d.SetExpoTime(10000);
  g.Section("exposure 10000 us");
  for (uint16_t gain : {uint16_t(100), uint16_t(200), uint16_t(1000)}) {
    (void)d.SetExpoGain(gain);
    g.Section("gain " + std::to_string(gain));
  }
  s.timing(d, g);
  d.WriteRoiRegisters(d.AlignRoi({100, 100, 400, 300}));
  g.Section("region");
  (void)d.SetBlackLevel(10);
  (void)d.SetConversionGain(1);
  g.Section("black level 10, conversion gain on");
  (void)d.SetSequencerExpoTime(2, 70000);
  (void)d.SetSequencerGain(2, 300);
  (void)d.SetSequencerMode(1);
  (void)d.SetSequencerMode(0);
  g.Section("sequencer");
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  g.Section("software trigger mode");
  (void)d.SoftwareTrigger(3);
  g.Section("trigger 3");
  (void)d.SetExpoTimeInternal(5000000);
  g.Section(s.long_exposure);
  (void)d.SoftwareTrigger(0);
  g.Section("re-arm");
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  g.Section("video mode");
  s.last(d, g);
  (void)d.StopCamera();
  g.Section("stop");
}

}  // namespace ostrel::models::group3::testing
