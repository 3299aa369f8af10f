#include "models/onboard_isp/oc05.h"

#include <iterator>
#include <span>
#include <vector>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/ua12.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::onboard_isp {

using uncooled_a::ShutterTiming;

namespace {

constexpr uint16_t kFramesOc05 = 0x0A00;  // 0 stops, 0xFFFF runs

constexpr ProcessorRow kProcessorOc05{
    .lower = 0x0200, .codes = {4, 4}, .legacy = {1, 1}, .trailer_length = 60, .clock_mhz = 96.002};
constexpr IspTrailerRows kTrailersOc05 = IspTrailers(kProcessorOc05);

// Bodies the step lists call.
constexpr uint16_t kBodyReadoutTableOc05 = 1;
constexpr uint16_t kBodySetupTableOc05 = 2;
constexpr uint16_t kBodyStandbyTableOc05 = 3;
constexpr uint16_t kBodyReadoutModeOc05 = 4;
constexpr uint16_t kBodyReleaseTableOc05 = 5;
constexpr uint16_t kBodyIspSetupOc05 = 6;

// A readout: its six sensor pairs, the camera's mode word (0x2000), the sensor's 0x3007
// and 0x3009, and its frame.
struct ReadoutOc05 {
  uint16_t table[12];
  uint16_t mode;
  uint16_t r3007;
  uint16_t r3009;
  uint32_t width, height;
};
constexpr ReadoutOc05 kReadoutsOc05[] = {
    {{0x3061, 0xB1, 0x3062, 0x00, 0x316C, 0x2C, 0x316D, 0x0A, 0x3170, 0x61, 0x3171, 0x18}, 0, 0x41, 0, 2048, 1536},
    {{0x3061, 0xA1, 0x3062, 0x00, 0x316C, 0x2C, 0x316D, 0x09, 0x3170, 0x60, 0x3171, 0x16}, 1, 0x11, 1, 1920, 1080}};

// Index 1 is the 1920 x 1080 readout; any other index reads as the full one.
constexpr const ReadoutOc05& ReadoutOf(uint8_t index) { return kReadoutsOc05[index == 1 ? 1 : 0]; }

// Sensor pair tables, 0xFFFF pausing value ms.
constexpr uint16_t kStandbyOc05[] = {0x3005, 0x02, 0x300A, 0x00, 0x300B, 0x00, 0x3130, 0x89, 0x31EB, 0x80, 0x3010, 0x01};
constexpr uint16_t kReleaseOc05[] = {0x3000, 0x00, 0xFFFF, 25, 0x3044, 0xF5, 0xFFFF, 3, 0x3044, 0xB5, 0xFFFF, 30};

// The power-up: out of the sensor's standby, the readout's table, the sensor's 70-pair
// set-up (the one Ua12 writes), the camera's sample depth, the standby table, the
// readout mode with the whole window of the index, the release, the stream, then the
// processor. A failed table, the stream start or a failed processor write ends it.
constexpr Step kPowerUpOc05[] = {{.kind = StepKind::kSonyI2c, .reg = 0x3003, .value = 1, .fail = OnFail::kIgnore},
                                 step::Wait(10),
                                 step::Body(kBodyReadoutTableOc05, OnFail::kReturn),
                                 step::Wait(10),
                                 step::Body(kBodySetupTableOc05, OnFail::kReturn),
                                 {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth,
                                  .fail = OnFail::kIgnore},
                                 step::Body(kBodyStandbyTableOc05, OnFail::kReturn),
                                 step::Body(kBodyReadoutModeOc05, OnFail::kIgnore),
                                 step::Body(kBodyReleaseTableOc05, OnFail::kReturn),
                                 step::Write(kFramesOc05, 0, OnFail::kIgnore),
                                 step::Wait(10),
                                 step::Write(kFramesOc05, 0xFFFF, OnFail::kReturn),
                                 step::Body(kBodyIspSetupOc05, OnFail::kReturn),
                                 step::Result0()};

// The stream off twice and the sensor into standby; nothing answered.
constexpr Step kStopOc05[] = {step::Write(kFramesOc05, 0, OnFail::kIgnore), step::Wait(10),
                              step::Write(kFramesOc05, 0, OnFail::kIgnore),
                              {.kind = StepKind::kSonyI2c, .reg = 0x3003, .value = 1, .fail = OnFail::kIgnore},
                              step::Wait(10)};

HRESULT WriteTableOc05(CUsb* usb, std::span<const uint16_t> table) {
  return WriteSonyI2CList(usb, table.data(), uint32_t(table.size()));
}

}  // namespace

const RowOc05 kOc05{.frame = IspFrameRow("Oc05", 0x113A, 0x113B, kChipIdOc05, kTrailersOc05),
                    .processor = kProcessorOc05};

// ---- Arithmetic ---------------------------------------------------------------------------

ShutterTiming ExposureOc05(uint32_t time_us, uint32_t line_length, uint8_t index, uint32_t window_height) {
  const double clocks = (index == 1 ? 0.917 : 1.0) * 27.0;
  return uncooled_a::ShutterCountBackRounded(time_us, clocks, line_length, window_height + 100, 10);
}

HwList ExposureListOc05(const ShutterTiming& timing) {
  const uint32_t s = timing.shutter, v = timing.frame;
  HwList l;
  l.Sensor(0x3001, 1).Sensor(0x301E, s & 0xFF).Sensor(0x301F, (s >> 8) & 0xFF).Sensor(0x3020, (s >> 16) & 0x01);
  return l.Fpga(0x4000, v >> 16).Fpga(0x5000, v & 0xFFFF).Sensor(0x3001, 0);
}

