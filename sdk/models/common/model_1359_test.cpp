// Cameras 1359 (monochrome) and 135B (colour): the family's arithmetic against the
// cameras' numbers (exposure offset, lines, frame length, shutter, ticks, readout, period
// and strobe by model and mode, precise 0 and line length 0; gain and sequencer codes;
// line lengths by record, resolution and depth; frame memory and line blocks by FPGA;
// regions and windows; still factors), then the driver on its simulated camera over the
// four records: open on chip id 0x541A (another one times out), start at every
// resolution in 8 bits and deep with stamped frames, bandwidth and precise, regions,
// still switching while streaming, software trigger 3, strobe, sequencer, the
// thermometer, the colour processor, stop, no unknown request.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_sensor_controls.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/model_1359.h"

namespace ostrel::models::uncooled_d {
namespace {

using camsim::OpKind;
using uncooled_a::Exposure541aInputs;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// The value a register pair of a list carries, high half first.
uint64_t Pair32(const HwList& l, uint16_t high, uint16_t low) {
  uint64_t h = 0, lo = 0;
  for (const HwTriple& t : l.triples()) {
    if (t.reg == high) h = t.value;
    if (t.reg == low) lo = t.value;
  }
  return h << 16 | lo;
}

const Row1359& RowOf(bool colour) { return colour ? RowCPid135B() : RowCPid1359(); }

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model1359Arithmetic, ExposureLinesFrameShutterTicksReadoutAndStrobe) {
  const struct {
    const char* name;
    bool colour;
    Exposure541aInputs in;
    uint32_t lines, vmax, shs;
    uint64_t ticks, readout, period, delay, duration;
  } cases[] = {
      // Full frame at 100 % on USB 3: L 842, 3000 + 120 lines the shortest frame.
      {"10 ms at 10 fps", false, {10000, 842, 100, 3120, 4096, 3000, 0, false}, 882, 8818, 7936, 499850, 1769050,
       5000000, 4502000, 0},
      {"the same on the colour model", true, {10000, 842, 100, 3120, 4096, 3000, 0, false}, 882, 8818, 7936, 499850,
       1769050, 5000000, 4502000, 0},
      {"t 0: d 1", false, {0, 842, 100, 3120, 4096, 3000, 0, false}, 1, 8818, 8817, 50, 1769050, 5000000, 5001500, 0},
      {"t 1: d 1", true, {1, 842, 100, 3120, 4096, 3000, 0, false}, 1, 8818, 8817, 50, 1769050, 5000000, 5001500, 0},
      {"t 3, at the offset: d 1", false, {3, 842, 100, 3120, 4096, 3000, 0, false}, 1, 8818, 8817, 50, 1769050,
       5000000, 5001500, 0},
      {"longer than the frame: vmax = lines + 22", false, {2000000, 842, 100, 3120, 4096, 3000, 0, false}, 176366,
       176388, 22, 99999850, 1769050, 5000000, 14700, 0},
      {"binned: lines + 36, readout 1620 lines", true, {2000000, 454, 100, 1620, 2048, 1500, 1, false}, 327092,
       327128, 36, 99999850, 495272, 5000000, 12200, 0},
      {"the frame stops at 24 bits", false, {15000000, 2, 100, 3120, 4096, 3000, 0, false}, 556874889, 0xFFFFFF, 22,
       749999850, 4202, 5000000, 1, 0},
      {"precise 0: the shortest frame, no period", false, {10000, 842, 0, 3120, 4096, 3000, 0, false}, 882, 3120,
       2238, 499850, 1769050, 0, 1271200, 0},
      {"line length 0 counts as 1: no division by 0", true, {10000, 0, 100, 3120, 4096, 3000, 0, false}, 742277,
       7425000, 6682723, 499850, 2101, 5000000, 1, 0},
      // Trigger mode: offset trunc(L x 4 / 74.25 + 2.53) = 47, (x 8 binned) = 51; one
      // readout the window's 3000 lines + 120, never its width + 120.
      {"trigger mode at full frame", false, {10000, 842, 100, 3120, 4096, 3000, 0, true}, 878, 8818, 7940, 497650,
       1769050, 5000000, 0, 0},
      {"trigger mode binned", true, {10000, 454, 100, 1620, 1024, 750, 2, true}, 1627, 16354, 14727, 497450, 495272,
       5000000, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ExposureResult r = uncooled_a::Exposure541a(RowOf(c.colour), c.in);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.frame_length, c.vmax);
    EXPECT_EQ(r.shutter, c.shs);
    const HwList& l = r.list;
    ASSERT_EQ(l.triples().size(), 21u);
    EXPECT_EQ(Pair32(l, 0xEC05, 0xEC06), c.ticks);
    EXPECT_EQ(Pair32(l, 0xEC24, 0xEC25), c.readout);
    EXPECT_EQ(Pair32(l, 0xEC35, 0xEC36), c.period);
    EXPECT_EQ(Pair32(l, 0xEC30, 0xEC31), c.shs);
    EXPECT_EQ(Pair32(l, 0xEC1C, 0xEC1D), c.delay);
    EXPECT_EQ(Pair32(l, 0xEC20, 0xEC21), c.duration);
    if (c.in.time_us != 0) {
      EXPECT_EQ(Pair32(l, 0, 0xEC26), uint64_t(r.offset) * 50);
    }
  }
  // The 21 rows in the camera's order: shutter and frame length bytes inside the hold.
  const ExposureResult r = uncooled_a::Exposure541a(RowCPid1359(), {2000000, 842, 100, 3120, 4096, 3000, 0, false});
  const Pairs rows = PairsOf(r.list);
  EXPECT_EQ(Pairs(rows.begin(), rows.begin() + 8),
            (Pairs{{0x1002, 0x3401}, {0x1004, 0x4016}, {0x1004, 0x4100}, {0x1004, 0x4200}, {0x1002, 0xD404},
                   {0x1002, 0xD5B1}, {0x1002, 0xD602}, {0x1002, 0x3400}}));
  Values regs;
  for (size_t i = 8; i < rows.size(); ++i) regs.push_back(rows[i][0]);
  EXPECT_EQ(regs, (Values{0xEC05, 0xEC06, 0xEC26, 0xEC24, 0xEC25, 0xEC35, 0xEC36, 0xEC30, 0xEC31, 0xEC1C, 0xEC1D,
                          0xEC20, 0xEC21}));
}

TEST(Model1359Arithmetic, StrobeTicksAgainstTheFrame) {
  Exposure541aInputs in{10000, 842, 100, 3120, 4096, 3000, 0, false};
  in.strobe_delay_us = 100;
  in.strobe_duration_us = 50000;
  ExposureResult r = uncooled_a::Exposure541a(RowCPid1359(), in);
  EXPECT_EQ(Pair32(r.list, 0xEC1C, 0xEC1D), 4497000u);  // (90040 - 100) x 50
  EXPECT_EQ(Pair32(r.list, 0xEC20, 0xEC21), 2500000u);
  // Past the shutter start: 1 tick; past the frame: the frame (99,996 us) less 1 us.
  in.strobe_delay_us = 200000;
  in.strobe_duration_us = 200000;
  r = uncooled_a::Exposure541a(RowCPid1359(), in);
  EXPECT_EQ(Pair32(r.list, 0xEC1C, 0xEC1D), 1u);
  EXPECT_EQ(Pair32(r.list, 0xEC20, 0xEC21), 99995u * 50);
  // Trigger mode: the times themselves.
  in.trigger = true;
  in.strobe_delay_us = 100;
  in.strobe_duration_us = 2000;
  r = uncooled_a::Exposure541a(RowCPid135B(), in);
  EXPECT_EQ(Pair32(r.list, 0xEC1C, 0xEC1D), 5000u);
  EXPECT_EQ(Pair32(r.list, 0xEC20, 0xEC21), 100000u);
  // The slots' own ticks use the same rules.
  EXPECT_EQ(StrobeDelayTicks1359(false, 7936, 842, 100), 4497000u);
  EXPECT_EQ(StrobeDelayTicks1359(true, 7936, 842, 100), 5000u);
  EXPECT_EQ(StrobeDurationTicks1359(false, 8818, 842, 200000), 99995u * 50);
  EXPECT_EQ(StrobeDurationTicks1359(false, 0, 0, 200000), 200000u * 50);  // no frame timed yet: nothing to cut to
}

// The trigger-mode readout and the frame-rate bound take the window's height: 3120 lines
// at 4096 x 3000, not 4216 (width + 120).
TEST(Model1359Arithmetic, OneTriggeredReadoutIsTheWindowHeightPlus120Lines) {
  const struct {
    uint8_t index;
    uint32_t h, lines;
  } cases[] = {{0, 3000, 3120}, {0, 600, 720}, {1, 1500, 1620}, {2, 750, 1620}, {2, 40, 1620}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.index) << " " << c.h);
    EXPECT_EQ(TriggerFrameLines1359(c.index, c.h), c.lines);
  }
  EXPECT_EQ(uncooled_a::TriggerPreciseMax(74.25, 3120, 842), 282u);  // 10,000,000 / (3120 x 842 / 74.25 + 1)
}

