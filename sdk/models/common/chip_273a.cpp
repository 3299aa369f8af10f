/*
 * Drives the 0x273A camera by running constant step lists and works out the register values in
 * free functions that touch no hardware. While a list runs, it calls back into CUa06: Source
 * supplies the values that depend on depth or on a still begin, and Body runs the steps that need
 * computing. Start, still switch and region changes all reach WriteWindow, which stores the full
 * mode's height and reapplies the speed, and that stores the line length. Exposures are computed
 * from those two stored values and the mode index, so the index must be stored first and the
 * window written before an exposure.
 */
#include "models/common/chip_273a.h"

#include <iterator>
#include <vector>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_a10.h"
#include "models/frame/roi_align.h"

namespace ostrel::models::uncooled_a {

namespace {

constexpr uint16_t kFrames273a = 0x0A00;  // 0 stops, n frames, 0xFFFF runs

// The depth words as step sources 1-9 (DepthWordsOf273a's order): the whole value, so
// the table rows carry 0.
constexpr uint8_t kWord273a(uint8_t index) { return uint8_t(index + 1); }
// The row names its register itself because Source returns the value alone. It must match the
// register at the same index in DepthWordsOf273a: index 2 is 0x1012 in both, giving 0x0E48 deep
// and 0x0E58 at 8 bits.
constexpr ListTriple Word273a(uint16_t reg, uint8_t index) { return {0, reg, 0, kWord273a(index)}; }

// Bodies the step lists call.
constexpr uint16_t kBodyReadoutMode273a = 1;
constexpr uint16_t kBodyStillExposure273a = 2;

// The sensor set-up: 23 pairs, then 7; each ends the start at its first failure.
constexpr ListTriple kSetup273a[] = {
    step::Pair(0x100C, 0x0080), Word273a(0x1012, 2),        step::Pair(0x1012, 0x141C), Word273a(0x1002, 1),
    step::Pair(0x1004, 0x1A00), step::Pair(0x100A, 0x32F5), step::Pair(0x100A, 0x3300), Word273a(0x1012, 3),
    step::Pair(0x100F, 0x48A3), step::Pair(0x100F, 0x4900), step::Pair(0x100F, 0x4A85), step::Pair(0x100F, 0x4B00),
    step::Pair(0x1009, 0x58A3), step::Pair(0x1009, 0x5900), step::Pair(0x1009, 0x5A85), step::Pair(0x1009, 0x5B00),
    Word273a(0x1003, 4),        Word273a(0x1003, 5),        Word273a(0x1003, 6),        step::Pair(0x1002, 0x7908),
    Word273a(0x1003, 7),        step::Pair(0x100A, 0xA2F6), Word273a(0x1012, 8)};
// In these pairs the register selects a sensor page and the value packs address and data: 0x1003
// with 0xD0F4 puts 0xF4 at address 0xD0 of page 3.
constexpr ListTriple kSetupTail273a[] = {step::Pair(0x100A, 0xA300), step::Pair(0x1002, 0xAF0D),
                                         step::Pair(0x1012, 0xC1F6), step::Pair(0x1012, 0xC70F),
                                         step::Pair(0x1012, 0xC800), step::Pair(0x1003, 0xC8F3),
                                         step::Pair(0x1003, 0xD0F4)};
// Sent apart from the tail: the start list puts two fixed writes and depth words 0 and 1 in
// between. Failures of those four are ignored, while a failing row here ends the start.
constexpr ListTriple kAnalog273a[] = {step::Pair(0x1002, 0x1B00), step::Pair(0x1002, 0x1C10),
                                      step::Pair(0x1002, 0xB000), step::Pair(0x1004, 0x5400),
                                      step::Pair(0x1004, 0x5500), step::Pair(0x1004, 0x1209),
                                      step::Pair(0x1002, 0x36F0)};
static_assert(std::size(kSetup273a) == 23 && std::size(kSetupTail273a) == 7 && std::size(kAnalog273a) == 7);

// A write whose value is asked from Source when the step runs, so one constant list serves both
// depths.
constexpr Step Sourced273a(uint16_t reg, uint8_t src, OnFail fail) {
  return {.kind = StepKind::kWrite, .reg = reg, .src = src, .fail = fail};
}

// The readout mode body comes after the tables and before address 0x00 of page 2 is cleared, so
// mode words, window and line length are all in place when 0xFFFF starts the frames.
constexpr Step kStart273a[] = {step::Wait(30),
                               Sourced273a(0x0200, step_src::kDepth, OnFail::kReturn),
                               step::Table(kSensorClocks287a, OnFail::kReturn),
                               step::Table(kSetup273a, OnFail::kReturn),
                               step::Table(kSetupTail273a, OnFail::kReturn),
                               step::Write(0x1002, 0x0501, OnFail::kIgnore),
                               step::Write(0x1002, 0x0E01, OnFail::kIgnore),
                               Sourced273a(0x1002, kWord273a(0), OnFail::kIgnore),
                               Sourced273a(0x1002, kWord273a(1), OnFail::kIgnore),
                               step::Table(kAnalog273a, OnFail::kReturn),
                               step::Body(kBodyReadoutMode273a, OnFail::kIgnore),
                               step::Write(0x1002, 0x22F0, OnFail::kIgnore),
                               step::Write(0x1002, 0x0000, OnFail::kIgnore),
                               step::Wait(25),
                               step::Write(kFrames273a, 0),
                               step::Wait(10),
                               step::Write(kFrames273a, 0xFFFF)};

// Frames stop before the sensor goes to standby; the ignored failure of the first write still lets
// the standby write go out.
constexpr Step kStop273a[] = {step::Write(kFrames273a, 0, OnFail::kIgnore), step::Write(0x1002, 0x0001)};

// The still switch after the index is stored: stream off and standby, the new mode, the
// rescaled exposure on a begin, out of standby, the stream again (its last write
// answered).
constexpr Step kStill273a[] = {step::Write(kFrames273a, 0, OnFail::kIgnore),
                               step::Wait(10),
                               step::Write(kFrames273a, 0, OnFail::kIgnore),
                               step::Write(0x1002, 0x0001, OnFail::kIgnore),
                               step::Body(kBodyReadoutMode273a, OnFail::kIgnore),
                               step::When(step_src::kStillOn, Cond::kNonZero, 0, 1),
                               step::Body(kBodyStillExposure273a, OnFail::kIgnore),
                               step::Write(0x1002, 0x0000, OnFail::kIgnore),
                               step::Wait(25),
                               step::Write(kFrames273a, 0, OnFail::kIgnore),
                               step::Wait(10),
                               step::Write(kFrames273a, 0xFFFF)};

constexpr OpenTailStep kVersionByte273a[] = {{.op = OpenTailOp::kRevisionByte}};

}  // namespace

const OpenForm kOpenUsb273a{.chip_reg = 0xFFFF, .tail = kVersionByte273a, .result = OpenResult::kZero};

const Row273a kUa06{.frame = UncooledFrameRow("Ua06", 0x11CE, 0x11CF, kChipId273a, &kOpenUsb273a, kTrailerPlus4)};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLength273a(uint16_t level, bool usb3, uint8_t mode, bool deep) {
  // [level][mode]: USB 3 8-bit, USB 3 deep, USB 2.
  constexpr uint16_t kLines[3][2][3] = {{{576, 1152, 5760}, {480, 792, 3000}},
                                        {{384, 768, 3840}, {336, 528, 2040}},
                                        {{288, 576, 2880}, {240, 396, 1500}}};
  // Levels past the table share 660 in both modes, and the depth matters on USB 2 alone: level 3
  // deep gives 660 on USB 3 and 1320 on USB 2.
  if (level > 2) return usb3 || !deep ? 660u : 2u * 660u;
  const uint16_t* row = kLines[level][mode == 0 ? 0 : 1];
  // USB 3 needs its own deep column because the ratio differs by mode: level 0 goes from 576 to
  // 1152 in mode 0, but from 480 to 792 in mode 1.
  if (usb3) return row[deep ? 1 : 0];
  return deep ? 2u * row[2] : row[2];
}

// The time becomes a rounded count of lines, time x 73.84 / line length, and the shutter is the
// frame length less that count. At 1000 us and 576 clocks that is 128 lines, so a 1126-line frame
// gets shutter 998. An exposure too long for V0 stretches the frame to leave the margin of 15.
ShutterTiming Exposure273a(uint32_t time_us, uint32_t line_length, uint8_t mode, uint32_t height) {
  // Mode 1 cannot use the height passed in: WriteWindow stores it in mode 0 alone, so it may still
  // be 1080 here. The constant equals 540 + 46.
  const uint32_t v0 = mode == 1 ? 586 : height + 46;
  return ShutterCountBackRounded(time_us, kLineClock273a, line_length, v0, 15);
}

// The order is a contract: Source picks a word by index and the setup rows repeat its register, so
// moving an entry means changing those rows too. Both depths keep the same register at each index.
DepthWords273a DepthWordsOf273a(bool deep) {
  if (deep)
    return {{{0x1002, 0x0C01}, {0x1002, 0x1601}, {0x1012, 0x0E48}, {0x1012, 0x4128}, {0x1003, 0x6560},
             {0x1003, 0x69B0}, {0x1003, 0x6A01}, {0x1003, 0x8204}, {0x1012, 0xA20A}}};
  return {{{0x1002, 0x0C02}, {0x1002, 0x1602}, {0x1012, 0x0E58}, {0x1012, 0x412A}, {0x1003, 0x6500},
           {0x1003, 0x6510}, {0x1003, 0x6502}, {0x1003, 0x8201}, {0x1012, 0xA206}}};
}

// The flag and the word set are separate arguments because SetHighBitDepth takes them from
// different places.
HwList DepthList273a(bool flag, bool deep) {
  HwList l;
  l.Fpga(0x0200, flag ? 1 : 0);
  for (const auto& w : DepthWordsOf273a(deep)) l.Fpga(w[0], w[1]);
  return l;
}

// In mode 0 the sensor crops, so the camera's offsets stay at 1 and 14 wherever the region lies.
// In other modes the camera crops: x 16, y 100 gives 3 and 112. Widths and columns are divided by
// 8 and lose any remainder, which the 8-column rounding in AlignRoi273a avoids.
HwList WindowList273a(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  if (mode != 0) return l.Fpga(0xA200, w / 8).Fpga(0xA400, h).Fpga(0xA600, (x + 8) / 8).Fpga(0xA800, y + 12);
  SensorWindow5(l, w, h, x, y);
  return l.Fpga(0xA200, w / 8).Fpga(0xA400, h).Fpga(0xA600, 1).Fpga(0xA800, 14);
}

RoiRect AlignRoi273a(const RoiRect& rect, uint8_t mode) {
  return AlignRegion(rect,
                     {.column_step = 8, .row_step = 4, .min_width = 520, .min_height = 32, .snap_only = mode != 0},
                     int32_t(kWidth273a), int32_t(kHeight273a));
}

// The product is formed in 64 bits and capped, since a wrapped one would turn a very long exposure
// into a short one. Into mode 1 the shift rounds down, so 3 us becomes 0.
uint32_t StillExposure273a(uint32_t time_us, uint8_t new_mode) {
  if (new_mode != 0) return time_us >> 2;
  const uint64_t t = uint64_t(time_us) * 4;
  return t > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(t);
}

// ---- Driver -------------------------------------------------------------------------------

CUa06::CUa06(const Row273a& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa06>(row.frame, model, config, path) {}

CUa06::~CUa06() = default;

// Depth is read afresh for each step, so the pixel format must be set before a list runs. The two
// named sources are tested before the range 1-9, and their ids must stay outside it or they would
// hide a depth word. Unknown ids give 0.
uint32_t CUa06::Source(uint8_t src) {
  const bool deep = PlbIsHighDepth();
  if (src == step_src::kDepth) return deep ? 1 : 0;
  if (src == step_src::kStillOn) return m_still_exposure != 0 ? 1 : 0;
  if (src >= kWord273a(0) && src <= kWord273a(8)) return DepthWordsOf273a(deep)[src - 1][1];
  return 0;
}

// Both lists that call these bodies ignore their result, so a failure here does not end a start or
// a still switch.
HRESULT CUa06::Body(const Step& step) {
  switch (step.id) {
    case kBodyReadoutMode273a: return WriteReadoutMode();
    case kBodyStillExposure273a:
      // Takes off the 1 that SwitchStill added. The list's condition skips this step when the
      // field is 0, so the subtraction cannot wrap. It follows the readout mode step, which has
      // just stored the new mode's line length.
      return SendPairs(ShutterList8D(Exposure273a(m_still_exposure - 1, line_length(), mode(), window_height())));
    default: return E_NOTIMPL;
  }
}

HRESULT CUa06::InitSensor() { return RunSteps(*this, *this, kStart273a); }

// The result is dropped, as a caller that is closing the camera gets no status from a void method.
void CUa06::ShutdownCamera() { (void)RunSteps(*this, *this, kStop273a); }

// Nothing is left to do, because the list run by InitSensor already ends with 0xFFFF in the frame
// register.
HRESULT CUa06::StartSensor() { return S_OK; }

// The current mode's entry of the resolution table (an index past the table's end reads
// the full mode's).
const OstrelResolution& CUa06::ModeSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[mode() < std::size(res) ? mode() : 0];
}

// The mode's two sensor words and its window; nothing checked.
HRESULT CUa06::WriteReadoutMode() {
  // Modes other than 0 and 1 leave the two mode words as they are and still get a window.
  const uint8_t m = mode();
  if (m == 0) {
    (void)WriteRegister(this, 0x1005, 0x0003);
    (void)WriteRegister(this, 0x1002, 0x0D00);
  } else if (m == 1) {
    (void)WriteRegister(this, 0x1005, 0x0000);
    (void)WriteRegister(this, 0x1002, 0x0D22);
  }
  // The window is always the mode's whole frame, so a region set earlier does not survive a start
  // or a still switch.
  const OstrelResolution& r = ModeSize();
  (void)WriteWindow(r.width, r.height, 0, 0);
  return S_OK;
}

// The exposure is taken for the new mode before the switch: 4 x e into the full mode,
// e / 4 out of it.
HRESULT CUa06::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  // Both indices are stored before the list runs because mode() reads m_resolution_link, and
  // through it the mode words, the window, the line length and V0 are chosen.
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  // Held as time + 1, so a begin with an exposure of 0 still writes it.
  m_still_exposure = still != 0 ? StillExposure273a(PlbGetExpoTime(), resolution) + 1 : 0;
  const HRESULT hr = RunSteps(*this, *this, kStill273a);
  // Cleared so that the still source reads 0 outside a begin.
  m_still_exposure = 0;
  return hr;
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CUa06::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  const uint8_t m = mode();
  if (m == 0) {
    // Kept for Exposure273a, whose V0 in this mode is height + 46; a 540-row region gives 586.
    m_window_h.store(h, std::memory_order_relaxed);
    (void)SendPairs(WindowList273a(0, w, h, x, y));
  } else {
    // The camera-only words go out one register at a time instead of as one batch.
    const HwList words = WindowList273a(m, w, h, x, y);
    for (const HwTriple& t : words.triples()) (void)WriteRegister(this, t.reg, t.value);
  }
  // The line length depends on the mode, so the speed is applied again after every window. Its
  // result is the one returned; failed window writes go unreported.
  return SetSpeed(m_speed, true);
}

