/*
 * Drives the sensor start, window, speed, exposure, gain and trigger of CModel12AF and CModel12D6
 * over register writes. The free functions turn settings into register pairs or numbers without
 * touching the device, and the methods send what they return. Line length ties the settings
 * together: the speed stores a line extension, and the exposure divides by it, so a window or
 * speed change must come before the exposure is sent again. CModel12D6 inherits the start and the
 * exposure; because the start calls SetWindow and the trigger re-arm virtually, an override in the
 * derived class also changes how the camera starts.
 */
#include "models/uncooled_b/model_12af.h"

#include <algorithm>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_service.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/family_2048.h"
#include "models/common/family_2048_variant_1.h"
#include "models/frame/gain_codes.h"
#include "models/uncooled_b/model_12fc.h"
#include "models/uncooled_b/model_12fe.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint16_t kTrainingConfirm = 0x1041;
// A link that stays at state 0 costs ten waits of 2 ms before the timeout; one that stays at state
// 1 waits twice per attempt, about 40 ms.
constexpr uint16_t kTrainingAttempts = 10;

constexpr uint16_t kCapsVersion = 1024;
constexpr uint16_t kDenoiseVersion = 1280;
constexpr uint16_t kFastClockFrom = 1071;
constexpr uint16_t kFastClockTo = 1279;
constexpr double kFastClock = 50.0;

// Line extensions [level]: USB 3; otherwise high depth full and binned, 8-bit full and
// binned.
constexpr int32_t kExtensionUsb312AF[4] = {1000, 500, 100, 0};
// Rows are speed levels 0 to 3, and LineExtension12AF computes the column, so the column order
// here must match its index expression.
constexpr int32_t kExtension12AF[4][4] = {
    {11920, 1520, 5680, 1000}, {5680, 750, 2550, 500}, {3600, 350, 1520, 100}, {2550, 278, 996, 16}};

// The coarse gain step of a gain; the gain floor is 100 %.
uint32_t GainStep(uint32_t gain_percent) { return (std::max<uint32_t>(gain_percent, 100) - 100) / 50; }

// The link trains on the depth flag: 0x7000 = the flag, 2 ms, the state; states 1 and 3
// are confirmed; state 1 reads again after 2 ms; state 3 ends it. No restart between
// attempts.
HRESULT TrainOnDepth(CUsb& usb, const cooled_d::RegisterMap& map, uint16_t depth) {
  uint16_t state = 0;
  for (uint16_t attempt = 0; attempt < kTrainingAttempts; ++attempt) {
    state = 0;
    (void)WriteRegister(&usb, map.train_start, depth);
    win::SleepMs(2);
    // A failed read counts as state 0, so a stale or partial value can neither be confirmed nor
    // end the training.
    if (FAILED(ReadRegister(&usb, map.train_state, &state))) state = 0;
    if (state == 1 || state == 3) (void)WriteRegister(&usb, kTrainingConfirm, 0x3B32);
    if (state == 1 || state == 3) win::SleepMs(2);
    // The second read can turn state 1 into 3, which the next line accepts without another
    // confirmation. Any other result goes on to the next attempt.
    if (state == 1 && FAILED(ReadRegister(&usb, map.train_state, &state))) state = 0;
    if (state == 3) return S_OK;
  }
  OSTREL_TRACE_ERROR("%s: train state timeout, %hu", "InitSensor", state);
  return cooled_d::kTrainingTimeout;
}

}  // namespace

const SeriesRow kCModel12AF{.frame = onboard_isp::CModelFrameRow("CModel12AF"), .split_area = false};
const SeriesRow kCModel12D6{.frame = onboard_isp::CModelFrameRow("CModel12D6")};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LinesOf12AF(uint32_t time_us, double clock, uint32_t extension) {
  return uncooled_a::RoundedLines(time_us, clock, extension + kLineBase12AF);
}

// Coarse gain runs in three ranges that join without a jump. Up to step 31 the first three
// registers carry the step and 0x1007 stays at 0x89F1; from 32 to 40 they hold their step 31
// values and 0x1007 climbs by 0x400 a step; above 40 everything stays at the maximum. A gain of
// 300 is step 4, giving 0x100B = 0xB040, 0x100A = 1, 0x1009 = 0x019E.
HwList GainList12AF(uint16_t gain_percent, bool hdr) {
  const uint32_t step = GainStep(gain_percent);
  // These are the values for steps above 40: c, f and e equal what step 31 gives (31 * 16 =
  // 0x1F0), and d equals step 40's 0xA9F1.
  uint32_t c = 0x1F0, f = 7, e = 0xC000, d = 0xA9F1;
  if (step <= 31) {
    // Step 0 is raised to 1, so gains from 100 to 199 all produce the same codes.
    const uint32_t s = std::max<uint32_t>(step, 1);
    c = s * 16;
    f = (s >> 2) & 0x1FFF;
    e = (s * 0x4000) & 0xFFFF;
    d = 0x89F1;
  } else if (step <= 40) {
    d = (step * 0x400 + 0x9F1) & 0xFFFF;
  }
  HwList l;
  if (hdr) {
    // Only the first three registers are fixed in HDR; 0x1007 below still follows the gain, so HDR
    // gain changes nothing until step 33, a gain of 1750.
    l.Fpga(0x100B, 0xB010).Fpga(0x100A, 0x0004).Fpga(0x1009, 0xC19E);
  } else {
    // The subtraction wraps in unsigned arithmetic and the mask keeps 16 bits, so c = 0x10 becomes
    // 0xB010.
    l.Fpga(0x100B, (c - 0x5000) & 0xFFFF).Fpga(0x100A, f & 7).Fpga(0x1009, (e + 0x19E) & 0xFFFF);
  }
  return l.Fpga(0x1007, d);
}

