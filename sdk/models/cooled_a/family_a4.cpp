/*
 * Drives a cooled camera by turning settings into register lists and step lists and sending them
 * to the FPGA and the sensor. The free functions compute lists without touching a device; the
 * driver methods feed them the current resolution, depth, conversion gain and window, then send
 * the result. Start-up reads the receiver word first, since the frame memory layout depends on it,
 * then sets the full window. A window or depth change ends in a speed pass, which rewrites the
 * frame memory and stores the line length that the exposure is counted in. Window size, line
 * length and receiver word are shared between threads as relaxed atomics.
 */
#include "models/cooled_a/family_a4.h"

#include <array>
#include <span>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "models/common/composed_table.h"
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

// Frame size in output pixels, so the second mode is already halved; A4WindowList scales it back
// to sensor pixels.
struct GeometryA4 {
  uint32_t width, height;
};
constexpr GeometryA4 kModesA4[] = {{kA4Width, kA4Height}, {1920, 1080}};
// Any non-zero index selects the 1920 x 1080 mode, as in A4ModeTable and A4LineLength, so an index
// above 1 cannot read past the table.
GeometryA4 ModeOfA4(uint8_t index) { return kModesA4[index == 0 ? 0 : 1]; }

constexpr uint16_t kTargetSensorA4 = kTargetSensor34;
constexpr HwTriple SensorA4(uint16_t reg, uint16_t value) { return {kTargetSensorA4, reg, value}; }

// ---- Sensor tables ---------------------------------------------------------------------

constexpr HwTriple kModeA4Full[] = {
    {kTargetFpga, 0x0400, 0},  SensorA4(0x3018, 0x14), SensorA4(0x301B, 0x00), SensorA4(0x3022, 0x02),
    SensorA4(0x3023, 0x01),    SensorA4(0x3040, 0x03), SensorA4(0x30A4, 0xA0), SensorA4(0x30A6, 0x0F),
    SensorA4(0x30D5, 0x04),    SensorA4(0x3930, 0x0C), SensorA4(0x3931, 0x01), SensorA4(0x3A4C, 0x39),
    SensorA4(0x3A4D, 0x01),    SensorA4(0x3A4E, 0x14), SensorA4(0x3A50, 0x48), SensorA4(0x3A51, 0x01),
    SensorA4(0x3E10, 0x10),    SensorA4(0x4231, 0x08), SensorA4(0x493C, 0x23), SensorA4(0x4940, 0x23)};
// Has no row for 0x3A4E, which the full table sets to 0x14, hence 19 rows against 20. After a
// change from full to binned the sensor keeps whatever 0x3A4E held.
constexpr HwTriple kModeA4Binned[] = {
    {kTargetFpga, 0x0400, 1},  SensorA4(0x3018, 0x14), SensorA4(0x301B, 0x01), SensorA4(0x3022, 0x00),
    SensorA4(0x3023, 0x01),    SensorA4(0x3040, 0x03), SensorA4(0x30A4, 0xA0), SensorA4(0x30A6, 0x0F),
    SensorA4(0x30D5, 0x02),    SensorA4(0x3930, 0x66), SensorA4(0x3931, 0x00), SensorA4(0x3A4C, 0x39),
    SensorA4(0x3A4D, 0x01),    SensorA4(0x3A50, 0x48), SensorA4(0x3A51, 0x01), SensorA4(0x3E10, 0x10),
    SensorA4(0x4231, 0x18),    SensorA4(0x493C, 0x23), SensorA4(0x4940, 0x23)};
static_assert(std::size(kModeA4Full) == 20 && std::size(kModeA4Binned) == 19);

// The start-up table's known head and tail; the rows between are placeholders.
constexpr HwTriple kStartHeadA4[] = {SensorA4(0x3460, 0x21), SensorA4(0x3478, 0xA1), SensorA4(0x347C, 0x01),
                                     SensorA4(0x3480, 0x01)};
constexpr HwTriple kStartTailA4[] = {SensorA4(0x5220, 0x9B), SensorA4(0x5222, 0x91), SensorA4(0x5224, 0x87),
                                     SensorA4(0x5226, 0x82)};
constexpr auto kStartA4 = ComposeTable<217>(kStartHeadA4, {}, kStartTailA4, kTargetSensorA4, 53);

