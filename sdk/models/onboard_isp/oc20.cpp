#include "models/onboard_isp/oc20.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/sensor/isp_registers.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_a10.h"
#include "models/common/sensor_2992.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"

namespace ostrel::models::onboard_isp {

using uncooled_a::ShutterTiming;

namespace {

constexpr uint16_t kFramesOc20 = 0x0A00;  // 0 stops the stream, 0xFFFF runs it

constexpr ProcessorRow kProcessorOc20{.ranged = false, .codes = {4, 4}, .trailer_length = 68, .clock_mhz = 107.0};
constexpr IspTrailerRows kTrailersOc20 = IspTrailers(kProcessorOc20);

// ---- Mode tables ----

// The first pair of each table sets the sensor's readout mode (page 0 register 0x01),
// in ModeOc20 order.
constexpr uint8_t kModeBytesOc20[] = {0x40, 0x41, 0x80, 0x81, 0x84, 0x85, 0x87, 0x88};
constexpr size_t kModesOc20 = std::size(kModeBytesOc20);

// The other 80 pairs of every table are sensor trim not known here: placeholder writes
// into pages 2 (addresses 0x10-0x4F) and 5 (0x10-0x1F), which no register the driver
// writes itself lives in (run control, readout mode, window, shutter, conversion gain,
// gain and the start table's rows are on pages 0, 1, 4 and 6). The data differ by table
// so that a trace shows which one was sent. Replace them with the sensor maker's
// settings when a real camera is at hand; the simulator takes any value.
using ModeTable = std::array<uint16_t, 2 * kModeRowsOc20>;
constexpr ModeTable BuildModeTableOc20(size_t mode) {
  ModeTable t{};
  t[0] = 0x1000;
  t[1] = uint16_t(0x0100 | kModeBytesOc20[mode]);
  for (size_t i = 0; i + 1 < kModeRowsOc20; ++i) {
    const bool page2 = i < 64;
    const size_t address = 0x10 + (page2 ? i : i - 64);
    t[2 + 2 * i] = uint16_t(page2 ? 0x1002 : 0x1005);
    t[3 + 2 * i] = uint16_t(address << 8 | ((i * 29 + mode * 7 + 3) & 0xFF));
  }
  return t;
}
constexpr auto kModeTablesOc20 = [] {
  std::array<ModeTable, kModesOc20> a{};
  for (size_t m = 0; m < kModesOc20; ++m) a[m] = BuildModeTableOc20(m);
  return a;
}();
static_assert(kModeTablesOc20[4][1] == 0x0184 && kModeTablesOc20[7][1] == 0x0188);
static_assert(kModeTablesOc20[0][160] == 0x1005 && (kModeTablesOc20[0][161] >> 8) == 0x1F);

// ---- Line lengths ----

// A level's line lengths on USB 3 ({8 bits, deep} x {low noise off, on} at the
// full-size indexes, {8 bits, deep} x {binning, skipping} at index 2, {8 bits, deep} at
// index 3) and on USB 2 ({8 bits, deep} at the full-size indexes, index 2, index 3).
struct SpeedOc20 {
  uint16_t full[2][2];
  uint16_t half[2][2];
  uint16_t third[2];
  uint16_t usb2[3][2];
};
constexpr SpeedOc20 kSpeedsOc20[] = {
    {{{2360, 3440}, {4720, 7120}}, {{3000, 1500}, {3000, 2360}}, {1480, 1480},
     {{28320, 56640}, {14160, 28320}, {8880, 17760}}},
    {{{1180, 1720}, {2360, 3560}}, {{1500, 750}, {1500, 1180}}, {740, 800},
     {{14160, 28320}, {7080, 14160}, {4440, 8880}}},
    {{{790, 1152}, {1580, 2384}}, {{1004, 502}, {1004, 790}}, {496, 536},
     {{9480, 18960}, {4740, 9480}, {2972, 5944}}},
    {{{590, 860}, {1180, 1780}}, {{750, 376}, {750, 590}}, {370, 400},
     {{7080, 14160}, {3540, 7080}, {2220, 4440}}}};

// ---- Window ----

// Where a readout's window starts and how many sensor rows it reads: Y = y x scale +
// offset, rows = height + rows_add, X = x + column_add; 0xA800 is the camera's first
// line. The full-size indexes crop the sensor's own columns to 3048.
struct WindowFormOc20 {
  bool full;
  uint32_t y_scale, y_offset, rows_add, column_add;
  uint16_t first_line;
};
constexpr WindowFormOc20 kWindowFormsOc20[] = {
    {true, 1, 15, 11, 4, 19}, {true, 1, 541, 11, 104, 19}, {false, 2, 17, 11, 4, 11}, {false, 3, 15, 25, 4, 13}};

// The sensor's own column crop of the full-size readouts: start 0, 3048 columns.
struct PageRowOc20 {
  uint16_t reg;
  uint8_t data;
};
constexpr PageRowOc20 kFullCropOc20[] = {{0x00A6, 0x00}, {0x00A7, 0x00}, {0x018C, 0xE8}, {0x018D, 0x0B}};

HwList& PageByte(HwList& l, uint16_t reg, uint32_t data) { return cooled_a::SensorByte(l, reg, data); }
// A 14-bit sensor value: its low byte at `reg`, 6 bits at the next address.
HwList& PageSplit(HwList& l, uint16_t reg, uint32_t value) {
  PageByte(l, reg, value & 0xFF);
  return PageByte(l, uint16_t(reg + 1), (value >> 8) & 0x3F);
}

// ---- Sequences ----

// Bodies the step lists call.
constexpr uint16_t kBodyReadoutModeOc20 = 1;
constexpr uint16_t kBodyIspInitOc20 = 2;
constexpr uint16_t kBodyExpoGainOc20 = 3;

// The sensor's power-up (pages 0, 1, 4 and 6); the first failed write ends the start.
constexpr ListTriple kStartTableOc20[] = {
    step::Sleep(100),             step::Pair(0x1000, 0x4000), step::Pair(0x1000, 0x4100), step::Pair(0x1000, 0x4200),
    step::Pair(0x1000, 0x4300),   step::Pair(0x1001, 0x9E01), step::Pair(0x1000, 0x0004), step::Pair(0x1000, 0xC608),
    step::Pair(0x1001, 0xC00A),   step::Pair(0x1001, 0xC512), step::Pair(0x1001, 0xC612), step::Pair(0x1001, 0xC9DF),
    step::Pair(0x1004, 0xAA03),   step::Pair(0x1004, 0xAB28), step::Pair(0x1004, 0xCF02), step::Pair(0x1006, 0x7A33),
    step::Pair(0x1000, 0x0210),   step::Pair(0x1000, 0xAE01), step::Pair(0x1001, 0x1300)};
static_assert(std::size(kStartTableOc20) == 19);

// The start table, the readout mode and window (nothing answered), three set-up writes
// and the depth (not checked), the processor just before the stream, the stream, then
// 0xEE00, whose result is the start's.
constexpr Step kPowerUpOc20[] = {
    step::Table(kStartTableOc20, OnFail::kReturn),
    step::Body(kBodyReadoutModeOc20, OnFail::kIgnore),
    step::Write(0x1000, 0x4E00, OnFail::kIgnore),
    step::Write(0x1000, 0xA401, OnFail::kIgnore),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},
    step::Body(kBodyIspInitOc20, OnFail::kReturn),
    step::Wait(10),
    step::Write(kFramesOc20, 0, OnFail::kIgnore),
    step::Wait(10),
    step::Write(kFramesOc20, 0xFFFF, OnFail::kReturn),
    step::Write(kIspDoneRegister, 1, OnFail::kKeep)};

// The stop: the stream off twice, then the sensor's run control to 1.
constexpr Step kStopOc20[] = {step::Write(kFramesOc20, 0, OnFail::kIgnore), step::Wait(10),
                              step::Write(kFramesOc20, 0, OnFail::kIgnore),
                              step::Write(0x1000, 0x0001, OnFail::kIgnore)};

// The still switch after the index is stored: the stream off, the sensor held, the new
// readout mode and window, the gain again, the sensor released and the stream on (its
// write answered). The processor's codes do not follow the index.
constexpr Step kStillOc20[] = {step::Write(kFramesOc20, 0, OnFail::kIgnore),
                               step::Wait(10),
                               step::Write(kFramesOc20, 0, OnFail::kIgnore),
                               step::Write(0x1000, 0x0001, OnFail::kIgnore),
                               step::Body(kBodyReadoutModeOc20, OnFail::kIgnore),
                               step::Body(kBodyExpoGainOc20, OnFail::kIgnore),
                               step::Write(0x1000, 0x0000, OnFail::kIgnore),
                               step::Wait(50),
                               step::Write(kFramesOc20, 0, OnFail::kIgnore),
                               step::Wait(10),
                               step::Write(kFramesOc20, 0xFFFF, OnFail::kKeep)};

}  // namespace

