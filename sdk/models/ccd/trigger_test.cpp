#include "models/ccd/trigger.h"

#include <gtest/gtest.h>

#include "models/common/ccd_sim_test_support.h"
#include "win/clock.h"

namespace ostrel::models::ccd {
namespace {

using camsim::OpKind;
using camsim::Space;

constexpr CcdTrigger TriggerOfRow(int number) {
  return kCcdTriggerRows[size_t(number - 1)];
}

// CcdA02-CcdA08 write register 10 twice, the zero first; CcdA09 and CcdA10 skip the
// second write for a count of 0; CcdA10 uses register 13.
TEST(CcdTriggerWrites, ZeroFirstThenTheCount) {
  struct Case {
    int row;
    uint16_t count;
    CcdWrites expected;
  };
  const Case cases[] = {
      {2, 0, {Fpga(10, 0), Pause(10), Fpga(10, 0)}},
      {2, 0xFFFF, {Fpga(10, 0), Pause(10), Fpga(10, 0xFFFF)}},
      {8, 3, {Fpga(10, 0), Pause(10), Fpga(10, 3)}},
      {9, 0, {Fpga(10, 0), Pause(10)}},
      {9, 0xFFFF, {Fpga(10, 0), Pause(10), Fpga(10, 0xFFFF)}},
      {9, 7, {Fpga(10, 0), Pause(10), Fpga(10, 7)}},
      {10, 0, {Fpga(13, 0), Pause(10)}},
      {10, 0xFFFF, {Fpga(13, 0), Pause(10), Fpga(13, 0xFFFF)}},
      {10, 1, {Fpga(13, 0), Pause(10), Fpga(13, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "CcdA" << c.row << " count " << c.count);
    EXPECT_EQ(TriggerWrites(TriggerOfRow(c.row), c.count), c.expected);
  }
}

TEST(CcdTriggerWrites, OnlyCcdA02ToCcdA10HaveFrameRelease) {
  for (int row = 1; row <= 42; ++row) {
    SCOPED_TRACE(row);
    const CcdTrigger t = TriggerOfRow(row);
    if (row >= 2 && row <= 8) {
      EXPECT_EQ(t, kTriggerReg10Repeat);
    } else if (row == 9) {
      EXPECT_EQ(t, kTriggerReg10);
    } else if (row == 10) {
      EXPECT_EQ(t, kTriggerReg13);
    } else {
      EXPECT_EQ(t.form, TriggerForm::kNone);
      EXPECT_TRUE(TriggerWrites(t, 5).empty());
      EXPECT_TRUE(FrameReleaseWrites(t, 0).empty());
      EXPECT_TRUE(TriggerModeStages(t, 0).empty());
    }
  }
  // CcdA10 never touches register 10.
  for (const uint16_t count : {0, 1, 0xFFFF}) {
    for (const CcdWrite& w : TriggerWrites(TriggerOfRow(10), count)) EXPECT_NE(w.reg, 10u);
  }
}

// Frames run again only in video mode; in trigger mode the register stays at 0 and
// nothing is written.
TEST(CcdTriggerWrites, FramesRunAgainOnlyInVideoMode) {
  for (const int row : {2, 9, 10}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(FrameReleaseWrites(TriggerOfRow(row), 0), TriggerWrites(TriggerOfRow(row), 0xFFFF));
    EXPECT_TRUE(FrameReleaseWrites(TriggerOfRow(row), 1).empty());
    EXPECT_TRUE(FrameReleaseWrites(TriggerOfRow(row), 2).empty());
  }
}

// A mode change writes the count the new mode needs, waits 20 ms, resets the stream and
// waits 30 ms; each part goes on whatever the one before answered.
TEST(CcdTriggerWrites, ModeChangeWritesTheModesCountAndResetsTheStream) {
  for (const uint8_t mode : {0, 1}) {
    SCOPED_TRACE(int(mode));
    const CcdStages expected = {{TriggerWrites(kTriggerReg10, mode != 0 ? 0 : 0xFFFF)},
                                {{Pause(20)}, CcdHandBack::kStreamReset},
                                {{Pause(30)}}};
    EXPECT_EQ(TriggerModeStages(kTriggerReg10, mode), expected);
  }
}

TEST(CcdTriggerWrites, StopHoldsFramesBeforeTheFrontEndStops) {
  EXPECT_EQ(TriggerStopStages(TriggerOfRow(3)),
            (CcdStages{{{Fpga(10, 0), Pause(10), Fpga(10, 0)}}, {{AfePacked(0, 3)}}}));
  EXPECT_EQ(TriggerStopStages(TriggerOfRow(10)),
            (CcdStages{{{Fpga(13, 0), Pause(10)}}, {{AfePacked(0, 3)}}}));
  EXPECT_EQ(TriggerStopStages(TriggerOfRow(1)), (CcdStages{{}, {{AfePacked(0, 3)}}}));
}

class CcdTriggerSimTest : public CcdSimTest {};

// A failed write of the zero ends the trigger with its result: the count is never written.
TEST_F(CcdTriggerSimTest, AFailedZeroEndsTheTrigger) {
  const size_t mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = kFailFpgaWrite});
  EXPECT_TRUE(FAILED(SendCcdWrites(*ccd, TriggerWrites(kTriggerReg13, 4))));
  EXPECT_TRUE(WritesSince(mark).empty());

  const size_t again = cam->trace().Mark();
  EXPECT_EQ(SendCcdWrites(*ccd, TriggerWrites(kTriggerReg13, 4)), S_OK);
  EXPECT_EQ(cam->Register(Space::kFpga, 13), 4u);
  EXPECT_EQ(WritesSince(again).size(), 2u);
}

// At a stop the 10 ms after the hold follow only a successful write, and a failed hold
// still lets the front end stop; the stop answers the front-end write.
TEST_F(CcdTriggerSimTest, StopPausesOnlyAfterAHeldRegisterAndAlwaysStopsTheFrontEnd) {
  struct Case {
    camsim::Faults faults;
    uint64_t pause_ms;
    bool fails;
  };
  const Case cases[] = {
      {{}, 10, false},
      {{.stall_next = kFailFpgaWrite}, 0, false},                   // the hold write fails
      {{.stall_next = kFailAfeWrite, .stall_after = 1}, 10, true},  // the front-end write fails
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pause_ms);
    const size_t mark = cam->trace().Mark();
    cam->SetFaults(c.faults);
    const uint64_t start = win::SteadyMs();
    const HRESULT hr = RunCcdStages(*ccd, TriggerStopStages(kTriggerReg10), [](CcdHandBack) {});
    EXPECT_EQ(win::SteadyMs() - start, c.pause_ms);
    EXPECT_EQ(FAILED(hr), c.fails);
    const auto writes = WritesSince(mark);
    EXPECT_EQ(writes.size(), c.faults.stall_next == 0 ? 2u : 1u);
    if (!c.fails) {
      EXPECT_EQ(writes.back(), std::make_tuple(Space::kAfe, 0u, 3u));
    }
  }
}

// The stream reset comes between the 20 ms and the 30 ms, after the count was written,
// also when that write failed.
TEST_F(CcdTriggerSimTest, ModeChangeResetsTheStreamBetweenItsPauses) {
  for (const uint32_t stall : {0u, kFailFpgaWrite}) {
    SCOPED_TRACE(stall);
    cam->SetFaults({.stall_next = stall});
    const size_t mark = cam->trace().Mark();
    const uint64_t start = win::SteadyMs();
    std::vector<std::pair<CcdHandBack, uint64_t>> hand_backs;
    RunCcdStages(*ccd, TriggerModeStages(kTriggerReg10, 0),
                 [&](CcdHandBack h) { hand_backs.emplace_back(h, win::SteadyMs() - start); });
    ASSERT_EQ(hand_backs.size(), 1u);
    EXPECT_EQ(hand_backs[0].first, CcdHandBack::kStreamReset);
    EXPECT_EQ(hand_backs[0].second,
              stall != 0 ? 20u : 30u);  // the trigger's own 10 ms after a success
    EXPECT_EQ(win::SteadyMs() - start, hand_backs[0].second + 30);
    EXPECT_EQ(WritesSince(mark).size(), stall != 0 ? 0u : 2u);
  }
  EXPECT_EQ(cam->Register(Space::kFpga, 10), 0xFFFFu);
}

}  // namespace
}  // namespace ostrel::models::ccd
