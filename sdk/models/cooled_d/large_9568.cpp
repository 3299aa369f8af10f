#include "models/cooled_d/large_9568.h"

#include <algorithm>
#include <cmath>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "models/common/cm2814_timing.h"
#include "models/common/group_c_frame_rows.h"
#include "models/common/sensor_2992.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "usb/protocol_constants.h"
#include "win/clock.h"

namespace ostrel::models::cooled_d {

namespace {

// ---- Readout tables --------------------------------------------------------------------
//
// Fourteen tables, seven a camera, of 146 to 161 pairs writing sensor pages 0, 1, 2, 4, 5,
// 6, 7 and 10. Their lead (page 0 0x01 = the mode byte, or 0x00 = 0x04 standby before
// it; the monochrome camera's full and binned tables begin and end with further rows of
// the sensor's), their lengths and their last pair (page 10 0x96 = 0x01) are the
// camera's; the pairs between are placeholder trim writes into registers 0x60 and up of
// each page (twenty a page, page 10 what is left of the length, none on a register the
// camera's own rows write), clear of every register the driver writes itself (window,
// crop, shutter, gain, black level, conversion gain, the wake-up rows of pages 0 and 1).
// The simulator takes any value; replace the placeholders with the sensor maker's values
// when a real camera is at hand.
constexpr uint16_t PageWord(uint8_t page) { return uint16_t(0x1000 + page); }
constexpr uint16_t DataWord(uint8_t reg, uint8_t data) { return uint16_t(reg << 8 | data); }

constexpr uint8_t kPages[] = {0, 1, 2, 4, 5, 6, 7};
constexpr size_t kPageRows = 20;

// Whether the camera's rows `words` ({page word, data word} pairs) write (page, reg).
constexpr bool CameraRowsWrite(std::span<const uint16_t> words, uint8_t page, uint8_t reg) {
  for (size_t w = 0; w + 1 < words.size(); w += 2) {
    if (words[w] == PageWord(page) && (words[w + 1] >> 8) == reg) return true;
  }
  return false;
}

// N pairs: the camera's `head` rows, the placeholders, its `tail` rows.
template <size_t N>
constexpr std::array<uint16_t, 2 * N> ModeTable9568(std::span<const uint16_t> head, std::span<const uint16_t> tail,
                                                uint8_t seed) {
  std::array<uint16_t, 2 * N> t{};
  size_t i = 0;
  const auto put = [&](uint16_t page_word, uint16_t data_word) {
    t[2 * i] = page_word;
    t[2 * i + 1] = data_word;
    ++i;
  };
  const auto own = [&](uint8_t page, uint8_t reg) { return CameraRowsWrite(head, page, reg) || CameraRowsWrite(tail, page, reg); };
  for (size_t w = 0; w + 1 < head.size(); w += 2) put(head[w], head[w + 1]);
  for (const uint8_t page : kPages) {
    for (uint8_t k = 0, reg = 0x60; k < kPageRows; ++reg) {
      if (own(page, reg)) continue;
      put(PageWord(page), DataWord(reg, uint8_t(i * 29 + seed)));
      ++k;
    }
  }
  for (uint8_t reg = 0x60; i + tail.size() / 2 < N; ++reg) {
    if (!own(10, reg)) put(PageWord(10), DataWord(reg, uint8_t(i * 13 + seed)));
  }
  for (size_t w = 0; w + 1 < tail.size(); w += 2) put(tail[w], tail[w + 1]);
  return t;
}

constexpr uint16_t kLastRow[] = {PageWord(10), DataWord(0x96, 0x01)};

// A table led by the mode byte, after the standby row where `standby_first` says so.
template <size_t N>
constexpr std::array<uint16_t, 2 * N> ModeTable9568(uint8_t mode, bool standby_first, uint8_t seed) {
  static_assert(N > 2 + std::size(kPages) * kPageRows + 1);
  const uint16_t lead[] = {PageWord(0), DataWord(0x00, 0x04), PageWord(0), DataWord(0x01, mode)};
  return ModeTable9568<N>(std::span<const uint16_t>(lead).subspan(standby_first ? 0 : 2), kLastRow, seed);
}

// The sensor's own rows of the monochrome camera's full readouts (deep, 8 bits, each with
// and without low noise) and of its 2 x 2 and 3 x 3 readouts.
constexpr uint16_t kFullDeepHead[] = {0x1000, 0x0100, 0x1000, 0x6730, 0x1000, 0xA900, 0x1000, 0xCC8A};
constexpr uint16_t kFull8Head[] = {0x1000, 0x0180, 0x1000, 0x6700, 0x1000, 0xA902, 0x1000, 0xCC7E};
constexpr uint16_t kFullTail[] = {0x100A, 0x5F12, 0x100A, 0x8803, 0x100A, 0x9601};
constexpr uint16_t kFullDeepLowNoiseHead[] = {0x1000, 0x0004, 0x1000, 0x0101, 0x1000, 0x0210, 0x1000, 0x0300};
constexpr uint16_t kFull8LowNoiseHead[] = {0x1000, 0x0004, 0x1000, 0x0181, 0x1000, 0x0210, 0x1000, 0x0300};
constexpr uint16_t kFullDeepLowNoiseTail[] = {0x100A, 0x8711, 0x100A, 0x8803, 0x100A, 0x9601};
constexpr uint16_t kBinnedTail[] = {0x100A, 0x8705, 0x100A, 0x8803, 0x100A, 0x9601};
constexpr uint16_t kBin2Head[] = {0x1000, 0x0004, 0x1000, 0x0185, 0x1000, 0x0210, 0x1000, 0x0300,
                                  0x1000, 0x0A01, 0x1000, 0x0C18, 0x1000, 0x1602, 0x1000, 0x1909};
constexpr uint16_t kBin3Head[] = {0x1000, 0x0004, 0x1000, 0x0189, 0x1000, 0x0210, 0x1000, 0x0300,
                                  0x1000, 0x0A01, 0x1000, 0x0C18, 0x1000, 0x1603, 0x1000, 0x1909};

// CCooledD12.
constexpr auto kD12FullDeep = ModeTable9568<159>(0x00, false, 1);
constexpr auto kD12Full8 = ModeTable9568<159>(0x80, false, 2);
constexpr auto kD12FullDeepLowNoise = ModeTable9568<159>(0x01, true, 3);
constexpr auto kD12Full8LowNoise = ModeTable9568<159>(0x81, true, 4);
constexpr auto kD12Bin2 = ModeTable9568<161>(0x85, true, 5);
constexpr auto kD12Bin3 = ModeTable9568<161>(0x89, true, 6);
constexpr auto kD12Bin9 = ModeTable9568<151>(0xB7, false, 7);
constexpr Modes9568 kModesD12{kD12FullDeep, kD12Full8, kD12FullDeepLowNoise, kD12Full8LowNoise,
                              kD12Bin2,     kD12Bin3,  kD12Bin9};

// kD13, the monochrome camera: five pairs fewer in every table.
constexpr auto kD13FullDeep = ModeTable9568<154>(kFullDeepHead, kFullTail, 11);
constexpr auto kD13Full8 = ModeTable9568<154>(kFull8Head, kFullTail, 12);
constexpr auto kD13FullDeepLowNoise = ModeTable9568<154>(kFullDeepLowNoiseHead, kFullDeepLowNoiseTail, 13);
constexpr auto kD13Full8LowNoise = ModeTable9568<154>(kFull8LowNoiseHead, kBinnedTail, 14);
constexpr auto kD13Bin2 = ModeTable9568<156>(kBin2Head, kBinnedTail, 15);
constexpr auto kD13Bin3 = ModeTable9568<156>(kBin3Head, kBinnedTail, 16);
constexpr auto kD13Bin9 = ModeTable9568<146>(0xB7, false, 17);
constexpr Modes9568 kModesD13{kD13FullDeep, kD13Full8, kD13FullDeepLowNoise, kD13Full8LowNoise,
                              kD13Bin2,     kD13Bin3,  kD13Bin9};

// ---- Line periods ----------------------------------------------------------------------
// [speed 0, 1, 2+][USB 3, USB 2][readout 0-3] = {low noise (high depth), high depth, 8 bits}.
using LineTable9568 = std::array<std::array<std::array<LargeLine, 4>, 2>, 3>;
constexpr LineTable9568 kLines = {{
    {{{{{11600, 7200, 3600}, {0, 4640, 2320}, {0, 2360, 1180}, {0, 1968, 984}}},
      {{{0, 59000, 29500}, {0, 19200, 9600}, {0, 12500, 6250}, {0, 8000, 4000}}}}},
    {{{{{7714, 4788, 2394}, {0, 3084, 1542}, {0, 1568, 784}, {0, 1308, 654}}},
      {{{0, 38000, 19000}, {0, 12800, 6400}, {0, 8300, 4150}, {0, 5320, 2660}}}}},
    {{{{{5800, 3600, 1800}, {0, 2320, 1160}, {0, 1180, 590}, {0, 984, 492}}},
      {{{0, 28800, 14400}, {0, 9424, 4712}, {0, 5904, 2952}, {0, 4000, 2000}}}}},
}};
// The full readout's shortest line: {low noise off, on} x {high depth, 8 bits}.
constexpr uint32_t kFullFloor[2][2] = {{2820, 640}, {5630, 1180}};
// The full readout's line past the scaled part.
constexpr uint32_t kFullLineAddend = 48;

constexpr uint8_t Readout(uint8_t index) { return index <= 3 ? index : 0; }

HwList& SensorPair(HwList& l, uint8_t page, uint8_t reg, uint32_t data) {
  return l.Fpga(PageWord(page), DataWord(reg, uint8_t(data)));
}

namespace sm = second_map;
using cooled_c::FirstFailure;

// The start-up's wake-up list, host pairs (0xFFFF waits): 0x0300 = 1 and 100 ms, the
// black level 0, the sensor's page-1 0x9E, out of standby (page 0 0x00 = 0x04, 0x02 =
// 0x10, 0x4F = 0x08), page-1 0x13, page-0 0x05, then 0xBF00.
constexpr uint16_t kWake[] = {0x0300, 1,      0xFFFF, 100,    0x1000, 0x4000, 0x1000, 0x4100, 0x1000,
                              0x4200, 0x1000, 0x4300, 0x1001, 0x9E01, 0x1000, 0x0004, 0x1000, 0x0210,
                              0x1000, 0x4F08, 0x1001, 0x1300, 0x1000, 0x0501, 0xBF00, 0x009E};

// The trigger engine, each step only after the one before it.
constexpr Step kFlushOrEnd = {.kind = StepKind::kDdrFlush, .fail = OnFail::kReturn};
constexpr Step kEngineOn[] = {step::Write(sm::kStreamGate, 0, OnFail::kReturn), kFlushOrEnd,
                              step::Write(sm::kTriggerEngine, 1, OnFail::kReturn)};
constexpr Step kEngineOff[] = {step::Write(0x1000, 0x0210, OnFail::kReturn),
                               step::Write(0x1001, 0x9E01, OnFail::kReturn),
                               step::Write(sm::kLongExposure, 0, OnFail::kReturn),
                               kFlushOrEnd,
                               step::Write(sm::kStreamGate, 0xFFFF, OnFail::kReturn),
                               step::Write(sm::kTriggerEngine, 0, OnFail::kReturn)};

// The long single frame: the sensor into its long-exposure state (page 0 0x02 = 0x11),
// the flag 0xB600, the flush, one frame a trigger and the strobe, then page-1 0x9E = 0x05
// to read it out. The first failure ends it.
constexpr uint16_t kBodyOneFrame = 1;
constexpr Step kLongSingleFrame[] = {step::Write(0x1000, 0x0210, OnFail::kReturn),
                                     step::Wait(10),
                                     step::Write(0x1000, 0x0211, OnFail::kReturn),
                                     step::Write(sm::kLongExposure, 1, OnFail::kReturn),
                                     step::Wait(1),
                                     kFlushOrEnd,
                                     step::Wait(10),
                                     step::Body(kBodyOneFrame, OnFail::kReturn),
                                     step::Write(sm::kStrobe, 0, OnFail::kReturn),
                                     step::Write(sm::kStrobe, 1, OnFail::kReturn),
                                     step::Write(sm::kStrobe, 0, OnFail::kReturn),
                                     step::Wait(5),
                                     step::Write(0x1001, 0x9E05, OnFail::kReturn),
                                     step::Write(sm::kLongExposure, 1, OnFail::kReturn)};

// A triggered frame's sensor state: out of the long-exposure state, page-1 0x9E back.
HwList ArmedSensorList() { return HwList().Fpga(sm::kLongExposure, 0).Fpga(0x1000, 0x0210).Fpga(0x1001, 0x9E01); }
HwList StrobeList() { return HwList().Fpga(sm::kStrobe, 0).Fpga(sm::kStrobe, 1).Fpga(sm::kStrobe, 0); }

constexpr uint64_t kFlagLinePeriodCaps = 0x40000;  // record flag: the line-period capability bits
constexpr uint32_t kLongExposure9568 = 5000000;    // us: the colour camera's long single frame above

}  // namespace

const Sensor9568Row kD12{.frame = *cooled_c::FrameRowOf("CCooledD12"),
                         .mono = false,
                         .window = {{{0, 0}, {4, 0x18}, {4, 0x18}, {0, 0x12}}},
                         .full_start = 6,
                         .full_mode = 0x2E,
                         .full_mode_low_noise = 0x2C,
                         .bin9_rows_by_version = true,
                         .min_width = 128,
                         .modes = &kModesD12};
const Sensor9568Row kD13{.frame = *cooled_c::FrameRowOf("CCooledD13"),
                         .mono = true,
                         .window = {{{0, 0}, {8, 0x1B}, {0, 0x19}, {0, 0x13}}},
                         .full_start = 4,
                         .full_mode = 0x2F,
                         .full_mode_low_noise = 0x2D,
                         .bin9_rows_by_version = false,
                         .min_width = 32,
                         .modes = &kModesD13};

// ---- Arithmetic -----------------------------------------------------------------------------

Mode9568 ModeOf9568(const Sensor9568Row& row, uint8_t index, bool deep, bool low_noise) {
  const Modes9568& m = *row.modes;
  switch (index) {
    case 1: return {2, m.bin2};
    case 2: return {3, m.bin3};
    case 3: return {4, m.bin9};
    default:
      if (deep) return {0, low_noise ? m.full_deep_low_noise : m.full_deep};
      return {1, low_noise ? m.full_8_low_noise : m.full_8};
  }
}

HwList WindowList9568(const Sensor9568Row& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y,
                      bool low_noise, uint16_t fpga_version) {
  const uint8_t r = Readout(index);
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  const uint32_t rows = h + 10;
  uint32_t first = y + 25;
  if (r == 1) first = 2 * y + 25;
  if (r == 2) first = 3 * y + 27;
  if (r == 3) first = 9 * y + (row.bin9_rows_by_version && fpga_version >= 0x0200 ? 23 : 33);
  HwList l;
  if (r == 0) {
    // The sensor crops the columns itself: on, its first column in units of 16 and the
    // width it reads (40 columns past the window).
    SensorPair(l, 0, 0xA5, 0x01);
    SensorPair(l, 1, 0x87, 0x04);
    SensorPair(l, 0, 0xA6, (x >> 4) & 0xFF);
    SensorPair(l, 0, 0xA7, (x >> 12) & 0x03);
    SensorPair(l, 1, 0x8C, (w + 40) & 0xFF);
    SensorPair(l, 1, 0x8D, ((w + 40) >> 8) & 0x7F);
  } else {
    SensorPair(l, 0, 0xA5, 0x00);
    SensorPair(l, 1, 0x87, 0x00);
  }
  SensorPair(l, 0, 0x06, first & 0xFF);
  SensorPair(l, 0, 0x07, (first >> 8) & 0x3F);
  SensorPair(l, 0, 0x08, rows & 0xFF);
  SensorPair(l, 0, 0x09, (rows >> 8) & 0x3F);
  l.Fpga(0xA200, w / 4).Fpga(0xA400, h);
  if (r == 0) return l.Fpga(0xA600, row.full_start).Fpga(0xA800, low_noise ? row.full_mode_low_noise : row.full_mode);
  return l.Fpga(0xA600, (x + row.window[r].column_bias) / 4).Fpga(0xA800, row.window[r].mode);
}

uint32_t LineLengthOf9568(uint16_t speed, bool usb3, uint8_t index, bool deep, bool low_noise, uint32_t width) {
  const uint8_t r = Readout(index);
  const LargeLine& l = kLines[std::min<uint16_t>(speed, 2)][usb3 ? 0 : 1][r];
  uint32_t c = !deep ? l.eight : (low_noise && l.low_noise != 0 ? l.low_noise : l.deep);
  if (r != 0) return c;
  c = uint32_t(std::trunc(double(width) / double(kWidth9568) * double(c))) + kFullLineAddend;
  return std::max(c, kFullFloor[low_noise ? 1 : 0][deep ? 0 : 1]);
}

SecondMapExposure ExposureOf9568(uint32_t time_us, const Timing9568& t) {
  SecondMapExposure x;
  x.ticks = uint64_t(time_us) * 72;
  const uint64_t L = t.line_length;
  uint64_t lines = 0;
  // A line period of 0 (before the first speed) gives no lines, never a division by 0.
  if (L != 0) {
    lines = (x.ticks + L / 2) / L;
    if (lines > 0xFFFFFFFFull) lines = 0;
  }
  uint32_t frame = t.window_height + 60;
  uint32_t shutter = 0;
  uint32_t e = 0;
  // The 2 x 2 readout, and the full readout with low noise, count the shutter in whole
  // lines; the others in pairs of lines.
  if (t.index == 1 || (t.index == 0 && t.low_noise)) {
    e = std::max<uint32_t>(uint32_t(lines), 1);
    if (e < frame - 1) {
      shutter = frame - e;
    } else {
      shutter = 3;
      frame = e >= 0xFFFFFFFCu ? 0xFFFFFFFDu : e + 1;
    }
  } else {
    e = std::max<uint32_t>(uint32_t(lines), 2);
    if (e < frame - 2) {
      shutter = (frame - e) / 2;
    } else {
      shutter = 3;
      frame = e >= 0xFFFFFFFBu ? 0xFFFFFFFDu : e + 2;
    }
  }
  x.lines = e;
  x.frame = frame;
  x.shutter = shutter;
  x.frame_less_300ms = L * frame - 21600000ull;
  return x;
}

RoiRect AlignRoi9568(const Sensor9568Row& row, const RoiRect& in, uint32_t width, uint32_t height) {
  const RoiGrid grid{.column_step = 16, .row_step = 1, .min_width = row.min_width, .min_height = 32};
  return AlignRegion(in, grid, int32_t(width), int32_t(height));
}

uint32_t Caps9568(const Sensor9568Row& row, bool record_flag_40000, uint16_t fpga_version) {
  if (row.mono) {
    uint32_t caps = fpga_version <= 0x0103 ? 0x3020102Bu : 0x3000102Bu;
    if (fpga_version >= 0x0106) caps |= 0x4000000u;
    return caps;
  }
  uint32_t caps = 0x30000003u;
  if (record_flag_40000) caps |= fpga_version < 0x0200 ? 0x2Cu : 0x04u;
  return caps;
}

int32_t ChamberHTOf(std::span<const uint8_t, 6> b) {
  const uint32_t raw_t = uint32_t(b[0]) << 8 | b[1];
  const uint32_t raw_h = uint32_t(b[3]) << 8 | b[4];
  // Single precision, as the sensor's scale is given: 175.0 degC and 125.0 % full scale.
  const int32_t t = int32_t(std::trunc(1750.0f * float(raw_t) / 65535.0f)) - 450;
  const int32_t h = int32_t(std::trunc(1250.0f * float(raw_h) / 65535.0f)) - 60;
  return int32_t(uint32_t(h) << 16 | (uint32_t(t) & 0xFFFF));
}

uint32_t UptimeOf(std::span<const uint16_t, 4> w) {
  const uint64_t v = uint64_t(w[0]) << 48 | uint64_t(w[1]) << 32 | uint64_t(w[2]) << 16 | w[3];
  return uint32_t(uint64_t(std::trunc(double(v) / 50000.0)));
}

HRESULT WriteModeTable9568(CUsb* usb, std::span<const uint16_t> table) {
  const HRESULT hr = bWriteRegBulk(usb, uint32_t(table.size() * 2), table.data());
  return FAILED(hr) ? hr : HRESULT(1);
}

// ---- Driver -------------------------------------------------------------------------------------

CCooledD12::CCooledD12(const Sensor9568Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : SecondMapModel(row.frame, 72.0, {1820, kWidth9568, kHeight9568, 0, 0}, model, config, path), m_row(row) {}

CCooledD12::~CCooledD12() = default;

uint32_t CCooledD12::GetCaps() {
  const bool flag = Cam::m_model != nullptr && (Cam::m_model->info.flag & kFlagLinePeriodCaps) != 0;
  return CUsb::GetCaps() | Caps9568(m_row, flag, version());
}

Timing9568 CCooledD12::Timing() const {
  return {.line_length = line_length(), .window_height = window_height(), .index = Index(),
          .low_noise = PlbIsLowNoise()};
}

// ---- Start and readout ----------------------------------------------------------------------

HRESULT CCooledD12::InitSensor() {
  HRESULT hr = WriteRegisterList(this, kWake, uint32_t(std::size(kWake)));
  if (FAILED(hr)) return hr;
  if (!m_row.mono) {
    hr = InitIsp(2, version() < sm::kRingVersion ? 4 : 2);
    if (FAILED(hr)) return hr;
  }
  hr = WriteRegister(this, sm::kDepth, PlbIsHighDepth() ? 1 : 0);
  if (FAILED(hr)) return hr;
  (void)WriteModeTable();
  win::SleepMs(10);
  if (m_row.mono) {
    OSTREL_TRACE("%s = %s", "IspEnGamma", "true");
    hr = WriteRegister(this, 0xFA00, 1);
  }
  return FirstFailure(hr, WriteRegister(this, sm::kStartup, 14));
}

HRESULT CCooledD12::ResolutionRoutine() {
  (void)WriteModeTable();
  return S_OK;
}

HRESULT CCooledD12::WriteModeTable() {
  const uint8_t r = Readout(Index());
  const Mode9568 mode = ModeOf9568(m_row, r, PlbIsHighDepth(), PlbIsLowNoise());
  (void)WriteRegister(this, sm::kReadoutMode, mode.readout);
  (void)WriteModeTable9568(this, mode.table);
  return SetWindow(kWidths9568[r], kHeights9568[r], 0, 0);
}

HRESULT CCooledD12::SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  if (m_row.mono) {
    (void)SetTransferLayout(w, h);
  } else {
    (void)ConfigFrameMemory(w, h);
  }
  StoreWindow(w, h);
  (void)SendBulkPairs(WindowList9568(m_row, Index(), w, h, x, y, PlbIsLowNoise(), version()));
  return SetSpeed(m_speed, true);
}

HRESULT CCooledD12::SetSpeedInternal(uint16_t level, bool /*force*/) {
  HRESULT hr = m_row.mono ? SetTransferLayout(window_width(), window_height())
                          : ConfigFrameMemory(window_width(), window_height());
  const uint32_t line =
      LineLengthOf9568(level, Usb3(), Index(), PlbIsHighDepth(), PlbIsLowNoise(), window_width());
  return FirstFailure(hr, WriteLinePeriod(line, 3000));
}

void CCooledD12::SetHighBitDepth(bool /*deep*/) {
  if (Readout(Index()) == 0) (void)WriteModeTable();
  (void)WriteRegister(this, sm::kDepth, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

HRESULT CCooledD12::SetLowNoiseInternal(int32_t /*on*/) {
  if (Readout(Index()) != 0) return S_OK;
  const HRESULT hr = WriteModeTable9568(this, ModeOf9568(m_row, 0, PlbIsHighDepth(), PlbIsLowNoise()).table);
  const HRESULT speed = SetSpeed(m_speed, true);
  return FAILED(hr) ? hr : speed;
}

HRESULT CCooledD12::SetConversionGain(int32_t gain) { return SendPairs(group2::ConversionGain1006(gain)); }

HRESULT CCooledD12::SetBlackLevel(int32_t level) {
  if (!m_row.mono) return E_NOTIMPL;
  return SendBulkPairs(BlackLevelListLarge(uint16_t(level), PlbIsHighDepth()));
}

HRESULT CCooledD12::ApplyTriggerEnable(bool on) {
  NoStepHooks hooks;
  return RunSteps(*this, hooks, on ? std::span<const Step>(kEngineOn) : std::span<const Step>(kEngineOff));
}

// ---- Exposure, gain, sequencer --------------------------------------------------------------

HRESULT CCooledD12::SetExpoTimeInternal(uint32_t time) {
  const Timing9568 t = Timing();
  const ExposureWords words = m_row.mono ? ExposureWords::kTwo : ExposureWords::kThree;
  return SendBulkPairs(ExposureListSecondMap(ExposureOf9568(time, t), t.line_length, 0x16, words));
}

HRESULT CCooledD12::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainListLarge(gain)); }

HRESULT CCooledD12::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const Timing9568 t = Timing();
  return SendBulkPairs(SequencerExposureListSecondMap(step, ExposureOf9568(time, t), t.line_length));
}