TEST(Model1359Arithmetic, GainLineLengthMinimumFrameAndStill) {
  // Tenths of a decibel on page 7 0x14 / 0x15 inside the hold; the sequencer code + 1.
  const struct {
    uint32_t gain;
    uint16_t low, high, sequencer;
  } gains[] = {{100, 0x1400, 0x1500, 1}, {50, 0x1400, 0x1500, 1}, {200, 0x143C, 0x1500, 61}, {5000, 0x1453, 0x1501, 340}};
  for (const auto& g : gains) {
    SCOPED_TRACE(g.gain);
    EXPECT_EQ(PairsOf(uncooled_a::GainList541a(g.gain)),
              (Pairs{{0x1002, 0x3401}, {0x1007, g.low}, {0x1007, g.high}, {0x1002, 0x3400}}));
    EXPECT_EQ(Pair32(uncooled_a::SequencerGainList(uncooled_a::kIoLine541a, 1, g.gain), 0, 0xEC43), g.sequencer);
  }
  const struct {
    bool usb3;
    uint8_t index;
    bool deep;
    uint8_t percent;
    uint32_t line;
  } lines[] = {{true, 0, false, 100, 842}, {true, 0, true, 100, 1584}, {true, 0, false, 93, 906},
               {true, 1, false, 100, 454}, {true, 2, true, 100, 750},  {false, 0, false, 100, 9132},
               {false, 1, true, 100, 8808}, {false, 0, false, 1, 0xFFFE}, {false, 0, true, 1, 0xFFFE}};
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << c.usb3 << " " << int(c.index) << " " << c.deep << " " << int(c.percent));
    EXPECT_EQ(LineLengthFor(uncooled_a::BaseLine541a(RowCPid1359(), c.usb3, c.index, c.deep), c.percent), c.line);
    EXPECT_EQ(LineLengthFor(uncooled_a::BaseLine541a(RowCPid135B(), c.usb3, c.index, c.deep), c.percent), c.line);
  }
  EXPECT_EQ(PairsOf(uncooled_a::BandwidthList541a(RowCPid1359(), 906, 0)),
            (Pairs{{0x1002, 0x3401}, {0x1002, 0xD88A}, {0x1002, 0xD903}, {0x1002, 0x3400}}));
  // The shortest frame: mono h + 120, binned 1620 when skipping, else h + 120 / 2h + 120;
  // colour 1620 in both binned resolutions.
  const struct {
    bool colour;
    uint8_t index;
    bool skipping;
    uint32_t h, frame;
  } frames[] = {{false, 0, false, 3000, 3120}, {false, 1, false, 400, 520},  {false, 1, true, 400, 1620},
                {false, 2, false, 200, 520},   {false, 2, true, 200, 1620},  {true, 0, false, 600, 720},
                {true, 1, true, 400, 1620},    {true, 2, true, 200, 1620}};
  for (const auto& c : frames) {
    SCOPED_TRACE(::testing::Message() << c.colour << " " << int(c.index) << " " << c.skipping << " " << c.h);
    EXPECT_EQ(uncooled_a::MinFrame541a(RowOf(c.colour), c.index, c.skipping, c.h), c.frame);
  }
  // Still from 4 x 4 binned to full frame: x 16; skipping keeps the exposure.
  EXPECT_EQ(uncooled_a::StillExposure541a(1000, 2, 0, false), 16000u);
  EXPECT_EQ(uncooled_a::StillExposure541a(1000, 1, 0, false), 4000u);
  EXPECT_EQ(uncooled_a::StillExposure541a(1000, 2, 0, true), 1000u);
}