// The HDR readout: its known head and tail around placeholders; the normal readout
// whole.
constexpr HwTriple kHdrHeadA4[] = {SensorA4(0x301A, 0x10), SensorA4(0x301C, 0x00), SensorA4(0x3024, 0x00),
                                   SensorA4(0x3069, 0x02)};
constexpr HwTriple kHdrTailA4[] = {SensorA4(0x3931, 0x00), SensorA4(0x30DC, 0x0A), SensorA4(0x30DD, 0x00)};
constexpr auto kHdrA4 = ComposeTable<29>(kHdrHeadA4, {}, kHdrTailA4, kTargetSensorA4, 59);
// Takes the sensor back out of HDR: 0x301A and 0x3069, which the HDR table sets to 0x10 and 0x02,
// return to 0 here. A register added to one of the two tables may need its counterpart in the
// other.
constexpr HwTriple kNormalReadoutA4[] = {
    SensorA4(0x301A, 0x00), SensorA4(0x3069, 0x00), SensorA4(0x306A, 0x00), SensorA4(0x3074, 0x64),
    SensorA4(0x3081, 0x00), SensorA4(0x3930, 0x0C), SensorA4(0x3931, 0x01), SensorA4(0x3A4C, 0x39),
    SensorA4(0x3A4D, 0x01), SensorA4(0x3A50, 0x48), SensorA4(0x3A51, 0x01), SensorA4(0x3E10, 0x10),
    SensorA4(0x4231, 0x08), SensorA4(0x4940, 0x23)};
static_assert(std::size(kNormalReadoutA4) == 14);

// ---- Step lists --------------------------------------------------------------------------

constexpr uint16_t kBodyGpsA4 = 1;
constexpr uint16_t kBodyModeA4 = 2;      // the mode set-up: mode table, full window, start-up table
constexpr uint8_t kSrcStreamA4 = 1;      // 0xFFFF in video mode, 0 in a trigger mode

constexpr Step StreamResetA4(OnFail fail) { return {.kind = StepKind::kStreamReset, .fail = fail}; }

// The stream hold around a stream reset; the release runs on every way out.
constexpr Step kFlushHoldA4[] = {step::Guarded(0xB200, 1, OnFail::kReturn), step::Wait(1),
                                 StreamResetA4(OnFail::kReturn), step::Wait(30)};
constexpr Step kFlushReleaseA4[] = {step::Write(0xB200, 0), step::Wait(1)};
// The release puts 0xB200 back to 0 even when the stream reset fails; without it the stream would
// stay held after a failed flush.
constexpr StepList kFlushA4{.steps = kFlushHoldA4, .close = kFlushReleaseA4, .close_from = 0};

// Between the guarded stop and the count.
constexpr Step kTriggerBetweenA4[] = {StreamResetA4(OnFail::kReturn), step::Wait(1),
                                      step::Write(0xB200, 1, OnFail::kReturn), step::Wait(1),
                                      step::Write(0xB200, 0, OnFail::kReturn), step::Wait(1)};

// The stream word comes from Steps::Source, so the same list serves both directions: 0xFFFF on
// entering video mode, 0 on entering a trigger mode. Failures are ignored so that the flush and
// the stream reset still run after a failed stream write.
constexpr Step kTriggerModeA4[] = {
    {.kind = StepKind::kTrigger, .src = kSrcStreamA4, .fail = OnFail::kIgnore},
    step::Wait(20),
    {.kind = StepKind::kDdrFlush, .fail = OnFail::kIgnore},
    StreamResetA4(OnFail::kIgnore),
    step::Wait(30),
};

// Start values for the merge. SetHdrKb later overwrites the first two registers; 0x0800 is 2048,
// the value it would write for k = 1600.
constexpr ListTriple kHdrMergeA4[] = {
    {kTargetFpga, 0x1F0C, 0x0800}, {kTargetFpga, 0x1F0D, 0x0018}, {kTargetFpga, 0x1F0E, 0x0FF0}};

constexpr Step I2cA4(uint16_t reg, uint16_t value, OnFail fail) {
  return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value, .fail = fail};
}

