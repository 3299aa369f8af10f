/*
 * Describes one cooled camera sensor on three boards as data, plus the calculations that depend on
 * board, speed, resolution and window. Sensor rows are written once and expanded at compile time
 * into a host form for the first boards and a bulk form for the fourth revision, and the start-up
 * step lists put those tables in order. kSensorA3 hands the shared driver this sensor's exposure,
 * line length, region, window and mode functions. The three board rows all point at it and differ
 * in opening, start-up, cooling and version thresholds. The functions keep no state: they return
 * numbers or register lists for the caller to use.
 */
#include "models/common/family_a3.h"

#include <algorithm>
#include <array>

#include "base/sensor/sensor_cooler.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_a1.h"
#include "models/common/sensor_rows.h"
#include "models/frame/cooling.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooled_a3_driver.h"
#include "models/common/cooler.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {

namespace {

// ---- Sensor tables -----------------------------------------------------------------------

// The sensor configuration rows (153): the camera's first four around placeholder trims
// (sensor_rows.h). The first board closes the table with a 5 ms wait.
constexpr size_t kA3ConfigRows = 153;
constexpr auto kA3Config = ConfigRows<kA3ConfigRows>(
    {R(0x0400, 0x05), R(0x1703, 0x0F), R(0x0205, 0x55), R(0x1106, 0xF1)}, {}, {});
// The array is one longer than the row table: indices 0 to 152 take the rows in host form and
// index 153 takes the wait. A new row therefore changes kA3ConfigRows, never the loop bound alone.
constexpr std::array<ListTriple, kA3ConfigRows + 1> A3ConfigFirst() {
  std::array<ListTriple, kA3ConfigRows + 1> t{};
  for (size_t i = 0; i < kA3ConfigRows; ++i) t[i] = HostRow(kA3Config[i]);
  t[kA3ConfigRows] = step::Sleep(5);
  return t;
}
// Same rows in bulk form and no closing wait, so the size stays at 153.
constexpr std::array<ListTriple, kA3ConfigRows> A3ConfigRev4() {
  std::array<ListTriple, kA3ConfigRows> t{};
  for (size_t i = 0; i < kA3ConfigRows; ++i) t[i] = BulkRow(kA3Config[i]);
  return t;
}
constexpr auto kA3ConfigFirst = A3ConfigFirst();
constexpr auto kA3ConfigRev4 = A3ConfigRev4();
// Pins the host encoding as well as the size: sensor register 0x0400 with data 0x05 becomes
// register 0x1000 + 0x04 = 0x1004, and the low address byte 0x00 shares the value word with the
// data, giving 0x0005.
static_assert(kA3ConfigFirst.size() == 154 && kA3ConfigFirst[0].reg == 0x1004 &&
              kA3ConfigFirst[0].value == 0x0005);

constexpr SensorRow kA3Readout[] = {
    R(0x02DC, 0x00), R(0x0702, 0x09), R(0x063C, 0xF0), R(0x0404, 0x00), R(0x0644, 0x01),
    R(0x0645, 0x01), R(0x0600, 0x00), R(0x0426, 0x93), R(0x07C0, 0x00), R(0x07C1, 0x00)};
// The readout modes, each inside the register hold: the full frame; the monochrome
// board's binned mode; the colour boards' binned mode.
constexpr SensorRow kA3ModeFull[] = {R(0x0234, 1), R(0x023C, 0x00), R(0x02E2, 0x0C),
                                     R(0x02E3, 0x08), R(0x0234, 0)};
// Besides its own 0x023C value, this mode changes 0x0400, which the configuration table set to
// 0x05. Both writes must stay between the two 0x0234 rows so that the sensor takes them as one
// group.
constexpr SensorRow kA3ModeBinMono[] = {R(0x0234, 1),    R(0x023C, 0x02), R(0x0400, 0x0D),
                                        R(0x02E2, 0x0E), R(0x02E3, 0x0A), R(0x0234, 0)};
constexpr SensorRow kA3ModeBinColour[] = {R(0x0234, 1), R(0x023C, 0x11), R(0x02E2, 0x0E),
                                          R(0x02E3, 0x0A), R(0x0234, 0)};

// Both forms of a table derive from the same rows, so an edit to a row reaches the first boards
// and the fourth revision together.
constexpr auto kA3TimingFirst = HostTable(kSensorTiming);
constexpr auto kA3TimingRev4 = BulkTable(kSensorTiming);
constexpr auto kA3ReadoutFirst = HostTable(kA3Readout);
constexpr auto kA3ReadoutRev4 = BulkTable(kA3Readout);
constexpr auto kA3ReleaseFirst = HostTable(kSensorRelease);
constexpr auto kA3ReleaseRev4 = BulkTable(kSensorRelease);

// ---- Start-up -------------------------------------------------------------------------------

using hold_step::kBodyExposure1000;
using hold_step::kBodyFullWindow;
using hold_step::kBodyModeTable;
using hold_step::kBodySpeed;
using hold_step::kSrcColourFirst;

constexpr Step kA3CgRow = {.kind = StepKind::kWindowPage,
                           .reg = 0x0710,
                           .src = step_src::kConversionGain,
                           .fail = OnFail::kIgnore};
constexpr Step kA3DepthRow = {
    .kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore};

// The start-up: the configuration, timing, readout and release tables, the video-mode
// trigger and the final start report their failure; the single writes, the readout
// mode, the window, speed and exposure between them do not.
constexpr Step kA3StartFirst[] = {
    step::Table(kA3ConfigFirst, OnFail::kReturn),
    step::Table(kA3TimingFirst, OnFail::kReturn),
    kA3DepthRow,
    step::Table(kA3ReadoutFirst, OnFail::kReturn),
    kA3CgRow,
    step::Body(kBodyModeTable, OnFail::kIgnore),
    step::Body(kBodyFullWindow, OnFail::kIgnore),
    step::Body(kBodySpeed, OnFail::kIgnore),
    step::Table(kA3ReleaseFirst, OnFail::kReturn),
    step::When(kSrcColourFirst, Cond::kNonZero, 0, 1),
    {.kind = StepKind::kWindowPage, .reg = 0x020C, .value = 0, .fail = OnFail::kIgnore},
    {.kind = StepKind::kWrite,
     .reg = 0x2000,
     .src = step_src::kResolution,
     .fail = OnFail::kIgnore},
    step::Body(kBodyExposure1000, OnFail::kIgnore),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kReturn},
    step::Wait(10),
    step::Write(0xEE00, 1)};
