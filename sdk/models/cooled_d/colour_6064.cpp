#include "models/cooled_d/colour_6064.h"

#include <algorithm>
#include <iterator>

#include "base/log/trace_log.h"
#include "models/common/cm2902_driver.h"
#include "models/common/cooled_model.h"
#include "models/common/group_c_frame_rows.h"
#include "models/common/sensor_2992.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "win/clock.h"

namespace ostrel::models::cooled_d {

namespace sm = second_map;
using cooled_c::FirstFailure;

namespace {

constexpr HwTriple Page6064(uint8_t page, uint8_t address, uint8_t data) {
  return {kTargetFpga, uint16_t(sm::kSensorPage + page), uint16_t(address << 8 | data)};
}

// ---- Readout lists ------------------------------------------------------------------------
//
// Three lists of 153 pairs writing sensor pages 0, 2, 4, 5, 6, 7 and 8. Their first pair
// (page 0 0x01 = the readout's mode byte), their last four (page 7 0x9E = 0x08, 0x9F =
// 0x10, page 8 0xB6 = 0xB7 = 0) and their length are the camera's; the pairs between are
// placeholder trim writes into registers 0x60 to 0x75 of each page, clear of every
// register the driver writes itself (window rows, shutter, gain, conversion gain, the
// set-up and standby rows). The simulator takes any value; replace the placeholders with
// the sensor maker's values when a real camera is at hand.
struct PageRun6064 {
  uint8_t page, rows;
};
constexpr PageRun6064 kRuns6064[] = {{0, 22}, {2, 21}, {4, 21}, {5, 21}, {6, 21}, {7, 21}, {8, 21}};
constexpr HwTriple kReadoutTail6064[] = {Page6064(7, 0x9E, 0x08), Page6064(7, 0x9F, 0x10),
                                         Page6064(8, 0xB6, 0x00), Page6064(8, 0xB7, 0x00)};

constexpr size_t RunRows6064() {
  size_t n = 0;
  for (const PageRun6064& run : kRuns6064) n += run.rows;
  return n;
}
static_assert(1 + RunRows6064() + std::size(kReadoutTail6064) == kReadoutPairs6064);

constexpr std::array<HwTriple, kReadoutPairs6064> ReadoutList6064(uint8_t mode, uint8_t seed) {
  std::array<HwTriple, kReadoutPairs6064> t{};
  size_t i = 0;
  t[i++] = Page6064(0, 0x01, mode);
  for (const PageRun6064& run : kRuns6064) {
    for (uint8_t k = 0; k < run.rows; ++k, ++i)
      t[i] = Page6064(run.page, uint8_t(0x60 + k), uint8_t(i * 37 + seed));
  }
  for (const HwTriple& tail : kReadoutTail6064) t[i++] = tail;
  return t;
}

constexpr auto kReadoutFull6064 = ReadoutList6064(0x29, 1);
constexpr auto kReadoutBin2_6064 = ReadoutList6064(0x39, 2);
constexpr auto kReadoutBin3_6064 = ReadoutList6064(0x2F, 3);

// ---- Line periods -------------------------------------------------------------------------
// [speed][USB 3, USB 2][readout] = {-, high depth, 8 bits}; low noise does not change them.
constexpr LargeLineTable kLines6064 = {{
    {{{{{0, 4400, 2200}, {0, 3000, 1500}, {0, 1600, 800}}},
      {{{0, 28320, 14160}, {0, 14160, 7080}, {0, 8880, 4440}}}}},
    {{{{{0, 3300, 1650}, {0, 2400, 1200}, {0, 1200, 600}}},
      {{{0, 18960, 9480}, {0, 9480, 4740}, {0, 5944, 2972}}}}},
    {{{{{0, 1900, 950}, {0, 1800, 900}, {0, 800, 450}}},
      {{{0, 14160, 7080}, {0, 7080, 3540}, {0, 4440, 2220}}}}},
}};

// The sensor's set-up rows of the start-up, each write checked.
constexpr HwTriple kSetup6064[] = {
    Page6064(0, 0x5C, 0x00), Page6064(0, 0x5D, 0x00), Page6064(0, 0xE9, 0x80),
    Page6064(0, 0xD9, 0x60), Page6064(4, 0xE6, 0x00), Page6064(0, 0xC5, 0x00),
    Page6064(0, 0xC6, 0x00), Page6064(0, 0x00, 0x04), Page6064(0, 0xCA, 0x01),
    Page6064(0, 0x02, 0x00), Page6064(0, 0x03, 0x01), Page6064(0, 0x43, 0x02),
    Page6064(0, 0xCE, 0x00), Page6064(0, 0x5C, 0x00), Page6064(0, 0x5D, 0x00),
    Page6064(0, 0x5E, 0x00), Page6064(0, 0x5F, 0x00)};
// The sensor out of standby into its ordinary readout, before every trigger.
constexpr HwTriple kRunning6064[] = {Page6064(0, 0x00, 0x04), Page6064(0, 0xC5, 0x00),
                                     Page6064(0, 0xC6, 0x00), Page6064(0, 0xCA, 0x01)};

constexpr uint32_t kFrameMargin6064 = 56;  // rows past the window in the frame length

// The long single frame: the sensor held in its long-exposure state while the frame
// memory is emptied, one frame triggered, the sensor released to read it. Every step
// ends the sequence with its failure.
constexpr uint16_t kTriggerOne6064 = 1;  // body: one frame per trigger
constexpr Step kLongFrame6064[] = {step::Write(0x1000, 0x0200, OnFail::kReturn),
                                   step::Write(sm::kLongTrigger, 1, OnFail::kReturn),
                                   step::Write(sm::kStreamGate, 0, OnFail::kReturn),
                                   step::Write(sm::kStreamGate, 1, OnFail::kReturn),
                                   step::Wait(10),
                                   step::Write(sm::kStreamGate, 0, OnFail::kReturn),
                                   step::Write(0x1000, 0x0201, OnFail::kReturn),
                                   step::Write(sm::kLongExposure, 1, OnFail::kReturn),
                                   step::Wait(1),
                                   {.kind = StepKind::kDdrFlush, .fail = OnFail::kReturn},
                                   step::Wait(10),
                                   step::Write(sm::kStreamGate, 1, OnFail::kReturn),
                                   step::Body(kTriggerOne6064, OnFail::kReturn),
                                   step::Write(sm::kStrobe, 0, OnFail::kReturn),
                                   step::Write(sm::kStrobe, 1, OnFail::kReturn),
                                   step::Write(sm::kStrobe, 0, OnFail::kReturn),
                                   step::Write(sm::kLongTrigger, 0, OnFail::kReturn),
                                   step::Write(0x1000, 0xCA00, OnFail::kReturn),
                                   step::Wait(1),
                                   step::Write(0x1000, 0xC503, OnFail::kReturn),
                                   step::Write(0x1000, 0xC601, OnFail::kReturn),
                                   step::Write(0x1000, 0x0006, OnFail::kReturn),
                                   step::Write(sm::kLongExposure, 1, OnFail::kReturn)};

}  // namespace

const Colour6064Row kD11{.frame = *cooled_c::FrameRowOf("CCooledD11"),
                         .width = {6064, 3024, 2016},
                         .height = {4040, 2012, 1342},
                         .modes = {kReadoutFull6064, kReadoutBin2_6064, kReadoutBin3_6064},
                         .lines = &kLines6064};

// ---- Arithmetic -----------------------------------------------------------------------------

HwList WindowList6064(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  // The sensor's first row, the horizontal start word and the mode constant by readout.
  uint32_t first = y + 59, column = x / 4, mode = 0x2F;
  if (index == 1) first = 2 * y + 61, column = x / 4 + 1, mode = 0x29;
  if (index == 2) first = 3 * y + 63, mode = 0x1F;
  const uint32_t rows = (h + 40) / 2;
  HwList l;
  PageZero(l, 0x22, first & 0xFF);
  PageZero(l, 0x23, (first >> 8) & 0x3F);
  PageZero(l, 0x24, rows & 0xFF);
  PageZero(l, 0x25, (rows >> 8) & 0x3F);
  return l.Fpga(sm::kWindowWidth, w / 4)
      .Fpga(sm::kWindowHeight, h)
      .Fpga(sm::kWindowColumn, column)
      .Fpga(sm::kWindowMode, mode);
}

SecondMapExposure Exposure6064(uint32_t time_us, const Timing6064& t, bool sequencer) {
  const uint32_t clock = t.low_noise ? 36 : 72;
  SecondMapExposure x;
  x.ticks = TicksOf(double(time_us), 72.0);
  uint64_t frame = 0;
  if (!sequencer) {
    // The sensor's own law, which the bridged camera of the same sensor keeps too.
    const group3::Cm2902ExposureResult r = group3::Cm2902Exposure({.line_length = t.line_length,
                                                                   .window_height = t.window_height,
                                                                   .resolution = t.index,
                                                                   .low_noise = t.low_noise},
                                                                  time_us);
    x.lines = r.lines, x.shutter = r.shutter, frame = r.frame;
  } else {
    // A sequencer step counts no minimum line and writes shutter 3 where it stretches.
    uint64_t lines = 0;
    if (t.line_length != 0) {  // a line period of 0 gives no lines, never a division by 0
      lines = uint64_t(double(time_us) * clock / double(t.line_length) + 0.5);
      if (lines > 0xFFFFFFFFull) lines = 0;
    }
    const uint64_t past = t.index == 0 || t.index == 2 ? 2 : 3;
    frame = uint64_t(t.window_height) + kFrameMargin6064;
    x.shutter = 3;
    if (lines + past < frame) {
      x.shutter = uint32_t((frame - lines) / 2);
    } else {
      frame = lines >= 0xFFFFFFFFull - past ? 0xFFFFFFFFull - past : lines + past;
    }
    x.lines = uint32_t(lines);
  }
  x.frame = uint32_t(frame);
  // Negative below 0.3 s: the camera takes the 48 bits of the 64-bit value.
  x.frame_less_300ms = uint64_t(int64_t(uint64_t(t.line_length) * frame) - int64_t(clock) * 300000);
  return x;
}

// ---- Driver -------------------------------------------------------------------------------------

CCooledD11::CCooledD11(const Colour6064Row& row, const ModelRecord* model, Implcfg* config,
                       const std::string& path)
    : SecondMapModel(row.frame, 72.0, {1000, row.width[0], row.height[0], 0, 0}, model, config,
                     path),
      m_row(row) {}

CCooledD11::~CCooledD11() = default;

Timing6064 CCooledD11::Timing() const {
  return {.line_length = line_length(),
          .window_height = window_height(),
          .index = Index(),
          .low_noise = PlbIsLowNoise()};
}

// ---- Start and readout ----------------------------------------------------------------------

HRESULT CCooledD11::InitSensor() {
  (void)WriteRegister(this, sm::kLowNoise, PlbIsLowNoise() ? 1 : 0);
  HRESULT hr = SendPairs(HwList().Append(kSetup6064));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = InitIsp(4, 1))) return hr;
  if (FAILED(hr = WriteRegister(this, sm::kDepth, PlbIsHighDepth() ? 1 : 0))) return hr;
  (void)WriteModeTable();
  win::SleepMs(10);
  if (!Trigger()) (void)WriteRegister(this, sm::kStreamGate, 0xFFFF);
  return WriteRegister(this, sm::kStartup, 14);
}

