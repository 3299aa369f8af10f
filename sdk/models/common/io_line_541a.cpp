#include "models/common/io_line_541a.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/cooling.h"
#include "models/frame/roi_align.h"
#include "models/common/io_family_rows.h"
#include "models/common/step_chain.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {

namespace {

constexpr HwTriple Pg(uint8_t page, uint16_t word) { return {kTargetFpga, uint16_t(0x1000 + page), word}; }
constexpr HwTriple Fp(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
constexpr HwTriple kPause10{kTargetWait, kTargetWait, 10};

// ---- Start tables ----------------------------------------------------------------------

// Table A: the sensor's clock set-up on pages 2 and 4, then 10 ms. Ua26 differs in the
// fourth row only.
constexpr std::array<HwTriple, 19> TableA(uint16_t fourth) {
  return {Pg(2, 0x14F0), Pg(2, 0x15D2), Pg(2, 0x1680), Pg(2, fourth),  Pg(2, 0x1903), Pg(2, 0x1B2A), Pg(4, 0x1C80),
          Pg(4, 0x1D05), Pg(4, 0x1E34), Pg(4, 0x1F01), Pg(4, 0x2080), Pg(4, 0x2105), Pg(4, 0x2234), Pg(4, 0x2301),
          Pg(4, 0x2480), Pg(4, 0x2514), Pg(4, 0x26B0), Pg(4, 0x2790), {kTargetWait, kTargetWait, 0x000A}};
}
constexpr auto kTableA = TableA(0x1818);
constexpr auto kTableA26 = TableA(0x1817);

// Table B, the sensor's fixed register set-up, in ascending page order without pauses:
// the rows the camera is known to receive first and last, and between them placeholder
// rows at registers 0xF0-0xFF of the pages in between, which no operation of the driver
// writes (their values are the sensor maker's and not part of this description).
template <size_t N, size_t H, size_t T>
constexpr std::array<HwTriple, N> SetUpTable(const std::array<HwTriple, H>& head, const std::array<HwTriple, T>& tail,
                                             uint8_t first_page, uint8_t last_page) {
  static_assert(N >= H + T);
  std::array<HwTriple, N> t{};
  for (size_t i = 0; i < H; ++i) t[i] = head[i];
  constexpr size_t kFill = N - H - T;
  const size_t pages = size_t(last_page - first_page) + 1;
  for (size_t i = 0; i < kFill; ++i) {
    const uint8_t page = uint8_t(first_page + i * pages / kFill);
    t[H + i] = Pg(page, uint16_t((0xF0 + i % 16) << 8));
  }
  for (size_t i = 0; i < T; ++i) t[N - T + i] = tail[i];
  return t;
}

// Ua16's rows 7 to 9 hold the registers where Ua22 differs: row 8 (0x9D02) is not in
// Ua22's table, and 0xA962 is 0xA942 there.
constexpr std::array<HwTriple, 9> kHead16 = {Pg(2, 0x04A8), Pg(2, 0x0502), Pg(4, 0x3350), Pg(7, 0x3500), Pg(7, 0x4227),
                                             Pg(7, 0x4A20), Pg(7, 0xF000), Pg(7, 0x9D02), Pg(7, 0xA962)};
constexpr std::array<HwTriple, 3> kTail16 = {Pg(0x1B, 0x2800), Pg(0x1B, 0x2900), Pg(0x1C, 0x340A)};
constexpr auto kTableB16 = SetUpTable<126>(kHead16, kTail16, 0x07, 0x1B);
constexpr std::array<HwTriple, 125> TableB22() {
  std::array<HwTriple, 125> t{};
  size_t n = 0;
  for (size_t i = 0; i < kTableB16.size(); ++i) {
    if (i == 7) continue;
    t[n] = kTableB16[i];
    if (t[n] == Pg(7, 0xA962)) t[n] = Pg(7, 0xA942);
    ++n;
  }
  return t;
}
constexpr auto kTableB22 = TableB22();
constexpr std::array<HwTriple, 6> kHead26 = {Pg(2, 0x04A8), Pg(2, 0x0502), Pg(2, 0x3C01),
                                             Pg(4, 0x3350), Pg(4, 0xAC4B), Pg(5, 0x084A)};
constexpr std::array<HwTriple, 3> kTail26 = {Pg(0x1A, 0xB483), Pg(0x1A, 0xB884), Pg(0x1A, 0xBC85)};
constexpr auto kTableB26 = SetUpTable<317>(kHead26, kTail26, 0x05, 0x1A);

// Table C; Ua26 has page 8 register 0x0D = 4 before the last row.
constexpr std::array<HwTriple, 13> kTableCHead = {Pg(2, 0xDC00), Pg(4, 0x0015), Pg(4, 0x0402), Pg(4, 0x2B06), Pg(4, 0x3C19),
                                                  Pg(4, 0x3D00), Pg(6, 0x0000), Pg(6, 0x3001), Pg(6, 0x3CC0), Pg(6, 0x4401),
                                                  Pg(7, 0x0208), Pg(7, 0xB410), Pg(7, 0xB500)};
constexpr std::array<HwTriple, 14> kTableC = [] {
  std::array<HwTriple, 14> t{};
  std::copy(kTableCHead.begin(), kTableCHead.end(), t.begin());
  t[13] = Pg(0x0B, 0x0400);
  return t;
}();
constexpr std::array<HwTriple, 15> kTableC26 = [] {
  std::array<HwTriple, 15> t{};
  std::copy(kTableCHead.begin(), kTableCHead.end(), t.begin());
  t[13] = Pg(8, 0x0D04);
  t[14] = Pg(0x0B, 0x0400);
  return t;
}();

// Table D: standby off, 10 ms, the sensor's master start, then the engine's go.
constexpr HwTriple kTableD[] = {Pg(2, 0x0000), kPause10, Pg(2, 0x1000), Fp(0xEC32, 1), Fp(0xEE00, 1)};

// ---- Read-out mode rows ------------------------------------------------------------------

constexpr HwTriple kMode16Full[] = {Pg(2, 0x3C03), Pg(2, 0xD0A8), Pg(2, 0xD109), Pg(2, 0xD2A8), Pg(2, 0xD309), Pg(2, 0xE204),
                                    Pg(2, 0xE31C), Pg(2, 0xE502), Pg(2, 0xE60C), Pg(4, 0x3E33), Pg(7, 0x213D), Pg(7, 0x460F)};
constexpr HwTriple kMode16Reduced[] = {Pg(2, 0x3C13), Pg(2, 0xD0D4), Pg(2, 0xD104), Pg(2, 0xD2D4),
                                       Pg(2, 0xD304), Pg(2, 0xE208), Pg(2, 0xE330), Pg(2, 0xE504),
                                       Pg(2, 0xE614), Pg(4, 0x3E2B), Pg(7, 0x2121), Pg(7, 0x4608)};
constexpr HwTriple kMode22Full[] = {Pg(2, 0x3C00), Pg(2, 0xD020), Pg(2, 0xD110), Pg(2, 0xD220), Pg(2, 0xD310),
                                    Pg(2, 0xE204), Pg(2, 0xE312), Pg(2, 0xE502), Pg(2, 0xE608), Pg(4, 0x3E33),
                                    Pg(7, 0x2151), Pg(7, 0x22B1), Pg(7, 0x4654)};
constexpr HwTriple kMode22Reduced[] = {Pg(2, 0x3C10), Pg(2, 0xD010), Pg(2, 0xD108), Pg(2, 0xD210), Pg(2, 0xD308),
                                       Pg(2, 0xE208), Pg(2, 0xE320), Pg(2, 0xE504), Pg(2, 0xE610), Pg(4, 0x3E2B),
                                       Pg(7, 0x21A9), Pg(7, 0x22B0), Pg(7, 0x462A)};
constexpr HwTriple kMode26Full[] = {Pg(2, 0x3C01), Pg(2, 0xD0A0), Pg(2, 0xD115), Pg(2, 0xD2A0), Pg(2, 0xD311),
                                    Pg(2, 0xE202), Pg(2, 0xE306), Pg(2, 0xE502), Pg(2, 0xE608), Pg(4, 0x3E33),
                                    Pg(7, 0x2191), Pg(7, 0x22B1), Pg(7, 0x4664)};
constexpr HwTriple kMode26Reduced[] = {Pg(2, 0x3C11), Pg(2, 0xD0D0), Pg(2, 0xD108), Pg(2, 0xD2D0), Pg(2, 0xD308),
                                       Pg(2, 0xE204), Pg(2, 0xE30C), Pg(2, 0xE504), Pg(2, 0xE610), Pg(4, 0x3E4B),
                                       Pg(7, 0x21C9), Pg(7, 0x22B0), Pg(7, 0x4632)};

// ---- Rows ----------------------------------------------------------------------------------

// 68 bytes after the pixels: the counter 20 and the 100 MHz tick count 12 bytes before the
// end of the read; no further bytes.
constexpr VersionedTrailer kTrailer541a[] = {{0, TrailerFromEnd(68, 100.0)}};
constexpr OpenTailStep kVersionFe00[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
// The chip-id poll at 0xFF00, then the version word at 0xFE00, whose read is the result.
constexpr OpenForm kOpenUsb541a{.chip_reg = 0xFF00, .tail = kVersionFe00};

constexpr FrameRow IoLineFrameRow(std::string_view label, uint16_t pid) {
  FrameRow f = UncooledFrameRow(label, pid, uint16_t(pid + 1), kChipId541a, &kOpenUsb541a, kTrailer541a);
  f.io = IoMixin::kIoUsb;
  f.io_clock = kIoLine541a.ticks_per_us;
  f.caps = kCaps541a;
  return f;
}

constexpr ExposureRule Rule541a(ByIndex margin, ByIndex trigger_k, double trigger_add, uint32_t readout_reduced) {
  return {.scheme = ExposureScheme::kPorts,
          .clock_mhz = kSensorClock541a,
          .numerator = 742500000,
          .margin = margin,
          .long_add = margin,
          .long_cap = 0xFFFFFF,
          .lines_from_ticks = false,
          .offset = 3,
          .trigger_k = trigger_k,
          .trigger_add = trigger_add,
          .readout_from_width = true,
          .readout_add = 120,
          .readout_fixed = {0, readout_reduced, readout_reduced},
          .readout_high = 0xEC24};
}

}  // namespace

const Row541a kUa16{.frame = IoLineFrameRow("Ua16", 0x14B2),
                    .model = Model541a::kUa16,
                    .resolutions = 2,
                    .initial_line = 534,
                    .initial_w = 2448,
                    .initial_h = 2048,
                    .initial_min_frame = 2168,
                    .exposure = Rule541a({28, 48, 48}, {4, 8, 8}, 2.53, 1190),
                    .usb3_index0 = {534, 934},
                    .usb3_other = {300, 438},
                    .usb2 = {5340, 2432},
                    .min_frame = {{{1, 160, 0}, {1, 160, 1184}, {1, 160, 1184}}},
                    .window = {{{.hadd = 47, .round8 = true, .crop_b = 0x44},
                                {.hadd = 27, .round8 = true, .crop_b = 0x22},
                                {.hadd = 27, .round8 = true, .crop_b = 0x22}}},
                    .start_row = 0x44,
                    .row_step = 4,
                    .table_a = kTableA,
                    .table_b = kTableB16,
                    .table_c = kTableC,
                    .mode_full = kMode16Full,
                    .mode_reduced = kMode16Reduced,
                    .mode_skip_word = 0x3C0B};

const Row541a kUa22{.frame = IoLineFrameRow("Ua22", 0x14B6),
                    .model = Model541a::kUa22,
                    .resolutions = 3,
                    .initial_line = 842,
                    .initial_w = 4096,
                    .initial_h = 3000,
                    .initial_min_frame = 4216,
                    .exposure = Rule541a({22, 36, 36}, {4, 8, 8}, 2.53, 1620),
                    .usb3_index0 = {842, 1584},
                    .usb3_other = {454, 750},
                    .usb2 = {9132, 4404},
                    .min_frame = {{{1, 120, 0}, {1, 120, 1620}, {2, 120, 1620}}},
                    .window = {{{.hadd = 47, .round8 = true, .crop_b = 0x44},
                                {.hadd = 23, .round8 = true, .crop_b = 34, .crop_apart = true},
                                {.wmul = 2, .hmul = 2, .hadd = 23, .round8 = true, .crop_a = 0, .crop_b = 15,
                                 .crop_apart = true, .skip_b = 15, .skip_a_add = 0}}},
                    .start_row = 0x44,
                    .row_step = 4,
                    .table_a = kTableA,
                    .table_b = kTableB22,
                    .table_c = kTableC,
                    .mode_full = kMode22Full,
                    .mode_reduced = kMode22Reduced,
                    .mode_skip_word = 0x3C08};

const Row541a kUa26{.frame = IoLineFrameRow("Ua26", 0x14BA),
                    .model = Model541a::kUa26,
                    .resolutions = 3,
                    .initial_line = 914,
                    .initial_w = 4496,
                    .initial_h = 4496,
                    .initial_min_frame = 4616,
                    .exposure = Rule541a({10, 14, 14}, {2, 4, 4}, 2.46, 2350),
                    .usb3_index0 = {914, 1828},
                    .usb3_other = {492, 894},
                    .usb2 = {10124, 4982},
                    .min_frame = {{{1, 120, 0}, {1, 100, 2340}, {2, 100, 2340}}},
                    .window = {{{.hadd = 80, .crop_b = 0x4C},
                                {.hadd = 40, .crop_b = 46, .crop_apart = true, .skip_b = 46},
                                {.wmul = 2, .hmul = 2, .hadd = 40, .crop_a = 0, .crop_b = 20, .crop_apart = true,
                                 .skip_b = 20, .skip_a_add = 0}}},
                    .start_row = 0x4C,
                    .row_step = 8,
                    .table_a = kTableA26,
                    .table_b = kTableB26,
                    .table_c = kTableC26,
                    .mode_full = kMode26Full,
                    .mode_reduced = kMode26Reduced,
                    .mode_skip_word = 0x3C09,
                    .timing_values = true};

// ---- Arithmetic ---------------------------------------------------------------------------

namespace {

uint8_t Clamped(const Row541a& row, uint8_t index) { return std::min<uint8_t>(index, uint8_t(row.resolutions - 1)); }

}  // namespace

HwList ReadoutModeList541a(const Row541a& row, uint8_t index, bool skipping) {
  index = Clamped(row, index);
  HwList l;
  l.Append(index == 0 ? row.mode_full : row.mode_reduced);
  if (index != 0 && skipping) {
    std::vector<HwTriple> rows = l.triples();
    rows.front().value = row.mode_skip_word;
    l = HwList();
    l.Append(rows);
  }
  l.Fpga(0x0400, row.reduction_word[index]);
  l.Fpga(0x0D00, index == 2 ? 1 : 0);
  return l.Fpga(0x0E00, index == 2 && !skipping ? 4 : 0);
}

uint16_t ReadoutModeWord541a(const Row541a& row, uint8_t index, bool skipping) {
  if (Clamped(row, index) == 0) return row.mode_full.front().value;
  return skipping ? row.mode_skip_word : row.mode_reduced.front().value;
}

WindowLists541a SensorWindow541a(const Row541a& row, uint8_t index, bool skipping, uint32_t w, uint32_t h, uint32_t x,
                                 uint32_t y) {
  index = Clamped(row, index);
  const Window541a& f = row.window[index];
  WindowLists541a out;
  HwList& l = out.list;
  if (index != 0 && skipping) {
    l.Fpga(0x1003, 0x0400).Fpga(0x1003, 0x0500).Fpga(0x0800, w / 4).Fpga(0x0900, h);
    HwList& crop = f.crop_apart ? out.apart : l;
    crop.Fpga(0x0A00, x / 4 + f.skip_a_add).Fpga(0x0B00, y + f.skip_b);
    return out;
  }
  // Ua22 and Ua26 read index 2 from the 2 x 2 binned sensor image: offsets doubled.
  if (f.wmul == 2) x *= 2, y *= 2;
  const uint32_t ww = w * f.wmul + 16;
  uint32_t wh = h * f.hmul + f.hadd;
  if (f.round8) wh &= ~7u;
  const auto pair = [&l](uint8_t reg, uint32_t v) {
    l.Fpga(0x1003, PageWord(reg, uint8_t(v & 0xFF))).Fpga(0x1003, PageWord(uint8_t(reg + 1), uint8_t((v >> 8) & 0x1F)));
  };
  l.Fpga(0x1003, 0x0403);
  pair(0x20, x);
  pair(0x22, y);
  pair(0x24, ww);
  pair(0x26, wh);
  l.Fpga(0x0800, w / 4).Fpga(0x0900, h);
  HwList& crop = f.crop_apart ? out.apart : l;
  crop.Fpga(0x0A00, f.crop_a).Fpga(0x0B00, index == 0 ? row.start_row : f.crop_b);
  return out;
}

uint32_t MinFrame541a(const Row541a& row, uint8_t index, bool skipping, uint32_t window_h) {
  const MinFrameRule541a& m = row.min_frame[Clamped(row, index)];
  if (skipping && m.skipping != 0) return m.skipping;
  return window_h * m.mul + m.add;
}

uint32_t BaseLine541a(const Row541a& row, bool usb3, uint8_t index, bool deep) {
  const bool other = index != 0;
  if (usb3) return (other ? row.usb3_other : row.usb3_index0)[deep ? 1 : 0];
  const uint32_t v = row.usb2[other ? 1 : 0];
  return deep ? v * 2 : v;
}

HwList BandwidthList541a(const Row541a& row, uint32_t line_length, uint8_t index) {
  HwList l;
  l.Fpga(0x1002, row.exposure.hold_on).Fpga(0x1002, PageWord(0xD8, uint8_t(line_length & 0xFF)));
  l.Fpga(0x1002, PageWord(0xD9, uint8_t((line_length >> 8) & 0xFF))).Fpga(0x1002, row.exposure.hold_off);
  if (row.timing_values) {
    const std::array<uint16_t, 2> t = LineTimingPair(line_length, index);  // {high, low}
    for (const uint8_t reg : {uint8_t(0x4C), uint8_t(0x74), uint8_t(0x9C)}) {
      l.Fpga(0x1008, PageWord(reg, 0x73)).Fpga(0x1008, PageWord(uint8_t(reg + 2), uint8_t(t[1])));
      l.Fpga(0x1008, PageWord(uint8_t(reg + 3), uint8_t(t[0])));
    }
  }
  return l;
}

ExposureResult Exposure541a(const Row541a& row, const Exposure541aInputs& in) {
  ExposureInputs e;
  e.time_us = in.time_us;
  e.line_length = in.line_length;
  e.min_frame = in.min_frame;
  e.precise = in.precise;
  e.window_width = in.window_w;
  e.window_height = in.window_h;
  e.resolution = in.index;
  e.trigger = in.trigger;
  e.tick_factor = kIoLine541a.ticks_per_us;
  e.strobe0_us = in.strobe_delay_us;
  e.strobe1_us = in.strobe_duration_us;
  return ComputeExposure(row.exposure, e);
}

uint32_t ExposureOffset541a(const Row541a& row, uint32_t time_us, uint32_t line_length, uint8_t index, bool trigger) {
  return Exposure541a(row, {.time_us = time_us, .line_length = line_length, .index = index, .trigger = trigger}).offset;
}

HwList GainList541a(uint32_t gain_percent) {
  return GainList(GainForm::kBank3401, {.gain = uint16_t(std::min<uint32_t>(gain_percent, 0xFFFF))});
}

uint32_t StillExposure541a(uint32_t time_us, uint8_t from, uint8_t to, bool skipping) {
  const auto factor = [skipping](uint8_t index) -> uint64_t {
    if (skipping || index == 0) return 1;
    return index == 1 ? 4 : 16;
  };
  return uint32_t(std::min<uint64_t>(uint64_t(time_us) * factor(from) / factor(to), 0xFFFFFFFFu));
}

// ---- Driver -------------------------------------------------------------------------------

CUa541a::CUa541a(const Row541a& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa541a>(row.frame, model, config, path),
      m_row(row),
      m_line_length(row.initial_line),
      m_window_w(row.initial_w),
      m_window_h(row.initial_h),
      m_min_frame(row.initial_min_frame),
      m_base_line(row.initial_line) {
  m_device = &Port();
  m_clock_factor = kIoLine541a.ticks_per_us;
  m_trigger_source = kIoLine541a.software_source;
}

CUa541a::~CUa541a() = default;

const OstrelResolution& CUa541a::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[index() < std::size(res) ? index() : 0];
}

uint32_t CUa541a::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

Exposure541aInputs CUa541a::Inputs(uint32_t time) const {
  return {.time_us = time,
          .line_length = line_length(),
          .precise = m_precise,
          .min_frame = min_frame(),
          .window_w = window_width(),
          .window_h = window_height(),
          .index = index(),
          .trigger = Trigger()};
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT CUa541a::InitSensor() { return PowerUpSensor(); }

HRESULT CUa541a::StartSensor() { return S_OK; }

void CUa541a::ShutdownCamera() {
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(10);
}

HRESULT CUa541a::PowerUpSensor() {
  win::SleepMs(10);
  HRESULT hr = WriteRegister(this, 0x1002, 0x0001);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0))) return hr;
  const std::span<const HwTriple> c = m_row.table_c;
  const size_t drop_end = std::min<size_t>(c.size(), size_t(m_row.table_c_drop_at) + m_row.table_c_drop);
  const HwList table_c = HwList().Append(c.first(std::min<size_t>(m_row.table_c_drop_at, c.size()))).Append(c.subspan(drop_end));
  for (const HwList& table : {HwList().Append(m_row.table_a), HwList().Append(m_row.table_b), table_c}) {
    if (FAILED(hr = Send(table))) return hr;
  }
  WriteReadoutMode();
  if (FAILED(hr = SendTableD(kTableD))) return hr;
  if (Trigger()) {
    win::SleepMs(20);
    if (FAILED(hr = IoLineTriggerWriter(true))) return hr;
    if (FAILED(hr = WriteRegister(this, kIoLine541a.mixed, IoLineMixed() ? 1 : 0))) return hr;
    if (FAILED(hr = CIoUsb::SetTriggerSource(m_trigger_source))) return hr;
  }
  return DdrFlush();
}

