#include "models/uncooled_a/ua08.h"

#include <algorithm>
#include <iterator>

#include "models/frame/frame_math.h"

namespace ostrel::models::uncooled_a {

namespace {

// The set-up words after the depth words, the same for either depth.
constexpr uint16_t kSetUpUa08[] = {
    0x1002, 0x0500, 0x1002, 0x1300, 0x1002, 0x1602, 0x1002, 0x2100, 0x1002, 0x2830, 0x1002, 0x2E00, 0x1002,
    0x7E08, 0x1002, 0xA90C, 0x1002, 0xBE45, 0x1002, 0xC2A0, 0x1002, 0xD700, 0x1004, 0x2534, 0x1004, 0x26F3,
    0x1005, 0x6704, 0x1005, 0x6C05, 0x1005, 0x730C, 0x1005, 0x8F7C, 0x1007, 0xB704, 0x1007, 0xC585, 0x1007,
    0xD55A, 0x1008, 0x2510, 0x1008, 0x2BE0, 0x1008, 0x2C0A, 0x1008, 0x30AF, 0x1008, 0x3110};
static_assert(std::size(kDepthPairsUa08) == 12 && std::size(kSetUpUa08) == 2 * 25);

// [level 0, 1, 2] as {USB 3, USB 3 deep, other record}.
constexpr uint16_t kLinesUa08[3][3] = {{484, 968, 5704}, {322, 644, 3794}, {242, 484, 2852}};
constexpr uint32_t kOtherLevelLine = 660;

constexpr uint32_t kExposureOffsetUs = 14;
constexpr uint32_t kFrameAdd = 54;
constexpr uint32_t kFrameMargin = 10;
constexpr uint32_t kReadoutLines = 1254;

HwList& Words(HwList& l, std::span<const uint16_t> pairs) {
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) l.Fpga(pairs[i], pairs[i + 1]);
  return l;
}

}  // namespace

HwList& DepthPairsUa08(HwList& l, bool deep) {
  for (const DepthPair& p : kDepthPairsUa08) l.Fpga(p.address, deep ? p.deep : p.shallow);
  return l;
}

HwList SetUpListUa08(bool deep) {
  HwList l;
  DepthPairsUa08(l, deep);
  return Words(l, kSetUpUa08);
}

HwList DepthSwitchListUa08(bool deep) {
  HwList l;
  l.Fpga(0x1002, 0x0001).Fpga(0x0200, deep ? 1 : 0);
  return DepthPairsUa08(l, deep).Fpga(0x1002, 0x0000);
}

uint32_t LineLengthUa08(uint16_t level, bool usb3, bool deep) {
  if (level > 2) return kOtherLevelLine;
  const uint16_t* row = kLinesUa08[level];
  if (usb3) return deep ? row[1] : row[0];
  return deep ? 2u * row[2] : row[2];
}

TimingUa08 ExposureUa08(uint32_t time_us, uint32_t line_length, uint32_t window_h) {
  TimingUa08 out;
  out.ticks = TicksOf(double(time_us) - double(kExposureOffsetUs), kIoClockUa08);
  uint32_t lines = 0;
  if (line_length != 0) {
    const double q = double(out.ticks) / double(line_length) + 0.5;
    lines = q >= 4294967296.0 ? 0 : uint32_t(q);
  }
  out.lines = CountBackLines(lines, window_h + kFrameAdd, kFrameMargin);
  return out;
}

HwList ExposureListUa08(const TimingUa08& timing, uint32_t line_length) {
  const uint32_t s = timing.lines.shutter, v = timing.lines.frame;
  const TickWords x = SplitTicks(timing.ticks);
  const TickWords readout = SplitTicks(uint64_t(line_length) * kReadoutLines);
  HwList l;
  Hold(l, true, kHoldUa08);
  Page(l, 2, 0x9A, s & 0xFF);
  Page(l, 2, 0x9B, (s >> 8) & 0x0F);
  l.Fpga(0x4000, v >> 16).Fpga(0x5000, v & 0xFFFF);
  Hold(l, false, kHoldUa08);
  l.Fpga(0xEC05, x.high).Fpga(0xEC06, x.low);
  l.Fpga(0xEC26, uint32_t(kExposureOffsetUs * kIoClockUa08));
  return l.Fpga(0xEC24, readout.high).Fpga(0xEC25, readout.low);
}

HwList GainListUa08(uint32_t gain_percent) { return GainList0404(gain_percent, kHoldUa08); }

HwList SensorWindowList15(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  Page(l, 3, 0x00, 0x03);
  SensorWindowBytes(l, 3, 0x01, w, h, x, y);
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, 2).Fpga(0xA800, 10);
}

HwList TriggerModeList5(bool on) {
  HwList l;
  l.Fpga(0x1002, 0x0001);
  Hold(l, true, kHoldUa08);
  Page(l, 2, 0x13, on ? 1 : 0);
  Hold(l, false, kHoldUa08);
  return l.Fpga(0x1002, 0x0000);
}

}  // namespace ostrel::models::uncooled_a
