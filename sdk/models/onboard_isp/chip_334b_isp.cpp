/*
 * Describes three camera rows built around one sensor family and drives them all through one
 * class, which reads the row wherever the cameras differ. A start runs the row's step list:
 * RunSteps asks Source() for live values and Body() for the register tables, and the last bodies
 * write the readout mode, take the sensor out of standby and set up the processor. The free
 * functions turn times, speeds, regions and levels into register lists without touching the
 * device, and the methods send those lists. Writing a window stores its height and re-applies the
 * speed, which stores the line length; the exposure is computed from both, so it relies on them
 * having been written first.
 */
#include "models/onboard_isp/chip_334b_isp.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/usb/vendor_request.h"
#include "models/common/composed_table.h"
#include "models/common/family_a_timing.h"
#include "models/common/onboard_isp_bodies.h"

namespace ostrel::models::onboard_isp {

namespace {

// Bodies of the step lists; the readout mode keeps the number the shared still form calls.
constexpr uint16_t kBody334bTableB = pair_body::kStartTable;
constexpr uint16_t kBody334bReadoutMode = pair_body::kReadoutMode;
constexpr uint16_t kBody334bIspSetup = pair_body::kIspSetup;
constexpr uint16_t kBody334bTableA = pair_body::kOwn;      // the first sensor table (by index)
constexpr uint16_t kBody334bTableC = pair_body::kOwn + 1;  // Oc14's fifth step
constexpr uint16_t kBody334bRun = pair_body::kOwn + 2;     // out of standby: 0x3000 = 0, 20 ms, 0x3002 = 0

// Register and value pairs in the order they are sent; a pair whose first word is 0xFFFF is a wait
// in milliseconds, not a register. The tables below end with the same kind of pair.
constexpr uint16_t kRun334b[] = {0x3000, 0x00, 0xFFFF, 20, 0x3002, 0x00};

// A sensor table of `N` pairs whose first and last rows are the camera's; the rows
// between are placeholders (composed_table.h), their values varied by `seed`.
template <size_t N>
constexpr std::array<uint16_t, 2 * N> Table334b(std::span<const HwTriple> head, std::span<const HwTriple> tail,
                                                uint16_t seed) {
  // ComposeTable lays out the head, the filler and the tail as N triples. The head and tail sizes
  // therefore set how many fillers there are: 93 pairs with 8 head and 3 tail rows leave 82
  // between.
  const std::array<HwTriple, N> t = cooled_a::ComposeTable<N>(head, {}, tail, 0, seed);
  std::array<uint16_t, 2 * N> w{};
  // Pair i lands in words 2i and 2i + 1, the flat layout WriteSonyI2CList takes; the first field
  // of each triple is dropped.
  for (size_t i = 0; i < N; ++i) w[2 * i] = t[i].reg, w[2 * i + 1] = t[i].value;
  return w;
}
// The leading 0 fills the triple's first field, which Table334b does not copy into its words.
constexpr HwTriple P334b(uint16_t reg, uint16_t value) { return {0, reg, value}; }

// Oc03's first table (Oc15 at index 1 too) and Oc15's at index 0, 0x311C the difference.
constexpr uint16_t kTableAOc03[] = {0x3008, 0x7F, 0x3009, 0x00, 0x300A, 0x5B, 0x300B, 0x50, 0x3114, 0x02,
                                    0x3119, 0x00, 0x311C, 0x9B, 0x311D, 0x00, 0x3804, 0x02, 0x3807, 0x60,
                                    0x3D04, 0x48, 0x3D05, 0x09, 0x3D0C, 0x01, 0xFFFF, 10};
// A copy of Oc03's table with word 13, the value of pair 6, changed from 0x9B to 0xC0. The index
// is fixed by hand, so a pair inserted before 0x311C would move the change onto another register.
constexpr auto kTableAOc15 = [] {
  std::array<uint16_t, std::size(kTableAOc03)> t{};
  std::copy(std::begin(kTableAOc03), std::end(kTableAOc03), t.begin());
  t[13] = 0xC0;
  return t;
}();
// Guards the patch above: word 12 has to be register 0x311C for word 13 to be its value, otherwise
// the build stops.
static_assert(std::size(kTableAOc03) == 2 * 14 && kTableAOc15[12] == 0x311C);

constexpr HwTriple kHeadBOc03[] = {P334b(0x3160, 0xC4), P334b(0x3258, 0x01), P334b(0x3260, 0x22), P334b(0x3262, 0x02),
                                   P334b(0x3278, 0xA2), P334b(0x3324, 0x00), P334b(0x3366, 0x31), P334b(0x340C, 0x4D)};
constexpr HwTriple kTailBOc03[] = {P334b(0x3A50, 0x32), P334b(0x3A52, 0x46), P334b(0x3A53, 0x01)};
constexpr auto kTableBOc03 = Table334b<93>(kHeadBOc03, kTailBOc03, 3);

// Repeats every register and value pair of kTableAOc03 except its closing wait, so a value changed
// in one table has to be changed in the other, or the later write of this table wins.
constexpr uint16_t kModeOc03[] = {
    0x3008, 0x7F, 0x3009, 0x00, 0x300A, 0x5B, 0x300B, 0x50, 0x301C, 0x04, 0x301D, 0x05, 0x3020, 0x01, 0x3021, 0x01,
    0x3022, 0x02, 0x3030, 0x01, 0x3031, 0x00, 0x3032, 0x01, 0x30D5, 0x02, 0x3114, 0x02, 0x3119, 0x00, 0x311C, 0x9B,
    0x311D, 0x00, 0x3804, 0x02, 0x3807, 0x60, 0x3D01, 0x03, 0x3D04, 0x48, 0x3D05, 0x09, 0x3D0C, 0x01, 0x3D18, 0x9F,
    0x3D19, 0x00, 0x3D1A, 0x57, 0x3D1B, 0x00, 0x3D1C, 0x57, 0x3D1D, 0x00, 0x3D1E, 0x87, 0x3D1F, 0x01, 0x3D20, 0x5F,
    0x3D21, 0x00, 0x3D22, 0xA7, 0x3D23, 0x00, 0x3D24, 0x5F, 0x3D25, 0x00, 0x3D26, 0x97, 0x3D27, 0x00, 0x3D28, 0x4F,
    0x3D29, 0x00};
static_assert(std::size(kModeOc03) == 2 * 41);

constexpr HwTriple kHeadBOc15[] = {P334b(0x3324, 0x00), P334b(0x3366, 0x19), P334b(0x340C, 0x4D),
                                   P334b(0x3416, 0x10), P334b(0x3417, 0x13), P334b(0x3432, 0x93)};
constexpr HwTriple kTailBOc15[] = {P334b(0x367A, 0x3F), P334b(0x36A4, 0x41)};
constexpr auto kTableBOc15 = Table334b<27>(kHeadBOc15, kTailBOc15, 5);
constexpr HwTriple kHeadFullOc15[] = {P334b(0x3008, 0x7F), P334b(0x3009, 0x00), P334b(0x300A, 0x5B),
                                      P334b(0x300B, 0x50), P334b(0x301C, 0x04), P334b(0x3022, 0x00)};
constexpr HwTriple kTailFullOc15[] = {P334b(0x3D28, 0x5F), P334b(0x3D29, 0x00)};
// Index 0 takes this table of 37 pairs and index 1 the one of 40 below, so the two readouts differ
// in length as well as in values.
constexpr auto kModeFullOc15 = Table334b<37>(kHeadFullOc15, kTailFullOc15, 7);
constexpr HwTriple kHeadHalfOc15[] = {P334b(0x3008, 0x7F), P334b(0x3009, 0x00), P334b(0x300A, 0x5B),
                                      P334b(0x300B, 0x50), P334b(0x301C, 0x00), P334b(0x3020, 0x01)};
constexpr HwTriple kTailHalfOc15[] = {P334b(0x3D28, 0x4F), P334b(0x3D29, 0x00)};
constexpr auto kModeHalfOc15 = Table334b<40>(kHeadHalfOc15, kTailHalfOc15, 9);

constexpr uint16_t kTableAOc14[] = {0x300C, 0x5B, 0x300D, 0x40, 0x314C, 0xC0, 0x314D, 0x00, 0x315A,
                                    0x02,   0x3168, 0x68, 0x316A, 0x7E, 0x319E, 0x00, 0xFFFF, 10};
constexpr HwTriple kHeadBOc14[] = {P334b(0x304C, 0x14), P334b(0x3074, 0xB0), P334b(0x3075, 0x00),
                                   P334b(0x308E, 0xB1), P334b(0x308F, 0x00), P334b(0x30B6, 0x00)};
constexpr HwTriple kTailBOc14[] = {P334b(0x3796, 0xA1), P334b(0x3E04, 0x0E)};
constexpr auto kTableBOc14 = Table334b<75>(kHeadBOc14, kTailBOc14, 11);
constexpr uint16_t kTableCOc14[] = {0x319D, 0x01, 0x3A01, 0x03, 0x304E, 0x00, 0x304F, 0x00, 0x3302, 0x00,
                                    0x3303, 0x00, 0x31A0, 0x2A, 0x31A1, 0x00, 0x31D4, 0x00, 0x31D5, 0x00};
constexpr HwTriple kHeadFullOc14[] = {P334b(0x3018, 0x04), P334b(0x3050, 0x01), P334b(0x3199, 0x00),
                                      P334b(0x31DD, 0x03), P334b(0x3300, 0x00), P334b(0x341C, 0x47)};
constexpr HwTriple kTailFullOc14[] = {P334b(0x30A4, 0x00), P334b(0x30A5, 0x00)};
constexpr auto kModeFullOc14 = Table334b<43>(kHeadFullOc14, kTailFullOc14, 13);
constexpr HwTriple kHeadHalfOc14[] = {P334b(0x3018, 0x01), P334b(0x3050, 0x00), P334b(0x3199, 0x30),
                                      P334b(0x31DD, 0x04), P334b(0x3300, 0x01), P334b(0x3308, 0x42)};
constexpr HwTriple kTailHalfOc14[] = {P334b(0x30A4, 0x33), P334b(0x30A5, 0x33)};
constexpr auto kModeHalfOc14 = Table334b<45>(kHeadHalfOc14, kTailHalfOc14, 15);
static_assert(std::size(kTableAOc14) == 2 * 9 && std::size(kTableCOc14) == 2 * 10);
// Checks the composed layout at its edges: pair 92 is the last of 93 and pair 44 the last of 45,
// so the tails sit at the end. Pair 6 of kTableBOc14 is the first after its six head rows, where
// the filler registers begin at 0x5000.
static_assert(kTableBOc03[2 * 92] == 0x3A53 && kModeHalfOc14[2 * 44] == 0x30A5 && kTableBOc14[2 * 6] == 0x5000);

// Takes its value from Source() when the step runs, so one step serves both depths;
// SetHighBitDepth writes the same register between starts.
constexpr Step kDepthWrite334b{.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore};

// Oc03 and Oc15: the mode register cleared by the guarded form, the sensor tables, the
// depth, the mode table and window, out of standby, the processor (its 0xEE00 answered).
constexpr Step kStartOc03[] = {step::Wait(100),
                               step::Guarded(0x2000, 0, OnFail::kReturn),
                               step::Wait(10),
                               step::Body(kBody334bTableA, OnFail::kReturn),
                               step::Body(kBody334bTableB, OnFail::kReturn),
                               kDepthWrite334b,
                               SensorStep(0x30DC, 0, OnFail::kIgnore),
                               SensorStep(0x30DD, 0, OnFail::kIgnore),
                               step::Body(kBody334bReadoutMode, OnFail::kIgnore),
                               step::Body(kBody334bRun, OnFail::kReturn),
                               step::Body(kBody334bIspSetup, OnFail::kReturn)};
// Differs from Oc03's list in the sensor writes before the readout mode: 0x30DC gets 4 here, and
// 0x30DD is not written.
constexpr Step kStartOc15[] = {step::Wait(100),
                               step::Guarded(0x2000, 0, OnFail::kReturn),
                               step::Wait(10),
                               step::Body(kBody334bTableA, OnFail::kReturn),
                               step::Body(kBody334bTableB, OnFail::kReturn),
                               kDepthWrite334b,
                               SensorStep(0x30DC, 4, OnFail::kIgnore),
                               step::Body(kBody334bReadoutMode, OnFail::kIgnore),
                               step::Body(kBody334bRun, OnFail::kReturn),
                               step::Body(kBody334bIspSetup, OnFail::kReturn)};
// Oc14: the later boards pulse the mode register, unchecked; the processor's 0xEE00 only
// in range and unchecked, the start answering 0 after it.
constexpr Step kStartOc14[] = {step::Wait(100),
                               step::When(step_src::kVersion, Cond::kBelow, kNewClock334b, 2),
                               step::Guarded(0x2000, 0, OnFail::kReturn),
                               step::Wait(10),
                               step::When(step_src::kVersion, Cond::kAtLeast, kNewClock334b, 3),
                               step::Write(0x2000, 1, OnFail::kIgnore),
                               step::Wait(10),
                               step::Write(0x2000, 0, OnFail::kIgnore),
                               step::Body(kBody334bTableA, OnFail::kReturn),
                               step::Body(kBody334bTableB, OnFail::kReturn),
                               SensorStep(0x3280, 0, OnFail::kIgnore),
                               kDepthWrite334b,
                               step::Body(kBody334bTableC, OnFail::kReturn),
                               step::Body(kBody334bReadoutMode, OnFail::kIgnore),
                               step::Body(kBody334bRun, OnFail::kReturn),
                               step::Body(kBody334bIspSetup, OnFail::kReturn),
                               step::Result0()};

// Speeds: USB 3 at index 0 (8 bits, deep), USB 3 at index 1, USB 2 at index 0 and 1
// (doubled in high depth). Oc03 has index 0 only: its USB 2 cells serve both columns.
constexpr SpeedLevel kSpeedsOc03Old[] = {
    {{644, 680}, {644, 680}, 3520, 3520}, {{428, 452}, {428, 452}, 2352, 2352}, {{322, 340}, {322, 340}, 1760, 1760}};
constexpr SpeedLevel kSpeedsOc03New[] = {
    {{636, 636}, {636, 636}, 3038, 3038}, {{414, 414}, {414, 414}, 2030, 2030}, {{318, 318}, {318, 318}, 1514, 1514}};
// Serves as both the old and the new table of Oc14. At level 0 and index 0, USB 3 gives 1504 at 8
// bits and 3008 deep, while USB 2 starts from 15040 and doubles to 30080 when deep.
constexpr SpeedLevel kSpeedsOc14[] = {
    {{1504, 3008}, {880, 880}, 15040, 3520}, {{1012, 2024}, {588, 588}, 10120, 2352}, {{752, 1504}, {440, 440}, 7520, 1760}};
constexpr SpeedLevel kSpeedsOc15Old[] = {{{3000, 6000}, {1540, 1540}, 30000, 12000},
                                         {{1500, 3000}, {1012, 1012}, 15000, 6000},
                                         {{1012, 2024}, {770, 770}, 10120, 3000},
                                         {{770, 1540}, {616, 616}, 7700, 2000},
                                         {{680, 1384}, {500, 500}, 6800, 1760}};
// The levels match kSpeedsOc15Old one for one, so a level keeps its place on either board; level 0
// at 8 bits is 2660 here against 3000 there.
constexpr SpeedLevel kSpeedsOc15New[] = {{{2660, 5320}, {1328, 1328}, 26600, 10608},
                                         {{1330, 2660}, {884, 884}, 13300, 5304},
                                         {{890, 1780}, {664, 664}, 8900, 2652},
                                         {{666, 1332}, {530, 530}, 6660, 1720},
                                         {{600, 1200}, {442, 442}, 6000, 1556}};

// The open: the id at 0xFFFF (either of the two), then the version byte and word.
constexpr OpenForm kOpenUsb334b{.chip_reg = 0xFFFF, .second_id = kChipId334c, .tail = kIspOpenTail};

constexpr ProcessorRow kProcessorOc03{.ranged = false, .codes = {1, 1}, .trailer_length = 60, .clock_mhz = 100.802};
constexpr ProcessorRow kProcessorOc15{.ranged = false, .codes = {2, 2}, .trailer_length = 60, .clock_mhz = 100.802};
// The one row of the three that leaves the range on, starting at 0x0201; it goes with
// DoneWrite::kInRangeUnchecked in kOc14.
constexpr ProcessorRow kProcessorOc14{.lower = 0x0201, .codes = {2, 2}, .trailer_length = 60, .clock_mhz = 87.274};
// Kept as a named constant because its entries are used twice: whole in the first FrameRow of
// Oc14, and one by one in the list below, which slips a fourth entry in before the last.
constexpr IspTrailerRows kRangeTrailersOc14 = IspTrailers(kProcessorOc14);
// The range's trailers with the later boards' stamp clock from 0x0500.
constexpr std::array<VersionedTrailer, 4> kTrailersOc14 = {
    {kRangeTrailersOc14[0], kRangeTrailersOc14[1], {kNewClock334b, TrailerFromEnd(60, 100.8, 4)},
     kRangeTrailersOc14[2]}};
constexpr IspTrailerRows kTrailersOc03 = IspTrailers(kProcessorOc03);
constexpr IspTrailerRows kTrailersOc15 = IspTrailers(kProcessorOc15);

// The second id is the first plus one, 0x1304 giving 0x1305. The cast is needed because the sum of
// a uint16_t and 1 is an int.
constexpr FrameRow FrameRow334b(std::string_view label, uint16_t pid, const IspTrailerRows& trailers) {
  return IspFrameRow(label, pid, uint16_t(pid + 1), kChipId334b, trailers, &kOpenUsb334b);
}
// Builds the row through the shared helper and then replaces the trailer list, so the label, ids
// and open form stay in step with the other two cameras.
constexpr FrameRow FrameRowOc14() {
  FrameRow f = FrameRow334b("Oc14", 0x11FA, kRangeTrailersOc14);
  f.trailer = kTrailersOc14;
  return f;
}

// Each field is the address of a value's low byte. The shutter and the frame each take three
// registers in a row, here 0x3050 to 0x3052 and 0x3024 to 0x3026.
constexpr SensorMap334b kMapOc03{.shutter = 0x3050, .frame = 0x3024, .line = 0x3028, .gain = 0x3084};
constexpr SensorMap334b kMapOc14{.shutter = 0x3058, .frame = 0x3030, .line = 0x3034, .gain = 0x30E8};

}  // namespace

// With one readout, the full and half fields point at the same tables, so Body() and
// WriteReadoutMode() give the same result whichever they pick. `still` being false makes
// SwitchStill return before it stores anything.
const Row334b kOc03{.frame = FrameRow334b("Oc03", 0x1304, kTrailersOc03),
                    .processor = kProcessorOc03,
                    .map = kMapOc03,
                    .window = Window334b::kOc03,
                    .speeds_old = kSpeedsOc03Old,
                    .speeds_new = kSpeedsOc03New,
                    .camera_cg = true,
                    .start = kStartOc03,
                    .table_a = kTableAOc03,
                    .table_a_half = kTableAOc03,
                    .table_b = kTableBOc03,
                    .mode_full = kModeOc03,
                    .mode_half = kModeOc03,
                    .still = false};

// Shares Oc03's register map and takes Oc03's first table away from index 0. `mode_register` makes
// WriteReadoutMode put the index in 0x2000 on the later boards.
const Row334b kOc15{.frame = FrameRow334b("Oc15", 0x12CB, kTrailersOc15),
                    .processor = kProcessorOc15,
                    .map = kMapOc03,
                    .window = Window334b::kOc15,
                    .min_lines = 1,
                    .height_factor = 1,
                    .speeds_old = kSpeedsOc15Old,
                    .speeds_new = kSpeedsOc15New,
                    .regain = true,
                    .full_width = 3840,
                    .full_height = 2160,
                    .min_width = 312,
                    .min_height = 372,
                    .mode_register = true,
                    .start = kStartOc15,
                    .table_a = kTableAOc15,
                    .table_a_half = kTableAOc03,
                    .table_b = kTableBOc15,
                    .mode_full = kModeFullOc15,
                    .mode_half = kModeHalfOc15};

// `conversion_gain` being false does two things: SetConversionGain goes to the base class, and
// SetBlackLevel uses this camera's own two registers. `integer_lines` likewise affects both the
// line count and the choice of clock.
const Row334b kOc14{.frame = FrameRowOc14(),
                    .processor = kProcessorOc14,
                    .map = kMapOc14,
                    .window = Window334b::kOc14,
                    .integer_lines = true,
                    .min_lines = 1,
                    .halve_above = 0xFFFF9,
                    .margin = 5,
                    .height_factor = 1,
                    .speeds_old = kSpeedsOc14,
                    .speeds_new = kSpeedsOc14,
                    .regain = true,
                    .full_width = 3840,
                    .full_height = 2160,
                    .min_width = 312,
                    .min_height = 372,
                    .columns_from_right = false,
                    .conversion_gain = false,
                    .done = DoneWrite::kInRangeUnchecked,
                    .start = kStartOc14,
                    .table_a = kTableAOc14,
                    .table_a_half = kTableAOc14,
                    .table_b = kTableBOc14,
                    .table_c = kTableCOc14,
                    .mode_full = kModeFullOc14,
                    .mode_half = kModeHalfOc14,
                    .restart_still_from_new = true};

// ---- Arithmetic ---------------------------------------------------------------------------

Timing334b Exposure334b(const Row334b& row, uint32_t time_us, uint32_t line_length, uint16_t version, uint8_t index,
                        uint32_t height) {
  // The condition is the whole `||`: a row with integer lines takes the new clock at any version.
  // For the others the same version bound picks the speed table in LineLength334b, so the clock
  // and the line length change together.
  const double k = row.integer_lines || version >= kNewClock334b ? row.clock_new : row.clock_old;
  // The floor keeps a 0 us exposure at one line or more on the rows whose min_lines is 1.
  uint32_t lines = std::max(ExposureLines(time_us, k, !row.integer_lines, line_length), row.min_lines);
  uint32_t line = line_length;
  // Trades lines for line length so that their product, the exposure time, stays the same: 1500000
  // lines of 1504 become 750000 of 3008. An odd count loses half a line at each halving. Oc14's
  // limit of 0xFFFF9 plus its margin of 5 is 0xFFFFE, which still fits the 20 bits that
  // ExposureList334b writes.
  while (lines > row.halve_above) {
    lines /= 2;
    line *= 2;
  }
  // At index 0 the frame follows the window: 2160 rows with a factor of 1 give 2250. At the other
  // indices it is a fixed number of the row, whatever the window height.
  const uint32_t base = index == 0 ? row.height_factor * (height & 0xFFFF) + 90 : row.binned_base;
  const uncooled_a::ShutterTiming t = uncooled_a::CountBackLines(lines, base, row.margin);
  // The line length returned may be a doubled one. It goes out with this exposure and is not
  // stored, so the next exposure starts again from the speed's own length.
  return {t.lines, t.frame, t.shutter, line};
}

// Register 0x3001 is the sensor's hold: set to 1 first and to 0 last, it makes the bytes between
// them take effect together. A new write belongs between the two, or a frame could mix old and new
// values.
HwList ExposureList334b(const SensorMap334b& map, const Timing334b& timing) {
  const uint32_t s = timing.shutter, f = timing.frame;
  HwList l;
  l.Sensor(0x3001, 1);
  // The three writes carry 20 bits, low byte first: 0x12345 goes out as 0x45, 0x23 and 0x01. Bits
  // above the twentieth are cut without an error, so the limits are kept in Exposure334b.
  l.Sensor(map.shutter, s & 0xFF).Sensor(map.shutter + 1, (s >> 8) & 0xFF).Sensor(map.shutter + 2, (s >> 16) & 0x0F);
  l.Sensor(map.frame, f & 0xFF).Sensor(map.frame + 1, (f >> 8) & 0xFF).Sensor(map.frame + 2, (f >> 16) & 0x0F);
  return l.SensorSplit(map.line, timing.line, 0xFF).Sensor(0x3001, 0);
}

HwList LineList334b(const SensorMap334b& map, uint32_t line_length) {
  HwList l;
  return l.Sensor(0x3001, 1).SensorSplit(map.line, line_length, 0xFF).Sensor(0x3001, 0);
}

// The version chooses between the row's two tables; the bus, index and depth then choose the cell
// within the level.
uint32_t LineLength334b(const Row334b& row, uint16_t level, bool usb3, uint16_t version, uint8_t index, bool deep) {
  return LineLengthOf(version >= kNewClock334b ? row.speeds_new : row.speeds_old, level, usb3, index, deep);
}

HwList SensorWindow334b(Window334b form, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index) {
  // For Oc03 a window of 1920 x 1080 passes 3840 and 2132 to the shared form, whose added 48 turns
  // them into 3888 and 2180, that is 2w + 48 and 2h + 20.
  switch (form) {
    // Twice the pixel counts with the sensor's margins: x + 10, w + 48, y + 10, h + 20 in
    // the shared form's w + 48 and h + 48 fields (unsigned, so 2h - 28 + 48 stays exact).
    case Window334b::kOc03: return SensorWindowList(2 * w, 2 * h - 28, 2 * x + 10, 2 * y + 10);
    // An empty list at the other indices leaves the sensor's window as the mode table set it;
    // CameraWindow334b then places the region by itself.
    case Window334b::kOc15: return index == 0 ? SensorWindowList(w, h, x, y) : HwList();
    case Window334b::kOc14: break;
  }
  if (index != 0) return HwList();
  const uint32_t f = (2 * y + 176) & 0xFFFF;
  // The cap matters near the full frame: 2160 rows from row 0 would give 4736 and are held at
  // 4640, while 500 rows from row 12 give 1440.
  const uint32_t g = std::min<uint32_t>((2 * h + 2 * y + 416) & 0xFFFF, 4640);
  // True for a first row below 50: row 48 gives 272, row 52 gives 280. It clears 0x30C6 and
  // 0x30CE, which otherwise get 18 and 100.
  const bool top = f < 276;
  HwList l;
  l.SensorSplit(0x302C, x + 48, 0xFF).SensorSplit(0x302E, w + 16, 0xFF).SensorSplit(0x3074, f, 0xFF);
  // 0x308E gets the 0x3074 value plus one, so the two have to be changed together.
  l.SensorSplit(0x3076, h + 16, 0xFF).SensorSplit(0x308E, 2 * y + 177, 0xFF).SensorSplit(0x3090, h + 16, 0xFF);
  l.SensorSplit(0x3308, h + 16, 0xFF).Sensor(0x30C6, top ? 0 : 18).Sensor(0x30C7, 0);
  return l.Sensor(0x30CE, top ? 0 : 100).Sensor(0x30CF, 0).SensorSplit(0x30D8, g, 0xFF);
}

HwList CameraWindow334b(Window334b form, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index,
                        uint16_t version, uint8_t revision) {
  HwList l;
  // The width is counted in units of four pixels, 3840 giving 960; the column step of 24 in
  // AlignRoi334b keeps aligned widths divisible by four.
  l.Fpga(0xA200, w / 4).Fpga(0xA400, h);
  // The origin is fixed for Oc03, since its sensor window already carries x and y.
  if (form == Window334b::kOc03) return l.Fpga(0xA600, 2).Fpga(0xA800, 2);
  if (index != 0) {
    // The sensor window is not written at these indices, so the region's origin goes here. Column
    // 24 becomes 6 on the later Oc14 boards and 7 on the others, which skip four more columns.
    const bool plain = form == Window334b::kOc14 && version >= kNewClock334b;
    return l.Fpga(0xA600, plain ? x / 4 : (x + 4) / 4).Fpga(0xA800, y + 4);
  }
  // The revision is the camera's feature level, not the version used above; from 2 on, Oc15 has
  // its own fixed origin.
  if (form == Window334b::kOc15 && revision >= 2) return l.Fpga(0xA600, 8).Fpga(0xA800, 10);
  return l.Fpga(0xA600, 1).Fpga(0xA800, 12);
}

RoiRect AlignRoi334b(const Row334b& row, const RoiRect& rect, uint8_t index) {
  const bool binned = index != 0;
  // The limits are those of the current index: a 3840 x 2160 row is aligned within 1920 x 1080
  // when binned. The minimum sizes are passed unhalved, together with snap_only.
  return AlignRegion(rect,
                     {.column_step = 24, .row_step = 4, .min_width = row.min_width, .min_height = row.min_height,
                      .snap_only = binned},
                     binned ? row.full_width / 2 : row.full_width, binned ? row.full_height / 2 : row.full_height);
}

std::array<uint16_t, 2> BlackLevel334b(int32_t level, bool deep) {
  const uint16_t v = uint16_t(level);
  // The level is divided by four and split into bytes, which drops its two lowest bits: 1000
  // becomes 250, sent as 0xFA and 0.
  if (deep) return {uint16_t((v >> 2) & 0xFF), uint16_t(v >> 10)};
  // The level times four, split into bytes: 100 gives 0x90 and 1, that is 0x190 or 400.
  return {uint16_t((v & 0x3F) * 4), uint16_t(v >> 6)};
}

// ---- Driver -------------------------------------------------------------------------------

COc03::COc03(const Row334b& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<COc03>(row.frame, model, config, path),
      m_row(row),
      m_window_h(uint32_t(row.full_height)) {}

COc03::~COc03() = default;

const OstrelResolution& COc03::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  // An index past the model's list falls back to the first size instead of reading beyond the
  // array.
  return res[index() < std::size(res) ? index() : 0];
}

// Answers the step lists with the state at the moment a step runs; a source not handled here reads
// as 0.
uint32_t COc03::Source(uint8_t src) {
  if (src == step_src::kDepth) return PlbIsHighDepth() ? 1 : 0;
  if (src == step_src::kVersion) return m_version;
  return 0;
}

HRESULT COc03::Body(const Step& step) {
  // An empty table counts as success and sends nothing, so a row may leave one out. The length
  // passed on is in words, two for each pair.
  const auto words = [this](std::span<const uint16_t> t) {
    return t.empty() ? S_OK : WriteSonyI2CList(this, t.data(), uint32_t(t.size()));
  };
  switch (step.id) {
    case kBody334bTableA: return words(index() == 0 ? m_row.table_a : m_row.table_a_half);
    case kBody334bTableB: return words(m_row.table_b);
    case kBody334bTableC: return words(m_row.table_c);
    case kBody334bRun: return words(kRun334b);
    case kBody334bReadoutMode: return WriteReadoutMode();
    case kBody334bIspSetup:
      // Everything is worked out at the time of the step, so a changed processor setting in the
      // config takes effect at the next start.
      return IspSetupStandard(Port(), IspEnableDecision(Cam::m_config), CodesOf(m_row.processor, m_version, index()),
                              in_range(), m_row.done);
    // An id without a body is a failure, so a step marked kReturn ends the list here instead of
    // passing unnoticed.
    default: return E_NOTIMPL;
  }
}

HRESULT COc03::InitSensor() { return RunSteps(*this, *this, m_row.start); }

void COc03::ShutdownCamera() { (void)RunSteps(*this, *this, kSensorStop); }

// Nothing is left to do, because the list run by InitSensor already takes the sensor out of
// standby.
HRESULT COc03::StartSensor() { return S_OK; }

HRESULT COc03::WriteReadoutMode() {
  // The start list has cleared 0x2000 earlier, so the index has to be written here, after that.
  if (m_row.mode_register && m_version >= kNewClock334b) (void)WriteRegister(this, 0x2000, index());
  const std::span<const uint16_t> t = index() == 0 ? m_row.mode_full : m_row.mode_half;
  (void)WriteSonyI2CList(this, t.data(), uint32_t(t.size()));
  // The window comes after the mode table and covers the whole frame of the index, so a region set
  // earlier does not survive a start. WriteWindow also brings the line length up to date.
  const OstrelResolution& r = IndexSize();
  (void)WriteWindow(r.width, r.height, 0, 0);
  return S_OK;
}

// Oc03 has one readout: nothing to switch. The later Oc14 boards take the whole start
// again and the gain after it.
HRESULT COc03::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  if (!m_row.still) return S_OK;
  // The new resolution is stored before any list runs, as the tables and the window are picked by
  // index().
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  if (m_row.restart_still_from_new && m_version >= kNewClock334b) {
    // A failed start returns before the gain is sent, and the new resolution stays stored.
    const HRESULT hr = InitSensor();
    if (FAILED(hr)) return hr;
    return CallExpoProcGain();
  }
  // The shared still list comes back to Body() for its readout step, and so to WriteReadoutMode
  // above.
  return RunSteps(*this, *this, kSensorStill);
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT COc03::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  // Stored before the registers are written, for Exposure334b to derive the frame length from.
  // Relaxed order is enough for a single number that guards no other data.
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendSensor(SensorWindow334b(m_row.window, w, h, x, y, index()));
  const HwList crop = CameraWindow334b(m_row.window, w, h, x, y, index(), m_version, feature_level());
  for (const HwTriple& t : crop.triples()) (void)WriteRegister(this, t.reg, t.value);
  // The speed is forced because the mode table or window may have changed what the line length has
  // to be. Its result is the only one returned; failed window writes do not show.
  return SetSpeed(m_speed, true);
}

