/*
 * Drives a cooled camera family built on two boards by turning resolution, window, exposure, gain,
 * speed and trigger settings into register writes. Free functions hold the arithmetic and build
 * register lists; the CTecA9 methods feed them the current settings and send the result, row by
 * row on the first board and mostly through Send on the fourth revision. Start and trigger
 * sequences are step lists that RunSteps executes, calling back into Steps for values and for work
 * that needs the camera object. The stored window and line length tie the methods together:
 * SetSensorWindowA9 stores the window, SetSpeedInternal the line length, and SetExpoTimeInternal
 * reads both, so exposure has to follow window and speed.
 */
#include "models/common/family_a9.h"

#include <algorithm>
#include <array>

#include "base/sensor/sensor_service.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooler.h"
#include "models/common/family_a10.h"
#include "models/common/family_a5.h"
#include "models/common/family_a7.h"
#include "models/frame/cooling.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cooled_a {

namespace {

// ---- Sensor tables ---------------------------------------------------------------------

// The readout tables. Table A (55 rows) serves the full, square and 2 x 2 readouts,
// table B (51 rows) the 3 x 3 and 9 x 9 readouts, which differ only in sensor 0x0201. The
// camera's own rows head the table, the rest of the sensor's mode registers follow
// (A9ModeTable), the low conversion-gain pair and the six conversion-gain rows close it.
constexpr size_t kTableARows = 55;
constexpr size_t kTableBRows = 51;
constexpr A9Byte kHeadA[] = {{0x0201, 0x01}, {0x0234, 0xF9}, {0x023B, 0x10}, {0x023C, 0x03}};
constexpr A9Byte kHeadB3[] = {{0x0201, 0x0B}, {0x0234, 0xF3}, {0x023C, 0x00}};
constexpr A9Byte kHeadB4[] = {{0x0201, 0x0F}, {0x0234, 0xF3}, {0x023C, 0x00}};
constexpr auto kTableA = A9ModeTable<kTableARows>(kHeadA, 0x84, false);
constexpr auto kTableB3 = A9ModeTable<kTableBRows>(kHeadB3, 0x81, true);
constexpr auto kTableB4 = A9ModeTable<kTableBRows>(kHeadB4, 0x81, true);
// Catches a wrong row count at compile time: table A must end on the last conversion-gain
// register, and in table B the closing eight rows must begin with 0x03DE, at row 43 of 51.
static_assert(kTableA[kTableARows - 1].reg == 0x050D && kTableB3[kTableBRows - 8].reg == 0x03DE);

// The conversion-gain rows, high and low.
constexpr A9Byte kCgHigh[] = {{0x03DE, 0xDA}, {0x03DF, 0x00}, {0x0500, 0x4D}, {0x0502, 0xAD},
                              {0x050A, 0x86}, {0x050B, 0x10}, {0x050C, 0x0E}, {0x050D, 0x11}};
// Covers the same eight registers as kCgHigh, so writing either list fully replaces the other and
// no reset is needed in between.
constexpr A9Byte kCgLow[] = {{0x03DE, 0x84}, {0x03DF, 0x01}, {0x0500, 0x00}, {0x0502, 0x00},
                             {0x050A, 0x00}, {0x050B, 0x00}, {0x050C, 0x00}, {0x050D, 0x00}};

// Start-up: the first board's 21 rows, then the nine both boards write.
constexpr A9Byte kStart21[] = {{0x0216, 0},    {0x0218, 0},    {0x0219, 0},    {0x021B, 0},    {0x021C, 0},
                               {0x021D, 0},    {0x021E, 0},    {0x0220, 0},    {0x0221, 0},    {0x0232, 0},
                               {0x0236, 0},    {0x0237, 0},    {0x0239, 0},    {0x023A, 0},    {0x024F, 0x02},
                               {0x0251, 0xF2}, {0x0252, 0x04}, {0x0255, 0x00}, {0x02EE, 0x0F}, {0x02B0, 0x40},
                               {0x02EC, 0x95}};
// Includes 0x024A and 0x024B, the pair that A9BlackLevelList writes, so running these rows sets
// the black level back to zero.
constexpr A9Byte kStart9[] = {{0x024A, 0x00}, {0x024B, 0x00}, {0x0209, 0x08}, {0x0202, 0xA1}, {0x0212, 0x00},
                              {0x028E, 0x12}, {0x0293, 0x70}, {0x02A2, 0x00}, {0x0458, 0x12}};


// ---- Line lengths ---------------------------------------------------------------------

// By speed (0, 1, 2, 3 and above) and resolution column (indices 0-1, 2, 3, 4).
constexpr uint32_t kLinesUsb3[4][4] = {{1000, 752, 666, 762}, {752, 644, 532, 542}, {600, 564, 442, 422}, {500, 486, 352, 352}};
constexpr uint32_t kLinesUsb3Rev4[4][4] = {{1060, 752, 792, 792}, {752, 644, 666, 636}, {600, 564, 534, 508}, {530, 486, 396, 396}};
// In each of the three tables every column falls as the speed rises. The largest entry here,
// 16000, becomes 32000 when doubled for high depth and still fits the 16-bit line length register;
// a new entry must stay at or below 32767.
constexpr uint32_t kLinesUsb2[4][4] = {{16000, 7000, 4000, 1168}, {11288, 5974, 3336, 956}, {9030, 3584, 2212, 716}, {5644, 2800, 1844, 584}};

// ---- Window forms ----------------------------------------------------------------------

// By resolution index: the y factor, the line offset value a, and per board the x offset
// and the height value (h x mul + add).
struct A9WindowForm {
  uint16_t k, a;
  uint16_t x_first, x_rev4;
  uint16_t v_mul_first, v_mul_rev4, v_add_rev4;
};
// The first board's x offsets are in output columns: 72 shrinks with the reduction factor to 36,
// 24 and 8. The square readout starts 660 columns further in, at 732. All offsets are multiples of
// four because A9WindowList divides the sum with x by four. The height factor is 2 only for index
// 2, which also needs twice the lines in A9ExposureOf.
constexpr A9WindowForm kWindowForms[5] = {{1, 23, 72, 72, 1, 1, 4},
                                          {1, 23, 732, 732, 1, 1, 4},
                                          {2, 11, 36, 36, 2, 2, 4},
                                          {3, 9, 24, 28, 1, 1, 2},
                                          {9, 9, 8, 12, 1, 1, 2}};

// ---- Steps -------------------------------------------------------------------------------

// First board: the sensor rows, the readout, depth and conversion-gain registers, the
// conversion-gain rows of the large readouts, the stream, the continuous run.
constexpr Step kInitFirstA9[] = {step::Body(a9_first::kBodyStart21, OnFail::kReturn),
                               step::Body(a9_first::kBodyStart9, OnFail::kReturn),
                               step::Body(a9_first::kBodyModeSetup, OnFail::kIgnore),
                               {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},
                               {.kind = StepKind::kWrite, .reg = 0x0600, .src = a9_first::kSrcConversionGain, .fail = OnFail::kIgnore},
                               step::When(a9_first::kSrcSmallIndex, Cond::kNonZero, 0, 1),
                               step::Body(a9_first::kBodyConversionGain, OnFail::kReturn),
                               step::Write(0x0800, 0),
                               step::Sensor8(0x0200, 0x04),
                               step::Write(0xEE00, 1),
                               step::Wait(10),
                               step::Result0(),
                               step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               step::Body(a9_first::kBodyRun, OnFail::kReturn)};
// Fourth revision: the nine rows in bulk (not checked), depth, the readout, the
// conversion-gain rows (a failure skips to the sensor start), the guarded sensor start.
constexpr Step kInitRev4_A9[] = {step::Body(a9_first::kBodyStart9, OnFail::kIgnore),
                              {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},
                              step::Body(a9_first::kBodyModeSetup, OnFail::kIgnore),
                              step::When(a9_first::kSrcSmallIndex, Cond::kNonZero, 0, 1),
                              step::Body(a9_first::kBodyConversionGain, OnFail::kIgnore),
                              step::Guarded(0x1002, 0x0004, OnFail::kKeep)};

// SetTriggerMode runs this after it has changed the count, so the reset falls in the new mode.
// Failures are ignored, as that method has no result to return.
constexpr Step kModeSettleA9[] = {step::Wait(20), {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore},
                                step::Wait(30)};

// First board flush: the hold 0xE800 in the directly issued form, reset, release.
constexpr Step kFlushFirstStepsA9[] = {step::Guarded(0xE800, 1, OnFail::kReturn), step::Wait(1),
                                     {.kind = StepKind::kStreamReset, .fail = OnFail::kReturn}, step::Wait(30)};
constexpr Step kFlushFirstCloseA9[] = {step::Write(0xE800, 0, OnFail::kKeep), step::Wait(1)};
constexpr StepList kFlushFirstA9{.steps = kFlushFirstStepsA9, .close = kFlushFirstCloseA9, .close_from = 0};

// Shared by both fourth-revision trigger paths, each of which sets the count in 0x0100 to zero
// before reaching it.
constexpr Step kFlushStepA9 = {.kind = StepKind::kDdrFlush, .fail = OnFail::kReturn};
// A sensor write whose failure ends the sequence.
constexpr Step SensorA9(uint16_t reg, uint16_t data) {
  // Sensor8 takes no failure policy here, so the policy is set on the finished step. Copying the
  // step keeps the function usable in the constexpr lists below.
  Step st = step::Sensor8(reg, data);
  st.fail = OnFail::kReturn;
  return st;
}
constexpr Step kResetStep = {.kind = StepKind::kStreamReset, .fail = OnFail::kReturn};

// First board, above 5 s: the sensor held, the frame counted once around 0xE600, a reset,
// the long-exposure state, the frame held, released and counted, the sensor's run state,
// the hold armed.
constexpr ListTriple kLongFirstA[] = {step::Pair(0xE600, 0), step::Pair(0x0A00, 0), step::Pair(0x0A00, 1),
                                      step::Sleep(10),       step::Pair(0x0A00, 0), step::Sleep(1),
                                      step::Pair(0xE600, 1)};
constexpr ListTriple kLongFirstB[] = {step::Pair(0xB600, 1), step::Pair(0xE800, 1), step::Sleep(1),
                                      step::Pair(0xE800, 0), step::Sleep(1),        step::Pair(0x0A00, 1),
                                      step::Sleep(10)};
// Leaves the camera in a special state: sensor 0x0202 at 0xA5, 0x0200 at 0x06 and 0xB600 at 1. The
// count lists below undo exactly these three, so a counted run can follow a long exposure without
// a separate cleanup.
constexpr Step kLongFirstA9[] = {SensorA9(0x0202, 0xA1),
                               step::Table(kLongFirstA, OnFail::kReturn),
                               kResetStep,
                               step::Wait(1),
                               SensorA9(0x0202, 0xA5),
                               step::Table(kLongFirstB, OnFail::kReturn),
                               SensorA9(0x0200, 0x06),
                               step::Wait(10),
                               step::Write(0xB600, 1, OnFail::kReturn),
                               step::Result0()};
// First board, any count (a single frame clears the hold first, any other count in the
// directly issued form): the sensor's run state, the count cleared, a reset, the stream
// hold pulsed, the count.
#define OSTREL_A9_COUNT_COMMON                                                                                 \
  SensorA9(0x0202, 0xA1), SensorA9(0x0200, 0x04), step::Write(0x0A00, 0, OnFail::kReturn),           \
      step::Wait(1), kResetStep, step::Wait(1), step::Write(0xE800, 1, OnFail::kReturn), step::Wait(1),        \
      step::Write(0xE800, 0, OnFail::kReturn), step::Wait(1)
constexpr Step kCountSingleFirst[] = {step::Write(0xB600, 0, OnFail::kReturn), OSTREL_A9_COUNT_COMMON};
// Shares every step after the first with kCountSingleFirst through the macro, so a change to the
// common sequence reaches both. Neither list writes the wanted count; they leave 0x0A00 at zero
// and TriggerA9First writes it afterwards.
constexpr Step kCountFirstA9[] = {step::Guarded(0xB600, 0, OnFail::kReturn), OSTREL_A9_COUNT_COMMON};
#undef OSTREL_A9_COUNT_COMMON

// Fourth revision (sensor rows through the FPGA window as single writes).
constexpr ListTriple SA9(uint16_t reg, uint8_t data) {
  // Packs a sensor write into one FPGA register write: the high address byte selects the register,
  // the low address byte and the data share the value. SA9(0x0202, 0xA1) gives register 0x1002
  // with value 0x02A1. By the same rule, the 0x1002 and 0x0004 that end the start list put 0x04
  // into sensor 0x0200. WriteSensorRowsA9 reverses this packing.
  return step::Pair(uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data));
}
constexpr ListTriple kLongRev4A[] = {SA9(0x0202, 0xA1),       SA9(0x0200, 0x04),       step::Pair(0x0100, 0),
                                     step::Pair(0x0100, 1), step::Sleep(10),       step::Pair(0x0100, 0),
                                     SA9(0x0202, 0xA5),       step::Pair(0x1F03, 1), step::Sleep(1)};
