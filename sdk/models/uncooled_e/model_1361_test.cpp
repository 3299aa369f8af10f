// Cameras 1361 and 1363 on the 0x541A boards' design: the rows' arithmetic against the
// cameras' numbers (exposure with the 3 us and L x 4 (8) / 74.25 + 2.53 us offsets, the
// 28 / 48 line margins, the readout of the window's rows + 120 or 1190 lines, the 24-bit
// cap, precise 0 and line length 0, the strobe pairs from the kept times; gain codes
// from a floor of 100 %; line lengths, frame minima and bounds by model, index, depth
// and interface; windows and mode lists of both models; the frame memory's two
// packings), then the drivers on their simulated cameras over every record: open (a
// wrong chip id times out), start at both readouts in 8 bits and deep with counted,
// stamped frames, bandwidth, a region, bin or skip, software trigger with a count of 3
// and continuous, strobe delay and duration, the sequencer, the still switch, stop, no
// unknown request.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/io_line_541a_driver_scenario.h"
#include "models/uncooled_e/model_1361.h"

namespace ostrel::models::uncooled_e {
namespace {

using camsim::OpKind;
using uncooled_a::Exposure541a;
using uncooled_a::Exposure541aInputs;
using uncooled_a::Row541a;
using uncooled_a::testing::Pair32Of;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;
using uncooled_d::Row1359;

// ---- Arithmetic ---------------------------------------------------------------------------

TEST(Model1361Arithmetic, ExposureTable) {
  struct Case {
    const char* what;
    Exposure541aInputs in;
    uint32_t offset, lines, frame, start;
    uint64_t ticks, readout, loop, delay, duration;
  };
  // Full readout at 100 % over USB 3 in 8 bits: line length 534, frame minimum 2208
  // (H + 160); one readout 2048 + 120 = 2168 lines -> 50 x 534 x 2168 / 74.25 ticks.
  const auto full = [](uint32_t t, uint32_t l, uint32_t p, bool trigger = false) {
    return Exposure541aInputs{t, l, p, 2208, 2448, 2048, 0, trigger};
  };
  const auto strobed = [](Exposure541aInputs in, uint32_t delay, uint32_t duration) {
    in.strobe_delay_us = delay;
    in.strobe_duration_us = duration;
    return in;
  };
  const Case cases[] = {
      // 742,500,000 / 53,400 = 13,904 lines; 100,000 us of loop; strobe delay 1 from the
      // frame start to the shutter: (12,514 + 4) x 534 / 74.25 = 90,028 us.
      {"10 ms at 10 fps", full(10000, 534, 100), 3, 1390, 13904, 12514, 499850, 779604, 5000000, 4501400, 0},
      {"at or below the offset: 1 us of ticks, one line", full(2, 534, 100), 1, 1, 13904, 13903, 50, 779604,
       5000000, 5000900, 0},
      {"precise 0: the frame minimum, no loop period", full(10000, 534, 0), 3, 1390, 2208, 818, 499850, 779604, 0,
       295550, 0},
      // As across the design, a line length of 0 counts as one clock: no division by 0;
      // the strobe's count-back from a frame start of 0 us is the 1-tick floor.
      {"line length 0", full(10000, 0, 100), 3, 742277, 7425000, 6682723, 499850, 1459, 5000000, 1, 0},
      {"trigger at index 0: the 31 us offset", full(10000, 534, 100, true), 31, 1386, 13904, 12518, 498450, 779604,
       5000000, 0, 0},
      {"trigger at or below its offset", full(30, 534, 100, true), 29, 1, 13904, 13903, 50, 779604, 5000000, 0, 0},
      {"trigger at index 1: eight lines of offset, lines + 48, readout 1190",
       {2000000, 300, 100, 1244, 1216, 1024, 1, true}, 34, 494992, 495040, 48, 99998300, 240404, 5000000, 0, 0},
      {"past the frame: lines + 28, start at 28", full(2000000, 534, 100), 3, 278089, 278117, 28, 99999850, 779604,
       5000000, 11500, 0},
      {"300 s: frame length at 24 bits, ticks saturated", full(300000000, 534, 100), 3, 41713483, 0xFFFFFF, 28,
       0xFFFFFFFF, 779604, 5000000, 11500, 0},
      // The kept strobe times: video counts delay 1 back from the shutter (90,028 - 100
      // us), delay 2 is the duration while shorter than the 99,996 us frame.
      {"strobe 100 / 1000 us in video", strobed(full(10000, 534, 100), 100, 1000), 3, 1390, 13904, 12514, 499850,
       779604, 5000000, 4496400, 50000},
      {"strobe past the frame start and the frame", strobed(full(10000, 534, 100), 90028, 99996), 3, 1390, 13904,
       12514, 499850, 779604, 5000000, 1, 4999750},
      {"strobe in trigger mode: the times themselves", strobed(full(10000, 534, 100, true), 100, 1000), 31, 1386,
       13904, 12518, 498450, 779604, 5000000, 5000, 50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Row1359* row : {&RowCPid1361(), &RowCPid1363()}) {
      const ExposureResult r = Exposure541a(*row, c.in);
      EXPECT_EQ(r.offset, c.offset);
      EXPECT_EQ(r.lines, c.lines);
      EXPECT_EQ(r.frame_length, c.frame);
      EXPECT_EQ(r.shutter, c.start);
      EXPECT_EQ(r.list.triples().size(), 21u);
      EXPECT_EQ(Pair32Of(r.list, 0xEC05, 0xEC06), c.ticks);
      EXPECT_EQ(Pair32Of(r.list, 0xEC24, 0xEC25), c.readout);
      EXPECT_EQ(Pair32Of(r.list, 0xEC35, 0xEC36), c.loop);
      EXPECT_EQ(Pair32Of(r.list, 0xEC30, 0xEC31), c.start);
      EXPECT_EQ(Pair32Of(r.list, 0xEC1C, 0xEC1D), c.delay);
      EXPECT_EQ(Pair32Of(r.list, 0xEC20, 0xEC21), c.duration);
    }
  }
  // The loop period's words: 5,000,000 = 0x004C4B40.
  const ExposureResult r = Exposure541a(RowCPid1361(), full(10000, 534, 100));
  const Pairs pairs = PairsOf(r.list);
  EXPECT_EQ(pairs[13], (std::array<uint32_t, 2>{0xEC35, 0x004C}));
  EXPECT_EQ(pairs[14], (std::array<uint32_t, 2>{0xEC36, 0x4B40}));
  EXPECT_EQ(pairs[10], (std::array<uint32_t, 2>{0xEC26, 150}));  // the offset in ticks
}

TEST(Model1361Arithmetic, GainCodesInTenthsOfADecibelFromAFloorOf100) {
  struct Case {
    uint32_t gain, code;
  };
  const Case cases[] = {{100, 0}, {200, 60}, {400, 120}, {1000, 200}, {50, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(uncooled_a::GainList541a(c.gain)), (Pairs{{0x1002, 0x3401},
                                                               {0x1007, 0x1400 | (c.code & 0xFF)},
                                                               {0x1007, 0x1500 | (c.code >> 8)},
                                                               {0x1002, 0x3400}}));
    EXPECT_EQ(PairsOf(uncooled_a::SequencerGainList(uncooled_a::kIoLine541a, 2, c.gain)),
              (Pairs{{0xEC52, 2}, {0xEC43, c.code + 1}}));
  }
}

TEST(Model1361Arithmetic, LineLengthsMinimaAndFrameRateBounds) {
  const Row541a& m = RowCPid1361();
  const Row541a& c = RowCPid1363();
  struct Case {
    const char* what;
    const Row541a* row;
    bool usb3;
    uint8_t index;
    bool deep, skipping;
    uint32_t height, base, minimum;
  };
  const Case cases[] = {
      {"1361 full, USB 3", &m, true, 0, false, false, 2048, 534, 2208},
      {"1361 full, USB 3 deep", &m, true, 0, true, false, 2048, 934, 2208},
      {"1361 full, USB 2", &m, false, 0, false, false, 2048, 5340, 2208},
      {"1361 full, USB 2 deep: doubled", &m, false, 0, true, false, 2048, 10680, 2208},
      {"1361 reduced binning: H + 220", &m, true, 1, false, false, 1024, 300, 1244},
      {"1361 reduced skipping: 1184", &m, true, 1, true, true, 1024, 438, 1184},
      {"1361 reduced USB 2 deep", &m, false, 1, true, false, 1024, 4864, 1244},
      {"1363 full, USB 3", &c, true, 0, false, true, 2048, 532, 2208},
      {"1363 full, USB 3 deep", &c, true, 0, true, true, 2048, 934, 2208},
      {"1363 reduced: 1140", &c, true, 1, false, true, 1024, 408, 1140},
      {"1363 reduced deep", &c, true, 1, true, true, 1024, 450, 1140},
      {"1363 reduced USB 2", &c, false, 1, false, true, 1024, 2533, 1140},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(uncooled_a::BaseLine541a(*k.row, k.usb3, k.index, k.deep), k.base);
    EXPECT_EQ(uncooled_a::MinFrame541a(*k.row, k.index, k.skipping, k.height), k.minimum);
  }
  // The line length of a bandwidth: base x 100 / p, even, at most 0xFFFE, 0 % as 1 %.
  struct Line {
    uint32_t base;
    uint8_t percent;
    uint32_t line;
  };
  for (const Line& l : {Line{534, 100, 534}, Line{534, 50, 1068}, Line{534, 33, 1618}, Line{300, 7, 4286},
                        Line{5340, 1, 0xFFFE}, Line{534, 0, 53400}}) {
    SCOPED_TRACE(::testing::Message() << l.base << " at " << int(l.percent) << " %");
    EXPECT_EQ(LineLengthFor(l.base, l.percent), l.line);
  }
  // 742,500,000 / (2208 x 534) = 629 in video; one 2168-line readout plus 1 us in trigger
  // mode: 641; the slowest triggered frame: 0; no bound divides by a line length of 0.
  EXPECT_EQ(MaxPreciseOf(742500000, 2208, 534), 629u);
  EXPECT_EQ(MaxPreciseOf(742500000, 2208, 0), 0u);
  EXPECT_EQ(uncooled_a::TriggerPreciseMax(74.25, 2168, 534), 641u);
  EXPECT_EQ(uncooled_a::TriggerPreciseMin(74.25, 534), 0u);
  EXPECT_EQ(MinPreciseOf(742500000, 534, 0xFFFFFE), 1u);
  EXPECT_EQ(MinPreciseOf(742500000, 0, 0xFFFFFE), 1u);
}

TEST(Model1361Arithmetic, WindowsOfBothModels) {
  struct Case {
    const char* what;
    uint8_t index;
    bool skipping;
    uint32_t w, h, x, y;
    Pairs list;
  };
  const Case mono[] = {
      {"full: sensor window W + 16, (H + 47) & ~7", 0, false, 2448, 2048, 0, 0,
       {{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2200}, {0x1003, 0x2300}, {0x1003, 0x24A0},
        {0x1003, 0x2509}, {0x1003, 0x2628}, {0x1003, 0x2708}, {0x0800, 612}, {0x0900, 2048}, {0x0A00, 2},
        {0x0B00, 0x44}}},
      {"reduced binning: (H + 87) & ~7, crop column 1", 1, false, 1216, 1024, 0, 0,
       {{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2200}, {0x1003, 0x2300}, {0x1003, 0x24D0},
        {0x1003, 0x2504}, {0x1003, 0x2650}, {0x1003, 0x2704}, {0x0800, 304}, {0x0900, 1024}, {0x0A00, 1},
        {0x0B00, 0x22}}},
      {"reduced binning, a region: offsets in the sensor", 1, false, 512, 256, 704, 100,
       {{0x1003, 0x0403}, {0x1003, 0x20C0}, {0x1003, 0x2102}, {0x1003, 0x2264}, {0x1003, 0x2300}, {0x1003, 0x2410},
        {0x1003, 0x2502}, {0x1003, 0x2650}, {0x1003, 0x2701}, {0x0800, 128}, {0x0900, 256}, {0x0A00, 1},
        {0x0B00, 0x22}}},
      {"reduced skipping: the FPGA crops, x / 4 + 2, y + 34", 1, true, 512, 256, 100, 8,
       {{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 128}, {0x0900, 256}, {0x0A00, 27}, {0x0B00, 42}}},
  };
  for (const Case& c : mono) {
    SCOPED_TRACE(c.what);
    const uncooled_a::WindowLists541a w =
        uncooled_a::SensorWindow541a(RowCPid1361(), c.index, c.skipping, c.w, c.h, c.x, c.y);
    EXPECT_EQ(PairsOf(w.list), c.list);
    EXPECT_TRUE(w.apart.triples().empty());
  }
  const Case colour[] = {
      {"1363 full: the whole sensor width, the FPGA crops the columns", 0, true, 512, 256, 16, 8,
       {{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2208}, {0x1003, 0x2300}, {0x1003, 0x24A0},
        {0x1003, 0x2509}, {0x1003, 0x2628}, {0x1003, 0x2701}, {0x0800, 128}, {0x0900, 256}, {0x0A00, 6},
        {0x0B00, 0x43}}},
      {"1363 reduced: y + 36", 1, true, 512, 256, 16, 8,
       {{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 128}, {0x0900, 256}, {0x0A00, 6}, {0x0B00, 44}}},
  };
  for (const Case& c : colour) {
    SCOPED_TRACE(c.what);
    const onboard_isp::WindowListsIsp541a w =
        onboard_isp::SensorWindowIsp541a(IspRowCPid1363(), c.index, c.w, c.h, c.x, c.y);
    EXPECT_TRUE(w.apart.triples().empty());
    EXPECT_EQ(PairsOf(w.list), c.list);
  }
}

TEST(Model1361Arithmetic, ModeListsAndStartTables) {
  const Pairs full = {{0x1002, 0x3C03}, {0x1002, 0xD0A8}, {0x1002, 0xD109}, {0x1002, 0xD2A8}, {0x1002, 0xD309},
                      {0x1002, 0xE204}, {0x1002, 0xE31C}, {0x1002, 0xE502}, {0x1002, 0xE60C}, {0x1004, 0x3E33},
                      {0x1007, 0x213D}, {0x1007, 0x460F}, {0x0400, 0},      {0x0D00, 0},      {0x0E00, 0}};
  EXPECT_EQ(PairsOf(uncooled_a::ReadoutModeList541a(RowCPid1361(), 0, false)), full);
  EXPECT_EQ(PairsOf(uncooled_a::ReadoutModeList541a(RowCPid1361(), 0, true)), full);
  Pairs binned = {{0x1002, 0x3C13}, {0x1002, 0xD0D4}, {0x1002, 0xD104}, {0x1002, 0xD2D4}, {0x1002, 0xD304},
                  {0x1002, 0xE208}, {0x1002, 0xE330}, {0x1002, 0xE504}, {0x1002, 0xE614}, {0x1004, 0x3E2B},
                  {0x1007, 0x2121}, {0x1007, 0x4608}, {0x0400, 3},      {0x0D00, 0},      {0x0E00, 0}};
  EXPECT_EQ(PairsOf(uncooled_a::ReadoutModeList541a(RowCPid1361(), 1, false)), binned);
  binned[0][1] = 0x3C0B;  // skipping: only the first word differs
  EXPECT_EQ(PairsOf(uncooled_a::ReadoutModeList541a(RowCPid1361(), 1, true)), binned);
  EXPECT_EQ(PairsOf(onboard_isp::ReadoutModeListIsp541a(IspRowCPid1363(), 1)),
            (Pairs{{0x1002, 0x3C0B}, {0x1002, 0xD0D4}, {0x1002, 0xD104}, {0x1002, 0xD2D4}, {0x1002, 0xD304},
                   {0x1002, 0xE206}, {0x1002, 0xE324}, {0x1002, 0xE502}, {0x1002, 0xE610}, {0x1004, 0x3C11},
                   {0x1004, 0x3D00}, {0x1004, 0x3E23}, {0x1007, 0x2121}, {0x1007, 0x4608}, {0x0400, 1},
                   {0x0D00, 0}, {0x0E00, 0}}));
  const Pairs colour0 = PairsOf(onboard_isp::ReadoutModeListIsp541a(IspRowCPid1363(), 0));
  ASSERT_EQ(colour0.size(), 17u);
  EXPECT_EQ(colour0[9], (std::array<uint32_t, 2>{0x1004, 0x3C19}));
  EXPECT_EQ(colour0[14], (std::array<uint32_t, 2>{0x0400, 0}));

  const Row541a& m = RowCPid1361();
  ASSERT_EQ(m.table_a.size(), 19u);
  EXPECT_EQ(m.table_a[0], (HwTriple{kTargetFpga, 0x1002, 0x14F0}));
  EXPECT_EQ(m.table_a[17], (HwTriple{kTargetFpga, 0x1004, 0x2790}));
  EXPECT_EQ(m.table_a[18], (HwTriple{kTargetWait, kTargetWait, 10}));
  ASSERT_EQ(m.table_b.size(), 126u);
  EXPECT_EQ(m.table_b.front(), (HwTriple{kTargetFpga, 0x1002, 0x04A8}));
  EXPECT_EQ(m.table_b.back(), (HwTriple{kTargetFpga, 0x101C, 0x340A}));
  for (size_t i = 1; i < m.table_b.size(); ++i) EXPECT_LE(m.table_b[i - 1].reg, m.table_b[i].reg) << i;
  ASSERT_EQ(m.table_c.size(), 14u);
  EXPECT_EQ(m.table_c[6], (HwTriple{kTargetFpga, 0x1006, 0x0000}));  // what the trigger switch rewrites
  EXPECT_EQ(m.table_c[13], (HwTriple{kTargetFpga, 0x100B, 0x0400}));
  // The colour camera's table C leaves out page 4's 0x3C19 and 0x3D00 (its index-0 mode
  // list carries them): 12 rows.
  const Row541a& c = RowCPid1363();
  EXPECT_EQ(c.table_c.size() - c.table_c_drop, 12u);
  EXPECT_EQ(c.table_c[c.table_c_drop_at], (HwTriple{kTargetFpga, 0x1004, 0x3C19}));
  EXPECT_EQ(c.table_c[c.table_c_drop_at + 1], (HwTriple{kTargetFpga, 0x1004, 0x3D00}));
}

// 2448 x 2048 at 8 bits: 5,017,600 bytes a slot, 101 frames; per line 0x5A00 = 0x1902
// (rest 25, whole 2) and 0x5C00 = 6144; whole-frame q = 313,348: 0x0400, 4896, 0.
TEST(Model1361Arithmetic, FrameMemoryAndBothPackings) {
  const Ring line = ComputeRing(RingForm::kD, {.width = 2448, .height = 2048});
  EXPECT_EQ(line.frame_bytes, 5017600u);
  EXPECT_EQ(line.count, 101u);
  EXPECT_EQ(PairsOf(line.bulk),
            (Pairs{{0xB600, 101}, {0xB800, 0x9000}, {0xBA00, 0x004C}, {0xBC00, 0xD000}, {0xBE00, 0x1E34}}));
  EXPECT_EQ(line.packing[0], (std::array<uint16_t, 2>{0x5A00, 0x1902}));
  EXPECT_EQ(line.packing[1], (std::array<uint16_t, 2>{0x5C00, 6144}));
  EXPECT_FALSE(line.packing[2].has_value());
  const Ring whole = ComputeRing(RingForm::kB, {.width = 2448, .height = 2048});
  EXPECT_EQ(whole.packing[0], (std::array<uint16_t, 2>{0x5A00, 0x0400}));
  EXPECT_EQ(whole.packing[1], (std::array<uint16_t, 2>{0x5C00, 4896}));
  EXPECT_EQ(whole.packing[2], (std::array<uint16_t, 2>{0x5E00, 0}));
  // Realtime: the count register 0.
  EXPECT_EQ(PairsOf(ComputeRing(RingForm::kD, {.width = 2448, .height = 2048, .realtime = true}).bulk)[0],
            (std::array<uint32_t, 2>{0xB600, 0}));
  // The monochrome camera packs whole frames from revision 1280; the colour one always per line.
  EXPECT_EQ(RowCPid1361().ring_version, 1280u);
  EXPECT_EQ(RowCPid1361().ring_from_0300, RingForm::kB);
  EXPECT_EQ(RowCPid1363().ring_from_0300, RingForm::kD);
}

// ---- Drivers on the simulated cameras --------------------------------------------------------

struct Size1361 {
  uint32_t width, height;
};
constexpr std::array<Size1361, 2> kSizes1361 = {{{2448, 2048}, {1216, 1024}}};

struct Record1361 {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record1361& r, std::ostream* out) { *out << r.name; }

template <class Driver>
class Model1361Test : public uncooled_d::testing::IoLine541aSimTest<Driver>,
                      public ::testing::WithParamInterface<Record1361> {
 protected:
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(this->Reg(high)) << 16 | this->Reg(low); }
  // The camera with its version word at `version`, opened.
  Driver& OpenAtRevision(const Row1359& row, uint16_t version) {
    Driver& d = this->OpenWithVersion(GetParam().record, GetParam().model, row, version, 0xFE00);
    d.m_status = S_OK;
    d.PlbFirstOpen2();
    return d;
  }

