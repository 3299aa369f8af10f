/*
 * Drives the CM2908 camera by turning settings into lists of register writes. The free functions
 * up front are pure arithmetic that build values and HwLists; the driver methods send those lists
 * and add pauses and frame-memory flushes around them. StartCamera must run first, because
 * InitSensor reads the receiver word that picks the frame footer. StartSensor then sets the
 * trigger switch and the sample depth. Bandwidth is the hub: it fixes the line length, which feeds
 * the exposure burst and both frame-rate bounds, so changes of depth or trigger mode end in
 * SetBandwidth.
 */
#include "models/group3/cm2908_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "catalogue/model_pixel_format.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "models/group3/cm2904_arithmetic.h"
#include "models/common/cooler_forms.h"
#include "models/common/frame_memory.h"
#include "models/common/tec_forms.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

namespace {

constexpr uint8_t kSoftwareSource2908 = 5;
// FPGA ticks per microsecond: exposure, line and frame periods are all sent in this unit, while
// the line length itself is counted in kSensorClock ticks.
constexpr double kIoClock2908 = 50.0;
constexpr double kSensorClock = 74.25;  // sensor ticks per microsecond
constexpr uint16_t kNoReceiver2908 = 0x9999;
constexpr uint8_t kPairFormat = 17;  // the extra format, read as two halves

constexpr uint32_t kCaps2908 = 0x30000843;     // reload, mixed and loop trigger, readout, sequencer, serial
constexpr uint32_t kCapReceiver = 0x80000000;

// Sensor registers are reached through FPGA registers 0x1000 plus the page, with the sensor
// register in the high byte and the data in the low one: page 2, register 0x34, data 0x08 is a
// write of 0x3408 to 0x1002.
constexpr HwTriple P2908(uint8_t page, uint8_t reg, uint8_t data) { return Cm2904Page(page, reg, data); }
constexpr HwTriple F2908(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
constexpr HwTriple W2908(uint16_t ms) { return {kTargetWait, kTargetWait, ms}; }

// The sensor's page-0 start values 0x00-0x2A. The rows quoted by the camera's
// documentation are 0x00-0x04, 0x12, 0x13 (the gain pair) and 0x28-0x2A; the others are
// placeholder trim values, none of them a register the driver writes itself. The
// simulator takes any value; replace them with the sensor maker's when a camera is at
// hand.
constexpr std::array<uint8_t, 43> kPage0 = [] {
  std::array<uint8_t, 43> v{};
  for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t((i * 37 + 0x11) & 0xFF);
  v[0x00] = 0x01, v[0x01] = 0x60, v[0x02] = 0x2C, v[0x03] = 0x63, v[0x04] = 0x01;
  v[0x12] = 0x0C, v[0x13] = 0xFB;
  v[0x28] = 0xBF, v[0x29] = 0xEF, v[0x2A] = 0x15;
  return v;
}();

// The size of 50 is 3 leading steps, 43 page-0 registers and 4 closing steps. A longer kPage0
// would index past the array and stop the compile; a shorter one would leave zero triples at the
// end, which the check on back() catches. Register 0x1F20 stays 0 until page 0 has been written
// and 100 ms have passed.
constexpr std::array<HwTriple, 50> kStart2908 = [] {
  std::array<HwTriple, 50> t{};
  size_t i = 0;
  t[i++] = F2908(0x1F20, 0);
  t[i++] = F2908(0x1F21, 1);
  t[i++] = W2908(20);
  for (uint8_t r = 0; r < kPage0.size(); ++r) t[i++] = P2908(0, r, kPage0[r]);
  t[i++] = W2908(100);
  t[i++] = F2908(0x1F20, 1);
  t[i++] = W2908(100);
  t[i++] = F2908(0x1F22, 1);
  return t;
}();
static_assert(kStart2908[3] == P2908(0, 0x00, 0x01) && kStart2908[3 + 0x13] == P2908(0, 0x13, 0xFB) && kStart2908[45] == P2908(0, 0x2A, 0x15));
static_assert(kStart2908.back() == F2908(0x1F22, 1));

constexpr HwTriple kStartTail[] = {W2908(80), F2908(0xEE00, 1)};
// The width goes out in units of four pixels, 8900 / 4 = 2225 = 0x08B1, while the height is sent
// in full rows, 9120 = 0x23A0.
constexpr HwTriple kWindow[] = {F2908(0x0800, 8900 / 4), F2908(0x0900, 9120), F2908(0x0A00, 0), F2908(0x0B00, 0x18)};
// One software trigger: the line is put low first, so the write of 1 makes a rising step whatever
// state was left behind.
constexpr HwTriple kPulse2908[] = {F2908(0xEC0A, 0), F2908(0xEC0A, 1), F2908(0xEC0A, 0)};
static_assert(std::size(kStartTail) == 2 && kWindow[0].value == 0x08B1 && kWindow[1].value == 0x23A0);

// The cooler's start-up writes: a 5 ms pause after the fan, none before switching off.
constexpr TecPauses kTecPauses52908{.after_fan = 5};

constexpr OpenTailStep kOpenTail2908[] = {{.op = OpenTailOp::kRevisionByte}, {.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenForm kOpen2908{.chip_reg = 0xFFFF, .tail = kOpenTail2908};
// The row's default footer. FrameRead replaces it with the form that matches the receiver word, so
// a change here alone does not alter what the driver's frame reads expect.
constexpr VersionedTrailer kFooter2908[] = {{0, {.length = 68}}};
constexpr TrailerForm kFooterPlain2908{.length = 68};
constexpr TrailerForm kFooterGps2908{.length = 132, .gps_at = 64};
constexpr UsbConstants kUsb2908 = UsbConstantsOf(SensorBase::kSonyCmos);

}  // namespace

const Cm2908Row kCM2908 = {.frame = {.label = "CM2908",
                                     .subsystem = 29,
                                     .pids = {0x15CA, 0x15CB},
                                     .base = SensorBase::kSonyCmos,
                                     .io = IoMixin::kIoUsb,
                                     .io_clock = kIoClock2908,
                                     .usb = kUsb2908,
                                     .chip_id = 0x1081,
                                     .open = &kOpen2908,
                                     .trailer = kFooter2908,
                                     .stop_form = kOwnForm,
                                     .caps = kCaps2908}};

// ---- Arithmetic ----------------------------------------------------------------------

uint32_t Cm2908ExposureTicks(uint32_t time_us) {
  // This guard also protects the unsigned subtraction below, which would wrap for times under 8.
  // Example: 1000 us gives 992 * 50 = 49600 ticks. Times beyond roughly 85.9 s no longer fit 32
  // bits and saturate.
  if (time_us < 8) return 0;
  const uint64_t ticks = uint64_t(double(time_us - 8) * kIoClock2908);
  return uint32_t(std::min<uint64_t>(ticks, 0xFFFFFFFFu));
}

HwList Cm2908ExposureList(uint32_t time_us, uint32_t line_length, uint32_t precise) {
  const uint32_t e = Cm2908ExposureTicks(time_us);
  // Converts sensor ticks to FPGA ticks, truncating: a line of 4312 becomes 4312 * 50 / 74.25 =
  // 2903.
  const uint32_t line = uint32_t(double(line_length) * kIoClock2908 / kSensorClock);
  // The precise value is in 0.1 frames per second, so 10000000 / precise is the period in whole
  // microseconds. The integer division comes first: 6 gives 1666666 us and then 83333300 ticks.
  // Zero is kept out of the division and sent as a period of 0.
  const uint32_t frame = precise != 0 ? uint32_t(double(10000000u / precise) * kIoClock2908) : 0;
  HwList l;
  return l.Fpga(0xEC05, e >> 16)
      .Fpga(0xEC06, e & 0xFFFF)
      .Fpga(0xEC26, uint32_t(kIoClock2908 * 8))
      .Fpga(0xEC24, line >> 16)
      .Fpga(0xEC25, line & 0xFFFF)
      .Fpga(0xEC35, frame >> 16)
      .Fpga(0xEC36, frame & 0xFFFF);
}

// Full-bandwidth line length in sensor ticks. One-byte samples need half the line time of two-byte
// ones, and trigger mode halves it again: USB 3 gives 8624, 4312 for 8 bits, and 2156 for 8 bits
// with trigger.
uint32_t Cm2908BaseLine(bool usb3, bool eight_bit, bool trigger) {
  uint32_t base = usb3 ? 8624 : 101460;
  if (eight_bit) base /= 2;
  if (trigger) base /= 2;
  return base;
}

uint32_t Cm2908LineLength(bool usb3, bool eight_bit, bool trigger, uint32_t bandwidth) {
  // The largest even value that fits the two line-length bytes. Clamping to 65535 instead would
  // let the rounding below reach 65536, whose low 16 bits are 0.
  constexpr uint32_t kSlowest = 65534;
  if (bandwidth == 0) return kSlowest;
  uint32_t h = std::min<uint32_t>(Cm2908BaseLine(usb3, eight_bit, trigger) * 100 / bandwidth, kSlowest);
  if (h == 0) h = 2;
  // Odd lengths go up to the next even one: USB 2 with 8 bits and trigger has a base of 25365, so
  // full bandwidth gives 25366.
  return h % 2 != 0 ? h + 1 : h;
}

HwList Cm2908LineLengthList(uint32_t line_length) {
  HwList l;
  // The two length bytes lie between 0x09 and 0x08 written to register 0x34; keep that bracket
  // around them. A length of 4312 = 0x10D8 sends 0xD8 to register 0xD8 and 0x10 to 0xD9.
  return l.Add(P2908(2, 0x34, 0x09))
      .Add(P2908(2, 0xD8, uint8_t(line_length & 0xFF)))
      .Add(P2908(2, 0xD9, uint8_t((line_length >> 8) & 0xFF)))
      .Add(P2908(2, 0x34, 0x08));
}

uint32_t Cm2908MaxPrecise(const Cm2908RateInputs& in) {
  if (in.trigger) {
    // Trigger mode is bounded by one line time plus 1 us, or 2 us for the pair format. A line of
    // 2156 takes 29.04 us, so the bound is 10000000 / 30.04, about 332922 tenths of a frame per
    // second.
    const double k = in.pair_format ? 2.0 : 1.0;
    return uint32_t(10000000.0 / (k + double(in.line_length) / kSensorClock));
  }
  const uint64_t frame = uint64_t(in.frame_length) * in.line_length;
  // 742500000 is the 74.25 MHz sensor clock times ten, which gives tenths of a frame per second.
  // With 2140 lines of 4312 ticks the result is 80, or 8.0 frames per second. The zero check
  // guards the division before any geometry is known.
  return frame != 0 ? uint32_t(742500000u / frame) : 0;
}

uint32_t Cm2908MinPrecise(const Cm2908RateInputs& in) {
  // The divisor is at least 60000000, so the quotient stays below 1 and truncates to 0 in trigger
  // mode.
  if (in.trigger) return uint32_t(10000000.0 / (double(in.line_length) * 882.6262626262626 + 60000000.0));
  // The product needs 64 bits: 4312 * 16777214 is about 72 billion. The quotient is then 0, and
  // the added 1 keeps the free-running minimum at 0.1 frames per second.
  const uint64_t longest = uint64_t(in.base_line) * 16777214u;
  return uint32_t(longest != 0 ? 742500000u / longest : 0) + 1;
}

// Linear over the model's own range, rounded to nearest: the only code scaled by the record's
// largest gain.
uint8_t Cm2908GainCode(uint32_t percent, uint32_t max_percent) {
  // A maximum of 100 or less would make the divisor zero or wrap it, so it yields code 0 like a
  // gain of 100 or less.
  if (max_percent <= 100 || percent <= 100) return 0;
  const uint32_t g = std::min(percent, max_percent);
  // Adding half the divisor rounds to nearest. With a maximum of 3000, a gain of 1550 gives (1450
  // * 63 + 1450) / 2900 = 32, and 3000 gives 63.
  return uint8_t(((g - 100) * 63 + (max_percent - 100) / 2) / (max_percent - 100));
}

HwList Cm2908GainList(uint32_t percent, uint32_t max_percent) {
  const uint8_t c = Cm2908GainCode(percent, max_percent);
  HwList l;
  // The high bytes 0x12 and 0x13 are the sensor registers. The low five code bits land in bits 3
  // to 7 of the first and the sixth in bit 0 of the second; the constants 0x04 and 0xFA keep the
  // remaining data bits fixed. Code 32 therefore sends 0x1204 and 0x13FB.
  return l.Fpga(0x1000, 0x1204u | uint32_t(c & 0x1F) << 3).Fpga(0x1000, 0x13FAu | ((c >> 5) & 1));
}

int16_t Cm2908Temperature(uint8_t lo, uint8_t hi) {
  // The reading is a 12-bit two's complement number in eighths of a degree, with bit 3 of the high
  // byte as the sign, worth -256. Example: hi 0x0E and lo 0xF5 give 192 + 30 - 256 + 0.625 =
  // -33.375.
  const double degrees = double(int32_t((hi & 7) << 5) + ((lo >> 3) & 0x1F) - 256 * ((hi >> 3) & 1)) +
                         0.5 * ((lo >> 2) & 1) + 0.25 * ((lo >> 1) & 1) + 0.125 * (lo & 1);
  // Truncation goes toward zero, so -33.375 degrees is reported as -333 and not -334.
  return int16_t(std::trunc(degrees * 10.0));
}

// Both forms have static storage, which lets FrameRead keep the address in its plan.
const TrailerForm& Cm2908Footer(bool receiver) {
  return receiver ? kFooterGps2908 : kFooterPlain2908;
}

// The sensor is put in standby through page-2 register 0 while its two mode registers change, then
// released, and the FPGA's gate 0xEC00 follows last. Page-4 register 0x30 gets 0x29 for off and
// 0x2B for on. Register 0x0C is left at 1 here; ApplyTriggerMode6 clears it after a pause.
HwList Cm2908TriggerSwitchList(bool on) {
  const uint8_t v = on ? 1 : 0;
  HwList l;
  return l.Add(P2908(2, 0x0C, 0x01))
      .Add(P2908(2, 0x00, 0x01))
      .Add(P2908(6, 0x00, v))
      .Add(P2908(4, 0x30, uint8_t(0x29 + 2 * v)))
      .Add(P2908(2, 0x00, 0x00))
      .Fpga(0xEC00, v);
}

HwList Cm2908TimedTriggerList(uint32_t index, const DateTimeParts& t) {
  HwList l;
  return l.Fpga(0xEC79, index)
      .Fpga(0xEC77, t.year)
      .Fpga(0xEC76, t.month)
      .Fpga(0xEC75, t.day)
      .Fpga(0xEC70, t.hour)
      .Fpga(0xEC71, t.minute)
      .Fpga(0xEC72, t.second)
      .Fpga(0xEC73, t.millisecond)
      .Fpga(0xEC74, t.microsecond);
}

// ---- Driver --------------------------------------------------------------------------

Cm2908Driver::Cm2908Driver(const Cm2908Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : group2::SonyUsbDriver<Cm2908Driver>(row.frame, model, config, path, kSoftwareSource2908),
      PlUsb<Cm2908Driver>(model, config) {
  PlBase::m_sensor = this;
}

Cm2908Driver::~Cm2908Driver() = default;

// Must follow a start, since the footer depends on the word InitSensor stored. A wrong choice
// would shift the expected frame length by 64 bytes.
FrameReadPlan Cm2908Driver::FrameRead() {
  FrameReadPlan plan = FrameReadPlanOf(m_frame, m_version);
  plan.trailer = &Cm2908Footer(gps_word() != 0);
  plan.wait_ms = FrameWaitLimitMs(Trigger(), m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

uint32_t Cm2908Driver::GetCaps() {
  // The receiver term depends on the word read during a start, so it contributes nothing on a
  // camera that has been opened but not started.
  return CUsb::GetCaps() | m_frame.caps | (gps_word() != 0 ? kCapReceiver : 0);
}

uint16_t Cm2908Driver::DepthValue() const {
  return m_pixel_format == RAW8 ? 8 : 16;
}

Cm2908RateInputs Cm2908Driver::RateInputs() const {
  return {.trigger = Trigger(),
          .pair_format = m_pixel_format == kPairFormat,
          .line_length = line_length(),
          .frame_length = m_frame_length,
          .base_line = m_base_line};
}

// ---- Start, stop -----------------------------------------------------------------------

HRESULT Cm2908Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT Cm2908Driver::InitSensor() {
  uint16_t word = 0;
  // A failed read and the no-receiver answer both become 0, so the rest of the driver needs just
  // one test, nonzero or not, and a missing receiver does not fail the start.
  if (FAILED(ReadRegister(this, 0x6F00, &word)) || word == kNoReceiver2908) word = 0;
  m_gps.store(word, std::memory_order_relaxed);
  OSTREL_TRACE("%s: gps = %hu", "InitSensor", word);
  (void)WriteRegister(this, 0x0200, DepthValue());
  (void)Send(HwList().Add(P2908(2, 0x00, 0x01)));
  // Failures of the start table and of the tail are returned; the depth, standby, window and flush
  // steps around them are best effort.
  HRESULT hr = Send(HwList().Append(kStart2908));
  if (FAILED(hr)) return hr;
  (void)Send(HwList().Append(kWindow));
  (void)DdrFlush();
  return Send(HwList().Append(kStartTail));
}

HRESULT Cm2908Driver::StopCamera() {
  // Sensor standby, then the cooler, fan and power stage off; the first failure answered.
  HRESULT hr = Send(HwList().Add(P2908(2, 0x00, 0x01)));
  win::SleepMs(20);
  // Cleared before any of the power writes, so the driver treats the cooler as off even if one of
  // them fails.
  m_cooler_on = false;
  if (SUCCEEDED(hr)) hr = WriteRegister(this, 0x4200, 0);
  for (uint16_t reg : {uint16_t(0x4A00), uint16_t(0x4500)}) {
    if (FAILED(hr)) return hr;
    win::SleepMs(20);
    hr = WriteRegister(this, reg, 0);
  }
  return hr;
}

HRESULT Cm2908Driver::ApplyTriggerMode6(bool on) {
  // The list leaves page-2 register 0x0C at 1; the 5 ms pause and the write of 0 below complete
  // the switch, so the list should not be sent without them.
  const HRESULT hr = Send(Cm2908TriggerSwitchList(on));
  if (FAILED(hr)) return hr;
  win::SleepMs(5);
  return Send(HwList().Add(P2908(2, 0x0C, 0x00)));
}

// The frame memory held while the sample depth and the line length change.
void Cm2908Driver::ReapplyDepth() {
  (void)Pause(1);
  (void)Send(HwList().Fpga(0xB200, 1).Fpga(0x0200, DepthValue()));
  (void)SetBandwidth(m_bandwidth, true);
  // The new depth and line length get 1 ms before the frame memory is released and the pause
  // lifted.
  win::SleepMs(1);
  (void)WriteRegister(this, 0xB200, 0);
  (void)Pause(0);
}

HRESULT Cm2908Driver::StartSensor() {
  HRESULT hr = ApplyTriggerMode6(Trigger());
  // The trigger source is written after the switch to trigger mode, and free-running video skips
  // it.
  if (SUCCEEDED(hr) && Trigger()) hr = SetTriggerSource(m_trigger_source);
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0xEE00, 1);
  ReapplyDepth();
  return DdrFlush();
}

// ---- Exposure, gain, rate ------------------------------------------------------------------

HRESULT Cm2908Driver::SetExpoTimeInternal(uint32_t time) {
  // Reads the current line length, so a change of bandwidth needs the burst sent again for the
  // line period to match.
  return Send(Cm2908ExposureList(time, line_length(), m_precise));
}

HRESULT Cm2908Driver::SetExpoGainInternal(uint16_t gain) {
  // Without a model record the maximum becomes 100, which yields code 0 for any gain.
  return Send(Cm2908GainList(gain, Cam::m_model != nullptr ? Cam::m_model->gainmax : 100));
}

HRESULT Cm2908Driver::SetBandwidth(uint8_t percent, bool apply) {
  // Replaces the initial 9222, so the free-running rate bound holds real geometry only after the
  // first call.
  m_frame_length = 2140;
  m_base_line = Cm2908BaseLine(Usb3(), m_pixel_format == RAW8, Trigger());
  const uint32_t h = Cm2908LineLength(Usb3(), m_pixel_format == RAW8, Trigger(), percent);
  // Stored before SetPrecise runs, so rate bounds and exposure bursts computed from there on use
  // the new line. With apply false just the line-length registers are written.
  m_line_length.store(h, std::memory_order_relaxed);
  const HRESULT hr = Send(Cm2908LineLengthList(h));
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

uint32_t Cm2908Driver::GetMaxFrameRate() {
  return Cm2908MaxPrecise(RateInputs());
}

uint32_t Cm2908Driver::GetMinFrameRate() {
  return Cm2908MinPrecise(RateInputs());
}

void Cm2908Driver::SetPixelFormat(uint8_t /*format*/) {
  // The argument is unused: DepthValue reads m_pixel_format, so the caller has to update that
  // field first.
  ReapplyDepth();
}

void Cm2908Driver::SetHighBitDepth(bool /*deep*/) {
  ReapplyDepth();
}

// ---- Trigger ---------------------------------------------------------------------------

HRESULT Cm2908Driver::PulseIfSoftware() {
  // With another source selected and no mixed trigger, a software request only loads the frame
  // count and the frames wait for that source.
  if (m_trigger_source != kSoftwareSource2908 && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  return Send(HwList().Append(kPulse2908));
}

void Cm2908Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)Pause(1);
  // Uses the stored mode and not the argument, so m_trigger_mode must hold the new mode before the
  // call. Leaving trigger mode also needs SetBandwidth again, because the line length is no longer
  // halved.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  if (mode == 0) {
    (void)DdrFlush();
    (void)Pause(0);
    (void)WriteRegister(this, 0xEC29, 0);
    (void)WriteRegister(this, 0xEC50, 0);
    (void)ApplyTriggerMode6(false);
    (void)SetBandwidth(m_bandwidth, true);
    return;
  }
  (void)ApplyTriggerMode6(true);
  if (mode == 1) {
    (void)SetTriggerSource(kSoftwareSource2908);
  } else {
    (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
    (void)WriteTriggerSource(kSoftwareSource2908);
  }
  // Two short frames through the software line settle the sensor; the count is then the
  // caller's again, and the bandwidth's re-apply restores the real exposure.
  (void)SetExpoTimeInternal(50);
  HwList prime;
  prime.Fpga(0xEC03, 2).Append(kPulse2908);
  // In mode 1 the two settling frames get 10 ms before the frame count is overwritten.
  if (mode == 1) prime.Wait(10);
  (void)Send(prime.Fpga(0xEC03, m_burst_count));
  (void)SetBandwidth(m_bandwidth, true);
  // The settling pulse borrowed the software source; other modes now get their own source back.
  if (mode != 1) (void)SetTriggerSource(m_trigger_source);
  (void)DdrFlush();
  win::SleepMs(10);
  (void)Pause(0);
}

HRESULT Cm2908Driver::SoftwareTrigger(uint16_t count) {
  if (count == 0) {
    // The gate closed and reopened drops pending frames; the pause is released on every
    // way out.
    HRESULT hr = Pause(1);
    if (FAILED(hr)) return hr;
    HwList l;
    hr = Send(l.Wait(10).Fpga(0xEC00, 0).Wait(10).Fpga(0xEC00, 1));
    if (SUCCEEDED(hr)) hr = DdrFlush();
    // Runs even when the gate writes or the flush failed, so a failed cancel does not leave the
    // stream paused. The earlier error takes precedence over one from this release.
    const HRESULT released = Pause(0);
    win::SleepMs(10);
    return FAILED(hr) ? hr : FAILED(released) ? released : S_OK;
  }
  // 0xFFFF means loop and is written directly to the count register, bypassing SetBurstCount.
  const HRESULT hr = count == 0xFFFF ? WriteRegister(this, 0xEC03, 0xFFFF) : SetBurstCount(count);
  if (FAILED(hr)) return hr;
  return PulseIfSoftware();
}

HRESULT Cm2908Driver::SetTimedTriggerNum(uint32_t count) {
  const HRESULT hr = WriteRegister(this, 0xEC80, count != 0 ? 1 : 0);
  if (FAILED(hr)) return hr;
  // Counts above 65535 saturate instead of wrapping; a count of 0 turns the switch off and clears
  // the number.
  return WriteRegister(this, 0xEC78, uint16_t(std::min<uint32_t>(count, 0xFFFF)));
}

HRESULT Cm2908Driver::SetTimedTriggerHigh(uint32_t index, uint64_t time) {
  DateTimeParts t{};
  // A time of 0 skips the conversion and sends zeros for every date field. A time that cannot be
  // converted is refused before anything is written.
  if (time != 0 && !TimestampToDateTime(time, t)) return E_INVALIDARG;
  return Send(Cm2908TimedTriggerList(index, t));
}

// ---- Sequencer -------------------------------------------------------------------------

HRESULT Cm2908Driver::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  if (FAILED(hr)) return hr;
  // Leaving the sequencer has the normal exposure and gain applied again; a failure there is not
  // reported.
  if (mode == 0) (void)CallExpoProcBoth();
  return S_OK;
}

HRESULT Cm2908Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t e = Cm2908ExposureTicks(time);
  HwList l;
  // The step index goes first, as the value registers after it carry no index of their own. The
  // ticks follow the same 8 us rule as the normal exposure.
  return Send(l.Fpga(0xEC52, step).Fpga(0xEC44, e >> 16).Fpga(0xEC46, e & 0xFFFF));
}

HRESULT Cm2908Driver::SetSequencerGain(uint32_t step, uint32_t gain) {
  HwList l;
  // This code comes from a different table than the 6-bit sensor gain: 1000 percent becomes 201
  // here.
  return Send(l.Fpga(0xEC52, step).Fpga(0xEC43, GainCodeOf(kSequencerTenthDbGain, gain)));
}

// ---- Frame memory ----------------------------------------------------------------------

HRESULT Cm2908Driver::DdrFlush() {
  return DdrFlushPaced(*this);
}

HRESULT Cm2908Driver::SetRealtime(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xB000, mode);
  if (FAILED(hr)) return hr;
  return DdrFlush();
}

// ---- Cooling ---------------------------------------------------------------------------

HRESULT Cm2908Driver::SetHeat(int32_t level) {
  constexpr CoolerRow kHeater{.heater_level4 = 0};
  // The namespace is spelled out because the member of the same name hides the free function.
  const HRESULT hr = ostrel::SetHeat(Port(), level, kHeater);
  // Turning the heater off reports success even if the write failed.
  return level == 0 ? S_OK : hr;
}

HRESULT Cm2908Driver::SetTecEnable(int32_t on) {
  return SetTecPaused(Port(), m_cooler_on, on != 0, kTecPauses52908);
}

HRESULT Cm2908Driver::SetTECTarget(int16_t target) {
  return SetTecTarget(Port(), target);
}

HRESULT Cm2908Driver::SetFanSpeed(int32_t speed) {
  // Speed 0 also switches the cooler off, which is why the cooler flag is handed over.
  return SetFanLevel(Port(), m_cooler_on, speed, {.before_off = 0, .after_off = 0});
}

HRESULT Cm2908Driver::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  // The sensor's thermometer: two page-7 strobes and the read-out select, then its two
  // bytes. The reading also goes to the target register, as the camera expects.
  HRESULT hr = Send(HwList().Add(P2908(7, 0x88, 0x32)).Add(P2908(7, 0x88, 0x33)));
  if (FAILED(hr) || FAILED(hr = WriteRegister(this, 0x1F01, 4))) return hr;
  uint16_t lo = 0, hi = 0;
  if (FAILED(hr = ReadRegister(this, 0x1590, &lo)) || FAILED(hr = ReadRegister(this, 0x1591, &hi))) return hr;
  const int16_t tenths = Cm2908Temperature(uint8_t(lo), uint8_t(hi));
  for (int i = 0; i < 2; ++i) {
    // The caller's variable is set only after both writes succeed, so any failure leaves it
    // untouched.
    if (FAILED(hr = WriteRegister(this, 0x4300, uint16_t(tenths)))) return hr;
  }
  *temperature = tenths;
  return S_OK;
}

int32_t Cm2908Driver::GetTecVoltage() {
  return ReadCoolerValue(Port(), m_cooler_on, cooler_reg::kCoolerValue);
}

}  // namespace ostrel::models::group3
