#include "device/accessory/lens_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "device/accessory/lens_test_rig.h"

namespace ostrel::accessory {
namespace {

using testing::LensRig;

// Widest code 29 and narrowest 82: 21 stops from "2.5" to "25".
camsim::SimEfLens::Config StopsFrom2_5To25() {
  camsim::SimEfLens::Config config;
  config.widest_code = 29;
  config.narrowest_code = 82;
  return config;
}

TEST(LensTable, NamesAndCurves) {
  EXPECT_STREQ(LensNameForId(241), "Canon EF 50mm f/1.2L USM");
  EXPECT_STREQ(LensNameForId(43718), "Canon EF 50mm f/1.4 USM");
  EXPECT_EQ(LensNameForId(0), nullptr);
  EXPECT_EQ(LensNameForId(242), nullptr);
  ASSERT_EQ(LensTable.size(), 22u);
  EXPECT_EQ(LensTable.back().id, 0);

  const LensTableEntry* l241 = FindLens(241);
  ASSERT_NE(l241, nullptr);
  ASSERT_EQ(l241->curves.size(), 1u);
  EXPECT_EQ(EvalFocusCurve(l241->curves[0], 45), 35);
  EXPECT_EQ(EvalFocusCurve(l241->curves[0], 255), 4129);
  EXPECT_EQ(FindLens(4146)->curves.size(), 34u);
  EXPECT_EQ(FindLens(36912)->curves.size(), 49u);

  // Curve choice: the first curve whose focal length is at least the current one.
  const struct {
    uint16_t id, focal, chosen;  // 0: none
  } kChoices[] = {{4146, 10, 18}, {4146, 18, 18}, {4146, 19, 20}, {4146, 36, 37},
                  {4146, 55, 55}, {4146, 56, 0},  {36912, 136, 0}, {36912, 123, 128}};
  for (const auto& c : kChoices) {
    const FocusCurve* curve = SelectFocusCurve(*FindLens(c.id), c.focal);
    EXPECT_EQ(curve ? curve->focal : 0, c.chosen) << c.id << " at " << c.focal;
  }
  EXPECT_TRUE(SelectFocusCurve(*FindLens(4146), 18)->known);
  EXPECT_FALSE(SelectFocusCurve(*FindLens(4146), 20)->known);
}

TEST(LensTable, FNumbers) {
  const struct {
    uint8_t code;
    double n;
  } kCases[] = {{24, 2.0}, {13, 1.2418}, {32, 2.8284}, {56, 8.0}, {8, 1.0}};
  for (const auto& c : kCases) EXPECT_NEAR(FNumber(c.code), c.n, 1e-4) << int(c.code);
}

TEST(LensController, NewControllerIsIdleAndSilent) {
  LensRig rig;
  win::SleepMs(1000);
  AFState state{};
  ASSERT_EQ(rig.controller->GetAFState(&state), S_OK);
  EXPECT_EQ(state.mode, 5);
  EXPECT_EQ(state.result, 0);
  EXPECT_EQ(state.stops_ready, 0);
  for (uint16_t reg = 0x3001; reg <= 0x3034; ++reg) EXPECT_EQ(rig.lens.Writes(reg), 0u) << std::hex << reg;
  EXPECT_EQ(rig.controller->PutAFMode(5, false, 0, 0), E_INVALIDARG);
  EXPECT_EQ(rig.controller->GetAFState(nullptr), E_POINTER);
  EXPECT_EQ(rig.controller->GetLensInfo(nullptr), E_POINTER);
}

TEST(LensController, InitialisesFromTheLens) {
  camsim::SimEfLens::Config config;
  config.travel = 3000;
  config.start_position = 1200;
  config.widest_code = 29;
  config.narrowest_code = 82;
  config.aperture_code = 40;
  config.shortest_focal = 50;
  config.longest_focal = 50;
  LensRig rig(config);
  ASSERT_TRUE(rig.Initialise());
  const LensInfo info = rig.Info();
  EXPECT_EQ(info.id, 241);
  EXPECT_STREQ(info.name, "Canon EF 50mm f/1.2L USM");
  EXPECT_EQ(info.focal_min, 50);
  EXPECT_EQ(info.focal_max, 50);
  EXPECT_EQ(info.focal_cur, 50);
  EXPECT_EQ(info.focus_range, 3000);  // learnt from the two end stops
  EXPECT_EQ(info.focus_pos, 0);       // the calibration ends at the lower end stop
  EXPECT_EQ(rig.lens.MotorPosition(), 0);
  EXPECT_EQ(info.data[0], 0x1234);
  EXPECT_EQ(info.data[1], 0x0042);
  EXPECT_EQ(info.aperture_widest, 29);
  EXPECT_EQ(info.aperture_narrowest, 82);
  EXPECT_EQ(info.aperture_cur, 29);  // opened fully at initialisation
  EXPECT_EQ(rig.lens.ApertureCode(), 29);
  ASSERT_EQ(info.stop_count, 21);
  EXPECT_STREQ(info.stop_texts[0], "2.5");
  EXPECT_STREQ(info.stop_texts[20], "25");
  EXPECT_EQ(info.selected_stop, 0);
  EXPECT_EQ(info.lock, 0);
}

TEST(LensController, StopListEdges) {
  // Widest/narrowest codes between the standard stops, and at the table's ends.
  const struct {
    uint8_t widest, narrowest;
    int32_t count;
    const char* first;
    const char* last;
  } kCases[] = {{29, 82, 21, "2.5", "25"}, {30, 80, 21, "2.5", "25"}, {13, 91, 30, "1.2", "36"},
                {24, 64, 16, "2", "11"}};
  for (const auto& c : kCases) {
    camsim::SimEfLens::Config config;
    config.widest_code = c.widest;
    config.narrowest_code = c.narrowest;
    LensRig rig(config);
    ASSERT_TRUE(rig.Initialise());
    const LensInfo info = rig.Info();
    ASSERT_EQ(info.stop_count, c.count) << int(c.widest);
    EXPECT_STREQ(info.stop_texts[0], c.first);
    EXPECT_STREQ(info.stop_texts[c.count - 1], c.last);
  }
}

TEST(LensController, UnknownLensHasNoName) {
  camsim::SimEfLens::Config config;
  config.id = 999;
  LensRig rig(config);
  ASSERT_TRUE(rig.Initialise());
  EXPECT_EQ(rig.Info().id, 999);
  EXPECT_EQ(rig.Info().name, nullptr);
}

TEST(LensController, ManualFocusAndAperture) {
  LensRig rig(StopsFrom2_5To25());
  ASSERT_TRUE(rig.Initialise());
  const uint32_t ends_before = rig.lens.Writes(0x3014);

  EXPECT_EQ(rig.controller->PutAFFMPos(100), S_OK);
  EXPECT_EQ(rig.Info().target, 100);
  ASSERT_TRUE(rig.WaitFor([&] { return rig.lens.MotorPosition() == 100 && rig.Info().focus_pos == 100; }, 5000));
  EXPECT_EQ(rig.lens.StepCommands().back(), 100);

  // A target at or beyond the upper limit drives to the end stop instead of stepping.
  const size_t steps = rig.lens.StepCommands().size();
  EXPECT_EQ(rig.controller->PutAFFMPos(4500), S_OK);
  // Reaching the end stop makes the reached position the target.
  ASSERT_TRUE(rig.WaitFor([&] { return rig.lens.MotorPosition() == 4000 && rig.Info().target == 4000; }, 5000));
  EXPECT_EQ(rig.lens.Writes(0x3014), ends_before + 1);
  EXPECT_EQ(rig.lens.StepCommands().size(), steps);

  EXPECT_EQ(rig.controller->PutAFFMPos(1500), S_OK);
  ASSERT_TRUE(rig.WaitFor([&] { return rig.lens.MotorPosition() == 1500; }, 5000));
  EXPECT_EQ(rig.lens.StepCommands().back(), -2500);

  // Stop 3 of the list from "2.5" is "3.5" (code 37); back to stop 0 opens fully.
  EXPECT_EQ(rig.controller->PutAFAperture(3), S_OK);
  ASSERT_TRUE(rig.WaitFor([&] { return rig.lens.ApertureCode() == 37 && rig.Info().aperture_cur == 37; }, 5000));
  EXPECT_EQ(rig.controller->PutAFAperture(0), S_OK);
  ASSERT_TRUE(rig.WaitFor([&] { return rig.lens.ApertureCode() == 29; }, 5000));

  // With the lock bit set the lens is left alone.
  rig.lens.SetLocked(true);
  ASSERT_TRUE(rig.WaitFor([&] { return rig.Info().lock == 0x80; }, 5000));
  EXPECT_EQ(rig.controller->PutAFFMPos(200), S_OK);
  win::SleepMs(1000);
  EXPECT_EQ(rig.lens.MotorPosition(), 1500);
}

TEST(LensController, RegionOfInterest) {
  LensRig rig;
  const struct {
    uint32_t x, y, w, h;
    HRESULT hr;
  } kCases[] = {{0, 0, 0, 100, S_OK},       {0, 0, 7, 100, E_INVALIDARG},   {0, 0, 8, 7, E_INVALIDARG},
                {1600, 0, 8, 8, E_INVALIDARG}, {1590, 0, 16, 8, E_INVALIDARG}, {0, 995, 8, 8, E_INVALIDARG},
                {0, 1000, 8, 8, E_INVALIDARG}};
  for (const auto& c : kCases) {
    EXPECT_EQ(rig.controller->PutAFRoi(c.x, c.y, c.w, c.h, 1600, 1000), c.hr) << c.x << "," << c.y;
  }
  EXPECT_EQ(rig.lens.Writes(0x3030), 0u);  // neither a clear nor a refused region writes

  EXPECT_EQ(rig.controller->PutAFRoi(400, 10, 200, 100, 1600, 1000), S_OK);
  EXPECT_EQ(rig.lens.Writes(0x3030), 1u);
  int32_t x = 0, y = 0, w = 0, h = 0;
  EXPECT_EQ(rig.controller->GetAFRoi(&x, &y, &w, &h, 1000), S_OK);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 10);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 100);
  EXPECT_EQ(rig.controller->GetAFRoi(nullptr, &y, nullptr, nullptr, 1000), S_OK);
}

