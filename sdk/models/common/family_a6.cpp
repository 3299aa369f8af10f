/*
 * Drives two generations of one cooled camera, turning requested exposure, gain, window, depth and
 * speed into register writes for the sensor and the FPGA. Constant tables are built at compile
 * time, free functions do the arithmetic and return register lists, and the classes CTecA6Rev4 and
 * CTecA6First send them. Loading a mode sends its table, then writes the full-frame window, which
 * stores the window size and sets the speed again; the speed step stores the line length. Exposure
 * is worked out from that stored line length and window height, so both must be current first. The
 * newer class runs its start, flush and trigger sequences mostly from step lists, while the older
 * one restarts the sensor for each trigger and each depth change outside trigger mode.
 */
#include "models/common/family_a6.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/composed_table.h"
#include "models/common/family_a3.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {

namespace {

struct GeometryA6 {
  uint32_t width, height;
};
// Indexed directly by Mode() in the newer driver, so the mode must stay within 0 to 3. Modes 2 and
// 3 are the binned ones, whose window is handled differently.
constexpr GeometryA6 kModesA6[] = {{4128, 2808}, {4096, 2160}, {2048, 1080}, {1360, 720}};

// Fixes the target so that a table row names just register and value; being constexpr, it lets the
// tables below be composed and checked at compile time.
constexpr HwTriple SensorA6(uint16_t reg, uint16_t value) { return {kTargetSensorA6, reg, value}; }

// ---- Tables ------------------------------------------------------------------------------

constexpr HwTriple kStartA6[] = {SensorA6(0x31E8, 0x20), SensorA6(0x31E9, 0x01), SensorA6(0x3122, 0x02),
                                 SensorA6(0x3129, 0x90), SensorA6(0x312A, 0x02), SensorA6(0x311F, 0x00),
                                 SensorA6(0x3123, 0x00), SensorA6(0x3124, 0x00), SensorA6(0x3125, 0x01),
                                 SensorA6(0x3127, 0x02), SensorA6(0x312D, 0x02)};

// The fixed settings' known head and tail; the rows between are placeholders.
constexpr HwTriple kSensorHeadA6[] = {SensorA6(0x3047, 0x01), SensorA6(0x304E, 0x0B), SensorA6(0x304F, 0x24),
                                      SensorA6(0x3062, 0x25)};
constexpr HwTriple kSensorTailA6[] = {SensorA6(0x3142, 0x5F), SensorA6(0x3143, 0x00)};
// 145 rows: 4 from the head, 2 from the tail and 139 between them. kMonoSensorA6 counts on this
// size.
constexpr auto kSensorA6 = ComposeTable<145>(kSensorHeadA6, {}, kSensorTailA6, kTargetSensorA6, 61);

// Sent on start between the start table and the mode table.
constexpr HwTriple kFixedBlockA6[] = {SensorA6(0x3000, 0x12), SensorA6(0x3A43, 0x00), SensorA6(0x310B, 0x00),
                                      SensorA6(0x3008, 0x00), SensorA6(0x3019, 0x00), SensorA6(0x3042, 0x00),
                                      SensorA6(0x3043, 0x00)};
// Order matters: 0x35E5 is written twice in a row with different values, and 0x3000 goes to 0x02
// first and to 0x00 only after the wait. Changed() must not be used on such a table, since it
// would give both 0x35E5 rows the same value.
constexpr HwTriple kStreamOnA6Rev4[] = {SensorA6(0x3000, 0x02), SensorA6(0x35E5, 0x92), SensorA6(0x35E5, 0x9A),
                                        {kTargetWait, kTargetWait, 16}, SensorA6(0x3033, 0x10),
                                        SensorA6(0x3000, 0x00)};

// Mode tables, built from the 4128 x 2808 8-bit rows and the 2048 x 1080 rows by the
// changes each readout makes.
constexpr std::array<HwTriple, 24> kFull8A6 = {
    SensorA6(0x3004, 0x00), SensorA6(0x3005, 0x06), SensorA6(0x3006, 0x00), SensorA6(0x3007, 0xA0),
    SensorA6(0x3030, 0x77), SensorA6(0x3068, 0x1A), SensorA6(0x3069, 0x00), SensorA6(0x3080, 0x01),
    SensorA6(0x3081, 0x01), SensorA6(0x30A8, 0x02), SensorA6(0x357F, 0x0C), SensorA6(0x3580, 0x0A),
    SensorA6(0x3581, 0x08), SensorA6(0x3583, 0x72), SensorA6(0x3600, 0x7D), SensorA6(0x3601, 0x00),
    SensorA6(0x3846, 0x00), SensorA6(0x3847, 0x00), SensorA6(0x384A, 0x00), SensorA6(0x384B, 0x00),
    SensorA6(0x3E7E, 0x00), SensorA6(0x3E7F, 0x08), SensorA6(0x3ED0, 0x60), SensorA6(0x3ED1, 0x10)};
// Unlike kFull8A6, this table carries the sensor's window registers (0x3034 to 0x3039, 0x30E2,
// 0x312F to 0x3133) with fixed values. That is why the window functions write no sensor rows in
// the binned modes. It lacks the four closing rows, which BinnedRev4 appends.
constexpr std::array<HwTriple, 32> kBinned2A6 = {
    SensorA6(0x3004, 0x0A), SensorA6(0x3005, 0x26), SensorA6(0x3006, 0x00), SensorA6(0x3007, 0xA1),
    SensorA6(0x3030, 0x33), SensorA6(0x3034, 0x00), SensorA6(0x3035, 0x01), SensorA6(0x3036, 0x30),
    SensorA6(0x3037, 0x00), SensorA6(0x3038, 0x80), SensorA6(0x3039, 0x10), SensorA6(0x30E2, 0x03),
    SensorA6(0x312F, 0x04), SensorA6(0x3130, 0x4C), SensorA6(0x3131, 0x04), SensorA6(0x3132, 0x48),
    SensorA6(0x3133, 0x04), SensorA6(0x3068, 0x1A), SensorA6(0x3069, 0x00), SensorA6(0x3080, 0x00),
    SensorA6(0x3081, 0x00), SensorA6(0x30A8, 0x02), SensorA6(0x357F, 0x0C), SensorA6(0x3580, 0x0A),
    SensorA6(0x3581, 0x08), SensorA6(0x3583, 0x72), SensorA6(0x3600, 0x90), SensorA6(0x3601, 0x00),
    SensorA6(0x3846, 0x00), SensorA6(0x3847, 0x00), SensorA6(0x384A, 0x00), SensorA6(0x384B, 0x00)};

// Replaces values in place and keeps the row count and order, so a table derived this way has the
// same length as its source. With kDeepChangesA6, for instance, the row for 0x3005 goes from 0x06
// to 0x0B while 0x3004 stays 0x00.
template <size_t N>
constexpr std::array<HwTriple, N> Changed(std::array<HwTriple, N> rows, std::span<const HwTriple> changes) {
  for (HwTriple& r : rows) {
    for (const HwTriple& c : changes) {
      // Matches on the register alone. A change whose register is not in the table is dropped
      // without notice, and if two changes name one register the later one wins.
      if (r.reg == c.reg) r.value = c.value;
    }
  }
  return rows;
}

// Turns the 8-bit full-frame table into the deep one, for both generations.
constexpr HwTriple kDeepChangesA6[] = {SensorA6(0x3005, 0x0B), SensorA6(0x3068, 0x44), SensorA6(0x3080, 0x00),
                                       SensorA6(0x30A8, 0x03), SensorA6(0x357F, 0x0A), SensorA6(0x3580, 0x09),
                                       SensorA6(0x3581, 0x07), SensorA6(0x3583, 0x51), SensorA6(0x3600, 0x90)};
constexpr HwTriple kMode1ChangesA6[] = {SensorA6(0x3004, 0x1A), SensorA6(0x3080, 0x00), SensorA6(0x3600, 0x90)};
// Read low byte first, 0x3130/0x3131 become 0x02E4 = 740 and 0x3132/0x3133 become 736, which is 20
// and 16 more than mode 3's 720 rows. The same pairs in kBinned2A6 are 1100 and 1096 against 1080
// rows, so a change of binned height has to touch these too.
constexpr HwTriple kMode3ChangesA6[] = {SensorA6(0x3004, 0x4F), SensorA6(0x3005, 0x35), SensorA6(0x3007, 0xA0),
                                        SensorA6(0x3030, 0x77), SensorA6(0x30E2, 0x05), SensorA6(0x3130, 0xE4),
                                        SensorA6(0x3131, 0x02), SensorA6(0x3132, 0xE0), SensorA6(0x3133, 0x02),
                                        SensorA6(0x3068, 0x44), SensorA6(0x3081, 0x01), SensorA6(0x3581, 0x0A),
                                        SensorA6(0x3583, 0x75)};
// The same four rows that end kFull8A6, kept apart because just the newer generation's binned
// tables need them added.
constexpr HwTriple kClosingA6[] = {SensorA6(0x3E7E, 0x00), SensorA6(0x3E7F, 0x08), SensorA6(0x3ED0, 0x60),
                                   SensorA6(0x3ED1, 0x10)};

// The fourth revision's form: the mode triple first.
template <size_t N>
constexpr std::array<HwTriple, N + 1> WithModeRow(uint16_t mode, const std::array<HwTriple, N>& rows) {
  std::array<HwTriple, N + 1> t{};
  t[0] = {kTargetFpga, 0x0400, mode};
  for (size_t i = 0; i < N; ++i) t[i + 1] = rows[i];
  return t;
}
// The binned tables of the fourth revision: 0x30DD = 0 after `after`, then the closing rows.
constexpr std::array<HwTriple, 38> BinnedRev4(uint16_t mode, const std::array<HwTriple, 32>& rows, uint16_t after) {
  // 38 = the mode row + 32 table rows + one inserted 0x30DD row + 4 closing rows. The register in
  // `after` must occur exactly once: with none the last element would stay zero, and with two the
  // write past the end would fail to compile.
  std::array<HwTriple, 38> t{};
  size_t i = 0;
  t[i++] = {kTargetFpga, 0x0400, mode};
  for (const HwTriple& r : rows) {
    t[i++] = r;
    // The inserted row's place differs per mode, so the caller names the register it follows:
    // 0x30A8 for mode 2, 0x30E2 for mode 3.
    if (r.reg == after) t[i++] = SensorA6(0x30DD, 0x00);
  }
  for (const HwTriple& r : kClosingA6) t[i++] = r;
  return t;
}

constexpr auto kRev4Mode0Bits8 = WithModeRow(0, kFull8A6);
// Deep samples have a table of their own in mode 0 only; modes 1 to 3 use one table for both
// depths.
constexpr auto kRev4Mode0Deep = WithModeRow(0, Changed(kFull8A6, kDeepChangesA6));
constexpr auto kRev4Mode1 = WithModeRow(1, Changed(kFull8A6, kMode1ChangesA6));
constexpr auto kRev4Mode2 = BinnedRev4(2, kBinned2A6, 0x30A8);
constexpr auto kRev4Mode3 = BinnedRev4(3, Changed(kBinned2A6, kMode3ChangesA6), 0x30E2);
// Pins the inserted row. In mode 2, 0x30A8 is table row 21, so it lands at 22 after the mode row
// and 0x30DD at 23; in mode 3, 0x30E2 is row 11, which puts 0x30DD at 13.
static_assert(kRev4Mode2[23] == SensorA6(0x30DD, 0x00) && kRev4Mode3[13] == SensorA6(0x30DD, 0x00));


// ---- First-board tables -------------------------------------------------------------------

// The 3704 x 2778 and the 4096 x 2160 readouts: the first 20 rows of a 4128 x 2808 table
// with one change.
template <size_t N>
constexpr std::array<HwTriple, 20> First20(const std::array<HwTriple, N>& rows, HwTriple change) {
  // The 20 rows kept end at 0x384B, so a 24-row full-frame table loses exactly its four closing
  // rows. The changed register must be among those 20, or the change has no effect.
  std::array<HwTriple, 20> t{};
  for (size_t i = 0; i < 20; ++i) t[i] = rows[i].reg == change.reg ? change : rows[i];
  return t;
}
constexpr auto kFirstFullDeepA6 = Changed(kFull8A6, kDeepChangesA6);
constexpr auto kFirst3704Bits8A6 = First20(kFull8A6, SensorA6(0x3006, 0x02));
// Starts from the table that already holds the deep changes, so both sets apply: 0x3005 = 0x0B
// from the depth and 0x3006 = 0x02 from the readout.
constexpr auto kFirst3704DeepA6 = First20(kFirstFullDeepA6, SensorA6(0x3006, 0x02));
constexpr auto kFirst4096A6 = First20(kFull8A6, SensorA6(0x3004, 0x01));
// The same rows as the newer generation's mode 3, but without the mode row, the 0x30DD row and the
// closing rows.
constexpr auto kFirst1360A6 = Changed(kBinned2A6, kMode3ChangesA6);
// Some registers here are also in the fixed sensor table, and 0x304F has another value there (0x24
// against 0x2A). InitSensor sends the fixed table first so that the value from this one stands.
constexpr HwTriple kFirst8176A6[] = {
    SensorA6(0x3004, 0x1C), SensorA6(0x3005, 0x06), SensorA6(0x3006, 0x00), SensorA6(0x3007, 0xA7),
    SensorA6(0x3047, 0x01), SensorA6(0x304E, 0x0B), SensorA6(0x304F, 0x2A), SensorA6(0x3052, 0xEE),
    SensorA6(0x3062, 0x25), SensorA6(0x3064, 0x78), SensorA6(0x3065, 0x33), SensorA6(0x3066, 0x64),
    SensorA6(0x3067, 0x71), SensorA6(0x3081, 0x00), SensorA6(0x3084, 0x00), SensorA6(0x3085, 0x00),
    SensorA6(0x3086, 0x00), SensorA6(0x3087, 0x00), SensorA6(0x3088, 0x75), SensorA6(0x308A, 0x09),
    SensorA6(0x308C, 0x61), SensorA6(0x30E5, 0x00), SensorA6(0x30EF, 0x01), SensorA6(0x31F5, 0x01),
    SensorA6(0x3352, 0x50), SensorA6(0x3356, 0x4F), SensorA6(0x353D, 0x10), SensorA6(0x357F, 0x0C),
    SensorA6(0x3580, 0x0A), SensorA6(0x3581, 0x08), SensorA6(0x3583, 0x72)};
static_assert(std::size(kFirst8176A6) == 31);

// The all-pixel board's further fixed settings: the known first and last rows, the rows
// between placeholders.
constexpr HwTriple kMonoExtensionHeadA6[] = {SensorA6(0x371C, 0x02)};
constexpr HwTriple kMonoExtensionTailA6[] = {SensorA6(0x3EFC, 0x10)};
constexpr auto kMonoExtensionA6 =
    ComposeTable<82>(kMonoExtensionHeadA6, {}, kMonoExtensionTailA6, kTargetSensorA6, 83);
// 145 + 82 = 227 rows, the common settings first and the all-pixel board's further ones after
// them. If either table changes size, the array size must change with it.
constexpr auto kMonoSensorA6 = [] {
  std::array<HwTriple, 227> t{};
  size_t i = 0;
  for (const HwTriple& r : kSensorA6) t[i++] = r;
  for (const HwTriple& r : kMonoExtensionA6) t[i++] = r;
  return t;
}();

// A wait row carries kTargetWait as both target and register, and the milliseconds as its value;
// PlayI2c turns it into a host sleep instead of a write.
constexpr HwTriple kWaitA6(uint16_t ms) { return {kTargetWait, kTargetWait, ms}; }
// Played row by row through PlayI2c, because its waits (20 + 10 + 100 = 130 ms) have to fall
// between the writes. InitSensor and ShutdownCamera write 0x30 to 0x3033; the 0x20 here replaces
// it while streaming.
constexpr HwTriple kStreamOnA6First[] = {kWaitA6(20),           SensorA6(0x3000, 0x02), SensorA6(0x35E5, 0x92),
                                         SensorA6(0x35E5, 0x9A), SensorA6(0x3000, 0x00), kWaitA6(10),
                                         SensorA6(0x3033, 0x20), SensorA6(0x3017, 0xA8), kWaitA6(100)};
// The sensor's standby rows after the mode write.
constexpr HwTriple kStandbyA6First[] = {kWaitA6(50), SensorA6(0x3000, 0x13), SensorA6(0x3008, 0x00),
                                        SensorA6(0x3019, 0x00)};

// The first cooler generation: switch 0x2700, target 0x2600, fan 0xB000, thermometer
// 0x6000; the heater's level at 0x4700, switched on at 0x4500 (off at 0x2500).
constexpr FirstGenerationCooler kCoolerA6First{.tec = 0x2700,
                                               .target = 0x2600,
                                               .fan = 0xB000,
                                               .heater_enable = 0x4500,
                                               .heater_level = 0x4700,
                                               .temperature = 0x6000,
                                               .heater_level4 = 0};
constexpr uint16_t kHeaterOffA6First = 0x2500;

constexpr OpenTailStep kOpenTailA6First[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
// The camera rows below hold the address of this form, so it has to be an object with static
// lifetime.
constexpr OpenForm kOpenA6First{.chip_reg = 0xFFFF, .limit_ms = 1999, .tail = kOpenTailA6First};
// The colour board keeps no version word: its open answers 0 after the match.
constexpr OpenForm kOpenA6Color{.chip_reg = 0xFFFF, .limit_ms = 1999, .result = OpenResult::kZero};

// Trailers: 12 bytes before the newer layout; the monochrome board stores the length
// and decodes its 68-byte trailer, the colour boards read the request's length as it
// stands (bounded) and decode nothing.
constexpr TrailerForm kTrailerA6Plain12{.length = 12, .decodes = false};
// Each entry pairs the version it starts from with a trailer form: the 12-byte form from version
// 0, the 68-byte one from kA6NewLayout.
constexpr VersionedTrailer kTrailerA6Mono[] = {{0, kTrailerA6Plain12},
                                               {kA6NewLayout, {.length = 68, .divisor = 100.0}}};
constexpr TrailerForm kTrailerA6Preset12{.length = 12, .decodes = false, .stored = false, .preset = true};
constexpr VersionedTrailer kTrailerA6Color[] = {{0, kTrailerA6Preset12}};
constexpr VersionedTrailer kTrailerA6ColorRev2[] = {
    {0, kTrailerA6Preset12}, {kA6NewLayout, {.length = 68, .decodes = false, .stored = false, .preset = true}}};

// ---- Step lists --------------------------------------------------------------------------

constexpr uint16_t kBodyResetA6 = 1;
// These numbers link the step lists to Steps::Body, which runs the matching driver method. A new
// number needs a case there, otherwise the step gets E_NOTIMPL.
constexpr uint16_t kBodyStartTableA6 = 2;
constexpr uint16_t kBodyFixedBlockA6 = 3;
constexpr uint16_t kBodyModeA6 = 4;       // the mode table and the full-frame window
constexpr uint16_t kBodySensorTableA6 = 5;
constexpr uint16_t kBodyStreamOnA6 = 6;
// Ring depth and frame memory registers, through WriteFrameMemory, which reports no result of its
// own.
constexpr uint16_t kBodyFrameMemoryA6 = 7;
constexpr uint16_t kBodySpeedA6 = 8;      // SetSpeed(current level, force)
// Value sources that Steps::Source looks up when the step runs, so a constant list can send a
// value that depends on the camera's state. They share one switch with step_src::kDepth and must
// differ from it.
constexpr uint8_t kSrcStreamA6 = 1;       // 0xFFFF in video mode, 0 in a trigger mode
constexpr uint8_t kSrcDepthAskedA6 = 2;   // the depth a bit-depth change asks for

constexpr Step StreamResetA6(OnFail fail) { return {.kind = StepKind::kStreamReset, .fail = fail}; }
// A failed sensor write made through this helper is ignored, so it does not end the list it
// belongs to.
constexpr Step I2cA6(uint16_t reg, uint16_t value) {
  return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value, .fail = OnFail::kIgnore};
}

// The mode goes to 0x0400 and, 10 ms later, the depth to 0x0200; both values are filled in when
// the list runs.
constexpr ListTriple kModeDepthA6[] = {step::Sleep(50), {0, 0x0400, 0, step_src::kResolution}, step::Sleep(10),
                                       {0, 0x0200, 0, step_src::kDepth}};

// Reset comes first, then mode and depth, and the sensor is set up before stream-on. The mode
// table goes before the fixed sensor table, the reverse of the older generation. Failures of the
// mode body and the sensor table are ignored, while reset, start table, fixed block and stream-on
// end the start with their result. The write of 0xFFFF to 0x0100 is meant for free running only,
// so it sits under the trigger condition.
constexpr Step kInitSensorA6Rev4[] = {
    step::Body(kBodyResetA6, OnFail::kReturn),
    step::Table(kModeDepthA6, OnFail::kReturn),
    I2cA6(0x3000, 0x13),
    I2cA6(0x3033, 0x10),
    I2cA6(0x303C, 0x01),
    step::Body(kBodyStartTableA6, OnFail::kReturn),
    step::Body(kBodyFixedBlockA6, OnFail::kReturn),
    step::Body(kBodyModeA6, OnFail::kIgnore),
    step::Body(kBodySensorTableA6, OnFail::kIgnore),
    step::Body(kBodyStreamOnA6, OnFail::kReturn),
    step::When(step_src::kTrigger, Cond::kZero, 0, 1),
    step::Write(0x0100, 0xFFFF, OnFail::kIgnore),
    step::Write(0xEE00, 1, OnFail::kKeep),
};

// The stream hold around a stream reset; the release runs on every way out.
constexpr Step kFlushHoldA6[] = {step::Guarded(0xB200, 1, OnFail::kReturn), step::Wait(1),
                                 StreamResetA6(OnFail::kReturn), step::Wait(30)};
// Puts 0xB200 back to 0, the counterpart of the guarded write that opens the hold.
constexpr Step kFlushReleaseA6[] = {step::Write(0xB200, 0), step::Wait(1)};
constexpr StepList kFlushA6{.steps = kFlushHoldA6, .close = kFlushReleaseA6, .close_from = 0};

// Stops the stream with LegacyInit(0), writes the new depth, loads everything that depends on it,
// flushes and starts again with LegacyInit(3). The write, body and flush steps ignore failures, so
// a failed write does not keep the list from reaching the restart at the end.
constexpr Step kBitDepthA6Rev4[] = {
    step::LegacyInit(0),
    step::Wait(10),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = kSrcDepthAskedA6, .fail = OnFail::kIgnore},
    step::Body(kBodyModeA6, OnFail::kIgnore),
    step::Body(kBodyFrameMemoryA6, OnFail::kIgnore),
    step::Body(kBodySpeedA6, OnFail::kIgnore),
    {.kind = StepKind::kDdrFlush, .fail = OnFail::kIgnore},
    step::Wait(10),
    step::LegacyInit(3),
    step::Wait(10),
};