// Follows the first board's order with bulk tables. It has no colour condition and no 0x020C page
// write, and the resolution goes to 0x0400 instead of 0x2000.
constexpr Step kA3StartRev4[] = {
    step::Triples(kA3ConfigRev4, OnFail::kReturn),
    step::Triples(kA3TimingRev4, OnFail::kReturn),
    kA3DepthRow,
    step::Triples(kA3ReadoutRev4, OnFail::kReturn),
    kA3CgRow,
    step::Body(kBodyModeTable, OnFail::kIgnore),
    step::Body(kBodyFullWindow, OnFail::kIgnore),
    step::Body(kBodySpeed, OnFail::kIgnore),
    step::Triples(kA3ReleaseRev4, OnFail::kReturn),
    {.kind = StepKind::kWrite,
     .reg = 0x0400,
     .src = step_src::kResolution,
     .fail = OnFail::kIgnore},
    step::Body(kBodyExposure1000, OnFail::kIgnore),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kReturn},
    step::Wait(10),
    step::Write(0xEE00, 1)};

// ---- Rows -----------------------------------------------------------------------------------

constexpr OpenTailStep kVersionTailA3[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
// The monochrome form has no version tail and sets its own result kind; the two colour forms read
// a version word from 0xFEFF as their tail.
constexpr OpenForm kOpenMono{
    .chip_reg = 0xFFFF, .mismatch_pause_ms = 30, .result = OpenResult::kZero};
constexpr OpenForm kOpenColour{.chip_reg = 0xFFFF, .mismatch_pause_ms = 30, .tail = kVersionTailA3};
constexpr OpenForm kOpenRev4_A3{.chip_reg = 0xFF00, .mismatch_pause_ms = 30, .tail = kVersionTailA3};

constexpr VersionedTrailer kA3Trailer[] = {{0, {.length = 68, .divisor = 100.41}}};

// First generation (switch 0x2700, target 0x2600, fan 0xB000, thermometer 0x6000); the
// colour board's heater and cooler start are its own.
constexpr FirstGenerationCooler kA3Cooler{
    .tec = 0x2700, .target = 0x2600, .fan = 0xB000, .temperature = 0x6000};
// The fourth revision primes the thermometer with one bulk request.
constexpr CoolerRow kA3CoolerRev4{
    .start = CoolerWrites::kBulk, .priming = CoolerWrites::kBulk, .heater_level4 = 0};

// Line lengths by speed level 0-2 and resolution index 0-1.
using A3Speeds = std::array<std::array<uint32_t, 2>, 3>;
// Entries are in exposure ticks, because A3ExposureOf divides ticks by the line length: 344 at 20
// ticks per microsecond is 17.2 us, and 880 at the fourth revision's 50 is 17.6 us.
constexpr A3Speeds kA3Usb2 = {{{3096, 1560}, {2160, 1080}, {1548, 780}}};
constexpr A3Speeds kA3Fast = {{{880, 660}, {660, 500}, {440, 330}}};
constexpr A3Speeds kA3Slow = {{{344, 260}, {240, 180}, {172, 130}}};
// A table of its own because doubling kA3Slow would not give it: the full-frame column is twice
// the slow one (344 to 688), but the binned column is not (260 to 360, not 520).
constexpr A3Speeds kA3MonoDeep = {{{688, 360}, {480, 270}, {344, 180}}};

// The readout mode inside the hold: the monochrome board has no mode past the binned one.
HwList A3ModeTable(const HoldSensorRow& row, uint8_t index) {
  std::span<const SensorRow> rows = kA3ModeFull;
  // The explicit span gives the conditional a common type, since the two binned tables are arrays
  // of different lengths.
  if (index != 0) rows = row.colour_board ? std::span<const SensorRow>(kA3ModeBinColour) : kA3ModeBinMono;
  HwList l;
  // An empty list means no mode writes at all. A colour board at an index above 1 does not stop
  // here and gets the binned rows.
  if (index > 1 && !row.colour_board) return l;
  for (const SensorRow& r : rows) SensorByte(l, r.reg, r.data);
  return l;
}

// The lambdas fit this sensor's functions to the driver's signatures. The exposure hook passes on
// just the register list, and the region hook drops its last two arguments because the rule
// depends only on board, rectangle and index. The 0x10000 in caps_from is a value that no 16-bit
// FPGA version reaches.
constexpr HoldSensor kSensorA3{
    .width = kA3Width,
    .height = kA3Height,
    .first_board_fixed_frame = false,
    .caps_from = 0x10000,
    .exposure = [](const HoldSensorRow& row, uint32_t time_us, uint32_t line, uint8_t index, uint32_t rows) {
      return A3ExposureOf(row, time_us, line, index, rows).list;
    },
    .line_length = A3LineLength,
    .align = [](const HoldSensorRow& row, const RoiRect& rect, uint8_t index, uint32_t, uint32_t) {
      return A3AlignRoi(row, rect, index);
    },
    // The fourth revision shares its window rows with the monochrome camera of the sensor.
    .window = [](const HoldSensorRow& row, uint16_t version, uint8_t index, uint32_t w, uint32_t h, uint32_t x,
                 uint32_t y) {
      if (row.board == HoldBoard::kRev4) return SensorWindow6List(index, w, h, x, y);
      return A3WindowList(row, version, index, w, h, x, y);
    },
    .mode_table = A3ModeTable,
    .layout = HoldLayout::k3200,
    .speed_frame_memory = true,
    .depth_window_rev4 = false,
    .cg_guarded = true,
    .black_level_bulk_rev4 = true};

// Shared by both first boards: the first-generation cooler is set and the second left empty, the
// reverse of what the fourth revision's row does.
constexpr BoardControls kControlsFirstA3{.first = &kA3Cooler, .second = {}, .register_lights = false};

}  // namespace