// The start-up ends early only at the depth select and the second sensor clock row.
constexpr Step kInitSensorA4[] = {
    step::Body(kBodyGpsA4, OnFail::kIgnore),
    step::Write(0x0100, 0, OnFail::kIgnore),
    I2cA4(0x3000, 1, OnFail::kIgnore),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    I2cA4(0x3014, 4, OnFail::kIgnore),
    I2cA4(0x3015, 3, OnFail::kReturn),
    step::Body(kBodyModeA4, OnFail::kIgnore),
    I2cA4(0x3000, 0, OnFail::kIgnore),
    step::Wait(10),
    step::When(step_src::kTrigger, Cond::kZero, 0, 1),
    step::Write(0x0100, 0xFFFF, OnFail::kIgnore),
    step::Table(kHdrMergeA4, OnFail::kIgnore),
    step::Write(0xEE00, 1, OnFail::kKeep),
};

// ---- Frame values ----------------------------------------------------------------------

constexpr OpenTailStep kOpenTailA4[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenForm kOpenA4{.chip_reg = 0xFF00, .tail = kOpenTailA4};
constexpr VersionedTrailer kTrailerA4[] = {{0, {.length = 68, .divisor = 100.0}}};
// The receiver's block makes the trailer 64 bytes longer (132 against 68), which is the four extra
// 16-byte units A4FrameMemoryList adds. The two must change together, or the transfer layout no
// longer matches the trailer that is parsed.
constexpr VersionedTrailer kTrailerA4Gps[] = {{0, {.length = 132, .divisor = 100.0, .gps_at = 64}}};
constexpr uint32_t kCapsA4 = 0x4001;
constexpr uint32_t kCapsTailLightA4 = 0x10;
// Separate from the clock change at 0x0428: versions 0x0420 to 0x0427 report the tail light but
// still run on the 50.3226 clock.
constexpr uint16_t kTailLightFromA4 = 0x0420;

}  // namespace

const A4Row kCTecA4Color = {.frame = {.label = "CTecA4Color",
                                      .subsystem = 30,
                                      .pids = {0x1435, 0x1436},
                                      .base = SensorBase::kSonyCmos,
                                      .io = IoMixin::kNone,
                                      .usb = UsbConstantsOf(SensorBase::kSonyCmos),
                                      .chip_id = 0x585C,
                                      .open = &kOpenA4,
                                      .trailer = kTrailerA4,
                                      .stop_form = kOwnForm,
                                      .caps = kCapsA4,
                                      .ring_bytes = 512000000}};

// ---- Arithmetic ----------------------------------------------------------------------

double A4Clock(uint16_t version) {
  // Version 0x0428 itself gets the new clock. A line of 1000 ticks lasts 20 us there and about
  // 19.87 us on older versions.
  return version >= 0x0428 ? 50.0 : 50.3226;
}

LineTiming A4ExposureOf(uint32_t time_us, uint32_t line_length, uint16_t version, uint32_t height, uint8_t index,
                        bool hdr) {
  return ExposureA4(time_us, line_length, version, height, index != 0, hdr);
}

HwList A4ExposureList(const LineTiming& timing) {
  return ExposureA4List(timing);
}

uint16_t A4GainCode(uint16_t percent, int32_t conversion_gain) {
  // Conversion gain 1 is the one that raises the code; 0 and the HDR gain 2 use the percentage as
  // it is. For 200 percent that is about 6 dB, or 20 steps, while at gain 1 it becomes 334
  // percent, about 10.5 dB or 35 steps.
  return GainCodeA(percent, conversion_gain == 1, true);
}

HwList A4GainList(uint16_t code) {
  return SonyGainList(code, 0x306C, 0x07);
}

uint32_t A4LineLength(uint16_t level, uint8_t index, bool deep, bool usb3) {
  // [speed][index 0 deep, index 0 8 bits, index 1]
  constexpr uint32_t kLines[4][3] = {{1800, 900, 800}, {1400, 700, 600}, {1020, 510, 350}, {500, 500, 500}};
  // Levels above 3 use the last row, where depth and resolution make no difference. Level 1 at
  // index 0 in 8 bits gives 700 ticks, or 6300 on USB 2. The longest result, 1800 x 9 = 16200,
  // still fits the 16-bit line registers.
  const uint32_t line = kLines[level < 3 ? level : 3][index != 0 ? 2 : deep ? 0 : 1];
  return usb3 ? line : line * 9;
}