const RowOc20 kOc20{.frame = IspFrameRow("Oc20", 0x12C7, 0x12C8, kChipIdOc20, kTrailersOc20, &kOpenUsbIspNoVersion),
                    .processor = kProcessorOc20};

// ---- Arithmetic ---------------------------------------------------------------------------

ModeOc20 ModeOfOc20(const ReadoutOc20& r) {
  if (r.index == 2) return r.skip ? ModeOc20::kSkip2 : ModeOc20::kBin2;
  if (r.index == 3) return r.skip ? ModeOc20::kSkip3 : ModeOc20::kBin3;
  if (r.deep) return r.low_noise ? ModeOc20::kDeepLowNoise : ModeOc20::kDeep;
  return r.low_noise ? ModeOc20::k8LowNoise : ModeOc20::k8;
}

std::span<const uint16_t> ModeTableOc20(ModeOc20 mode) { return kModeTablesOc20[size_t(mode)]; }

uint16_t ReadoutSelectOc20(uint8_t index) { return index == 2 ? 1 : index == 3 ? 2 : 0; }

uint32_t LineLengthOc20(uint16_t level, bool usb3, const ReadoutOc20& r) {
  const SpeedOc20& s = kSpeedsOc20[std::min<size_t>(level, std::size(kSpeedsOc20) - 1)];
  const size_t deep = r.deep ? 1 : 0;
  if (!usb3) return s.usb2[r.index == 2 ? 1 : r.index == 3 ? 2 : 0][deep];
  if (r.index == 2) return s.half[deep][r.skip ? 1 : 0];
  if (r.index == 3) return s.third[deep];
  return s.full[deep][r.low_noise ? 1 : 0];
}