HRESULT CUa541a::SendTableD(std::span<const HwTriple> table_d) { return Send(HwList().Append(table_d)); }

HwList CUa541a::ReadoutModeList() const { return ReadoutModeList541a(m_row, index(), skipping()); }

void CUa541a::WriteReadoutMode() {
  (void)Send(ReadoutModeList());
  const OstrelResolution& r = IndexSize();
  WriteWindow(r.width, r.height, 0, 0);
}

// Around a still: the exposure carried by the modes' factors on the way in, the sensor
// in standby while the read-out mode and line length change; only the flush is answered.
HRESULT CUa541a::SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw) {
  uint32_t t = PlbGetExpoTime();
  if (still != 0) t = StillExposure541a(t, index(), resolution, skipping());
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(10);
  WriteReadoutMode();
  (void)SetBandwidth(m_bandwidth, false);
  StillExposure(t);
  (void)WriteRegister(this, 0x1002, 0x0000);
  win::SleepMs(10);
  (void)WriteRegister(this, 0x1002, 0x1000);
  StillEnd(still, raw);
  return DdrFlush();
}

void CUa541a::StillExposure(uint32_t time) { (void)SetExpoTimeInternal(time); }

void CUa541a::StillEnd(uint8_t /*still*/, uint8_t /*raw*/) {}

