// The 1920 x 1200 FPGA-timed bodies as register lists against the camera's numbers:
// exposure (t - 14 us at 50 MHz, the 10-line margin, exposures at or below the offset,
// precise 0 and line length 0), the ring with its line blocks, the line length by link
// and depth, and the depth switch.
#include "models/common/cud17_bodies.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/sensor/sensor_test_support.h"
#include "models/common/chip_230b_test_support.h"

namespace ostrel::models::uncooled_d {
namespace {

using ostrel::testing::FakePort;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using Writes = std::vector<std::pair<uint16_t, uint32_t>>;

// The cases leave io_clock at its default of 50 MHz, so a microsecond is 50 ticks and the 14 us
// offset is the 700 expected at 0xEC26.
TEST(Cud17Exposure, ElevenPairsCountedBackFromTheFrame) {
  struct Case {
    const char* what;
    Exposure17Inputs in;
    uint32_t shs, vmax, clocks, frame_ticks;
  };
  const Case cases[] = {
      {"10 ms at 30 fps, L 242", {10000, 242, 300, 1254}, 4824, 6887, 499300, 303468},
      {"at the offset: no ticks, one line", {14, 242, 300, 1254}, 6886, 6887, 0, 303468},
      {"below the offset: not t - 14 wrapped", {3, 242, 300, 1254}, 6886, 6887, 0, 303468},
      {"precise 0: the shortest frame", {1000, 242, 0, 1254}, 1050, 1254, 49300, 303468},
      {"line length 0: one line, no division", {1000, 0, 300, 1254}, 1253, 1254, 49300, 0},
      {"longer than the frame: lines + 10, shutter 10", {100000, 1302, 100, 1254}, 10, 3850, 4999300, 1632708},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uncooled_c::Exposure14E5 e = ExposureOf17(c.in);
    // The tick counts are split into high and low words: 499300 is 0x79E64, so 0xEC05 takes 7 and
    // 0xEC06 takes 0x9E64.
    EXPECT_EQ(PairsOf(ExposureList17(e, c.in.io_clock)),
              (Pairs{{0x1002, 0x0C01},
                      {0x1002, 0x9A00 | (c.shs & 0xFF)},
                      {0x1002, 0x9B00 | ((c.shs >> 8) & 0x0F)},
                      {0x4000, c.vmax >> 16},
                      {0x5000, c.vmax & 0xFFFF},
                      {0x1002, 0x0C00},
                      {0xEC05, c.clocks >> 16},
                      {0xEC06, c.clocks & 0xFFFF},
                      {0xEC26, 700},
                      {0xEC24, c.frame_ticks >> 16},
                      {0xEC25, c.frame_ticks & 0xFFFF}}));
  }
}

// The packing word holds the whole 1024-byte blocks of a line in its low digit and the remaining
// bytes from bit 4 up: 1920 bytes are one block and 896 (0x380), giving 0x3801. The row count is
// the height times the blocks a line starts: 1200 x 2 = 2400, or 1200 x 4 = 4800 for the 3840
// bytes of a deep line.
TEST(Cud17DdrFrames, RingAlwaysWrittenThenTheLineBlocks) {
  struct Case {
    const char* what;
    uint16_t w, h;
    bool deep, realtime;
    uint16_t depth;
    Writes writes;
  };
  // 1024 x 600 at 8 bits: slot 618,496 bytes (0x97000), 826 slots, ring 510,877,696 (0x1E736000);
  // one whole block a line and no rest.
  const Case cases[] = {
      {"1920 x 1200, 8 bits",
       1920, 1200, false, false, 220,
       {{0xB600, 220}, {0xB800, 0x3800}, {0xBA00, 0x23}, {0xBC00, 0x2000}, {0xBE00, 0x1E44},
        {0x5C00, 0x3801}, {0x5E00, 2400}}},
      {"1920 x 1200, deep",
       1920, 1200, true, false, 110,
       {{0xB600, 110}, {0xB800, 0x6000}, {0xBA00, 0x46}, {0xBC00, 0x4000}, {0xBE00, 0x1E3D},
        {0x5C00, 0x3003}, {0x5E00, 4800}}},
      {"whole blocks only: no started block",
       1024, 600, false, true, 826,
       {{0xB600, 0}, {0xB800, 0x7000}, {0xBA00, 0x9}, {0xBC00, 0x6000}, {0xBE00, 0x1E73},
        {0x5C00, 0x0001}, {0x5E00, 600}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePort port;
    uint16_t depth = 0;
    EXPECT_EQ(ConfigDdrFrames(port, c.w, c.h, c.deep, c.realtime, depth), S_OK);
    // The real-time case still answers 826 slots here although the count written to 0xB600 is 0.
    EXPECT_EQ(depth, c.depth);
    EXPECT_EQ(port.Writes(), c.writes);
  }
  // The ring's refusal is not reported; the last block write's is.
  for (const auto& [fail_at, hr] : {std::pair{0, S_OK}, std::pair{2, E_GEN_FAILURE}}) {
    // fail_at counts requests from 0, and the five ring pairs are one request, so 0 refuses the
    // ring and 2 the second packing write.
    FakePort port;
    port.fail_at = fail_at;
    uint16_t depth = 0;
    EXPECT_EQ(ConfigDdrFrames(port, 1920, 1200, false, false, depth), hr) << fail_at;
  }
}

TEST(Cud17Bandwidth, LineLengthByLinkDepthAndPercent) {
  struct Case {
    bool usb3, deep;
    uint8_t percent;
    uint32_t base, line_length;
  };
  // 242 x 100 / 70 is 345 after truncation and goes up to the even 346, while 2852 x 100 / 33 =
  // 8642 is even already. At 3 % the USB 2 length would be 95066, so it stops at 0xFFFE, the
  // largest even 16-bit value.
  const Case cases[] = {
      {true, false, 100, 242, 242},   {true, true, 50, 484, 968},       {true, false, 70, 242, 346},  // odd raised
      {false, false, 33, 2852, 8642}, {false, true, 1, 5704, 0xFFFE},  {false, false, 3, 2852, 0xFFFE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.usb3 << c.deep << int(c.percent));
    const Bandwidth17 b = BandwidthOf17(1200, c.usb3, c.deep, c.percent);
    EXPECT_EQ(b.vmax_min, 1254u);
    EXPECT_EQ(b.base, c.base);
    EXPECT_EQ(b.line_length, c.line_length);
  }
  EXPECT_EQ(BandwidthOf17(600, true, false, 100).vmax_min, 654u);
}

// A sensor row appears as 0x1000 plus the page, then the register in the high byte and the value
// in the low one: page 4, register 0x58, value 0x10 is {0x1004, 0x5810}. Entries 2 to 14 are the
// thirteen depth rows, and entry 14 is the one DepthRows17 adds itself.
TEST(Cud17Depth, SixteenPairsInStandbyBetweenTheStreamHold) {
  for (const bool deep : {false, true}) {
    SCOPED_TRACE(deep);
    const Pairs l = PairsOf(DepthSwitchList17(deep));
    ASSERT_EQ(l.size(), 16u);
    EXPECT_EQ(l.front(), (std::array<uint32_t, 2>{0x1002, 0x0001}));
    EXPECT_EQ(l[1], (std::array<uint32_t, 2>{0x0200, deep ? 1u : 0u}));
    EXPECT_EQ(l[2], (std::array<uint32_t, 2>{0x1002, deep ? 0x1401u : 0x1400u}));
    EXPECT_EQ(l[13], (std::array<uint32_t, 2>{0x1005, deep ? 0x750Fu : 0x750Bu}));
    EXPECT_EQ(l[14], (std::array<uint32_t, 2>{0x1004, deep ? 0x5810u : 0x5804u}));
    EXPECT_EQ(l.back(), (std::array<uint32_t, 2>{0x1002, 0x0000}));

    FakePort port;
    int bandwidth_calls = 0;
    // The callback writes a register of its own, so the port's log shows where it ran: after the
    // depth rows and before the release.
    SwitchDepth17(port, deep, [&] {
      ++bandwidth_calls;
      (void)port.WriteRegister(0x8000, 242);
    });
    EXPECT_EQ(bandwidth_calls, 1);
    Writes expected{{0xB200, 1}};
    for (const auto& [reg, value] : l) expected.emplace_back(uint16_t(reg), value);
    expected.insert(expected.end(), {{0x8000, 242}, {0xB200, 0}});
    EXPECT_EQ(port.Writes(), expected);
    // The reset is not among the logged writes, so it is counted separately; one bulk request
    // shows that the sixteen pairs went out together.
    EXPECT_EQ(port.Count("reset"), 1u);
    EXPECT_EQ(port.Count("bulk"), 1u);
  }
  // A refused hold still lets the rest run and releases the stream.
  FakePort port;
  port.fail_at = 0;
  // The empty callback also covers the check in SwitchDepth17, since calling an empty
  // std::function throws.
  SwitchDepth17(port, true, {});
  EXPECT_EQ(port.Writes().back(), (std::pair<uint16_t, uint32_t>{0xB200, 0}));
}

}  // namespace
}  // namespace ostrel::models::uncooled_d
