#include "models/common/ccd_afe_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "models/common/ccd_sim_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using models::ccd::Afe;
using models::ccd::AfePacked;
using models::ccd::CcdTarget;
using models::ccd::CcdWrite;
using models::ccd::CcdWrites;
using models::ccd::Pause;

// The values written to front-end register `reg`, in order.
std::vector<uint32_t> ValuesWrittenTo(const CcdWrites& writes, uint16_t reg) {
  std::vector<uint32_t> out;
  for (const CcdWrite& w : writes) {
    if (w.target != CcdTarget::kPause && w.reg == reg) out.push_back(w.value);
  }
  return out;
}

const std::vector<AfeEntry> kPackedHead3 = {{0x10, 1},  AfeSleep(16),      {0x90, 3},
                                            {0x91, 3},  {0x400, 0x58A14E}, {0x401, 0},
                                            {0x402, 0}, {0x403, 0},        {0x404, 0x58A14E}};
const std::vector<AfeEntry> kPackedHead5 = {{0x10, 1},  AfeSleep(16),      {0x90, 5},
                                            {0x91, 5},  {0x400, 0x58A14E}, {0x401, 0},
                                            {0x402, 0}, {0x403, 0},        {0x404, 0x58A14E}};
const std::vector<AfeEntry> kPackedLast = {{0x15, 1}, AfeSleep(48), {0x20, 1},
                                           {0x11, 1}, {0x13, 1},    {0x14, 1}};
const std::vector<AfeEntry> kPlainHead = {{0x7F, 0},        {0x10, 1},        AfeSleep(48),
                                          {0x00, 4},        {0x7F, 1},        {0x00, 0xC7C003},
                                          {0x01, 0x21B0A4}, {0x02, 0x13A000}, {0x03, 0x2B1},
                                          {0x04, 0x1D00EF}, {0x05, 0x185000}, {0x06, 0x266}};
const std::vector<AfeEntry> kPlainLast = {{0x20, 1},    {0x11, 1}, {0x13, 1},
                                          AfeSleep(48), {0x13, 0}, {0x15, 1}};

struct TableCase {
  const char* name;
  std::span<const AfeEntry> table;
  size_t count;
  const std::vector<AfeEntry>& first;
  const std::vector<AfeEntry>& last;
  std::map<size_t, uint32_t> pauses;  // entry -> ms, every pause of the table
  size_t speed_entry;
  std::optional<size_t> entry_37;    // packed tables: the speed-chosen 0x37
  std::map<size_t, AfeEntry> fixed;  // markers with their table values, and other given rows
};

const TableCase kTableCases[] = {
    {"exposure packed",
     kCcdAfeExposurePackedTable,
     247,
     kPackedHead3,
     kPackedLast,
     {{1, 16}, {240, 30}, {242, 48}},
     229,
     236,
     {{216, {0xFF63, 0}}, {224, {0x04, 1}}, {225, {0xFF05, 0x0F}}}},
    {"exposure plain",
     kCcdAfeExposurePlainTable,
     108,
     kPlainHead,
     kPlainLast,
     {{2, 48}, {58, 1}, {105, 48}},
     73,
     std::nullopt,
     {{59, {0xFF01, 0x9F}}, {88, {0xFF62, 2}}}},
    {"full packed",
     kCcdAfePackedTable,
     367,
     kPackedHead5,
     kPackedLast,
     {{1, 16}, {360, 30}, {362, 48}},
     349,
     356,
     {}},
    {"full plain",
     kCcdAfePlainTable,
     171,
     kPlainHead,
     kPlainLast,
     {{2, 48}, {121, 1}, {168, 48}},
     136,
     std::nullopt,
     {}},
};