TEST(Model1359Arithmetic, FrameMemoryAndLineBlocksByFpga) {
  const struct {
    const char* name;
    RingForm form;
    uint32_t w, h;
    bool deep;
    uint32_t slot;
    uint16_t count;
    Pairs blocks;
  } cases[] = {
      {"full frame 8 bits: blocks and rows", RingForm::kD, 4096, 3000, false, 12292096, 40,
       {{0x5A00, 0x0004}, {0x5C00, 12000}}},
      {"full frame deep", RingForm::kD, 4096, 3000, true, 24580096, 19, {{0x5A00, 0x0008}, {0x5C00, 24000}}},
      {"800 x 600: a started block counts", RingForm::kD, 800, 600, false, 484096, 1056,
       {{0x5A00, 0x3200}, {0x5C00, 600}}},
      {"colour from FPGA 0x0300: units of 16 pixels + 4", RingForm::kB, 4096, 3000, false, 12292096, 40,
       {{0x5A00, 0x0400}, {0x5C00, 12000}, {0x5E00, 0}}},
      {"colour from 0x0300 deep", RingForm::kB, 4096, 3000, true, 24580096, 19,
       {{0x5A00, 0x0400}, {0x5C00, 24000}, {0x5E00, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ring ring = ComputeRing(c.form, {c.w, c.h, c.deep, uint8_t(c.deep ? 2 : 0), false});
    EXPECT_EQ(ring.frame_bytes, c.slot);
    EXPECT_EQ(ring.count, c.count);
    const uint64_t total = uint64_t(c.count) * c.slot;
    EXPECT_EQ(PairsOf(ring.bulk), (Pairs{{0xB600, c.count},
                                         {0xB800, c.slot & 0xFFF8},
                                         {0xBA00, c.slot >> 16},
                                         {0xBC00, uint32_t(total & 0xFFFF)},
                                         {0xBE00, uint32_t(total >> 16)}}));
    Pairs blocks;
    for (const auto& p : ring.packing)
      if (p) blocks.push_back({(*p)[0], (*p)[1]});
    EXPECT_EQ(blocks, c.blocks);
  }
  EXPECT_EQ(PairsOf(ComputeRing(RingForm::kD, {4096, 3000, false, 0, true}).bulk)[0], (std::array<uint32_t, 2>{0xB600, 0}));
  EXPECT_EQ(RowCPid1359().ring_from_0300, RingForm::kD);
  EXPECT_EQ(RowCPid135B().ring_from_0300, RingForm::kB);
}

TEST(Model1359Arithmetic, ReadoutModesAndWindowsOfEachModel) {
  // Mono: 16 rows, the first 0x3C08 skipping or 0x3C10 binning at the binned indexes.
  const HwList mono0 = uncooled_a::ReadoutModeList541a(RowCPid1359(), 0, false);
  ASSERT_EQ(mono0.triples().size(), 16u);
  EXPECT_EQ(PairsOf(mono0)[0], (std::array<uint32_t, 2>{0x1002, 0x3C00}));
  const struct {
    uint8_t index;
    bool skipping;
    uint32_t first, r400, r0d, r0e;
  } modes[] = {{1, false, 0x3C10, 1, 0, 0}, {1, true, 0x3C08, 1, 0, 0}, {2, false, 0x3C10, 3, 1, 4}, {2, true, 0x3C08, 3, 1, 0}};
  for (const auto& m : modes) {
    SCOPED_TRACE(::testing::Message() << int(m.index) << " " << m.skipping);
    const Pairs p = PairsOf(uncooled_a::ReadoutModeList541a(RowCPid1359(), m.index, m.skipping));
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ(p[0][1], m.first);
    EXPECT_EQ(p[13], (std::array<uint32_t, 2>{0x0400, m.r400}));
    EXPECT_EQ(p[14], (std::array<uint32_t, 2>{0x0D00, m.r0d}));
    EXPECT_EQ(p[15], (std::array<uint32_t, 2>{0x0E00, m.r0e}));
  }
  // Colour: 18 rows, binning only, 0x0E00 = 1 at index 2.
  const onboard_isp::RowIoLineIsp& colour = *RowCPid135B().colour;
  for (uint8_t i = 0; i < 3; ++i) {
    const Pairs p = PairsOf(onboard_isp::ReadoutModeListIsp541a(colour, i));
    ASSERT_EQ(p.size(), 18u);
    EXPECT_EQ(p[9], (std::array<uint32_t, 2>{0x1004, i == 0 ? 0x3C19u : 0x3C11u}));
    EXPECT_EQ(p[17], (std::array<uint32_t, 2>{0x0E00, i == 2 ? 1u : 0u}));
  }
  // Mono full-frame window (13 rows): x, y, w + 16, (h + 47) & ~7 on page 3.
  const uncooled_a::WindowLists541a w0 = uncooled_a::SensorWindow541a(RowCPid1359(), 0, false, 800, 600, 3280, 20);
  EXPECT_EQ(PairsOf(w0.list), (Pairs{{0x1003, 0x0403}, {0x1003, 0x20D0}, {0x1003, 0x210C}, {0x1003, 0x2214},
                                     {0x1003, 0x2300}, {0x1003, 0x2430}, {0x1003, 0x2503}, {0x1003, 0x2680},
                                     {0x1003, 0x2702}, {0x0800, 200}, {0x0900, 600}, {0x0A00, 2}, {0x0B00, 0x44}}));
  EXPECT_TRUE(w0.apart.triples().empty());
  // Binned 4 x 4: offsets and size doubled on the sensor, the crop written apart.
  const uncooled_a::WindowLists541a w2 = uncooled_a::SensorWindow541a(RowCPid1359(), 2, false, 256, 100, 16, 8);
  EXPECT_EQ(PairsOf(w2.list)[1], (std::array<uint32_t, 2>{0x1003, 0x2020}));
  EXPECT_EQ(PairsOf(w2.list)[5], (std::array<uint32_t, 2>{0x1003, 0x2410}));  // 2 x 256 + 16 = 0x210
  EXPECT_EQ(PairsOf(w2.apart), (Pairs{{0x0A00, 0}, {0x0B00, 15}}));
  // Skipping at 2 x 2: the sensor window off, the FPGA crops from x / 4 + 2, y + 34.
  const uncooled_a::WindowLists541a ws = uncooled_a::SensorWindow541a(RowCPid1359(), 1, true, 256, 100, 64, 8);
  EXPECT_EQ(PairsOf(ws.list), (Pairs{{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 64}, {0x0900, 100}}));
  EXPECT_EQ(PairsOf(ws.apart), (Pairs{{0x0A00, 18}, {0x0B00, 42}}));
  // Colour at full frame: the sensor's whole width, the FPGA's crop x / 4 + 2, row 67.
  const onboard_isp::WindowListsIsp541a c0 = onboard_isp::SensorWindowIsp541a(colour, 0, 800, 600, 64, 20);
  const Pairs c0p = PairsOf(c0.list);
  ASSERT_EQ(c0p.size(), 13u);
  EXPECT_EQ(c0p[6], (std::array<uint32_t, 2>{0x1003, 0x2510}));
  EXPECT_EQ(c0p[11], (std::array<uint32_t, 2>{0x0A00, 18}));
  EXPECT_EQ(c0p[12], (std::array<uint32_t, 2>{0x0B00, 67}));
  // Colour binned: the crop row 34, from FPGA 0x0300 36; at 4 x 4 the index-1 size.
  const struct {
    const onboard_isp::RowIoLineIsp* row;
    uint8_t index;
    Pairs list;
  } binned[] = {
      {RowCPid135B().colour, 1, {{0x0800, 64}, {0x0900, 100}, {0x0A00, 18}, {0x0B00, 42}}},
      {RowCPid135B().colour, 2, {{0x0800, 128}, {0x0900, 200}, {0x0A00, 34}, {0x0B00, 50}}},
      {RowCPid135B().colour_0300, 1, {{0x0800, 64}, {0x0900, 100}, {0x0A00, 18}, {0x0B00, 44}}},
      {RowCPid135B().colour_0300, 2, {{0x0800, 128}, {0x0900, 200}, {0x0A00, 34}, {0x0B00, 52}}},
  };
  for (const auto& b : binned) {
    SCOPED_TRACE(int(b.index));
    const onboard_isp::WindowListsIsp541a l = onboard_isp::SensorWindowIsp541a(*b.row, b.index, 256, 100, 64, 8);
    EXPECT_EQ(PairsOf(l.apart), (Pairs{{0x1003, 0x0400}, {0x1003, 0x0500}}));
    EXPECT_EQ(PairsOf(l.list), b.list);
  }
}

TEST(Model1359Arithmetic, StartTablesAndRows) {
  const Row1359& mono = RowCPid1359();
  const Row1359& colour = RowCPid135B();
  EXPECT_EQ(mono.table_a.size(), 19u);
  EXPECT_EQ(mono.table_b.size(), 125u);
  EXPECT_EQ(mono.table_c.size(), 14u);
  const std::vector<HwTriple> head(mono.table_b.begin(), mono.table_b.begin() + 5);
  const auto P = [](uint16_t reg, uint16_t v) { return HwTriple{kTargetFpga, reg, v}; };
  EXPECT_EQ(head, (std::vector<HwTriple>{P(0x1002, 0x04A8), P(0x1002, 0x0502), P(0x1004, 0x3350), P(0x1007, 0x3500),
                                         P(0x1007, 0x4227)}));
  EXPECT_EQ(mono.table_b[123], P(0x101B, 0x2900));
  EXPECT_EQ(mono.table_b[124], P(0x101C, 0x340A));
  EXPECT_EQ(colour.table_b.size(), 125u);
  // The colour model leaves out table C's page-4 rows 0x3C19 and 0x3D00 (12 rows sent).
  EXPECT_EQ(mono.table_c[4], P(0x1004, 0x3C19));
  EXPECT_EQ(colour.table_c_drop_at, 4);
  EXPECT_EQ(colour.table_c_drop, 2);
  EXPECT_EQ(mono.table_c_drop, 0);
  EXPECT_EQ(mono.frame.label, "CPid1359");
  EXPECT_EQ(colour.frame.label, "CPid135B");
  EXPECT_EQ(mono.frame.chip_id, 0x541A);
  EXPECT_EQ(colour.frame.pids[0], 0x135B);
  EXPECT_FALSE(mono.skip_only);
  EXPECT_TRUE(colour.x_from_left);
  EXPECT_EQ(onboard_isp::IspStateOf(colour.colour->isp_state).count, 6u);
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record {
  const char* name;
  bool colour;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"M1359", false, 526, "SIM-M1359", true},
                           {"M1359_USB2", false, 527, "SIM-M1359-USB2", false},
                           {"M135B", true, 530, "SIM-M135B", true},
                           {"M135B_USB2", true, 531, "SIM-M135B-USB2", false}};

struct Size {
  uint32_t w, h;
};
constexpr Size kSizes[] = {{4096, 3000}, {2048, 1500}, {1024, 750}};

class Model1359DriverTest : public uncooled_a::testing::UncooledSimTest<CPid1359, Row1359>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  const Row1359& TheRow() const { return RowOf(GetParam().colour); }
  CPid1359& OpenRecord() { return Open(GetParam().record, GetParam().model, TheRow()); }
  CPid1359& StartedAt(uint8_t resolution, uint8_t format = 0) { return Started(OpenRecord(), resolution, format); }
  uint32_t FrameLines() const { return Sensor(0x02D4) | Sensor(0x02D5) << 8 | Sensor(0x02D6) << 16; }
  uint32_t StartLine() const { return Sensor(0x0440) | Sensor(0x0441) << 8 | Sensor(0x0442) << 16; }
  uint32_t LineLength() const { return Sensor(0x02D8) | Sensor(0x02D9) << 8; }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  Exposure541aInputs InputsOf(const CPid1359& d, uint32_t t) const {
    Exposure541aInputs in{t, d.line_length(), d.m_precise, d.min_frame(), d.window_width(), d.window_height(),
                          d.index(), d.m_trigger_mode.load() != 0};
    in.strobe_delay_us = d.strobe_delay();
    in.strobe_duration_us = d.strobe_duration();
    return in;
  }
  void ExpectExposureOnTheWire(const CPid1359& d, uint32_t t) {
    const ExposureResult r = uncooled_a::Exposure541a(TheRow(), InputsOf(d, t));
    EXPECT_EQ(FrameLines(), r.frame_length);
    EXPECT_EQ(StartLine(), r.shutter);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), std::min<uint64_t>(r.ticks, 0xFFFFFFFFu));
    EXPECT_EQ(Engine(0xEC24, 0xEC25), Pair32(r.list, 0xEC24, 0xEC25));
    EXPECT_EQ(Engine(0xEC1C, 0xEC1D), Pair32(r.list, 0xEC1C, 0xEC1D));
    EXPECT_EQ(Engine(0xEC20, 0xEC21), Pair32(r.list, 0xEC20, 0xEC21));
  }
  std::vector<camsim::Responder> new_answers_;
  camsim::Profile new_profile_{};
};

