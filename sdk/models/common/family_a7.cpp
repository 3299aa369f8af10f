/*
 * Drives a family of cameras by register writes over USB: sensor start, readout windows, exposure,
 * gain, line length, software triggers and the correction of long-exposure frames. The drivers
 * pass an A7Caller, which joins the USB device, the pipeline and the shared A7State, to free
 * functions that do the register work; CTecA7B does much of it in its own members. The window
 * setters store the window and the long_mode flag, and the exposure arithmetic reads the stored
 * height and line length back, so window and speed have to be set before the exposure. Frames
 * taken in long mode pass through a footer step that can move the frame's start.
 */
#include "models/common/family_a7.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <optional>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/exposure_4640.h"
#include "models/common/group_b_bodies.h"
#include "models/frame/cooling.h"
#include "models/frame/gain_codes.h"
#include "models/frame/raw_frame.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {

namespace {

// ---- Register tables (register, value; 0xFFFF sleeps) ----------------------------------

constexpr uint16_t kStopTable[] = {0x0A00, 0, 0xB600, 0, 0xE600, 1, 0x1200, 5, 0xFFFF, 3};
// Stops the output, waits 50 ms and then closes the frame gate 0x5200. The gate is next opened by
// the window setter that LoadSensorModeA7 calls, and the start-up writes it open once more near
// its end.
constexpr uint16_t kStartHold[] = {0x0A00, 0, 0xFFFF, 50, 0x5200, 0};
constexpr uint16_t kStartModes[] = {0xB400, 0, 0xB600, 0, 0xE800, 0x0014, 0xFFFF, 20};
constexpr uint16_t kSensorStart[] = {0x2D, 0x1041, 0x1CC, 0, 0x2CC, 0};
// The rows of kSensorStart behind a 100 ms sleep. The depth changes use it because they write the
// readout mode register 0x1200 right before it.
constexpr uint16_t kSensorStartAfterSleep[] = {0xFFFF, 100, 0x2D, 0x1041, 0x1CC, 0, 0x2CC, 0};
// The single frame of the short path.
constexpr uint16_t kSingleFrame[] = {0x0A, 1,      0x1C, 8,      0x00,   0x53,  0x0A, 0,
                                     0x0A, 0,      0x0A, 0,      0xFFFF, 30,    0x05, 0x1000,
                                     0x5F, 7,      0x61, 0x0877, 0x1C,   8,     0x11, 0x3C43,
                                     0x06, 0x7400, 0x00, 0x0173, 0x00,   0x0173};
// The long-exposure start's last list.
constexpr uint16_t kLongReleaseA7[] = {0xFFFF, 1, 0x06,   0x73FF, 0xFFFF, 1, 0x11, 0x3C42,
                                     0xFFFF, 1, 0x1C,   0,      0xFFFF, 1, 0x00, 0,
                                     0xFFFF, 1, 0xD600, 0x0010, 0xFFFF, 1, 0x05, 0x1000};
// After a long-exposure frame.
constexpr uint16_t kLongEnd[] = {0xFFFF, 1, 0x06, 0x73FF, 0xFFFF, 1, 0x11, 0x3C42,
                                 0xFFFF, 1, 0x1C, 0,      0xFFFF, 1, 0x00, 0};

// Raises 0x0A00 for 150 ms between two zeros. RunLongStart sends this pulse while the short 1000
// us exposure is still programmed, ahead of the real one.
constexpr uint16_t kRev3LongPulse[] = {0x0A00, 0, 0x0A00, 1, 0xFFFF, 150, 0x0A00, 0};
constexpr uint16_t kRev3LongArm[] = {0xE600, 1, 0xB600, 1};
constexpr uint16_t kRev3LongArmSensor[] = {0x1DC, 0x0020, 0x1DD, 0x0DE4, 0x0A, 1};

// The FPGA output window per mode: 0xA200, 0xA400, 0xA600, 0xA800 and the line count
// of the transfer. Index 0 with 8 bits follows the window (below).
struct A7WindowRow {
  // The members stand in the order in which WindowTable writes them, to 0xA200, 0xA400, 0xA600 and
  // 0xA800. `lines` is used twice: as a register value and as the line count of the transfer, so a
  // change here alters both.
  uint16_t width, lines, start, vstart;
};
constexpr A7WindowRow kWindow11[] = {{0x0488, 0x0DC6, 0x000D, 0x0016},
                                     {0x0240, 0x06EA, 0x000F, 0x000E},
                                     {0x0180, 0x049C, 0x000F, 0x000E}};
// The same widths, line counts and starts as kWindow11; the long windows differ in `vstart` alone,
// for example 0x0008 instead of 0x0016 at index 0.
constexpr A7WindowRow kLongWindow[] = {{0x0488, 0x0DC6, 0x000D, 0x0008},
                                       {0x0240, 0x06EA, 0x000F, 0x0001},
                                       {0x0180, 0x049C, 0x000F, 0x0001}};

// N counts 16-bit words, not register pairs: a table of four pairs passes 8. Taking the array by
// reference lets the length follow the table, so a row can be added without touching a count.
template <size_t N>
HRESULT FpgaA7(A7Caller& c, const uint16_t (&table)[N]) {
  return WriteRegisterList(&c.usb, table, uint32_t(N));
}
template <size_t N>
HRESULT Sensor(A7Caller& c, const uint16_t (&table)[N]) {
  return WriteSensorRegPairList(&c.usb, table, uint32_t(N));
}
HRESULT Write(A7Caller& c, uint16_t reg, uint16_t value) {
  return WriteRegister(&c.usb, reg, value);
}
// Zero means free running. Callers test this after a stop to decide whether the output has to be
// started again with 0xFFFF, or must stay quiet until a trigger comes.
bool TriggerMode(A7Caller& c) {
  return c.usb.m_trigger_mode.load(std::memory_order_relaxed) != 0;
}
// Sends the current speed again with the force flag set. Callers use it after a window or depth
// change, because the line length depends on readout mode and depth as well as on the speed level.
HRESULT SpeedForced(A7Caller& c) {
  return c.pipeline.SetSpeed(c.pipeline.m_speed, true);
}
// Keeps the window as 16-bit values for later steps: the exposure reads the height, the footer
// reads y and height, and a trigger or depth change programs the same window again. The four
// stores are separate relaxed atomics, so a reader on another thread can see a mix of two windows.
void StoreWindow(A7State& s, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  s.width.store(uint16_t(w), std::memory_order_relaxed);
  s.height.store(uint16_t(h), std::memory_order_relaxed);
  s.x.store(uint16_t(x), std::memory_order_relaxed);
  s.y.store(uint16_t(y), std::memory_order_relaxed);
}
// Replays the stored window through `writer`. The four values are loaded before the writer runs,
// so it is harmless that the writer stores them again through StoreWindow.
void StoredWindow(A7Caller& c, void (*writer)(A7Caller&, uint32_t, uint32_t, uint32_t, uint32_t)) {
  writer(c, c.state.width.load(std::memory_order_relaxed),
         c.state.height.load(std::memory_order_relaxed), c.state.x.load(std::memory_order_relaxed),
         c.state.y.load(std::memory_order_relaxed));
}
HRESULT StoredLongWindow(A7Caller& c) {
  return SetLongExpoWindowA7Rev3(c, c.state.width.load(std::memory_order_relaxed),
                                 c.state.height.load(std::memory_order_relaxed),
                                 c.state.x.load(std::memory_order_relaxed),
                                 c.state.y.load(std::memory_order_relaxed));
}
// An index above 2 is read as 2, so an unknown mode gets the last resolution rather than a read
// past the table.
const A7Resolution& ResolutionOf(uint8_t index) {
  return kA7Resolutions[std::min<size_t>(index, 2)];
}

// Index 0 with 8 bits: the sensor's window rows ({0x2DC, 0x2DD} start at y + `vstart`)
// and the FPGA window; L = height + 20.
HRESULT WindowIndex0(A7Caller& c, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint16_t vstart,
                     uint16_t fpga_vstart, bool fail_returns) {
  // The sensor rows follow from the height h and the first row y. With h = 240, y = 100 and vstart
  // = 35, registers 0x218 and 0x21E get 268, 0x21C gets 269, 0x2DC gets 135, 0x2DD gets 390 and
  // 0x209 gets 320. The closing 0xFFFF pair waits 10 ms before the FPGA window is written.
  const uint16_t rows[] = {0x218,  uint16_t(h + 28),
                           0x21C,  uint16_t(h + 29),
                           0x21E,  uint16_t(h + 28),
                           0x2DC,  uint16_t(y + vstart),
                           0x2DD,  uint16_t(h + y + vstart + 15),
                           0x209,  uint16_t(h + 80),
                           0xFFFF, 10};
  HRESULT hr = Sensor(c, rows);
  // `fail_returns` separates the two callers. The long window stops at the first failed write,
  // while the normal window goes on and sends the remaining rows whatever happened before.
  if (FAILED(hr) && fail_returns) return hr;
  // Width and x are given to the FPGA in units of four pixels, x with an offset of 13: w = 240 and
  // x = 24 give 60 and 19. The line count includes the 20 extra rows that the frame reader also
  // expects after the image.
  const uint16_t fpga[][2] = {{0xA200, uint16_t(w >> 2)},
                              {0xA400, uint16_t(h + 20)},
                              {0xA600, uint16_t((x >> 2) + 13)},
                              {0xA800, fpga_vstart}};
  for (const auto& f : fpga) {
    hr = Write(c, f[0], f[1]);
    if (FAILED(hr) && fail_returns) return hr;
  }
  return hr;
}

HRESULT WindowTable(A7Caller& c, const A7WindowRow& r) {
  const uint16_t table[] = {0xA200, r.width, 0xA400, r.lines, 0xA600, r.start, 0xA800, r.vstart};
  return FpgaA7(c, table);
}

// The line transfer of (width, L) by the caller's board.
A7LineTransfer TransferOf(A7Caller& c, uint32_t width, uint32_t lines, bool deep) {
  // A caller without its own transfer function gets the shared arithmetic of A7LineTransferOf.
  return c.transfer != nullptr ? c.transfer(width, lines, deep) : A7LineTransferOf(width, lines, deep);
}

// The frame-output gate closed around the line transfer of (width, L).
void WriteGatedTransfer(A7Caller& c, uint32_t width, uint32_t lines, bool deep) {
  // The words are computed before the gate closes, which keeps the closed time down to the three
  // writes between the two on 0x5200. The gate holds frame output back while word, low and high
  // describe different transfers.
  const A7LineTransfer t = TransferOf(c, width, lines, deep);
  (void)Write(c, 0x5200, 0);
  (void)Write(c, 0x5A00, t.word);
  (void)Write(c, 0x5C00, t.low);
  (void)Write(c, 0x5E00, t.high);
  (void)Write(c, 0x5200, 1);
}

// Step 2 of the start-up: readout mode of the index.
void WriteReadoutMode(A7Caller& c, A7Mode m) {
  // The pairs are the values for 0x2000 and 0x1200. Index 0 with high depth is the exception:
  // there 0x1200 takes 4 instead of 1, the same value the depth changes write.
  constexpr uint16_t kMode[][2] = {{0, 1}, {1, 2}, {2, 3}};
  const uint8_t i = std::min<uint8_t>(m.index, 2);
  (void)Write(c, 0x2000, kMode[i][0]);
  (void)Write(c, 0x1200, i == 0 && m.deep ? 4 : kMode[i][1]);
}

// Steps 1 to 7 of the start-up with `trigger` as the trigger operation; `own` marks the
// third board's own sequence (its step 1 and 6 tables, its failures answered).
HRESULT StartSteps(A7Caller& c, A7TriggerBody trigger) {
  // The steps whose failure ends the start-up are the register lists and the trigger calls; single
  // writes in between are dropped on failure. The order matters: the output is held first, the
  // mode and its whole-frame window follow, then depth, speed and a 1000 us exposure, and after
  // that the sensor is run.
  HRESULT hr = FpgaA7(c, kStartHold);
  if (FAILED(hr)) return hr;
  LoadSensorModeA7(c);
  hr = Sensor(c, kSensorStart);
  if (FAILED(hr)) return hr;
  // The mode is read from the pipeline, so resolution and depth must be set there before the
  // start-up is called.
  const A7Mode m = A7ModeOf(c);
  (void)Write(c, 0x0200, m.deep ? 1 : 0);
  (void)SpeedForced(c);
  hr = FpgaA7(c, kStartModes);
  if (FAILED(hr)) return hr;
  (void)SetExpoTimeByLines1(c, 1000);
  // A first free run of 600 ms, then a stop. The trigger body's stop path also applies gain and
  // the stored window, so these are on the camera before the gate is opened for good.
  hr = trigger(c, 0xFFFF);
  if (FAILED(hr)) return hr;
  win::SleepMs(600);
  hr = trigger(c, 0);
  if (FAILED(hr)) return hr;
  (void)Write(c, 0x5200, 1);
  // In trigger mode the camera stays stopped here and waits for a software trigger. In free
  // running the output is started a second time.
  if (!TriggerMode(c)) {
    hr = trigger(c, 0xFFFF);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// ---- First-board tables ----------------------------------------------------------------

constexpr uint16_t kFirstWindowBin3[] = {0xA200, 0x0100, 0xA400, 0x049C,
                                         0xA600, 0x0011, 0xA800, 0x0010};
constexpr uint16_t kFirstWindowBin2[] = {0xA200, 0x0180, 0xA400, 0x06EA,
                                         0xA600, 0x0011, 0xA800, 0x0010};
// This table leaves out 0xA800. The callers write that register themselves, since the normal
// window needs 0x001A there and the long window 0x000C.
constexpr uint16_t kFirstWindowDeep[] = {0xA200, 0x0244, 0xA400, 0x0DC6, 0xA600, 0x000A};
constexpr uint16_t kFirstLongBin3[] = {0xA200, 0x0100, 0xA400, 0x049C,
                                       0xA600, 0x0011, 0xA800, 0x0003};
constexpr uint16_t kFirstLongBin2[] = {0xA200, 0x0180, 0xA400, 0x06EA,
                                       0xA600, 0x0011, 0xA800, 0x0003};
constexpr VersionedTrailer kTrailerFirstA7[] = {
    {0, {.length = 4, .decodes = false, .stored = false, .extra_rows = 20}}};
constexpr uint16_t kFirstDepthModes[] = {0xE600, 1, 0x2400, 1, 0xFFFF, 50, 0x2800, 1, 0xFFFF, 200};

// ---- Frame rows -------------------------------------------------------------------------

constexpr OpenTailStep kVersionTailA7[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};

// The 20-byte entry has to stay first, because A7Trailer20 takes it by position. Both entries
// carry the 20 extra rows that the window setters add to the line count.
constexpr VersionedTrailer kTrailersRev3[] = {
    {0, {.length = 20, .decodes = false, .extra_rows = 20}},
    {0x0300, {.length = 68, .divisor = 118.8, .extra_rows = 20}}};

}  // namespace

// Register 0x57 takes 13 bits of the shutter, so larger values lose their upper bits. The frame
// length is split into two words: 70000, which is 0x11170, sends 1 to 0x4000 and 0x1170 to `low`.
// The boards differ in the register for the low word, hence the parameter. The result is that of
// the last write alone.
HRESULT WriteA7Exposure(A7Caller& c, const A7Exposure& e, uint16_t low) {
  (void)WriteSensorRegPair(&c.usb, 0x56, 0);
  (void)WriteSensorRegPair(&c.usb, 0x57, uint16_t(e.shutter & 0x1FFF));
  (void)Write(c, 0x4000, uint16_t(e.frame >> 16));
  return Write(c, low, uint16_t(e.frame & 0xFFFF));
}

// The code depends on the current mode through A7GainCode, so the gain has to be applied again
// after a change of resolution or depth. Register 0x52 receives the lower ten bits.
HRESULT WriteGainA7(A7Caller& c, uint16_t gain, double deep_offset_db) {
  const uint16_t code = A7GainCode(gain, A7ModeOf(c), deep_offset_db);
  (void)WriteSensorRegPair(&c.usb, 0x52, code & 0x3FF);
  return WriteSensorRegPair(&c.usb, 0x54, 0x100);
}

// Writes one value to two sensor registers, 0x1CC and 0x2CC, which the start tables set to zero
// together. The value is scaled by mode, so it too belongs after a mode change.
HRESULT WriteBlackLevelA7(A7Caller& c, int32_t level) {
  const uint16_t v = A7BlackLevelValue(level, A7ModeOf(c));
  (void)WriteSensorRegPair(&c.usb, 0x1CC, v);
  return WriteSensorRegPair(&c.usb, 0x2CC, v);
}

// A null pointer gives E_POINTER; a failed transfer gives E_FAIL and leaves *temperature as it
// was.
HRESULT ReadTemperatureA7(CUsb& usb, bool cooler_on, int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  if (!cooler_on) {
    // With the cooler off, register 0x6000 is written twice with a 1 ms pause after each write
    // before it is read. With the cooler on, this step is skipped and the register is read
    // directly.
    constexpr uint16_t kPriming[] = {0x6000, 0, 0xFFFF, 1, 0x6000, 0, 0xFFFF, 1};
    if (FAILED(WriteRegisterList(&usb, kPriming, uint32_t(std::size(kPriming))))) return E_FAIL;
  }
  uint16_t raw = 0;
  if (FAILED(ReadRegister(&usb, 0x6000, &raw))) return E_FAIL;
  // The cast to int16_t keeps temperatures below zero: a raw word of 0xFFCE is -50, which means
  // -5.0 degrees. The result goes back to the caller in tenths of a degree.
  const float degrees = float(int16_t(raw)) * 0.1f;
  if (degrees <= -2730.0f) return E_FAIL;
  *temperature = int16_t(degrees * 10.0f);
  return S_OK;
}

// The parts in which the long start of this board differs from others: the exposure function, the
// register 0x4200 for the line length, and the pulse and arm lists. RunLongStart supplies the
// order around them.
const A7LongStartForm kA7Rev3LongStart{SetExpoTimeByLines1, 0x4200, kRev3LongPulse, kRev3LongArm,
                                       kRev3LongArmSensor};

const OpenForm kOpenUsbA7Rev3{.chip_reg = 0xFFFF,
                              .first_wait_ms = 0,
                              .interval_ms = 30,
                              .limit_ms = 2999,
                              .give_up = GiveUp::kMoreThan,
                              .tail = kVersionTailA7};

const A7Rev3Row kCTecA7MonoRev3 = {
    .frame = CooledFrameRow("CTecA7MonoRev3", 0x11F6, 0x11F7, kA7ChipId, &kOpenUsbA7Rev3,
                            kTrailersRev3, false),
    .reload_stops_at_failure = true};
const A7Rev3Row kCTecA7ColorRev3 = {
    .frame = CooledFrameRow("CTecA7ColorRev3", 0x11EA, 0x11EB, kA7ChipId, &kOpenUsbA7Rev3,
                            kTrailersRev3, false),
    .reload_stops_at_failure = false};

std::span<const VersionedTrailer> A7Rev3Trailers() {
  return kTrailersRev3;
}

// A view of the first entry of kTrailersRev3, for boards that use the 20-byte trailer whatever
// their version.
std::span<const VersionedTrailer> A7Trailer20() {
  return std::span<const VersionedTrailer>(kTrailersRev3).first(1);
}

// ---- Arithmetic ------------------------------------------------------------------------------

namespace {
// The frame around `lines` lines: the mode's base frame, or stretched beyond it.
A7Exposure FrameOfLines(uint64_t lines, A7Mode mode, uint32_t base_8bit) {
  // Turns an exposure in lines into a frame length and a shutter position, where the exposed lines
  // are frame minus shutter. The caller passes the 8-bit base because that one depends on the
  // window height; the other three are fixed.
  A7Exposure e;
  // At least one line is exposed, which also covers the zero that the callers pass for a line
  // length of zero or an overflow.
  e.lines = uint32_t(std::max<uint64_t>(lines, 1));
  uint32_t base = 1540;
  if (mode.index == 0) {
    base = mode.deep ? 3710 : base_8bit;
  } else if (mode.index == 1) {
    base = 2051;
  }
  // The exposure has to end 10 lines before the frame does. At index 1 the base is 2051: 1000
  // lines give frame 2051 and shutter 1051, while 3000 lines no longer fit and give frame 3010 and
  // shutter 10. The sum is formed in 64 bits so that a very large line count can't wrap and look
  // short.
  if (uint64_t(e.lines) + 10 < base) {
    e.frame = base;
    e.shutter = base - e.lines;
  } else {
    // From 0xFFFFFFF5 on, adding 10 would reach or pass the 32-bit limit, so the frame length
    // stays at 0xFFFFFFFF.
    e.frame = e.lines >= 0xFFFFFFF5u ? 0xFFFFFFFFu : e.lines + 10;
    e.shutter = 10;
  }
  return e;
}
}  // namespace

// The time is scaled by 54 per microsecond, divided by the line length and rounded to the nearest
// line by adding half a divisor: 1000 us at 660 gives 54330 / 660 = 82 lines. With an 8-bit window
// of 240 rows the base is 543, so frame 543 and shutter 461.
A7Exposure A7Rev3ExposureOf(uint32_t time_us, int32_t line_length, A7Mode mode,
                            uint32_t window_height) {
  uint64_t lines = 0;
  if (line_length > 0) {
    lines = (uint64_t(time_us) * 54 + uint64_t(line_length / 2)) / uint64_t(line_length);
    // A line count beyond 32 bits becomes zero here and then one line in FrameOfLines, so an
    // impossible request yields the shortest exposure and not a truncated one.
    if (lines > 0xFFFFFFFFull) lines = 0;
  }
  return FrameOfLines(lines, mode, window_height + 303);
}

// Like A7Rev3ExposureOf, but with a factor of 53.539 in floating point and an 8-bit base of height
// + 101. The range test comes before the cast, as converting a double that doesn't fit the integer
// type is undefined.
A7Exposure A7FirstExposureOf(uint32_t time_us, int32_t line_length, A7Mode mode,
                             uint32_t window_height) {
  uint64_t lines = 0;
  if (line_length > 0) {
    const double v = double(time_us) * 53.539 / double(line_length) + 0.5;
    lines = v < 4294967296.0 ? uint64_t(v) : 0;
  }
  return FrameOfLines(lines, mode, window_height + 101);
}

// Not a DecibelGain: the code divides by the 0.09375 dB step (a product with its inverse
// rounds differently), the gain is not floored and the code is kept to 160-576 before it
// is taken as 16 bits.
uint16_t A7GainCode(uint16_t gain_percent, A7Mode mode, double deep_offset_db) {
  // Unfloored: below 100 % at the deep offset the code falls under unity's.
  return GainCodeOf(Steps009375dB(mode.index == 0 && mode.deep ? deep_offset_db : -9.0, false), gain_percent);
}

// Line lengths per speed 0-3; index 1 at speed 3 on USB 3 deep at 720.
const A7Speed kA7Rev3Speeds[4] = {{1980, 3984, 1800, 1800, 23760, 47808, 10800, 5400},
                                  {1320, 2648, 1200, 1200, 15840, 31776, 7200, 3600},
                                  {900, 2048, 900, 960, 10800, 24576, 5400, 2700},
                                  {660, 1328, 600, 600, 7920, 15936, 3600, 1800, 720}};
const A7Speed kA7FirstSpeeds[4] = {{1980, 3960, 1800, 1800, 11880, 19800, 10800, 5400},
                                   {1320, 2640, 1200, 1200, 10560, 18480, 7200, 3600},
                                   {900, 1980, 900, 960, 9240, 17160, 5400, 2700},
                                   {660, 1320, 600, 600, 7920, 15840, 3600, 1800, 720}};

// Picks the line length from the speed row by readout index, depth and USB generation. A level
// past the table keeps kA7StartLineLength, so callers get a usable divisor for any level.
int32_t A7LineLength(std::span<const A7Speed> speeds, uint16_t level, A7Mode mode, bool usb3) {
  int32_t l = kA7StartLineLength;
  if (level < speeds.size()) {
    const A7Speed& s = speeds[level];
    switch (mode.index) {
      case 0:
        l = usb3 ? (mode.deep ? s.u3_deep : s.u3_8) : (mode.deep ? s.u2_deep : s.u2_8);
        break;
      case 1:
        // u3_1_deep is optional: zero means the row has no separate deep value at index 1, and
        // u3_1 serves both depths.
        l = usb3 ? (mode.deep && s.u3_1_deep != 0 ? s.u3_1_deep : s.u3_1) : s.u2_1;
        break;
      default:
        l = usb3 ? s.u3_2 : s.u2_2;
        break;
    }
  }
  // Index 0 has its own deep entries for USB 2, but the binned indexes have one entry for both
  // depths. Deep pixels need twice the bytes, so on USB 2 that entry is doubled, for example 3600
  // to 7200. The start value is doubled by the same rule.
  return mode.index != 0 && mode.deep && !usb3 ? l * 2 : l;
}

int32_t A7Rev3LineLength(uint16_t level, A7Mode mode, bool usb3) {
  return A7LineLength(kA7Rev3Speeds, level, mode, usb3);
}
int32_t A7FirstLineLength(uint16_t level, A7Mode mode, bool usb3) {
  return A7LineLength(kA7FirstSpeeds, level, mode, usb3);
}

// The line length for long exposures depends on the mode and not on the chosen speed. RunLongStart
// sends it to the camera and leaves the stored line length alone.
uint16_t A7LongLineLength(A7Mode mode) {
  if (mode.index == 0) return mode.deep ? 1320 : 660;
  if (mode.index == 1) return mode.deep ? 720 : 600;
  return 600;
}

// Scales one level to the mode: 8-bit readout multiplies by four (10 becomes 40), index 0 deep
// takes it unchanged, and the binned deep modes divide by four (40 becomes 10). The left shift
// goes through uint32_t so that a negative level has a defined result.
uint16_t A7BlackLevelValue(int32_t level, A7Mode mode) {
  if (!mode.deep) return uint16_t(uint32_t(level) << 2);
  return mode.index == 0 ? uint16_t(level) : uint16_t(level >> 2);
}

namespace {
// The family's region rule on a `step`-pixel column grid with rows even: an edge
// rounded past the frame stays at the frame's edge (the window stays on the sensor);
// all zero is the whole frame; at least `least` x `least`, grown towards the side with
// more room.
RoiRect AlignRegionA7(const RoiRect& rect, int32_t step, int32_t least, int32_t w, int32_t h) {
  // Edges are rounded outwards so the result covers what was asked for. With step 24, left 25
  // becomes 24 and right 250 becomes 264; top 11 becomes 10 and bottom 301 becomes 302.
  RoiRect a = rect;
  a.top -= a.top & 1;
  a.bottom += a.bottom & 1;
  if (a.left % step != 0) a.left = a.left / step * step;
  if (a.right % step != 0) a.right = a.right / step * step + step;
  // Rounding up can pass the frame, so the right and bottom edges are cut back before the size
  // tests. The growing below needs the cut values, because it compares the room left on both
  // sides.
  a.right = std::min(a.right, w);
  a.bottom = std::min(a.bottom, h);
  if (a.left == 0 && a.top == 0 && a.right == 0 && a.bottom == 0) return {0, 0, w, h};
  // A width below `least` grows towards the roomier side. With least 240, columns 48 to 96 in a
  // wide frame have less room on the left, so the left edge stays and the right edge moves to 288.
  // Rows are treated the same way below.
  if ((a.left == 0 && a.right == 0) || a.right - a.left < least) {
    if (a.left < w - a.right) {
      a.right = a.left + least;
    } else {
      a.left = a.right - least;
    }
  }
  if (a.bottom - a.top < least) {
    if (a.top < h - a.bottom) {
      a.bottom = a.top + least;
    } else {
      a.top = a.bottom - least;
    }
  }
  return a;
}
}  // namespace

// A region is possible at index 0 with 8 bits alone; in the other modes the whole frame is
// returned whatever was asked for. ReadFrame makes the same distinction, so both have to change
// together.
RoiRect A7AlignRoi(const RoiRect& rect, A7Mode mode) {
  const A7Resolution& r = ResolutionOf(mode.index);
  if (mode.index != 0 || mode.deep) return {0, 0, r.width, r.height};
  return AlignRegionA7(rect, 24, 240, r.width, r.height);
}

// A rectangle that is empty, reversed or reaches outside the frame is replaced by the whole frame
// and not trimmed. A valid one passes through without any alignment, which is the job of
// A7AlignRoi.
RoiRect A7WindowRect(const RoiRect& rect, uint8_t index) {
  const A7Resolution& f = ResolutionOf(index);
  if (rect.right <= rect.left || rect.bottom <= rect.top || rect.left < 0 || rect.top < 0 ||
      rect.right > f.width || rect.bottom > f.height)
    return {0, 0, f.width, f.height};
  return rect;
}

A7LineTransfer A7LineTransferOf(uint32_t width, uint32_t lines, bool deep) {
  A7LineTransfer t;
  // `whole` counts full 512-byte blocks of a line and `rest` the remaining 8-byte units: 256 deep
  // pixels or 512 8-bit pixels fill one block. A deep line of 4640 pixels has whole = 18 and rest
  // = 8, so word = 8 * 256 + 18 = 2066.
  t.whole = uint16_t(deep ? width >> 8 : width >> 9);
  t.rest = uint16_t(deep ? (width >> 2) & 0x3F : (width >> 3) & 0x3F);
  t.word = uint16_t(t.rest * 256 + t.whole);
  // A partly filled block counts as a full one, so the line of 4640 deep pixels takes 19 blocks.
  // With 3526 lines that makes 66994 blocks, 0x105B2, sent as low = 0x05B2 and high = 1.
  const uint32_t per_line = t.rest != 0 ? uint32_t(t.whole) + 1 : t.whole;
  t.blocks = per_line * lines;
  t.low = uint16_t(t.blocks & 0xFFFF);
  t.high = uint16_t(t.blocks >> 16);
  return t;
}

// Counts the pixels the camera sends, including the 20 rows after the image: a window of 240 by
// 240 with 8 bits at index 0 gives 240 * 260 = 62400. The other modes ignore width and height, as
// they are read whole.
uint64_t A7ReadPixels(A7Mode mode, uint32_t width, uint32_t height) {
  if (mode.index == 0 && !mode.deep) return uint64_t(width) * (height + 20);
  const A7Resolution& r = ResolutionOf(mode.index);
  return uint64_t(r.width) * (r.height + 20u);
}

// Converts the footer into rows to drop from the frame's start. If the rule's value for the mode
// were 30, a footer of 12 would drop 18 rows. A footer above `keep_above` marks a frame that needs
// no shift.
uint32_t A7FooterSkipRows(const A7FooterRule& rule, A7Mode mode, uint32_t footer) {
  if (footer > rule.keep_above) return 0;
  uint32_t k = rule.k_index2;
  if (mode.index == 0) {
    k = mode.deep ? rule.k_index0_deep : rule.k_index0_8bit;
  } else if (mode.index == 1) {
    k = rule.k_index1;
  }
  // A footer beyond the mode's rows (17 at index 2 of the first board, whose limit is
  // the deepest mode's) would move the start before the frame: it moves nothing.
  return footer > k ? 0 : k - footer;
}

// ---- Shared bodies -----------------------------------------------------------------------------

A7Mode A7ModeOf(A7Caller& c) {
  // Resolution and depth come from the pipeline on each call and aren't cached, so a function that
  // changes the mode must update the pipeline before it calls the helpers here.
  return {c.pipeline.m_resolution, c.pipeline.PlbIsHighDepth()};
}

// Uses the stored line length and height, so it has to run again after either changes. The low
// word of the frame length goes to 0x4100 on this board.
HRESULT SetExpoTimeByLines1(A7Caller& c, uint32_t time_us) {
  const A7Exposure e =
      A7Rev3ExposureOf(time_us, c.state.line_length.load(std::memory_order_relaxed), A7ModeOf(c),
                       c.state.height.load(std::memory_order_relaxed));
  return WriteA7Exposure(c, e, 0x4100);
}

// Programs the normal window and returns no result: failed writes are dropped and the sequence
// runs to its end. It stops the output and resets the stream before touching the window, so that
// no frame is cut with half of the new values.
void SetSensorWindow11(A7Caller& c, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  StoreWindow(c.state, width, height, x, y);
  (void)Write(c, 0x0A00, 0);
  win::SleepMs(1);
  (void)StreamReset(c.usb);
  win::SleepMs(1);
  const A7Mode m = A7ModeOf(c);
  (void)Write(c, 0x0200, m.deep ? 1 : 0);
  // The transfer needs the real number of lines. At index 0 with 8 bits that is height + 20; for
  // the other modes the table row replaces it, since their FPGA window doesn't follow the
  // requested height.
  uint32_t lines = height + 20;
  if (m.index == 0 && !m.deep) {
    (void)WindowIndex0(c, width, height, x, y, 35, 0x0014, false);
  } else {
    const A7WindowRow& r = kWindow11[m.index == 0 ? 0 : std::min<uint8_t>(m.index, 2)];
    (void)WindowTable(c, r);
    lines = r.lines;
  }
  // The flag is cleared before the speed is sent again and the transfer is written, as the camera
  // now holds the normal window.
  c.state.long_mode.store(false, std::memory_order_relaxed);
  (void)SpeedForced(c);
  WriteGatedTransfer(c, width, lines, m.deep);
  // Free running resumes at once. In trigger mode the output stays at 0, so callers can go on
  // programming without frames arriving.
  if (!TriggerMode(c)) (void)Write(c, 0x0A00, 0xFFFF);
}

// The long-exposure counterpart of SetSensorWindow11, with a different vertical start (34 and
// 0x0008 instead of 35 and 0x0014). It answers failures, and it neither stops nor starts the
// output; RunLongStart does that afterwards.
HRESULT SetLongExpoWindowA7Rev3(A7Caller& c, uint32_t width, uint32_t height, uint32_t x,
                                uint32_t y) {
  StoreWindow(c.state, width, height, x, y);
  const A7Mode m = A7ModeOf(c);
  HRESULT hr = Write(c, 0x0200, m.deep ? 1 : 0);
  if (FAILED(hr)) return hr;
  uint32_t lines = height + 20;
  if (m.index == 0 && !m.deep) {
    hr = WindowIndex0(c, width, height, x, y, 34, 0x0008, true);
  } else {
    const A7WindowRow& r = kLongWindow[std::min<uint8_t>(m.index, 2)];
    hr = WindowTable(c, r);
    lines = r.lines;
  }
  if (FAILED(hr)) return hr;
  // Set once the window writes have succeeded. From here on RunA7Trigger may skip this setter when
  // its form asks for the window once, and ReadFrame sends good frames through DataProcess_PSV.
  c.state.long_mode.store(true, std::memory_order_relaxed);
  (void)SpeedForced(c);
  const A7LineTransfer t = TransferOf(c, width, lines, m.deep);
  // The same gated write as WriteGatedTransfer, but with the result checked after each row, so a
  // failure is passed on to the caller.
  const uint16_t rows[][2] = {
      {0x5200, 0}, {0x5A00, t.word}, {0x5C00, t.low}, {0x5E00, t.high}, {0x5200, 1}};
  for (const auto& r : rows) {
    hr = Write(c, r[0], r[1]);
    if (FAILED(hr)) return hr;
  }
  return hr;
}

// Starts a long exposure in two rounds. The first uses 1000 us with the long line length and the
// pulse list; the second programs the real exposure, restores the speed, arms the sensor and
// writes the frame count n to 0x0A00. The release list comes last, since it lets the already armed
// frame begin.
HRESULT RunLongStart(A7Caller& c, const A7LongStartForm& form, uint16_t n, uint32_t exposure_us) {
  (void)form.exposure(c, 1000);
  // The long line length goes to the camera only; the member keeps the speed's.
  HRESULT hr = Write(c, form.line_register, A7LongLineLength(A7ModeOf(c)));
  if (FAILED(hr)) return hr;
  // The `||` chain stops at the first failure and leaves its code in hr, so no later register is
  // written after a failed one.
  if (FAILED(hr = Write(c, 0xB600, 0)) || FAILED(hr = Write(c, 0xE600, 0)) ||
      FAILED(hr = WriteSensorRegPair(&c.usb, 0x0A, 1)) ||
      FAILED(hr = WriteRegisterList(&c.usb, form.pulse.data(), uint32_t(form.pulse.size()))))
    return hr;
  (void)form.exposure(c, exposure_us);
  (void)SpeedForced(c);
  // 0x0A00 goes to 0 before it receives n, so the count is written from a stopped state even if
  // the pulse list ended differently on another board's form.
  if (FAILED(hr = WriteRegisterList(&c.usb, form.arm.data(), uint32_t(form.arm.size()))) ||
      FAILED(hr = WriteSensorRegPairList(&c.usb, form.arm_sensor.data(),
                                         uint32_t(form.arm_sensor.size()))) ||
      FAILED(hr = Write(c, 0x0A00, 0)) || FAILED(hr = WriteSensorRegPair(&c.usb, 0x60, 0x11)) ||
      FAILED(hr = Write(c, 0x0A00, n)))
    return hr;
  return Sensor(c, kLongReleaseA7);
}

HRESULT TriggerFrames1(A7Caller& c, uint16_t n, uint32_t exposure_us) {
  return RunLongStart(c, kA7Rev3LongStart, n, exposure_us);
}

uint32_t A7FooterOf(const A7FooterForm& form, uint16_t read, A7Mode mode, uint32_t window_y,
                    uint32_t window_height) {
  // The other sources deliver the footer itself, so the value read is returned unchanged.
  if (form.source != A7FooterSource::kWindowRegister) return read;
  // The colour variant counts the footer from the window: 16 bits, as the camera's.
  if (mode.index == 0) {
    // The subtraction is kept to 16 bits. A window at y = 0 with 1000 rows and a read of 1080
    // gives 26; at y = 3000 with 300 rows the sum reaches 3250, so the first form applies and a
    // read of 340 gives 15. A read larger than the other terms wraps to a high number.
    return uint16_t(window_y + window_height >= 3250 ? 3355 - window_y - read
                                                     : window_height - read + 106);
  }
  return uint16_t(window_height - read + 57);
}

HRESULT RunDataProcess(A7Caller& c, const A7FooterForm& form, PlbFrame& frame, uint32_t width,
                       std::optional<uint8_t> trailer_byte) {
  // Finishes a long-exposure frame: finds the footer, moves the frame's start past the rows it
  // names, then stops the output and puts the sensor back. The closing writes run whether or not a
  // footer was found.
  const A7Mode m = A7ModeOf(c);
  std::optional<uint16_t> read;
  switch (form.source) {
    // The byte comes from the caller, which already has the frame in memory, so this source needs
    // no register access. An empty optional counts as a failed read.
    case A7FooterSource::kTrailerByte:
      if (trailer_byte.has_value()) read = *trailer_byte;
      break;
    case A7FooterSource::kModeRegister:
    case A7FooterSource::kWindowRegister: {
      if (form.source == A7FooterSource::kWindowRegister) win::SleepMs(100);
      uint16_t word = 0;
      // Register 0xE200 serves the mode-register source outside index 0 deep. Index 0 deep and the
      // window-register source read 0xE400, the latter after a pause of 100 ms.
      const uint16_t reg = form.source == A7FooterSource::kModeRegister && !(m.index == 0 && m.deep)
                               ? 0xE200
                               : 0xE400;
      if (SUCCEEDED(ReadRegister(&c.usb, reg, &word))) read = word;
      break;
    }
  }
  if (!read.has_value()) {
    // Without a footer the frame keeps its start: a guess would shift a good frame.
    OSTREL_TRACE_ERROR("%s: footer read failed", "DataProcess_PSV");
  } else {
    const uint32_t footer = A7FooterOf(form, *read, m, c.state.y.load(std::memory_order_relaxed),
                                       c.state.height.load(std::memory_order_relaxed));
    OSTREL_TRACE("%s: footer = %u", "DataProcess_PSV", footer);
    const uint32_t rows = A7FooterSkipRows(form.rule, m, footer);
    // Moves the pointer and copies no pixels. Deep pixels take two bytes: 5 rows of 2304 pixels
    // skip 23040 bytes. `width` must be the row length really read, or the image would be sheared.
    // A caller that owns the buffer has to keep its original address.
    frame.data += size_t(rows) * width * (m.deep ? 2 : 1);
  }
  if (form.source == A7FooterSource::kWindowRegister) {
    (void)Write(c, 0x0A00, 0);
    win::SleepMs(1);
    (void)Write(c, 0x1002, 0x0101);  // sensor byte 0x01 = 0x01
    return S_OK;
  }
  (void)Write(c, 0x0A00, 0);
  return Sensor(c, kLongEnd);
}

HRESULT DataProcess_PSV(A7Caller& c, PlbFrame& frame, uint32_t width) {
  return RunDataProcess(c, kA7Rev3Process, frame, width, std::nullopt);
}

// Counts 0 and 0xFFFF stop the sensor, the latter then starting free running; a count of 1 takes a
// single frame by the short or the long path, depending on the exposure time. The form's flags
// select the steps in which boards differ.
HRESULT RunA7Trigger(A7Caller& c, const A7TriggerForm& form, uint16_t n) {
  A7State& s = c.state;
  if (n == 0 || n == 0xFFFF) {
    HRESULT hr = FpgaA7(c, kStopTable);
    if (FAILED(hr)) return hr;
    (void)c.pipeline.CallExpoProcGain();
    if (form.black_level) (void)c.pipeline.PlbApplyBlackLevel();
    // Puts the normal window back, which matters after a long exposure. SetSensorWindow11 itself
    // starts the output when the camera isn't in trigger mode; the write after it covers trigger
    // mode too and has its failure answered.
    StoredWindow(c, SetSensorWindow11);
    if (n == 0xFFFF && FAILED(hr = Write(c, 0x0A00, 0xFFFF))) return hr;
    s.long_mode.store(false, std::memory_order_relaxed);
    return S_OK;
  }
  // Only a single frame can be taken: a count the camera would never deliver is refused
  // before anything reaches it, or, where the form says so, leaves the camera as it is.
  if (n != 1) return form.refuse_counts ? E_INVALIDARG : S_OK;
  const uint32_t exposure = c.pipeline.PlbGetExpoTime();
  HRESULT hr = S_OK;
  if (exposure > kA7LongExposureFrom) {
    // With `window_once`, consecutive long frames reuse the window already on the camera. The flag
    // still being set proves that no normal window was written in between.
    if (!form.window_once || !s.long_mode.load(std::memory_order_relaxed)) {
      if (FAILED(hr = StoredLongWindow(c))) return hr;
    }
    if (form.rearm_steps) {
      if (FAILED(hr = Write(c, 0x1200, 5))) return hr;
      win::SleepMs(3);
      (void)c.pipeline.CallExpoProcGain();
      if (form.black_level) (void)c.pipeline.PlbApplyBlackLevel();
    }
    // long_mode is set again after the start although the window setter did so, because the setter
    // is skipped for repeated frames. On failure the function returns before this store.
    if (FAILED(hr = TriggerFrames1(c, 1, exposure))) return hr;
    s.long_mode.store(true, std::memory_order_relaxed);
    return S_OK;
  }
  // Coming from a long exposure, the camera still has the long window and registers 0xB600 and
  // 0xE600 in their armed state. They are put back to 0 and 1, and the normal window is written,
  // before the short frame is requested.
  if (form.leave_long && s.long_mode.load(std::memory_order_relaxed)) {
    if (FAILED(hr = Write(c, 0x1200, 5))) return hr;
    win::SleepMs(3);
    (void)c.pipeline.CallExpoProcGain();
    if (form.black_level) (void)c.pipeline.PlbApplyBlackLevel();
    if (FAILED(hr = Write(c, 0xB600, 0)) || FAILED(hr = Write(c, 0xE600, 1))) return hr;
    StoredWindow(c, SetSensorWindow11);
  }
  // The counter is cleared first, then the sensor list is sent, and the 1 at the end requests the
  // frame. The form decides whether a failure of the clearing write ends the trigger.
  hr = Write(c, 0x0A00, 0);
  if (FAILED(hr) && form.zero_write_answered) return hr;
  if (FAILED(hr = Sensor(c, kSingleFrame)) || FAILED(hr = Write(c, 0x0A00, 1))) return hr;
  s.long_mode.store(false, std::memory_order_relaxed);
  return S_OK;
}

// Brings the sensor into the state the new trigger mode wants: stopped for software triggers,
// running otherwise. The stream is reset 20 ms later to drop data from the old mode, followed by
// 30 ms before the caller goes on.
void SwitchTriggerModeA7(A7Caller& c, A7TriggerBody trigger) {
  (void)trigger(c, TriggerMode(c) ? 0 : 0xFFFF);
  win::SleepMs(20);
  (void)StreamReset(c.usb);
  win::SleepMs(30);
}

HRESULT TriggerFramesA7Rev3(A7Caller& c, uint16_t n) {
  return RunA7Trigger(c, kA7Rev3Trigger, n);
}

HRESULT SetRealtimeA7Rev3(CUsb& usb, uint8_t flag) {
  return WriteRegister(&usb, 0x5100, flag);
}
HRESULT SetRealtime(CUsb& usb, uint8_t flag) {
  return WriteRegister(&usb, 0xEA00, flag);
}

uint32_t GetCapabilities(CUsb& usb, uint16_t version) {
  // The qualified name switches virtual dispatch off. CTecA7Rev3::GetCaps calls this function, so
  // a dispatched call could come straight back here and recurse without end. Versions from 0x0300
  // on add bit 0.
  return usb.CUsb::GetCaps() | (version >= 0x0300 ? 0x1u : 0u);
}

// Closes the frame gate, resets the stream and opens the gate again, with pauses between the
// steps, so that buffered data is discarded while no new frame can enter.
HRESULT DdrFlushA7Rev3(CUsb& usb) {
  HRESULT hr = WriteRegister(&usb, 0x5200, 0);
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  if (FAILED(hr = StreamReset(usb))) return hr;
  win::SleepMs(30);
  if (FAILED(hr = WriteRegister(&usb, 0x5200, 1))) return hr;
  win::SleepMs(1);
  return S_OK;
}

int32_t ReadFrame(A7Caller& c, PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop,
                  uint16_t version) {
  return ReadFrame(c, frame, width, height, stop, kTrailersRev3, version);
}

int32_t ReadFrame(A7Caller& c, PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop,
                  std::span<const VersionedTrailer> trailers, uint16_t version) {
  // The trailer layout follows from the version, and the wait limit from the trigger mode and the
  // longest exposure. A missing model record leaves the capacity at 0.
  FrameReadPlan plan = TrailerPlan(trailers, version);
  plan.wait_ms = FrameWaitLimitMs(TriggerMode(c), c.pipeline.m_expo_max);
  plan.capacity = c.usb.m_model != nullptr ? c.usb.m_model->framesize : 0;
  const A7Mode m = A7ModeOf(c);
  // At index 0 deep and at the binned indexes the read is the whole mode, whatever
  // region the request names; at index 0 with 8 bits it is the window the sensor got.
  PlbFrame request = frame;
  if (m.index != 0 || m.deep) {
    const A7Resolution& r = ResolutionOf(m.index);
    // The request is a copy, so clearing use_effective here doesn't change the caller's frame.
    // Width and height are replaced as well, as the camera sends the whole mode.
    request.use_effective = 0;
    width = r.width, height = r.height;
  }
  // The row length in pixels that the footer step needs. It follows the effective region where one
  // is in use; a reversed region counts as 0 and not as a huge unsigned number.
  const uint32_t row_pixels =
      request.use_effective != 0
          ? uint32_t(std::max(0, request.effective.right - request.effective.left))
          : width;
  const RawRead read = [&](uint8_t* /*buffer*/, uint32_t bytes, uint32_t wait_ms) {
    return c.pipeline.PlbUsbReadFrame(c.usb, request, bytes, wait_ms, stop);
  };
  const int32_t r = ReadRawFrameWith(read, request, width, height, plan);
  // Results are handed back by member, because the read worked on the copy. frame.data still
  // points at the start of the buffer at this moment.
  frame.trailer_length = request.trailer_length;
  frame.info = request.info;
  // The footer applies to complete frames (r == 1) taken in long mode. Its result is dropped: a
  // failed footer step doesn't turn a good frame into a failed read.
  if (r == 1 && c.state.long_mode.load(std::memory_order_relaxed))
    (void)DataProcess_PSV(c, frame, row_pixels);
  return r;
}

// The common start-up with this board's trigger, plus a final write of 1 to 0xEE00 once everything
// before it has succeeded.
HRESULT StartSensorA7Rev3(A7Caller& c) {
  const HRESULT hr = StartSteps(c, TriggerFramesA7Rev3);
  if (FAILED(hr)) return hr;
  return Write(c, 0xEE00, 1);
}

HRESULT StartSensorA7Alt(A7Caller& c) {
  return StartSteps(c, cooled_b::TriggerFrames4);
}

// Programs the readout mode, gives it 100 ms, then writes the whole-frame window of that mode. A
// region chosen earlier is lost here, because the setter stores the new window.
void LoadSensorModeA7(A7Caller& c) {
  const A7Mode m = A7ModeOf(c);
  WriteReadoutMode(c, m);
  win::SleepMs(100);
  const A7Resolution& r = ResolutionOf(m.index);
  SetSensorWindow11(c, r.width, r.height, 0, 0);
}

HRESULT StartSensorA7Alt2(A7Caller& c) {
  return StartSensorA7Alt2(c, cooled_b::TriggerFrames3);
}

// The same order as StartSteps, but after the two opening lists failures are dropped, including
// those of the trigger body. The function therefore returns S_OK once kSensorStart has been
// written.
HRESULT StartSensorA7Alt2(A7Caller& c, A7TriggerBody trigger) {
  HRESULT hr = FpgaA7(c, kStartHold);
  if (FAILED(hr)) return hr;
  LoadSensorModeA7(c);
  if (FAILED(hr = Sensor(c, kSensorStart))) return hr;
  (void)Write(c, 0x0200, A7ModeOf(c).deep ? 1 : 0);
  (void)SpeedForced(c);
  (void)Write(c, 0xB400, 0);
  (void)Write(c, 0xB600, 0);
  (void)Write(c, 0xE800, 0x0014);
  (void)SetExpoTimeByLines1(c, 1000);
  (void)trigger(c, 0xFFFF);
  win::SleepMs(600);
  (void)trigger(c, 0);
  (void)Write(c, 0x5200, 1);
  if (!TriggerMode(c)) (void)trigger(c, 0xFFFF);
  return S_OK;
}

// SetSensorWindow11 writes 0x0200 again from the pipeline's depth. The pipeline must therefore
// already hold the value passed as `deep`, or the window setter would undo the depth written here.
void SetDepthA7Rev3(A7Caller& c, bool deep, A7TriggerBody trigger) {
  (void)Write(c, 0x0A00, 0);
  win::SleepMs(1);
  (void)StreamReset(c.usb);
  win::SleepMs(1);
  (void)Write(c, 0x5200, 0);
  (void)Write(c, 0x0200, deep ? 1 : 0);
  c.state.long_mode.store(false, std::memory_order_relaxed);
  // The binned modes keep their readout mode at either depth, so window, gate and restart are
  // enough. Index 0 uses another value in 0x1200 when deep, and the sensor rows have to be sent
  // again after it.
  if (c.pipeline.m_resolution != 0) {
    StoredWindow(c, SetSensorWindow11);
    (void)Write(c, 0x5200, 1);
    if (!TriggerMode(c)) (void)trigger(c, 0xFFFF);
    return;
  }
  (void)Write(c, 0xB600, 0);
  (void)Write(c, 0xE600, 1);
  (void)Write(c, 0x1200, deep ? 4 : 1);
  (void)Sensor(c, kSensorStartAfterSleep);
  StoredWindow(c, SetSensorWindow11);
  (void)c.pipeline.CallExpoProcGain();
  (void)StreamReset(c.usb);
  (void)Write(c, 0x5200, 1);
  if (!TriggerMode(c)) (void)Write(c, 0x0A00, 0xFFFF);
}

HRESULT SetStillResolutionA7(A7Caller& c, uint8_t index) {
  // The index is stored first because LoadSensorModeA7 takes mode and window from the pipeline.
  // The gain and exposure call follows the mode change, since gain code and exposure lines both
  // depend on the mode.
  c.pipeline.m_resolution = index;
  (void)Write(c, 0x0A00, 0);
  (void)DdrFlushA7Rev3(c.usb);
  LoadSensorModeA7(c);
  (void)c.pipeline.CallExpoProcGain();
  return Write(c, 0x0A00, 0xFFFF);
}

// ---- Driver: the first board -------------------------------------------------------------------


const OpenForm kOpenUsbA7{.chip_reg = 0xFFFF,
                          .first_wait_ms = 0,
                          .interval_ms = 30,
                          .limit_ms = 2999,
                          .give_up = GiveUp::kMoreThan,
                          .result = OpenResult::kZero};

const A7FirstRow kCTecA7Mono = {.frame = CooledFrameRow("CTecA7Mono", 0x106D, 0x1076, kA7ChipId,
                                                        &kOpenUsbA7, kTrailerFirstA7, false),
                                .start_answers_triggers = false};
const A7FirstRow kCTecA7Color = {.frame = CooledFrameRow("CTecA7Color", 0x106B, 0x1075, kA7ChipId,
                                                         &kOpenUsbA7, kTrailerFirstA7, false),
                                 .start_answers_triggers = true};

CTecA7::CTecA7(const A7FirstRow& row, const ModelRecord* model, Implcfg* config,
               const std::string& path)
    : A7SensorBoard<CTecA7>(row.frame, model, config, path), m_row(row) {}

CTecA7::~CTecA7() = default;

HRESULT CTecA7::InitSensor() {
  A7Caller c = caller();
  return StartSensorA7First(c, kA7FirstTrigger, m_row.start_answers_triggers);
}

int32_t CTecA7::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  A7Caller c = caller();
  return ReadFrameA7First(c, frame, width, height, stop);
}

HRESULT CTecA7::SetExpoTimeInternal(uint32_t time) {
  A7Caller c = caller();
  return uncooled_b::SetExpoTimeByLines3(c, time);
}

HRESULT CTecA7::SetSensorWindowA7(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  A7Caller c = caller();
  return SetWindowA7First(c, width, height, x, y);
}

HRESULT CTecA7::SetLongExpoWindowA7(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  A7Caller c = caller();
  return SetLongWindowA7First(c, width, height, x, y);
}

HRESULT CTecA7::TriggerLongExpoA7(uint16_t n, uint32_t exposure_us) {
  A7Caller c = caller();
  return uncooled_b::LongTriggerRev2(c, n, exposure_us);
}

void CTecA7::SetHighBitDepth(bool deep) {
  A7Caller c = caller();
  SetDepthA7First(c, kA7FirstTrigger, deep);
}

HRESULT CTecA7::SoftwareTrigger(uint16_t count) {
  A7Caller c = caller();
  return TriggerA7First(c, kA7FirstTrigger, count);
}

// ---- The first board's bodies -------------------------------------------------------------------

const A7FirstTriggerForm kA7FirstTrigger{.refuse_counts = true, .depth_modes = kFirstDepthModes};

namespace {

HRESULT StoredWindowFirst(A7Caller& c) {
  return SetWindowA7First(c, c.state.width.load(std::memory_order_relaxed),
                          c.state.height.load(std::memory_order_relaxed),
                          c.state.x.load(std::memory_order_relaxed),
                          c.state.y.load(std::memory_order_relaxed));
}

}  // namespace

// The first board's start-up goes through its own window and exposure functions and needs longer
// pauses between steps. A failed sensor list ends it on both models; failed triggers end it where
// `answer_triggers` is set.
HRESULT StartSensorA7First(A7Caller& c, const A7FirstTriggerForm& form, bool answer_triggers) {
  const A7Mode m = A7ModeOf(c);
  win::SleepMs(100);
  WriteReadoutMode(c, m);
  win::SleepMs(100);
  const A7Resolution& r = ResolutionOf(m.index);
  (void)SetWindowA7First(c, r.width, r.height, 0, 0);
  win::SleepMs(100);
  HRESULT hr = Sensor(c, kSensorStart);
  if (FAILED(hr)) return hr;
  (void)Write(c, 0x0200, m.deep ? 1 : 0);
  win::SleepMs(20);
  (void)SpeedForced(c);
  (void)Write(c, 0xB400, 1);
  (void)Write(c, 0xB600, 0);
  (void)WriteCcdFpgaReg(&c.usb, 0xE800, 0x0014);
  win::SleepMs(20);
  (void)uncooled_b::SetExpoTimeByLines3(c, 1000);
  if (FAILED(hr = TriggerA7First(c, form, 0xFFFF)) && answer_triggers) return hr;
  win::SleepMs(600);
  if (FAILED(hr = TriggerA7First(c, form, 0)) && answer_triggers) return hr;
  // The order of the conditions matters: the trigger runs only in free running, and its failure is
  // returned only with `answer_triggers`.
  if (!TriggerMode(c) && FAILED(hr = TriggerA7First(c, form, 0xFFFF)) && answer_triggers) return hr;
  return S_OK;
}

int32_t ReadFrameA7First(A7Caller& c, PlbFrame& frame, uint32_t width, uint32_t height,
                         win::Event* stop) {
  const A7Mode m = A7ModeOf(c);
  FrameReadPlan plan = TrailerPlan(kTrailerFirstA7, 0);
  plan.wait_ms = FrameWaitLimitMs(TriggerMode(c), c.pipeline.m_expo_max);
  plan.capacity = c.usb.m_model != nullptr ? c.usb.m_model->framesize : 0;
  // Outside index 0 with 8 bits the read is the whole mode, whatever the request names.
  PlbFrame request = frame;
  if (m.index != 0 || m.deep) {
    const A7Resolution& r = ResolutionOf(m.index);
    request.use_effective = 0;
    width = r.width, height = r.height;
  }
  const uint32_t row_pixels =
      request.use_effective != 0
          ? uint32_t(std::max(0, request.effective.right - request.effective.left))
          : width;
  uint64_t trailer_at = 0;
  const RawRead read = [&](uint8_t* /*buffer*/, uint32_t bytes, uint32_t wait_ms) {
    // Notes where the trailer begins for the size the plan arrived at. A read of 1004 bytes with
    // the 4-byte trailer puts it at 1000. The value is used after a successful read, when this
    // function has run.
    trailer_at = bytes - plan.trailer->length;
    return c.pipeline.PlbUsbReadFrame(c.usb, request, bytes, wait_ms, stop);
  };
  const int32_t r = ReadRawFrameWith(read, request, width, height, plan);
  frame.info = request.info;
  if (r == 1 && c.state.long_mode.load(std::memory_order_relaxed)) {
    // The footer is the first trailer byte, after the pixels and the rows that follow.
    (void)RunDataProcess(c, kA7FirstProcess, frame, row_pixels, frame.data[trailer_at]);
  }
  return r;
}

// Sends window, depth and speed but doesn't stop or restart the output, so callers have to do that
// around it. Failures of the window writes are dropped; the result is that of the speed.
HRESULT SetWindowA7First(A7Caller& c, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  StoreWindow(c.state, width, height, x, y);
  const A7Mode m = A7ModeOf(c);
  (void)Write(c, 0x0200, m.deep ? 1 : 0);
  if (m.index == 2) {
    (void)FpgaA7(c, kFirstWindowBin3);
  } else if (m.index == 1) {
    (void)FpgaA7(c, kFirstWindowBin2);
  } else if (m.deep) {
    (void)FpgaA7(c, kFirstWindowDeep);
    (void)Write(c, 0xA800, 0x001A);
  } else {
    // With height 240 and y = 100 the sensor gets 268, 269 and 268, then 134 as first row and 389
    // as last. Width and x go to the FPGA in units of eight pixels here, where WindowIndex0 uses
    // four.
    const uint16_t rows[] = {0x218, uint16_t(height + 28),     0x21C,  uint16_t(height + 29),
                             0x21E, uint16_t(height + 28),     0x2DC,  uint16_t(y + 34),
                             0x2DD, uint16_t(height + y + 49), 0xFFFF, 10};
    (void)Sensor(c, rows);
    (void)Write(c, 0xA200, uint16_t(width >> 3));
    (void)Write(c, 0xA400, uint16_t(height + 20));
    (void)Write(c, 0xA600, uint16_t((x >> 3) + 10));
    (void)Write(c, 0xA800, 0x001A);
  }
  c.state.long_mode.store(false, std::memory_order_relaxed);
  return SpeedForced(c);
}

// Sensor rows equal to those of SetWindowA7First, but 0xA800 takes 0x000C instead of 0x001A. The
// flag is set after the writes, so a call that returned early leaves long_mode as it was.
HRESULT SetLongWindowA7First(A7Caller& c, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  StoreWindow(c.state, width, height, x, y);
  const A7Mode m = A7ModeOf(c);
  HRESULT hr = Write(c, 0x0200, m.deep ? 1 : 0);
  if (FAILED(hr)) return hr;
  if (m.index == 2) {
    (void)FpgaA7(c, kFirstLongBin3);  // a failure ends only this table
  } else if (m.index == 1) {
    if (FAILED(hr = FpgaA7(c, kFirstLongBin2))) return hr;
  } else if (m.deep) {
    if (FAILED(hr = FpgaA7(c, kFirstWindowDeep)) || FAILED(hr = Write(c, 0xA800, 0x000C)))
      return hr;
  } else {
    const uint16_t rows[] = {0x218, uint16_t(height + 28),     0x21C,  uint16_t(height + 29),
                             0x21E, uint16_t(height + 28),     0x2DC,  uint16_t(y + 34),
                             0x2DD, uint16_t(height + y + 49), 0xFFFF, 10};
    const uint16_t fpga[] = {0xA200, uint16_t(width >> 3),    0xA400, uint16_t(height + 20),
                             0xA600, uint16_t((x >> 3) + 10), 0xA800, 0x000C};
    if (FAILED(hr = Sensor(c, rows)) || FAILED(hr = FpgaA7(c, fpga))) return hr;
  }
  c.state.long_mode.store(true, std::memory_order_relaxed);
  (void)SpeedForced(c);
  return S_OK;
}

void SetDepthA7First(A7Caller& c, const A7FirstTriggerForm& form, bool deep) {
  (void)c.usb.bLegacyInit(0);
  // At index 0 a depth change restarts the sensor: mode register, sensor rows, stored window, then
  // a 600 ms run at 1000 us and a stop. The binned modes need just the depth register and the
  // speed written below.
  if (c.pipeline.m_resolution == 0) {
    c.state.long_mode.store(false, std::memory_order_relaxed);
    (void)WriteCcdFpgaReg(&c.usb, 0xB600, 0);
    (void)WriteRegisterList(&c.usb, form.depth_modes.data(), uint32_t(form.depth_modes.size()));
    (void)Write(c, 0x1200, deep ? 4 : 1);
    (void)Sensor(c, kSensorStartAfterSleep);
    (void)StoredWindowFirst(c);
    (void)c.pipeline.CallExpoProcGain();
    (void)uncooled_b::SetExpoTimeByLines3(c, 1000);
    (void)TriggerA7First(c, form, 0xFFFF);
    win::SleepMs(600);
    (void)TriggerA7First(c, form, 0);
    (void)ostrel::StreamReset(c.usb);
    if (!TriggerMode(c)) (void)TriggerA7First(c, form, 0xFFFF);
  }
  (void)Write(c, 0x0200, deep ? 1 : 0);
  (void)SpeedForced(c);
  (void)c.usb.bLegacyInit(3);
}

HRESULT TriggerA7First(A7Caller& c, const A7FirstTriggerForm& form, uint16_t count) {
  A7State& s = c.state;
  const uint32_t exposure = c.pipeline.PlbGetExpoTime();
  const bool long_exposure = exposure > kA7LongExposureFrom;
  // Short exposures accept any count, since it is written to 0x0A00 as it is. For long ones a
  // larger count is refused before the camera has been touched, if the form says so.
  if (long_exposure && form.refuse_counts && count != 0 && count != 1 && count != 0xFFFF)
    return E_INVALIDARG;
  HRESULT hr = S_OK;
  // This block doesn't return. With a short exposure the code below runs as well and writes the
  // count again, so a stop ends with 0x0A00 = 0 and free running ends with 0xFFFF.
  if (count == 0 || count == 0xFFFF) {
    if (FAILED(hr = FpgaA7(c, kStopTable))) return hr;
    (void)c.pipeline.CallExpoProcGain();
    (void)c.pipeline.PlbApplyBlackLevel();
    StoredWindow(c, form.window);
    if (count == 0xFFFF && FAILED(hr = Write(c, 0x0A00, 0xFFFF))) return hr;
    s.long_mode.store(false, std::memory_order_relaxed);
  }
  if (!long_exposure) {
    // Already false if the stop block above has run. Otherwise the last frame was a long one, and
    // mode register, gain, black level and the normal window have to be restored before a short
    // frame.
    if (s.long_mode.load(std::memory_order_relaxed)) {
      if (FAILED(hr = Write(c, 0x1200, 5))) return hr;
      win::SleepMs(3);
      (void)c.pipeline.CallExpoProcGain();
      (void)c.pipeline.PlbApplyBlackLevel();
      if (FAILED(hr = WriteRegisterList(&c.usb, form.leave_rows.data(), uint32_t(form.leave_rows.size()))))
        return hr;
      StoredWindow(c, form.window);
    }
    if (FAILED(hr = WriteSensorRegPair(&c.usb, 0x0A, 1)) || FAILED(hr = Write(c, 0x0A00, 0)) ||
        FAILED(hr = Write(c, 0x0A00, count)))
      return hr;
    s.long_mode.store(false, std::memory_order_relaxed);
    return S_OK;
  }
  if (count != 1) return S_OK;  // 0 and continuous stopped the sensor above
  // A window that is still programmed from the previous long frame is reused. The writer is taken
  // from the form, so a board can share this function and bring its own window.
  if (!s.long_mode.load(std::memory_order_relaxed)) {
    if (FAILED(hr = form.long_window(c, s.width.load(std::memory_order_relaxed),
                                     s.height.load(std::memory_order_relaxed),
                                     s.x.load(std::memory_order_relaxed),
                                     s.y.load(std::memory_order_relaxed))))
      return hr;
  }
  if (FAILED(hr = Write(c, 0x1200, 5))) return hr;
  win::SleepMs(3);
  (void)c.pipeline.CallExpoProcGain();
  (void)c.pipeline.PlbApplyBlackLevel();
  if (FAILED(hr = form.long_start(c, 1, exposure))) return hr;
  s.long_mode.store(true, std::memory_order_relaxed);
  return S_OK;
}

// ---- The second colour variant ------------------------------------------------------------------

namespace {

// Sensor rows of the variant's readouts as (register, data).
struct ByteRow {
  uint8_t reg, data;
};
constexpr ByteRow kBCommonHead[] = {{0x3E, 0x33}, {0x44, 0x6E}, {0x45, 0x32}, {0x46, 0x3E},
                                    {0x4F, 0x28}, {0x51, 0x32}, {0x52, 0x00}, {0x53, 0x05},
                                    {0x54, 0x30}, {0x6F, 0x48}, {0x70, 0x2A}, {0x71, 0x99},
                                    {0x7B, 0x30}};
constexpr ByteRow kBCommonTail[] = {
    {0x98, 0x7E}, {0xA5, 0xE1}, {0xA6, 0x65}, {0xA7, 0xA0}, {0xA8, 0x81}, {0xAB, 0x40},
    {0xAC, 0x9C}, {0xAE, 0x16}, {0xAF, 0x42}, {0xB0, 0x40}, {0xB1, 0x9C}, {0xB8, 0x70},
    {0xB9, 0x70}, {0xC0, 0x41}, {0xC3, 0x55}, {0xFA, 0x03}, {0xFB, 0x01}};
constexpr ByteRow kBFullHead[] = {{0x00, 0x04}, {0x01, 0x01}, {0x12, 0x02}};
constexpr ByteRow kBFullTail[] = {{0x0E, 0x0C}, {0x0F, 0x20}, {0x23, 0x02}, {0x25, 0x40},
                                  {0x27, 0x1A}, {0x28, 0x03}, {0x29, 0x54}, {0x8F, 0x05}};
constexpr ByteRow kBSkipHead[] = {{0x00, 0x54}, {0x01, 0x01}, {0x0E, 0x04}, {0x0F, 0x20},
                                  {0x12, 0x02}, {0x23, 0x12}, {0x25, 0x10}, {0x27, 0x08},
                                  {0x28, 0x01}, {0x29, 0x14}};
constexpr ByteRow kBBinHead[] = {{0x00, 0x74}, {0x01, 0x01}, {0x0E, 0x0C}, {0x0F, 0x60},
                                 {0x12, 0x06}, {0x23, 0x12}, {0x25, 0x30}, {0x27, 0x18},
                                 {0x28, 0x03}, {0x29, 0x14}};
constexpr ByteRow kB8F15[] = {{0x8F, 0x15}};

constexpr size_t kBModeRows = 41;
using BModeTable = std::array<uint16_t, 2 * kBModeRows>;
// The parts in order as host pairs {0x1002, register << 8 | data}.
constexpr BModeTable ModeTableOf(std::initializer_list<std::span<const ByteRow>> parts) {
  // Writes the rows one after another, so the order of `parts` is the order on the wire: {0x0E,
  // 0x0C} becomes the pair 0x1002, 0x0E0C. Evaluated at compile time, one row too many fails to
  // build; missing rows would leave pairs of zeros, which the static_asserts on the row sums below
  // rule out.
  BModeTable t{};
  size_t n = 0;
  for (std::span<const ByteRow> part : parts) {
    for (const ByteRow& r : part) {
      t[n++] = 0x1002;
      t[n++] = uint16_t(r.reg << 8 | r.data);
    }
  }
  return t;
}
constexpr BModeTable kBFullTable =
    ModeTableOf({kBFullHead, kBCommonHead, kBCommonTail, kBFullTail});
constexpr BModeTable kBSkipTable = ModeTableOf({kBSkipHead, kBCommonHead, kB8F15, kBCommonTail});
constexpr BModeTable kBBinTable = ModeTableOf({kBBinHead, kBCommonHead, kB8F15, kBCommonTail});
static_assert(std::size(kBFullHead) + std::size(kBCommonHead) + std::size(kBCommonTail) +
                  std::size(kBFullTail) ==
              kBModeRows);
static_assert(std::size(kBSkipHead) + std::size(kBCommonHead) + 1 + std::size(kBCommonTail) ==
              kBModeRows);
// Pins the position of register 0x8F, which closes the full table but stands between the common
// parts in the other two: after 10 head rows and 13 common rows it is row 23, and the + 1 picks
// the data word.
static_assert(kBFullTable[2 * kBModeRows - 1] == 0x8F05 && kBSkipTable[2 * 23 + 1] == 0x8F15);

constexpr VersionedTrailer kTrailerB[] = {
    {0, {.length = 12, .decodes = false, .stored = false, .extra_rows = 12}}};

HRESULT BExposure(CTecA7B& d, A7Caller& c, uint32_t time_us) {
  const A7Exposure e = A7BExposureOf(time_us, c.state.line_length.load(std::memory_order_relaxed),
                                     d.Readout(), c.state.height.load(std::memory_order_relaxed));
  // The shutter is split into 12 bits over two sensor bytes: 0x3A5 sends 0x06A5 and 0x0703. The
  // four pairs go out in one bulk transfer, so shutter and frame length arrive together. The
  // length passed is in bytes, 16 here, unlike WriteRegisterList, which takes a count of words.
  const uint16_t pairs[] = {0x1002, uint16_t(0x0600 | (e.shutter & 0xFF)),
                            0x1002, uint16_t(0x0700 | ((e.shutter >> 8) & 0x0F)),
                            0x4000, uint16_t(e.frame >> 16),
                            0x5000, uint16_t(e.frame & 0xFFFF)};
  return bWriteRegBulk(&c.usb, uint32_t(sizeof(pairs)), pairs);
}

}  // namespace

uint8_t A7BModeByte(A7BReadout r) {
  return r == A7BReadout::kFull ? 0x04 : r == A7BReadout::kSkip ? 0x54 : 0x74;
}

std::span<const uint16_t> A7BModeTable(A7BReadout r) {
  return r == A7BReadout::kFull ? kBFullTable : r == A7BReadout::kSkip ? kBSkipTable : kBBinTable;
}

// Same rounding and stretching as the family's rule, with at least 4 lines and a margin of 15. At
// line length 3024, 1000 us give 55512 / 3024 = 18 lines; a full readout with 1000 rows has base
// 1120, so frame 1120 and shutter 1102.
A7Exposure A7BExposureOf(uint32_t time_us, int32_t line_length, A7BReadout r,
                         uint32_t window_height) {
  uint64_t lines = 0;
  if (line_length > 0) {
    lines = (uint64_t(time_us) * 54 + uint64_t(line_length / 2)) / uint64_t(line_length);
    if (lines > 0xFFFFFFFFull) lines = 0;
  }
  A7Exposure e;
  e.lines = uint32_t(std::max<uint64_t>(lines, 4));
  // The base is held in 64 bits so that the binned form, three times the height plus 60, can't
  // wrap for a large height.
  uint64_t base = uint64_t(window_height) + 120;
  if (r == A7BReadout::kSkip) base = uint64_t(window_height) + 60;
  if (r == A7BReadout::kBin) base = (uint64_t(window_height) + 60) * 3;
  if (uint64_t(e.lines) + 15 < base) {
    e.frame = uint32_t(base);
    e.shutter = uint32_t(base - e.lines);
  } else {
    e.frame = e.lines >= 0xFFFFFFF0u ? 0xFFFFFFFFu : e.lines + 15;
    e.shutter = 15;
  }
  return e;
}

int32_t A7BLineLength(uint16_t level, A7BReadout r, bool usb3, bool deep) {
  // Per speed 0-2: USB 3 index 0, index 1; USB 2 index 0, index 1 skipped, binned.
  constexpr int32_t kSpeeds[][5] = {{3024, 1680, 12768, 4480, 1680},
                                    {2296, 1232, 9520, 3360, 1232},
                                    {1512, 840, 6384, 2240, 840}};
  // Levels from 3 on have no row and keep the start value. High depth doubles the length on USB 2;
  // the largest entry, 12768, becomes 25536 and still fits the 16-bit register it is written to.
  int32_t l = kA7BStartLineLength;
  if (level < std::size(kSpeeds)) {
    const int32_t* s = kSpeeds[level];
    if (usb3) {
      l = r == A7BReadout::kFull ? s[0] : s[1];
    } else {
      l = r == A7BReadout::kFull ? s[2] : r == A7BReadout::kSkip ? s[3] : s[4];
    }
  }
  return deep && !usb3 ? l * 2 : l;
}

RoiRect A7BAlignRoi(const RoiRect& rect, uint8_t index) {
  const A7Resolution& f = kA7BResolutions[std::min<uint8_t>(index, 1)];
  return AlignRegionA7(rect, 8, 64, f.width, f.height);
}

const A7BRow kCTecA7ColorB = {.frame = CooledFrameRow("CTecA7ColorB", 0x11E0, 0x11E1, kA7BChipId,
                                                      &kOpenUsbA7, kTrailerB, false)};

CTecA7B::CTecA7B(const A7BRow& row, const ModelRecord* model, Implcfg* config,
                 const std::string& path)
    : A7Board<CTecA7B>(row.frame, model, config, path), m_row(row) {
  // A non-zero line length from the beginning: an exposure computed before the first speed setting
  // would otherwise fall back to the minimum of 4 lines.
  m_state.line_length.store(kA7BStartLineLength, std::memory_order_relaxed);
}

CTecA7B::~CTecA7B() = default;

// The skip flag has an effect at a non-zero resolution index only; index 0 is read in full
// whatever the flag says.
A7BReadout CTecA7B::Readout() const {
  if (m_resolution == 0) return A7BReadout::kFull;
  return m_skip != 0 ? A7BReadout::kSkip : A7BReadout::kBin;
}

HRESULT CTecA7B::InitSensor() {
  // Register 0xB200 is held at 1 while window and speed are set and goes back to 0 afterwards. The
  // window setter already starts the output in free running, so that start is repeated below once
  // the hold is released.
  const uint16_t start[] = {0x0A00, 0,      0xB400, 7,      0xFFFF,
                            50,     0xB200, 1,      0x0200, uint16_t(PlbIsHighDepth() ? 1 : 0),
                            0x1002, 0x1F00, 0x1002, 0x2000};
  const HRESULT hr = WriteRegisterList(this, start, uint32_t(std::size(start)));
  if (FAILED(hr)) return hr;
  const A7Resolution& r = kA7BResolutions[std::min<uint8_t>(m_resolution, 1)];
  SetSensorWindowA7B(r.width, r.height, 0, 0);
  (void)SetSpeed(m_speed, true);
  (void)WriteRegister(this, 0xB200, 0);
  if (!Trigger()) (void)WriteRegister(this, 0x0A00, 0xFFFF);
  return S_OK;
}

void CTecA7B::ShutdownCamera() {
  (void)SoftwareTrigger(0);
  (void)SetFanSpeed(0);
}

int32_t CTecA7B::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  A7Caller c = caller();
  FrameReadPlan plan = TrailerPlan(kTrailerB, 0);
  plan.wait_ms = FrameWaitLimitMs(Trigger(), m_expo_max);
  plan.capacity = Cam::m_model != nullptr ? Cam::m_model->framesize : 0;
  const uint32_t row_pixels =
      frame.use_effective != 0 ? uint32_t(std::max(0, frame.effective.right - frame.effective.left))
                               : width;
  // The read works on the caller's frame directly, without a copied request as in the other
  // boards: this variant supports regions in each of its modes, so width and height stay as given.
  const RawRead read = [&](uint8_t* /*buffer*/, uint32_t bytes, uint32_t wait_ms) {
    return PlbUsbReadFrame(*this, frame, bytes, wait_ms, stop);
  };
  const int32_t r = ReadRawFrameWith(read, frame, width, height, plan);
  if (r == 1 && m_state.long_mode.load(std::memory_order_relaxed)) {
    (void)RunDataProcess(c, kA7BProcess, frame, row_pixels, std::nullopt);
  }
  return r;
}

