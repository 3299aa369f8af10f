#include "models/common/cm2811_driver.h"

#include <algorithm>
#include <vector>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "base/sensor/sensor_service.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/roi_align.h"
#include "models/frame/usb_constants.h"
#include "models/common/io_family_timing.h"
#include "models/common/cm2809_driver.h"
#include "models/common/cm28_frame_rows.h"
#include "models/common/trigger_steps.h"
#include "models/common/cm28_stop_still_forms.h"
#include "pipeline/pipeline.h"
#include "win/clock.h"

namespace ostrel::models::group2 {

namespace {

constexpr uint8_t kCm2811SoftwareSource = 5;
constexpr uint32_t kCm2811FrameConstant = 720000000;  // 72 MHz x 10,000,000
constexpr double kCm2811Clock = 72.0;
constexpr uint32_t kCm2811MaxFrame = 0xFFFFFFFD;

HwList& PairTo(HwList& list, uint16_t reg, uint32_t value) {
  return list.Add({0, reg, uint16_t(value)});
}

}  // namespace

// ---- Shared bodies ------------------------------------------------------------------------------

HwList LinePackingList(uint32_t width, uint32_t height, bool deep) {
  const uint16_t w = uint16_t(width), h = uint16_t(height);
  const uint32_t rest = deep ? (w >> 3) & 0x3F : (w >> 4) & 0x3F;
  uint32_t whole = deep ? w >> 9 : w >> 10;
  HwList list;
  PairTo(list, 0x5A00, (rest << 8) + whole);
  if (rest != 0) ++whole;
  const uint32_t rows = whole * h;
  PairTo(list, 0x5C00, rows & 0xFFFF);
  return PairTo(list, 0x5E00, rows >> 16);
}

Cm2811FrameTiming FrameTiming1Of(const Cm2811TimingInputs& in) {
  // Line length at 100 % by mode: USB 3 8-bit, USB 3 deep, USB 2 8-bit, USB 2 deep.
  constexpr uint32_t kFull[3][4] = {
      {1200, 2496, 14400, 28800}, {906, 1200, 4712, 9424}, {454, 780, 2952, 5904}};
  constexpr uint16_t kTransfer[4] = {500, 2000, 6000, 24000};
  const size_t column = (in.usb3 ? 0 : 2) + (in.deep ? 1 : 0);
  Cm2811FrameTiming t;
  t.min_frame = in.window_height + 56;
  t.full_line = kFull[std::min<uint8_t>(in.mode, 2)][column];
  t.line_length = LineLengthFor(t.full_line, in.percent);
  t.transfer = kTransfer[column];
  return t;
}

uint16_t ConversionGainWord(uint32_t gain_percent, uint8_t conversion_gain) {
  return uint16_t((GainCodeOf(kInverse12BitGain, gain_percent) >= 3580 ? 0x2F10 : 0x2F00) + conversion_gain);
}

uint32_t PipelineGainOf(const PlBase& base) {
  const PipelineRef p = base.pipeline();
  if (p == nullptr) return 0;
  return PL_ReadSettings(*p, [](const PlSettings& s) { return uint32_t(s.ExposureAGain); });
}

// ---- Arithmetic
// ----------------------------------------------------------------------------------

Cm2811Exposure Cm2811ExposureOf(uint8_t mode, uint32_t time_us, const Cm2811Timing& t) {
  Cm2811Exposure e;
  const uint64_t l = t.line_length;
  // 2^32 lines and more count as 0. Not reachable: the line length is never below 454
  // ticks (mode 2 at 100 %), and the longest exposure a 32-bit time can ask for,
  // 4,294,967,295 us x 72 / 454, is about 6.8 x 10^8 lines.
  const uint32_t lines = Cm2809ExposureLines(time_us, kCm2811Clock, t.line_length);
  uint32_t frame = FrameLines({.numerator = kCm2811FrameConstant,
                               .line_length = t.line_length,
                               .precise = t.precise,
                               .min_frame = t.min_frame});
  frame = std::max(frame, t.min_frame);
  if ((frame & 1) != 0 && frame < 0xFFFFFFFF) ++frame;
  e.rate_frame = frame;
  uint64_t a = 0, b = 0;
  if (mode == 1) {
    // Single-line shutter.
    e.lines = std::max<uint32_t>(lines, 1);
    if (e.lines < frame - 1) {
      e.shutter = frame - e.lines;
    } else {
      frame = e.lines >= kCm2811MaxFrame ? kCm2811MaxFrame : e.lines + 1;
      e.shutter = 1;
    }
    a = l * (frame - e.shutter);
    b = l * e.shutter;
  } else {
    // The shutter counts pairs of lines.
    e.lines = std::max<uint32_t>(lines, 2);
    if (e.lines < frame - 2) {
      e.shutter = (frame - e.lines) / 2;
    } else {
      frame = e.lines >= kCm2811MaxFrame ? kCm2811MaxFrame : e.lines + 2;
      e.shutter = 1;
    }
    a = l * (frame - 2 * uint64_t(e.shutter));
    b = 2 * l * e.shutter;
  }
  e.frame = frame;
  // Tick counts in 64 bits, saturated at their registers' widths: a long exposure never
  // comes out as a short one.
  const TickWords readout = SplitTicks(a), exposure = SplitTicks(b);
  e.exposure_ticks = readout.value;
  const TickWords period =
      SplitTicks(l * (uint64_t(frame) * t.burst + t.min_frame), TickWidth::k48);
  PairTo(e.list, 0x1000, 0x1800 | (e.shutter & 0xFF));
  PairTo(e.list, 0x1000, 0x1900 | ((e.shutter >> 8) & 0x7F));
  PairTo(e.list, 0x4000, frame >> 16);
  PairTo(e.list, 0x5000, frame & 0xFFFF);
  PairTo(e.list, 0xEC05, readout.high);
  PairTo(e.list, 0xEC06, readout.low);
  PairTo(e.list, 0xEC42, exposure.high);
  PairTo(e.list, 0xEC43, exposure.low);
  PairTo(e.list, 0xEC24, period.top);
  PairTo(e.list, 0xEC29, period.high);
  PairTo(e.list, 0xEC25, period.low);
  return e;
}

HwList Cm2811GainList(uint16_t gain_percent, uint8_t conversion_gain) {
  const uint16_t code = GainCodeOf(kInverse12BitGain, gain_percent);
  uint16_t s = 0x2F00, r = 0x4F00;
  if (code >= 3580) {
    s = 0x2F10;
    r = 0x4F04;
  } else if (code >= 2043) {
    r = 0x4F02;
  }
  HwList list;
  PairTo(list, 0x1000, 0x3000 | (code & 0xFF));
  PairTo(list, 0x1000, 0x3100 | ((code >> 8) & 0xF));
  PairTo(list, 0x1000, 0x3200 | (code & 0xFF));
  PairTo(list, 0x1000, 0x3300 | ((code >> 8) & 0xF));
  PairTo(list, 0x1000, uint16_t(s + conversion_gain));
  return PairTo(list, 0x1000, r);
}

HwList Cm2811WindowList(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  struct Form {
    uint32_t y_mul, y_add, a, b;
  };
  constexpr Form kForms[3] = {{1, 25, 20, 43}, {2, 25, 8, 23}, {3, 27, 4, 23}};
  const Form& f = kForms[std::min<uint8_t>(mode, 2)];
  const uint32_t v = y * f.y_mul + f.y_add, rows = h + 40;
  HwList list;
  PairTo(list, 0x1000, 0x0800 | (v & 0xFF));
  PairTo(list, 0x1000, 0x0900 | ((v >> 8) & 0x3F));
  PairTo(list, 0x1000, 0x0A00 | (rows & 0xFF));
  PairTo(list, 0x1000, 0x0B00 | ((rows >> 8) & 0x3F));
  PairTo(list, 0xA200, w / 4);
  PairTo(list, 0xA400, h);
  PairTo(list, 0xA600, (x + f.a) / 4);
  return PairTo(list, 0xA800, f.b);
}

// ---- Tables
// --------------------------------------------------------------------------------------

namespace {

using step::Pair;
using step::Sleep;

constexpr ListTriple kCm2811Start[] = {
    Pair(0x0300, 0x0002), Sleep(100),           Pair(0x1000, 0x4200), Pair(0x1000, 0x4300),
    Pair(0x1000, 0x4400), Pair(0x1000, 0x4500), Pair(0x1001, 0xEE01), Pair(0x1000, 0x0004),
    Pair(0x1000, 0x0310), Pair(0x1000, 0x5108), Pair(0x1001, 0x1300), Pair(0x1000, 0x0701)};

// The readout tables. Their lengths and first and last rows are the cameras'; the rows
// between are sensor trim settings not known here: placeholder writes into pages 3-9
// from address 0x80, clear of every address the driver itself writes (window, shutter,
// gain, conversion gain); replace them with the sensor maker's settings when a real
// camera is at hand. The simulator takes any value.
struct Cm2811Ends {
  std::array<HwTriple, 3> first;
  std::array<HwTriple, 2> last;
};
template <size_t N>
constexpr std::array<HwTriple, N> Cm2811Table(const Cm2811Ends& ends) {
  std::array<HwTriple, N> t{};
  for (size_t i = 0; i < N; ++i) {
    t[i] = {0, uint16_t(0x1003 + i % 7), uint16_t((0x80 + (i / 7) % 0x70) << 8 | (i & 0xFF))};
  }
  for (size_t i = 0; i < 3; ++i) t[i] = ends.first[i];
  t[N - 2] = ends.last[0];
  t[N - 1] = ends.last[1];
  return t;
}
constexpr std::array<HwTriple, 2> kCm2811ModeEnd = {{{0, 0x100A, 0x7A00}, {0, 0x100A, 0x7B00}}};
constexpr auto kCm2811Mode0Shallow =
    Cm2811Table<49>({{{{0, 0x2000, 0x0001}, {0, 0x1000, 0x0254}, {0, 0x1000, 0x6900}}},
                     {{{0, 0x100A, 0x3695}, {0, 0x100A, 0x3700}}}});
constexpr auto kCm2811Mode0Deep =
    Cm2811Table<49>({{{{0, 0x2000, 0x0000}, {0, 0x1000, 0x0280}, {0, 0x1000, 0x6930}}},
                     {{{0, 0x100A, 0x368F}, {0, 0x100A, 0x3701}}}});
constexpr auto kCm2811Common = Cm2811Table<76>(
    {{{{0, 0x1000, 0x0E18}, {0, 0x1000, 0x2706}, {0, 0x1000, 0x2800}}}, kCm2811ModeEnd});
constexpr auto kCm2811Mode1 = Cm2811Table<126>(
    {{{{0, 0x2000, 0x0002}, {0, 0x1000, 0x0105}, {0, 0x1000, 0x0254}}}, kCm2811ModeEnd});
constexpr auto kCm2811Mode2 = Cm2811Table<126>(
    {{{{0, 0x2000, 0x0003}, {0, 0x1000, 0x0107}, {0, 0x1000, 0x0254}}}, kCm2811ModeEnd});

}  // namespace

std::span<const ListTriple> Cm2811StartList() {
  return kCm2811Start;
}

const Cm2811Tables& Cm2811ModeTables() {
  static constexpr Cm2811Tables kTables{.mode0_shallow = kCm2811Mode0Shallow,
                                        .mode0_deep = kCm2811Mode0Deep,
                                        .common = kCm2811Common,
                                        .mode1 = kCm2811Mode1,
                                        .mode2 = kCm2811Mode2};
  return kTables;
}

std::span<const HwTriple> ModeTableOf(const Cm2811Tables& tables, uint8_t mode, bool deep) {
  if (mode == 1) return tables.mode1;
  if (mode >= 2) return tables.mode2;
  return deep ? tables.mode0_deep : tables.mode0_shallow;
}

std::span<const HwTriple> Cm2811ModeTable(uint8_t mode, bool deep) {
  return ModeTableOf(Cm2811ModeTables(), mode, deep);
}

std::span<const HwTriple> Cm2811CommonMode0() {
  return kCm2811Common;
}

// ---- The driver
// ------------------------------------------------------------------------------------

namespace {

constexpr UsbConstants kCm2811Usb = UsbConstantsOf(SensorBase::kSonyCmos);
constexpr uint16_t kCm2811ModeTableBody = 1;
constexpr uint16_t kCm2811IspBody = 2;
constexpr uint16_t kCm2811StillTimingBody = 3;

}  // namespace

class Cm2811Driver::Steps final : public StepHooks {
 public:
  Steps(Cm2811Driver& d, uint8_t still_on = 0) : d_(d), still_on_(still_on) {}
  uint32_t Source(uint8_t src) override {
    if (src == step_src::kDepth) return d_.PlbIsHighDepth() ? 1 : 0;
    return 0;
  }
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case kCm2811ModeTableBody:
        d_.WriteModeTable();
        return S_OK;
      case kCm2811IspBody: {
        if (!d_.m_row.isp_at_start) return S_OK;
        const bool raw = d_.Cam::m_config != nullptr && d_.Cam::m_config->raw;
        const int32_t isp = d_.Cam::m_config != nullptr ? d_.Cam::m_config->isp : 0;
        return IspInit(d_.Port(), IspEnableValue(isp, raw), 1, 1);
      }
      case kCm2811StillTimingBody:
        (void)d_.SetFrameTiming1(d_.m_bandwidth, true, still_on_ != 0);
        return S_OK;
      default:
        return E_NOTIMPL;
    }
  }

 private:
  Cm2811Driver& d_;
  uint8_t still_on_;
};