// ---- Window, frame memory, bandwidth, depth ---------------------------------------------------

void CUa541a::ConfigDdrFrames5(uint32_t w, uint32_t h) {
  const RingForm form = version() >= m_row.ring_version ? m_row.ring_from_0300 : RingForm::kD;
  const Ring ring = ComputeRing(form, {w, h, PlbIsHighDepth(), m_pixel_format, m_realtime_on.load(std::memory_order_relaxed) != 0});
  m_ring_count = ring.count;
  (void)Send(ring.bulk);
  for (const auto& pair : ring.packing) {
    if (pair) (void)WriteRegister(this, (*pair)[0], (*pair)[1]);
  }
}

// The size is kept even when a write fails: the next exposure and bandwidth use it.
void CUa541a::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  SendWindow(w, h, x, y);
  ConfigDdrFrames5(w, h);
  (void)SetBandwidth(m_bandwidth, false);
  (void)DdrFlush();
}

void CUa541a::SendWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const WindowLists541a lists = SensorWindow541a(m_row, index(), skipping(), w, h, x, y);
  (void)Send(lists.list);
  for (const HwTriple& t : lists.apart.triples()) (void)WriteRegister(this, t.reg, t.value);
}

HRESULT CUa541a::SetBandwidth(uint8_t percent, bool apply) {
  const uint8_t i = index();
  m_min_frame.store(MinFrame541a(m_row, i, skipping(), window_height()), std::memory_order_relaxed);
  ConfigDdrFrames5(window_width(), window_height());
  const uint32_t base = BaseLine541a(m_row, Usb3(), i, PlbIsHighDepth());
  m_base_line.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT hr = Send(BandwidthList541a(m_row, l, m_row.timing_index0 ? 0 : i));
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The deep flag is not looked at: the pipeline has switched the format already.
void CUa541a::SetHighBitDepth(bool /*deep*/) { (void)HoldAndSetDepth(PlbIsHighDepth()); }

HRESULT CUa541a::SetBinSkipMode(int32_t /*mode*/) {
  const uint8_t i = index();
  const uint16_t word = ReadoutModeWord541a(m_row, i, skipping());
  if (i == 1) {
    (void)Send(HwList().Fpga(0x0D00, 0).Fpga(0x1002, word));
  } else if (i >= 2) {
    (void)Send(HwList().Fpga(0x1002, word).Fpga(0x0D00, 1).Fpga(0x0E00, skipping() ? 0 : 4));
  }
  (void)UpdateRoiSize(*this, 0, 0);
  return S_OK;
}

HRESULT CUa541a::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return SetDdrRealtimeIoLine(Port(), mode, m_ring_count);
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CUa541a::SetExpoTimeInternal(uint32_t time) {
  Exposure541aInputs in = Inputs(time);
  // At or above the bound the frame period and length are the bound's; the stored
  // value stays and is what the log line shows.
  if (m_row.clamp_precise) in.precise = std::min(in.precise, GetMaxFrameRate());
  const ExposureResult r = Exposure541a(m_row, in);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, loopperiod = %u", "SetExpoTimeInternal", r.rate_frame,
               m_precise, in.line_length, r.loop_period);
  m_frame_length.store(r.frame_length, std::memory_order_relaxed);
  m_start_line.store(r.shutter, std::memory_order_relaxed);
  return Send(r.list);
}

