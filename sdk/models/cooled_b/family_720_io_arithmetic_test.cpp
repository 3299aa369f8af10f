// The arithmetic of the two small sensors on the first board with the I/O block (TB01
// 720 x 540, TB02 800 x 620) against the cameras' numbers: line lengths by bandwidth and
// link, the frame-rate bounds (no division by a zero line length, the 64-bit product of
// the lowest rate), exposure into lines, frame length and shutter with the lengthened
// frame and its limit, the I/O ticks saturating at 32 bits, gain codes with their floor,
// the frame ring and line packing, windows, the region rule, the sensor trigger rows
// and the start-up tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "models/cooled_b/family_720_io.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;
using ostrel::testing::SensorRow;

TEST(Sensor720IoArithmetic, LineLengthsByBandwidthAndLink) {
  struct Case {
    const Sensor720IoRow* row;
    uint8_t percent;
    bool usb3;
    uint32_t line;
  };
  for (const Case& c : {Case{&kTB01, 100, true, 1472}, Case{&kTB01, 50, true, 2944},
                        Case{&kTB01, 9, true, 16356},     // 16355 is odd: raised by one
                        Case{&kTB01, 100, false, 5880}, Case{&kTB01, 1, true, 0xFFFE},  // 147200 capped
                        Case{&kTB01, 0, true, 0xFFFE},    // 0 counts as 1, no division by zero
                        Case{&kTB02, 100, true, 1300}, Case{&kTB02, 3, true, 43334},
                        Case{&kTB02, 100, false, 5194}, Case{&kTB02, 7, true, 18572}}) {
    EXPECT_EQ(LineLength720Io(*c.row, c.percent, c.usb3), c.line)
        << c.row->frame.label << " " << int(c.percent) << "% usb3 " << c.usb3;
  }
  EXPECT_EQ(RowsOf(LineLengthList720Io(kTB01, 2944)),
            (Rows{SensorRow(0x0208, 1), SensorRow(0x0214, 0x80), SensorRow(0x0215, 0x0B), SensorRow(0x0208, 0)}));
  EXPECT_EQ(RowsOf(LineLengthList720Io(kTB02, 1300)),
            (Rows{SensorRow(0x0234, 1), SensorRow(0x02D8, 0x14), SensorRow(0x02D9, 0x05), SensorRow(0x0234, 0)}));
}

TEST(Sensor720IoArithmetic, FrameRateBounds) {
  struct Case {
    uint32_t line, base, frame_min;
    uint32_t max, min;
  };
  for (const Case& c : {Case{1472, 1472, 630, 800, 1}, Case{1470, 1470, 630, 801, 1}, Case{5880, 5880, 630, 200, 1},
                        Case{1300, 1300, 714, 799, 1},  // 1300 x 0xFFFFFE wraps in 32 bits, which gave 3
                        Case{1280, 1280, 714, 812, 1}, Case{5194, 5194, 714, 200, 1},
                        Case{0, 0, 630, 0, 1},           // no line length yet: no rate, no division
                        Case{1472, 1472, 0, 0, 1}}) {
    const Timing720Io t{.line_length = c.line, .line_length_base = c.base, .frame_min = c.frame_min};
    EXPECT_EQ(PreciseMax720Io(t), c.max) << c.line << " x " << c.frame_min;
    EXPECT_EQ(PreciseMin720Io(t), c.min) << c.base;
  }
}

TEST(Sensor720IoArithmetic, ExposureIntoLinesFrameAndShutter) {
  struct Case {
    const Sensor720IoRow* row;
    uint32_t t, line, precise, frame_min;
    uint32_t lines, frame, shutter;
  };
  for (const Case& c : {
           // 30 frames a second at 1472: 742,500,000 / 441,600 = 1681 lines; 985 x 74.25 / 1472 + 0.5.
           Case{&kTB01, 1000, 1472, 300, 630, 50, 1681, 1631},
           Case{&kTB01, 33000, 1472, 300, 630, 1664, 1681, 17},
           Case{&kTB01, 33050, 1472, 300, 630, 1666, 1681, 15},   // lines reach F - M: F = lines + M
           Case{&kTB01, 40000, 1472, 300, 630, 2017, 2032, 15},
           Case{&kTB01, 300000000, 1472, 300, 630, 15132472, 0xFFFFF, 15},  // at the 20-bit limit
           Case{&kTB02, 300000000, 1300, 300, 714, 17134615, 0xFFFFFF, 16},
           Case{&kTB02, 1000, 1300, 300, 714, 57, 1903, 1846},
           Case{&kTB02, 1000, 1300, 0, 714, 57, 714, 657},
           Case{&kTB02, 1000, 0, 300, 714, 1, 714, 713},
           Case{&kTB02, 4, 1300, 300, 714, 1, 1903, 1902},
           Case{&kTB01, 1000, 1472, 6000, 630, 50, 630, 580},    // a frame shorter than the minimum
           Case{&kTB01, 1000, 1472, 0, 630, 50, 630, 580},       // precise 0: the minimum frame
           Case{&kTB01, 1000, 0, 300, 630, 1, 630, 629},         // line length 0: one line, the minimum
           Case{&kTB01, 0, 1472, 300, 630, 1, 1681, 1680},       // below K: no wrapped minutes
           Case{&kTB01, 15, 1472, 300, 630, 1, 1681, 1680}}) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " " << c.t << " us at " << c.line << ", precise "
                                      << c.precise);
    const Exposure720Io x = ExposureOf720Io(
        *c.row, c.t,
        {.line_length = c.line, .frame_min = c.frame_min, .window_height = c.row->height, .precise = c.precise});
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
  }
}