TEST(LensController, RegionWindowIsBottomBased) {
  struct Recorder : IAF {
    std::vector<std::pair<uint16_t, uint16_t>> writes;
    HRESULT WriteLensRegister(uint16_t a, uint16_t v) override {
      writes.push_back({a, v});
      return S_OK;
    }
    HRESULT ReadLensRegister(uint16_t, uint16_t*) override { return E_FAIL; }
    HRESULT WriteLensStorage(uint32_t, const uint8_t*, uint32_t) override { return E_FAIL; }
    HRESULT ReadLensStorage(uint32_t, uint8_t*, uint32_t) override { return E_FAIL; }
  } recorder;
  win::VirtualClockScope clock;
  auto controller = LensController::Create(&recorder, false);
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->PutAFRoi(400, 10, 200, 100, 1600, 1000), S_OK);
  EXPECT_EQ(recorder.writes, (std::vector<std::pair<uint16_t, uint16_t>>{
                                 {0x3030, 1}, {0x3031, 100}, {0x3032, 890}, {0x3033, 50}, {0x3034, 100}}));
}

TEST(LensController, LensStateStoredAndRestored) {
  LensRig rig(StopsFrom2_5To25());
  ASSERT_TRUE(rig.Initialise());
  rig.controller->PutAFFMPos(700);
  rig.controller->PutAFAperture(4);
  ASSERT_TRUE(rig.WaitFor([&] { return rig.lens.MotorPosition() == 700 && rig.lens.ApertureCode() == 40; }, 5000));
  EXPECT_EQ(rig.controller->LensState(1), S_OK);
  EXPECT_EQ(rig.port.storage[0], 1);
  EXPECT_EQ(rig.port.storage[1], 4);
  EXPECT_EQ(rig.port.storage[2] | rig.port.storage[3] << 8, 241);
  EXPECT_EQ(rig.port.storage[4] | rig.port.storage[5] << 8, 700);

  rig.controller->PutAFFMPos(2000);
  rig.controller->PutAFAperture(0);
  ASSERT_TRUE(rig.WaitFor([&] { return rig.lens.MotorPosition() == 2000; }, 5000));
  EXPECT_EQ(rig.controller->LensState(0), S_OK);
  ASSERT_TRUE(rig.WaitFor([&] { return rig.lens.MotorPosition() == 700 && rig.lens.ApertureCode() == 40; }, 5000));
  EXPECT_EQ(rig.Info().selected_stop, 4);

  // A record of another lens is refused and changes nothing.
  rig.port.storage[2] = 0x30;
  rig.port.storage[3] = 0x10;
  rig.port.storage[4] = 0;
  rig.port.storage[5] = 0;
  EXPECT_EQ(rig.controller->LensState(0), int32_t(0x80070017u));
  EXPECT_EQ(rig.Info().target, 700);

  // A transfer that moves only part of the record fails both ways and restores nothing.
  rig.port.transfer_limit = 4;
  EXPECT_EQ(rig.controller->LensState(1), E_FAIL);
  EXPECT_EQ(rig.controller->LensState(0), E_FAIL);
  EXPECT_EQ(rig.Info().target, 700);
}

