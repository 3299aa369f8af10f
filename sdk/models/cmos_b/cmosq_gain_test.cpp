#include "models/cmos_b/cmosq_gain.h"

#include <gtest/gtest.h>

#include "models/common/gain_to_code.h"

namespace ostrel::models::cmos_b {
namespace {

struct MapperCase {
  uint16_t (*mapper)(uint16_t);
  uint16_t percent;
  uint16_t code;
};

// Both sides of every segment end (scaled gain first, last and last + 1), and the unity
// code for 0 and for everything past the last segment.
TEST(CmosQGainMappers, SegmentEdges) {
  const MapperCase cases[] = {
      {GainCode44, 0, 0x2C}, {GainCode44, 2, 0x2C}, {GainCode44, 3, 0x1}, {GainCode44, 288, 0x7E},
      {GainCode44, 289, 0x7F}, {GainCode44, 291, 0xC0}, {GainCode44, 580, 0xFF}, {GainCode44, 582, 0x1C0},
      {GainCode44, 1163, 0x1FF}, {GainCode44, 1164, 0x2C}, {GainCode44, 65535, 0x2C},

      {GainCode40, 2, 0x28}, {GainCode40, 3, 0x1}, {GainCode40, 318, 0x7F}, {GainCode40, 320, 0xC0},
      {GainCode40, 639, 0xFF}, {GainCode40, 640, 0x1C0}, {GainCode40, 1279, 0x1FF}, {GainCode40, 1280, 0x28},
      {GainCode40, 65535, 0x28},

      {GainCode15, 6, 0xF}, {GainCode15, 7, 0x1}, {GainCode15, 420, 0x3F}, {GainCode15, 426, 0x3F},
      {GainCode15, 427, 0x60}, {GainCode15, 853, 0x7F}, {GainCode15, 854, 0xF}, {GainCode15, 65535, 0xF},

      // GainCode12's first segment starts at 8, not 1.
      {GainCode12, 66, 0xC}, {GainCode12, 67, 0x8}, {GainCode12, 525, 0x3F}, {GainCode12, 534, 0x60},
      {GainCode12, 999, 0x7B}, {GainCode12, 1000, 0xC}, {GainCode12, 65535, 0xC},

      {GainCode68, 0, 0x444}, {GainCode68, 1, 0x444}, {GainCode68, 2, 0x401}, {GainCode68, 187, 0x47F},
      {GainCode68, 189, 0x4C0}, {GainCode68, 376, 0x4FF}, {GainCode68, 377, 0x5C0}, {GainCode68, 752, 0x5FF},
      {GainCode68, 753, 0x444}, {GainCode68, 65535, 0x444},

      {GainCode48, 2, 0x2030}, {GainCode48, 3, 0x2001}, {GainCode48, 265, 0x207F}, {GainCode48, 267, 0x20C0},
      {GainCode48, 533, 0x20FF}, {GainCode48, 534, 0x21C0}, {GainCode48, 1066, 0x21FF}, {GainCode48, 1067, 0x23C0},
      {GainCode48, 2133, 0x23FF}, {GainCode48, 2134, 0x2030}, {GainCode48, 65535, 0x2030},

      // Stage 3 divides by 3; gains below 100 % already count as 100 %.
      {GainToMultiplierCode, 0, 0x1069}, {GainToMultiplierCode, 120, 0x107E}, {GainToMultiplierCode, 121, 0x203F},
      {GainToMultiplierCode, 241, 0x207E}, {GainToMultiplierCode, 242, 0x3054}, {GainToMultiplierCode, 362, 0x307E},
      {GainToMultiplierCode, 363, 0x405F}, {GainToMultiplierCode, 483, 0x407E}, {GainToMultiplierCode, 484, 0x7F},
      {GainToMultiplierCode, 65535, 0x7F},
  };
  for (const MapperCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "percent " << c.percent);
    EXPECT_EQ(c.mapper(c.percent), c.code);
  }
}

TEST(CmosQGainMappers, Step7Thresholds) {
  const std::pair<uint16_t, uint8_t> cases[] = {{0, 0},   {124, 0}, {125, 1}, {199, 1}, {200, 2},  {249, 2},
                                                {250, 3}, {399, 3}, {400, 4}, {499, 4}, {500, 5},  {799, 5},
                                                {800, 6}, {999, 6}, {1000, 7}, {65535, 7}};
  for (const auto& [percent, step] : cases) EXPECT_EQ(GainToStep7(percent), step) << percent;
}

// The rows' lists at 200 %: page select or hold brackets, per-colour or equal codes.
TEST(CmosQGainWrites, EveryRowsListAt200Percent) {
  struct RowCase {
    uint8_t row;
    uint16_t green, blue, red;
  };
  const RowCase cases[] = {
      {1, 0x58, 0x7C, 0x79},       {2, 0x50, 0x61, 0x6E},       {3, 0x11E, 0x11E, 0x11E},
      {4, 0x11E, 0x11E, 0x11E},    {5, 0x11E, 0x11E, 0x11E},    {6, 0x11E, 0x11E, 0x11E},
      {7, 0x118, 0x118, 0x118},    {8, 0x118, 0x121, 0x122},    {9, 0x118, 0x121, 0x122},
      {10, 0x4C4, 0x4D5, 0x4DB},   {11, 0x10E9, 0x10F8, 0x11D2}, {12, 0x2060, 0x2071, 0x20C8},
      {13, 0x10E9, 0x10F8, 0x11D2}, {14, 0x10E9, 0x10F8, 0x11D2}, {15, 0x2069, 0x306A, 0x306D},
      {16, 0x10E9, 0x10F8, 0x11D2}, {18, 0x118, 0x121, 0x122},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << int(c.row));
    const CmosWrites got = CmosQGainWrites({.row = c.row}, 200);
    CmosWrites want;
    if (c.row <= 2) {
      want = {Reg(0xF0, 0), Reg(0x2B, c.green), Reg(0x2C, c.blue), Reg(0x2D, c.red), Reg(0x2E, c.green)};
    } else if (c.row <= 9 || c.row == 18) {
      want = {Reg(0x2B, c.green), Reg(0x2C, c.blue), Reg(0x2D, c.red), Reg(0x2E, c.green)};
    } else {
      want = {Reg(0x0104, 0x0100), Reg(0x3056, c.green), Reg(0x3058, c.blue), Reg(0x305A, c.red),
              Reg(0x305C, c.green), Reg(0x0104, 0x0000)};
    }
    EXPECT_EQ(got, want);
  }
  EXPECT_TRUE(CmosQGainWrites({.row = 17}, 200).empty());
  EXPECT_TRUE(CmosQGainWrites({.row = 19}, 200).empty());
}