  void RunScenario(const Row1359& row) {
    const Record1361& p = GetParam();
    for (uint8_t resolution = 0; resolution < 2; ++resolution) {
      for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
        SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
        const Size1361 s = kSizes1361[resolution];
        Driver& d = this->Started(this->Open(p.record, p.model, row), resolution, format);
        this->ExpectTheStartedWindow(s.width, s.height, format);
        EXPECT_EQ(this->Reg(0x0400), resolution == 0 ? 0u : row.colour != nullptr ? 1u : 3u);
        EXPECT_EQ(d.base_line(), uncooled_a::BaseLine541a(row, p.usb3, resolution, format != 0));
        this->ExpectFramesThenStop(d, s.width, s.height, format);  // the 100 MHz clock over 100
      }
    }
    Driver& d = this->Started(this->Open(p.record, p.model, row), 0, 0);
    EXPECT_EQ(d.GetCaps() & 0x30080043u, 0x30080043u);
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    // Bandwidth: half the rate, twice the line.
    ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
    EXPECT_EQ(d.line_length(), uncooled_a::BaseLine541a(row, p.usb3, 0, false) * 2);
    ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
    // A region: the camera's output window follows; the sensor counts columns from the
    // right edge on the monochrome camera, the colour camera crops from the left.
    d.WriteRoiRegisters(d.AlignRoi(RoiRect{1024, 200, 2048, 400}));
    EXPECT_EQ(this->Reg(0x0800), 1024u / 4);
    EXPECT_EQ(this->Reg(0x0900), 200u);
    if (row.colour == nullptr) {
      EXPECT_EQ(this->Sensor(0x0320) | this->Sensor(0x0321) << 8, 2448u - 2048u);
    } else {
      EXPECT_EQ(this->Reg(0x0A00), 1024u / 4 + 2);
    }
    d.WriteRoiRegisters(RoiRect{0, 0, 0, 0});
    EXPECT_EQ(this->Reg(0x0800), 2448u / 4);
    // Software trigger with a count of 3, the strobe kept for the next exposure, the
    // sequencer's gain; then continuous (0xFFFF and one pulse) and the sequencer's
    // exposure ticks past the trigger offset (31 us at line length 534, 290 us at the USB
    // 2 record's 5340); video again, stop, and a wrong chip id.
    this->ExpectTriggerStrobeAndSequencer(d);
    EXPECT_EQ(this->Reg(0xEC00), 1u);
    size_t mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC03), Values{0xFFFF});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
    ASSERT_EQ(d.SetSequencerExpoTime(2, 10000), S_OK);
    EXPECT_EQ(this->Reg(0xEC44) << 16 | this->Reg(0xEC46), p.usb3 ? 498450u : 485500u);
    this->ExpectVideoStopAndAWrongChipId(d, p.record, p.model, row);
  }
};

