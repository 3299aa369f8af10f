#include "models/common/family_a1.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/sensor_rows.h"
#include "models/frame/cooling.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {

namespace {

// ---- Sensor tables -----------------------------------------------------------------------

// The sensor configuration rows (165): the camera's first six, last two and 0x173A =
// 0xC9 around placeholder trims (sensor_rows.h).
constexpr size_t kConfigRows = 165;
constexpr auto kConfig =
    ConfigRows<kConfigRows>({R(0x0400, 0x05), R(0x1703, 0x0F), R(0x0205, 0x55), R(0x1106, 0xF1),
                             R(0x0808, 0x4A), R(0x080A, 0x25)},
                            {R(0x173A, 0xC9)}, {R(0x13F6, 0x00), R(0x13F8, 0xFB)});
static_assert(kConfig[0].reg == 0x0400 && kConfig[kConfigRows - 1].reg == 0x13F8);

constexpr SensorRow kReadout[] = {
    R(0x02DC, 0x00), R(0x0702, 0x09), R(0x063C, 0xF0), R(0x0404, 0x00), R(0x0644, 0x02),
    R(0x0645, 0x03), R(0x0600, 0x00), R(0x0426, 0x93), R(0x07C0, 0x00), R(0x07C1, 0x00)};
constexpr SensorRow kHeldFirst[] = {R(0x0234, 1), R(0x023C, 0x00), R(0x02E2, 0x0C), R(0x02E3, 0x0C),
                                    R(0x0234, 0)};
constexpr SensorRow kHeldRev4[] = {R(0x0234, 1), R(0x023C, 0x08), R(0x02E2, 0x0C), R(0x02E3, 0x08),
                                   R(0x0234, 0)};

// First board: the 165 rows and a closing 5 ms (166 rows). Fourth revision: sensor
// 0x023C = 0x08 after 0x173A = 0xC9 and no delay (166 rows).
constexpr std::array<ListTriple, kConfigRows + 1> ConfigFirst() {
  std::array<ListTriple, kConfigRows + 1> t{};
  for (size_t i = 0; i < kConfigRows; ++i) t[i] = HostRow(kConfig[i]);
  t[kConfigRows] = step::Sleep(5);
  return t;
}
constexpr std::array<ListTriple, kConfigRows + 1> ConfigRev4() {
  std::array<ListTriple, kConfigRows + 1> t{};
  size_t n = 0;
  for (size_t i = 0; i < kConfigRows; ++i) {
    t[n++] = BulkRow(kConfig[i]);
    if (kConfig[i].reg == 0x173A) t[n++] = BulkRow(R(0x023C, 0x08));
  }
  return t;
}
constexpr auto kConfigFirst = ConfigFirst();
constexpr auto kConfigRev4 = ConfigRev4();
static_assert(kConfigFirst.size() == 166 && kConfigRev4.size() == 166);
static_assert(kConfigRev4[kConfigRows].reg == 0x1013 && kConfigRev4[kConfigRows].value == 0xF8FB);

constexpr auto kTimingFirst = HostTable(kSensorTiming);
constexpr auto kTimingRev4 = BulkTable(kSensorTiming);
constexpr auto kReadoutFirst = HostTable(kReadout);
constexpr auto kReadoutRev4 = BulkTable(kReadout);
constexpr auto kHeldFirstTable = HostTable(kHeldFirst);
constexpr auto kHeldRev4Table = BulkTable(kHeldRev4);
constexpr auto kReleaseRev4 = BulkTable(kSensorRelease);
// The first board's release ends with the FPGA mode register 0x2000 = 0.
constexpr std::array<ListTriple, 6> ReleaseFirst() {
  std::array<ListTriple, 6> t{};
  for (size_t i = 0; i < 5; ++i) t[i] = HostRow(kSensorRelease[i]);
  t[5] = step::Pair(0x2000, 0);
  return t;
}
constexpr auto kReleaseFirst = ReleaseFirst();

// ---- Frame rows ----------------------------------------------------------------------------

constexpr OpenTailStep kVersionTail[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenForm kOpenFirst{.chip_reg = 0xFFFF, .mismatch_pause_ms = 30, .tail = kVersionTail};
constexpr OpenForm kOpenRev4_A1{.chip_reg = 0xFF00, .mismatch_pause_ms = 30, .tail = kVersionTail};

constexpr TrailerForm Trailer68(double divisor) {
  return {.length = 68, .divisor = divisor};
}
constexpr VersionedTrailer kTrailerFirst[] = {{0, Trailer68(49.553)}};
constexpr VersionedTrailer kTrailerRev4[] = {{0, Trailer68(100.41)}};
// With a receiver fitted: the position block at 64 of a 132-byte trailer.
constexpr VersionedTrailer kTrailerRev4Gps[] = {
    {0, {.length = 132, .divisor = 100.41, .gps_at = 64}}};

// The first-generation cooler registers of the first board.
// The second generation: start-up writes and thermometer priming as one bulk request each.
constexpr CoolerRow kCoolerRev4{
    .start = CoolerWrites::kBulk, .priming = CoolerWrites::kBulk, .heater_level4 = 0};

}  // namespace

// ---- Arithmetic ------------------------------------------------------------------------------

A1Exposure A1ExposureOf(const A1Row& row, uint32_t time_us, int32_t line_length,
                        uint32_t frame_rows) {
  const bool rev4 = row.board == A1Board::kRev4;
  // (t - 5 us) in ticks, 64-bit: 0 below 5 us, never wrapped.
  const uint64_t ticks = TicksOf(double(time_us) - 5.0, rev4 ? 70.0 : 20.0);
  A1Exposure e;
  uint64_t lines = 1;
  if (line_length > 0) lines = (ticks + uint64_t(line_length) / 2) / uint64_t(line_length);
  e.lines = lines == 0 || lines > 0xFFFFFFFFull ? 1 : uint32_t(lines);
  const uint64_t cap = rev4 ? 0xFFFFF3ull : 0xFFFFFFF3ull;
  uint64_t vmax = uint64_t(frame_rows) + row.vmax_margin;
  uint64_t shs = 0;
  if (e.lines + 12ull < vmax) {
    shs = vmax - e.lines;
  } else {
    vmax = e.lines >= cap ? cap : e.lines + 12ull;
    shs = 12;
  }
  e.vmax = uint32_t(vmax);
  e.shs = uint32_t(shs);
  HwList& l = e.list;
  SensorByte(l, 0x0234, 1);
  SensorByte(l, 0x0440, e.shs);
  SensorByte(l, 0x0441, e.shs >> 8);
  SensorByte(l, 0x0442, e.shs >> 16);
  SensorByte(l, 0x0234, 0);
  if (rev4) {
    l.Fpga(0x0500, e.vmax >> 16).Fpga(0x0600, e.vmax & 0xFFFF);
  } else {
    e.copy = SplitTicks(ticks);
    l.Fpga(0x4000, e.vmax >> 16).Fpga(0x5000, e.vmax & 0xFFFF);
    l.Fpga(0xEC05, e.copy.high).Fpga(0xEC06, e.copy.low);
  }
  return e;
}

HwList A1GainList(uint16_t gain_percent) {
  const uint32_t v = GainCodeOf(kTenthDbGain, gain_percent);
  HwList l;
  SensorByte(l, 0x0234, 1);
  SensorByte(l, 0x0714, v & 0xFF);
  SensorByte(l, 0x0715, (v >> 8) & 1);
  return SensorByte(l, 0x0234, 0);
}

int32_t A1LineLength(const A1Row& row, uint16_t level, bool usb3, bool deep) {
  if (row.board == A1Board::kFirst) {
    int32_t l = 2000;
    switch (level) {
      case 0:
        l = usb3 ? 360 : 1800;
        break;
      case 1:
        l = usb3 ? 240 : 1200;
        break;
      case 2:
        l = usb3 ? row.speed2_usb3 : 900;
        break;
      default:
        return 2000;
    }
    return deep && !usb3 ? l * 2 : l;
  }
  switch (level) {
    case 0:
      return usb3 ? 880 : 3096;
    case 1:
      return usb3 ? 660 : 2160;
    case 2:
      return usb3 ? (deep ? 520 : 466) : 1548;
    default:
      return 2000;
  }
}

uint16_t A1LineLengthRegister(const A1Row& row) {
  return row.board == A1Board::kFirst ? 0x8000 : 0x0700;
}

HwList& SensorWindowRows(HwList& l, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  SensorByte(l, 0x0304, 0x03);
  SensorByte(l, 0x0320, x & 0xFF);
  SensorByte(l, 0x0321, (x >> 8) & 0x1F);
  SensorByte(l, 0x0322, y & 0xFF);
  SensorByte(l, 0x0323, (y >> 8) & 0x0F);
  SensorByte(l, 0x0324, (w + 16) & 0xFF);
  SensorByte(l, 0x0325, ((w + 16) >> 8) & 0x1F);
  SensorByte(l, 0x0326, (h + 8) & 0xFF);
  return SensorByte(l, 0x0327, ((h + 8) >> 8) & 0x0F);
}

HwList A1WindowList(const A1Row& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  SensorWindowRows(l, w, h, x, y);
  if (row.board == A1Board::kFirst)
    return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, 2).Fpga(0xA800, 0x23);
  return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, 2).Fpga(0x0B00, 0x22);
}

