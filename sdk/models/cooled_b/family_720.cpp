#include "models/cooled_b/family_720.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/sensor/sensor_cooler.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_model.h"
#include "models/common/denoise_map.h"
#include "models/common/family_a10.h"
#include "models/common/group_b_frame_rows.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

constexpr uint16_t kFrames720 = 0x0A00;  // 0 stops, n frames, 0xFFFF runs

// Sensor 2:08, the hold that makes a group of writes take effect together.
HwList& Hold(HwList& l, bool on) { return Sensor720(l, 0x0208, on ? 0x01 : 0x00); }
// Sensor 2:00: standby (1) or operating (0).
HwList& Standby(HwList& l, bool on) { return Sensor720(l, 0x0200, on ? 0x01 : 0x00); }
// The sensor's sample depth: 2:0C and 2:16, 3:82.
HwList& SensorDepth(HwList& l, bool deep) {
  Sensor720(l, 0x020C, deep ? 1 : 2);
  Sensor720(l, 0x0216, deep ? 1 : 2);
  return Sensor720(l, 0x0382, deep ? 0x04 : 0x01);
}

// ---- The start list ----
// Its telling rows are the camera's (the closing 2:0A, operating, 30 ms and the stream
// enable); the other rows are sensor trims not known here: placeholder values at page
// 2, 4 and 5 addresses 0xC0 on, none of them a register an operation of the driver
// writes. Replace them with the sensor maker's settings when a camera is at hand; the
// simulator takes any value.
constexpr uint16_t kTrimAddresses720[] = {0x02C0, 0x02C4, 0x02C8, 0x02CC, 0x02D0, 0x04C0, 0x04C4, 0x04C8,
                                          0x04CC, 0x04D0, 0x05C0, 0x05C4, 0x05C8, 0x05CC, 0x05D0};
static_assert(std::size(kTrimAddresses720) + 4 == 19);

}  // namespace

const Sensor720Row kTB48{.frame = *FrameRowOf("TB48"), .board = BoardControlRowOf("TB48")};

// ---- Arithmetic ---------------------------------------------------------------------------

HwList& Sensor720(HwList& list, uint16_t page_address, uint8_t data) {
  return cooled_a::SensorByte(list, page_address, data);
}

const HwList& StartList720() {
  static const HwList list = [] {
    HwList l;
    for (const uint16_t a : kTrimAddresses720) Sensor720(l, a, uint8_t((a * 29u + 0x0B) & 0xFF));
    Sensor720(l, 0x020A, 0x00);
    Standby(l, false);
    l.Wait(30);
    return l.Fpga(0xEE00, 1);
  }();
  return list;
}

uint32_t LineLength720(uint16_t speed, bool deep, bool usb3) {
  // USB 3 deep, USB 3 8-bit, USB 2.
  constexpr uint16_t kLines[3][3] = {{532, 320, 2060}, {400, 240, 1546}, {266, 160, 1030}};
  const uint16_t* row = kLines[std::min<uint16_t>(speed, 2)];
  if (usb3) return row[deep ? 0 : 1];
  return deep ? 2u * row[2] : row[2];
}

Ring720 ConfigDdrFrames720(uint32_t w, uint32_t h, bool deep, bool realtime) {
  w &= 0xFFFF, h &= 0xFFFF;
  const uint32_t px = w * h;
  const uint32_t d = (deep ? 2 * px : px) + 4104;
  Ring720 out;
  out.frames = uint16_t(512000000u / d - 1);
  const uint32_t ring = uint32_t(out.frames) * d;
  out.ring.Fpga(0xB600, realtime ? 0 : out.frames)
      .Fpga(0xB800, d & 0xFFF8)
      .Fpga(0xBA00, d >> 16)
      .Fpga(0xBC00, ring & 0xFFFF)
      .Fpga(0xBE00, ring >> 16);
  if (deep) {
    const uint32_t p = px + 32;
    out.packing.Fpga(0x5A00, (p >> 2) & 0x3F).Fpga(0x5C00, (p >> 8) & 0xFFFF).Fpga(0x5E00, p >> 24);
  } else {
    const uint32_t p = px + 64;
    out.packing.Fpga(0x5A00, (p >> 3) & 0x3F).Fpga(0x5C00, (p >> 9) & 0xFFFF).Fpga(0x5E00, p >> 25);
  }
  return out;
}