TEST_P(Model1359DriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(GetParam().colour ? "M135B" : "M1359"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid1359& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Reads(0, 0xFE00), 2u);  // one read: two requests
  EXPECT_EQ(Requests(0, 0x10), 0u);  // no feature byte in this open
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0110);
  EXPECT_EQ(d.GetCaps() & 0xFFFF00FFu, uncooled_a::kCaps541a);
  EXPECT_EQ(d.line_length(), 842u);
  EXPECT_EQ(d.min_frame(), 4216u);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_EQ(d.GetIspState().count, GetParam().colour ? 6u : 0u);
  if (GetParam().colour) {
    EXPECT_EQ(d.GetIspState().values[3], 0xFFFF);
  }
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x304B, 0xFF00), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1359DriverTest, StartsAtEveryResolutionAndDepthWithStampedFrames) {
  for (uint8_t resolution = 0; resolution < 3; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != 0;
      const Size s = kSizes[resolution];
      CPid1359& d = StartedAt(resolution, format);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(Reg(0x0400), resolution == 0 ? 0u : resolution == 1 ? 1u : 3u);
      // The colour camera is given the 2 x 2 window at 4 x 4 and halves it itself.
      const bool halved = GetParam().colour && resolution == 2;
      EXPECT_EQ(Reg(0x0800), halved ? s.w / 2 : s.w / 4);
      EXPECT_EQ(Reg(0x0900), halved ? s.h * 2 : s.h);
      EXPECT_EQ(Reg(0xEC32), 1u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(Sensor(0x0200), 0u);  // standby released
      EXPECT_EQ(Sensor(0x0B04), 0u);  // table C's last row reached the camera
      EXPECT_EQ(Sensor(0x043C), GetParam().colour ? (resolution == 0 ? 0x19u : 0x11u) : 0x19u);
      // The colour processor after the closing table: Bayer 4, demosaic 1, gamma on.
      EXPECT_EQ(ValuesOf(0, 0xF400), GetParam().colour ? Values{4} : Values{});
      EXPECT_EQ(ValuesOf(0, 0xF600), GetParam().colour ? Values{1} : Values{});
      const uint32_t base = uncooled_a::BaseLine541a(TheRow(), GetParam().usb3, resolution, deep);
      EXPECT_EQ(d.line_length(), LineLengthFor(base, 100));
      EXPECT_EQ(LineLength(), d.line_length());
      EXPECT_EQ(d.min_frame(), resolution == 0 ? 3120u : 1620u);
      EXPECT_EQ(Reg(0xB600), 512000000u / (s.w * s.h * (deep ? 2 : 1) + 4096) - 1);
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      ExpectExposureOnTheWire(d, 10000);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, s.w, s.h, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      const size_t stop = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(stop), (group2::testing::WriteList{{0x1002, 0x0001}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model1359DriverTest, BandwidthPreciseExposureGainAndDepth) {
  CPid1359& d = StartedAt(0);
  EXPECT_EQ(d.GetMaxFrameRate(), 742500000u / (3120 * d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ExpectExposureOnTheWire(d, d.PlbGetExpoTime());
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(93, true), S_OK);
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 906u : LineLengthFor(9132, 93));
  EXPECT_EQ(LineLength(), d.line_length());
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the exposure again at the new line length
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  ExpectExposureOnTheWire(d, 2000000);
  EXPECT_EQ(StartLine(), 22u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0714), Values{60});
  EXPECT_EQ(SensorValues(mark, 0x0234), (Values{1, 0}));
  // Deep samples: the stream held, the depth word, the line length and ring again.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 1584u : 18264u);
  EXPECT_EQ(Reg(0x5A00), 0x0008u);
  EXPECT_EQ(Reg(0x5C00), 24000u);
  // A 12-bit full frame: 24,576,000 bytes and the 68-byte trailer in one read.
  EXPECT_EQ(ReadFrames(d, 1, 4096, 3000, 2, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().Since(mark, OpKind::kFrame).back().length, 24576068u);
  // A refused exposure list is answered.
  camsim::Faults faults;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  cam->SetFaults({});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1359DriverTest, RegionsStillSwitchAndRealtime) {
  CPid1359& d = StartedAt(0);
  d.m_skip = 0;  // the mono record starts skipping
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  uncooled_a::testing::ExpectRect(d.AlignRoi({10, 5, 20, 6}), {0, 4, 256, 36});
  uncooled_a::testing::ExpectRect(d.AlignRoi({4000, 0, 4096, 3000}), {3840, 0, 4096, 3000});
  uncooled_a::testing::ExpectRect(d.AlignRoi({}), {0, 0, 4096, 3000});
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters({16, 20, 816, 620});
  EXPECT_EQ(Reg(0x0800), 200u);
  EXPECT_EQ(Reg(0x0900), 600u);
  // Mono: the sensor's x counted from the right edge; colour: the FPGA crops from the left.
  const uint32_t x = Sensor(0x0320) | (Sensor(0x0321) << 8);
  EXPECT_EQ(x, GetParam().colour ? 0u : 4096u - 816u);
  if (GetParam().colour) {
    EXPECT_EQ(Reg(0x0A00), 16u / 4 + 2);
  }
  EXPECT_EQ(d.min_frame(), 720u);
  EXPECT_EQ(Reg(0xB600), 512000000u / (800 * 600 + 4096) - 1);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  EXPECT_EQ(ReadFrames(d, 1, 800, 600, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 1024u);
  // The still switch while streaming: standby, the binned mode, run, flush; frames of the
  // new size; the mono model carries the exposure by the binned pixels.
  for (const uint8_t res : {uint8_t(2), uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(res));
    const uint32_t before = d.PlbGetExpoTime();
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(res, res == 0 ? 1 : 0, 1), S_OK);
    EXPECT_EQ(d.index(), res);
    EXPECT_EQ(SensorValues(mark, 0x0200), (Values{1, 0}));
    EXPECT_EQ(Sensor(0x0210), 0u);
    EXPECT_GE(StreamResets(mark), 1u);
    EXPECT_EQ(Reg(0x0800), GetParam().colour && res == 2 ? kSizes[res].w / 2 : kSizes[res].w / 4);
    EXPECT_EQ(ReadFrames(d, 1, kSizes[res].w, kSizes[res].h, 1, buffer_, 68).size(), 1u);
    if (GetParam().colour) {
      // The processor off for a raw still, on again otherwise; exposure and gain re-applied.
      EXPECT_EQ(ValuesOf(mark, 0xF200), Values{res == 0 ? 0u : 1u});
      EXPECT_FALSE(SensorValues(mark, 0x0714).empty());
    } else if (res == 0) {
      // From 4 x 4 binned (index 2) to the full frame: 16 times the exposure.
      EXPECT_EQ(Engine(0xEC05, 0xEC06), uint64_t(before * 16 - 3) * 50);
    }
  }
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1359DriverTest, BinningOrSkippingOnTheMonoModelOnly) {
  CPid1359& d = StartedAt(2);
  d.m_skip = 1;
  const size_t mark = cam->trace().Mark();
  const HRESULT hr = d.SetBinSkipMode(1);
  if (GetParam().colour) {
    EXPECT_EQ(hr, E_NOTIMPL);
    EXPECT_TRUE(Writes(mark).empty());
    return;
  }
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0E00), Values{0});
  EXPECT_EQ(Sensor(0x023C), 0x08u);
  EXPECT_EQ(d.min_frame(), 1620u);
  EXPECT_EQ(ReadFrames(d, 1, 1024, 750, 1, buffer_, 68).size(), 1u);
}

TEST_P(Model1359DriverTest, TriggerCountsStrobeAndTheSequencer) {
  CPid1359& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // Strobe in video mode: stored, and counted back from the shutter line, cut to the frame.
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(d.strobe_delay(), 100u);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), StrobeDelayTicks1359(false, d.start_line(), d.line_length(), 100));
  ASSERT_EQ(d.SetStrobeDuration(10000000), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), StrobeDurationTicks1359(false, d.frame_length(), d.line_length(), 10000000));
  EXPECT_LT(Engine(0xEC20, 0xEC21), 10000000ull * 50);
  // ... and the exposure repeats both from the stored times.
  ASSERT_EQ(d.SetExpoTimeInternal(20000), S_OK);
  ExpectExposureOnTheWire(d, 20000);
  // Software trigger: the sensor triggered, source 5, counts with the pulse.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(Requests(mark, 0x89), 2u);
  // In trigger mode the readout is 3000 + 120 lines at L 842: 1,769,050 ticks.
  ExpectExposureOnTheWire(d, d.PlbGetExpoTime());
  EXPECT_EQ(Engine(0xEC24, 0xEC25), uint64_t(50.0 * d.line_length() * 3120 / 74.25));
  EXPECT_EQ(d.GetMaxFrameRate(), uncooled_a::TriggerPreciseMax(74.25, 3120, d.line_length()));
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ReadFrames(d, 3, 4096, 3000, 1, buffer_, 68).size(), 3u);
  // Continuous: the count register and one pulse.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // Cancel: paused, free running, a count of 1, triggered again, flushed, released.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  EXPECT_EQ(Requests(mark, 0x89), 2u);
  // The sequencer: the step exposure t - offset in ticks, gain code + 1; off re-applies.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{1, 1}));
  const uint32_t offset = uncooled_a::ExposureOffset541a(TheRow(), 20000, d.line_length(), 0, true);
  EXPECT_EQ(offset, GetParam().usb3 ? 47u : 494u);  // trunc(L x 4 / 74.25 + 2.53)
  EXPECT_EQ(Engine(0xEC44, 0xEC46), uint64_t(20000 - offset) * 50);
  EXPECT_EQ(Reg(0xEC43), 61u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  // Video again: mixed and sequencer off, the sensor free running.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(ReadFrames(d, 1, 4096, 3000, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A start in a trigger mode leaves the sensor triggered with the mixed flag and the
// stored source, after the closing table (and, colour, the processor).
TEST_P(Model1359DriverTest, AStartInTriggerModeArmsTheTrigger) {
  CPid1359& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  d.m_trigger_source = 1;
  Started(d, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC29), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), Values{1});
  EXPECT_EQ(Sensor(0x0600), 0x0Au);  // the sensor's trigger operation (page 6 address 0)
  // One readout of the window's 3000 lines + 120, not its width + 120.
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  EXPECT_EQ(Engine(0xEC24, 0xEC25), uint64_t(50.0 * d.line_length() * 3120 / 74.25));
  EXPECT_EQ(d.GetMaxFrameRate(), uncooled_a::TriggerPreciseMax(74.25, 3120, d.line_length()));
}

