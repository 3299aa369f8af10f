/*
 * Starts, configures and reads a camera whose nine sensors form one mosaic, by building register
 * lists from the current settings and sending them over USB. StartCamera loads the start tables,
 * and StartSensor then starts the stream, waits for the ready register and applies trigger and
 * pixel format. A frame read sets up the placement state first, because OnGrabPacket uses it while
 * blocks arrive, and decodes the footer afterwards from where the placement stored it. In the
 * dual-gain format two such reads are paired by a footer flag and merged into the caller's buffer.
 * Line length, frame length and pixel format are shared by the exposure, bandwidth and frame-rate
 * code.
 */
#include "models/group3/cm2917_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/log/trace_log.h"
#include "base/plbase/frame_trailer.h"
#include "base/sensor/sensor_service.h"
#include "base/sensor/sensor_temperature.h"
#include "base/usb/vendor_request.h"
#include "kernels/cpu_dispatch.h"
#include "catalogue/model_pixel_format.h"
#include "models/frame/cooling.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "models/group3/cm2903_driver.h"
#include "models/group3/cm2908_driver.h"
#include "models/group3/cm2913_driver.h"
#include "models/common/tec_forms.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

namespace {

constexpr uint8_t kSoftwareSource2917 = 5;
// Register 0x6F00 answering this value is treated like a failed read: the GPS word becomes 0.
constexpr uint16_t kNoReceiver2917 = 0x9999;
constexpr uint32_t kCaps2917 = 0x30004843;     // trigger, mixed trigger, HDR pair, sequencer
constexpr uint32_t kCapGps = 0x80000000;
// Floor for the frame length in lines, loaded into m_min_frame by SetBandwidth. kTimerFrame has
// the same value but serves the exposure timers and the trigger rate bound.
constexpr uint32_t kMinFrame = 2140;
constexpr uint32_t kTimerFrame = 2140;
// With the pause below, StartSensor polls for at most 30 x 50 ms = 1.5 s, plus the time of the
// reads.
constexpr uint32_t kReadyReads = 30;
constexpr uint32_t kReadyPauseMs = 50;
// One 16-bit mosaic and the longest footer, rounded up to the 256-byte alignment.
constexpr size_t kPairBufferBytes = (size_t(kCm2917Pitch) * kCm2917Height * 2 + 132 + 255) / 256 * 256;

constexpr HwTriple Row(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
constexpr HwTriple Wait2917(uint16_t ms) { return {kTargetWait, kTargetWait, ms}; }
// Lists that change several sensor registers put the rows between this one and kRelease2917; the
// two differ in bit 0 of the data byte. A list must end its hold exactly once, so nested lists
// have to drop their own pair.
constexpr HwTriple kHold2917 = Row(0x1002, 0x3409);
constexpr HwTriple kRelease2917 = Row(0x1002, 0x3408);

constexpr HwTriple kStartA2917[] = {Row(0x1004, 0x2050), Row(0x1004, 0x2116), Row(0x1004, 0x2456), Row(0x1004, 0x2558),
                                Wait2917(10)};
static_assert(std::size(kStartA2917) == 5);
// Start table C: as the smaller boards' but for sensor registers 0x0644/0x0645 and
// without the final standby release.
constexpr HwTriple kStartC2917[] = {
    Row(0x1004, 0x0024), Row(0x1006, 0x3001), Row(0x1007, 0xC86F), Row(0x1002, 0xDC01), Row(0x1002, 0xE308),
    Row(0x1002, 0xE626), Row(0x1004, 0x0402), Row(0x1004, 0x2692), Row(0x1004, 0x3029), Row(0x1004, 0x3100),
    Row(0x1006, 0x0000), Row(0x1006, 0x3CC0), Row(0x1006, 0x4403), Row(0x1006, 0x4504), Row(0x1007, 0xC010),
    Row(0x1007, 0xC100), Row(0x1002, 0x0000), Wait2917(80),             Row(0xEE00, 0x0001)};
static_assert(std::size(kStartC2917) == 19);
constexpr HwTriple kStreamA[] = {Row(0x1002, 0xD86C), Row(0x1002, 0xD908), Row(0x1007, 0x205F), Row(0x1007, 0x4000),
                                 Row(0x1007, 0x5007), Row(0x1007, 0x5103), Row(0x1002, 0x0C00), Wait2917(10),
                                 Row(0x1F30, 0x0001), Wait2917(50)};
static_assert(std::size(kStreamA) == 10);
// Sent only after the ready register has answered, whereas kStreamA goes out before the polling.
constexpr HwTriple kStreamB[] = {Row(0x1007, 0x2050), Row(0x1007, 0x4001), Row(0x1007, 0x5002)};
// Counterpart of the dual-gain rows in SetPixelFormat, which write 0x0801, 0x0041 and 1 to the
// same places. Both branches must cover the same registers, or a format change leaves part of the
// other format active.
constexpr HwTriple kFormatNormal[] = {kHold2917, Row(0x1004, 0x0800), Row(0x1007, 0x0001), kRelease2917, Row(0x1F40, 0x0000)};
static_assert(std::size(kFormatNormal) == 5);
// The sensor window from line 0 with 2056 lines, and the FPGA window of one sensor.
constexpr HwTriple kMosaicWindow[] = {kHold2917,
                                      Row(0x1003, 0x2000),
                                      Row(0x1003, 0x2100),
                                      Row(0x1003, 0x2200),
                                      Row(0x1003, 0x2300),
                                      Row(0x1003, 0x24A0),
                                      Row(0x1003, 0x250A),
                                      Row(0x1003, 0x2608),
                                      Row(0x1003, 0x2708),
                                      kRelease2917,
                                      Row(0x0800, 0x0500),
                                      Row(0x0900, 0x0800),
                                      Row(0x0A00, 0x0002),
                                      Row(0x0B00, 0x0018)};
// Each value carries a sensor register's low address byte and one data byte, low half first:
// 0x2608 and 0x2708 give 0x0808 = 2056 lines.
static_assert(std::size(kMosaicWindow) == 14);
// The register ends at 0, so the next pulse again makes a 0 to 1 step.
constexpr HwTriple kPulse2917[] = {Row(0xEC0A, 0), Row(0xEC0A, 1), Row(0xEC0A, 0)};

// The cooler's start-up writes of the second register generation: a 5 ms pause after
// the fan.
constexpr TecPauses kTecPauses52917{.after_fan = 5};

constexpr OpenTailStep kOpenTail2917[] = {{.op = OpenTailOp::kRevisionByte}, {.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenForm kOpen2917{.chip_reg = 0xFFFF, .limit_ms = 1999, .give_up = GiveUp::kMoreThan, .tail = kOpenTail2917};
constexpr VersionedTrailer kFooter2917[] = {{0, {.length = 68}}};
// Used while the GPS word is 0. The form with GPS keeps the counter and stamp at the same offsets
// and is 64 bytes longer, so the second-frame byte, counted from the end, moves from 63 to 127.
constexpr TrailerForm kFooterPlain2917{.length = 68, .counter_at = 48, .stamp_at = 56, .divisor = 100.0};
constexpr TrailerForm kFooterGps2917{.length = 132, .counter_at = 48, .stamp_at = 56, .divisor = 100.0, .gps_at = 64};
constexpr UsbConstants kUsb2917 = UsbConstantsOf(SensorBase::kSonyCmos);

HwList ListOf(std::span<const HwTriple> rows) {
  HwList l;
  return l.Append(rows);
}

}  // namespace

const Cm2917Row kCM2917 = {.frame = {.label = "CM2917",
                                     .subsystem = 29,
                                     .pids = {0x15BE, 0x15BF, 0, 0},
                                     .base = SensorBase::kSonyCmos,
                                     .io = IoMixin::kIoUsb,
                                     .io_clock = 50.0,
                                     .usb = kUsb2917,
                                     .chip_id = 0x992A,
                                     .open = &kOpen2917,
                                     .trailer = kFooter2917,
                                     .own_frame_read = true,
                                     .caps = kCaps2917,
                                     .ring_bytes = 0}};

// ---- Mosaic geometry and placement ----------------------------------------------------

uint32_t Cm2917BytesPerPixel(uint8_t format) {
  if (format == 0 || format == 9) return 1;
  if (format == 7 || format == 8) return 3;
  return 2;
}

PlacementLayout Cm2917Layout(uint32_t bytes_per_pixel) {
  return TileLayout(kCm2917SensorWidth, kCm2917SensorHeight, kCm2917SensorsAcross, kCm2917Pitch, bytes_per_pixel);
}

// Splits the stream offset into a piece number and a remainder; only the piece is moved, and bytes
// inside it stay in order. With pieces of 5120 bytes, offset 5130 is byte 10 of piece 1. A layout
// without pieces leaves the offset as it is.
uint64_t Cm2917PlacedOffset(const PlacementLayout& layout, uint64_t offset) {
  if (layout.piece_bytes == 0 || layout.piece_offset == nullptr) return offset;
  return layout.piece_offset(layout, offset / layout.piece_bytes) + offset % layout.piece_bytes;
}

bool Cm2917DecodeFooter(const TrailerForm& form, std::span<const uint8_t> buffer, const PlacementLayout& layout,
                        uint64_t pixel_bytes, PlbFrameInfo& info) {
  const uint64_t at = Cm2917PlacedOffset(layout, pixel_bytes);
  // The order matters: `at` is compared with the size before the subtraction, which would
  // otherwise wrap to a huge value. The minimum length of 5 keeps `length - 5` below from going
  // negative.
  if (form.length < 5 || at > buffer.size() || buffer.size() - at < form.length) return false;
  if (!DecodeTrailer(form, buffer, at, 0, info)) return false;
  // The bit is only ever set here, not cleared, so a caller that tests it must zero the flag
  // before the read, as Cm2917ReadPair does.
  if (buffer[size_t(at + form.length - 5)] != 0) info.flag |= kCm2917SecondFrame;
  return true;
}

// ---- Arithmetic ----------------------------------------------------------------------

Cm2917Exposure Cm2917ExposureOf(const Cm2917Timing& t, uint32_t time_us) {
  // A dual-gain pair needs two camera frames per delivered frame, so the frame length is worked
  // out for a multiplier of 2.
  uint32_t v = PreciseFrameLength(t.line_length, t.precise, t.hdr_pair ? 2 : 1, t.min_frame);
  // Rounds the frame length up to an even number of lines: 2141 becomes 2142, 2140 stays. This
  // comes before the exposure is split, so the shutter is derived from the rounded length.
  v += v & 1;
  const SensorClockExposure x = SensorClockExposureOf(time_us, t.line_length, v);
  Cm2917Exposure e;
  e.lines = x.lines;
  e.frame = x.frame;
  // The shutter is rounded up to even in the same way.
  e.shutter = x.shutter + (x.shutter & 1);
  // Both shutter registers of the sensor take the same value.
  e.list.Add(kHold2917);
  // These rows sit between hold and release, with the frame length last. The FPGA timers follow
  // after the release because they are not sensor registers.
  AppendSensorTriple(e.list, 0x1004, 0x4000, e.shutter);
  AppendSensorTriple(e.list, 0x1004, 0x4400, e.shutter);
  AppendSensorTriple(e.list, 0x1002, 0xD400, e.frame).Add(kRelease2917);
  AppendExposureTimers(e.list, {.offset_us = x.offset_us,
                                .line_length = t.line_length,
                                .timer_frame = kTimerFrame,
                                .precise = t.precise,
                                .io_clock = t.io_clock});
  return e;
}

// Each gain code is 9 bits wide and is split over two sensor registers. A code of 300 (0x12C) goes
// out as 0x142C and 0x1501 for the first gain. The list is hold, four gain rows, release;
// SetPixelFormat relies on that order when it takes only the middle four.
HwList Cm2917HdrGainList(uint32_t first_percent, uint32_t second_percent) {
  const uint16_t a = GainCodeOf(kTenthDbGain, first_percent);
  const uint16_t b = GainCodeOf(kTenthDbGain, second_percent);
  HwList l;
  return l.Add(kHold2917)
      .Fpga(0x1007, 0x1400 | (a & 0xFF))
      .Fpga(0x1007, 0x1500 | ((a >> 8) & 1))
      .Fpga(0x1007, 0x1600 | (b & 0xFF))
      .Fpga(0x1007, 0x1700 | ((b >> 8) & 1))
      .Add(kRelease2917);
}

// 12-bit samples double the length. USB 3 with 8 bits gives 4312, or 2156 in trigger mode.
uint32_t Cm2917BaseLine(bool usb3, bool deep, bool trigger) {
  const uint32_t base = usb3 ? (deep ? 8624 : 4312) : (deep ? 101460 : 50730);
  return trigger ? base >> 1 : base;
}

uint32_t Cm2917MaxPrecise(bool trigger, uint32_t line_length, uint32_t min_frame, bool hdr_pair) {
  const uint32_t m = hdr_pair ? 2 : 1;
  // In trigger mode the divisor is the frame time in microseconds plus 1, times the frames per
  // delivery, so 10,000,000 divided by it is in tenths of a frame per second. It is at least 1,
  // even for a line length of 0.
  if (trigger) return uint32_t(10000000.0 / (double(kTimerFrame) * line_length / kCm2913SensorClockMhz * m + m));
  // Computed in 64 bits, since the product of two 32-bit settings can exceed 32 bits.
  const uint64_t span = uint64_t(min_frame) * line_length * m;
  // With 2140 lines of 4312 clocks the span is 9,227,680 and the result 80, or 8.0 frames per
  // second; a dual-gain pair halves that to 40. A span of 0 means no bound, not a division by
  // zero.
  return span == 0 ? 0xFFFFFFFFu : uint32_t(742500000u / span);
}

namespace {

// One merged sample: K x first is at most 65535 x 65535, which fits 32 unsigned bits
// (not 32 signed ones); below B it is 0. Branch-free, so a run of them fills vector lanes.
[[gnu::always_inline]] inline uint16_t MergedSample(uint16_t first, uint16_t second, uint32_t k, uint32_t b,
                                                    uint16_t threshold) {
  const uint32_t product = k * first;
  // The comparison comes before the subtraction because the values are unsigned and a negative
  // difference would wrap to a bright sample.
  const uint32_t above = product > b ? product - b : 0;
  // 0x7FFF80 shifted right by 7 is exactly 0xFFFF, so larger values saturate where the cast would
  // cut them off. With k = 256, b = 12800 and first = 1000: 256000 - 12800 = 243200, and 243200 >>
  // 7 = 1900.
  const uint32_t merged = above > 0x7FFF80u ? 0xFFFFu : above >> 7;
  // Both results are computed and then one is chosen. A dark second sample passes unscaled; at or
  // above the threshold the scaled first sample replaces it.
  return second < threshold ? second : uint16_t(merged);
}

// Runs of a fixed count over frames that do not overlap let the compiler use vector
// lanes without run-time checks. Compiled twice: for any x86-64 and for processors with
// AVX2 (unsigned 32-bit compares and products in one instruction each).
[[gnu::always_inline]] inline void MergeRuns(uint16_t* __restrict first, const uint16_t* __restrict second, size_t n,
                                             uint32_t k, uint32_t b, uint16_t threshold) {
  constexpr size_t kRun = 32;
  size_t i = 0;
  for (; i + kRun <= n; i += kRun) {
    for (size_t j = 0; j < kRun; ++j) first[i + j] = MergedSample(first[i + j], second[i + j], k, b, threshold);
  }
  // The remaining 0 to 31 samples go one at a time, with the same arithmetic.
  for (; i < n; ++i) first[i] = MergedSample(first[i], second[i], k, b, threshold);
}

void MergeRunsPlain(uint16_t* first, const uint16_t* second, size_t n, uint32_t k, uint32_t b, uint16_t threshold) {
  MergeRuns(first, second, n, k, b, threshold);
}

// The forced inlining of MergeRuns gives this wrapper its own AVX2 copy of the loop. It may be
// called only after the processor check in Cm2917MergeHdr, as AVX2 instructions fault on
// processors that lack them.
[[gnu::target("avx2")]] void MergeRunsAvx2(uint16_t* first, const uint16_t* second, size_t n, uint32_t k, uint32_t b,
                                          uint16_t threshold) {
  MergeRuns(first, second, n, k, b, threshold);
}

}  // namespace

void Cm2917MergeHdr(std::span<uint16_t> first, std::span<const uint16_t> second, uint16_t k, uint16_t b,
                    uint16_t threshold) {
  // The shorter span sets the count, so samples past it in `first` stay unmerged. The two spans
  // must not overlap, because the loops are compiled on that promise.
  const size_t n = std::min(first.size(), second.size());
  if (ActiveSimdLevel() == SimdLevel::k256) {
    MergeRunsAvx2(first.data(), second.data(), n, k, b, threshold);
  } else {
    MergeRunsPlain(first.data(), second.data(), n, k, b, threshold);
  }
}

int32_t Cm2917ReadPair(const std::function<int32_t(PlbFrame&)>& read, PlbFrame& first, PlbFrame& second) {
  const auto half = [&read](PlbFrame& f, bool want_second) {
    for (int i = 0; i < kCm2917PairTries; ++i) {
      // The footer decoder only adds the second-frame bit, so a bit left from the previous try
      // would make a first frame look like a second one.
      f.info.flag = 0;
      const int32_t r = read(f);
      if (r != 1) return r;
      // A frame of the wrong half is dropped by reading the next one over it. If the stream starts
      // with a second frame, try 0 discards it and try 1 can return the first frame.
      if (((f.info.flag & kCm2917SecondFrame) != 0) == want_second) return 1;
    }
    return 0;
  };
  const int32_t r = half(first, false);
  if (r != 1) return r;
  // `first` is already filled here but is not to be delivered unless this half also answers 1.
  return half(second, true);
}

// ---- Driver --------------------------------------------------------------------------

Cm2917Driver::Cm2917Driver(const Cm2917Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : group2::SonyUsbDriver<Cm2917Driver>(row.frame, model, config, path, kSoftwareSource2917),
      PlUsb<Cm2917Driver>(model, config) {
  PlBase::m_sensor = this;
}

Cm2917Driver::~Cm2917Driver() = default;

bool Cm2917Driver::HdrPair() const {
  return m_pixel_format == HDR12HL;
}

uint32_t Cm2917Driver::GetCaps() {
  // The GPS bit appears only after InitSensor has read a receiver word; before the first start the
  // word is 0.
  return CUsb::GetCaps() | m_frame.caps | (gps_word() != 0 ? kCapGps : 0);
}

// ---- Start and stop ------------------------------------------------------------------

HRESULT Cm2917Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT Cm2917Driver::InitSensor() {
  uint16_t word = 0;
  // A failed read counts as no receiver. The word also chooses the footer length for later frames,
  // so it must be settled before the first frame read.
  if (FAILED(ReadRegister(this, 0x6F00, &word)) || word == kNoReceiver2917) word = 0;
  m_gps.store(word, std::memory_order_relaxed);
  OSTREL_TRACE("%s: gps = %hu", "InitSensor", word);
  // The part numbers are read for the trace alone; an unexpected number or a failed read does not
  // stop the start.
  if (m_version >= 0x0101) {
    (void)WriteRegister(this, 0x1F02, 0x01FF);
    for (uint16_t i = 0; i < 9; ++i) {
      (void)WriteRegister(this, 0x1F01, i);
      uint16_t low = 0;
      uint16_t high = 0;
      if (FAILED(ReadRegister(this, 0x1415, &low))) low = 0;
      if (FAILED(ReadRegister(this, 0x1416, &high))) high = 0;
      // Ten bits from two registers: high 3 and low 0xE0 give 0x3E0, which is 992 in decimal.
      const uint16_t part = uint16_t(((high & 3) << 8) + (low & 0xFF));
      if (part == 0x3E0) {
        OSTREL_TRACE("sensor[%d] model is IMX992", int(i));
      } else {
        OSTREL_TRACE("sensor[%d] model is %hx", int(i), part);
      }
    }
  }
  (void)WriteRegister(this, 0x0200, Deep() ? 12 : 8);
  (void)WriteRegister(this, 0x1002, 0x0001);
  HRESULT hr = SendHwList(*this, ListOf(kStartA2917));
  if (FAILED(hr)) return hr;
  // The main table is the 2560 x 2048 boards' start table B.
  const std::span<const uint16_t> b = Cm2913StartTableB(kCM2920.model);
  HwList table;
  // The table is a flat run of register and value pairs; the `i + 1` bound keeps a lone last entry
  // from being read as a pair.
  for (size_t i = 0; i + 1 < b.size(); i += 2) table.Fpga(b[i], b[i + 1]);
  if (FAILED(hr = SendHwList(*this, table))) return hr;
  (void)WriteRegister(this, 0x1003, 0x0403);
  (void)WriteRegister(this, 0x1002, 0x3C00);
  (void)SendHwList(*this, ListOf(kMosaicWindow));
  (void)DdrFlush();
  // The three start tables end the start when they fail, while the single writes and the window
  // list between them are best effort.
  if (FAILED(hr = SendHwList(*this, ListOf(kStartC2917)))) return hr;
  (void)SetBlackLevel(m_black_level);
  return S_OK;
}

HRESULT Cm2917Driver::StartSensor() {
  (void)SendHwList(*this, ListOf(kStreamA));
  // The camera reports ready once the nine sensors stream.
  uint16_t ready = 0;
  for (uint32_t i = 0; i < kReadyReads; ++i) {
    if (SUCCEEDED(ReadRegister(this, 0x1A00, &ready)) && ready != 0) break;
    // Clears whatever a failed read left behind, so that after the loop a non-zero value can only
    // come from a successful read.
    ready = 0;
    win::SleepMs(kReadyPauseMs);
  }
  if (ready == 0) {
    OSTREL_TRACE_ERROR("%s: not ready after %u reads", "StartStream", kReadyReads);
    // The HRESULT form of Win32 error 31, a general device failure.
    return HRESULT(0x8007001Fu);
  }
  (void)SendHwList(*this, ListOf(kStreamB));
  // In trigger mode two frames' worth of burst is fired first from the software source with a 50
  // us exposure. The configured source is therefore restored only after the pulse has gone out.
  if (Trigger()) {
    HRESULT hr = SetSensorTriggerMode(1);
    if (FAILED(hr)) return hr;
    (void)WriteTriggerSource(kSoftwareSource2917);
    (void)SetExpoTimeInternal(50);
    HwList burst;
    // The burst count is 2 for this pulse and returns to the configured value in the same list, so
    // no later trigger runs with the temporary count.
    burst.Fpga(0xEC03, 2).Append(kPulse2917).Fpga(0xEC03, m_burst_count);
    if (FAILED(hr = SendHwList(*this, burst))) return hr;
    (void)CallExpoProcBoth();
    if (FAILED(hr = SetTriggerSource(m_trigger_source))) return hr;
    win::SleepMs(10);
  }
  // Runs in both modes and sends the stored dual-gain values and bandwidth again, so settings made
  // before the start reach the sensors.
  SetPixelFormat(m_pixel_format);
  return DdrFlush();
}

HRESULT Cm2917Driver::StopCamera() {
  // ReadFrame writes through this pointer, so no pair read may still be running. The next
  // dual-gain read allocates the buffer again.
  m_pair_buffer.reset();
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(20);
  // The flags are cleared together with the cooler registers below, because GetTecVoltage passes
  // m_cooler_mode on with its read.
  m_cooler_on = false;
  m_cooler_mode = 0;
  (void)WriteRegister(this, cooler_reg::kEnable, 0);
  win::SleepMs(20);
  (void)WriteRegister(this, cooler_reg::kFanOff, 0);
  win::SleepMs(20);
  (void)WriteRegister(this, cooler_reg::kPowerStage, 0);
  return S_OK;
}

// ---- Frames ------------------------------------------------------------------------------

bool Cm2917Driver::OnGrabPacket(GrabPlan& plan, uint32_t index) {
  // Uses the layout, state and capacity that ReadMosaicFrame prepared for the frame now being
  // read; the capacity bounds the placement.
  return PlaceBlock(plan, index, m_layout, m_place, m_place_capacity);
}

int32_t Cm2917Driver::ReadMosaicFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  FrameReadPlan plan = TrailerPlan(kFooter2917, m_version);
  // Chosen before the size is computed, because RawFrameBytes takes the plan with its trailer.
  plan.trailer = gps_word() != 0 ? &kFooterGps2917 : &kFooterPlain2917;
  plan.wait_ms = FrameWaitLimitMs(Trigger(), m_expo_max);
  plan.capacity = Cam::m_model != nullptr ? Cam::m_model->framesize : 0;
  const std::optional<RawFrameSize> size = RawFrameBytes(frame, width, height, plan);
  // The read takes a 32-bit byte count, so a larger size is refused here, not truncated by the
  // cast below.
  if (!size || size->bytes > 0xFFFFFFFFu || frame.data == nullptr) return -1;
  // The placement spreads the stream over mosaic lines: the buffer holds the whole
  // model frame, or just the bytes read where the model does not say.
  m_layout = Cm2917Layout(Cm2917BytesPerPixel(frame.pixel_format));
  m_place.Reset();
  // frame.data must hold this many bytes, even when a region makes the read itself smaller,
  // because placed lines are spread over the mosaic.
  m_place_capacity = std::max<uint64_t>(plan.capacity, size->bytes);
  frame.trailer_length = plan.trailer->length;
  const int32_t result = PlbUsbReadFrame(*this, frame, uint32_t(size->bytes), plan.wait_ms, stop);
  if (result != 1) return result;
  // The footer follows the stream's pixels; it is read where the placement put it.
  (void)Cm2917DecodeFooter(*plan.trailer, {frame.data, size_t(m_place_capacity)}, m_layout, size->trailer_at,
                           frame.info);
  // A footer that cannot be decoded does not fail the frame; the pixels are still delivered.
  return 1;
}

int32_t Cm2917Driver::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  if (!HdrPair()) return ReadMosaicFrame(frame, width, height, stop);
  if (m_pair_buffer == nullptr) {
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding:
    // 94,371,840 pixel bytes and 132 footer bytes become 94,372,096. The placement is bounded by
    // the model's frame size, so that size must fit in this buffer as well.
    m_pair_buffer.reset(static_cast<uint8_t*>(std::aligned_alloc(256, kPairBufferBytes)));
    if (m_pair_buffer == nullptr) return -1;
  }
  // The copy keeps the caller's format and region, so both halves are placed alike and sample i of
  // one matches sample i of the other.
  PlbFrame second = frame;
  second.data = m_pair_buffer.get();
  const auto read = [&](PlbFrame& f) { return ReadMosaicFrame(f, width, height, stop); };
  const int32_t r = Cm2917ReadPair(read, frame, second);
  if (r != 1) return r;
  const uint64_t pixels = frame.region_active != 0
                              ? uint64_t(frame.region.right - frame.region.left) * uint64_t(frame.region.bottom - frame.region.top)
                              : uint64_t(width) * height;
  // Counts 16-bit samples, not bytes, and never exceeds one full mosaic, which is what the pair
  // buffer holds.
  const size_t n = size_t(std::min<uint64_t>(pixels, uint64_t(kCm2917Pitch) * kCm2917Height));
  Cm2917MergeHdr({reinterpret_cast<uint16_t*>(frame.data), n},
                 {reinterpret_cast<const uint16_t*>(second.data), n}, m_hdr_gain, m_hdr_offset, m_hdr_threshold);
  return 1;
}

// ---- Exposure, gain, rate --------------------------------------------------------------

HRESULT Cm2917Driver::SetExpoTimeInternal(uint32_t time) {
  // The registers depend on line length, rate, frame floor and format as they stand now; after a
  // change to one of them the exposure has to be sent again.
  const Cm2917Exposure e = Cm2917ExposureOf(
      {.line_length = m_line, .precise = m_precise, .min_frame = m_min_frame, .hdr_pair = HdrPair(), .io_clock = m_clock_factor},
      time);
  return SendHwList(*this, e.list);
}

HRESULT Cm2917Driver::SetExpoGainInternal(uint16_t gain) {
  // The dual-gain format has two gains of its own, set by SetHdrGain, so a single gain is accepted
  // without being sent.
  if (HdrPair()) return S_OK;
  return SendHwList(*this, Cm2913GainList(gain));
}

HRESULT Cm2917Driver::SetHdrGain(uint16_t first, uint16_t second) {
  // Both values are stored before sending, so SetPixelFormat can send them again later even if
  // this transfer fails.
  m_hdr_first = first;
  m_hdr_second = second;
  return SendHwList(*this, Cm2917HdrGainList(first, second));
}

HRESULT Cm2917Driver::SetBandwidth(uint8_t percent, bool apply) {
  m_min_frame = kMinFrame;
  m_base_line = Cm2917BaseLine(Usb3(), Deep(), Trigger());
  // The base line depends on USB speed, depth and trigger mode, so a change of format or trigger
  // mode calls this method again. m_line must be updated before SetPrecise below, which follows
  // from the new timing.
  m_line = Cm2913LineLength(m_base_line, percent);
  const HRESULT hr = SendHwList(*this, Cm2913LineList(m_line));
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

uint32_t Cm2917Driver::GetMaxFrameRate() {
  return Cm2917MaxPrecise(Trigger(), m_line, m_min_frame, HdrPair());
}

uint32_t Cm2917Driver::GetMinFrameRate() {
  return Cm2908MinPrecise({.trigger = Trigger(), .line_length = m_line, .base_line = m_base_line});
}

// The depth and format rows follow the argument, but SetBandwidth reads m_pixel_format for depth
// and line length. The caller must therefore have stored the same format there first. Register
// 0xB200 stays at 1 during the change, inside the pause.
void Cm2917Driver::SetPixelFormat(uint8_t format) {
  (void)Pause(1);
  HwList depth;
  (void)SendHwList(*this, depth.Fpga(0xB200, 1).Fpga(0x0200, format == 0 ? 8 : 12));
  if (format == HDR12HL) {
    HwList l;
    l.Add(kHold2917).Fpga(0x1004, 0x0801).Fpga(0x1007, 0x0041);
    const HwList gains = Cm2917HdrGainList(m_hdr_first, m_hdr_second);
    // Skips the gain list's own hold and release; its release would otherwise end this list's hold
    // before the list is complete.
    l.Append(std::span<const HwTriple>(gains.triples()).subspan(1, 4));
    (void)SendHwList(*this, l.Add(kRelease2917).Fpga(0x1F40, 1));
  } else {
    (void)SendHwList(*this, ListOf(kFormatNormal));
  }
  (void)SetBandwidth(m_bandwidth, true);
  win::SleepMs(1);
  (void)WriteRegister(this, 0xB200, 0);
  (void)Pause(0);
}

void Cm2917Driver::SetHighBitDepth(bool /*deep*/) {
  // The argument is not used because the depth follows from the pixel format alone.
  SetPixelFormat(m_pixel_format);
}

HRESULT Cm2917Driver::SetConversionGain(int32_t gain) {
  return WriteRegister(this, 0x1007, gain != 0 ? 0x1001 : 0x1000);
}

HRESULT Cm2917Driver::SetBlackLevel(int32_t level) {
  // Only the first two rows of the list are used, each as a single register write; the result
  // reported is that of the second.
  const HwList l = Cm2913BlackLevelList(uint32_t(level), Deep());
  (void)WriteRegister(this, l.triples()[0].reg, l.triples()[0].value);
  return WriteRegister(this, l.triples()[1].reg, l.triples()[1].value);
}

HRESULT Cm2917Driver::SetRealtime(uint8_t mode) {
  (void)WriteRegister(this, 0xB000, mode);
  return DdrFlush();
}

// ---- Trigger ---------------------------------------------------------------------------

HRESULT Cm2917Driver::SetSensorTriggerMode(uint16_t mode) {
  const HRESULT hr = SendHwList(*this, SensorTriggerModeList(mode));
  if (FAILED(hr)) return hr;
  win::SleepMs(5);
  // The same write ends the sensor set-up in kStreamA; here it follows a 5 ms pause after the mode
  // rows.
  return WriteRegister(this, 0x1002, 0x0C00);
}

HRESULT Cm2917Driver::SoftwarePulse() {
  // With another source selected and mixed triggering off, the call succeeds without a pulse, and
  // SoftwareTrigger reports that success too.
  if (m_trigger_source != kSoftwareSource2917 && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  return SendHwList(*this, ListOf(kPulse2917));
}

void Cm2917Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)Pause(1);
  // The new mode is already stored when this runs, so the `previous` argument is not needed.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  HwList burst;
  burst.Fpga(0xEC03, 2).Append(kPulse2917);
  switch (mode) {
    // Free running flushes and releases the pause before the sensors are switched, and returns
    // early so that the shared ending does not repeat both.
    case 0:
      (void)DdrFlush();
      (void)Pause(0);
      (void)WriteRegister(this, 0xEC29, 0);
      (void)WriteRegister(this, 0xEC50, 0);
      (void)SetSensorTriggerMode(0);
      (void)SetBandwidth(m_bandwidth, true);
      return;
    // Software mode fires a burst of two with a 50 us exposure, waits 10 ms and only then restores
    // the burst count.
    case 1:
      (void)SetSensorTriggerMode(1);
      (void)SetTriggerSource(kSoftwareSource2917);
      (void)SetExpoTimeInternal(50);
      (void)SendHwList(*this, burst.Wait(10).Fpga(0xEC03, m_burst_count));
      (void)SetBandwidth(m_bandwidth, true);
      break;
    // The same burst runs from the software source here too, so the configured source is restored
    // as the last step.
    case 2:
      (void)SetSensorTriggerMode(1);
      (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
      (void)WriteTriggerSource(kSoftwareSource2917);
      (void)SetExpoTimeInternal(50);
      (void)SendHwList(*this, burst.Fpga(0xEC03, m_burst_count));
      (void)SetBandwidth(m_bandwidth, true);
      (void)SetTriggerSource(m_trigger_source);
      break;
    // An unknown mode changes nothing but still has to release the pause taken at the top.
    default:
      (void)Pause(0);
      return;
  }
  (void)DdrFlush();
  win::SleepMs(10);
  (void)Pause(0);
}

HRESULT Cm2917Driver::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  // This count is written straight to the register, without SetBurstCount.
  if (count == 0xFFFF) {
    if (FAILED(hr = WriteRegister(this, 0xEC03, 0xFFFF))) return hr;
    return SoftwarePulse();
  }
  // Zero fires no pulse: register 0xEC00 goes to 0 and back to 1 with 10 ms before each write,
  // followed by a flush, all under a pause.
  if (count == 0) {
    if (FAILED(hr = Pause(1))) return hr;
    HwList l;
    hr = SendHwList(*this, l.Wait(10).Fpga(0xEC00, 0).Wait(10).Fpga(0xEC00, 1));
    if (SUCCEEDED(hr)) hr = DdrFlush();
    // The pause is released on every way out.
    const HRESULT released = Pause(0);
    // The earlier error is reported ahead of one from releasing the pause.
    if (FAILED(hr)) return hr;
    if (FAILED(released)) return released;
    win::SleepMs(10);
    return S_OK;
  }
  if (FAILED(hr = SetBurstCount(count))) return hr;
  return SoftwarePulse();
}

HRESULT Cm2917Driver::SetTimedTriggerNum(uint32_t count) {
  const HRESULT hr = WriteRegister(this, 0xEC80, count != 0 ? 1 : 0);
  if (FAILED(hr)) return hr;
  // Larger counts are clamped: 70000 is sent as 65535, where the bare cast would give 4464.
  return WriteRegister(this, 0xEC78, uint16_t(std::min<uint32_t>(count, 0xFFFF)));
}

HRESULT Cm2917Driver::SetTimedTriggerHigh(uint32_t index, uint64_t time) {
  DateTimeParts t{};
  // Time 0 skips the conversion and sends the zeroed parts; another time that cannot be converted
  // is rejected before anything is written.
  if (time != 0 && !TimestampToDateTime(time, t)) return E_INVALIDARG;
  return SendHwList(*this, Cm2908TimedTriggerList(index, t));
}

// ---- Sequencer -------------------------------------------------------------------------

HRESULT Cm2917Driver::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  if (FAILED(hr)) return hr;
  if (mode == 0) (void)CallExpoProcBoth();
  return S_OK;
}

HRESULT Cm2917Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  // Only the values of rows 1 and 2 are taken over, so this depends on the row order of the shared
  // list; row 0 is replaced by the step selection below.
  const HwList l = Cm2913SequencerExpoList(step, time, m_clock_factor);
  HwList out;
  // This board keeps the entry's ticks at 0xEC44/0xEC46.
  return SendHwList(*this, out.Fpga(0xEC52, step)
                               .Fpga(0xEC44, l.triples()[1].value)
                               .Fpga(0xEC46, l.triples()[2].value));
}