Exposure720 ExposureOf720(uint32_t time_us, uint32_t line_length, uint32_t window_height) {
  Exposure720 x;
  // A line lasts L + 4 clocks, so the divisor is never 0.
  const double g = std::trunc(time_us * kLineClock720 / (double(line_length) + 4) + 0.5);
  x.lines = std::max<uint32_t>(g > 4294967295.0 ? 0 : uint32_t(g), 1);
  const uint32_t h = window_height & 0xFFFF;
  if (x.lines < h + 31) {
    x.frame = h + 46;
    x.shutter = x.frame - x.lines;
  } else {
    x.frame = x.lines >= 0xFFFFFFF0u ? 0xFFFFFFFFu : x.lines + 15;
    x.shutter = 15;
  }
  const uint32_t s = x.shutter, v = x.frame;
  HwList& l = x.list;
  Hold(l, true);
  Sensor720(l, 0x028D, uint8_t(s));
  Sensor720(l, 0x028E, uint8_t(s >> 8));
  Sensor720(l, 0x028F, uint8_t((s >> 16) & 0x0F));
  l.Fpga(0xAE00, v >> 16).Fpga(0xAC00, v & 0xFFFF);
  Hold(l, false);
  return x;
}

uint16_t GainCode720(uint32_t gain_percent) { return GainSteps(GainFloor(double(gain_percent)), kSteps01dB); }

HwList GainList720(uint32_t gain_percent) {
  const uint16_t code = GainCode720(gain_percent);
  HwList l;
  Hold(l, true);
  Sensor720(l, 0x0404, uint8_t(code));
  Sensor720(l, 0x0405, uint8_t((code >> 8) & 0x01));
  return Hold(l, false);
}

HwList SharpenList720(int32_t strength) {
  const uint32_t v = uint32_t(strength / 3) & 0xFF;
  return HwList().Fpga(0x7800, v).Fpga(0x4200, v);
}

HwList DenoiseList720(uint8_t strength) { return DenoiseCoefficientList(kDenoiseImageBlockMap, strength); }

HwList BlackLevelList720(int32_t level, bool deep) {
  // In 64 bits: 16 steps a level at 8 bits must not overflow for any level asked for.
  const uint32_t b = uint16_t((deep ? int64_t(level) : int64_t(level) * 16) / 4);
  HwList l;
  Sensor720(l, 0x0455, uint8_t((b >> 8) & 0x0F));
  return Sensor720(l, 0x0454, uint8_t(b));
}

RoiRect AlignRoi720(const RoiRect& rect) {
  return AlignRegion(rect, {.column_step = 8, .row_step = 2, .min_width = 128, .min_height = 32}, kWidth720,
                     kHeight720);
}

HwList WindowList720(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  HwList l;
  Sensor720(l, 0x0510, uint8_t(x));
  Sensor720(l, 0x0511, uint8_t((x >> 8) & 0x1F));
  Sensor720(l, 0x0512, uint8_t(y));
  Sensor720(l, 0x0513, uint8_t((y >> 8) & 0x0F));
  Sensor720(l, 0x0514, uint8_t(w + 16));
  Sensor720(l, 0x0515, uint8_t(((w + 16) >> 8) & 0x1F));
  Sensor720(l, 0x0516, uint8_t(h + 8));
  Sensor720(l, 0x0517, uint8_t(((h + 8) >> 8) & 0x0F));
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, 2).Fpga(0xA800, 10);
}

HwList DepthList720(bool deep) {
  HwList l;
  l.Fpga(0xB200, 1);
  Standby(l, true);
  SensorDepth(l, deep);
  l.Fpga(0x0200, deep ? 1 : 0);
  return Standby(l, false);
}

// ---- Driver -------------------------------------------------------------------------------