// A failing step of the cancel still releases the stream: the camera is never left paused.
TEST_P(Model1359DriverTest, ACancelThatFailsStillReleasesTheStream) {
  CPid1359& d = StartedAt(0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_request = 0x22;  // the trigger switch's list
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  const std::vector<camsim::Op> pauses = cam->trace().Since(mark, OpKind::kVendorRequest);
  std::vector<uint32_t> values;
  for (const camsim::Op& op : pauses)
    if (op.request == 0x89) values.push_back(op.wire_value);
  EXPECT_EQ(values, (Values{1, 0}));
}

// The thermometer: (v - 51.784) x 7.619 tenths; a reading past the 16-bit range
// saturates (so the camera object's range check refuses it); a failed read is answered
// and leaves the caller's value.
TEST_P(Model1359DriverTest, TheThermometerSaturatesAndAnswersItsFailures) {
  CPid1359& d = StartedAt(0);
  cam->SetTemperatureEighths(200);  // 25 degrees
  int16_t tenths = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0796), (Values{1, 0}));
  EXPECT_NEAR(tenths, 250, 8);
  // A reading of 3750 degrees (v = 4973) is beyond 3276.7: saturated, not wrapped negative.
  cam->SetTemperatureEighths(30000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 32767);
  EXPECT_EQ(PortTwoStepsTemperature(0xFFFF), 32767);
  EXPECT_EQ(PortTwoStepsTemperature(4352), 32763);
  EXPECT_EQ(PortTwoStepsTemperature(4353), 32767);
  EXPECT_EQ(PortTwoStepsTemperature(0), -394);
  camsim::Faults faults;
  faults.stall_next = 4;
  cam->SetFaults(faults);
  tenths = 1234;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  cam->SetFaults({});
  EXPECT_EQ(tenths, 1234);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
}

