/*
 * Drives a sensor whose timing, window and clock settings depend on two things learned at run
 * time: the FPGA version read at open and a mode bit read from the sensor at start. Free functions
 * do the arithmetic for line length, exposure factor and window ends, and the driver methods write
 * the results to the camera. OpenDevice must come first because new_fpga() answers from the
 * version it stores. A start polls the chip id, reads the mode bit, then writes clock, set-up
 * table, window and stream in that order. Line length ties the rest together: a speed change sets
 * it, and the exposure is counted in it.
 */
#include "models/cmos_b/model_3018.h"

#include <algorithm>

#include "base/usb/vendor_request.h"
#include "models/cmos_b/model_1142.h"
#include "models/cmos_b/model_c850.h"
#include "models/common/held_register_list.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr Row3018 kRow3018{.label = "CModel3018"};

constexpr uint16_t kHold3018 = 0x0104;
constexpr uint16_t kSensorId3018 = 0x0050;
constexpr uint32_t kBaseLine3018 = 9000;
constexpr uint32_t kUsb2Cap3018 = 30000;

// Line lengths by level and index: {new FPGA, older FPGA}.
constexpr uint32_t kLines3018[2][4][3] = {
    {{24000, 14500, 13400}, {20000, 12000, 12000}, {17000, 10000, 10000}, {12500, 8000, 8000}},
    {{18000, 9500, 7600}, {15000, 8000, 6600}, {12000, 6500, 5600}, {9000, 5000, 4600}}};
// The USB 2 stretch by index, in tenths.
constexpr uint32_t kUsb2Tenths3018[3] = {32, 26, 14};
// The older FPGA's read modes by index, {binning, skipping}.
constexpr uint16_t kOlderReadModes3018[3][2] = {{0x0041, 0x0041}, {0x28C3, 0x20C3}, {0x29C7, 0x21C7}};

// InitSensor sends this last, once the window is set; the closing marker pair asks for a 30 ms
// pause.
constexpr uint16_t kStream3018[] = {0x301A, 0x0010, 0x301E, 0x0000, 0x301A, 0x001E, kSleepMarker, 30};

// The sensor's chip id at start: every 50 ms until more than 3 s passed; the time-out
// line shows 0xFFFF when the last read failed.
constexpr OpenForm kSensorIdForm3018{.legacy_init = false,
                                     .source = ChipSource::kSensorRead,
                                     .chip_reg = 0x0000,
                                     .read_request = 0x0A,
                                     .first_wait_ms = 50,
                                     .interval_ms = 50,
                                     .limit_ms = 3000,
                                     .give_up = GiveUp::kMoreThan,
                                     .private_flag = false,
                                     .mismatch_line = false,
                                     .timeout_line = TimeoutLine::kShort,
                                     .tag = "InitSensor",
                                     .failed_read_id = 0xFFFF};

// 52 bytes after the picture from the new FPGA on, 4 before it and again from 0x1000.
constexpr VersionedTrailer kTrailers3018[] = {{0x0000, {.length = 4, .decodes = false}},
                                              {0x0501, {.length = 52, .decodes = false}},
                                              {0x1000, {.length = 4, .decodes = false}}};
constexpr uint8_t kEndpoint3018 = 1;
constexpr uint32_t kBlocks3018 = 4;

}  // namespace

const Row3018& RowCModel3018() { return kRow3018; }

// ---- Arithmetic -------------------------------------------------------------------------

double ExposureFactor3018(bool r, bool usb3, bool new_fpga) {
  // The factor doubles in the same cases in which LineLength3018 doubles the line, so the two must
  // change together. On the older FPGA over USB 2 neither doubles, whatever the mode bit says: the
  // factor stays 210.
  if (new_fpga) return r ? 267 : 534;
  return !r && usb3 ? 420 : 210;
}

