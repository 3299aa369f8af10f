// The interface chip's programme per sensor (only its three sensor registers differ) and
// its writes on a simulated camera: request 0x51 in table order, a sleep pair, and the
// first failed write ending the walk.
#include "models/common/bridge.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/usb/usb_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::Op;
using camsim::OpKind;
using camsim::Space;

// Pairs count from 1, as in bridge.h, while the array is flat: pair 32 has its register at p[62]
// and its value at p[63]. Pair 0 would wrap the unsigned index and read far outside the array.
uint16_t ValueOf(const BridgeProgramme& p, size_t pair) { return p[2 * (pair - 1) + 1]; }
uint16_t RegisterOf(const BridgeProgramme& p, size_t pair) { return p[2 * (pair - 1)]; }

TEST(BridgeProgramme, SensorsDifferOnlyInTheirThreeRegisters) {
  const BridgeProgramme a = BridgeProgrammeOf(kBridge0577);
  const BridgeProgramme usb3 = BridgeProgrammeOf({0xA3, 0x00, 3});
  const BridgeProgramme later = BridgeProgrammeOf(BridgeLater(2));
  for (size_t pair = 1; pair <= kBridgePairs; ++pair) {
    SCOPED_TRACE(pair);
    EXPECT_EQ(RegisterOf(a, pair), RegisterOf(later, pair));
    // Registers must agree at every pair, so a sensor may change a value but not the order of the
    // writes. The three sensor pairs are left out here and checked by value below.
    if (pair != 32 && pair != 58 && pair != 61) {
      EXPECT_EQ(ValueOf(a, pair), ValueOf(later, pair));
    }
  }
  // The USB 3 variant is checked at these three pairs only; the loop above compares just the other
  // two programmes.
  struct {
    const BridgeProgramme& p;
    uint16_t v32, v58, v61;
  } cases[] = {{a, 0xA3, 0x00, 9}, {usb3, 0xA3, 0x00, 3}, {later, 0x23, 0x20, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(RegisterOf(c.p, 32), 0x27D0);
    EXPECT_EQ(ValueOf(c.p, 32), c.v32);
    EXPECT_EQ(RegisterOf(c.p, 58), 0x27F5);
    EXPECT_EQ(ValueOf(c.p, 58), c.v58);
    EXPECT_EQ(RegisterOf(c.p, 61), 0x275A);
    EXPECT_EQ(ValueOf(c.p, 61), c.v61);
  }
  // The fixed rows the cameras rely on: the chip's first writes, the pulses and the
  // output-width defaults the window write replaces.
  const std::vector<std::pair<size_t, std::pair<uint16_t, uint16_t>>> fixed = {
      {1, {0x2708, 0xF1}},  {2, {0x2709, 0xFF}},  {3, {0x270A, 0x02}},  {4, {0x2705, 0x00}},
      {5, {0x2706, 0x03}},  {28, {0x2660, 1}},    {29, {0x2660, 0}},    {30, {0x276C, 1}},
      {31, {0x276C, 0}},    {51, {0x27E5, 0xAD}}, {52, {0x27E6, 0x07}}, {67, {0x276C, 1}},
      {68, {0x276C, 0}},    {69, {0x376C, 1}},    {70, {0x376C, 0}},
  };
  // Rows are looked up by position because a register can occur more than once: 0x276C is written
  // 1 then 0 at pairs 30 and 31, and again at 67 and 68.
  for (const auto& [pair, row] : fixed) {
    SCOPED_TRACE(pair);
    EXPECT_EQ(RegisterOf(a, pair), row.first);
    EXPECT_EQ(ValueOf(a, pair), row.second);
  }
}

TEST(BridgeProgramme, TheOlderProgrammeEndsWithItsPauseAndTakesTheSensorsRegister) {
  const OlderBridgeProgramme p = OlderBridgeProgrammeOf(1);
  EXPECT_EQ(p[0], 0x2705);
  // Indexes here count from 0, so 2 * 32 is pair 33, and 2 * 42 is pair 43, the last.
  EXPECT_EQ(p[2 * 32], 0x275A);
  EXPECT_EQ(p[2 * 32 + 1], 1);
  EXPECT_EQ(OlderBridgeProgrammeOf(0)[2 * 32 + 1], 0);
  EXPECT_EQ(p[2 * 41], 0x376C);
  EXPECT_EQ(p[2 * 42], 0xFFFF);  // the pause pair
  EXPECT_EQ(p[2 * 42 + 1], 10);
}

TEST(BridgeTiming, TwentySevenRegistersLowByteFirstAndTheMaskedHighBytes) {
  // The high bytes that get masked have bits set above their masks, so a missing mask changes the
  // result.
  const BridgeTiming t = {.width = 0x1234, .h_crop = 0xABCD, .height = 0x0F0E, .v_crop = 0xFEDC,
                          .line_length = 0xF1A0, .h_blank = 0xE7B1, .frame_length = 0xD2C2, .v_blank = 0xFBD3,
                          .t = {0xF4E4, 0xF5E5, 0xF6E6, 0xF7E7, 0xF8E8}};
  using Rows = std::vector<std::pair<uint16_t, uint16_t>>;
  const auto rows = [](const BridgeTimingRows& r) {
    Rows out;
    for (size_t i = 0; i < r.size(); i += 2) out.emplace_back(r[i], r[i + 1]);
    return out;
  };
  // Thirteen words give 26 rows; the 27th is 0x2710, whose 0x73 comes from no field of the timing.
  const Rows whole = {{0x2741, 0xA0}, {0x2742, 0xF1}, {0x2743, 0xB1}, {0x2744, 0xE7}, {0x2745, 0xC2},
                      {0x2746, 0xD2}, {0x2747, 0xD3}, {0x2748, 0xFB}, {0x2749, 0xE4}, {0x274A, 0xF4},
                      {0x2710, 0x73}, {0x2711, 0xE5}, {0x2712, 0xF5}, {0x2713, 0xE6}, {0x2714, 0xF6},
                      {0x2715, 0xE7}, {0x2716, 0xF7}, {0x2717, 0xE8}, {0x2718, 0xF8}, {0x2720, 0xCD},
                      {0x2721, 0xAB}, {0x2722, 0xDC}, {0x2723, 0xFE}, {0x2724, 0x34}, {0x2725, 0x12},
                      {0x2726, 0x0E}, {0x2727, 0x0F}};
  EXPECT_EQ(rows(BridgeTimingRowsOf(t, false)), whole);
  Rows masked = whole;
  for (auto& [reg, value] : masked) {
    // Line length 0xF1A0 keeps its low byte 0xA0, while its high byte 0xF1 becomes 0x01.
    if (reg == 0x2742 || reg == 0x2746 || reg == 0x274A || reg == 0x2712 || reg == 0x2714) value &= 0x0F;
    // Horizontal blanking 0xE7B1 has its high byte 0xE7 cut to 0x03.
    if (reg == 0x2744 || reg == 0x2748) value &= 0x03;
  }
  EXPECT_EQ(rows(BridgeTimingRowsOf(t, true)), masked);
}

struct BridgeWriteTest : CUsbSimTest {
  camsim::SimCamera& Plug() {
    profile = *camsim::FindProfile("SIM2630");
    return sim.Plug(profile);
  }
  // Gives {register, value} for the bridge requests traced since `mark`; other traffic is dropped.
  static std::vector<std::pair<uint32_t, uint32_t>> BridgeWrites(camsim::SimCamera& cam, size_t mark) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const Op& op : cam.trace().Since(mark)) {
      if (op.kind == OpKind::kVendorRequest && op.request == kBridgeRequest) out.emplace_back(op.wire_index, op.wire_value);
    }
    return out;
  }
  camsim::Profile profile;
};

