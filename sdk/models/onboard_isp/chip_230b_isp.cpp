#include "models/onboard_isp/chip_230b_isp.h"

#include <algorithm>
#include <iterator>

#include "base/sensor/capability.h"
#include "base/sensor/isp_registers.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/chip_294a.h"
#include "models/common/onboard_isp_bodies.h"
#include "models/common/open_forms.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::onboard_isp {

using uncooled_a::ShutterTiming;

namespace {

using uncooled_a::kBodyModeSetUp230b;
using uncooled_a::kStream230bI2c;

constexpr uint16_t kReadoutRegister230bIsp = 0x2000;

// Driver sources of the step lists: Oc09's version ranges.
constexpr uint8_t kSrcLateReadoutOc09 = 1;  // 0x0501-0x0FFF: 0x2000 = 2 in the start, the index after the window
constexpr uint8_t kSrcEarlyReadoutOc09 = 2;  // up to 0x0500: 0x2000 = the index before the mode tables
constexpr uint8_t kSrcSharpenBoardOc09 = 3;  // 0x0600-0x0FFF: 0xBE00 = 14 at the end of the start

// Bodies of the step lists (kBodyModeSetUp230b is the twin's).
constexpr uint16_t kBodySensorStart230bIsp = 1;  // the 88-pair sensor start table
constexpr uint16_t kBodyRunTableOc09 = 2;
constexpr uint16_t kBodyStreamOc09 = 4;
constexpr uint16_t kBodyIspOc09 = 5;
constexpr uint16_t kBodyModeTableOc10 = 6;
constexpr uint16_t kBodyStreamOc10 = 7;
constexpr uint16_t kBodyIspStandard230bIsp = 8;
constexpr uint16_t kBodyStillCodesOc09 = 9;
constexpr uint16_t kBodyGain230bIsp = 10;  // the pipeline's gain again

// Sensor pair tables (address, value; 0xFFFF pauses).
constexpr uint16_t kRunTableOc09[] = {0x3007, 0x01, 0x3004, 0x01, 0x3059, 0x12, 0x3066, 0x06, 0x301B, 0x1E};
constexpr uint16_t kStreamOc09[] = {0x3007, 0, 0x3000, 6, 0xFFFF, 3, 0x3000, 0, 0xFFFF, 25};
constexpr uint16_t kModeTableOc10[] = {0x3004, 0x00, 0x3059, 0x00, 0x3066, 0x06, 0x301B, 0x1E, 0x300D, 0x00,
                                       0x3059, 0x00, 0x300E, 0x00, 0x300F, 0x01, 0x3010, 0x00, 0x3101, 0x30};
constexpr uint16_t kStreamOc10[] = {0x3000, 6, 0xFFFF, 5, 0x3000, 0, 0xFFFF, 25};
// Oc09's readout tables: full frame (index 0) and 2 x 2 binned (index 1).
constexpr uint16_t kModeFullOc09[] = {0xFFFF, 10, 0x300D, 0x02, 0x300E, 0x00, 0x3010, 0x00, 0x3101, 0x30, 0x300F, 0x01};
constexpr uint16_t kModeBinnedOc09[] = {0xFFFF, 10, 0x300D, 0x05, 0x300E, 0x23, 0x3010, 0x01, 0x3101, 0x30, 0x300F, 0x01};
static_assert(std::size(kModeTableOc10) == 2 * 10 && std::size(kRunTableOc09) == 2 * 5);

constexpr Step I2c230bIsp(uint16_t reg, uint16_t value, OnFail fail) {
  return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value, .fail = fail};
}
constexpr Step Sourced230bIsp(uint16_t reg, uint8_t src, OnFail fail) {
  return {.kind = StepKind::kWrite, .reg = reg, .src = src, .fail = fail};
}

