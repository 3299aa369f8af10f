#include "models/cooled_d/large_sensor.h"

#include <algorithm>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_model.h"
#include "models/common/family_2048.h"
#include "models/common/group_c_frame_rows.h"
#include "models/common/sensor_2992.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_d {

namespace {

using cooled_c::FirstFailure;

constexpr HwTriple Page(uint8_t page, uint8_t reg, uint8_t data) {
  return {kTargetFpga, uint16_t(0x1000 + page), uint16_t(reg << 8 | data)};
}
HwList& SensorRow(HwList& l, uint16_t reg, uint32_t data) { return cooled_a::SensorByte(l, reg, data); }

// ---- Readout-mode tables ---------------------------------------------------------------
//
// Sixteen tables, eight a sensor, of 97 to 99 bursts rows writing sensor pages 0, 1, 2,
// 4, 5, 6, 7 and 10. Their first three rows (page 0 0x00 = 0x04 standby, 0x01 = the mode
// byte, 0x02 = 0x10) and their lengths are the camera's; the rows after them are
// placeholder trim writes into registers 0x60 and up of each page (twelve a page, page 0
// ten, page 10 what is left of the length), clear of every register the driver writes
// itself (window rows, shutter, gain, black level, the wake-up rows of pages 0 and 1).
// The simulator takes any value; replace the placeholders with the sensor maker's values
// when a real camera is at hand.
struct PageRun {
  uint8_t page, rows;
};
constexpr PageRun kRuns[] = {{0, 10}, {1, 12}, {2, 12}, {4, 12}, {5, 12}, {6, 12}, {7, 12}};
constexpr size_t kRunRows = 10 + 6 * 12;

template <size_t N>
constexpr std::array<HwTriple, N> ModeTable(uint8_t mode, uint8_t seed) {
  static_assert(N > 3 + kRunRows);
  std::array<HwTriple, N> t{};
  size_t i = 0;
  t[i++] = Page(0, 0x00, 0x04);
  t[i++] = Page(0, 0x01, mode);
  t[i++] = Page(0, 0x02, 0x10);
  for (const PageRun& run : kRuns) {
    for (uint8_t k = 0; k < run.rows; ++k, ++i) t[i] = Page(run.page, uint8_t(0x60 + k), uint8_t(i * 29 + seed));
  }
  for (uint8_t k = 0; i < N; ++k, ++i) t[i] = Page(10, uint8_t(0x60 + k), uint8_t(i * 13 + seed));
  return t;
}

// The 11648 x 8742 sensor (CCooledD04 and CCooledD05).
constexpr auto k11648Full8LowNoise = ModeTable<97>(0x81, 1);
constexpr auto k11648Full8 = ModeTable<97>(0x80, 2);
constexpr auto k11648FullDeepLowNoise = ModeTable<99>(0x01, 3);
constexpr auto k11648FullDeep = ModeTable<98>(0x00, 4);
constexpr auto k11648Bin2_8 = ModeTable<97>(0x84, 5);
constexpr auto k11648Bin2Deep = ModeTable<98>(0x04, 6);
constexpr auto k11648Bin3 = ModeTable<97>(0x85, 7);
constexpr auto k11648Bin9 = ModeTable<97>(0x8C, 8);
constexpr LargeModeTables kModes11648{k11648Full8LowNoise, k11648Full8, k11648FullDeepLowNoise, k11648FullDeep,
                                      k11648Bin2_8,        k11648Bin2Deep, k11648Bin3,           k11648Bin9};

// The 14176 x 10640 sensor (CCooledD06): all eight of 97 rows.
constexpr auto k14176Full8LowNoise = ModeTable<97>(0x81, 11);
constexpr auto k14176Full8 = ModeTable<97>(0x80, 12);
constexpr auto k14176FullDeepLowNoise = ModeTable<97>(0x01, 13);
constexpr auto k14176FullDeep = ModeTable<97>(0x00, 14);
constexpr auto k14176Bin2_8 = ModeTable<97>(0x84, 15);
constexpr auto k14176Bin2Deep = ModeTable<97>(0x04, 16);
constexpr auto k14176Bin3 = ModeTable<97>(0x85, 17);
constexpr auto k14176Bin9 = ModeTable<97>(0x8C, 18);
constexpr LargeModeTables kModes14176{k14176Full8LowNoise, k14176Full8, k14176FullDeepLowNoise, k14176FullDeep,
                                      k14176Bin2_8,        k14176Bin2Deep, k14176Bin3,           k14176Bin9};

// ---- Line periods -------------------------------------------------------------------------
// [speed][USB 3, USB 2][readout 0, 1, 2+] = {low noise, high depth, 8 bits}. On USB 2 the
// full readout's 8-bit line is the longer one.
constexpr LargeLineTable kLines11648 = {{
    {{{{{11792, 9248, 5200}, {0, 11792, 3720}, {0, 3504, 1752}}},
      {{{0, 37200, 46240}, {0, 60000, 37200}, {0, 35040, 17520}}}}},
    {{{{{7842, 6148, 3380}, {0, 7842, 2474}, {0, 2332, 1166}}},
      {{{0, 24740, 30740}, {0, 49480, 24740}, {0, 23320, 11660}}}}},
    {{{{{5896, 4624, 2600}, {0, 5896, 1860}, {0, 1752, 876}}},
      {{{0, 18600, 23120}, {0, 37200, 18600}, {0, 17520, 8760}}}}},
}};
constexpr LargeLineTable kLines14176 = {{
    {{{{{0, 10380, 5490}, {0, 13080, 3848}, {0, 3848, 1924}}},
      {{{0, 65400, 54900}, {0, 65400, 38480}, {0, 38480, 19240}}}}},
    {{{{{0, 8698, 3650}, {0, 8698, 2560}, {0, 2560, 1280}}},
      {{{0, 65400, 36508}, {0, 65400, 25588}, {0, 25588, 12794}}}}},
    {{{{{6540, 5450, 2745}, {0, 6540, 1924}, {0, 1924, 962}}},
      {{{0, 65400, 27450}, {0, 65400, 19240}, {0, 19240, 9620}}}}},
}};

constexpr std::array<uint32_t, 4> kWidth11648 = {11648, 5824, 3872, 1280};
constexpr std::array<uint32_t, 4> kHeight11648 = {8742, 4370, 2912, 970};

// The frame margin of the sequencer's steps past the full readout.
constexpr uint32_t kSequencerMargin = 60;

}  // namespace