HRESULT CTecA7B::SetExpoTimeInternal(uint32_t time) {
  A7Caller c = caller();
  return BExposure(*this, c, time);
}

HRESULT CTecA7B::SetExpoGainInternal(uint16_t gain) {
  const uint16_t code = GainCodeOf(kInverse12BitGain, gain);
  // The 12-bit code goes out in two layouts. For 0xABC, bytes 0x2C and 0x2D get 0xC0 and 0xAB, the
  // code shifted up by four bits; the three pairs from 0x2E to 0x33 get 0xBC and 0x0A.
  const uint16_t low = code & 0xFF, high = (code >> 8) & 0x0F;
  const uint16_t pairs[] = {0x1002, uint16_t(0x2C00 | ((code & 0x0F) << 4)),
                            0x1002, uint16_t(0x2D00 | ((code >> 4) & 0xFF)),
                            0x1002, uint16_t(0x2E00 | low),
                            0x1002, uint16_t(0x2F00 | high),
                            0x1002, uint16_t(0x3000 | low),
                            0x1002, uint16_t(0x3100 | high),
                            0x1002, uint16_t(0x3200 | low),
                            0x1002, uint16_t(0x3300 | high)};
  return bWriteRegBulk(this, uint32_t(sizeof(pairs)), pairs);
}

