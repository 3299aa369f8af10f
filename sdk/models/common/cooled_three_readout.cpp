#include "models/common/cooled_three_readout.h"

#include <array>

#include "base/sensor/sensor_service.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooler.h"
#include "models/common/family_a10.h"
#include "models/common/family_a5.h"
#include "models/common/tec_forms.h"
#include "models/frame/cooling.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {

namespace {

constexpr A5Map kMapFirst{.frame_high = 0x4000,
                          .frame_low = 0x5000,
                          .long_count = {0x4400, 0x4500, 0x4600},
                          .line = 0x8000,
                          .mode = 0x2000,
                          .sample_path = 0x0300,
                          .width = 0xA200,
                          .height = 0xA400,
                          .start = 0xA600,
                          .code = 0xA800,
                          .trigger = 0x0A00,
                          .long_arm = 0xB600};
constexpr A5Map kMapRev4{.frame_high = 0x0500,
                         .frame_low = 0x0600,
                         .long_count = {0x1F05, 0x1F06, 0x1F07},
                         .line = 0x0700,
                         .mode = 0x0400,
                         .sample_path = 0x1F02,
                         .width = 0x0800,
                         .height = 0x0900,
                         .start = 0x0A00,
                         .code = 0x0B00,
                         .trigger = 0x0100,
                         .long_arm = 0x1F03};

constexpr Step kModeSettleThreeReadout[] = {
    step::Wait(20), {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore}, step::Wait(30)};

}  // namespace

const A5Map& A5MapOf(A5Board board) { return board == A5Board::kRev4 ? kMapRev4 : kMapFirst; }

class CTecThreeReadout::Steps final : public StepHooks {
 public:
  explicit Steps(CTecThreeReadout& d) : d_(d) {}
  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth: return d_.PlbIsHighDepth() ? 1 : 0;
      case three_readout_step::kSrcFullwell: return d_.m_high_fullwell != 0 ? 0x22 : 0;
      case three_readout_step::kSrcLowNoise: return d_.PlbIsLowNoise() ? 1 : 0;
      default: return 0;
    }
  }
  HRESULT Body(const Step& s) override {
    if (s.id == three_readout_step::kBodyModeSetup) return d_.WriteModeSetup();
    return E_NOTIMPL;
  }

 private:
  CTecThreeReadout& d_;
};

CTecThreeReadout::CTecThreeReadout(const ThreeReadoutRow& row, const ModelRecord* model, Implcfg* config,
                                   const std::string& path)
    : CooledModel<CTecThreeReadout>(row.frame, model, config, path),
      m_row(row),
      m_map(A5MapOf(row.board->board)),
      m_line_length(row.sensor->start_line_length),
      m_window_w(row.board->start_window),
      m_window_h(row.board->start_window) {}

CTecThreeReadout::~CTecThreeReadout() = default;

uint32_t CTecThreeReadout::GetCaps() {
  if (Rev4()) return CUsb::GetCaps() | (m_version >= 0x0420 ? 0x10u : 0u);
  return CUsb::GetCaps() | 0x1u;
}

// The first board answers its version at each query; the fourth revision keeps the word
// read at the open.
HRESULT CTecThreeReadout::ReadFpgaVersion(uint16_t* version) {
  return Rev4() ? CooledModel::ReadFpgaVersion(version) : ReadFpgaVersionNow(*this, version);
}

HRESULT CTecThreeReadout::RunWithHooks(std::span<const Step> steps) {
  Steps hooks(*this);
  return RunSteps(*this, hooks, steps);
}

// ---- Start and stop --------------------------------------------------------------------------

HRESULT CTecThreeReadout::InitSensor() { return RunWithHooks(m_row.init); }

HRESULT CTecThreeReadout::StartSensor() {
  if (Board().begin.empty()) return CooledModel::StartSensor();
  return RunWithHooks(Board().begin);
}

void CTecThreeReadout::ShutdownCamera() {
  (void)WriteRegister(this, m_map.trigger, 0);
  (void)WriteSensorReg8(this, 0x0000, 0x01);  // sensor standby
  if (Board().stop_fan) (void)SetFanSpeed(0);
}

// ---- Mode, window, transfer -----------------------------------------------------------------