constexpr ListTriple kLongRev4B[] = {step::Sleep(10), step::Pair(0x0100, 1), step::Sleep(1),
                                     SA9(0x0200, 0x06), step::Sleep(10),       step::Pair(0x1F03, 1)};
// The flush sits between the two tables because the first ends with the count at zero and the
// second raises it to 1 for the exposure. The list ends with 0x1F03 set and sensor 0x0200 at 0x06,
// which kCountRev4_A9 reverts before the next counted run.
constexpr Step kLongRev4_A9[] = {step::Table(kLongRev4A, OnFail::kReturn), kFlushStepA9,
                              step::Table(kLongRev4B, OnFail::kReturn), step::Result0()};
constexpr ListTriple kCountRev4_A9[] = {step::Pair(0x1F03, 0), SA9(0x0202, 0xA1), SA9(0x0200, 0x04), step::Pair(0x0100, 0),
                                     step::Sleep(1)};

// ---- Rows ---------------------------------------------------------------------------------

constexpr OpenForm kOpenFirstA9{.chip_reg = 0xFFFF, .mismatch_pause_ms = 30, .result = OpenResult::kZero};
constexpr OpenTailStep kTailRev4_A9[] = {{.op = OpenTailOp::kRevisionByte}, {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kOpenRev4_A9{.chip_reg = 0xFF00, .tail = kTailRev4_A9};

// 68 bytes; the counter at 48, the 100 MHz tick count at 56 (divided in integers on the
// first board).
constexpr VersionedTrailer kTrailerFirstA9[] = {{0, {.length = 68, .divisor = 100.0, .integer_quotient = true}}};
// At 100 ticks per microsecond, 1234567 ticks read as 12345.67 us on this board and as 12345 us on
// the first, where the quotient is cut to an integer.
constexpr VersionedTrailer kTrailerRev4_A9[] = {{0, {.length = 68, .divisor = 100.0}}};

// Family A1's first-board cooler (no heater).

constexpr FrameRow Rev4Frame() {
  FrameRow f = CooledFrameRow("CTecA9ColorRev4", 0x1473, 0x1474, 0x269A, &kOpenRev4_A9, kTrailerRev4_A9, true);
  f.io = IoMixin::kIoUsb;
  return f;
}

}  // namespace

const A9Row kCTecA9Color = {
    .frame = CooledFrameRow("CTecA9Color", 0x1258, 0x1259, 0x1258, &kOpenFirstA9, kTrailerFirstA9, false),
    .board = A9Board::kFirst};
const A9Row kCTecA9ColorRev4 = {.frame = Rev4Frame(), .board = A9Board::kRev4};

// ---- Arithmetic ------------------------------------------------------------------------------

uint32_t A9LineLength(A9Board board, bool usb3, uint8_t index, bool deep, uint16_t level) {
  const size_t s = std::min<uint16_t>(level, 3);
  const size_t column = index <= 1 ? 0 : std::min<size_t>(index - 1, 3);
  const uint32_t l = !usb3 ? kLinesUsb2[s][column]
                           : (board == A9Board::kRev4 ? kLinesUsb3Rev4[s][column] : kLinesUsb3[s][column]);
  return deep ? l * 2 : l;
}

// Converts an exposure time into a line count, a frame length and a shutter position. Exposures
// that fit the readout keep the shortest frame and move the shutter within it; longer ones fix the
// shutter at 2 and stretch the frame instead.
A9Exposure A9ExposureOf(A9Board board, uint32_t time_us, uint32_t line, uint32_t height, uint8_t index,
                        uint32_t min_lines) {
  A9Exposure e;
  uint64_t c = 0;
  // The line length counts 36 units per microsecond, and adding half a line rounds to the nearest.
  // With 10000 us and a line of 1000, 360500 / 1000 gives 360 lines. The product needs 64 bits, as
  // it passes 32 bits from about 119 seconds. A line length of zero skips the division and leaves
  // the minimum.
  if (line != 0) c = (uint64_t(time_us) * 36 + line / 2) / line;
  if (c > 0xFFFFFFFFull) c = 0;
  e.lines = std::max<uint32_t>(uint32_t(c), min_lines);
  // Index 2 reads two sensor lines per output row, so its shortest frame is twice the height plus
  // 40: 1978 rows need 3996 lines. The others add 34, so 3956 rows need 3990.
  const uint32_t f = index == 2 ? 2 * height + 40 : height + 34;
  // With a frame of 3990, 360 lines put the shutter at 3630. The two branches meet without a jump:
  // 3987 lines give shutter 3, and 3988 lines give shutter 2 with the frame still at 3990.
  if (e.lines < f - 2) {
    e.frame = f;
    e.shutter = f - e.lines;
  } else {
    // Adds the two shutter lines in 64 bits, so a line count near the 32-bit limit saturates
    // rather than wrapping to a tiny frame.
    e.frame = uint32_t(std::min<uint64_t>(uint64_t(e.lines) + 2, 0xFFFFFFFFull));
    e.shutter = 2;
  }
  // The shutter goes out as a low byte and four high bits, so it must stay below 4096. Shutter
  // 3630 is 0x0E2E, sent as 0x2E and 0x0E.
  SensorByte(e.list, 0x0207, e.shutter & 0xFF);
  SensorByte(e.list, 0x0208, (e.shutter >> 8) & 0x0F);
  const bool rev4 = board == A9Board::kRev4;
  // Splits the 32-bit frame length over two 16-bit registers, high half first: 100000 lines go out
  // as 1 and 0x86A0.
  e.list.Fpga(rev4 ? 0x0500 : 0x4000, e.frame >> 16).Fpga(rev4 ? 0x0600 : 0x5000, e.frame & 0xFFFF);
  return e;
}

uint16_t A9GainCode(A9Board board, uint16_t gain_percent) {
  return GainCodeOf(board == A9Board::kRev4 ? kInverse12BitGainCodeDown : kInverse12BitGain, gain_percent);
}

// Writes the same 12-bit code to two register pairs, 0x0275 with 0x0276 and 0x0277 with 0x0278,
// low byte first. The pairs must stay equal, hence the loop over one computed code.
HwList A9GainList(A9Board board, uint16_t gain_percent) {
  const uint16_t g = A9GainCode(board, gain_percent);
  HwList l;
  for (const uint16_t reg : {uint16_t(0x0275), uint16_t(0x0277)}) {
    SensorByte(l, reg, g & 0xFF);
    SensorByte(l, uint16_t(reg + 1), (g >> 8) & 0x0F);
  }
  return l;
}

HwList A9ConversionGainList(bool high) {
  return high ? A9SensorList(kCgHigh) : A9SensorList(kCgLow);
}

HwList A9BlackLevelList(uint16_t level, bool deep) {
  // At high depth the level is used as given; otherwise it is scaled by 16 with half a step added,
  // so 10 becomes 168. The registers take 11 bits, so scaled levels fit up to 127, which gives
  // 2040.
  const uint16_t v = deep ? level : uint16_t(level * 16 + 8);
  HwList l;
  SensorByte(l, 0x024A, v & 0xFF);
  return SensorByte(l, 0x024B, (v >> 8) & 0x07);
}

// Snaps a requested region to the board's grid. Both column steps are multiples of four, like the
// offsets in kWindowForms, so the divisions by four in A9WindowList lose nothing for a region on
// the grid. A caller that bypasses this has to keep x and the width divisible by four.
RoiRect A9AlignRoi(A9Board board, const RoiRect& rect, uint32_t width, uint32_t height) {
  const RoiGrid grid = board == A9Board::kRev4
                           ? RoiGrid{.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}
                           : RoiGrid{.column_step = 8, .row_step = 2, .min_width = 32, .min_height = 32};
  return AlignRegion(rect, grid, int32_t(width), int32_t(height));
}

// Turns a window in output pixels into sensor and FPGA registers. The sensor gets the first line
// and the height value, the FPGA gets the width in groups of four, the height and the start
// column. An index above 4 is treated as the full readout.
HwList A9WindowList(A9Board board, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const A9WindowForm& f = kWindowForms[index <= 4 ? index : 0];
  const bool rev4 = board == A9Board::kRev4;
  // Scales y back to sensor lines and adds a fixed 51-line offset. At index 3, y = 100 gives 351,
  // or 0x015F. Only 12 bits are sent, so the result must stay below 4096.
  const uint32_t top = f.k * y + 51;
  const uint32_t v = rev4 ? h * f.v_mul_rev4 + f.v_add_rev4 : h * f.v_mul_first;
  // At x = 0 the full readout starts at 72 / 4 = 18 and the square one at 732 / 4 = 183.
  const uint32_t start = (x + (rev4 ? f.x_rev4 : f.x_first)) / 4;
  HwList l;
  SensorByte(l, 0x020E, top & 0xFF);
  SensorByte(l, 0x020F, (top >> 8) & 0x0F);
  SensorByte(l, 0x0210, v & 0xFF);
  SensorByte(l, 0x0211, (v >> 8) & 0x0F);
  if (rev4) return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, start).Fpga(0x0B00, f.a);
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, start).Fpga(0xA800, f.a);
}