// Oc09: the sensor started, the run table, the stream table, the mode; the processor's
// set-up answers its first failed write (a camera whose processor was never set up must
// not stream as if it were).
constexpr Step kStartOc09[] = {step::Wait(30),
                               I2c230bIsp(0x3009, 1, OnFail::kIgnore),
                               step::Wait(20),
                               step::Body(kBodySensorStart230bIsp, OnFail::kReturn),
                               Sourced230bIsp(0x0200, step_src::kDepth, OnFail::kIgnore),
                               step::Body(kBodyRunTableOc09, OnFail::kReturn),
                               step::When(kSrcLateReadoutOc09, Cond::kNonZero, 0, 1),
                               step::Write(kReadoutRegister230bIsp, 2, OnFail::kIgnore),
                               step::Body(kBodyStreamOc09, OnFail::kReturn),
                               step::Body(kBodyModeSetUp230b, OnFail::kIgnore),
                               step::Write(kStream230bI2c, 0, OnFail::kIgnore),
                               step::Write(kStream230bI2c, 0xFFFF, OnFail::kIgnore),
                               step::Body(kBodyIspOc09, OnFail::kReturn),
                               step::When(kSrcSharpenBoardOc09, Cond::kNonZero, 0, 1),
                               step::Write(0xBE00, 14, OnFail::kIgnore),
                               step::Result0()};

// Oc10 and Oc11 (which writes 0x2000 = 2 first and the index after the stream table).
#define OSTREL_START_230B_ISP(readout_first, readout_late)                                               \
  step::Wait(50), I2c230bIsp(0x3009, 1, OnFail::kIgnore), step::Wait(20), readout_first, step::Wait(10),       \
      step::Body(kBodySensorStart230bIsp, OnFail::kReturn), Sourced230bIsp(0x0200, step_src::kDepth, OnFail::kReturn), \
      step::Body(kBodyModeTableOc10, OnFail::kReturn), step::Body(kBodyModeSetUp230b, OnFail::kIgnore),  \
      step::Body(kBodyStreamOc10, OnFail::kReturn), readout_late,                                        \
      step::Write(kStream230bI2c, 0, OnFail::kReturn), step::Write(kStream230bI2c, 0xFFFF, OnFail::kReturn), \
      step::Body(kBodyIspStandard230bIsp, OnFail::kKeep)
constexpr Step kStartOc10[] = {OSTREL_START_230B_ISP(Sourced230bIsp(kReadoutRegister230bIsp, step_src::kResolution, OnFail::kIgnore),
                                                     step::Wait(0))};
constexpr Step kStartOc11[] = {
    OSTREL_START_230B_ISP(step::Write(kReadoutRegister230bIsp, 2, OnFail::kIgnore),
                          Sourced230bIsp(kReadoutRegister230bIsp, step_src::kResolution, OnFail::kIgnore))};
#undef OSTREL_START_230B_ISP

// Oc10's still switch: the readout register before the mode.
constexpr Step kStillOc10[] = {step::Write(kStream230bI2c, 0, OnFail::kIgnore),
                               step::Write(kStream230bI2c, 0, OnFail::kIgnore),
                               Sourced230bIsp(kReadoutRegister230bIsp, step_src::kResolution, OnFail::kIgnore),
                               step::Wait(10),
                               step::Body(kBodyModeSetUp230b, OnFail::kIgnore),
                               step::Write(kStream230bI2c, 0, OnFail::kIgnore),
                               step::Write(kStream230bI2c, 0xFFFF, OnFail::kKeep)};

// Oc09's still switch: the codes of the index, the sensor restarted (its tables' failures
// end only them), the gain again, the stream (its last write answered).
constexpr Step kStillOc09[] = {step::Body(kBodyStillCodesOc09, OnFail::kIgnore),
                               I2c230bIsp(0x3009, 1, OnFail::kIgnore),
                               step::Wait(20),
                               step::Body(kBodySensorStart230bIsp, OnFail::kIgnore),
                               Sourced230bIsp(0x0200, step_src::kDepth, OnFail::kIgnore),
                               step::Body(kBodyRunTableOc09, OnFail::kIgnore),
                               step::Body(kBodyModeSetUp230b, OnFail::kIgnore),
                               step::Body(kBodyGain230bIsp, OnFail::kIgnore),
                               step::Body(kBodyStreamOc09, OnFail::kIgnore),
                               step::Write(kStream230bI2c, 0, OnFail::kIgnore),
                               step::Write(kStream230bI2c, 0xFFFF, OnFail::kKeep)};