// Each table keeps its count, first and last rows, pauses, speed rows and markers where
// the camera maker puts them.
TEST(CcdAfeTables, TablesKeepTheirGivenRows) {
  for (const TableCase& c : kTableCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.table.size(), c.count);
    EXPECT_TRUE(std::equal(c.first.begin(), c.first.end(), c.table.begin()));
    EXPECT_TRUE(std::equal(c.last.begin(), c.last.end(), c.table.end() - ptrdiff_t(c.last.size())));
    std::map<size_t, uint32_t> pauses;
    size_t speed_rows = 0, rows_37 = 0;
    for (size_t i = 0; i < c.table.size(); ++i) {
      if (c.table[i].reg == kAfePauseCode) pauses[i] = c.table[i].value;
      speed_rows += c.table[i].reg == 0x30;
      rows_37 += c.table[i].reg == 0x37;
    }
    EXPECT_EQ(pauses, c.pauses);
    EXPECT_EQ(c.table[c.speed_entry].reg, 0x30u);
    EXPECT_EQ(speed_rows, 1u);
    EXPECT_EQ(rows_37, 1u);
    if (c.entry_37) {
      EXPECT_EQ(c.table[*c.entry_37].reg, 0x37u);
    }
    for (const auto& [at, entry] : c.fixed) EXPECT_EQ(c.table[at], entry) << "entry " << at;
  }
}

// Level 1 writes 0x30 = 0 and, packed, 0x37 = 0x24; every other level 0x30 = 1 and
// 0x37 = 0x20. The plain tables write their 0x37 row as stored. Both operations.
TEST(CcdAfeTables, SpeedLevelOneChangesTheSpeedRows) {
  struct Walk {
    const char* name;
    bool packed;
    CcdWrites (*walk)(bool packed, uint16_t speed);
  };
  const Walk walks[] = {
      {"full packed", true, &InitCcdAfe},
      {"full plain", false, &InitCcdAfe},
      {"exposure packed", true,
       [](bool p, uint16_t s) { return InitCcdAfeExposure(p, s, 1, 0, 0, 0); }},
      {"exposure plain", false,
       [](bool p, uint16_t s) { return InitCcdAfeExposure(p, s, 1, 0, 0, 0); }},
  };
  for (const Walk& w : walks) {
    for (const uint16_t speed : {0, 1, 2}) {
      SCOPED_TRACE(::testing::Message() << w.name << " at level " << speed);
      const CcdWrites writes = w.walk(w.packed, speed);
      EXPECT_EQ(ValuesWrittenTo(writes, 0x30), std::vector<uint32_t>{speed == 1 ? 0u : 1u});
      const uint32_t v37 = !w.packed ? 0x100 : speed == 1 ? 0x24 : 0x20;
      EXPECT_EQ(ValuesWrittenTo(writes, 0x37), std::vector<uint32_t>{v37});
    }
  }
}

// Packed tables go out in the packed form with their whole register codes; plain tables
// in the legacy form with the low 8 bits, so a marker reaches the register it stands for.
// Every write is checked.
TEST(CcdAfeTables, EachFormKeepsItsWriterAndRegisterWidth) {
  const CcdWrites packed = InitCcdAfeExposure(true, 0, 1, 0, 0, 0);
  ASSERT_EQ(packed.size(), 247u);
  EXPECT_EQ(packed[0], AfePacked(0x10, 1));
  EXPECT_EQ(packed[1], Pause(16));
  EXPECT_EQ(packed[8], AfePacked(0x404, 0x58A14E));
  const CcdWrites plain = InitCcdAfeExposure(false, 0, 1, 0, 0, 0);
  ASSERT_EQ(plain.size(), 108u);
  EXPECT_EQ(plain[5], Afe(0x00, 0xC7C003));
  EXPECT_EQ(plain[59], Afe(0x01, 0x9F));
  for (const CcdWrites* list : {&packed, &plain}) {
    for (const CcdWrite& w : *list) {
      EXPECT_TRUE(w.checked);
      if (w.target == CcdTarget::kPause) continue;
      EXPECT_EQ(w.target, list == &packed ? CcdTarget::kAfePacked : CcdTarget::kAfe);
      if (list == &plain) {
        EXPECT_LT(w.reg, 0x100u);
      }
    }
  }
}