HwList A4WindowList(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index) {
  const uint32_t scale = index == 0 ? 1 : 2;
  // Sensor units: offsets and sizes double when binned, and 48 extra columns and rows are read.
  // The binned full frame gives 1920 x 2 + 48 = 3888 (0x0F30), the same width as unbinned, split
  // into 0x30 and 0x0F.
  const uint32_t sx = x * scale, sw = w * scale + 48, sy = y * scale, sh = h * scale + 48;
  HwList list;
  list.Sensor(0x303C, sx & 0xFF).Sensor(0x303D, (sx >> 8) & 0x1F).Sensor(0x303E, sw & 0xFF);
  list.Sensor(0x303F, (sw >> 8) & 0x1F).Sensor(0x3044, sy & 0xFF).Sensor(0x3045, (sy >> 8) & 0x1F);
  list.Sensor(0x3046, sh & 0xFF).Sensor(0x3047, (sh >> 8) & 0x1F);
  // The FPGA takes the output size, not the sensor size: width in groups of four pixels (3840
  // becomes 960) and height in rows. Regions aligned to 16 columns divide without a remainder.
  list.Fpga(0x0800, (w / 4) & 0xFFFF).Fpga(0x0900, h & 0xFFFF);
  return index == 0 ? list.Fpga(0x0A00, 11).Fpga(0x0B00, 30) : list.Fpga(0x0A00, 2).Fpga(0x0B00, 16);
}

HwList A4FrameMemoryList(uint32_t w, uint32_t h, bool deep, bool realtime, bool gps) {
  return RingList(w, h, deep, realtime, gps ? 8 : 4);
}

HwList A4BlackLevelList(uint16_t level, bool deep, bool hdr) {
  HwList list;
  // The requested level is ignored in HDR; the depth alone picks between two fixed settings.
  if (hdr) {
    return deep ? list.Fpga(0x1F10, 0x0200).Sensor(0x30DC, 0x80).Sensor(0x30DD, 0x00)
                : list.Fpga(0x1F10, 0x0004).Sensor(0x30DC, 0x00).Sensor(0x30DD, 0x01);
  }
  // Brings the level to a 10-bit scale: deep levels are 16-bit and lose six bits (640 becomes 10),
  // 8-bit levels gain two (10 becomes 40). The sensor pair carries the low ten bits of the result,
  // while 0x1F10 gets the whole value.
  const uint32_t b = deep ? uint32_t(level) >> 6 : (uint32_t(level) << 2) & 0xFFFF;
  return list.Fpga(0x1F10, b).Sensor(0x30DC, b & 0xFF).Sensor(0x30DD, (b >> 8) & 0x03);
}

RoiRect A4AlignRoi(const RoiRect& rect, int32_t width, int32_t height) {
  // Both minimums are multiples of their steps (304 = 19 x 16, 32 = 8 x 4), so a region raised to
  // the minimum size stays aligned. Keep that when changing either.
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 304, .min_height = 32}, width, height);
}

std::span<const HwTriple> A4ModeTable(uint8_t index) {
  // The span points at a constant array, so callers may keep it for as long as the program runs.
  return index == 0 ? std::span<const HwTriple>(kModeA4Full) : kModeA4Binned;
}

std::span<const HwTriple> A4StartTable() {
  return kStartA4;
}

std::span<const HwTriple> A4ConversionGainTable(bool hdr) {
  return hdr ? std::span<const HwTriple>(kHdrA4) : kNormalReadoutA4;
}

// ---- Driver --------------------------------------------------------------------------

class CTecA4::Steps final : public StepHooks {
 public:
  explicit Steps(CTecA4& d) : d_(d) {}

  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth: return d_.PlbIsHighDepth() ? 1 : 0;
      // Read when the step runs, so the trigger mode must already be stored before the list
      // starts.
      case kSrcStreamA4: return d_.Trigger() ? 0 : 0xFFFF;
      default: return 0;
    }
  }
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      // Answers S_OK whatever the read gave, because a camera without a receiver is a normal case
      // and not a start-up failure.
      case kBodyGpsA4: d_.ReadGps(); return S_OK;
      case kBodyModeA4:
        (void)d_.Send(HwList(kTargetSensorA4).Append(A4ModeTable(d_.m_resolution)));
        (void)d_.WriteFullWindow();
        // Of the three parts only this last send decides the step's result. The full window before
        // it also runs a speed pass, so line length and frame memory are set by this point.
        return d_.Send(HwList(kTargetSensorA4).Append(A4StartTable()));
      default: return E_NOTIMPL;
    }
  }

 private:
  CTecA4& d_;
};