A1LinePacking A1LinePackingOf(uint32_t w, uint32_t h, bool deep) {
  const uint32_t blocks = deep ? w >> 8 : w >> 9;
  const uint32_t rest = (deep ? w >> 2 : w >> 3) & 0x3F;
  return {.word = uint16_t(rest << 8 | blocks),
          .rows = uint16_t(h * (rest != 0 ? blocks + 1 : blocks))};
}

A1FrameMemory A1FrameMemoryOf(uint32_t w, uint32_t h, bool deep, bool realtime, bool gps) {
  const uint64_t pixels = uint64_t(w) * h;
  A1FrameMemory m;
  m.ring = FrameRing(deep ? pixels * 2 : pixels);
  const uint32_t f = m.ring.slot_bytes;
  m.ring_rows.Fpga(0xB600, realtime ? 0 : m.ring.depth)
      .Fpga(0xB800, f & 0xFFF8)
      .Fpga(0xBA00, f >> 16)
      .Fpga(0xBC00, m.ring.ring_bytes & 0xFFFF)
      .Fpga(0xBE00, m.ring.ring_bytes >> 16);
  const uint64_t units = (deep ? pixels / 8 : pixels / 16) + (gps ? 8 : 4);
  m.transfer = {uint16_t((units % 64) << 8), uint16_t(units / 64), uint16_t((units / 64) >> 16)};
  return m;
}