using Model1361DriverTest = Model1361Test<uncooled_d::CPid1359>;
using Model1363DriverTest = Model1361Test<uncooled_d::CPid1359>;

TEST_P(Model1361DriverTest, FullScenario) { RunScenario(RowCPid1361()); }
TEST_P(Model1363DriverTest, FullScenario) { RunScenario(RowCPid1363()); }

// The strobe delay set through the I/O part survives the next exposure change in video
// mode: the exposure counts delay 1 back from its shutter line ((12,514 + 4) x 534 /
// 74.25 - 100 us) and keeps the duration, instead of writing them from 0.
TEST_P(Model1361DriverTest, TheStrobeSurvivesExposureChanges) {
  uncooled_d::CPid1359& d = Started(Open(GetParam().record, GetParam().model, RowCPid1361()), 0, 0);
  if (!GetParam().usb3) GTEST_SKIP() << "the numbers are the USB 3 record's line length";
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  ASSERT_EQ(d.SetStrobeDuration(1000), S_OK);
  for (const uint32_t t : {10000u, 10000u}) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(t), S_OK);
    EXPECT_EQ(Engine(0xEC30, 0xEC31), 12514u);
    EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 4496400u);
    EXPECT_EQ(Engine(0xEC20, 0xEC21), 50000u);
    EXPECT_EQ(ValuesOf(mark, 0xEC21), Values{50000});
  }
}

