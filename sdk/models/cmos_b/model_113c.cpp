#include "models/cmos_b/model_113c.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/sensor/isp_registers.h"
#include "base/usb/register_port_usb.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "models/common/onboard_isp.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr Row113C kRow113C{.label = "CModel113C", .kind = Kind113C::k113C, .preset_line = 930,
                           .new_from = 0x0500, .old_from = 0x1000};
constexpr Row113C kRow3016{.label = "CModel3016", .kind = Kind113C::k3016, .preset_line = 7440,
                           .new_from = 0x0500, .old_from = 0x1000};

constexpr uint16_t kChipId113C = 0x1200;
constexpr uint16_t kFrameOutput113C = 0x0A00;
constexpr uint16_t kSampleDepth113C = 0x0200;

// 113C: the identity after 100 ms pauses, then the feature byte and the version word.
constexpr OpenTailStep kTail113C[] = {{.op = OpenTailOp::kRevisionByte}, {.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenForm kOpen113C{.source = ChipSource::kRegister, .chip_reg = 0xFFFF, .tail = kTail113C};
// 3016: the identity at once, then every 30 ms; the version word only.
constexpr OpenTailStep kTail3016[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenForm kOpen3016{.source = ChipSource::kRegister, .chip_reg = 0xFFFF, .first_wait_ms = 0,
                             .interval_ms = 30, .tail = kTail3016};

// 113C: the request's trailer length becomes 52 and 52 bytes follow the pixels. 3016:
// the request's trailer length as it stands, then 52 bytes on the new FPGA, 4 on the old.
// In every format the pixels count as the format's bytes (deep samples two bytes each).
constexpr VersionedTrailer kTrailer113C[] = {{0, {.length = 52, .decodes = false}}};
constexpr TrailerForm kPlus4_3016{.length = 4, .decodes = false, .stored = false, .preset = true};
constexpr TrailerForm kPlus52_3016{.length = 52, .decodes = false, .stored = false, .preset = true};
constexpr VersionedTrailer kTrailer3016[] = {{0, kPlus4_3016}, {0x0500, kPlus52_3016}, {0x1000, kPlus4_3016}};

constexpr UsbConstants kUsb113C = UsbConstantsOf(SensorBase::kSonyCmos);

// Line length by model, link (USB 2, USB 3), level and index; 113C's USB 3 index 0 with
// deep samples in its own column.
constexpr uint32_t kLine113C[2][3][3] = {
    {{16000, 6720, 5200}, {11000, 4680, 3600}, {8000, 3360, 2600}},
    {{2880, 2160, 2880}, {1440, 1080, 2100}, {930, 720, 1680}},
};
constexpr uint32_t kDeepLine113C[3] = {4080, 2040, 1350};
constexpr uint32_t kLine3016[2][3][3] = {
    {{24860, 5900, 4400}, {12430, 3950, 3600}, {7440, 2970, 2930}},
    {{7440, 2376, 2936}, {3720, 1900, 2200}, {2480, 1548, 1638}},
};
constexpr uint32_t kFastLine113C = 7440;

// Index sizes and the FPGA window's offsets.
constexpr std::array<uint16_t, 3> kWidth113C = {4632, 2320, 1536};
constexpr std::array<uint16_t, 3> kHeight113C = {3488, 1740, 1160};
constexpr std::array<uint16_t, 3> kLeft113C = {16, 8, 6};
constexpr std::array<uint16_t, 3> kTop113C = {86, 50, 36};

constexpr uint16_t kSleep113C = 0xFFFF;
constexpr std::array<uint16_t, 20> CameraStart3016(bool deep) {
  return {0x1200, 1, kSleep113C, 20, 0x2000, 0, 0x1200, 2, kSleep113C, 20, kSampleDepth113C, uint16_t(deep ? 1 : 0),
          kFrameOutput113C, 1, kSleep113C, 20, kFrameOutput113C, 0, kSleep113C, 20};
}
constexpr std::array<uint16_t, 20> kCameraStart3016[2] = {CameraStart3016(false), CameraStart3016(true)};

}  // namespace

const Row113C& RowCModel113C() { return kRow113C; }
const Row113C& RowCModel3016() { return kRow3016; }

bool NewFpga113C(const Row113C& row, uint16_t version) { return version >= row.new_from && version < row.old_from; }

uint32_t SpeedLine113C(Kind113C kind, bool usb3, uint16_t level, uint8_t index, bool deep) {
  uint32_t line = kFastLine113C;
  if (level <= 2) {
    const uint8_t i = std::min<uint8_t>(index, 2);
    if (kind == Kind113C::k3016) {
      line = kLine3016[usb3 ? 1 : 0][level][i];
    } else {
      line = usb3 && deep && i == 0 ? kDeepLine113C[level] : kLine113C[usb3 ? 1 : 0][level][i];
    }
  }
  return deep && !usb3 ? line * 2 : line;
}

uint32_t Lines113C(Kind113C kind, bool new_fpga, uint32_t time_us, uint32_t line) {
  if (kind == Kind113C::k113C) return IntegerLines113C(time_us, line);
  const double k = new_fpga ? 54.0 : 53.539;
  const double raw = std::trunc(double(time_us) * k / double(line) + 0.5);
  return (raw >= 4294967296.0 || !(raw >= 0)) ? 0 : uint32_t(raw);
}

uint32_t FrameLimit113C(Kind113C kind) { return kind == Kind113C::k3016 ? 0x1FFFFu : 0xFFFFFFFFu; }

HwList ReadoutMode113C(uint8_t index) {
  HwList rows;
  if (index <= 2) rows.Fpga(0x2000, index).Fpga(0x1200, index + 2u);
  return rows;
}

HwList Window113C(Kind113C kind, bool new_fpga, uint8_t index) {
  HwList rows;
  if (index > 2 || (kind == Kind113C::k3016 && !new_fpga)) return rows;
  // 113C's old FPGA cuts index 0 in units of 8 pixels.
  const bool eights = kind == Kind113C::k113C && !new_fpga && index == 0;
  rows.Fpga(0xA200, kWidth113C[index] / (eights ? 8 : 4)).Fpga(0xA400, kHeight113C[index]);
  return rows.Fpga(0xA600, eights ? 8 : kLeft113C[index]).Fpga(0xA800, kTop113C[index]);
}

std::span<const uint16_t> CameraStartList3016(bool deep) { return kCameraStart3016[deep ? 1 : 0]; }

CModel113C::CModel113C(const Row113C& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CSonyCmos(&m_resolution_link, kUsb113C.endpoint, model, config, path, kUsb113C.transfer_blocks,
                kUsb113C.framing),
      PlUsb<CModel113C>(model, config),
      m_row(row),
      m_line(row.preset_line) {
  PlBase::m_sensor = this;
}

CModel113C::~CModel113C() = default;

bool CModel113C::usb3() const { return PlBase::m_model != nullptr && (PlBase::m_model->info.flag & 0x40) != 0; }

HRESULT CModel113C::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, m_row.kind == Kind113C::k3016 ? kOpen3016 : kOpen113C, kChipId113C, out);
  if (SUCCEEDED(hr)) m_version = out.version;
  return hr;
}

FrameReadPlan CModel113C::FrameRead() {
  FrameReadPlan plan = m_row.kind == Kind113C::k3016 ? TrailerPlan(kTrailer3016, m_version) : TrailerPlan(kTrailer113C, 0);
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  plan.still_reads = 2;
  return plan;
}

HRESULT CModel113C::ReadFpgaVersion(uint16_t* version) {
  *version = m_version;
  return S_OK;
}

HRESULT CModel113C::WriteRows(std::span<const HwTriple> rows, bool stop_at_failure) {
  return WritePairRows113C(*this, rows, stop_at_failure);
}

HRESULT CModel113C::WriteSensorTables() {
  const auto write = [this](std::span<const HwTriple> rows, bool stop) { return WriteRows(rows, stop); };
  return WriteSensorTables113C(write, uint8_t(m_resolution_link), true);
}

// The readout mode, then the window (113C always, 3016 on the new FPGA) with the forced
// speed after it.
void CModel113C::SelectReadoutMode() {
  const uint8_t index = uint8_t(m_resolution_link);
  (void)WriteList(ReadoutMode113C(index));
  if (m_row.kind == Kind113C::k113C || new_fpga()) {
    win::SleepMs(10);
    (void)WriteList(Window113C(m_row.kind, new_fpga(), index));
    (void)PlBase::SetSpeed(m_speed, true);
  }
  win::SleepMs(10);
}

HRESULT CModel113C::StartStream() {
  if (m_row.kind == Kind113C::k113C) {
    (void)WriteRegister(this, kFrameOutput113C, 0);
    win::SleepMs(10);
  }
  return WriteRegister(this, kFrameOutput113C, m_row.kind == Kind113C::k113C || new_fpga() ? 0xFFFF : 1);
}

// ---- Exposure, gain, speed, depth --------------------------------------------------------

HRESULT CModel113C::WriteExposure(uint32_t time) {
  const uint32_t lines = Lines113C(m_row.kind, new_fpga(), time, line_length());
  return WriteList(ExposureList113C(ExposureOf113C(uint8_t(m_resolution_link), lines, FrameLimit113C(m_row.kind))));
}

HRESULT CModel113C::SetExpoTimeInternal(uint32_t time) { return WriteExposure(time); }

HRESULT CModel113C::SetExpoGainInternal(uint16_t gain) { return WriteList(GainList113C(gain)); }

HRESULT CModel113C::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t line = SpeedLine113C(m_row.kind, usb3(), level, uint8_t(m_resolution_link), PlbIsHighDepth());
  m_line.store(line, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(line));
}