// ---- Region and trigger -----------------------------------------------------------------------

RoiRect CCooledD12::AlignRoi(const RoiRect& rect) {
  const uint8_t r = Readout(Index());
  return AlignRoi9568(m_row, rect, kWidths9568[r], kHeights9568[r]);
}

void CCooledD12::WriteRoiRegisters(const RoiRect& rect) {
  const uint8_t i = Readout(Index());
  // All zero, empty or off the readout: the whole readout, never a window past the sensor.
  const RoiRect r = RegionOrFrame(rect, kWidths9568[i], kHeights9568[i]);
  (void)SetWindow(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(r.left), uint16_t(r.top));
}

bool CCooledD12::LongSingleFrameAsked() {
  // The colour camera goes the long way past 5 s; the monochrome one in its low-power
  // mode past the low-power time, unless triggers cancel.
  if (!m_row.mono) return PlbGetExpoTime() > kLongExposure9568;
  return m_low_power != 0 && m_trigger_cancel_mode == 0 && PlbGetExpoTime() > m_low_power_time;
}

HRESULT CCooledD12::LongSingleFrame() {
  class Hooks final : public StepHooks {
   public:
    explicit Hooks(CCooledD12& d) : d_(d) {}
    HRESULT Body(const Step& /*step*/) override { return d_.SetBurstCount(1); }

   private:
    CCooledD12& d_;
  } hooks(*this);
  return RunSteps(*this, hooks, kLongSingleFrame);
}