Cm2811Driver::Cm2811Driver(const Cm2811Row& row, const ModelRecord* model, Implcfg* config,
                           const std::string& path)
    : SonyUsbDriver<Cm2811Driver>(row.frame, model, config, path, kCm2811SoftwareSource),
      PlUsb<Cm2811Driver>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

Cm2811Driver::~Cm2811Driver() = default;

const ResolutionEntry& Cm2811Driver::Resolution() const {
  const uint32_t count = std::max<uint32_t>(Cam::m_model->info.preview, 1);
  return Cam::m_model->restab[std::min<uint32_t>(m_resolution, count - 1)];
}

HRESULT Cm2811Driver::OpenDevice() {
  OpenOutcome outcome;
  const HRESULT hr = RunOpen(*this, *m_row.frame.open, m_row.frame.chip_id, outcome);
  if (SUCCEEDED(hr)) m_revision = outcome.revision;
  return hr;
}

HRESULT Cm2811Driver::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  return ostrel::ReadFpgaVersion(Port(), version);
}

HRESULT Cm2811Driver::SendPairs(const HwList& list) {
  std::vector<uint16_t> pairs;
  pairs.reserve(list.triples().size() * 2);
  for (const HwTriple& t : list.triples()) pairs.insert(pairs.end(), {t.reg, t.value});
  if (pairs.empty()) return S_OK;
  return bWriteRegBulk(this, uint32_t(pairs.size() * 2), pairs.data());
}

