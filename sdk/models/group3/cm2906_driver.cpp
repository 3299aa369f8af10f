/*
 * Turns exposure times, gains and windows into register bursts for the CM2906 and sends them over
 * USB in the order the camera needs. The free functions in the arithmetic part touch no device, so
 * their results can be checked by value; the driver methods feed them the current line class,
 * blanking and window, then send what they return. Start-up runs from the calibration bytes
 * through link training to the window, speed and exposure. Line length depends on format and
 * blanking, and the rest of the frame on window height, so a format or window change reapplies
 * speed first and exposure after it. Trigger changes stop the sensor and empty the frame memory
 * before the trigger gate 0xEC00 opens.
 */
#include "models/group3/cm2906_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "catalogue/model_pixel_format.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "models/group3/bridged_driver.h"
#include "models/common/cooler_forms.h"
#include "models/common/frame_memory.h"
#include "models/common/register_pairs.h"
#include "models/common/tec_forms.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

namespace {

constexpr uint8_t kSoftwareSource2906 = 5;
// Ticks per microsecond: an exposure of 1000 us is 50,000 ticks.
constexpr double kIoClock = 50.0;
// Added to the window height to get the frame length in lines: 2048 + 12 = 2060.
constexpr uint32_t kMarginLines = 12;

constexpr HwTriple F2906(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }

// The ADC set-up of each line class: the deserialiser trim words 0x100E down to 0x1000,
// then the two class-select bits.
constexpr uint16_t kAdcRegisters[] = {0x100E, 0x100D, 0x100C, 0x100B, 0x100A, 0x1009, 0x1008, 0x1007, 0x1006,
                                      0x1005, 0x1004, 0x1003, 0x1002, 0x1001, 0x1000, 0x1F10, 0x1F11};
// Rows follow the order of Cm2906Class, because Cm2906AdcTable indexes by the enum's value;
// columns follow kAdcRegisters. Reordering either one without the other sends trim words to the
// wrong registers.
constexpr uint16_t kAdcValues[3][17] = {
    {0xB72B, 0xF489, 0x8A55, 0xA930, 0x0914, 0xD99F, 0x46F5, 0x7CB1, 0x62C5, 0x1C60, 0x0077, 0x77D3, 0xB9E6,
     0x3B3A, 0x7D03, 0, 1},
    {0xB70F, 0xF07F, 0x8A55, 0xA810, 0x0915, 0x099F, 0x67F5, 0x89F1, 0x6215, 0x6BA0, 0x0077, 0x77DB, 0xC9E6,
     0x3B3A, 0x7103, 1, 0},
    {0xB70F, 0xE67F, 0x8017, 0xB010, 0x0004, 0xC19E, 0x67E5, 0x89F1, 0x6215, 0x83C0, 0x0071, 0x77DA, 0x29E6,
     0x3B3A, 0x7503, 0, 0}};

constexpr std::array<HwTriple, 17> AdcTable(size_t c) {
  std::array<HwTriple, 17> t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = F2906(kAdcRegisters[i], kAdcValues[c][i]);
  return t;
}
// Built at compile time with static storage, so the span that Cm2906AdcTable returns stays valid
// for the life of the program.
constexpr std::array<std::array<HwTriple, 17>, 3> kAdcTables = {AdcTable(0), AdcTable(1), AdcTable(2)};
static_assert(std::size(kAdcRegisters) == 17 && kAdcTables[0].size() == 17);

// The low-noise set of class C by state: low noise on (global reset off), off with global
// reset off, off with global reset on. Row 0x0C00 takes the conversion gain where it is
// not the low-noise value 3.
constexpr uint16_t kLowNoiseRegisters[] = {0x0C00, 0x0F00, 0x100D, 0x100B, 0x1008, 0x1002, 0x1000};
// The last two rows differ in 0x100B, 0x1002 and 0x1000 only. The zeros in their first column are
// placeholders that Cm2906LowNoiseSet replaces with the conversion gain.
constexpr uint16_t kLowNoiseValues[3][7] = {{3, 1, 0xE47F, 0xB130, 0x47E5, 0x89E6, 0x7103},
                                            {0, 0, 0xE67F, 0xB010, 0x67E5, 0x29E6, 0x7503},
                                            {0, 0, 0xE67F, 0xB130, 0x67E5, 0xD9E6, 0x7103}};
static_assert(std::size(kLowNoiseRegisters) == 7);

// A burst count of 1 and one software pulse: the short frame that opens a trigger mode.
constexpr HwTriple kPriming[] = {F2906(0xEC03, 1), F2906(0xEC0A, 0), F2906(0xEC0A, 1), F2906(0xEC0A, 0)};
// The leading 0 makes the following 1 a rising edge even if the register was left at 1.
constexpr HwTriple kPulse2906[] = {F2906(0xEC0A, 0), F2906(0xEC0A, 1), F2906(0xEC0A, 0)};
static_assert(std::size(kPriming) == 4 && std::size(kPulse2906) == 3);

// The calibration bytes in the camera's EEPROM: a three-byte mark, then 16 bytes.
constexpr uint32_t kCalibrationMarkAt = 0x48;
// InitSensor compares these bytes before it uses the calibration; without a match the 16 bytes
// after them are not loaded.
constexpr uint8_t kCalibrationMark[] = {0x4B, 0x4B, 0x4A};
constexpr uint32_t kCalibrationAt = 0x4B;

constexpr uint8_t kTrainingAttempts = 10;

constexpr OpenTailStep kOpenTail2906[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kOpen2906{.chip_reg = 0xFF00, .tail = kOpenTail2906};
constexpr VersionedTrailer kFooter2906[] = {{0, {.length = 68}}};
constexpr UsbConstants kUsb2906 = UsbConstantsOf(SensorBase::kSonyCmos);

// Reload, mixed trigger, unsharp mask, denoise, global reset, HDR K/B, sequencer, UART.
constexpr uint32_t kCaps2906 = 0x3000442B;

}  // namespace

const Cm2906Row kCM2906 = {.frame = {.label = "CM2906",
                                     .subsystem = 29,
                                     .pids = {0x1527, 0x1528},
                                     .base = SensorBase::kSonyCmos,
                                     .io = IoMixin::kIoUsb,
                                     .io_clock = kIoClock,
                                     .usb = kUsb2906,
                                     .chip_id = 0x1200,
                                     .open = &kOpen2906,
                                     .trailer = kFooter2906,
                                     .caps = kCaps2906,
                                     .ring_bytes = 512000000}};

// ---- Arithmetic ----------------------------------------------------------------------

Cm2906Class Cm2906ClassOf(uint8_t format) {
  if (format == RAW8 || format == RAW11) return Cm2906Class::kA;
  return format == HDR11HL ? Cm2906Class::kB : Cm2906Class::kC;
}

bool Cm2906Hdr(uint8_t format) {
  return format >= HDR8HL && format <= HDR14HL;
}

Cm2906Line Cm2906LineOf(Cm2906Class c, uint32_t blanking) {
  switch (c) {
    case Cm2906Class::kA: return {.exposure = (360 + blanking) / 2, .frame = 360 + blanking, .offset_us = 5.32};
    case Cm2906Class::kB: return {.exposure = 330 + blanking, .frame = 330 + blanking, .offset_us = 4.62};
    case Cm2906Class::kC: break;
  }
  return {.exposure = 560 + blanking, .frame = 560 + blanking, .offset_us = 8.04};
}

// Takes the fixed offset off the time, converts to ticks and rounds to the nearest exposure line.
// Class A, blanking 180, 1000 us: 50 x 994.68 / 270 = 184.2, plus 0.5, cut to 184.
uint32_t Cm2906ExposureLines(Cm2906Class c, uint32_t blanking, uint32_t time_us) {
  const Cm2906Line line = Cm2906LineOf(c, blanking);
  const double x = kIoClock * (double(time_us) - line.offset_us) / double(line.exposure) + 0.5;
  // A time of 0 us makes x negative. Converting a double outside the range of uint32_t is
  // undefined, so such values give 0 lines before the cast.
  if (!(x >= 0.0) || x >= 4294967296.0) return 0;
  return uint32_t(x);
}

// The reverse of Cm2906ExposureLines: the time the sensor really makes for a requested one, offset
// included. Class C at blanking 4, 1000 us: 88 lines x 564 ticks / 50 + 8.04 = 1000.68, reported
// as 1000.
uint32_t Cm2906ActualExposure(Cm2906Class c, uint32_t blanking, uint32_t time_us) {
  const Cm2906Line line = Cm2906LineOf(c, blanking);
  // A request of 1 us stands for the shortest exposure and reports one exposure line without the
  // offset: 270 / 50 = 5.4, so 5 us.
  if (time_us == 1) return uint32_t(double(line.exposure) / kIoClock);
  const uint32_t n = Cm2906ExposureLines(c, blanking, time_us);
  uint64_t ticks = 0;
  if (c == Cm2906Class::kA) {
    // Class A works with an odd count of half lines: 184 becomes 185, and 185 x 540 / 2 = 49,950
    // ticks, which is 999 us plus 5.32, so 1004 us.
    const uint64_t odd = n % 2 != 0 ? n : uint64_t(n) + 1;
    ticks = uint32_t(odd * line.frame) >> 1;
  } else {
    ticks = uint64_t(n) * line.frame;
  }
  const double us = double(ticks) / kIoClock + line.offset_us;
  return us >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(us);
}

namespace {

// The rest of the frame after `lines` of exposure, in I/O ticks (one line at least).
uint32_t FrameRest(uint32_t lines, uint32_t window_height, uint32_t frame_line) {
  const uint64_t frame = uint64_t(window_height) + kMarginLines;
  // An exposure as long as the frame or longer still leaves one line, which also keeps the
  // unsigned subtraction from wrapping.
  const uint64_t n = lines < frame ? frame - lines : 1;
  return uint32_t(std::min<uint64_t>(n * frame_line, 0xFFFFFFFFu));
}

// 64 bits are needed: 4,000 s is 200,000,000,000 ticks, past what 32 bits hold.
uint64_t ExposureTicks(uint32_t time_us) {
  return uint64_t(double(time_us) * kIoClock);
}

}  // namespace

// Builds the burst for one exposure: line count, exposure ticks in three 16-bit words from the top
// down, then the rest of the frame, which goes to two register pairs with the same value.
HwList Cm2906ExposureList(Cm2906Class c, uint32_t blanking, uint32_t window_height, uint32_t time_us) {
  const uint64_t t = ExposureTicks(time_us);
  uint32_t m = Cm2906ExposureLines(c, blanking, time_us) + 1;
  if (m == 0) m = 0xFFFFFFFFu;  // the line count saturates rather than wrapping to 0
  // Class A needs an even count: 184 + 1 = 185 becomes 186. The saturated count is odd too, but
  // adding to it would wrap to 0, so it stays.
  if (c == Cm2906Class::kA && m % 2 != 0 && m != 0xFFFFFFFFu) ++m;
  // Uses the count after rounding, so exposure and rest add up to the frame. For a height of 2048:
  // (2060 - 186) x 540 = 1,011,960 ticks, sent as 15 and 28,920.
  const uint32_t r = FrameRest(m, window_height, Cm2906LineOf(c, blanking).frame);
  HwList l;
  return l.Fpga(0x1F05, m >> 16)
      .Fpga(0x1F06, m & 0xFFFF)
      .Fpga(0xEC05, uint32_t(t >> 32) & 0xFFFF)
      .Fpga(0xEC06, uint32_t(t >> 16) & 0xFFFF)
      .Fpga(0xEC10, uint32_t(t) & 0xFFFF)
      .Fpga(0xEC24, 0)
      .Fpga(0xEC0C, r >> 16)
      .Fpga(0xEC25, r & 0xFFFF)
      .Fpga(0xEC30, r >> 16)
      .Fpga(0xEC31, r & 0xFFFF);
}

// Unlike Cm2906ExposureList, the line count gets no extra line and no even rounding, only a
// minimum of one. 1000 us in class A at blanking 180 stays 184 lines, and the rest is (2060 - 184)
// x 540 ticks. The entry number goes first because it selects where the values after it land.
HwList Cm2906SequencerExposureList(Cm2906Class c, uint32_t blanking, uint32_t window_height, uint32_t entry,
                                   uint32_t time_us) {
  const uint64_t t = ExposureTicks(time_us);
  const uint32_t n = std::max<uint32_t>(Cm2906ExposureLines(c, blanking, time_us), 1);
  const uint32_t r = FrameRest(n, window_height, Cm2906LineOf(c, blanking).frame);
  HwList l;
  return l.Fpga(0xEC52, entry)
      .Fpga(0xEC47, r >> 16)
      .Fpga(0xEC48, r & 0xFFFF)
      .Fpga(0xEC40, n >> 16)
      .Fpga(0xEC41, n & 0xFFFF)
      .Fpga(0xEC44, uint32_t(t >> 16) & 0xFFFF)
      .Fpga(0xEC46, uint32_t(t) & 0xFFFF);
}

Cm2906GainCodes Cm2906SequencerGain(uint32_t percent) {
  const SteppedPair p = GainCodeOf(kHalfUnitySteps, percent);
  return {.a = p.first, .b = p.second};
}

// Picks the line blanking in ticks from port, resolution, format and speed. A larger blanking
// lengthens each line and so slows the readout; exposure lines must be worked out again whenever
// it changes.
uint16_t Cm2906Blanking(bool usb3, uint8_t resolution, uint8_t format, uint16_t speed) {
  // Columns: RAW8, RAW11, HDR11HL, every other format.
  const size_t col = format == RAW8 ? 0 : format == RAW11 ? 1 : format == HDR11HL ? 2 : 3;
  if (!usb3) {
    constexpr uint16_t kBase[2][4] = {{5710, 11780, 5740, 5510}, {1158, 2676, 1188, 958}};
    const uint32_t base = kBase[resolution != 0 ? 1 : 0][col];
    // On USB 2 slower levels multiply the base, and every level from 3 up uses it as it is. The
    // largest product, 11,780 x 4 = 47,120, still fits the 16-bit return value.
    const uint32_t times = speed == 0 ? 4 : speed == 1 ? 3 : speed == 2 ? 2 : 1;
    return uint16_t(base * times);
  }
  constexpr uint16_t kUsb3[5][4] = {{4496, 4496, 2098, 1868},
                                    {1258, 2877, 1288, 1058},
                                    {456, 1258, 200, 250},
                                    {180, 720, 200, 4},
                                    {120, 120, 4, 4}};
  // On USB 3 the resolution matters only from speed 3 up; levels 0 to 2 share one row across
  // resolutions.
  const size_t row = speed < 3 ? speed : resolution == 0 ? 3 : 4;
  return kUsb3[row][col];
}

// Divides the frame memory into frames and works out the transfer blocks. Deep 2048 x 2048 takes
// 4,194,304 + 4096 = 4,198,400 words; 256,000,000 / 4,198,400 gives 60, less one is 59 frames.
Cm2906Ring Cm2906DdrFrames(uint32_t width, uint32_t height, bool deep, bool realtime) {
  // The masks keep the product within 32 bits: 65,535 squared plus the 4096 words added next is
  // still below 2 to the 32nd. Those 4096 words also keep the divisor from being 0 for an empty
  // window.
  const uint32_t pixels = (width & 0xFFFF) * (height & 0xFFFF);
  const uint32_t words = (deep ? pixels : pixels / 2) + 4096;
  Cm2906Ring r;
  const uint32_t frames = 256000000u / words;
  // One frame is held back from the count. The test for 0 stops the subtraction from wrapping when
  // not even one frame fits.
  r.count = uint16_t(frames > 0 ? std::min<uint32_t>(frames - 1, 0xFFFF) : 0);
  const uint32_t ring = uint32_t(r.count) * words;
  // Real time writes 0 here but leaves r.count as computed, so SetRealtime can put the count back
  // later without sizing the memory again.
  r.frames.Fpga(0xB600, realtime ? 0 : r.count)
      .Fpga(0xB800, words & 0xFFF8)
      .Fpga(0xBA00, words >> 16)
      .Fpga(0xBC00, ring & 0xFFFF)
      .Fpga(0xBE00, ring >> 16);
  // Whole blocks go to 0x5C00 and 0x5E00, the remainder to 0x5A00 in units of 4 pixels deep or 8
  // otherwise. Deep 2048 x 2048: 4,194,336 / 256 is 16,384 blocks with 32 pixels left, written as
  // 8.
  const uint64_t x = uint64_t(pixels) + (deep ? 32 : 64);
  const uint32_t block = deep ? 256 : 512;
  const uint64_t q = x / block;
  r.blocks.Fpga(0x5A00, uint32_t((x % block) / (deep ? 4 : 8)))
      .Fpga(0x5C00, uint32_t(q & 0xFFFF))
      .Fpga(0x5E00, uint32_t(q >> 16) & 0xFFFF);
  return r;
}

HwList Cm2906WindowList(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Resolution 1 reads two sensor lines for each output line, so height and top are doubled for
  // the line registers while width and left are not. A height of 512 at top 100 gives 1024 lines,
  // 200 in 0x1F08 and 1036 in 0x1F09; 0x0B00 takes the undoubled top plus one, 101.
  const uint32_t scale = resolution == 1 ? 2 : 1;
  const uint32_t lines = h * scale;
  HwList l;
  return l.Fpga(0x0B00, y + 1)
      .Fpga(0x0900, lines)
      .Fpga(0x0A00, x)
      .Fpga(0x0800, w)
      .Fpga(0x1F08, y * scale)
      .Fpga(0x1F09, lines + kMarginLines);
}

// Packs two gains, each in steps of 50 % above 100 % and limited to code 31, into the class's trim
// words. The first fills one field of 0x100B; the second is split over 0x1009 and 0x100A.
HwList Cm2906HdrGainList(uint8_t format, uint16_t first, uint16_t second) {
  // Below 100 % the step would wrap to the largest code: it counts as 100 %.
  const auto step = [](uint16_t gain) { return uint16_t((std::max<uint16_t>(gain, 100) - 100) / 50); };
  const uint16_t q1 = step(first);
  const uint16_t q2 = step(second);
  // Step 0 shares code 1 with step 1, so 100 % and 150 % write the same value. 600 % is step 10,
  // 160 in the register.
  const uint16_t c1 = q1 == 0 ? 16 : q1 <= 31 ? uint16_t(q1 * 16) : 496;
  uint16_t e = 0xC000;
  uint16_t f = 7;
  if (q2 == 0) {
    e = 0x4000, f = 0;
  } else if (q2 <= 31) {
    // The product is cut to 16 bits, which leaves the code's two low bits at the top of 0x1009;
    // its three upper bits go to 0x100A. 200 % is step 2: e = 0x8000, f = 0.
    e = uint16_t(q2 * 0x4000u), f = uint16_t(q2 >> 2);
  }
  const bool eleven = format == HDR11HL;
  HwList l;
  return l.Fpga(0x100B, (eleven ? 0xA800u : 0xB000u) + c1)
      .Fpga(0x100A, (eleven ? 0x0910u : 0u) + (f & 7))
      .Fpga(0x1009, ((eleven ? 0x099Fu : 0x019Eu) + e) & 0xFFFF)
      .Fpga(0x1007, 0x89F1);
}

// K is scaled by 1.28 and, for HDR11HL, B by 3.33, both cut to whole numbers: K 100 and B 10 give
// 128 and 33. The limit is applied before the cast so that large inputs stay at 65,535.
HwList Cm2906HdrKbList(uint8_t format, uint16_t k, uint16_t b) {
  const double scaled_b = format == HDR11HL ? std::trunc(double(b) * 3.33) : double(b);
  HwList l;
  return l.Fpga(0x1F0C, uint32_t(std::min(std::trunc(double(k) * 1.28), 65535.0)))
      .Fpga(0x1F0D, uint32_t(std::min(scaled_b, 65535.0)));
}

std::span<const HwTriple> Cm2906AdcTable(Cm2906Class c) {
  return kAdcTables[size_t(c)];
}

HwList Cm2906LowNoiseSet(bool low_noise, bool global_reset, uint8_t conversion_gain) {
  // Global reset takes precedence: with both on, the third row is used, not the low-noise row.
  const size_t state = low_noise && !global_reset ? 0 : global_reset ? 2 : 1;
  HwList l;
  for (size_t i = 0; i < std::size(kLowNoiseRegisters); ++i) {
    l.Fpga(kLowNoiseRegisters[i], i == 0 && state != 0 ? conversion_gain : kLowNoiseValues[state][i]);
  }
  return l;
}

// ---- Driver --------------------------------------------------------------------------

Cm2906Driver::Cm2906Driver(const Cm2906Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : group2::SonyUsbDriver<Cm2906Driver>(row.frame, model, config, path, kSoftwareSource2906),
      PlUsb<Cm2906Driver>(model, config) {
  PlBase::m_sensor = this;
}

Cm2906Driver::~Cm2906Driver() = default;

// Without a resolution table the full 2048 is assumed, and an index outside the table falls back
// to entry 0 rather than reading past the end. ResolutionHeight follows the same rule.
uint32_t Cm2906Driver::ResolutionWidth() const {
  const ModelRecord* record = Cam::m_model;
  if (record == nullptr || record->restab == nullptr) return 2048;
  return record->restab[m_resolution < record->info.preview ? m_resolution : 0].width;
}

uint32_t Cm2906Driver::ResolutionHeight() const {
  const ModelRecord* record = Cam::m_model;
  if (record == nullptr || record->restab == nullptr) return 2048;
  return record->restab[m_resolution < record->info.preview ? m_resolution : 0].height;
}

uint8_t Cm2906Driver::ConversionGainValue() {
  return PlbIsLowNoise() && m_global_reset == 0 ? 3 : PlbGetCG();
}

// ---- Start -----------------------------------------------------------------------------

HRESULT Cm2906Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

// Calibration is optional: a missing mark or a short read skips it and start-up goes on. The depth
// write and the link training are not, and a failure in either ends the start.
HRESULT Cm2906Driver::InitSensor() {
  std::array<uint8_t, 3> mark{};
  if (ReadEEPROM(kCalibrationMarkAt, mark.data(), uint32_t(mark.size())) == int64_t(mark.size()) &&
      std::equal(mark.begin(), mark.end(), std::begin(kCalibrationMark))) {
    std::array<uint8_t, 16> bytes{};
    if (ReadEEPROM(kCalibrationAt, bytes.data(), uint32_t(bytes.size())) == int64_t(bytes.size())) {
      // The 16 bytes go to 0x1F30 through 0x1F3F, one register each.
      for (size_t i = 0; i < bytes.size(); ++i) (void)WriteRegister(this, uint16_t(0x1F30 + i), bytes[i]);
    }
  }
  HRESULT hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  if (FAILED(hr)) return hr;
  hr = TrainAdcLink();
  if (FAILED(hr)) return hr;
  ApplyResolutionWindow();
  (void)WriteRegister(this, 0x8000, 8);
  (void)SetAdcBits(Cm2906Eleven(line_class()));
  (void)WriteRegister(this, 0x0C00, Cm2906Hdr(m_pixel_format) ? 2 : PlbGetCG());
  (void)SetHdrKb(m_hdr_gain, m_hdr_offset);
  // Of the steps after the first training, this write alone decides the result; failures in the
  // window, gain and HDR steps do not stop the start.
  return WriteRegister(this, 0xEE00, 1);
}

// Sends the class's ADC table, then tries up to ten times to bring the link to state 3. With every
// attempt reaching state 1 and no further, the waits add up to 10 x 12 + 9 x 2 = 138 ms before it
// gives up.
HRESULT Cm2906Driver::TrainAdcLink() {
  const Cm2906Class c = line_class();
  HRESULT hr = Send(HwList().Append(Cm2906AdcTable(c)));
  if (FAILED(hr)) return hr;
  uint16_t state = 0;
  for (uint8_t attempt = 0; attempt < kTrainingAttempts; ++attempt) {
    (void)WriteRegister(this, 0x1F02, 1);
    win::SleepMs(10);
    if (SUCCEEDED(ReadRegister(this, 0x1F01, &state)) && (state == 1 || state == 3)) {
      (void)WriteRegister(this, 0x1001, 0x3B32);
      win::SleepMs(2);
      // State 3 is accepted at once. State 1 must be read again after the write to 0x1001 and
      // become 3; a failed read counts as not aligned.
      if (state == 1 && (FAILED(ReadRegister(this, 0x1F01, &state)) || state != 3)) {
        // Locked but not aligned yet: the next attempt restarts the training.
      } else {
        (void)WriteRegister(this, 0x1F03, 1);
        // Set on success only, so SetPixelFormat compares the new format with the class the link
        // was really trained for.
        m_applied_class = c;
        return S_OK;
      }
    }
    // After the last attempt a restart would be pointless, as nothing reads the state again.
    if (attempt + 1 >= kTrainingAttempts) break;
    (void)WriteRegister(this, 0x1F0A, 1);
    win::SleepMs(2);
    (void)WriteRegister(this, 0x1F02, 1);
  }
  OSTREL_TRACE_ERROR("%s: train state timeout, %hu", "InitAdcTrainingState", state);
  // The Win32 error ERROR_GEN_FAILURE as an HRESULT.
  return HRESULT(0x8007001Fu);
}

// Retrains the link for the current line class. The eleven branch sets gain and clears 0x0F00 and
// 0xEC69 before training; the other writes global reset and the low-noise set after it, since the
// ADC table shares registers such as 0x100B with that set and would overwrite them.
HRESULT Cm2906Driver::SetAdcBits(bool eleven) {
  if (eleven) {
    HwList l;
    (void)Send(l.Fpga(0x0C00, PlbGetCG()).Fpga(0x0F00, 0).Fpga(0xEC69, 0));
    const HRESULT hr = TrainAdcLink();
    if (FAILED(hr)) return hr;
  } else {
    const HRESULT hr = TrainAdcLink();
    if (FAILED(hr)) return hr;
    if (Cm2906Eleven(line_class())) {
      (void)WriteRegister(this, 0xEC69, 0);
    } else {
      (void)WriteRegister(this, 0xEC69, m_global_reset != 0 ? 1 : 0);
      (void)SetLowNoiseInternal(1);
      (void)CallExpoProcTime();
    }
  }
  // Training rewrote the ADC words and the line length may have changed, so window, speed and
  // exposure are applied again, exposure last.
  ApplyResolutionWindow();
  (void)SetSpeed(m_speed, true);
  (void)CallExpoProcTime();
  return S_OK;
}

void Cm2906Driver::ApplyResolutionWindow() {
  (void)SetSensorWindow(ResolutionWidth(), ResolutionHeight(), 0, 0);
  (void)WriteRegister(this, 0x0D00, m_resolution);
  (void)WriteRegister(this, 0x0E00, 0);
}

HRESULT Cm2906Driver::StartSensor() {
  // Outside trigger mode the start only needs an empty frame memory.
  if (!Trigger()) return DdrFlush();
  HRESULT hr = FreeRun();
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  if (FAILED(hr = WriteRegister(this, 0x1F04, 0))) return hr;
  win::SleepMs(1);
  if (FAILED(hr = DdrFlush())) return hr;
  // The gate opens after the stop and the flush, so frames from the free run do not count as
  // triggered ones.
  if (FAILED(hr = WriteRegister(this, 0xEC00, 1))) return hr;
  (void)WriteRegister(this, 0xEC01, kSoftwareSource2906);
  (void)WriteRegister(this, 0x1F04, 1);
  (void)WriteRegister(this, 0x1F03, 1);
  // With global reset on, a short frame of about 100 us is fired by software before real triggers.
  // The software source written above is what lets the pulse work; the configured source and
  // exposure follow afterwards.
  if (m_global_reset != 0) {
    (void)SetExpoTimeInternal(GetActualExposureTime(100));
    if (FAILED(hr = Send(HwList().Append(kPriming)))) return hr;
  }
  (void)CallExpoProcTime();
  (void)SetTriggerSource(m_trigger_source);
  (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
  win::SleepMs(50);
  return DdrFlush();
}

// ---- Exposure, speed, frame memory -------------------------------------------------------

uint32_t Cm2906Driver::GetActualExposureTime(uint32_t requested) {
  return Cm2906ActualExposure(line_class(), blanking(), requested);
}

HRESULT Cm2906Driver::SetExpoTimeInternal(uint32_t time) {
  return Send(Cm2906ExposureList(line_class(), blanking(), m_window_height, time));
}

// The frame memory is sized from the stored window before the blanking is written. The exposure is
// left alone here, so the caller must reapply it for the new line length.
HRESULT Cm2906Driver::SetSpeedInternal(uint16_t level, bool /*force*/) {
  ConfigDdrFrames(m_window_width, m_window_height);
  const uint16_t blank = Cm2906Blanking(Usb3(), m_resolution, m_pixel_format, level);
  m_blanking.store(blank, std::memory_order_relaxed);
  return WriteRegister(this, 0x1F0B, blank);
}

void Cm2906Driver::ConfigDdrFrames(uint32_t width, uint32_t height) {
  const Cm2906Ring r = Cm2906DdrFrames(width, height, PlbIsHighDepth(), m_realtime_on != 0);
  // Kept for SetRealtime, which writes this count back when real time is switched off.
  m_ring_count = r.count;
  (void)Send(r.frames);
  for (const HwTriple& t : r.blocks.triples()) (void)WriteRegister(this, t.reg, t.value);
}

HRESULT Cm2906Driver::DdrFlush() {
  return DdrFlushPaced(*this);
}

HRESULT Cm2906Driver::SetRealtime(uint8_t mode) {
  m_realtime_on = mode;
  return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_ring_count);
}

// In trigger mode 0xB400 is taken to 0 and then to 1; otherwise it stays at 0.
HRESULT Cm2906Driver::ReloadSensor() {
  if (!Trigger()) return WriteRegister(this, 0xB400, 0);
  (void)WriteRegister(this, 0xB400, 0);
  return WriteRegister(this, 0xB400, 1);
}

// ---- Pixel format, conversion gain, HDR -------------------------------------------------

void Cm2906Driver::SetPixelFormat(uint8_t /*format*/) {
  // The slot hands over the new format; the previous class is the one last trained.
  (void)Pause(1);
  // Retraining is needed when the new class is an eleven one or the last trained class was. If
  // neither holds, the link keeps its training and only the registers below change.
  const Cm2906Class now = line_class();
  if (Cm2906Eleven(now)) {
    (void)SetAdcBits(true);
  } else if (Cm2906Eleven(m_applied_class)) {
    (void)SetAdcBits(false);
  }
  uint8_t cg = PlbGetCG();
  if (Cm2906Hdr(m_pixel_format)) {
    (void)SetHdrKb(m_hdr_gain, m_hdr_offset);
    // HDR formats use the fixed gain value 2, whatever conversion gain is set.
    cg = 2;
  }
  (void)WriteRegister(this, 0x0C00, cg);
  (void)WriteRegister(this, 0xB200, 1);
  (void)WriteRegister(this, 0x0200, m_pixel_format == RAW8 ? 0 : 1);
  (void)SetSpeed(m_speed, true);
  (void)CallExpoProcTime();
  win::SleepMs(1);
  (void)StreamReset(*this);
  // The stream gets 30 ms to settle after the reset before 0xB200 is cleared and the pause
  // released.
  win::SleepMs(30);
  (void)WriteRegister(this, 0xB200, 0);
  (void)Pause(0);
}

// The argument is ignored: the stored pixel format already determines the depth, so the whole
// format change is run again.
void Cm2906Driver::SetHighBitDepth(bool /*deep*/) {
  SetPixelFormat(m_pixel_format);
}

HRESULT Cm2906Driver::SetConversionGain(int32_t gain) {
  if (Cm2906Hdr(m_pixel_format)) return WriteRegister(this, 0x0C00, 2);
  // Low noise holds the gain at 3 unless global reset is on, the same rule as ConversionGainValue
  // and the first column of kLowNoiseValues.
  const uint8_t v = PlbIsLowNoise() && m_global_reset == 0 ? 3 : uint8_t(gain);
  (void)WriteRegister(this, 0x0C00, v);
  return CallExpoProcTime();
}

// The argument is ignored and the state comes from PlbIsLowNoise, so a caller passing 1 refreshes
// the registers rather than switching low noise on.
HRESULT Cm2906Driver::SetLowNoiseInternal(int32_t /*on*/) {
  if (Cm2906Eleven(line_class())) {
    HwList l;
    return Send(l.Fpga(0x0C00, PlbGetCG()).Fpga(0x0F00, 0));
  }
  return Send(Cm2906LowNoiseSet(PlbIsLowNoise(), m_global_reset != 0, PlbGetCG()));
}

// The low-noise set is chosen by m_global_reset, not by the argument, so the member must hold the
// new value before this runs. Eleven classes keep 0xEC69 at 0 whatever is asked.
HRESULT Cm2906Driver::SetGlobalReset(int32_t on) {
  if (Cm2906Eleven(line_class())) return WriteRegister(this, 0xEC69, 0);
  (void)WriteRegister(this, 0xEC69, on != 0 ? 1 : 0);
  (void)SetLowNoiseInternal(1);
  return CallExpoProcTime();
}

HRESULT Cm2906Driver::SetHdrKb(uint16_t k, uint16_t b) {
  return SendRegisterPairs(*this, Cm2906HdrKbList(m_pixel_format, k, b));
}

HRESULT Cm2906Driver::SetHdrGain(uint16_t first, uint16_t second) {
  return Send(Cm2906HdrGainList(m_pixel_format, first, second));
}

// ---- Region ----------------------------------------------------------------------------

RoiRect Cm2906Driver::AlignRoi(const RoiRect& rect) {
  return AlignRoiGrown(rect, int32_t(ResolutionWidth()), int32_t(ResolutionHeight()), 128, 16);
}

void Cm2906Driver::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  // A rectangle of four zeros means the whole resolution.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
    r.right = int32_t(ResolutionWidth());
    r.bottom = int32_t(ResolutionHeight());
  }
  (void)SetSensorWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// Stores the size first, because the speed step sizes the frame memory from it and the exposure
// step takes the rest of the frame from its height. The final flush drops frames of the old size.
HRESULT Cm2906Driver::SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_width = w & 0xFFFF;
  m_window_height = h & 0xFFFF;
  (void)Send(Cm2906WindowList(m_resolution, m_window_width, m_window_height, x & 0xFFFF, y & 0xFFFF));
  (void)SetSpeed(m_speed, true);
  win::SleepMs(100);
  (void)WriteRegister(this, 0x1F03, 1);
  (void)CallExpoProcTime();
  return DdrFlush();
}