void CModel113C::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, kSampleDepth113C, deep ? 1 : 0);
  (void)PlBase::SetSpeed(m_speed, true);
}

// ---- Start, stop, still ------------------------------------------------------------------

// 3016 on the old FPGA: the sensor's start list (both tables around index 0's mode) and
// the camera's start list before the tables of the index.
HRESULT CModel113C::StartOld3016() {
  HRESULT hr = WriteRows(FirstTable113C(), true);
  if (SUCCEEDED(hr)) hr = WriteRows(ModeRows113C(0), true);
  if (SUCCEEDED(hr)) hr = WriteRows(SecondTable113C(), true);
  if (FAILED(hr)) return hr;
  const std::span<const uint16_t> camera = CameraStartList3016(PlbIsHighDepth());
  hr = WriteRegisterList(this, camera.data(), uint32_t(camera.size()));
  if (FAILED(hr)) return hr;
  hr = WriteSensorTables();
  if (FAILED(hr)) return hr;
  (void)WriteSensorRegPair(this, 0x003B, 0);
  SelectReadoutMode();
  (void)PlBase::SetSpeed(m_speed, true);
  return WriteRegister(this, kFrameOutput113C, 1);
}

HRESULT CModel113C::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  if (m_row.kind == Kind113C::k3016 && !new_fpga()) return StartOld3016();
  win::SleepMs(100);
  HRESULT hr = WriteSensorTables();
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0x1200, 1);
  win::SleepMs(20);
  (void)WriteRegister(this, kSampleDepth113C, PlbIsHighDepth() ? 1 : 0);
  (void)WriteSensorRegPair(this, 0x003B, 0);
  SelectReadoutMode();
  hr = StartStream();
  if (m_row.kind == Kind113C::k3016 || FAILED(hr)) return hr;
  // The camera-side image processor, Bayer and demosaic codes 1.
  UsbRegisterPort port(*this);
  return IspInit(port, onboard_isp::IspEnableDecision(Cam::m_config), 1, 1);
}

