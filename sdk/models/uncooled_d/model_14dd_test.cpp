// The 1920 x 1080 sensor family of the uncooled group D (CPid14DD, CPid14DB): its
// arithmetic against the cameras' numbers (the line stretched for a 10 s exposure, the
// frame a precise value asks, precise 0 and line length 0, gain codes with the 100 %
// floor, window words, the ring, line-length bases and precise bounds, the five start-up
// tables), then the driver on its simulated cameras over all four records: open on chip id
// 0x2210, start at both rows in 8 bits and deep with stamped frames, bandwidth that writes
// no line length, exposure, gain, region, trigger modes with the start-up re-run for the
// mode, counts, strobe, sequencer, still switch, stop; and the faults the family's first
// form had: a trigger sync reporting success over a refused last write, a cancel leaving
// the stream paused when a step fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/model_14d0.h"
#include "models/uncooled_d/model_14dd.h"

namespace ostrel::models::uncooled_d {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

// Joins three 16-bit FPGA words of a write list into one 48-bit tick count. Sensor entries with
// the same register number are skipped, a later write to a register replaces an earlier one, and a
// register the list lacks counts as 0.
uint64_t Words48(const HwList& l, uint16_t top, uint16_t high, uint16_t low) {
  uint64_t t = 0, h = 0, lo = 0;
  for (const HwTriple& r : l.triples()) {
    if (r.reg == top && r.target == kTargetFpga) t = r.value;
    if (r.reg == high && r.target == kTargetFpga) h = r.value;
    if (r.reg == low && r.target == kTargetFpga) lo = r.value;
  }
  return t << 32 | h << 16 | lo;
}

// The two clocks the expected numbers rest on: 144 MHz with a shortest frame of 1106 lines, and
// the fast mode's 237.6 MHz with 1196.
constexpr Clock14DD k144{.hz = kClock14DD, .min_vts = 1106};
constexpr Clock14DD kFast{.hz = kFastClock14DD, .min_vts = 1196};

// ---- Arithmetic -------------------------------------------------------------------------------

TEST(Model14DDArithmetic, ExposureStretchesTheLineAndKeepsTheFrame) {
  const struct {
    const char* name;
    ExposureInputs14DD in;
    uint32_t precise_lines, hts, lines, vts;
    uint64_t frame_ticks, wait_ticks;
  } cases[] = {
      {"0 us: the shortest frame", {0, 2222, 0, k144}, 0, 2222, 0, 1106, 462453, 462453},
      {"1000 us at precise 300: the frame the rate asks", {1000, 2222, 300, k144}, 2153, 2222, 64, 2153, 898660,
       871660},
      {"10 s at 144 MHz, line 2222: the line stretches, the frame stays within 0xFFFB", {10000000, 2222, 0, k144}, 0,
       22370, 64371, 64371, 270012890, 12890},
      {"fast mode: 237.6 MHz, minVts 1196", {10000, 2100, 0, kFast}, 0, 2100, 1131, 1196, 286363, 16363},
      {"precise 0 and line length 0: no division, the line stretched from 0", {1000, 0, 300, k144}, 0, 4, 36000,
       36000, 27003, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure14DD e = ExposureOf14DD(c.in);
    // Ticks run at 27 per microsecond, whatever the sensor clock of the case is.
    EXPECT_EQ(e.expo_ticks, uint64_t(c.in.time_us) * 27);
    EXPECT_EQ(e.precise_lines, c.precise_lines);
    EXPECT_EQ(e.hts, c.hts);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vts, c.vts);
    EXPECT_LE(e.vts, 0xFFFBu);
    // The frame lasts vts + 4 lines, turned into 27 MHz ticks and cut down. For the 0 us case
    // (1106 + 4) * 2222 * 27 / 144 = 462453.75 gives 462453. The fast case gives 1200 * 2100 * 27
    // / 237.6 = 286363.
    EXPECT_EQ(e.frame_ticks, c.frame_ticks);
    // The wait is what the frame leaves after the exposure: 898660 - 27000 = 871660 in the 1000 us
    // case at precise 300, and only 12890 in the 10 s one.
    EXPECT_EQ(e.wait_ticks, c.wait_ticks);
    EXPECT_EQ(e.half_hts, c.hts / 2);
  }
}

TEST(Model14DDArithmetic, TheExposureListCarriesLinesFrameAndTicks) {
  // The 10 s case again, with hts 22370, 64371 lines and the same vts, because its large values
  // put something in nearly every byte and word of the list.
  const Exposure14DD e = ExposureOf14DD({10000000, 2222, 0, k144});
  const HwList l = ExposureList14DD(e);
  // Eleven sensor bytes, three tick counts of three FPGA words each, and one closing sensor write
  // make 21.
  ASSERT_EQ(l.triples().size(), 21u);
  // The sensor takes half the line length, 22370 / 2 = 11185, as two bytes. The exposure lines are
  // split 4, 8 and 4 bits over three registers, the last nibble in the upper half of its byte:
  // 64371 is 0xFB73, which goes out as 0x0F, 0xB7, 0x30.
  const std::vector<HwTriple> want_sensor = {
      {kTargetSensor14DD, 0x320C, 11185 >> 8}, {kTargetSensor14DD, 0x320D, 11185 & 0xFF},
      {kTargetSensor14DD, 0x322E, 64371 >> 8}, {kTargetSensor14DD, 0x322F, 64371 & 0xFF},
      {kTargetSensor14DD, 0x3230, 0x00},       {kTargetSensor14DD, 0x3231, 0x04},
      {kTargetSensor14DD, 0x320E, 64375 >> 8}, {kTargetSensor14DD, 0x320F, 64375 & 0xFF},
      {kTargetSensor14DD, 0x3E00, (64371 >> 12) & 0x0F}, {kTargetSensor14DD, 0x3E01, (64371 >> 4) & 0xFF},
      {kTargetSensor14DD, 0x3E02, (64371 & 0x0F) << 4}};
  EXPECT_EQ(std::vector<HwTriple>(l.triples().begin(), l.triples().begin() + 11), want_sensor);
  // The frame ticks need more than one word: 270012890 = 4120 * 65536 + 4570, so the high word is
  // 4120, the low one 4570 and the top one 0.
  EXPECT_EQ(Words48(l, 0x0700, 0x0500, 0x0600), 270012890u);
  EXPECT_EQ(Words48(l, 0xEC05, 0xEC06, 0xEC10), 270000000u);
  EXPECT_EQ(Words48(l, 0xEC24, 0xEC0C, 0xEC25), 12890u);
  // The sensor's 0x0100 = 1 has to close the list, after the timing of both the sensor and the
  // FPGA.
  EXPECT_EQ(l.triples().back(), (HwTriple{kTargetSensor14DD, 0x0100, 1}));
  // An exposure past 48 bits of ticks saturates rather than wrapping.
  const HwList huge = ExposureList14DD({.expo_ticks = 1ull << 50, .frame_ticks = 1ull << 50});
  // Cutting 1 << 50 to 48 bits would leave 0 in all three words, which is a zero exposure in place
  // of the longest one.
  EXPECT_EQ(Words48(huge, 0xEC05, 0xEC06, 0xEC10), 0xFFFFFFFFFFFFu);
}

TEST(Model14DDArithmetic, PreciseFrameLinesAndBounds) {
  // The smallest precise the bound allows asks past 0xFFFF lines: limited.
  EXPECT_EQ(MinPrecise14DD(kCUd15, 2222, k144), 9u);
  EXPECT_EQ(MinPrecise14DD(kCUd16, 2222, k144), 9u);
  // Precise counts tenths of a frame per second. At 0.9 frames per second, 1.44e9 / (2222 * 9) is
  // about 72007 lines, more than 16 bits hold, so the answer stops at 0xFFFF.
  EXPECT_EQ(PreciseFrameLines14DD(2222, 9, kClock14DD), 0xFFFFu);
  EXPECT_EQ(MinPrecise14DD(kCUd15, 2100, kFast), 17u);
  // The same limit at the fast clock: 2.376e9 / (2100 * 17) is about 66554 lines.
  EXPECT_EQ(PreciseFrameLines14DD(2100, 17, kFastClock14DD), 0xFFFFu);
  EXPECT_EQ(PreciseFrameLines14DD(2222, 300, kClock14DD), 2153u);
  // A precise value or line length of 0 answers 0 lines, meaning no frame is asked. The exposure
  // then falls back on its own lines and the clock's minimum.
  EXPECT_EQ(PreciseFrameLines14DD(2222, 0, kClock14DD), 0u);
  EXPECT_EQ(PreciseFrameLines14DD(0, 300, kClock14DD), 0u);
  // A line under half a microsecond: round(1.44e9 / 600) - 4.
  EXPECT_EQ(PreciseFrameLines14DD(2, 300, kClock14DD), 0xFFFFu);
  // 1.44e9 / (60 * 30000) = 800 lines, less the 4 the sensor's frame register adds back, is 796.
  EXPECT_EQ(PreciseFrameLines14DD(60, 30000, kClock14DD), 796u);
  // The upper bound is lower than the shortest frame alone would give: 1.44e9 / (2222 * 1110) is
  // about 583 against 570 here, and the fast mode's 2.376e9 / (2100 * 1200) is about 942 against
  // 905.
  EXPECT_EQ(MaxPrecise14DD(2222, k144), 570u);
  EXPECT_EQ(MaxPrecise14DD(2100, kFast), 905u);
  // Before the first bandwidth set (line 500) the rounded line time is 0: no division.
  EXPECT_EQ(MaxPrecise14DD(500, k144), 2594u);
  // A line length of 0 yields 0 for both bounds instead of a division by it.
  EXPECT_EQ(MaxPrecise14DD(0, k144), 0u);
  EXPECT_EQ(MinPrecise14DD(kCUd15, 0, k144), 0u);
}

TEST(Model14DDArithmetic, GainCodesFloorAt100Percent) {
  // The codes follow a step of (gain - 100) / 40, cut down. Its remainder by 63 is added to 0x40
  // as the fine code, and each 63 steps move the coarse code on until it stops at 0x3F. 2580 gives
  // step 62, the last with coarse 0x03; 2620 gives step 63, so coarse becomes 0x07 and fine
  // returns to 0x40. 15000 gives step 372, and 372 % 63 = 57 makes 0x79.
  const struct {
    uint32_t gain;
    uint8_t coarse, fine;
  } cases[] = {{100, 0x03, 0x40}, {15000, 0x3F, 0x79}, {5000, 0x07, 0x40 + 122 % 63}, {2580, 0x03, 0x40 + 62},
               {2620, 0x07, 0x40}, {50, 0x03, 0x40},    {0, 0x03, 0x40},   {0xFFFF, 0x3F, 0x40 + 1635 % 63}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    const HwList l = SequencerGainList14DD(2, c.gain);
    // 0xEC52 names the sequencer step and comes before the two codes meant for it. The vectors are
    // compared whole, so order counts as well as content.
    EXPECT_EQ(l.triples(), (std::vector<HwTriple>{{kTargetFpga, 0xEC52, 2}, {kTargetFpga, 0xEC42, c.coarse},
                                                  {kTargetFpga, 0xEC43, c.fine}}));
  }
}

TEST(Model14DDArithmetic, ModesWindowRingAndLineLengths) {
  // The three flags are binned, deep and trigger. The fast clock needs kCUd15 with all three off;
  // a deep or triggered start drops it to 144 MHz, and kCUd16 has 144 MHz even with all three off.
  EXPECT_EQ(ClockOf14DD(kCUd15, false, false, false), kFast);
  EXPECT_EQ(ClockOf14DD(kCUd15, false, false, true), k144);
  EXPECT_EQ(ClockOf14DD(kCUd15, false, true, false), k144);
  // The binned row keeps 144 MHz but has 540 lines to read, so its shortest frame falls to 560.
  EXPECT_EQ(ClockOf14DD(kCUd15, true, false, false), (Clock14DD{kClock14DD, 560}));
  EXPECT_EQ(ClockOf14DD(kCUd16, false, false, false), k144);
  EXPECT_EQ(ClockOf14DD(kCUd16, true, false, false), (Clock14DD{kClock14DD, 560}));

  // Width and left edge go out in units of four pixels, 1920 / 4 = 480 and 16 / 4 = 4, while
  // height and top are in lines. On row 0 of kCUd16 the top gets 3 more lines: 8 + 3 = 11.
  EXPECT_EQ(WindowList14DD(kCUd16, 0, 1920, 1080, 16, 8).triples(),
            (std::vector<HwTriple>{{kTargetFpga, 0x0800, 480}, {kTargetFpga, 0x0900, 1080}, {kTargetFpga, 0x0A00, 4},
                                   {kTargetFpga, 0x0B00, 11}}));
  // The added lines belong to row 0 of kCUd16 alone: its binned row, and kCUd15 below, write the
  // top of 8 as given.
  EXPECT_EQ(WindowList14DD(kCUd16, 1, 960, 540, 0, 8).triples().back(), (HwTriple{kTargetFpga, 0x0B00, 8}));
  EXPECT_EQ(WindowList14DD(kCUd15, 0, 960, 540, 0, 8).triples().back(), (HwTriple{kTargetFpga, 0x0B00, 8}));

  // The base is the line length at 100 % bandwidth. On USB 3 it changes with row, depth and
  // trigger mode. On USB 2 it is more than ten times longer, and the binned deep case stands at
  // twice the full 8-bit one: 49160 = 2 * 24580.
  const struct {
    const Row14DD* row;
    bool usb3, binned, deep, trigger;
    uint32_t base;
  } bases[] = {{&kCUd15, true, false, false, false, 2100}, {&kCUd15, true, false, true, false, 2222},
               {&kCUd15, true, false, false, true, 2222},  {&kCUd15, true, true, false, false, 2200},
               {&kCUd16, true, false, false, false, 2222}, {&kCUd16, true, true, true, true, 2114},
               {&kCUd16, false, false, false, false, 24580}, {&kCUd15, false, true, true, false, 49160}};
  for (const auto& b : bases) {
    EXPECT_EQ(LineLengthBase14DD(*b.row, b.usb3, b.binned, b.deep, b.trigger), b.base) << b.row->label;
  }
  // The base grows by 100 / percent: 2100 * 100 / 50 = 4200.
  EXPECT_EQ(LineLengthFor(2100, 50), 4200u);
  // 24580 * 100 / 7 is about 351000, far past 16 bits, so the line length is held at 0xFFFE.
  EXPECT_EQ(LineLengthFor(24580, 7), 0xFFFEu);

  // The ring as one group of eight: 1920 x 1080 in 8 bits and deep.
  const Ring ring = ComputeRing(RingForm::kE, {.width = 1920, .height = 1080});
  // The first entry is the number of frames the ring holds, and 0x5C00 is one frame in KiB: 1920 *
  // 1080 / 1024 = 2025.
  EXPECT_EQ(ring.bulk.triples(),
            (std::vector<HwTriple>{{kTargetFpga, 0xB600, 245}, {kTargetFpga, 0xB800, 0xB400},
                                   {kTargetFpga, 0xBA00, 0x1F}, {kTargetFpga, 0xBC00, 0x4400},
                                   {kTargetFpga, 0xBE00, 0x1E57}, {kTargetFpga, 0x5A00, 0x0400},
                                   {kTargetFpga, 0x5C00, 2025}, {kTargetFpga, 0x5E00, 0}}));
  const Ring deep = ComputeRing(RingForm::kE, {.width = 1920, .height = 1080, .deep = true});
  // Two bytes per sample double a frame to 4050 KiB, so the ring holds about half as many: 122
  // instead of 245.
  EXPECT_EQ(deep.count, 122u);
  EXPECT_EQ(deep.bulk.triples()[6], (HwTriple{kTargetFpga, 0x5C00, 4050}));
}

TEST(Model14DDArithmetic, FiveStartUpTablesWithTheirGivenRows) {
  // Answers the first value a table gives a register, or -1 when the register is absent. As table
  // values are not negative, -1 can't be mistaken for one.
  const auto reg = [](std::span<const HwTriple> t, uint16_t r) {
    for (const HwTriple& x : t) {
      if (x.reg == r) return int(x.value);
    }
    return -1;
  };
  const struct {
    const char* name;
    std::span<const HwTriple> table;
    size_t rows;
    uint16_t width, height;
  } tables[] = {{"14DD fast", StartTable14DD(kCUd15, false, false, false), 337, 1920, 1080},
                {"14DD deep", StartTable14DD(kCUd15, false, true, false), 293, 1920, 1080},
                {"14DD trigger", StartTable14DD(kCUd15, false, false, true), 293, 1920, 1080},
                {"14DD binned", StartTable14DD(kCUd15, true, false, false), 290, 960, 540},
                {"14DB full: its own height word", StartTable14DD(kCUd16, false, false, false), 293, 1920, 0x0442},
                {"14DB binned", StartTable14DD(kCUd16, true, true, true), 290, 960, 540}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    // The row count is asserted before anything is compared. A wrong count leaves the whole test
    // here, so the iterators below, and the pairwise walk in differing, which uses one table's
    // length for both, stay inside their tables.
    ASSERT_EQ(t.table.size(), t.rows);
    for (const HwTriple& r : t.table) EXPECT_EQ(r.target, kTargetSensor14DD);
    EXPECT_EQ(std::vector<HwTriple>(t.table.begin(), t.table.begin() + 4),
              (std::vector<HwTriple>{{kTargetSensor14DD, 0x0103, 0x01}, {kTargetSensor14DD, 0x0100, 0x00},
                                     {kTargetSensor14DD, 0x36E9, 0x80}, {kTargetSensor14DD, 0x36F9, 0x80}}));
    EXPECT_EQ(std::vector<HwTriple>(t.table.end() - 3, t.table.end()),
              (std::vector<HwTriple>{{kTargetSensor14DD, 0x4827, 0x42}, {kTargetSensor14DD, 0x4818, 0x00},
                                     {kTargetSensor14DD, 0x4819, 0x80}}));
    // Each size is two bytes, high byte first. 14DB's full table gives a height of 0x0442, which
    // is 1090 lines, although the window still asks for 1080.
    EXPECT_EQ(reg(t.table, 0x3208) << 8 | reg(t.table, 0x3209), t.width);
    EXPECT_EQ(reg(t.table, 0x320A) << 8 | reg(t.table, 0x320B), t.height);
    // No placeholder reaches a register a body writes.
    for (const uint16_t used : {0x320C, 0x320D, 0x320E, 0x320F, 0x322E, 0x322F, 0x3E00, 0x3E08, 0x3E09}) {
      // -1 means the table has no such row. These registers carry the line length, frame, exposure
      // and gain, which the driver writes itself, so a row here would overwrite a value in use
      // whenever the start-up runs again.
      EXPECT_EQ(reg(t.table, used), -1) << used;
    }
  }
  // 14DB's tables are 14DD's but for the rows the cameras differ in.
  const auto differing = [](std::span<const HwTriple> a, std::span<const HwTriple> b) {
    // Lists the registers of the rows that differ, in table order. The tables are compared row by
    // row, so one inserted row would make nearly all the later ones differ too.
    std::vector<uint16_t> regs;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!(a[i] == b[i])) regs.push_back(a[i].reg);
    }
    return regs;
  };
  // 14DD's deep table is the partner for 14DB's full one because both run at 144 MHz; the fast
  // table has 337 rows and could not be matched row by row.
  EXPECT_EQ(differing(StartTable14DD(kCUd15, false, true, false), StartTable14DD(kCUd16, false, false, false)),
            (std::vector<uint16_t>{0x320B, 0x3211}));
  EXPECT_EQ(reg(StartTable14DD(kCUd16, false, false, false), 0x320B), 0x42);
  EXPECT_EQ(reg(StartTable14DD(kCUd16, false, false, false), 0x3211), 0x01);
  EXPECT_EQ(differing(StartTable14DD(kCUd15, true, false, false), StartTable14DD(kCUd16, true, false, false)),
            (std::vector<uint16_t>{0x3213, 0x3222}));
  EXPECT_EQ(reg(StartTable14DD(kCUd16, true, false, false), 0x3213), 0x02);
  EXPECT_EQ(reg(StartTable14DD(kCUd15, true, false, false), 0x3222), 0x02);
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Row14DD* row;
  // Checked against the record's USB 3 flag at open, then used to choose the expected line-length
  // base.
  bool usb3;
};
// GoogleTest finds this overload through the namespace and prints the name in failure messages
// instead of the struct's bytes.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M14DD", 552, "SIM-M14DD", &kCUd15, true},
    {"M14DD_USB2", 553, "SIM-M14DD-USB2", &kCUd15, false},
    {"M14DB", 554, "SIM-M14DB", &kCUd16, true},
    {"M14DB_USB2", 555, "SIM-M14DB-USB2", &kCUd16, false},
};

