/*
 * Drives the fourth-revision boards of a cooled camera with four readout modes. Compile-time
 * register tables and pure arithmetic functions produce lists of register writes, which the driver
 * class sends; step lists fix the order of start, flush, depth change and trigger, and call back
 * into the driver through Steps. Setting a window stores its size, lays out frame memory and sets
 * the speed again. The exposure law reads the stored line length and window height, so both must
 * be in place before it runs. Two factory functions at the end bind the mono and colour rows to
 * the driver.
 */
#include "models/cooled_a/family_a6.h"

#include <algorithm>
#include <array>
#include <span>

#include "base/usb/vendor_request.h"
#include "catalogue/family_factories.h"
#include "device/camera/camera_models.h"
#include "device/camera/impl_usb.h"
#include "models/cooled_a/composed_table.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/frame/usb_constants.h"
#include "models/group1/cooler.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {

namespace {

struct GeometryA6 {
  uint32_t width, height;
};
// Indexed by readout mode, so Mode() must stay within 0 to 3. The heights also feed the sensor
// crop of modes 0 and 1 in A6Rev4WindowList.
constexpr GeometryA6 kModesA6[] = {{4128, 2808}, {4096, 2160}, {2048, 1080}, {1360, 720}};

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
// Of the 145 rows the head gives 4 and the tail 2, which leaves 139 placeholders.
constexpr auto kSensorA6 = ComposeTable<145>(kSensorHeadA6, {}, kSensorTailA6, kTargetSensorA6, 61);

// Row 0x3042 puts the black level code back to 0 on a start; SetBlackLevel writes the same
// register later.
constexpr HwTriple kFixedBlockA6[] = {SensorA6(0x3000, 0x12), SensorA6(0x3A43, 0x00), SensorA6(0x310B, 0x00),
                                      SensorA6(0x3008, 0x00), SensorA6(0x3019, 0x00), SensorA6(0x3042, 0x00),
                                      SensorA6(0x3043, 0x00)};
// The order counts: the wait follows the two writes to 0x35E5, and 0x3000 reaches 0x00 last.
// Writing 0x10 to 0x3033 undoes the 0x30 that ShutdownCamera leaves there.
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
// Base of modes 2 and 3. Unlike kFull8A6 it carries the window registers 0x3034 to 0x3039 and
// 0x312F to 0x3133, because A6Rev4WindowList writes no sensor rows in these modes.
constexpr std::array<HwTriple, 32> kBinned2A6 = {
    SensorA6(0x3004, 0x0A), SensorA6(0x3005, 0x26), SensorA6(0x3006, 0x00), SensorA6(0x3007, 0xA1),
    SensorA6(0x3030, 0x33), SensorA6(0x3034, 0x00), SensorA6(0x3035, 0x01), SensorA6(0x3036, 0x30),
    SensorA6(0x3037, 0x00), SensorA6(0x3038, 0x80), SensorA6(0x3039, 0x10), SensorA6(0x30E2, 0x03),
    SensorA6(0x312F, 0x04), SensorA6(0x3130, 0x4C), SensorA6(0x3131, 0x04), SensorA6(0x3132, 0x48),
    SensorA6(0x3133, 0x04), SensorA6(0x3068, 0x1A), SensorA6(0x3069, 0x00), SensorA6(0x3080, 0x00),
    SensorA6(0x3081, 0x00), SensorA6(0x30A8, 0x02), SensorA6(0x357F, 0x0C), SensorA6(0x3580, 0x0A),
    SensorA6(0x3581, 0x08), SensorA6(0x3583, 0x72), SensorA6(0x3600, 0x90), SensorA6(0x3601, 0x00),
    SensorA6(0x3846, 0x00), SensorA6(0x3847, 0x00), SensorA6(0x384A, 0x00), SensorA6(0x384B, 0x00)};

// Replaces values in place and never adds or moves a row: a change whose register is absent from
// `rows` has no effect, and of two changes to one register the later wins. The array comes in by
// value, so the base table stays intact for the next mode.
template <size_t N>
constexpr std::array<HwTriple, N> Changed(std::array<HwTriple, N> rows, std::span<const HwTriple> changes) {
  for (HwTriple& r : rows) {
    for (const HwTriple& c : changes) {
      if (r.reg == c.reg) r.value = c.value;
    }
  }
  return rows;
}

// Applied to mode 0 alone; modes 1 to 3 have one table for both depths.
constexpr HwTriple kDeepChangesA6[] = {SensorA6(0x3005, 0x0B), SensorA6(0x3068, 0x44), SensorA6(0x3080, 0x00),
                                       SensorA6(0x30A8, 0x03), SensorA6(0x357F, 0x0A), SensorA6(0x3580, 0x09),
                                       SensorA6(0x3581, 0x07), SensorA6(0x3583, 0x51), SensorA6(0x3600, 0x90)};
constexpr HwTriple kMode1ChangesA6[] = {SensorA6(0x3004, 0x1A), SensorA6(0x3080, 0x00), SensorA6(0x3600, 0x90)};
// These changes apply to the mode 2 rows, not to the full-frame ones.
constexpr HwTriple kMode3ChangesA6[] = {SensorA6(0x3004, 0x4F), SensorA6(0x3005, 0x35), SensorA6(0x3007, 0xA0),
                                        SensorA6(0x3030, 0x77), SensorA6(0x30E2, 0x05), SensorA6(0x3130, 0xE4),
                                        SensorA6(0x3131, 0x02), SensorA6(0x3132, 0xE0), SensorA6(0x3133, 0x02),
                                        SensorA6(0x3068, 0x44), SensorA6(0x3081, 0x01), SensorA6(0x3581, 0x0A),
                                        SensorA6(0x3583, 0x75)};
// The same four rows end kFull8A6. The binned base lacks them, so BinnedRev4 appends them.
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
  // 38 is 1 mode row + 32 base rows + 1 inserted row + 4 closing rows, so `after` must match
  // exactly one row. With no match the last element would stay zeroed; a second match would write
  // past the end, which constant evaluation rejects.
  std::array<HwTriple, 38> t{};
  size_t i = 0;
  t[i++] = {kTargetFpga, 0x0400, mode};
  for (const HwTriple& r : rows) {
    t[i++] = r;
    // A6Rev4WindowList sets 0x30DD to 1 in modes 0 and 1, so a binned mode that follows has to
    // clear it.
    if (r.reg == after) t[i++] = SensorA6(0x30DD, 0x00);
  }
  for (const HwTriple& r : kClosingA6) t[i++] = r;
  return t;
}