// Selects the readout table; indices other than 3 and 4 share table A. The first board gets sensor
// rows only, since WriteModeSetupA9 writes its readout register separately, while the fourth
// revision carries that register at the end of the list.
HwList A9ModeList(A9Board board, uint8_t index) {
  const bool rev4 = board == A9Board::kRev4;
  HwList l = index == 3 ? A9SensorList(kTableB3) : index == 4 ? A9SensorList(kTableB4) : A9SensorList(kTableA);
  if (!rev4) return l;
  // The fourth revision's reduced readouts also clear two timing rows.
  if (index == 3 || index == 4) {
    // Appended after the table so that these values stand even if the table sets the same
    // registers.
    SensorByte(l, 0x023B, 0x00);
    SensorByte(l, 0x0266, 0x00);
  }
  return l.Fpga(0x0400, index <= 4 ? index : 0);
}

HwList A9StartList(bool first_board_rows) { return first_board_rows ? A9SensorList(kStart21) : A9SensorList(kStart9); }

// Keeps the rows in table order, and repeated registers are not merged, so a later row overrides
// an earlier one.
HwList A9SensorList(std::span<const A9Byte> rows) {
  HwList l;
  for (const A9Byte& b : rows) SensorByte(l, b.reg, b.data);
  return l;
}