TEST(Sensor720IoArithmetic, ExposureRowsAndTicks) {
  // TB01, 1000 us at 30 frames a second: shutter 1631 (0x65F), frame 1681 (0x691),
  // 985 us = 49,250 ticks, offset 750 ticks, readout 1472 x 50 x 600 / 74.25 = 594,747.
  const Exposure720Io a = ExposureOf720Io(
      kTB01, 1000, {.line_length = 1472, .frame_min = 630, .window_height = 540, .precise = 300});
  EXPECT_EQ(RowsOf(a.list),
            (Rows{SensorRow(0x0208, 1), SensorRow(0x028D, 0x5F), SensorRow(0x028E, 0x06), SensorRow(0x028F, 0x00),
                  SensorRow(0x0210, 0x91), SensorRow(0x0211, 0x06), SensorRow(0x0212, 0x00), SensorRow(0x0208, 0),
                  {0xEC05, 0}, {0xEC06, 49250}, {0xEC26, 750}, {0xEC24, 9}, {0xEC25, 594747 & 0xFFFF}}));
  // The top bytes keep 4 bits on TB01, 8 on TB02.
  const Exposure720Io b = ExposureOf720Io(
      kTB01, 300000000, {.line_length = 1472, .frame_min = 630, .window_height = 540, .precise = 300});
  EXPECT_EQ(RowsOf(b.list)[6], SensorRow(0x0212, 0x0F));
  const Exposure720Io c = ExposureOf720Io(
      kTB02, 300000000, {.line_length = 1300, .frame_min = 714, .window_height = 620, .precise = 300});
  EXPECT_EQ(RowsOf(c.list),
            (Rows{SensorRow(0x0234, 1), SensorRow(0x0440, 16), SensorRow(0x0441, 0), SensorRow(0x0442, 0),
                  SensorRow(0x02D4, 0xFF), SensorRow(0x02D5, 0xFF), SensorRow(0x02D6, 0xFF), SensorRow(0x0234, 0),
                  {0xEC05, 0xFFFF}, {0xEC06, 0xFFFF}, {0xEC26, 250}, {0xEC24, 9}, {0xEC25, 595286 & 0xFFFF}}));
  // I/O ticks of t - K: 60 s fits 32 bits; 300 s (15,000,000,000) saturates where the
  // 32-bit product wrapped to 42 s.
  struct Ticks {
    uint32_t t, ticks;
  };
  for (const Ticks& k : {Ticks{60000000, 2999999250u}, Ticks{85899345, 4294966500u},
                         Ticks{300000000, 0xFFFFFFFFu}, Ticks{16, 50}, Ticks{10, 0}}) {
    EXPECT_EQ(ExposureOf720Io(kTB01, k.t, {.line_length = 1472, .frame_min = 630, .window_height = 540,
                                           .precise = 300})
                  .ticks,
              k.ticks)
        << k.t;
  }
}

TEST(Sensor720IoArithmetic, GainCodesWithTheirFloor) {
  struct Case {
    uint32_t percent;
    uint16_t code;
  };
  for (const Case& c : {Case{100, 0}, Case{200, 60}, Case{1000, 200}, Case{5000, 339}, Case{50, 0}, Case{0, 0}}) {
    EXPECT_EQ(GainCode720Io(c.percent), c.code) << c.percent;
  }
  EXPECT_EQ(RowsOf(GainList720Io(kTB01, 5000)),
            (Rows{SensorRow(0x0208, 1), SensorRow(0x0404, 0x53), SensorRow(0x0405, 1), SensorRow(0x0208, 0)}));
  EXPECT_EQ(RowsOf(GainList720Io(kTB02, 200)),
            (Rows{SensorRow(0x0234, 1), SensorRow(0x0714, 60), SensorRow(0x0715, 0), SensorRow(0x0234, 0)}));
}