// The table value is stretched for USB 2, capped on the new FPGA, then doubled when the mode bit
// is clear. Older FPGA, USB 3, level 0, index 0, bit clear: 18000 becomes 36000.
uint32_t LineLength3018(uint16_t level, uint8_t index, bool usb3, bool new_fpga, bool r) {
  // An unknown level or index gets the plain 9000, with no stretch, cap or doubling.
  if (level > 3 || index > 2) return kBaseLine3018;
  uint64_t l = kLines3018[new_fpga ? 0 : 1][level][index];
  if (!usb3) {
    l = l * kUsb2Tenths3018[index] / 10;
    // The cap has to come before the doubling. At level 0, index 0 the stretch gives 24000 x 32 /
    // 10 = 76800, cut to 30000 and doubled to 60000 at most, which still fits the 16-bit line
    // register.
    if (new_fpga) l = std::min<uint64_t>(l, kUsb2Cap3018);
  }
  if (!r && (new_fpga || usb3)) l *= 2;
  return uint32_t(l);
}

uint16_t ReadMode3018(uint8_t index, bool skip, bool new_fpga) {
  if (new_fpga) return ReadMode1142(index, skip);
  // An index above 2 takes the row of index 0, where binning and skipping share one mode.
  return kOlderReadModes3018[index < 3 ? index : 0][skip ? 1 : 0];
}

// Ends are inclusive and count from origin 0. At index 0 a 1000 x 800 window ends at 1003 and 807,
// which is the w + 4 by h + 8 that SetReadoutWindow writes as output size; at index 1 it ends at
// 2005 and 1613.
WindowEnd3018 NewWindowEnd3018(uint8_t index, uint32_t w, uint32_t h) {
  switch (index) {
    case 1: return {uint16_t(2 * w + 5), uint16_t(2 * h + 13)};
    case 2: return {uint16_t(4 * w + 9), uint16_t(4 * h + 25)};
    default: return {uint16_t(w + 3), uint16_t(h + 7)};
  }
}

std::array<uint16_t, 24> OlderWindowPairs3018(uint8_t index, uint32_t w, uint32_t h, uint16_t read_mode) {
  // The columns and rows the index reads, from 8; another index reads from 0.
  uint32_t start = 8, x_last = w + 7, y_last = h + 7;
  if (index == 1) {
    x_last = 2 * w + 5;
    y_last = 2 * h + 5;
  } else if (index == 2) {
    x_last = 4 * w + 1;
    y_last = 4 * h + 1;
  } else if (index > 2) {
    start = 0;
    x_last = w - 5;
    y_last = h - 3;
  }
  // The margins added here complete the inclusive ends. At index 0, 1000 x 800 gives columns 8 to
  // 1011 and rows 8 to 809, matching the 1004 x 802 output size. Above index 2 the offsets leave w
  // - 1 and h - 1.
  return {kHold3018, 0x0100, 0x0344, uint16_t(start), 0x0348, uint16_t(x_last + 4), 0x0346, uint16_t(start),
          0x034A, uint16_t(y_last + 2), 0x0400, 0, 0x0404, 0x0010, 0x034C, uint16_t(w + 4), 0x034E, uint16_t(h + 2),
          0x3040, read_mode, 0x0340, uint16_t(h + 500), kHold3018, 0};
}

// ---- Driver -------------------------------------------------------------------------------

CModel3018::CModel3018(const Row3018& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kEndpoint3018, model, config, path, kBlocks3018, false),
      PlUsb<CModel3018>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

CModel3018::~CModel3018() = default;

// A missing model counts as USB 2, which selects the stretched line lengths.
bool CModel3018::usb3() const { return PlBase::m_model != nullptr && (PlBase::m_model->info.flag & 0x40) != 0; }
bool CModel3018::new_fpga() const { return NewFpga1142(m_version); }

// The USB open, the port reset and the legacy step, then the FPGA version read twice
// (the second answer counts); a failed read fails the open.
HRESULT CModel3018::OpenDevice() {
  HRESULT hr = OpenAndReset1142(*this);
  if (FAILED(hr)) return hr;
  uint8_t bytes[2] = {};
  hr = VenReq({1, 0x0C, 0, 0xFEFF}, bytes, 2, nullptr, true);
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  hr = VenReq({1, 0x0C, 0, 0xFEFF}, bytes, 2, nullptr, true);
  if (FAILED(hr)) return hr;
  // The high byte comes first: 0x05, 0x01 is version 0x0501. A failed read returns earlier and
  // leaves the stored version as it was.
  m_version = uint16_t(bytes[0] << 8 | bytes[1]);
  return S_OK;
}

