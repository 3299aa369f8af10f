/*
 * Drives the sensor by direct 16-bit register writes while reusing camera 129E's page tables,
 * which CmosPagesOf1005 translates. The free functions compute register lists from plain values;
 * the class methods feed them the camera's state and write the result. SetWindow records how many
 * columns and rows were cut, the speed step turns the columns into a line length, and the exposure
 * is then counted in that line length with a frame shortened by the rows. Window and speed
 * therefore come before exposure, as in InitSensor.
 */
#include "models/cmos_a/model_1005.h"

#include <algorithm>

#include "base/usb/vendor_request.h"
#include "models/cmos_a/model_129e.h"
#include "models/common/cmos_fpga_map.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {

namespace {

constexpr double kClock1005 = 56.95;
constexpr uint32_t kFrameBase1005 = 1100;
constexpr uint32_t kIndex1Frame1005 = 550;
constexpr uint32_t kWidth1005 = 1280;
constexpr uint32_t kHeight1005 = 960;
constexpr uint16_t kP2_1005 = Page129E(2);

// Line lengths at index 0 by speed 0, 1, 2 and above [deep, 8-bit]; index 1 by speed.
constexpr uint16_t kFullLines1005[4][2] = {{6000, 3600}, {4800, 2500}, {3800, 1900}, {1900, 1900}};
constexpr uint16_t kReducedLines1005[4] = {1900, 1250, 950, 1900};

constexpr uint16_t Lo1005(uint32_t v) { return uint16_t(v & 0xFF); }

HwList Page2List1005(std::initializer_list<std::pair<uint8_t, uint32_t>> rows) {
  HwList l;
  for (const auto& [reg, value] : rows) Bridge(l, kP2_1005, reg, value);
  return l;
}

constexpr Step kTriggerMode1005[] = {step::When(step_src::kTrigger, Cond::kNonZero, 0, 1),
                                     {.kind = StepKind::kTrigger, .value = 0, .fail = OnFail::kIgnore},
                                     step::When(step_src::kTrigger, Cond::kZero, 0, 1),
                                     {.kind = StepKind::kTrigger, .value = cmos_fpga::kFrameRun, .fail = OnFail::kIgnore},
                                     step::Wait(20),
                                     {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore},
                                     step::Wait(30)};

const Row1005 kRow1005{};

}  // namespace

const Row1005& RowCModel1005() { return kRow1005; }
const FrameRow& FrameRowOf(const Row1005& row) { return FrameRowNamed(row.label); }

// ---- Arithmetic ------------------------------------------------------------------------

HwList CmosPagesOf1005(const HwList& bridged) {
  HwList out = CmosRows();
  for (const HwTriple& t : bridged.triples()) {
    if (t.target == kTargetFpga && t.reg >= Page129E(2) && t.reg <= Page129E(5)) {
      // The bridge word holds the page's register in its high byte, so page 2 with word 0x3805
      // becomes sensor register 0x3038 = 0x05. Page 5, register 0x82 becomes 0x3382, the address
      // InitSensor polls.
      out.Sensor(uint16_t(0x3000 + (t.reg - Page129E(2)) * 256 + (t.value >> 8)), t.value & 0xFF);
    } else {
      out.Add(t);
    }
  }
  return out;
}

// Gives 56.95 at index 0, 28.475 when skipping and 14.2375 when binning, so one exposure time
// means a different line count in each readout.
double Clock1005(uint8_t index, bool skip) { return index == 0 ? kClock1005 : kClock1005 / (skip ? 2 : 4); }

Exposure1005 ExposureOf1005(uint32_t time_us, uint32_t line, uint8_t index, bool skip, uint32_t rows_trimmed) {
  // SetWindow keeps the trimmed rows at 960 or less, so the unsigned subtraction cannot wrap: a
  // 480-row window gives 1100 - 480 = 620 lines. Another caller has to keep to the same limit.
  const uint32_t frame = index == 0 ? kFrameBase1005 - rows_trimmed : kIndex1Frame1005;
  const Exposure129E timed = TimedExposure129E(LinesByDouble(time_us, Clock1005(index, skip), line), frame);
  return {timed.lines, timed.frame, timed.shutter, CmosPagesOf1005(timed.list)};
}

// Levels above 3 use the last row. At index 0, level 0 in 8 bits with a 640-column window gives
// 3600 - 640 = 2960. The reduced lengths depend neither on the depth nor on the trimmed columns.
uint16_t LineLength1005(uint16_t level, uint8_t index, bool deep, uint32_t columns_trimmed) {
  const size_t row = std::min<size_t>(level, 3);
  if (index != 0) return kReducedLines1005[row];
  return uint16_t(kFullLines1005[row][deep ? 0 : 1] - columns_trimmed);
}