constexpr auto kRev4Mode0Bits8 = WithModeRow(0, kFull8A6);
constexpr auto kRev4Mode0Deep = WithModeRow(0, Changed(kFull8A6, kDeepChangesA6));
constexpr auto kRev4Mode1 = WithModeRow(1, Changed(kFull8A6, kMode1ChangesA6));
constexpr auto kRev4Mode2 = BinnedRev4(2, kBinned2A6, 0x30A8);
constexpr auto kRev4Mode3 = BinnedRev4(3, Changed(kBinned2A6, kMode3ChangesA6), 0x30E2);
// Pins the inserted row. 0x30A8 is base row 21, lands at 22 behind the mode row and puts 0x30DD at
// 23; 0x30E2 is base row 11, which gives 13.
static_assert(kRev4Mode2[23] == SensorA6(0x30DD, 0x00) && kRev4Mode3[13] == SensorA6(0x30DD, 0x00));

// ---- Step lists --------------------------------------------------------------------------

constexpr uint16_t kBodyResetA6 = 1;
constexpr uint16_t kBodyStartTableA6 = 2;
constexpr uint16_t kBodyFixedBlockA6 = 3;
constexpr uint16_t kBodyModeA6 = 4;       // the mode table and the full-frame window
constexpr uint16_t kBodySensorTableA6 = 5;
constexpr uint16_t kBodyStreamOnA6 = 6;
constexpr uint16_t kBodyFrameMemoryA6 = 7;
constexpr uint16_t kBodySpeedA6 = 8;      // SetSpeed(current level, force)
constexpr uint8_t kSrcStreamA6 = 1;       // 0xFFFF in video mode, 0 in a trigger mode
// Differs from step_src::kDepth, which follows the current format: this one reads the flag that
// SetHighBitDepth stores.
constexpr uint8_t kSrcDepthAskedA6 = 2;   // the depth a bit-depth change asks for