// Oc03 answers the list's result. The others write every pair and answer the first
// failure (the gain re-applied from 0x0500 counting too): a speed that did not reach
// the sensor is not reported as set, while the kept line length is the one the next
// start writes.
HRESULT COc03::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength334b(m_row, level, Usb3(), m_version, index(), PlbIsHighDepth());
  // Stored ahead of the writes, so the exposure is computed from the requested speed even if a
  // write fails.
  m_line_length.store(l, std::memory_order_relaxed);
  const HwList list = LineList334b(m_row.map, l);
  if (!m_row.regain) return SendSensor(list);
  HRESULT first = S_OK;
  // Remembers the first failure and lets the loop go on, so the closing 0x3001 = 0 is still sent
  // after a failed pair.
  const auto keep = [&first](HRESULT hr) {
    if (SUCCEEDED(first) && FAILED(hr)) first = hr;
  };
  for (const HwTriple& t : list.triples()) keep(WriteSonyI2C(this, t.reg, t.value));
  if (m_version >= kNewClock334b) keep(CallExpoProcGain());
  return first;
}

// The line length depends on the depth, so the speed is applied again: Oc14 at level 0 on USB 3
// goes from 1504 to 3008. SetSpeedInternal reads the depth from PlbIsHighDepth(), not from `deep`,
// so that state has to match already.
void COc03::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, black level, temperature --------------------------------------------