HRESULT CModel113C::StopCamera() {
  (void)WriteRegister(this, kFrameOutput113C, 0);
  if (m_row.kind == Kind113C::k113C) {
    win::SleepMs(10);
    (void)WriteRegister(this, kFrameOutput113C, 0);
  }
  (void)WriteSensorRegPair(this, 0x0000, 0);
  return S_OK;
}

// The new index's tables and mode; a still runs at the model's own line length of the
// level with the exposure carried over by the binning factors, its end applies the
// pipeline's speed and exposure again. Nothing to answer.
HRESULT CModel113C::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  const uint32_t carried = StillExposure113C(PlBase::PlbGetExpoTime(), uint8_t(m_resolution_link), resolution);
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, kFrameOutput113C, 0);
  if (m_row.kind == Kind113C::k113C) {
    win::SleepMs(10);
    (void)WriteRegister(this, kFrameOutput113C, 0);
  }
  (void)WriteSensorTables();
  SelectReadoutMode();
  if (still != 0) {
    (void)SetSpeedInternal(m_speed, false);
    win::SleepMs(5);
    (void)WriteExposure(carried);
  } else {
    (void)PlBase::SetSpeed(m_speed, true);
  }
  (void)StartStream();
  win::SleepMs(100);
  return S_OK;
}

}  // namespace ostrel::models::cmos_b
