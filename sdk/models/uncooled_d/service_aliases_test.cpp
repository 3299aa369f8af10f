// The names the later uncooled drivers use for other groups' bodies, pinned by what they
// send and answer: each open against a simulated camera (where it polls, what it reads
// after the match, what it answers, its time-out), each capability word with and without
// the USB base's bits, each frame-rate bound at a worked value and a zero divisor, each
// thermometer's transfers and reading, each real-time word and the processor state.
#include "models/uncooled_d/service_aliases.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_test_support.h"
#include "base/usb/usb_test_support.h"
#include "camsim/group1_profiles.h"
#include "models/group2/variant_sim_test_support.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_d {
namespace {

using camsim::OpKind;
using camsim::ResponderKind;
using camsim::Space;
using ostrel::testing::FakePort;

// ---- Opens -------------------------------------------------------------------------------

class ServiceOpenTest : public CUsbSimTest {
 protected:
  camsim::SimCamera& Plug(std::span<const camsim::Responder> responders) {
    profile = *camsim::FindProfile("SIM-M15D3");
    profile.responders = responders;
    profile.feature_level = 57;
    profile.ready_delay_ms = 0;
    return sim.Plug(profile);
  }
  // Register reads of `reg` (two requests each) or vendor requests with code `request`.
  static size_t Count(camsim::SimCamera& cam, OpKind kind, uint32_t what) {
    size_t n = 0;
    for (const camsim::Op& op : cam.trace().Since(0, kind))
      n += (kind == OpKind::kRegisterRead ? op.address : uint32_t(op.request)) == what;
    return n;
  }
  static size_t Reads(camsim::SimCamera& cam, uint32_t reg) { return Count(cam, OpKind::kRegisterRead, reg); }
  static size_t Requests(camsim::SimCamera& cam, uint8_t code) { return Count(cam, OpKind::kVendorRequest, code); }
  void TearDown() override {
    g_private_flag.store(0);
    CUsbSimTest::TearDown();
  }
  camsim::Profile profile;
};

struct OpenCase {
  const char* name;
  const ServiceOpen& open;
  uint16_t chip_reg;
  uint16_t version_reg;  // 0: none read
  bool feature_byte;     // request 0x10 after the match
};
const OpenCase kOpenCases[] = {
    {"OpenUSB541A", OpenUSB541A, 0xFF00, 0xFE00, false},
    {"OpenUSB1200", OpenUSB1200, 0xFF00, 0xFE00, false},
    {"OpenUSB174AB", OpenUSB174AB, 0xFF00, 0xFE00, false},
    {"OpenUSB428A", OpenUSB428A, 0xFF00, 0xFE00, true},
    {"OpenUSB585A", OpenUSB585A, 0xFF00, 0xFE00, true},
    {"OpenUSB492A", OpenUSB492A, 0xFF00, 0xFE00, true},
    {"OpenUSB485A", OpenUSB485A, 0xFFFF, 0xFEFF, true},
    {"OpenUSB287A", OpenUSB287A, 0xFFFF, 0xFEFF, true},
    {"OpenUSB426A", OpenUSB426A, 0xFFFF, 0xFEFF, true},
    {"OpenUSB174A", OpenUSB174A, 0xFFFF, 0xFEFF, false},
    {"OpenUSB1291", OpenUSB1291, 0xFFFF, 0, true},
};

TEST_F(ServiceOpenTest, EachOpenPollsItsRegisterThenReadsWhatItsNameSays) {
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(c.name);
    static constexpr uint16_t kWrong = 0x1234;
    const uint16_t answers[] = {kWrong, kWrong, c.open.chip_id};
    const std::array<camsim::Responder, 2> responders = {{
        {Space::kRegister, c.chip_reg, ResponderKind::kSequence, 0, answers},
        {Space::kRegister, uint16_t(c.chip_reg == 0xFF00 ? 0xFE00 : 0xFEFF), ResponderKind::kConstant, 0x0502},
    }};
    camsim::SimCamera& cam = Plug(responders);
    auto usb = Make(sim.Path(cam));
    ostrel::testing::CollectedTrace lines;
    OpenOutcome out;
    const uint64_t start = win::SteadyMs();
    EXPECT_EQ(RunOpen(*usb, c.open.form, c.open.chip_id, out), S_OK);
    // One wrong answer (a read is two requests), one line, one more 100 ms round.
    EXPECT_EQ(Reads(cam, c.chip_reg), 4u);
    EXPECT_EQ(Reads(cam, c.chip_reg == 0xFF00 ? 0xFFFF : 0xFF00), 0u);
    EXPECT_GE(win::SteadyMs() - start, 200u);
    EXPECT_EQ(lines.Count("OpenUSB: chipid mismatch, chipid = 0x1234"), 1u);
    EXPECT_EQ(Requests(cam, 0x10), c.feature_byte ? 1u : 0u);
    EXPECT_EQ(out.revision, c.feature_byte ? 57u : 0u);
    EXPECT_EQ(Reads(cam, 0xFE00), c.version_reg == 0xFE00 ? 2u : 0u);
    EXPECT_EQ(Reads(cam, 0xFEFF), c.version_reg == 0xFEFF ? 2u : 0u);
    EXPECT_EQ(out.version, c.version_reg != 0 ? 0x0502u : 0u);
    sim.Unplug(cam);
  }
}

