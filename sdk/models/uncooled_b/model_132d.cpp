/*
 * Turns exposure, gain, speed and window settings into register lists and sends them to the
 * camera, with the arithmetic in free functions and the driver class holding the state. Data flows
 * from the window outwards: WriteWindow stores the size and the readout height and sets the speed
 * again, and SetSpeedInternal sizes the transfer and stores the line length. The exposure is
 * computed from that stored line length and readout height, so it depends on both being current.
 * Register 0x0A00 decides how many frames come out, and the start, the mode change and the
 * software trigger all work through it.
 */
#include "models/uncooled_b/model_132d.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/sensor/sensor_service.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/family_2048.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/step_list.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint16_t kDepth = 0x0200;
constexpr uint16_t kFrames = 0x0A00;  // 0xFFFF free run, 0 stopped, n frames a trigger
constexpr uint16_t kPacing = 0x5000;
constexpr uint16_t kLineLength = 0x8000;
constexpr uint16_t kSharpen = 0x4200;
constexpr uint16_t kStepSelect = 0xEC52;
// 28 bits, the width the shutter has in its four sensor registers, the last of which takes only
// four bits.
constexpr uint32_t kLongestFrame = 0x0FFFFFFF;
constexpr uint32_t kTriggerExposureUs = 100;
constexpr int32_t kMaxSharpen = 500;

// Line lengths [speed]: USB 3 and the binned readout; USB 2 at full frame 8-bit and deep.
constexpr uint32_t kLineUsb3[4] = {4740, 2370, 1896, 1580};
// Indexed [deep][speed]; each deep length is twice its 8-bit one, as a line then carries twice the
// bytes.
constexpr uint32_t kLineUsb2[2][4] = {{7900, 3950, 2634, 1936}, {15800, 7900, 5268, 3872}};

struct Pair132D {
  uint16_t reg, value;
};
constexpr Pair132D kSensorHead[] = {{0x1000, 0x12}, {0x1002, 0x0E}, {0x1004, 0x07},
                                {0x1005, 0x4A}, {0x1006, 0x03}, {0x100F, 0x40},
                                {0x1010, 0x00}, {0x1011, 0x00}, {0x1013, 0x14}};
constexpr Pair132D kSensorTail[] = {{0x11D9, 0x69}, {0x11DA, 0x00}, {0x11DB, 0x00}, {0x11DC, 0x00}};
// The sensor's start-up set: the head and tail rows as the camera takes them; the rows
// between are placeholders (0 into 0x1020 onwards, below the gain pair 0x111F / 0x1120
// and clear of the shutter and window rows), which no setting of the driver reads back.
constexpr uint16_t kPlaceholderFirst = 0x1020;
// The middle is whatever the head and tail leave of the fixed size, so the array is filled
// exactly. As it is evaluated at compile time, a size too small for both ends is a build error and
// not an overrun.
constexpr std::array<Pair132D, kSensorSet132D> SensorSet() {
  std::array<Pair132D, kSensorSet132D> set{};
  size_t n = 0;
  for (const Pair132D& p : kSensorHead) set[n++] = p;
  const size_t middle = kSensorSet132D - std::size(kSensorHead) - std::size(kSensorTail);
  for (size_t i = 0; i < middle; ++i) set[n++] = {uint16_t(kPlaceholderFirst + i), 0};
  for (const Pair132D& p : kSensorTail) set[n++] = p;
  return set;
}
constexpr std::array<Pair132D, kSensorSet132D> kSensorSet = SensorSet();
// 13 is the 9 head rows plus the 4 tail rows and has to change with them. The placeholders run
// upwards from 0x1020, so at most 255 fit before they would overwrite the gain pair.
static_assert(kPlaceholderFirst + kSensorSet132D - 13 <= 0x111F);

HwList SensorSetList() {
  HwList l;
  for (const Pair132D& p : kSensorSet) l.Fpga(p.reg, p.value);
  return l;
}

// E = t x clock / L + 0.5 truncated; no lines for L 0, and lines past 32 bits stay the
// longest count (the frame's tick rule), never a wrapped short one.
uint32_t LinesOf(uint32_t time_us, double clock, uint32_t line_length) {
  if (line_length == 0) return 0;
  return uint32_t(
      std::min<uint64_t>(TicksOf(double(time_us) * clock / line_length + 0.5, 1.0), kMaxTicks32));
}

// A frame F stretched past the exposure: E + 2, at most 0x0FFFFFFF.
uint32_t StretchedFrame(uint32_t lines) {
  // The comparison comes before the addition because lines + 2 would wrap for a count near
  // 0xFFFFFFFF and give a tiny frame.
  return lines >= kLongestFrame - 2 ? kLongestFrame : lines + 2;
}

}  // namespace