HRESULT CUa541a::SetExpoGainInternal(uint16_t gain) { return Send(GainList541a(gain)); }

uint32_t CUa541a::GetMaxFrameRate() {
  const uint32_t l = line_length();
  if ((GetCaps() & 0x40) != 0 && Trigger()) {
    const Exposure541aInputs in = Inputs(0);
    ExposureInputs e;
    e.window_width = in.window_w;
    e.window_height = in.window_h;
    e.resolution = in.index;
    return TriggerPreciseMax(kSensorClock541a, ReadoutBase(m_row.exposure, e), l);
  }
  return MaxPreciseOf(m_row.exposure.numerator, min_frame(), l);
}

uint32_t CUa541a::GetMinFrameRate() {
  if ((GetCaps() & 0x40) != 0 && Trigger()) return TriggerPreciseMin(kSensorClock541a, line_length());
  return MinPreciseOf(m_row.exposure.numerator, base_line(), 16777214);
}

// ---- Trigger, sequencer ------------------------------------------------------------------------

HRESULT CUa541a::IoLineTriggerWriter(bool on) { return Send(TriggerSwitchD5Rows(on ? 1 : 0)); }

// Trigger mode left and entered again with a count of 1 after 50 ms.
HRESULT CUa541a::IoLineRearm() { return RearmIoLine(*this, *this, 50); }

