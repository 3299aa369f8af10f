// The I/O-line camera on the 0x174A sensor (Ua08): its arithmetic against the camera's
// numbers (the exposure's ticks and lines on both sides of the fixed frame, below the
// 14 us offset, at line length 0 and past 32 bits; the line length by level, link and
// depth; gain; window; trigger and set-up words).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/uncooled_a/chip_230b_test_support.h"
#include "models/uncooled_a/ua08.h"

namespace ostrel::models::uncooled_a {
namespace {

using testing::Pairs;
using testing::PairsOf;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Ua08Arithmetic, ExposureTicksAndLinesAgainstTheFixedFrame) {
  const struct {
    const char* name;
    uint32_t t, l, h;
    TimingUa08 want;
  } cases[] = {
      {"14 us: no ticks, one line", 14, 484, 1200, {0, {1, 1254, 1253}}},
      {"below the offset: no ticks", 0, 484, 1200, {0, {1, 1254, 1253}}},
      {"10,000 us at L 484", 10000, 484, 1200, {499300, {1032, 1254, 222}}},
      {"1243 lines stay inside the 1254-line frame", 12042, 484, 1200, {601400, {1243, 1254, 11}}},
      {"from 1244 lines the frame is lines + 10", 12052, 484, 1200, {601900, {1244, 1254, 10}}},
      {"1245 lines", 12062, 484, 1200, {602400, {1245, 1255, 10}}},
      {"a smaller window shortens the frame", 10000, 484, 500, {499300, {1032, 1042, 10}}},
      {"line length 0 never divides", 10000, 0, 1200, {499300, {1, 1254, 1253}}},
      {"close to 32 bits of lines", 0xFFFFFFFFu, 50, 1200, {214748364050ull, {0xFFFFFFF1u, 0xFFFFFFFBu, 10}}},
      {"lines past 32 bits count as 0", 0xFFFFFFFFu, 1, 1200, {214748364050ull, {1, 1254, 1253}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureUa08(c.t, c.l, c.h), c.want);
  }
}

TEST(Ua08Arithmetic, ExposureListCarriesLinesInsideTheHoldAndTicksAfterIt) {
  EXPECT_EQ(PairsOf(ExposureListUa08(ExposureUa08(10000, 484, 1200), 484)),
            (Pairs{{0x1002, 0x0C01},
                   {0x1002, 0x9ADE},
                   {0x1002, 0x9B00},
                   {0x4000, 0},
                   {0x5000, 1254},
                   {0x1002, 0x0C00},
                   {0xEC05, 0x0007},
                   {0xEC06, 0x9E64},
                   {0xEC26, 700},
                   {0xEC24, 0x0009},
                   {0xEC25, 0x42D8}}));
  // A minute and more: the 32-bit tick pair saturates instead of wrapping to a short
  // exposure; the frame length keeps 32 bits.
  const Pairs longest = PairsOf(ExposureListUa08(ExposureUa08(0xFFFFFFFFu, 50, 1200), 50));
  ASSERT_EQ(longest.size(), 11u);
  EXPECT_EQ(longest[3], (std::array<uint32_t, 2>{0x4000, 0xFFFF}));
  EXPECT_EQ(longest[4], (std::array<uint32_t, 2>{0x5000, 0xFFFB}));
  EXPECT_EQ(longest[6], (std::array<uint32_t, 2>{0xEC05, 0xFFFF}));
  EXPECT_EQ(longest[7], (std::array<uint32_t, 2>{0xEC06, 0xFFFF}));
  // 86 s is past 32 bits of ticks (2^32 / 50 us): saturated as well.
  const Pairs past = PairsOf(ExposureListUa08(ExposureUa08(86000000, 660, 1200), 660));
  EXPECT_EQ(past[6][1] << 16 | past[7][1], 0xFFFFFFFFu);
  // The start line's high bits keep four bits.
  const Pairs start = PairsOf(ExposureListUa08({0, {1, 0x2000, 0x1FFF}}, 484));
  EXPECT_EQ(start[1], (std::array<uint32_t, 2>{0x1002, 0x9AFF}));
  EXPECT_EQ(start[2], (std::array<uint32_t, 2>{0x1002, 0x9B0F}));
}

TEST(Ua08Arithmetic, LineLengthByLevelLinkAndDepth) {
  const struct {
    uint16_t level;
    bool usb3, deep;
    uint32_t want;
  } cases[] = {{0, true, false, 484},  {0, true, true, 968},   {0, false, false, 5704}, {0, false, true, 11408},
               {1, true, false, 322},  {1, true, true, 644},   {1, false, true, 7588},  {2, true, true, 484},
               {2, false, false, 2852}, {3, true, false, 660}, {3, false, true, 660},   {0xFFFF, true, true, 660}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " other")
                                      << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLengthUa08(c.level, c.usb3, c.deep), c.want);
  }
}

