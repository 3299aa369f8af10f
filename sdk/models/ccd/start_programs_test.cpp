/*
 * Checks the start-up rows of the 42 cameras and the write lists built from them. The expected
 * forms, table sizes and timing numbers are spelled out here a second time, so a slip in the
 * header shows up as a mismatch. The later tests build CcdWrites for chosen rows, flags, speed
 * levels and resolution indexes and compare the values, and one test goes through the tables entry
 * by entry. Only the last test sends a program, to a simulated camera, to see what a failed first
 * write stops.
 */
#include "models/ccd/start_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "models/common/ccd_sim_test_support.h"

namespace ostrel::models::ccd {
namespace {

using cmos_b::AfeEntry;
using cmos_b::AfeForm;
using cmos_b::AfeSleep;
using cmos_b::kAfePauseCode;

// Takes the camera number, which has to lie in 1 to 42 because operator[] does not check it, and
// turns it into the 0-based index: Row(41) is kStartPrograms[40].
const StartProgramRow& Row(int number) {
  return kStartPrograms[size_t(number - 1)];
}

// Counts entries, pauses included. The zeros in kRowCases rely on AfeStartTable giving an empty
// table for kNone.
size_t TableSize(const AfeProgram& p) {
  return AfeStartTable(p.table).size();
}

// The values of the front-end writes to `reg`, in order.
std::vector<uint32_t> AfeValuesTo(const CcdWrites& writes, uint16_t reg) {
  std::vector<uint32_t> out;
  for (const CcdWrite& w : writes) {
    // The target has to be tested as well as the register, because FPGA and front-end registers
    // share small numbers. CcdA40's program at index 0 writes FPGA 5 = 2060 and front-end 0x05 =
    // 0x0F, and only the second belongs in the answer. Both front-end forms are taken, so one
    // helper serves packed and legacy walks.
    if ((w.target == CcdTarget::kAfe || w.target == CcdTarget::kAfePacked) && w.reg == reg)
      out.push_back(w.value);
  }
  return out;
}

constexpr StartForm kTiming = StartForm::kTimingProgram, kFpgaForm = StartForm::kFpga,
                    kLegacyForm = StartForm::kLegacy, kDualForm = StartForm::kDual,
                    kTwoRes = StartForm::kTwoResolution;

// The two flags at the end default to false and can be left out. The initialisers are positional,
// so a row that only releases frames still has to write the first flag: CcdA02 ends in false,
// true.
struct RowCase {
  int row;
  StartForm form;
  std::array<size_t, 2> packed;  // entries at index 0, at other indexes (0: none)
  std::array<size_t, 2> legacy;
  // The frame length alone does not tell all timing tables apart: kFpgaT314B25 and kFpgaT314B26
  // both give 314. The FPGA form test below compares the other values.
  std::array<uint16_t, 2> fpga_frame;  // the FPGA table's frame length (0: none)
  bool register8_ignored = false;
  bool frame_release = false;
};

// A changed table length has to be entered for every camera that walks the table. One more entry
// in the table of CcdA05 would turn 400 into 401 in rows 5, 6, 12, 13 and 14, but not in 7, 8 and
// 15, which walk other tables of the same length.
const RowCase kRowCases[] = {
    {1, kFpgaForm, {368, 368}, {0, 0}, {505, 505}},
    {2, kFpgaForm, {368, 368}, {0, 0}, {505, 505}, false, true},
    {3, kTiming, {0, 0}, {0, 0}, {0, 0}},
    {4, kTiming, {0, 0}, {0, 0}, {0, 0}},
    {5, kFpgaForm, {400, 400}, {0, 0}, {314, 314}, false, true},
    {6, kFpgaForm, {400, 400}, {0, 0}, {314, 314}, false, true},
    {7, kFpgaForm, {400, 400}, {0, 0}, {314, 314}, false, true},
    {8, kFpgaForm, {400, 400}, {0, 0}, {314, 314}, false, true},
    {9, kTiming, {0, 0}, {0, 0}, {0, 0}},
    {10, kTiming, {0, 0}, {0, 0}, {0, 0}},
    {11, kLegacyForm, {0, 0}, {169, 169}, {0, 0}},
    {12, kFpgaForm, {400, 400}, {0, 0}, {314, 314}, true},
    {13, kFpgaForm, {400, 400}, {0, 0}, {314, 314}},
    {14, kFpgaForm, {400, 400}, {0, 0}, {314, 314}},
    {15, kFpgaForm, {400, 400}, {0, 0}, {314, 314}},
    {16, kDualForm, {189, 189}, {112, 112}, {0, 0}},
    {17, kFpgaForm, {184, 184}, {0, 0}, {1054, 1054}},
    {18, kDualForm, {189, 189}, {112, 112}, {0, 0}},
    {19, kFpgaForm, {184, 184}, {0, 0}, {1054, 1054}},
    {20, kLegacyForm, {0, 0}, {112, 112}, {0, 0}},
    {21, kDualForm, {189, 189}, {108, 108}, {0, 0}},
    {22, kLegacyForm, {0, 0}, {112, 112}, {0, 0}},
    {23, kLegacyForm, {0, 0}, {108, 108}, {0, 0}},
    {24, kTwoRes, {247, 367}, {108, 171}, {0, 0}},
    {25, kLegacyForm, {0, 0}, {112, 112}, {0, 0}},
    {26, kLegacyForm, {0, 0}, {108, 108}, {0, 0}},
    {27, kDualForm, {189, 189}, {108, 108}, {0, 0}},
    {28, kFpgaForm, {184, 184}, {0, 0}, {1054, 1054}},
    {29, kLegacyForm, {0, 0}, {108, 108}, {0, 0}},
    {30, kDualForm, {189, 189}, {108, 108}, {0, 0}},
    {31, kFpgaForm, {184, 184}, {0, 0}, {1054, 1054}},
    {32, kDualForm, {249, 249}, {129, 129}, {0, 0}},
    {33, kFpgaForm, {244, 244}, {0, 0}, {1228, 1228}},
    {34, kDualForm, {440, 440}, {196, 196}, {0, 0}},
    {35, kFpgaForm, {435, 435}, {0, 0}, {818, 818}, true},
    {36, kDualForm, {441, 441}, {223, 223}, {0, 0}},
    {37, kFpgaForm, {436, 436}, {0, 0}, {1040, 1040}, true},
    {38, kDualForm, {453, 453}, {207, 207}, {0, 0}},
    {39, kFpgaForm, {449, 449}, {0, 0}, {729, 729}, true},
    {40, kFpgaForm, {244, 364}, {0, 0}, {2060, 1066}, true},
    {41, kTwoRes, {247, 367}, {108, 171}, {0, 0}},
    {42, kFpgaForm, {244, 364}, {0, 0}, {2060, 1066}, true},
};
// Stops the build when a case is dropped or added, so the loop below cannot quietly cover fewer
// cameras.
static_assert(std::size(kRowCases) == 42);

TEST(StartPrograms, EveryRowHasItsFormTablesAndTiming) {
  for (const RowCase& c : kRowCases) {
    // The EXPECT checks let the loop go on after a mismatch, so one run reports every row that
    // disagrees, and this trace names the camera in each message.
    SCOPED_TRACE(::testing::Message() << "CcdA" << c.row);
    const StartProgramRow& r = Row(c.row);
    EXPECT_EQ(r.form, c.form);
    for (size_t at = 0; at < 2; ++at) {
      EXPECT_EQ(TableSize(r.packed[at]), c.packed[at]);
      EXPECT_EQ(TableSize(r.legacy[at]), c.legacy[at]);
      // A row without timing holds a null pointer. It is read as 0 to match the column's value for
      // none, which no timing table uses as its frame length.
      EXPECT_EQ(r.fpga[at] == nullptr ? 0 : r.fpga[at]->frame_length, c.fpga_frame[at]);
    }
    EXPECT_EQ(r.register8_failure_ignored, c.register8_ignored);
    EXPECT_EQ(r.frame_release_after, c.frame_release);
  }
}

// Cameras that share a table name the same one; cameras with tables of their own do not.
TEST(StartPrograms, CamerasShareExactlyTheTablesTheyShare) {
  enum Side { kPackedAt0, kPackedOther, kLegacyAt0, kLegacyOther };
  auto table = [](int row, Side side) {
    const StartProgramRow& r = Row(row);
    // The comparison needs the two packed sides to come first in the enum. The bool in the
    // brackets becomes the slot number: kLegacyAt0 reads legacy[0] and kLegacyOther reads
    // legacy[1].
    return side <= kPackedOther ? r.packed[side == kPackedOther].table
                                : r.legacy[side == kLegacyOther].table;
  };
  struct Group {
    Side side;
    std::vector<int> rows;
  };
  // A camera may share one side and not the other. CcdA30 walks the packed table of CcdA21 and
  // CcdA27 but a legacy table of its own, so it stands in a packed group here and again in the
  // legacy list of own tables below.
  const Group shared[] = {
      {kPackedAt0, {5, 6, 12, 13, 14}}, {kPackedAt0, {7, 8}},     {kPackedAt0, {17, 19}},
      {kPackedAt0, {28, 31}},           {kPackedAt0, {16, 18}},   {kPackedAt0, {21, 27, 30}},
      {kPackedAt0, {40, 42}},           {kPackedOther, {40, 42}}, {kLegacyAt0, {16, 18, 20, 22}},
      {kLegacyAt0, {21, 26, 27, 29}},   {kLegacyAt0, {24, 41}},   {kPackedOther, {24, 41}},
      {kLegacyOther, {24, 41}},
  };
  for (const Group& g : shared) {
    for (const int row : g.rows)
      EXPECT_EQ(table(row, g.side), table(g.rows[0], g.side)) << "CcdA" << row;
  }
  // One camera stands for each shared table, such as CcdA05 for its group of five. Listing two
  // members of one group would fail, since every pair in a list has to differ: the 20 packed rows
  // make 190 pairs and the 11 legacy rows 55.
  const Group own[] = {
      {kPackedAt0, {1, 2, 5, 7, 15, 17, 28, 33, 35, 37, 39, 40, 16, 21, 32, 34, 36, 38, 24, 41}},
      {kLegacyAt0, {11, 16, 21, 23, 25, 30, 32, 34, 36, 38, 41}},
  };
  for (const Group& g : own) {
    for (size_t i = 0; i < g.rows.size(); ++i) {
      for (size_t j = i + 1; j < g.rows.size(); ++j) {
        const auto a = AfeStartTable(table(g.rows[i], g.side));
        const auto b = AfeStartTable(table(g.rows[j], g.side));
        // Compares the entries, not the AfeTable names, so two names given to the same contents
        // are caught. The form of std::equal with both ends also copes with tables of different
        // lengths.
        EXPECT_FALSE(std::equal(a.begin(), a.end(), b.begin(), b.end()))
            << "CcdA" << g.rows[i] << " and CcdA" << g.rows[j] << " hold the same table";
      }
    }
  }
}

// The two-resolution rows' tables are CcdA41's but for the index-0 packed one, which
// differs from CcdA41's only in entry 224: register 4 = 0 for CcdA24, 1 for CcdA41.
TEST(StartPrograms, TheTwoResolutionCamerasDifferInOneEntry) {
  const auto a24 = AfeStartTable(Row(24).packed[0].table);
  const auto a41 = AfeStartTable(Row(41).packed[0].table);
  // Has to end the test on a mismatch, because the loop reads a41 at every index of a24.
  ASSERT_EQ(a24.size(), a41.size());
  std::vector<size_t> differing;
  for (size_t i = 0; i < a24.size(); ++i) {
    if (!(a24[i] == a41[i])) differing.push_back(i);
  }
  // Comparing the list of positions shows every differing entry at once when the tables drift
  // apart, where a check inside the loop would only report them one by one.
  EXPECT_EQ(differing, std::vector<size_t>{224});
  EXPECT_EQ(a24[224], (AfeEntry{0x04, 0}));
  EXPECT_EQ(a41[224], (AfeEntry{0x04, 1}));
}

// CcdA41's programs are the front-end operations' walks: the index-0 program is the
// start-up table in table mode (or computed mode in the still switch), every other index
// the full table.
TEST(StartPrograms, CcdA41sProgramsAreTheFrontEndOperations) {
  const cmos_b::AfeExposure values{.frame_count = 2, .shutter_line = 1741, .gain_code = 411};
  for (const bool packed : {false, true}) {
    for (const uint16_t speed : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << "packed " << packed << ", level " << speed);
      const StartProgramRow& r = Row(41);
      // The start-up program passes no computed exposure, which corresponds to 1 as the third
      // argument on the right; the still-switch call further down passes 0 there, together with
      // the three values.
      EXPECT_EQ(StartProgramWrites(r, packed, speed, 0),
                cmos_b::InitCcdAfeExposure(packed, speed, 1, 0, 0, 0));
      EXPECT_EQ(StartProgramWrites(r, packed, speed, 1), cmos_b::InitCcdAfe(packed, speed));
      // Index 2 must give the same program as index 1, since every index but 0 reads slot 1 of the
      // row.
      EXPECT_EQ(StartProgramWrites(r, packed, speed, 2), cmos_b::InitCcdAfe(packed, speed));
      EXPECT_EQ(InitCcdAfe(r, packed, speed), cmos_b::InitCcdAfe(packed, speed));
      EXPECT_EQ(InitCcdAfeExpo(r, packed, speed, values),
                cmos_b::InitCcdAfeExposure(packed, speed, 0, values.frame_count,
                                           values.shutter_line, values.gain_code));
      // Only the lengths are compared for CcdA24. Its packed index-0 table holds another value
      // than CcdA41's in entry 224, so the two lists are not equal, but they have the same number
      // of writes.
      EXPECT_EQ(InitCcdAfeExpo(Row(24), packed, speed, values).size(),
                InitCcdAfeExpo(r, packed, speed, values).size());
    }
  }
}

// The speed entry writes 0x30 = 0 at level 1 and 1 at other levels; the two-constant
// entries write the row's pair; a table shared by rows with and without the pair is
// written as stored by the rows without it.
TEST(StartPrograms, SpeedEntriesFollowTheLevel) {
  struct Case {
    int row;
    bool packed;
    uint8_t index;
    uint16_t reg;
    uint32_t at_level1, otherwise;
  };
  // Equal numbers in the last two columns mean that the row writes the stored value at any level.
  // CcdA16 and CcdA20 walk the same legacy table, yet 0x36 stays 32 for CcdA16, while the
  // constants of CcdA20 make it 35 at level 1. FPGA rows such as CcdA28 may give false for the
  // flag and still reach their packed table.
  const Case cases[] = {
      {1, false, 0, 0x30, 0, 1},          {32, true, 0, 0x30, 0, 1},
      {32, false, 0, 0x30, 0, 1},         {41, false, 1, 0x30, 0, 1},
      {16, false, 0, 0x36, 32, 32},       {20, false, 0, 0x36, 35, 32},
      {22, false, 0, 0x36, 35, 32},       {21, false, 0, 0x36, 40, 32},
      {27, false, 0, 0x36, 40, 32},       {23, false, 0, 0x36, 40, 32},
      {30, false, 0, 0x36, 40, 32},       {26, false, 0, 0x36, 32, 32},
      {29, false, 0, 0x36, 32, 32},       {21, true, 0, 0x37, 42, 34},
      {30, true, 0, 0x37, 42, 34},        {28, false, 0, 0x37, 42, 34},
      {31, true, 0, 0x37, 42, 34},        {38, true, 0, 0x37, 40, 32},
      {39, false, 0, 0x37, 36, 32},       {40, false, 0, 0x37, 36, 32},
      {42, false, 1, 0x37, 36, 32},       {24, true, 0, 0x37, 36, 32},
      {24, true, 1, 0x37, 36, 32},        {41, true, 0, 0x37, 36, 32},
      {41, false, 0, 0x37, 0x100, 0x100}, {41, false, 1, 0x37, 0x100, 0x100},
  };
  for (const Case& c : cases) {
    // Level 2 is here to show that only level 1 is special and that the choice is not simply zero
    // or non-zero: for CcdA21's packed table, 0x37 has to be 34, 42 and 34 at levels 0, 1 and 2.
    for (const uint16_t speed : {0, 1, 2}) {
      SCOPED_TRACE(::testing::Message()
                   << "CcdA" << c.row << " packed " << c.packed << " index " << int(c.index)
                   << " level " << speed << " register " << c.reg);
      const CcdWrites writes = StartProgramWrites(Row(c.row), c.packed, speed, c.index);
      // The list on the right has one element, so this also fails when the register is written
      // twice or not at all.
      EXPECT_EQ(AfeValuesTo(writes, c.reg),
                std::vector<uint32_t>{speed == 1 ? c.at_level1 : c.otherwise});
    }
  }
}

// Where the speed entry is coded 0x3030 or 0xFF30, the ordinary 0x30 entry before it is
// written as stored and the coded entry after it carries the level.
TEST(StartPrograms, ACodedSpeedEntryCarriesTheLevelAfterTheStoredOne) {
  for (const int row : {11, 34, 36, 38}) {
    for (const uint16_t speed : {0, 1, 2}) {
      SCOPED_TRACE(::testing::Message() << "CcdA" << row << " level " << speed);
      const CcdWrites writes = StartProgramWrites(Row(row), false, speed, 0);
      // Both entries arrive under the plain number 0x30, so the code 0x3030 or 0xFF30 must not
      // reach the write itself. At level 1 the values are 3 then 0, at levels 0 and 2 they are 3
      // then 1.
      EXPECT_EQ(AfeValuesTo(writes, 0x30), (std::vector<uint32_t>{3, speed == 1 ? 0u : 1u}));
    }
  }
  // The packed tables of the same cameras have one plain speed entry.
  EXPECT_EQ(AfeValuesTo(StartProgramWrites(Row(34), true, 1, 0), 0x30), std::vector<uint32_t>{0});
}

// Table mode writes the markers' own values; CcdA40's index-0 table writes 0x63 = 0.
TEST(StartPrograms, MarkersWriteTheirTableValuesAtStartUp) {
  struct Case {
    int row;
    bool packed;
    uint8_t index;
    std::map<uint16_t, std::vector<uint32_t>> writes;
  };
  // An empty list asks that the register is not written at all. Where two values are given, as for
  // 0x01 on CcdA24's legacy side, they have to come in that order.
  const Case cases[] = {
      {40, false, 0, {{0x63, {0}}, {0x64, {}}, {0x05, {0x0F}}}},
      {40, false, 1, {{0x63, {}}, {0x64, {}}, {0x05, {}}}},
      {24, true, 0, {{0x63, {0}}, {0x64, {}}, {0x05, {0x0F}}}},
      {24, false, 0, {{0x62, {2}}, {0x63, {}}, {0x01, {0x21B0A4, 0x9F}}}},
      {24, true, 1, {{0x63, {}}, {0x64, {}}, {0x05, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "CcdA" << c.row << " packed " << c.packed << " index " << int(c.index));
    const CcdWrites writes = StartProgramWrites(Row(c.row), c.packed, 0, c.index);
    for (const auto& [reg, values] : c.writes)
      EXPECT_EQ(AfeValuesTo(writes, reg), values) << "register " << reg;
  }
}

// The FPGA form: register 8 = 0 (checked unless the row ignores its failure), the packed
// walk in the packed form whatever the driver's flag, then the twelve timing entries.
TEST(StartPrograms, TheFpgaFormFramesThePackedWalkWithRegister8AndTheTiming) {
  // The field order is that of FpgaStartTiming: frame length, active start, line length, lines
  // before, run. The numbers are written out again instead of using the kFpgaT constants, so that
  // a wrong constant cannot agree with itself.
  struct Timing {
    uint16_t f, s, c, b, r;
  };
  struct Case {
    int row;
    uint8_t index;
    Timing t;
  };
  const Timing t505{505, 205, 845, 25, 1}, t314_25{314, 212, 960, 25, 2},
      t314_26{314, 212, 960, 26, 2}, t1054{1054, 474, 1834, 30, 1}, t1228{1228, 358, 1958, 28, 1},
      t818{818, 260, 2308, 50, 2}, t1040{1040, 366, 2926, 80, 2}, t729{729, 480, 3072, 81, 3},
      t2060{2060, 812, 3260, 20, 1}, t1066{1066, 812, 3260, 191, 1};
  // Every FPGA row is tried at index 0. Only CcdA40 and CcdA42 come again at another index,
  // because their two slots hold different tables and timing.
  const Case cases[] = {
      {1, 0, t505},     {2, 0, t505},     {5, 0, t314_25}, {6, 0, t314_25}, {12, 0, t314_25},
      {13, 0, t314_25}, {14, 0, t314_25}, {7, 0, t314_26}, {8, 0, t314_26}, {15, 0, t314_26},
      {17, 0, t1054},   {19, 0, t1054},   {28, 0, t1054},  {31, 0, t1054},  {33, 0, t1228},
      {35, 0, t818},    {37, 0, t1040},   {39, 0, t729},   {40, 0, t2060},  {42, 0, t2060},
      {40, 1, t1066},   {42, 2, t1066},
  };
  const std::set<int> register8_ignored = {12, 35, 37, 39, 40, 42};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "CcdA" << c.row << " index " << int(c.index));
    const StartProgramRow& r = Row(c.row);
    const CcdWrites writes = StartProgramWrites(r, false, 0, c.index);
    const size_t walk = TableSize(r.packed[c.index == 0 ? 0 : 1]);
    // Each table entry, pauses included, gives one write, so CcdA40 at index 0 makes 1 + 244 + 12
    // = 257. It must be an ASSERT, since the lines below index the list and step back 12 from its
    // end.
    ASSERT_EQ(writes.size(), 1 + walk + 12);
    EXPECT_EQ(writes[0], Fpga(8, 0, register8_ignored.count(c.row) == 0));
    for (size_t i = 1; i <= walk; ++i) {
      EXPECT_TRUE(writes[i].target == CcdTarget::kAfePacked ||
                  writes[i].target == CcdTarget::kPause)
          << i;
    }
    const CcdWrites timing(writes.end() - 12, writes.end());
    // Three of the values go out twice. For CcdA40 at index 0, registers 0 and 5 get 2060, 2 and 6
    // get 812, and 3 and 7 get 3260. The run value comes last, into the same register 8 that the
    // first write set to 0.
    EXPECT_EQ(timing, (CcdWrites{Fpga(0, c.t.f), Fpga(1, 0), Fpga(2, c.t.s), Fpga(3, c.t.c),
                                 Fpga(4, c.t.b), Fpga(5, c.t.f), Fpga(6, c.t.s), Fpga(7, c.t.c),
                                 Fpga(9, 1), Pause(10), Fpga(9, 0), Fpga(8, c.t.r)}));
  }
}

// A dual row walks its packed table while the flag is set and its legacy table
// otherwise; the timing-program rows send nothing here.
TEST(StartPrograms, TheFlagPicksTheDualSideAndTimingRowsSendNothing) {
  for (const bool packed : {false, true}) {
    const CcdWrites writes = StartProgramWrites(Row(32), packed, 0, 0);
    // These are the table sizes of CcdA32. A dual row has no FPGA timing, so nothing is added
    // before or after the walk, and the first write shows both which table was taken and in which
    // form it is sent.
    EXPECT_EQ(writes.size(), packed ? 249u : 129u);
    EXPECT_EQ(writes.front(), packed ? AfePacked(0x10, 1) : Afe(0x7F, 0));
    for (const int row : {3, 4, 9, 10})
      EXPECT_TRUE(StartProgramWrites(Row(row), packed, 1, 0).empty()) << row;
  }
}

// The placeholder ranges hold no register that a write of these drivers uses by
// meaning, in either form.
TEST(StartPrograms, PlaceholderRangesMissEveryRegisterOfMeaning) {
  // The next test skips every placeholder register without looking at it, so a register of meaning
  // inside a placeholder range would go unchecked there. The legacy check below uses the low byte
  // only, which tries 0x400 to 0x404 as 0x00 to 0x04.
  const uint32_t of_meaning[] = {0x00, 0x01, 0x04, 0x05, 0x10,  0x11,  0x12,  0x13,  0x14,
                                 0x15, 0x16, 0x20, 0x30, 0x36,  0x37,  0x62,  0x63,  0x64,
                                 0x68, 0x7F, 0x90, 0x91, 0x400, 0x401, 0x402, 0x403, 0x404};
  for (const uint32_t reg : of_meaning) {
    EXPECT_FALSE(cmos_b::IsAfePlaceholderRegister(AfeForm::kPacked, reg)) << reg;
    EXPECT_FALSE(cmos_b::IsAfePlaceholderRegister(AfeForm::kLegacy, reg & 0xFF)) << reg;
  }
}

// What every table of a form holds: its first entries, its tail, pauses of 1, 16, 30 or
// 48 ms, exactly one speed entry and one entry per two-constant register; between head
// and tail nothing but those, the markers, the 0x7F bank switches and placeholders.
TEST(StartPrograms, EveryTableHasItsFormsShapeAndOtherwisePlaceholders) {
  const std::vector<AfeEntry> fpga_tail = {
      {0x16, 1}, AfeSleep(30), {0x15, 1}, AfeSleep(48), {0x11, 1}};
  const std::vector<AfeEntry> fpga_tail_20 = {{0x16, 1},    AfeSleep(30), {0x15, 1},
                                              AfeSleep(48), {0x20, 0},    {0x11, 1}};
  const std::vector<AfeEntry> dual_tail = {{0x20, 1},    {0x11, 1}, {0x13, 0},
                                           AfeSleep(48), {0x13, 1}, {0x15, 1}};
  const std::vector<AfeEntry> two_res_tail = {{0x15, 1}, AfeSleep(48), {0x20, 1},
                                              {0x11, 1}, {0x13, 1},    {0x14, 1}};
  // Register 0x13 goes to 1, waits 48 ms and returns to 0 here, while the dual rows' packed tail
  // goes 0, 48 ms, 1. The two sides of one camera therefore need separate tails.
  const std::vector<AfeEntry> legacy_tail = {{0x13, 1}, AfeSleep(48), {0x13, 0}, {0x15, 1}};
  const std::vector<AfeEntry> two_res_legacy_tail = {{0x20, 1},    {0x11, 1}, {0x13, 1},
                                                     AfeSleep(48), {0x13, 0}, {0x15, 1}};

  std::set<AfeTable> seen;
  // A shared table is examined again for each row that walks it, because the rules belong to the
  // row: CcdA16 and CcdA20 use one legacy table, but only CcdA20 has a constant for 0x36.
  for (int row = 1; row <= 42; ++row) {
    const StartProgramRow& r = Row(row);
    for (const std::array<AfeProgram, 2>* side : {&r.packed, &r.legacy}) {
      for (const AfeProgram& p : *side) {
        if (p.table == AfeTable::kNone) continue;
        seen.insert(p.table);
        SCOPED_TRACE(::testing::Message() << "CcdA" << row << " table " << int(p.table));
        const auto t = AfeStartTable(p.table);
        const bool packed = p.rules.form == AfeForm::kPacked;
        const bool two_res = r.form == StartForm::kTwoResolution;
        // CcdA39 is picked by its number, since its form is the same as that of the FPGA rows
        // without the 0x20 entry.
        const std::vector<AfeEntry>& tail = !packed ? (two_res ? two_res_legacy_tail : legacy_tail)
                                            : two_res                    ? two_res_tail
                                            : r.form == StartForm::kDual ? dual_tail
                                            : row == 39                  ? fpga_tail_20
                                                                         : fpga_tail;
        // The number of opening entries that the register check below leaves out. Only the first
        // two are compared with fixed values, so entries 2 up to this count in the two-resolution
        // tables are not checked for their register.
        const size_t head = two_res ? (packed ? 9 : 12) : 2;
        ASSERT_GT(t.size(), head + tail.size());
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), t.end() - ptrdiff_t(tail.size())));
        if (packed) {
          EXPECT_EQ(t[0], (AfeEntry{0x10, 1}));
          EXPECT_TRUE(t[1] == AfeSleep(16) || t[1] == AfeSleep(48));
        } else {
          EXPECT_EQ(t[0], (AfeEntry{0x7F, 0}));
          EXPECT_EQ(t[1], (AfeEntry{0x10, 1}));
        }
        std::map<uint32_t, std::vector<size_t>> at;  // code -> entries
        for (size_t i = 0; i < t.size(); ++i) {
          const AfeEntry& e = t[i];
          at[e.reg].push_back(i);
          if (e.reg == kAfePauseCode) {
            EXPECT_TRUE(e.value == 1 || e.value == 16 || e.value == 30 || e.value == 48) << i;
            continue;
          }
          // Head and tail may hold registers that would not be accepted in between. For CcdA01,
          // with 368 entries, a head of 2 and a tail of 5, entries 2 to 362 have to be
          // placeholders or be accounted for below.
          if (i < head || i >= t.size() - tail.size() ||
              cmos_b::IsAfePlaceholderRegister(p.rules.form, e.reg)) {
            continue;
          }
          // 0x36 and 0x37 are the two-constant registers; a shared table holds its entry for
          // the rows that write it as stored too.
          bool accounted = e.reg == p.rules.speed_code || e.reg == 0x30 || e.reg == 0x7F ||
                           e.reg == 0x36 || e.reg == 0x37;
          for (const auto& m : p.rules.markers) accounted |= e.reg == m.code;
          // The entry in which CcdA24 and CcdA41 differ. Register 4 is accepted at this position
          // only; anywhere else between head and tail it fails the check.
          accounted |= two_res && packed && i == 224 && e.reg == 0x04;
          EXPECT_TRUE(accounted) << "entry " << i << " register " << e.reg
                                 << " is neither given nor a placeholder";
        }
        // Indexing the map with a code that never occurred adds an empty list, so a missing speed
        // entry shows up here as a count of 0.
        EXPECT_EQ(at[p.rules.speed_code].size(), 1u);
        for (const auto& c : p.rules.constants) EXPECT_EQ(at[c.code].size(), 1u) << c.code;
        if (p.rules.speed_code != cmos_b::kAfeSpeedRegister) {
          // The ordinary 0x30 stands while 0x7F holds 1; the coded one after 0x7F is back at 0.
          ASSERT_EQ(at[0x30].size(), 1u);
          // Positions were collected in ascending order, so with exactly three entries, [1] is the
          // switch to 1 and [2] the return to 0 that the next lines compare with.
          ASSERT_EQ(at[0x7F].size(), 3u);
          EXPECT_LT(at[0x7F][1], at[0x30][0]);
          EXPECT_LT(at[0x30][0], at[0x7F][2]);
          EXPECT_LT(at[0x7F][2], at[p.rules.speed_code][0]);
        }
        if (!packed) {
          // 0x7F: 0 first, then 1, later 0 again.
          const auto& bank = at[0x7F];
          ASSERT_GE(bank.size(), 3u);
          EXPECT_EQ(t[bank[1]].value, 1u);
          EXPECT_EQ(t[bank.back()].value, 0u);
        }
      }
    }
  }
  // kCount takes in kNone, which the loop skips, hence the 1 taken off. A new table has to be used
  // by some row or this fails.
  EXPECT_EQ(seen.size(), size_t(AfeTable::kCount) - 1) << "a table that no row walks";
}

