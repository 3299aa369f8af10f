// The interface chip's programme per sensor (only its three sensor registers differ) and
// its writes on a simulated camera: request 0x51 in table order, a sleep pair, and the
// first failed write ending the walk.
#include "models/cmos_a/bridge.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/usb/usb_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::Op;
using camsim::OpKind;
using camsim::Space;

// Pairs count from 1 because the programme is a flat run of register, value words: pair 1 is words
// 0 and 1, pair 32 is words 62 and 63. Pair 0 would wrap the unsigned index far out of range, so
// callers stay within 1 to kBridgePairs.
uint16_t ValueOf(const BridgeProgramme& p, size_t pair) { return p[2 * (pair - 1) + 1]; }
uint16_t RegisterOf(const BridgeProgramme& p, size_t pair) { return p[2 * (pair - 1)]; }

TEST(BridgeProgramme, SensorsDifferOnlyInTheirThreeRegisters) {
  const BridgeProgramme a = BridgeProgrammeOf(kBridge0577);
  const BridgeProgramme usb3 = BridgeProgrammeOf({0xA3, 0x00, 3});
  // The last field of a sensor's entry ends up at pair 61, so the 2 given here is expected back as
  // v61, just as the 3 of usb3 is.
  const BridgeProgramme later = BridgeProgrammeOf(BridgeLater(2));
  for (size_t pair = 1; pair <= kBridgePairs; ++pair) {
    SCOPED_TRACE(pair);
    EXPECT_EQ(RegisterOf(a, pair), RegisterOf(later, pair));
    // Pairs 32, 58 and 61 are left out here and pinned by value below. Their registers are still
    // compared above, so a sensor may change a value but never the layout.
    if (pair != 32 && pair != 58 && pair != 61) {
      EXPECT_EQ(ValueOf(a, pair), ValueOf(later, pair));
    }
  }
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
  // Only the first programme is read here. None of these pairs is 32, 58 or 61, so the loop above
  // has already shown that the later sensor's values are equal. Rows are found by position, not by
  // register, because 0x2660 and 0x276C are written more than once and the order of 1 then 0 makes
  // the pulse.
  for (const auto& [pair, row] : fixed) {
    SCOPED_TRACE(pair);
    EXPECT_EQ(RegisterOf(a, pair), row.first);
    EXPECT_EQ(ValueOf(a, pair), row.second);
  }
}

struct BridgeWriteTest : CUsbSimTest {
  camsim::SimCamera& Plug() {
    profile = *camsim::FindProfile("SIM2630");
    return sim.Plug(profile);
  }
  // Returns {register, value} in the order sent: a bridge write carries its register in the
  // request's index and its data in the request's value. Other vendor requests are dropped, so a
  // test sees the walk alone.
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
  HRESULT hr = E_FAIL;
  auto usb = OpenC2630(cam, hr);
  ASSERT_EQ(hr, S_OK);
  // The mark is taken after the open, which keeps the open's own traffic out of the comparison.
  const size_t mark = cam.trace().Mark();
  // The middle pair, 0xFFFF with 30, is a sleep of 30 ms and must not reach the camera, so three
  // pairs give two writes.
  const uint16_t pairs[] = {0x2708, 0xF1, 0xFFFF, 30, 0x2724, 0x80};
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(WriteBridge(*usb, pairs), S_OK);
  // Only a lower bound is checked, since a sleep may run longer on a busy machine.
  EXPECT_GE(win::SteadyMs() - start, 30u);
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
  // Ten requests go through and the next one stalls, so the failure falls in the middle of the
  // programme and a walk that carried on would leave more than 11 writes.
  cam.SetFaults({.stall_next = 1, .stall_after = 10});
  EXPECT_TRUE(FAILED(WriteBridge(*usb, p)));
  const auto written = BridgeWrites(cam, mark);
  ASSERT_GE(written.size(), 10u);
  ASSERT_LE(written.size(), 11u);  // the stalled request may be on the trace too
  // The list counts from 0 and the pairs from 1, so entry 9 is pair 10, the last one sent before
  // the stall. This also relies on there being no sleep pair among the first ten, as that would
  // shift the positions.
  EXPECT_EQ(written[9], (std::pair<uint32_t, uint32_t>{RegisterOf(p, 10), ValueOf(p, 10)}));
}

}  // namespace
}  // namespace ostrel::models::cmos_a
