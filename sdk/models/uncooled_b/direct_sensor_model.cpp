#include "models/uncooled_b/direct_sensor_model.h"

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/chip_3054.h"
#include "models/frame/roi_align.h"
#include "models/common/chip_183a.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint16_t kFramesDirect = 0x0A00;  // 0 stops, n frames, 0xFFFF runs

}  // namespace

// ---- Arithmetic ---------------------------------------------------------------------------

uncooled_a::ShutterTiming ExposureDirect(const DirectSensorRow& row, uint32_t time_us, uint32_t line_length,
                                         uint8_t mode, bool deep, bool skip, uint32_t mode0_height) {
  const LineClock& k = row.clocks[mode == 0 ? 0 : skip ? 2 : 1][deep ? 1 : 0];
  const uint32_t lines = uncooled_a::RoundedLines(time_us, k.per_us, k.line_scale * line_length);
  const uint32_t base = mode == 0 ? mode0_height + row.frame_pad : mode == 1 ? row.half_frame : row.higher_frame;
  const uint32_t m = row.long_margin;
  if (row.count_back == CountBackFrom::kFrameEnd) return uncooled_a::CountBackLines(lines, base, m, row.short_lines);
  return uncooled_a::CountBackFromLastLine(lines, base, base - row.short_lines, m, m, 0xFFFFFFFFu);
}

HwList CameraWindowDirect(const DirectSensorRow& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode) {
  HwList l;
  l.Fpga(0xA200, w / row.column_unit).Fpga(0xA400, h);
  if (mode == 0) return l.Fpga(0xA600, row.column_base).Fpga(0xA800, 22);
  return l.Fpga(0xA600, x / row.column_unit + row.column_base).Fpga(0xA800, y + row.half_row_base);
}

RoiRect AlignRoiDirect(const DirectSensorRow& row, const RoiRect& rect, uint8_t mode) {
  if (mode != 0) {
    return AlignRegion(rect, {.column_step = row.column_step, .row_step = 2, .snap_only = true},
                       int32_t(row.width / 2), int32_t(row.height / 2));
  }
  return AlignRegion(rect,
                     {.column_step = row.column_step, .row_step = 2, .min_width = row.min_width,
                      .min_height = row.min_height},
                     int32_t(row.width), int32_t(row.height));
}

// ---- Driver -------------------------------------------------------------------------------

CDirectSensorModel::CDirectSensorModel(const DirectSensorRow& row, const ModelRecord* model, Implcfg* config,
                                       const std::string& path)
    : FrameMarkerModel<CDirectSensorModel>(row.frame, model, config, path),
      m_row(row),
      m_mode0_w(row.width),
      m_mode0_h(row.height),
      m_mode1_w(row.width / 2),
      m_mode1_h(row.height / 2) {}

CDirectSensorModel::~CDirectSensorModel() = default;

uint32_t CDirectSensorModel::Source(uint8_t src) {
  const uint32_t deep = PlbIsHighDepth() ? 1 : 0, cg = PlbGetCG() != 0 ? 16 : 0;
  switch (src) {
    case step_src::kDepth: return deep;
    case direct_step::kSrcFan: return m_fan_speed != 0 ? 1 : 0;
    case direct_step::kSrcCg: return cg;
    case direct_step::kSrcCgDepth: return cg + deep;
    case direct_step::kSrcBinned: return mode() != 0 && !skip() ? 1 : 0;
    default: return 0;
  }
}

HRESULT CDirectSensorModel::Body(const Step& step) {
  switch (step.id) {
    case direct_step::kBodyStartTable: return SendSensorTable(m_row.start_table);
    case direct_step::kBodySetup: return SendSensorTable(m_row.setup);
    case direct_step::kBodyReadout: WriteResolutionTable(); return S_OK;
    case direct_step::kBodySpeed: return SetSpeed(m_speed, true);
    case direct_step::kBodyExposure: return SetExpoTimeInternal(1000);
    case direct_step::kBodySensorRows: return SendSensorTable(m_row.sensor_rows);
    default: return E_NOTIMPL;
  }
}

HRESULT CDirectSensorModel::SendSensorTable(std::span<const uint16_t> pairs) {
  return WriteSonyI2CList(this, pairs.data(), uint32_t(pairs.size()));
}

// ---- Start, stop --------------------------------------------------------------------------

HRESULT CDirectSensorModel::InitSensor() { return RunSteps(*this, *this, m_row.start); }

void CDirectSensorModel::ShutdownCamera() { (void)RunSteps(*this, *this, m_row.stop); }

HRESULT CDirectSensorModel::StartSensor() { return S_OK; }

void CDirectSensorModel::WriteResolutionTable() {
  const bool full = mode() == 0;
  (void)RunSteps(*this, *this, full ? m_row.readout_full : skip() ? m_row.readout_skipped : m_row.readout_binned);
  const uint32_t w = full ? m_row.width : m_row.width / 2, h = full ? m_row.height : m_row.height / 2;
  (void)WriteWindow(w, h, 0, 0);
}

