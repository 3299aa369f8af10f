#include "models/cmos_b/model_1189.h"

#include <algorithm>

#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr Row1189 kRow1189{.label = "CModel1189"};

// The FPGA identity at 0xFFFF, polled after 100 ms pauses for 2 s.
constexpr OpenForm kOpen1189{.legacy_init = false,
                             .source = ChipSource::kFpgaIdentity,
                             .chip_reg = 0xFFFF,
                             .result = OpenResult::kZero};

constexpr UsbConstants kUsb1189 = UsbConstantsOf(SensorBase::kCmos);

constexpr uint16_t kFrameOutput1189 = 0x0A00;
constexpr uint16_t kLineLength1189 = 0x8000;

constexpr HwTriple Camera1189(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
constexpr std::array<std::array<HwTriple, 6>, 3> kModeTable1189 = {{
    {Camera1189(0xA200, 579), Camera1189(0xA400, 3488), Camera1189(0xA600, 8), Camera1189(0xA800, 87),
     Camera1189(0x2000, 0), Camera1189(0x1200, 2)},
    {Camera1189(0xA200, 580), Camera1189(0xA400, 1740), Camera1189(0xA600, 8), Camera1189(0xA800, 51),
     Camera1189(0x2000, 1), Camera1189(0x1200, 3)},
    {Camera1189(0xA200, 384), Camera1189(0xA400, 1160), Camera1189(0xA600, 8), Camera1189(0xA800, 37),
     Camera1189(0x2000, 2), Camera1189(0x1200, 4)},
}};

constexpr uint32_t kLine1189[3][3] = {{14832, 5920, 4800}, {9360, 3848, 3120}, {7416, 3072, 2520}};
constexpr uint32_t kFastLine1189 = 7416;

// The start table's known rows: its head and its last register rows. Between them
// placeholder rows at the remaining addresses of the stated ranges (0x0034-0x006F, then
// 0x0100-0x01B8 of which the first 74 write 0 and the others 1), which no other write
// of this driver touches: their values are the sensor maker's and come with its register
// documentation; the simulator takes any value.
constexpr std::array<HwTriple, 14> kStartHead1189 = {
    HwTriple{kTargetSensor34, 0x0021, 0x1012}, {kTargetSensor34, 0x0022, 0x2555}, {kTargetSensor34, 0x0023, 0x0222},
    {kTargetSensor34, 0x0025, 0x1375},         {kTargetSensor34, 0x0028, 0x8382}, {kTargetSensor34, 0x0029, 0x0000},
    {kTargetSensor34, 0x002A, 0x0000},         {kTargetSensor34, 0x002C, 0x0014}, {kTargetSensor34, 0x002D, 0x0007},
    {kTargetSensor34, 0x002E, 0x0000},         {kTargetSensor34, 0x0030, 0x4700}, {kTargetSensor34, 0x0031, 0x0055},
    {kTargetSensor34, 0x0032, 0x8386},         {kTargetSensor34, 0x0033, 0x6662}};
constexpr std::array<HwTriple, 9> kStartTail1189 = {
    HwTriple{kTargetSensor34, 0x0301, 0}, {kTargetSensor34, 0x0302, 0}, {kTargetSensor34, 0x0303, 0},
    {kTargetSensor34, 0x0304, 0},         {kTargetSensor34, 0x0306, 0}, {kTargetSensor34, 0x0307, 0x000A},
    {kTargetSensor34, 0x0308, 0},         {kTargetSensor34, 0x0309, 0}, {kTargetSensor34, 0x030A, 0}};
constexpr size_t kLowRows1189 = 74, kPageRows1189 = 185, kPageZeros1189 = 74;

constexpr std::array<HwTriple, 269> kStartTable1189 = [] {
  std::array<HwTriple, 269> t{};
  size_t i = 0;
  for (const HwTriple& h : kStartHead1189) t[i++] = h;
  for (uint16_t reg = 0x0034; i < kLowRows1189; ++reg) t[i++] = {kTargetSensor34, reg, 0};
  for (size_t k = 0; k < kPageRows1189; ++k) {
    t[i++] = {kTargetSensor34, uint16_t(0x0100 + k), uint16_t(k < kPageZeros1189 ? 0 : 1)};
  }
  for (const HwTriple& h : kStartTail1189) t[i++] = h;
  t[i] = {kTargetWait, kTargetWait, 5};
  return t;
}();

}  // namespace