// The colour model on an FPGA from 0x0300: the line blocks as a count (0x5E00 too) and
// the binned crop row 36.
TEST_P(Model1359DriverTest, TheColourModelFollowsTheNewFpga) {
  if (!GetParam().colour) GTEST_SKIP() << "the mono model has one form";
  const camsim::Profile* base = camsim::FindProfile(GetParam().model);
  ASSERT_NE(base, nullptr);
  new_answers_.assign(base->responders.begin(), base->responders.end());
  bool found = false;
  for (camsim::Responder& r : new_answers_) {
    if (r.address == 0xFE00) r.value = 0x0300, found = true;
  }
  if (!found) new_answers_.push_back({camsim::Space::kRegister, 0xFE00, camsim::ResponderKind::kConstant, 0x0300});
  new_profile_ = *base;
  new_profile_.responders = new_answers_;
  cam = &sim.Plug(new_profile_);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CPid1359>(TheRow(), Models().at(GetParam().record), config.get(), sim.Path(*cam));
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  driver->m_status = S_OK;
  driver->PlbFirstOpen2();
  CPid1359& d = Started(*driver, 1);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  ASSERT_EQ(version, 0x0300);
  EXPECT_EQ(Reg(0x0B00), 36u);
  EXPECT_EQ(Reg(0x5A00), uint32_t(((2048 * 1500 / 16 + 4) % 64) << 8));
  EXPECT_EQ(Reg(0x5C00), uint32_t((2048 * 1500 / 16 + 4) / 64));
  EXPECT_FALSE(ValuesOf(0, 0x5E00).empty());
  EXPECT_EQ(ReadFrames(d, 1, 2048, 1500, 1, buffer_, 68).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model1359DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
