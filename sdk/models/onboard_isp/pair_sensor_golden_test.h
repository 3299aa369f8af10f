// The golden-trace test of the classes on PairSensorModel, per record (USB 3 and USB 2):
// open; starts at both indexes at 8 bits and deep, each ending with the processor's
// set-up; the processor switched off by "isp" -1; exposures from 0 us to past the
// sensor's 20 bits (HMAX doubled); gains; speeds (one past the table); the depth switch
// both ways; the still switch to the half-size readout and back; conversion gain, black
// level and temperature; a region at the left edge and the whole frame; the class's own
// sections; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::onboard_isp::testing {

template <class Row>
struct PairGoldenRecord {
  const char* file;
  size_t record;
  const char* model;
  const Row* row;
};

template <class Driver, class Row>
class PairSensorGoldenTest : public ostrel::testing::DriverSimTest<Driver, Row>,
                             public ::testing::WithParamInterface<PairGoldenRecord<Row>> {
 protected:
  using Base = ostrel::testing::DriverSimTest<Driver, Row>;

  // The scenarios above; `own` adds the class's sections before the stop.
  std::string Scenarios(const std::function<void(Driver&, group2::GoldenSections&)>& own = {}) {
    const PairGoldenRecord<Row>& r = this->GetParam();
    Driver& d = Base::Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*Base::cam);
    g.Section("open");
    for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
      for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
        d.m_pixel_format = format;
        (void)d.StartCamera(index);
        g.Section("start at index " + std::to_string(index) + (format == 0 ? ", 8 bits" : ", deep"));
        d.StopCamera();
        g.Section("stop");
      }
    }
    Base::config->isp = -1;
    d.m_pixel_format = 0;
    (void)d.StartCamera(0);
    g.Section("start with the processor off");
    Base::config->isp = 0;
    for (const uint32_t t : {0u, 1000u, 100000u, 20000000u}) {
      (void)d.SetExpoTimeInternal(t);
      g.Section("exposure " + std::to_string(t) + " us");
    }
    for (const uint16_t gain : {uint16_t(100), uint16_t(5000)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain) + " %");
    }
    for (const uint16_t level : {uint16_t(0), uint16_t(2), uint16_t(5)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    (void)d.SetConversionGain(0);
    g.Section("low conversion gain");
    (void)d.SetBlackLevel(64);
    g.Section("black level 64");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 100, 100}));
    g.Section("region at the left edge");
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section("whole frame");
    if (own) own(d, g);
    d.StopCamera();
    g.Section("stop");
    Base::driver.reset();
    g.Section("close");
    return g.Text();
  }
};

}  // namespace ostrel::models::onboard_isp::testing