// ---- First-board bodies ------------------------------------------------------------------------

std::span<const Step> A9FirstInitSteps() { return kInitFirstA9; }

// Sends a list one write at a time and stops at the first failure, leaving the earlier rows in
// effect. Registers 0x1000 to 0x10FF are unpacked into sensor writes: register 0x1002 with value
// 0x072E becomes sensor 0x0207 with data 0x2E. Anything else goes out as a plain FPGA write, so
// one list can mix both kinds.
HRESULT WriteSensorRowsA9(CUsb& usb, const HwList& rows) {
  for (const HwTriple& t : rows.triples()) {
    const HRESULT hr = t.reg >= 0x1000 && t.reg <= 0x10FF
                           ? WriteSensorReg8(&usb, uint16_t((t.reg - 0x1000) << 8 | t.value >> 8), t.value & 0xFF)
                           : WriteRegister(&usb, t.reg, t.value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Discards every result, so the 0xE800 release is attempted even when the line packing write
// fails; returning early between the two would leave the stream held.
void WriteWindowA9First(CUsb& usb, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool deep) {
  (void)WriteSensorRowsA9(usb, A9WindowList(A9Board::kFirst, index, w, h, x, y));
  // The stream held around the line packing: 512-byte blocks, the 1024-byte layout of a
  // line twice as wide.
  (void)WriteRegister(&usb, 0xE800, 1);
  (void)WriteLineTransfer(usb, A5LineTransfer(2 * w, h, deep));
  (void)WriteRegister(&usb, 0xE800, 0);
}

// Starts a run of count frames: 0 stops, 0xFFFF runs continuously. A single frame above
// kA9LongSingleUs takes the long sequence, which writes its own count and raises long_exposure.
// The flag lives in the caller and remembers that a 0xB800 pulse is due, so the next counted run,
// even a stop, delivers it.
HRESULT TriggerA9First(CUsb& usb, uint16_t count, uint32_t exposure_us, bool& long_exposure) {
  NoStepHooks hooks;
  const bool single = count == 1;
  if (single && exposure_us > kA9LongSingleUs) {
    const HRESULT hr = RunSteps(usb, hooks, kLongFirstA9);
    if (SUCCEEDED(hr)) long_exposure = true;
    return hr;
  }
  // A single frame sets the flag and so always ends with the 0xB800 pulse.
  if (single) long_exposure = true;
  const HRESULT hr = RunSteps(usb, hooks, single ? std::span<const Step>(kCountSingleFirst) : kCountFirstA9);
  if (FAILED(hr)) return hr;
  // The count goes in only after the list has cleared it and pulsed the stream hold. The pulse on
  // 0xB800 follows the count.
  HRESULT last = WriteRegister(&usb, 0x0A00, count);
  if (SUCCEEDED(last) && long_exposure) {
    last = WriteRegister(&usb, 0xB800, 1);
    if (SUCCEEDED(last)) last = WriteRegister(&usb, 0xB800, 0);
  }
  if (FAILED(last)) return last;
  // Cleared only when all writes succeeded; after a failure the flag stays up and the next counted
  // run sends the pulse.
  long_exposure = false;
  return S_OK;
}

HRESULT DdrFlushA9First(CUsb& usb) {
  NoStepHooks hooks;
  return RunSteps(usb, hooks, kFlushFirstA9);
}

// ---- Driver ----------------------------------------------------------------------------------

class CTecA9::Steps final : public StepHooks {
 public:
  explicit Steps(CTecA9& d) : d_(d) {}
  // Reads the camera's state at the moment a step runs, so a list sees changes made by its earlier
  // steps. An unknown source yields 0, which a non-zero condition treats as not met.
  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth: return d_.PlbIsHighDepth() ? 1 : 0;
      case a9_first::kSrcConversionGain: return d_.PlbGetCG() != 0 ? 1 : 0;
      case a9_first::kSrcSmallIndex: return d_.Index() <= 2 ? 1 : 0;
      default: return 0;
    }
  }
  // Runs the list entries that need the camera object. Those that trigger or write the mode go
  // back through CTecA9 methods, so one list can start another RunSteps inside it. An unknown id
  // fails with E_NOTIMPL, and the step's own policy decides what follows.
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case a9_first::kBodyStart21: return d_.WriteSensorRows(A9StartList(true));
      case a9_first::kBodyStart9: return d_.Rev4() ? d_.Send(A9StartList(false)) : d_.WriteSensorRows(A9StartList(false));
      case a9_first::kBodyModeSetup: return d_.WriteModeSetupA9();
      case a9_first::kBodyConversionGain: return d_.WriteConversionGainTable();
      case a9_first::kBodyRun: return d_.SoftwareTrigger(0xFFFF);
      default: return E_NOTIMPL;
    }
  }

 private:
  CTecA9& d_;
};