void CUa541a::SetTriggerMode(uint8_t /*previous*/) {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)Pause(1);
  win::SleepMs(10);
  if (mode == 0) {
    (void)DdrFlush();
    (void)Pause(0);
    (void)LeaveTriggerWritesIoLine(*this, kIoLine541a);
    (void)CallExpoProcBoth();
    (void)IoLineTriggerWriter(false);
    return;
  }
  if (mode == 1 || mode == 2) {
    EnterTriggerModeIoLine(*this, kIoLine541a, mode);
    (void)CallExpoProcBoth();
    (void)DdrFlush();
    win::SleepMs(10);
  }
  (void)Pause(0);
}

HRESULT CUa541a::SoftwareTrigger(uint16_t count) { return TriggerFramesIoLine(*this, kIoLine541a, count); }

HRESULT CUa541a::SetSequencerMode(uint8_t mode) { return SetSequencerIoLine(*this, kIoLine541a, mode); }

HRESULT CUa541a::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t e = ExposureOffset541a(m_row, time, line_length(), index(), Trigger());
  return Send(SequencerExposureList(kIoLine541a, step, IoTicks(kIoLine541a, double(uint32_t(time - e)))));
}

HRESULT CUa541a::SetSequencerGain(uint32_t step, uint32_t gain) {
  return Send(SequencerGainList(kIoLine541a, step, gain));
}

