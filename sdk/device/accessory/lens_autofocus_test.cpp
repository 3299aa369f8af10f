// Autofocus against the simulated lens: scripted sharpness curves whose peak the test
// knows, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "device/accessory/lens_controller.h"
#include "device/accessory/lens_test_rig.h"

namespace ostrel::accessory {
namespace {

using testing::LensRig;

camsim::SimEfLens::Config Peaked(int32_t peak, double height, uint16_t id = 241) {
  camsim::SimEfLens::Config config;
  config.id = id;
  config.travel = 4000;
  config.start_position = 1500;
  config.aperture_code = 24;  // f/2
  config.widest_code = 24;
  config.narrowest_code = 72;
  config.curve = {{0, 200}, {peak, height}, {4000, 200}};
  return config;
}

using Point = std::pair<int32_t, double>;

// Lens 50 (fine steps of 20 over its 4000 positions) with a curve of fixed points, a
// case's own points and a last point.
camsim::SimEfLens::Config Scripted(std::vector<Point> curve, const std::vector<Point>& more, Point last) {
  camsim::SimEfLens::Config config = Peaked(0, 0, 50);
  curve.insert(curve.end(), more.begin(), more.end());
  curve.push_back(last);
  config.curve = std::move(curve);
  return config;
}

// A scan upwards ends with one move back towards its best sample, the first step down;
// the fine climb follows it.
std::vector<int16_t>::const_iterator MoveBack(const std::vector<int16_t>& steps) {
  return std::find_if(steps.begin(), steps.end(), [](int16_t s) { return s < 0; });
}

// Initialises the lens and starts an autofocus run in `mode` (2 one-shot, 3 continuous).
void StartRun(LensRig& rig, uint32_t mode) {
  ASSERT_TRUE(rig.Initialise());
  ASSERT_EQ(rig.controller->PutAFMode(mode, false, 0, 0), S_OK);
  ASSERT_TRUE(rig.WaitFor([&] { return rig.controller->Result() == 8; }, 2000));
}

int32_t RunOneShot(LensRig& rig, uint32_t limit_ms = 60000) {
  EXPECT_TRUE(rig.Initialise());
  EXPECT_EQ(rig.controller->PutAFMode(2, false, 0, 0), S_OK);
  EXPECT_TRUE(rig.WaitFor([&] { return rig.controller->Result() == 8; }, 2000));
  EXPECT_TRUE(rig.WaitFor([&] { return rig.controller->Result() != 8; }, limit_ms));
  return rig.controller->Result();
}

TEST(LensAutofocus, OneShotFindsTheSharpnessPeak) {
  const struct {
    int32_t peak;
    uint16_t id;
  } kCases[] = {{2600, 241}, {900, 241}, {3100, 50}, {1700, 50}};
  for (const auto& c : kCases) {
    LensRig rig(Peaked(c.peak, 3000, c.id));
    EXPECT_EQ(RunOneShot(rig), 1) << c.peak;
    EXPECT_LE(std::abs(rig.lens.MotorPosition() - c.peak), 40) << c.peak << " id " << c.id;
    EXPECT_LT(rig.lens.StepCommands().size(), 120u) << c.peak;  // bounded number of steps
    // The run falls back to manual control and stays there, at the found position.
    AFState state{};
    EXPECT_TRUE(rig.WaitFor([&] {
      rig.controller->GetAFState(&state);
      return state.mode == 1;
    }, 2000));
    const int32_t here = rig.lens.MotorPosition();
    win::SleepMs(500);
    EXPECT_EQ(rig.lens.MotorPosition(), here);
  }
}

TEST(LensAutofocus, CoarseStepsFollowRangeAndFNumber) {
  // Upper limit 4000 at f/2: s = 48, raised to the coarse minimum 150, halved within
  // 150 of the ends. The scan starts at the lower end (the lens sits below the middle).
  LensRig rig(Peaked(2600, 3000));
  RunOneShot(rig);
  const auto steps = rig.lens.StepCommands();
  ASSERT_GE(steps.size(), 4u);
  EXPECT_EQ(steps[0], 75);
  EXPECT_EQ(steps[1], 75);
  EXPECT_EQ(steps[2], 150);
  EXPECT_EQ(steps[3], 150);
}

TEST(LensAutofocus, StepSizesFollowTheFocusRange) {
  // The step table by calibrated range (below 1000: fine 6, coarse minimum 40; below
  // 2000: 10 and 100; else 20 and 150); lens 237 always climbs by 10. At f/2 the coarse
  // formula gives 23 to 48 here, so the coarse scan moves by the coarse minimum; after
  // the move back towards the best coarse position the fine climb moves by exactly the
  // fine step (its last move, which settles the lens, is not part of the climb).
  const struct {
    int32_t travel;
    uint16_t id;
    int32_t coarse, fine;
  } cases[] = {{999, 100, 40, 6},    {1000, 100, 100, 10}, {1999, 100, 100, 10},
               {2000, 100, 150, 20}, {4000, 100, 150, 20}, {4000, 237, 150, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "travel " << c.travel << ", lens " << c.id);
    const int32_t peak = c.travel * 3 / 5;
    camsim::SimEfLens::Config config = Peaked(peak, 3000, c.id);
    config.travel = c.travel;
    config.start_position = c.travel / 3;
    config.curve = {{0, 200}, {peak, 3000}, {c.travel, 200}};
    LensRig rig(config);
    RunOneShot(rig);
    const auto steps = rig.lens.StepCommands();
    const auto back = MoveBack(steps);
    ASSERT_NE(back, steps.end());
    EXPECT_EQ(*std::max_element(steps.begin(), back), c.coarse);
    ASSERT_GE(steps.end() - back, 5);
    for (auto it = back + 1; it + 1 != steps.end(); ++it) EXPECT_EQ(std::abs(*it), c.fine);
  }
}

TEST(LensAutofocus, ResultsByWindowAndContrast) {
  const struct {
    std::vector<std::pair<int32_t, double>> curve;
    int32_t result;
    const char* what;
  } kCases[] = {
      // Low contrast: the coarse scan's best value is a narrow spike that the fine
      // steps never meet again; the fine phase climbs the faint slope to the upper end
      // stop, turns, walks down to the lower one, and the window around its best value
      // has almost no variance.
      {{{0, 500}, {2245, 511.2}, {2250, 560}, {2255, 511.3}, {4000, 520}}, 2, "low contrast"},
      // Nothing is ever sharper than where the scan began (the lower end): best focus
      // at the window's low end.
      {{{0, 500}, {4000, 500}}, 3, "flat"},
      {{{0, 3000}, {4000, 200}}, 3, "low end"},
      // Sharpest at the upper end stop: best focus at the window's high end.
      {{{0, 200}, {4000, 3000}}, 4, "high end"},
  };
  for (const auto& c : kCases) {
    camsim::SimEfLens::Config config = Peaked(2000, 0, 50);
    config.curve = c.curve;
    LensRig rig(config);
    EXPECT_EQ(RunOneShot(rig), c.result) << c.what;

  }
}

TEST(LensAutofocus, FineClimbTurnsWhenSharpnessFalls) {
  // The coarse scan's best sample is 2250; it stops two fine steps short of it, at 2290,
  // and the fine climb (steps of 20) starts upwards because 2290 lies nearer the upper
  // end. The curve is flat from 2290 to 2310, so the first step does not look wrong;
  // beyond it the sharpness falls. The trend of the climb is the mean of each pair of
  // samples (2290/2310, 2330/2350, 2370/2390) against the last kept mean: a fall of more
  // than a tenth turns the climb at once, a slighter fall turns it the second time in a
  // row. After the turn the climb finds the peak at 2250.
  const struct {
    const char* what;
    std::vector<Point> tail;  // the curve above 2310
    size_t steps_up;                               // fine steps up before the turn
  } kCases[] = {
      // Pair means 2900, 2833, 2744: two slight falls (each within a tenth of 2900).
      {"gradual", {{2400, 2700}}, 5},
      // Pair means 2900, 2475: a steep fall.
      {"steep", {{2330, 2500}, {2400, 2400}}, 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    LensRig rig(Scripted({{0, 200}, {2250, 3000}, {2290, 2900}, {2310, 2900}}, c.tail, {4000, 200}));
    EXPECT_EQ(RunOneShot(rig), 1);
    EXPECT_EQ(rig.lens.MotorPosition(), 2250);
    const auto steps = rig.lens.StepCommands();
    const auto back = MoveBack(steps);
    ASSERT_NE(back, steps.end());
    EXPECT_EQ(*back, -110);
    const auto fine = back + 1;
    const auto turn = std::find_if(fine, steps.end(), [](int16_t s) { return s < 0; });
    EXPECT_EQ(size_t(turn - fine), c.steps_up);
    EXPECT_TRUE(std::all_of(fine, turn, [](int32_t s) { return s == 20; }));
    // It never climbs on to the end stop and back.
    EXPECT_LT(steps.end() - fine, 20);
  }
}

TEST(LensAutofocus, FineClimbThatLeavesItsBestSampleGoesBackToIt) {
  // A narrow spike at 2850, where the coarse scan samples (every 150) but the fine climb
  // never does, stops the coarse scan there; the fine climb starts at 2890. Above the
  // spike the sharpness rises to the upper end stop, so the climb goes up in steps of 20
  // (2910, 2930, ...) into the stop, turns once (a run may turn at the boundary once),
  // and walks down from its best sample at 3980 (3960, 3940, ...). Either a smaller
  // local peak of five samples on the way down, or the lower end stop with enough
  // contrast around the best sample, sends it back to 3980: best focus at the window's
  // high end.
  const struct {
    const char* what;
    std::vector<Point> bump;  // a local peak on the way down
    int32_t lowest;                                // lowest position of the fine climb
  } kCases[] = {
      // Seen only at 3500, between the samples of the way up (3490, 3510).
      {"smaller peak on the way down", {{3490, 2055}, {3500, 2200}, {3510, 2072}}, 3460},
      {"down to the lower end stop", {}, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    LensRig rig(Scripted({{0, 200}, {2845, 1400}, {2850, 5000}, {2855, 1500}}, c.bump, {4000, 2500}));
    EXPECT_EQ(RunOneShot(rig), 4);
    EXPECT_EQ(rig.lens.MotorPosition(), 3980);
    // Positions from the step commands (the scan starts at the lower end, 0); a step
    // into an end stop may overshoot the sum.
    const auto steps = rig.lens.StepCommands();
    const auto back = MoveBack(steps);
    ASSERT_NE(back, steps.end());
    int32_t at = 0;
    for (auto it = steps.begin(); it != back + 1; ++it) at += *it;
    EXPECT_EQ(at, 2890);
    // Highest position of the climb, and lowest after it (the last step goes back).
    int32_t highest = at, lowest = INT32_MAX;
    for (auto it = back + 1; it + 1 != steps.end(); ++it) {
      at += *it;
      if (at > highest) {
        highest = at;
        lowest = INT32_MAX;
      }
      lowest = std::min(lowest, at);
    }
    EXPECT_EQ(highest, 4000);
    EXPECT_EQ(std::max(lowest, 0), c.lowest);
  }
}

TEST(LensAutofocus, FullRunBufferEndsTheClimbWhereItIs) {
  // A long lens (14000 positions) with the coarse-only spike at 2850 and a gentle slope
  // above it: the fine climb starts at 2890 downwards (nearer the lower end), sees the
  // sharpness fall, turns and climbs by 20 without ever meeting a peak. Its 500th
  // sample (2870 + 498 x 20 = 12830) fills the run buffer: the run ends there, inside
  // the window, as in focus, long before the end stop.
  camsim::SimEfLens::Config config = Scripted({{0, 200}, {2845, 1400}, {2850, 5000}, {2855, 1500}}, {}, {14000, 2500});
  config.travel = 14000;
  LensRig rig(config);
  EXPECT_EQ(RunOneShot(rig), 1);
  EXPECT_EQ(rig.lens.MotorPosition(), 12830);
  const auto steps = rig.lens.StepCommands();
  const auto back = MoveBack(steps);
  ASSERT_NE(back, steps.end());
  ASSERT_GE(steps.end() - back, 2);
  EXPECT_EQ(back[1], -20);
  EXPECT_EQ(steps.end() - (back + 2), 498);
}

TEST(LensAutofocus, ClimbStartingAtTheWindowEndDoesNotTurnOnItsTrend) {
  // Lens 241 at working distances 100 to 143: the window is 2954 to 3578. The coarse
  // scan samples 3104, 3254, 3404, 3554, steps on to 3704 (past the window) and comes
  // back to two fine steps above its best sample 3554: 3594, at the window's high end.
  // A climb that starts at a window end only goes one way: downwards here, where the
  // sharpness falls steeply (more than a tenth between pairs of samples), yet it never
  // turns on that trend. At the window's low end it judges the whole run: enough
  // contrast, so back to its best sample, 3594, best focus at the high end.
  camsim::SimEfLens::Config config = Peaked(3620, 3000);
  config.curve = {{0, 200}, {2954, 1000}, {3620, 3000}, {4000, 2900}};
  LensRig rig(config);
  ASSERT_TRUE(rig.Initialise());
  ASSERT_EQ(rig.controller->PutAFMode(2, true, 100, 143), S_OK);
  ASSERT_TRUE(rig.WaitFor([&] { return rig.controller->Result() == 8; }, 2000));
  ASSERT_TRUE(rig.WaitFor([&] { return rig.controller->Result() != 8; }, 60000));
  EXPECT_EQ(rig.controller->Result(), 4);
  EXPECT_EQ(rig.lens.MotorPosition(), 3594);
  // Initialising leaves the lens at 0, so the step commands add up to positions.
  const auto steps = rig.lens.StepCommands();
  const auto back = MoveBack(steps);
  ASSERT_NE(back, steps.end());
  ASSERT_GE(steps.end() - back, 2);
  int32_t at = 0;
  for (auto it = steps.begin(); it != back + 1; ++it) at += *it;
  EXPECT_EQ(at, 3594);
  const auto last = steps.end() - 1;
  EXPECT_TRUE(std::all_of(back + 1, last, [](int16_t s) { return s < 0; }));
  for (auto it = back + 1; it != last; ++it) at += *it;
  EXPECT_LE(at, 2954);
  EXPECT_EQ(at + *last, 3594);
}

TEST(LensAutofocus, JammedMotorEndsTheRunWithoutFocus) {
  // Every move reports done, but the position never changes: the coarse scan gives up
  // after five unchanged positions and the fine climb after five more. The light
  // brightens meanwhile, so no five samples ever form a peak (on a perfectly steady
  // image five equal samples would). Initialising leaves the lens at its lower end; it
  // is moved to the middle first.
  LensRig rig(Peaked(2600, 3000));
  ASSERT_TRUE(rig.Initialise());
  ASSERT_EQ(rig.controller->PutAFFMPos(1500), S_OK);
  ASSERT_TRUE(rig.WaitFor([&] { return rig.lens.MotorPosition() == 1500; }, 2000));
  rig.lens.SetJammed(true);
  rig.lens.SetSharpnessDrift(5);
  const int32_t here = rig.lens.MotorPosition();
  ASSERT_EQ(rig.controller->PutAFMode(2, false, 0, 0), S_OK);
  ASSERT_TRUE(rig.WaitFor([&] { return rig.controller->Result() == 8; }, 2000));
  ASSERT_TRUE(rig.WaitFor([&] { return rig.controller->Result() != 8; }, 60000));
  EXPECT_EQ(rig.controller->Result(), 2);
  EXPECT_EQ(rig.lens.MotorPosition(), here);
  EXPECT_LE(rig.lens.StepCommands().size(), 16u);
}

TEST(LensAutofocus, ModeChangeCancelsTheRun) {
  // In the coarse scan (three steps made), and in the fine climb (two fine steps after
  // the scan's move back).
  const struct {
    const char* phase;
    bool (*reached)(const std::vector<int16_t>& steps);
  } kCases[] = {
      {"coarse scan", [](const std::vector<int16_t>& steps) { return steps.size() >= 3; }},
      {"fine climb", [](const std::vector<int16_t>& steps) { return steps.end() - MoveBack(steps) >= 3; }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.phase);
    LensRig rig(Peaked(2600, 3000));
    ASSERT_NO_FATAL_FAILURE(StartRun(rig, 2));
    ASSERT_TRUE(rig.WaitFor([&] { return c.reached(rig.lens.StepCommands()); }, 10000));
    EXPECT_EQ(rig.controller->PutAFMode(1, false, 0, 0), S_OK);
    const size_t moves = rig.lens.StepCommands().size();
    ASSERT_TRUE(rig.WaitFor([&] { return rig.controller->Result() != 8; }, 5000));
    EXPECT_EQ(rig.controller->Result(), 7);
    // Within one step: at most the move under way when the mode changed.
    EXPECT_LE(rig.lens.StepCommands().size(), moves + 1);
  }
}

TEST(LensAutofocus, StoppedFramesEndTheRunWithoutFocus) {
  LensRig rig(Peaked(2600, 3000));
  ASSERT_TRUE(rig.Initialise());
  rig.lens.SetFramesFlowing(false);
  ASSERT_EQ(rig.controller->PutAFMode(2, false, 0, 0), S_OK);
  ASSERT_TRUE(rig.WaitFor([&] { return rig.controller->Result() == 8; }, 2000));
  ASSERT_TRUE(rig.WaitFor([&] { return rig.controller->Result() != 8; }, 120000));
  EXPECT_EQ(rig.controller->Result(), 2);
}

TEST(LensAutofocus, RegionChangeDuringARun) {
  LensRig rig(Peaked(2600, 3000));
  ASSERT_TRUE(rig.Initialise());
  ASSERT_EQ(rig.controller->PutAFMode(2, false, 0, 0), S_OK);
  ASSERT_TRUE(rig.WaitFor([&] { return rig.controller->Result() == 8; }, 2000));
  ASSERT_TRUE(rig.WaitFor([&] { return rig.lens.StepCommands().size() >= 2; }, 10000));
  // A cleared region (state 1) ends the run with 5; the controller then waits for a
  // region that is set before searching again.
  ASSERT_EQ(rig.controller->PutAFRoi(0, 0, 0, 0, 1600, 1000), S_OK);
  ASSERT_TRUE(rig.WaitFor([&] { return rig.controller->Result() == 5; }, 10000));
  EXPECT_EQ(rig.controller->Tracking(), 5);
  const size_t moves = rig.lens.StepCommands().size();
  win::SleepMs(1000);
  EXPECT_EQ(rig.lens.StepCommands().size(), moves);
  ASSERT_EQ(rig.controller->PutAFRoi(400, 300, 200, 200, 1600, 1000), S_OK);
  ASSERT_TRUE(rig.WaitFor([&] { return rig.controller->Result() == 1; }, 60000));
  EXPECT_LE(std::abs(rig.lens.MotorPosition() - 2600), 40);
}

TEST(LensAutofocus, FixedWorkingDistanceConfinesTheSearch) {
  // Lens 241's curve maps 100 to 2954 and 150 to 3646: a sharpness peak at 1200
  // outside that window is not searched for; one inside it is found.
  const struct {
    int32_t peak;
    bool inside;
  } kCases[] = {{3300, true}, {1200, false}};
  for (const auto& c : kCases) {
    LensRig rig(Peaked(c.peak, 3000));
    ASSERT_TRUE(rig.Initialise());
    ASSERT_EQ(rig.controller->PutAFMode(2, true, 100, 150), S_OK);
    ASSERT_TRUE(rig.WaitFor([&] { return rig.controller->Result() == 8; }, 2000));
    ASSERT_TRUE(rig.WaitFor([&] { return rig.controller->Result() != 8; }, 60000));
    for (int16_t s : rig.lens.StepCommands()) (void)s;
    const int32_t at = rig.lens.MotorPosition();
    EXPECT_GE(at, 2954 - 60) << c.peak;
    EXPECT_LE(at, 3646 + 60) << c.peak;
    if (c.inside) {
      EXPECT_EQ(rig.controller->Result(), 1);
      EXPECT_LE(std::abs(at - c.peak), 40);
    }
  }
}

TEST(LensAutofocus, ContinuousModeRerunsAfterAZoomSceneFocusOrRegionChange) {
  // After the first run the scene's sharpest plane moves to 1400, with a zoom (tracking
  // "zoom moved", then "scene unsettled"), with a new scene level W ("scene unsettled"),
  // alone (the focus value drifted: "focus drifted"), or right after a new region is
  // set (the next check starts the new run at once: "region changed" is not seen to
  // last, and the drifted focus is never waited for); then a new run finds it.
  const std::vector<Point> kMoved = {{0, 200}, {1400, 3000}, {4000, 200}};
  const struct {
    const char* what;
    uint16_t focal;  // 50: unchanged
    double level;    // W; 15000: unchanged
    bool region;
    std::vector<int32_t> states;
    // From the change to the new run. The watch checks every 100 ms, plus up to a frame
    // (33 ms) of waiting for a statistic; the change lands anywhere in a pause, so the
    // check that sees it comes 0-133 ms later. A zoom then takes 80 ms, two checks each
    // followed by 80 ms, a third check, and two stable scene checks: 740 ms of pauses
    // and five checks. A scene or focus change: a second check, then four steady ones.
    // The test looks every 5 ms.
    uint64_t at_least_ms, at_most_ms;
  } kCases[] = {{"zoom", 60, 15000, false, {6, 2}, 740, 133 + 740 + 5 * 33 + 5},
                {"scene level", 50, 5000, false, {2}, 500, 133 + 5 * 133 + 5},
                {"focus", 50, 15000, false, {4}, 500, 133 + 5 * 133 + 5},
                {"region", 50, 15000, true, {}, 0, 133 + 5}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    LensRig rig(Peaked(2600, 3000));
    ASSERT_NO_FATAL_FAILURE(StartRun(rig, 3));
    ASSERT_TRUE(rig.WaitFor([&] { return rig.controller->Result() == 1 && rig.controller->Tracking() == 1; }, 60000));
    // In focus and nothing changes: no new run.
    const size_t settled = rig.lens.StepCommands().size();
    win::SleepMs(2000);
    EXPECT_EQ(rig.lens.StepCommands().size(), settled);

    if (c.region) {
      ASSERT_EQ(rig.controller->PutAFRoi(400, 300, 200, 200, 1600, 1000), S_OK);
    }
    rig.lens.SetScene(c.level, kMoved);
    rig.lens.SetFocal(c.focal);
    // The tracking states passed through (other than "in focus" and the reset of a new
    // run) until the new run starts.
    std::vector<int32_t> seen;
    const uint64_t changed = win::SteadyMs();
    ASSERT_TRUE(rig.WaitFor([&] {
      const int32_t t = rig.controller->Tracking();
      if (t > 1 && (seen.empty() || seen.back() != t)) seen.push_back(t);
      return rig.controller->Result() == 8;
    }, 10000));
    EXPECT_EQ(seen, c.states);
    const uint64_t took = win::SteadyMs() - changed;
    EXPECT_GE(took, c.at_least_ms);
    EXPECT_LE(took, c.at_most_ms);
    ASSERT_TRUE(rig.WaitFor([&] { return rig.controller->Result() != 8; }, 60000));
    EXPECT_EQ(rig.controller->Result(), 1);
    EXPECT_LE(std::abs(rig.lens.MotorPosition() - 1400), 40);
    EXPECT_EQ(rig.controller->PutAFMode(1, false, 0, 0), S_OK);
  }
}

TEST(LensAutofocus, FocusValueChangedThresholds) {
  const struct {
    double focused, f;
    bool changed;
  } kCases[] = {{4500, 3699, true}, {4500, 3700, false}, {4500, 5301, true}, {5000, 3999, true},
                {5000, 4000, false}, {799, 900, true},   {799, 899, false},  {800, 1001, true},
                {2000, 1600, false}, {2000, 1599, true}};
  for (const auto& c : kCases) EXPECT_EQ(FocusValueChanged(c.focused, c.f), c.changed) << c.focused << " " << c.f;
}

}  // namespace
}  // namespace ostrel::accessory
