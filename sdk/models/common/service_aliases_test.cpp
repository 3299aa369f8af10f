// The names the later uncooled drivers use for other groups' bodies, pinned by what they
// send and answer: each open against a simulated camera (where it polls, what it reads
// after the match, what it answers, its time-out), each capability word with and without
// the USB base's bits, each frame-rate bound at a worked value and a zero divisor, each
// thermometer's transfers and reading, each real-time word and the processor state.
#include "models/common/service_aliases.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_test_support.h"
#include "base/usb/usb_test_support.h"
#include "camsim/group1_profiles.h"
#include "models/common/variant_sim_test_support.h"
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
  // The argument is a view that doesn't own the responders, so a test keeps its array in scope
  // while the camera is in use. Feature level 57 is what out.revision must show after an open that
  // asks for request 0x10; an open that doesn't ask leaves 0 there, so the two can't be confused.
  camsim::SimCamera& Plug(std::span<const camsim::Responder> responders) {
    profile = *camsim::FindProfile("SIM-M15D3");
    profile.responders = responders;
    profile.feature_level = 57;
    profile.ready_delay_ms = 0;
    return sim.Plug(profile);
  }
  // Register reads of `reg` (two requests each) or vendor requests with code `request`.
  static size_t Count(camsim::SimCamera& cam, OpKind kind, uint32_t what) {
    // The kind decides which field is compared: the register address for kRegisterRead, the
    // request code otherwise. The scan starts at the beginning of the trace, so a count covers the
    // camera's whole life, and tests plug a new camera per case to start again from zero.
    size_t n = 0;
    for (const camsim::Op& op : cam.trace().Since(0, kind))
      n += (kind == OpKind::kRegisterRead ? op.address : uint32_t(op.request)) == what;
    return n;
  }
  static size_t Reads(camsim::SimCamera& cam, uint32_t reg) { return Count(cam, OpKind::kRegisterRead, reg); }
  static size_t Requests(camsim::SimCamera& cam, uint8_t code) { return Count(cam, OpKind::kVendorRequest, code); }
  void TearDown() override {
    // The flag is global to the process. Left with the bit 0x80000 set, it would make the chip-id
    // poll of a later test take a wrong identity as a match, so it is cleared here before the base
    // fixture is torn down.
    g_private_flag.store(0);
    CUsbSimTest::TearDown();
  }
  // Plug overwrites this copy from the named profile on each call, so changes made for one case
  // don't carry over to the next.
  camsim::Profile profile;
};

// One row of the table the three open tests share. The form and identity come from the alias under
// test; the other fields are what the trace must show, written out by hand so that an alias bound
// to the wrong form fails.
struct OpenCase {
  const char* name;
  const ServiceOpen& open;
  uint16_t chip_reg;
  uint16_t version_reg;  // 0: none read
  bool feature_byte;     // request 0x10 after the match
};
// The feature byte and the version word are independent of each other: 541A reads just the
// version, 1291 asks just for the feature byte, 428A does both. A new ServiceOpen needs a row here
// to be covered by the poll, time-out and refusal tests.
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
    // Two wrong entries make one wrong answer, because one register read takes two requests. The
    // first poll uses up both, and the second poll finds the identity.
    const uint16_t answers[] = {kWrong, kWrong, c.open.chip_id};
    // The version register also answers for OpenUSB1291, which doesn't read it. The zero expected
    // in out.version for that row therefore shows that no read took place, not that the camera had
    // nothing to say.
    const std::array<camsim::Responder, 2> responders = {{
        {Space::kRegister, c.chip_reg, ResponderKind::kSequence, 0, answers},
        {Space::kRegister, uint16_t(c.chip_reg == 0xFF00 ? 0xFE00 : 0xFEFF), ResponderKind::kConstant, 0x0502},
    }};
    camsim::SimCamera& cam = Plug(responders);
    auto usb = Make(sim.Path(cam));
    ostrel::testing::CollectedTrace lines;
    OpenOutcome out;
    // The clock starts after the camera is plugged and the CUsb object made, so the 200 ms below
    // covers RunOpen alone: two polls at 100 ms each.
    const uint64_t start = win::SteadyMs();
    EXPECT_EQ(RunOpen(*usb, c.open.form, c.open.chip_id, out), S_OK);
    // One wrong answer (a read is two requests), one line, one more 100 ms round.
    EXPECT_EQ(Reads(cam, c.chip_reg), 4u);
    // The identity register of the other family must stay untouched; an alias bound to the wrong
    // form would be caught here even if its tail were right.
    EXPECT_EQ(Reads(cam, c.chip_reg == 0xFF00 ? 0xFFFF : 0xFF00), 0u);
    EXPECT_GE(win::SteadyMs() - start, 200u);
    EXPECT_EQ(lines.Count("OpenUSB: chipid mismatch, chipid = 0x1234"), 1u);
    EXPECT_EQ(Requests(cam, 0x10), c.feature_byte ? 1u : 0u);
    EXPECT_EQ(out.revision, c.feature_byte ? 57u : 0u);
    // One register read shows as two requests, so 2 means the version was read once, and 0 that it
    // wasn't read.
    EXPECT_EQ(Reads(cam, 0xFE00), c.version_reg == 0xFE00 ? 2u : 0u);
    EXPECT_EQ(Reads(cam, 0xFEFF), c.version_reg == 0xFEFF ? 2u : 0u);
    EXPECT_EQ(out.version, c.version_reg != 0 ? 0x0502u : 0u);
    sim.Unplug(cam);
  }
}

