/*
 * Runs the family-A cameras from constant rows and register tables: the rows hold what differs
 * between sensors, and one class turns them into register lists. StartCamera sets the resolution,
 * then InitSensor sends tables, window and release in a fixed order. Window changes go through
 * WriteWindow and ApplyWindow, which store the size and call SetSpeed; SetSpeedInternal then
 * derives ring depth and line period, and the exposure is computed from that period and the window
 * height. The stored values therefore have to be updated in that order. Several start-up and mode
 * writes drop their result.
 */
#include "models/common/sony_cmos_driver.h"

#include <cmath>

#include "base/log/trace_log.h"
#include "base/plbase/pixel_formats.h"
#include "base/usb/vendor_request.h"
#include "models/frame/gain_codes.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel {

namespace {

// An empty span has a meaning for the readers: an empty mode_deep entry makes ModeBlock fall back
// to mode, and A9's empty cg_normal makes SetConversionGain use the base class.
constexpr SonyTables kTablesA1 = {{}, kA1Common, {kA1Mode0, {}}, {}, kA1CgNormal, kA1CgHdr, false};
constexpr SonyTables kTablesA7 = {{}, kA7Common, {kA7Mode0, kA7Mode1}, {kA7Mode0Deep, {}}, kA7CgNormal, kA7CgHdr, true};
constexpr SonyTables kTablesA8 = {{}, kA8Common, {kA8Mode0, kA8Mode1}, {}, kA8CgNormal, kA8CgHdr, true};
constexpr SonyTables kTablesA9 = {{kA9First, kA9Second}, kA9Common, {kA9Mode0, kA9Mode1}, {}, {}, {}, false};

constexpr RoiGrid kGrid320 = {16, 4, 320, 32};

}  // namespace

const SonyCmosRow kRowA1 = {
    "A1", {0xFF00, {0x676C, 100, 0, 0}}, &kTrailer180, &kExposureA1, 0x3070, 7, true, 0x1, 500, 3536,
    {{{{1360, 2720}, {1360, 2720}, {27200, 27200}},
      {{904, 1808}, {904, 1808}, {18080, 18080}},
      {{450, 900}, {450, 900}, {9000, 9000}},
      {{500, 500}, {500, 500}, {500, 500}}}},
    false, kGrid320, kGrid320,
    {0x303C, 48, 1, 1, 48, {4, 0x22}, BinnedWindow::kNone, false, false, {}}, {4, 3}, 0, &kTablesA1, true, BlackLevelForm::kA1, false};

const SonyCmosRow kRowA7 = {
    "A7", {0xFF00, {0x662C, 100, 0, 0}}, &kTrailer180, &kExposureA7, 0x3070, 7, true, 0x1, 500, 1130,
    {{{{820, 1200}, {820, 1120}, {12000, 11200}},
      {{410, 600}, {410, 540}, {6000, 5600}},
      {{205, 300}, {205, 280}, {3000, 2800}},
      {{500, 500}, {500, 500}, {500, 500}}}},
    false, kGrid320, kGrid320,
    {0x303C, 16, 1, 1, 16, {0, 0x14}, BinnedWindow::kShiftedStart, false, false, {}}, {4, 4}, 0, &kTablesA7, true, BlackLevelForm::kA7, false};

const SonyCmosRow kRowA8 = {
    "A8", {0xFF00, {0x664C, 100, 0, 0}}, &kTrailer180, &kExposureA8, 0x3070, 7, true, 0x4001, 1000, 1560,
    {{{{820, 1640}, {750, 1500}, {16400, 15000}},
      {{700, 1400}, {600, 1200}, {14000, 12000}},
      {{520, 1040}, {375, 750}, {10400, 7500}},
      {{1000, 1000}, {1000, 1000}, {1000, 1000}}}},
    false, kGrid320, kGrid320,
    {0x303C, 16, 1, 1, 16, {3, 0x16}, BinnedWindow::kConstants, true, false, {2, 0x0A}}, {0, 3}, 0, &kTablesA8, true, BlackLevelForm::kA8, true};

