// The cooled group-B bodies that group-A classes call: the open of the 0x1291 boards
// (its poll timing, the quiet mismatch, the short time-out line, the mode write after a
// match) and the two sibling trigger forms over the third-board A7 bodies, told apart
// by what they write.
#include "models/common/group_b_bodies.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/log/trace_log.h"
#include "base/usb/usb_test_support.h"
#include "camsim/group1_profiles.h"
#include "models/common/family_a7.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/common/variant_sim_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using camsim::ResponderKind;
using camsim::Space;
using group2::testing::WriteList;

// ---- OpenUsbCoolB ------------------------------------------------------------------

struct OpenUsbCoolBTest : CUsbSimTest {
  // The 0x1291 camera (chip id at 0xFFFF) answering `responders` first.
  camsim::SimCamera& Plug(std::span<const camsim::Responder> responders) {
    profile = *camsim::FindProfile("SIM-M13AF");
    answers.assign(responders.begin(), responders.end());
    answers.insert(answers.end(), profile.responders.begin(), profile.responders.end());
    profile.responders = answers;
    profile.ready_delay_ms = 0;  // the time is the poll's
    return sim.Plug(profile);
  }
  std::vector<uint64_t> ChipReadTimes(camsim::SimCamera& cam) const {
    std::vector<uint64_t> at;
    for (const camsim::Op& op : cam.trace().Since(0, OpKind::kRegisterRead)) {
      if (op.address == 0xFFFF) at.push_back(op.time_ns / 1000000);
    }
    return at;
  }
  WriteList Writes(camsim::SimCamera& cam) const {
    WriteList out;
    for (const camsim::Op& op : cam.trace().Since(0, OpKind::kRegisterWrite))
      out.emplace_back(op.address, op.value);
    return out;
  }
  void TearDown() override {
    g_private_flag.store(0);
    CUsbSimTest::TearDown();
  }
  camsim::Profile profile;
  std::vector<camsim::Responder> answers;
};

TEST_F(OpenUsbCoolBTest, MatchWritesTheModeRegisterAndKeepsNoVersion) {
  // Two wrong answers (one read is two requests), then the id.
  static constexpr uint16_t kAnswers[] = {0x1234, 0x1234, 0x1234, 0x1234, kCoolBChipId};
  const std::array<camsim::Responder, 1> late = {
      {{Space::kRegister, 0xFFFF, ResponderKind::kSequence, 0, kAnswers}}};
  camsim::SimCamera& cam = Plug(late);
  auto usb = Make(sim.Path(cam));
  ostrel::testing::CollectedTrace lines;
  OpenOutcome out;
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(RunOpen(*usb, kOpenUsbCoolB, kCoolBChipId, out), S_OK);
  const uint64_t elapsed = win::SteadyMs() - start;
  // Reads 100 ms after the open, then 30 + 100 ms after each mismatch; 100 ms after
  // the mode write.
  const std::vector<uint64_t> reads = ChipReadTimes(cam);
  ASSERT_EQ(reads.size(), 6u);
  EXPECT_GE(reads[2] - reads[0], 130u);
  EXPECT_LE(reads[2] - reads[0], 135u);
  EXPECT_GE(elapsed, 100u + 2 * 130u + 100u);
  EXPECT_LE(elapsed, 100u + 2 * 130u + 100u + 20u);  // the USB open and the reads take a few ms
  EXPECT_EQ(Writes(cam), (WriteList{{0x0400, 1}}));
  EXPECT_EQ(out.version, 0u);
  EXPECT_EQ(cam.trace().CountSince(0, OpKind::kRegisterRead) - reads.size(),
            0u);  // no version read
  EXPECT_EQ(lines.Count("chipid mismatch"), 0u);
}

TEST_F(OpenUsbCoolBTest, AnIdThatNeverComesGivesUpAfterMoreThan2000Ms) {
  const std::array<camsim::Responder, 1> wrong = {
      {{Space::kRegister, 0xFFFF, ResponderKind::kConstant, 0x1292}}};
  camsim::SimCamera& cam = Plug(wrong);
  auto usb = Make(sim.Path(cam));
  ostrel::testing::CollectedTrace lines;
  OpenOutcome out;
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(RunOpen(*usb, kOpenUsbCoolB, kCoolBChipId, out), HRESULT(0x8007001F));
  const uint64_t elapsed = win::SteadyMs() - start;
  EXPECT_GT(elapsed, 2000u);
  EXPECT_LE(elapsed, 2000u + 135u);
  EXPECT_EQ(lines.Count("OpenUSB: chipid timeout, chipid = 0x1292\n"), 1u);
  EXPECT_EQ(lines.Count("chipid mismatch"), 0u);
  EXPECT_TRUE(Writes(cam).empty());
}

// ---- The sibling trigger forms -------------------------------------------------------

constexpr uint32_t kLongExposure = 6000000;