// Oc09: 52 bytes below 0x0200 and from 0x1000, in between 60 with a 91.638 MHz stamp; the
// codes follow the index out of range and are (4, 2) in range. Oc10 and Oc11: Ua18's
// 68-byte trailer at every version word.
constexpr ProcessorRow kProcessorOc09{
    .lower = 0x0200, .codes = {4, 2}, .index_codes = {2, 4}, .trailer_length = 60, .clock_mhz = 91.638};
constexpr ProcessorRow kProcessorOc10{.ranged = false, .codes = {2, 2}, .trailer_length = 68, .clock_mhz = 100.0};
constexpr ProcessorRow kProcessorOc11{.ranged = false, .codes = {4, 4}, .trailer_length = 68, .clock_mhz = 100.0};
constexpr IspTrailerRows kTrailersOc09 = IspTrailers(kProcessorOc09);
constexpr IspTrailerRows kTrailersOc10 = IspTrailers(kProcessorOc10);
constexpr IspTrailerRows kTrailersOc11 = IspTrailers(kProcessorOc11);

constexpr FrameRow FrameRow230bIsp(std::string_view label, uint16_t pid, const IspTrailerRows& trailers) {
  return IspFrameRow(label, pid, uint16_t(pid + 1), uncooled_a::kChipId230b, trailers, &uncooled_b::kOpenUsb485A);
}

}  // namespace

const Row230bIsp kOc09{.frame = FrameRow230bIsp("Oc09", 0x111A, kTrailersOc09),
                       .processor = kProcessorOc09,
                       .board = Board230b::kOc09,
                       .line_clock = kLineClockOc09,
                       .initial_line = 1008};
const Row230bIsp kOc10{.frame = FrameRow230bIsp("Oc10", 0x1217, kTrailersOc10), .processor = kProcessorOc10};
const Row230bIsp kOc11{
    .frame = FrameRow230bIsp("Oc11", 0x134B, kTrailersOc11), .processor = kProcessorOc11, .board = Board230b::kOc11};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t FrameBase230bIsp(Board230b board, uint8_t index, uint32_t height, uint32_t line_length, uint32_t precise,
                          uint32_t frame_min) {
  switch (board) {
    case Board230b::kOc09: return index == 0 ? height + 80 : 2200;
    case Board230b::kOc10: return (index == 1 ? 2 * height : height) + 80;
    case Board230b::kOc11: {
      const uint32_t v = FrameLines(
          {.numerator = kPreciseClock230bIsp, .line_length = line_length, .precise = precise, .min_frame = frame_min});
      return std::max(v, frame_min);
    }
  }
  return frame_min;
}

ShutterTiming Exposure230bIsp(uint32_t time_us, double clock, uint32_t line_length, uint32_t base) {
  return uncooled_a::ShutterCountBackRounded(time_us, clock, line_length, base, kMargin230bIsp);
}

uint32_t LineLengthOc09(uint16_t level, bool usb3, uint8_t index, bool deep) {
  // [level][USB 3 index 0 at 8 bits, USB 3 index 0 deep, USB 3 index 1, USB 2 index 0, USB 2 index 1]
  constexpr uint16_t kLines[4][5] = {
      {960, 1200, 720, 5760, 1440}, {720, 900, 480, 3880, 1000}, {480, 600, 360, 2880, 720}, {2000, 2000, 2000, 2000, 2000}};
  const uint16_t* row = kLines[std::min<uint16_t>(level, 3)];
  if (usb3) return index == 0 ? row[deep ? 1 : 0] : row[2];
  const uint32_t l = row[index == 0 ? 3 : 4];
  return deep ? 2 * l : l;
}