HRESULT CTecA7B::SetSpeedInternal(uint16_t level, bool /*force*/) {
  // The length is stored before it is written, so the next exposure calculation uses it. It
  // depends on readout and depth too, which is why the window and depth setters call SetSpeed
  // again.
  const int32_t l = A7BLineLength(level, Readout(), Usb3(), PlbIsHighDepth());
  m_state.line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

HRESULT CTecA7B::SetBlackLevel(int32_t level) {
  // Eleven bits reach the sensor, eight in 0x1F and three in 0x20. An 8-bit level is multiplied by
  // 64: level 10 is 640, 0x280, and sends 0x80 and 0x02. Levels up to 31 fit with 8 bits, and up
  // to 2047 with high depth.
  const uint16_t v = PlbIsHighDepth() ? uint16_t(level) : uint16_t(uint32_t(level) << 6);
  (void)SensorByte(0x1F, uint8_t(v & 0xFF));
  (void)SensorByte(0x20, uint8_t((v >> 8) & 0x07));
  // Sends the mode byte of the current readout again after the two level bytes. It is the plain
  // value, without the 2 that a long exposure adds to it.
  return SensorByte(0x00, A7BModeByte(Readout()));
}

RoiRect CTecA7B::AlignRoi(const RoiRect& rect) {
  return A7BAlignRoi(rect, m_resolution);
}

void CTecA7B::WriteRoiRegisters(const RoiRect& rect) {
  const A7Resolution& f = kA7BResolutions[std::min<uint8_t>(m_resolution, 1)];
  RoiRect r = rect;
  if (r.right <= r.left || r.bottom <= r.top || r.left < 0 || r.top < 0 || r.right > f.width ||
      r.bottom > f.height)
    r = {0, 0, f.width, f.height};
  SetSensorWindowA7B(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left),
                     uint32_t(r.top));
}

