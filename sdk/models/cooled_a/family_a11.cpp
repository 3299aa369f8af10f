#include "models/cooled_a/family_a11.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_a10.h"
#include "models/common/family_a5.h"
#include "models/common/group_b_bodies.h"
#include "models/frame/cooling.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/step_list.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {

namespace {

// ---- Sensor tables ---------------------------------------------------------------------

// The registers of the three configuration tables, in the camera's order: 26 of page 0,
// then pages 2, 4, 5, 6, 7 and 8, ending with 0x08B6 and 0x08B7. The rows the camera is
// known by (`DataOf` below) carry its values; the others are placeholder trims of
// registers the driver never writes otherwise (not the shutter, gain, high-gain pair,
// conversion gain, black level, window or start-up registers), to be replaced with the
// sensor maker's settings when a camera is at hand. The simulator takes any value.
constexpr std::array<uint16_t, kA11TableRows> TableRegisters() {
  std::array<uint16_t, kA11TableRows> r{};
  size_t i = 0;
  for (const uint16_t a : {0x0001, 0x0016, 0x001C, 0x0042, 0x0058, 0x0062}) r[i++] = a;
  for (uint16_t a = 0x0063; a <= 0x0072; ++a) r[i++] = a;
  for (const uint16_t a : {0x00C5, 0x00C6, 0x00CA, 0x00E9}) r[i++] = a;
  for (uint16_t a = 0x0200; a <= 0x0209; ++a) r[i++] = a;
  for (uint16_t a = 0x0430; a <= 0x0443; ++a) r[i++] = a;
  for (uint16_t a = 0x0510; a <= 0x052D; ++a) r[i++] = a;
  for (uint16_t a = 0x0610; a <= 0x0628; ++a) r[i++] = a;
  for (uint16_t a = 0x0710; a <= 0x072D; ++a) r[i++] = a;
  for (uint16_t a = 0x0880; a <= 0x0889; ++a) r[i++] = a;
  r[i++] = 0x08B6;
  r[i++] = 0x08B7;
  return r;
}
constexpr auto kTableRegisters = TableRegisters();
static_assert(kTableRegisters[25] == 0x00E9 && kTableRegisters[kA11TableRows - 1] == 0x08B7);

// The binned readouts share 41 rows that differ from the full readout (page 5 and the
// start of page 6); 18 rows of page 7 tell the two binned readouts apart, 13 of them also
// from the full readout in the 3 x 3 table.
constexpr bool SharedBinned(uint16_t reg) {
  return (reg >= 0x0510 && reg <= 0x052D) || (reg >= 0x0610 && reg <= 0x061A);
}
constexpr bool Page7Binned(uint16_t reg) {
  return reg >= 0x0710 && reg <= 0x0721;
}

// A placeholder trim: a value of the register's own.
constexpr uint8_t Trim(uint16_t reg) {
  return uint8_t((reg * 71 + 0x35) & 0xFF);
}

// By readout mode: sensor 0x0001, 0x0016, 0x001C, 0x0042.
constexpr std::array<uint8_t, 4> kTelling[3] = {{0x29, 0x02, 0x05, 0x22}, {0x39, 0x07, 0x03, 0x88}, {0x2F, 0x07, 0x02, 0x88}};

constexpr uint8_t DataOf(uint8_t mode, uint16_t reg) {
  switch (reg) {
    case 0x0001: return kTelling[mode][0];
    case 0x0016: return kTelling[mode][1];
    case 0x001C: return kTelling[mode][2];
    case 0x0042: return kTelling[mode][3];
    case 0x00C5:
    case 0x00C6:
    case 0x08B6:
    case 0x08B7: return 0x00;
    case 0x00CA: return 0x01;
    case 0x00E9: return 0x80;
    default: break;
  }
  if (mode != 0 && SharedBinned(reg)) return uint8_t(Trim(reg) ^ 0x10);
  if (mode == 1 && Page7Binned(reg)) return uint8_t(Trim(reg) ^ 0x20);
  if (mode == 2 && Page7Binned(reg) && reg < 0x0710 + 13) return uint8_t(Trim(reg) ^ 0x40);
  return Trim(reg);
}

using A11TableData = std::array<std::array<uint8_t, kA11TableRows>, 3>;
constexpr A11TableData BuildTables() {
  A11TableData t{};
  for (uint8_t m = 0; m < 3; ++m)
    for (size_t i = 0; i < kA11TableRows; ++i) t[m][i] = DataOf(m, kTableRegisters[i]);
  return t;
}
constexpr A11TableData kTables = BuildTables();

// A sensor row as a host pair.
constexpr ListTriple SensorA11(uint16_t reg, uint8_t data) {
  return step::Pair(uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data));
}