HRESULT Cm2811Driver::SendTable(std::span<const HwTriple> table) {
  if (m_row.bulk_tables) return SendPairs(HwList().Append(table));
  for (const HwTriple& t : table) {
    const HRESULT hr = WriteRegister(this, t.reg, t.value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// ---- Start, stop, still
// ----------------------------------------------------------------------------

HRESULT Cm2811Driver::StartCamera(uint8_t resolution) {
  using namespace step;
  static constexpr Step kInit[] = {
      Table(kCm2811Start, OnFail::kReturn),
      {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
      Body(kCm2811ModeTableBody, OnFail::kIgnore),
      Wait(10),
      Result0(),
      Body(kCm2811IspBody)};
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  Steps hooks(*this);
  return RunSteps(*this, hooks, std::span<const Step>(kInit));
}

HRESULT Cm2811Driver::StopCamera() {
  NoStepHooks hooks;
  const HRESULT hr = RunSteps(*this, hooks, StopForm(m_row.frame.stop_form));
  return m_row.stop_answered ? hr : S_OK;
}

HRESULT Cm2811Driver::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*flag*/) {
  using namespace step;
  static constexpr Step kSwitch[] = {Write(0x0A00, 0, OnFail::kIgnore),
                                     {.kind = StepKind::kDdrFlush, .fail = OnFail::kIgnore},
                                     Body(kCm2811ModeTableBody, OnFail::kIgnore),
                                     Body(kCm2811StillTimingBody, OnFail::kIgnore),
                                     Write(0x0A00, 0xFFFF)};
  m_resolution = resolution;
  m_resolution_link = resolution;
  Steps hooks(*this, still != 0 ? 1 : 0);
  return RunSteps(*this, hooks, std::span<const Step>(kSwitch));
}

void Cm2811Driver::WriteModeTable() {
  const uint8_t mode = Mode();
  if (mode == 0) {
    (void)WriteRegister(this, 0x1000, 0x0100);
    (void)SendTable(ModeTableOf(Tables(), 0, PlbIsHighDepth()));
    (void)SendTable(Tables().common);
  } else {
    (void)SendTable(ModeTableOf(Tables(), mode, false));
  }
  const ResolutionEntry& res = Resolution();
  SetSensorWindow(res.width, res.height, 0, 0);
}

HRESULT Cm2811Driver::WritePacking(uint32_t width, uint32_t height) {
  const HwList list = LinePackingList(width, height, PlbIsHighDepth());
  HRESULT first = S_OK;
  for (const HwTriple& t : list.triples()) {
    const HRESULT hr = WriteRegister(this, t.reg, t.value);
    if (SUCCEEDED(first)) first = hr;
  }
  return first;
}

void Cm2811Driver::SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  (void)WritePacking(w, h);
  m_window_width = w;
  m_window_height = h;
  const HwList list = Cm2811WindowList(Mode(), w, h, x, y);
  if (m_row.bulk_tables) {
    (void)SendPairs(list);
    return;
  }
  std::vector<uint16_t> pairs;
  for (const HwTriple& t : list.triples()) pairs.insert(pairs.end(), {t.reg, t.value});
  (void)WriteRegisterList(this, pairs.data(), uint32_t(pairs.size()));
}

// ---- Exposure, gain, timing
// --------------------------------------------------------------------------

HRESULT Cm2811Driver::SetExpoTimeInternal(uint32_t time) {
  const Cm2811Timing t{.line_length = line_length(),
                       .min_frame = min_frame(),
                       .precise = m_precise,
                       .burst = std::max<uint16_t>(m_burst_count, 1)};
  const Cm2811Exposure e = Cm2811ExposureOf(Mode(), time, t);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame,
               t.precise, t.line_length);
  return SendPairs(e.list);
}

uint32_t Cm2811Driver::ExposedTime(uint32_t programmed) {
  // The exposure ticks do not depend on the burst count.
  const Cm2811Timing t{.line_length = line_length(), .min_frame = min_frame(), .precise = m_precise, .burst = 1};
  const Cm2811Exposure e = Cm2811ExposureOf(Mode(), programmed, t);
  return e.exposure_ticks != 0 ? MicrosecondsOfTicks(e.exposure_ticks, kCm2811Clock) : programmed;
}

HRESULT Cm2811Driver::SetExpoGainInternal(uint16_t gain) {
  return SendPairs(Cm2811GainList(gain, PlbGetCG()));
}

HRESULT Cm2811Driver::SetConversionGain(int32_t gain) {
  // Before a pipeline exists the gain law's floor (100 %) stands for its gain.
  return WriteRegister(this, 0x1000,
                       ConversionGainWord(PipelineGainOf(*this), uint8_t(gain != 0 ? 1 : 0)));
}

HRESULT Cm2811Driver::SetFrameTiming1(uint8_t percent, bool apply, bool keep) {
  const Cm2811FrameTiming t = FrameTiming1Of({.mode = Mode(),
                                              .window_height = window_height(),
                                              .usb3 = Usb3(),
                                              .deep = PlbIsHighDepth(),
                                              .percent = percent});
  m_min_frame = t.min_frame;
  HRESULT hr = WritePacking(window_width(), window_height());
  m_full_line = t.full_line;
  m_line_length = t.line_length;
  const HRESULT line = WriteRegister(this, 0x8000, uint16_t(t.line_length));
  const HRESULT transfer = WriteRegister(this, 0xEC28, t.transfer);
  if (SUCCEEDED(hr)) hr = FAILED(line) ? line : transfer;
  // A frame rate over a line length the camera did not take would be wrong.
  if (FAILED(hr)) return hr;
  if (!apply) return S_OK;
  if (keep) {
    const uint32_t held = m_precise;
    (void)SetPrecise(MaxFrameRateOf(kCm2811FrameConstant, t.min_frame, t.line_length));
    m_precise = held;
  } else {
    (void)SetPrecise(m_precise);
  }
  return S_OK;
}

HRESULT Cm2811Driver::SetBandwidth(uint8_t percent, bool apply) {
  (void)SetFrameTiming1(percent, apply, false);
  return S_OK;
}

uint32_t Cm2811Driver::GetMaxFrameRate() {
  return MaxFrameRateOf(kCm2811FrameConstant, min_frame(), line_length());
}

uint32_t Cm2811Driver::GetMinFrameRate() {
  return MinFrameRateOf(kCm2811FrameConstant, m_full_line.load());
}

void Cm2811Driver::SetHighBitDepth(bool /*deep*/) {
  if (Mode() == 0) WriteModeTable();
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)WritePacking(window_width(), window_height());
  (void)SetFrameTiming1(m_bandwidth, true, false);
}