CTb720::CTb720(const Sensor720Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledBModel(row.frame, *row.board, kLineClock720, model, config, path) {}

CTb720::~CTb720() = default;

// ---- Start, stop --------------------------------------------------------------------------

HRESULT CTb720::InitSensor() {
  const bool deep = PlbIsHighDepth();
  HRESULT hr = WriteRegister(this, 0x0200, deep ? 1 : 0);
  if (FAILED(hr)) return hr;
  HwList l;
  if (FAILED(hr = SendPairs(Standby(l, true)))) return hr;
  HwList clocks;
  Sensor720(clocks, 0x0289, 0xB0);
  Sensor720(clocks, 0x028A, 0x0F);
  Sensor720(clocks, 0x028B, 0xB0);
  Sensor720(clocks, 0x028C, 0x0C);
  clocks.Wait(10);
  if (FAILED(hr = SendPairs(clocks))) return hr;
  (void)SetWindow720(kWidth720, kHeight720, 0, 0);
  HwList depth;
  if (FAILED(hr = SendPairs(SensorDepth(depth, deep)))) return hr;
  if (FAILED(hr = SendPairs(StartList720()))) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  if (!Trigger()) (void)SoftwareTrigger(0xFFFF);
  return S_OK;
}

// The stop switches the cooler and the fan off; nothing is reported, a refused write
// ends it.
void CTb720::ShutdownCamera() {
  (void)WriteRegister(this, kFrames720, 0);
  win::SleepMs(20);
  if (FAILED(SetFpgaReg(Port(), m_cooler_mode, 0, board().set.s))) return;
  win::SleepMs(20);
  if (FAILED(WriteRegister(this, 0xE000, 0))) return;
  win::SleepMs(20);
  (void)WriteRegister(this, 0xF000, 0);
}

// ---- Window, ring, speed, depth -----------------------------------------------------------

HRESULT CTb720::WriteDdrFrames720(uint32_t w, uint32_t h) {
  const Ring720 memory = ConfigDdrFrames720(w, h, PlbIsHighDepth(), m_realtime != 0);
  m_ring_frames = memory.frames;
  const HRESULT hr = SendBulkPairs(memory.ring);
  // The packing words one write each, their results not looked at.
  for (const HwTriple& t : memory.packing.triples()) (void)WriteRegister(this, t.reg, uint16_t(t.value));
  return hr;
}

HRESULT CTb720::SetWindow720(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_w.store(w & 0xFFFF, std::memory_order_relaxed);
  m_window_h.store(h & 0xFFFF, std::memory_order_relaxed);
  (void)SendBulkPairs(WindowList720(w, h, x, y));
  // The line length, the ring and the exposure follow the new window.
  (void)SetSpeed(m_speed, true);
  return DdrFlush();
}

HRESULT CTb720::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)WriteDdrFrames720(window_width(), window_height());
  const uint32_t l = LineLength720(level, PlbIsHighDepth(), Usb3());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0xAA00, uint16_t(l));
}

void CTb720::SetHighBitDepth(bool deep) {
  (void)SendBulkPairs(DepthList720(deep));
  (void)SetSpeed(m_speed, true);
  win::SleepMs(1);
  (void)WriteRegister(this, 0xB200, 0);
}

// ---- Exposure, gain, image processing -------------------------------------------------------

HRESULT CTb720::SetExpoTimeInternal(uint32_t time) {
  return SendBulkPairs(ExposureOf720(time, line_length(), window_height()).list);
}

HRESULT CTb720::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainList720(gain)); }

HRESULT CTb720::SetBlackLevel(int32_t level) {
  const HwList l = BlackLevelList720(level, PlbIsHighDepth());
  const std::vector<uint16_t> pairs = cooled_a::HostPairsOf(l);
  (void)WriteRegister(this, pairs[0], pairs[1]);
  return WriteRegister(this, pairs[2], pairs[3]);
}

HRESULT CTb720::SetSharpen(int32_t strength) { return SendBulkPairs(SharpenList720(strength)); }

HRESULT CTb720::SetDenoise(uint8_t strength) { return SendBulkPairs(DenoiseList720(strength)); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CTb720::AlignRoi(const RoiRect& rect) { return AlignRoi720(rect); }

// All zero, or a region outside the frame: the whole frame. The readout is mirrored, its
// x counted from the right.
void CTb720::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = RegionOrFrame(rect, kWidth720, kHeight720);
  (void)SetWindow720(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), kWidth720 - uint32_t(r.right),
                     uint32_t(r.top));
}

// ---- Streaming and trigger -------------------------------------------------------------

HRESULT CTb720::StartSensor() { return S_OK; }

void CTb720::SetTriggerMode(uint8_t /*previous*/) {
  (void)bLegacyInit(0);
  (void)SoftwareTrigger(Trigger() ? 0 : 0xFFFF);
  (void)DdrFlush();
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

HRESULT CTb720::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  if (count == 0xFFFF) return WriteRegister(this, kFrames720, 0xFFFF);
  if (count == 0) {
    if (FAILED(hr = bLegacyInit(0))) return hr;
    win::SleepMs(10);
    if (FAILED(hr = WriteRegister(this, kFrames720, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = bLegacyInit(3))) return hr;
    win::SleepMs(10);
    return S_OK;
  }
  if (FAILED(hr = WriteRegister(this, kFrames720, 0))) return hr;
  return WriteRegister(this, kFrames720, count);
}

}  // namespace ostrel::models::cooled_b