// The window and line length start with usable values, so an exposure computed before the first
// window or speed call still gets a non-zero line and a full-size height.
CTecA9::CTecA9(const A9Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledModel<CTecA9>(row.frame, model, config, path),
      m_row(row),
      m_line_length(row.board == A9Board::kRev4 ? 690 : 1000),
      m_window_w(5280),
      m_window_h(row.board == A9Board::kRev4 ? 3954 : 3956) {}

CTecA9::~CTecA9() = default;

CTecA9Io::CTecA9Io(const A9Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CTecA9(row, model, config, path) {
  m_device = &Port();
  m_clock_factor = kA9IoClock;
}

CTecA9Io::~CTecA9Io() = default;

uint32_t CTecA9::GetCaps() {
  // The fourth revision offers the reload option.
  return Rev4() ? CUsb::GetCaps() | 0x1u : CUsb::GetCaps();
}

HRESULT CTecA9::ReadFpgaVersion(uint16_t* version) {
  // Both boards answer register 0xFEFF at the time of the call.
  return ReadFpgaVersionNow(*this, version);
}

BoardControls CTecA9::Controls() const {
  if (Rev4()) return {.register_lights = false};
  return {.first = &kFirstBoardCooler};
}

HRESULT CTecA9::WriteSensorRows(const HwList& rows) { return WriteSensorRowsA9(*this, rows); }

// Writes the rows for the gain mode currently set, without checking the resolution. Callers do
// that: the start lists through kSrcSmallIndex and SwitchStill through Index(), since only indices
// 0 to 2 take these rows.
HRESULT CTecA9::WriteConversionGainTable() {
  const HwList rows = A9ConversionGainList(PlbGetCG() != 0);
  return Rev4() ? Send(rows) : WriteSensorRows(rows);
}

// ---- Start and stop --------------------------------------------------------------------------

HRESULT CTecA9::InitSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, Rev4() ? std::span<const Step>(kInitRev4_A9) : kInitFirstA9);
}