uint32_t LineLengthOc10(uint16_t level, bool usb3, uint8_t index, bool deep) {
  if (usb3 && level == 2) return deep ? 2 * 344 : 344;
  return uncooled_a::LineLength230bI2c(level, usb3, index, deep);
}

uint32_t PackingUnitShift230bIsp(uint16_t version) { return version >= 0x0500 ? 4 : 3; }

uint32_t BandwidthBaseOc11(bool usb3, uint8_t index, bool deep) {
  const uint32_t base = usb3 ? 340 : index == 0 ? 3000 : 748;
  return deep ? 2 * base : base;
}

uint32_t BandwidthLineOc11(uint32_t base, uint8_t percent) {
  uint32_t l = base * 100 / std::max<uint8_t>(percent, 1);
  if (l > 0xFFFE) l = 0xFFFE;
  if (l == 0) l = 2;
  return (l & 1) != 0 ? l + 1 : l;
}

uint32_t FrameMinOc11(uint8_t index, uint32_t height) { return (index == 1 ? 2 * height : height) + 60; }

uint32_t PreciseMaxOc11(uint32_t frame_min, uint32_t line_length) {
  const uint64_t d = uint64_t(frame_min) * line_length;
  return d == 0 ? 0 : uint32_t(kPreciseClock230bIsp / d);
}

uint32_t PreciseMinOc11(uint32_t base) {
  const uint64_t d = uint64_t(base) * 131070;
  return d == 0 ? 1 : uint32_t(kPreciseClock230bIsp / d) + 1;
}

HwList SensorWindowOc09(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t device_version) {
  const uint32_t row = device_version <= 49 && h == 2048 ? y + 8 : 4088 - y;
  HwList l;
  l.Fpga(0x31A5, 1).Fpga(0x31A4, 1);
  l.Fpga(0x319C, x & 0xFF).Fpga(0x319D, (x >> 8) & 0xFF);
  l.Fpga(0x31A0, row & 0xFF).Fpga(0x31A1, (row >> 8) & 0xFF);
  l.Fpga(0x319E, (w + 16) & 0xFF).Fpga(0x319F, ((w + 16) >> 8) & 0xFF);
  return l.Fpga(0x31A2, (h + 16) & 0xFF).Fpga(0x31A3, ((h + 16) >> 8) & 0xFF);
}

HwList CameraWindowOc09(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index) {
  HwList l;
  l.Fpga(0xA200, w / 8).Fpga(0xA400, h);
  if (index == 0) return l.Fpga(0xA600, 2).Fpga(0xA800, 24);
  return l.Fpga(0xA600, (x + 8) / 8).Fpga(0xA800, y + 20);
}

HwList CameraWindowOc10(uint32_t w, uint32_t h, uint8_t index) {
  HwList l;
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, index == 0 ? 2 : 1).Fpga(0xA800, index == 0 ? 20 : 10);
}

RoiRect AlignRoiOc09(const RoiRect& rect, uint8_t index) {
  return AlignRegion(rect,
                     {.column_step = 8, .row_step = 2, .min_width = 360, .min_height = 320, .snap_only = index != 0},
                     3072, 2048);
}

HwList BlackLevel230bIsp(int32_t level, bool deep) {
  const uint32_t v = uint32_t(deep ? level : level * 16);
  HwList l;
  return l.Fpga(0x3015, v & 0xFF).Fpga(0x3016, (v >> 8) & 0x0F);
}

// ---- Driver -------------------------------------------------------------------------------

C230bIsp::C230bIsp(const Row230bIsp& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : Base(row.frame, model, config, path), m_row(row), m_line_length(row.initial_line) {}

C230bIsp::~C230bIsp() = default;

const OstrelResolution& C230bIsp::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[index() < std::size(res) ? index() : 0];
}

