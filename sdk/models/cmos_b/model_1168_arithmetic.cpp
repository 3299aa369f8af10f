/*
 * Computes everything the camera class writes, without touching the device: each function turns
 * resolution index, depth, link and window into a number or a list of rows. Indexes 0 and 1 are
 * the full-resolution modes, 2 and 3 the binned ones, 4 the smallest. The line length has to be
 * known before the exposure, which counts in lines and then fits them into the frame length. Row
 * order in the lists is the order on the wire.
 */
#include "models/cmos_b/model_1168_arithmetic.h"

#include <cmath>

#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr Resolution1168 kResolutions1168[] = {
    {4640, 3506}, {3840, 2160}, {2304, 1750}, {1920, 1080}, {1536, 1168}};

// One speed level's line lengths by column. `deep_times_w` (1168, USB 3) multiplies
// 1080 + h x 360 / 3506; 0: the fixed deep value serves both cameras.
struct SpeedRow1168 {
  // full8 and full_deep serve indexes 0 and 1, binned and binned_deep serve 2 and 3, and third
  // serves 4 at either depth.
  uint16_t full8, full_deep, deep_times_w, binned, binned_deep, third;
};
// [USB 3, USB 2][level]
constexpr SpeedRow1168 kSpeed1168[2][4] = {
    {{7800, 6440, 8, 2832, 2832, 1932},
     {2640, 3220, 4, 1380, 1380, 1260},
     {1020, 2150, 2, 900, 900, 960},
     {640, 1440, 1, 600, 810, 700}},
    {{25950, 22200, 0, 14460, 14460, 4800},
     {12960, 11100, 0, 7200, 7200, 3840},
     {9720, 8340, 0, 4800, 4800, 3120},
     {7764, 6600, 0, 3600, 3600, 2580}},
};

// The two banks of the sensor's row window (high depth, 8 bits) and their first and last
// row offsets by full-resolution mode.
constexpr uint16_t kBankDeep1168[6] = {0x0118, 0x011C, 0x011E, 0x01DC, 0x01DD, 0x0109};
constexpr uint16_t kBank8Bit1168[6] = {0x0218, 0x021C, 0x021E, 0x02DC, 0x02DD, 0x0209};
struct RowOffsets1168 {
  uint16_t first, last;
};
// The 8-bit offsets are one row past the deep ones. Index 1 lies 672 rows below index 0, which
// centres its 2160 rows in the 3506.
constexpr RowOffsets1168 kRowOffsets1168[2][2] = {{{34, 49}, {706, 721}}, {{35, 50}, {707, 722}}};  // [8-bit][index]

// 24 columns divide by both 8 and 6, the divisors in the window list, so a region on this grid
// loses nothing to rounding there.
constexpr RoiGrid kGrid1168{.column_step = 24, .row_step = 2, .min_width = 240, .min_height = 240, .snap_only = false};
constexpr RoiGrid kGridSnap1168{.column_step = 24, .row_step = 2, .min_width = 0, .min_height = 0, .snap_only = true};

uint16_t U16Of1168(uint32_t v) { return uint16_t(v); }

}  // namespace

Resolution1168 ResolutionOf1168(uint8_t index) {
  constexpr uint8_t kLast = uint8_t(std::size(kResolutions1168) - 1);
  // An index past the table gets the last mode, 1536 x 1168.
  return kResolutions1168[index > kLast ? kLast : index];
}

uint32_t FrameLength1168(Kind1168 kind, uint8_t index, bool deep, uint32_t window_height) {
  if (index == 2 || index == 3) return 2051;
  if (index == 4) return 1540;
  if (kind == Kind1168::k11C8 && deep) return 3710;
  // The frame follows the window only here: 3506 rows give 3607 lines.
  return window_height + 101;
}

Exposure1168 ExposureOf1168(uint32_t time_us, uint32_t line, uint32_t frame, double clocks_per_us) {
  Exposure1168 e;
  if (line != 0) {
    const double n = std::trunc(double(time_us) * clocks_per_us / double(line) + 0.5);
    e.lines = n >= 4294967296.0 ? 0 : uint32_t(n);
  }
  if (e.lines == 0) e.lines = 1;
  // The test for 10 keeps the unsigned subtraction from wrapping. With a frame of 3607, 100 lines
  // fit and the shutter is 3507; 3600 lines don't, so the frame grows to 3610 and the shutter
  // rests at its minimum of 10.
  if (frame >= 10 && e.lines < frame - 10) {
    e.frame = frame;
    e.shutter = frame - e.lines;
  } else {
    // Stops at the largest 32-bit value instead of wrapping when 10 is added.
    e.frame = e.lines >= 0xFFFFFFF5u ? 0xFFFFFFFFu : e.lines + 10;
    e.shutter = 10;
  }
  return e;
}

HwList ExposureList1168(const Exposure1168& e) {
  HwList rows;
  // The shutter register takes 13 bits; the frame length is split into its high and low 16 bits.
  rows.Sensor(0x0056, 0).Sensor(0x0057, e.shutter & 0x1FFF).Fpga(0x4000, e.frame >> 16).Fpga(0x5000, e.frame & 0xFFFF);
  return rows;
}

uint16_t GainCode1168(uint32_t gain_percent, double offset_db) {
  return GainCodeOf(Steps009375dB(offset_db, true), gain_percent);
}

// Only the deep full-resolution modes use the higher offset.
double GainOffset1168(uint8_t index, bool deep) { return index <= 1 && deep ? 3.0 : -9.0; }