// Runs between the frames of a multi-frame trigger. The stream reset comes before the 0xB200 pulse
// here, whereas kFlushHoldA6 does the reset while 0xB200 is still 1.
constexpr Step kTriggerBetweenA6[] = {step::Wait(1),
                                      StreamResetA6(OnFail::kReturn),
                                      step::Wait(1),
                                      step::Write(0xB200, 1, OnFail::kReturn),
                                      step::Wait(1),
                                      step::Write(0xB200, 0, OnFail::kReturn),
                                      step::Wait(1)};

// Sends 0xFFFF when the camera runs freely and 0 when it waits for triggers, then resets the
// stream so that frames from the former mode are not carried on.
constexpr Step kTriggerModeA6[] = {
    {.kind = StepKind::kTrigger, .src = kSrcStreamA6, .fail = OnFail::kIgnore},
    step::Wait(20),
    StreamResetA6(OnFail::kIgnore),
    step::Wait(30),
};

// ---- Frame values ----------------------------------------------------------------------

constexpr OpenTailStep kOpenTailA6[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenForm kOpenA6Rev4{.chip_reg = 0xFF00, .limit_ms = 1999, .tail = kOpenTailA6};
// The length is not stored in the request: the read adds the request's (bounded) field.
constexpr VersionedTrailer kTrailerA6Rev4[] = {
    {0, {.length = 68, .divisor = 180.0, .stored = false, .preset = true}}};
constexpr uint32_t kCapsTailLightA6 = 0x10;
// Used both for the capability bit and for the check in SetTaillight; the two must agree, or a
// light would be announced that the setter refuses.
constexpr uint16_t kTailLightFromA6 = 0x0420;

// The second product id follows the first, so 0x143F also covers 0x1440. The row keeps pointers to
// the open form and trailer table above, which therefore need static lifetime.
constexpr FrameRow FrameOfA6Rev4(std::string_view label, uint16_t pid) {
  return {.label = label,
          .subsystem = 30,
          .pids = {pid, uint16_t(pid + 1)},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kNone,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = 0x294A,
          .open = &kOpenA6Rev4,
          .trailer = kTrailerA6Rev4,
          .stop_form = kOwnForm,
          .ring_bytes = 512000000};
}

}  // namespace