constexpr Step StreamResetA6(OnFail fail) { return {.kind = StepKind::kStreamReset, .fail = fail}; }
constexpr Step I2cA6(uint16_t reg, uint16_t value) {
  return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value, .fail = OnFail::kIgnore};
}

constexpr ListTriple kModeDepthA6[] = {step::Sleep(50), {0, 0x0400, 0, step_src::kResolution}, step::Sleep(10),
                                       {0, 0x0200, 0, step_src::kDepth}};

// The sensor tables go in before the stream-on rows take 0x3000 from 0x13 down to 0x00. The
// continuous run, 0xFFFF in 0x0100, comes after that and depends on the trigger source being zero.
// A failed mode or sensor table step is passed over, whereas a failed reset, start table, fixed
// block or stream-on ends the list.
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
constexpr Step kFlushReleaseA6[] = {step::Write(0xB200, 0), step::Wait(1)};
constexpr StepList kFlushA6{.steps = kFlushHoldA6, .close = kFlushReleaseA6, .close_from = 0};

// Register 0x0200 takes the depth asked for, but the mode, frame memory and speed steps read
// PlbIsHighDepth(), so the pixel format must already be changed when this list runs. The flush
// comes after the new layout because frames of the old depth have another size.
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

// A failed stream reset or write returns here, unlike in kTriggerModeA6, so SoftwareTrigger can
// report it.
constexpr Step kTriggerBetweenA6[] = {step::Wait(1),
                                      StreamResetA6(OnFail::kReturn),
                                      step::Wait(1),
                                      step::Write(0xB200, 1, OnFail::kReturn),
                                      step::Wait(1),
                                      step::Write(0xB200, 0, OnFail::kReturn),
                                      step::Wait(1)};

// The first step's value comes from Trigger() when the step runs, so the new trigger mode must be
// stored before SetTriggerMode is called.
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
// GetCaps and SetTaillight both compare against this value, so the light is advertised exactly
// where the driver accepts it.
constexpr uint16_t kTailLightFromA6 = 0x0420;

// A row covers two product ids, the given one and the next: 0x143F also claims 0x1440.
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

const A6Rev4Row kCTecA6MonoRev4 = {.frame = FrameOfA6Rev4("CTecA6MonoRev4", 0x143F)};
// The 20 ms wait is what sends this row down the separate switch-off path in SetTecEnable.
const A6Rev4Row kCTecA6ColorRev4 = {.frame = FrameOfA6Rev4("CTecA6ColorRev4", 0x1433), .tec_off_wait_ms = 20};

// ---- Tables ------------------------------------------------------------------------------

std::span<const HwTriple> A6StartTable() {
  return kStartA6;
}

std::span<const HwTriple> A6SensorTable() {
  return kSensorA6;
}

// The depth matters in mode 0 only, and a mode above 3 gets the mode 0 table.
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
  // Must come before the lookup: with three speeds per port, level 3 on USB 3 would read the first
  // USB 2 column. Levels above 2 give 736 whatever the mode, depth or port.
  if (level > 2) return 736;
  // The column is the port's offset plus the level: mode 1, level 2 on USB 2 picks column 5, 25800
  // deep and 12900 in 8 bits. A mode above 3 uses row 0.
  const Line& l = kLines[mode < 4 ? mode : 0][(usb3 ? 0 : 3) + level];
  return deep ? l.deep : l.bits8;
}