std::span<const HwTriple> StartTable1189() { return kStartTable1189; }

uint32_t SpeedLine1189(uint16_t level, uint8_t index) {
  return level <= 2 ? kLine1189[level][std::min<uint8_t>(index, 2)] : kFastLine1189;
}

std::span<const HwTriple> ModeTable1189(uint8_t index) {
  if (index > 2) return {};
  return kModeTable1189[index];
}

const Row1189& RowCModel1189() { return kRow1189; }

CModel1189::CModel1189(const Row1189& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kUsb1189.endpoint, model, config, path, kUsb1189.transfer_blocks, kUsb1189.framing),
      PlUsb<CModel1189>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

CModel1189::~CModel1189() = default;

HRESULT CModel1189::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, kOpen1189, kFpgaIdentity1189, out);
}

// Exactly width x height bytes a read; a still reads twice and answers the second.
FrameReadPlan CModel1189::FrameRead() {
  FrameReadPlan plan = TrailerPlan({}, 0);
  plan.plain = true;
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  plan.still_reads = 2;
  return plan;
}

HRESULT CModel1189::ReadFpgaVersion(uint16_t* version) { return bReadFPGA(this, 0xFEFF, version); }

HRESULT CModel1189::WriteRows(std::span<const HwTriple> rows, bool stop_at_failure) {
  return WritePairRows113C(*this, rows, stop_at_failure);
}

// The first table's and the mode registers' results are not the tables' answer.
HRESULT CModel1189::WriteSensorTables() {
  const auto write = [this](std::span<const HwTriple> rows, bool stop) { return WriteRows(rows, stop); };
  return WriteSensorTables113C(write, uint8_t(m_resolution_link), false);
}

void CModel1189::SelectReadoutMode() {
  (void)WriteRows(ModeTable1189(uint8_t(m_resolution_link)), true);
  win::SleepMs(20);
}

HRESULT CModel1189::WriteLine(uint32_t line) {
  m_line.store(line, std::memory_order_relaxed);
  return WriteRegister(this, kLineLength1189, uint16_t(line));
}

// ---- Exposure, gain, speed -----------------------------------------------------------------

HRESULT CModel1189::SetExpoTimeInternal(uint32_t time) {
  const Exposure113C e =
      ExposureOf113C(uint8_t(m_resolution_link), IntegerLines113C(time, line_length()), 0xFFFFFFFFu);
  const HwList rows = ExposureList113C(e);
  return WriteRows(rows.triples(), false);
}

HRESULT CModel1189::SetExpoGainInternal(uint16_t gain) { return WriteRows(GainList113C(gain).triples(), false); }

HRESULT CModel1189::SetSpeedInternal(uint16_t level, bool /*force*/) {
  return WriteLine(SpeedLine1189(level, uint8_t(m_resolution_link)));
}

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CModel1189::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  win::SleepMs(100);
  HRESULT hr = WriteSensorTables();
  if (FAILED(hr)) return hr;
  hr = WriteRows(StartTable1189(), true);
  if (FAILED(hr)) return hr;
  win::SleepMs(20);
  (void)WriteSensorRegPair(this, 0x003B, 0);
  SelectReadoutMode();
  (void)PlBase::SetSpeed(m_speed, true);
  return WriteRegister(this, kFrameOutput1189, 1);
}

HRESULT CModel1189::StopCamera() {
  (void)WriteRegister(this, kFrameOutput1189, 0);
  (void)WriteSensorRegPair(this, 0x0000, 0);
  return S_OK;
}

// A still runs at its index's level-0 line length with the exposure carried over by the
// binning factors; its end restores the level (and the pipeline's exposure). Nothing to
// answer.
HRESULT CModel1189::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  const uint8_t previous = uint8_t(m_resolution_link);
  const uint32_t carried = StillExposure113C(PlBase::PlbGetExpoTime(), previous, resolution);
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, kFrameOutput1189, 0);
  (void)WriteSensorTables();
  SelectReadoutMode();
  if (still != 0) {
    (void)WriteLine(SpeedLine1189(0, resolution));
    win::SleepMs(5);
    (void)SetExpoTimeInternal(carried);
  } else {
    (void)PlBase::SetSpeed(m_speed, true);
  }
  (void)WriteRegister(this, kFrameOutput1189, 1);
  win::SleepMs(100);
  return S_OK;
}

}  // namespace ostrel::models::cmos_b