// At index 1 the sensor gets no window rows, so the FPGA crop alone carries the position: x = 100
// gives crop_x 109. At index 0 the sensor itself starts at the position, and the crop becomes a
// fixed margin. Sizes are split into a low byte and high bits: width 1280 (0x500) is sent as 0x00
// and 0x05, height 960 (0x3C0) as 0xC0 and 0x03.
HwList Window1005(uint8_t index, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  HwList l = CmosRows();
  uint32_t crop_x = x + 9, crop_y = y + 14;
  if (index == 0) {
    l = CmosPagesOf1005(Page2List1005({{0x38, Lo1005(y + 8)},
                                       {0x39, ((y + 8) >> 8) & 3},
                                       {0x3A, Lo1005(height)},
                                       {0x3B, (height >> 8) & 3},
                                       {0x3C, Lo1005(x + 12)},
                                       {0x3D, ((x + 12) >> 8) & 7},
                                       {0x3E, Lo1005(width)},
                                       {0x3F, (width >> 8) & 7}}));
    crop_x = 5;
    crop_y = 18;
  }
  AddWindow(l, kWindow8200, width, height, crop_x, crop_y);
  return l;
}

// Negative edges become 0, then left and top round down and right and bottom round up, so the
// result still covers the request: {3, 5, 101, 200} becomes {2, 4, 102, 200}.
RoiRect AlignRoi1005(const RoiRect& in, uint8_t index) {
  RoiRect r{std::max(in.left, 0), std::max(in.top, 0), std::max(in.right, 0), std::max(in.bottom, 0)};
  r = {r.left & ~1, r.top & ~1, (r.right + 1) & ~1, (r.bottom + 1) & ~1};
  if (index != 0) return r;
  return GrowToLeast129E(r, 368, 304);
}

HwList ReadoutMode1005(uint8_t index, bool skip) {
  if (index == 0) return CmosPagesOf1005(Page2List1005({{0x05, 0x01}, {0x06, 0x00}, {0x07, 0x40}}));
  if (skip) return CmosPagesOf1005(Page2List1005({{0x05, 0x01}, {0x06, 0x33}, {0x07, 0x00}}));
  return CmosPagesOf1005(Page2List1005({{0x05, 0x00}, {0x06, 0x22}, {0x07, 0x00}}));
}

// Camera 129E's first four clock rows, 10 ms, then its set-up table, written directly.
HwList SetupList1005() {
  HwList bridged;
  // The clock table must hold at least four rows, since first(4) on a shorter span is undefined.
  for (const FpgaRow& r : ClockTable129E().first(4)) bridged.Fpga(r.reg, r.value);
  bridged.Wait(10);
  for (const FpgaRow& r : SetupTable129E()) bridged.Fpga(r.reg, r.value);
  return CmosPagesOf1005(bridged);
}
size_t SetupRows1005() { return SetupList1005().triples().size(); }

HwList ClosingList1005() {
  HwList l = Page2List1005({{0x44, 0x01}, {0x54, 0x67}, {0x0A, 0x00}, {0x0B, 0x00}, {0x0E, 0xF0}, {0x00, 0x00}});
  l.Wait(30);
  return CmosPagesOf1005(l);
}

// ---- Driver ----------------------------------------------------------------------------

CModel1005::CModel1005(const Row1005& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmosFrameModel(FrameRowOf(row), model, config, path) {}

CModel1005::~CModel1005() = default;

HRESULT CModel1005::WriteRows(const HwList& rows) { return WriteCmosRows(*this, rows); }

HRESULT CModel1005::InitSensor() {
  // A sensor that never shows its identity is not this camera's: nothing is written to it.
  const OpenForm identity = {.source = ChipSource::kSensorRead,
                             .chip_reg = 0x3382,
                             .read_request = GetReadRequest(),
                             .first_wait_ms = 0,
                             .interval_ms = 20,
                             .limit_ms = 0,
                             .max_tries = 5,
                             .private_flag = true,
                             .mismatch_line = false,
                             .timeout_line = TimeoutLine::kShort,
                             .tag = "InitSensor"};
  // Up to five reads, 20 ms apart, look for the identity.
  const HRESULT found = PollIdentity(*this, identity, kSensorId1005);
  if (FAILED(found)) return found;
  (void)WriteRows(CmosPagesOf1005(Page2List1005({{0x03, 1}})));
  win::SleepMs(10);
  // The set-up table is the one list here whose failure ends the start. The results of the writes
  // after it are not used, so S_OK does not vouch for them.
  const HRESULT hr = WriteCmosRows(*this, SetupList1005(), RowResults::kStopAtFailure);
  if (FAILED(hr)) return hr;
  (void)bWriteFPGA(this, cmos_fpga::kSampleDepth, PlbIsHighDepth() ? 1 : 0);
  (void)WriteRows(ReadoutMode1005(index(), Skipping()));
  (void)SetWindow(index() == 0 ? kWidth1005 : kWidth1005 / 2, index() == 0 ? kHeight1005 : kHeight1005 / 2, 0, 0);
  (void)SetConversionGain(PlbGetCG());
  (void)WriteRows(ClosingList1005());
  (void)SetExpoTimeInternal(10000);
  (void)SoftwareTrigger(cmos_fpga::kFrameRun);
  // Frames run for 600 ms with the window and exposure already set, then stop; they start again
  // only in trigger mode 0.
  win::SleepMs(600);
  (void)SoftwareTrigger(0);
  if (m_trigger_mode.load(std::memory_order_relaxed) == 0) (void)SoftwareTrigger(cmos_fpga::kFrameRun);
  return S_OK;
}

HRESULT CModel1005::SetWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  // Both counts are stored before SetSpeed, because the line length is computed from the columns.
  // The min keeps an oversized width or height from wrapping, and at index 1 both counts are 0.
  // The speed level is unchanged here, but its line length may not be, hence the forced call.
  m_columns_trimmed.store(index() == 0 ? kWidth1005 - std::min(width, kWidth1005) : 0, std::memory_order_relaxed);
  m_rows_trimmed.store(index() == 0 ? kHeight1005 - std::min(height, kHeight1005) : 0, std::memory_order_relaxed);
  (void)WriteRows(Window1005(index(), width, height, x, y));
  return SetSpeed(m_speed, true);
}