TEST(Ua08Arithmetic, GainCodeInsideTheSensorsHold) {
  const struct {
    uint32_t gain;
    Pairs want;
  } cases[] = {
      {100, {{0x1002, 0x0C01}, {0x1004, 0x0400}, {0x1004, 0x0500}, {0x1002, 0x0C00}}},
      {200, {{0x1002, 0x0C01}, {0x1004, 0x043C}, {0x1004, 0x0500}, {0x1002, 0x0C00}}},
      {4800, {{0x1002, 0x0C01}, {0x1004, 0x0450}, {0x1004, 0x0501}, {0x1002, 0x0C00}}},
      {0, {{0x1002, 0x0C01}, {0x1004, 0x0400}, {0x1004, 0x0500}, {0x1002, 0x0C00}}},  // the gain floor
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(GainListUa08(c.gain)), c.want);
  }
}

TEST(Ua08Arithmetic, WindowWordsAndCrop) {
  EXPECT_EQ(PairsOf(SensorWindowList15(1920, 1200, 0, 0)),
            (Pairs{{0x1003, 0x0003}, {0x1003, 0x0100}, {0x1003, 0x0200}, {0x1003, 0x0300}, {0x1003, 0x0400},
                   {0x1003, 0x0590}, {0x1003, 0x0607}, {0x1003, 0x07B8}, {0x1003, 0x0804}, {0xA200, 480},
                   {0xA400, 1200}, {0xA600, 2}, {0xA800, 10}}));
  // 1000 x 500 at 904 from the right edge and 4 from the top.
  EXPECT_EQ(PairsOf(SensorWindowList15(1000, 500, 904, 4)),
            (Pairs{{0x1003, 0x0003}, {0x1003, 0x0188}, {0x1003, 0x0203}, {0x1003, 0x0304}, {0x1003, 0x0400},
                   {0x1003, 0x05F8}, {0x1003, 0x0603}, {0x1003, 0x07FC}, {0x1003, 0x0801}, {0xA200, 250},
                   {0xA400, 500}, {0xA600, 2}, {0xA800, 10}}));
  // High bits masked: x and w keep 5, y and h 4.
  const Pairs masked = PairsOf(SensorWindowList15(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF));
  EXPECT_EQ(masked[2][1], 0x021Fu);
  EXPECT_EQ(masked[4][1], 0x040Fu);
  EXPECT_EQ(masked[6][1], 0x0600u);  // 0xFFFF + 16 = 0x1000F
  EXPECT_EQ(masked[8][1], 0x0800u);  // 0xFFFF + 8 = 0x10007
}

TEST(Ua08Arithmetic, TriggerAndSetUpWords) {
  EXPECT_EQ(PairsOf(TriggerModeList5(true)),
            (Pairs{{0x1002, 0x0001}, {0x1002, 0x0C01}, {0x1002, 0x1301}, {0x1002, 0x0C00}, {0x1002, 0x0000}}));
  EXPECT_EQ(PairsOf(TriggerModeList5(false))[2], (std::array<uint32_t, 2>{0x1002, 0x1300}));
  for (const bool deep : {false, true}) {
    SCOPED_TRACE(deep);
    const Pairs set_up = PairsOf(SetUpListUa08(deep));
    ASSERT_EQ(set_up.size(), 37u);
    for (size_t i = 0; i < 12; ++i) {
      const DepthPair& p = kDepthPairsUa08[i];
      EXPECT_EQ(set_up[i], (std::array<uint32_t, 2>{p.address, deep ? p.deep : p.shallow})) << i;
    }
    EXPECT_EQ(set_up[12], (std::array<uint32_t, 2>{0x1002, 0x0500}));
    EXPECT_EQ(set_up[36], (std::array<uint32_t, 2>{0x1008, 0x3110}));
    const Pairs depth = PairsOf(DepthSwitchListUa08(deep));
    ASSERT_EQ(depth.size(), 15u);
    EXPECT_EQ(depth[0], (std::array<uint32_t, 2>{0x1002, 0x0001}));
    EXPECT_EQ(depth[1], (std::array<uint32_t, 2>{0x0200, deep ? 1u : 0u}));
    EXPECT_EQ(depth[2], set_up[0]);
    EXPECT_EQ(depth[13], set_up[11]);
    EXPECT_EQ(depth[14], (std::array<uint32_t, 2>{0x1002, 0x0000}));
  }
  EXPECT_EQ(kDepthPairsUa08[0].deep, 0x1401);
  EXPECT_EQ(kDepthPairsUa08[11].shallow, 0x750B);
}

}  // namespace
}  // namespace ostrel::models::uncooled_a