// ---- Region
// ------------------------------------------------------------------------------------------

RoiRect Cm2811Driver::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& res = Resolution();
  const int32_t row_step = Mode() == 2 ? m_row.reduced3_row_step : 4;
  return AlignRegion(rect, RoiGrid{16, row_step, 32, 32}, int32_t(res.width), int32_t(res.height));
}

void Cm2811Driver::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& res = Resolution();
  RoiRect r = rect;
  if (r == RoiRect{}) r = {0, 0, int32_t(res.width), int32_t(res.height)};
  SetSensorWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top),
                  uint32_t(int32_t(res.width) - r.right), uint32_t(r.top));
  (void)SetFrameTiming1(m_bandwidth, true, false);
}

// ---- Trigger
// -----------------------------------------------------------------------------------------

HRESULT Cm2811Driver::SetTriggerEnable(bool on) {
  HRESULT hr = S_OK;
  if (on) {
    if (FAILED(hr = WriteRegister(this, 0x0A00, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
  } else {
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, 0x0A00, 0xFFFF))) return hr;
  }
  return WriteRegister(this, 0xEC00, on ? 1 : 0);
}

HRESULT Cm2811Driver::StartSensor() {
  StepChain chain;
  if (m_trigger_mode.load(std::memory_order_relaxed) != 0) {
    chain.Then([&] { return SetTriggerEnable(true); }).Then([&] {
      return SetTriggerSource(m_trigger_source);
    });
  } else if (m_row.video_start_checked) {
    chain.Then([&] { return DdrFlush(); })
        .Then([&] { return WriteRegister(this, 0x0A00, 0xFFFF); })
        .Then([&] { return WriteRegister(this, 0xEC00, 0); });
  } else {
    (void)DdrFlush();
    (void)WriteRegister(this, 0x0A00, 0xFFFF);
    (void)WriteRegister(this, 0xEC00, 0);
  }
  return chain.Then([&] { return WriteRegister(this, 0xEE00, 1); }).result();
}

