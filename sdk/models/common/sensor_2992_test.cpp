// The 2992 x 3000 sensor's register lists against the cameras' rows: the six mode tables
// (their leading readout-mode row, their shared register sequence and the bytes that
// set them apart, their pages, no register the drivers write themselves) and the pair
// lists of the board without the I/O block; the start-up, window, exposure, sequencer
// and long-exposure tables of the board with it; the pair's gamma upload.
#include "models/common/sensor_2992.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "base/sensor/sensor_test_support.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_c {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;
using ostrel::testing::SensorRow;

// Holds each of the six enumerators of Table2992, so a loop over it covers the whole set. A table
// added to the enum has to be added here by hand, or the loops below pass without looking at it.
constexpr Table2992 kAllTables[] = {Table2992::kDeep, Table2992::kDeepLowNoise, Table2992::k8,
                                    Table2992::k8LowNoise, Table2992::kBin2, Table2992::kBin3};

// Works through the choice of table, then its first row, then the set of registers it writes. A
// table that wrote 0x0016, for example, would replace the shutter start line that the exposure
// lists put there.
TEST(Sensor2992, ModeTablesLeadWithTheReadoutModeAndKeepClearOfTheDriversRegisters) {
  struct Case {
    uint8_t index;
    bool deep, low_noise;
    Table2992 table;
    uint8_t mode;
  };
  // The binned index decides before depth and low noise do: index 1 with both flags set still
  // gives kBin2. Only the full readout has four tables to choose from.
  for (const Case& c : {Case{0, true, false, Table2992::kDeep, 0x40}, Case{0, true, true, Table2992::kDeepLowNoise, 0x41},
                        Case{0, false, false, Table2992::k8, 0x80}, Case{0, false, true, Table2992::k8LowNoise, 0x81},
                        Case{1, true, true, Table2992::kBin2, 0x84}, Case{2, false, false, Table2992::kBin3, 0x88}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " deep " << c.deep << " ln " << c.low_noise);
    EXPECT_EQ(ModeTableOf2992(c.index, c.deep, c.low_noise), c.table);
    const std::span<const HwTriple> rows = ModeTable2992(c.table);
    ASSERT_EQ(rows.size(), kModeTableRows2992);
    // Packs the expected row in window form: page 0 gives register 0x1000, and mode 0x40 at
    // address 0x01 gives the value 0x0140.
    const auto [reg, value] = SensorRow(0x0001, c.mode);
    EXPECT_EQ(rows[0], (HwTriple{kTargetFpga, reg, value}));
  }
  // The drivers' own sensor registers (page << 8 | address).
  const std::set<uint16_t> own = {0x0000, 0x0001, 0x0002, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x0016,
                                  0x0017, 0x002D, 0x0030, 0x0031, 0x0040, 0x0041, 0x0042, 0x0043, 0x004E,
                                  0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00AE, 0x0113, 0x0187, 0x018C, 0x018D,
                                  0x019E};
  // The window registers the tables may touch, 0x1000 plus the sensor page: pages 0, 1, 2, 4, 5, 6
  // and 0x0A. A new table row on another page fails until its page is added here.
  const std::set<uint16_t> pages = {0x1000, 0x1001, 0x1002, 0x1004, 0x1005, 0x1006, 0x100A};
  for (const Table2992 t : kAllTables) {
    const std::span<const HwTriple> rows = ModeTable2992(t);
    // Starts empty for each table, since the tables share their registers and only a repeat within
    // one table is an error.
    std::set<uint16_t> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].target, kTargetFpga) << i;  // no camera waits in a table
      EXPECT_TRUE(pages.contains(rows[i].reg)) << std::hex << rows[i].reg;
      // Undoes the packing to get page << 8 | address: register 0x100A with value 0x2F73 gives
      // 0x0A2F. The data byte is dropped, as only the register matters here.
      const uint16_t sensor = uint16_t((rows[i].reg - 0x1000) << 8 | rows[i].value >> 8);
      // insert reports false when the register is already in the set, so a second write to one
      // register in the same table fails even if both rows carry the same byte.
      EXPECT_TRUE(seen.insert(sensor).second) << std::hex << sensor;
      // Row 0 is exempt because it writes 0x0001, which is in the drivers' own set: the table
      // chooses the readout mode by it.
      if (i > 0) {
        EXPECT_FALSE(own.contains(sensor)) << std::hex << sensor;
      }
    }
  }
}