// Only mode 2 follows the line length. In the other modes the sensor's own line is fixed per
// depth, and a speed change reaches the camera through FPGA register 0x0700.
uint32_t A6Rev4SensorLine(uint8_t mode, bool deep, uint32_t line_length) {
  switch (mode) {
    case 2: return line_length;
    case 3: return deep ? 960 : 540;
    default: return deep ? 2500 : 1280;
  }
}

// Level 10 gives 40 in 8 bits, and level 160 gives 10 in a deep format. The code is one byte, so
// distinct steps cover levels 0 to 63 in 8 bits and 0 to 4095 deep.
uint16_t A6BlackLevelCode(uint16_t level, bool deep) {
  return uint16_t((deep ? level >> 4 : level * 4) & 0xFF);
}

// Worked in mode 0 with 2808 rows and a line of 2400, at 48 ticks per us: 10000 us is 480000 /
// 2400 = 200 lines. The shortest frame is 2808 / 2 + 75 = 1479, so the shutter is 1479 - 200 =
// 1279. At 1000000 us there are 20000 lines, the frame grows to 20012 and the shutter stays at 5.
LineTiming A6Rev4ExposureOf(uint32_t time_us, uint32_t line_length, uint8_t mode, uint32_t height) {
  uint64_t n = 0;
  // With no line length yet there is nothing to divide by; n stays 0 and the minimum of 4 lines
  // applies, as it does for a quotient beyond 32 bits.
  if (line_length != 0) {
    // Half a line length is added to round to nearest. The product needs 64 bits, since time_us *
    // 48 passes 32 bits from about 89.5 s on.
    n = (uint64_t(time_us) * 48 + line_length / 2) / line_length;
    if (n > 0xFFFFFFFFu) n = 0;
  }
  const uint32_t lines = std::max<uint32_t>(uint32_t(n), 4);
  struct Base {
    uint32_t frame, floor;
  };
  // Modes 0 and 1 count half the window's rows, mode 2 all of them. Mode 3 uses 1182 whatever the
  // window, so a smaller region does not shorten its frame.
  const Base b = mode == 1 ? Base{height / 2 + 50, 5}
                 : mode == 2 ? Base{height + 172, 7}
                 : mode == 3 ? Base{1182, 7}
                             : Base{height / 2 + 75, 5};
  // The sum is taken in 64 bits because 12 added to a line count near the 32-bit maximum would
  // wrap to a small number. The next line saturates for the same reason: 0xFFFFFFF3 + 12 is
  // exactly 0xFFFFFFFF.
  if (uint64_t(lines) + 12 < b.frame) return {lines, b.frame, b.frame - lines};
  return {lines, lines >= 0xFFFFFFF3u ? 0xFFFFFFFFu : lines + 12, b.floor};
}

// The shutter has two byte registers, which is enough at the modes' full heights, where the
// shortest frame is at most 1479 lines. Its bytes go in while 0x302B is 1; the frame length
// follows after that, in two 16-bit halves.
HwList A6Rev4ExposureList(const LineTiming& timing) {
  HwList list(kTargetSensorA6);
  list.Sensor(0x300E, 0).Sensor(0x300F, 0).Sensor(0x302B, 1);
  list.Sensor(0x302C, timing.shutter & 0xFF).Sensor(0x302D, (timing.shutter >> 8) & 0xFF).Sensor(0x302B, 0);
  return list.Fpga(0x0500, timing.frame_length >> 16).Fpga(0x0600, timing.frame_length & 0xFFFF);
}

// Any conversion gain other than 0 doubles the percentage first, so 100 % is coded as 200 %.
uint16_t A6Rev4GainCode(uint16_t percent, int32_t conversion_gain) {
  return InverseGainCode(uint32_t(percent) * (conversion_gain != 0 ? 2 : 1));
}