const A6FirstRow kCTecA6Mono = {
    .frame = CooledFrameRow("CTecA6Mono", 0x12CF, 0x12D0, 0x294A, &kOpenA6First, kTrailerA6Mono, false),
    .board = A6Board::kMono};
const A6FirstRow kCTecA6Color = {
    .frame = CooledFrameRow("CTecA6Color", 0x11FD, 0x11FE, 0x294A, &kOpenA6Color, kTrailerA6Color, false),
    .board = A6Board::kColor};
const A6FirstRow kCTecA6ColorRev2 = {
    .frame = CooledFrameRow("CTecA6ColorRev2", 0x121A, 0x121B, 0x294A, &kOpenA6First, kTrailerA6ColorRev2, false),
    .board = A6Board::kColorRev2};

const A6Rev4Row kCTecA6MonoRev4 = {.frame = FrameOfA6Rev4("CTecA6MonoRev4", 0x143F)};
const A6Rev4Row kCTecA6ColorRev4 = {.frame = FrameOfA6Rev4("CTecA6ColorRev4", 0x1433), .tec_off_wait_ms = 20};

// ---- Tables ------------------------------------------------------------------------------

std::span<const HwTriple> A6StartTable() {
  // The span views a namespace-scope constant, so callers may keep it; the other table getters
  // work the same way. Both generations send this table.
  return kStartA6;
}

std::span<const HwTriple> A6SensorTable() {
  return kSensorA6;
}

// The depth matters only for mode 0, and a mode above 3 gets the mode 0 table.
std::span<const HwTriple> A6Rev4ModeTable(uint8_t mode, bool deep) {
  switch (mode) {
    case 1: return kRev4Mode1;
    case 2: return kRev4Mode2;
    case 3: return kRev4Mode3;
    default: return deep ? std::span<const HwTriple>(kRev4Mode0Deep) : kRev4Mode0Bits8;
  }
}

std::span<const HwTriple> A6Rev4FixedBlock() {
  return kFixedBlockA6;
}

std::span<const HwTriple> A6Rev4StreamOn() {
  return kStreamOnA6Rev4;
}

// ---- Arithmetic ----------------------------------------------------------------------