// With table values the markers write their own values to the registers they stand
// for, and the shutter register is not written at all.
TEST(CcdAfeTables, TableModeWritesTheMarkersOwnValues) {
  const CcdWrites packed = InitCcdAfeExposure(true, 0, 1, 7, 9, 500);
  ASSERT_EQ(packed.size(), 247u);
  EXPECT_EQ(packed[216], AfePacked(0x63, 0));
  EXPECT_EQ(packed[225], AfePacked(0x05, 0x0F));
  EXPECT_TRUE(ValuesWrittenTo(packed, 0x64).empty());
  const CcdWrites plain = InitCcdAfeExposure(false, 0, 1, 7, 9, 500);
  ASSERT_EQ(plain.size(), 108u);
  EXPECT_EQ(plain[59], Afe(0x01, 0x9F));
  EXPECT_EQ(plain[88], Afe(0x62, 2));
  EXPECT_TRUE(ValuesWrittenTo(plain, 0x63).empty());
}

// With computed values the gain marker writes the gain code and the frame-count marker
// the count (packed + 0x1000) followed at once by the shutter line x 4096; everything
// else is the table-mode walk.
TEST(CcdAfeTables, ComputedModeWritesExposureAndGainAtTheMarkers) {
  struct Case {
    bool packed;
    uint32_t n, s;
    uint16_t g;
    size_t count_entry, gain_entry;
    CcdWrite count, shutter, gain;
  };
  const Case cases[] = {
      {true, 2, 1741, 411, 216, 225, AfePacked(0x63, 4098), AfePacked(0x64, 1741 * 4096),
       AfePacked(0x05, 411)},
      {false, 2, 1699, 300, 88, 59, Afe(0x62, 2), Afe(0x63, 1699 * 4096), Afe(0x01, 300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packed);
    CcdWrites expected = InitCcdAfeExposure(c.packed, 0, 1, c.n, c.s, c.g);
    expected[c.gain_entry] = c.gain;
    expected[c.count_entry] = c.count;
    expected.insert(expected.begin() + ptrdiff_t(c.count_entry) + 1, c.shutter);
    EXPECT_EQ(InitCcdAfeExposure(c.packed, 0, 0, c.n, c.s, c.g), expected);
  }
}

class CcdAfeTablesSimTest : public models::ccd::CcdSimTest {};

// A failing write in the middle of a table ends the walk with its result: the front end
// keeps the writes before it and sees none after.
TEST_F(CcdAfeTablesSimTest, AFailureMidTableEndsTheWalk) {
  ccd->m_packed_afe = 1;
  const CcdWrites writes = InitCcdAfe(true, 0);
  const size_t mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 2, .stall_after = 100});  // a packed write and its one retry
  EXPECT_TRUE(FAILED(models::ccd::SendCcdWrites(*ccd, writes)));
  EXPECT_EQ(WritesSince(mark, camsim::Space::kAfe).size(), 100u);
}

// In the computed mode a failed frame-count write skips the shutter line after it.
TEST_F(CcdAfeTablesSimTest, AFailedFrameCountSkipsTheShutterLine) {
  ccd->m_packed_afe = 1;
  const CcdWrites writes = InitCcdAfeExposure(true, 0, 0, 2, 1741, 411);
  const size_t mark = cam->trace().Mark();
  // Entries 0-215 less one pause go through; the frame count and its one retry stall.
  cam->SetFaults({.stall_next = 2, .stall_after = 215});
  EXPECT_TRUE(FAILED(models::ccd::SendCcdWrites(*ccd, writes)));
  const auto seen = WritesSince(mark, camsim::Space::kAfe);
  EXPECT_EQ(seen.size(), 215u);
  for (const auto& [address, value] : seen) EXPECT_NE(address, 0x64u);
}

// The camera decodes a whole plain walk as the listed registers and values: the legacy
// form carries the low 8 bits of each code and the 24-bit values.
TEST_F(CcdAfeTablesSimTest, APlainWalkReachesTheFrontEndAsListed) {
  ccd->m_packed_afe = 0;
  const CcdWrites writes = InitCcdAfeExposure(false, 1, 0, 3, 1699, 300);
  std::vector<std::pair<uint32_t, uint32_t>> expected;
  for (const CcdWrite& w : writes) {
    if (w.target != CcdTarget::kPause) expected.emplace_back(w.reg, w.value);
  }
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(models::ccd::SendCcdWrites(*ccd, writes), S_OK);
  EXPECT_EQ(WritesSince(mark, camsim::Space::kAfe), expected);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