// ---- Line lengths ---------------------------------------------------------------------

// Base line lengths by level bucket (0, 1, 2 and above), link (USB 3, USB 2) and readout:
// 8-bit and deep. The 3 x 3 deep value on the fast USB 3 row is 800, not twice 450.
constexpr uint32_t kBase[3][2][3][2] = {
    {{{2200, 4400}, {1500, 3000}, {800, 1600}}, {{14160, 28320}, {7080, 14160}, {4440, 8880}}},
    {{{1650, 3300}, {1200, 2400}, {600, 1200}}, {{9480, 18960}, {4740, 9480}, {2972, 5944}}},
    {{{950, 1900}, {900, 1800}, {450, 800}}, {{7080, 14160}, {3540, 7080}, {2220, 4440}}}};

// ---- Start-up, trigger, flush -----------------------------------------------------------

constexpr uint16_t kLowNoiseA11 = 0xDF00;

// The start-up: low noise (ignored), the start rows and the depth flag (each failure
// ends it), the readout, the continuous run in video mode (ignored), the stream enable,
// whose result is the start's.
constexpr ListTriple kStartPairsA11[] = {
    SensorA11(0x00E9, 0x80), SensorA11(0x00D9, 0x60), SensorA11(0x04E6, 0x00), SensorA11(0x00C5, 0x00),
    SensorA11(0x00C6, 0x00), SensorA11(0x0000, 0x04), SensorA11(0x00CA, 0x01), SensorA11(0x0002, 0x00),
    SensorA11(0x0003, 0x01), SensorA11(0x0043, 0x02), SensorA11(0x00CE, 0x00)};
constexpr Step kInit[] = {{.kind = StepKind::kWrite, .reg = kLowNoiseA11, .src = three_readout_step::kSrcLowNoise,
                           .fail = OnFail::kIgnore},
                          step::Table(kStartPairsA11, OnFail::kReturn),
                          {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
                          step::Body(three_readout_step::kBodyModeSetup, OnFail::kIgnore),
                          step::Wait(10),
                          step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                          step::Write(0x0A00, 0xFFFF, OnFail::kIgnore),
                          step::Write(0xEE00, 1)};

constexpr Step kFlushStep = {.kind = StepKind::kDdrFlush, .fail = OnFail::kReturn};

// The sensor's run state, written first by every trigger.
constexpr ListTriple kTriggerHead[] = {SensorA11(0x0000, 0x04), SensorA11(0x00C5, 0x00), SensorA11(0x00C6, 0x00), SensorA11(0x00CA, 0x01)};
// Above 1 s: the frame counted once, the sensor held; flushed; held by the camera and
// released; then the sensor's external exposure, 100 ms, the hold armed.
constexpr ListTriple kLongArm[] = {step::Pair(0xB600, 0), SensorA11(0x0002, 0x00),  step::Pair(0x0A00, 0),
                                   step::Pair(0x0A00, 1), step::Sleep(10),  step::Pair(0x0A00, 0),
                                   SensorA11(0x0002, 0x01)};
constexpr ListTriple kLongRelease[] = {step::Pair(0xB600, 1), step::Pair(0x0A00, 1)};
constexpr ListTriple kLongExit[] = {step::Sleep(5),   SensorA11(0x00CA, 0x00), step::Sleep(1),   SensorA11(0x00C5, 0x03),
                                    SensorA11(0x00C6, 0x01),  SensorA11(0x0000, 0x06), step::Sleep(100), step::Pair(0xB600, 1)};
constexpr Step kLong[] = {step::Table(kTriggerHead, OnFail::kReturn),
                          step::Table(kLongArm, OnFail::kReturn),
                          kFlushStep,
                          step::Wait(10),
                          step::BulkPairs(kLongRelease, OnFail::kIgnore),
                          step::Table(kLongExit, OnFail::kReturn),
                          step::Result0()};
// Up to 1 s: one frame counted, flushed, counted again.
constexpr ListTriple kSingleRows[] = {step::Pair(0xB600, 0), SensorA11(0x0002, 0x00), step::Pair(0x0A00, 0),
                                      step::Pair(0x0A00, 1), step::Sleep(10), SensorA11(0x0002, 0x00),
                                      step::Pair(0x0A00, 0), step::Sleep(1)};
constexpr Step kSingle[] = {step::Table(kTriggerHead, OnFail::kReturn), step::Table(kSingleRows, OnFail::kReturn),
                            kFlushStep, step::Wait(10), step::Write(0x0A00, 1, OnFail::kKeep)};
// Any other count: the hold cleared in the directly issued form, the count cleared,
// flushed, then the count.
constexpr ListTriple kCountRows[] = {SensorA11(0x0002, 0x00), step::Pair(0x0A00, 0), step::Sleep(1)};

// 68 bytes; frame counter at 48 and the 180 MHz tick count at 56.
constexpr VersionedTrailer kTrailer[] = {
    {0, {.length = 68, .from = FieldFrom::kBytesEnd, .counter_at = 20, .stamp_at = 12, .divisor = 180.0}}};

}  // namespace