uint32_t A6LineLength(uint16_t level, uint8_t mode, bool deep, bool usb3) {
  // One table entry: the line length for deep and for 8-bit samples.
  struct Line {
    uint16_t deep, bits8;
  };
  // [mode][USB 3 speed 0..2, USB 2 speed 0..2]
  constexpr Line kLines[4][6] = {
      {{7800, 3900}, {3900, 1950}, {2400, 1200}, {63000, 39600}, {39600, 19800}, {24000, 12000}},
      {{4960, 2480}, {3300, 1650}, {2640, 1320}, {42000, 25500}, {33600, 16800}, {25800, 12900}},
      {{2400, 2400}, {1200, 1200}, {720, 720}, {18000, 12000}, {12000, 6000}, {6600, 3300}},
      {{1620, 1620}, {810, 810}, {520, 520}, {6400, 3200}, {3840, 1920}, {3000, 1500}},
  };
  // A level above 2 gives this one length whatever the mode, depth or bus, and keeps the column
  // index below within the six columns.
  if (level > 2) return 736;
  // USB 3 uses columns 0 to 2 and USB 2 columns 3 to 5; a mode above 3 uses row 0. Mode 1 at level
  // 1 over USB 2 reads kLines[1][4], which is 33600 for deep and 16800 for 8-bit samples.
  const Line& l = kLines[mode < 4 ? mode : 0][(usb3 ? 0 : 3) + level];
  return deep ? l.deep : l.bits8;
}

// Only mode 2 passes the FPGA's line length on to the sensor. The other modes use a fixed value
// per depth, so there a speed change alters the FPGA's line and not the sensor's.
uint32_t A6Rev4SensorLine(uint8_t mode, bool deep, uint32_t line_length) {
  switch (mode) {
    case 2: return line_length;
    case 3: return deep ? 960 : 540;
    default: return deep ? 2500 : 1280;
  }
}

uint16_t A6BlackLevelCode(uint16_t level, bool deep) {
  // Only the low byte is kept. A deep level of 1000 gives 1000 >> 4 = 62; an 8-bit level is
  // multiplied by 4, so 63 gives 252 and 64 comes round to 0.
  return uint16_t((deep ? level >> 4 : level * 4) & 0xFF);
}

LineTiming A6Rev4ExposureOf(uint32_t time_us, uint32_t line_length, uint8_t mode, uint32_t height) {
  uint64_t n = 0;
  if (line_length != 0) {
    // Line lengths count 48 units to the microsecond, and half a line is added to round to the
    // nearest. The product is 64 bits wide because 32 bits would overflow beyond about 89 seconds.
    // 10000 us at 3900 units gives 481950 / 3900 = 123 lines.
    n = (uint64_t(time_us) * 48 + line_length / 2) / line_length;
    if (n > 0xFFFFFFFFu) n = 0;
  }
  // At least 4 lines are exposed; a zero line length also ends here, since the division is skipped
  // and n stays 0.
  const uint32_t lines = std::max<uint32_t>(uint32_t(n), 4);
  // The shortest frame the mode allows, in lines, and the shutter value used once the exposure
  // outgrows that frame.
  struct Base {
    uint32_t frame, floor;
  };
  // Derived from the window height except in mode 3, which uses 1182 for every height. Full height
  // in mode 0 gives 2808 / 2 + 75 = 1479 lines, in mode 2 it gives 1080 + 172 = 1252.
  const Base b = mode == 1 ? Base{height / 2 + 50, 5}
                 : mode == 2 ? Base{height + 172, 7}
                 : mode == 3 ? Base{1182, 7}
                             : Base{height / 2 + 75, 5};
  // A short exposure keeps the base frame and delays the shutter: 123 lines in a 1479-line frame
  // give a shutter of 1356. The sum is taken in 64 bits so that a huge line count cannot wrap and
  // pass as short.
  if (uint64_t(lines) + 12 < b.frame) return {lines, b.frame, b.frame - lines};
  // A long exposure stretches the frame instead: 2462 lines give a frame of 2474 and, in mode 0, a
  // shutter of 5. From 0xFFFFFFF3 on the length is held at the maximum, since adding 12 to
  // anything larger would wrap.
  return {lines, lines >= 0xFFFFFFF3u ? 0xFFFFFFFFu : lines + 12, b.floor};
}

// The shutter goes to the sensor between 0x302B = 1 and 0x302B = 0, and the gain and line lists
// use the same bracket. The frame length goes to the FPGA as two 16-bit halves, high half first. A
// shutter of 1356 (0x054C) is sent as 0x4C to 0x302C and 0x05 to 0x302D.
HwList A6Rev4ExposureList(const LineTiming& timing) {
  HwList list(kTargetSensorA6);
  list.Sensor(0x300E, 0).Sensor(0x300F, 0).Sensor(0x302B, 1);
  list.Sensor(0x302C, timing.shutter & 0xFF).Sensor(0x302D, (timing.shutter >> 8) & 0xFF).Sensor(0x302B, 0);
  return list.Fpga(0x0500, timing.frame_length >> 16).Fpga(0x0600, timing.frame_length & 0xFFFF);
}

uint16_t A6Rev4GainCode(uint16_t percent, int32_t conversion_gain) {
  // With conversion gain on, the code is worked out for twice the percentage, 300 becoming 600.
  // SetConversionGain must therefore have the gain sent again.
  return InverseGainCode(uint32_t(percent) * (conversion_gain != 0 ? 2 : 1));
}

HwList A6Rev4GainList(uint16_t code) {
  HwList list(kTargetSensorA6);
  return list.Sensor(0x302B, 1).Sensor(0x300A, code & 0xFF).Sensor(0x300B, code >> 8).Sensor(0x302B, 0);
}

HwList A6Rev4SensorLineList(uint32_t value) {
  HwList list(kTargetSensorA6);
  list.Sensor(0x302B, 1);
  // The same value goes to three register pairs, low byte first: 16800 (0x41A0) is sent as 0xA0 to
  // the register and 0x41 to the next one.
  for (const uint16_t reg : {0x3084, 0x3086, 0x30AC}) list.Sensor(reg, value & 0xFF).Sensor(reg + 1, (value >> 8) & 0xFF);
  return list.Sensor(0x302B, 0);
}

HwList A6Rev4WindowList(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode) {
  HwList list(kTargetSensorA6);
  // In the binned modes the sensor's window comes from the mode table and only the FPGA crops, so
  // the position goes into the FPGA offsets: x = 64 gives 64 / 4 + 4 = 20.
  if (mode >= 2) {
    return list.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, (x >> 2) + 4).Fpga(0x0B00, y + 10);
  }
  // The amounts added for each mode: to the right edge, to the first-row value, to the two
  // height-based values, and the two FPGA offsets.
  struct Form {
    uint32_t e, ys_add, k1, k2, xa, ya;
  };
  const Form f = mode == 0 ? Form{136, 1, 54, 46, 6, 16} : Form{128, 0, 24, 16, 7, 10};
  const uint32_t full = kModesA6[mode].height;
  // Splits a value over two neighbouring registers, low byte first, and masks the high byte, so
  // 0x3F keeps 14 bits and 0x1F keeps 13. A right edge of 0 + 4128 + 136 = 4264 (0x10A8) is sent
  // as 0xA8 and 0x10.
  const auto pair = [&list](uint16_t reg, uint32_t value, uint32_t high_mask) {
    list.Sensor(reg, value & 0xFF).Sensor(uint16_t(reg + 1), (value >> 8) & high_mask);
  };
  list.Sensor(0x3034, 0x00).Sensor(0x3035, 0x01);
  pair(0x3036, x + 48, 0x3F);
  pair(0x3038, x + w + f.e, 0x3F);
  list.Sensor(0x30DD, 0x01);
  // Rows count in fours: y = 400 in mode 0 gives 400 / 4 + 1 = 101.
  pair(0x30E0, y / 4 + f.ys_add, 0x3F);
  // A quarter of the rows left out: a height of 1000 from 2808 gives 1808 / 4 = 452. The
  // comparison holds the result at 0 for a height above the full one, where the unsigned
  // difference would wrap.
  pair(0x30DE, (full > h ? full - h : 0) / 4, 0x3F);
  list.Sensor(0x30E2, 0x00).Sensor(0x312F, 0x08);
  pair(0x3130, h + f.k1, 0x1F);
  pair(0x3132, h + f.k2, 0x1F);
  // Here the sensor has already cropped to x and y, so the FPGA offsets are constants of the mode.
  return list.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, f.xa).Fpga(0x0B00, f.ya);
}

RoiRect A6Rev4AlignRoi(const RoiRect& rect, int32_t width, int32_t height) {
  // The steps match the divisions in A6Rev4WindowList: with y and height in multiples of 4 and the
  // width in multiples of 16, the quarters and w >> 2 lose nothing.
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 128, .min_height = 64}, width, height);
}

// ---- Driver --------------------------------------------------------------------------

class CTecA6Rev4::Steps final : public StepHooks {
 public:
  explicit Steps(CTecA6Rev4& d) : d_(d) {}

