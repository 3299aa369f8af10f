// The golden-trace frame of cameras 1239, 120F and 1236: a record's driver opened on its
// simulated camera, the sections every record runs first (open; start and stop at each
// resolution) and last (the still switch into the binned still and back, stop, close).
// A model's test adds its own sections between them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "models/cmos_a/older_bridge_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_a::testing {

template <class Driver>
class OlderBridgeGoldenTest : public OlderBridgeSimTest<Driver>,
                              public ::testing::WithParamInterface<group2::GoldenRecord> {
 protected:
  // Opens the record's driver and writes the first sections; the driver is left started
  // at resolution 0 (those writes not kept).
  Driver& OpenAndStart(const OlderBridgeRow& row) {
    const camsim::Profile& profile = *camsim::FindProfile(this->GetParam().model);
    Driver& d = this->OpenOn(profile, RecordOf(profile.product_id), row);
    sections_ = std::make_unique<group2::GoldenSections>(*this->cam);
    sections_->Section("open");
    for (uint8_t index = 0; index < row.outputs.size(); ++index) {
      (void)d.StartCamera(index);
      (void)d.StartSensor();
      sections_->Section("start, resolution " + std::to_string(index));
      (void)d.StopCamera();
      sections_->Section("stop");
    }
    (void)d.StartCamera(0);
    sections_->Skip();
    return d;
  }
  group2::GoldenSections& sections() { return *sections_; }
  // The settings of the sensor behind the older chip (cameras 120F and 1236): exposure,
  // gain, three speeds, a bin/skip change (nothing written), a region and the whole
  // output; then the last sections.
  std::string SettingsStillStopAndClose(Driver& d) {
    group2::GoldenSections& g = sections();
    for (uint32_t time : {10000u, 1000000u}) {
      (void)d.SetExpoTimeInternal(time);
      g.Section("exposure " + std::to_string(time) + " us");
    }
    for (uint16_t gain : {uint16_t(100), uint16_t(300), uint16_t(600)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain));
    }
    for (uint16_t level : {uint16_t(0), uint16_t(3), uint16_t(6)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    (void)d.SetBinSkipMode(1);
    g.Section("bin/skip mode 1");
    d.WriteRoiRegisters(d.AlignRoi({100, 100, 200, 200}));
    g.Section("region 100,100 - 200,200");
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 0, 0}));
    g.Section("the whole output");
    return StillStopAndClose(d);
  }
  // The last sections; the text of them all.
  std::string StillStopAndClose(Driver& d) {
    (void)d.SwitchStill(1, 1, 0);
    sections_->Section("still at resolution 1");
    (void)d.SwitchStill(0, 0, 0);
    sections_->Section("back to resolution 0");
    (void)d.StopCamera();
    sections_->Section("stop");
    this->driver.reset();
    sections_->Section("close");
    return sections_->Text();
  }
  void ExpectItsReviewedTrace(const std::string& text) {
    ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, this->GetParam().file, text);
  }

 private:
  std::unique_ptr<group2::GoldenSections> sections_;
};

}  // namespace ostrel::models::cmos_a::testing