void Cm2811Driver::SetTriggerMode(uint8_t /*previous*/) {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)bLegacyInit(0);
  win::SleepMs(10);
  if (mode == 0) {
    if (SUCCEEDED(DdrFlush()) && SUCCEEDED(WriteRegister(this, 0x0A00, 0xFFFF)))
      (void)WriteRegister(this, 0xEC00, 0);
  } else if (mode == 1) {
    (void)SetTriggerEnable(true);
    (void)SetTriggerSource(kCm2811SoftwareSource);
  } else if (mode == 2) {
    (void)SetTriggerEnable(true);
  }
  (void)DdrFlush();
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

HRESULT Cm2811Driver::SoftwareTrigger(uint16_t count) {
  if (count == 0xFFFF) return StopTriggerBurst(*this, 0x0A00);
  if (count == 0) return RearmTrigger(*this, 0x0A00, step::LegacyInit(0), step::LegacyInit(3));
  StepChain chain;
  chain.Then([&] { return SetBurstCount(count); });
  if (m_trigger_source == kCm2811SoftwareSource) {
    chain.Then([&] { return WriteRegister(this, 0xEC0A, 0); })
        .Then([&] { return WriteRegister(this, 0xEC0A, 1); })
        .Then([&] { return WriteRegister(this, 0xEC0A, 0); });
  }
  return chain.result();
}