HRESULT CCooledD11::ResolutionRoutine() {
  (void)WriteModeTable();
  return S_OK;
}

HRESULT CCooledD11::WriteModeTable() {
  const uint8_t r = Index();
  (void)WriteRegister(this, sm::kReadoutMode, r);
  if (r == 0) (void)WriteRegister(this, 0x0300, 2);
  (void)SendPairs(HwList().Append(m_row.modes[r]));
  return SetWindow(m_row.width[r], m_row.height[r], 0, 0);
}

HRESULT CCooledD11::SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  StoreWindow(w, h);
  (void)SendBulkPairs(WindowList6064(Index(), w, h, x, y));
  return SetSpeed(m_speed, true);
}

HRESULT CCooledD11::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const HRESULT hr = ConfigFrameMemory(window_width(), window_height());
  const bool deep = PlbIsHighDepth();
  const uint32_t line = LineLengthOfLarge(*m_row.lines, level, Usb3(), Index(), deep, false);
  return FirstFailure(hr, WriteLinePeriod(line, deep ? 2000 : 400));
}

void CCooledD11::SetHighBitDepth(bool /*deep*/) {
  if (Index() == 0) (void)WriteModeTable();
  (void)WriteRegister(this, sm::kDepth, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

HRESULT CCooledD11::SetLowNoiseInternal(int32_t /*on*/) {
  HRESULT hr = WriteRegister(this, sm::kStreamGate, 0);
  hr = FirstFailure(hr, WriteRegister(this, sm::kSensorPage, 0x0001));  // the sensor to standby
  hr = FirstFailure(hr, DdrFlush());
  win::SleepMs(100);
  hr = FirstFailure(hr, WriteRegister(this, sm::kLowNoise, PlbIsLowNoise() ? 1 : 0));
  win::SleepMs(100);
  hr = FirstFailure(hr, InitSensor());
  hr = FirstFailure(hr, SetConversionGain(PlbGetCG()));
  return FirstFailure(hr, CallExpoProcGain());
}

HRESULT CCooledD11::SetConversionGain(int32_t gain) {
  return SendPairs(group3::Cm2902ConversionGainList(gain != 0));
}

HRESULT CCooledD11::ApplyTriggerEnable(bool on) {
  HRESULT hr = S_OK;
  if (on) {
    if (FAILED(hr = WriteRegister(this, sm::kStreamGate, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    return WriteRegister(this, sm::kTriggerEngine, 1);
  }
  HwList running = HwList().Append(kRunning6064);
  PageZero(running, 0x02, 0x00).Fpga(sm::kLongExposure, 0);
  if (FAILED(hr = SendBulkPairs(running))) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  if (FAILED(hr = WriteRegister(this, sm::kStreamGate, 0xFFFF))) return hr;
  return WriteRegister(this, sm::kTriggerEngine, 0);
}

// ---- Exposure, gain, sequencer --------------------------------------------------------------

HRESULT CCooledD11::SetExpoTimeInternal(uint32_t time) {
  const Timing6064 t = Timing();
  return SendBulkPairs(ExposureListSecondMap(Exposure6064(time, t), t.line_length, 0x05));
}

HRESULT CCooledD11::SetExpoGainInternal(uint16_t gain) {
  return SendBulkPairs(GainListLarge(gain, 0x3D));
}

HRESULT CCooledD11::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const Timing6064 t = Timing();
  return SendBulkPairs(
      SequencerExposureListSecondMap(step, Exposure6064(time, t, true), t.line_length));
}

// ---- Region and trigger -----------------------------------------------------------------------

RoiRect CCooledD11::AlignRoi(const RoiRect& rect) {
  return group3::Cm2902AlignRoi(rect, int32_t(m_row.width[Index()]),
                                int32_t(m_row.height[Index()]));
}

void CCooledD11::WriteRoiRegisters(const RoiRect& rect) {
  const uint32_t width = m_row.width[Index()];
  // All zero, empty or off the readout: the whole readout, never a window past the sensor.
  const RoiRect r = RegionOrFrame(rect, width, m_row.height[Index()]);
  // The sensor reads its columns from the right edge of the image.
  (void)SetWindow(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top),
                  uint16_t(width - uint32_t(r.right)), uint16_t(r.top));
}

HRESULT CCooledD11::SoftwareTrigger(uint16_t count) {
  HRESULT hr = SendBulkPairs(HwList().Append(kRunning6064));
  if (FAILED(hr)) return hr;
  if (count == 0xFFFF || count == 0) return TriggerFrames(kTrigger, count);
  if (count == 1 && PlbGetExpoTime() > kLongExposureLarge) {
    struct Hooks final : StepHooks {
      explicit Hooks(CCooledD11& d) : d_(d) {}
      HRESULT Body(const Step&) override { return d_.SetBurstCount(1); }
      CCooledD11& d_;
    } hooks(*this);
    return RunSteps(*this, hooks, std::span<const Step>(kLongFrame6064));
  }
  if (FAILED(hr = SetBurstCount(count))) return hr;
  if (FAILED(hr = WriteRegister(this, sm::kLongExposure, 0))) return hr;
  if (FAILED(hr = WriteRegister(this, sm::kSensorPage, 0x0200))) return hr;
  if (m_trigger_source != cooled_c::kSoftwareSource && m_mixed_trigger.load() == 0) return S_OK;
  return SendPairs(HwList().Fpga(sm::kStrobe, 0).Fpga(sm::kStrobe, 1).Fpga(sm::kStrobe, 0));
}

HRESULT CCooledD11::IspSetGamma(const uint16_t* curve, uint8_t bit_depth) {
  return cooled_c::UploadGamma2992(Port(), curve, bit_depth);
}

}  // namespace ostrel::models::cooled_d
