#include "models/onboard_isp/oc01.h"

#include <iterator>

#include "base/usb/usb_requests.h"
#include "models/frame/roi_align.h"
#include "models/common/chip_264a.h"
#include "models/common/chip_273a.h"

namespace ostrel::models::onboard_isp {

using uncooled_a::ShutterTiming;

namespace {

constexpr uint16_t kFramesOc01 = 0x0A00;  // 0 stops, n frames, 0xFFFF runs

constexpr ProcessorRow kProcessorOc01{.lower = 0x0202, .codes = {4, 2}, .trailer_length = 60, .clock_mhz = 96.002};
constexpr IspTrailerRows kTrailersOc01 = IspTrailers(kProcessorOc01);

// Bodies the step lists call.
constexpr uint16_t kBodyReadoutModeOc01 = 1;
constexpr uint16_t kBodyIspSetupOc01 = 2;

// The sensor clocks from the processor board (page 2, 0x89-0x8C), then 10 ms.
constexpr ListTriple kClocksOc01[] = {step::Pair(0x1002, 0x89B0), step::Pair(0x1002, 0x8A0F),
                                      step::Pair(0x1002, 0x8BB0), step::Pair(0x1002, 0x8C0C), step::Sleep(10)};
// The 0x273A set-up with the high-depth words fixed and page 4 0x26 in place of page 2
// 0x16.
constexpr ListTriple kSetupOc01[] = {
    step::Pair(0x100C, 0x0080), step::Pair(0x1012, 0x0E48), step::Pair(0x1012, 0x141C), step::Pair(0x1004, 0x1A00),
    step::Pair(0x1004, 0x2602), step::Pair(0x100A, 0x32F5), step::Pair(0x100A, 0x3300), step::Pair(0x1012, 0x4128),
    step::Pair(0x100F, 0x48A3), step::Pair(0x100F, 0x4900), step::Pair(0x100F, 0x4A85), step::Pair(0x100F, 0x4B00),
    step::Pair(0x1009, 0x58A3), step::Pair(0x1009, 0x5900), step::Pair(0x1009, 0x5A85), step::Pair(0x1009, 0x5B00),
    step::Pair(0x1003, 0x6560), step::Pair(0x1003, 0x69B0), step::Pair(0x1003, 0x6A01), step::Pair(0x1002, 0x7908),
    step::Pair(0x1003, 0x8204), step::Pair(0x100A, 0xA2F6), step::Pair(0x1012, 0xA20A), step::Pair(0x100A, 0xA300),
    step::Pair(0x1002, 0xAF0D), step::Pair(0x1012, 0xC1F6), step::Pair(0x1012, 0xC70F), step::Pair(0x1012, 0xC800),
    step::Pair(0x1003, 0xC8F3), step::Pair(0x1003, 0xD0F4)};
constexpr ListTriple kAnalogOc01[] = {
    step::Pair(0x1002, 0x0501), step::Pair(0x1002, 0x0C01), step::Pair(0x1002, 0x0E01), step::Pair(0x1002, 0x1601),
    step::Pair(0x1002, 0x1B00), step::Pair(0x1002, 0x1C10), step::Pair(0x1002, 0xB000), step::Pair(0x1002, 0x22F0),
    step::Pair(0x1004, 0x5400), step::Pair(0x1004, 0x5500), step::Pair(0x1004, 0x1209), step::Pair(0x1002, 0x36F0)};
static_assert(std::size(kClocksOc01) == 5 && std::size(kSetupOc01) == 30 && std::size(kAnalogOc01) == 12);

// Standby, depth and tables, the readout mode (not checked), out of standby, the stream,
// then the processor; the first failed checked step ends the start.
constexpr Step kStartOc01[] = {step::Wait(50),
                               step::Write(0x1002, 0x0001, OnFail::kReturn),
                               {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
                               step::Table(kClocksOc01, OnFail::kReturn),
                               step::Table(kSetupOc01, OnFail::kReturn),
                               step::Table(kAnalogOc01, OnFail::kReturn),
                               step::Body(kBodyReadoutModeOc01, OnFail::kIgnore),
                               step::Write(0x1002, 0x0000, OnFail::kReturn),
                               step::Wait(30),
                               step::Write(kFramesOc01, 0, OnFail::kIgnore),
                               step::Write(kFramesOc01, 0xFFFF, OnFail::kReturn),
                               step::Body(kBodyIspSetupOc01, OnFail::kReturn),
                               step::Result0()};

constexpr Step kStopOc01[] = {step::Write(kFramesOc01, 0, OnFail::kIgnore), step::Write(0x1002, 0x0001)};

// The still switch after the index is stored: stream off and standby, the new mode, out
// of standby, the stream again (its last write answered). No exposure rescaling and no
// processor step.
constexpr Step kStillOc01[] = {step::Write(kFramesOc01, 0, OnFail::kIgnore),
                               step::Write(kFramesOc01, 0, OnFail::kIgnore),
                               step::Write(0x1002, 0x0001, OnFail::kIgnore),
                               step::Body(kBodyReadoutModeOc01, OnFail::kIgnore),
                               step::Write(0x1002, 0x0000, OnFail::kIgnore),
                               step::Wait(30),
                               step::Write(kFramesOc01, 0, OnFail::kIgnore),
                               step::Write(kFramesOc01, 0xFFFF)};

// The readout-mode words and window of modes 0 and 1.
struct ReadoutModeOc01 {
  uint16_t mode_word;    // 0x1005
  uint16_t readout;      // 0x1002
  uint32_t width, height;
  uint16_t binned;       // 0x2000
};
constexpr ReadoutModeOc01 kModesOc01[] = {{0x0003, 0x0D00, 1440, 1080, 0}, {0x0000, 0x0D11, 720, 540, 1}};

}  // namespace

const RowOc01 kOc01{.frame = IspFrameRow("Oc01", 0x11D0, 0x11D1, uncooled_a::kChipId273a, kTrailersOc01),
                    .processor = kProcessorOc01};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLengthOc01(uint16_t level, bool usb3, uint8_t mode, bool deep) {
  // [level][link: USB 3, USB 2][mode]
  constexpr uint16_t kLines[3][2][2] = {{{540, 420}, {6000, 2820}}, {{360, 330}, {3000, 1410}}, {{270, 260}, {2000, 1000}}};
  const uint32_t base = level > 2 ? 660u : kLines[level][usb3 ? 0 : 1][mode == 0 ? 0 : 1];
  return deep ? 2 * base : base;
}

ShutterTiming ExposureOc01(uint32_t time_us, uint32_t line_length, uint8_t mode, uint32_t height) {
  const uint32_t v0 = mode == 1 ? 586 : height + 46;
  return uncooled_a::ShutterCountBackRounded(time_us, kLineClockOc01, line_length, v0, 15);
}

HwList WindowListOc01(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  if (mode > 1) return HwList();
  return uncooled_a::WindowList273a(mode, w, h, x, y);
}

RoiRect AlignRoiOc01(const RoiRect& rect, uint8_t mode) {
  return AlignRegion(rect,
                     {.column_step = 8, .row_step = 4, .min_width = 272, .min_height = 32, .snap_only = mode != 0},
                     int32_t(kModesOc01[0].width), int32_t(kModesOc01[0].height));
}

// ---- Driver -------------------------------------------------------------------------------

COc01::COc01(const RowOc01& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<COc01>(row.frame, model, config, path), m_row(row) {}

COc01::~COc01() = default;

uint32_t COc01::Source(uint8_t src) {
  if (src == step_src::kDepth) return PlbIsHighDepth() ? 1 : 0;
  return 0;
}

HRESULT COc01::Body(const Step& step) {
  switch (step.id) {
    case kBodyReadoutModeOc01: return WriteReadoutMode();
    case kBodyIspSetupOc01:
      return IspSetupStandard(Port(), IspEnableDecision(Cam::m_config), CodesOf(m_row.processor, m_version, mode()),
                              in_range(), DoneWrite::kInRangeUnchecked);
    default: return E_NOTIMPL;
  }
}

HRESULT COc01::InitSensor() { return RunSteps(*this, *this, kStartOc01); }

void COc01::ShutdownCamera() { (void)RunSteps(*this, *this, kStopOc01); }

HRESULT COc01::StartSensor() { return S_OK; }

// The mode's two sensor words, its window and the camera's binning word; nothing checked.
HRESULT COc01::WriteReadoutMode() {
  const uint8_t m = mode();
  if (m >= std::size(kModesOc01)) return S_OK;
  const ReadoutModeOc01& r = kModesOc01[m];
  (void)WriteRegister(this, 0x1005, r.mode_word);
  (void)WriteRegister(this, 0x1002, r.readout);
  (void)WriteWindow(r.width, r.height, 0, 0);
  (void)WriteRegister(this, 0x2000, r.binned);
  return S_OK;
}

HRESULT COc01::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  return RunSteps(*this, *this, kStillOc01);
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT COc01::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  const uint8_t m = mode();
  if (m == 0) m_window_h.store(h, std::memory_order_relaxed);
  (void)SendPairs(WindowListOc01(m, w, h, x, y));
  return SetSpeed(m_speed, true);
}

HRESULT COc01::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLengthOc01(level, Usb3(), mode(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The sensor keeps the start tables' high-depth settings: only the camera's sample depth
// and the line length follow the format.
void COc01::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, temperature ----------------------------------------------------------

HRESULT COc01::SetExpoTimeInternal(uint32_t time) {
  return SendPairs(uncooled_a::ShutterList8D(ExposureOc01(time, line_length(), mode(), window_height())));
}

HRESULT COc01::SetExpoGainInternal(uint16_t gain) { return SendPairs(uncooled_a::GainList0404(gain)); }

HRESULT COc01::GetTemperature(int16_t* temperature) { return uncooled_a::GetTemperature121E(Port(), temperature); }

// ---- Region -------------------------------------------------------------------------------

RoiRect COc01::AlignRoi(const RoiRect& rect) { return AlignRoiOc01(rect, mode()); }

// All zero, or a region outside the mode's frame: the whole frame. The full mode counts
// its rows from the bottom.
void COc01::WriteRoiRegisters(const RoiRect& rect) {
  const uint8_t m = mode();
  const ReadoutModeOc01& full = kModesOc01[m < std::size(kModesOc01) ? m : 0];
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  const uint32_t y = m == 0 ? full.height - uint32_t(r.bottom) : uint32_t(r.top);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), y);
}

}  // namespace ostrel::models::onboard_isp