ShutterTiming ExposureOc20(uint32_t time_us, uint32_t line_length, uint32_t window_height, const ReadoutOc20& r) {
  // The lines and the frame that holds them are the 72 MHz sensor's rule; only the
  // shutter's share of the margin is this camera's.
  const cooled_c::Lines2992 n =
      cooled_c::LinesOf2992(time_us, {.line_length = line_length, .window_height = window_height});
  if (r.index > 3) return {n.lines, window_height + 48, 3};
  if (n.long_frame) return {n.lines, n.frame, 3};
  const bool whole = r.index <= 1 ? r.low_noise : r.index == 2 && !r.skip;
  return {n.lines, n.frame, whole ? n.margin : n.margin / 2};
}

HwList ExposureListOc20(const ShutterTiming& timing) {
  HwList l;
  PageByte(l, 0x0016, timing.shutter & 0xFF);
  PageByte(l, 0x0017, (timing.shutter >> 8) & 0x7F);
  return l.Fpga(0x4000, timing.frame >> 16).Fpga(0x5000, timing.frame & 0xFFFF);
}

HwList WindowListOc20(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const WindowFormOc20& f = kWindowFormsOc20[index < std::size(kWindowFormsOc20) ? index : 0];
  const uint32_t top = y * f.y_scale + f.y_offset;
  const uint32_t rows = h + f.rows_add;
  HwList l;
  PageByte(l, 0x0005, 0x01);
  PageByte(l, 0x00A5, f.full ? 0x01 : 0x00);
  PageByte(l, 0x0187, f.full ? 0x04 : 0x00);
  if (f.full) {
    for (const PageRowOc20& row : kFullCropOc20) PageByte(l, row.reg, row.data);
  }
  PageSplit(l, 0x0006, top);
  PageSplit(l, 0x0008, rows);
  return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, (x + f.column_add) >> 2).Fpga(0xA800, f.first_line);
}

RoiRect AlignRoiOc20(const RoiRect& rect, uint32_t width, uint32_t height) {
  return AlignRegion(rect, {.column_step = 16, .row_step = 12, .min_width = 32, .min_height = 32}, int32_t(width),
                     int32_t(height));
}

// ---- Driver -------------------------------------------------------------------------------

COc20::COc20(const RowOc20& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<COc20>(row.frame, model, config, path), m_row(row) {}

COc20::~COc20() = default;

ReadoutOc20 COc20::readout() const {
  return {.index = index(), .deep = PlbIsHighDepth(), .low_noise = PlbIsLowNoise(), .skip = m_skip.load() != 0};
}

// The current index's entry of the resolution table (an index past its end reads
// index 0's).
const OstrelResolution& COc20::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[index() < std::size(res) ? index() : 0];
}

uint32_t COc20::Source(uint8_t src) {
  if (src == step_src::kDepth) return PlbIsHighDepth() ? 1 : 0;
  return 0;
}