// Gains below 100 % count as 100 %: 0 % used to reach the mappers as 0 and write the
// unity code on all four colours, losing the white balance of blue and red.
TEST(CmosQGainWrites, GainsBelowUnityWriteTheUnityList) {
  for (uint8_t row = 1; row <= kCmosQRows; ++row) {
    SCOPED_TRACE(::testing::Message() << "row " << int(row));
    const CmosWrites unity = CmosQGainWrites({.row = row}, 100);
    for (const uint16_t p : {0, 1, 99}) EXPECT_EQ(CmosQGainWrites({.row = row}, p), unity) << p;
  }
  const CmosWrites q10 = CmosQGainWrites({.row = 10}, 0);
  ASSERT_EQ(q10.size(), 6u);
  EXPECT_EQ(q10[1].value, 0x444);
  EXPECT_EQ(q10[2].value, 0x455);
  EXPECT_EQ(q10[3].value, 0x45B);
}

// Past every segment, red and blue included, all four take the unity code; a colour
// product past 16 bits stays past them instead of wrapping back into range (48,600 % x
// 1.35 would wrap to 74 and give 0x432).
TEST(CmosQGainWrites, GainsPastTheSegmentsWriteTheUnityCode) {
  struct Case {
    uint8_t row;
    uint16_t percent;
    uint16_t code;
  };
  for (const Case& c : {Case{10, 2000, 0x444}, Case{10, 48600, 0x444}, Case{11, 2000, 0x0069},
                        Case{12, 65535, 0x2030}, Case{15, 65535, 0x007F}}) {
    SCOPED_TRACE(::testing::Message() << "row " << int(c.row) << " at " << c.percent);
    const CmosWrites got = CmosQGainWrites({.row = c.row}, c.percent);
    ASSERT_EQ(got.size(), 6u);
    for (size_t i = 1; i <= 4; ++i) EXPECT_EQ(got[i].value, c.code);
  }
  // The family's GainToCode is the one the rows use: 100 % is 0x1069 on the greens.
  EXPECT_EQ(cmos_a::GainToCode(100), 0x1069);
  EXPECT_EQ(CmosQGainWrites({.row = 11}, 100)[1].value, 0x1069);
}

// CmosQ17 changes only the step bits of what it read, and both writes end the list.
TEST(CmosQGainWrites, Q17StepBitsOverTheReadValues) {
  struct Case {
    uint16_t percent;
    uint16_t read30b0, read3ee4;
    uint16_t want30b0, want3ee4;
  };
  const Case cases[] = {
      {100, 0xFFFF, 0xFFFF, 0xFFCF, 0xFEFF},  // step 0 clears both fields
      {400, 0xFFFF, 0xFFFF, 0xFFEF, 0xFEFF},  // step 4: coarse 2, no fine bit
      {500, 0x0000, 0x0000, 0x0020, 0x0100},  // step 5: coarse 2 and the fine bit
      {1000, 0x1234, 0x5678, 0x1234, 0x5778},  // step 7: coarse 3 and the fine bit
      {0, 0x0030, 0x0100, 0x0000, 0x0000},    // below unity: step 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(CmosQ17GainWrites(c.percent, c.read30b0, c.read3ee4),
              (CmosWrites{Reg(0x30B0, c.want30b0), Reg(0x3EE4, c.want3ee4)}));
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_b