HRESULT CTecA7B::SetBinSkipMode(int32_t /*mode*/) {
  // The readout depends on the skip flag at this index, so the window is programmed again there.
  // The argument isn't used: Readout() takes the flag from the member, which has to be set before
  // this call.
  if (m_resolution == 1) StoredWindow();
  return S_OK;
}

HRESULT CTecA7B::WriteLineTransferA7B(uint32_t width, uint32_t lines) {
  // Depth decides how many bytes a line has, and it is taken from the pipeline here. `lines` must
  // already include the 12 extra rows; both callers add them.
  const A7LineTransfer t = A7LineTransferOf(width, lines, PlbIsHighDepth());
  (void)WriteRegister(this, 0x5A00, t.word);
  (void)WriteRegister(this, 0x5E00, t.high);
  return WriteRegister(this, 0x5C00, t.low);
}

void CTecA7B::SetSensorWindowA7B(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  StoreWindow(m_state, width, height, x, y);
  (void)WriteRegister(this, 0x0A00, 0);
  win::SleepMs(1);
  const A7BReadout r = Readout();
  // Packs a sensor register and one data byte into the word for 0x1002. The mask keeps the low
  // byte, so a two-byte value can be passed as it is: y = 200 gives 260, 0x104, and the words
  // 0x0804 and 0x0901.
  const auto sb = [](uint8_t reg, uint32_t data) { return uint16_t(reg << 8 | (data & 0xFF)); };
  if (r == A7BReadout::kFull) {
    (void)WriteRegister(this, 0x0800, 0);
    const uint16_t rows[] = {0x0400, 0,
                             0xA200, uint16_t(width >> 3),
                             0xA400, uint16_t(height + 12),
                             0xA600, uint16_t((x + 24) >> 3),
                             0xA800, 0x004F,
                             0x1002, sb(0x08, y + 60),
                             0x1002, sb(0x09, ((y + 60) >> 8) & 0x0F),
                             0x1002, sb(0x0A, height + 37),
                             0x1002, sb(0x0B, ((height + 37) >> 8) & 0x0F),
                             0x1002, sb(0x0E, 0x0C),
                             0x1002, sb(0x0F, 0x20),
                             0x1002, sb(0x10, 0),
                             0x1002, sb(0x11, 0),
                             0x1002, sb(0x24, 0x10),
                             0x1002, sb(0x25, 0x10),
                             0x1002, sb(0x26, 0),
                             0x1002, sb(0x27, 0x24),
                             0x1002, sb(0x28, 0x01),
                             0x1002, sb(0x29, 0)};
    (void)WriteRegisterList(this, rows, uint32_t(std::size(rows)));
    // The mode table has to follow the window rows, because it sets some of the same sensor bytes
    // again. 0x27, for instance, is 0x24 after the rows and 0x1A after the table; in the other
    // order the window's value would remain.
    const std::span<const uint16_t> mode = A7BModeTable(r);
    (void)WriteRegisterList(this, mode.data(), uint32_t(mode.size()));
    (void)WriteLineTransferA7B(width, height + 12);
  } else {
    const bool skip = r == A7BReadout::kSkip;
    // The requested y counts output rows, and the sensor start advances three rows for each of
    // them: y = 100 gives 358 when skipping and 360 when binning.
    const uint32_t v = skip ? 3 * y + 58 : 3 * y + 60;
    const uint16_t rows[] = {0x0800, uint16_t(skip ? 0 : 1),
                             0x0400, 0,
                             0xA200, uint16_t(width >> 3),
                             0xA400, uint16_t(height + 12),
                             0xA600, uint16_t(skip ? (x + 24) >> 3 : (x + 32) >> 3),
                             0xA800, 0x0025,
                             0x1002, sb(0x08, v),
                             0x1002, sb(0x09, (v >> 8) & 0x0F),
                             0x1002, sb(0x0A, height + 32),
                             0x1002, sb(0x0B, ((height + 32) >> 8) & 0x0F),
                             0x1002, sb(0x10, 0),
                             0x1002, sb(0x11, 0),
                             0x1002, sb(0x24, skip ? 0x10 : 0x30),
                             0x1002, sb(0x25, skip ? 0x40 : 0x30),
                             0x1002, sb(0x26, 0),
                             0x1002, sb(0x27, 0x24),
                             0x1002, sb(0x28, skip ? 0x04 : 0x03),
                             0x1002, sb(0x29, 0)};
    (void)WriteRegisterList(this, rows, uint32_t(std::size(rows)));
    (void)WriteLineTransferA7B(width, height + 12);
    const std::span<const uint16_t> mode = A7BModeTable(r);
    (void)WriteRegisterList(this, mode.data(), uint32_t(mode.size()));
  }
  (void)SetSpeed(m_speed, true);
  if (!Trigger()) (void)WriteRegister(this, 0x0A00, 0xFFFF);
}

