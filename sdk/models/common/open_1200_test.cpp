// The 2-second open of the 0x1200 boards against a simulated camera: when the chip-id
// register is read, what is logged, how long the open takes and what it answers, for an
// id at once, an id after wrong answers and an id that never comes.
#include "models/common/open_1200.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

#include "base/log/trace_log.h"
#include "base/usb/usb_test_support.h"
#include "camsim/profile.h"
#include "base/plbase/frame_step.h"
#include "models/common/variant_sim_test_support.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using camsim::ResponderKind;
using camsim::Space;

constexpr uint16_t kWrong = 0x1201;
// Each read of the chip id takes two answers.
constexpr uint16_t kAtOnce[] = {kChipId1200};
constexpr uint16_t kAfterTwo[] = {kWrong, kWrong, kWrong, kWrong, kChipId1200};
constexpr uint16_t kNever[] = {kWrong};

struct Case {
  const char* name;
  std::span<const uint16_t> answers;
  HRESULT result;
  size_t polls;  // chip-id reads, two requests each (0: more than 60)
  size_t mismatch_lines;
  uint64_t min_ms, max_ms;  // the open's duration on the virtual clock
};

const Case kCases[] = {
    {"at once", kAtOnce, S_OK, 1, 0, 0, 15},
    {"after two wrong answers", kAfterTwo, S_OK, 3, 2, 60, 75},
    {"never", kNever, HRESULT(0x8007001F), 0, 0, 2000, 2045},
};

struct Open1200Test : CUsbSimTest, ::testing::WithParamInterface<Case> {
  camsim::SimCamera& Plug(std::span<const uint16_t> answers) {
    profile = *camsim::FindProfile("SIM-M1064");
    camsim::Responder chip{Space::kRegister, 0xFFFF, ResponderKind::kConstant, answers[0]};
    if (answers.size() > 1) chip = {Space::kRegister, 0xFFFF, ResponderKind::kSequence, 0, answers};
    responders.assign(1, chip);
    responders.insert(responders.end(), profile.responders.begin(), profile.responders.end());
    profile.responders = responders;
    profile.ready_delay_ms = 0;  // the time is the poll's
    return sim.Plug(profile);
  }
  camsim::Profile profile;
  std::vector<camsim::Responder> responders;
};

TEST_P(Open1200Test, PollsTheChipIdEvery30MsForTwoSeconds) {
  const Case& c = GetParam();
  camsim::SimCamera& cam = Plug(c.answers);
  auto usb = Make(sim.Path(cam));
  ostrel::testing::CollectedTrace lines;
  OpenOutcome out;
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(RunOpen(*usb, kOpenUsb1200TwoSeconds, kChipId1200, out), c.result);
  const uint64_t elapsed = win::SteadyMs() - start;
  EXPECT_GE(elapsed, c.min_ms);
  EXPECT_LE(elapsed, c.max_ms);
  std::vector<uint64_t> reads;
  for (const camsim::Op& op : cam.trace().Since(0, OpKind::kRegisterRead)) {
    EXPECT_EQ(op.address, 0xFFFFu);  // no version word
    reads.push_back(op.time_ns / 1000000);
  }
  if (c.polls != 0) {
    EXPECT_EQ(reads.size(), 2 * c.polls);
    EXPECT_EQ(lines.Count("OpenUSB: chipid mismatch, chipid = 0x1201, id = 0x1200\n"), c.mismatch_lines);
  } else {
    EXPECT_GT(reads.size(), 2 * 60u);
    EXPECT_EQ(lines.Count("OpenUSB: chipid timeout, chipid = 0x1201, id = 0x1200\n"), 1u);
  }
  for (size_t i = 2; i < reads.size(); i += 2) {
    EXPECT_GE(reads[i] - reads[i - 2], 30u);
    EXPECT_LE(reads[i] - reads[i - 2], 32u);
  }
  EXPECT_EQ(cam.trace().CountSince(0, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(out.version, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Open1200Test, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (ch == ' ') ch = '_';
  return name;
});

}  // namespace
}  // namespace ostrel::models::uncooled_a
