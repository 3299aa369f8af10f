/*
 * Turns exposure, window, depth, readout and trigger settings into ordered register lists for
 * sensors whose frame timing comes from the FPGA. The functions keep no state: results depend on
 * the arguments and the constant tables, and SendTriggerSync14E5 alone talks to the device.
 * Exposure runs in two stages, ExposureOf14E5 computing plain numbers and ExposureList14E5
 * encoding them. The readout entry picked by index feeds both the mode list and the window list.
 * The order of rows in a list is the order of the writes, so hold and standby rows must keep
 * bracketing what they protect.
 */
#include "models/common/model_14e5.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_model.h"
#include "models/common/family_a10.h"
#include "models/common/io_family_timing.h"
#include "models/common/sensor_3840.h"
#include "models/common/step_chain.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/common/model_14d5.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

using uncooled_a::Hold;
using uncooled_a::Page;
using uncooled_a::PageWord;

namespace {

constexpr uint16_t P2(uint8_t address, uint8_t data) { return PageWord(address, data); }

// 14E5's readouts: output size, factors and the FPGA's skipping code (binning + 16).
constexpr Readout14E5 kReadouts[] = {
    {1920, 1200, 1, 1, 0}, {960, 1200, 2, 1, 1}, {480, 1200, 4, 1, 2}, {1920, 600, 1, 2, 4}, {960, 600, 2, 2, 5},
    {480, 600, 4, 2, 6},   {1920, 300, 1, 4, 8}, {960, 300, 2, 4, 9},  {480, 300, 4, 4, 10}};

// The set-up rows that follow the sample depth: (page, address, deep value, 8-bit value).
struct DepthRow {
  uint8_t page, address, deep, eight;
};
// No page and address here recurs in kFixedRows14E5, so sending these rows again for a new depth
// leaves the fixed set-up alone. Keep the two tables disjoint.
constexpr DepthRow kDepthRows[] = {{2, 0x14, 0x01, 0x00}, {2, 0x1C, 0x11, 0x10}, {2, 0xBC, 0x10, 0x30},
                                   {2, 0xBF, 0x20, 0x40}, {2, 0xC0, 0x02, 0x01}, {2, 0xC6, 0x03, 0x01},
                                   {2, 0xD2, 0x0F, 0x05}, {4, 0x12, 0x20, 0x40}, {4, 0x13, 0x20, 0x40},
                                   {4, 0x1A, 0x08, 0x0F}, {5, 0x68, 0x11, 0x22}, {5, 0x75, 0x0F, 0x0B}};

// (page, address, value) of 14E5's fixed set-up rows.
struct FixedRow {
  uint8_t page, address, value;
};
constexpr FixedRow kFixedRows14E5[] = {
    {2, 0x05, 0x00}, {2, 0x13, 0x00}, {2, 0x16, 0x02}, {2, 0x21, 0x00}, {2, 0x28, 0x30}, {2, 0x2E, 0x00},
    {2, 0x7E, 0x08}, {2, 0xA9, 0x0C}, {2, 0xBE, 0x45}, {2, 0xC2, 0xA0}, {2, 0xD7, 0x00}, {4, 0x25, 0x34},
    {4, 0x26, 0xF3}, {5, 0x67, 0x04}, {5, 0x6C, 0x05}, {5, 0x73, 0x0C}, {5, 0x8F, 0x7C}, {7, 0xB7, 0x04},
    {7, 0xC5, 0x85}, {7, 0xD5, 0x5A}, {8, 0x25, 0x10}, {8, 0x2B, 0xE0}, {8, 0x2C, 0x0A}, {8, 0x30, 0xAF},
    {8, 0x31, 0x10}};

// Flat (register, word) pairs, the register being 0x1000 + page. Keep the size at twice the number
// of pairs: with too few initialisers the array would silently end in zero pairs.
constexpr std::array<uint16_t, 68> kStartPairs13BD = {
    0x1002, P2(0x05, 0x20), 0x1002, P2(0x13, 0x00), 0x1002, P2(0x14, 0x01), 0x1002, P2(0x16, 0x02),
    0x1002, P2(0x1C, 0x41), 0x1002, P2(0x1D, 0x00), 0x1002, P2(0x1E, 0x02), 0x1002, P2(0x28, 0x30),
    0x1002, P2(0x2E, 0x00), 0x1002, P2(0x7E, 0x08), 0x1002, P2(0xA9, 0x30), 0x1002, P2(0xBC, 0x10),
    0x1002, P2(0xBE, 0x45), 0x1002, P2(0xBF, 0x20), 0x1002, P2(0xC0, 0x02), 0x1002, P2(0xC2, 0xA0),
    0x1002, P2(0xD7, 0x00), 0x1004, P2(0x12, 0x20), 0x1004, P2(0x13, 0x20), 0x1004, P2(0x1A, 0x08),
    0x1005, P2(0x67, 0x04), 0x1005, P2(0x68, 0x11), 0x1005, P2(0x6C, 0x05), 0x1005, P2(0x73, 0x0C),
    0x1005, P2(0x75, 0x0F), 0x1005, P2(0x8F, 0x7C), 0x1007, P2(0xB7, 0x04), 0x1007, P2(0xC5, 0x85),
    0x1007, P2(0xD5, 0x5A), 0x1008, P2(0x25, 0x10), 0x1008, P2(0x2B, 0xE0), 0x1008, P2(0x2C, 0x0A),
    0x1008, P2(0x30, 0xAF), 0x1008, P2(0x31, 0x10)};

// The sensor's readout rows of the full-speed mode.
HwList& SensorModeRows(HwList& l) {
  l.Fpga(0x2000, 0);
  Page(l, 2, 0x15, 0x00);
  Page(l, 2, 0x1F, 0x00);
  Page(l, 2, 0xA0, 0xA4);
  return Page(l, 2, 0xA5, 0x08);
}

}  // namespace