TEST_F(ServiceOpenTest, EachOpenGivesUpAfterTwoSecondsOfAWrongId) {
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(c.name);
    const std::array<camsim::Responder, 1> wrong = {{{Space::kRegister, c.chip_reg, ResponderKind::kConstant, 0x4321}}};
    camsim::SimCamera& cam = Plug(wrong);
    auto usb = Make(sim.Path(cam));
    ostrel::testing::CollectedTrace lines;
    OpenOutcome out;
    const uint64_t start = win::SteadyMs();
    EXPECT_EQ(RunOpen(*usb, c.open.form, c.open.chip_id, out), HRESULT(0x8007001F));
    EXPECT_GE(win::SteadyMs() - start, 2000u);
    EXPECT_EQ(lines.Count("OpenUSB: chipid timeout, chipid = 0x4321"), 1u);
    EXPECT_EQ(Requests(cam, 0x10), 0u);  // nothing after a poll that never matched
    EXPECT_EQ(out.version, 0u);
    sim.Unplug(cam);
  }
}

// ---- Capability words --------------------------------------------------------------------

TEST(ServiceCaps, EachWordWithTheUsbBaseBits) {
  struct Case {
    const char* name;
    uint32_t (*caps)(uint64_t, uint8_t);
    uint32_t word;
  };
  const Case cases[] = {
      {"GetCaps00000001", GetCaps00000001, 0x00000001}, {"GetCaps30000003", GetCaps30000003, 0x30000003},
      {"GetCaps30000023", GetCaps30000023, 0x30000023}, {"GetCaps30000043", GetCaps30000043, 0x30000043},
      {"GetCaps30000803", GetCaps30000803, 0x30000803}, {"GetCaps30004803", GetCaps30004803, 0x30004803},
      {"GetCaps30080043", GetCaps30080043, 0x30080043}, {"GetCaps3000442B", GetCaps3000442B, 0x3000442B},
  };
  constexpr uint64_t kBit56 = 1ull << 56;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.caps(0, 0), c.word);
    EXPECT_EQ(c.caps(0, 55), c.word);
    EXPECT_EQ(c.caps(0, 56), c.word | 0x20000);
    EXPECT_EQ(c.caps(kBit56, 0), c.word | 0x10000);
    EXPECT_EQ(c.caps(kBit56 | 0x40, 200), c.word | 0x30000);
    EXPECT_EQ(c.caps(~kBit56, 0), c.word);  // no other flag bit counts
  }
}