HRESULT CUa06::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength273a(level, Usb3(), mode(), PlbIsHighDepth());
  // Stored before the write, so later exposures use this length even if the write fails. The
  // largest value, 11520, fits the 16-bit register.
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The argument sets the 0x0200 flag, while the nine words follow the current pixel format, which
// the caller must therefore change first. The speed is reapplied because the line length depends
// on depth too.
void CUa06::SetHighBitDepth(bool deep) {
  (void)SendPairs(DepthList273a(deep, PlbIsHighDepth()));
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, temperature, version ---------------------------------------------------

HRESULT CUa06::SetExpoTimeInternal(uint32_t time) {
  return SendPairs(ShutterList8D(Exposure273a(time, line_length(), mode(), window_height())));
}

HRESULT CUa06::SetExpoGainInternal(uint16_t gain) { return SendPairs(GainList0404(gain)); }

HRESULT CUa06::GetTemperature(int16_t* temperature) { return GetTemperature321E(Port(), temperature); }

HRESULT CUa06::ReadFpgaVersion(uint16_t* version) { return cooled_a::ReadFpgaVersionNow(*this, version); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CUa06::AlignRoi(const RoiRect& rect) { return AlignRoi273a(rect, mode()); }

// All zero, or a region outside the mode's frame: the whole frame. The full mode counts
// its rows from the bottom.
void CUa06::WriteRoiRegisters(const RoiRect& rect) {
  const uint8_t m = mode();
  const OstrelResolution& full = ModeSize();
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  // A region over rows 0 to 540 starts at 1080 - 540 = 540 on the sensor, and the whole frame at
  // 0. RegionOrFrame has replaced any region outside the frame, so the subtraction cannot go below
  // 0.
  const uint32_t y = m == 0 ? kHeight273a - uint32_t(r.bottom) : uint32_t(r.top);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), y);
}

}  // namespace ostrel::models::uncooled_a
