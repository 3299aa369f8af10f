// Cameras 1598, 1371 and 14D7: their arithmetic against the cameras' numbers: exposure in
// both register maps (the shortest exposure, at and below the 14 us offset, precise 0
// and line length 0), region and window, the frame-memory layouts, line lengths by link
// and depth, the frame-rate bounds, the trigger-sync word and when the image processor
// starts.
#include <gtest/gtest.h>

#include <cstdint>

#include "models/common/chip_230b_test_support.h"
#include "models/common/fpga_1920_model.h"

namespace ostrel::models::uncooled_c {
namespace {

using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;

// Each case spells out the complete register list, so a wrong value, address or order fails the
// same comparison.
TEST(Model1598Arithmetic, ExposureInEitherRegisterMap) {
  struct Case {
    const char* what;
    const Fpga1920Row* row;
    uint32_t t, line_length, precise;
    // The exposure covers vmax - shs lines, 1254 - 969 = 285 for 10 ms. frame_ticks is the
    // shortest frame times the line length, 1254 * 1302 = 1632708, and stays there when vmax
    // grows.
    uint32_t shs, vmax, clocks, offset, frame_ticks;
  };
  // 1598's clocks fit 37.125 ticks a microsecond, cut to whole ticks: 42 - 14 = 28 us gives 1039.
  // 14D7 counts 50, so 15 us leaves 1 us and 50 ticks. Precise 300 is 30 fps: at line length 242
  // it stretches the frame to 6887 lines, while at 1302 it needs fewer than 1254 and the minimum
  // holds. An exposure longer than the frame lengthens vmax and leaves shs at 10.
  const Case cases[] = {
      {"1598 shortest, 42 us: 1039 clocks, one line", &kRow1598, 42, 1302, 300, 1253, 1254, 1039, 519, 1632708},
      {"1598 10 ms at 30 fps", &kRow1598, 10000, 1302, 300, 969, 1254, 370730, 519, 1632708},
      {"1598 below the offset: not t - 14 wrapped", &kRow1598, 3, 1302, 300, 1253, 1254, 0, 519, 1632708},
      {"1598 precise 0: the shortest frame", &kRow1598, 1000, 1302, 0, 1226, 1254, 36605, 519, 1632708},
      {"1598 line length 0: one line, no division", &kRow1598, 1000, 0, 300, 1253, 1254, 36605, 519, 0},
      {"1598 the ticks stop at 32 bits", &kRow1598, 0xFFFFFFFFu, 1302, 300, 10, 122465955, 0xFFFFFFFFu, 519, 1632708},
      {"1371 shortest", &kRow1371, 42, 1302, 300, 1253, 1254, 1039, 519, 1632708},
      {"14D7 15 us at 50 MHz", &kRow14D7, 15, 242, 300, 6886, 6887, 50, 700, 303468},
      {"14D7 precise 0 and line length 0", &kRow14D7, 1000, 0, 0, 1253, 1254, 49300, 700, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Exposure14E5 e = ExposureOf(*c.row, c.t, c.line_length, c.precise, 1254);
    // The frame-length register tells the two maps apart; 0xEC25 and 0xEC26 are the same in both.
    const bool first = c.row->map.frame_high == 0x0500;
    const uint32_t expo_hi = first ? 0xEC06 : 0xEC05, expo_lo = first ? 0xEC10 : 0xEC06;
    const uint32_t frame_hi = first ? 0xEC0C : 0xEC24;
    // Shutter and frame length must lie between 0x0C = 1 and 0x0C = 0. A 0x1002 word holds the
    // sensor register's low byte above one data byte, so shs 1253 (0x4E5) goes out as 0x9AE5 and
    // 0x9B04.
    EXPECT_EQ(PairsOf(ExposureListOf(*c.row, e)),
              (Pairs{{0x1002, 0x0C01},
                     {0x1002, 0x9A00 | (c.shs & 0xFF)},
                     {0x1002, 0x9B00 | ((c.shs >> 8) & 0x0F)},
                     {c.row->map.frame_high, c.vmax >> 16},
                     {c.row->map.frame_low, c.vmax & 0xFFFF},
                     {0x1002, 0x0C00},
                     {expo_hi, c.clocks >> 16},
                     {expo_lo, c.clocks & 0xFFFF},
                     {0xEC26, c.offset},
                     {frame_hi, c.frame_ticks >> 16},
                     {0xEC25, c.frame_ticks & 0xFFFF}}));
  }
  EXPECT_EQ(SequencerTicksOf(kRow1598, 42), 1039u);
  EXPECT_EQ(SequencerTicksOf(kRow1598, 5), 0u);  // below the offset: none, not wrapped
}

TEST(Model1598Arithmetic, RegionAndWindow) {
  // The region is given by its edges, the result as width, height and the two starts. The
  // horizontal start counts from the right edge: a right edge of 800 gives 1920 - 800 = 1120.
  EXPECT_EQ(WindowOfRegion1920({0, 0, 0, 0}), (std::array<uint32_t, 4>{1920, 1200, 0, 0}));
  EXPECT_EQ(WindowOfRegion1920({100, 0, 1920, 1200}), (std::array<uint32_t, 4>{1820, 1200, 0, 0}));
  EXPECT_EQ(WindowOfRegion1920({0, 8, 800, 608}), (std::array<uint32_t, 4>{800, 600, 1120, 8}));
  EXPECT_EQ(AlignRoi1920({5, 5, 10, 10}), (RoiRect{0, 4, 256, 36}));
  EXPECT_EQ(AlignRoi1920({0, 0, 0, 0}), (RoiRect{0, 0, 1920, 1200}));
  // The sensor window and the FPGA's four rows in each map.
  const struct {
    const Fpga1920Row* row;
    Pairs fpga;
  } cases[] = {{&kRow1598, {{0x0800, 455}, {0x0900, 1200}, {0x0A00, 1}, {0x0B00, 7}}},
               {&kRow1371, {{0xA200, 455}, {0xA400, 1200}, {0xA600, 3}, {0xA800, 10}}},
               {&kRow14D7, {{0xA200, 455}, {0xA400, 1200}, {0xA600, 2}, {0xA800, 10}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row->frame.label);
    // The sensor is given 16 columns and 8 rows more than the region, 1836 and 1208, low byte
    // first. The FPGA takes the bare height and a quarter of the width, 1820 / 4 = 455.
    Pairs expected{{0x1003, 0x0003}, {0x1003, 0x0100}, {0x1003, 0x0200}, {0x1003, 0x0300}, {0x1003, 0x0400},
                   {0x1003, 0x0500 | (1836 & 0xFF)}, {0x1003, 0x0600 | (1836 >> 8)},
                   {0x1003, 0x0700 | (1208 & 0xFF)}, {0x1003, 0x0800 | (1208 >> 8)}};
    expected.insert(expected.end(), c.fpga.begin(), c.fpga.end());
    EXPECT_EQ(PairsOf(WindowListOf(*c.row, 1820, 1200, 0, 0, Readout14E5{})), expected);
  }
}

TEST(Model1598Arithmetic, FrameMemoryByFormatAndByBlocks) {
  struct Case {
    const char* what;
    const Fpga1920Row* row;
    uint8_t format;
    bool deep;
    uint16_t count;
    Pairs packing;
  };
  // 1598: RAW8 slot 2,308,096 bytes, RAW12 4,612,096, RGB888 6,916,096 (three bytes a pixel);
  // 1371: 2,308,104 bytes (a 4104-byte margin) in 512-byte blocks.
  const Case cases[] = {
      {"1598 RAW8", &kRow1598, 0, false, 220, {{0x5A00, 0x0400}, {0x5C00, 2250}, {0x5E00, 0}}},
      {"1598 RAW12: units of 8 pixels", &kRow1598, 2, true, 110, {{0x5A00, 0x0400}, {0x5C00, 4500}, {0x5E00, 0}}},
      {"1598 RGB888", &kRow1598, 8, false, 73, {{0x5A00, 0x0400}, {0x5C00, 6750}, {0x5E00, 0}}},
      {"1371 8 bits", &kRow1371, 0, false, 220, {{0x5A00, 8}, {0x5C00, 4500}, {0x5E00, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A slot is the frame plus a margin, 1920 * 1200 + 4096 = 2308096 for 1598 in 8 bits. The
    // packing words leave the margin out: 2304000 / 1024 = 2250 blocks, or 4500 blocks of 512
    // bytes on 1371.
    const Ring14E5 r = RingOf(*c.row, 1920, 1200, c.format, c.deep, false);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(PairsOf(r.ring).front(), (std::array<uint32_t, 2>{0xB600, c.count}));
    EXPECT_EQ(PairsOf(r.packing), c.packing);
  }
  // Real time: the ring count register 0.
  EXPECT_EQ(PairsOf(RingOf(kRow1598, 1920, 1200, 0, false, true).ring).front(),
            (std::array<uint32_t, 2>{0xB600, 0}));
}

TEST(Model1598Arithmetic, LineLengthsAndFrameRateBounds) {
  struct Case {
    const char* what;
    const Fpga1920Row* row;
    bool usb3, deep;
    uint8_t percent;
    uint32_t base, line_length;
    uint16_t ec28;
  };
  // The line length is base * 100 / percent, kept even and within 16 bits: 1302 at 33 % gives
  // 3945, raised to 3946, and 5580 at 1 % would be 558000, so it stops at 0xFFFE.
  const Case cases[] = {
      {"1598 USB 2 RAW12 50 %", &kRow1598, false, true, 50, 4224, 8448, 0},
      {"1598 USB 3", &kRow1598, true, true, 100, 986, 986, 0},
      {"1371 USB 3 8 bits", &kRow1371, true, false, 100, 1302, 1302, 20},
      {"1371 USB 3 deep", &kRow1371, true, true, 100, 1302, 1302, 1000},
      {"1371 USB 2 deep 1 %", &kRow1371, false, true, 1, 5580, 0xFFFE, 4000},
      {"1371 USB 3 8 bits 33 %: odd raised", &kRow1371, true, false, 33, 1302, 3946, 20},
      {"1371 USB 2 8 bits", &kRow1371, false, false, 100, 2790, 2790, 2000},
      {"14D7 USB 3 deep", &kRow14D7, true, true, 100, 484, 484, 0},
      {"14D7 USB 2 8 bits", &kRow14D7, false, false, 100, 2852, 2852, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bandwidth1920 b = BandwidthOf(*c.row, 1200, c.usb3, c.deep, false, c.percent);
    EXPECT_EQ(b.vmax_min, 1254u);
    EXPECT_EQ(b.base, c.base);
    EXPECT_EQ(b.line_length, c.line_length);
    EXPECT_EQ(b.ec28, c.ec28);
  }
  // Precise counts tenths of a frame per second: 37125000 ticks over 1254 * 1302 is 22.7 fps,
  // hence 227.
  EXPECT_EQ(MaxPrecise14E5(kRow1598.timing.numerator, 1254, 1302), 227u);
  EXPECT_EQ(MaxPrecise14E5(kRow1598.timing.numerator, 1254, 0), 0u);  // line length 0: no division
  EXPECT_EQ(MinPreciseOf(kRow1598, 986), 1u);
  EXPECT_EQ(MinPreciseOf(kRow1598, 4224), 1u);
  EXPECT_EQ(MinPreciseOf(kRow1371, 1302), 70u);
  EXPECT_EQ(MinPreciseOf(kRow14D7, 242), 506u);
  EXPECT_EQ(MinPreciseOf(kRow14D7, 0), 1u);
}

TEST(Model1598Arithmetic, TriggerSyncAndImageProcessorStart) {
  // The mode word sits third, inside two brackets: register 0x00 goes to 1 and back to 0 around
  // 0x0C doing the same. The checks below pick out index 2 because the mode is what changes with
  // the camera and the direction.
  EXPECT_EQ(PairsOf(TriggerSyncListOf(kRow1598, true)),
            (Pairs{{0x1002, 0x0001}, {0x1002, 0x0C01}, {0x1002, 0x131D}, {0x1002, 0x0C00}, {0x1002, 0x0000}}));
  EXPECT_EQ(PairsOf(TriggerSyncListOf(kRow1598, false))[2], (std::array<uint32_t, 2>{0x1002, 0x1300}));
  EXPECT_EQ(PairsOf(TriggerSyncListOf(kRow1371, true))[2], (std::array<uint32_t, 2>{0x1002, 0x1301}));
  // 1598 and 14D7 return their code even with flags 0, while 1371 needs the record flag.
  EXPECT_EQ(IspDemosaicOf(kRow1598, 0), std::optional<uint8_t>(2));
  EXPECT_EQ(IspDemosaicOf(kRow1371, kRecordIspFlag | 0x40), std::optional<uint8_t>(4));  // 0x136F
  EXPECT_EQ(IspDemosaicOf(kRow1371, 0x40), std::nullopt);                                    // 0x1371
  EXPECT_EQ(IspDemosaicOf(kRow14D7, 0), std::optional<uint8_t>(1));
}

}  // namespace
}  // namespace ostrel::models::uncooled_c