TEST(Sensor720IoArithmetic, FrameRingAndLinePacking) {
  struct Case {
    uint32_t w, h;
    bool deep;
    Rows ring;
    uint16_t word, rows;
  };
  for (const Case& c :
       {Case{720, 540, false, {{0xB600, 1302}, {0xB800, 65216}, {0xBA00, 5}, {0xBC00, 42112}, {0xBE00, 7805}}, 0x2D00, 540},
        Case{720, 540, true, {{0xB600, 653}, {0xB800, 60800}, {0xBA00, 11}, {0xBC00, 53120}, {0xBE00, 7788}}, 0x1A01, 1080},
        Case{800, 620, false, {{0xB600, 1022}, {0xB800, 41344}, {0xBA00, 7}, {0xBC00, 48384}, {0xBE00, 7798}}, 0x3200, 620},
        Case{800, 620, true, {{0xB600, 513}, {0xB800, 13056}, {0xBA00, 15}, {0xBC00, 13056}, {0xBE00, 7797}}, 0x2401, 1240}}) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << (c.deep ? " deep" : " 8 bits"));
    const Ring720Io r = RingOf720Io(c.w, c.h, c.deep, false);
    EXPECT_EQ(r.frames, c.ring[0].second);
    EXPECT_EQ(RowsOf(r.ring), c.ring);
    EXPECT_EQ(r.packing_word, c.word);
    EXPECT_EQ(r.packing_rows, c.rows);
  }
  // Real time leaves the ring count 0 and keeps the frames for the switch back.
  const Ring720Io rt = RingOf720Io(720, 540, false, true);
  EXPECT_EQ(rt.frames, 1302u);
  EXPECT_EQ(RowsOf(rt.ring)[0], (std::pair<uint16_t, uint16_t>{0xB600, 0}));
  // A line of whole 1024-pixel units: no rest, so no started unit a row.
  const Ring720Io whole = RingOf720Io(1024, 10, false, false);
  EXPECT_EQ(whole.packing_word, 0x0001);
  EXPECT_EQ(whole.packing_rows, 10);
}

TEST(Sensor720IoArithmetic, WindowsAndTheRegionRule) {
  EXPECT_EQ(RowsOf(WindowList720Io(kTB01, 720, 540, 0, 0)),
            (Rows{SensorRow(0x0500, 3), SensorRow(0x0510, 0), SensorRow(0x0511, 0), SensorRow(0x0512, 0),
                  SensorRow(0x0513, 0), SensorRow(0x0514, 0xE4), SensorRow(0x0515, 0x02), SensorRow(0x0516, 0x28),
                  SensorRow(0x0517, 0x02), {0xA200, 180}, {0xA400, 540}, {0xA600, 0}, {0xA800, 10}}));
  EXPECT_EQ(RowsOf(WindowList720Io(kTB01, 256, 32, 0x1F0, 0x1FC)),
            (Rows{SensorRow(0x0500, 3), SensorRow(0x0510, 0xF0), SensorRow(0x0511, 0x01), SensorRow(0x0512, 0xFC),
                  SensorRow(0x0513, 0x01), SensorRow(0x0514, 0x14), SensorRow(0x0515, 0x01), SensorRow(0x0516, 44),
                  SensorRow(0x0517, 0), {0xA200, 64}, {0xA400, 32}, {0xA600, 0}, {0xA800, 10}}));
  // TB02's crop height is ((h + 20) & 0xFFF0) + 16: 656 for 620, 128 for 100.
  EXPECT_EQ(RowsOf(WindowList720Io(kTB02, 800, 620, 0, 0)),
            (Rows{SensorRow(0x0304, 3), SensorRow(0x0320, 0), SensorRow(0x0321, 0), SensorRow(0x0322, 0),
                  SensorRow(0x0323, 0), SensorRow(0x0324, 0x2C), SensorRow(0x0325, 0x03), SensorRow(0x0326, 0x90),
                  SensorRow(0x0327, 0x02), {0xA200, 200}, {0xA400, 620}, {0xA600, 2}, {0xA800, 30}}));
  EXPECT_EQ(RowsOf(WindowList720Io(kTB02, 256, 100, 16, 8))[7], SensorRow(0x0326, 128));
  struct Case {
    const Sensor720IoRow* row;
    RoiRect in, out;
  };
  for (const Case& c : {Case{&kTB01, {0, 0, 0, 0}, {0, 0, 720, 540}}, Case{&kTB01, {5, 5, 100, 20}, {0, 4, 256, 36}},
                        Case{&kTB01, {700, 520, 715, 535}, {464, 504, 720, 536}},
                        Case{&kTB01, {17, 3, 301, 99}, {16, 0, 304, 100}}, Case{&kTB01, {0, 0, 0, 40}, {0, 0, 256, 40}},
                        Case{&kTB02, {0, 0, 0, 0}, {0, 0, 800, 620}},
                        Case{&kTB02, {790, 610, 800, 620}, {544, 588, 800, 620}}}) {
    const RoiRect a = AlignRoi720Io(*c.row, c.in);
    EXPECT_EQ(a, c.out) << c.row->frame.label << " " << c.in.left << "," << c.in.top << "," << c.in.right << ","
                        << c.in.bottom << " -> " << a.left << "," << a.top << "," << a.right << "," << a.bottom;
  }
}