// Bin or skip by the pipeline's skip flag at the reduced readout; at the full readout
// nothing is written but the region again.
TEST_P(Model1361DriverTest, BinOrSkipAtTheReducedReadoutOnly) {
  uncooled_d::CPid1359& d = Started(Open(GetParam().record, GetParam().model, RowCPid1361()), 0, 0);
  size_t mark = cam->trace().Mark();
  d.m_skip = 1;
  ASSERT_EQ(d.SetBinSkipMode(1), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0x0D00).empty());
  for (const uint32_t word : ValuesOf(mark, 0x1002)) EXPECT_NE(word >> 8, 0x3Cu);
  EXPECT_EQ(Reg(0x0800), 2448u / 4);
  d.StopCamera();
  Unplug();
  struct Case {
    uint8_t skip;
    uint32_t word, crop_column;
  };
  // Skipping: the FPGA crops (x / 4 + 2); binning: the sensor does, column 1.
  for (const Case& c : {Case{1, 0x3C0B, 2}, Case{0, 0x3C13, 1}}) {
    SCOPED_TRACE(int(c.skip));
    uncooled_d::CPid1359& r = Started(Open(GetParam().record, GetParam().model, RowCPid1361()), 1, 0);
    r.m_skip = c.skip;
    mark = cam->trace().Mark();
    ASSERT_EQ(r.SetBinSkipMode(c.skip), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0D00), Values{0});
    EXPECT_EQ(ValuesOf(mark, 0x1002).front(), c.word);
    EXPECT_EQ(Reg(0x0A00), c.crop_column);
    EXPECT_EQ(ReadFrames(r, 1, 1216, 1024, 1, buffer_, 68).size(), 1u);
    r.StopCamera();
    Unplug();
  }
}