HwList GainList1168(uint16_t code) {
  HwList rows;
  rows.Sensor(0x0052, code & 0x3FF).Sensor(0x0054, 0x0100);
  return rows;
}

uint32_t LineLength1168(Kind1168 kind, bool usb3, uint16_t level, uint8_t index, bool deep,
                        uint16_t window_height) {
  // Remains the answer for levels above 3, still subject to the doubling at the end.
  uint16_t line = uint16_t(kStartLine1168);
  if (level <= 3) {
    const SpeedRow1168& row = kSpeed1168[usb3 ? 0 : 1][level];
    if (index <= 1) {
      if (!deep) {
        line = row.full8;
      } else if (kind == Kind1168::k1168 && row.deep_times_w != 0) {
        // Integer arithmetic: 3506 rows give 1080 + 360 = 1440, and 1750 rows give 1080 + 179 =
        // 1259, so at level 0 the line is 11520 or 10072.
        const uint32_t w = 1080 + uint32_t(window_height) * 360 / 3506;
        line = U16Of1168(row.deep_times_w * w);
      } else {
        line = row.full_deep;
      }
    } else if (index <= 3) {
      line = deep ? row.binned_deep : row.binned;
    } else {
      line = row.third;
    }
  }
  // The largest deep entry for USB 2, 22200, doubles to 44400 and still fits 16 bits.
  if (deep && !usb3) line = U16Of1168(uint32_t(line) * 2);
  return line;
}

HwList ReadoutMode1168(uint8_t index, bool deep) {
  // Stays empty for an index above 4, so nothing is written.
  HwList rows;
  if (index <= 1) {
    rows.Fpga(0x2000, 0).Fpga(0x1200, deep ? 4 : 1);
  } else if (index <= 3) {
    rows.Fpga(0x2000, 1).Fpga(0x1200, 2);
  } else if (index == 4) {
    rows.Fpga(0x2000, 2).Fpga(0x1200, 3);
  }
  return rows;
}

HwList WakeList1168() {
  HwList rows;
  rows.Wait(100).Sensor(0x0011, 0x3C40).Wait(100).Sensor(0x0011, 0x3C43);
  return rows;
}

HwList ModeFinishList1168() {
  HwList rows;
  rows.Sensor(0x002D, 0x1041).Sensor(0x01CC, 0x0005).Sensor(0x02CC, 0x0005);
  return rows;
}

HwList DepthChangeList1168() {
  HwList rows;
  // Clears the two registers that the mode finish sets to 5, with waits on either side.
  rows.Wait(50).Sensor(0x002D, 0x1041).Sensor(0x01CC, 0).Sensor(0x02CC, 0).Wait(10);
  return rows;
}

HwList WindowList1168(Kind1168 kind, uint8_t index, bool deep, uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  HwList rows;
  if (index <= 1) {
    // Index 1 shifts x by 400, half of 4640 - 3840, to stay centred: x = 0 gives column 10 at
    // index 0 and 60 at index 1.
    const uint16_t column = index == 0 ? U16Of1168(x / 8 + 10) : U16Of1168(U16Of1168(x + 400) / 8 + 10);
    if (kind == Kind1168::k11C8 && deep) {
      // The sensor reads its fixed frame; the FPGA cuts the rows.
      rows.Fpga(0xA200, w / 8).Fpga(0xA400, h).Fpga(0xA600, column).Fpga(0xA800, U16Of1168(y + (index == 0 ? 19 : 691)));
      return rows;
    }
    const uint16_t* bank = deep ? kBankDeep1168 : kBank8Bit1168;
    // For the whole deep frame at index 0, the first row is 34 and the last 3506 + 49 = 3555.
    const RowOffsets1168 r = kRowOffsets1168[deep ? 0 : 1][index];
    rows.Sensor(bank[0], U16Of1168(h + 28))
        .Sensor(bank[1], U16Of1168(h + 29))
        .Sensor(bank[2], U16Of1168(h + 28))
        .Sensor(bank[3], U16Of1168(y + r.first))
        .Sensor(bank[4], U16Of1168(y + h + r.last))
        .Sensor(bank[5], U16Of1168(h + 80))
        .Wait(20);
    // The sensor has already moved its rows by y, so the FPGA's row start is a constant here.
    rows.Fpga(0xA200, w / 8).Fpga(0xA400, h).Fpga(0xA600, column).Fpga(0xA800, kind == Kind1168::k1168 ? 20 : 19);
  } else if (index == 2) {
    rows.Fpga(0xA200, w / 6).Fpga(0xA400, h).Fpga(0xA600, U16Of1168(x / 6 + 12)).Fpga(0xA800, U16Of1168(y + 12));
  } else if (index == 3) {
    // 192 is half of 2304 - 1920, which centres this mode in index 2's width.
    rows.Fpga(0xA200, w / 6).Fpga(0xA400, h).Fpga(0xA600, U16Of1168(U16Of1168(x + 192) / 6 + 12)).Fpga(0xA800, U16Of1168(y + 346));
  } else if (index == 4) {
    rows.Fpga(0xA200, w / 6).Fpga(0xA400, h).Fpga(0xA600, U16Of1168(x / 6 + 12)).Fpga(0xA800, U16Of1168(y + 8));
  }
  return rows;
}

RoiRect AlignRoi1168(const RoiRect& rect, uint8_t index) {
  const Resolution1168 r = ResolutionOf1168(index);
  // Index 0 alone enforces the 240 x 240 minimum; the other modes only snap to the grid.
  return AlignRegion(rect, index == 0 ? kGrid1168 : kGridSnap1168, r.width, r.height);
}

}  // namespace ostrel::models::cmos_b