RoiRect A1AlignRoi(const A1Row& row, const RoiRect& rect, uint32_t width, uint32_t height) {
  const bool rev4 = row.board == A1Board::kRev4;
  const RoiGrid grid{
      .column_step = rev4 ? 16 : 8, .row_step = rev4 ? 16 : 4, .min_width = 64, .min_height = 64};
  return AlignRegion(rect, grid, int32_t(width), int32_t(height));
}

HwList A1BlackLevelList(int32_t v, bool deep) {
  const uint32_t b = deep ? uint32_t(v) : uint32_t(v) << 4;
  HwList l;
  SensorByte(l, 0x07C0, b & 0xFF);
  return SensorByte(l, 0x07C1, (b >> 8) & 0x0F);
}

uint32_t A1LineTimeNs(int32_t line_length) {
  if (line_length <= 0) return 0;
  return uint32_t(double(line_length) * 1000.0 / 70.0);
}

// ---- Start-up ----------------------------------------------------------------------------------

namespace {

using hold_step::kBodyExposure1000;
using hold_step::kBodyFullWindow;
using hold_step::kBodyGps;
using hold_step::kBodySpeed;
constexpr uint8_t kSrcCg = step_src::kConversionGain;

// The page form of a sensor write with the conversion gain as its data.
constexpr Step kCgRow = {
    .kind = StepKind::kWindowPage, .reg = 0x0710, .src = kSrcCg, .fail = OnFail::kIgnore};
constexpr Step kDepthRow = {
    .kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore};

// The start-up: the configuration, timing, readout and release tables, the video-mode
// trigger and the final start report their failure; the single writes, the held group,
// the window, speed and exposure between them do not.
constexpr Step kStartFirst[] = {
    step::Table(kConfigFirst, OnFail::kReturn),
    step::Table(kTimingFirst, OnFail::kReturn),
    kDepthRow,
    step::Table(kReadoutFirst, OnFail::kReturn),
    kCgRow,
    step::Table(kHeldFirstTable, OnFail::kIgnore),
    step::Body(kBodyFullWindow, OnFail::kIgnore),
    step::Body(kBodySpeed, OnFail::kIgnore),
    step::Table(kReleaseFirst, OnFail::kReturn),
    step::Body(kBodyExposure1000, OnFail::kIgnore),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kReturn},
    step::Wait(10),
    step::Write(0xEE00, 1)};
constexpr Step kStartRev4[] = {
    step::Body(kBodyGps, OnFail::kIgnore),
    step::Triples(kConfigRev4, OnFail::kReturn),
    step::Triples(kTimingRev4, OnFail::kReturn),
    kDepthRow,
    step::Triples(kReadoutRev4, OnFail::kReturn),
    kCgRow,
    step::Triples(kHeldRev4Table, OnFail::kIgnore),
    step::Body(kBodyFullWindow, OnFail::kIgnore),
    step::Body(kBodySpeed, OnFail::kIgnore),
    step::Triples(kReleaseRev4, OnFail::kReturn),
    {.kind = StepKind::kWrite,
     .reg = 0x0400,
     .src = step_src::kResolution,
     .fail = OnFail::kIgnore},
    step::Body(kBodyExposure1000, OnFail::kIgnore),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kReturn},
    step::Wait(10),
    step::Write(0xEE00, 1)};