// The transfer words and the speed take the depth from the pipeline, not from `deep`, so the
// pipeline has to be updated before this call. The window itself is unchanged; the transfer is
// written again because the bytes per line differ.
void CTecA7B::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0A00, 0);
  win::SleepMs(1);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(1);
  (void)WriteRegister(this, 0xB200, 1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)WriteLineTransferA7B(m_state.width.load(std::memory_order_relaxed),
                             m_state.height.load(std::memory_order_relaxed) + 12u);
  (void)SetSpeed(m_speed, true);
  (void)WriteRegister(this, 0xB200, 0);
  if (!Trigger()) (void)WriteRegister(this, 0x0A00, 0xFFFF);
}

// Leaving the long-exposure mode: the mode byte back, the memory released (`release`),
// the speed's line length and the normal vertical start.
HRESULT CTecA7B::LeaveLongMode(bool release) {
  HRESULT hr = S_OK;
  if (FAILED(hr = SensorByte(0x01, 0x01)) || FAILED(hr = SensorByte(0x00, A7BModeByte(Readout()))))
    return hr;
  // With `release` false the caller clears 0xB600 itself: the stop path does so in kStopHold. The
  // short-frame path has no such row and asks for it here.
  if (release && FAILED(hr = WriteRegister(this, 0xB600, 0))) return hr;
  (void)SetSpeed(m_speed, true);
  // The same vertical starts that SetSensorWindowA7B writes, 0x004F in full readout and 0x0025
  // otherwise. Only this register needs restoring, since a long start leaves the rest of the
  // window alone.
  return WriteRegister(this, 0xA800, m_resolution == 0 ? 0x004F : 0x0025);
}

