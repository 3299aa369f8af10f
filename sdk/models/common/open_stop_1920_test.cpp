// The 1920 x 1200 camera's open and stop on a simulated camera: the poll's timing, its
// mismatch and time-out answers, what the match reads; the stop's one write and its
// refusal.
#include "models/common/open_stop_1920.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <utility>
#include <vector>

#include "base/log/trace_log.h"
#include "base/plbase/frame_step.h"
#include "base/usb/usb_test_support.h"
#include "camsim/group1_profiles.h"
#include "models/common/family_1920.h"
#include "models/common/variant_sim_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {
namespace {

using camsim::OpKind;
using camsim::ResponderKind;
using camsim::Space;

constexpr uint8_t kFirmwareByte = 56;

struct Open1920Test : CUsbSimTest {
  // The 0x2110 camera (version word 0x0421 at 0xFE00) answering `responders` first.
  camsim::SimCamera& Plug(std::span<const camsim::Responder> responders = {}) {
    profile = *camsim::FindProfile("SIM-M1509");
    answers.assign(responders.begin(), responders.end());
    answers.insert(answers.end(), profile.responders.begin(), profile.responders.end());
    profile.responders = answers;
    profile.ready_delay_ms = 0;  // the time is the poll's
    profile.feature_level = kFirmwareByte;
    return sim.Plug(profile);
  }
  std::vector<uint64_t> ReadTimes(camsim::SimCamera& cam, uint32_t reg) const {
    std::vector<uint64_t> at;
    for (const camsim::Op& op : cam.trace().Since(0, OpKind::kRegisterRead)) {
      if (op.address == reg) at.push_back(op.time_ns / 1000000);
    }
    return at;
  }
  size_t RevisionRequests(camsim::SimCamera& cam) const {
    size_t n = 0;
    for (const camsim::Op& op : cam.trace().Since(0, OpKind::kVendorRequest)) n += op.in && op.request == 0x10;
    return n;
  }
  void TearDown() override {
    g_private_flag.store(0);
    CUsbSimTest::TearDown();
  }
  camsim::Profile profile;
  std::vector<camsim::Responder> answers;
};

TEST_F(Open1920Test, MatchReadsTheFirmwareByteAndTheVersionWord) {
  struct Case {
    const char* name;
    std::vector<uint16_t> ids;  // one read is two requests: each answer twice
    size_t mismatches;
  };
  const Case cases[] = {{"first read", {kChipId1920}, 0},
                        {"after two mismatches", {0x1234, 0x1234, 0x1234, 0x1234, kChipId1920}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::array<camsim::Responder, 1> ids = {
        {{Space::kRegister, 0xFF00, ResponderKind::kSequence, 0, c.ids}}};
    camsim::SimCamera& cam = Plug(ids);
    auto usb = Make(sim.Path(cam));
    ostrel::testing::CollectedTrace lines;
    OpenOutcome out;
    const uint64_t start = win::SteadyMs();
    EXPECT_EQ(OpenUsb1920(*usb, out), S_OK);
    const uint64_t elapsed = win::SteadyMs() - start;
    // The first read 100 ms after the open, then one every 100 ms.
    const std::vector<uint64_t> reads = ReadTimes(cam, 0xFF00);
    ASSERT_EQ(reads.size(), 2 * (c.mismatches + 1));
    for (size_t i = 2; i < reads.size(); i += 2) {
      EXPECT_GE(reads[i] - reads[i - 2], 100u);
      EXPECT_LE(reads[i] - reads[i - 2], 105u);
    }
    EXPECT_GE(elapsed, 100u * (c.mismatches + 1));
    EXPECT_LE(elapsed, 100u * (c.mismatches + 1) + 20u);  // the USB open and the reads take a few ms
    EXPECT_EQ(lines.Count("OpenUSB: chipid mismatch, chipid = 0x1234, id = 0x2110"), c.mismatches);
    EXPECT_EQ(lines.Count("chipid timeout"), 0u);
    EXPECT_EQ(RevisionRequests(cam), 1u);
    EXPECT_FALSE(ReadTimes(cam, 0xFE00).empty());
    EXPECT_EQ(out.version, 0x0421u);
    EXPECT_EQ(out.revision, kFirmwareByte);
    EXPECT_TRUE(cam.trace().Since(0, OpKind::kRegisterWrite).empty());  // the open writes nothing
  }
}

TEST_F(Open1920Test, AnIdThatNeverComesGivesUpAt2000Ms) {
  const std::array<camsim::Responder, 1> wrong = {{{Space::kRegister, 0xFF00, ResponderKind::kConstant, 0x2111}}};
  camsim::SimCamera& cam = Plug(wrong);
  auto usb = Make(sim.Path(cam));
  ostrel::testing::CollectedTrace lines;
  OpenOutcome out;
  out.version = 0x7777;
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(OpenUsb1920(*usb, out), HRESULT(0x8007001F));
  const uint64_t elapsed = win::SteadyMs() - start;
  EXPECT_GE(elapsed, 2000u);
  EXPECT_LE(elapsed, 2000u + 105u);
  EXPECT_EQ(lines.Count("OpenUSB: chipid timeout, chipid = 0x2111, id = 0x2110"), 1u);
  // About 20 reads, every one but the last logged as a mismatch.
  const size_t rounds = ReadTimes(cam, 0xFF00).size() / 2;
  EXPECT_GE(rounds, 19u);
  EXPECT_LE(rounds, 21u);
  EXPECT_EQ(lines.Count("OpenUSB: chipid mismatch, chipid = 0x2111, id = 0x2110"), rounds - 1);
  // Nothing after the poll: no firmware byte, no version, the outcome untouched.
  EXPECT_EQ(RevisionRequests(cam), 0u);
  EXPECT_TRUE(ReadTimes(cam, 0xFE00).empty());
  EXPECT_EQ(out.version, 0x7777u);
}

TEST_F(Open1920Test, ThePrivateFlagTakesAnyAnswer) {
  const std::array<camsim::Responder, 1> wrong = {{{Space::kRegister, 0xFF00, ResponderKind::kConstant, 0x2111}}};
  camsim::SimCamera& cam = Plug(wrong);
  auto usb = Make(sim.Path(cam));
  g_private_flag.store(0x80000);
  OpenOutcome out;
  EXPECT_EQ(OpenUsb1920(*usb, out), S_OK);
  EXPECT_EQ(ReadTimes(cam, 0xFF00).size(), 2u);
  EXPECT_EQ(out.version, 0x0421u);
}

TEST_F(Open1920Test, ARefusedFirmwareByteDoesNotFailTheOpen) {
  camsim::SimCamera& cam = Plug();
  camsim::Faults faults;
  faults.stall_request = 0x10;
  cam.SetFaults(faults);
  auto usb = Make(sim.Path(cam));
  OpenOutcome out;
  EXPECT_EQ(OpenUsb1920(*usb, out), S_OK);  // the version read answers the open
  EXPECT_EQ(out.version, 0x0421u);
  EXPECT_EQ(out.revision, 0u);
}

TEST_F(Open1920Test, StopHoldsTheSensorStreamAndAnswersARefusal) {
  EXPECT_EQ(StopList1920().triples(), (std::vector<HwTriple>{{cooled_b::kTargetSensor60, 0x0100, 0}}));
  camsim::SimCamera& cam = Plug();
  auto usb = Make(sim.Path(cam));
  OpenOutcome out;
  ASSERT_EQ(OpenUsb1920(*usb, out), S_OK);

  uint64_t mark = cam.trace().Mark();
  EXPECT_EQ(StopSensor1920(*usb), S_OK);
  std::vector<std::pair<uint32_t, uint32_t>> writes;
  for (const camsim::Op& op : cam.trace().Since(mark, OpKind::kRegisterWrite)) {
    EXPECT_EQ(op.space, Space::kSonyI2c);  // the sensor's bridge
    writes.emplace_back(op.address, op.value);
  }
  EXPECT_EQ(writes, (std::vector<std::pair<uint32_t, uint32_t>>{{0x0100, 0}}));

  // A refused write ends the stop with its failure and nothing written.
  camsim::Faults faults;
  faults.stall_request = 0x22;  // the bulk list request
  cam.SetFaults(faults);
  mark = cam.trace().Mark();
  EXPECT_TRUE(FAILED(StopSensor1920(*usb)));
  cam.SetFaults({});
  EXPECT_TRUE(cam.trace().Since(mark, OpKind::kRegisterWrite).empty());
}

}  // namespace
}  // namespace ostrel::models::cooled_c