// The USB2 periods are zero because usb2_times9 makes SetSpeedInternal take the USB3 columns times
// nine. The same flag selects the short ending in InitSensor and the extra exposure call in
// SetHighBitDepth.
const SonyCmosRow kRowA9 = {
    "A9", {0xFF00, {0x715C, 100, 0, 0}}, &kTrailer180, &kExposureA9, 0x3090, 1, false, 0x1, 1000, 2250,
    {{{{900, 1800}, {600, 600}, {0, 0}},
      {{450, 900}, {300, 300}, {0, 0}},
      {{235, 450}, {150, 150}, {0, 0}},
      {{2000, 2000}, {2000, 2000}, {0, 0}}}},
    true, {16, 4, 304, 372}, {16, 4, 0, 0, true},
    {0x3040, 24, 2, 2, 64, {4, 0x2A}, BinnedWindow::kFpgaOnly, false, false, {}}, {0, 0}, 50, &kTablesA9, false, BlackLevelForm::kA9, false};

HwList SonyBlackLevelList(BlackLevelForm form, uint32_t b, bool high_depth, bool hdr) {
  HwList list;
  if (form == BlackLevelForm::kA9) {
    // The value has nine bits here: level 100 at low depth becomes 400 = 0x190, sent as 0x90 and
    // 1. The HDR flag plays no part for A9.
    const uint32_t v = high_depth ? b : b << 2;
    return list.Sensor(0x30E2, v & 0xFF).Sensor(0x30E3, (v >> 8) & 1);
  }
  if (hdr && form == BlackLevelForm::kA8) return list.Sensor(0x30DC, 128).Sensor(0x30DD, 64);
  // High depth drops six bits (6400 gives 100), low depth multiplies by four (100 gives 400, sent
  // as 0x90 and 1). With HDR the next line replaces the result by a fixed level, so `b` no longer
  // matters.
  uint32_t level = high_depth ? b >> 6 : b * 4;
  if (hdr) level = form == BlackLevelForm::kA1 ? (high_depth ? 128 : 256) : 0;
  if (form == BlackLevelForm::kA1) list.Fpga(0x1F10, hdr ? (high_depth ? 512 : 4) : level);
  return list.Sensor(0x30DC, level & 0xFF).Sensor(0x30DD, high_depth ? level >> 8 : (level >> 8) & 3);
}

// Both gain codes come from one linear term and are truncated. For k = 1, x is 3400, so the sensor
// gets 34 and the FPGA 9 x 10^0.51 = 29.1, sent as 29.
HwList A8HdrKbList(uint16_t k, uint16_t b) {
  const double x = (double(k) - 1.0) * 0.5725714733911134 + 3400.0;
  HwList list;
  list.Sensor(0x304C, uint32_t(x / 100.0));
  return list.Fpga(0x1F0C, uint32_t(9.0 * std::pow(10.0, 0.00015 * x))).Fpga(0x1F0D, b);
}

constexpr UsbConstants kFamilyAUsb = UsbConstantsOf(SensorBase::kSonyCmos);

// The USB base receives the address of m_resolution_link before that member is initialised, so it
// may keep the pointer but must not read through it during construction. The row is held by
// reference and must outlive the driver.
SonyCmosDriver::SonyCmosDriver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config,
                               const std::string& path)
    : CSonyCmos(&m_resolution_link, kFamilyAUsb.endpoint, model, config, path, kFamilyAUsb.transfer_blocks,
                kFamilyAUsb.framing),
      PlUsb<SonyCmosDriver>(model, config),
      m_row(row),
      m_line_period(row.line_period),
      m_window_height(row.window_height) {
  PlBase::m_sensor = this;
}

SonyCmosDriver::~SonyCmosDriver() = default;

HRESULT SonyCmosDriver::OpenDevice() {
  uint16_t version = 0;
  // The version word is a local and is not kept; ReadFpgaVersion reads its register again at each
  // call.
  return OpenFamilyA(*this, m_row.open, version);
}