// The sensor register and data byte of a table row.
std::pair<uint16_t, uint8_t> SensorOf(const HwTriple& t) {
  // Splits a window row: {0x1005, 0x12B8} becomes register 0x0512 and byte 0xB8. The row must
  // address the window at 0x1000 or above; a lower register would wrap to an unrelated address in
  // the cast.
  return {uint16_t((t.reg - 0x1000) << 8 | t.value >> 8), uint8_t(t.value & 0xFF)};
}

// Pins the bytes by table first, then compares the tables with each other. The first loop names
// all six tables and asserts their sizes, so the second can index two tables side by side without
// a bounds check.
TEST(Sensor2992, ModeTablesWriteOneRegisterSequenceAndDifferInTheirOwnBytes) {
  // Rows (1-based) 1, 2, 29-31, 75-76 by table; then the four rows every table ends with.
  struct Case {
    Table2992 table;
    // r0512 is expected in three registers in a row, 0x0512 to 0x0514, and r0a2f in both 0x0A2F
    // and 0x0A36. A table that needs different bytes within such a group needs more fields here.
    uint8_t mode, r0025, r0512, r0a2f;
  };
  for (const Case& c : {Case{Table2992::kDeep, 0x40, 0x02, 0x70, 0x73}, Case{Table2992::kDeepLowNoise, 0x41, 0x02, 0x70, 0x73},
                        Case{Table2992::k8, 0x80, 0x02, 0xB8, 0xAF}, Case{Table2992::k8LowNoise, 0x81, 0x02, 0xC0, 0xAF},
                        Case{Table2992::kBin2, 0x84, 0x04, 0x9B, 0xAF}, Case{Table2992::kBin3, 0x88, 0x04, 0x80, 0xC8}}) {
    SCOPED_TRACE(::testing::Message() << "table " << int(c.table));
    const std::span<const HwTriple> rows = ModeTable2992(c.table);
    // Stops the test before the fixed indices below, which reach up to rows[79].
    ASSERT_EQ(rows.size(), kModeTableRows2992);
    using Row = std::pair<uint16_t, uint8_t>;
    EXPECT_EQ(SensorOf(rows[0]), (Row{0x0001, c.mode}));
    EXPECT_EQ(SensorOf(rows[1]), (Row{0x0025, c.r0025}));
    EXPECT_EQ(SensorOf(rows[28]), (Row{0x0512, c.r0512}));
    EXPECT_EQ(SensorOf(rows[29]), (Row{0x0513, c.r0512}));
    EXPECT_EQ(SensorOf(rows[30]), (Row{0x0514, c.r0512}));
    EXPECT_EQ(SensorOf(rows[74]), (Row{0x0A2F, c.r0a2f}));
    EXPECT_EQ(SensorOf(rows[75]), (Row{0x0A36, c.r0a2f}));
    // The closing four rows carry the same bytes in each table. Index 76 is also the place where
    // the pair lists of the other board insert their 0x00A4 row.
    EXPECT_EQ(SensorOf(rows[76]), (Row{0x00D4, 0x00}));
    EXPECT_EQ(SensorOf(rows[77]), (Row{0x0501, 0x08}));
    EXPECT_EQ(SensorOf(rows[78]), (Row{0x0502, 0x05}));
    EXPECT_EQ(SensorOf(rows[79]), (Row{0x0503, 0x00}));
  }
  // One register sequence; the binned tables equal the 8-bit full one outside their own rows.
  const std::span<const HwTriple> plain = ModeTable2992(Table2992::k8);
  for (const Table2992 t : kAllTables) {
    const std::span<const HwTriple> rows = ModeTable2992(t);
    const bool binned = t == Table2992::kBin2 || t == Table2992::kBin3;
    for (size_t i = 0; i < rows.size(); ++i) {
      // Compares the register alone, so a deep or low-noise table may differ in its bytes at any
      // index but not in the order of its writes.
      EXPECT_EQ(SensorOf(rows[i]).first, SensorOf(plain[i]).first) << int(t) << " row " << i;
      // Zero-based indices of the rows pinned above: 0 and 1, 28 to 30, 74 and 75. The two lists
      // of rows have to change together.
      const bool own = i <= 1 || (i >= 28 && i <= 30) || i == 74 || i == 75;
      // The deep and low-noise tables are left out of this check, so a changed byte in one of
      // their other rows is not caught here. For the binned tables the whole triple must match,
      // target included.
      if (binned && !own) {
        EXPECT_EQ(rows[i], plain[i]) << int(t) << " row " << i;
      }
    }
  }
}