HwList A6Rev4GainList(uint16_t code) {
  HwList list(kTargetSensorA6);
  return list.Sensor(0x302B, 1).Sensor(0x300A, code & 0xFF).Sensor(0x300B, code >> 8).Sensor(0x302B, 0);
}

HwList A6Rev4SensorLineList(uint32_t value) {
  HwList list(kTargetSensorA6);
  list.Sensor(0x302B, 1);
  // Three register pairs take the same value, low byte first: 2500 = 0x09C4 puts 0xC4 in 0x3084,
  // 0x3086 and 0x30AC, and 0x09 in the register after each.
  for (const uint16_t reg : {0x3084, 0x3086, 0x30AC}) list.Sensor(reg, value & 0xFF).Sensor(reg + 1, (value >> 8) & 0xFF);
  return list.Sensor(0x302B, 0);
}

HwList A6Rev4WindowList(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode) {
  HwList list(kTargetSensorA6);
  // In modes 2 and 3 the sensor keeps the window its mode table set and the region's x and y go to
  // the FPGA offsets. In modes 0 and 1 the sensor moves the window itself, so the FPGA offsets are
  // constants.
  if (mode >= 2) {
    return list.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, (x >> 2) + 4).Fpga(0x0B00, y + 10);
  }
  struct Form {
    uint32_t e, ys_add, k1, k2, xa, ya;
  };
  const Form f = mode == 0 ? Form{136, 1, 54, 46, 6, 16} : Form{128, 0, 24, 16, 7, 10};
  const uint32_t full = kModesA6[mode].height;
  // Low byte first, with the high byte cut to the mask. For the full mode 0 frame the end column
  // is 0 + 4128 + 136 = 4264 = 0x10A8, written as 0xA8 and 0x10.
  const auto pair = [&list](uint16_t reg, uint32_t value, uint32_t high_mask) {
    list.Sensor(reg, value & 0xFF).Sensor(uint16_t(reg + 1), (value >> 8) & high_mask);
  };
  list.Sensor(0x3034, 0x00).Sensor(0x3035, 0x01);
  pair(0x3036, x + 48, 0x3F);
  pair(0x3038, x + w + f.e, 0x3F);
  list.Sensor(0x30DD, 0x01);
  pair(0x30E0, y / 4 + f.ys_add, 0x3F);
  // The rows left out, in units of four: a 1080-row window in 2808 gives 432. The comparison keeps
  // the unsigned subtraction from wrapping when h exceeds the mode's height.
  pair(0x30DE, (full > h ? full - h : 0) / 4, 0x3F);
  list.Sensor(0x30E2, 0x00).Sensor(0x312F, 0x08);
  pair(0x3130, h + f.k1, 0x1F);
  pair(0x3132, h + f.k2, 0x1F);
  return list.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, f.xa).Fpga(0x0B00, f.ya);
}

RoiRect A6Rev4AlignRoi(const RoiRect& rect, int32_t width, int32_t height) {
  // Steps of 16 columns and 4 rows keep the x >> 2, w >> 2 and y / 4 of the window list exact.
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 128, .min_height = 64}, width, height);
}

// ---- Driver --------------------------------------------------------------------------