FrameReadPlan SonyCmosDriver::FrameRead() {
  FrameReadPlan plan;
  plan.trailer = m_row.trailer;
  plan.packed12 = Packed12::kUp16;  // packed samples come padded to 16 bytes before the trailer
  // The limit reflects the trigger mode and longest exposure at the time of this call.
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load() != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

uint32_t SonyCmosDriver::GetCaps() { return CUsb::GetCaps() | m_row.caps; }

HRESULT SonyCmosDriver::Send(const HwList& list) {
  return SendHwList(*this, list);
}

HRESULT SonyCmosDriver::SetExpoTimeInternal(uint32_t time) {
  // Uses the stored line period and window height, so the exposure must be applied again after
  // either changes, or when the HDR gain (2) is switched.
  const LineTiming timing = SonyExposure(*m_row.exposure, time, m_line_period, m_window_height, Binned(), PlbGetCG() == 2);
  return Send(SonyExposureList(*m_row.exposure, timing));
}

HRESULT SonyCmosDriver::SetExpoGainInternal(uint16_t gain) {
  // Only conversion gain 1 brings in the extra factor, so the same `gain` yields another code
  // after a switch and has to be sent again.
  const uint16_t code = GainCodeA(gain, m_row.gain_has_cg && PlbGetCG() == 1, false);
  return Send(SonyGainList(code, m_row.gain_low_reg, m_row.gain_high_mask));
}

HRESULT SonyCmosDriver::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  // Kept so that SetRealtime(0) can write the depth back later.
  m_ring_depth = RingOf(m_window_width, m_window_height, deep).depth;
  (void)Send(RingList(m_window_width, m_window_height, deep, m_realtime != 0));
  const LinePeriods& p = m_row.speeds[level < 3 ? level : 3];
  uint32_t period = 0;
  // A7 on USB2 at level 0, unbinned and deep, gets 12000 x 2 = 24000; A9 in the same case gets
  // 1800 x 9 = 16200.
  if (Usb3() || m_row.usb2_times9) {
    period = Binned() ? p.usb3_binned[deep ? 1 : 0] : p.usb3[deep ? 1 : 0];
    if (!Usb3()) period *= 9;
  } else {
    period = p.usb2[Binned() ? 1 : 0] * (deep ? 2 : 1);
  }
  m_line_period = period;
  // The register takes 16 bits. The largest period of the four rows here is A1's 27200 x 2 =
  // 54400; a new row must stay below 65536 after its multiplier.
  return WriteRegister(this, 0x0700, uint16_t(period));
}

// The argument is ignored: the depth comes from PlbIsHighDepth(), which must already give the new
// value.
void SonyCmosDriver::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  if (m_row.usb2_times9) (void)CallExpoProcTime();  // A9 re-applies the exposure first
  (void)SetSpeed(m_speed, true);
}

// Stops the output and resets the stream before pulsing 0xB200, and writes the count last so that
// frames start from a cleared state. The list lengths count array elements, not pairs. The first
// failure ends the sequence.
HRESULT SonyCmosDriver::SoftwareTrigger(uint16_t count) {
  const uint16_t pairs[] = {0x0100, 0, kSleepMarker, 1};
  HRESULT hr = WriteRegisterList(this, pairs, 4);
  if (SUCCEEDED(hr)) hr = Port().StreamReset();
  if (SUCCEEDED(hr)) {
    win::SleepMs(1);
    const uint16_t strobe[] = {0xB200, 1, kSleepMarker, 1, 0xB200, 0, kSleepMarker, 1, 0x0100, count};
    hr = WriteRegisterList(this, strobe, 10);
  }
  return hr;
}

HRESULT SonyCmosDriver::DdrFlush() {
  const uint16_t on[] = {0xB200, 1, kSleepMarker, 1};
  HRESULT hr = WriteRegisterList(this, on, 4);
  if (SUCCEEDED(hr)) hr = Port().StreamReset();
  if (SUCCEEDED(hr)) {
    win::SleepMs(30);
    const uint16_t off[] = {0xB200, 0, kSleepMarker, 1};
    hr = WriteRegisterList(this, off, 4);
  }
  return hr;
}

// Reads m_trigger_mode, so the new mode must be stored before the call. Mode 0 runs freely with
// count 0xFFFF; other modes stay at 0 until a later SoftwareTrigger. When the steps succeed, the
// explicit sleeps add up to 1 + 30 + 20 + 30 = 81 ms.
void SonyCmosDriver::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(m_trigger_mode.load() == 0 ? 0xFFFF : 0);
  (void)DdrFlush();
  win::SleepMs(20);
  (void)Port().StreamReset();
  win::SleepMs(30);
}

HRESULT SonyCmosDriver::SetRealtime(uint8_t mode) {
  // Stored because the next speed change builds its ring list from it.
  m_realtime = mode;
  return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_ring_depth);
}

HRESULT SonyCmosDriver::ReadFpgaVersion(uint16_t* version) { return ReadRegister(this, 0xFEFF, version); }

RoiRect SonyCmosDriver::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& res = Cam::m_model->restab[m_resolution];
  return AlignRegion(rect, Binned() ? m_row.binned_grid : m_row.grid, int32_t(res.width), int32_t(res.height));
}

RoiRect SonyCmosDriver::FullWhenEmpty(const RoiRect& rect) const {
  // Only four zeros select the full frame; other rectangles pass through unchanged.
  if (rect.left != 0 || rect.top != 0 || rect.right != 0 || rect.bottom != 0) return rect;
  const ResolutionEntry& res = Cam::m_model->restab[m_resolution];
  return {0, 0, int32_t(res.width), int32_t(res.height)};
}

