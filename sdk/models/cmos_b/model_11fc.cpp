/*
 * Starts, stops and adjusts a sensor on the CCmos base, for two model rows that differ in their
 * preset line length and in how gain is sent. A start resets the sensor, writes two constant
 * register tables, sets the window and applies the speed, which has to come after the tables
 * because they write a line length too. The sequences at the end are free functions that take the
 * camera and its line lengths from the caller, so they hold no state of their own. Speed and
 * exposure meet in that line-length pair: speed sets it, exposure reads and updates it.
 */
#include "models/cmos_b/model_11fc.h"

#include <algorithm>
#include <array>

#include "models/cmos_b/model_1002.h"
#include "models/common/cmos_fpga_map.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr uint16_t kSleep11FC = 0xFFFF;

// The sensor table: 121 pairs. The head, the line length 1800, the gain and exposure rows
// and the tail (streaming on) are the sensor's own; the rows between are placeholders of
// 0 on registers 0x5000-0x5068 and 0x5785, which no other write of this driver touches.
constexpr size_t kSensorPairs11FC = 121;
// Flat register, value pairs. 0x320C and 0x320D hold the line length's high and low byte: 0x07 and
// 0x08 make 0x0708 = 1800.
constexpr uint16_t kSensorHead11FC[] = {0x0103, 0x01, 0x0100, 0x00, 0x3621, 0x28, 0x3622, 0x02, 0x3633, 0xB5,
                                        0x3634, 0xA4, 0x3635, 0xA0, 0x320C, 0x07, 0x320D, 0x08, 0x3E08, 0x00,
                                        0x3E09, 0x10, 0x3E01, 0x3E};
constexpr uint16_t kSensorTail11FC[] = {0x5785, 0x00, 0x3313, 0x05, 0x3639, 0x09, 0x0100, 0x01};

constexpr std::array<uint16_t, 2 * kSensorPairs11FC> kSensorTable11FC = [] {
  std::array<uint16_t, 2 * kSensorPairs11FC> t{};
  size_t at = 0;
  for (uint16_t w : kSensorHead11FC) t[at++] = w;
  // Pairs left for the placeholders: (242 - 24 - 8) / 2 = 105, so the registers run from 0x5000 to
  // 0x5068.
  const size_t fill = (t.size() - std::size(kSensorHead11FC) - std::size(kSensorTail11FC)) / 2;
  for (size_t i = 0; i < fill; ++i) {
    t[at++] = uint16_t(0x5000 + i);
    t[at++] = 0;
  }
  for (uint16_t w : kSensorTail11FC) t[at++] = w;
  // Reaching a throw during constant evaluation stops the build. A head or tail with an odd number
  // of words ends here, since the halved fill then leaves one word over.
  if (at != t.size()) throw "the sensor table has 121 pairs";
  return t;
}();

constexpr uint16_t kAnalogueTable11FC[] = {0x3039, 0x45, 0x303A, 0x60, kSleep11FC, 10,   0x3D01, 0x01,
                                           0x3D08, 0x03, 0x3640, 0x00, 0x3641,     0x00, 0x3E03, 0x03,
                                           0x3221, 0x00, 0x3900, 0xD5, 0x3902,     0x45, 0x3907, 0x00,
                                           0x3908, 0x00};

constexpr uint16_t kSoftReset11FC = 0x0103;

constexpr Row11FC kRow11FC{.label = "CModel11FC"};
constexpr Row11FC kRow1207{.label = "CModel1207", .preset_line = 1800, .gain_as_list = false};

// Device open only: no chip id, no FPGA.
constexpr OpenForm kOpen11FC{.legacy_init = false, .source = ChipSource::kNone};
constexpr UsbConstants kUsb11FC = UsbConstantsOf(SensorBase::kCmos);

}  // namespace

const Row11FC& RowCModel11FC() { return kRow11FC; }
const Row11FC& RowCModel1207() { return kRow1207; }
std::span<const uint16_t> SensorTable11FC() { return kSensorTable11FC; }
std::span<const uint16_t> AnalogueTable11FC() { return kAnalogueTable11FC; }

CModel11FC::CModel11FC(const Row11FC& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kUsb11FC.endpoint, model, config, path, kUsb11FC.transfer_blocks, kUsb11FC.framing),
      PlUsb<CModel11FC>(model, config),
      m_row(row),
      m_lines(row.preset_line) {
  PlBase::m_sensor = this;
}

CModel11FC::~CModel11FC() = default;

HRESULT CModel11FC::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, kOpen11FC, 0, out);
}