const LargeSensorRow kD04{.frame = *cooled_c::FrameRowOf("CCooledD04"),
                          .colour = false,
                          .startup_1f08 = 2,
                          .width = kWidth11648,
                          .height = kHeight11648,
                          .window = {{{20, 48, 0x6A, 0x62}, {10, 20, 0x3D, 0x33}, {10, 8, 0x23, 0x23}, {10, 0, 0x13, 0x13}}},
                          .full_low_noise_deep = 0x6A,
                          .full_low_noise_8 = 0x60,
                          .margin_index1 = 80,
                          .lines = &kLines11648,
                          .modes = &kModes11648,
                          .caps = 0x3000002B,
                          .camera_processing = true};
// The colour camera reads its window from other columns and rows of the same sensor.
const LargeSensorRow kD05{.frame = *cooled_c::FrameRowOf("CCooledD05"),
                          .colour = true,
                          .startup_1f08 = 2,
                          .width = kWidth11648,
                          .height = kHeight11648,
                          .window = {{{5, 48, 0x69, 0x61}, {10, 24, 0x3D, 0x33}, {20, 20, 0x25, 0x25}, {10, 8, 0x13, 0x13}}},
                          .full_low_noise_deep = 0x69,
                          .full_low_noise_8 = 0x5F,
                          .margin_index1 = 80,
                          .lines = &kLines11648,
                          .modes = &kModes11648,
                          .caps = 0x30000007,
                          .camera_processing = false};