// ---- Trigger ---------------------------------------------------------------------------

// Trigger gate off, frame memory emptied, the sensor free-running and applied; the
// first failed write ends it.
HRESULT Cm2906Driver::FreeRun() {
  HRESULT hr = WriteRegister(this, 0xEC00, 0);
  // 0x1F04 passes through 0, which stops the sensor, before 0xFFFF sets it running without a
  // count.
  if (FAILED(hr) || FAILED(hr = DdrFlush()) || FAILED(hr = WriteRegister(this, 0x1F04, 0)) ||
      FAILED(hr = WriteRegister(this, 0x1F04, 0xFFFF)) || FAILED(hr = WriteRegister(this, 0x1F03, 1)))
    return hr;
  (void)CallExpoProcTime();
  return S_OK;
}

// Arming stops the sensor, waits and empties the frame memory before it opens the gate; turning
// the mode off is simply a return to free running.
HRESULT Cm2906Driver::ApplyTriggerMode(bool on) {
  if (!on) return FreeRun();
  HRESULT hr = WriteRegister(this, 0x1F04, 0);
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  if (FAILED(hr = DdrFlush())) return hr;
  return WriteRegister(this, 0xEC00, 1);
}

// One frame of about 100 us with a count of 1 and a software pulse, then the exposure back.
HRESULT Cm2906Driver::Prime() {
  (void)WriteRegister(this, 0x1F04, 1);
  (void)WriteRegister(this, 0x1F03, 1);
  (void)SetExpoTimeInternal(GetActualExposureTime(100));
  // The result is held back so that the real exposure is restored even when the pulse fails.
  const HRESULT hr = Send(HwList().Append(kPriming));
  (void)CallExpoProcTime();
  return hr;
}

