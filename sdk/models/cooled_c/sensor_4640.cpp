#include "models/cooled_c/sensor_4640.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/group_c_frame_rows.h"
#include "models/common/group_c_stop_still_forms.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {

namespace {

constexpr Mode4640 kModes4640[3] = {{4640, 3506}, {2304, 1750}, {1536, 1160}};
constexpr uint32_t kTicksPerUs4640 = 54;
constexpr uint32_t kMargin4640 = 10;

}  // namespace

Mode4640 ModeOf4640(uint8_t mode) { return kModes4640[mode < 3 ? mode : 0]; }

Exposure4640 ExposureOf4640(uint32_t time_us, uint32_t line_length, uint32_t window_height, uint8_t mode,
                            bool deep) {
  Exposure4640 e;
  uint64_t lines = 0;
  if (line_length != 0) lines = (uint64_t(time_us) * kTicksPerUs4640 + line_length / 2) / line_length;
  e.lines = lines > 0xFFFFFFFFu ? 0 : uint32_t(lines);
  if (e.lines == 0) e.lines = 1;

  uint32_t vmax = deep ? 3710 : window_height + 303;
  if (mode == 1) vmax = 2051;
  if (mode == 2) vmax = 1540;
  if (e.lines < vmax - kMargin4640) {
    e.shs = vmax - e.lines;
  } else {
    e.shs = kMargin4640;
    vmax = e.lines >= 0xFFFFFFF5u ? 0xFFFFFFFFu : e.lines + kMargin4640;
  }
  e.vmax = vmax;
  return e;
}

HwList ExposureList4640(const Exposure4640& e) {
  HwList l;
  l.Sensor(0x56, 0).Sensor(0x57, e.shs & 0x1FFF);
  return l.Fpga(0x4000, e.vmax >> 16).Fpga(0x4100, e.vmax & 0xFFFF);
}

// Not a DecibelGain, nor the first generation's code: it divides by the 0.09375 dB step (a
// product with its inverse rounds differently) and takes gains of 1-99 % as they are, so
// at mode 0 deep they fall below the 100 % code.
uint16_t GainCode4640(uint32_t gain_percent, uint8_t mode, bool deep) {
  // Unfloored, as the first board's: 0 % is the lowest code, never a wrapped one.
  return GainCodeOf(Steps009375dB(mode == 0 && deep ? 3.0 : -9.0, false), gain_percent);
}

uint32_t LineLength4640(uint16_t level, uint8_t mode, bool deep, bool usb3) {
  // [level][USB 3, USB 2]: mode 0 at 8 bits, mode 0 at high depth, mode 1, mode 2.
  static constexpr uint32_t kLines[4][2][4] = {
      {{1980, 3960, 1800, 1800}, {11880, 19800, 10800, 5400}},
      {{1320, 2640, 1200, 1200}, {10560, 18480, 7200, 3600}},
      {{900, 1980, 900, 960}, {9240, 17160, 5400, 2700}},
      {{660, 1320, 600, 600}, {7920, 15840, 3600, 1800}},
  };
  if (level > 3) return kInitialLine4640;
  const auto& row = kLines[level][usb3 ? 0 : 1];
  if (mode == 0 || mode > 2) return row[deep ? 1 : 0];
  uint32_t v = row[mode + 1];
  if (usb3 && deep && mode == 1 && level == 3) v = 720;
  if (!usb3 && deep) v *= 2;
  return v;
}

HwList WindowList4640(uint8_t mode, bool deep, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  if (mode == 0 && !deep) {
    l.Sensor(0x218, h + 28).Sensor(0x21C, h + 29).Sensor(0x21E, h + 28);
    l.Sensor(0x2DC, y + 35).Sensor(0x2DD, y + h + 50).Sensor(0x209, h + 80).Wait(10);
    return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, (x >> 2) + 13).Fpga(0xA800, 20);
  }
  struct Fixed {
    uint16_t width4, height, x, y;
  };
  static constexpr Fixed kFixed[3] = {{1160, 3506, 13, 22}, {576, 1750, 15, 14}, {384, 1160, 15, 14}};
  const Fixed& f = kFixed[mode < 3 ? mode : 0];
  return l.Fpga(0xA200, f.width4).Fpga(0xA400, f.height).Fpga(0xA600, f.x).Fpga(0xA800, f.y);
}

HwList TransferLayout4640(uint32_t w, uint32_t h, bool deep) {
  const uint32_t blocks = deep ? w >> 8 : w >> 9;
  const uint32_t rest = deep ? (w >> 2) & 0x3F : (w >> 3) & 0x3F;
  const uint64_t frame = uint64_t(blocks + (rest != 0 ? 1 : 0)) * h;
  HwList l;
  return l.Fpga(0x5A00, rest * 256 + blocks).Fpga(0x5C00, frame & 0xFFFF).Fpga(0x5E00, (frame >> 16) & 0xFFFF);
}

