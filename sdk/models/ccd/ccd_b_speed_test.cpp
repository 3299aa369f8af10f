// The CSonyCcd cameras' speed: the line padding by level, record and depth, the line
// list with its head and edge entries, and the line length it leaves, row by row.
#include "models/ccd/ccd_b_speed.h"

#include <gtest/gtest.h>

#include "models/ccd/ccd_b_start.h"
#include "models/ccd/ccd_writes_shown.h"

namespace ostrel::models::ccd {
namespace {

// The state a start leaves at `index`: the window table's values.
CcdBState CcdBStartedAt(uint8_t row, uint8_t index, bool usb3 = false, bool deep = false) {
  return CcdBResolutionWrites(
             CcdBState{.row = row, .index = index, .usb3 = usb3, .high_depth = deep})
      .next;
}

// Table 7: USB 3 / deep / 8-bit by level, the "Other" column above speed 2.
TEST(CcdBSpeed, PaddingByLevelRecordAndDepth) {
  struct Case {
    uint8_t row;
    uint16_t speed;
    bool usb3;
    bool deep;
    uint32_t padding;
  };
  const Case cases[] = {
      {22, 0, true, false, 30},    {22, 1, true, false, 800},   {23, 0, true, false, 30},
      {23, 1, true, false, 800},   {1, 0, true, false, 800},    {1, 1, true, false, 0},
      {2, 0, true, false, 800},    {2, 1, true, false, 30},     {17, 0, false, true, 5000},
      {17, 0, false, false, 1400}, {19, 1, false, true, 3990},  {22, 2, false, true, 0},
      {15, 2, false, true, 3060},  {15, 9, false, false, 1020}, {15, 3, true, false, 0},
      {16, 2, false, true, 0},     {20, 1, false, false, 1020}, {12, 0, false, false, 900},
      {18, 1, false, true, 900},   {18, 1, false, false, 0},    {8, 1, true, false, 701},
      {13, 1, true, false, 700},   {9, 2, false, true, 2600},   {14, 2, false, false, 1150},
      {8, 3, false, true, 0},      {4, 0, false, true, 6000},   {4, 2, false, true, 1800},
      {4, 2, false, false, 0},     {5, 1, false, false, 30},    {10, 0, false, true, 5500},
      {6, 1, false, true, 4800},   {11, 1, false, false, 0},    {7, 0, false, false, 400},
      {3, 0, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "CcdB" << int(c.row) << " speed " << c.speed << " USB 3 "
                                    << c.usb3 << " deep " << c.deep);
    const CcdBState state{.row = c.row, .usb3 = c.usb3, .high_depth = c.deep};
    EXPECT_EQ(CcdBLinePadding(state, c.speed), c.padding);
  }
}

// CcdB01 at index 0, 8-bit, speed 0 (p = 1400): the head's four single writes with
// failures ignored, then the list of 14 checked entries with the edge arithmetic.
TEST(CcdBSpeed, FirstFormListInFull) {
  const CcdBState state = CcdBStartedAt(1, 0);
  const CcdBSpeed got = CcdBSpeedWrites(state, 0);
  const uint32_t p = 1400, line = 3184 + p;
  const CcdWrites expected = {
      Reg32(0x1800, p + 436, false),
      Reg32(0x1900, p + 3184, false),
      Reg32(0x2100, 61, false),
      Reg32(0x2200, 2261, false),
      Reg32(0x1000, p + 436),
      Reg32(0x2000, line),
      Reg32(0x04C1, line),
      Reg32(0x04C2, line),
      Reg32(0x04E9, line),
      Reg32(0x04EA, line),
      Reg32(0x0562, line),
      Reg32(0x003A, p * 8192 + 0x2EE000),
      Reg32(0x04D7, p * 8192 + 0x2EE000),
      Reg32(0x04D8, p + 0x1A02177),
      Reg32(0x04FF, p * 8192 + 0x2EE000),
      Reg32(0x0500, p + 0x1A02177),
      Reg32(0x04E2, p * 8193 + 0x32C17B),
      Reg32(0x050A, p * 8193 + 0x32C17B),
  };
  EXPECT_EQ(ShownWrites(got.writes), ShownWrites(expected));
  EXPECT_EQ(got.line, line);
}

// Table 8's list sizes row by row: forms one and two send four single writes before
// their list, forms three to six carry the head inside it (checked).
TEST(CcdBSpeed, ListSizesAndHeadByRow) {
  struct Case {
    uint8_t row;
    size_t singles;
    size_t list;
  };
  const Case cases[] = {
      {1, 4, 14},  {2, 4, 14},  {4, 0, 18},  {5, 0, 18},  {6, 0, 18},  {7, 0, 18},
      {8, 0, 20},  {9, 0, 20},  {10, 0, 18}, {11, 0, 18}, {12, 0, 18}, {13, 0, 20},
      {14, 0, 20}, {15, 4, 16}, {16, 4, 16}, {17, 4, 14}, {18, 0, 18}, {19, 4, 14},
      {20, 4, 16}, {21, 4, 16}, {22, 4, 14}, {23, 4, 14}, {3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "CcdB" << int(c.row));
    const CcdBSpeed got = CcdBSpeedWrites(CcdBStartedAt(c.row, 0), 1);
    ASSERT_EQ(got.writes.size(), c.singles + c.list);
    for (size_t i = 0; i < got.writes.size(); ++i)
      EXPECT_EQ(got.writes[i].checked, i >= c.singles) << i;
    if (c.row == 3) continue;
    const uint16_t head[] = {0x1800, 0x1900, 0x2100, 0x2200, 0x1000, 0x2000};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(got.writes[i].reg, head[i]) << i;
  }
}

// The head's lines by index: the first form takes index 1's beyond index 1 (even where
// the start wrote no tables), the second writes no head beyond index 2, the others one
// set for every index; CcdB20/B21's head runs one clock past their window.
TEST(CcdBSpeed, HeadLinesByIndex) {
  struct Case {
    uint8_t row;
    uint8_t index;
    uint16_t speed;
    std::array<uint32_t, 4> head;  // 0x1800, 0x1900, 0x2100, 0x2200; all 0: none
  };
  const Case cases[] = {
      {1, 2, 2, {436, 3184, 119, 1211}},  {22, 1, 2, {436, 3184, 119, 1211}},
      {2, 2, 2, {436, 3184, 140, 1301}},  {23, 5, 2, {436, 3184, 140, 1301}},
      {15, 1, 2, {397, 2366, 105, 1327}}, {16, 1, 3, {397, 2366, 85, 1307}},
      {16, 2, 3, {397, 2366, 154, 1267}}, {20, 0, 2, {398, 2367, 24, 1601}},
      {21, 1, 2, {398, 2367, 85, 1387}},  {20, 3, 2, {}},
      {12, 4, 2, {430, 1790, 30, 1055}},  {8, 2, 3, {454, 1830, 140, 1200}},
      {4, 0, 3, {453, 1829, 140, 1181}},  {10, 1, 2, {484, 3872, 56, 3139}},
      {11, 3, 2, {452, 4702, 76, 3144}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "CcdB" << int(c.row) << " index " << int(c.index));
    // The deep record pads by 3060 at speed 1 on CcdB15: its head moves with the padding.
    const CcdBState state{.row = c.row, .index = c.index, .high_depth = true, .base_line = 100};
    const uint32_t p = CcdBLinePadding(state, c.speed);
    const CcdBSpeed got = CcdBSpeedWrites(state, c.speed);
    if (c.head == std::array<uint32_t, 4>{}) {
      ASSERT_FALSE(got.writes.empty());
      EXPECT_EQ(got.writes.front().reg, 0x1000);
      EXPECT_EQ(got.writes.size(), 16u);
      continue;
    }
    ASSERT_GE(got.writes.size(), 4u);
    const CcdBForm form = CcdBStartRowOf(c.row).form;
    const bool checked = form != CcdBForm::kOne && form != CcdBForm::kTwo;
    EXPECT_EQ(
        ShownWrites(CcdWrites(got.writes.begin(), got.writes.begin() + 4)),
        ShownWrites({Reg32(0x1800, p + c.head[0], checked), Reg32(0x1900, p + c.head[1], checked),
                     Reg32(0x2100, c.head[2], checked), Reg32(0x2200, c.head[3], checked)}));
    EXPECT_EQ(got.line, 100 + p);
  }
}

// The edge kinds move the upper 13-bit position (K1), the lower one (K2) or both (K3);
// the line length is the window's base line plus the padding, and a first-form row
// whose start at index 2 kept the state of index 1 pads that state.
TEST(CcdBSpeed, EdgeKindsAndLineLength) {
  const CcdBState state = CcdBStartedAt(8, 0, true);  // p = 701 at speed 1
  const CcdBSpeed got = CcdBSpeedWrites(state, 1);
  ASSERT_EQ(got.writes.size(), 20u);
  const CcdWrites edges(got.writes.end() - 9, got.writes.end());
  const uint32_t p = 701;
  EXPECT_EQ(
      ShownWrites(edges),
      ShownWrites({Reg32(0x04D7, 0x31A029 + (p << 13)), Reg32(0x04D8, 0x1A02164 + p),
                   Reg32(0x04FF, 0x31A029 + (p << 13)), Reg32(0x0500, 0x1A02164 + p),
                   Reg32(0x054F, 0x31A029 + (p << 13)), Reg32(0x0550, 0x1A02164 + p),
                   Reg32(0x050A, 0x356190 + (p << 13) + p), Reg32(0x04E2, 0x356190 + (p << 13) + p),
                   Reg32(0x04F5, 0x1A12000 + (p << 13))}));
  EXPECT_EQ(got.line, 1830u + p);

  CcdBState kept = CcdBStartedAt(2, 1);
  kept.index = 2;
  EXPECT_FALSE(CcdBResolutionWrites(kept).has_tables);
  const CcdBSpeed at2 = CcdBSpeedWrites(kept, 0);
  EXPECT_EQ(at2.line, 3184u + 1450);
  EXPECT_EQ(at2.writes[4], Reg32(0x1000, 436 + 1450));

  const CcdBState b03{.row = 3, .line = 1234, .base_line = 1000};
  EXPECT_TRUE(CcdBSpeedWrites(b03, 0).writes.empty());
  EXPECT_EQ(CcdBSpeedWrites(b03, 0).line, 1234u);
}

}  // namespace
}  // namespace ostrel::models::ccd