// ---- Arithmetic ------------------------------------------------------------------------------

uint32_t A11LineLength(bool usb3, uint8_t mode, bool deep, uint16_t level) {
  const uint32_t c = kBase[std::min<uint16_t>(level, 2)][usb3 ? 0 : 1][std::min<uint8_t>(mode, 2)][deep ? 1 : 0];
  return std::min<uint32_t>(c * 10 / (uint32_t(level) + 1), 0xFFFE);
}

A11Exposure A11ExposureOf(uint32_t time_us, uint32_t line, uint32_t height, uint8_t mode, bool low_noise) {
  A11Exposure e;
  const uint32_t f = low_noise ? 36 : 72;
  double n = 0;
  if (line != 0) n = std::floor(double(time_us) * f / line + 0.5);
  e.lines = std::max<uint32_t>(n > double(0xFFFFFFFFu) ? 0 : uint32_t(n), 1);
  const uint32_t v0 = height + 56;
  // The 2 x 2 readout keeps three lines after the shutter, the others two.
  const uint32_t tail = mode == 1 ? 3 : 2;
  if (e.lines < v0 - tail) {
    e.shutter = (v0 - e.lines) / 2;
    e.frame = v0;
  } else {
    e.shutter = tail;
    e.frame = uint32_t(std::min<uint64_t>(uint64_t(e.lines) + tail, 0xFFFFFFFFull - tail));
  }
  const uint64_t bits = uint64_t(line) * e.frame - uint64_t(f) * 300000;
  e.long_count = int64_t(bits);
  SensorByte(e.list, 0x0005, e.shutter & 0xFF);
  SensorByte(e.list, 0x0006, (e.shutter >> 8) & 0x7F);
  e.list.Fpga(0x4000, e.frame >> 16).Fpga(0x5000, e.frame & 0xFFFF);
  e.list.Fpga(0x4400, uint32_t(bits >> 32) & 0xFFFF)
      .Fpga(0x4500, uint32_t(bits >> 16) & 0xFFFF)
      .Fpga(0x4600, uint32_t(bits) & 0xFFFF);
  return e;
}

HwList A11GainList(uint16_t gain_percent, bool high_conversion_gain) {
  const uint16_t v = GainCodeOf(kInverse12BitGain, gain_percent);
  const bool high = v >= 3580;
  HwList l;
  SensorByte(l, 0x003D, v & 0xFF);
  SensorByte(l, 0x003E, (v >> 8) & 0x0F);
  SensorByte(l, 0x003F, v & 0xFF);
  SensorByte(l, 0x0040, (v >> 8) & 0x0F);
  SensorByte(l, 0x041F, high ? (high_conversion_gain ? 0x1D : 0x0E) : 0x00);
  return SensorByte(l, 0x05E2, high ? 0x01 : 0x00);
}

HwList A11ConversionGainList(int32_t conversion_gain) {
  const uint8_t c = (conversion_gain & 0xFF) != 0 ? 1 : 0;
  HwList l;
  SensorByte(l, 0x05E1, c);
  SensorByte(l, 0x05A6, 0x29 + c);
  return SensorByte(l, 0x05A8, c != 0 ? 0x29 : 0x27);
}

HwList A11BlackLevelList(uint16_t level, bool deep) {
  const uint16_t v = deep ? level : uint16_t(level * 64 + 32);
  HwList l;
  SensorByte(l, 0x005C, v & 0xFF);
  return SensorByte(l, 0x005D, (v >> 8) & 0x3F);
}