RoiRect AlignRoi4640(const RoiRect& rect, uint8_t mode, bool deep) {
  const Mode4640 m = ModeOf4640(mode);
  if (deep || mode != 0) return RoiRect{0, 0, m.width, m.height};
  return AlignRegion(rect, {.column_step = 24, .row_step = 2, .min_width = 240, .min_height = 240}, m.width,
                     m.height);
}

// ---- The driver ---------------------------------------------------------------------------

namespace {

constexpr uint16_t kStreamEnable4640 = 0x5200;
constexpr FirstGenerationCooler kCooler4640{.tec = 0x2700, .target = 0x2600, .temperature = 0x6000};

}  // namespace

const Sensor4640Row kCCooledC25{.frame = *FrameRowOf("CCooledC25")};

CCooled4640::CCooled4640(const Sensor4640Row& row, const ModelRecord* model, Implcfg* config,
                         const std::string& path)
    : CooledModel(row.frame, model, config, path) {}

CCooled4640::~CCooled4640() = default;

cooled_a::BoardControls CCooled4640::Controls() const { return {.first = &kCooler4640}; }

HRESULT CCooled4640::SendMixed(const HwList& list) {
  for (const HwTriple& t : list.triples()) {
    HRESULT hr = S_OK;
    if (t.target == kTargetWait) {
      win::SleepMs(t.value);
    } else if (t.target == kTargetFpga) {
      hr = WriteRegister(this, t.reg, t.value);
    } else {
      hr = WriteSensorRegPair(this, t.reg, t.value);
    }
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CCooled4640::WriteExposure(uint32_t time_us) {
  const Exposure4640 e = ExposureOf4640(time_us, line_length(), window_height(), Mode(), PlbIsHighDepth());
  // Each write is sent; the last one's result is the answer.
  HRESULT hr = S_OK;
  const HwList list = ExposureList4640(e);
  for (const HwTriple& t : list.triples())
    hr = t.target == kTargetFpga ? WriteRegister(this, t.reg, t.value) : WriteSensorRegPair(this, t.reg, t.value);
  return hr;
}

// ---- Start and stop ----------------------------------------------------------------------

HRESULT CCooled4640::InitSensor() {
  const bool deep = PlbIsHighDepth();
  const uint8_t mode = Mode() < 3 ? Mode() : 0;
  HRESULT hr = SendMixed(HwList().Fpga(kGate4640, 0).Wait(50).Fpga(kStreamEnable4640, 0));
  if (FAILED(hr)) return hr;
  static constexpr uint16_t kReadout[3] = {1, 2, 3};
  (void)WriteRegister(this, 0x2000, mode);
  (void)WriteRegister(this, 0x1200, mode == 0 && deep ? 4 : kReadout[mode]);
  win::SleepMs(100);
  const Mode4640 m = ModeOf4640(mode);
  SetWindow(m.width, m.height, 0, 0);
  if (FAILED(hr = SendMixed(HwList().Sensor(0x2D, 0x1041).Sensor(0x1CC, 0).Sensor(0x2CC, 0)))) return hr;
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
  (void)WriteRegister(this, 0xE800, 20);
  (void)WriteExposure(1000);
  (void)ReleaseFrames(0xFFFF);
  if (FAILED(hr = SendMixed(HwList().Sensor(0x0A, 1).Wait(1).Sensor(0x0A, 0).Wait(600)))) return hr;
  (void)ReleaseFrames(0);
  (void)WriteRegister(this, kStreamEnable4640, 1);
  if (!Trigger()) (void)ReleaseFrames(0xFFFF);
  return S_OK;
}

void CCooled4640::ShutdownCamera() {
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, StopForm(m_frame.stop_form));
}

// ---- Window, speed, depth -------------------------------------------------------------------

void CCooled4640::SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  m_window_x = x, m_window_y = y;
  const bool deep = PlbIsHighDepth();
  (void)WriteRegister(this, kGate4640, 0);
  win::SleepMs(1);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SendMixed(WindowList4640(Mode(), deep, w, h, x, y));
  (void)SetSpeed(m_speed, true);
  (void)WriteRegister(this, kStreamEnable4640, 0);
  // Where the camera reads its fixed window (high depth, scaled modes), the lines it
  // sends are those of that window: a layout of the smaller region asked for would cut
  // them. The region stays remembered for the return to 8 bits.
  if (Mode() != 0 || deep) {
    const Mode4640 m = ModeOf4640(Mode());
    w = m.width, h = m.height;
  }
  (void)SendMixed(TransferLayout4640(w, h, deep));
  (void)WriteRegister(this, kStreamEnable4640, 1);
  if (!Trigger()) (void)WriteRegister(this, kGate4640, 0xFFFF);
}