HRESULT Cm2917Driver::SetSequencerGain(uint32_t step, uint32_t gain) {
  HwList l;
  // The step is selected first, then the gain code is sent plus one, so code 0 goes out as 1.
  return SendHwList(*this, l.Fpga(0xEC52, step).Fpga(0xEC43, uint32_t(GainCodeOf(kTenthDbGain, gain)) + 1));
}

// ---- Cooling ---------------------------------------------------------------------------

HRESULT Cm2917Driver::SetTecEnable(int32_t on) {
  const HRESULT hr = SetTecPaused(Port(), m_cooler_on, on != 0, kTecPauses52917);
  // Taken from m_cooler_on after the call, not from `on`, so the mode follows the recorded cooler
  // state.
  m_cooler_mode = m_cooler_on ? 1 : 0;
  return hr;
}

HRESULT Cm2917Driver::SetTECTarget(int16_t target) {
  win::SleepMs(20);
  return WriteRegister(this, cooler_reg::kTarget, uint16_t(target));
}

HRESULT Cm2917Driver::SetFanSpeed(int32_t speed) {
  win::SleepMs(20);
  if (speed != 0) {
    const HRESULT hr = WriteRegister(this, 0x4900, 0);
    if (FAILED(hr)) return hr;
    return WriteRegister(this, 0x4C00, Cm2903FanValue(speed));
  }
  // Speed 0 also turns the cooler off, in the register order StopCamera uses. The flags are
  // cleared before the writes, so they read off even if a write fails.
  m_cooler_on = false;
  m_cooler_mode = 0;
  HRESULT hr = WriteRegister(this, cooler_reg::kEnable, 0);
  for (uint16_t reg : {cooler_reg::kFanOff, cooler_reg::kPowerStage}) {
    // The first failure ends the sequence and is returned; the remaining registers are then left
    // as they were.
    if (FAILED(hr)) return hr;
    win::SleepMs(20);
    hr = WriteRegister(this, reg, 0);
  }
  return hr;
}

HRESULT Cm2917Driver::SetHeat(int32_t level) {
  const HRESULT hr = WriteHeater(Port(), cooler_reg::kHeaterEnable, cooler_reg::kHeaterPeriod, level, 0);
  // Switching the heater off reports success whatever the write returned; other levels pass its
  // result on.
  return level == 0 ? S_OK : hr;
}

HRESULT Cm2917Driver::GetTemperature(int16_t* temperature) {
  return ReadTenths(Port(), cooler_reg::kTemperature, temperature);
}

int32_t Cm2917Driver::GetTecVoltage() {
  return ReadRegisterPrimed(Port(), cooler_reg::kCoolerValue, m_cooler_mode);
}

}  // namespace ostrel::models::group3