// One byte per pixel, no trailer.
FrameReadPlan CModel11FC::FrameRead() {
  return PixelBytesFramePlan(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max, Cam::m_model->framesize);
}

// ---- Start, stop ----------------------------------------------------------------------

HRESULT CModel11FC::StartCamera(uint8_t resolution) {
  (void)InitPipeLineStep1(resolution);
  // Copied before InitSensor, which picks the window by this index; the CCmos base was given its
  // address at construction.
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT CModel11FC::InitSensor() {
  SoftReset11FC(*this);
  const HRESULT hr = WriteSensorTables11FC(*this);
  // Only a failed table ends the start early; the window and speed results are dropped, and the
  // last write gives the answer.
  if (FAILED(hr)) return hr;
  // Indexes past 1 use entry 1, so index 2 gets the window of index 1.
  const ResolutionEntry& res = Cam::m_model->restab[std::min<int>(m_resolution_link, 1)];
  (void)cmos_a::WriteCmosRows(*this, WindowList11FC(res.width, res.height));
  // The line length of the speed level, and the exposure again over it.
  (void)PlBase::SetSpeed(m_speed, true);
  return CmosRegWrite(kStartEndReg11FC, 0);
}

HRESULT CModel11FC::StopCamera() {
  SoftReset11FC(*this);
  return S_OK;
}

// ---- Speed, exposure, gain ------------------------------------------------------------

HRESULT CModel11FC::SetSpeedInternal(uint16_t level, bool /*force*/) {
  return WriteSpeed11FC(*this, m_lines, Speeds11FC::k11FC, level);
}

HRESULT CModel11FC::SetExpoTimeInternal(uint32_t time) { return WriteExposure11FC(*this, m_lines, time); }

HRESULT CModel11FC::SetExpoGainInternal(uint16_t gain) { return WriteGain11FC(*this, gain, m_row.gain_as_list); }

// ---- Shared by the sensor's drivers ---------------------------------------------------

void SoftReset11FC(CCmos& cmos) {
  (void)cmos.CmosRegWrite(kSoftReset11FC, 1);
  // The pause keeps the table writes that follow in a start from reaching a sensor still in reset.
  win::SleepMs(10);
}

HRESULT WriteSensorTables11FC(CCmos& cmos) {
  // The count is in words, two per pair: 242 for 121 pairs.
  const HRESULT hr = cmos.CmosRegWriteList(kSensorTable11FC.data(), uint32_t(kSensorTable11FC.size()));
  if (FAILED(hr)) return hr;
  return cmos.CmosRegWriteList(kAnalogueTable11FC, uint32_t(std::size(kAnalogueTable11FC)));
}

HRESULT WriteSpeed11FC(CCmos& cmos, LineLengths11FC& lines, Speeds11FC table, uint16_t level) {
  const uint16_t line = LineLengthOf11FC(table, level);
  lines.base.store(line, std::memory_order_relaxed);
  // Both lengths take the new value, so the next exposure rewrites the line registers only if it
  // needs another length.
  lines.written.store(line, std::memory_order_relaxed);
  (void)cmos.CmosRegWrite(0x320C, line >> 8);
  return cmos.CmosRegWrite(0x320D, line & 0xFF);
}

HRESULT WriteExposure11FC(CCmos& cmos, LineLengths11FC& lines, uint32_t time_us) {
  // Computed from the speed level's length, not the last one written, so a length changed for one
  // exposure does not carry into the next. With base 1800 and written 3600, an exposure that needs
  // 1800 writes 1800 again.
  const Expo11FC e = ExpoOf11FC(time_us, lines.base.load(std::memory_order_relaxed));
  if (e.line != lines.written.load(std::memory_order_relaxed)) {
    (void)cmos_a::WriteCmosRows(cmos, LineLengthList11FC(e.line));
    lines.written.store(e.line, std::memory_order_relaxed);
  }
  return cmos_a::WriteCmosRows(cmos, ExpoList11FC(e));
}

HRESULT WriteGain11FC(CCmos& cmos, uint16_t percent, bool as_list) {
  const HwList rows = GainList11FC(percent);
  if (as_list) return cmos_a::WriteCmosRows(cmos, rows);
  const auto& t = rows.triples();
  (void)cmos.CmosRegWrite(t[0].reg, t[0].value);
  // Sends exactly the first two rows, in list order, and answers with the second write's result.
  return cmos.CmosRegWrite(t[1].reg, t[1].value);
}

}  // namespace ostrel::models::cmos_b
