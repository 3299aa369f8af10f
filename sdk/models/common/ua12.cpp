/*
 * Drives the Ua12 sensor from identification through set-up, settings and standby. InitSensor runs
 * the step list kStartUa12, whose Body steps come back into CUa12::Body to wait for the
 * identification, write the register tables and apply the speed. Settings pass through pure
 * functions that turn a time, gain or speed level into register pairs, which the driver then
 * sends. The speed path stores the line length that the exposure path divides by, so an exposure
 * holds only for the length it was computed with.
 */
#include "models/common/ua12.h"

#include <algorithm>
#include <iterator>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {

namespace {

// Each id ties a Body step of kStartUa12 to a case in CUa12::Body; an id without a case there
// answers E_NOTIMPL.
constexpr uint16_t kBodyAwaitIdUa12 = 1;  // 0x3484 = 0x23, 0x3485 = 0x01
constexpr uint16_t kBodyListAUa12 = 2;
constexpr uint16_t kBodyListBUa12 = 3;
constexpr uint16_t kBodyListCUa12 = 4;
constexpr uint16_t kBodyListDUa12 = 5;
constexpr uint16_t kBodySpeedUa12 = 6;  // the pipeline's speed again, with force

// Sensor tables: (register, value) pairs one by one, 0xFFFF pausing value ms.
constexpr uint16_t kListAUa12[] = {0x3061, 0xA1, 0x3062, 0x00, 0x316C, 0x20, 0x316D, 0x09, 0x3170, 0x61, 0x3171, 0x20};
constexpr auto& kListBUa12 = kSensorSetupUa12;
// A single lost value would shift the table, so that later registers were taken as values.
static_assert(std::size(kListBUa12) == 2 * 70);
constexpr uint16_t kListCUa12[] = {0x3000, 0x01, 0x3005, 0x03, 0x3009, 0x01, 0x3007, 0x02, 0x300A, 0x00,
                                   0x300B, 0x00, 0x3130, 0x89, 0x31EB, 0x80, 0x3010, 0x01, 0x3049, 0x0A};
// Undoes list C's 0x3000 = 1 first, then steps 0x3044 down with a pause after each write.
constexpr uint16_t kListDUa12[] = {0x3000, 0x00, 0xFFFF, 25, 0x3044, 0xF6, 0xFFFF, 3, 0x3044, 0xB6, 0xFFFF, 3, 0x3002, 0x00};

// The identification, the readout mode of the index, standby, lists A to D with the
// depth between B and C and the speed between C and D; each list's first failure ends
// the start.
constexpr Step kStartUa12[] = {step::Body(kBodyAwaitIdUa12, OnFail::kReturn),
                               step::When(step_src::kResolution, Cond::kNonZero, 0, 1),
                               step::Write(0x2000, 1, OnFail::kIgnore),
                               step::When(step_src::kResolution, Cond::kZero, 0, 1),
                               step::Write(0x2000, 0, OnFail::kIgnore),
                               step::Wait(10),
                               {.kind = StepKind::kSonyI2c, .reg = 0x3003, .value = 1, .fail = OnFail::kIgnore},
                               step::Wait(10),
                               step::Body(kBodyListAUa12, OnFail::kReturn),
                               step::Wait(10),
                               step::Body(kBodyListBUa12, OnFail::kReturn),
                               {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},
                               step::Body(kBodyListCUa12, OnFail::kReturn),
                               step::Body(kBodySpeedUa12, OnFail::kIgnore),
                               step::Body(kBodyListDUa12, OnFail::kReturn),
                               step::Result0()};

// The length passed counts 16-bit values, not pairs: 12 for list A's six pairs.
HRESULT WriteTableUa12(CUsb* usb, std::span<const uint16_t> table) {
  return WriteSonyI2CList(usb, table.data(), uint32_t(table.size()));
}

}  // namespace

// The driver keeps a reference to its row, so a row must outlive every camera built on it.
const RowUa12 kUa12{.frame = UncooledFrameRow("Ua12", 0x4008, 0x4009, 0, &kOpenUsbNoId, kTrailerPlus4),
                    .list_a = {kListAUa12, kListAUa12},
                    .list_c = kListCUa12};

// ---- Arithmetic ---------------------------------------------------------------------------

ShutterTiming ExposureUa12(uint32_t time_us, uint32_t line_length, uint8_t index, double full_frame_factor) {
  uint32_t lines = 0;
  if (line_length != 0) {
    // At index 0, 10000 us with line length 3360 gives 10000 x 22.18 / (3360 / 2.46) + 0.5 =
    // 162.89, so 162 lines. The range check on the next line comes before the cast because
    // converting a double too large for uint32_t is undefined.
    const double q = double(time_us) * (index == 1 ? 30.5 : full_frame_factor) / (double(line_length) / 2.46) + 0.5;
    lines = q >= 4294967296.0 ? 0 : uint32_t(q);
  }
  ShutterTiming out = CountBackLines(lines, index == 1 ? 1780 : 1920, 10);
  // ExposureListUa12 sends only bit 16 of the top byte, so an uncapped 0x20000 would reach the
  // sensor as 0.
  out.frame = std::min<uint32_t>(out.frame, 0x1FFFF);
  return out;
}