HRESULT CCooled4640::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength4640(level, Mode(), PlbIsHighDepth(), Usb3());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x4200, uint16_t(l));
}

// Nothing is reported.
void CCooled4640::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, kGate4640, 0);
  win::SleepMs(1);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(1);
  (void)WriteRegister(this, kStreamEnable4640, 0);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  const uint32_t w = m_window_w.load(std::memory_order_relaxed), h = window_height();
  if (Mode() == 0) {
    (void)WriteRegister(this, 0x1200, deep ? 4 : 1);
    (void)SendMixed(HwList().Wait(100).Sensor(0x2D, 0x1041).Sensor(0x1CC, 0).Sensor(0x2CC, 0));
    SetWindow(w, h, m_window_x, m_window_y);
    (void)CallExpoProcGain();
    (void)ostrel::StreamReset(*this);
  } else {
    SetWindow(w, h, m_window_x, m_window_y);
  }
  (void)WriteRegister(this, kStreamEnable4640, 1);
  if (!Trigger()) (void)ReleaseFrames(0xFFFF);
}

// ---- Exposure, gain ---------------------------------------------------------------------------

HRESULT CCooled4640::SetExpoTimeInternal(uint32_t time) { return WriteExposure(time); }

HRESULT CCooled4640::SetExpoGainInternal(uint16_t gain) {
  const uint16_t code = GainCode4640(gain, Mode(), PlbIsHighDepth());
  const HRESULT hr = WriteSensorRegPair(this, 0x52, code & 0x3FF);
  if (FAILED(hr)) return hr;
  return WriteSensorRegPair(this, 0x54, 256);
}

// ---- Trigger ------------------------------------------------------------------------------------

HRESULT CCooled4640::ReleaseFrames(uint16_t n) {
  HRESULT hr = WriteRegister(this, kGate4640, 0);
  if (FAILED(hr)) return hr;
  HwList rearm;
  rearm.Sensor(0x0A, 1).Sensor(0x1C, 8).Sensor(0x00, 0x53);
  rearm.Sensor(0x0A, 0).Sensor(0x0A, 0).Sensor(0x0A, 0).Wait(30);
  rearm.Sensor(0x05, 0x1000).Sensor(0x5F, 7).Sensor(0x61, 0x877).Sensor(0x1C, 8).Sensor(0x11, 0x3C43);
  rearm.Sensor(0x06, 0x7400).Sensor(0x00, 0x173).Sensor(0x00, 0x173);
  if (FAILED(hr = SendMixed(rearm))) return hr;
  win::SleepMs(3);
  return WriteRegister(this, kGate4640, n);
}

void CCooled4640::SetTriggerMode(uint8_t /*previous*/) {
  (void)ReleaseFrames(Trigger() ? 0 : 0xFFFF);
  win::SleepMs(20);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(30);
}

HRESULT CCooled4640::SoftwareTrigger(uint16_t count) { return ReleaseFrames(count); }

// ---- Region, flush, real time, cooling ------------------------------------------------------------

RoiRect CCooled4640::AlignRoi(const RoiRect& rect) { return AlignRoi4640(rect, Mode(), PlbIsHighDepth()); }

// All zero, or a region outside the readout: the full frame.
void CCooled4640::WriteRoiRegisters(const RoiRect& rect) {
  const Mode4640 m = ModeOf4640(Mode());
  const RoiRect r = RegionOrFrame(rect, m.width, m.height);
  SetWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

HRESULT CCooled4640::DdrFlush() {
  HRESULT hr = WriteRegister(this, kStreamEnable4640, 0);
  win::SleepMs(1);
  const HRESULT reset = ostrel::StreamReset(*this);
  if (SUCCEEDED(hr)) hr = reset;
  win::SleepMs(30);
  const HRESULT enable = WriteRegister(this, kStreamEnable4640, 1);
  if (SUCCEEDED(hr)) hr = enable;
  win::SleepMs(1);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CCooled4640::SetRealtime(uint8_t mode) {
  m_realtime = mode;
  return WriteRegister(this, 0x5100, mode);
}

HRESULT CCooled4640::SetTECTarget(int16_t target) {
  win::SleepMs(20);
  return WriteRegister(this, 0x2600, uint16_t(target));
}

}  // namespace ostrel::models::cooled_c
