// The 0x230B and 0x485A board opens against simulated cameras on the virtual clock: the
// poll's timing with and without mismatches, the lines it logs, the time-out and its
// answer, the private flag, and what a match reads (nothing, or the feature byte and
// the version word).
#include "models/common/open_forms.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/log/trace_log.h"
#include "base/plbase/frame_step.h"
#include "base/usb/usb_test_support.h"
#include "models/common/variant_sim_test_support.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using camsim::ResponderKind;
using camsim::Space;

class UncooledBOpenTest : public CUsbSimTest {
 protected:
  // A camera answering `responders` (its open-time check at once: the time is the poll's).
  camsim::SimCamera& Plug(std::span<const camsim::Responder> responders, uint8_t feature_level = 0) {
    profile = *camsim::FindProfile("SIM-M15D3");
    profile.responders = responders;
    profile.feature_level = feature_level;
    profile.ready_delay_ms = 0;
    return sim.Plug(profile);
  }
  // When the chip-id register was read, in ms since the first operation's clock.
  std::vector<uint64_t> ChipReadsAt(camsim::SimCamera& cam, uint64_t start_ms) const {
    std::vector<uint64_t> at;
    for (const camsim::Op& op : cam.trace().Since(0, OpKind::kRegisterRead))
      if (op.address == 0xFFFF) at.push_back(op.time_ns / 1000000 - start_ms);
    return at;
  }
  size_t Reads(camsim::SimCamera& cam, uint32_t reg) const {
    size_t n = 0;
    for (const camsim::Op& op : cam.trace().Since(0, OpKind::kRegisterRead)) n += op.address == reg;
    return n;
  }
  size_t Requests(camsim::SimCamera& cam, uint8_t request) const {
    size_t n = 0;
    for (const camsim::Op& op : cam.trace().Since(0, OpKind::kVendorRequest)) n += op.request == request;
    return n;
  }
  void TearDown() override {
    g_private_flag.store(0);
    CUsbSimTest::TearDown();
  }
  camsim::Profile profile;
};

TEST_F(UncooledBOpenTest, The230BBoardPausesAfterEachMismatchAndReadsNoVersion) {
  // One read is two requests: two wrong answers, then the id.
  static constexpr uint16_t kAnswers[] = {0x1234, 0x1234, 0x230A, 0x230A, kChipId230B};
  const std::array<camsim::Responder, 2> answers = {{
      {Space::kRegister, 0xFFFF, ResponderKind::kSequence, 0, kAnswers},
      {Space::kRegister, 0xFEFF, ResponderKind::kConstant, 0x0300},
  }};
  camsim::SimCamera& cam = Plug(answers);
  auto usb = Make(sim.Path(cam));
  ostrel::testing::CollectedTrace lines;
  OpenOutcome out;
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(RunOpen(*usb, kOpenUsb230B, kChipId230B, out), S_OK);
  const std::vector<uint64_t> reads = ChipReadsAt(cam, start);
  ASSERT_EQ(reads.size(), 6u);
  // 100 ms before the first read, 30 + 100 ms after each mismatch.
  EXPECT_GE(reads[0], 100u);
  EXPECT_GE(reads[2] - reads[0], 130u);
  EXPECT_LE(reads[2] - reads[0], 135u);
  EXPECT_GE(reads[4] - reads[2], 130u);
  EXPECT_LE(reads[4] - reads[2], 135u);
  EXPECT_EQ(lines.Count("OpenUSB: chipid mismatch, chipid = 0x1234, id = 0x230b"), 1u);
  EXPECT_EQ(lines.Count("OpenUSB: chipid mismatch, chipid = 0x230a, id = 0x230b"), 1u);
  EXPECT_EQ(Reads(cam, 0xFEFF), 0u);
  EXPECT_EQ(out.version, 0u);
  EXPECT_EQ(Requests(cam, 0x10), 0u);
}

TEST_F(UncooledBOpenTest, The230BBoardGivesUpFrom2Seconds) {
  const std::array<camsim::Responder, 1> wrong = {{{Space::kRegister, 0xFFFF, ResponderKind::kConstant, 0x1234}}};
  camsim::SimCamera& cam = Plug(wrong);
  auto usb = Make(sim.Path(cam));
  ostrel::testing::CollectedTrace lines;
  OpenOutcome out;
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(RunOpen(*usb, kOpenUsb230B, kChipId230B, out), HRESULT(0x8007001F));
  const uint64_t elapsed = win::SteadyMs() - start;
  EXPECT_GE(elapsed, 2000u);
  EXPECT_LE(elapsed, 2000u + 135u);
  EXPECT_EQ(lines.Count("OpenUSB: chipid timeout, chipid = 0x1234, id = 0x230b"), 1u);
  // Reads at 100 ms and every 130 ms after: those before 2 s are mismatches.
  EXPECT_EQ(lines.Count("chipid mismatch"), ChipReadsAt(cam, start).size() / 2 - 1);
  EXPECT_EQ(out.version, 0u);
}

TEST_F(UncooledBOpenTest, The230BBoardTakesAnyAnswerUnderThePrivateFlag) {
  const std::array<camsim::Responder, 1> wrong = {{{Space::kRegister, 0xFFFF, ResponderKind::kConstant, 0x1234}}};
  camsim::SimCamera& cam = Plug(wrong);
  auto usb = Make(sim.Path(cam));
  g_private_flag.store(0x80000);
  OpenOutcome out;
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(RunOpen(*usb, kOpenUsb230B, kChipId230B, out), S_OK);
  EXPECT_LE(win::SteadyMs() - start, 100u + 20u);  // the first read
  EXPECT_EQ(ChipReadsAt(cam, start).size(), 2u);
}

TEST_F(UncooledBOpenTest, The485ABoardPollsWithoutPausesThenKeepsTheFeatureByteAndTheVersion) {
  static constexpr uint16_t kAnswers[] = {0x1234, 0x1234, kChipId485A};
  const std::array<camsim::Responder, 2> answers = {{
      {Space::kRegister, 0xFFFF, ResponderKind::kSequence, 0, kAnswers},
      {Space::kRegister, 0xFEFF, ResponderKind::kConstant, 0x0305},
  }};
  camsim::SimCamera& cam = Plug(answers, 57);
  auto usb = Make(sim.Path(cam));
  OpenOutcome out;
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(RunOpen(*usb, kOpenUsb485A, kChipId485A, out), S_OK);
  const std::vector<uint64_t> reads = ChipReadsAt(cam, start);
  ASSERT_EQ(reads.size(), 4u);
  EXPECT_GE(reads[2] - reads[0], 100u);
  EXPECT_LT(reads[2] - reads[0], 130u);  // no pause after the mismatch
  EXPECT_EQ(Requests(cam, 0x10), 1u);
  EXPECT_EQ(out.revision, 57u);
  EXPECT_EQ(usb->feature_level(), 57u);
  EXPECT_EQ(Reads(cam, 0xFEFF), 2u);  // one read, two requests
  EXPECT_EQ(out.version, 0x0305u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_b