void Cm2906Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)Pause(1);
  win::SleepMs(10);
  // An unknown mode changes no trigger register but still passes through the flush and the release
  // of the pause below.
  switch (m_trigger_mode.load(std::memory_order_relaxed)) {
    case 0:
      (void)ApplyTriggerMode(false);
      (void)WriteRegister(this, 0xEC29, 0);
      // Leaving trigger mode also switches the sequencer off; the normal exposure is written back
      // once that write succeeds.
      if (SUCCEEDED(WriteRegister(this, 0xEC50, 0))) (void)CallExpoProcTime();
      break;
    case 1:
      (void)ApplyTriggerMode(true);
      (void)SetTriggerSource(kSoftwareSource2906);
      (void)Prime();
      break;
    case 2:
      (void)ApplyTriggerMode(true);
      (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
      (void)WriteRegister(this, 0xEC01, kSoftwareSource2906);
      (void)Prime();
      (void)SetTriggerSource(m_trigger_source);
      // The configured source comes after Prime, whose pulse needs the software source written
      // just before it.
      break;
    default: break;
  }
  (void)DdrFlush();
  win::SleepMs(50);
  (void)Pause(0);
  win::SleepMs(10);
}

// With another source selected and mixed trigger off there is nothing to send, and that counts as
// success.
HRESULT Cm2906Driver::PulseIfSoftware() {
  if (m_trigger_source != kSoftwareSource2906 && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  return Send(HwList().Append(kPulse2906));
}

// 0xFFFF means free running and 0 means stop and re-arm. Another count is loaded and fired: 3
// writes 3 to 0xEC03, in trigger mode also to 0x1F04, then exposure and the pulse.
HRESULT Cm2906Driver::SoftwareTrigger(uint16_t count) {
  if (count == 0xFFFF) return FreeRun();
  if (count == 0) {
    // Stop and re-arm: the pause is released on every way out.
    HRESULT hr = Pause(1);
    if (FAILED(hr)) return hr;
    hr = FreeRun();
    if (SUCCEEDED(hr)) {
      win::SleepMs(10);
      hr = WriteRegister(this, 0x1F04, 0);
    }
    if (SUCCEEDED(hr)) {
      win::SleepMs(1);
      hr = DdrFlush();
    }
    if (SUCCEEDED(hr)) hr = WriteRegister(this, 0xEC00, 1);
    if (SUCCEEDED(hr)) hr = DdrFlush();
    const HRESULT released = Pause(0);
    win::SleepMs(10);
    // The first failure of the sequence wins over a failure to release the pause.
    return FAILED(hr) ? hr : FAILED(released) ? released : S_OK;
  }
  HRESULT hr = WriteRegister(this, 0xEC03, count);
  if (FAILED(hr)) return hr;
  m_burst_count = count;
  // Outside trigger mode 0x1F04 is left alone, since free running keeps 0xFFFF there.
  if (Trigger() && FAILED(hr = WriteRegister(this, 0x1F04, count))) return hr;
  if (FAILED(hr = CallExpoProcTime())) return hr;
  return PulseIfSoftware();
}

HRESULT Cm2906Driver::SetBurstCount(uint16_t count) {
  // Zero is refused because it is not a burst length; in SoftwareTrigger it means stop. This
  // method loads the count without sending a pulse.
  if (count == 0) return E_INVALIDARG;
  HRESULT hr = WriteRegister(this, 0xEC03, count);
  if (FAILED(hr)) return hr;
  m_burst_count = count;
  if (Trigger() && FAILED(hr = WriteRegister(this, 0x1F04, count))) return hr;
  return CallExpoProcTime();
}

// ---- Sequencer -------------------------------------------------------------------------

HRESULT Cm2906Driver::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  if (FAILED(hr)) return hr;
  // Sequencer entries no longer apply, so the normal exposure is written again.
  if (mode == 0) (void)CallExpoProcTime();
  return S_OK;
}