// ---- The sensor's row and the cameras' rows -------------------------------------------------

constexpr HoldSensor kSensorA1{
    .width = kA1Width,
    .height = kA1Height,
    .first_board_fixed_frame = true,
    .caps_from = 0x0102,
    .exposure = [](const HoldSensorRow& row, uint32_t time_us, uint32_t line, uint8_t, uint32_t rows) {
      return A1ExposureOf(row, time_us, int32_t(line), rows).list;
    },
    .line_length = [](const HoldSensorRow& row, uint16_t level, uint8_t, bool usb3, bool deep, uint16_t) {
      return uint32_t(A1LineLength(row, level, usb3, deep));
    },
    .align = [](const HoldSensorRow& row, const RoiRect& rect, uint8_t, uint32_t width, uint32_t height) {
      return A1AlignRoi(row, rect, width, height);
    },
    .window = [](const HoldSensorRow& row, uint16_t, uint8_t, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
      return A1WindowList(row, w, h, x, y);
    },
    .mode_table = nullptr,
    .layout = HoldLayout::k1600,
    .speed_frame_memory = false,
    .depth_window_rev4 = true,
    .cg_guarded = false,
    .black_level_bulk_rev4 = false};

constexpr BoardControls kControlsFirst{.first = &kFirstBoardCooler, .second = {}, .register_lights = false};
constexpr BoardControls kControlsRev4{.first = nullptr, .second = kCoolerRev4, .register_lights = true};

}  // namespace

// The monochrome first board stops for a depth change with one pair list, the colour one
// write by write; the fourth revision's monochrome camera carries the position receiver.
const A1Row kCTecA1Mono = {
    .frame = CooledFrameRow("CTecA1Mono", 0x124D, 0x124E, 0x432A, &kOpenFirst, kTrailerFirst, false),
    .board = HoldBoard::kFirst, .sensor = &kSensorA1, .init = kStartFirst, .vmax_margin = 76, .speed2_usb3 = 180,
    .colour_board = false, .version_each_query = false, .frame_memory_from = 0x10000,
    .depth_stop = HoldDepthStop::kPairTable, .restart_counted = false, .flush = HoldFlush::kBase,
    .controls = kControlsFirst, .cooler = HoldCooler::kBoard, .cooler_value = false, .taillight_from = 0,
    .gps = false, .gps_trailer = {}};
const A1Row kCTecA1Color = {
    .frame = CooledFrameRow("CTecA1Color", 0x1249, 0x124A, 0x432A, &kOpenFirst, kTrailerFirst, false),
    .board = HoldBoard::kFirst, .sensor = &kSensorA1, .init = kStartFirst, .vmax_margin = 73, .speed2_usb3 = 173,
    .colour_board = false, .version_each_query = false, .frame_memory_from = 0x10000,
    .depth_stop = HoldDepthStop::kDirect, .restart_counted = false, .flush = HoldFlush::kBase,
    .controls = kControlsFirst, .cooler = HoldCooler::kBoard, .cooler_value = false, .taillight_from = 0,
    .gps = false, .gps_trailer = {}};
const A1Row kCTecA1MonoRev4 = {
    .frame = CooledFrameRow("CTecA1MonoRev4", 0x14DF, 0x14E0, 0x432A, &kOpenRev4_A1, kTrailerRev4, true),
    .board = HoldBoard::kRev4, .sensor = &kSensorA1, .init = kStartRev4, .vmax_margin = 76, .speed2_usb3 = 180,
    .colour_board = false, .version_each_query = false, .frame_memory_from = 0x10000,
    .depth_stop = HoldDepthStop::kNone, .restart_counted = false, .flush = HoldFlush::kReleased,
    .controls = kControlsRev4, .cooler = HoldCooler::kBoard, .cooler_value = true, .taillight_from = 0,
    .gps = true, .gps_trailer = kTrailerRev4Gps};
const A1Row kCTecA1ColorRev4 = {
    .frame = CooledFrameRow("CTecA1ColorRev4", 0x1465, 0x1466, 0x432A, &kOpenRev4_A1, kTrailerRev4, true),
    .board = HoldBoard::kRev4, .sensor = &kSensorA1, .init = kStartRev4, .vmax_margin = 76, .speed2_usb3 = 180,
    .colour_board = false, .version_each_query = false, .frame_memory_from = 0x10000,
    .depth_stop = HoldDepthStop::kNone, .restart_counted = false, .flush = HoldFlush::kReleased,
    .controls = kControlsRev4, .cooler = HoldCooler::kBoard, .cooler_value = true, .taillight_from = 0,
    .gps = false, .gps_trailer = {}};

}  // namespace ostrel::models::cooled_a
