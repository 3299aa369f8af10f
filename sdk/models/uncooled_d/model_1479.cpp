/*
 * Turns camera settings into register values and ordered lists of register writes, which are
 * returned to the caller rather than sent. Times, gains and windows are first reduced to line
 * counts, ticks or steps, and the list builders then split those across registers. The functions
 * keep no state, so line length, row and depth come in as arguments. Exposure lines, rate bounds
 * and video strobe limits all depend on line length, so a new one makes their earlier results
 * stale.
 */
#include "models/uncooled_d/model_1479.h"

#include <algorithm>
#include <cmath>

namespace ostrel::models::uncooled_d {

namespace {

// A count of ticks as its two registers carry it (saturated at 32 bits).
uint32_t Ticks32Of1479(double time_us) { return uint32_t(SplitTicks(TicksOf(time_us, kClock1479)).value); }

// trunc(x) of a double as an unsigned count: 0 below 0, saturated at 32 bits.
uint32_t Count1479(double x) {
  // The negated test also sends NaN to 0, and both guards run before the cast, which is undefined
  // for a double out of range.
  if (!(x > 0.0)) return 0;
  return x >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(x);
}

}  // namespace

// ---- Exposure ----------------------------------------------------------------------------

Exposure1479 ExposureOf1479(uint32_t time_us, uint32_t line_length, uint32_t precise) {
  Exposure1479 e;
  const double line_us = double(line_length) * 0.1;
  if (line_length != 0) {
    // 16.3 us come off first, so shorter times give 0 lines. With line length 100 a line is 10 us,
    // and 10000 us gives 998.
    e.lines = Count1479((double(time_us) - 15.9 - 0.4) / line_us);
    if (precise != 0) {
      const double frame_us = double(kFrameTen1479 / precise);
      // The part taken off equals 3.5 lines, since 0.15 * line_length is 1.5 lines.
      e.frame = uint16_t(Count1479((frame_us - (2.0 * line_us + 0.15 * double(line_length))) / line_us));
    }
  }
  // Ticks don't depend on line length, so they are set even when it is 0.
  e.ticks = Ticks32Of1479(time_us);
  return e;
}

HwList ExposureList1479(const Exposure1479& e) {
  HwList l;
  l.Fpga(0x1002, 0x0001).Fpga(0x1005, (e.lines >> 16) & 0xFF).Fpga(0x1004, (e.lines >> 8) & 0xFF);
  l.Fpga(0x1003, e.lines & 0xFF).Fpga(0x100E, e.frame & 0xFF).Fpga(0x100F, (e.frame >> 8) & 0xFF);
  return l.Fpga(0xEC06, e.ticks >> 16).Fpga(0xEC10, e.ticks & 0xFFFF).Fpga(0xEC10, e.ticks & 0xFFFF);
}

HwList SequencerExposureList1479(uint32_t step, uint32_t time_us) {
  const uint32_t ticks = Ticks32Of1479(double(time_us) - 5.0);
  HwList l;
  return l.Fpga(0xEC52, step).Fpga(0xEC44, ticks >> 16).Fpga(0xEC46, ticks & 0xFFFF);
}

// ---- Gain ---------------------------------------------------------------------------------

uint32_t GainStepOf1479(const Row1479& row, uint32_t gain_percent) {
  const double g = GainFloor(double(gain_percent));
  // At 250 this row type gives 2 + 3 = 5; the other scales 5000 to 8 and never goes below 3.
  if (row.gain == GainStep1479::kPercent) return uint32_t(g) / 100 + 3;
  return std::max<uint32_t>(uint32_t(g / 5000.0 * 8.0), 3);
}

HwList GainList1479(const Row1479& row, uint32_t gain_percent) {
  const uint32_t k = GainStepOf1479(row, gain_percent);
  HwList l;
  return l.Fpga(0x10DB, k * 8 + 4).Fpga(0x10DD, k * 4 + 1);
}

uint16_t SequencerGainWord1479(const Row1479& row, uint32_t gain_percent) {
  const uint32_t k = GainStepOf1479(row, gain_percent);
  // Same two values as GainList1479, packed in one word: step 3 gives 13 and 28, so 0x0D1C.
  return uint16_t(((k * 4 + 1) << 8) | (k * 8 + 4));
}

// ---- Line length, frame-rate bounds ----------------------------------------------------------

uint32_t LineLengthBase1479(const Row1479& row, bool usb3, bool deep) {
  const uint32_t base = usb3 ? row.usb3_base : kUsb2Base1479;
  return deep ? base * 2 : base;
}

HwList LineLengthList1479(uint32_t line_length) {
  HwList l;
  return l.Fpga(0x10A0, line_length & 0xFF).Fpga(0x10A1, (line_length >> 8) & 0xFF);
}

uint32_t MaxPrecise1479(uint32_t line_length, uint32_t height) {
  if (line_length == 0) return 0;
  const double l = double(line_length);
  return Count1479(double(kFrameTen1479) / (double(height + 40) * l * 0.1 + 0.15 * l));
}

uint32_t MinPrecise1479(uint32_t line_length) {
  if (line_length == 0) return 1;
  const double l = double(line_length);
  // The product fits 32 bits up to line length 65535, where it is exactly 4294967295.
  const uint32_t lines = uint32_t(line_length * 65537u) / 10;
  return Count1479(double(kFrameTen1479) / (double(lines) + 0.2 * l + 0.15 * l)) + 1;
}

// ---- Window, frame memory ---------------------------------------------------------------------

HwList WindowList1479(const Row1479& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  uint16_t mode = 0x0000;
  uint32_t start = y, margin = 120;
  // Binned rows are scaled back to unbinned ones, and the margin shrinks to match: 60 * 2 and 30 *
  // 4 are both 120.
  if (index == 1) mode = row.mode_binned2, start = y * 2, margin = 60;
  if (index == 2) mode = row.mode_binned4, start = y * 4, margin = 30;
  const uint32_t rows = h + 12;
  HwList l;
  l.Fpga(0x1012, mode).Fpga(0x1013, start & 0xFF).Fpga(0x1014, (start >> 8) & 0xFF);
  l.Fpga(0x1015, rows & 0xFF).Fpga(0x1016, (rows >> 8) & 0xFF);
  l.Fpga(0x1055, 0x0005).Fpga(0x1056, 0x0000).Fpga(0x1010, 0x0005);
  return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, (x + margin) / 4).Fpga(0x0B00, 0x000C);
}