HRESULT CModel1005::StopCamera() {
  (void)SoftwareTrigger(0);
  (void)WriteRows(CmosPagesOf1005(Page2List1005({{0x03, 1}})));
  win::SleepMs(10);
  return S_OK;
}

// Works from the stored line length, so a changed window or speed must reach m_line first. At
// index 0 with a line of 1900, 10000 us is 569500 clocks, or about 300 lines.
HRESULT CModel1005::SetExpoTimeInternal(uint32_t time) {
  return WriteRows(ExposureOf1005(time, line_length(), index(), Skipping(), rows_trimmed()).list);
}

HRESULT CModel1005::SetExpoGainInternal(uint16_t gain) { return WriteRows(CmosPagesOf1005(GainList129E(gain))); }

HRESULT CModel1005::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint16_t line = LineLength1005(level, index(), PlbIsHighDepth(), columns_trimmed());
  // Stored before the write and kept even if the write fails, so the next exposure counts in this
  // length either way.
  m_line.store(line, std::memory_order_relaxed);
  return bWriteFPGA(this, cmos_fpga::kLineLength, line);
}

// The line length is chosen by PlbIsHighDepth(), not by the argument, so the stored depth must
// already be the new one when this is called.
void CModel1005::SetHighBitDepth(bool deep) {
  (void)bWriteFPGA(this, cmos_fpga::kSampleDepth, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// The output is set to 0 before each count, and if that write fails the count is not sent. A count
// of 0 therefore writes 0 twice.
HRESULT CModel1005::SoftwareTrigger(uint16_t count) {
  const HRESULT hr = bWriteFPGA(this, cmos_fpga::kFrameOutput, 0);
  if (FAILED(hr)) return hr;
  return bWriteFPGA(this, cmos_fpga::kFrameOutput, count);
}

void CModel1005::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, kTriggerMode1005); }

RoiRect CModel1005::AlignRoi(const RoiRect& rect) { return AlignRoi1005(rect, index()); }

void CModel1005::WriteRoiRegisters(const RoiRect& rect) {
  const uint32_t w = index() == 0 ? kWidth1005 : kWidth1005 / 2, h = index() == 0 ? kHeight1005 : kHeight1005 / 2;
  const RoiRect r = RegionOrFrame(rect, w, h);
  (void)SetWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// The argument is unused: the readout follows the stored skip flag, which must be set beforehand.
// The exposure call comes last because Clock1005 depends on the same flag, and skipping counts
// twice the lines of binning for the same time.
HRESULT CModel1005::SetBinSkipMode(int32_t /*mode*/) {
  const bool skip = Skipping();
  (void)WriteRows(CmosPagesOf1005(Page2List1005({{0x05, skip ? 1u : 0u}, {0x06, skip ? 0x33u : 0x22u}, {0x07, 0}})));
  (void)CallExpoProcTime();
  return S_OK;
}

HRESULT CModel1005::SetConversionGain(int32_t mode) {
  return WriteRows(CmosPagesOf1005(Page2List1005({{0x09, mode != 0 ? 0x11u : 0x01u}})));
}

HRESULT CModel1005::SetBlackLevel(int32_t level) {
  return WriteRows(CmosPagesOf1005(BlackLevel129E(uint32_t(level), PlbIsHighDepth())));
}

HRESULT CModel1005::St4PlusGuide(uint32_t direction, uint32_t duration) {
  GuideRequest129E g;
  // A direction or duration that the conversion refuses ends here, before a request goes out.
  if (!GuideRequest129EOf(direction, duration, g)) return E_INVALIDARG;
  return VenReq({0, g.request, g.value, g.index}, nullptr, 0, nullptr, true);
}

}  // namespace ostrel::models::cmos_a