const LargeSensorRow kD06{.frame = *cooled_c::FrameRowOf("CCooledD06"),
                          .colour = false,
                          .startup_1f08 = 1,
                          .width = {14176, 7072, 4704, 1568},
                          .height = {10640, 5320, 3546, 1178},
                          .window = {{{20, 48, 0x6E, 0x68}, {10, 20, 0x31, 0x31}, {10, 20, 0x24, 0x24}, {10, 0, 0x18, 0x18}}},
                          .full_low_noise_deep = 0x66,
                          .full_low_noise_8 = 0x66,
                          .margin_index1 = 60,
                          .lines = &kLines14176,
                          .modes = &kModes14176,
                          .caps = 0x3000002B,
                          .camera_processing = true};

// ---- Arithmetic -----------------------------------------------------------------------------

LargeMode ModeOfLarge(const LargeSensorRow& row, uint8_t index, bool deep, bool low_noise) {
  const LargeModeTables& m = *row.modes;
  switch (index) {
    case 1: return {deep ? uint16_t(0) : uint16_t(2), deep ? m.bin2_deep : m.bin2_8};
    case 2: return {3, m.bin3};
    case 3: return {4, m.bin9};
    default:
      if (deep) return {0, low_noise ? m.full_deep_low_noise : m.full_deep};
      return {1, low_noise ? m.full_8_low_noise : m.full_8};
  }
}

HwList WindowListLarge(const LargeSensorRow& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y,
                       bool deep) {
  const uint8_t r = index <= 3 ? index : 0;
  const LargeWindowRow& win = row.window[r];
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  // The sensor's first row of the window in each readout's rows.
  uint32_t first = y + 85;
  if (r == 1) first = 2 * y + 81;
  if (r == 2) first = 3 * y + 85;
  if (r == 3) first = 9 * y + 87;
  const uint32_t rows = h + win.extra_rows;
  HwList l;
  SensorRow(l, 0x0006, first & 0xFF);
  SensorRow(l, 0x0007, (first >> 8) & 0x3F);
  SensorRow(l, 0x0008, rows & 0xFF);
  SensorRow(l, 0x0009, (rows >> 8) & 0x3F);
  l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, (x + win.column_bias) / 4);
  if (r != 0) l.Fpga(0x0B00, deep ? win.mode_deep : win.mode_8);
  return l;
}

uint16_t FullModeConstant(const LargeSensorRow& row, bool deep, bool low_noise) {
  if (low_noise) return deep ? row.full_low_noise_deep : row.full_low_noise_8;
  return deep ? row.window[0].mode_deep : row.window[0].mode_8;
}

LargeRing RingOfLarge(uint32_t w, uint32_t h, bool deep, bool realtime) {
  const uint32_t pixels = (w & 0xFFFF) * (h & 0xFFFF);
  const RingLayout layout = FrameRing(uint64_t(pixels) * (deep ? 2 : 1), kRingMargin, kLargeRingMemory);
  LargeRing r;
  r.frames = layout.depth;
  r.ring.Fpga(0xB600, realtime ? 0 : r.frames)
      .Fpga(0xB800, layout.slot_bytes & 0xFFF8)
      .Fpga(0xBA00, layout.slot_bytes >> 16)
      .Fpga(0xBC00, layout.ring_bytes & 0xFFFF)
      .Fpga(0xBE00, layout.ring_bytes >> 16);
  // In 64 bits: no window of 16-bit sides overflows it.
  const int64_t sent = int64_t(pixels) + (deep ? 32 : 64);
  const int64_t block = deep ? 512 : 1024;
  const int64_t blocks = sent / block;
  r.packing.Fpga(0x5A00, uint32_t((sent % block) / (deep ? 16 : 32)))
      .Fpga(0x5C00, uint32_t(blocks) & 0xFFFF)
      .Fpga(0x5E00, uint32_t(blocks) >> 16);
  return r;
}

uint32_t LineLengthOfLarge(const LargeLineTable& table, uint16_t speed, bool usb3, uint8_t index, bool deep,
                           bool low_noise) {
  const LargeLine& l = table[std::min<uint16_t>(speed, 2)][usb3 ? 0 : 1][std::min<uint8_t>(index, 2)];
  if (!deep) return l.eight;
  return low_noise && l.low_noise != 0 ? l.low_noise : l.deep;
}