CTecA4::CTecA4(const A4Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledModel<CTecA4>(row.frame, model, config, path) {}

CTecA4::~CTecA4() = default;

std::span<const VersionedTrailer> CTecA4::Trailers() const {
  if (m_gps.load(std::memory_order_relaxed) != 0) return kTrailerA4Gps;
  return m_frame.trailer;
}

// The bases add the defect-table bit (model flag 56).
uint32_t CTecA4::GetCaps() {
  return CUsb::GetCaps() | m_frame.caps | (m_version >= kTailLightFromA4 ? kCapsTailLightA4 : 0);
}

// ---- Start, stop ---------------------------------------------------------------------

void CTecA4::ReadGps() {
  uint16_t word = 0;
  // A failed read, the "none" value and a plain 0 all end as 0, which the rest of the driver takes
  // as no receiver. Any other word switches on both the long trailer and the larger frame memory
  // layout.
  if (FAILED(ReadRegister(this, kA4GpsRegister, &word)) || word == kA4NoReceiver) word = 0;
  m_gps.store(word, std::memory_order_relaxed);
  OSTREL_TRACE("%s: gps = %hu", "InitSensor", word);
}

HRESULT CTecA4::InitSensor() {
  Steps hooks(*this);
  // The receiver word is read before the mode body, whose window set-up needs it to size the
  // transfer. The stream is started near the end, after the sensor is released and has had its
  // wait, and is left stopped in a trigger mode.
  return RunSteps(*this, hooks, std::span<const Step>(kInitSensorA4));
}

// Stops the stream first, then sets 0x3000 to 1, the same state start-up puts the camera in before
// it writes its tables. Results are dropped so that the second write is tried even if the first
// fails.
void CTecA4::ShutdownCamera() {
  (void)WriteRegister(this, 0x0100, 0);
  (void)WriteSonyI2C(this, 0x3000, 1);
}

HRESULT CTecA4::DdrFlush() {
  // The flush list has fixed values and no body steps, so it needs no hooks into the driver. A
  // source or body step added to it would need Steps instead.
  NoStepHooks hooks;
  return RunSteps(*this, hooks, kFlushA4);
}

HRESULT CTecA4::SetRealtime(uint8_t mode) {
  // Remembered because the next speed pass rewrites the frame memory list and must keep the mode.
  // Switching off writes back the depth saved by the last speed pass, which is 0 before the first
  // one.
  m_realtime_on = mode;
  return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_ring_depth);
}

// ---- Window, frame memory --------------------------------------------------------------

HRESULT CTecA4::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Stored before the speed pass below, which sizes the frame memory from these members, not from
  // the arguments. In the other order it would use the previous window.
  m_window_width.store(w & 0xFFFF, std::memory_order_relaxed);
  m_window_height.store(h & 0xFFFF, std::memory_order_relaxed);
  (void)Send(A4WindowList(w, h, x, y, m_resolution));
  // The level is unchanged, but the pass must be repeated because the frame memory depends on the
  // window. Its result is the one returned; a failed window list is not reported.
  return SetSpeed(m_speed, true);
}

HRESULT CTecA4::WriteFullWindow() {
  const GeometryA4 g = ModeOfA4(m_resolution);
  return WriteWindow(g.width, g.height, 0, 0);
}

// ---- Exposure, gain, speed -------------------------------------------------------------

HRESULT CTecA4::SetExpoTimeInternal(uint32_t time) {
  // Depends on line length, window height, resolution and HDR as they stand now, so the registers
  // go stale when one of these changes, until the exposure is sent again.
  return Send(A4ExposureList(A4ExposureOf(time, line_length(), m_version, window_height(), m_resolution, Hdr())));
}

HRESULT CTecA4::SetExpoGainInternal(uint16_t gain) {
  return Send(A4GainList(A4GainCode(gain, PlbGetCG())));
}