// Starts from a copy of 14D5's row, so a change to that row reaches these cameras too, except for
// the clock and the pulse form.
uncooled_a::IoLineRow IoLine14E5(double ticks_per_us, uncooled_a::PulseForm count_pulse) {
  uncooled_a::IoLineRow row = kIoLine14D5;
  row.ticks_per_us = ticks_per_us;
  row.count_pulse = count_pulse;
  return row;
}

// ---- Exposure ---------------------------------------------------------------------------

Exposure14E5 ExposureOf14E5(const ExposureInputs14E5& in) {
  // Example: 10000 us, L 484, 50 ticks a microsecond, precise 300. t = 9986 gives 499300 ticks and
  // 1032 lines; 500000000 / (484 x 300) gives a frame of 3443, so the shutter line is 3443 - 1032
  // = 2411.
  Exposure14E5 e;
  // At or below the offset the shortest exposure the sensor takes, not t - 14 wrapped.
  const uint32_t t = in.time_us > kOffset14E5 ? in.time_us - kOffset14E5 : 0;
  e.lines = std::max<uint32_t>(uncooled_a::RoundedLines(t, in.io_clock, in.line_length), 1);
  e.rate_frame = std::max(FrameLines({.numerator = in.numerator,
                                      .line_length = in.line_length,
                                      .precise = in.precise,
                                      .min_frame = in.vmax_min}),
                          in.vmax_min);
  // The sum is widened because lines near the 32-bit limit plus 10 would wrap and look short. At
  // equality both branches agree: 3433 lines in a frame of 3443 put the shutter at 10.
  if (uint64_t(e.lines) + kMargin14E5 < e.rate_frame) {
    e.vmax = e.rate_frame;
    e.shs = e.vmax - e.lines;
  } else {
    e.vmax = uint32_t(std::min<uint64_t>(uint64_t(e.lines) + kMargin14E5, 0xFFFFFFFFu));
    e.shs = kMargin14E5;
  }
  // Taken from the time, not from the rounded line count, so an exposure raised to one line still
  // has 0 ticks.
  e.expo_ticks = TicksOf(t, in.io_clock);
  e.offset_ticks = TicksOf(kOffset14E5, in.io_clock);
  // Uses the fixed 1254 lines whatever vmax is: L 484 gives 606936.
  e.frame_ticks = uint64_t(in.line_length) * kTriggerLines14E5;
  return e;
}

// The hold keeps the sensor from taking one shutter byte without the other: 2411 (0x96B) goes out
// as 0x6B, then 0x09. Bits above the twelfth are masked off.
HwList ExposureList14E5(const Exposure14E5& e, const uncooled_a::IoLineRow& io) {
  HwList l;
  Hold(l, true, kHold14E5);
  Page(l, 2, 0x9A, e.shs & 0xFF);
  Page(l, 2, 0x9B, (e.shs >> 8) & 0x0F);
  l.Fpga(0x4000, e.vmax >> 16).Fpga(0x5000, e.vmax & 0xFFFF);
  Hold(l, false, kHold14E5);
  return uncooled_a::AppendEngineTiming(
      l, io, {.exposure_ticks = e.expo_ticks, .offset_ticks = e.offset_ticks, .readout_ticks = e.frame_ticks});
}

// ---- Frame-rate bounds ------------------------------------------------------------------

uint32_t MaxPrecise14E5(uint32_t numerator, uint32_t vmax_min, uint32_t line_length) {
  return MaxPreciseOf(numerator, vmax_min, line_length);
}

// 4085 is the 12-bit maximum 4095 less the 10-line margin. Adding 1 after the truncating division
// keeps the frame below that: base 242 gives 505 + 1 = 506, a frame of 4083 lines.
uint32_t MinPrecise14E5(uint32_t numerator, uint32_t line_length_base) {
  return ::ostrel::MinPreciseOf(numerator, line_length_base, 4085);
}

// ---- Window, frame memory, line length ----------------------------------------------------

