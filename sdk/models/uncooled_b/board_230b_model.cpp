#include "models/uncooled_b/board_230b_model.h"

#include <vector>

#include "base/sensor/sensor_temperature.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"

namespace ostrel::models::uncooled_b {

// ---- Arithmetic ---------------------------------------------------------------------------

uncooled_a::ShutterTiming Exposure230b(const Board230bRow& row, uint32_t time_us, uint32_t line_length,
                                       uint8_t mode, uint32_t mode0_height) {
  const uint32_t base = mode == 0 ? mode0_height + row.frame_pad : row.half_frame;
  uncooled_a::ShutterTiming x;
  if (row.rounding == LineRounding230b::kDouble) {
    const uint32_t lines = uncooled_a::RoundedLines(time_us, row.clock, line_length);
    x = uncooled_a::CountBackLines(lines, base, row.long_margin, row.short_lines);
  } else {
    x = uncooled_a::ShutterCountBack(time_us, uint32_t(row.clock), line_length, base, row.long_margin,
                                     row.short_lines);
  }
  if (base > row.short_lines && x.lines < base - row.short_lines) {
    x.shutter -= row.short_trim;
  } else if (row.saturated_from != 0 && x.lines >= row.saturated_from) {
    x.frame = 0xFFFFFFFFu;
  }
  return x;
}

HwList HeldExposureList(const Board230bRow& row, const uncooled_a::ShutterTiming& timing) {
  const uint32_t s = timing.shutter;
  const uint16_t reg = row.shutter_reg;
  HwList l;
  l.Sensor(row.hold, 1).Sensor(reg, s & 0xFF).Sensor(uint16_t(reg + 1), (s >> 8) & 0xFF);
  l.Sensor(uint16_t(reg + 2), (s >> 16) & row.shutter_top_mask);
  return l.Fpga(0x4000, timing.frame >> 16).Fpga(0x5000, timing.frame & 0xFFFF).Sensor(row.hold, 0);
}

HwList CameraWindow230b(const Board230bRow& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode) {
  HwList l;
  l.Fpga(0xA200, w / row.column_unit).Fpga(0xA400, h);
  if (mode == 0) return l.Fpga(0xA600, row.full_column).Fpga(0xA800, row.full_row);
  return l.Fpga(0xA600, x / row.column_unit + 2).Fpga(0xA800, y + row.half_row);
}

RoiRect AlignRoi230b(const Board230bRow& row, const RoiRect& rect, uint8_t mode) {
  if (mode != 0) return AlignRegion(rect, row.half_grid, int32_t(row.width / 2), int32_t(row.height / 2));
  return AlignRegion(rect, row.full_grid, int32_t(row.width), int32_t(row.height));
}

// ---- Driver -------------------------------------------------------------------------------

CBoard230bModel::CBoard230bModel(const Board230bRow& row, const ModelRecord* model, Implcfg* config,
                                 const std::string& path)
    : Base(row.frame, model, config, path), m_row(row), m_line_length(row.initial_line), m_mode0_h(row.height) {}

CBoard230bModel::~CBoard230bModel() = default;

uint32_t CBoard230bModel::Source(uint8_t src) {
  const uint32_t deep = PlbIsHighDepth() ? 1 : 0, cg = PlbGetCG() != 0 ? 16 : 0;
  switch (src) {
    case step_src::kDepth: return deep;
    case board230b_step::kSrcCg: return cg;
    case board230b_step::kSrcCgDepth: return cg + deep;
    default: return 0;
  }
}

HRESULT CBoard230bModel::Body(const Step& step) {
  switch (step.id) {
    case board230b_step::kBodySensorTable: {
      std::vector<uint16_t> pairs;
      pairs.reserve(step.table.size() * 2);
      for (const ListTriple& t : step.table) pairs.insert(pairs.end(), {t.reg, uint16_t(t.value + Source(t.src))});
      return WriteSonyI2CList(this, pairs.data(), uint32_t(pairs.size()));
    }
    case board230b_step::kBodyReadout: WriteResolutionTable(); return S_OK;
    case board230b_step::kBodyReadoutRows: return WriteReadoutRows();
    case board230b_step::kBodySpeed: return SetSpeed(m_speed, true);
    case board230b_step::kBodyExposure: return SetExpoTimeInternal(1000);
    case board230b_step::kBodyResetHw: return ResetHW();
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop --------------------------------------------------------------------------

HRESULT CBoard230bModel::InitSensor() { return RunSteps(*this, *this, m_row.start); }

void CBoard230bModel::ShutdownCamera() { (void)StopSensor230bFamily(*this, m_row.standby, m_row.standby_wait_ms); }

HRESULT CBoard230bModel::StartSensor() { return m_row.start_sensor; }

HRESULT CBoard230bModel::WriteReadoutRows() {
  const bool full = mode() == 0;
  return RunSteps(*this, *this, full ? m_row.readout_full : skip() ? m_row.readout_skipped : m_row.readout_binned);
}

void CBoard230bModel::WriteResolutionTable() {
  (void)WriteReadoutRows();
  const bool full = mode() == 0;
  (void)WriteWindow(full ? m_row.width : m_row.width / 2, full ? m_row.height : m_row.height / 2, 0, 0);
}

HRESULT CBoard230bModel::SetBinSkipMode(int32_t mode) {
  if (m_row.bin_skip_switch.empty()) return Cam::SetBinSkipMode(mode);
  return RunSteps(*this, *this, m_row.bin_skip_switch);
}

// ---- Window, speed, depth -----------------------------------------------------------------

// Every word is sent whatever the one before answered; the first failure is answered, so
// a refused window is not hidden behind the speed that follows it.
HRESULT CBoard230bModel::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  HRESULT hr = S_OK;
  if (mode() == 0) {
    m_mode0_h.store(h, std::memory_order_relaxed);
    hr = SendSensorPairs(m_row.sensor_window(w, h, x, y));
  }
  const HwList words = CameraWindow230b(m_row, w, h, x, y, mode());
  for (const HwTriple& t : words.triples()) {
    const HRESULT r = WriteRegister(this, t.reg, uint16_t(t.value));
    if (SUCCEEDED(hr)) hr = r;
  }
  if (m_row.window_depth_reg != 0) {
    const HRESULT r = WriteSonyI2C(this, m_row.window_depth_reg, PlbIsHighDepth() ? 1 : 0);
    if (SUCCEEDED(hr)) hr = r;
  }
  const HRESULT speed = SetSpeed(m_speed, true);
  return FAILED(hr) ? hr : speed;
}

// L is kept before the write: the exposure that follows uses it even when the write fails.
HRESULT CBoard230bModel::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint16_t at = m_row.line_of_stored_speed ? m_speed : level;
  const uint32_t l = m_row.line_length(at, Usb3(), mode(), PlbIsHighDepth(), skip());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

void CBoard230bModel::SetHighBitDepth(bool /*deep*/) {
  switch (m_row.depth) {
    case DepthChange230b::kRestartGainThenTime: (void)RestartForDepth(DepthReapply230b::kGainThenTime); return;
    case DepthChange230b::kRestartTimeThenGain: (void)RestartForDepth(DepthReapply230b::kTimeThenGain); return;
    case DepthChange230b::kSteps: (void)RunSteps(*this, *this, m_row.depth_steps); return;
  }
}

// ---- Exposure, gain, conversion gain, black level, thermometer -------------------------------

// kFrameInHold: the hold and the shutter as one sensor list, the frame length word by word
// (nothing looked at), the release as a write of its own, which answers. kEachWrite: the
// same rows one by one, the release answering. kFrameAfterHold: the shutter inside its
// hold as one list, then the frame length, whose low word answers. kReleaseAgain: as
// kFrameAfterHold, then the release once more, which answers.
HRESULT CBoard230bModel::SetExpoTimeInternal(uint32_t time) {
  const uncooled_a::ShutterTiming x = Exposure230b(m_row, time, line_length(), mode(), mode0_height());
  const HwList rows = HeldExposureList(m_row, x);
  const std::vector<HwTriple>& t = rows.triples();
  if (m_row.exposure_order == ExposureOrder230b::kEachWrite) {
    HRESULT hr = S_OK;
    for (const HwTriple& w : t) {
      const uint16_t v = uint16_t(w.value);
      hr = w.target == kTargetFpga ? WriteRegister(this, w.reg, v) : WriteSonyI2C(this, w.reg, v);
    }
    return hr;
  }
  const uint16_t shutter[] = {t[0].reg, uint16_t(t[0].value), t[1].reg, uint16_t(t[1].value), t[2].reg,
                              uint16_t(t[2].value), t[3].reg, uint16_t(t[3].value), t[6].reg, uint16_t(t[6].value)};
  const bool in_hold = m_row.exposure_order == ExposureOrder230b::kFrameInHold;
  (void)WriteSonyI2CList(this, shutter, in_hold ? 8 : 10);
  (void)WriteRegister(this, t[4].reg, uint16_t(t[4].value));
  const HRESULT low = WriteRegister(this, t[5].reg, uint16_t(t[5].value));
  if (m_row.exposure_order == ExposureOrder230b::kFrameAfterHold) return low;
  return WriteSonyI2C(this, t[6].reg, uint16_t(t[6].value));
}

HRESULT CBoard230bModel::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(m_row.gain(gain)); }

// The write's result answers, so a refused switch is not reported as made.
HRESULT CBoard230bModel::SetConversionGain(int32_t gain) {
  if (m_row.conversion_gain_word == nullptr) return Cam::SetConversionGain(gain);
  return WriteSonyI2C(this, m_row.conversion_gain_reg, m_row.conversion_gain_word(gain, mode(), PlbIsHighDepth()));
}

HRESULT CBoard230bModel::SetBlackLevel(int32_t level) {
  return SendSensorPairs(m_row.black_level(level, mode(), PlbIsHighDepth()));
}

HRESULT CBoard230bModel::GetTemperature(int16_t* temperature) {
  switch (m_row.thermometer) {
    case Thermometer230b::kBoard: return GetTemperature230bFamily(*this, temperature);
    case Thermometer230b::kSensor: return ReadSensorThermometer(temperature);
    case Thermometer230b::kNone: break;
  }
  return CSonyCmos::GetTemperature(temperature);
}

// The sensor's reading is latched by a pulse on 0x301D, then read a byte at a time; a
// refused write, a failed read or a read not done (status other than 8) answers, and
// `temperature` keeps its value. The reading goes through SensorTemperatureFromRaw.
HRESULT CBoard230bModel::ReadSensorThermometer(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  HRESULT hr = WriteSonyI2C(this, 0x301D, 1);
  if (SUCCEEDED(hr)) hr = WriteSonyI2C(this, 0x301D, 0);
  uint8_t low = 0, high = 0;
  if (SUCCEEDED(hr)) hr = uncooled_a::bReadSonyI2CChecked(this, 0x301E, &low);
  if (SUCCEEDED(hr)) hr = uncooled_a::bReadSonyI2CChecked(this, 0x301F, &high);
  if (FAILED(hr)) return hr;
  *temperature = SensorTemperatureFromRaw(uint16_t(high << 8 | low));
  return S_OK;
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CBoard230bModel::AlignRoi(const RoiRect& rect) { return AlignRoi230b(m_row, rect, mode()); }

// All zero, or a region outside the mode's frame: the whole frame.
void CBoard230bModel::WriteRoiRegisters(const RoiRect& rect) {
  const bool full = mode() == 0;
  const uint32_t w = full ? m_row.width : m_row.width / 2, h = full ? m_row.height : m_row.height / 2;
  const RoiRect r = RegionOrFrame(rect, w, h);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

}  // namespace ostrel::models::uncooled_b