  // Gives a step its value at the time it runs; an unknown source reads as 0.
  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth: return d_.PlbIsHighDepth() ? 1 : 0;
      case kSrcStreamA6: return d_.Trigger() ? 0 : 0xFFFF;
      // The depth asked for, not the one read back through PlbIsHighDepth, so SetHighBitDepth has
      // to store it before it runs the list.
      case kSrcDepthAskedA6: return d_.m_depth_asked ? 1 : 0;
      default: return 0;
    }
  }
  // Runs the driver method behind a body step and hands its result to the step's own failure rule.
  // The table cases build a list for the sensor and send it in one call.
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case kBodyResetA6: return d_.ResetHW();
      case kBodyStartTableA6: return d_.Send(HwList(kTargetSensorA6).Append(A6StartTable()));
      case kBodyFixedBlockA6: return d_.Send(HwList(kTargetSensorA6).Append(A6Rev4FixedBlock()));
      case kBodyModeA6: return d_.LoadSensorMode();
      case kBodySensorTableA6: return d_.Send(HwList(kTargetSensorA6).Append(A6SensorTable()));
      case kBodyStreamOnA6: return d_.Send(HwList(kTargetSensorA6).Append(A6Rev4StreamOn()));
      // The method returns nothing, so the step counts as done.
      case kBodyFrameMemoryA6: d_.WriteFrameMemory(); return S_OK;
      case kBodySpeedA6: return d_.SetSpeed(d_.m_speed, true);
      default: return E_NOTIMPL;
    }
  }

 private:
  // A reference, not a copy: the hooks live on the caller's stack for one run of a list and see
  // changes the steps make to the camera.
  CTecA6Rev4& d_;
};

CTecA6Rev4::CTecA6Rev4(const A6Rev4Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledModel<CTecA6Rev4>(row.frame, model, config, path), m_row(row) {}

CTecA6Rev4::~CTecA6Rev4() = default;

// The bases add the defect-table bit (model flag 56); the tail light from 0x0420.
uint32_t CTecA6Rev4::GetCaps() {
  return CUsb::GetCaps() | (m_version >= kTailLightFromA6 ? kCapsTailLightA6 : 0);
}

// ---- Start, stop ---------------------------------------------------------------------

HRESULT CTecA6Rev4::InitSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, std::span<const Step>(kInitSensorA6Rev4));
}

// Writing 0 to 0x0100 undoes the 0xFFFF that starts free running. Both results are dropped, so the
// second write is tried even when the first fails.
void CTecA6Rev4::ShutdownCamera() {
  (void)WriteRegister(this, 0x0100, 0);
  (void)WriteSonyI2C(this, 0x3033, 0x30);
}

HRESULT CTecA6Rev4::DdrFlush() {
  // The flush list has no body steps and no looked-up values, so empty hooks are enough.
  NoStepHooks hooks;
  return RunSteps(*this, hooks, kFlushA6);
}

HRESULT CTecA6Rev4::SetRealtime(uint8_t mode) {
  // Remembered because each later WriteFrameMemory passes it on to RingList.
  m_realtime_on = mode;
  // Realtime mode writes a ring depth of 0; leaving it restores the depth that WriteFrameMemory
  // worked out last.
  return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_ring_depth);
}

// ---- Mode, window, frame memory ----------------------------------------------------------

HRESULT CTecA6Rev4::LoadSensorMode() {
  (void)Send(HwList(kTargetSensorA6).Append(A6Rev4ModeTable(Mode(), PlbIsHighDepth())));
  // A failed mode table is ignored and the full-frame window is still written, so the result is
  // that of WriteWindow.
  const GeometryA6 g = kModesA6[Mode()];
  return WriteWindow(g.width, g.height, 0, 0);
}

// Stores the size first, because WriteFrameMemory and the exposure arithmetic read it from the
// members and not from the arguments. It ends with a forced SetSpeed at the current level, whose
// result is the one returned.
HRESULT CTecA6Rev4::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_width.store(w & 0xFFFF, std::memory_order_relaxed);
  m_window_height.store(h & 0xFFFF, std::memory_order_relaxed);
  (void)Send(A6Rev4WindowList(w & 0xFFFF, h & 0xFFFF, x & 0xFFFF, y & 0xFFFF, Mode()));
  WriteFrameMemory();
  return SetSpeed(m_speed, true);
}

void CTecA6Rev4::WriteFrameMemory() {
  const bool deep = PlbIsHighDepth();
  const uint32_t w = window_width(), h = window_height();
  // Kept for SetRealtime, which writes it again without working it out. It depends on window size
  // and depth, so this method has to run after a change of either.
  m_ring_depth = RingOf(w, h, deep).depth;
  (void)Send(RingList(w, h, deep, m_realtime_on != 0));
}

// ---- Exposure, gain, speed -------------------------------------------------------------

HRESULT CTecA6Rev4::SetExpoTimeInternal(uint32_t time) {
  // Depends on the current line length, mode and window height, so a change of any of them makes
  // the exposure registers out of date until this runs again.
  return Send(A6Rev4ExposureList(A6Rev4ExposureOf(time, line_length(), Mode(), window_height())));
}

HRESULT CTecA6Rev4::SetExpoGainInternal(uint16_t gain) {
  return Send(A6Rev4GainList(A6Rev4GainCode(gain, PlbGetCG())));
}

// Line length depends on mode, depth and bus as well as level, so it is worked out anew whatever
// `force` says. In mode 0 with deep samples over USB 3, level 0 writes 7800 to the FPGA and 2500
// to the sensor's line registers.
HRESULT CTecA6Rev4::SetSpeedInternal(uint16_t level, bool /*force*/) {
  WriteFrameMemory();
  const bool deep = PlbIsHighDepth();
  const uint32_t line = A6LineLength(level, Mode(), deep, Usb3());
  // Stored before the writes, so the next exposure uses the new length even if a write fails. The
  // largest table value is 63000, which the 16-bit register holds.
  m_line_length.store(line, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x0700, uint16_t(line));
  return Send(A6Rev4SensorLineList(A6Rev4SensorLine(Mode(), deep, line)));
}

void CTecA6Rev4::SetHighBitDepth(bool deep) {
  // Must come before the list runs, whose depth write reads this member through Steps::Source.
  m_depth_asked = deep;
  Steps hooks(*this);
  (void)RunSteps(*this, hooks, std::span<const Step>(kBitDepthA6Rev4));
}

// ---- Region ----------------------------------------------------------------------------

RoiRect CTecA6Rev4::AlignRoi(const RoiRect& rect) {
  const GeometryA6 g = kModesA6[Mode()];
  return A6Rev4AlignRoi(rect, int32_t(g.width), int32_t(g.height));
}

void CTecA6Rev4::WriteRoiRegisters(const RoiRect& rect) {
  // An all-zero rectangle stands for the full frame of the current mode. In any other, right and
  // bottom lie one past the last pixel, so the plain differences are the width and height.
  if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) {
    const GeometryA6 g = kModesA6[Mode()];
    (void)WriteWindow(g.width, g.height, 0, 0);
    return;
  }
  (void)WriteWindow(uint32_t(rect.right - rect.left), uint32_t(rect.bottom - rect.top), uint32_t(rect.left),
                    uint32_t(rect.top));
}

// ---- Trigger ---------------------------------------------------------------------------

void CTecA6Rev4::SetTriggerMode(uint8_t /*previous*/) {
  // The previous mode is not needed: the list sends the whole state for the current one.
  Steps hooks(*this);
  (void)RunSteps(*this, hooks, std::span<const Step>(kTriggerModeA6));
}

// Uses 0x0100, the same register that takes 0xFFFF for free running, and runs kTriggerBetweenA6
// between frames.
HRESULT CTecA6Rev4::SoftwareTrigger(uint16_t count) {
  NoStepHooks hooks;
  return TriggerFrames(*this, hooks, 0x0100, count, kTriggerBetweenA6);
}

// ---- Sensor controls -------------------------------------------------------------------

HRESULT CTecA6Rev4::SetConversionGain(int32_t gain) {
  (void)WriteSonyI2C(this, 0x3092, gain != 0 ? 1 : 0);
  // The gain code is doubled or not depending on this setting, so it has to be sent again.
  return CallExpoProcGain();
}

HRESULT CTecA6Rev4::SetBlackLevel(int32_t level) {
  // The code depends on the sample depth, so the same level must be written again after a depth
  // change.
  return WriteSonyI2C(this, 0x3042, A6BlackLevelCode(uint16_t(level), PlbIsHighDepth()));
}

// Older boards have no tail light.
HRESULT CTecA6Rev4::SetTaillight(int32_t on) {
  if (m_version < kTailLightFromA6) return E_NOTIMPL;
  return SetLight(Port(), on);
}

// Level 0 answers the heater-off write's result.
HRESULT CTecA6Rev4::SetHeat(int32_t level) {
  return ostrel::SetHeat(Port(), level);
}

// The colour board lets the cooler stage settle before the stop write.
HRESULT CTecA6Rev4::SetTecEnable(int32_t on) {
  // Only switching off on a row with a wait time takes the path below; the rest is the base
  // class's sequence.
  if (on != 0 || m_row.tec_off_wait_ms == 0) return CooledModel::SetTecEnable(on);
  // The base method is bypassed here, so its record of the cooler being on has to be cleared by
  // hand.
  m_cooler_on = false;
  const HRESULT hr = WriteRegister(this, cooler_reg::kEnable, 0);
  // If the enable write fails, the power stage is left as it is and the caller gets the error.
  if (FAILED(hr)) return hr;
  win::SleepMs(m_row.tec_off_wait_ms);
  return WriteRegister(this, cooler_reg::kPowerStage, 0);
}


// ---- First board: geometry and tables ------------------------------------------------