Readout14E5 ReadoutOf14E5(uint8_t index) { return kReadouts[index < std::size(kReadouts) ? index : 0]; }

std::span<const Readout14E5> Readouts14E5() { return kReadouts; }

uint16_t ReadoutCode14E5(const Readout14E5& r, bool skip) { return uint16_t(skip ? r.code : r.code + 16); }

// A region from column 0 to 800 yields x = 1920 - 800 = 1120, not 0; y is still counted from the
// top.
std::array<uint32_t, 4> WindowOfRegion1920(const RoiRect& rect) {
  const RoiRect g = RegionOrFrame(rect, 1920, 1200);
  return {uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), 1920 - uint32_t(g.right), uint32_t(g.top)};
}

RoiRect AlignRoi1920(const RoiRect& rect) {
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}, 1920, 1200);
}

// Takes the window in readout pixels and scales it back to sensor pixels, so already scaled values
// would be multiplied twice. A 960 x 600 window with factors of 2 writes 2 x (960 / 4) = 480 and
// 1200.
HwList SensorWindowList14E5(uint32_t w, uint32_t h, uint32_t x, uint32_t y, const Readout14E5& r, uint16_t crop_x) {
  HwList l;
  Page(l, 3, 0x00, 0x03);
  uncooled_a::SensorWindowBytes(l, 3, 0x01, w * r.f, h * r.g, x * r.f, y * r.g);
  return l.Fpga(0xA200, r.f * (w / 4)).Fpga(0xA400, h * r.g).Fpga(0xA600, crop_x).Fpga(0xA800, 10);
}

Ring14E5 RingOf14E5(uint32_t w, uint32_t h, bool deep, bool realtime, uint32_t margin, Packing14E5 packing) {
  const Ring ring =
      ComputeRing(RingForm::kB, {.width = w, .height = h, .deep = deep, .realtime = realtime, .margin = margin});
  Ring14E5 r;
  r.count = ring.count;
  r.ring = ring.bulk;
  // The ring's own packing rows are used only for the other form. For 1920 x 1200 at 8 bits this
  // one gives 4500 blocks and a rest of 64 / 8 = 8.
  if (packing == Packing14E5::kBlocks512) {
    r.packing = cooled_c::TransferRows3840C23(w, h, deep);
  } else {
    for (const auto& pair : ring.packing) r.packing.Fpga((*pair)[0], (*pair)[1]);
  }
  return r;
}

HwList ReadoutModeList14E5(const Readout14E5& r, bool reduced, bool skip) {
  HwList l;
  SensorModeRows(l);
  // Both registers are written even at full resolution, so zeros clear the code a reduced readout
  // left behind.
  return l.Fpga(0x0600, reduced ? 1 : 0).Fpga(0x0800, reduced ? ReadoutCode14E5(r, skip) : 0);
}

HRESULT SendTriggerSync14E5(CUsb& usb, const HwList& list, const uncooled_a::IoLineRow& io, bool on) {
  const std::vector<uint16_t> pairs = cooled_a::HostPairsOf(list);
  // The length is in bytes, not pairs or words.
  const HRESULT hr = bWriteRegBulk(&usb, uint32_t(pairs.size() * sizeof(uint16_t)), pairs.data());
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  return WriteRegister(&usb, io.trigger_mode, on ? 1 : 0);
}

// Standby encloses the hold, and the last row sets the sensor running again, so a list cut short
// would leave it in standby.
HwList TriggerSyncList14E5(bool on) {
  HwList l;
  Page(l, 2, 0x00, 1);
  Hold(l, true, kHold14E5);
  Page(l, 2, 0x13, on ? 1 : 0);
  Hold(l, false, kHold14E5);
  return Page(l, 2, 0x00, 0);
}

// ---- Start-up ------------------------------------------------------------------------------

HwList DepthRows14E5(bool deep) {
  HwList l;
  for (const DepthRow& r : kDepthRows) Page(l, r.page, r.address, deep ? r.deep : r.eight);
  return l;
}

HwList StartList14E5(bool deep) {
  HwList l = DepthRows14E5(deep);
  for (const FixedRow& r : kFixedRows14E5) Page(l, r.page, r.address, r.value);
  return l;
}

std::span<const uint16_t> StartPairs13BD() { return kStartPairs13BD; }

HwList BlackLevelList14E5(uint32_t level, bool deep) {
  // Nine bits are written, so levels reach 511 deep and 127 at 8 bits; higher bits are dropped.
  // Level 100 at 8 bits becomes 400 (0x190): 0x90, then 1.
  const uint32_t v = deep ? level : level * 4;
  HwList l;
  Hold(l, true, kHold14E5);
  Page(l, 4, 0x58, v & 0xFF);
  Page(l, 4, 0x59, (v >> 8) & 1);
  return Hold(l, false, kHold14E5);
}

}  // namespace ostrel::models::uncooled_c