// ---- Frame-rate bounds -------------------------------------------------------------------

TEST(ServiceFrameRateBounds, WorkedValuesAndZeroDivisors) {
  struct Case {
    const char* name;
    uint32_t got;
    uint32_t want;
  };
  const Case cases[] = {
      // 742,500,000 / (1254 x 1302) = 454.8; no line length yet: 0 (the caller's minimum + 1 rules).
      {"MaxFrameRate742M", MaxFrameRate742M(1254, 1302), 454},
      {"MaxFrameRate742M L 0", MaxFrameRate742M(1254, 0), 0},
      {"MaxFrameRate742M floor 0", MaxFrameRate742M(0, 1302), 0},
      {"MaxFrameRate240M", MaxFrameRate240M(1100, 2200), 99},
      {"MaxFrameRate270M", MaxFrameRate270M(1254, 242), 889},
      {"MaxFrameRate480M", MaxFrameRate480M(620, 800), 967},
      {"MaxFrameRate500M", MaxFrameRate500M(1234), 758},
      {"MaxFrameRate500M 0 lines", MaxFrameRate500M(0), 0},
      {"MaxFrameRate500MFloor", MaxFrameRate500MFloor(1254, 1302), 306},
      {"MaxFrameRate720M", MaxFrameRate720M(1156, 1200), 519},
      {"MaxFrameRateClock 74.25", MaxFrameRateClock(74.25, 1254, 1302), 454},
      {"MaxFrameRateClock 50", MaxFrameRateClock(50.0, 1256, 484), 822},
      {"MaxFrameRateClock L 0", MaxFrameRateClock(50.0, 1256, 0), 0},
      // A 32-bit product would wrap here (65535 x 65535 x 2 > 2^32) and answer 1.
      {"MaxFrameRate742M wide product", MaxFrameRate742M(65535, 65535), 0},
      {"MinFrameRate240M", MinFrameRate240M(2200), 1},
      {"MinFrameRate270M", MinFrameRate270M(242), 9},
      {"MinFrameRate270M line 1", MinFrameRate270M(1), 2060},
      {"MinFrameRate480M", MinFrameRate480M(800), 1},
      {"MinFrameRate480M 2536", MinFrameRate480M(2536), 1},
      {"MinFrameRate500MBase", MinFrameRate500MBase(484), 16},
      {"MinFrameRate500MBase line 1", MinFrameRate500MBase(1), 7631},
      {"MinFrameRate720M", MinFrameRate720M(1200), 19},
      {"MinFrameRate720M line 10", MinFrameRate720M(10), 2198},
      {"MinFrameRate742M", MinFrameRate742M(1302), 1},
      {"MinFrameRate4085", MinFrameRate4085(50.0, 484), 253},
      {"MinFrameRate4085 74.25", MinFrameRate4085(74.25, 100), 1818},
      // No reference line yet: the lowest bound, 1, never a division by 0.
      {"MinFrameRate742M line 0", MinFrameRate742M(0), 1},
      {"MinFrameRate4085 line 0", MinFrameRate4085(50.0, 0), 1},
      {"MinFrameRate720M line 0", MinFrameRate720M(0), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// ---- Thermometers ------------------------------------------------------------------------

TEST(ServiceThermometers, SetUpPairsThenLowAndHighByteReads) {
  struct Case {
    const char* name;
    HRESULT (*read)(RegisterPort&, int16_t*);
    std::array<uint16_t, 6> regs;  // set-up register, value, register, value; low, high
  };
  const Case cases[] = {
      {"ReadTemp111E", ReadTemp111E, {0x1002, 0x1D01, 0x1002, 0x1D00, 0x111E, 0x111F}},
      {"ReadTemp128A", ReadTemp128A, {0x1007, 0x8831, 0x1007, 0x8830, 0x128A, 0x128B}},
      {"ReadTemp301E", ReadTemp301E, {0x1002, 0x1D01, 0x1002, 0x1D00, 0x301E, 0x301F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePort port;
    // raw = 0x0321 = 801: (246.312 - 801 x 0.304) x 10 = 28.08 -> 28 (0.1 degC, truncated).
    port.regs[c.regs[4]] = 0xAB21;  // only the low byte counts
    port.regs[c.regs[5]] = 0x0003;
    int16_t t = -1;
    ASSERT_EQ(c.read(port, &t), S_OK);
    EXPECT_EQ(t, 28);
    ASSERT_EQ(port.ops.size(), 4u);
    EXPECT_EQ(port.ops[0].kind, "w");
    EXPECT_EQ(std::make_pair(port.ops[0].reg, port.ops[0].value), std::make_pair(c.regs[0], uint32_t(c.regs[1])));
    EXPECT_EQ(std::make_pair(port.ops[1].reg, port.ops[1].value), std::make_pair(c.regs[2], uint32_t(c.regs[3])));
    EXPECT_EQ(port.ops[2].kind, "r");
    EXPECT_EQ(port.ops[2].reg, c.regs[4]);
    EXPECT_EQ(port.ops[3].reg, c.regs[5]);
    // A refused read leaves the caller's value and answers the failure.
    FakePort refusing;
    refusing.fail_at = 3;
    int16_t kept = 123;
    EXPECT_EQ(c.read(refusing, &kept), E_GEN_FAILURE);
    EXPECT_EQ(kept, 123);
  }
}

// ---- Real-time words and processor state -------------------------------------------------

TEST(ServiceRealtimeWords, ZeroWhenOnElseTheRingDepth) {
  struct Case {
    const char* name;
    HRESULT (*set)(RegisterPort&, uint8_t, uint16_t);
    uint16_t reg;
  };
  const Case cases[] = {
      {"DdrRealtimeFrames", DdrRealtimeFrames, 0xB600},   {"DdrRealtimeFramesB", DdrRealtimeFramesB, 0xB600},
      {"DdrRealtimeFramesC", DdrRealtimeFramesC, 0xB600}, {"DdrRealtimeByPeriod", DdrRealtimeByPeriod, 0xB600},
      {"DdrRealtimeByField", DdrRealtimeByField, 0xB600}, {"DdrRealtimeByFrames", DdrRealtimeByFrames, 0x5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePort port;
    EXPECT_EQ(c.set(port, 1, 220), S_OK);
    EXPECT_EQ(c.set(port, 0, 220), S_OK);
    ASSERT_EQ(port.ops.size(), 2u);
    EXPECT_EQ(std::make_pair(port.ops[0].reg, port.ops[0].value), std::make_pair(c.reg, 0u));
    EXPECT_EQ(std::make_pair(port.ops[1].reg, port.ops[1].value), std::make_pair(c.reg, 220u));
    FakePort refusing;
    refusing.fail_at = 0;
    EXPECT_EQ(c.set(refusing, 0, 220), E_GEN_FAILURE);
  }
  FakePort port;
  EXPECT_EQ(DdrRealtimeFlag(port, true), S_OK);
  EXPECT_EQ(DdrRealtimeFlag(port, false), S_OK);
  ASSERT_EQ(port.ops.size(), 2u);
  EXPECT_EQ(std::make_pair(port.ops[0].reg, port.ops[0].value), std::make_pair(uint16_t(0xB600), 1u));
  EXPECT_EQ(std::make_pair(port.ops[1].reg, port.ops[1].value), std::make_pair(uint16_t(0xB600), 0u));
}

TEST(ServiceIspState, AllOnesIsTwoWordsOfOnesCountedTwo) {
  const IspStateList s = IspStateAllOnes();
  EXPECT_EQ(s.count, 2u);
  EXPECT_EQ(s.values[0], 0xFFFFu);
  EXPECT_EQ(s.values[1], 0xFFFFu);
  EXPECT_EQ(s.values[2], 0u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_d