// Three paths share this function. 0 and 0xFFFF stop the sensor first; short exposures then write
// the count, whatever it is; a long exposure goes on with a count of 1 and is started by hand
// through two exposure settings.
HRESULT CTecA7B::SoftwareTrigger(uint16_t count) {
  const uint32_t exposure = PlbGetExpoTime();
  const bool long_exposure = exposure > kA7LongExposureFrom;
  // Above 5 s only one frame can be taken: a count the camera would never deliver is
  // refused before anything reaches it.
  if (long_exposure && count != 0 && count != 1 && count != 0xFFFF) return E_INVALIDARG;
  HRESULT hr = S_OK;
  constexpr uint16_t kStopHold[] = {0xFFFF, 1, 0xB600, 0, 0xB200, 1,
                                    0xFFFF, 1, 0xB200, 0, 0xFFFF, 1};
  constexpr uint16_t kHoldPulse[] = {0xFFFF, 1, 0xB200, 1, 0xFFFF, 1, 0xB200, 0, 0xFFFF, 1};
  if (count == 0 || count == 0xFFFF) {
    if (m_state.long_mode.load(std::memory_order_relaxed) && FAILED(hr = LeaveLongMode(false)))
      return hr;
    if (FAILED(hr = WriteRegister(this, 0x0A00, 0)) || FAILED(hr = ostrel::StreamReset(*this)) ||
        FAILED(hr = WriteRegisterList(this, kStopHold, uint32_t(std::size(kStopHold)))))
      return hr;
    if (count == 0xFFFF && FAILED(hr = WriteRegister(this, 0x0A00, 0xFFFF))) return hr;
    m_state.long_mode.store(false, std::memory_order_relaxed);
  }
  if (!long_exposure) {
    // False already if the stop block has run. A short frame directly after a long one leaves the
    // long mode here, before the output is stopped and the stream reset.
    if (m_state.long_mode.load(std::memory_order_relaxed) && FAILED(hr = LeaveLongMode(true)))
      return hr;
    if (FAILED(hr = WriteRegister(this, 0x0A00, 0))) return hr;
    win::SleepMs(1);
    if (FAILED(hr = ostrel::StreamReset(*this)) ||
        FAILED(hr = WriteRegisterList(this, kHoldPulse, uint32_t(std::size(kHoldPulse)))) ||
        FAILED(hr = WriteRegister(this, 0x0A00, count)))
      return hr;
    m_state.long_mode.store(false, std::memory_order_relaxed);
    return S_OK;
  }
  if (count != 1) return S_OK;  // 0 and continuous stopped the sensor above
  const uint16_t line = m_resolution == 0 ? 1512 : 840;
  // Here the member does take the long line length, unlike in RunLongStart, so both exposure
  // settings below are computed with it. At 1512, ten seconds give 357143 lines and a frame of
  // 357158, 0x57326, sent as 5 and 0x7326. LeaveLongMode brings the speed's value back.
  m_state.line_length.store(line, std::memory_order_relaxed);
  if (FAILED(hr = WriteRegister(this, 0x8000, line)) || FAILED(hr = SensorByte(0x01, 0x01)))
    return hr;
  (void)SetExpoTimeInternal(1000);
  constexpr uint16_t kArm[] = {0xB200, 1,   0xFFFF, 1,      0xB200, 0,  0xFFFF, 1, 0x0A00, 1,
                               0xFFFF, 100, 0x1002, 0x0105, 0xFFFF, 10, 0x0A00, 0};
  if (FAILED(hr = WriteRegister(this, 0x0A00, 0)) || FAILED(hr = WriteRegister(this, 0xE600, 0)) ||
      FAILED(hr = ostrel::StreamReset(*this)) ||
      FAILED(hr = WriteRegisterList(this, kArm, uint32_t(std::size(kArm)))))
    return hr;
  // Vertical start and mode register are written when entering the long mode; they are still in
  // place for a second long frame in a row.
  if (!m_state.long_mode.load(std::memory_order_relaxed)) {
    const A7BReadout r = Readout();
    const uint16_t vstart = r == A7BReadout::kFull   ? 0x0043
                            : r == A7BReadout::kSkip ? 0x001D
                                                     : 0x001B;
    const uint16_t mode = r == A7BReadout::kFull ? 0 : r == A7BReadout::kSkip ? 2 : 1;
    if (FAILED(hr = WriteRegister(this, 0xA800, vstart)) ||
        FAILED(hr = WriteRegister(this, 0x2000, mode)))
      return hr;
  }
  (void)SetExpoTimeInternal(exposure);
  if (FAILED(hr = WriteRegister(this, 0xE600, 1)) || FAILED(hr = WriteRegister(this, 0x0A00, 1)))
    return hr;
  win::SleepMs(1);
  // Adding 2 to the mode byte happens 1 ms after the frame was requested: 0x04 becomes 0x06, 0x54
  // becomes 0x56 and 0x74 becomes 0x76. LeaveLongMode or a black-level change writes the plain
  // byte again.
  if (FAILED(hr = SensorByte(0x00, uint8_t(A7BModeByte(Readout()) + 2))) ||
      FAILED(hr = WriteRegister(this, 0xB600, 1)))
    return hr;
  m_state.long_mode.store(true, std::memory_order_relaxed);
  return S_OK;
}