// Rebuilds the expected pairs from the mode table itself, so a change to a table's bytes needs no
// edit here. What is pinned is the order, the count and the place of the extra row.
TEST(Sensor2992, PairListsOfTheBoardWithoutIoCarryTheExtraRowWhereTheyShould) {
  const auto [a4_reg, a4_value] = SensorRow(0x00A4, 0x00);
  for (const Table2992 t : kAllTables) {
    const std::span<const HwTriple> table = ModeTable2992(t);
    const Rows rows = RowsOf(ModeListNoIo2992(t), kTargetFpga);
    // The two deep tables go out as they are, with 80 pairs; the other four gain one pair.
    const bool extra = t != Table2992::kDeep && t != Table2992::kDeepLowNoise;
    ASSERT_EQ(rows.size(), extra ? 81u : 80u);
    Rows expected;
    for (size_t i = 0; i < table.size(); ++i) {
      // Runs before the table's own row 76 is appended, so 0x00A4 = 0x00 lands between 0x0A36 and
      // 0x00D4 and the last four rows move down by one.
      if (extra && i == 76) expected.emplace_back(a4_reg, a4_value);
      expected.emplace_back(table[i].reg, table[i].value);
    }
    EXPECT_EQ(rows, expected);
  }
}

TEST(Sensor2992, StartupTableOfTheIoBoard) {
  for (const bool deep : {false, true}) {
    // The order of the rows is part of the check. Among them are the four writes of
    // LongExposureLeave2992 with the same values (0x1F03, 0xEC69, 0x0002, 0x019E), so a start also
    // clears the long-exposure state. Depth changes only the last row, 0x0200.
    const Rows expected = {{0x1F03, 0},
                           {0xEC69, 0},
                           SensorRow(0x0040, 0x00),
                           SensorRow(0x0041, 0x00),
                           SensorRow(0x0042, 0x00),
                           SensorRow(0x0043, 0x00),
                           SensorRow(0x019E, 0x01),
                           SensorRow(0x0000, 0x04),
                           SensorRow(0x0002, 0x10),
                           SensorRow(0x0005, 0x01),
                           SensorRow(0x00AE, 0x01),
                           SensorRow(0x0113, 0x00),
                           SensorRow(0x004E, 0x00),
                           SensorRow(0x00A4, 0x01),
                           {0x0200, deep ? 1 : 0}};
    EXPECT_EQ(RowsOf(StartupList2992Io(deep), kTargetFpga), expected);
  }
}