HRESULT CTecA9::StartSensor() {
  if (!Rev4()) return CSonyCmos::StartSensor();
  NoStepHooks hooks;
  // In trigger mode the count stays at 0 until SoftwareTrigger asks for frames; otherwise 0xFFFF
  // starts the continuous run. If this write fails, the 0xEE00 step is not reached.
  const Step run = Trigger() ? step::Guarded(0x0100, 0, OnFail::kReturn) : step::Write(0x0100, 0xFFFF, OnFail::kReturn);
  const Step steps[] = {run, step::Write(0xEE00, 1)};
  return RunSteps(*this, hooks, steps);
}

// Both boards stop the frame count first. The fourth revision then only waits, while the first
// board also puts the sensor in standby, which must come after the stop so that no frame is still
// requested from it.
void CTecA9::ShutdownCamera() {
  if (Rev4()) {
    (void)WriteRegister(this, 0x0100, 0);
    win::SleepMs(10);
    return;
  }
  (void)WriteRegister(this, 0x0A00, 0);
  (void)WriteSensorReg8(this, 0x0200, 0x01);  // sensor standby
  (void)SetFanSpeed(0);                       // the fan, and with it the cooler, off
}

// ---- Readout, window, transfer ---------------------------------------------------------------

HRESULT CTecA9::WriteModeSetupA9() {
  const uint8_t index = Index() <= 4 ? Index() : 0;
  const ResolutionEntry& res = Cam::m_model->restab[index];
  if (Rev4()) {
    (void)Send(A9ModeList(m_row.board, index));
    (void)SetSensorWindowA9(res.width, res.height, 0, 0);
    return CallExpoProcBoth();
  }
  // The square readout shares the full readout's register value.
  (void)WriteRegister(this, 0x2000, index <= 1 ? 0 : index);
  (void)WriteSensorRows(A9ModeList(m_row.board, index));
  return SetSensorWindowA9(res.width, res.height, 0, 0);
}