const SeriesRow kCModel132D{.frame = onboard_isp::CModelFrameRow("CModel132D"),
                            .split_area = false};

// ---- Arithmetic ---------------------------------------------------------------------------

Exposure132D ExposureOf132D(uint32_t time_us, double clock, uint32_t line_length,
                            uint32_t readout_height) {
  Exposure132D e;
  e.lines = LinesOf(time_us, clock, line_length);
  // The readout height must not exceed the full height, or the unsigned difference wraps. A
  // readout 4 rows short of full adds 4 % 3 = 1 line to the base.
  e.frame = readout_height + 31 + (kHeight132D - readout_height) % 3;
  // With a frame of 1031, 100 lines give a shutter of 931. From 1029 lines the exposure no longer
  // fits and the frame is stretched to lines + 2. The sum is made in 64 bits so that the longest
  // count cannot wrap and look short.
  if (uint64_t(e.lines) + 2 < e.frame) {
    e.shutter = e.frame - e.lines;
  } else {
    e.frame = StretchedFrame(e.lines);
  }
  return e;
}

HwList ExposureList132D(const Exposure132D& e) {
  return HwList()
      .Fpga(0x100B, e.shutter & 0xFF)
      .Fpga(0x100C, (e.shutter >> 8) & 0xFF)
      .Fpga(0x100D, (e.shutter >> 16) & 0xFF)
      .Fpga(0x100E, (e.shutter >> 24) & 0x0F)
      .Fpga(0x4000, e.frame >> 16)
      .Fpga(0x6000, e.frame & 0xFFFF);
}

HwList StepExposureList132D(uint32_t step, uint32_t time_us, double clock, uint32_t line_length,
                            uint32_t window_height) {
  const uint32_t lines = LinesOf(time_us, clock, line_length);
  uint32_t frame = StretchedFrame(lines), shutter = 0;
  // For a window of 1000 rows, 1027 lines keep the frame at 1030 with a shutter of 3; 1028 lines
  // take the stretched frame with shutter 0. The base here is the window height + 30, without the
  // rounding by 3 that the live exposure has.
  if (uint64_t(lines) < uint64_t(window_height) + 28) {
    frame = window_height + 30;
    shutter = frame - lines;
  }
  // The step has to be selected first, since the registers after it hold the values of the
  // selected step. The shutter goes out high word first, the frame low word first.
  return HwList()
      .Fpga(kStepSelect, step)
      .Fpga(0xEC38, shutter >> 16)
      .Fpga(0xEC39, shutter & 0xFFFF)
      .Fpga(0xEC43, frame & 0xFFFF)
      .Fpga(0xEC44, frame >> 16);
}

Gain132D GainOf132D(uint16_t gain_percent, bool hdr) {
  // In HDR the pair is fixed, and the requested percentage has no effect.
  if (hdr) return {40, 4};
  const SteppedPair p = GainCodeOf(QuarterSteps(true), gain_percent);
  return {p.first, p.second};
}

uint32_t LineLength132D(uint16_t speed, bool usb3, bool binned, bool deep) {
  // Speeds past the table use its last entry, so the index stays in range for any level.
  const size_t s = std::min<size_t>(speed, 3);
  if (usb3 || binned) return kLineUsb3[s];
  return kLineUsb2[deep ? 1 : 0][s];
}

HwList WindowList132D(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned) {
  HwList l;
  if (!binned) {
    // The sensor's row start y + 18 and row count h + 4 are packed together: 0x1017 holds the
    // start's upper bits with the low five bits of the count above them, and 0x1018 the rest. For
    // h 1000 the count is 1004 = 31 x 32 + 12, so 0x1018 gets 31.
    return l.Fpga(0xA800, 11)
        .Fpga(0xA400, h)
        .Fpga(0xA600, (x >> 2) + 4)
        .Fpga(0xA200, w >> 2)
        .Fpga(0x6200, h + 10)
        .Fpga(0x1016, y + 18)
        .Fpga(0x1017, ((y + 18) >> 8) + ((h + 4) << 3))
        .Fpga(0x1018, (h + 4) >> 5);
  }
  // Rows arrive in binned units, but the sensor counts its own, so y and h are doubled in the
  // sensor rows: (h + 2) << 4 is (2h + 4) << 3, the same packing as above. The camera's window
  // registers keep the binned units.
  return l.Fpga(0xA800, 6)
      .Fpga(0xA400, h)
      .Fpga(0xA600, (x >> 2) + 2)
      .Fpga(0xA200, w >> 2)
      .Fpga(0x6200, (h + 5) * 2)
      .Fpga(0x1016, (y + 9) * 2)
      .Fpga(0x1017, ((2 * y + 18) >> 8) + ((h + 2) << 4))
      .Fpga(0x1018, (2 * h + 4) >> 5);
}