// The suite needs a name other than StartPrograms, because GoogleTest does not allow TEST and
// TEST_F in one suite.
class StartProgramsSimTest : public CcdSimTest {};

// A failed register-8 write ends CcdA13's program before anything else; CcdA12, with the
// same tables, goes on and loads them.
TEST_F(StartProgramsSimTest, Register8FailureEndsOnlyTheRowsThatCheckIt) {
  struct Case {
    int row;
    bool goes_on;
  };
  for (const Case c : {Case{12, true}, Case{13, false}, Case{14, false}}) {
    SCOPED_TRACE(c.row);
    ccd->m_packed_afe = 1;
    const CcdWrites writes = StartProgramWrites(Row(c.row), true, 0, 0);
    const size_t mark = cam->trace().Mark();
    // Armed right before sending, so that the single stall hits the first write, FPGA 8 = 0. The
    // mark taken above keeps the traffic of the previous case out of the counts.
    cam->SetFaults({.stall_next = 1});  // the FPGA write carries no data: no retry
    const HRESULT hr = SendCcdWrites(*ccd, writes);
    EXPECT_EQ(SUCCEEDED(hr), c.goes_on);
    const size_t afe = size_t(std::count_if(writes.begin(), writes.end(), [](const CcdWrite& w) {
      return w.target == CcdTarget::kAfePacked;
    }));
    EXPECT_EQ(WritesSince(mark, camsim::Space::kAfe).size(), c.goes_on ? afe : 0u);
    // The 11 are the twelve timing entries less the 10 ms pause, which is no register write; the
    // stalled register-8 write is not among them. Pauses are left out of the front-end count above
    // for the same reason.
    EXPECT_EQ(WritesSince(mark, camsim::Space::kFpga).size(), c.goes_on ? 11u : 0u);
  }
}

}  // namespace
}  // namespace ostrel::models::ccd