uint32_t ExposureMarginLarge(const LargeSensorRow& row, uint8_t index) {
  if (index == 1) return row.margin_index1;
  return index == 0 ? 120 : 60;
}

LargeExposure ExposureOfLarge(uint32_t time_us, const LargeTiming& t) {
  LargeExposure x;
  x.ticks = TicksOf(double(time_us), kLargeClock);
  const uint64_t L = t.line_length;
  uint64_t lines = 0;
  // A line period of 0 (before the first speed) gives no lines, never a division by 0.
  if (L != 0) {
    lines = (uint64_t(time_us) * 72 + L / 2) / L;
    if (lines > 0xFFFFFFFFull) lines = 0;
  }
  const uint32_t e = std::max<uint32_t>(uint32_t(lines), 3);
  x.lines = e;
  uint32_t frame = t.window_height + t.margin;
  uint32_t shutter = frame - e;
  if ((t.index == 0 && !t.low_noise) || t.index >= 2) shutter >>= 1;
  if (e >= frame - 3) {
    shutter = 3;
    frame = e >= 0xFFFFFFFCu ? 0xFFFFFFFCu : e + 3;
  }
  x.frame = frame;
  x.shutter = shutter;
  x.frame_less_300ms = L * frame - 21600000ull;
  return x;
}

HwList ExposureListLarge(const LargeExposure& x, uint32_t line_length) {
  const uint64_t d = x.frame_less_300ms;
  const uint64_t m = 1036ull * line_length;
  const uint32_t s = line_length * x.shutter;
  HwList l;
  SensorRow(l, 0x0016, x.shutter & 0xFF);
  SensorRow(l, 0x0017, (x.shutter >> 8) & 0x7F);
  l.Fpga(0x0500, x.frame >> 16).Fpga(0x0600, x.frame & 0xFFFF);
  l.Fpga(0x1F05, uint32_t(d >> 32) & 0xFFFF).Fpga(0x1F06, uint32_t(d >> 16) & 0xFFFF).Fpga(0x1F07, uint32_t(d) & 0xFFFF);
  l.Fpga(0xEC05, uint32_t(x.ticks >> 32) & 0xFFFF)
      .Fpga(0xEC06, uint32_t(x.ticks >> 16) & 0xFFFF)
      .Fpga(0xEC10, uint32_t(x.ticks) & 0xFFFF);
  l.Fpga(0xEC30, s >> 16).Fpga(0xEC31, s & 0xFFFF);
  l.Fpga(0xEC24, uint32_t(m >> 32) & 0xFFFF).Fpga(0xEC0C, uint32_t(m >> 16) & 0xFFFF).Fpga(0xEC25, uint32_t(m) & 0xFFFF);
  return l;
}

HwList SequencerExposureListLarge(uint32_t step, const LargeExposure& x, uint32_t line_length) {
  const uint32_t s = line_length * x.shutter;
  HwList l;
  l.Fpga(0xEC52, step & 0xFFFF);
  l.Fpga(0xEC44, uint32_t(x.ticks >> 32) & 0xFFFF)
      .Fpga(0xEC45, uint32_t(x.ticks >> 16) & 0xFFFF)
      .Fpga(0xEC46, uint32_t(x.ticks) & 0xFFFF);
  l.Fpga(0xEC48, x.shutter).Fpga(0xEC49, x.frame >> 16).Fpga(0xEC4A, x.frame & 0xFFFF);
  return l.Fpga(0xEC40, s >> 16).Fpga(0xEC41, s & 0xFFFF);
}

HwList GainListLarge(uint32_t gain_percent, uint8_t first_address) {
  const uint16_t code = GainCodeOf(kInverse12BitGain, gain_percent);
  HwList l;
  for (uint8_t i = 0; i < 4; ++i) SensorRow(l, uint8_t(first_address + i), i % 2 == 0 ? code & 0xFF : (code >> 8) & 0x0F);
  return l;
}