uint32_t C230bIsp::BaseHeight() const { return window_height(); }

uint32_t C230bIsp::Source(uint8_t src) {
  const bool late = m_version > kReadoutEarlyOc09 && m_version <= kVersionUpper;
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcLateReadoutOc09: return late ? 1 : 0;
    case kSrcEarlyReadoutOc09: return m_version <= kReadoutEarlyOc09 ? 1 : 0;
    case kSrcSharpenBoardOc09: return m_version >= kSharpenBoardOc09 && m_version <= kVersionUpper ? 1 : 0;
    default: return 0;
  }
}

HRESULT C230bIsp::Body(const Step& step) {
  const auto pairs = [this](std::span<const uint16_t> t) { return WriteSonyI2CList(this, t.data(), uint32_t(t.size())); };
  switch (step.id) {
    case kBodySensorStart230bIsp: return pairs(uncooled_a::kSensorStartUa18);
    case kBodyRunTableOc09: return pairs(kRunTableOc09);
    case kBodyStreamOc09: return pairs(kStreamOc09);
    case kBodyModeTableOc10: return pairs(kModeTableOc10);
    case kBodyStreamOc10: return pairs(kStreamOc10);
    case kBodyModeSetUp230b: return SetUpMode();
    case kBodyIspOc09: return IspSetupOc09();
    case kBodyIspStandard230bIsp:
      return IspSetupStandard(Port(), IspEnableDecision(Cam::m_config), m_row.processor.codes, true);
    case kBodyStillCodesOc09: {
      const IspCodes c = index() == 0 ? m_row.processor.codes : m_row.processor.index_codes;
      (void)IspSetBayer(Port(), c.bayer);
      (void)IspSetDebayer(Port(), c.demosaic);
      if (in_range()) {
        (void)IspSetBayer(Port(), m_row.processor.codes.bayer);
        (void)IspSetDebayer(Port(), m_row.processor.codes.demosaic);
      }
      return S_OK;
    }
    case kBodyGain230bIsp: return CallExpoProcGain();
    default: return E_NOTIMPL;
  }
}

// The codes of the index, then in range the board's (4, 2) again and 0xEE00; the first
// failed write is answered and 0xEE00 then never written.
HRESULT C230bIsp::IspSetupOc09() {
  const IspCodes by_index = index() == 0 ? m_row.processor.codes : m_row.processor.index_codes;
  HRESULT hr = IspSetupWritten(Port(), IspEnableDecision(Cam::m_config), by_index, false);
  if (FAILED(hr) || !in_range()) return hr;
  if (FAILED(hr = IspSetBayer(Port(), m_row.processor.codes.bayer))) return hr;
  if (FAILED(hr = IspSetDebayer(Port(), m_row.processor.codes.demosaic))) return hr;
  return Port().WriteRegister(kIspDoneRegister, 1);
}

uint32_t C230bIsp::GetCaps() {
  const uint64_t flags = Cam::m_model->info.flag;
  switch (m_row.board) {
    case Board230b::kOc09:
      return UsbDefaultCaps(flags, feature_level()) | (m_version >= kSharpenBoardOc09 ? kCapSharpen : 0u);
    case Board230b::kOc11: return GetCapsTb48(flags, feature_level());
    case Board230b::kOc10: break;
  }
  return Base::GetCaps();
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT C230bIsp::InitSensor() {
  switch (m_row.board) {
    case Board230b::kOc09: return RunSteps(*this, *this, kStartOc09);
    case Board230b::kOc10: return RunSteps(*this, *this, kStartOc10);
    case Board230b::kOc11: return RunSteps(*this, *this, kStartOc11);
  }
  return E_UNEXPECTED;
}

void C230bIsp::ShutdownCamera() { (void)RunSteps(*this, *this, uncooled_a::kStopUa18); }

HRESULT C230bIsp::StartSensor() { return S_OK; }

HRESULT C230bIsp::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  switch (m_row.board) {
    case Board230b::kOc09: return RunSteps(*this, *this, kStillOc09);
    case Board230b::kOc10: return RunSteps(*this, *this, kStillOc10);
    case Board230b::kOc11: return RunSteps(*this, *this, uncooled_a::kStillUa18);
  }
  return E_UNEXPECTED;
}

