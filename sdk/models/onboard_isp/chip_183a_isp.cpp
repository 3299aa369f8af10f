#include "models/onboard_isp/chip_183a_isp.h"

#include <algorithm>
#include <array>

#include "base/usb/vendor_request.h"
#include "models/common/chip_294a.h"
#include "models/common/family_5440_io.h"
#include "models/frame/frame_math.h"
#include "models/common/chip_183a_frame_memory.h"

namespace ostrel::models::onboard_isp {

using uncooled_a::ShutterTiming;

namespace {

using uncooled_a::kFrames183a;

constexpr uint16_t kBodyIspSetup183aIsp = 2;  // the bodies 1 and 4 are Ua24's still switch's
constexpr uint16_t kLaterSetupRegister = 0xBE00;
constexpr uint32_t kMargin183aIsp = 15;

constexpr ProcessorRow kProcessorOc28{.lower = 0x0201, .codes = {8, 2}, .trailer_length = 60, .clock_mhz = 85.092};
constexpr IspTrailerRows kRangeTrailersOc28 = IspTrailers(kProcessorOc28);
// The range's trailers with the faster stamp clock of the later firmware between them.
constexpr std::array<VersionedTrailer, 4> kTrailersOc28 = {
    {kRangeTrailersOc28[0], kRangeTrailersOc28[1], {kFastClockOc28, TrailerFromEnd(60, 98.18, 4)},
     kRangeTrailersOc28[2]}};

// Oc30 has no version test: the 68-byte trailer and the answered set-up at every word.
constexpr ProcessorRow kProcessorOc30{.ranged = false, .codes = {4, 4}, .trailer_length = 68, .clock_mhz = 107.0};
constexpr IspTrailerRows kTrailersOc30 = IspTrailers(kProcessorOc30);

// 30 ms, Ua24's sensor block, depth and standby (not checked), the readout mode, Ua24's
// run table, the stream; then the processor.
#define OSTREL_START_183A_ISP                                                                       \
  step::Wait(30), step::Table(uncooled_a::kSensorBlock183a, OnFail::kReturn),                       \
      {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},  \
      step::Write(0x1000, 0x0200, OnFail::kIgnore),                                                 \
      step::Body(uncooled_a::kBodyReadoutMode183a, OnFail::kIgnore),                                \
      step::Table(uncooled_a::kRun183a, OnFail::kReturn), step::Write(kFrames183a, 0, OnFail::kIgnore), \
      step::Wait(10), step::Write(kFrames183a, 0xFFFF, OnFail::kReturn),                            \
      step::Body(kBodyIspSetup183aIsp, OnFail::kReturn)

// Oc28: 0xEE00 and 0xBE00 inside the set-up body by version word, then 0.
constexpr Step kStartOc28[] = {OSTREL_START_183A_ISP, step::Result0()};
// Oc30: 0xBE00 and 0xEE00 after IspInit, each ending the start with its failure; the
// last one's result answered.
constexpr Step kStartOc30[] = {OSTREL_START_183A_ISP, step::Write(kLaterSetupRegister, 14, OnFail::kReturn),
                               step::Write(kIspDoneRegister, 1)};
#undef OSTREL_START_183A_ISP

// Oc28's speed levels: USB 3 at index 0 and 1 (8 bits, deep), at index 2 (either depth),
// USB 2 at index 0, 1, 2 (doubled when deep).
struct SpeedOc28 {
  uint16_t usb3[3][2];
  uint16_t usb2[3];
};
constexpr SpeedOc28 kSpeedsOc28[] = {{{{1480, 2960}, {520, 860}, {400, 400}}, {14716, 3696, 1632}},
                                     {{{1000, 2000}, {340, 580}, {300, 300}}, {9934, 2494, 1100}},
                                     {{{850, 1700}, {254, 500}, {210, 260}}, {7358, 1848, 816}}};
constexpr uint32_t kLinePastTableOc28 = 740;

// Oc28's window words by index in and out of the version range: 0xA200, 0xA600, 0xA800
// (0: written after the checked list, 41 at index 0).
struct WindowOc28 {
  uint16_t a200, a600, a800;
};
constexpr WindowOc28 kWindowsOc28[2][2] = {{{1360, 37, 0}, {544, 15, 0}}, {{684, 16, 15}, {456, 11, 16}}};

// Oc30's window words 0xA200, 0xA400, 0xA600, 0xA800 by index.
constexpr std::array<uncooled_a::Window183a, 3> kWindowsOc30 = {
    {{0x0550, 0x0E40, 0x0017, 0x0029}, {0x02AC, 0x0720, 0x000C, 0x000F}, {0x01C8, 0x04C0, 0x0008, 0x000F}}};

}  // namespace

const Row183aIsp kOc28{.frame = [] {
                         FrameRow f = IspFrameRow("Oc28", 0x1122, 0x1123, uncooled_a::kChipId183a, kRangeTrailersOc28,
                                                  &uncooled_a::kOpenUsb183aFpga);
                         f.trailer = kTrailersOc28;
                         return f;
                       }(),
                       .processor = kProcessorOc28,
                       .model = Model183aIsp::kOc28};
const Row183aIsp kOc30{.frame = IspFrameRow("Oc30", 0x1328, 0x1329, uncooled_a::kChipId183a, kTrailersOc30,
                                            &uncooled_a::kOpenUsb183aFpga),
                       .processor = kProcessorOc30,
                       .model = Model183aIsp::kOc30};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLengthOc28(uint16_t level, bool usb3, uint8_t index, bool deep) {
  if (level >= std::size(kSpeedsOc28)) return usb3 || !deep ? kLinePastTableOc28 : 2 * kLinePastTableOc28;
  const SpeedOc28& s = kSpeedsOc28[level];
  const uint8_t column = std::min<uint8_t>(index, 2);
  if (usb3) return s.usb3[column][deep ? 1 : 0];
  return deep ? 2u * s.usb2[column] : s.usb2[column];
}

ModeOc28 ModeListOc28(uint8_t index, uint16_t version) {
  ModeOc28 m;
  if (index >= 2) {
    m.checked = uncooled_a::ModeList183a(2);
    return m;
  }
  const bool ranged = version >= kWindowVersionOc28 && version <= kVersionUpper;
  const WindowOc28& w = kWindowsOc28[index][ranged ? 0 : 1];
  uncooled_a::ReadoutList183a(m.checked, index).Fpga(0xA200, w.a200).Fpga(0xA600, w.a600);
  if (index == 0) {
    m.single.Fpga(0xA400, uncooled_a::kHeight183a).Fpga(0xA800, 41).Fpga(0x2000, 0);
  } else {
    m.checked.Fpga(0xA800, w.a800);
    m.single.Fpga(0xA400, 1824).Fpga(0x2000, 1);
  }
  return m;
}

uint32_t LineBaseOc30(uint8_t index, bool usb3, bool deep) {
  if (usb3) {
    if (index == 0) return deep ? 1280 : 640;
    return index == 1 ? (deep ? 500 : 254) : (deep ? 260 : 210);
  }
  const uint32_t base = index == 0 ? 7358 : index == 1 ? 1848 : 816;
  return deep ? 2 * base : base;
}

uint32_t PreciseMaxOc30(uint32_t frame_min, uint32_t line_length) {
  const uint64_t divisor = uint64_t(frame_min) * line_length;
  return divisor == 0 ? 0 : uint32_t(kRate183aIsp / divisor);
}

uint32_t PreciseMinOc30(uint32_t line_base) {
  const uint64_t divisor = uint64_t(line_base) * 65520;
  return divisor == 0 ? 1 : uint32_t(kRate183aIsp / divisor) + 1;
}

ShutterTiming ExposureOc30(uint32_t time_us, uint32_t line_length, uint32_t frame_min, uint32_t precise,
                           uint8_t index) {
  const uint32_t p = std::min(precise, PreciseMaxOc30(frame_min, line_length));
  const uint32_t v0 =
      FrameLines({.numerator = kRate183aIsp, .line_length = line_length, .precise = p, .min_frame = frame_min});
  // Ua24's line count: t x 48 less the index's offset, at least 4, 8 at index 2.
  const uint32_t lines =
      uncooled_a::Exposure183a(uncooled_a::Model183a::kUa24, time_us, line_length, index, false, 0).lines;
  return uncooled_a::CountBackLines(lines, v0, kMargin183aIsp);
}

HwList ModeListOc30(uint8_t index) {
  const uint8_t i = std::min<uint8_t>(index, 2);
  return uncooled_a::ModeList183a(i, kWindowsOc30[i]);
}

// ---- Driver -------------------------------------------------------------------------------

COc183a::COc183a(const Row183aIsp& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<COc183a>(row.frame, model, config, path), m_row(row) {}

COc183a::~COc183a() = default;

uint32_t COc183a::Source(uint8_t src) {
  if (src == step_src::kDepth) return PlbIsHighDepth() ? 1 : 0;
  return 0;
}

HRESULT COc183a::Body(const Step& step) {
  switch (step.id) {
    case uncooled_a::kBodyReadoutMode183a: return WriteReadoutMode();
    case uncooled_a::kBodyExpoGain183a: return CallExpoProcGain();
    case kBodyIspSetup183aIsp: {
      // Oc28 writes 0xEE00 in range and 0xBE00 on the later firmware, neither checked;
      // Oc30's follow in its start list.
      const HRESULT hr = IspSetupStandard(Port(), IspEnableDecision(Cam::m_config),
                                          CodesOf(m_row.processor, m_version, index()), in_range() && !Oc30(),
                                          DoneWrite::kInRangeUnchecked);
      if (FAILED(hr) || Oc30()) return hr;
      if (m_version >= kLaterFirmware183aIsp && m_version <= kVersionUpper)
        (void)WriteRegister(this, kLaterSetupRegister, 14);
      return S_OK;
    }
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT COc183a::InitSensor() {
  return Oc30() ? RunSteps(*this, *this, kStartOc30) : RunSteps(*this, *this, kStartOc28);
}

HRESULT COc183a::StartSensor() { return S_OK; }

void COc183a::ShutdownCamera() { (void)RunSteps(*this, *this, uncooled_a::kStop183a); }

HRESULT COc183a::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  return RunSteps(*this, *this, uncooled_a::kStillUa24);
}

HRESULT COc183a::WriteReadoutMode() {
  const uint8_t i = index();
  if (!Oc30()) {
    const ModeOc28 m = ModeListOc28(i, m_version);
    (void)SendPairs(m.checked);
    for (const HwTriple& t : m.single.triples()) (void)WriteRegister(this, t.reg, t.value);
    return SetSpeed(m_speed, true);
  }
  (void)SendPairs(ModeListOc30(i));
  const cooled_b::Mode5440 mode = cooled_b::ModeOf5440(i);
  m_window_w.store(mode.width, std::memory_order_relaxed);
  m_window_h.store(mode.height, std::memory_order_relaxed);
  (void)SetBandwidth(m_bandwidth, false);
  return CallExpoProcBoth();
}

// ---- Speed, bandwidth, depth --------------------------------------------------------------

// L is stored before the write: the exposure that follows uses it even when the write fails.
HRESULT COc183a::SetSpeedInternal(uint16_t level, bool force) {
  if (Oc30()) return CSonyCmos::SetSpeedInternal(level, force);
  const uint32_t l = LineLengthOc28(level, Usb3(), index(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// Every write goes out; the first refused one is answered, and the pipeline keeps the
// percentage for the next start either way.
HRESULT COc183a::SetBandwidth(uint8_t percent, bool apply) {
  if (!Oc30()) return CSonyCmos::SetBandwidth(percent, apply);
  const uint8_t i = index();
  const bool deep = PlbIsHighDepth();
  m_frame_min.store(cooled_b::ModeOf5440(i).frame_min, std::memory_order_relaxed);
  const LinePackingValues packing = LinePacking(m_window_w.load(std::memory_order_relaxed) & 0xFFFF,
                                                m_window_h.load(std::memory_order_relaxed) & 0xFFFF, deep);
  const uint32_t base = LineBaseOc30(i, Usb3(), deep);
  m_line_base.store(base, std::memory_order_relaxed);
  const uint32_t l = cooled_b::LineLength5440(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  HwList writes;
  writes.Fpga(0x5C00, packing.word)
      .Fpga(0x5E00, packing.rows)
      .Fpga(0x8000, uint16_t(l))
      .Fpga(0xEC28, Usb3() ? 3000 : 30000);
  HRESULT hr = S_OK;
  for (const HwTriple& t : writes.triples()) {
    const HRESULT written = WriteRegister(this, t.reg, t.value);
    if (SUCCEEDED(hr)) hr = written;
  }
  if (apply) (void)SetPrecise(m_precise);
  return FAILED(hr) ? hr : S_OK;
}

uint32_t COc183a::GetMaxFrameRate() {
  if (!Oc30()) return CSonyCmos::GetMaxFrameRate();
  return PreciseMaxOc30(frame_min(), line_length());
}

uint32_t COc183a::GetMinFrameRate() {
  if (!Oc30()) return CSonyCmos::GetMinFrameRate();
  return PreciseMinOc30(line_base());
}

// Oc28 switches the speed again for the new depth, Oc30 the bandwidth (line length,
// packing and frame rate follow).
void COc183a::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  if (Oc30()) {
    (void)SetBandwidth(m_bandwidth, true);
    return;
  }
  (void)SetSpeed(m_speed, true);
}

// ---- Caps, exposure, gain, processor ------------------------------------------------------

// 0x20000 from version byte 56; the later firmware's bits from 0x0600 (Oc30 not on 0x0606).
uint32_t COc183a::GetCaps() {
  const bool later = m_version >= kLaterFirmware183aIsp && !(Oc30() && m_version == 0x0606);
  return CUsb::GetCaps() | (feature_level() >= 56 ? 0x20000u : 0u) | (later ? (Oc30() ? 0x28u : 0x8u) : 0u);
}

HRESULT COc183a::SetExpoTimeInternal(uint32_t time) {
  const uint8_t i = index();
  const uint32_t l = line_length();
  if (Oc30()) return SendPairs(uncooled_a::ShutterList183a(ExposureOc30(time, l, frame_min(), m_precise, i)));
  return SendPairs(uncooled_a::ShutterList183a(
      uncooled_a::Exposure183a(uncooled_a::Model183a::kUa24, time, l, i, PlbIsHighDepth(), 0)));
}

// Both gain words go out; the second is answered.
HRESULT COc183a::SetExpoGainInternal(uint16_t gain) {
  const HwList words = uncooled_a::GainList183a(gain);
  HRESULT hr = S_OK;
  for (const HwTriple& t : words.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

// The unsharp-mask threshold v / 3 in both registers; the second write answered.
HRESULT COc183a::SetSharpen(int32_t strength) {
  const uint16_t u = uncooled_a::UsmThreshold294a(uint16_t(strength));
  (void)WriteRegister(this, 0xBC00, u);
  return WriteRegister(this, 0xBD00, u);
}

HRESULT COc183a::SetDenoise(uint8_t strength) {
  if (!Oc30()) return CSonyCmos::SetDenoise(strength);
  return SendBulkPairs(uncooled_a::DenoiseList294a(strength));
}

}  // namespace ostrel::models::onboard_isp
