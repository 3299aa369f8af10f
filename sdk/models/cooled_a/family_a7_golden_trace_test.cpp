// Golden traces of family A7, per class and record (USB 3 and USB 2): open; start at
// each resolution in 8 bits and deep; exposures from 0 to 3600 s; gains; speed levels;
// a region and the full frame; black level, depth change and the board's own controls;
// the long single frame (entry, re-arm, the footer's end list, leaving by a short
// frame); trigger mode; the cooler and temperature; stop; close. The third board's
// traces also hold the bodies the sibling classes of another group run on its sensor.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update
// them).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_a/family_a7.h"
#include "models/cooled_b/group_b_bodies.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_a {
namespace {

// Replays a fixed sequence of driver calls on a simulated camera and compares the recorded text
// with a stored golden file. Each parameterised test builds a plan of resolutions, exposures,
// gains and speeds, and adds a lambda with the steps of its own driver class. The shared fixture
// opens the record, hands plan and lambda to the common scenario runner, destroys the driver, then
// compares. The lambdas write driver fields directly as well as calling methods, so each step
// depends on the state left by the one before it.
template <class Row>
struct GoldenRecordA7 {
  // Passed to ExpectGolden as the name of the golden file, so two records must not share a value.
  const char* file;
  size_t record;
  const char* model;
  // Dereferenced without a check when the record is opened, so it must point to a row. The USB 3
  // and USB 2 records of a model pair share one row and differ in record number and model string.
  const Row* row;
};

// A record's scenarios: the group's plan with the class's own sections.
template <class Driver, class Row>
class A7GoldenTraceTest : public ostrel::testing::DriverSimTest<Driver, Row>,
                          public ::testing::WithParamInterface<GoldenRecordA7<Row>> {
 protected:
  // A section is closed after the calls it describes: the label passed to Section names what has
  // just run, not what follows. Keep that order when adding steps to `own`.
  void ExpectGoldenRun(const testing::CooledGoldenPlan& plan,
                       const std::function<void(Driver&, testing::GoldenSections&)>& own) {
    const GoldenRecordA7<Row>& r = this->GetParam();
    Driver& d = this->Open(r.record, r.model, *r.row);
    testing::GoldenSections g(*this->cam);
    testing::RunCooledGoldenScenarios(d, g, plan, [&] { own(d, g); });
    // Destroying the driver before the last section puts its closing traffic under "close". From
    // here on `d` refers to a destroyed object, so nothing below may use it.
    this->driver.reset();
    g.Section("close");
    ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
  }
};

// The vectors are taken by value and moved into the plan. Exposures are in microseconds and need
// the unsigned type: 3600000000 is 3600 s, which fits 32 unsigned bits but exceeds the signed
// limit of 2147483647.
testing::CooledGoldenPlan PlanA7(uint8_t resolutions, std::vector<uint32_t> exposures,
                                 std::vector<uint16_t> gains, std::vector<uint16_t> speeds,
                                 RoiRect region) {
  testing::CooledGoldenPlan plan;
  plan.resolutions = resolutions;
  // Left empty, unlike the A6 plans, which list the values 1 and 0. Plan fields not set here, such
  // as the heater levels, keep their defaults.
  plan.conversion_gains = {};
  plan.exposures_us = std::move(exposures);
  plan.gains = std::move(gains);
  plan.speeds = std::move(speeds);
  plan.region = region;
  return plan;
}

// Depth there and back, then the long single frame: entry at 6 s, re-arm without the
// window, the footer with the end rows (`footer` on a frame of the full width).
template <class Driver, class Footer>
void DepthAndLongFrameSections(Driver& d, testing::GoldenSections& g, Footer footer) {
  // The pixel format field is written before SetHighBitDepth, in both directions, so that the two
  // agree when the call runs: 2 with deep samples, 0 with 8-bit ones.
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  g.Section("deep samples");
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  g.Section("8-bit samples");
  // Trigger mode and the 6 s exposure stay in force when this helper returns. The caller must
  // leave the long mode with a short frame and put the trigger mode back to 0.
  d.m_trigger_mode = 1;
  (void)d.SetExpoTime(6000000);
  // The exposure change ends in Skip instead of Section, so it gets no label of its own and the
  // next section is about the trigger.
  g.Skip();
  (void)d.SoftwareTrigger(1);
  g.Section("long single frame, 6 s");
  (void)d.SoftwareTrigger(1);
  g.Section("long single frame again: no window");
  // Zero-filled storage for 21 rows of 4640 bytes, 97440 in all. The frame holds just a raw
  // pointer into it, so `rows` must outlive the footer call. 4640 is also the width both callers
  // pass, so change them together.
  std::vector<uint8_t> rows(size_t(4640) * 21);
  PlbFrame frame;
  frame.data = rows.data();
  A7Caller c = d.caller();
  footer(c, frame);
  g.Section("after the long frame: footer and end list");
}

// ---- The third board ----

using FamilyA7GoldenTraceTest = A7GoldenTraceTest<CTecA7Rev3, A7Rev3Row>;

const GoldenRecordA7<A7Rev3Row> kGoldenA7[] = {
    {"a7_mono_rev3_m11f6", 191, "SIM-M11F6", &kCTecA7MonoRev3},
    {"a7_mono_rev3_m11f6_usb2", 192, "SIM-M11F6-USB2", &kCTecA7MonoRev3},
    {"a7_color_rev3_m11ea", 195, "SIM-M11EA", &kCTecA7ColorRev3},
    {"a7_color_rev3_m11ea_usb2", 196, "SIM-M11EA-USB2", &kCTecA7ColorRev3},
};

TEST_P(FamilyA7GoldenTraceTest, MatchesItsReviewedTrace) {
  // Three resolutions here against two for the second colour variant. The exposure list differs
  // between the boards in its third value: 280319 us here, 270000 on the first board and 100000 on
  // the colour variant.
  ExpectGoldenRun(PlanA7(3, {0, 1000, 280319, 5000000, 3600000000u}, {100, 1000, 2000},
                         {0, 1, 2, 3, 4}, {10, 11, 30, 31}),
                  [](CTecA7Rev3& d, testing::GoldenSections& g) {
                    (void)d.SetBlackLevel(40);
                    g.Section("black level 40");
                    (void)d.ReloadSensor();
                    g.Section("reload in video mode");
                    (void)d.DdrFlush();
                    g.Section("flush");
                    (void)d.SetRealtime(1);
                    g.Section("realtime on");
                    (void)d.SetRealtime(0);
                    g.Section("realtime off");
                    DepthAndLongFrameSections(d, g, [](A7Caller& c, PlbFrame& frame) {
                      (void)DataProcess_PSV(c, frame, 4640);
                    });
                    // Taken once and used for the sibling bodies below, while exposure changes
                    // still go through `d`. The 6 s and 1 ms settings before the sibling triggers
                    // are what make their single frames long or short.
                    A7Caller c = d.caller();
                    (void)d.SetExpoTime(1000);
                    g.Skip();
                    (void)d.SoftwareTrigger(1);
                    g.Section("short single frame leaves the long mode");
                    (void)d.SoftwareTrigger(0xFFFF);
                    g.Section("continuous");
                    // The bodies the sibling classes of another group run on this sensor.
                    (void)cooled_b::TriggerFrames3(c, 0);
                    g.Section("sibling trigger (monochrome), stop");
                    (void)cooled_b::TriggerFrames4(c, 0xFFFF);
                    g.Section("sibling trigger (colour), continuous");
                    (void)d.SetExpoTime(6000000);
                    g.Skip();
                    (void)cooled_b::TriggerFrames4(c, 1);
                    g.Section("sibling trigger (colour), long single frame");
                    (void)d.SetExpoTime(1000);
                    g.Skip();
                    (void)cooled_b::TriggerFrames3(c, 1);
                    g.Section("sibling trigger (monochrome), short single frame");
                    (void)StartSensorA7Alt(c);
                    g.Section("sibling start-up (colour)");
                    (void)StartSensorA7Alt2(c);
                    g.Section("sibling start-up (monochrome)");
                    (void)SetStillResolutionA7(c, 1);
                    // Index 1 is selected first because the sensor mode load that follows is
                    // recorded for that resolution. The later switch to 0 undoes it before control
                    // returns to the shared scenarios.
                    g.Section("sibling still switch to resolution 1");
                    LoadSensorModeA7(c);
                    g.Section("sibling sensor mode of resolution 1");
                    (void)SetStillResolutionA7(c, 0);
                    g.Section("sibling still switch back to resolution 0");
                    // Undoes the trigger mode set in DepthAndLongFrameSections, so the shared
                    // runner gets the driver back with the field at 0.
                    d.m_trigger_mode = 0;
                  });
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA7GoldenTraceTest, ::testing::ValuesIn(kGoldenA7),
                         group2::GoldenFileName<GoldenRecordA7<A7Rev3Row>>);

// ---- The first board ----

using FamilyA7FirstGoldenTraceTest = A7GoldenTraceTest<CTecA7, A7FirstRow>;

// Records 189, 190, 193 and 194 interleave with the third board's 191, 192, 195 and 196; the
// colour variant below takes 197 and 198.
const GoldenRecordA7<A7FirstRow> kGoldenA7First[] = {
    {"a7_mono_m106d", 189, "SIM-M106D", &kCTecA7Mono},
    {"a7_mono_m106d_usb2", 190, "SIM-M106D-USB2", &kCTecA7Mono},
    {"a7_color_m106b", 193, "SIM-M106B", &kCTecA7Color},
    {"a7_color_m106b_usb2", 194, "SIM-M106B-USB2", &kCTecA7Color},
};

TEST_P(FamilyA7FirstGoldenTraceTest, MatchesItsReviewedTrace) {
  ExpectGoldenRun(PlanA7(3, {0, 1000, 270000, 5000000, 3600000000u}, {100, 1000, 2000},
                         {0, 1, 2, 3, 4}, {10, 11, 30, 31}),
                  [](CTecA7& d, testing::GoldenSections& g) {
                    (void)d.SetBlackLevel(40);
                    g.Section("black level 40");
                    // The first board's footer goes through RunDataProcess with its own process
                    // description. The last argument is a real value of 0, which is not the same
                    // as the empty std::nullopt the colour variant passes.
                    DepthAndLongFrameSections(d, g, [](A7Caller& c, PlbFrame& frame) {
                      (void)RunDataProcess(c, kA7FirstProcess, frame, 4640, uint8_t(0));
                    });
                    (void)d.SetExpoTime(1000);
                    g.Skip();
                    (void)d.SoftwareTrigger(1);
                    g.Section("short single frame leaves the long mode");
                    d.m_trigger_mode = 0;
                  });
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA7FirstGoldenTraceTest, ::testing::ValuesIn(kGoldenA7First),
                         group2::GoldenFileName<GoldenRecordA7<A7FirstRow>>);

// ---- The second colour variant ----

using FamilyA7ColourBGoldenTraceTest = A7GoldenTraceTest<CTecA7B, A7BRow>;

const GoldenRecordA7<A7BRow> kGoldenA7B[] = {
    {"a7_color_b_m11e0", 197, "SIM-M11E0", &kCTecA7ColorB},
    {"a7_color_b_m11e0_usb2", 198, "SIM-M11E0-USB2", &kCTecA7ColorB},
};

TEST_P(FamilyA7ColourBGoldenTraceTest, MatchesItsReviewedTrace) {
  ExpectGoldenRun(PlanA7(2, {0, 1000, 100000, 5000000, 3600000000u}, {100, 200, 2500}, {0, 1, 2, 3},
                         {0, 0, 10, 10}),
                  [](CTecA7B& d, testing::GoldenSections& g) {
                    (void)d.SetBlackLevel(5);
                    g.Section("black level 5");
                    (void)d.SetRealtime(1);
                    g.Section("realtime on");
                    (void)d.SetBinSkipMode(0);
                    g.Section("skip setting at index 0: nothing");
                    // The long frame is written out here instead of using
                    // DepthAndLongFrameSections, because this class has a different frame size and
                    // footer call, and runs its depth change later, at index 1.
                    d.m_trigger_mode = 1;
                    (void)d.SetExpoTime(6000000);
                    g.Skip();
                    (void)d.SoftwareTrigger(1);
                    g.Section("long single frame, 6 s");
                    // 13 rows of 4944 bytes, 64272 in all; the width must match the one given to
                    // RunDataProcess below.
                    std::vector<uint8_t> rows(size_t(4944) * 13);
                    PlbFrame frame;
                    frame.data = rows.data();
                    A7Caller c = d.caller();
                    (void)RunDataProcess(c, kA7BProcess, frame, 4944, std::nullopt);
                    g.Section("after the long frame: footer and end");
                    (void)d.SetExpoTime(1000);
                    g.Skip();
                    (void)d.SoftwareTrigger(1);
                    g.Section("short single frame leaves the long mode");
                    // Trigger mode is cleared before the stop, so the restart at index 1 does not
                    // begin with the field still at 1.
                    d.m_trigger_mode = 0;
                    (void)d.StopCamera();
                    g.Skip();
                    // Written while the camera is stopped, so StartCamera runs with it at 0. It is
                    // then set to 1 before SetBinSkipMode(1), which gives the second section a
                    // setting that differs from the one at start.
                    d.m_skip = 0;
                    (void)d.StartCamera(1);
                    g.Section("start at index 1, binned");
                    d.m_skip = 1;
                    (void)d.SetBinSkipMode(1);
                    g.Section("skip setting at index 1: the window again");
                    d.m_pixel_format = 2;
                    d.SetHighBitDepth(true);
                    g.Section("deep samples");
                    d.m_pixel_format = 0;
                    // The lambda ends in 8-bit samples but still at index 1 with the skip field at
                    // 1, and that is the state the shared runner continues from.
                    d.SetHighBitDepth(false);
                    g.Section("8-bit samples");
                  });
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA7ColourBGoldenTraceTest, ::testing::ValuesIn(kGoldenA7B),
                         group2::GoldenFileName<GoldenRecordA7<A7BRow>>);

}  // namespace
}  // namespace ostrel::models::cooled_a