HRESULT C230bIsp::SetUpMode() {
  const uint8_t i = index();
  if (Oc09()) {
    if (i <= 1) {
      if (m_version <= kReadoutEarlyOc09) (void)WriteRegister(this, kReadoutRegister230bIsp, i);
      const std::span<const uint16_t> t = i == 0 ? std::span<const uint16_t>(kModeFullOc09) : kModeBinnedOc09;
      (void)WriteSonyI2CList(this, t.data(), uint32_t(t.size()));
    }
  } else if (i == 0) {
    (void)WriteRegister(this, 0xAA00, 0);
  } else if (i == 1) {
    (void)WriteRegister(this, 0xAA00, 1);
    (void)WriteRegister(this, 0xAC00, 1);
  }
  const OstrelResolution& r = IndexSize();
  (void)WriteWindow(r.width, r.height, 0, 0);
  if (Oc09() && Source(kSrcLateReadoutOc09) != 0) (void)WriteRegister(this, kReadoutRegister230bIsp, i == 1 ? 1 : 0);
  return S_OK;
}

// ---- Window, speed, bandwidth, depth ------------------------------------------------------

HRESULT C230bIsp::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  const uint8_t i = index();
  if (Oc09()) {
    if (i == 0) {
      (void)SendSensorPairs(SensorWindowOc09(w, h, x, y, feature_level()));
      m_window_w.store(w, std::memory_order_relaxed);
      m_window_h.store(h, std::memory_order_relaxed);
    } else {
      m_binned_w.store(w, std::memory_order_relaxed);
      m_binned_h.store(h, std::memory_order_relaxed);
    }
    (void)SendPairs(CameraWindowOc09(w, h, x, y, i));
    return SetSpeed(m_speed, true);
  }
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  if (i <= 1) {
    (void)SendSensorPairs(uncooled_a::SensorWindow230bI2c(w, h, x, y, i));
    (void)SendPairs(Oc11() ? uncooled_a::CameraWindow230bI2c(w, h, i) : CameraWindowOc10(w, h, i));
  }
  if (!Oc11()) return SetSpeed(m_speed, true);
  const HRESULT hr = WritePacking();
  (void)DdrFlush();
  return hr;
}

// 0x5C00 and 0x5E00 for the kept window; the first failure answered.
HRESULT C230bIsp::WritePacking() {
  const uncooled_a::Packing230b p = uncooled_a::LinePacking230b(window_width(), window_height(), PlbIsHighDepth(),
                                                                PackingUnitShift230bIsp(m_version));
  const HRESULT hr = WriteRegister(this, 0x5C00, p.r_k);
  const HRESULT words = WriteRegister(this, 0x5E00, p.words);
  return FAILED(hr) ? hr : words;
}

