#include "models/common/oc02.h"

#include <cmath>
#include <iterator>

#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/common/chip_264a.h"
#include "models/common/cmodel_isp_bodies.h"

namespace ostrel::models::onboard_isp {

using uncooled_a::Hold;
using uncooled_a::Page;
using uncooled_a::ShutterTiming;

namespace {

using step::Pair;

constexpr uint8_t kHoldOc02 = 0x01;  // page 2: 1 holds, 0 releases the group

constexpr ProcessorRow kProcessorOc02{.lower = 0x0202, .codes = {8, 2}, .trailer_length = 60, .clock_mhz = 90.668};
constexpr IspTrailerRows kTrailersOc02 = IspTrailers(kProcessorOc02);

// The start table ending in a 30 ms pause.
constexpr ListTriple kStartTableOc02[] = {Pair(0x1002, 0x0A00), Pair(0x1002, 0x0B00), Pair(0x1002, 0x0E00),
                                          Pair(0x1002, 0x0000), step::Sleep(30)};
static_assert(std::size(kSensorTableOc02) == 14 && std::size(kStartTableOc02) == 5);

// The power-up: out of standby, the sensor table, the depth, the whole window, the start
// table, the frame count (stopped, then running: its failure ends the start), then the
// processor, whose failure ends it too. A failed table write ends it with its code.
constexpr Step kPowerUpOc02[] = {step::Wait(100),
                                 step::Write(0x1002, 0x0301, OnFail::kIgnore),
                                 step::Wait(10),
                                 step::Table(kSensorTableOc02, OnFail::kReturn),
                                 {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth,
                                  .fail = OnFail::kIgnore},
                                 step::Body(oc02_step::kBodyFullWindow, OnFail::kIgnore),
                                 step::Table(kStartTableOc02, OnFail::kReturn),
                                 step::Write(uncooled_a::kFrames264a, 0, OnFail::kIgnore),
                                 step::Write(uncooled_a::kFrames264a, 0xFFFF, OnFail::kReturn),
                                 step::Body(oc02_step::kBodyIspSetup, OnFail::kReturn),
                                 step::Result0()};

// The frame count stopped twice and the sensor into standby; nothing answered.
constexpr Step kStopOc02[] = {step::Write(uncooled_a::kFrames264a, 0, OnFail::kIgnore),
                              step::Write(uncooled_a::kFrames264a, 0, OnFail::kIgnore),
                              step::Write(0x1002, 0x0301, OnFail::kIgnore), step::Wait(10)};

}  // namespace

// Exposure and gain pair by pair; no trigger of its own.
const RowOc02 kOc02{.frame = IspFrameRow("Oc02", 0x11C0, 0x11C1, uncooled_a::kChipId250a, kTrailersOc02,
                                         &uncooled_a::kOpenUsb250aFpga),
                    .sensor = kSensorOc02,
                    .processor = kProcessorOc02,
                    .power_up = kPowerUpOc02,
                    .stop = {kStopOc02},
                    .start_sensor = S_OK,
                    .bulk_lists = false,
                    .frame_count_trigger = false};

// ---- Arithmetic ---------------------------------------------------------------------------

HwList ExposureListOc02(const ShutterTiming& timing) {
  const uint32_t s = timing.shutter, v = timing.frame;
  HwList l;
  Hold(l, true, kHoldOc02);
  Page(l, 2, 0x20, s & 0xFF);
  Page(l, 2, 0x21, (s >> 8) & 0xFF);
  Page(l, 2, 0x22, (s >> 16) & 0x01);
  l.Fpga(0x4000, v >> 16).Fpga(0x5000, v & 0xFFFF);
  return Hold(l, false, kHoldOc02);
}

HwList GainListOc02(uint32_t gain_percent) {
  const uint16_t code = GainCodeOf(kTenthDb0115Gain, gain_percent);
  HwList l;
  Hold(l, true, kHoldOc02);
  Page(l, 2, 0x14, code & 0xFF);
  Page(l, 2, 0x15, (code >> 8) & 0x03);
  return Hold(l, false, kHoldOc02);
}

uint32_t LineLengthOc02(uint16_t level, bool usb3, bool deep) {
  // By level {8 bits, deep}; past the table 1080 either way.
  constexpr uint16_t kLines[3][2] = {{520, 1040}, {360, 720}, {260, 520}};
  const uint32_t base = level < std::size(kLines) ? kLines[level][deep ? 1 : 0] : 1080;
  return usb3 ? base : base * 8;
}

HRESULT SetSpeedOc02(RegisterPort& port, std::atomic<uint32_t>& line_length, uint16_t level, bool usb3,
                     bool deep) {
  const uint32_t l = LineLengthOc02(level, usb3, deep);
  line_length.store(l, std::memory_order_relaxed);
  return port.WriteRegister(0x8000, uint16_t(l));
}

HwList WindowListOc02(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  const uint32_t words[4] = {y + 8, h + 8, x, w + 32};
  for (uint8_t i = 0; i < 4; ++i) {
    Page(l, 2, uint8_t(0x38 + 2 * i), words[i] & 0xFF);
    Page(l, 2, uint8_t(0x39 + 2 * i), (words[i] >> 8) & 0x07);
  }
  return l.Fpga(0xA200, w >> 3).Fpga(0xA400, h).Fpga(0xA600, 2).Fpga(0xA800, 21);
}

// ---- Driver -------------------------------------------------------------------------------

COc02::COc02(const RowOc02& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<COc02>(row.frame, model, config, path), m_row(row) {}

COc02::~COc02() = default;

uint32_t COc02::Source(uint8_t src) { return src == step_src::kDepth && PlbIsHighDepth() ? 1 : 0; }

HRESULT COc02::Body(const Step& step) {
  switch (step.id) {
    case oc02_step::kBodyFullWindow: return WriteWindow(m_row.sensor.width, m_row.sensor.height, 0, 0);
    case oc02_step::kBodyIspSetup:
      return IspSetupStandard(Port(), IspEnableDecision(Cam::m_config), m_row.processor.codes, in_range(),
                              DoneWrite::kInRangeUnchecked);
    case oc02_step::kBodyIspByRule: return IspInitByRule(Port(), Cam::m_config, m_row.processor.codes);
    case step_body::kTriggerCount: return WriteTriggerCount(step.value);
    default: return E_NOTIMPL;
  }
}

HRESULT COc02::InitSensor() { return RunSteps(*this, *this, m_row.power_up); }

void COc02::ShutdownCamera() { (void)RunSteps(*this, *this, m_row.stop); }

HRESULT COc02::StartSensor() { return m_row.start_sensor; }

// ---- Trigger ------------------------------------------------------------------------------

HRESULT COc02::WriteTriggerCount(uint16_t n) {
  NoStepHooks none;
  return TriggerFrames(*this, none, uncooled_a::kFrames264a, n);
}

HRESULT COc02::SoftwareTrigger(uint16_t count) {
  return m_row.frame_count_trigger ? WriteTriggerCount(count) : Cam::SoftwareTrigger(count);
}

// The count for the stored mode (0xFFFF in video, 0 in a trigger mode), 20 ms, a stream
// reset, 30 ms; nothing answered. The stream is not stopped for a trigger change.
void COc02::SetTriggerMode(uint8_t previous) {
  if (m_row.frame_count_trigger) {
    (void)RunSteps(*this, *this, uncooled_a::kTriggerModeSwitch);
  } else {
    Cam::SetTriggerMode(previous);
  }
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT COc02::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendPairs(WindowListOc02(w, h, x, y));
  return SetSpeed(m_speed, true);
}

HRESULT COc02::SetSpeedInternal(uint16_t level, bool /*force*/) {
  return SetSpeedOc02(Port(), m_line_length, level, Usb3(), PlbIsHighDepth());
}

// The sensor keeps its start settings: only the camera's sample depth and the speed
// follow the format. The depth is the record's and the current format's, the one the
// speed reads, whatever the caller's flag says.
void COc02::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, temperature ------------------------------------------------------------

HRESULT COc02::SetExpoTimeInternal(uint32_t time) {
  const HwList list =
      ExposureListOc02(uncooled_a::Exposure250a(m_row.sensor, time, line_length(), 0, false, window_height()));
  return m_row.bulk_lists ? SendBulkPairs(list) : SendPairs(list);
}

HRESULT COc02::SetExpoGainInternal(uint16_t gain) {
  const HwList list = GainListOc02(gain);
  return m_row.bulk_lists ? SendBulkPairs(list) : SendPairs(list);
}

HRESULT COc02::GetTemperature(int16_t* temperature) { return uncooled_a::ReadBoardTenths(*this, temperature); }

// ---- Region -------------------------------------------------------------------------------

RoiRect COc02::AlignRoi(const RoiRect& rect) { return uncooled_a::AlignRoi250a(m_row.sensor, rect, 0); }

// All zero, or a region off the frame: the whole frame. The sensor counts its rows from
// the bottom.
void COc02::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = RegionOrFrame(rect, m_row.sensor.width, m_row.sensor.height);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left),
                    m_row.sensor.height - uint32_t(r.bottom));
}

}  // namespace ostrel::models::onboard_isp