HRESULT CTecThreeReadout::WriteModeSetup() {
  const uint8_t mode = Mode();
  const bool deep = PlbIsHighDepth();
  if (m_row.mode_write == A5ModeWrite::kWithTable) {
    // One list, so a refused row ends the set-up's writes before the window.
    HwList rows;
    rows.Fpga(m_map.mode, mode);
    if (mode == 0) rows.Fpga(m_map.sample_path, deep ? Sensor().deep_sample_path : Sensor().shallow_sample_path);
    rows.Append(Sensor().table(Board().board, mode, deep, PlbIsLowNoise()).triples());
    (void)SendAs(Sensor().tables_as, rows);
    return WriteFullWindow();
  }
  if (m_row.mode_write == A5ModeWrite::kFirst) (void)WriteRegister(this, m_map.mode, mode);
  if (mode == 0) {
    if (Sensor().clear_mode_byte) (void)WriteSensorReg8(this, 0x0001, 0x00);
    if (m_row.mode_write == A5ModeWrite::kAfterClear) (void)WriteRegister(this, m_map.mode, 0);
    (void)WriteRegister(this, m_map.sample_path, deep ? Sensor().deep_sample_path : Sensor().shallow_sample_path);
  } else if (m_row.mode_write != A5ModeWrite::kFirst) {
    (void)WriteRegister(this, m_map.mode, mode);
  }
  (void)SendAs(Sensor().tables_as, Sensor().table(Board().board, mode, deep, PlbIsLowNoise()));
  return WriteFullWindow();
}

HRESULT CTecThreeReadout::WriteFullWindow() {
  const ResolutionEntry& res = Cam::m_model->restab[Mode()];
  return SetSensorWindow(res.width, res.height, 0, 0);
}

HRESULT CTecThreeReadout::WriteTransfer(uint32_t w, uint32_t h) {
  const bool deep = PlbIsHighDepth();
  if (Rev4()) {
    const A5FrameBuffering b = A5FrameBufferingOf(w, h, deep, m_realtime_byte != 0);
    m_ring_depth = b.ring.depth;
    return Send(b.rows);
  }
  return WriteLineTransfer(*this, A5LineTransfer(w, h, deep));
}

HRESULT CTecThreeReadout::SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  if (Sensor().window_transfer) (void)WriteTransfer(w, h);
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  m_window_x = x, m_window_y = y;
  (void)SendAs(Sensor().window_as, Sensor().window(m_map, Board().board, Mode(), PlbIsLowNoise(), w, h, x, y));
  return SetSpeed(m_speed, true);
}

RoiRect CTecThreeReadout::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& res = Cam::m_model->restab[Mode()];
  return Sensor().align(rect, res.width, res.height);
}

void CTecThreeReadout::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& res = Cam::m_model->restab[Mode()];
  const RoiRect r = RegionOrFrame(rect, res.width, res.height);
  (void)SetSensorWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Exposure, gain, speed, depth ------------------------------------------------------------

HRESULT CTecThreeReadout::SetExpoTimeInternal(uint32_t time) {
  return SendList(Sensor().exposure(m_map, time, m_line_length.load(std::memory_order_relaxed),
                                    m_window_h.load(std::memory_order_relaxed), Mode(), PlbIsLowNoise()));
}

HRESULT CTecThreeReadout::SetExpoGainInternal(uint16_t gain) {
  return SendList(Sensor().gain(gain, PlbGetCG() != 0));
}

HRESULT CTecThreeReadout::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t w = m_window_w.load(std::memory_order_relaxed);
  if (Sensor().speed_transfer) (void)WriteTransfer(w, m_window_h.load(std::memory_order_relaxed));
  const bool deep = PlbIsHighDepth();
  const uint32_t l = Sensor().line_length(Board().board, Mode(), Usb3(), deep, PlbIsLowNoise(), level, w);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT hr = WriteRegister(this, m_map.line, uint16_t(l));
  const ClockWrite& clock = Board().speed_clock;
  if (clock.reg == 0) return hr;
  return WriteRegister(this, clock.reg, deep ? clock.deep : clock.shallow);
}

void CTecThreeReadout::SetHighBitDepth(bool /*deep*/) {
  if (Mode() == 0 && Board().depth_mode_setup) (void)WriteModeSetup();
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  if (Board().depth_region) {
    // The region of interest the camera object keeps, all zero the full frame.
    WriteRoiRegisters({m_roi_left.load(std::memory_order_relaxed), m_roi_top.load(std::memory_order_relaxed),
                       m_roi_right.load(std::memory_order_relaxed), m_roi_bottom.load(std::memory_order_relaxed)});
  }
  if (!Board().depth_speed) return;
  (void)WriteTransfer(m_window_w.load(std::memory_order_relaxed), m_window_h.load(std::memory_order_relaxed));
  (void)SetSpeed(m_speed, true);
}