// The time-out runs on the real clock, so the eleven rows take at least 22 seconds together. Every
// further row adds two more.
TEST_F(ServiceOpenTest, EachOpenGivesUpAfterTwoSecondsOfAWrongId) {
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(c.name);
    // 0x4321 is the identity of no row. Just the chip register is given an answer, since an open
    // that never matches must not get as far as its tail.
    const std::array<camsim::Responder, 1> wrong = {{{Space::kRegister, c.chip_reg, ResponderKind::kConstant, 0x4321}}};
    camsim::SimCamera& cam = Plug(wrong);
    auto usb = Make(sim.Path(cam));
    ostrel::testing::CollectedTrace lines;
    OpenOutcome out;
    const uint64_t start = win::SteadyMs();
    EXPECT_EQ(RunOpen(*usb, c.open.form, c.open.chip_id, out), HRESULT(0x8007001F));
    // A lower bound alone is checked, so a slow machine can't make the test fail.
    EXPECT_GE(win::SteadyMs() - start, 2000u);
    EXPECT_EQ(lines.Count("OpenUSB: chipid timeout, chipid = 0x4321"), 1u);
    EXPECT_EQ(Requests(cam, 0x10), 0u);  // nothing after a poll that never matched
    EXPECT_EQ(out.version, 0u);
    sim.Unplug(cam);
  }
}

// Runs every open twice: once untouched to learn how many requests it makes, then on a fresh
// camera with the stall placed by that count. The chip register answers the right identity at once
// in both runs, which keeps the number of polls, and so the count, the same.
TEST_F(ServiceOpenTest, ARefusedVersionReadIsTheAnswerOfEveryOpenThatReadsOne) {
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(c.name);
    const std::array<camsim::Responder, 2> responders = {{
        {Space::kRegister, c.chip_reg, ResponderKind::kConstant, c.open.chip_id},
        {Space::kRegister, uint16_t(c.chip_reg == 0xFF00 ? 0xFE00 : 0xFEFF), ResponderKind::kConstant, 0x0502},
    }};
    // A first camera counts the open's control requests; the version read is the last two.
    const auto requests = [](camsim::SimCamera& cam) { return cam.trace().Since(0, OpKind::kVendorRequest).size(); };
    camsim::SimCamera& counting = Plug(responders);
    size_t open_requests = 0;
    {
      // The inner scope ends the first CUsb object before its camera is unplugged. The count is
      // taken from after Make to before that object goes away, so requests of construction or
      // closing don't shift the place of the stall.
      auto usb = Make(sim.Path(counting));
      const size_t before = requests(counting);
      OpenOutcome out;
      ASSERT_EQ(RunOpen(*usb, c.open.form, c.open.chip_id, out), S_OK);
      open_requests = requests(counting) - before;
    }
    sim.Unplug(counting);
    camsim::SimCamera& cam = Plug(responders);
    auto usb = Make(sim.Path(cam));
    // With N requests in the open, the version read starts after N - 2 of them. For OpenUSB1291
    // nothing is subtracted, so the stall lies behind the whole open and S_OK is expected.
    const uint32_t before_version = uint32_t(open_requests - (c.version_reg != 0 ? 2 : 0));
    // Set after Make, at the same point where the first run began to count; placed earlier, the
    // stall could hit a different request. Two stalls cover both requests of the version read.
    cam.SetFaults({.stall_next = 2, .stall_after = before_version});
    OpenOutcome out;
    const HRESULT hr = RunOpen(*usb, c.open.form, c.open.chip_id, out);
    if (c.version_reg != 0) {
      // A failing HRESULT is negative. The exact code is left open here; what matters is that the
      // read's failure becomes the answer of the open.
      EXPECT_LT(hr, 0);
      EXPECT_EQ(out.version, 0u);  // nothing kept from a failed open
    } else {
      EXPECT_EQ(hr, S_OK);  // 0 answered whatever follows the poll
    }
    sim.Unplug(cam);
  }
}