HwList A11WindowList(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  struct Form {
    uint16_t y_mul, y_add, x_add, code;
  };
  constexpr Form kForms[3] = {{1, 59, 8, 0x33}, {2, 61, 12, 0x2F}, {3, 63, 10, 0x21}};
  const Form& f = kForms[mode <= 2 ? mode : 0];
  const uint16_t v = uint16_t(f.y_mul * y + f.y_add);
  const uint32_t rows = (h + 40) / 2;
  HwList l;
  SensorByte(l, 0x0022, v & 0xFF);
  SensorByte(l, 0x0023, (v >> 8) & 0x3F);
  SensorByte(l, 0x0024, rows & 0xFF);
  SensorByte(l, 0x0025, (rows >> 8) & 0x3F);
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, (x + f.x_add) / 4).Fpga(0xA800, f.code);
}

HwList A11TableList(uint8_t mode) {
  const uint8_t m = mode <= 2 ? mode : 0;
  HwList l;
  for (size_t i = 0; i < kA11TableRows; ++i) SensorByte(l, kTableRegisters[i], kTables[m][i]);
  return l;
}

HwList A11StartList() {
  HwList l;
  for (const ListTriple& t : kStartPairsA11) l.Fpga(t.reg, t.value);
  return l;
}

// ---- Trigger --------------------------------------------------------------------------------

HRESULT A11Trigger(CTecThreeReadout& d, uint16_t count) {
  switch (SingleFramePathOf(count, d.PlbGetExpoTime(), kA11MediumSingleUs, kA11LongSingleUs)) {
    case SingleFramePath::kLong: return d.RunWithHooks(kLong);
    case SingleFramePath::kSingle: return d.RunWithHooks(kSingle);
    case SingleFramePath::kCount: break;
  }
  const Step steps[] = {step::Table(kTriggerHead, OnFail::kReturn), step::Guarded(0xB600, 0, OnFail::kReturn),
                        step::Table(kCountRows, OnFail::kReturn),    kFlushStep,
                        step::Wait(10),                              step::Write(0x0A00, count, OnFail::kReturn),
                        step::Result0()};
  return d.RunWithHooks(steps);
}

// ---- Rows -----------------------------------------------------------------------------------

namespace {

constexpr ThreeReadoutSensor kSensorA11{
    .start_line_length = kA11StartLineLength,
    .exposure = [](const A5Map&, uint32_t time_us, uint32_t line, uint32_t height, uint8_t mode, bool low_noise) {
      return A11ExposureOf(time_us, line, height, mode, low_noise).list;
    },
    .gain = A11GainList,
    .black_level = A11BlackLevelList,
    .line_length = [](A5Board, uint8_t mode, bool usb3, bool deep, bool, uint16_t level, uint32_t) {
      return A11LineLength(usb3, mode, deep, level);
    },
    .align = A10AlignRoi,
    .window = [](const A5Map&, A5Board, uint8_t mode, bool, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
      return A11WindowList(mode, w, h, x, y);
    },
    .table = [](A5Board, uint8_t mode, bool, bool) { return A11TableList(mode); },
    // Three single writes; the last one answers.
    .conversion_gain = [](CTecThreeReadout& d, int32_t mode) {
      const HwList list = A11ConversionGainList(mode);
      const std::vector<HwTriple>& rows = list.triples();
      (void)WriteRegister(&d, rows[0].reg, uint16_t(rows[0].value));
      (void)WriteRegister(&d, rows[1].reg, uint16_t(rows[1].value));
      return WriteRegister(&d, rows[2].reg, uint16_t(rows[2].value));
    },
    .trigger = A11Trigger,
    // The tables and window row by row, stopping quietly at a refused row; the window
    // leaves the transfer to the speed.
    .tables_as = FirstBoardList::kHostPairs,
    .window_as = FirstBoardList::kHostPairs,
    .window_transfer = false,
    .low_noise = LowNoiseSwitch::kRestart,
    .shallow_sample_path = 2,  // the deep path's at both depths
    .low_noise_reg = kLowNoiseA11};

constexpr ThreeReadoutBoard kBoardA11{.board = A5Board::kFirst,
                                      .speed_clock = {.reg = 0x1D00, .deep = 2000, .shallow = 400},
                                      .flush = &kFrameMemoryFlush,
                                      .controls = {.first = &kThreeReadoutCoolerFirst},
                                      .depth_mode_setup = false};

}  // namespace

const ThreeReadoutRow kCTecA11Color = {
    .frame = CooledFrameRow("CTecA11Color", 0x12E4, 0x12E5, cooled_b::kCoolBChipId, &cooled_b::kOpenUsbCoolB, kTrailer,
                            false),
    .sensor = &kSensorA11,
    .board = &kBoardA11,
    .init = kInit,
    .mode_write = A5ModeWrite::kWithTable};

}  // namespace ostrel::models::cooled_a