TEST(Sensor2992, WindowTablesOfTheIoBoardByReadoutAndCamera) {
  // Not the same as kWindow2992Mono: the flag makes the 3 x 3 binned column lose its + 4 from FPGA
  // version 0x0501 on.
  const Window2992Io mono{.full = 19, .full_low_noise = 17, .bin2 = 11, .bin3 = 13, .bin3_plain_x_from_0501 = true};
  // Leaves the column bias at its default of 4, where kWindow2992Colour sets 12, so both rows of
  // this test share one full-readout column.
  const Window2992Io colour{.full = 18, .full_low_noise = 16, .bin2 = 10, .bin3 = 12};
  // Full readout at (100, 24), 2000 x 1200: the camera crops, the sensor reads from y + 15.
  EXPECT_EQ(RowsOf(WindowList2992Io(2000, 1200, 100, 24, 0, false, 0x0501, mono)),
            (Rows{SensorRow(0x0005, 0x01), SensorRow(0x0006, 39), SensorRow(0x0007, 0), SensorRow(0x0008, 0xBB),
                  SensorRow(0x0009, 0x04), {0x0800, 500}, {0x0900, 1200}, {0x0A00, 26}, {0x0B00, 19}}));
  // Only the last row is looked at, because low noise replaces the 0x0B00 constant: 16 here in
  // place of 18.
  EXPECT_EQ(RowsOf(WindowList2992Io(2000, 1200, 100, 24, 0, true, 0x0501, colour)).back(),
            (std::pair<uint16_t, uint16_t>{0x0B00, 16}));
  // 2 x 2 binned at y 300: 2y + 15 = 615 = 0x267, h + 11.
  EXPECT_EQ(RowsOf(WindowList2992Io(1488, 1500, 0, 300, 1, false, 0x0501, mono)),
            (Rows{SensorRow(0x0005, 0x01), SensorRow(0x00A5, 0x00), SensorRow(0x0006, 0x67), SensorRow(0x0007, 0x02),
                  SensorRow(0x0008, 0xE7), SensorRow(0x0009, 0x05), SensorRow(0x0187, 0x00), {0x0800, 372},
                  {0x0900, 1500}, {0x0A00, 1}, {0x0B00, 11}}));
  // 3 x 3 binned: 3y + 15, h + 25; the monochrome camera's column drops the + 4 from 0x0501.
  struct Case {
    const Window2992Io* row;
    uint16_t version;
    // The expected column for x = 100: (100 + 4) / 4 = 26 with the bias, 100 / 4 = 25 without it.
    // The versions 0x0500 and 0x0501 sit on either side of the change.
    uint16_t column, constant;
  };
  for (const Case& c : {Case{&mono, 0x0500, 26, 13}, Case{&mono, 0x0501, 25, 13}, Case{&colour, 0x0501, 26, 12}}) {
    const Rows rows = RowsOf(WindowList2992Io(960, 900, 100, 10, 2, false, c.version, *c.row));
    ASSERT_EQ(rows.size(), 11u);
    // 3 x 10 + 15 = 45. The binned list has an extra 0x00A5 row after 0x0005, which puts 0x0006 at
    // index 2 and not at 1.
    EXPECT_EQ(rows[2], SensorRow(0x0006, 45));
    // 900 + 25 = 925 = 0x039D, sent low byte first: 0x9D here and 0x03 in the next row.
    EXPECT_EQ(rows[4], SensorRow(0x0008, (900 + 25) & 0xFF));
    EXPECT_EQ(rows[5], SensorRow(0x0009, (900 + 25) >> 8));
    EXPECT_EQ(rows[9], (std::pair<uint16_t, uint16_t>{0x0A00, c.column})) << std::hex << c.version;
    EXPECT_EQ(rows[10], (std::pair<uint16_t, uint16_t>{0x0B00, c.constant}));
  }
}