HwList StepGainList12AF(uint32_t step, uint32_t gain_percent) {
  const SteppedPair p = GainCodeOf(kHalfUnitySteps, gain_percent);
  return HwList().Fpga(0xEC52, step).Fpga(0xEC40, p.first + 1u).Wait(1).Fpga(0xEC43, p.second);
}

HwList StepExposureList12AF(uint32_t step, uint32_t lines) {
  // The count is split over two 16-bit registers: 70000 lines go out as 1 and 0x1170.
  return HwList().Fpga(0xEC52, step).Fpga(0xEC41, lines >> 16).Fpga(0xEC42, lines & 0xFFFF);
}

int32_t LineExtension12AF(uint16_t level, bool usb3, bool deep, bool binned) {
  const size_t i = std::min<size_t>(level, 3);
  if (usb3) return kExtensionUsb312AF[i];
  // Deep modes use columns 0 and 1, 8-bit modes 2 and 3, with binning taking the odd one: level 0,
  // 8-bit, full resolution gives 5680.
  return kExtension12AF[i][(deep ? 0 : 2) + (binned ? 1 : 0)];
}

int32_t LineExtension12D6(uint16_t level, bool usb3, bool deep, bool binned) {
  if (usb3) return LineExtension12AF(level, true, deep, binned);
  return LineExtension12FE(level, false, deep, binned);
}

HwList FullWindowList12AF(uint16_t side, bool binned) {
  // Binning halves the side but not the rows read: a side of 1024 reads 2048 rows, so 0x6200 is
  // 2056 at both resolutions.
  const uint32_t rows = binned ? 2u * side : side;
  return HwList()
      .Fpga(0xA800, binned ? 1 : 0)
      .Fpga(0xA400, rows)
      .Fpga(0xA600, 0)
      .Fpga(0xA200, side)
      .Fpga(0x8000, 0)
      .Fpga(0x6200, rows + 8);
}

uint32_t VersionCaps12AF(uint16_t version) {
  uint32_t caps = 0;
  if (version >= kCapsVersion) caps |= 0x30000003u;
  if (version >= kDenoiseVersion) caps |= 0x20u;
  return caps;
}

double IoClock12AF(uint16_t version, double row_clock) {
  // Both bounds are inclusive: version 1279 gets 50.0 and 1280 is back on the row's clock.
  return version >= kFastClockFrom && version <= kFastClockTo ? kFastClock : row_clock;
}

// ---- CModel12AF ---------------------------------------------------------------------------

CModel12AF::CModel12AF(const SeriesRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CIoSeries(row, model, config, path) {}

CModel12AF::~CModel12AF() = default;

HRESULT CModel12AF::OpenUSB(const char* device) {
  const HRESULT hr = CIoSeries::OpenUSB(device);
  // The exposure arithmetic reads m_clock_factor, so it must be set before the first exposure is
  // sent; a failed open leaves it as it was.
  if (SUCCEEDED(hr)) m_clock_factor = IoClock12AF(version(), io_clock());
  return hr;
}

uint32_t CModel12AF::GetCaps() { return CUsb::GetCaps() | VersionCaps12AF(version()); }

HRESULT CModel12AF::InitSensor() {
  const uint16_t depth = PlbIsHighDepth() ? 1 : 0;
  (void)WriteRegister(this, 0x0200, depth);
  const HRESULT trained = TrainOnDepth(*this, map(), depth);
  // Without a trained link nothing further is written, neither the apply register nor the window.
  if (FAILED(trained)) return trained;
  (void)WriteRegister(this, map().apply, depth);
  return StartTrained();
}

HRESULT CModel12AF::StartTrained() {
  SetWindow(ResolutionSide(), ResolutionSide(), 0, 0);
  (void)WriteRegister(this, map().resolution, index());
  (void)WriteRegister(this, map().mode, 0);
  (void)WriteRegister(this, 0xF800, 0);
  (void)WriteRegister(this, map().conversion_gain, PlbGetCG());
  (void)bSendInitCmd(Port(), nullptr);
  if (Trigger()) {
    const HRESULT hr = SoftwareTrigger(0);
    // A failed re-arm ends the start here, before 0xEE00 is written.
    if (FAILED(hr)) return hr;
  }
  win::SleepMs(10);
  return WriteRegister(this, 0xEE00, 1);
}

void CModel12AF::WriteWindow(uint16_t w, uint16_t h, const HwList& pairs) {
  // The size is stored first because the speed change below reaches WriteExtension, which computes
  // the transfer blocks from the stored window. The exposure comes last, since its line count
  // needs the new extension.
  StoreWindow(w, h);
  (void)SendPairs(pairs);
  (void)SetSpeed(m_speed, true);
  win::SleepMs(100);
  (void)WriteRegister(this, map().apply, 1);
  (void)CallExpoProcBoth();
}

void CModel12AF::SetWindow(uint16_t /*w*/, uint16_t /*h*/, uint16_t /*x*/, uint16_t /*y*/) {
  const uint16_t side = ResolutionSide();
  WriteWindow(side, side, FullWindowList12AF(side, binned()));
}

RoiRect CModel12AF::AlignRoi(const RoiRect& rect) { return CUsb::AlignRoi(rect); }

void CModel12AF::WriteRoiRegisters(const RoiRect& /*rect*/) {}

// The extension is kept before the write: the exposure that follows uses it even when
// the write fails.
HRESULT CModel12AF::WriteExtension(int32_t extension) {
  (void)SetTransferBlocks(window_width(), window_height());
  StoreExtension(extension);
  return WriteRegister(this, 0x8800, uint16_t(extension));
}

HRESULT CModel12AF::SetSpeedInternal(uint16_t level, bool /*force*/) {
  return WriteExtension(LineExtension12AF(level, Usb3(), PlbIsHighDepth(), binned()));
}

HRESULT CModel12AF::SetExpoTimeInternal(uint32_t time) {
  const uint32_t lines = LinesOf12AF(time, m_clock_factor, uint32_t(extension()));
  // An exposure that rounds to 0 lines, such as a time of 0, is sent as one line.
  return SendBulkPairs(ExposureList12FC(lines == 0 ? 1 : lines));
}

HRESULT CModel12AF::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainList12AF(gain, PlbGetCG() == 2)); }