TEST_F(BridgeWriteTest, WritesEveryPairInOrderAndSleepsOnTheSleepPair) {
  camsim::SimCamera& cam = Plug();
  // Starts as a failure, so the assertion below passes only if opening sets S_OK.
  HRESULT hr = E_FAIL;
  auto usb = OpenC2630(cam, hr);
  ASSERT_EQ(hr, S_OK);
  // Marked after opening, so the opening's own bridge writes stay out of the comparison.
  const size_t mark = cam.trace().Mark();
  // The sleep pair stands between two writes to show that the walk goes on after it.
  const uint16_t pairs[] = {0x2708, 0xF1, 0xFFFF, 30, 0x2724, 0x80};
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(WriteBridge(*usb, pairs), S_OK);
  // Only a lower bound, since the writes and the scheduler may add time to the 30 ms.
  EXPECT_GE(win::SteadyMs() - start, 30u);
  // 0xFFFF must not appear: the sleep pair is never sent to the chip.
  EXPECT_EQ(BridgeWrites(cam, mark), (std::vector<std::pair<uint32_t, uint32_t>>{{0x2708, 0xF1}, {0x2724, 0x80}}));
  EXPECT_EQ(cam.trace().CountSince(mark, OpKind::kUnknown), 0u);
}

TEST_F(BridgeWriteTest, TheFirstFailedWriteEndsTheWalkAndIsAnswered) {
  camsim::SimCamera& cam = Plug();
  HRESULT hr = E_FAIL;
  auto usb = OpenC2630(cam, hr);
  ASSERT_EQ(hr, S_OK);
  const BridgeProgramme p = BridgeProgrammeOf(kBridge0577);
  const size_t mark = cam.trace().Mark();
  // Ten requests pass and the eleventh stalls.
  cam.SetFaults({.stall_next = 1, .stall_after = 10});
  EXPECT_TRUE(FAILED(WriteBridge(*usb, p)));
  const auto written = BridgeWrites(cam, mark);
  // Must stop the test when short, because written[9] is read below. The upper limit shows that
  // the rest of the 70 pairs were not sent.
  ASSERT_GE(written.size(), 10u);
  ASSERT_LE(written.size(), 11u);  // the stalled request may be on the trace too
  EXPECT_EQ(written[9], (std::pair<uint32_t, uint32_t>{RegisterOf(p, 10), ValueOf(p, 10)}));
}

}  // namespace
}  // namespace ostrel::models::cmos_a