HRESULT Cm2811Driver::SetBurstCount(uint16_t count) {
  const HRESULT hr = CIoUsb::SetBurstCount(count);
  if (FAILED(hr)) return hr;
  return CallExpoProcTime();
}

HRESULT Cm2811Driver::ReloadSensor() {
  if (m_trigger_mode.load(std::memory_order_relaxed) == 0) return WriteRegister(this, 0xB400, 0);
  (void)WriteRegister(this, 0xB400, 0);
  return WriteRegister(this, 0xB400, 1);
}

// ---- Rows
// ----------------------------------------------------------------------------------------------

namespace {

constexpr OpenTailStep kCm2811RevisionTail[] = {{.op = OpenTailOp::kRevisionByte}};
constexpr OpenForm kCm2811Open{
    .chip_reg = 0xFFFF, .tail = kCm2811RevisionTail, .result = OpenResult::kZero};
// The extended 84-byte footer: counter at 48, ticks at 56 at 104.727 per microsecond,
// a further u32 at 64 and u64 at 72.
constexpr VersionedTrailer kCm2811Footer[] = {{0,
                                               {.length = 84,
                                                .from = FieldFrom::kTrailerStart,
                                                .counter_at = 48,
                                                .stamp_at = 56,
                                                .divisor = 104.727,
                                                .extra32_at = 64,
                                                .extra64_at = 72}}};

}  // namespace

// clang-format off
const Cm2811Row kCm2811{
    .frame = {.label = "CM2811", .subsystem = 28, .pids = {0x1537, 0x1538}, .base = SensorBase::kSonyCmos,
              .io = IoMixin::kIoUsb, .io_clock = 72.0, .usb = kCm2811Usb, .chip_id = 0x1291,
              .open = &kCm2811Open, .trailer = kCm2811Footer, .start_form = kStartSensor,
              .stop_form = kStopLinkIdle, .still_form = kOwnForm, .caps = 0x00000001},
    .bulk_tables = true,
    .video_start_checked = true,
    .isp_at_start = false,
};

const Cm2811Row kCm2813{
    .frame = {.label = "CM2813", .subsystem = 28, .pids = {0x152B, 0x153F, 0x152C, 0x1540},
              .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb, .io_clock = 72.0, .usb = kCm2811Usb,
              .chip_id = 0x1291, .open = &kCm2811Open, .trailer = kCm2811Footer, .start_form = kStartSensor,
              .stop_form = kStopLinkIdle, .still_form = kOwnForm, .caps = kCapsBodyC},
    .bulk_tables = false,
    .video_start_checked = false,
    .isp_at_start = true,
};
// clang-format on

}  // namespace ostrel::models::group2