HRESULT C230bIsp::SetSpeedInternal(uint16_t level, bool force) {
  const bool deep = PlbIsHighDepth();
  uint32_t l = 0;
  switch (m_row.board) {
    case Board230b::kOc09: l = LineLengthOc09(level, Usb3(), index(), deep); break;
    case Board230b::kOc10:
      (void)WritePacking();
      l = LineLengthOc10(level, Usb3(), index(), deep);
      break;
    case Board230b::kOc11: return Base::SetSpeedInternal(level, force);
  }
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

HRESULT C230bIsp::SetBandwidth(uint8_t percent, bool apply) {
  if (!Oc11()) return Base::SetBandwidth(percent, apply);
  const bool deep = PlbIsHighDepth();
  m_frame_min.store(FrameMinOc11(index(), window_height()), std::memory_order_relaxed);
  HRESULT hr = WritePacking();
  const uint32_t base = BandwidthBaseOc11(Usb3(), index(), deep);
  m_base_line.store(base, std::memory_order_relaxed);
  const uint32_t l = BandwidthLineOc11(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT line = WriteRegister(this, 0x8000, uint16_t(l));
  if (SUCCEEDED(hr)) hr = line;
  if (apply) (void)SetPrecise(m_precise);
  return hr;
}

// Never below the lower bound: the pipeline clamps the precise value between the two.
uint32_t C230bIsp::GetMaxFrameRate() {
  if (!Oc11()) return Base::GetMaxFrameRate();
  return std::max(PreciseMaxOc11(frame_min(), line_length()), GetMinFrameRate());
}

uint32_t C230bIsp::GetMinFrameRate() {
  if (!Oc11()) return Base::GetMinFrameRate();
  return PreciseMinOc11(base_line());
}

// The deep flag is not looked at: the pipeline has switched the format already.
void C230bIsp::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  if (Oc09()) {
    (void)SetSpeed(m_speed, true);
    return;
  }
  if (Oc11()) {
    (void)SetBandwidth(m_bandwidth, true);
  } else {
    (void)SetSpeed(m_speed, true);
  }
  (void)ostrel::StreamReset(*this);
  win::SleepMs(30);
  (void)DdrFlush();
  win::SleepMs(5);
}

// ---- Exposure, gain, image controls ------------------------------------------------------

HRESULT C230bIsp::SetExpoTimeInternal(uint32_t time) {
  const uint32_t base = FrameBase230bIsp(m_row.board, index(), BaseHeight(), line_length(), m_precise, frame_min());
  const ShutterTiming x = Exposure230bIsp(time, m_row.line_clock, line_length(), base);
  const HRESULT hr = SendSensorPairs(uncooled_a::ShutterList230bI2c(x.shutter));
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0x4000, uint16_t(x.frame >> 16));
  return WriteRegister(this, 0x5000, uint16_t(x.frame & 0xFFFF));
}

HRESULT C230bIsp::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(uncooled_a::GainList230bI2c(gain)); }

// Both sensor writes are made; the second one's result is answered.
HRESULT C230bIsp::SetBlackLevel(int32_t level) {
  const HwList l = BlackLevel230bIsp(level, PlbIsHighDepth());
  (void)WriteSonyI2C(this, l.triples()[0].reg, l.triples()[0].value);
  return WriteSonyI2C(this, l.triples()[1].reg, l.triples()[1].value);
}

// Oc09 writes a third of the threshold (8 bits), Oc11 the threshold (16 bits).
HRESULT C230bIsp::SetSharpen(int32_t strength) {
  if (m_row.board == Board230b::kOc10) return Base::SetSharpen(strength);
  const uint16_t v = Oc09() ? uncooled_a::UsmThreshold294a(uint16_t(strength)) : uint16_t(strength);
  (void)WriteRegister(this, 0xBC00, v);
  return WriteRegister(this, 0xBD00, v);
}

HRESULT C230bIsp::SetDenoise(uint8_t strength) {
  if (!Oc11()) return Cam::SetDenoise(strength);
  return SendBulkPairs(uncooled_a::DenoiseList294a(strength));
}

// ---- Region -------------------------------------------------------------------------------

RoiRect C230bIsp::AlignRoi(const RoiRect& rect) {
  return Oc09() ? AlignRoiOc09(rect, index()) : uncooled_a::AlignRoi230bI2c(rect, index());
}

// All zero, or a region outside the index's frame: the whole frame. Oc11's frame length
// minimum and packing follow the window.
void C230bIsp::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = IndexSize();
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
  if (Oc11()) (void)SetBandwidth(m_bandwidth, true);
}

}  // namespace ostrel::models::onboard_isp
