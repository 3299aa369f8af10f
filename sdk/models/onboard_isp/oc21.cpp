#include "models/onboard_isp/oc21.h"

#include <array>
#include <iterator>

#include "base/usb/vendor_request.h"
#include "models/onboard_isp/oc16_oc23.h"
#include "models/common/chip_1200.h"

namespace ostrel::models::onboard_isp {

using uncooled_a::ShutterTiming;
namespace sensor1200 = uncooled_a::sensor1200;

namespace {

constexpr uint16_t kStreamOc21 = 0x0A00;  // 0 stops, 0xFFFF runs
constexpr uint16_t kModeRegisterOc21 = 0x2000;
constexpr uint32_t kMarginOc21 = 10;

// Driver sources and bodies of the step lists.
constexpr uint8_t kSrcBinnedOc21 = 1;  // 1 at index 1
constexpr uint16_t kBodyReadoutModeOc21 = 1;
constexpr uint16_t kBodyIspSetupOc21 = 2;
constexpr uint16_t kBodyReadoutBytesOc21 = 3;  // the index's four readout-mode bytes, one write each

constexpr ProcessorRow kProcessorOc21{.lower = 0x0200, .codes = {4, 4}, .trailer_length = 60, .clock_mhz = 84.001};
constexpr IspTrailerRows kRangeTrailersOc21 = IspTrailers(kProcessorOc21);
// The range's trailers with the faster stamp clock of the later boards between them.
constexpr std::array<VersionedTrailer, 4> kTrailersOc21 = {
    {kRangeTrailersOc21[0], kRangeTrailersOc21[1], {kFastBoardOc21, TrailerFromEnd(60, 98.18, 4)},
     kRangeTrailersOc21[2]}};

// The mode list without the black-level row (the camera sets 0x0045 itself).
constexpr auto kModeFullOc21 = sensor1200::ModeList<false>(false);
constexpr auto kModeBinnedOc21 = sensor1200::ModeList<false>(true);
// Table C: the sensor out of standby and started.
constexpr ListTriple kTableCOc21[] = {sensor1200::S8(0x001A, 0x01), sensor1200::S8(0x0000, 0x06), step::Sleep(10),
                                      sensor1200::S8(0x0000, 0x04), step::Sleep(30), sensor1200::S8(0x0001, 0x11)};
static_assert(std::size(kModeFullOc21) == 9 && std::size(kTableCOc21) == 6);

// The fixed camera windows: width (in tens at index 0, in fours at index 1), height,
// column and row offsets, and the mode register.
constexpr ListTriple kWindowFullOc21[] = {step::Pair(0xA200, 400), step::Pair(0xA400, 3000), step::Pair(0xA600, 13),
                                          step::Pair(0xA800, 22), step::Pair(kModeRegisterOc21, 0)};
constexpr ListTriple kWindowBinnedOc21[] = {step::Pair(0xA200, 512), step::Pair(0xA400, 1080), step::Pair(0xA600, 15),
                                            step::Pair(0xA800, 10), step::Pair(kModeRegisterOc21, 1)};

// The later boards' mode register write, result not looked at.
constexpr Step FastBoardStepOc21(uint16_t steps) {
  return step::When(step_src::kVersion, Cond::kAtLeast, kFastBoardOc21, steps);
}

// Steps 2 to 6 end the start at their first failure; the window, the stream and the
// mode register writes are not checked; a failed processor set-up ends the start with
// its code.
constexpr Step kPowerUpOc21[] = {
    step::Wait(50),
    FastBoardStepOc21(1),
    step::Write(kModeRegisterOc21, 2, OnFail::kIgnore),
    step::Wait(10),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    {.kind = StepKind::kTriples, .src = kSrcBinnedOc21, .table = kModeFullOc21, .fail = OnFail::kReturn,
     .alt = kModeBinnedOc21},
    step::Table(sensor1200::kTableG1, OnFail::kReturn),
    step::Table(sensor1200::kTableG2.rows, OnFail::kReturn),
    step::Table(kTableCOc21, OnFail::kReturn),
    FastBoardStepOc21(1),
    step::Write(kModeRegisterOc21, 2, OnFail::kIgnore),
    step::Body(kBodyReadoutModeOc21, OnFail::kIgnore),
    step::Write(kStreamOc21, 0, OnFail::kIgnore),
    step::Wait(10),
    step::Write(kStreamOc21, 0xFFFF, OnFail::kIgnore),
    step::Body(kBodyIspSetupOc21, OnFail::kReturn),
    step::Result0()};

// Stream off, the sensor in standby.
constexpr Step kStopOc21[] = {step::Write(kStreamOc21, 0), step::Wait(10), step::Write(kStreamOc21, 0),
                              step::Sensor8(0x0000, 3)};

// The still switch after the index is stored: the stream stopped, the new window and
// readout-mode bytes, the stream again; nothing answered and the processor's codes
// kept.
constexpr Step kStillOc21[] = {step::Write(kStreamOc21, 0, OnFail::kIgnore),
                               step::Wait(10),
                               step::Write(kStreamOc21, 0, OnFail::kIgnore),
                               step::Body(kBodyReadoutModeOc21, OnFail::kIgnore),
                               step::Wait(10),
                               {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth,
                                .fail = OnFail::kIgnore},
                               step::Body(kBodyReadoutBytesOc21, OnFail::kIgnore),
                               step::Write(kStreamOc21, 0, OnFail::kIgnore),
                               step::Wait(10),
                               step::Write(kStreamOc21, 0xFFFF, OnFail::kIgnore),
                               step::Wait(100),
                               step::Result0()};

// Line lengths by level: USB 3 at index 0 (8 bits, deep), USB 3 at index 1 (either
// depth), USB 2 at index 0 and 1 (doubled when deep).
constexpr SpeedLevel kSpeedsOc21[] = {{{1900, 2520}, {720, 720}, 10800, 2400},
                                      {{860, 1720}, {560, 560}, 8800, 2000},
                                      {{660, 1320}, {460, 460}, 6600, 1600},
                                      {{530, 1060}, {360, 360}, 5400, 1200}};
constexpr uint32_t kLinePastTableOc21 = 880;

constexpr FrameRow FrameRowOc21() {
  FrameRow f = IspFrameRow("Oc21", 0x1134, 0x1135, kChipIdOc21, kRangeTrailersOc21);
  f.trailer = kTrailersOc21;
  return f;
}

}  // namespace

const RowOc21 kOc21{.frame = FrameRowOc21(), .processor = kProcessorOc21};

// ---- Arithmetic ---------------------------------------------------------------------------

ShutterTiming ExposureOc21(uint32_t time_us, uint32_t line_length, uint8_t index) {
  return uncooled_a::ShutterCountBack(time_us, kLineClockOc21, line_length, index == 1 ? 2275 : 3120, kMarginOc21);
}

uint32_t LineLengthOc21(uint16_t level, bool usb3, uint8_t index, bool deep) {
  const uint8_t column = index == 1 ? 1 : 0;
  if (level < std::size(kSpeedsOc21)) return LineLengthOf(kSpeedsOc21, level, usb3, column, deep);
  return !usb3 && deep ? 2 * kLinePastTableOc21 : kLinePastTableOc21;
}

// The same byte as the 16-bit sensors' low black-level byte: (v >> 2) or (v << 2), low 8 bits.
uint8_t BlackLevelOc21(int32_t level, bool deep) { return uint8_t(BlackLevelBytes(level, deep)[0]); }

std::span<const ListTriple> CameraWindowOc21(uint8_t index) {
  if (index == 1) return kWindowBinnedOc21;
  return kWindowFullOc21;
}

// ---- Driver -------------------------------------------------------------------------------

COc21::COc21(const RowOc21& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<COc21>(row.frame, model, config, path), m_row(row) {}

COc21::~COc21() = default;

uint32_t COc21::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case step_src::kVersion: return m_version;
    case kSrcBinnedOc21: return index() == 1 ? 1 : 0;
    default: return 0;
  }
}