class SiblingTriggerTest
    : public cooled_a::testing::SensorWindowSimTest<cooled_a::CTecA7Rev3, cooled_a::A7Rev3Row> {
 protected:
  // The third-board driver stands in for the sibling: same sensor, same members.
  cooled_a::CTecA7Rev3& OpenStarted(bool trigger_mode) {
    cooled_a::CTecA7Rev3& d = Open(191, "SIM-M11F6", cooled_a::kCTecA7MonoRev3);
    d.m_trigger_mode = trigger_mode ? 1 : 0;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    caller_.emplace(d.caller());
    return d;
  }
  cooled_a::A7Caller& caller() { return *caller_; }
  WriteList SensorWrites(size_t mark) const { return Writes(mark, Space::kSensor); }

 private:
  std::optional<cooled_a::A7Caller> caller_;
};

using TriggerBody = HRESULT (*)(cooled_a::A7Caller&, uint16_t);
struct Form {
  const char* name;
  TriggerBody body;
};
const Form kForms[] = {{"TriggerFrames3", TriggerFrames3}, {"TriggerFrames4", TriggerFrames4}};

TEST_F(SiblingTriggerTest, StopAndContinuousWithoutTheBlackLevel) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.name);
    cooled_a::CTecA7Rev3& d = OpenStarted(true);
    d.state().long_mode = true;
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(f.body(caller(), 0), S_OK);
    const WriteList w = Writes(mark);
    ASSERT_GE(w.size(), 4u);
    EXPECT_EQ(WriteList(w.begin(), w.begin() + 4),
              (WriteList{{0x0A00, 0}, {0xB600, 0}, {0xE600, 1}, {0x1200, 5}}));
    EXPECT_EQ(Sensor(0x1CC, mark), 0xFFFFu);  // no black level
    EXPECT_EQ(ValuesOf(mark, 0xA200),
              (std::vector<uint32_t>{4640 / 4}));  // the stored window again
    EXPECT_EQ(Reg(0x0A00), 0u);  // trigger mode: the window leaves the trigger stopped
    EXPECT_FALSE(d.state().long_mode);
    mark = cam->trace().Mark();
    ASSERT_EQ(f.body(caller(), 0xFFFF), S_OK);
    EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(SiblingTriggerTest, OneShortFrameGoesStraightToTheSingleFrameList) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.name);
    cooled_a::CTecA7Rev3& d = OpenStarted(true);
    ASSERT_EQ(d.SetExpoTime(5000000), S_OK);
    d.state().long_mode = true;  // no leaving step in these forms
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(f.body(caller(), 1), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}, {0x0A00, 1}}));
    EXPECT_EQ(SensorWrites(mark).size(), 14u);
    EXPECT_EQ(SensorWrites(mark).front(), (std::pair<uint32_t, uint32_t>{0x0A, 1}));
    EXPECT_FALSE(d.state().long_mode);
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(SiblingTriggerTest, EveryLongFrameWritesTheLongWindowThenStartsTheExposure) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.name);
    cooled_a::CTecA7Rev3& d = OpenStarted(true);
    ASSERT_EQ(d.SetExpoTime(kLongExposure), S_OK);
    for (int round = 0; round < 2; ++round) {
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(f.body(caller(), 1), S_OK);
      EXPECT_EQ(ValuesOf(mark, 0xA800), (std::vector<uint32_t>{8}))
          << round;                                          // the long window each time
      EXPECT_TRUE(ValuesOf(mark, 0x1200).empty()) << round;  // no re-arm steps
      EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0x0A00, 1})) << round;
      EXPECT_TRUE(d.state().long_mode);
    }
    driver.reset();
    sim.Unplug(*cam);
  }
}

// A count other than 0, 1 and continuous would never be delivered: refused before
// anything is written, at any exposure.
TEST_F(SiblingTriggerTest, CountsTheCameraCannotTakeAreRefused) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.name);
    cooled_a::CTecA7Rev3& d = OpenStarted(true);
    for (const uint32_t exposure : {1000u, kLongExposure}) {
      ASSERT_EQ(d.SetExpoTime(exposure), S_OK);
      const size_t mark = cam->trace().Mark();
      EXPECT_EQ(f.body(caller(), 2), E_INVALIDARG);
      EXPECT_EQ(f.body(caller(), 0xFFFE), E_INVALIDARG);
      EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
    }
    driver.reset();
    sim.Unplug(*cam);
  }
}

// The colour form answers a refused 0x0A00 = 0 before the single frame and stops; the
// monochrome form goes on with the frame.
TEST_F(SiblingTriggerTest, ARefusedZeroWriteStopsOnlyTheColourForm) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.name);
    cooled_a::CTecA7Rev3& d = OpenStarted(true);
    ASSERT_EQ(d.SetExpoTime(1000), S_OK);
    camsim::Faults faults;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    const HRESULT hr = f.body(caller(), 1);
    if (f.body == TriggerFrames4) {
      EXPECT_TRUE(FAILED(hr));
      EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
    } else {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 1}}));
      EXPECT_EQ(SensorWrites(mark).size(), 14u);
    }
    driver.reset();
    sim.Unplug(*cam);
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_b