void SonyCmosDriver::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = FullWhenEmpty(rect);
  // Right and bottom are exclusive: {16, 4, 336, 36} becomes 320 x 32 at (16, 4).
  WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), r.left, r.top);
}

void SonyCmosDriver::ApplyWindow(uint32_t width, uint32_t height, const HwList& list) {
  // The size must be stored before SetSpeed, because SetSpeedInternal computes the ring from these
  // members.
  m_window_width = width;
  m_window_height = height;
  (void)Send(list);
  (void)SetSpeed(m_speed, true);
}

void SonyCmosDriver::WriteWindow(uint32_t width, uint32_t height, int32_t x, int32_t y) {
  const WindowRule& w = m_row.window;
  HwList list;
  const bool binned = Binned();
  const bool sensor = !binned || w.binned != BinnedWindow::kFpgaOnly;
  if (sensor) {
    // `k` scales the additions too, `s` only position and size. A8 binned, 320 x 32 at (16, 4),
    // sends x 32, width (320 + 16) x 2 = 672, y 8 and height (32 + 16) x 2 = 96.
    const uint32_t k = binned && w.binned_sensor_doubled ? 2 : 1;  // the sensor values doubled
    const uint32_t s = binned && w.binned_sizes_doubled ? 2 : 1;   // the sizes doubled
    list.SensorSplit(w.x_reg, uint32_t(x) * k * s, 0x1F);
    list.SensorSplit(uint16_t(w.x_reg + 2), (width * s + w.width_add) * k, 0x1F);
    list.SensorSplit(0x3044, uint32_t(y) * w.y_mul * k * s, 0x1F);
    list.SensorSplit(0x3046, (height * w.height_mul * s + w.height_add) * k, 0x1F);
  }
  // The FPGA gets the unscaled output size, with the width in units of four pixels, so a width
  // that is not a multiple of four loses its remainder.
  list.Fpga(0x0800, width >> 2).Fpga(0x0900, height);
  std::array<uint32_t, 2> start = {w.start[0], w.start[1]};
  if (binned) {
    // For a binned window at (16, 4), A7 gets 4 and 14, and A9 gets 5 and 24.
    switch (w.binned) {
      case BinnedWindow::kConstants: start = {w.binned_start[0], w.binned_start[1]}; break;
      case BinnedWindow::kShiftedStart: start = {uint32_t(x) >> 2, uint32_t(y) + 10}; break;
      case BinnedWindow::kFpgaOnly: start = {(uint32_t(x) + 4) >> 2, uint32_t(y) + 20}; break;
      case BinnedWindow::kNone: break;
    }
  }
  list.Fpga(0x0A00, start[0]).Fpga(0x0B00, start[1]);
  ApplyWindow(width, height, list);
}

HRESULT SonyCmosDriver::SetBlackLevel(int32_t level) {
  return Send(SonyBlackLevelList(m_row.black_level, uint32_t(level), PlbIsHighDepth(), PlbGetCG() == 2));
}

HRESULT SonyCmosDriver::GetTemperature(int16_t* temperature) {
  if (!m_row.sensor_temperature) return CSonyCmos::GetTemperature(temperature);
  uint16_t raw = 0;
  const HRESULT hr = ReadRegister(this, 0x1F09, &raw);
  // On a failed read the caller's value is left untouched.
  if (FAILED(hr)) return hr;
  *temperature = A8TemperatureTenths(raw);
  return S_OK;
}

HRESULT SonyCmosDriver::SetHdrKb(uint16_t k, uint16_t b) {
  if (!m_row.sensor_temperature) return CSonyCmos::SetHdrKb(k, b);
  return Send(A8HdrKbList(k, b));
}