HRESULT CTecA4::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  const uint32_t w = window_width(), h = window_height();
  // Kept so that SetRealtime can restore the depth without working it out again.
  m_ring_depth = RingOf(w, h, deep).depth;
  (void)Send(A4FrameMemoryList(w, h, deep, m_realtime_on != 0, gps() != 0));
  const uint32_t line = A4LineLength(level, m_resolution, deep, Usb3());
  // Stored for the exposure and the line time, which count in ticks of this line. It holds the USB
  // 2 factor already, so readers must not apply it again.
  m_line_length.store(line, std::memory_order_relaxed);
  // Single writes inside the sensor's register hold.
  (void)WriteSonyI2C(this, 0x3001, 1);
  (void)WriteSonyI2C(this, 0x302C, line & 0xFF);
  (void)WriteSonyI2C(this, 0x302D, (line >> 8) & 0xFF);
  (void)WriteRegister(this, 0x0700, uint16_t(line));
  // Ends the hold, so both halves of the line length take effect together. If this write is left
  // out, the sensor keeps waiting with the new values.
  return WriteSonyI2C(this, 0x3001, 0);
}

// The argument is not used: the depth follows the current format.
void CTecA4::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

uint32_t CTecA4::GetLineTime() {
  return LineTimeNs(line_length(), m_version);
}

// ---- Region ----------------------------------------------------------------------------

RoiRect CTecA4::AlignRoi(const RoiRect& rect) {
  const GeometryA4 g = ModeOfA4(m_resolution);
  return A4AlignRoi(rect, int32_t(g.width), int32_t(g.height));
}

void CTecA4::WriteRoiRegisters(const RoiRect& rect) {
  // Four zeros ask for the whole frame; otherwise right and bottom are exclusive, so left 160 and
  // right 464 give a width of 304.
  if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) {
    (void)WriteFullWindow();
  } else {
    (void)WriteWindow(uint32_t(rect.right - rect.left), uint32_t(rect.bottom - rect.top), uint32_t(rect.left),
                      uint32_t(rect.top));
  }
  (void)SetSpeed(m_speed, true);
}

// ---- Trigger ---------------------------------------------------------------------------

void CTecA4::SetTriggerMode(uint8_t /*previous*/) {
  Steps hooks(*this);
  (void)RunSteps(*this, hooks, std::span<const Step>(kTriggerModeA4));
}

HRESULT CTecA4::SoftwareTrigger(uint16_t count) {
  NoStepHooks hooks;
  // Between stop and count the list resets the stream and pulses 0xB200 to 1 and back to 0. A
  // failure there returns at once, before the count is written.
  return TriggerFrames(*this, hooks, 0x0100, count, kTriggerBetweenA4);
}

// ---- Sensor controls -------------------------------------------------------------------

// The readout table first, then the exposure (its frame length follows the HDR
// setting), the mode registers, in HDR the fixed black level, and the gain last.
HRESULT CTecA4::SetConversionGain(int32_t gain) {
  // This flag picks the table and the mode registers, but the exposure, black level and gain calls
  // below read the conversion gain from PlbGetCG. The new gain must therefore be stored before
  // this method runs.
  const bool hdr = gain != 0 && gain != 1;
  (void)Send(HwList(kTargetSensorA4).Append(A4ConversionGainTable(hdr)));
  (void)CallExpoProcTime();
  (void)WriteRegister(this, 0x0C00, hdr ? 2 : 0);
  if (hdr) {
    (void)WriteSonyI2C(this, 0x3081, 2);
    (void)PlbApplyBlackLevel();
  } else {
    (void)WriteSonyI2C(this, 0x3030, gain == 1 ? 1 : 0);
  }
  // The gain code differs between conversion gains, so the same percentage has to be sent again
  // after the switch.
  return CallExpoProcGain();
}

HRESULT CTecA4::SetBlackLevel(int32_t level) {
  return Send(A4BlackLevelList(uint16_t(level), PlbIsHighDepth(), Hdr()));
}

HRESULT CTecA4::SetHdrKb(uint16_t k, uint16_t b) {
  // The factor is scaled by 1.28 and cut to a whole number: k = 100 gives 128 and k = 10 gives 12.
  // The offset goes out unscaled, and not at all if this write fails.
  const HRESULT hr = WriteRegister(this, 0x1F0C, uint16_t(k * 1.28));
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0x1F0D, b);
}

// Level 0 answers the heater-off write's result.
HRESULT CTecA4::SetHeat(int32_t level) {
  // The qualification is needed: inside the class the plain name finds this one-argument method
  // and hides the free function.
  return ostrel::SetHeat(Port(), level);
}

int32_t CTecA4::GetTecVoltage() {
  return ReadCoolerValue(Port(), m_cooler_on, cooler_reg::kCoolerValue);
}

}  // namespace ostrel::models::cooled_a