FrameReadPlan CModel3018::FrameRead() {
  FrameReadPlan plan = TrailerPlan(kTrailers3018, m_version);
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  plan.still_reads = 2;
  return plan;
}

// Only the new FPGA reports its version.
HRESULT CModel3018::ReadFpgaVersion(uint16_t* version) {
  // A null `version` is accepted, so a caller can just ask whether the version is reported.
  if (!new_fpga()) return E_NOTIMPL;
  if (version != nullptr) *version = m_version;
  return S_OK;
}

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CModel3018::WriteClockTable() {
  // This first write reports its failure, as does the new FPGA's list; the results of the single
  // writes after it are dropped.
  HRESULT hr = CmosRegWrite(0x0100, 0);
  if (FAILED(hr)) return hr;
  (void)CmosRegWrite(kHold3018, 0x0100);
  if (new_fpga()) {
    (void)CmosRegWrite(0x0304, 6);
    const uint16_t list[] = {0x0306, 100, 0x0302, 1, 0x0300, 6, 0x030A, 1, 0x0308, 12, kHold3018, 0, kSleepMarker, 30};
    hr = CmosRegWriteList(list, uint32_t(std::size(list)));
    if (FAILED(hr)) return hr;
  } else {
    // The value is 2 only over USB 2 with the mode bit clear, the one bit-clear case in which the
    // older FPGA's line is not doubled. InitSensor therefore has to store the mode bit before this
    // runs.
    const uint16_t q = mode_bit() || usb3() ? 1 : 2;
    const uint16_t list[] = {0x0304, 8, 0x0306, 70, 0x0302, q, 0x030A, q, 0x0300, 4, 0x0308, 12};
    for (size_t i = 0; i < std::size(list); i += 2) (void)CmosRegWrite(list[i], list[i + 1]);
  }
  (void)CmosRegWrite(kHold3018, 0);
  win::SleepMs(30);
  return S_OK;
}

HRESULT CModel3018::InitSensor() {
  // A wrong or silent chip id ends the start here, before the clock, table and stream writes.
  const HRESULT id = PollIdentity(*this, kSensorIdForm3018, kSensorId3018);
  if (FAILED(id)) return id;
  if (new_fpga()) (void)bWriteFPGA(this, 0x4000, 1);
  uint16_t mode = 0;
  // A failed read leaves R clear: doubled exposure factor and line length.
  m_r.store(SUCCEEDED(ReadSensor1142(*this, GetReadRequest(), 0x3064, mode)) && (mode & 0x2000) != 0, std::memory_order_relaxed);
  HRESULT hr = WriteClockTable();
  if (FAILED(hr)) return hr;
  const std::span<const uint16_t> table = StartTable1142();
  hr = CmosRegWriteList(table.data(), uint32_t(table.size()));
  if (FAILED(hr)) return hr;
  (void)SetResolutionMode();
  return CmosRegWriteList(kStream3018, uint32_t(std::size(kStream3018)));
}

HRESULT CModel3018::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // Copied from m_resolution after the pipeline step, not from the argument. CCmos was given this
  // member's address, so it must be current before InitSensor picks a window.
  m_resolution_link = m_resolution;
  const HRESULT hr = InitSensor();
  if (FAILED(hr)) return hr;
  (void)PlBase::SetSpeed(m_speed, true);
  return S_OK;
}

HRESULT CModel3018::StopCamera() {
  StopSensor1142(*this);
  return S_OK;
}

// The sensor is reset and set up again; a still runs at level 0's line length.
HRESULT CModel3018::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  // Both members change before InitSensor, which chooses the window and read mode by index.
  m_resolution = resolution;
  m_resolution_link = resolution;
  win::SleepMs(10);
  (void)CmosRegWrite(0x0103, 0x0100);
  win::SleepMs(30);
  (void)InitSensor();
  // The still calls SetSpeedInternal directly and leaves m_speed alone, so a later switch with
  // `still` 0 can restore the live speed from it. Exposure follows speed in both branches because
  // its line count depends on the new line length.
  if (still != 0) {
    (void)SetSpeedInternal(0, true);
    (void)CallExpoProcTime();
    (void)CallExpoProcGain();
  } else {
    (void)PlBase::SetSpeed(m_speed, true);
    (void)CallExpoProcBoth();
  }
  win::SleepMs(200);
  return S_OK;
}