class Model14DDDriverTest : public uncooled_a::testing::UncooledSimTest<CPid14DD, Row14DD>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  const Row14DD& row() const { return *GetParam().row; }
  CPid14DD& OpenRecord() { return Open(GetParam().record, GetParam().model, row()); }

  // The I2C writes since `mark`, in order.
  std::vector<HwTriple> I2cWrites(size_t mark) const {
    // Gives the sensor writes the same form as the start-up tables, so that the two can be
    // compared directly.
    std::vector<HwTriple> out;
    for (const auto& [address, value] : Writes(mark, camsim::Space::kSonyI2c)) {
      out.push_back({kTargetSensor14DD, uint16_t(address), uint16_t(value)});
    }
    return out;
  }
  // The start-up table of the mode went out whole since `mark`.
  void ExpectTableSent(size_t mark, std::span<const HwTriple> table) {
    const std::vector<HwTriple> sent = I2cWrites(mark);
    // The table has to appear as one unbroken run in its own order. Writes before or after it are
    // allowed, but one sent in between makes the search fail.
    EXPECT_NE(std::search(sent.begin(), sent.end(), table.begin(), table.end()), sent.end())
        << "the table of " << table.size() << " rows";
  }
  // Reads the registers' present state on the simulated camera, where Words48 reads a list that
  // was not sent.
  uint64_t Ticks48(uint16_t top, uint16_t high, uint16_t low) const {
    return uint64_t(Reg(top)) << 32 | uint64_t(Reg(high)) << 16 | Reg(low);
  }
  void ExpectExposureOnTheWire(const CPid14DD& d, uint32_t t) {
    // The expected values come from the driver's own line length, precise and clock at this
    // moment, so this must be called before any of them changes again. It shows that the wire
    // carries what ExposureOf14DD computes; the arithmetic tests hold that function to fixed
    // numbers.
    const Exposure14DD e =
        ExposureOf14DD({.time_us = t, .line_length = d.line_length(), .precise = d.m_precise, .clock = d.clock()});
    EXPECT_EQ(I2c(0x320C) << 8 | I2c(0x320D), e.half_hts);
    EXPECT_EQ(I2c(0x322E) << 8 | I2c(0x322F), e.vts);
    EXPECT_EQ(I2c(0x320E) << 8 | I2c(0x320F), e.vts + 4);
    // Puts the 4, 8 and 4 bits of the exposure lines back together, undoing the shift of the last
    // nibble.
    EXPECT_EQ(I2c(0x3E00) << 12 | I2c(0x3E01) << 4 | I2c(0x3E02) >> 4, e.lines & 0xFFFF);
    EXPECT_EQ(Ticks48(0x0700, 0x0500, 0x0600), e.frame_ticks);
    EXPECT_EQ(Ticks48(0xEC05, 0xEC06, 0xEC10), e.expo_ticks);
    EXPECT_EQ(Ticks48(0xEC24, 0xEC0C, 0xEC25), e.wait_ticks);
    EXPECT_EQ(I2c(0x0100), 1u);
  }
  size_t RequestsWith(size_t mark, uint8_t request, uint16_t value) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
      n += op.request == request && op.wire_value == value;
    }
    return n;
  }
  // The number of control requests `op` sends on a fresh mark.
  template <class F>
  size_t RequestCount(F op) {
    // The count comes from a run that succeeds, and tells a test which request of the same
    // operation is its last.
    const size_t mark = cam->trace().Mark();
    op();
    return cam->trace().Since(mark, OpKind::kVendorRequest).size();
  }
};