A6Size A6ReadoutSize(A6Readout readout) {
  switch (readout) {
    case A6Readout::kAll8176: return {8176, 5616};
    case A6Readout::kFull3704: return {3704, 2778};
    case A6Readout::kFull4096: return {4096, 2160};
    case A6Readout::kBinned2048: return {2048, 1080};
    case A6Readout::kBinned1360: return {1360, 720};
    default: return {4128, 2808};
  }
}

uint8_t A6FirstMode(A6Board board, uint8_t index) {
  // The all-pixel board lists its largest readout first: index 0 is mode 1 (8176 x 5616) and index
  // 1 is mode 0 (4128 x 2808). Indices 2 and 3 are the mode numbers themselves.
  if (board == A6Board::kMono && index < 2) return uint8_t(1 - index);
  return index;
}

// The same mode number gives different readouts per board. Mode 0 is 3704 x 2778 on kColor and
// 4128 x 2808 on the other two; mode 1 is the all-pixel readout on kMono and 4096 x 2160 on both
// colour boards.
A6Readout A6FirstReadout(A6Board board, uint8_t mode) {
  switch (mode) {
    case 1: return board == A6Board::kMono ? A6Readout::kAll8176 : A6Readout::kFull4096;
    case 2: return A6Readout::kBinned2048;
    case 3: return A6Readout::kBinned1360;
    default: return board == A6Board::kColor ? A6Readout::kFull3704 : A6Readout::kFull4128;
  }
}

A6Size A6FirstResolution(A6Board board, uint8_t index) {
  // An index above 3 is treated as index 0 before the board's swap, so on kMono it gives 8176 x
  // 5616.
  return A6ReadoutSize(A6FirstReadout(board, A6FirstMode(board, index < 4 ? index : 0)));
}

// Only the 3704 and 4128 readouts have separate tables for deep samples.
std::span<const HwTriple> A6FirstModeTable(A6Readout readout, bool deep) {
  switch (readout) {
    case A6Readout::kAll8176: return kFirst8176A6;
    case A6Readout::kFull3704: return deep ? std::span<const HwTriple>(kFirst3704DeepA6) : kFirst3704Bits8A6;
    case A6Readout::kFull4096: return kFirst4096A6;
    case A6Readout::kBinned2048: return kBinned2A6;
    case A6Readout::kBinned1360: return kFirst1360A6;
    default: return deep ? std::span<const HwTriple>(kFirstFullDeepA6) : kFull8A6;
  }
}

std::span<const HwTriple> A6FirstSensorTable(A6Board board) {
  if (board == A6Board::kMono) return kMonoSensorA6;
  return kSensorA6;
}

std::span<const HwTriple> A6StreamOnTable() {
  return kStreamOnA6First;
}

// ---- First board: arithmetic ----------------------------------------------------------

A6FirstExposure A6FirstExposureOf(A6Board board, A6Readout readout, uint32_t time_us, uint32_t line_length,
                                  uint32_t window_height) {
  uint64_t n = 0;
  if (line_length != 0) {
    // As for the newer generation, but with 60 units to the microsecond.
    n = (uint64_t(time_us) * 60 + line_length / 2) / line_length;
    if (n > 0xFFFFFFFFu) n = 0;
  }
  const uint32_t lines = std::max<uint32_t>(uint32_t(n), board == A6Board::kMono ? 4 : 1);
  // These defaults serve the binned readouts, whose shortest frame is fixed; the others follow the
  // window height.
  uint32_t frame = 1200, margin = 8;
  // The all-pixel readout counts one line per row, 5616 + 100 = 5716, while the other unbinned
  // ones count one per two rows, 2808 / 2 + 100 = 1504.
  if (readout == A6Readout::kAll8176) {
    frame = window_height + 100, margin = 12;
  } else if (!A6Binned(readout)) {
    frame = window_height / 2 + 100;
  }
  // Beyond 16 bits the frame length is divided by 1000 and 0x03E7 (999) goes into the multiplier:
  // 200000 lines give a frame length of 200.
  if (lines > 0xFFFF) return {lines, lines / 1000, margin, 0x03E7};
  // 1000 lines in a 1504-line frame give a shutter of 504.
  if (lines < frame - margin) return {lines, frame, frame - lines, 0};
  return {lines, lines >= 0xFFF7 ? 0xFFFFu : lines + margin, margin, 0};
}

HwList A6FirstExposureList(const A6FirstExposure& e) {
  HwList list(kTargetSensorA6);
  list.Sensor(0x302B, 1).Sensor(0x302C, e.shutter & 0xFF).Sensor(0x302D, (e.shutter >> 8) & 0xFF);
  list.Sensor(0x300E, e.multiplier & 0xFF).Sensor(0x300F, e.multiplier >> 8);
  // The frame length goes to the sensor here, not to the FPGA, as 20 bits over three registers:
  // 1504 (0x05E0) is sent as 0xE0, 0x05 and 0.
  list.Sensor(0x30A9, e.frame_length & 0xFF).Sensor(0x30AA, (e.frame_length >> 8) & 0xFF);
  return list.Sensor(0x30AB, (e.frame_length >> 16) & 0x0F).Sensor(0x302B, 0);
}

A6FirstGain A6FirstGainOf(A6Board board, uint16_t percent, int32_t conversion_gain) {
  // Percentages below 100 count as 100. 250 gives 2.5, and 5.0 on a colour board with conversion
  // gain on; the all-pixel board never doubles.
  double x = std::max<uint16_t>(percent, 100) * 0.01;
  if (board != A6Board::kMono && conversion_gain != 0) x *= 2;
  // The second colour board has one stage and no cap.
  const StagedInverseCode c =
      GainCodeOf(board == A6Board::kColorRev2 ? StagedInverseGain{.cap = 0, .stages = 0} : kThreeDoublingStages, x);
  return {c.code, c.stage};
}

HwList A6FirstGainList(A6Board board, const A6FirstGain& gain) {
  HwList list(kTargetSensorA6);
  list.Sensor(0x302B, 1).Sensor(0x300A, gain.code & 0xFF).Sensor(0x300B, gain.code >> 8);
  // The second colour board has no doubling stages, so it gets no stage write.
  if (board != A6Board::kColorRev2) list.Sensor(0x3012, gain.step);
  return list.Sensor(0x302B, 0);
}

HwList A6FirstLineList(uint32_t line_length) {
  // The sensor gets the full line length in each mode, unlike the newer generation, which sends
  // its own value in three of the four.
  return A6Rev4SensorLineList(line_length);
}

// Works out everything SetWindowA6 writes: the sensor rows, the four output values and the size
// the packing is based on. The additions depend on readout, board and FPGA layout.
A6FirstWindow A6FirstWindowOf(A6Board board, A6Readout readout, bool new_layout, uint32_t w, uint32_t h,
                              uint32_t x, uint32_t y) {
  A6FirstWindow out;
  // The newer layout counts width in fours, the older in eights: 4096 pixels are 1024 or 512
  // units.
  const uint32_t width_unit = new_layout ? w >> 2 : w >> 3;
  out.pack_width = w, out.pack_height = h;
  if (A6Binned(readout)) {
    out.output = {uint16_t(width_unit), uint16_t(h), uint16_t((new_layout ? x >> 2 : x >> 3) + 4), uint16_t(y + 10)};
    // In the older layout a binned frame is packed as rows twice as wide and half as many, 2048 x
    // 1080 as 4096 x 540, which leaves the amount of data unchanged.
    if (!new_layout) out.pack_width = 2 * w, out.pack_height = h / 2;
    // The sensor list stays empty, as the binned mode table already holds the sensor's window.
    return out;
  }
  struct Form {
    uint32_t xe, y_div, ys_add, k, k1, k2, xa, ya;
  };
  Form f{88, 4, 0, 0x10, 32, 16, 2, 2};  // 4128 x 2808, old layout
  const bool rev2 = board == A6Board::kColorRev2;
  switch (readout) {
    case A6Readout::kAll8176: f = {176, 8, 0, 0x20, 48, 16, 8, new_layout ? 36u : 4u}; break;
    case A6Readout::kFull3704: f = {136, 4, 0, 0x10, 62, 46, 4, 10}; break;
    case A6Readout::kFull4096:
      if (!rev2) {
        f = {128, 4, 0, 0x08, 24, 16, 4, 10};
      } else if (new_layout) {
        f = {128, 4, 0, 0x08, 24, 16, 7, 10};
      } else {
        f = {128, 4, 0, 0x10, 32, 16, 4, 8};
      }
      break;
    default:
      // The same additions as the newer generation's mode 0, just as the new-layout case for 4096
      // above matches its mode 1.
      if (new_layout) f = {136, 4, 1, 0x08, 54, 46, 6, 16};
      break;
  }
  const uint32_t full = A6ReadoutSize(readout).height;
  HwList& s = out.sensor;
  s.Sensor(0x3034, 0x00).Sensor(0x3035, 0x01);
  s.SensorSplit(0x3036, x + (readout == A6Readout::kAll8176 ? 96 : 48), 0x3F);
  s.SensorSplit(0x3038, x + w + f.xe, 0x3F);
  s.Sensor(0x30DD, 0x01);
  s.SensorSplit(0x30E0, y / f.y_div + f.ys_add, 0x3F);
  // Rows left out in units of y_div, held at 0 for a height above the full one. The all-pixel
  // readout divides by 8, so a height of 2808 gives (5616 - 2808) / 8 = 351.
  s.SensorSplit(0x30DE, (full > h ? full - h : 0) / f.y_div, 0x3F);
  s.Sensor(0x30E2, 0x00).Sensor(0x312F, f.k);
  s.SensorSplit(0x3130, h + f.k1, 0x1F);
  s.SensorSplit(0x3132, h + f.k2, 0x1F);
  out.output = {uint16_t(width_unit), uint16_t(h), uint16_t(f.xa), uint16_t(f.ya)};
  return out;
}