RoiRect AlignRoi132D(const RoiRect& rect, uint32_t width, uint32_t height) {
  return cooled_d::AlignRoi2048(rect, width, height, 8, 128, 32);
}

int16_t Temperature132D(uint16_t low, uint16_t high) {
  // Only the low byte of each register counts. A count of 1000 gives 321.3 - 287.09 = 34.21, so
  // 342 tenths.
  const uint32_t t = uint32_t(high & 0xFF) << 8 | (low & 0xFF);
  // Counts above 11,092 read past the 16-bit tenths: held at the largest reading.
  return int16_t(std::min((double(t) * 0.3213 - 287.09) * 10, 32767.0));
}

// ---- Driver -------------------------------------------------------------------------------

CModel132D::CModel132D(const SeriesRow& row, const ModelRecord* model, Implcfg* config,
                       const std::string& path)
    : CIoSeries(row, model, config, path) {
  StoreWindow(kWidth132D, kHeight132D);
}

CModel132D::~CModel132D() = default;

uint32_t CModel132D::GetCaps() {
  return CUsb::GetCaps() | 0x3000002Bu;
}

HRESULT CModel132D::InitSensor() {
  (void)WriteRegister(this, kDepth, PlbIsHighDepth() ? 1 : 0);
  (void)WriteWindow(uint16_t(ModeWidth()), uint16_t(ModeHeight()), 0, 0);
  (void)WriteRegister(this, map().resolution, index());
  (void)WriteRegister(this, map().mode, 0);
  (void)WriteRegister(this, map().conversion_gain, uint16_t(PlbGetCG()));
  HRESULT hr = SendBulkPairs(SensorSetList());
  if (FAILED(hr)) return hr;
  // The frame register is set to free run here whatever the mode; a start in trigger mode changes
  // it afterwards in StartSensor.
  const Step rows[] = {step::Wait(3), step::Write(0x1000, 0x10, OnFail::kReturn),
                       step::Write(0x2000, 1, OnFail::kReturn),
                       step::Write(kFrames, 0xFFFF, OnFail::kReturn)};
  NoStepHooks hooks;
  if (FAILED(hr = RunSteps(*this, hooks, StepList{.steps = rows}))) return hr;
  (void)bSendInitCmd(Port(), nullptr);
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CModel132D::SetTransferBlocks132D(uint16_t w, uint16_t h) {
  const bool deep = PlbIsHighDepth();
  // The ring's byte count is the new pacing value's: the ring the camera fills is the
  // one the new frame size makes.
  const cooled_d::DdrRing ring = cooled_d::DdrRingOf(map(), w, h, deep, Trigger() || m_realtime_on);
  (void)SendPairs(ring.ring);
  // Kept so that SetRealtime(0) can put the pacing back after realtime has written 0.
  m_pacing = ring.frames;
  HRESULT hr = S_OK;
  for (const HwTriple& t : ring.packing.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

HRESULT CModel132D::WriteWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  // The size is stored before the speed is set, because SetSpeedInternal sizes the transfer from
  // the stored window.
  StoreWindow(w, h);
  (void)SendPairs(WindowList132D(w, h, x, y, binned()));
  // Each binned row takes two sensor rows, so 500 output rows count as 1000 for the exposure's
  // frame.
  m_readout_height.store(binned() ? 2u * h : h, std::memory_order_relaxed);
  (void)SetSpeed(m_speed, true);
  return DdrFlush();
}

void CModel132D::SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  (void)WriteWindow(w, h, x, y);
}

HRESULT CModel132D::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)SetTransferBlocks132D(window_width(), window_height());
  const uint32_t l = LineLength132D(level, Usb3(), binned(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, kLineLength, uint16_t(l));
}

HRESULT CModel132D::SetExpoTimeInternal(uint32_t time) {
  return SendBulkPairs(
      ExposureList132D(ExposureOf132D(time, io_clock(), line_length(), readout_height())));
}

HRESULT CModel132D::SetExpoGainInternal(uint16_t gain) {
  const Gain132D g = GainOf132D(gain, PlbGetCG() == 2);
  return SendBulkPairs(HwList().Fpga(0x111F, g.a).Fpga(0x1120, g.b));
}

// Releases one short frame and leaves the exposure at 100 us. SetTriggerMode and the re-arm in
// SoftwareTrigger therefore call CallExpoProcBoth after it.
HRESULT CModel132D::ArmTrigger() {
  (void)SetExpoTimeInternal(kTriggerExposureUs);
  HRESULT hr = WriteRegister(this, kFrames, 0);
  if (FAILED(hr) || FAILED(hr = WriteRegister(this, kFrames, 1))) return hr;
  return DdrFlush();
}