TEST(Sensor2992, WindowOfTheCooledPairBiasesOnlyTheColourCamerasFullReadoutColumn) {
  // The whole sensor at (0, 0): 0x0006 = 15, h + 11 = 3011 = 0x0BC3, 2992 / 4 columns.
  struct Case {
    const Window2992Io* row;
    bool low_noise;
    uint16_t column, constant;
  };
  // At x = 0 the column shows the bias alone: 4 / 4 = 1 for the monochrome camera and 12 / 4 = 3
  // for the colour one. Low noise moves the constant and leaves the column as it is.
  for (const Case& c : {Case{&kWindow2992Mono, false, 1, 19}, Case{&kWindow2992Mono, true, 1, 17},
                        Case{&kWindow2992Colour, false, 3, 18}, Case{&kWindow2992Colour, true, 3, 16}}) {
    SCOPED_TRACE(::testing::Message() << "colour " << (c.row == &kWindow2992Colour) << " ln " << c.low_noise);
    EXPECT_EQ(RowsOf(WindowList2992Io(2992, 3000, 0, 0, 0, c.low_noise, 0x0501, *c.row), kTargetFpga),
              (Rows{SensorRow(0x0005, 0x01), SensorRow(0x0006, 15), SensorRow(0x0007, 0), SensorRow(0x0008, 0xC3),
                    SensorRow(0x0009, 0x0B), {0x0800, 748}, {0x0900, 3000}, {0x0A00, c.column}, {0x0B00, c.constant}}));
  }
  // Columns by readout at x 100 and at the top of the 16-bit range; the binned readouts
  // take + 4 on both cameras and their own constants.
  struct Column {
    uint8_t index;
    uint32_t x;
    uint16_t mono, colour, mono_constant, colour_constant;
  };
  // The sum of x and bias must be formed in more than 16 bits: 65535 + 4 = 65539, and / 4 gives
  // 16384. A 16-bit sum would wrap to 3 and give column 0.
  for (const Column& c : {Column{0, 100, 26, 28, 19, 18}, Column{0, 0xFFFF, 16384, 16386, 19, 18},
                          Column{1, 100, 26, 26, 11, 10}, Column{2, 100, 26, 26, 13, 12}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " x " << c.x);
    const Rows mono = RowsOf(WindowList2992Io(96, 24, c.x, 0, c.index, false, 0x0501, kWindow2992Mono));
    const Rows colour = RowsOf(WindowList2992Io(96, 24, c.x, 0, c.index, false, 0x0501, kWindow2992Colour));
    // Guards the size() - 2 below, which is unsigned and would wrap on a shorter list. Counting
    // from the end suits both the 9-row and the 11-row list.
    ASSERT_GE(mono.size(), 2u);
    ASSERT_GE(colour.size(), 2u);
    EXPECT_EQ(mono[mono.size() - 2], (std::pair<uint16_t, uint16_t>{0x0A00, c.mono}));
    EXPECT_EQ(colour[colour.size() - 2], (std::pair<uint16_t, uint16_t>{0x0A00, c.colour}));
    EXPECT_EQ(mono.back(), (std::pair<uint16_t, uint16_t>{0x0B00, c.mono_constant}));
    EXPECT_EQ(colour.back(), (std::pair<uint16_t, uint16_t>{0x0B00, c.colour_constant}));
  }
}

TEST(Sensor2992, SequencerStepsOfExposureAndGain) {
  struct Case {
    uint32_t t, line, height;
    uint8_t index;
    bool low_noise;
    uint32_t q, frame;
  };
  for (const Case& c : {
           // (72 x 1000 + 590) / 1180 is 61 in whole numbers; the halved margin 2987 / 2 is cut to
           // 1493.
           Case{1000, 1180, 3000, 0, false, 1493, 3048},   // 61 lines: (3048 - 61) / 2
           Case{1000, 1180, 3000, 0, true, 2987, 3048},    // low noise: the whole margin
           Case{100000, 1180, 3000, 0, false, 1, 6105},    // 6102 lines stretch the frame
           Case{10000, 750, 1500, 1, false, 588, 1548},    // 2 x 2: the whole margin
           Case{100000, 750, 1500, 1, false, 1, 9603},
           Case{10000, 376, 998, 2, false, 3, 1918},       // 3 x 3 stretched: 3
           Case{10000, 400, 998, 2, false, 3, 1803},
           Case{100, 400, 998, 2, false, 514, 1046},       // 18 lines: (1046 - 18) / 2
           Case{1000, 0, 3000, 0, false, 1523, 3048},      // line length 0: one line, no clocks
       }) {
    SCOPED_TRACE(::testing::Message() << c.t << " us at " << c.line << ", index " << int(c.index) << " ln "
                                      << c.low_noise);
    const Lines2992Inputs in{.line_length = c.line, .window_height = c.height, .index = c.index, .low_noise = c.low_noise};
    // Widened before the multiplication, since 32 bits overflow from about 86 seconds on at 50
    // ticks a microsecond.
    const uint64_t ticks = uint64_t(c.t) * 50;
    const uint32_t clocks = c.line * c.q;
    EXPECT_EQ(RowsOf(SequencerExposureList2992(7, c.t, in), kTargetFpga),
              (Rows{{0xEC52, 7},
                    {0xEC44, uint16_t(ticks >> 32)},
                    {0xEC45, uint16_t(ticks >> 16)},
                    {0xEC46, uint16_t(ticks)},
                    {0xEC48, uint16_t(c.q)},
                    {0xEC49, uint16_t(c.frame >> 16)},
                    {0xEC4A, uint16_t(c.frame)},
                    {0xEC40, uint16_t(clocks >> 16)},
                    {0xEC41, uint16_t(clocks)}}));
  }
  // An hour reaches the ticks' top word.
  const Rows hour = RowsOf(SequencerExposureList2992(1, 3600000000u, {.line_length = 1180, .window_height = 3000}));
  ASSERT_EQ(hour.size(), 9u);
  // 180,000,000,000 / 2^32 is 41 in whole numbers, so the top word is 41. The exposure still fits
  // its 32-bit microsecond argument, which ends near 71.6 minutes.
  EXPECT_EQ(hour[1], (std::pair<uint16_t, uint16_t>{0xEC44, uint16_t(180000000000ull >> 32)}));
  EXPECT_EQ(hour[3], (std::pair<uint16_t, uint16_t>{0xEC46, uint16_t(180000000000ull & 0xFFFF)}));
  struct Gain {
    uint32_t gain;
    uint16_t code;
  };
  // The quotient is cut before it is subtracted: 409500 / 200 = 2047 gives 2049, and 409500 /
  // 10000 = 40 gives 4056. Gains of 99 and 0 are raised to 100 first, which also keeps 0 out of
  // the division.
  for (const Gain& g : {Gain{100, 1}, Gain{200, 2049}, Gain{10000, 4056}, Gain{99, 1}, Gain{0, 1}}) {
    EXPECT_EQ(RowsOf(SequencerGainList2992(3, g.gain), kTargetFpga), (Rows{{0xEC52, 3}, {0xEC43, g.code}})) << g.gain;
  }
}