HwList SequencerGainListLarge(uint32_t step, uint32_t gain_percent) {
  const uint16_t code = GainCodeOf(kSequencerInverse12BitGain, gain_percent);
  return HwList().Fpga(0xEC52, step & 0xFFFF).Fpga(0xEC42, code).Fpga(0xEC43, code);
}

HwList BlackLevelListLarge(uint16_t level, bool deep) {
  HwList l;
  const uint32_t low = deep ? level & 0xFF : 0x80;
  const uint32_t high = deep ? level >> 8 : level & 0xFF;
  SensorRow(l, 0x0040, low);
  SensorRow(l, 0x0041, high);
  SensorRow(l, 0x0042, low);
  return SensorRow(l, 0x0043, high);
}

HwList DenoiseListLarge(uint8_t strength) {
  // The weights sit where the 2048 x 2048 family's second map keeps them; this FPGA
  // takes the strength itself in place of that map's control word.
  const HwList family = DenoiseList(kMap2, strength);
  HwList l;
  l.Append(std::span<const HwTriple>(family.triples()).first(family.triples().size() - 1));
  return l.Fpga(0x9F00, strength);
}

RoiRect AlignRoiLarge(const RoiRect& in, uint32_t width, uint32_t height) {
  const RoiGrid grid{.column_step = 32, .row_step = 1, .min_width = 128, .min_height = 32};
  return AlignRegion(in, grid, int32_t(width), int32_t(height));
}

// ---- Driver -------------------------------------------------------------------------------------

CCooledD04::CCooledD04(const LargeSensorRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : GroupCModel(row.frame, kLargeClock, {1820, 11648, 8742, 0, 0}, model, config, path),
      m_row(row) {}

CCooledD04::~CCooledD04() = default;

uint32_t CCooledD04::GetCaps() { return CUsb::GetCaps() | m_row.caps; }

LargeTiming CCooledD04::Timing(bool sequencer) const {
  const uint8_t index = Index();
  const uint32_t margin = sequencer && index != 0 ? kSequencerMargin : ExposureMarginLarge(m_row, index);
  return {.line_length = line_length(), .window_height = window_height(), .index = index,
          .low_noise = PlbIsLowNoise(), .margin = margin};
}

// ---- Start and readout ----------------------------------------------------------------------

HRESULT CCooledD04::InitSensor() {
  (void)WriteRegister(this, 0x1F08, m_row.startup_1f08);
  win::SleepMs(30);
  HwList wake;
  wake.Fpga(0x0100, 0).Fpga(0x1000, 0x0001).Fpga(0x1001, 0x9E01).Fpga(0x1000, 0x0004).Fpga(0x1000, 0x0210);
  wake.Fpga(0x1000, 0x4F08).Fpga(0x1001, 0x1300).Fpga(0x1000, 0x0501).Fpga(0x1F04, 0x009E);
  (void)Send(wake);
  HRESULT hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  if (FAILED(hr)) return hr;
  (void)WriteModeTable();
  if (m_row.colour) {
    hr = InitIsp(4, 2);
  } else {
    OSTREL_TRACE("%s = %s", "IspEnGamma", "true");
    hr = WriteRegister(this, 0xFA00, 1);
  }
  return FirstFailure(hr, WriteRegister(this, 0x8000, 14));
}

void CCooledD04::ShutdownCamera() {
  GroupCModel::ShutdownCamera();
  m_cooler_on = false;  // the stop form switched the cooler off
}

HRESULT CCooledD04::ResolutionRoutine() {
  (void)WriteModeTable();
  return S_OK;
}

HRESULT CCooledD04::WriteModeTable() {
  const uint8_t index = Index();
  const LargeMode mode = ModeOfLarge(m_row, index, PlbIsHighDepth(), PlbIsLowNoise());
  HRESULT hr = WriteRegister(this, 0x0400, mode.readout);
  (void)Send(HwList().Append(mode.table));
  const uint8_t r = index <= 3 ? index : 0;
  return FirstFailure(hr, SetWindow(m_row.width[r], m_row.height[r], 0, 0));
}

HRESULT CCooledD04::SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  ConfigFrameMemory(w, h);
  StoreWindow(w, h);
  const bool deep = PlbIsHighDepth();
  HRESULT hr = Send(WindowListLarge(m_row, Index(), w, h, x, y, deep));
  if (Index() == 0 || Index() > 3) {
    hr = FirstFailure(hr, WriteRegister(this, 0x0B00, FullModeConstant(m_row, deep, PlbIsLowNoise())));
  }
  return FirstFailure(hr, SetSpeed(m_speed, true));
}