// The first boards read their FPGA version at each query; the colour first board holds
// frame memory from FPGA 0x400, restarts video mode as a counted trigger after a depth
// change and has its own cooler switch-on and heater; the fourth revision its own
// switch-on and its tail light from FPGA 0x420.
const A3Row kCTecA3Mono = {
    .frame = CooledFrameRow("CTecA3Mono", 0x1245, 0x1246, 0x428A, &kOpenMono, kA3Trailer, false),
    .board = HoldBoard::kFirst, .sensor = &kSensorA3, .init = kA3StartFirst, .vmax_margin = 76, .speed2_usb3 = 180,
    .colour_board = false, .version_each_query = true, .frame_memory_from = 0x10000,
    .depth_stop = HoldDepthStop::kPairTable, .restart_counted = false, .flush = HoldFlush::kBase,
    .controls = kControlsFirstA3, .cooler = HoldCooler::kBoard, .cooler_value = false, .taillight_from = 0,
    .gps = false, .gps_trailer = {}};
// Shares start-up list, controls and sensor with the monochrome row. The frame memory threshold is
// kA3NewFpga, the same constant that switches line length, window offsets and packing, so these
// change at one version.
const A3Row kCTecA3Color = {
    .frame = CooledFrameRow("CTecA3Color", 0x1241, 0x1242, 0x428A, &kOpenColour, kA3Trailer, false),
    .board = HoldBoard::kFirst, .sensor = &kSensorA3, .init = kA3StartFirst, .vmax_margin = 76, .speed2_usb3 = 180,
    .colour_board = true, .version_each_query = true, .frame_memory_from = kA3NewFpga,
    .depth_stop = HoldDepthStop::kPairTable, .restart_counted = true, .flush = HoldFlush::kFrameMemory,
    .controls = kControlsFirstA3, .cooler = HoldCooler::kColourFirst, .cooler_value = false, .taillight_from = 0,
    .gps = false, .gps_trailer = {}};