A6Packing A6PackingOf(uint32_t w, uint32_t h, bool deep, bool new_layout) {
  const uint32_t bytes = deep ? 2 * w : w;
  const uint32_t block = new_layout ? 1024 : 512, unit = new_layout ? 16 : 8;
  const uint32_t blocks = bytes / block, rest = bytes % block;
  // The word holds whole blocks in its low byte and the remainder, in units, in the high byte; the
  // total counts a remainder of 8 bytes or more as one more block per row. 4128 deep pixels in the
  // new layout are 8256 bytes: 8 blocks and 64 left over, so the word is 4 << 8 | 8 = 0x0408 and
  // 2808 rows total 2808 * 9 = 25272.
  return {uint16_t((rest / unit) << 8 | blocks), h * (rest >= 8 ? blocks + 1 : blocks)};
}

RoiRect A6FirstAlignRoi(A6Board board, A6Readout readout, const RoiRect& rect) {
  const A6Size size = A6ReadoutSize(readout);
  if (A6Binned(readout)) {
    return AlignRegion(rect, {.column_step = 8, .row_step = 4, .snap_only = true}, int32_t(size.width),
                       int32_t(size.height));
  }
  // 1392 applies to the colour boards' mode 0; the 8176 and 4096 readouts allow 1080 rows, and the
  // all-pixel board's 4128 readout goes down to 64.
  int32_t min_height = 1392;
  if (readout == A6Readout::kAll8176 || readout == A6Readout::kFull4096) {
    min_height = 1080;
  } else if (board == A6Board::kMono) {
    min_height = 64;
  }
  return AlignRegion(rect, {.column_step = 24, .row_step = 4, .min_width = 120, .min_height = min_height},
                     int32_t(size.width), int32_t(size.height));
}

uint32_t A6FirstStartWaitMs(A6Board board, uint8_t mode, uint16_t level, bool deep, bool usb3) {
  if (usb3) return 300;
  struct Wait {
    uint16_t deep, bits8;
  };
  // [row][speed 0..2]: full-frame mode 0 (and the all-pixel mode), the colour boards'
  // mode 1, mode 2, mode 3.
  constexpr Wait kWaits[4][3] = {{{1800, 1300}, {1300, 600}, {900, 500}},
                                 {{1000, 600}, {900, 600}, {600, 300}},
                                 {{700, 300}, {300, 300}, {300, 300}},
                                 {{300, 300}, {300, 300}, {300, 300}}};
  // Mode 1 on the all-pixel board is a full readout, so it waits as long as mode 0. With deep
  // samples over USB 2 at level 0 that is 1800 ms, against 1000 ms for a colour board's mode 1.
  const size_t row = mode == 1 && board == A6Board::kMono ? 0 : std::min<size_t>(mode, 3);
  // Levels above 2 use the last column.
  const Wait& w = kWaits[row][std::min<uint16_t>(level, 2)];
  return deep ? w.deep : w.bits8;
}

// ---- First board: driver --------------------------------------------------------------