// ---- Capability words --------------------------------------------------------------------

TEST(ServiceCaps, EachWordWithTheUsbBaseBits) {
  // The aliases are plain function pointers to instances of GetCapsOf, so they fit one table. None
  // of the words contains 0x10000 or 0x20000 itself, so a bit added by the USB base shows up in
  // every row.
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
    // 55 and 56 are the two sides of the feature-level threshold: 0x20000 is absent at 55 and
    // present from 56 on.
    EXPECT_EQ(c.caps(0, 55), c.word);
    EXPECT_EQ(c.caps(0, 56), c.word | 0x20000);
    EXPECT_EQ(c.caps(kBit56, 0), c.word | 0x10000);
    // Both sources at once give 0x10000 + 0x20000 = 0x30000. The extra flag 0x40 and a level far
    // above the threshold must change nothing more.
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
  // Values are in 0.1 frames per second and divisions truncate. An upper bound keeps the truncated
  // quotient: 240,000,000 / (1100 x 2200) = 99.17 gives 99. A lower bound adds 1 to it:
  // 270,000,000 / (242 x 131070) = 8.51 gives 8 + 1 = 9. That added 1 is also why a very long
  // frame, as in MinFrameRate480M, ends at 1 and not at 0.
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
    // The first four entries are two writes to the same register, the second with bit 0 cleared
    // (0x1D01, then 0x1D00). The order matters and is checked against the port's operations 0 and
    // 1; the last two entries are the byte reads that follow.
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
    // Exactly two writes and two reads; an extra transfer would fail here before the operations
    // are compared by index.
    ASSERT_EQ(port.ops.size(), 4u);
    EXPECT_EQ(port.ops[0].kind, "w");
    EXPECT_EQ(std::make_pair(port.ops[0].reg, port.ops[0].value), std::make_pair(c.regs[0], uint32_t(c.regs[1])));
    EXPECT_EQ(std::make_pair(port.ops[1].reg, port.ops[1].value), std::make_pair(c.regs[2], uint32_t(c.regs[3])));
    EXPECT_EQ(port.ops[2].kind, "r");
    EXPECT_EQ(port.ops[2].reg, c.regs[4]);
    EXPECT_EQ(port.ops[3].reg, c.regs[5]);
    // A refused read leaves the caller's value and answers the failure.
    FakePort refusing;
    // fail_at counts operations from 0, so 3 is the high-byte read, after both writes and the low
    // byte have succeeded. The output must still be untouched at that point: it may be written
    // after both halves are in, not before.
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
  // Five of the names write the same register and can't be told apart by their transfers;
  // DdrRealtimeByFrames is the one that goes to 0x5000.
  const Case cases[] = {
      {"DdrRealtimeFrames", DdrRealtimeFrames, 0xB600},   {"DdrRealtimeFramesB", DdrRealtimeFramesB, 0xB600},
      {"DdrRealtimeFramesC", DdrRealtimeFramesC, 0xB600}, {"DdrRealtimeByPeriod", DdrRealtimeByPeriod, 0xB600},
      {"DdrRealtimeByField", DdrRealtimeByField, 0xB600}, {"DdrRealtimeByFrames", DdrRealtimeByFrames, 0x5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePort port;
    // The depth 220 is passed with real time on as well, to show that it is ignored then and 0 is
    // sent. With real time off the same argument reaches the register unchanged.
    EXPECT_EQ(c.set(port, 1, 220), S_OK);
    EXPECT_EQ(c.set(port, 0, 220), S_OK);
    ASSERT_EQ(port.ops.size(), 2u);
    EXPECT_EQ(std::make_pair(port.ops[0].reg, port.ops[0].value), std::make_pair(c.reg, 0u));
    EXPECT_EQ(std::make_pair(port.ops[1].reg, port.ops[1].value), std::make_pair(c.reg, 220u));
    FakePort refusing;
    refusing.fail_at = 0;
    EXPECT_EQ(c.set(refusing, 0, 220), E_GEN_FAILURE);
  }
  // The polarity is the reverse of the words above, on the same register 0xB600: here on writes 1
  // and off writes 0, with no ring depth involved. Using one kind of function in place of the
  // other would send the wrong word without any error.
  FakePort port;
  EXPECT_EQ(DdrRealtimeFlag(port, true), S_OK);
  EXPECT_EQ(DdrRealtimeFlag(port, false), S_OK);
  ASSERT_EQ(port.ops.size(), 2u);
  EXPECT_EQ(std::make_pair(port.ops[0].reg, port.ops[0].value), std::make_pair(uint16_t(0xB600), 1u));
  EXPECT_EQ(std::make_pair(port.ops[1].reg, port.ops[1].value), std::make_pair(uint16_t(0xB600), 0u));
}

TEST(ServiceIspState, AllOnesIsTwoWordsOfOnesCountedTwo) {
  // The count is in 16-bit words, so one 32-bit word counts 2. The third slot must stay 0, which
  // shows that the fill stops at the count.
  const IspStateList s = IspStateAllOnes();
  EXPECT_EQ(s.count, 2u);
  EXPECT_EQ(s.values[0], 0xFFFFu);
  EXPECT_EQ(s.values[1], 0xFFFFu);
  EXPECT_EQ(s.values[2], 0u);
}

TEST(ServiceIspState, TheSwitchableProcessorsRecordIsFFFE0000LowHalfFirst) {
  // The low half comes first: 0x0000 in slot 0 and 0xFFFE in slot 1 make 0xFFFE0000. Swapped
  // halves would give 0x0000FFFE.
  const IspStateList s = IspStateFFFE0000();
  EXPECT_EQ(s.count, 2u);
  EXPECT_EQ(s.values[0], 0x0000u);
  EXPECT_EQ(s.values[1], 0xFFFEu);
}

TEST(ServiceRevisionWords, FEFFIsReadOnEveryCall) {
  FakePort port;
  port.regs[0xFEFF] = 0x0512;
  uint16_t v = 0;
  EXPECT_EQ(FirmwareRevisionReadFEFF(port, &v), S_OK);
  EXPECT_EQ(v, 0x0512u);
  // The register changes between the two calls, so a value cached by the first call would answer
  // 0x0512 again and fail.
  port.regs[0xFEFF] = 0x0513;
  EXPECT_EQ(FirmwareRevisionReadFEFF(port, &v), S_OK);
  EXPECT_EQ(v, 0x0513u);
  EXPECT_EQ(port.ops.size(), 2u);
  FakePort refusing;
  refusing.fail_at = 0;
  uint16_t kept = 7;
  EXPECT_EQ(FirmwareRevisionReadFEFF(refusing, &kept), E_GEN_FAILURE);
  EXPECT_EQ(kept, 7u);
}

// ---- Gain, level and sensor bodies -------------------------------------------------------

TEST(ServiceGainBodies, CodeTableAndStepBandsAtTheirEdges) {
  // Pairs on both sides of the band edges: 136 still gives code 10 and 137 gives 13. The codes
  // don't rise all the way: 2218 gives 63 but 2219 and everything tested above it gives 54, so the
  // code must not be taken as a measure of the gain.
  const std::pair<uint16_t, uint8_t> codes[] = {{0, 10},    {136, 10},  {137, 13},
                                                {178, 13},  {2119, 63}, {2218, 63},
                                                {2219, 54}, {0xFFFF, 54}};
  for (const auto& [gain, code] : codes) EXPECT_EQ(GainToCodeTable(gain), code) << gain;
  // The step numbers have a gap at 369 / 370, where the answer goes from 3 straight to 5. Code
  // that walks the steps can't assume that neighbouring bands differ by 1.
  const std::pair<uint16_t, uint8_t> steps[] = {{0, 1},   {248, 1}, {249, 2}, {367, 2}, {368, 3}, {369, 3},
                                                {370, 5}, {494, 5}, {495, 6}, {724, 6}, {725, 7}};
  for (const auto& [gain, step] : steps) EXPECT_EQ(GainToStep(gain), step) << gain;
}

TEST(ServiceGainBodies, SetGain1008PairsOfTheCodeOrTheHdrPair) {
  // The code is split over two registers: code / 4 goes into 0x1008 and its low two bits into the
  // top of 0x1007. Codes 10 and 54 both leave 2 there, so both rows expect 0xA63A in 0x1007 and
  // differ in 0x1008 alone. With HDR the gain has no effect, hence the same pair for 100 and 2219.
  struct Case {
    uint16_t gain;
    bool hdr;
    uint16_t r1008, r1007;
  };
  // 100 %: code 10 -> (74 x 16 + 2, 10 x 0x4000 + 0x263A mod 2^16); 2219 %: code 54.
  const Case cases[] = {{100, false, 0x04A2, 0xA63A},
                        {2219, false, uint16_t((54 + 64) * 16 + 54 / 4), uint16_t(54 * 16384 + 0x263A)},
                        {100, true, 0x0763, 0x663A},
                        {2219, true, 0x0763, 0x663A}};
  for (const Case& c : cases) {
    // The triples are compared as a sequence, so the order 0x1008 before 0x1007 is part of what is
    // checked, along with the FPGA target.
    const std::vector<HwTriple> want = {{kTargetFpga, 0x1008, c.r1008}, {kTargetFpga, 0x1007, c.r1007}};
    EXPECT_EQ(SetGain1008(c.gain, c.hdr).triples(), want) << c.gain << " " << c.hdr;
  }
}

TEST(ServiceLevelBodies, LevelRangeSplitsTheWindowAtSixPerMille) {
  // Rectangles are left, top, right, bottom, not sizes. The first count is area x 6 / 1000
  // truncated and the second is the remainder, so the two add up to the area: 100 gives 0 and 100.
  // An empty window gives 0 and 0.
  const std::pair<RoiRect, uncooled_b::AreaSplit> cases[] = {
      {{0, 0, 1000, 1000}, {6000, 994000}},
      {{10, 20, 110, 30}, {6, 994}},  // 100 x 10
      {{0, 0, 10, 10}, {0, 100}},     // 0.6 truncated
      {{5, 5, 5, 5}, {0, 0}},
  };
  for (const auto& [rect, split] : cases) EXPECT_EQ(LevelRangeCounts(rect), split) << rect.right;
}

TEST(ServiceSensorBodies, ConvGain1007HighIsAnyNonZeroValue) {
  // The argument is reduced to zero or non-zero before it reaches the word; added as it is, 2
  // would send 0x1002.
  const std::pair<int32_t, uint32_t> cases[] = {{0, 0x1000}, {1, 0x1001}, {2, 0x1001}, {-1, 0x1001}};
  for (const auto& [high, word] : cases) {
    FakePort port;
    EXPECT_EQ(ConvGain1007(port, high), S_OK);
    ASSERT_EQ(port.ops.size(), 1u);
    EXPECT_EQ(std::make_pair(port.ops[0].reg, port.ops[0].value), std::make_pair(uint16_t(0x1007), word)) << high;
  }
  FakePort refusing;
  refusing.fail_at = 0;
  EXPECT_EQ(ConvGain1007(refusing, 1), E_GEN_FAILURE);
}

TEST(ServiceSensorBodies, BlackLevelByteAndTheStandbyList) {
  // High depth: level / 4; 8 bits: level x 16 / 4, the low byte kept.
  EXPECT_EQ(BlackLevel3042(400, true), 100u);
  // 10 x 16 / 4 = 40 still fits the byte. In the next check 100 x 16 / 4 = 400 = 0x190 doesn't,
  // and 0x90 = 144 is left, so at 8 bits a higher level can produce a smaller byte.
  EXPECT_EQ(BlackLevel3042(10, false), 40u);
  EXPECT_EQ(BlackLevel3042(100, false), uint8_t(400 & 0xFF));
  // The call just builds a list and sends nothing; a driver has to run the steps for the sensor to
  // see them.
  const StepList standby = StandbyI2C3033();
  ASSERT_EQ(standby.steps.size(), 1u);
  EXPECT_EQ(standby.steps[0].kind, StepKind::kSonyI2c);
  EXPECT_EQ(standby.steps[0].reg, 0x3033u);
  EXPECT_EQ(standby.steps[0].value, 0x10u);
}

TEST(ServiceLineCounts, ExpoTimeToLines1OffsetsByReadoutAndDepth) {
  // The result is signed because a short exposure falls below the offset: 5 x 27 - 235 = -100,
  // handed back as it is. The offset is taken off before the division: (270,000 - 235) / 1000 =
  // 269. Depth changes the offset in readout 0 (235 or 151) but not in readout 1 (142).
  struct Case {
    uint32_t t, l;
    uint8_t resolution;
    bool deep;
    int64_t lines;
  };
  // t x 27 - offset over L: 270 - 235, 270 - 151, 270 - 142; no line length: 0.
  const Case cases[] = {{10, 1, 0, false, 35}, {10, 1, 0, true, 119},   {10, 1, 1, false, 128},
                        {10, 1, 1, true, 128}, {10000, 1000, 0, false, 269}, {5, 1, 0, false, -100},
                        {10, 0, 0, false, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ExpoTimeToLines1(c.t, c.l, c.resolution, c.deep), c.lines) << c.t << " " << c.l << " " << int(c.resolution);
}

// A 0x1003 word carries a sensor register in its high byte and the value in its low byte, so x =
// 0x1234 becomes 0x2034 and 0x2112. Register 0x0800 takes the width in units of four pixels: 1936
// / 4 = 484 and 960 / 4 = 240, while the height in 0x0900 is in rows.
TEST(ServiceWindows, SetSensorWindow2ListByReadout) {
  using Pairs = std::vector<std::pair<uint16_t, uint16_t>>;
  // Drops the target and keeps register and value in list order, so the comparison still notices a
  // change in the order of the writes.
  const auto pairs = [](const HwList& l) {
    Pairs p;
    for (const HwTriple& t : l.triples()) p.emplace_back(t.reg, t.value);
    return p;
  };
  // Full: page 3 0x04 = 3, the sensor window x, y, w + 16 (1952), h + 8 (1472) low byte
  // first, then the FPGA's output size and crop start 1 / 22.
  EXPECT_EQ(pairs(SetSensorWindow2List(0, 1936, 1464, 0x1234, 0x0567)),
            (Pairs{{0x1003, 0x0403}, {0x1003, 0x2034}, {0x1003, 0x2112}, {0x1003, 0x2267}, {0x1003, 0x2305},
                   {0x1003, 0x24A0}, {0x1003, 0x2507}, {0x1003, 0x26C0}, {0x1003, 0x2705}, {0x0800, 484},
                   {0x0900, 1464}, {0x0A00, 1}, {0x0B00, 22}}));
  // Binned: the sensor delivers the whole frame, the FPGA crops from (x / 4 + 2, y + 16).
  EXPECT_EQ(pairs(SetSensorWindow2List(1, 960, 732, 64, 100)),
            (Pairs{{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 240}, {0x0900, 732}, {0x0A00, 18}, {0x0B00, 116}}));
}

TEST(ServiceFrameMemory, ConfigDdrFrames5RingThenPacking) {
  using Writes = std::vector<std::pair<uint16_t, uint32_t>>;
  // The 32-bit slot size and ring end are sent as halves, low one first: 0x233800 goes out as
  // 0x3800 and 0x23. Real time changes the 0xB600 word to 0 and nothing else; the ring end is
  // still worked out for 220 frames. 0x5C00 is the blocks started per line times the height: 2 x
  // 1200 = 2400, deep 4 x 1200 = 4800.
  struct Case {
    bool deep, realtime;
    uint16_t count;
    Writes ring;     // one bulk list of FPGA triples
    Writes packing;  // single writes
  };
  // 1920 x 1200: slot 2,308,096 (0x233800) x 220 = 0x1E442000; deep 4,612,096 x 110 = 0x1E3D4000.
  const Case cases[] = {
      {false, false, 220, {{0xB600, 220}, {0xB800, 0x3800}, {0xBA00, 0x23}, {0xBC00, 0x2000}, {0xBE00, 0x1E44}},
       {{0x5A00, 0x3801}, {0x5C00, 2400}}},
      {true, false, 110, {{0xB600, 110}, {0xB800, 0x6000}, {0xBA00, 0x46}, {0xBC00, 0x4000}, {0xBE00, 0x1E3D}},
       {{0x5A00, 0x3003}, {0x5C00, 4800}}},
      {false, true, 220, {{0xB600, 0}, {0xB800, 0x3800}, {0xBA00, 0x23}, {0xBC00, 0x2000}, {0xBE00, 0x1E44}},
       {{0x5A00, 0x3801}, {0x5C00, 2400}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deep ? "deep" : c.realtime ? "real time" : "8 bits");
    FakePort port;
    // The numbers are worked out first and sent by a separate call. The count stays 220 in the
    // real-time case although 0 is written, so the depth is still known when real time is switched
    // off.
    const uncooled_c::DdrFrames5 frames = uncooled_c::DdrFrames5Of(1920, 1200, c.deep, c.realtime);
    EXPECT_EQ(frames.count, c.count);
    EXPECT_EQ(ConfigDdrFrames5(port, frames), S_OK);
    Writes bulk, single;
    // Sorts the transfers by their route: request 0x22 carries the ring as one block of data,
    // plain register writes carry the packing. Each list keeps its own order.
    for (const ostrel::testing::PortOp& op : port.ops) {
      if (op.kind == "out" && op.request == 0x22) {
        // Little-endian triples {0x02BA, register, value}.
        const auto word = [&](size_t i) { return uint16_t(op.data[i] | op.data[i + 1] << 8); };
        // A triple is three 16-bit words, so six bytes. The bound i + 6 keeps the reads inside the
        // data and passes over a shorter remainder.
        for (size_t i = 0; i + 6 <= op.data.size(); i += 6) {
          EXPECT_EQ(word(i), kTargetFpga);
          bulk.emplace_back(word(i + 2), word(i + 4));
        }
      } else if (op.kind == "w") {
        single.emplace_back(op.reg, op.value);
      }
    }
    EXPECT_EQ(bulk, c.ring);
    EXPECT_EQ(single, c.packing);
  }
}

TEST_F(ServiceOpenTest, ConvGain3034WritesTheSensorRegister) {
  camsim::SimCamera& cam = Plug({});
  auto usb = Make(sim.Path(cam));
  // With no chip-id source there is no poll, so the camera needs no responders and 0 can stand in
  // for the identity.
  constexpr OpenForm kUsbOnly{.source = ChipSource::kNone, .result = OpenResult::kZero};
  OpenOutcome out;
  ASSERT_EQ(RunOpen(*usb, kUsbOnly, 0, out), S_OK);
  // 2 must arrive as 1: the argument is treated as on or off. Writing 0 afterwards shows that the
  // register is really cleared, as it holds 1 by then.
  EXPECT_EQ(ConvGain3034(*usb, 2), S_OK);
  EXPECT_EQ(cam.Register(Space::kSonyI2c, 0x3034), 1u);
  EXPECT_EQ(ConvGain3034(*usb, 0), S_OK);
  EXPECT_EQ(cam.Register(Space::kSonyI2c, 0x3034), 0u);
}

TEST(ServiceFrameMemory, ConfigDdrFrames6RingForEveryRevisionThenBlocks) {
  for (const bool realtime : {false, true}) {
    FakePort port;
    port.revision = 0x0001;  // no firmware gate: the ring goes out whatever the camera runs
    uint16_t depth = 0;
    EXPECT_EQ(ConfigDdrFrames6(port, 1920, 1200, true, realtime, depth), S_OK);
    // The depth handed back is 110 with real time on as well, although 0 goes to 0xB600. The
    // caller keeps it, because switching real time off later has to write the depth again.
    EXPECT_EQ(depth, 110u);
    ASSERT_EQ(port.ops.size(), 3u);
    EXPECT_EQ(port.ops[0].kind, "bulk");
    EXPECT_EQ(port.ops[0].words, (std::vector<uint16_t>{0xB600, uint16_t(realtime ? 0 : 110), 0xB800, 0x6000, 0xBA00,
                                                        0x46, 0xBC00, 0x4000, 0xBE00, 0x1E3D}));
    // The registers differ from ConfigDdrFrames5: here the packing word goes to 0x5C00 and the
    // block count to 0x5E00, there to 0x5A00 and 0x5C00. The two bodies can't be exchanged even
    // though the values agree.
    EXPECT_EQ(std::make_pair(port.ops[1].reg, port.ops[1].value), std::make_pair(uint16_t(0x5C00), 0x3003u));
    EXPECT_EQ(std::make_pair(port.ops[2].reg, port.ops[2].value), std::make_pair(uint16_t(0x5E00), 4800u));
  }
  // A refused ring is not reported; a refused last block write is.
  FakePort refusing_ring;
  refusing_ring.fail_at = 0;
  uint16_t depth = 0;
  EXPECT_EQ(ConfigDdrFrames6(refusing_ring, 1920, 1200, false, false, depth), S_OK);
  FakePort refusing_blocks;
  // Operation 2 is the write to 0x5E00, the last of the three, and its result is what the function
  // answers.
  refusing_blocks.fail_at = 2;
  EXPECT_EQ(ConfigDdrFrames6(refusing_blocks, 1920, 1200, false, false, depth), E_GEN_FAILURE);
}

// ---- Group 2's line packing, frame timing and conversion gain ----------------------------

TEST(ServiceGroup2Bodies, LinePackingWordsAndTheirHighHalf) {
  // Two block counts are in play: the low byte of the first word has the whole blocks of a line,
  // while the total uses the blocks started. 1920 deep has 3 whole and 48 units left, so 0x3003
  // and 4 x 1200 = 4800. A line of 2048 at 8 bits ends exactly on a block: no rest, 2 whole, 2
  // started, 200 for 100 rows.
  struct Case {
    uint32_t w, h;
    bool deep;
    uint16_t word, low, high;
  };
  // 1920 at 8 bits: 56 rest units, one block (two started); 8176 deep: 62 units, 15 blocks
  // (16 started) x 5616 rows = 89,856 = 0x15F00.
  const Case cases[] = {{1920, 1200, false, 0x3801, 2400, 0}, {1920, 1200, true, 0x3003, 4800, 0},
                        {8176, 5616, true, 0x3E0F, 0x5F00, 1}, {2048, 100, false, 0x0002, 200, 0}};
  for (const Case& c : cases) {
    // Host pairs (target 0): the driver writes them one by one.
    const std::vector<HwTriple> want = {{0, 0x5A00, c.word}, {0, 0x5C00, c.low}, {0, 0x5E00, c.high}};
    EXPECT_EQ(SetLinePacking(c.w, c.h, c.deep).triples(), want) << c.w << " " << c.deep;
  }
}

TEST(ServiceGroup2Bodies, FrameTimingByIndexRecordAndDepth) {
  // The current line is the reference line x 100 / percent: 9424 at 50 % gives 18,848. An odd
  // result goes up to the next even number, and the ceiling 0xFFFE is even too. The transfer word
  // follows link and depth, not mode or percent: 500 and 2000 with usb3, 6000 and 24,000 without.
  struct Case {
    uint8_t mode;
    bool usb3, deep;
    uint8_t percent;
    uint32_t full, line;
    uint16_t transfer;
  };
  const Case cases[] = {
      {0, true, false, 100, 1200, 1200, 500},   {0, true, true, 100, 2496, 2496, 2000},
      {0, false, false, 100, 14400, 14400, 6000}, {1, false, true, 50, 9424, 18848, 24000},
      {1, true, false, 100, 906, 906, 500},     {2, true, true, 100, 780, 780, 2000},
      {2, false, false, 1, 2952, 0xFFFE, 6000},  // 295,200 held at 0xFFFE
      {1, true, false, 3, 906, 30200, 500},      // 30,200 stays even
      {2, true, false, 7, 454, 6486, 500},       // 6485.7 -> 6485, odd -> 6486
  };
  for (const Case& c : cases) {
    const group2::Cm2811FrameTiming t =
        SetFrameTiming1({.mode = c.mode, .window_height = 1000, .usb3 = c.usb3, .deep = c.deep, .percent = c.percent});
    // The window height is 1000 in all rows, and the shortest frame stays 56 lines above it
    // whatever the mode, link, depth or percent.
    EXPECT_EQ(t.min_frame, 1056u);
    EXPECT_EQ(t.full_line, c.full) << int(c.mode) << c.usb3 << c.deep;
    EXPECT_EQ(t.line_length, c.line) << int(c.mode) << c.usb3 << c.deep << int(c.percent);
    EXPECT_EQ(t.transfer, c.transfer);
  }
}

TEST(ServiceGroup2Bodies, ConversionGainWordSwitchesAtCode3580) {
  // Two bits vary independently: 0x0001 follows the switch and 0x0010 the gain code from 3580 on.
  // The truncated quotient decides the edge: 409,500 / 794 = 515.7 counts as 515 and gives 3580,
  // where the exact value would stay just below. A gain of 0 is raised to 100 first, so it is not
  // used as a divisor.
  struct Case {
    uint32_t gain;
    bool on;
    uint16_t word;
  };
  // 4095 - 409500 / g: 793 % -> 3579, 794 % -> 3580; below 100 % counts as 100 % (code 0).
  const Case cases[] = {{100, false, 0x2F00}, {100, true, 0x2F01}, {793, true, 0x2F01},
                        {794, false, 0x2F10}, {794, true, 0x2F11}, {1000, true, 0x2F11},
                        {0, true, 0x2F01}};
  for (const Case& c : cases) EXPECT_EQ(ConvGain1000(c.gain, c.on), c.word) << c.gain << " " << c.on;
}

}  // namespace
}  // namespace ostrel::models::uncooled_d