TEST_P(Model14DDDriverTest, OpensOnItsChipIdAndReadsTheVersionOnDemand) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(GetParam().name).substr(0, 5));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid14DD& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  // Opening reads the chip id but not the version, which is fetched only when ReadFpgaVersion
  // asks.
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0106);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  // The mask leaves out bits 16 to 27, so nothing is claimed about them here.
  EXPECT_EQ(d.GetCaps() & 0xF000FFFFu, 0x30000003u);
  // 500 is the line length a driver holds until a start or SetBandwidth gives it the mode's own.
  EXPECT_EQ(d.line_length(), 500u);
  EXPECT_EQ(d.m_clock_factor, 27.0);
  EXPECT_TRUE(Writes(0).empty());
  // Before the first bandwidth set the bounds divide by nothing that is 0.
  EXPECT_EQ(d.GetMaxFrameRate(), MaxPrecise14DD(500, d.clock()));
  Unplug();
  // An id one off the expected 0x2210 ends the open with the Win32 general failure, code 31, as an
  // HRESULT, and the camera has not been written to.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, row(), 0x2211), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model14DDDriverTest, StartsAtEveryRowInBothDepthsAndStreamsStampedFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "row " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      const uint32_t w = index == 0 ? 1920 : 960, h = index == 0 ? 1080 : 540;
      // Each combination opens a new camera and unplugs it at the end, so a mark of 0 covers this
      // start alone.
      CPid14DD& d = OpenRecord();
      Started(d, index, format);
      // The depth is written exactly once per start, not switched to and fro.
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(Reg(0x0400), index);
      ExpectTableSent(0, StartTable14DD(row(), index != 0, deep, false));
      // The binned table of kCUd15 itself sets 0x3222 to 2, so in video mode a later write has to
      // bring it to 0.
      EXPECT_EQ(I2c(0x3222), 0u);
      EXPECT_EQ(Reg(0x0800), w / 4);
      EXPECT_EQ(Reg(0x0900), h);
      EXPECT_EQ(Reg(0x0A00), 0u);
      EXPECT_EQ(Reg(0x0B00), index == 0 ? row().top_add_row0 : 0u);
      EXPECT_EQ(Reg(0xB600), ComputeRing(RingForm::kE, {.width = w, .height = h, .deep = deep}).count);
      EXPECT_EQ(Reg(0xEC00), 0u);
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);
      // 0xEE00 = 1 has to be the last FPGA write of a start, after window, ring and the release of
      // frames by 0x0100.
      EXPECT_EQ(Writes(0).back(), (std::pair<uint32_t, uint32_t>{0xEE00, 1}));
      EXPECT_EQ(d.clock(), ClockOf14DD(row(), index != 0, deep, false));
      EXPECT_EQ(d.line_length(), LineLengthBase14DD(row(), GetParam().usb3, index != 0, deep, false));
      // Precise 100 asks 10 frames per second, so the 10 ms exposure fits well inside the frame.
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      ExpectExposureOnTheWire(d, 10000);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, w, h, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 3u);
      for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
        EXPECT_GT(frames[i].info.timestamp, frames[i - 1].info.timestamp);
      }
      const size_t stop = cam->trace().Mark();
      EXPECT_EQ(d.StopCamera(), S_OK);
      // A stop is one FPGA write and nothing else.
      EXPECT_EQ(Writes(stop), (group2::testing::WriteList{{0x0100, 0}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model14DDDriverTest, BandwidthWritesNoLineLengthAndExposureGainRegionFollow) {
  CPid14DD& d = Started(OpenRecord(), 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, false), S_OK);
  EXPECT_TRUE(Writes(mark, camsim::Space::kSonyI2c).empty());
  // A bandwidth change may touch the ring's registers only. The new line length stays in the
  // driver until an exposure is set.
  for (const auto& [reg, value] : Writes(mark)) {
    EXPECT_TRUE((reg >= 0xB600 && reg <= 0xBE00) || (reg >= 0x5A00 && reg <= 0x5E00)) << std::hex << reg;
  }
  const uint32_t base = LineLengthBase14DD(row(), GetParam().usb3, false, false, false);
  EXPECT_EQ(d.line_length(), LineLengthFor(base, 50));
  // The next exposure carries it.
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(5000), S_OK);
  ExpectExposureOnTheWire(d, 5000);
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), MaxPrecise14DD(base, d.clock()));
  EXPECT_EQ(d.GetMinFrameRate(), MinPrecise14DD(row(), base, d.clock()));
  // The three times cover the shortest frame, an exposure inside the frame, and one that stretches
  // the line.
  for (const uint32_t t : {0u, 1000u, 10000000u}) {
    ASSERT_EQ(d.SetExpoTimeInternal(t), S_OK);
    ExpectExposureOnTheWire(d, t);
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3E08), Values{0x03});
  // The fine code goes out twice for one gain set, the coarse code once.
  EXPECT_EQ(I2cValues(mark, 0x3E09), (Values{0x40, 0x40}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(50), S_OK);  // below 100 %: the floor, not c = -1 as 16 bits
  EXPECT_EQ(I2cValues(mark, 0x3E08), Values{0x03});
  // A region: FPGA crop only, the sensor's table untouched; frames of its size.
  const RoiRect roi = d.AlignRoi({10, 5, 300, 40});
  uncooled_a::testing::ExpectRect(roi, {0, 4, 304, 40});
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(roi);
  // 0x0103 is the first row of every start-up table, so its absence shows that no table was sent
  // again.
  EXPECT_TRUE(I2cValues(mark, 0x0103).empty());
  EXPECT_EQ(Reg(0x0800), 76u);
  EXPECT_EQ(Reg(0x0900), 36u);
  EXPECT_EQ(Reg(0x0A00), 0u);
  EXPECT_EQ(Reg(0x0B00), 4u + row().top_add_row0);
  EXPECT_EQ(ReadFrames(d, 2, 304, 36, 1, buffer_, 68).size(), 2u);
  // An empty rectangle stands for the whole row.
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 480u);
  EXPECT_EQ(Reg(0x0900), 1080u);
  uncooled_a::testing::ExpectRect(d.AlignRoi({}), {0, 0, 1920, 1080});
  // The realtime switch empties the ring count and restores it.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model14DDDriverTest, ModeDepthAndRowChangesRunTheStartUpForTheMode) {
  CPid14DD& d = Started(OpenRecord(), 0);
  // Trigger mode: the triggered table, 0x3222 = 2, 144 MHz, the triggered line length.
  size_t mark = cam->trace().Mark();
  // The field takes the new mode first, and the argument is the mode being left. The calls in
  // these tests all follow that pattern.
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  ExpectTableSent(mark, StartTable14DD(row(), false, false, true));
  EXPECT_EQ(I2c(0x3222), 2u);
  // On 14DD this leaves the fast clock, so the line length has to change with it: on USB 3 the
  // base goes from 2100 to 2222.
  EXPECT_EQ(d.clock(), k144);
  EXPECT_EQ(d.line_length(), LineLengthBase14DD(row(), GetParam().usb3, false, false, true));
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(RequestsWith(mark, 0x01, 3), 1u);  // bLegacyInit(3)
  // Video again: the fast table on 14DD, frames released by 0x0100.
  mark = cam->trace().Mark();
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  ExpectTableSent(mark, StartTable14DD(row(), false, false, false));
  EXPECT_EQ(I2c(0x3222), 0u);
  EXPECT_EQ(Reg(0xEC00), 0u);
  // Going back to video also clears the mixed trigger (0xEC29) and the sequencer (0xEC50), not
  // just the trigger enable.
  EXPECT_EQ(Reg(0xEC29), 0u);
  EXPECT_EQ(Reg(0xEC50), 0u);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(d.clock(), ClockOf14DD(row(), false, false, false));
  // Deep samples: the deep table.
  mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  ExpectTableSent(mark, StartTable14DD(row(), false, true, false));
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(d.line_length(), LineLengthBase14DD(row(), GetParam().usb3, false, true, false));
  // Back to 8 bits, because the still switch below is checked against the 8-bit table and one byte
  // per sample.
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // The still switch to the binned row: its table and whole row, then back.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  ExpectTableSent(mark, StartTable14DD(row(), true, false, false));
  EXPECT_EQ(Reg(0x0400), 1u);
  EXPECT_EQ(Reg(0x0800), 240u);
  EXPECT_EQ(Reg(0x0900), 540u);
  EXPECT_EQ(Reg(0x0B00), 0u);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(ReadFrames(d, 2, 960, 540, 1, buffer_, 68).size(), 2u);
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(Reg(0x0800), 480u);
  EXPECT_EQ(Reg(0x0B00), row().top_add_row0);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model14DDDriverTest, TriggerCountsStrobeAndTheSequencer) {
  CPid14DD& d = Started(OpenRecord(), 0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(I2cValues(mark, 0x0100), (Values{0, 1}));  // the sensor restarts its frame
  // The trigger line is lowered first, so the 1 makes a rising edge even if an earlier call had
  // left it high.
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // An external trigger source takes the count without the pulse.
  d.m_trigger_source = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  EXPECT_TRUE(I2cValues(mark, 0x0100).empty());
  // Back to the software source; with the external one the calls below would send no pulse.
  d.m_trigger_source = 5;
  // Continuous: trigger operation left, frames free running.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  // Cancel: between the pauses the sensor is started again and triggered.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  // One pause and one resume: the stream is held while the cancel restarts the sensor and flushes.
  EXPECT_EQ(RequestsWith(mark, 0x89, 1), 1u);
  EXPECT_EQ(RequestsWith(mark, 0x89, 0), 1u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0, 1, 0, 1, 0}));  // three flushes
  // Strobe on the 27 MHz I/O clock.
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  // The delay is a 32-bit tick count over two registers, high word first: 100 us * 27 = 2700.
  EXPECT_EQ(Reg(0xEC1C) << 16 | Reg(0xEC1D), 2700u);
  ASSERT_EQ(d.SetStrobeDuration(1000), S_OK);
  EXPECT_EQ(Reg(0xEC1E) << 16 | Reg(0xEC1F), 27000u);
  // Sequencer: the step's lines, frame and ticks; its gain codes; off re-applies the exposure.
  ASSERT_EQ(d.SetSequencerMode(2), S_OK);
  EXPECT_EQ(Reg(0xEC50), 2u);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  const Exposure14DD e =
      ExposureOf14DD({.time_us = 20000, .line_length = d.line_length(), .precise = d.m_precise, .clock = d.clock()});
  // As with the gain, 0xEC52 selects the step that the values below belong to.
  EXPECT_EQ(Reg(0xEC52), 1u);
  EXPECT_EQ(Reg(0xEC62), e.half_hts);
  EXPECT_EQ(Reg(0xEC63), e.vts);
  EXPECT_EQ(Reg(0xEC64), 4u);
  EXPECT_EQ(Reg(0xEC67), e.vts + 4);
  EXPECT_EQ(Reg(0xEC66), e.lines);
  // 20000 us * 27 = 540000 ticks.
  EXPECT_EQ(Ticks48(0xEC44, 0xEC45, 0xEC46), 540000u);
  EXPECT_EQ(Ticks48(0xEC65, 0xEC49, 0xEC4A), e.frame_ticks);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(Reg(0xEC42), 0x03u);
  // Gain 200 is step (200 - 100) / 40 = 2, so the fine code is 0x40 + 2.
  EXPECT_EQ(Reg(0xEC43), 0x42u);
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_EQ(Reg(0xEC50), 0u);
  // External trigger with the mixed software trigger.
  d.m_mixed_trigger = 1;
  d.m_trigger_mode = 2;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC29), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model14DDDriverTest, AStartInTriggerModeKeepsTheTransferStopped) {
  CPid14DD& d = OpenRecord();
  // Set before the start, so the triggered table goes out at once, without a video start before
  // it.
  d.m_trigger_mode = 1;
  Started(d, 0);
  ExpectTableSent(0, StartTable14DD(row(), false, false, true));
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  std::vector<uint32_t> order;
  for (const auto& [reg, value] : Writes(0)) {
    if (reg == 0xF400 || reg == 0xF600 || reg == 0xEE00) order.push_back(reg);
  }
  // A row with a Bayer pattern writes 0xF400 and 0xF600 once each before 0xEE00; a row without one
  // skips both.
  EXPECT_EQ(order, row().isp.bayer != 0 ? (Values{0xF400, 0xF600, 0xEE00}) : Values{0xEE00});
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ReadFrames(d, 1, 1920, 1080, 1, buffer_, 68).size(), 1u);
}