void CCooledD04::ConfigFrameMemory(uint32_t w, uint32_t h) {
  const LargeRing r = RingOfLarge(w, h, PlbIsHighDepth(), m_realtime != 0);
  m_ring_frames = r.frames;
  (void)Send(r.ring);
  (void)Send(r.packing);
}

HRESULT CCooledD04::SetSpeedInternal(uint16_t level, bool /*force*/) {
  ConfigFrameMemory(window_width(), window_height());
  const uint32_t line = LineLengthOfLarge(*m_row.lines, level, Usb3(), Index(), PlbIsHighDepth(), PlbIsLowNoise());
  StoreLineLength(line);
  const HRESULT hr = WriteRegister(this, 0x0700, line);
  return FirstFailure(hr, WriteRegister(this, 0x1A00, 3000));
}

void CCooledD04::SetHighBitDepth(bool /*deep*/) {
  if (Index() <= 1) (void)WriteModeTable();
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

HRESULT CCooledD04::SetLowNoiseInternal(int32_t /*on*/) {
  if (Index() != 0) return S_OK;
  const HRESULT hr = WriteModeTable();
  return FirstFailure(hr, WriteRegister(this, 0x0F00, PlbIsLowNoise() ? 1 : 0));
}

HRESULT CCooledD04::SetBlackLevel(int32_t level) {
  return Send(BlackLevelListLarge(uint16_t(level), PlbIsHighDepth()));
}

HRESULT CCooledD04::StartSensor() {
  const HRESULT hr = ArmOrRun(kTrigger);
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CCooledD04::ApplyTriggerEnable(bool on) {
  HRESULT hr = S_OK;
  if (on) {
    if (FAILED(hr = WriteRegister(this, cooled_c::kStreamGate, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    return WriteRegister(this, cooled_c::kTriggerEngine, 1);
  }
  if (FAILED(hr = WriteRegister(this, 0x1000, 0x0210))) return hr;
  if (FAILED(hr = WriteRegister(this, 0x1001, 0x9E01))) return hr;
  if (FAILED(hr = WriteRegister(this, 0xB600, 0))) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  if (FAILED(hr = WriteRegister(this, cooled_c::kStreamGate, 0xFFFF))) return hr;
  return WriteRegister(this, cooled_c::kTriggerEngine, 0);
}

// ---- Exposure, gain, sequencer --------------------------------------------------------------

HRESULT CCooledD04::SetExpoTimeInternal(uint32_t time) {
  const LargeTiming t = Timing(false);
  return Send(ExposureListLarge(ExposureOfLarge(time, t), t.line_length));
}

HRESULT CCooledD04::SetExpoGainInternal(uint16_t gain) { return Send(GainListLarge(gain)); }

HRESULT CCooledD04::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const LargeTiming t = Timing(true);
  return Send(SequencerExposureListLarge(step, ExposureOfLarge(time, t), t.line_length));
}

HRESULT CCooledD04::SetSequencerGain(uint32_t step, uint32_t gain) { return Send(SequencerGainListLarge(step, gain)); }

// ---- Region and trigger -----------------------------------------------------------------------

RoiRect CCooledD04::AlignRoi(const RoiRect& rect) {
  const uint8_t r = Index() <= 3 ? Index() : 0;
  return AlignRoiLarge(rect, m_row.width[r], m_row.height[r]);
}

void CCooledD04::WriteRoiRegisters(const RoiRect& rect) {
  const uint8_t i = Index() <= 3 ? Index() : 0;
  // All zero, empty or off the readout: the whole readout, never a window past the sensor.
  const RoiRect r = RegionOrFrame(rect, m_row.width[i], m_row.height[i]);
  (void)SetWindow(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(r.left), uint16_t(r.top));
}

void CCooledD04::SetTriggerMode(uint8_t /*previous*/) { SwitchTriggerMode(kTrigger); }

HRESULT CCooledD04::SoftwareTrigger(uint16_t count) {
  if (count == 0xFFFF || count == 0) return TriggerFrames(kTrigger, count);
  HRESULT hr = S_OK;
  if (count == 1 && PlbGetExpoTime() > kLongExposureLarge) {
    // The long single frame: the sensor held in its long-exposure state until the frame
    // was triggered, then released to read it.
    if (FAILED(hr = WriteRegister(this, 0x1000, 0x0210))) return hr;
    win::SleepMs(10);
    if (FAILED(hr = WriteRegister(this, 0x1000, 0x0211))) return hr;
    if (FAILED(hr = WriteRegister(this, 0x1F03, 1))) return hr;
    win::SleepMs(1);
    if (FAILED(hr = DdrFlush())) return hr;
    win::SleepMs(10);
    if (FAILED(hr = SetBurstCount(1))) return hr;
    for (const uint16_t v : {0, 1, 0}) {
      if (FAILED(hr = WriteRegister(this, 0xEC0A, v))) return hr;
    }
    win::SleepMs(5);
    if (FAILED(hr = WriteRegister(this, 0x1001, 0x9E05))) return hr;
    return WriteRegister(this, 0x1F03, 1);
  }
  if (FAILED(hr = SetBurstCount(count))) return hr;
  if (FAILED(hr = WriteRegister(this, 0x1F03, 0))) return hr;
  if (FAILED(hr = WriteRegister(this, 0x1000, 0x0210))) return hr;
  if (FAILED(hr = WriteRegister(this, 0x1001, 0x9E01))) return hr;
  if (m_trigger_source == cooled_c::kSoftwareSource || m_mixed_trigger.load() != 0) {
    (void)Send(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
  }
  return S_OK;
}

HRESULT CCooledD04::ReloadSensor() {
  if (Trigger()) {
    (void)WriteRegister(this, 0xB400, 0);
    return WriteRegister(this, 0xB400, 1);
  }
  return WriteRegister(this, 0xB400, 0);
}

// ---- Cooling and camera-side processing -----------------------------------------------------------

// 0 stops the fan with the cooler (the first failure answered); another level keeps the
// fan running at 350, 250, 150, 0 for levels 1 to 4 and 150 above.
HRESULT CCooledD04::SetFanSpeed(int32_t speed) {
  win::SleepMs(20);
  if (speed == 0) return ostrel::SetFan(Port(), m_cooler_on, 0);
  static constexpr uint16_t kLevels[] = {350, 250, 150, 0};
  const uint16_t value = speed >= 1 && speed <= 4 ? kLevels[speed - 1] : 150;
  const HRESULT hr = WriteRegister(this, 0x4900, 0);
  return FirstFailure(hr, WriteRegister(this, 0x4C00, value));
}

HRESULT CCooledD04::SetSharpen(int32_t strength) {
  if (!m_row.camera_processing) return E_NOTIMPL;
  return Send(UnsharpList(kMap2, uint16_t(strength)));
}

HRESULT CCooledD04::SetDenoise(uint8_t strength) {
  if (!m_row.camera_processing) return E_NOTIMPL;
  return Send(DenoiseListLarge(strength));
}

HRESULT CCooledD04::IspSetGamma(const uint16_t* curve, uint8_t bit_depth) {
  if (!m_row.camera_processing) return GroupCModel::IspSetGamma(curve, bit_depth);
  return cooled_c::UploadGamma2992(Port(), curve, bit_depth);
}

}  // namespace ostrel::models::cooled_d