FrameMemory1479 FrameMemoryOf1479(uint32_t w, uint32_t h, bool deep, bool realtime) {
  const uint64_t pixels = uint64_t(w) * h;
  FrameMemory1479 m;
  m.ring = FrameRing(pixels * (deep ? 2 : 1));
  // Realtime only zeroes the depth written; the ring sizes stay as computed.
  m.table.Fpga(0xB600, realtime ? 0 : m.ring.depth).Fpga(0xB800, m.ring.slot_bytes & 0xFFF8);
  m.table.Fpga(0xBA00, m.ring.slot_bytes >> 16).Fpga(0xBC00, m.ring.ring_bytes & 0xFFFF);
  m.table.Fpga(0xBE00, m.ring.ring_bytes >> 16);
  // Counts 16-byte units plus 4, split into blocks of 64. For 1920 x 1080 at 8 bits, 129604 gives
  // 2025 blocks and rest 4, stored as 0x0400.
  const uint64_t n = (deep ? pixels / 8 : pixels / 16) + 4;
  m.rest = uint16_t((n % 64) << 8);
  m.blocks = uint16_t((n / 64) & 0xFFFF);
  m.blocks_high = uint16_t((n / 64) >> 16);
  return m;
}

// ---- Strobe -------------------------------------------------------------------------------------

uint32_t StrobePreDelayTicks1479(uint32_t delay_us, bool trigger, uint32_t line_length, uint32_t limit_lines) {
  if (trigger) return Ticks32Of1479(delay_us);
  const uint32_t limit = Count1479(double(limit_lines + 4) * double(line_length) / 74.25);
  // Video mode counts back from the limit: 1121 lines of length 66 give 1000 us, so a 10 us delay
  // becomes 990 us of ticks. At or past the limit the subtraction would wrap, hence 1 tick.
  return delay_us >= limit ? 1 : Ticks32Of1479(double(limit - delay_us));
}

uint32_t StrobeDelayTicks1479(uint32_t delay_us, bool trigger, uint32_t line_length, uint32_t limit_lines) {
  if (!trigger) {
    const uint32_t limit = Count1479(double(limit_lines) * double(line_length) / 74.25);
    // A limit of 0 (no lines given) caps nothing: limit - 1 would wrap to a huge count.
    if (limit != 0 && delay_us >= limit) delay_us = limit - 1;
  }
  return Ticks32Of1479(delay_us);
}

HwList StrobeList1479(uint16_t high, uint16_t low, uint32_t ticks) {
  HwList l;
  return l.Fpga(high, ticks >> 16).Fpga(low, ticks & 0xFFFF);
}

}  // namespace ostrel::models::uncooled_d