HwList ExposureListUa12(const ShutterTiming& t) {
  // Needs a frame length of at least 1, or the subtraction wraps. A frame of 1920 (0x780) goes out
  // as 0x7F, 0x07, 0 here and as 0x80, 0x07, 0 in the next group.
  const uint32_t v1 = t.frame - 1;
  HwList l;
  l.Fpga(0x3001, 1).Fpga(0x3103, v1 & 0xFF).Fpga(0x3104, (v1 >> 8) & 0xFF).Fpga(0x3105, (v1 >> 16) & 1);
  l.Fpga(0x3018, t.frame & 0xFF).Fpga(0x3019, (t.frame >> 8) & 0xFF).Fpga(0x301A, (t.frame >> 16) & 1);
  l.Fpga(0x301E, t.shutter & 0xFF).Fpga(0x301F, (t.shutter >> 8) & 0xFF).Fpga(0x3020, (t.shutter >> 16) & 1);
  return l.Fpga(0x3001, 0);
}

HwList GainListUa12(uint32_t gain_percent) {
  // A gain of 1000 % is 20 dB, so the code is 200 and the pairs carry 0xC8 and 0.
  const uint16_t code = GainTenthsDb(gain_percent);
  HwList l;
  return l.Fpga(0x3001, 1).Fpga(0x3014, code & 0xFF).Fpga(0x3015, code >> 8).Fpga(0x3001, 0);
}

uint32_t LineLengthUa12(uint16_t level, bool usb3, bool deep, const std::array<uint32_t, 3>& bases) {
  uint32_t base = 1400;
  if (level < 2) base = bases[level];
  // Level 2 in high depth gives 4 x 2240 = 8960 on USB 2 but 1120 on USB 3.
  if (level == 2) base = usb3 || !deep ? bases[2] : bases[1];
  return usb3 ? base : 4 * base;
}

HwList LineListUa12(uint32_t l) {
  HwList list;
  return list.Fpga(0x3001, 1).Fpga(0x301B, l & 0xFF).Fpga(0x301C, (l >> 8) & 0xFF).Fpga(0x3001, 0);
}

// ---- Driver -------------------------------------------------------------------------------

CUa12::CUa12(const RowUa12& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa12>(row.frame, model, config, path), m_row(row) {}

CUa12::~CUa12() = default;

uint32_t CUa12::Source(uint8_t src) { return src == step_src::kDepth && PlbIsHighDepth() ? 1 : 0; }

HRESULT CUa12::Body(const Step& step) {
  switch (step.id) {
    case kBodyAwaitIdUa12: {
      const HRESULT hr = AwaitSensorId(*this, kSensorPollUa12);
      // Assigned on failure too, so a timed-out start leaves the flag false and ShutdownCamera
      // writes nothing.
      m_identified = SUCCEEDED(hr);
      return hr;
    }
    case kBodyListAUa12: return WriteTableUa12(this, m_row.list_a[index() == 0 ? 0 : 1]);
    case kBodyListBUa12: return WriteTableUa12(this, kListBUa12);
    case kBodyListCUa12: return WriteTableUa12(this, m_row.list_c);
    case kBodyListDUa12: return WriteTableUa12(this, kListDUa12);
    // Runs after the depth write and list C, with force so that the unchanged level is still sent
    // to the freshly set-up sensor.
    case kBodySpeedUa12: return SetSpeed(m_speed, true);
    default: return E_NOTIMPL;
  }
}

HRESULT CUa12::InitSensor() { return RunSteps(*this, *this, kStartUa12); }

HRESULT CUa12::StartSensor() { return S_OK; }

void CUa12::ShutdownCamera() {
  if (m_identified) {
    (void)WriteSonyI2C(this, 0x3003, 1);
    win::SleepMs(10);
  }
  m_identified = false;
}

HRESULT CUa12::ReadFpgaVersion(uint16_t* version) { return ReadVersionWordFeff(*this, version); }

RoiRect CUa12::AlignRoi(const RoiRect& rect) {
  // Past this check the requested rectangle is ignored and the current resolution's full size is
  // returned.
  if (!m_row.whole_frame_region) return UncooledModel<CUa12>::AlignRoi(rect);
  const ResolutionEntry& res = Cam::m_model->restab[index()];
  return {0, 0, int32_t(res.width), int32_t(res.height)};
}

HRESULT CUa12::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLengthUa12(level, Usb3(), PlbIsHighDepth(), m_row.line_bases);
  // Stored before the send, so line_length() reports the new value whatever the send returns.
  m_line_length.store(l, std::memory_order_relaxed);
  return SendSensorPairs(LineListUa12(l));
}

// The speed follows the depth because the line length can depend on it. That length comes from
// PlbIsHighDepth(), not from `deep`, so the pixel format must already be the new one when this is
// called.
void CUa12::SetHighBitDepth(bool deep) {
  (void)SetSampleDepth(this, 0, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

HRESULT CUa12::SetExpoTimeInternal(uint32_t time) {
  return SendSensorPairs(ExposureListUa12(ExposureUa12(time, line_length(), index(), m_row.full_frame_factor)));
}

HRESULT CUa12::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(GainListUa12(gain)); }

}  // namespace ostrel::models::uncooled_a