TEST(Sensor2992, GammaGoesInBlocksAtConsecutiveIndices) {
  std::vector<uint16_t> curve(65536);
  // The product wraps at 16 bits, but 3 is odd, so all 65536 values stay distinct. A block sent
  // from the wrong offset therefore shows in its first entry.
  for (size_t i = 0; i < curve.size(); ++i) curve[i] = uint16_t(i * 3);
  struct Case {
    uint8_t bits;
    size_t blocks;
  };
  // Blocks are whole: 8 bits need 256 entries and still send 1024, while 11 bits need 2048 and
  // send two blocks.
  for (const Case& c : {Case{8, 1}, Case{10, 1}, Case{11, 2}, Case{12, 4}, Case{16, 64}}) {
    ostrel::testing::FakePort port;
    ASSERT_EQ(UploadLut2992(port, curve, c.bits), S_OK) << int(c.bits);
    ASSERT_EQ(port.ops.size(), c.blocks) << int(c.bits);
    for (size_t b = 0; b < c.blocks; ++b) {
      EXPECT_EQ(port.ops[b].request, 0xD9);
      EXPECT_EQ(port.ops[b].reg, 0x2200 + b);
      ASSERT_EQ(port.ops[b].data.size(), 2048u);
      uint16_t first = 0;
      std::memcpy(&first, port.ops[b].data.data(), 2);
      EXPECT_EQ(first, curve[b * 1024]);
    }
  }
  // Short tables and depths past 16 bits send nothing; a failing block ends the upload.
  struct Refused {
    size_t entries;
    uint8_t bits;
  };
  // 1023 entries fail even at 8 bits, because one full block is the least that is sent. 4095 is
  // one short of the four blocks of 12 bits.
  for (const Refused& r : {Refused{1023, 8}, Refused{4095, 12}, Refused{0, 10}, Refused{65536, 17}}) {
    ostrel::testing::FakePort port;
    EXPECT_EQ(UploadLut2992(port, std::span<const uint16_t>(curve.data(), r.entries), r.bits), E_INVALIDARG)
        << r.entries << " " << int(r.bits);
    EXPECT_TRUE(port.ops.empty());
  }
  ostrel::testing::FakePort failing;
  // The index counts from 0, so the second of the four blocks fails and the port's own error must
  // come back unchanged.
  failing.fail_at = 1;
  EXPECT_EQ(UploadLut2992(failing, curve, 12), E_GEN_FAILURE);
  EXPECT_EQ(failing.ops.size(), 1u);  // the first block went; nothing after the failure
}

TEST(Sensor2992, LongExposureTables) {
  EXPECT_EQ(RowsOf(LongExposureEnter2992(), kTargetFpga), (Rows{SensorRow(0x0002, 0x11), {0xEC69, 1}, {0x1F03, 1}}));
  // The order differs from entering: 0x1F03 is cleared first here and set last there. 0x0002
  // returns to 0x10, its start-up value.
  EXPECT_EQ(RowsOf(LongExposureLeave2992(), kTargetFpga),
            (Rows{{0x1F03, 0}, SensorRow(0x0002, 0x10), {0xEC69, 0}, SensorRow(0x019E, 0x01)}));
}