// Stores the window before sending anything, because the speed and exposure calculations read it
// from the members. The speed value itself does not change here; SetSpeed is called again to renew
// what depends on the window, which on the fourth revision includes the frame memory layout.
HRESULT CTecA9::SetSensorWindowA9(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  m_window_x = x;
  m_window_y = y;
  if (Rev4()) {
    (void)Send(A9WindowList(m_row.board, Index(), w, h, x, y));
    return SetSpeed(m_speed, true);
  }
  WriteWindowA9First(*this, Index(), w, h, x, y, PlbIsHighDepth());
  // Outside trigger mode, restarts the continuous run after the window change; in trigger mode the
  // next SoftwareTrigger does it.
  if (!Trigger()) (void)SoftwareTrigger(0xFFFF);
  return SetSpeed(m_speed, true);
}

RoiRect CTecA9::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& res = Cam::m_model->restab[Index()];
  return A9AlignRoi(m_row.board, rect, res.width, res.height);
}

void CTecA9::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& res = Cam::m_model->restab[Index()];
  // The rectangle holds edges, while the window takes a size and an origin: left 800, top 600,
  // right 2400, bottom 1800 becomes 1600 x 1200 at 800, 600.
  const RoiRect r = RegionOrFrame(rect, res.width, res.height);
  (void)SetSensorWindowA9(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Exposure, gain, speed, depth ------------------------------------------------------------

HRESULT CTecA9::SetExpoTimeInternal(uint32_t time) {
  const A9Exposure e = A9ExposureOf(m_row.board, time, m_line_length.load(std::memory_order_relaxed),
                                    m_window_h.load(std::memory_order_relaxed), Index());
  return Rev4() ? Send(e.list) : WriteSensorRows(e.list);
}

HRESULT CTecA9::SetExpoGainInternal(uint16_t gain) {
  const HwList rows = A9GainList(m_row.board, gain);
  return Rev4() ? Send(rows) : WriteSensorRows(rows);
}

// Sets the line length for a speed level. Results of the buffer and transfer writes are dropped;
// only the line length write is reported.
HRESULT CTecA9::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  if (Rev4()) {
    // The frame memory and the per-line transfer of the stored window first.
    const uint32_t w = m_window_w.load(std::memory_order_relaxed), h = m_window_h.load(std::memory_order_relaxed);
    const A5FrameBuffering b = A5FrameBufferingOf(w, h, deep, m_realtime_byte != 0);
    // Kept for SetRealtime, which passes it on, so on this board a speed call has to come before
    // the first SetRealtime.
    m_ring_depth = b.ring.depth;
    HwList ring;
    for (size_t i = 0; i < 5; ++i) ring.Add(b.rows.triples()[i]);  // the depth and slot rows
    (void)Send(ring);
    const std::array<uint16_t, 3> t = A5LineTransfer(w, h, deep);
    (void)WriteRegister(this, 0x5A00, t[0]);
    (void)WriteRegister(this, 0x5C00, t[1]);
  }
  const uint32_t l = A9LineLength(m_row.board, Usb3(), Index(), deep, level);
  // Stored in full before the write, so the next exposure uses the new length even if the register
  // write fails.
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, Rev4() ? 0x0700 : 0x8000, uint16_t(l));
}