// Outside the full mode nothing changes until the next mode set-up; the pipeline keeps
// the setting, so the next start applies it again. The restart form runs in every mode.
HRESULT CTecThreeReadout::SetLowNoiseInternal(int32_t /*on*/) {
  const ThreeReadoutSensor& s = Sensor();
  if (s.low_noise == LowNoiseSwitch::kRestart) return RestartForLowNoise();
  if (Mode() != 0) return S_OK;
  const HRESULT table = SendAs(s.tables_as, s.table(Board().board, 0, PlbIsHighDepth(), PlbIsLowNoise()));
  if (s.low_noise == LowNoiseSwitch::kTableWindow) {
    const HRESULT window = SetSensorWindow(m_window_w.load(std::memory_order_relaxed),
                                           m_window_h.load(std::memory_order_relaxed), m_window_x, m_window_y);
    if (FAILED(table)) return table;
    return FAILED(window) ? window : S_OK;
  }
  HRESULT hr = s.low_noise == LowNoiseSwitch::kTableCodeSpeed ? table : S_OK;
  const HRESULT code = WriteRegister(this, m_map.code, PlbIsLowNoise() ? s.code_low_noise : s.code_normal);
  if (SUCCEEDED(hr)) hr = code;
  const HRESULT speed = SetSpeed(m_speed, true);
  if (SUCCEEDED(hr) && FAILED(speed)) hr = speed;
  return SUCCEEDED(hr) ? S_OK : hr;
}

// Every step runs; the first failure is answered, so a caller is never told a start-up
// took that did not.
HRESULT CTecThreeReadout::RestartForLowNoise() {
  HRESULT first = S_OK;
  const auto keep = [&first](HRESULT hr) {
    if (SUCCEEDED(first) && FAILED(hr)) first = hr;
  };
  keep(WriteRegister(this, m_map.trigger, 0));
  keep(WriteSensorReg8(this, 0x0000, 0x01));  // sensor standby
  keep(DdrFlush());
  win::SleepMs(100);
  keep(WriteRegister(this, Sensor().low_noise_reg, PlbIsLowNoise() ? 1 : 0));
  win::SleepMs(100);
  keep(InitSensor());
  keep(SetConversionGain(PlbGetCG()));
  keep(CallExpoProcGain());
  return SUCCEEDED(first) ? S_OK : first;
}

HRESULT CTecThreeReadout::SetHighFullwell(int32_t on) {
  if (!Sensor().high_fullwell) return CooledModel::SetHighFullwell(on);
  return WriteSensorReg8(this, 0x067F, m_high_fullwell != 0 ? 0x22 : 0x00);
}

HRESULT CTecThreeReadout::SetConversionGain(int32_t mode) { return Sensor().conversion_gain(*this, mode); }

HRESULT CTecThreeReadout::SetBlackLevel(int32_t level) {
  return SendList(Sensor().black_level(uint16_t(level), PlbIsHighDepth()));
}

// ---- Trigger --------------------------------------------------------------------------------

HRESULT CTecThreeReadout::DdrFlush() {
  NoStepHooks hooks;
  return RunSteps(*this, hooks, *Board().flush);
}

HRESULT CTecThreeReadout::SoftwareTrigger(uint16_t count) { return Sensor().trigger(*this, count); }

void CTecThreeReadout::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(Trigger() ? 0 : 0xFFFF);
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, kModeSettleThreeReadout);
}

HRESULT CTecThreeReadout::SetRealtime(uint8_t mode) {
  m_realtime_byte = mode;
  if (!Rev4()) return CUsb::SetRealtime(mode);
  return SetRealtimeFrameSize(Port(), mode, m_ring_depth);
}

// ---- Cooling and lights -----------------------------------------------------------------------

BoardControls CTecThreeReadout::Controls() const {
  BoardControls c = Board().controls;
  if (c.first == nullptr) c.second.heater_level4 = m_row.heater_level4;
  return c;
}

HRESULT CTecThreeReadout::SetTecEnable(int32_t on) {
  if (!Board().paced_cooler) return CooledModel::SetTecEnable(on);
  return group3::SetTecPaused(Port(), m_cooler_on, on != 0, group3::kTecPauses10);
}

HRESULT CTecThreeReadout::SetFanSpeed(int32_t speed) {
  if (!Board().paced_cooler) return CooledModel::SetFanSpeed(speed);
  return group3::SetFanPaused(Port(), m_cooler_on, speed, group3::kTecPauses10);
}

int32_t CTecThreeReadout::GetTecVoltage() {
  if (!Board().paced_cooler) return CooledModel::GetTecVoltage();
  return ostrel::ReadCoolerValue(Port(), m_cooler_on, cooler_reg::kCoolerValue);
}

HRESULT CTecThreeReadout::SetTaillight(int32_t on) {
  if (Rev4() && m_version < Board().taillight_from) return E_NOTIMPL;
  return CooledModel::SetTaillight(on);
}

}  // namespace ostrel::models::cooled_a
