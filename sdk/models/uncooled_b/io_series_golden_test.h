// The golden-trace scenarios the I/O-line series' members share: the open, a start and
// a stop at both resolutions in 8-bit and deep samples, exposures across the frame's
// 2048 rows and past them, gains, the conversion gains with HDR, the four speed levels, a
// region at the sensor's far corner and the whole frame, the depth there and back, the
// trigger modes with counts 3, continuous and 0, the sequencer, denoise, soft restart,
// the level range's split and the stop. Compared with the reviewed copies under golden/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::uncooled_b::testing {

template <class Driver, class Row>
class SeriesGoldenTest : public ostrel::testing::DriverSimTest<Driver, Row>,
                         public ::testing::WithParamInterface<group2::GoldenRecord> {
 protected:
  std::string Scenarios(const Row& row, const std::vector<uint32_t>& exposures, const std::vector<uint16_t>& gains) {
    Driver& d = this->Open(GetParam().record, GetParam().model, row);
    group2::GoldenSections g(*this->cam);
    g.Section("open");
    for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
      for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW16)}) {
        d.m_pixel_format = format;
        (void)d.StartCamera(index);
        (void)d.StartSensor();
        g.Section("start at index " + std::to_string(index) + (format == RAW8 ? ", 8 bits" : ", deep"));
        (void)d.StopCamera();
        g.Section("stop");
      }
    }
    d.m_pixel_format = RAW8;
    (void)d.StartCamera(0);
    g.Skip();
    for (const uint32_t t : exposures) {
      (void)d.SetExpoTimeInternal(t);
      g.Section("exposure " + std::to_string(t) + " us");
    }
    for (const uint16_t gain : gains) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain) + " %");
    }
    for (const uint8_t cg : {uint8_t(1), uint8_t(2), uint8_t(0)}) {
      (void)d.SetCG(cg);
      g.Section("conversion gain " + std::to_string(cg));
    }
    for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    d.WriteRoiRegisters(d.AlignRoi({2000, 2000, 2040, 2040}));
    g.Section("region at the far corner");
    d.WriteRoiRegisters({});
    g.Section("whole frame");
    d.m_pixel_format = RAW16;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = RAW8;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger");
    (void)d.StartSensor();
    g.Section("stream start in trigger mode");
    for (const uint16_t n : {uint16_t(3), uint16_t(0xFFFF), uint16_t(0)}) {
      (void)d.SoftwareTrigger(n);
      g.Section("count " + std::to_string(n));
    }
    d.m_trigger_mode = 2;
    d.m_mixed_trigger = 1;
    d.SetTriggerMode(1);
    g.Section("external and software trigger");
    (void)d.SetSequencerMode(1);
    (void)d.SetSequencerExpoTime(1, 50000);
    (void)d.SetSequencerGain(1, 400);
    g.Section("sequencer step 1");
    (void)d.SetSequencerMode(0);
    g.Section("sequencer off");
    d.m_mixed_trigger = 0;
    d.m_trigger_mode = 0;
    d.SetTriggerMode(2);
    g.Section("video");
    (void)d.SetDenoise(3);
    g.Section("denoise 3");
    (void)d.ReloadSensor();
    g.Section("soft restart");
    (void)d.DdrFlush();
    g.Section("flush");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

}  // namespace ostrel::models::uncooled_b::testing