// The new depth must already be visible through PlbIsHighDepth() when this is called: the line
// packing and line length read it there, and the fourth revision takes its register value from it
// too. The window is unchanged on the first board but is sent again, since its packing depends on
// the depth.
void CTecA9::SetHighBitDepth(bool deep) {
  if (Rev4()) {
    static constexpr Step kHold[] = {step::Write(0xB200, 1, OnFail::kIgnore), step::Wait(1),
                                     {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore}, step::Wait(1)};
    NoStepHooks hooks;
    (void)RunSteps(*this, hooks, kHold);
    (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
    (void)SetSpeed(m_speed, true);
    (void)WriteRegister(this, 0xB200, 0);
    return;
  }
  (void)SoftwareTrigger(0);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSensorWindowA9(m_window_w.load(std::memory_order_relaxed), m_window_h.load(std::memory_order_relaxed),
                          m_window_x, m_window_y);
  if (!Trigger()) (void)SoftwareTrigger(0xFFFF);
}

// Only the low byte of mode counts, so 256 selects the low gain just as 0 does. On the first board
// 0x0600 is written for every resolution, and the sensor rows follow only for indices 0 to 2.
HRESULT CTecA9::SetConversionGain(int32_t mode) {
  if (!Rev4()) (void)WriteRegister(this, 0x0600, uint16_t(mode & 0xFF));
  if (Index() > 2) return S_OK;
  const HwList rows = A9ConversionGainList((mode & 0xFF) != 0);
  if (Rev4()) return Send(rows);
  (void)WriteSensorRows(rows);
  return S_OK;
}

HRESULT CTecA9::SetBlackLevel(int32_t level) {
  return WriteSensorRows(A9BlackLevelList(uint16_t(level), PlbIsHighDepth()));
}

HRESULT CTecA9::SetRealtime(uint8_t mode) {
  // Stored before either branch because SetSpeedInternal reads it when it lays out the frame
  // memory, so the mode survives later window and speed changes.
  m_realtime_byte = mode;
  if (Rev4()) return SetRealtimeFrameSize(Port(), mode, m_ring_depth);
  // The namespace qualifier is needed: inside the class the plain name finds this method and hides
  // the free function.
  return cooled_a::SetRealtime(*this, mode);
}

// ---- Trigger --------------------------------------------------------------------------------

HRESULT CTecA9::DdrFlush() {
  NoStepHooks hooks;
  if (!Rev4()) return DdrFlushA9First(*this);
  return RunSteps(*this, hooks, kFrameMemoryFlush);
}

HRESULT CTecA9::TriggerFirst(uint16_t count) {
  return TriggerA9First(*this, count, PlbGetExpoTime(), m_long_exposure);
}

// On the fourth revision each counted run first sets 0x0100 to zero, reverts any long-exposure
// state and flushes, then writes the new count last. A single frame above kA9LongSingleUs uses a
// list that sets the count itself, so count is not written there.
HRESULT CTecA9::SoftwareTrigger(uint16_t count) {
  if (!Rev4()) return TriggerFirst(count);
  Steps hooks(*this);
  if (count == 1 && PlbGetExpoTime() > kA9LongSingleUs) return RunSteps(*this, hooks, kLongRev4_A9);
  const Step steps[] = {step::Table(kCountRev4_A9, OnFail::kReturn), kFlushStepA9, step::Wait(10),
                        step::Write(0x0100, count, OnFail::kKeep)};
  return RunSteps(*this, hooks, steps);
}

// Reads the mode through Trigger(), so the new mode must be stored before the call. Trigger mode
// stops the run with count 0, and any other mode starts it with 0xFFFF.
void CTecA9::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(Trigger() ? 0 : 0xFFFF);
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, kModeSettleA9);
}

// ---- Still switch ------------------------------------------------------------------------------

HRESULT CTecA9::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  // The first board has no still form of its own.
  if (!Rev4()) return S_OK;
  // Both are set ahead of the mode setup, which chooses the table and the window for the new
  // resolution.
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, 0x0100, 0);
  (void)WriteRegister(this, 0x1000, 1);
  (void)WriteModeSetupA9();
  (void)CallExpoProcGain();
  // Needed after the mode setup, whose table closes with its own conversion-gain rows and would
  // otherwise leave the selected gain mode overwritten.
  if (Index() <= 2) (void)WriteConversionGainTable();
  static constexpr ListTriple kRun[] = {step::Pair(0x1000, 4), step::Sleep(10), step::Pair(0x0100, 0xFFFF)};
  NoStepHooks hooks;
  const Step steps[] = {step::Table(kRun, OnFail::kReturn)};
  return RunSteps(*this, hooks, steps);
}

}  // namespace ostrel::models::cooled_a
