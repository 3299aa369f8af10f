#include "models/common/chip_264a.h"

#include <array>

#include "base/sensor/sensor_temperature.h"
#include "models/frame/roi_align.h"
#include "models/common/chip_287a.h"
#include "models/common/onboard_isp.h"

namespace ostrel::models::uncooled_a {

namespace {

using step::Pair;

// ---- Start tables ----
constexpr ListTriple kClosing264a[] = {Pair(0x1002, 0x0E01), Pair(0x1002, 0x1900), Pair(0x1002, 0x9E08),
                                       Pair(0x1002, 0xA004), Pair(0x1004, 0x5400), Pair(0x1004, 0x5500),
                                       Pair(0x1004, 0x1209), Pair(0x1002, 0x36F0), Pair(0x1002, 0xAF0E)};
static_assert(std::size(kPrefix264a) == 4 && std::size(kClosing264a) == 9);

// The main table: 200 pairs on Ua11, 198 on Ua14 (whose fourth and fifth rows are one row
// and which leaves out 0x1012 = 0x0DB8). The head, that row and the last two rows are the
// camera's; the rows between are placeholder trim writes into sensor pages 0x10 and 0x11,
// clear of every page the driver writes itself (2, 4, 5). The simulator takes any value;
// replace the placeholders with the sensor maker's values when a real camera is at hand.
constexpr ListTriple kMainHeadUa11[] = {Pair(0x1002, 0x01D0), Pair(0x1002, 0x02AA), Pair(0x1002, 0x1028),
                                        Pair(0x1002, 0x1106), Pair(0x1002, 0x144E), Pair(0x1002, 0x1503),
                                        Pair(0x1002, 0x1801), Pair(0x1002, 0x2300), Pair(0x1002, 0x8062),
                                        Pair(0x1002, 0x9E08)};
constexpr ListTriple kMainHeadUa14[] = {Pair(0x1002, 0x01D0), Pair(0x1002, 0x02AA), Pair(0x1002, 0x1028),
                                        Pair(0x1002, 0x14E4), Pair(0x1002, 0x1503), Pair(0x1002, 0x1801),
                                        Pair(0x1002, 0x2300), Pair(0x1002, 0x8062), Pair(0x1002, 0x9E08)};
constexpr ListTriple kMainUa11Only = Pair(0x1012, 0x0DB8);
constexpr ListTriple kMainTail[] = {Pair(0x1012, 0x9C29), Pair(0x1012, 0x9E64)};
constexpr size_t kMainPlaceholders = 200 - std::size(kMainHeadUa11) - 1 - std::size(kMainTail);

template <size_t kRows>
constexpr std::array<ListTriple, kRows> MainTable264a(std::span<const ListTriple> head, bool ua11_row) {
  std::array<ListTriple, kRows> t{};
  size_t n = 0;
  for (const ListTriple& p : head) t[n++] = p;
  for (size_t i = 0; i < kMainPlaceholders; ++i) t[n++] = Pair(uint16_t(0x1010 + i / 0x80), uint16_t((i % 0x80) << 8));
  if (ua11_row) t[n++] = kMainUa11Only;
  for (const ListTriple& p : kMainTail) t[n++] = p;
  return t;
}
constexpr auto kMainUa11 = MainTable264a<200>(kMainHeadUa11, true);
constexpr auto kMainUa14 = MainTable264a<198>(kMainHeadUa14, false);
static_assert(kMainUa11[199].reg == 0x1012 && kMainUa11[199].value == 0x9E64);
static_assert(kMainUa11[197].value == 0x0DB8 && kMainUa14[196].value == 0x9C29);
static_assert(kMainUa14[3].value == 0x14E4 && kMainUa14[4].value == 0x1503);

constexpr auto kStartUa11 = StartSteps264a(kMainUa11, kClosing264a);
constexpr auto kStartUa14 = StartSteps264a(kMainUa14, kClosing264a);

// Bodies of a processor board's start (the readout mode is body 1).
constexpr uint16_t kBodySensorStart264a = 2;
constexpr uint16_t kBodyIspSetup264a = 3;
static_assert(kReadoutModeBody264a != kBodySensorStart264a && kReadoutModeBody264a != kBodyIspSetup264a);

// The sensor's start (its failures end this one), then the processor set-up, whose first
// refused write is answered with 0xEE00 left unwritten.
constexpr Step kStartIsp264a[] = {step::Body(kBodySensorStart264a, OnFail::kReturn),
                                  step::Body(kBodyIspSetup264a, OnFail::kReturn), step::Result0()};

constexpr FrameRow FrameRow264a(std::string_view label, uint16_t pid) {
  return UncooledFrameRow(label, pid, uint16_t(pid + 1), kChipId264a, &kOpenUsb264aFpga, kTrailer264a);
}

}  // namespace

constexpr OpenForm kOpenUsb264aFpga{.chip_reg = 0xFFFF, .second_id = kChipId264b, .tail = kOpenTail264a};

constinit const Row264a kUa11 = [] {
  Row264a row = Row264aOf(Model264a::kUa11, FrameRow264a("Ua11", 0x1174));
  row.binned_pair_by_pair = true;
  return row;
}();
constinit const Row264a kUa14 = Row264aOf(Model264a::kUa14, FrameRow264a("Ua14", 0x1172));

std::span<const Step> StartList264a(Model264a model) {
  return model == Model264a::kUa11 ? std::span<const Step>(kStartUa11) : std::span<const Step>(kStartUa14);
}

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLength264a(Model264a model, uint16_t level, bool usb3, uint8_t resolution, bool deep) {
  // USB 3 full, USB 3 binned, USB 2 full, USB 2 binned; Ua14's USB 3 full column has its
  // own high-depth values.
  constexpr uint16_t kUa11[3][4] = {{1160, 1400, 6000, 3000}, {840, 900, 4000, 2000}, {580, 700, 3200, 1600}};
  constexpr uint16_t kUa14[3][4] = {{1320, 1800, 7680, 3600}, {920, 1220, 5200, 2400}, {660, 900, 3840, 1800}};
  constexpr uint16_t kUa14DeepFull[3] = {1840, 1200, 920};
  constexpr uint32_t kOther = 660;
  if (usb3) {
    if (level > 2) return kOther;
    if (model == Model264a::kUa14 && resolution == 0 && deep) return kUa14DeepFull[level];
    return (model == Model264a::kUa11 ? kUa11 : kUa14)[level][resolution == 0 ? 0 : 1];
  }
  const uint32_t l = level > 2 ? kOther : (model == Model264a::kUa11 ? kUa11 : kUa14)[level][resolution == 0 ? 2 : 3];
  return deep ? l * 2 : l;
}

ShutterTiming Exposure264a(uint32_t time_us, uint32_t line_length, uint32_t min_frame) {
  uint32_t lines = 0;
  if (line_length != 0) {
    const double exact = double(time_us) * kLineClock264a / double(line_length) + 0.5;
    lines = exact >= 4294967296.0 ? 0 : uint32_t(exact);
  }
  // The count-back on a line count already made: one clock per line of one clock.
  return ShutterCountBack(lines, 1, 1, min_frame, 10);
}

HwList BinnedWindowList264a(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  return l.Fpga(0xA200, (w >> 2) & 0xFFFF).Fpga(0xA400, h & 0xFFFF).Fpga(0xA600, ((x + 4) >> 2) & 0xFFFF)
      .Fpga(0xA800, (y + 12) & 0xFFFF);
}

RoiRect AlignRoi264a(const RoiRect& rect, uint8_t resolution, int32_t width, int32_t height) {
  return AlignRegion(rect,
                     {.column_step = 8, .row_step = 4, .min_width = 272, .min_height = 64, .snap_only = resolution != 0},
                     width, height);
}

HwList ReadoutModeList264a(uint8_t resolution) {
  HwList l;
  if (resolution == 0) l.Fpga(0x1002, 0x0D00).Fpga(0x1005, 3);
  if (resolution == 1) l.Fpga(0x1002, 0x0D11).Fpga(0x1005, 0);
  return l;
}

HRESULT GetTemperature121E(RegisterPort& port, int16_t* out) {
  if (out == nullptr) return E_POINTER;
  return ReadSensorTemperature(port, out, {0x1002, PageWord(0x1D, 1), 0x1002, PageWord(0x1D, 0), 0x121E, 0x121F});
}

// ---- Driver -------------------------------------------------------------------------------

CUa264a::CUa264a(const Row264a& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa264a>(row.frame, model, config, path), m_row(row), m_window_h(row.width) {}
// (H starts at the width, as the cameras' driver always had it; the start's window sets it.)

CUa264a::~CUa264a() = default;

CUa264a::Size CUa264a::SizeOf(uint8_t resolution) const {
  if (resolution == 0) return {m_row.width, m_row.height};
  return {m_row.width / 2, m_row.height / 2};
}

uint32_t CUa264a::Source(uint8_t src) { return src == step_src::kDepth && PlbIsHighDepth() ? 1 : 0; }

HRESULT CUa264a::Body(const Step& step) {
  switch (step.id) {
    case kReadoutModeBody264a: WriteReadoutMode(); return S_OK;
    case kBodySensorStart264a: return RunSteps(*this, *this, StartList264a(m_row.model));
    case kBodyIspSetup264a:
      return onboard_isp::IspSetupWritten(Port(), onboard_isp::IspEnableDecision(Cam::m_config),
                                          onboard_isp::CodesOf(*m_row.processor, m_version, resolution()), in_range());
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT CUa264a::InitSensor() {
  if (m_row.processor != nullptr) return RunSteps(*this, *this, kStartIsp264a);
  return RunSteps(*this, *this, StartList264a(m_row.model));
}

void CUa264a::ShutdownCamera() { (void)RunSteps(*this, *this, kStop264a); }

HRESULT CUa264a::StartSensor() { return S_OK; }

// No processor step: its codes do not follow the index.
HRESULT CUa264a::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  return RunSteps(*this, *this, kStill264a);
}

void CUa264a::WriteReadoutMode() {
  uint8_t r = resolution();
  if (m_row.binned_past_index_1 && r > 1) r = 1;
  if (r > 1) return;
  if (VersionInRange264a(m_version)) (void)WriteRegister(this, 0x2000, r);
  (void)SendPairs(ReadoutModeList264a(r));
  const Size s = SizeOf(r);
  (void)WriteWindow(s.width, s.height, 0, 0);
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CUa264a::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  const uint8_t r = resolution();
  if (r == 0) {
    m_window_h.store(h, std::memory_order_relaxed);
    (void)SendPairs(WindowList287a(w, h, x, y));
  } else if (r == 1) {
    const HwList binned = BinnedWindowList264a(w, h, x, y);
    if (m_row.binned_pair_by_pair) {
      for (const HwTriple& t : binned.triples()) (void)WriteRegister(this, t.reg, t.value);
    } else {
      (void)SendPairs(binned);
    }
  }
  return SetSpeed(m_speed, true);
}

// L is stored before the write: the exposure that follows uses it even when the write fails.
HRESULT CUa264a::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength264a(m_row.model, level, Usb3(), resolution(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The depth word, then the speed again at the same level, which re-applies the exposure.
void CUa264a::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, temperature ------------------------------------------------------------

HRESULT CUa264a::SetExpoTimeInternal(uint32_t time) {
  const uint32_t v0 = resolution() == 1 ? m_row.binned_frame : window_height() + 46;
  return SendPairs(ShutterList8D(Exposure264a(time, line_length(), v0)));
}

HRESULT CUa264a::SetExpoGainInternal(uint16_t gain) { return SendPairs(GainList0404(gain)); }

// The thermometer moved to 0x121E / 0x121F with the version words in range; the
// processor boards carry it there on every firmware.
HRESULT CUa264a::GetTemperature(int16_t* temperature) {
  return m_row.processor != nullptr || VersionInRange264a(m_version) ? GetTemperature121E(Port(), temperature)
                                                                     : GetTemperature321E(Port(), temperature);
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CUa264a::AlignRoi(const RoiRect& rect) {
  return AlignRoi264a(rect, resolution(), int32_t(m_row.width), int32_t(m_row.height));
}

// All zero, or a region outside the frame: the whole frame of the resolution. In
// resolution 0 the sensor counts rows from the bottom.
void CUa264a::WriteRoiRegisters(const RoiRect& rect) {
  const uint8_t r = resolution();
  const Size full = SizeOf(r);
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  const uint32_t y = r == 0 ? m_row.height - uint32_t(g.bottom) : uint32_t(g.top);
  (void)WriteWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left), y);
}

}  // namespace ostrel::models::uncooled_a