HRESULT COc03::SetExpoTimeInternal(uint32_t time) {
  // Uses the stored line length and window height, so an exposure sent before a window or speed
  // change keeps the old timing until it is sent again.
  return SendSensor(
      ExposureList334b(m_row.map, Exposure334b(m_row, time, line_length(), m_version, index(), window_height())));
}

HRESULT COc03::SetExpoGainInternal(uint16_t gain) { return SendSensor(GainList(gain, false, m_row.map.gain)); }

HRESULT COc03::SetConversionGain(int32_t gain) {
  if (!m_row.conversion_gain) return uncooled_a::UncooledModel<COc03>::SetConversionGain(gain);
  // Any gain other than 0 counts as 1. Oc03 also sends the flag to the camera's own register
  // before the sensor gets it.
  const uint8_t flag = gain != 0 ? 1 : 0;
  if (m_row.camera_cg) (void)WriteRegister(this, 0x8400, flag);
  return SetConversionGainTb20(*this, flag);
}

HRESULT COc03::SetBlackLevel(int32_t level) {
  if (m_row.conversion_gain) return uncooled_a::UncooledModel<COc03>::SetBlackLevel(level);
  // Oc14's third start table sets 0x3302 and 0x3303 to 0, so the level has to be sent again after
  // a start.
  const std::array<uint16_t, 2> b = BlackLevel334b(level, PlbIsHighDepth());
  (void)WriteSonyI2C(this, 0x3302, b[0]);
  return WriteSonyI2C(this, 0x3303, b[1]);
}

HRESULT COc03::GetTemperature(int16_t* temperature) { return uncooled_a::ReadBoardTenths(*this, temperature); }

// ---- Region -------------------------------------------------------------------------------

RoiRect COc03::AlignRoi(const RoiRect& rect) { return AlignRoi334b(m_row, rect, index()); }

// All zero, or a region off the index's frame: the whole frame. Oc03 and Oc15's full
// readout count the columns from the right.
void COc03::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = IndexSize();
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  const bool right = m_row.columns_from_right && index() == 0;
  // Counting from the right, x is the gap between the region and the right edge: columns 240 to
  // 1200 of 3840 give 2640, not 240. The width is the same either way.
  const uint32_t x = right ? full.width - uint32_t(r.right) : uint32_t(r.left);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), x, uint32_t(r.top));
}

}  // namespace ostrel::models::onboard_isp