class CTecA6Rev4::Steps final : public StepHooks {
 public:
  explicit Steps(CTecA6Rev4& d) : d_(d) {}

  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth: return d_.PlbIsHighDepth() ? 1 : 0;
      case kSrcStreamA6: return d_.Trigger() ? 0 : 0xFFFF;
      case kSrcDepthAskedA6: return d_.m_depth_asked ? 1 : 0;
      default: return 0;
    }
  }
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case kBodyResetA6: return d_.ResetHW();
      case kBodyStartTableA6: return d_.Send(HwList(kTargetSensorA6).Append(A6StartTable()));
      case kBodyFixedBlockA6: return d_.Send(HwList(kTargetSensorA6).Append(A6Rev4FixedBlock()));
      case kBodyModeA6: return d_.LoadSensorMode();
      case kBodySensorTableA6: return d_.Send(HwList(kTargetSensorA6).Append(A6SensorTable()));
      case kBodyStreamOnA6: return d_.Send(HwList(kTargetSensorA6).Append(A6Rev4StreamOn()));
      case kBodyFrameMemoryA6: d_.WriteFrameMemory(); return S_OK;
      case kBodySpeedA6: return d_.SetSpeed(d_.m_speed, true);
      // A list that names an id without a case here gets an error instead of a silent success.
      default: return E_NOTIMPL;
    }
  }

 private:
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

// Clears the frame count register before touching the sensor, the reverse of the start order,
// where 0x0100 is written after the sensor is running.
void CTecA6Rev4::ShutdownCamera() {
  (void)WriteRegister(this, 0x0100, 0);
  (void)WriteSonyI2C(this, 0x3033, 0x30);
}

HRESULT CTecA6Rev4::DdrFlush() {
  // The flush list has no body step and no source of its own, so it needs no access to the driver
  // through Steps.
  NoStepHooks hooks;
  return RunSteps(*this, hooks, kFlushA6);
}

HRESULT CTecA6Rev4::SetRealtime(uint8_t mode) {
  // Stored before the write so that later layouts from WriteFrameMemory keep the mode. Switching
  // off restores the ring depth that WriteFrameMemory computed last.
  m_realtime_on = mode;
  return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_ring_depth);
}

// ---- Mode, window, frame memory ----------------------------------------------------------

HRESULT CTecA6Rev4::LoadSensorMode() {
  (void)Send(HwList(kTargetSensorA6).Append(A6Rev4ModeTable(Mode(), PlbIsHighDepth())));
  const GeometryA6 g = kModesA6[Mode()];
  // A failed mode table is passed over; the answer is WriteWindow's, which is that of its final
  // SetSpeed.
  return WriteWindow(g.width, g.height, 0, 0);
}

HRESULT CTecA6Rev4::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // The size is stored first because WriteFrameMemory and the exposure law read it back from these
  // members.
  m_window_width.store(w & 0xFFFF, std::memory_order_relaxed);
  m_window_height.store(h & 0xFFFF, std::memory_order_relaxed);
  (void)Send(A6Rev4WindowList(w & 0xFFFF, h & 0xFFFF, x & 0xFFFF, y & 0xFFFF, Mode()));
  WriteFrameMemory();
  // Forced even at an unchanged level, since the line length also depends on the mode and depth.
  return SetSpeed(m_speed, true);
}

void CTecA6Rev4::WriteFrameMemory() {
  const bool deep = PlbIsHighDepth();
  const uint32_t w = window_width(), h = window_height();
  // Kept for SetRealtime, which has no window arithmetic of its own.
  m_ring_depth = RingOf(w, h, deep).depth;
  (void)Send(RingList(w, h, deep, m_realtime_on != 0));
}

// ---- Exposure, gain, speed -------------------------------------------------------------

HRESULT CTecA6Rev4::SetExpoTimeInternal(uint32_t time) {
  // The timing fits only the current line length, mode and window height; once one of them
  // changes, the exposure has to be sent again.
  return Send(A6Rev4ExposureList(A6Rev4ExposureOf(time, line_length(), Mode(), window_height())));
}

HRESULT CTecA6Rev4::SetExpoGainInternal(uint16_t gain) {
  return Send(A6Rev4GainList(A6Rev4GainCode(gain, PlbGetCG())));
}