uint32_t LineLengthOc05(uint16_t level, bool usb3, uint8_t index) {
  // USB 3 by [level, past the table last][index 0, 1]; USB 2 takes these times 5 and 4.
  constexpr uint16_t kLines[4][2] = {{540, 660}, {390, 510}, {330, 420}, {330, 330}};
  const uint8_t i = index == 1 ? 1 : 0;
  const uint32_t base = kLines[level > 2 ? 3 : level][i];
  return usb3 ? base : base * (i == 0 ? 5 : 4);
}

RoiRect AlignRoiOc05(const RoiRect& rect, uint8_t index) {
  const ReadoutOc05& r = ReadoutOf(index);
  return AlignRegion(rect, {.column_step = 8, .row_step = 4, .min_width = 400, .min_height = 320,
                            .snap_only = index == 1},
                     int32_t(r.width), int32_t(r.height));
}

HwList WindowListOc05(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  uint32_t column = 2, row = 15;
  if (index == 0) {
    l.Sensor(0x3036, 0x0C).Sensor(0x303C, x & 0xFF).Sensor(0x303D, x >> 8).Sensor(0x3038, y & 0xFF);
    l.Sensor(0x3039, y >> 8).Sensor(0x303E, (w + 32) & 0xFF).Sensor(0x303F, (w + 32) >> 8);
    l.Sensor(0x303A, (h + 32) & 0xFF).Sensor(0x303B, (h + 32) >> 8);
  } else {
    column = (x + 8) >> 3;
    row = y + 19;
  }
  return l.Fpga(0xA200, w >> 3).Fpga(0xA400, h).Fpga(0xA600, column).Fpga(0xA800, row);
}

// ---- Driver -------------------------------------------------------------------------------

COc05::COc05(const RowOc05& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<COc05>(row.frame, model, config, path), m_row(row) {}

COc05::~COc05() = default;

uint32_t COc05::Source(uint8_t src) { return src == step_src::kDepth && PlbIsHighDepth() ? 1 : 0; }

HRESULT COc05::Body(const Step& step) {
  switch (step.id) {
    case kBodyReadoutTableOc05: return WriteTableOc05(this, ReadoutOf(index()).table);
    case kBodySetupTableOc05: return WriteTableOc05(this, uncooled_a::kSensorSetupUa12);
    case kBodyStandbyTableOc05: return WriteTableOc05(this, kStandbyOc05);
    case kBodyReadoutModeOc05: return WriteReadoutMode();
    case kBodyReleaseTableOc05: return WriteTableOc05(this, kReleaseOc05);
    case kBodyIspSetupOc05:
      return IspSetupWritten(Port(), IspEnableDecision(Cam::m_config), CodesOf(m_row.processor, m_version, index()),
                             in_range());
    default: return E_NOTIMPL;
  }
}

HRESULT COc05::InitSensor() { return RunSteps(*this, *this, kPowerUpOc05); }

void COc05::ShutdownCamera() { (void)RunSteps(*this, *this, kStopOc05); }

HRESULT COc05::StartSensor() { return S_OK; }

// The camera's mode word, 10 ms, the sensor's two mode registers, then the index's whole
// window; nothing checked.
HRESULT COc05::WriteReadoutMode() {
  const ReadoutOc05& r = ReadoutOf(index());
  (void)WriteRegister(this, 0x2000, r.mode);
  win::SleepMs(10);
  (void)WriteSonyI2C(this, 0x3007, r.r3007);
  (void)WriteSonyI2C(this, 0x3009, r.r3009);
  (void)WriteWindow(r.width, r.height, 0, 0);
  return S_OK;
}

HRESULT COc05::SendRuns(const HwList& list, bool checked) {
  const std::vector<HwTriple>& rows = list.triples();
  HRESULT hr = S_OK;
  for (size_t i = 0; i < rows.size();) {
    if (rows[i].target == kTargetFpga) {
      (void)WriteRegister(this, rows[i].reg, rows[i].value);
      ++i;
      continue;
    }
    std::vector<uint16_t> pairs;
    for (; i < rows.size() && rows[i].target != kTargetFpga; ++i) pairs.insert(pairs.end(), {rows[i].reg, rows[i].value});
    hr = WriteSonyI2CList(this, pairs.data(), uint32_t(pairs.size()));
    if (checked && FAILED(hr)) return hr;
  }
  return hr;
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT COc05::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  const uint8_t i = index();
  m_window_h.store(i == 0 ? h : ReadoutOf(1).height, std::memory_order_relaxed);
  (void)SendRuns(WindowListOc05(i, w, h, x, y), false);
  return SetSpeed(m_speed, true);
}

HRESULT COc05::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLengthOc05(level, Usb3(), index());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The sensor keeps its start settings: only the camera's sample depth and the speed
// follow the format.
void COc05::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain -----------------------------------------------------------------------

HRESULT COc05::SetExpoTimeInternal(uint32_t time) {
  return SendRuns(ExposureListOc05(ExposureOc05(time, line_length(), index(), window_height())), true);
}

// Tenths of a decibel at 0x3014 / 0x3015 inside the hold, the list Ua12 sends; gains
// below 100 % count as 100 %, so no logarithm of 0 or below.
HRESULT COc05::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(uncooled_a::GainListUa12(gain)); }

// ---- Region -------------------------------------------------------------------------------

RoiRect COc05::AlignRoi(const RoiRect& rect) { return AlignRoiOc05(rect, index()); }

// All zero, or a region off the index's frame: the whole frame. The full readout counts
// its rows from the bottom.
void COc05::WriteRoiRegisters(const RoiRect& rect) {
  const uint8_t i = index();
  const ReadoutOc05& full = ReadoutOf(i);
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  const uint32_t y = i == 1 ? uint32_t(r.top) : full.height - uint32_t(r.bottom);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), y);
}

}  // namespace ostrel::models::onboard_isp