CTecA6First::CTecA6First(const A6FirstRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledModel<CTecA6First>(row.frame, model, config, path),
      m_row(row),
      m_window_height(row.board == A6Board::kColor ? 2778 : 2808) {}

CTecA6First::~CTecA6First() = default;

BoardControls CTecA6First::Controls() const {
  return {.first = &kCoolerA6First};
}

HRESULT CTecA6First::SendI2cList(const HwList& list) {
  const std::vector<uint16_t> pairs = HostPairsOf(list);
  // An empty list is a normal case: the binned readouts give no sensor rows for a window.
  if (pairs.empty()) return S_OK;
  return WriteSonyI2CList(this, pairs.data(), uint32_t(pairs.size()));
}

// One register at a time, camera waits as host waits; with `stop_on_failure` the first
// failed write ends the table with its result, else the table ends silently.
HRESULT CTecA6First::PlayI2c(std::span<const HwTriple> rows, bool stop_on_failure) {
  for (const HwTriple& r : rows) {
    if (r.target == kTargetWait) {
      win::SleepMs(r.value);
      continue;
    }
    const HRESULT hr = WriteSonyI2C(this, r.reg, r.value);
    if (FAILED(hr)) return stop_on_failure ? hr : S_OK;
  }
  return S_OK;
}

// ---- Start, stop ---------------------------------------------------------------------

HRESULT CTecA6First::InitSensor() {
  // In trigger mode the sensor runs only inside a trigger's restart.
  if (Trigger() && m_restarting == 0) return S_OK;
  const bool deep = PlbIsHighDepth();
  const uint16_t mode = Mode();
  HRESULT hr = S_OK;
  // Each board has its own way into standby, and they differ in which failures end the start: the
  // mode write on kMono, the layout write and standby rows on kColorRev2, the register batch on
  // kColor.
  switch (m_row.board) {
    case A6Board::kMono:
      win::SleepMs(50);
      hr = WriteRegister(this, 0x2000, mode);
      if (FAILED(hr)) return hr;
      win::SleepMs(10);
      (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
      (void)PlayI2c(kStandbyA6First, false);
      break;
    case A6Board::kColorRev2:
      win::SleepMs(50);
      // Only the older layout gets the 0xB400 write on this board.
      if (!NewLayout()) {
        hr = WriteRegister(this, 0xB400, 7);
        if (FAILED(hr)) return hr;
      }
      (void)WriteRegister(this, 0x2000, mode);
      win::SleepMs(10);
      (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
      hr = PlayI2c(kStandbyA6First, true);
      if (FAILED(hr)) return hr;
      break;
    case A6Board::kColor: {
      // The waits are part of the batch, marked by kSleepMarker and followed by their
      // milliseconds.
      const uint16_t list[] = {kSleepMarker, 50, 0xB400, 7, 0x2000, mode, kSleepMarker, 10,
                               0x0200, uint16_t(deep ? 1 : 0), kSleepMarker, 50};
      hr = WriteRegisterList(this, list, uint32_t(std::size(list)));
      if (FAILED(hr)) return hr;
      // The batch above ends with a 50 ms wait, so the table's own wait row is skipped.
      for (const HwTriple& r : std::span(kStandbyA6First).subspan(1)) (void)WriteSonyI2C(this, r.reg, r.value);
      break;
    }
  }
  (void)PlbApplyBlackLevel();
  (void)WriteSonyI2C(this, 0x3092, PlbGetCG() != 0 ? 1 : 0);
  (void)WriteSonyI2C(this, 0x3033, 0x30);
  (void)WriteSonyI2C(this, 0x303C, 0x01);
  hr = SendBulkPairs(HwList(kTargetSensorA6).Append(A6StartTable()));
  if (FAILED(hr)) return hr;
  if (m_row.board != A6Board::kColor) win::SleepMs(10);
  (void)WriteSonyI2C(this, 0x3000, 0x12);
  (void)WriteSonyI2C(this, 0x3A43, 0x00);
  (void)WriteSonyI2C(this, 0x310B, 0x00);
  // Goes before LoadSensorModeA6, because the all-pixel mode table overrides a value set here.
  hr = SendBulkPairs(HwList(kTargetSensorA6).Append(A6FirstSensorTable(m_row.board)));
  if (FAILED(hr)) return hr;
  (void)LoadSensorModeA6();
  (void)SetExpoTimeInternal(100);
  (void)CallExpoProcGain();
  // The mode load above has set window and line length, on which the short 100 us exposure and the
  // gain depend. Streaming starts with those, and CallExpoProcTime runs once the stream is on.
  hr = PlayI2c(A6StreamOnTable(), true);
  if (FAILED(hr)) return hr;
  if (NewLayout()) (void)WriteRegister(this, 0xEE00, 1);
  (void)CallExpoProcTime();
  // The start blocks for this long, 300 ms over USB 3 and up to 1.8 s over USB 2.
  win::SleepMs(A6FirstStartWaitMs(m_row.board, uint8_t(mode), m_speed, deep, Usb3()));
  // ShutdownCamera sets the fan register to 0, so each start has to write the speed again.
  return WriteRegister(this, 0x0C00, m_fan_speed);
}

void CTecA6First::ShutdownCamera() {
  (void)WriteRegister(this, 0x0C00, 0);
  (void)WriteSonyI2C(this, 0x3033, 0x30);
}

HRESULT CTecA6First::LoadSensorModeA6() {
  (void)SendBulkPairs(HwList(kTargetSensorA6).Append(A6FirstModeTable(Readout(), PlbIsHighDepth())));
  // A failed mode table is ignored; the result is that of the window write, which also sets the
  // speed again.
  const A6Size size = A6ReadoutSize(Readout());
  return SetWindowA6(size.width, size.height, 0, 0);
}

HRESULT CTecA6First::SetWindowA6(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // The output registers are 16 bits wide, so the parameters are cut to that before anything is
  // derived from them.
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  // Has to be stored before the next exposure, whose shortest frame follows the window height.
  m_window_height.store(h, std::memory_order_relaxed);
  const bool new_layout = NewLayout();
  const A6FirstWindow win = A6FirstWindowOf(m_row.board, Readout(), new_layout, w, h, x, y);
  (void)SendI2cList(win.sensor);
  // Four registers 0x200 apart, from 0xA200 to 0xA800: width, height, x offset and y offset.
  for (size_t i = 0; i < win.output.size(); ++i) (void)WriteRegister(this, uint16_t(0xA200 + 0x200 * i), win.output[i]);
  const bool deep = PlbIsHighDepth();
  if (m_row.board == A6Board::kColorRev2) {
    const A3Packing p = A3PackingOf(win.pack_width, win.pack_height, deep, new_layout);
    if (p.new_fpga) (void)WriteRegister(this, 0x5A00, p.regs[0]);
    (void)WriteRegister(this, 0x5C00, p.regs[1]);
    (void)WriteRegister(this, 0x5E00, p.regs[2]);
  } else if (m_row.board == A6Board::kMono) {
    // This board's total can need 32 bits, so it is split over two registers: 25272 is sent as
    // 0x62B8 to 0x5C00 and 0 to 0x5E00.
    const A6Packing p = A6PackingOf(win.pack_width, win.pack_height, deep, new_layout);
    (void)WriteRegister(this, 0x5A00, p.word);
    (void)WriteRegister(this, 0x5C00, uint16_t(p.total & 0xFFFF));
    (void)WriteRegister(this, 0x5E00, uint16_t(p.total >> 16));
  } else {
    // This board packs by the older block size whatever its layout. The largest total, 3704 x 2778
    // deep, is 15 * 2778 = 41670, so one 16-bit register is enough.
    const A6Packing p = A6PackingOf(win.pack_width, win.pack_height, deep, false);
    (void)WriteRegister(this, 0x5C00, p.word);
    (void)WriteRegister(this, 0x5E00, uint16_t(p.total & 0xFFFF));
  }
  return SetSpeed(m_speed, true);
}

// ---- Frames --------------------------------------------------------------------------

int32_t CTecA6First::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  // The qualified name calls the base class's reader; the plain name would call this method again.
  const int32_t r = PlUsb<CTecA6First>::ReadFrame(frame, width, height, stop);
  // Only a result of 1 stops the sensor, so after any other result a triggered exposure is left
  // running.
  if (r == 1 && Trigger()) StopForTrigger();
  return r;
}

// Stops the sensor after a triggered frame: the inverse sample depth, the legacy stop
// step and a stream reset.
void CTecA6First::StopForTrigger() {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 0 : 1);
  (void)bLegacyInit(0);
  (void)ostrel::StreamReset(*this);
}

HRESULT CTecA6First::ReadFpgaVersion(uint16_t* version) {
  // The colour board's open form has no version step, so the word is read from its register here,
  // with the null check made before it.
  if (m_row.board != A6Board::kColor) return CooledModel::ReadFpgaVersion(version);
  if (version == nullptr) return E_POINTER;
  return ReadRegister(this, 0xFEFF, version);
}

// ---- Exposure, gain, speed -------------------------------------------------------------

HRESULT CTecA6First::SetExpoTimeInternal(uint32_t time) {
  return SendI2cList(A6FirstExposureList(
      A6FirstExposureOf(m_row.board, Readout(), time, line_length(), window_height())));
}

HRESULT CTecA6First::SetExpoGainInternal(uint16_t gain) {
  return SendI2cList(A6FirstGainList(m_row.board, A6FirstGainOf(m_row.board, gain, PlbGetCG())));
}

HRESULT CTecA6First::SetSpeedInternal(uint16_t level, bool /*force*/) {
  // Unlike the newer generation, this writes neither frame memory nor an FPGA line register; the
  // stored length and the sensor's line rows are all that changes.
  const uint32_t line = A6LineLength(level, Mode(), PlbIsHighDepth(), Usb3());
  m_line_length.store(line, std::memory_order_relaxed);
  return SendI2cList(A6FirstLineList(line));
}

// ---- Depth and trigger: a restart per change --------------------------------------------

// The legacy stop, the start-up, the window again, the flush and the legacy start; with
// `trigger` the first failure ends it (a trigger's restart), else results are ignored.
HRESULT CTecA6First::Restart(bool trigger) {
  // A trigger's restart gives up here if the stop fails; a depth change goes on and tries to bring
  // the stream back.
  HRESULT hr = bLegacyInit(0);
  if (trigger && FAILED(hr)) return hr;
  if (trigger) {
    // Between the stop and the start-up the all-pixel board pulses its stream hold,
    // the colour boards flush.
    hr = DdrFlush();
    // The all-pixel board's flush ignores its own failures, so only the colour boards' result is
    // checked.
    if (m_row.board != A6Board::kMono && FAILED(hr)) return hr;
  }
  // Loads the full-frame window, which is why the region is applied again right after it. In
  // trigger mode it does nothing unless m_restarting is set.
  hr = InitSensor();
  if (trigger && FAILED(hr)) return hr;
  (void)UpdateRoiSize(*this, 0, 0);
  win::SleepMs(10);
  hr = DdrFlush();
  if (trigger && FAILED(hr)) return hr;
  return bLegacyInit(3);
}

void CTecA6First::SetHighBitDepth(bool /*deep*/) {
  if (Trigger()) return;  // the next trigger's start-up writes the depth
  (void)Restart(false);
}

void CTecA6First::SetTriggerMode(uint8_t /*previous*/) {
  SwitchTriggerByRestart();
}

// No frame counter: whatever the count, one restart gives one frame. A failed restart
// clears the flag too, or every later start would run the sensor outside a trigger.
HRESULT CTecA6First::SoftwareTrigger(uint16_t /*count*/) {
  // Lets InitSensor run although the camera is in trigger mode. It must be back at 0 afterwards on
  // every path, so Restart's result is held and returned last.
  m_restarting = 1;
  const HRESULT hr = Restart(true);
  m_restarting = 0;
  return hr;
}

HRESULT CTecA6First::DdrFlush() {
  // The colour boards use the base class's flush. The all-pixel board has one only in the newer
  // layout and answers S_OK without a write in the older.
  if (m_row.board != A6Board::kMono) return CSonyCmos::DdrFlush();
  if (!NewLayout()) return S_OK;
  (void)WriteRegister(this, 0xB200, 1);
  // The stream reset happens while 0xB200 is 1, as in the newer generation's flush list, but
  // failures are ignored here, so the register is set back to 0 in any case.
  win::SleepMs(1);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(30);
  (void)WriteRegister(this, 0xB200, 0);
  win::SleepMs(1);
  return S_OK;
}

// ---- Region ----------------------------------------------------------------------------

RoiRect CTecA6First::AlignRoi(const RoiRect& rect) {
  // The empty rectangle matches the all-zero form that WriteRoiRegisters takes as the full
  // readout.
  if (Trigger()) return {};
  return A6FirstAlignRoi(m_row.board, Readout(), rect);
}

void CTecA6First::WriteRoiRegisters(const RoiRect& rect) {
  if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) {
    const A6Size size = A6ReadoutSize(Readout());
    (void)SetWindowA6(size.width, size.height, 0, 0);
    return;
  }
  (void)SetWindowA6(uint32_t(rect.right - rect.left), uint32_t(rect.bottom - rect.top), uint32_t(rect.left),
                    uint32_t(rect.top));
}

// ---- Sensor controls, cooling ------------------------------------------------------------

HRESULT CTecA6First::SetConversionGain(int32_t gain) {
  (void)WriteSonyI2C(this, 0x3092, gain != 0 ? 1 : 0);
  // On the colour boards the gain code depends on this setting, so it is sent again.
  return CallExpoProcGain();
}

HRESULT CTecA6First::SetBlackLevel(int32_t level) {
  return WriteSonyI2C(this, 0x3042, A6BlackLevelCode(uint16_t(level), PlbIsHighDepth()));
}

HRESULT CTecA6First::SetTaillight(int32_t /*on*/) {
  return E_NOTIMPL;
}

HRESULT CTecA6First::SetRealtime(uint8_t mode) {
  // Writes the mode as it is; the newer generation writes a ring depth to the same register.
  return WriteRegister(this, 0xB600, mode);
}

// Level 0 switches the heater off at its own register and answers 0; the colour board
// has none.
HRESULT CTecA6First::SetHeat(int32_t level) {
  if (m_row.board == A6Board::kColor) return E_NOTIMPL;
  if (level == 0) {
    (void)WriteRegister(this, kHeaterOffA6First, 0);
    return S_OK;
  }
  return WriteHeater(Port(), kCoolerA6First.heater_enable, kCoolerA6First.heater_level, level,
                     kCoolerA6First.heater_level4);
}

// A failed priming write (cooler off) fails the reading.
HRESULT CTecA6First::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  // With the cooler off the thermometer register has to be primed before it is read.
  if (m_cooler_mode == 0 && FAILED(PrimeByPairs(Port(), kCoolerA6First.temperature))) return E_FAIL;
  return ReadTenths(Port(), kCoolerA6First.temperature, temperature);
}

}  // namespace ostrel::models::cooled_a