HRESULT CTecA6Rev4::SetSpeedInternal(uint16_t level, bool /*force*/) {
  WriteFrameMemory();
  const bool deep = PlbIsHighDepth();
  // The largest entry in the line table is 63000, so the cast to 16 bits for register 0x0700 loses
  // nothing.
  const uint32_t line = A6LineLength(level, Mode(), deep, Usb3());
  // Stored whatever the writes below answer, because SetExpoTimeInternal divides by it.
  m_line_length.store(line, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x0700, uint16_t(line));
  return Send(A6Rev4SensorLineList(A6Rev4SensorLine(Mode(), deep, line)));
}

void CTecA6Rev4::SetHighBitDepth(bool deep) {
  // Passed through a member because the step list is constant: Steps::Source reads the flag back
  // when the 0x0200 step runs.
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
  // An all-zero rectangle restores the full frame. Any other must have right >= left and bottom >=
  // top, since the differences are converted to unsigned; AlignRoi supplies the granularity the
  // window list needs.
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
  Steps hooks(*this);
  (void)RunSteps(*this, hooks, std::span<const Step>(kTriggerModeA6));
}

HRESULT CTecA6Rev4::SoftwareTrigger(uint16_t count) {
  NoStepHooks hooks;
  return TriggerFrames(*this, hooks, 0x0100, count, kTriggerBetweenA6);
}

// ---- Sensor controls -------------------------------------------------------------------

HRESULT CTecA6Rev4::SetConversionGain(int32_t gain) {
  (void)WriteSonyI2C(this, 0x3092, gain != 0 ? 1 : 0);
  // The gain code depends on the conversion gain, so the gain is processed again. The answer is
  // this call's; the result of the register write is dropped.
  return CallExpoProcGain();
}

HRESULT CTecA6Rev4::SetBlackLevel(int32_t level) {
  // The scaling depends on the depth, so a level has to be written again after a depth change to
  // get the matching code.
  return WriteSonyI2C(this, 0x3042, A6BlackLevelCode(uint16_t(level), PlbIsHighDepth()));
}

// Older boards have no tail light.
HRESULT CTecA6Rev4::SetTaillight(int32_t on) {
  if (m_version < kTailLightFromA6) return E_NOTIMPL;
  return SetLight(Port(), on);
}

// Level 0 answers the heater-off write's result.
HRESULT CTecA6Rev4::SetHeat(int32_t level) {
  // The qualifier is needed: a plain SetHeat would find this member before the free function.
  return ostrel::SetHeat(Port(), level);
}

// The colour board lets the cooler stage settle before the stop write.
HRESULT CTecA6Rev4::SetTecEnable(int32_t on) {
  // Switching on, and rows without a wait, use the shared path.
  if (on != 0 || m_row.tec_off_wait_ms == 0) return CooledModel::SetTecEnable(on);
  // Cleared before the writes, so the flag is off even if one of them fails.
  m_cooler_on = false;
  const HRESULT hr = WriteRegister(this, cooler_reg::kEnable, 0);
  // A failed disable returns before the wait and leaves the power stage register unwritten.
  if (FAILED(hr)) return hr;
  win::SleepMs(m_row.tec_off_wait_ms);
  return WriteRegister(this, cooler_reg::kPowerStage, 0);
}

}  // namespace ostrel::models::cooled_a

// ---- Factories ---------------------------------------------------------------------------

namespace ostrel::factory {

// Hands a new object to the caller, which has to take ownership. `id` must not be null, because a
// std::string is built from it.
ICam* M143F(const char* id, Implcfg* c, const ::ModelInfo* m) {
  return new ImplUsb<models::cooled_a::CTecA6Rev4>(m, c, models::cooled_a::kCTecA6MonoRev4, FindCameraRecord(m), c,
                                                   std::string(id));
}

ICam* M1433(const char* id, Implcfg* c, const ::ModelInfo* m) {
  return new ImplUsb<models::cooled_a::CTecA6Rev4>(m, c, models::cooled_a::kCTecA6ColorRev4, FindCameraRecord(m), c,
                                                   std::string(id));
}

}  // namespace ostrel::factory