HRESULT COc21::Body(const Step& step) {
  switch (step.id) {
    case kBodyReadoutModeOc21: return WriteReadoutMode();
    case kBodyIspSetupOc21:
      return IspSetupStandard(Port(), IspEnableDecision(Cam::m_config), CodesOf(m_row.processor, m_version, index()),
                              in_range(), DoneWrite::kInRangeUnchecked);
    case kBodyReadoutBytesOc21:
      for (const ListTriple& t : sensor1200::ReadoutModeRows(index() == 1))
        (void)WriteRegister(this, t.reg, t.value);
      return S_OK;
    default: return E_NOTIMPL;
  }
}

HRESULT COc21::SendEach(const HwList& list) {
  HRESULT hr = S_OK;
  for (const HwTriple& t : list.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT COc21::StartSensor() { return S_OK; }

HRESULT COc21::PowerUpSensor() { return RunSteps(*this, *this, kPowerUpOc21); }

void COc21::ShutdownCamera() { (void)RunSteps(*this, *this, kStopOc21); }

HRESULT COc21::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  return RunSteps(*this, *this, kStillOc21);
}

// The window pairs stop quietly at a refused write.
HRESULT COc21::WriteReadoutMode() {
  (void)SendHostPairs(*this, *this, CameraWindowOc21(index()));
  win::SleepMs(10);
  (void)SetSpeed(m_speed, true);
  return S_OK;
}

// ---- Speed, depth, black level ------------------------------------------------------------

// L is stored before the write: the exposure that follows uses it even when the write fails.
HRESULT COc21::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLengthOc21(level, Usb3(), index(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The sensor keeps its start settings: only the camera's sample depth and the line
// length follow the format.
void COc21::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

HRESULT COc21::SetBlackLevel(int32_t level) {
  return WriteSensorReg8(this, 0x0045, BlackLevelOc21(level, PlbIsHighDepth()));
}

// ---- Exposure, gain -----------------------------------------------------------------------

// Every write goes out; only the frame length's low word is answered.
HRESULT COc21::SetExpoTimeInternal(uint32_t time) {
  return SendEach(uncooled_a::ExposureList1200(ExposureOc21(time, line_length(), index())));
}

// Code 2048 - 204800 / g (gains below 100 % taken as 100 %): 0x0009 the low byte, 0x000A
// the rest; the second write is answered.
HRESULT COc21::SetExpoGainInternal(uint16_t gain) {
  return SendEach(uncooled_a::GainList1200(uncooled_a::GainLaw1200::kIntegerQuotient, gain));
}

}  // namespace ostrel::models::onboard_isp