// ---- Thermometer ----------------------------------------------------------------------------

// (raw - 51.784) x 7.619... tenths of a degree, truncated; the first failed request is
// answered and the caller's value left as it was.
HRESULT CUa541a::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  HRESULT hr = WriteRegister(this, 0x1007, 0x9601);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegister(this, 0x1007, 0x9600))) return hr;
  uint16_t raw = 0;
  if (FAILED(hr = ReadRegister(this, 0x1294, &raw))) return hr;
  const double tenths = std::trunc((double(raw) - 51.784) * 7.619047619047619);
  *temperature = int16_t(std::clamp(tenths, -32768.0, 32767.0));
  return S_OK;
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CUa541a::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& r = IndexSize();
  return AlignRegion(rect, {.column_step = 16, .row_step = m_row.row_step, .min_width = 256, .min_height = 32},
                     int32_t(r.width), int32_t(r.height));
}

// All zero: the whole frame of the index. x counts from the right edge, except when
// skipping at a reduced resolution.
void CUa541a::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = IndexSize();
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  const uint32_t x =
      m_row.x_from_left || (index() != 0 && skipping()) ? uint32_t(g.left) : full.width - uint32_t(g.right);
  WriteWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), x, uint32_t(g.top));
  (void)SetBandwidth(m_bandwidth, true);
}

}  // namespace ostrel::models::uncooled_a