// ---- Exposure, gain, speed, window ----------------------------------------------------

HRESULT CModel3018::SetExpoTimeInternal(uint32_t time) {
  const bool fresh = new_fpga();
  // On the new FPGA this register follows the window height kept by SetReadoutWindow: 800 rows
  // give 900. The older FPGA gets its value, h + 500, with the window list.
  if (fresh) (void)CmosRegWrite(0x0340, uint16_t(m_height.load(std::memory_order_relaxed) + 100));
  return WriteExposureLines1142(*this, time, ExposureFactor3018(mode_bit(), usb3(), fresh), line_length(),
                                m_written);
}

HRESULT CModel3018::SetExpoGainInternal(uint16_t gain) {
  // The code depends on the index as well as the gain, so the same percentage may need writing
  // again after a resolution change.
  return WriteHeld1142(*this, 0x305E, GainCode1142(gain, Index()));
}

HRESULT CModel3018::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength3018(level, Index(), usb3(), new_fpga(), mode_bit());
  m_line.store(l, std::memory_order_relaxed);
  // A speed change returns both the level's line and the written line to the same value, dropping
  // any longer line an exposure had left.
  m_written.store(l, std::memory_order_relaxed);
  return WriteHeld1142(*this, 0x0342, uint16_t(l));
}

// The new FPGA's crop and the sensor window under one hold, then the forced speed.
HRESULT CModel3018::SetReadoutWindow(uint32_t w, uint32_t h) {
  // Stored before the speed call below, since SetExpoTimeInternal works from this height.
  m_height.store(uint16_t(h), std::memory_order_relaxed);
  const uint16_t crop[] = {0xA200, uint16_t(w / 4), 0xA400, uint16_t(h), 0xA600, 1, 0xA800,
                           uint16_t(Index() < 2 ? 2 : 0)};
  for (size_t i = 0; i < std::size(crop); i += 2) (void)bWriteFPGA(this, crop[i], crop[i + 1]);
  const WindowEnd3018 end = NewWindowEnd3018(Index(), w, h);
  const uint16_t pairs[] = {kHold3018, 0x0100, 0x0344, 0, 0x0348, end.x_end, 0x0346, 0, 0x034A, end.y_end,
                            0x034C, uint16_t(w + 4), 0x034E, uint16_t(h + 8), kHold3018, 0};
  const HRESULT hr = cmos_a::WriteHeldList(*this, pairs);
  // The speed is set even when the window list failed, but the window's error is the one returned.
  const HRESULT speed = PlBase::SetSpeed(m_speed, true);
  return FAILED(hr) ? hr : speed;
}

HRESULT CModel3018::SetResolutionMode() {
  const auto& res = Cam::m_model->info.res;
  const OstrelResolution r = res[Index() < 3 ? Index() : 0];
  const uint16_t mode = ReadMode3018(Index(), Skipping(), new_fpga());
  if (new_fpga()) {
    // An index above 2 uses the first resolution's size and leaves this FPGA register unchanged.
    if (Index() < 3) (void)bWriteFPGA(this, 0x2000, Index());
    (void)SetReadoutWindow(r.width, r.height);
    return CmosRegWrite(0x3040, mode);
  }
  (void)bWriteFPGA(this, 0x0000, uint16_t((r.width + 4) / 4 - 3));
  (void)bWriteFPGA(this, 0x0001, uint16_t(r.height));
  // Here the read mode travels inside the held list together with the window, while the new FPGA's
  // branch writes it separately afterwards.
  const auto pairs = OlderWindowPairs3018(Index(), r.width, r.height, mode);
  return cmos_a::WriteHeldList(*this, pairs);
}

// The argument is ignored: the choice comes from Skipping(), so the flag behind it must be set
// before this call. The whole window is written again, and its result is not reported.
HRESULT CModel3018::SetBinSkipMode(int32_t /*mode*/) {
  (void)SetResolutionMode();
  return S_OK;
}

// A failed request leaves `temperature` untouched.
HRESULT CModel3018::GetTemperature(int16_t* temperature) {
  return ReadTemperature1142(*this, GetReadRequest(), temperature);
}

}  // namespace ostrel::models::cmos_b