// The entry is worked out from the line class, blanking and window height at the time of the call.
// Nothing here records it, so after a change of any of these the entries must be sent again.
HRESULT Cm2906Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return Send(Cm2906SequencerExposureList(line_class(), blanking(), m_window_height, step, time));
}

HRESULT Cm2906Driver::SetSequencerGain(uint32_t step, uint32_t gain) {
  const Cm2906GainCodes codes = Cm2906SequencerGain(gain);
  // Selects the entry that the two gain writes below fill, so it has to succeed first. The first
  // code is sent plus one: 200 % has codes 4 and 34 and writes 5 and 34.
  HRESULT hr = WriteRegister(this, 0xEC52, uint16_t(step));
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0xEC42, uint16_t(codes.a + 1));
  win::SleepMs(1);
  return WriteRegister(this, 0xEC43, codes.b);
}

// ---- Sensor controls, cooling -----------------------------------------------------------

HRESULT Cm2906Driver::SetSharpen(int32_t strength) {
  // Whole-number division: strengths 0 to 2 give 0, and 100 gives 33.
  const uint32_t v = uint32_t(strength / 3) & 0xFF;
  HwList l;
  return Send(l.Fpga(0x2A00, v).Fpga(0x2B00, v));
}

HRESULT Cm2906Driver::SetDenoise(uint8_t strength) {
  return Send(DenoiseList(strength));
}

HRESULT Cm2906Driver::SetTecEnable(int32_t on) {
  return SetTecPaused(Port(), m_cooler_on, on != 0, kTecPauses10);
}

HRESULT Cm2906Driver::SetTECTarget(int16_t target) {
  return SetTecTarget(Port(), target);
}

HRESULT Cm2906Driver::SetFanSpeed(int32_t speed) {
  return SetFanLevel(Port(), m_cooler_on, speed, {.before_off = 20, .after_off = 100});
}

HRESULT Cm2906Driver::SetHeat(int32_t level) {
  constexpr CoolerRow kHeater{.heater_level4 = 0};
  // The qualifier is needed because the member of the same name hides the free function. Switching
  // the heater off reports success even if the call fails.
  const HRESULT hr = ostrel::SetHeat(Port(), level, kHeater);
  return level == 0 ? S_OK : hr;
}

HRESULT Cm2906Driver::GetTemperature(int16_t* temperature) {
  return ReadTemperaturePrimed(Port(), m_cooler_on, temperature);
}

int32_t Cm2906Driver::GetTecVoltage() {
  return ReadCoolerValue(Port(), m_cooler_on, cooler_reg::kCoolerValue);
}

}  // namespace ostrel::models::group3
