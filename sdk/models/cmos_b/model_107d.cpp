/*
 * Turns open, start, stop and settings into register lists and sends them through WriteRows. The
 * readout mode, frame length and line length all follow the resolution index, which
 * m_resolution_link holds for the settings. SetSpeedInternal stores the line length in m_line and
 * the exposure is computed from it, so after a change of index the speed has to be set before the
 * exposure is right.
 */
#include "models/cmos_b/model_107d.h"

#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr Row107D kRow107D{.label = "CModel107D", .answers_version = false};
constexpr Row107D kRow107C{.label = "CModel107C", .answers_version = true};

// The identity read at once, then every 30 ms, for 2 s.
constexpr OpenForm kOpen107D{.source = ChipSource::kRegister, .chip_reg = kChipReg107D, .first_wait_ms = 0,
                             .interval_ms = 30};

// Four bytes after the pixels, not decoded.
constexpr VersionedTrailer kTrailer107D[] = {{0, {.length = 4, .decodes = false}}};

constexpr UsbConstants kUsb107D = UsbConstantsOf(SensorBase::kSonyCmos);

}  // namespace

const Row107D& RowCModel107D() { return kRow107D; }
const Row107D& RowCModel107C() { return kRow107C; }

// The base gets only the address of m_resolution_link; the member is initialised after the bases,
// so their constructors must not read it.
CModel107D::CModel107D(const Row107D& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CSonyCmos(&m_resolution_link, kUsb107D.endpoint, model, config, path, kUsb107D.transfer_blocks,
                kUsb107D.framing),
      PlUsb<CModel107D>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

CModel107D::~CModel107D() = default;

// Without a record the answer is false, which selects the USB 2 line lengths.
bool CModel107D::usb3() const { return PlBase::m_model != nullptr && (PlBase::m_model->info.flag & 0x40) != 0; }

HRESULT CModel107D::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, kOpen107D, kChipId107D, out);
}

FrameReadPlan CModel107D::FrameRead() {
  FrameReadPlan plan = TrailerPlan(kTrailer107D, 0);
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  plan.still_reads = 2;
  return plan;
}

HRESULT CModel107D::ReadFpgaVersion(uint16_t* version) {
  if (!m_row.answers_version) return CSonyCmos::ReadFpgaVersion(version);
  return ReadRegister(this, kVersionReg107D, version);
}

// The last write's result.
HRESULT CModel107D::WriteRows(const HwList& rows) { return WritePairRows113C(*this, rows.triples(), false); }

// ---- Exposure, gain, speed, depth --------------------------------------------------------

HRESULT CModel107D::SetExpoTimeInternal(uint32_t time) {
  // At index 0 with a line of 2600, 10 ms gives 229 lines and the shutter value 3710 - 229 = 3481.
  return WriteRows(ExposureList107D(ExposureOf107D(uint8_t(m_resolution_link), time, line_length())));
}

HRESULT CModel107D::SetExpoGainInternal(uint16_t gain) { return WriteRows(GainList107D(gain)); }

HRESULT CModel107D::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t line = SpeedLine107D(usb3(), level, uint8_t(m_resolution_link), PlbIsHighDepth());
  // Stored before the write and kept even if that fails. The cast loses nothing: the longest line
  // is 25950 * 2 = 51900.
  m_line.store(line, std::memory_order_relaxed);
  return WriteRegister(this, kLineLength107D, uint16_t(line));
}

// The speed is forced because the level is unchanged while the USB 2 line length doubles. That
// length asks PlbIsHighDepth(), not deep, so the two must agree by now.
void CModel107D::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, kSampleDepth107D, deep ? 1 : 0);
  (void)PlBase::SetSpeed(m_speed, true);
}

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CModel107D::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // Copied from m_resolution after InitPipeLineStep1; the mode, line length and exposure below
  // read it.
  m_resolution_link = m_resolution;
  // Only the first wake write and the frame output end the start on failure.
  const HRESULT hr = WriteSensorRegPair(this, kWake107D, 0x3C40);
  if (FAILED(hr)) return hr;
  HwList rows;
  rows.Wait(100).Sensor(kWake107D, 0x3C43).Append(ReadoutModeList107D(uint8_t(m_resolution_link)).triples());
  rows.Sensor(0x0054, 0x0100).Fpga(kSampleDepth107D, PlbIsHighDepth() ? 1 : 0).Wait(20);
  (void)WriteRows(rows);
  (void)PlBase::SetSpeed(m_speed, true);
  HwList tail;
  (void)WriteRows(tail.Sensor(0x002D, 0x1041).Wait(20));
  // Comes last, so frames leave only after mode, depth and line length have been sent.
  return WriteRegister(this, kFrameOutput107D, 0xFFFF);
}

// Answers S_OK even when both writes fail.
HRESULT CModel107D::StopCamera() {
  (void)WriteRegister(this, kFrameOutput107D, 0);
  (void)WriteSensorRegPair(this, 0x0000, 0);
  return S_OK;
}

// The new index's mode and line length while the output is held; the exposure follows
// the line length. Nothing to answer.
HRESULT CModel107D::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  // Both change before SetSpeed, or the new mode would run with the old index's line length.
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, kFrameOutput107D, 0);
  (void)WriteRows(ReadoutModeList107D(resolution));
  (void)PlBase::SetSpeed(m_speed, true);
  (void)WriteRegister(this, kFrameOutput107D, 0xFFFF);
  win::SleepMs(100);
  return S_OK;
}

}  // namespace ostrel::models::cmos_b