// Needs m_resolution to equal `resolution` already: ModeBlock uses the argument, while WriteWindow
// picks its binned form from the member. Only the depth write and the final write decide the
// returned result.
HRESULT SonyCmosDriver::InitSensor(uint8_t resolution) {
  if (m_row.start_wait_ms != 0) win::SleepMs(m_row.start_wait_ms);
  (void)WriteRegister(this, 0x0100, 0);
  (void)WriteSonyI2C(this, 0x3000, 1);
  HRESULT hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  if (FAILED(hr)) return hr;
  // Either value being non-zero sends both, since A8 needs 0 in the first register and 3 in the
  // second.
  if (m_row.sensor_mode[0] != 0 || m_row.sensor_mode[1] != 0) {
    (void)WriteSonyI2C(this, 0x3014, m_row.sensor_mode[0]);
    (void)WriteSonyI2C(this, 0x3015, m_row.sensor_mode[1]);
  }
  const SonyTables* tables = m_row.tables;
  HwList common;
  if (tables != nullptr) {
    // Sent as lists of their own, ahead of the common table; rows without them skip the loop body.
    for (const std::span<const HwTriple> before : tables->before) {
      if (!before.empty()) (void)Send(HwList().Append(before));
    }
    common.Append(tables->common);
  }
  if (!common.triples().empty()) (void)Send(common);
  (void)Send(ModeBlock(resolution));
  const ResolutionEntry& res = Cam::m_model->restab[resolution];
  WriteWindow(res.width, res.height, 0, 0);
  // Sent again after the window and speed writes, so the table's values win in any register they
  // share.
  if (m_row.common_twice && !common.triples().empty()) (void)Send(common);
  HwList end;
  if (m_row.usb2_times9) {
    end.Sensor(0x3000, 0);
  } else {
    end.Sensor(0x3000, 1).Sensor(0x3020, 0).Sensor(0x3021, 0);
    if (m_row.caps == 0x4001) end.Sensor(0x30DC, 0).Sensor(0x30DD, 0x40);
    end.Sensor(0x3000, 0).Fpga(0x0C00, 0);
  }
  // A8 ends with its normal conversion-gain block.
  if (m_row.sensor_temperature) end.Append(tables->cg_normal);
  (void)Send(end);
  win::SleepMs(10);
  // In a trigger mode the count stays at the 0 written at the start, so no free run begins.
  if (m_trigger_mode.load() == 0) (void)WriteRegister(this, 0x0100, 0xFFFF);
  return WriteRegister(this, 0xEE00, 1);
}

HwList SonyCmosDriver::ModeBlock(uint8_t resolution) const {
  HwList list;
  list.Fpga(0x0400, resolution);
  if (m_row.tables == nullptr) return list;
  // The full resolution number goes to the FPGA, but every non-zero one shares table entry 1.
  const size_t i = resolution != 0 ? 1 : 0;
  const std::span<const HwTriple> deep = m_row.tables->mode_deep[i];
  return list.Append(PlbIsHighDepth() && !deep.empty() ? deep : m_row.tables->mode[i]);
}

HwList SonyCmosDriver::CgBlock(int32_t mode) const {
  // Every mode other than 0 and 1 counts as HDR. The tables are read without a null test, which
  // SetConversionGain does beforehand.
  const bool hdr = mode != 0 && mode != 1;
  HwList list;
  list.Append(hdr ? m_row.tables->cg_hdr : m_row.tables->cg_normal);
  return hdr ? list.Fpga(0x0C00, 2) : list.Fpga(0x0C00, 0).Sensor(0x3030, uint32_t(mode));
}

// A1 sends the block, then re-applies the exposure and the black level (the HDR
// frame length and fixed levels follow the block); A7 and A8 re-apply the exposure
// first. The gain goes last: the high setting scales it.
HRESULT SonyCmosDriver::SetConversionGain(int32_t mode) {
  if (m_row.tables == nullptr || m_row.tables->cg_normal.empty()) return CSonyCmos::SetConversionGain(mode);
  HRESULT hr = S_OK;
  if (m_row.tables->cg_exposure_first) {
    if (FAILED(hr = CallExpoProcTime()) || FAILED(hr = Send(CgBlock(mode)))) return hr;
  } else {
    // The exposure and black-level bodies read PlbGetCG(), not `mode`, so the stored gain has to
    // match `mode` by now.
    if (FAILED(hr = Send(CgBlock(mode))) || FAILED(hr = CallExpoProcTime()) || FAILED(hr = PlbApplyBlackLevel())) {
      return hr;
    }
  }
  return CallExpoProcGain();
}

HRESULT SonyCmosDriver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // Copied after the pipeline step and before InitSensor, so the USB base sees the current
  // resolution through its pointer.
  m_resolution_link = m_resolution;
  return InitSensor(resolution);
}

// Writes the same two registers that InitSensor starts with, and reports success even if they
// fail.
HRESULT SonyCmosDriver::StopCamera() {
  (void)WriteRegister(this, 0x0100, 0);
  (void)WriteSonyI2C(this, 0x3000, 1);
  return S_OK;
}

}  // namespace ostrel