HRESULT CDirectSensorModel::SetBinSkipMode(int32_t mode) {
  if (!m_row.bin_skip) return Cam::SetBinSkipMode(mode);
  (void)bLegacyInit(0);
  if (this->mode() != 0) (void)RunSteps(*this, *this, skip() ? m_row.to_skipping : m_row.to_binning);
  return RunSteps(*this, *this, m_row.switch_tail);
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CDirectSensorModel::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  if (mode() == 0) {
    (void)SendSensorPairs(m_row.sensor_window(w, h, x, y));
    m_mode0_w.store(w, std::memory_order_relaxed);
    m_mode0_h.store(h, std::memory_order_relaxed);
  } else {
    m_mode1_w.store(w, std::memory_order_relaxed);
    m_mode1_h.store(h, std::memory_order_relaxed);
  }
  const HwList words = CameraWindowDirect(m_row, w, h, x, y, mode());
  for (const HwTriple& t : words.triples()) (void)WriteRegister(this, t.reg, t.value);
  return SetSpeed(m_speed, true);
}

HRESULT CDirectSensorModel::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = m_row.line_length(level, Usb3(), mode(), PlbIsHighDepth(), skip(), mode0_width());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The whole start-up again on the new path (inside a legacy stop and start where the row
// says), then speed and gain.
void CDirectSensorModel::SetHighBitDepth(bool /*deep*/) {
  if (m_row.depth_legacy_restart) {
    (void)bLegacyInit(0);
    (void)bLegacyFini();
    win::SleepMs(20);
    (void)bLegacyInit(3);
    win::SleepMs(20);
  }
  (void)InitSensor();
  (void)SetSpeed(m_speed, true);
  (void)CallExpoProcGain();
  (void)ostrel::StreamReset(*this);
}

// ---- Exposure, gain, conversion gain, black level, fan --------------------------------------

// The frame length's low word answers, and a refused shutter list where the row says so.
HRESULT CDirectSensorModel::SetExpoTimeInternal(uint32_t time) {
  const uncooled_a::ShutterTiming x =
      ExposureDirect(m_row, time, line_length(), mode(), PlbIsHighDepth(), skip(), mode0_height());
  const HRESULT hr = SendSensorPairs(m_row.shutter(x.shutter));
  if (m_row.shutter_answers && FAILED(hr)) return hr;
  (void)WriteRegister(this, 0x4000, uint16_t(x.frame >> 16));
  return WriteRegister(this, 0x5000, uint16_t(x.frame & 0xFFFF));
}

HRESULT CDirectSensorModel::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(m_row.gain(gain)); }

// The write's result answers, so a refused switch is not reported as made.
HRESULT CDirectSensorModel::SetConversionGain(int32_t gain) {
  if (m_row.conversion_gain_word == nullptr) return Cam::SetConversionGain(gain);
  return WriteSonyI2C(this, m_row.conversion_gain_reg,
                      m_row.conversion_gain_word(gain, mode(), PlbIsHighDepth(), skip()));
}

// A refused read of the conversion bit counts as the bit clear (bReadSonyI2C logs a bad
// status and keeps the value it got).
HRESULT CDirectSensorModel::SetBlackLevel(int32_t level) {
  uint8_t conversion = 0;
  if (m_row.conversion_bit_reg != 0) (void)uncooled_a::bReadSonyI2C(this, m_row.conversion_bit_reg, &conversion);
  return SendSensorPairs(m_row.black_level(level, mode(), PlbIsHighDepth(), (conversion & 1) != 0));
}

HRESULT CDirectSensorModel::SetFanSpeed(int32_t speed) { return uncooled_a::SetFanSpeed0C00(*this, speed); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CDirectSensorModel::AlignRoi(const RoiRect& rect) { return AlignRoiDirect(m_row, rect, mode()); }

// All zero, or a region outside the mode's frame: the whole frame.
void CDirectSensorModel::WriteRoiRegisters(const RoiRect& rect) {
  const uint32_t w = mode() == 0 ? m_row.width : m_row.width / 2, h = mode() == 0 ? m_row.height : m_row.height / 2;
  const RoiRect r = RegionOrFrame(rect, w, h);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Trigger ------------------------------------------------------------------------------

void CDirectSensorModel::SetTriggerMode(uint8_t /*previous*/) {
  (void)RunSteps(*this, *this, uncooled_a::kTriggerModeSwitch);
}

// 0x0A00 = 0 first (its failure answered, the count then never written), then the count.
HRESULT CDirectSensorModel::SoftwareTrigger(uint16_t count) {
  NoStepHooks none;
  return TriggerFrames(*this, none, kFramesDirect, count);
}

}  // namespace ostrel::models::uncooled_b