HRESULT CCooledD12::SoftwareTrigger(uint16_t count) {
  if (count == 0xFFFF) return TriggerFrames(kTrigger, count);
  if (count == 0) {
    // Triggers that cancel keep the stream as it is: only the frame length again.
    if (m_row.mono && m_trigger_cancel_mode != 0) {
      (void)SendPairs(FrameLengthList(window_height() + 60));
      return S_OK;
    }
    return TriggerFrames(kTrigger, 0);
  }
  if (count == 1 && LongSingleFrameAsked()) return LongSingleFrame();
  HRESULT hr = S_OK;
  if (m_row.mono && Trigger()) {
    // The monochrome camera starts every counted trigger from the ordinary exposure on an
    // empty memory.
    (void)CallExpoProcBoth();
    if (FAILED(hr = TriggerFrames(kTrigger, 0))) return hr;
  }
  if (FAILED(hr = SetBurstCount(count))) return hr;
  const bool strobe = m_trigger_source == cooled_c::kSoftwareSource || m_mixed_trigger.load() != 0;
  if (m_row.mono) {
    if (FAILED(hr = SendPairs(ArmedSensorList()))) return hr;
    return strobe ? SendPairs(StrobeList()) : S_OK;
  }
  if (FAILED(hr = SendBulkPairs(ArmedSensorList()))) return hr;
  return strobe ? SendBulkPairs(StrobeList()) : S_OK;
}