TEST(Sensor2992, ExposureTablesOfTheIoBoard) {
  // 10 ms at L 1180 on the full frame: g 610, V 3048, D 2438, s 1219 (0x4C3), E 500,000,
  // S = 1180 x 2438 x 50 / 72, T = 3128 x 1180 x 50 / 72, 3048 - 1830 lines of 30 ms.
  const Exposure2992IoInputs in{.lines = {.line_length = 1180, .window_height = 3000}, .version = 0x0501};
  const Exposure2992Io x = ExposureOf2992Io(10000, in);
  EXPECT_EQ(RowsOf(x.shutter_list, kTargetFpga),
            (Rows{{0x1F0A, 0}, {0x1F0B, 3048}, SensorRow(0x0016, 0xC3), SensorRow(0x0017, 0x04)}));
  EXPECT_EQ(RowsOf(x.main, kTargetFpga),
            (Rows{{0x0500, 0},
                  {0x0600, 3048},
                  {0x1F06, 0},
                  {0x1F07, 1218},
                  {0xEC05, 0},
                  {0xEC06, 500000 >> 16},
                  {0xEC10, 500000 & 0xFFFF},
                  {0xEC30, 1997805 >> 16},
                  {0xEC31, 1997805 & 0xFFFF},
                  {0xEC24, 0},
                  {0xEC0C, 2563222 >> 16},
                  {0xEC25, 2563222 & 0xFFFF},
                  {0xEC62, 0},
                  {0xEC63, 611},
                  {0xEC66, 3048}}));
  // Older FPGAs: the sensor alone, S counts the start line.
  Exposure2992IoInputs old = in;
  // One below kShutterFpga2992, the last version without the 0x1F0A / 0x1F0B rows. S becomes 1180
  // x 1219 x 50 / 72 = 998,902.
  old.version = 0x041E;
  const Exposure2992Io o = ExposureOf2992Io(10000, old);
  EXPECT_EQ(RowsOf(o.shutter_list), (Rows{SensorRow(0x0016, 0xC3), SensorRow(0x0017, 0x04)}));
  EXPECT_EQ(o.shutter_ticks, 998902u);
  // One frame per trigger: the exposure lines and three lines of shutter.
  Exposure2992IoInputs single = in;
  single.trigger = true;
  // Takes both the trigger flag and a burst of 1. The start line is then 3, S is 3 x 1180 x 50 /
  // 72 = 2458, and 0x1F0B holds g = 610 in place of the frame length.
  single.burst = 1;
  const Exposure2992Io s = ExposureOf2992Io(10000, single);
  EXPECT_EQ(RowsOf(s.shutter_list), (Rows{{0x1F0A, 0}, {0x1F0B, 610}, SensorRow(0x0016, 0x03), SensorRow(0x0017, 0)}));
  EXPECT_EQ(s.shutter_ticks, 2458u);
  // 60 s in 48 bits: 3,000,000,000 ticks reach the top word.
  const Exposure2992Io minute = ExposureOf2992Io(60000000, in);
  EXPECT_EQ(minute.ticks, 3000000000ull);
  // 3,000,000,000 is below 2^32, so this word stays 0 and 0xEC06 takes 45,776. The value is above
  // 2^31, so signed 32-bit arithmetic could not hold it.
  EXPECT_EQ(RowsOf(minute.main)[4], (std::pair<uint16_t, uint16_t>{0xEC05, 0}));
  EXPECT_EQ(RowsOf(minute.main)[5], (std::pair<uint16_t, uint16_t>{0xEC06, 3000000000u >> 16}));
  const Exposure2992Io hour = ExposureOf2992Io(3600000000u, in);
  EXPECT_EQ(hour.ticks, 180000000000ull);
  EXPECT_EQ(RowsOf(hour.main)[4], (std::pair<uint16_t, uint16_t>{0xEC05, uint16_t(180000000000ull >> 32)}));
}

}  // namespace
}  // namespace ostrel::models::cooled_c