const A3Row kCTecA3ColorRev4 = {
    .frame = CooledFrameRow("CTecA3ColorRev4", 0x1441, 0x1442, 0x428A, &kOpenRev4_A3, kA3Trailer, true),
    .board = HoldBoard::kRev4, .sensor = &kSensorA3, .init = kA3StartRev4, .vmax_margin = 76, .speed2_usb3 = 180,
    .colour_board = true, .version_each_query = false, .frame_memory_from = 0x10000,
    .depth_stop = HoldDepthStop::kNone, .restart_counted = false, .flush = HoldFlush::kFrameMemory,
    .controls = {.first = nullptr, .second = kA3CoolerRev4, .register_lights = true},
    .cooler = HoldCooler::kColourRev4, .cooler_value = false, .taillight_from = 0x0420, .gps = false,
    .gps_trailer = {}};

// ---- Arithmetic ------------------------------------------------------------------------------

uint32_t A3LineLength(const A3Row& row, uint16_t level, uint8_t index, bool usb3, bool deep,
                      uint16_t version) {
  const bool rev4 = row.board == A3Board::kRev4;
  // Stays in force for a level above 2 or an index above 1, which also keeps the table lookups
  // below in bounds.
  uint32_t l = 2000;
  if (level <= 2 && index <= 1) {
    if (!usb3) {
      l = kA3Usb2[level][index];
    } else if (rev4 || (row.colour_board && version >= kA3NewFpga)) {
      // The version matters only on the colour first board: at level 0, full frame, 0x0400 gives
      // 880 and 0x03FF gives 344. The fourth revision takes this table at any version.
      l = kA3Fast[level][index];
    } else {
      l = (!row.colour_board && deep ? kA3MonoDeep : kA3Slow)[level][index];
    }
  }
  // The monochrome board's USB 3 column already depends on the depth.
  const bool doubles = row.colour_board || rev4 || !usb3;
  // Doubling applies to the default too: level 5 on a colour board in high depth gives 4000. The
  // monochrome board doubles on USB 2 only, so level 2 there goes from 1548 to 3096.
  return deep && doubles ? l * 2 : l;
}

// Turns time into ticks, ticks into whole lines, and lines into a frame length and a shutter value
// with shutter = frame - lines in every branch. The line count is settled first because both other
// values depend on it.
A3Exposure A3ExposureOf(const A3Row& row, uint32_t time_us, uint32_t line, uint8_t index,
                        uint32_t base) {
  const bool rev4 = row.board == A3Board::kRev4;
  // (t - 5 us) in ticks, 64-bit: 0 below 5 us, never wrapped.
  const uint64_t ticks = TicksOf(double(time_us) - 5.0, rev4 ? 50.0 : 20.0);
  A3Exposure e;
  uint64_t c = 1;
  // Adding half a line rounds to the nearest line: 10000 us on a first board is 199900 ticks, and
  // (199900 + 86) / 172 gives 1162. A zero line length skips the division and leaves c at 1.
  if (line != 0) c = (ticks + line / 2) / line;
  // A count of 0, or one that does not fit in 32 bits, becomes one line.
  e.lines = c == 0 || c > 0xFFFFFFFFull ? 1 : uint32_t(c);
  const uint64_t n = e.lines;
  if (index == 0) {
    // Short exposures keep the frame at base + 56; from base + 44 lines the frame grows with the
    // exposure and the shutter stays at 12. The two halves meet without a jump: with base 2200,
    // 2243 lines give frame 2256 and shutter 13, and 2244 lines give 2256 and 12. Both conditions
    // must use the same limit.
    e.frame = n < uint64_t(base) + 44 ? uint64_t(base) + 56 : n + 12;
    e.shutter = uint32_t(n < uint64_t(base) + 44 ? e.frame - n : 12);
  } else {
    // The binned mode ignores base: its limits are fixed, and 1142 + 14 = 1156 joins the two
    // halves in the same way.
    e.frame = n < 1142 ? 1156 : n + 14;
    e.shutter = uint32_t(n < 1142 ? 1156 - n : 14);
  }
  HwList& l = e.list;
  // The shutter spans three byte registers, low byte first, so the hold keeps the sensor from
  // using a half-written value.
  SensorByte(l, 0x0234, 1);
  SensorByte(l, 0x0440, e.shutter);
  SensorByte(l, 0x0441, e.shutter >> 8);
  SensorByte(l, 0x0442, e.shutter >> 16);
  SensorByte(l, 0x0234, 0);
  const uint32_t high = uint32_t(e.frame >> 16) & 0xFFFF, low = uint32_t(e.frame & 0xFFFF);
  if (rev4) {
    l.Fpga(0x0500, high).Fpga(0x0600, low);
  } else {
    // Only the first boards get the exposure copy. It comes from the ticks before rounding to
    // lines, so it keeps the requested time and not the rounded one.
    e.copy = SplitTicks(ticks);
    l.Fpga(0x4000, high).Fpga(0x5000, low).Fpga(0xEC05, e.copy.high).Fpga(0xEC06, e.copy.low);
  }
  return e;
}