// ---- Camera-side processing, real time, chamber and uptime ------------------------------------------

HRESULT CCooledD12::IspSetGamma(const uint16_t* curve, uint8_t bit_depth) {
  if (!m_row.mono) return SecondMapModel::IspSetGamma(curve, bit_depth);
  return cooled_c::UploadGamma2992(Port(), curve, bit_depth);
}

HRESULT CCooledD12::SetRealtime(uint8_t mode) {
  if (!m_row.mono) return SecondMapModel::SetRealtime(mode);
  m_realtime = mode;
  return CUsb::SetRealtime(mode);
}

HRESULT CCooledD12::GetChamberHT(int32_t* value) {
  if (!m_row.mono) return E_NOTIMPL;
  if (value == nullptr) return E_POINTER;
  // Scrambled as a register read, the selector in place of the register.
  const uint16_t key = usb::protocol::RequestKey(token());
  uint8_t answer[6] = {};
  uint32_t got = 0;
  const HRESULT hr = VenReq({1, usb::protocol::kChamberRequest, key, uint16_t(usb::protocol::kChamberSelector ^ key)},
                            answer, sizeof answer, &got, true);
  if (FAILED(hr)) return hr;
  if (got != sizeof answer) {
    OSTREL_TRACE_ERROR("%s: short answer, %u bytes", "GetChamberHT", got);
    return E_FAIL;
  }
  *value = ChamberHTOf(answer);
  return S_OK;
}

HRESULT CCooledD12::GetUptime(uint32_t* seconds) {
  if (!m_row.mono) return E_NOTIMPL;
  if (seconds == nullptr) return E_POINTER;
  std::array<uint16_t, 4> words{};
  for (size_t i = 0; i < words.size(); ++i) {
    const HRESULT hr = ReadRegister(this, uint16_t(0x1F05 + i), &words[i]);
    if (FAILED(hr)) return hr;
  }
  *seconds = UptimeOf(words);
  return S_OK;
}

}  // namespace ostrel::models::cooled_d