HRESULT CTecA7B::SetRealtime(uint8_t mode) {
  // The namespace is spelled out because the member of the same name would hide the free function.
  return cooled_a::SetRealtime(*this, mode);
}

// ---- Driver: the third board -------------------------------------------------------------------

CTecA7Rev3::CTecA7Rev3(const A7Rev3Row& row, const ModelRecord* model, Implcfg* config,
                       const std::string& path)
    : A7SensorBoard<CTecA7Rev3>(row.frame, model, config, path), m_row(row) {}

CTecA7Rev3::~CTecA7Rev3() = default;

uint32_t CTecA7Rev3::GetCaps() {
  return GetCapabilities(*this, m_version);
}

std::span<const VersionedTrailer> CTecA7Rev3::Trailers() const {
  return kTrailersRev3;
}

HRESULT CTecA7Rev3::InitSensor() {
  A7Caller c = caller();
  return StartSensorA7Rev3(c);
}

int32_t CTecA7Rev3::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  A7Caller c = caller();
  return cooled_a::ReadFrame(c, frame, width, height, stop, m_version);
}

HRESULT CTecA7Rev3::SetExpoTimeInternal(uint32_t time) {
  A7Caller c = caller();
  return SetExpoTimeByLines1(c, time);
}

void CTecA7Rev3::SetHighBitDepth(bool deep) {
  A7Caller c = caller();
  SetDepthA7Rev3(c, deep, TriggerFramesA7Rev3);
}