RoiRect A3AlignRoi(const A3Row& row, const RoiRect& rect, uint8_t index) {
  // The steps also decide how far edges move: columns 13 to 203 become 8 to 208 on the monochrome
  // grid and 0 to 208 on the colour grid. A nonzero index only snaps, with no minimum size.
  const RoiGrid grid{.column_step = row.colour_board ? 16 : 8,
                     .row_step = row.colour_board ? 16 : 4,
                     .min_width = 64,
                     .min_height = 64,
                     .snap_only = index != 0};
  return index == 0 ? AlignRegion(rect, grid, int32_t(kA3Width), int32_t(kA3Height))
                    : AlignRegion(rect, grid, int32_t(kA3Width / 2), int32_t(kA3Height / 2));
}

HwList A3WindowList(const A3Row& row, uint16_t version, uint8_t index, uint32_t w, uint32_t h,
                    uint32_t x, uint32_t y) {
  HwList l;
  if (index == 0) {
    SensorWindowRows(l, w, h, x, y);
    // The sensor has already cut the window, so the FPGA start is the fixed pair 2 and 20 and x
    // and y do not enter. Widths go out in groups of four pixels.
    return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, 2).Fpga(0xA800, 20);
  }
  if (index != 1) return l;
  // Binned: the sensor reads the whole frame and the FPGA crops it.
  const bool new_fpga = row.colour_board && version >= kA3NewFpga;
  SensorByte(l, 0x0304, 0x00);
  SensorByte(l, 0x0305, 0x00);
  // With the sensor uncropped, the position moves into the FPGA start registers: (64, 10) gives 16
  // + 2 = 18 and 10 + 18 = 28, or 17 and 26 on the newer colour FPGA.
  return l.Fpga(0xA200, w / 4)
      .Fpga(0xA400, h)
      .Fpga(0xA600, x / 4 + (new_fpga ? 1 : 2))
      .Fpga(0xA800, y + (new_fpga ? 16 : 18));
}

// Before the new FPGA the 512-pixel arithmetic below does not apply; the older camera's packing is
// used and the first register stays 0 because it is not part of that layout.
A3Packing A3PackingOf(uint32_t w, uint32_t h, bool deep, bool new_fpga) {
  if (!new_fpga) {
    const A1LinePacking p = A1LinePackingOf(w, h, deep);
    return {.new_fpga = false, .regs = {0, p.word, p.rows}};
  }
  // A 1024-byte block holds 1024 pixels, or 512 in high depth. The rest of the line goes into the
  // upper byte in 16-byte units: 3200 pixels give q = 3 and rest 128, so the word is (8 << 8) + 3
  // = 0x0803.
  const uint32_t q = deep ? w >> 9 : w >> 10;
  const uint32_t rest = deep ? w & 0x1FF : w & 0x3FF;
  const uint32_t word = ((deep ? rest >> 3 : rest >> 4) << 8) + q;
  // A rest of at least 8 bytes costs one more block per line. Width 3200 needs 4 blocks, so 2200
  // lines make 8800; width 1024 has no rest and needs 1.
  const uint32_t n = rest >= (deep ? 4u : 8u) ? q + 1 : q;
  const uint32_t total = h * n;
  return {.new_fpga = true,
          .regs = {uint16_t(word), uint16_t(total & 0xFFFF), uint16_t(total >> 16)}};
}

}  // namespace ostrel::models::cooled_a