HRESULT CModel132D::StartSensor() {
  if (Trigger()) {
    const HRESULT hr = ArmTrigger();
    if (FAILED(hr)) return hr;
    (void)CallExpoProcBoth();
    (void)WriteRegister(this, kFrames, 1);
    (void)SetExpoTimeInternal(kTriggerExposureUs);
    win::SleepMs(50);
  }
  return DdrFlush();
}

void CModel132D::SetTriggerMode(uint8_t /*previous*/) {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  // Trigger() already reports the new mode here, which is why the previous one is not needed.
  if (!Trigger()) {
    if (SUCCEEDED(DdrFlush())) (void)WriteRegister(this, kFrames, 0xFFFF);
    if (SUCCEEDED(WriteRegister(this, 0xEC50, 0))) (void)CallExpoProcBoth();
  } else if (SUCCEEDED(ArmTrigger())) {
    (void)CallExpoProcBoth();
  }
  win::SleepMs(50);
  (void)bLegacyInit(3);
}

HRESULT CModel132D::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  if (count == 0xFFFF) {
    if (FAILED(hr = DdrFlush())) return hr;
    return WriteRegister(this, kFrames, 0xFFFF);
  }
  // A count of 3 writes 0 and then 3. Count 0 releases nothing: it halts the stream and arms the
  // trigger again.
  if (count != 0) {
    if (FAILED(hr = WriteRegister(this, kFrames, 0))) return hr;
    return WriteRegister(this, kFrames, count);
  }
  if (FAILED(hr = bLegacyInit(0))) return hr;
  // The stream stopped here is started again on every way out: a failed step must not
  // leave the camera halted.
  const auto rearm = [this] {
    win::SleepMs(10);
    HRESULT r = ArmTrigger();
    if (FAILED(r)) return r;
    (void)CallExpoProcBoth();
    return DdrFlush();
  };
  const HRESULT held = rearm();
  hr = bLegacyInit(3);
  win::SleepMs(10);
  // The re-arm's failure takes precedence, as it came first; the restart's result shows only when
  // the re-arm succeeded.
  return FAILED(held) ? held : hr;
}

RoiRect CModel132D::AlignRoi(const RoiRect& rect) {
  return AlignRoi132D(rect, ModeWidth(), ModeHeight());
}

// A region that leaves the frame is the whole frame too: no negative size reaches the
// window registers.
void CModel132D::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = RegionOrFrame(rect, ModeWidth(), ModeHeight());
  SetWindow(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(r.left),
            uint16_t(r.top));
}

HRESULT CModel132D::SetConversionGain(int32_t gain) {
  (void)WriteRegister(this, map().conversion_gain, uint8_t(gain));
  // The gain is sent again because its code depends on the conversion gain: setting 2 switches to
  // the fixed HDR pair.
  return CallExpoProcGain();
}

HRESULT CModel132D::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  uint16_t low = 0, high = 0;
  // The result is stored only after both reads succeed, so a failed read leaves the caller's value
  // alone.
  HRESULT hr = ReadRegister(this, 0x0988, &low);
  if (FAILED(hr) || FAILED(hr = ReadRegister(this, 0x0989, &high))) return hr;
  *temperature = Temperature132D(low, high);
  return S_OK;
}

HRESULT CModel132D::SetRealtime(uint8_t mode) {
  // The flag outlives this write: later window and speed changes pass it on when they size the
  // ring.
  m_realtime_on = mode != 0;
  return WriteRegister(this, kPacing, mode != 0 ? 0 : m_pacing);
}

HRESULT CModel132D::SetSharpen(int32_t strength) {
  if (strength < 0 || strength > kMaxSharpen) return E_INVALIDARG;
  // The register counts in steps of three, truncated, so the highest strength of 500 becomes 166.
  return WriteRegister(this, kSharpen, uint16_t(strength / 3));
}

HRESULT CModel132D::SetDenoise(uint8_t strength) {
  return SendBulkPairs(cooled_d::DenoiseList(map(), strength));
}

HRESULT CModel132D::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendPairs(StepExposureList132D(step, time, io_clock(), line_length(), window_height()));
}

HRESULT CModel132D::SetSequencerGain(uint32_t step, uint32_t gain) {
  // The gain is limited before it is narrowed; 70000 would otherwise wrap to 4464.
  const Gain132D g = GainOf132D(uint16_t(std::min<uint32_t>(gain, 0xFFFF)), PlbGetCG() == 2);
  const HRESULT hr = WriteRegister(this, kStepSelect, uint16_t(step));
  if (FAILED(hr)) return hr;
  // Both codes share one register, b in the high byte: the HDR pair 40 and 4 becomes 0x0428.
  return WriteRegister(this, 0xEC40, uint16_t((g.b << 8) + g.a));
}

}  // namespace ostrel::models::uncooled_b