HRESULT CTecA7Rev3::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  // Rows without `still_switch` report success and leave the camera alone.
  if (!m_row.still_switch) return S_OK;
  A7Caller c = caller();
  const HRESULT hr = SetStillResolutionA7(c, resolution);
  // Kept in step with m_resolution, which SetStillResolutionA7 has already changed, even if the
  // last register write failed.
  m_resolution_link = resolution;
  return hr;
}

HRESULT CTecA7Rev3::SoftwareTrigger(uint16_t count) {
  A7Caller c = caller();
  return TriggerFramesA7Rev3(c, count);
}

HRESULT CTecA7Rev3::SetRealtime(uint8_t mode) {
  return SetRealtimeA7Rev3(*this, mode);
}

HRESULT CTecA7Rev3::DdrFlush() {
  return DdrFlushA7Rev3(*this);
}

// In free running a single 0 is written to 0x5F00; in trigger mode 0 is followed by 1. The row
// decides whether a failed first write ends the call or the second one is sent anyway, whose
// result is then returned.
HRESULT CTecA7Rev3::ReloadSensor() {
  if (!Trigger()) return WriteRegister(this, 0x5F00, 0);
  const HRESULT hr = WriteRegister(this, 0x5F00, 0);
  if (FAILED(hr) && m_row.reload_stops_at_failure) return hr;
  return WriteRegister(this, 0x5F00, 1);
}

}  // namespace ostrel::models::cooled_a