// The frame memory's packing by revision: per line below 1280, whole frames from it.
TEST_P(Model1361DriverTest, WholeFramePackingFromRevision1280) {
  struct Case {
    uint16_t version;
    uint32_t a, c;
    bool e;
  };
  for (const Case& c : {Case{1279, 0x1902, 6144, false}, Case{1280, 0x0400, 4896, true}}) {
    SCOPED_TRACE(c.version);
    uncooled_d::CPid1359& d = Started(OpenAtRevision(RowCPid1361(), c.version), 0, 0);
    EXPECT_EQ(Reg(0xB600), 101u);
    EXPECT_EQ(Reg(0x5A00), c.a);
    EXPECT_EQ(Reg(0x5C00), c.c);
    EXPECT_EQ(!ValuesOf(0, 0x5E00).empty(), c.e);
    EXPECT_EQ(ReadFrames(d, 1, 2448, 2048, 1, buffer_, 68).size(), 1u);
    d.StopCamera();
    Unplug();
  }
}

// The colour camera packs per line whatever its revision.
TEST_P(Model1363DriverTest, PerLinePackingAtEveryRevision) {
  uncooled_d::CPid1359& d = Started(OpenAtRevision(RowCPid1363(), 1280), 0, 0);
  EXPECT_EQ(Reg(0x5A00), 0x1902u);
  EXPECT_EQ(Reg(0x5C00), 6144u);
  EXPECT_TRUE(ValuesOf(0, 0x5E00).empty());
  EXPECT_EQ(d.GetIspState().count, 2u);
}