HRESULT CModel12AF::SetConversionGain(int32_t gain) {
  (void)WriteRegister(this, map().conversion_gain, uint8_t(gain));
  // The gain has to be sent again because its pairs depend on the conversion gain: mode 2 selects
  // the HDR values in GainList12AF.
  return CallExpoProcGain();
}

// The stream stopped here is started again on every way out.
HRESULT CModel12AF::SoftwareTrigger(uint16_t count) {
  if (count != 0) return CIoSeries::SoftwareTrigger(count);
  HRESULT hr = bLegacyInit(0);
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  // The result is held instead of returned so that bLegacyInit(3) runs even after a failure. The
  // held error is reported ahead of one from the restart, and exposure is sent again only if both
  // succeeded.
  HRESULT held = FramesAndApply(0);
  if (SUCCEEDED(held)) {
    (void)CallExpoProcBoth();
    held = DdrFlush();
  }
  hr = bLegacyInit(3);
  win::SleepMs(10);
  if (FAILED(held)) return held;
  if (FAILED(hr)) return hr;
  (void)CallExpoProcBoth();
  return S_OK;
}

// Uses the same stop and restart bracket as SoftwareTrigger(0), but returns nothing, so failures
// inside it are dropped and the restart is always attempted.
void CModel12AF::SetTriggerMode(uint8_t /*previous*/) {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  ArmTriggerMode(false, false);
  (void)DdrFlush();
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

HRESULT CModel12AF::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t lines = LinesOf12AF(time, m_clock_factor, uint32_t(extension()));
  return SendPairs(StepExposureList12AF(step, lines));
}

HRESULT CModel12AF::SetSequencerGain(uint32_t step, uint32_t gain) { return SendPairs(StepGainList12AF(step, gain)); }

// ---- CModel12D6 ---------------------------------------------------------------------------

CModel12D6::CModel12D6(const SeriesRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CModel12AF(row, model, config, path) {}

CModel12D6::~CModel12D6() = default;

void CModel12D6::SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  // Unlike the base class, this honours the size and offset it is given; StartTrained passes the
  // full side at offset 0, so the start still opens on the whole frame.
  WriteWindow(w, h, cooled_d::WindowList1(w, h, x, y, binned()));
}

RoiRect CModel12D6::AlignRoi(const RoiRect& rect) {
  if (!binned()) return CIoSeries::AlignRoi(rect);
  return cooled_d::AlignRoi2048(rect, ResolutionSide(), ResolutionSide(), 8, 0, 0);
}

// Calls the series' version explicitly, because the direct base class overrides it with an empty
// body and regions would otherwise never reach the camera.
void CModel12D6::WriteRoiRegisters(const RoiRect& rect) { CIoSeries::WriteRoiRegisters(rect); }

HRESULT CModel12D6::SetSpeedInternal(uint16_t level, bool /*force*/) {
  return WriteExtension(LineExtension12D6(level, Usb3(), PlbIsHighDepth(), binned()));
}

HRESULT CModel12D6::SetConversionGain(int32_t gain) { return CIoSeries::SetConversionGain(gain); }

void CModel12D6::SetTriggerMode(uint8_t /*previous*/) { SwitchTriggerMode(false, false); }

}  // namespace ostrel::models::uncooled_b