TEST(Sensor720IoArithmetic, SensorTriggerRows) {
  EXPECT_EQ(RowsOf(SensorTriggerList720Io(kTB01, 1)),
            (Rows{SensorRow(0x0200, 1), SensorRow(0x020A, 1), SensorRow(0x020B, 1), SensorRow(0x02AE, 1),
                  SensorRow(0x0200, 0)}));
  EXPECT_EQ(RowsOf(SensorTriggerList720Io(kTB01, 0)),
            (Rows{SensorRow(0x0200, 1), SensorRow(0x020A, 1), SensorRow(0x020B, 0), SensorRow(0x02AE, 0),
                  SensorRow(0x0200, 0)}));
  EXPECT_EQ(RowsOf(SensorTriggerList720Io(kTB02, 1)),
            (Rows{SensorRow(0x0200, 1), SensorRow(0x020C, 1), SensorRow(0x0234, 1), SensorRow(0x0600, 1),
                  SensorRow(0x0430, 0x63), SensorRow(0x0234, 0), SensorRow(0x0200, 0)}));
  EXPECT_EQ(RowsOf(SensorTriggerList720Io(kTB02, 0))[4], SensorRow(0x0430, 0x61));
}

TEST(Sensor720IoArithmetic, StartTablesHaveTheCamerasShape) {
  struct Shape {
    const Sensor720IoRow* row;
    std::vector<size_t> counts;
    std::vector<uint32_t> waits;
  };
  for (const Shape& s : {Shape{&kTB01, {28, 4, 11}, {5, 10, 0}}, Shape{&kTB02, {110, 4, 14, 5}, {5, 10, 0, 0}}}) {
    SCOPED_TRACE(std::string(s.row->frame.label));
    ASSERT_EQ(s.row->start.size(), s.counts.size());
    for (size_t i = 0; i < s.counts.size(); ++i) {
      EXPECT_EQ(s.row->start[i].writes.size(), s.counts[i]) << "table " << i;
      EXPECT_EQ(s.row->start[i].wait_ms, s.waits[i]) << "table " << i;
    }
  }
  // The rows whose registers the cameras show.
  EXPECT_EQ(RowsOf(StartList720Io(kTB01.start[1])), (Rows{SensorRow(0x0289, 0xB0), SensorRow(0x028A, 0x0F),
                                                          SensorRow(0x028B, 0xB0), SensorRow(0x028C, 0x0C)}));
  const Rows b = RowsOf(StartList720Io(kTB02.start[1]));
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0].first, 0x1004);
  EXPECT_EQ((std::vector<uint16_t>{uint16_t(b[0].second >> 8), uint16_t(b[1].second >> 8), uint16_t(b[2].second >> 8),
                                   uint16_t(b[3].second >> 8)}),
            (std::vector<uint16_t>{0x20, 0x21, 0x24, 0x25}));
  const Rows d = RowsOf(StartList720Io(kTB02.start[3]));
  EXPECT_EQ(d.front(), SensorRow(0x0234, 1));
  EXPECT_EQ(d.back(), SensorRow(0x0234, 0));
  // TB01's table A on its eight pages, TB02's on all 24 from 0x02 to 0x19.
  std::vector<uint16_t> pages;
  for (const SensorWrite720Io& w : kTB01.start[0].writes) {
    if (pages.empty() || pages.back() != w.page_address >> 8) pages.push_back(w.page_address >> 8);
  }
  EXPECT_EQ(pages, (std::vector<uint16_t>{0x02, 0x03, 0x04, 0x09, 0x0A, 0x0C, 0x0F, 0x12}));
  pages.clear();
  for (const SensorWrite720Io& w : kTB02.start[0].writes) {
    if (pages.empty() || pages.back() != w.page_address >> 8) pages.push_back(w.page_address >> 8);
  }
  ASSERT_EQ(pages.size(), 24u);
  EXPECT_EQ(pages.front(), 0x02);
  EXPECT_EQ(pages.back(), 0x19);
}

}  // namespace
}  // namespace ostrel::models::cooled_b
