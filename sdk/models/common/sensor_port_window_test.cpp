// The sensor-port cameras' regions, windows, line lengths and depth switch against the
// cameras' numbers, tables with a model column: region alignment at both indexes, the
// window of a region (rows counted from the bottom), the FPGA's window words by form, FPGA
// age and version, the line length from the bandwidth with its frame minimum and 0xEC28
// word, the line blocks, and the two depth switches.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/sensor_port_window.h"

namespace ostrel::models::uncooled_c {
namespace {

using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;

void ExpectRect(const RoiRect& got, const RoiRect& want) {
  EXPECT_EQ(std::tie(got.left, got.top, got.right, got.bottom), std::tie(want.left, want.top, want.right, want.bottom));
}

TEST(SensorPortWindow, RegionsAlignOnTheGridAndGrowToTheSmallestWindow) {
  const struct {
    const char* name;
    const Window120B& row;
    uint8_t index;
    RoiRect in, out;
  } cases[] = {
      {"10C8 all zero: the whole sensor", kWindow10C8, 0, {0, 0, 0, 0}, {0, 0, 2048, 1536}},
      {"10C8 binned: only rounded", kWindow10C8, 1, {3, 5, 70, 70}, {0, 4, 72, 72}},
      {"10C8 binned all zero stays zero", kWindow10C8, 1, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"10C8 100 wide at 1900: left = right - 264", kWindow10C8, 0, {1900, 0, 2000, 100}, {1736, 0, 2000, 100}},
      {"10C8 narrow near the left: right = left + 264", kWindow10C8, 0, {10, 10, 20, 20}, {8, 8, 272, 40}},
      {"10C8 only rows asked: 264 from the left", kWindow10C8, 0, {0, 100, 0, 110}, {0, 100, 264, 132}},
      {"120B from 64 columns", kWindow120B, 0, {1400, 1070, 1410, 1080}, {1352, 1048, 1416, 1080}},
      {"125C as 10C8", kWindow125C, 0, {10, 10, 20, 20}, {8, 8, 272, 40}},
      {"10CA from 256 columns", kWindow10CA, 0, {2400, 0, 2448, 10}, {2192, 0, 2448, 32}},
      {"125E from 256 columns", kWindow125E, 0, {10, 10, 20, 20}, {8, 8, 264, 40}},
      {"1266 all zero: 800 x 620", kWindow1266, 0, {0, 0, 0, 0}, {0, 0, 800, 620}},
      {"1266 only rows asked: 32 columns", kWindow1266, 0, {0, 100, 0, 110}, {0, 100, 32, 132}},
      {"1266 narrow at the right edge", kWindow1266, 0, {790, 600, 800, 620}, {768, 588, 800, 620}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRect(AlignRoi120B(c.row, c.in, c.index), c.out);
  }

  // The window of a region: rows counted from the sensor's bottom edge at index 0.
  EXPECT_EQ(WindowOfRegion120B(kWindow10C8, {0, 0, 1024, 1024}, 0, 2048, 1536), (WindowPlace120B{1024, 1024, 0, 512}));
  EXPECT_EQ(WindowOfRegion120B(kWindow10C8, {64, 8, 576, 264}, 1, 1024, 768), (WindowPlace120B{512, 256, 64, 8}));
  EXPECT_EQ(WindowOfRegion120B(kWindow120B, {0, 0, 0, 0}, 0, 1440, 1080), (WindowPlace120B{1440, 1080, 0, 0}));
  EXPECT_EQ(WindowOfRegion120B(kWindow1266, {32, 20, 96, 52}, 0, 800, 620), (WindowPlace120B{64, 32, 32, 568}));
}

TEST(SensorPortWindow, FpgaWindowWordsByFormFpgaAgeAndVersion) {
  const struct {
    const char* name;
    const Window120B& row;
    Link12 link;
    uint32_t x, y;
    std::array<uint32_t, 4> words;  // 0xA200, 0xA400, 0xA600, 0xA800
  } cases[] = {
      {"120B full below 0x0402", kWindow120B, {.index = 0, .fpga_version = 0x0401}, 0, 0, {360, 1080, 2, 14}},
      {"120B full from 0x0402", kWindow120B, {.index = 0, .fpga_version = 0x0402}, 0, 0, {360, 1080, 2, 12}},
      {"120B full, old FPGA: units of 8", kWindow120B, {.index = 0, .new_fpga = false}, 0, 0, {180, 1080, 1, 14}},
      {"120B binned: from x + 8, row + 12", kWindow120B, {.index = 1, .fpga_version = 0x0500}, 64, 8,
       {180, 540, 18, 20}},
      {"120B binned, old FPGA: >> 3", kWindow120B, {.index = 1, .new_fpga = false}, 64, 8, {90, 540, 9, 20}},
      {"10C8 binned: from x + 4, row + 10", kWindow10C8, {.index = 1, .fpga_version = 0x0300}, 64, 8,
       {180, 540, 17, 18}},
      {"10C8 binned, old FPGA: x + 8 >> 3, row + 12", kWindow10C8, {.index = 1, .new_fpga = false}, 64, 8,
       {90, 540, 9, 20}},
      {"125C full, old FPGA: still units of 4", kWindow125C, {.index = 0, .new_fpga = false}, 0, 0, {360, 1080, 2, 14}},
      {"125C binned below 0x0402", kWindow125C, {.index = 1, .new_fpga = false, .fpga_version = 0x0200}, 64, 8,
       {180, 540, 18, 20}},
      {"125C binned from 0x0402", kWindow125C, {.index = 1, .fpga_version = 0x0402}, 64, 8, {180, 540, 18, 18}},
      {"10CA binned from 0x0402 (14D5's)", kWindow10CA, {.index = 1, .fpga_version = 0x0402}, 64, 0,
       {180, 540, 17, 10}},
      {"125E full: row 12", kWindow125E, {.index = 0, .fpga_version = 0x0500}, 0, 0, {360, 1080, 2, 12}},
      {"1266: row 32", kWindow1266, {.index = 0, .new_fpga = false}, 0, 0, {360, 1080, 2, 32}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t w = c.link.index == 0 ? 1440 : 720, h = c.link.index == 0 ? 1080 : 540;
    const Pairs p = PairsOf(Window12List(c.link, w, h, c.x, c.y, c.row.form));
    ASSERT_GE(p.size(), 4u);
    const Pairs fpga(p.end() - 4, p.end());
    EXPECT_EQ(fpga, (Pairs{{0xA200, c.words[0]}, {0xA400, c.words[1]}, {0xA600, c.words[2]}, {0xA800, c.words[3]}}));
    EXPECT_EQ(p.size(), c.link.index == 0 ? 12u : 4u);
  }
  // The sensor window: page 5 from 0x10, or page 3 from 0x20 on 1266, reading 16 columns
  // and 8 lines more.
  const Pairs full = PairsOf(Window12List({.index = 0, .new_fpga = false}, 64, 32, 0x123, 0x456, kWindow1266.form));
  EXPECT_EQ(Pairs(full.begin(), full.begin() + 8),
            (Pairs{{0x1003, 0x2023}, {0x1003, 0x2101}, {0x1003, 0x2256}, {0x1003, 0x2304}, {0x1003, 0x2450},
                   {0x1003, 0x2500}, {0x1003, 0x2628}, {0x1003, 0x2700}}));
  EXPECT_EQ(PairsOf(Window12List({.index = 0}, 2048, 1536, 0, 512, kWindow10C8.form))[2],
            (std::array<uint32_t, 2>{0x1005, 0x1200}));
}

TEST(SensorPortWindow, LineLengthFromTheBandwidthWithItsFrameMinimum) {
  const struct {
    const char* name;
    const Window120B& row;
    Link12 link;
    uint8_t percent;
    uint32_t height;
    uint32_t base, line, min_frame;
    uint16_t ec28;
  } cases[] = {
      {"10C8 USB 2 100 %", kWindow10C8, {.index = 0, .usb3 = false}, 100, 1536, 4270, 4270, 1582, 8000},
      {"10C8 USB 3 33 %: 424 x 100 / 33", kWindow10C8, {.index = 0}, 33, 1536, 424, 1284, 1582, 800},
      {"10C8 USB 3 deep", kWindow10C8, {.index = 0, .deep = true}, 100, 1000, 848, 848, 1046, 800},
      {"10C8 binned USB 2 deep", kWindow10C8, {.index = 1, .deep = true, .usb3 = false}, 100, 768, 4570, 4570, 814,
       8000},
      {"120B USB 3 binned deep", kWindow120B, {.index = 1, .deep = true}, 100, 540, 396, 396, 586, 900},
      {"120B USB 2 full deep", kWindow120B, {.index = 0, .deep = true, .usb3 = false}, 100, 1080, 6432, 6432, 1126,
       9000},
      {"125C USB 3 at any depth", kWindow125C, {.index = 0, .deep = true}, 100, 1536, 846, 846, 1582, 800},
      {"125C binned", kWindow125C, {.index = 1}, 50, 768, 792, 1584, 814, 800},
      {"10CA USB 3 binned deep", kWindow10CA, {.index = 1, .deep = true}, 100, 1024, 510, 510, 1070, 900},
      {"125E USB 2 deep", kWindow125E, {.index = 0, .deep = true, .usb3 = false}, 100, 2048, 10940, 10940, 2094, 9000},
      {"125E 1 %: clamped to 0xFFFE", kWindow125E, {.index = 0, .usb3 = false}, 1, 2048, 5470, 0xFFFE, 2094, 9000},
      {"1266 USB 3", kWindow1266, {.index = 0, .new_fpga = false}, 100, 620, 648, 648, 688, 750},
      {"1266 USB 2 deep 33 %: odd made even", kWindow1266, {.index = 0, .deep = true, .usb3 = false, .new_fpga = false},
       33, 620, 3082, 9340, 688, 1500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t base = BaseLine12(c.row.band, c.link);
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(LineLengthFor(base, c.percent), c.line);
    EXPECT_EQ(MinFrame12(c.row.band, c.link, c.height), c.min_frame);
    EXPECT_EQ(PairsOf(Bandwidth12List(c.line, c.link.usb3, c.row.band)).back(),
              (std::array<uint32_t, 2>{0xEC28, c.ec28}));
  }
  EXPECT_EQ(PairsOf(Bandwidth12List(0x1234, true, kWindow1266.band)),
            (Pairs{{0x1002, 0x3401}, {0x1002, 0xD834}, {0x1002, 0xD912}, {0x1002, 0x3400}, {0xEC28, 750}}));
  EXPECT_EQ(PairsOf(Bandwidth12List(1284, true, kWindow10C8.band)),
            (Pairs{{0x1002, 0x0801}, {0x1002, 0x1404}, {0x1002, 0x1505}, {0x1002, 0x0800}, {0xEC28, 800}}));

  // Line blocks: 2048 at 8 bits is 4 whole blocks; 1000 is 1 and a tail of 61, so 2 a line.
  EXPECT_EQ(PairsOf(LinePacking12List(2048, 1536, false)), (Pairs{{0x5C00, 0x0004}, {0x5E00, 4 * 1536}}));
  EXPECT_EQ(PairsOf(LinePacking12List(1000, 100, false)), (Pairs{{0x5C00, 0x3D01}, {0x5E00, 200}}));
  EXPECT_EQ(PairsOf(LinePacking12List(1000, 100, true)), (Pairs{{0x5C00, 0x3A03}, {0x5E00, 400}}));
}

TEST(SensorPortWindow, DepthSwitches) {
  EXPECT_EQ(PairsOf(DepthList120B(kWindow10C8, true)), (Pairs{{0x0200, 1}}));
  EXPECT_EQ(PairsOf(DepthList120B(kWindow125E, false)), (Pairs{{0x0200, 0}}));
  EXPECT_EQ(PairsOf(DepthList120B(kWindow120B, true)),
            (Pairs{{0x1002, 0x0001}, {0x0200, 1}, {0x1002, 0x0C01}, {0x1002, 0x1601}, {0x1002, 0x0000}}));
  EXPECT_EQ(PairsOf(DepthList120B(kWindow120B, false)),
            (Pairs{{0x1002, 0x0001}, {0x0200, 0}, {0x1002, 0x0C02}, {0x1002, 0x1602}, {0x1002, 0x0000}}));
}

}  // namespace
}  // namespace ostrel::models::uncooled_c