// The thermometer: (v - 51.784) x 7.619 tenths; a failed read is answered and leaves the
// caller's value.
TEST_P(Model1361DriverTest, TheThermometerAnswersItsFailures) {
  uncooled_d::CPid1359& d = Started(Open(GetParam().record, GetParam().model, RowCPid1361()), 0, 0);
  cam->SetTemperatureEighths(200);  // 25 degrees
  int16_t tenths = 0;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0796), (Values{1, 0}));
  EXPECT_NEAR(tenths, 250, 8);
  camsim::Faults faults;
  faults.stall_next = 4;
  cam->SetFaults(faults);
  tenths = 1234;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  cam->SetFaults({});
  EXPECT_EQ(tenths, 1234);
}

// A cancel whose trigger switch is refused answers the failure and still resumes the
// stream: the pause, then its release.
TEST_P(Model1361DriverTest, ARefusedCancelStillResumesTheStream) {
  uncooled_d::CPid1359& d = Started(Open(GetParam().record, GetParam().model, RowCPid1361()), 0, 0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  camsim::Faults faults;
  faults.stall_request = 0x22;  // the triple lists: the trigger switch
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  Values pauses;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
    if (op.request == 0x89) pauses.push_back(op.wire_value);
  }
  EXPECT_EQ(pauses, (Values{1, 0}));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1361DriverTest,
                         ::testing::Values(Record1361{"M1361", 602, "SIM-M1361", true},
                                           Record1361{"M1361_USB2", 603, "SIM-M1361-USB2", false}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Records, Model1363DriverTest,
                         ::testing::Values(Record1361{"M1363", 604, "SIM-M1363", true},
                                           Record1361{"M1363_USB2", 605, "SIM-M1363-USB2", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The still switch on the first record: the sensor in standby around the reduced readout
// and its window, the exposure carried by the binning factor (a quarter when binning on
// the monochrome camera, as it is on the colour one, which re-applies it), the sensor
// running again (0x0000, then 0x1000), frames of the still's size stamped at the divisor
// of 100; leaving the still restores the full frame and the exposure as it was.
template <class Driver>
class Model1361StillTest : public Model1361Test<Driver> {
 protected:
  void RunStillSwitch(const Row1359& row, uint32_t factor) {
    const Record1361& p = this->GetParam();
    Driver& d = this->Started(this->Open(p.record, p.model, row), 0, 0);
    this->ExpectTheStillSwitch(d, {2448, 2048}, {1216, 1024}, factor);
  }
};
using Model1361StillTest1361 = Model1361StillTest<uncooled_d::CPid1359>;
using Model1361StillTest1363 = Model1361StillTest<uncooled_d::CPid1359>;
TEST_P(Model1361StillTest1361, TheStillSwitchCarriesTheExposureAndTheWindow) { RunStillSwitch(RowCPid1361(), 4); }
TEST_P(Model1361StillTest1363, TheStillSwitchCarriesTheExposureAndTheWindow) { RunStillSwitch(RowCPid1363(), 1); }
INSTANTIATE_TEST_SUITE_P(First, Model1361StillTest1361, ::testing::Values(Record1361{"M1361", 602, "SIM-M1361", true}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(First, Model1361StillTest1363, ::testing::Values(Record1361{"M1363", 604, "SIM-M1363", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