// The monochrome camera's first form reported success after its last writes whatever
// they answered: a sync whose final sensor write is refused is a failure.
TEST_P(Model14DDDriverTest, ATriggerSyncAnswersItsLastWrite) {
  CPid14DD& d = Started(OpenRecord(), 0);
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    const size_t requests = RequestCount([&] { EXPECT_EQ(d.SetTriggerSync(on), S_OK); });
    camsim::Faults faults;
    // Lets all but the last request through and refuses the next one. This relies on a repeated
    // sync sending as many requests as the counted one.
    faults.stall_after = uint32_t(requests - 1);
    faults.stall_next = 1;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.SetTriggerSync(on)));
    cam->SetFaults({});
  }
}

// A cancel that fails inside stops there and answers the failure, and still resumes the
// stream it paused.
TEST_P(Model14DDDriverTest, AFailedCancelStillResumesTheStream) {
  CPid14DD& d = Started(OpenRecord(), 0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  // The start-up table (bulk lists) or the sensor's own writes refused inside the sync.
  for (const uint8_t request : {uint8_t(0x22), uint8_t(0x26)}) {
    SCOPED_TRACE(int(request));
    const size_t mark = cam->trace().Mark();
    camsim::Faults faults;
    // Refuses requests by their code, so the pause and resume, which use 0x89, still reach the
    // camera.
    faults.stall_request = request;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
    cam->SetFaults({});
    EXPECT_EQ(RequestsWith(mark, 0x89, 1), 1u);
    EXPECT_EQ(RequestsWith(mark, 0x89, 0), 1u);
    EXPECT_TRUE(ValuesOf(mark, 0xB200).empty());  // it stopped at the failure
  }
}

TEST_P(Model14DDDriverTest, ARefusedStartTableEndsTheStart) {
  CPid14DD& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_request = 0x22;
  cam->SetFaults(faults);
  // Started would set the format, but this test calls InitSensor directly and so sets it by hand.
  d.m_pixel_format = 0;
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.InitSensor()));
  // A refused table ends the start at once: no write to the sensor's 0x0100 follows, so the sensor
  // is not set running on half a configuration.
  EXPECT_TRUE(I2cValues(mark, 0x0100).empty());
  EXPECT_TRUE(FAILED(d.SetTriggerSync(false)));
  cam->SetFaults({});
}

INSTANTIATE_TEST_SUITE_P(Records, Model14DDDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