HRESULT COc20::Body(const Step& step) {
  switch (step.id) {
    case kBodyReadoutModeOc20: return WriteReadoutMode();
    case kBodyIspInitOc20: {
      const IspCodes codes = CodesOf(m_row.processor, m_version, index());
      return IspInit(Port(), IspEnableDecision(Cam::m_config), codes.bayer, codes.demosaic);
    }
    case kBodyExpoGainOc20: return CallExpoProcGain();
    default: return E_NOTIMPL;
  }
}

HRESULT COc20::InitSensor() { return RunSteps(*this, *this, kPowerUpOc20); }

void COc20::ShutdownCamera() { (void)RunSteps(*this, *this, kStopOc20); }

HRESULT COc20::StartSensor() { return S_OK; }

HRESULT COc20::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  return RunSteps(*this, *this, kStillOc20);
}

// ---- Readout mode and window --------------------------------------------------------------

// Pair by pair, stopping at the first failed write.
HRESULT COc20::WriteModeTable() {
  const std::span<const uint16_t> table = ModeTableOc20(ModeOfOc20(readout()));
  return WriteRegisterList(this, table.data(), uint32_t(table.size()));
}

// The readout select, the mode table and the index's whole window; nothing answered.
HRESULT COc20::WriteReadoutMode() {
  (void)WriteRegister(this, 0x2000, ReadoutSelectOc20(index()));
  (void)WriteModeTable();
  const OstrelResolution& full = IndexSize();
  (void)WriteWindow(full.width, full.height, 0, 0);
  return S_OK;
}

// The window kept and written (the rows' results not looked at), then the speed with
// force, whose result is answered.
HRESULT COc20::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendPairs(WindowListOc20(index(), w, h, x, y));
  return SetSpeed(m_speed, true);
}

HRESULT COc20::RewriteMode() {
  const HRESULT hr = WriteModeTable();
  const HRESULT speed = SetSpeed(m_speed, true);
  if (FAILED(hr)) return hr;
  return FAILED(speed) ? speed : S_OK;
}

// The pipeline has stored the new selection; only the reduced readouts follow it. A
// refused table or speed is answered: a camera left on the other readout must not
// look switched.
HRESULT COc20::SetBinSkipMode(int32_t /*mode*/) {
  if (index() != 2 && index() != 3) return S_OK;
  return RewriteMode();
}

// The pipeline has stored the new state; only the full-size readouts have a low-noise
// mode. Failures are answered as for the bin/skip switch.
HRESULT COc20::SetLowNoiseInternal(int32_t /*on*/) {
  if (index() > 1) return S_OK;
  return RewriteMode();
}

// ---- Speed, depth ---------------------------------------------------------------------

// The line packing of the kept window, then the line length, whose write is answered.
HRESULT COc20::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const ReadoutOc20 r = readout();
  const LinePackingValues p = LinePacking(window_width(), window_height(), r.deep);
  (void)WriteRegister(this, 0x5C00, p.word);
  (void)WriteRegister(this, 0x5E00, p.rows);
  const uint32_t l = LineLengthOc20(level, Usb3(), r);
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The mode tables and the packing follow the depth: the whole start runs again, stream
// and processor included.
void COc20::SetHighBitDepth(bool /*deep*/) { (void)InitSensor(); }

// ---- Exposure, gain, conversion gain, gamma, version --------------------------------------

HRESULT COc20::SetExpoTimeInternal(uint32_t time) {
  return SendBulkPairs(ExposureListOc20(ExposureOc20(time, line_length(), window_height(), readout())));
}

HRESULT COc20::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(cooled_c::GainList2992(gain)); }

// Sensor page 0 register 0x2D.
HRESULT COc20::SetConversionGain(int32_t gain) {
  return WriteRegister(this, 0x1000, uint16_t(0x2D00 | (gain != 0 ? 1 : 0)));
}

// Blocks of 1024 entries numbered from 0x2200 at every depth.
HRESULT COc20::IspSetGamma(const uint16_t* curve, uint8_t bit_depth) {
  return cooled_c::UploadGamma2992(Port(), curve, bit_depth);
}

// No copy is kept at open: every query reads the word.
HRESULT COc20::ReadFpgaVersion(uint16_t* version) { return cooled_a::ReadFpgaVersionNow(*this, version); }

// ---- Region -------------------------------------------------------------------------------

RoiRect COc20::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& full = IndexSize();
  return AlignRoiOc20(rect, full.width, full.height);
}

// All zero, or a region off the index's frame: the whole frame.
void COc20::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = IndexSize();
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

}  // namespace ostrel::models::onboard_isp