TEST(LensController, SilentOrBusyLensDoesNotHoldTheThread) {
  for (int variant = 0; variant < 2; ++variant) {
    LensRig rig;
    if (variant == 0) rig.lens.SetSilent(true);
    if (variant == 1) rig.lens.SetNeverReady(true);
    const uint64_t start = win::SteadyMs();
    ASSERT_TRUE(rig.Initialise()) << variant;
    // Bounded by the wait limits, not by the lens.
    EXPECT_LT(win::SteadyMs() - start, 60000u) << variant;
    // A mode change is still taken: the thread is not stuck.
    EXPECT_EQ(rig.controller->PutAFMode(4, false, 0, 0), S_OK);
    AFState state{};
    EXPECT_TRUE(rig.WaitFor([&] {
      rig.controller->GetAFState(&state);
      return state.mode == 1;
    }, 20000)) << variant;
  }
}

TEST(LensController, MotionReportsOverUsbAndRemoteTransports) {
  // Over USB only a final report ends a move's wait; a silent lens is waited out to the
  // report limit, then the position is read. A remote camera's lens reports "still
  // moving" while it runs: each such report restarts the wait, so the range is learnt
  // whole; a remote lens silent for 100 ms has its position read at once.
  camsim::SimEfLens::Config config;
  config.travel = 3000;  // 300 ms from end stop to end stop
  const struct {
    const char* name;
    bool remote, silent;
    uint32_t moving_every_ms;
  } cases[] = {{"USB, silent", false, true, 0}, {"remote, moving reports", true, false, 50},
               {"remote, silent", true, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LensRig rig(config, c.remote);
    rig.lens.SetSilent(c.silent);
    rig.lens.SetMovingReports(c.moving_every_ms);
    const uint64_t start = win::SteadyMs();
    ASSERT_TRUE(rig.Initialise());
    const uint64_t took = win::SteadyMs() - start;
    if (c.remote) {
      EXPECT_LT(took, LensController::kMoveTimeoutMs);
    } else {
      EXPECT_GE(took, 2 * LensController::kMoveTimeoutMs);  // both end stops
    }
    if (!c.remote || !c.silent) {
      EXPECT_EQ(rig.Info().focus_range, 3000);
    }
  }
}

TEST(LensController, BadDeviceEventsAreIgnored) {
  LensRig rig;
  const uint8_t shortStat[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  rig.controller->OnDeviceEvent(4, shortStat);
  rig.controller->OnDeviceEvent(3, std::span<const uint8_t>(shortStat, 2));
  rig.controller->OnDeviceEvent(9, shortStat);
  AFState state{};
  rig.controller->GetAFState(&state);
  EXPECT_EQ(state.mode, 5);
}

}  // namespace
}  // namespace ostrel::accessory
