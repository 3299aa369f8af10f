/*
 * Drives two USB camera models from one class: a constant row per model holds its clocks, line
 * timing, form selectors and step lists, and the methods branch on that row rather than on the
 * product id. Starting, triggering, stopping and still switching run a step list through RunSteps,
 * where the nested hooks class turns source and body ids back into calls on the driver. Free
 * functions convert time, gain and window into register lists that the methods then send. Exposure
 * counts derive from the window's rows and the line length, so the window sequences finish by
 * programming the exposure again.
 */
#include "models/uncooled_f/model_133b.h"

#include <algorithm>
#include <cmath>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_service.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_2048.h"
#include "models/common/family_2048_variant_3.h"
#include "models/common/io_series.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/common/service_aliases.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {

namespace {

constexpr uint16_t kFrames = 0x7400;  // frames to output: 0 stop, n, 0xFFFF continuous
constexpr uint16_t kApply = 0x7200;
// Written 1 on the way into trigger operation and 0 on the way back to video, in the lists of both
// models.
constexpr uint16_t kEngine = 0xEC00;
constexpr uint16_t kMixed = 0xEC29;
constexpr uint8_t kSoftware = uncooled_b::kSeriesSoftwareSource;
constexpr uint16_t kSpeedRegister = 0x8800;
constexpr uint16_t kRingFramesRegister = 0x6600;
// Used twice and the two uses must agree: WindowList133B adds it to the readout rows of 133B, and
// ExposureOf133B adds it when it works out how many lines remain after the exposure.
constexpr uint32_t kFrameBlanking = 12;  // rows a frame adds to its window

// The driver's own sources and bodies of the step lists below.
constexpr uint8_t kSrcMixed = 1;                 // 1 while software triggers mix with external ones
// These ids share one switch in Steps::Body with the step_body ids, so a new number that collides
// with a case already there fails to compile as a duplicate label. An id without a case answers
// E_NOTIMPL.
constexpr uint16_t kBodyTrain = 1;               // the link training (0x7200 = 1 once trained)
constexpr uint16_t kBodyInitCmd = 2;             // bSendInitCmd
constexpr uint16_t kBodyShortExpo = 3;           // SetExpoTimeInternal(100)
constexpr uint16_t kBodySoftSourceWrite = 4;     // the software source written, not kept
constexpr uint16_t kBodySoftSourceKept = 5;      // the software source kept and written
constexpr uint16_t kBodyKeptSource = 6;          // the kept source written again
constexpr uint16_t kBodySpeed = 7;               // SetSpeed(current level, forced)
constexpr uint16_t kBodyTemperatureRecord = 8;   // the EEPROM's thermometer record
constexpr uint16_t kBodySensorSetup = 9;         // 1341's sensor list through 0x1040 + n
constexpr uint16_t kBodySwitchOn = 10;           // the series' trigger switch on, a chain
constexpr uint16_t kBodySwitchOff = 11;          // and off

// Takes a copy of the step and overrides its failure policy, so a list can run past a failed write
// without spelling out the whole aggregate.
constexpr Step Quiet(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}
constexpr Step Must(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}
constexpr Step Flush(OnFail fail) { return {.kind = StepKind::kDdrFlush, .fail = fail}; }
// The value is not in the list: the source id makes RunSteps ask Steps::Source, so a constexpr
// list still sends the mixed flag as it stands at run time.
constexpr Step MixedFlag(OnFail fail) {
  return {.kind = StepKind::kWrite, .reg = kMixed, .src = kSrcMixed, .fail = fail};
}

// One software trigger; with the camera's pause after it where the sequence waits.
constexpr ListTriple kPulse[] = {{0, 0xEC0A, 0}, {0, 0xEC0A, 1}, {0, 0xEC0A, 0}};
// The last entry is a pause of 100 carried inside the table, not a write to a register 0xFFFF.
// kStartTrigger133B uses the plain pulse instead and waits with a step of its own.
constexpr ListTriple kPulsePause[] = {{0, 0xEC0A, 0}, {0, 0xEC0A, 1}, {0, 0xEC0A, 0}, {0, 0xFFFF, 100}};
// 133B's video mode: no mixed trigger, no sequencer, continuous output, applied.
constexpr ListTriple kFreeRun133B[] = {{0, kMixed, 0}, {0, 0xEC50, 0}, {0, kFrames, 0xFFFF}, {0, kApply, 1}};

// The series' trigger switch, each a chain that stops at its first failure.
constexpr Step kSwitchOn[] = {step::Write(kFrames, 0, OnFail::kReturn), step::Wait(1), Flush(OnFail::kReturn),
                              step::Write(kEngine, 1, OnFail::kReturn)};
// The frame count passes through 0 before it becomes continuous, and the apply write comes after
// both. The exposure step ignores failure, so it cannot turn a completed switch into a failed one.
// 1341 also runs this list directly as its run_free answer to a trigger count of 0xFFFF.
constexpr Step kSwitchOff[] = {step::Write(kEngine, 0, OnFail::kReturn),  Flush(OnFail::kReturn),
                               step::Write(kFrames, 0, OnFail::kReturn),  step::Write(kFrames, 0xFFFF, OnFail::kReturn),
                               step::Write(kApply, 1, OnFail::kReturn),   step::Body(step_body::kExpoBoth, OnFail::kIgnore)};

// ---- 133B's sequences -------------------------------------------------------------------------

// The thermometer record, the depth (answered), the training (answered), the resolution,
// the processor's and conversion-gain words, the init command, the sensor start.
constexpr Step kInit133B[] = {
    step::Body(kBodyTemperatureRecord, OnFail::kIgnore),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    step::Body(kBodyTrain, OnFail::kReturn),
    step::Body(step_body::kResolutionRoutine, OnFail::kIgnore),
    Quiet(step::Write(0xF800, 0)),
    {.kind = StepKind::kWrite, .reg = 0xAE00, .src = step_src::kConversionGain, .fail = OnFail::kIgnore},
    step::Body(kBodyInitCmd, OnFail::kIgnore),
    step::Write(0xEE00, 1, OnFail::kKeep)};
constexpr Step kStartVideo133B[] = {Flush(OnFail::kKeep)};
// One 100 us frame on a software trigger before the real exposure comes back.
constexpr Step kStartTrigger133B[] = {step::Write(kEngine, 1, OnFail::kReturn),
                                      step::Body(kBodySoftSourceWrite, OnFail::kIgnore),
                                      step::Body(kBodyShortExpo, OnFail::kIgnore),
                                      step::Table(kPulse, OnFail::kReturn),
                                      step::Wait(100),
                                      step::Body(step_body::kExpoBoth, OnFail::kIgnore),
                                      step::Body(kBodyKeptSource, OnFail::kIgnore),
                                      MixedFlag(OnFail::kIgnore),
                                      step::Wait(50),
                                      Flush(OnFail::kKeep)};
// The engine is cleared before the free-run table sets continuous output, and the exposure follows
// last. SetTriggerMode brackets this list with the halt and the resume, so neither appears here.
constexpr Step kVideo133B[] = {Quiet(step::Write(kEngine, 0)), step::Table(kFreeRun133B, OnFail::kIgnore),
                               step::Body(step_body::kExpoBoth, OnFail::kIgnore)};
// Here the software source is kept, not merely written: SoftwareTrigger compares m_trigger_source
// with it before it pulses. The 100 us exposure covers the single priming pulse, and the final
// body puts the caller's exposure back; without it the camera would stay at 100 us.
constexpr Step kSoftware133B[] = {Quiet(step::Write(kFrames, 0)),
                                  Quiet(step::Write(kApply, 1)),
                                  step::Body(kBodyShortExpo, OnFail::kIgnore),
                                  Quiet(step::Write(kEngine, 1)),
                                  step::Body(kBodySoftSourceKept, OnFail::kIgnore),
                                  step::Table(kPulsePause, OnFail::kIgnore),
                                  step::Body(step_body::kExpoBoth, OnFail::kIgnore)};
// Unlike the software list, this one leaves the kept trigger source as the caller set it and sends
// it again, after the mixed flag. The rest is the same priming pulse at 100 us followed by the
// real exposure.
constexpr Step kExternal133B[] = {Quiet(step::Write(kFrames, 0)),
                                  Quiet(step::Write(kApply, 1)),
                                  step::Body(kBodyShortExpo, OnFail::kIgnore),
                                  Quiet(step::Write(kEngine, 1)),
                                  MixedFlag(OnFail::kIgnore),
                                  step::Body(kBodyKeptSource, OnFail::kIgnore),
                                  step::Table(kPulsePause, OnFail::kIgnore),
                                  step::Body(step_body::kExpoBoth, OnFail::kIgnore)};
// The count of 0: the stream halted, trigger mode with no frames pending; the stream is
// resumed on every way out and a failure is still the answer.
constexpr Step kStop133B[] = {Must(step::LegacyInit(0)), step::Wait(10), step::Write(kEngine, 1, OnFail::kReturn),
                              Flush(OnFail::kReturn)};
// LegacyInit(3) is the counterpart of the LegacyInit(0) that opens both stop lists, and the pause
// after it gives the stream 10 ms before the call returns.
constexpr Step kResume[] = {step::LegacyInit(3), step::Wait(10)};
constexpr Step kRunFree133B[] = {step::Write(kEngine, 0, OnFail::kKeep)};
// The speed step comes first because it reprograms frame memory and line timing for the new
// window. The exposure is last, since its line and tick counts are computed from the window's rows
// and the line length.
constexpr Step kWindowTail133B[] = {step::Body(kBodySpeed, OnFail::kIgnore), step::Wait(10), Flush(OnFail::kIgnore),
                                    step::Wait(50), Quiet(step::Write(kApply, 1)),
                                    step::Body(step_body::kExpoBoth, OnFail::kIgnore)};
// The still switch: the index stored, the stream halted, the resolution, the conversion
// gain, gain and exposure again; the resume answers.
constexpr Step kStill133B[] = {step::Body(step_body::kSetResolution, OnFail::kIgnore),
                               Quiet(step::LegacyInit(0)),
                               step::Body(step_body::kResolutionRoutine, OnFail::kIgnore),
                               {.kind = StepKind::kWrite, .reg = 0xAE00, .src = step_src::kConversionGain,
                                .fail = OnFail::kIgnore},
                               step::Body(step_body::kExpoGain, OnFail::kIgnore),
                               step::Body(step_body::kExpoBoth, OnFail::kIgnore),
                               step::Body(step_body::kExpoGain, OnFail::kIgnore)};
constexpr Step kStillResume133B[] = {step::LegacyInit(3)};
// close_from is the index of the step that halts the stream: 1 here, because step 0 merely stores
// the resolution index, and 0 in the trigger_stop lists, which begin with the halt. Inserting a
// step ahead of the halt means moving this number too.
constexpr StepList kStillList133B{.steps = kStill133B, .close = kStillResume133B, .close_from = 1};

// ---- 1341's sequences -------------------------------------------------------------------------

// The depth (not looked at), the sensor list (answered), the training (answered), the
// resolution, the conversion gain, the flush, the sensor start; no init command.
constexpr Step kInit1341[] = {
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},
    step::Body(kBodySensorSetup, OnFail::kReturn),
    step::Body(kBodyTrain, OnFail::kReturn),
    step::Body(step_body::kResolutionRoutine, OnFail::kIgnore),
    {.kind = StepKind::kWrite, .reg = 0xAE00, .src = step_src::kConversionGain, .fail = OnFail::kIgnore},
    Flush(OnFail::kIgnore),
    step::Write(0xEE00, 1, OnFail::kKeep)};
constexpr Step kStartVideo1341[] = {step::Body(kBodyShortExpo, OnFail::kIgnore), step::Wait(5),
                                    step::Body(step_body::kExpoBoth, OnFail::kIgnore)};
// The software source is written without being kept, so that the priming pulse is accepted
// whatever the caller selected, and kBodyKeptSource restores the selection afterwards. Restoring
// it before the pulse would defeat the purpose.
constexpr Step kStartTrigger1341[] = {step::Write(kFrames, 0, OnFail::kReturn),
                                      step::Wait(1),
                                      Flush(OnFail::kReturn),
                                      step::Write(kEngine, 1, OnFail::kReturn),
                                      step::Body(kBodySoftSourceWrite, OnFail::kReturn),
                                      step::Body(kBodyShortExpo, OnFail::kIgnore),
                                      step::Table(kPulsePause, OnFail::kReturn),
                                      step::Body(step_body::kExpoBoth, OnFail::kIgnore),
                                      step::Body(kBodyKeptSource, OnFail::kReturn),
                                      Flush(OnFail::kReturn)};
// The switch-off body is a chain with its own stops, but its outcome is ignored here, so the mixed
// flag and 0xEC50 are cleared even when the chain broke off early.
constexpr Step kVideo1341[] = {step::Body(kBodySwitchOff, OnFail::kIgnore), Quiet(step::Write(kMixed, 0)),
                               Quiet(step::Write(0xEC50, 0)), step::Body(step_body::kExpoBoth, OnFail::kIgnore)};
constexpr Step kSoftware1341[] = {step::Body(kBodySwitchOn, OnFail::kIgnore),
                                  step::Body(kBodySoftSourceKept, OnFail::kIgnore),
                                  step::Body(kBodyShortExpo, OnFail::kIgnore),
                                  step::Table(kPulsePause, OnFail::kIgnore),
                                  step::Body(step_body::kExpoBoth, OnFail::kIgnore)};
// The order matters at the end: the software source is in force only for the priming pulse, and
// the kept source goes back as the last step, after the real exposure, so an external trigger does
// not meet the 100 us setting.
constexpr Step kExternal1341[] = {step::Body(kBodySwitchOn, OnFail::kIgnore),
                                  MixedFlag(OnFail::kIgnore),
                                  step::Body(kBodySoftSourceWrite, OnFail::kIgnore),
                                  step::Body(kBodyShortExpo, OnFail::kIgnore),
                                  step::Table(kPulsePause, OnFail::kIgnore),
                                  step::Body(step_body::kExpoBoth, OnFail::kIgnore),
                                  step::Body(kBodyKeptSource, OnFail::kIgnore)};
// The count of 0: the stream halted, continuous output, then trigger mode armed with one
// frame a software trigger; resumed on every way out, a failure still answered.
constexpr Step kStop1341[] = {Must(step::LegacyInit(0)),
                              step::Write(kEngine, 0, OnFail::kReturn),
                              Flush(OnFail::kReturn),
                              step::Write(kFrames, 0, OnFail::kReturn),
                              step::Write(kFrames, 0xFFFF, OnFail::kReturn),
                              step::Write(kApply, 1, OnFail::kReturn),
                              step::Body(step_body::kExpoBoth, OnFail::kIgnore),
                              step::Wait(100),
                              step::Write(kFrames, 0, OnFail::kReturn),
                              step::Wait(1),
                              Flush(OnFail::kReturn),
                              step::Write(kEngine, 1, OnFail::kReturn),
                              step::Body(kBodySoftSourceWrite, OnFail::kIgnore),
                              step::Body(kBodyShortExpo, OnFail::kIgnore),
                              step::Table(kPulsePause, OnFail::kReturn),
                              step::Body(step_body::kExpoBoth, OnFail::kIgnore),
                              step::Body(kBodyKeptSource, OnFail::kIgnore),
                              step::Wait(5),
                              Flush(OnFail::kReturn)};
// Differs from the tail of 133B in its waits and in having no DDR flush; the order of speed, apply
// and exposure is the same.
constexpr Step kWindowTail1341[] = {step::Body(kBodySpeed, OnFail::kIgnore), step::Wait(100),
                                    Quiet(step::Write(kApply, 1)), step::Body(step_body::kExpoBoth, OnFail::kIgnore)};

// ---- Rows ---------------------------------------------------------------------------------------

constexpr cooled_d::RegisterMap kMap133B = {
    .train_start = 0x7000, .train_state = 0x7E00, .train_restart = 0xAA00, .apply = kApply,
    .frames = kFrames, .expo_hi = 0x7C00, .expo_lo = 0x7600, .resolution = 0x8200, .mode = 0x8400,
    .conversion_gain = 0xAE00, .denoise_control = 0xF800,
    .win_row = 0xA800, .win_rows = 0xA400, .win_column = 0xA600, .win_columns = 0xA200,
    .readout_row = 0x8000, .readout_rows = 0x6200, .hold = 0xE800,
    .ring = {kRingFramesRegister, 0x6800, 0x6A00, 0x6C00, 0x6E00}, .reload = 0xE400, .usm_a = 0x4000,
    .usm_b = 0x4200,
    .denoise_range = {0xA000, 0xB200, 0xB400, 0xB600, 0xB800, 0xBA00, 0xBC00, 0xBE00, 0xC000, 0xC200, 0xC400,
                      0xC600, 0xC800, 0xCA00, 0xCC00, 0xCE00, 0xD000, 0xD200, 0xD400, 0xD600, 0xD800, 0xDA00},
    .denoise_spatial = {0xDC00, 0xDE00, 0xF000, 0xF200, 0xF400, 0xF600}};

// The key 0 opens the one entry of the table. The trailer of 133B is described from the end of the
// frame, that of 1341 by its length of 2140.
constexpr VersionedTrailer kTrailer133B[] = {{0, TrailerFromEnd(68, 100.0)}};
// The counter and the tick count at 48 and 56 from the trailer's start.
constexpr VersionedTrailer kTrailer1341[] = {{0, {.length = 2140, .divisor = 50.0}}};

// Builds the part of the frame row that both models share, so a change here reaches both. The id
// given and the next one are registered: 0x133B also claims 0x133C, and 0x1341 also claims 0x1342.
constexpr FrameRow Frame133B(const char* label, uint16_t pid, double clock, uint32_t caps,
                             std::span<const VersionedTrailer> trailer) {
  return {.label = label,
          .subsystem = 40,
          .pids = {pid, uint16_t(pid + 1)},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = clock,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = uncooled_d::OpenUSB1200.chip_id,
          .open = &uncooled_d::OpenUSB1200.form,
          .trailer = trailer,
          .start_form = kOwnForm,
          .stop_form = kOwnForm,
          .still_form = kOwnForm,
          .caps = caps};
}

constexpr FrameRow kFrame133B = Frame133B("CPid133B", 0x133B, 39.583, 0x30000423, kTrailer133B);
constexpr FrameRow kFrame1341 = Frame133B("CPid1341", 0x1341, 21.0, 0x30000023, kTrailer1341);

// speed_register_base is 0 because the speed register of this model takes the bare line extension:
// 1000 at level 0 over USB 3. The USB 2 rows are indexed by level, then by resolution and depth as
// LineExtraOf133B lays out.
constexpr Row133B kRow133B{
    .series = {.frame = kFrame133B,
               .map = &kMap133B,
               .training = {.ack = 0x1041, .start_wait_ms = 100},
               .initial_extension = 0,
               .split_area = false},
    .pid = 0x133B,
    .pixel_clock = 39.583,
    .timer_clock = 50.0,
    .line_base = 560,
    .speed_register_base = 0,
    .extra_usb3 = {1000, 500, 100, 0},
    .extra_usb2 = {{{11920, 5680, 1520, 1000}, {5680, 2550, 750, 500}, {3600, 1520, 350, 100}, {2550, 996, 278, 16}}},
    .gain = GainForm133B::kHalfSteps,
    .window = WindowForm133B::kRowsPlus12,
    .frame_ring = true,
    .min_width = 128,
    .thermometer = 0x0810,
    .global_reset = true,
    .sharpen_below = 526,
    .standby_1000 = true,
    .still_switch = true,
    .cg_sensor_words = false,
    .init = kInit133B,
    .start_video = kStartVideo133B,
    .start_trigger = kStartTrigger133B,
    .trigger_modes = {kVideo133B, kSoftware133B, kExternal133B},
    .trigger_stop = {.steps = kStop133B, .close = kResume, .close_from = 0},
    .run_free = kRunFree133B,
    .window_tail = kWindowTail133B};

// speed_register_base repeats line_base, so the speed register receives the extension plus 518:
// level 0 over USB 3 writes 1040 + 518 = 1558. The largest extension, 22716, gives 23234 and still
// fits the 16-bit register. The zeros for thermometer and sharpen_below send those calls to the
// base class.
constexpr Row133B kRow1341{
    .series = {.frame = kFrame1341,
               .map = &cooled_d::kMap1,
               .training = {.start_wait_ms = 30, .restart_wait_ms = 10},
               .initial_extension = 0,
               .split_area = true},
    .pid = 0x1341,
    .pixel_clock = 21.0,
    .timer_clock = 21.0,
    .line_base = 518,
    .speed_register_base = 518,
    .extra_usb3 = {1040, 518, 260, 30},
    .extra_usb2 = {{{22716, 11100, 3354, 1032}, {11100, 5290, 2386, 644}, {7228, 3354, 1418, 412}, {5290, 2386, 934, 208}}},
    .gain = GainForm133B::kSixSteps,
    .window = WindowForm133B::kHalfRowsPlus7,
    .frame_ring = false,
    .min_width = 264,
    .thermometer = 0,
    .global_reset = false,
    .sharpen_below = 0,
    .standby_1000 = false,
    .still_switch = false,
    .cg_sensor_words = true,
    .init = kInit1341,
    .start_video = kStartVideo1341,
    .start_trigger = kStartTrigger1341,
    .trigger_modes = {kVideo1341, kSoftware1341, kExternal1341},
    .trigger_stop = {.steps = kStop1341, .close = kResume, .close_from = 0},
    .run_free = kSwitchOff,
    .window_tail = kWindowTail1341};

// 1341's sensor words of the conversion gain: register 15 and register 8.
uint16_t Register15Of1341(uint8_t cg) { return cg != 0 ? 0x0705 : 0x0715; }
// Both functions tell zero from non-zero and nothing finer, so a conversion gain of 2 yields the
// same words as 1. The sensor setup in the init list and SetConversionGain must go on using the
// same pair.
uint16_t Register8Of1341(uint8_t cg) { return cg != 0 ? 0 : 42; }

// Saturated at 32 bits: no wrapped count programs a short exposure.
uint32_t Saturated32(double v) { return uint32_t(std::min<uint64_t>(TicksOf(v, 1.0), kMaxTicks32)); }

}  // namespace

// The rows are constants with static storage, so a reference handed out here stays valid for the
// life of the program and a driver can refer to its row without owning it.
const Row133B& RowCPid133B() { return kRow133B; }
const Row133B& RowCPid1341() { return kRow1341; }
const FrameRow& FrameRowOf(const Row133B& row) { return row.series.frame; }

// ---- Arithmetic -------------------------------------------------------------------------------

Exposure133B ExposureOf133B(const Row133B& row, uint32_t time_us, uint32_t line_length, uint32_t rows) {
  Exposure133B e;
  // Ticks count the same time in timer clocks: 100 us is 5000 ticks at 50.0 and 2100 at 21.0. The
  // count reaches the 32-bit ceiling at about 85.9 s on 133B and 204.5 s on 1341, and longer times
  // stay there.
  e.ticks = Saturated32(double(time_us) * row.timer_clock);
  // Without a line length there is nothing to divide by, so the result is one line with the ticks
  // already set; frame and rest keep their initial values.
  if (line_length == 0) {
    e.lines = 1;
    return e;
  }
  // The half rounds to the nearest line. With 133B's clock and a line length of 560, 100 us gives
  // 100 * 39.583 / 560 + 0.5 = 7.57, cut to 7 lines. A very short time would give 0, which the
  // floor below raises to 1.
  const double lines = double(time_us) * row.pixel_clock / line_length + 0.5;
  e.lines = lines < 4294967296.0 ? uint32_t(lines) : 0;
  e.lines = std::max<uint32_t>(e.lines, 1);
  e.frame = Saturated32(double(rows + 1) * line_length * row.timer_clock / row.pixel_clock);
  // Lines left of the frame after the exposure, at least one. For 2048 rows the frame has 2060
  // lines: an exposure of 60 leaves 2000, while one of 3000 is longer than the frame and leaves 1.
  // Comparing first keeps the unsigned subtraction from wrapping.
  const uint64_t rest_lines = e.lines < rows + kFrameBlanking ? rows + kFrameBlanking - e.lines : 1;
  e.rest = Saturated32(double(line_length) * double(rest_lines) * row.timer_clock / row.pixel_clock);
  return e;
}

// Every count is 32 bits wide and goes out as two 16-bit registers, high word first: 70000 lines
// become 1 in 0x7C00 and 4464 in 0x7600. The addresses are literals used for both models and are
// not taken from the row's register map.
HwList ExposureList133B(const Exposure133B& e) {
  HwList l;
  l.Fpga(0x7C00, e.lines >> 16).Fpga(0x7600, e.lines & 0xFFFF).Fpga(0xEC05, e.ticks >> 16).Fpga(0xEC06, e.ticks & 0xFFFF);
  return l.Fpga(0xEC24, e.frame >> 16).Fpga(0xEC25, e.frame & 0xFFFF).Fpga(0xEC30, e.rest >> 16).Fpga(0xEC31, e.rest & 0xFFFF);
}

// The step number goes first because the words after it belong to that step. The frame count is
// left out, so this list carries lines, ticks and rest but no counterpart of 0xEC24 and 0xEC25.
HwList SequencerExposureList133B(uint32_t step, const Exposure133B& e) {
  HwList l;
  l.Fpga(0xEC52, step).Fpga(0xEC38, e.rest >> 16).Fpga(0xEC39, e.rest & 0xFFFF);
  return l.Fpga(0xEC41, e.lines >> 16).Fpga(0xEC42, e.lines & 0xFFFF).Fpga(0xEC45, e.ticks >> 16).Fpga(0xEC46, e.ticks & 0xFFFF);
}

namespace {

// c = (g - 100) / 50, the gain floored to 100 % (a gain below unity would otherwise fall
// between the law's cases).
uint32_t HalfStepsOf(uint32_t gain_percent) { return (uint32_t(GainFloor(double(gain_percent))) - 100) / 50; }

}  // namespace

HwList GainList133B(const Row133B& row, uint32_t gain_percent, uint8_t conversion_gain) {
  // Clamped before narrowing; a plain cast would turn 65636 % into 100 %.
  const uint16_t g = uint16_t(std::min<uint32_t>(gain_percent, 0xFFFF));
  if (row.gain == GainForm133B::kSixSteps) {
    const uint32_t s = cooled_d::GainToStep(g);
    const uint32_t base = conversion_gain == 0 ? 0x0930 : 0x0800;
    // The step's lowest bit selects the top bit of 0x100C, and the other word combines the step
    // with a base chosen by the conversion gain. Step 3 at conversion gain 0 gives 0xAA69 and (3 +
    // 0x0930) * 4 + 1 = 0x24CD; at any other conversion gain the second word is 0x200D.
    return HwList().Fpga(0x100C, (s & 1) != 0 ? 0xAA69 : 0x2A69).Fpga(0x100D, ((s + base) * 4 + s / 2) & 0xFFFF);
  }
  // Conversion gain 2 has one fixed set of words, so the requested gain has no effect on 133B
  // while it is selected.
  if (conversion_gain == 2) {
    return HwList().Fpga(0x100B, 0xB010).Fpga(0x100A, 0x0004).Fpga(0x1009, 0xC19E).Fpga(0x1007, 0x89F1);
  }
  const uint32_t c = HalfStepsOf(g);
  // These are the words of unity gain, c = 0, and d also serves for every c up to 31. At 400 %, c
  // is 6: a = 96, b = 1 and cc = 0x18000, which the mask below cuts so that 0x1009 receives
  // 0x819E.
  uint32_t a = 16, b = 0, cc = 0x4000, d = 0x89F1;
  if (c >= 1 && c <= 31) {
    a = c * 16, b = c / 4, cc = c * 0x4000;
  } else if (c >= 32) {
    // From 1700 % up, a, b and cc stay at what c = 31 gives and d alone carries the gain. It
    // starts at 0x89F1 for c = 32, continuous with the range below, and reaches 0xA9F1 at c = 40,
    // or 2100 %, where it stays for higher gains.
    a = 0x1F0, b = 7, cc = 0xC000, d = c <= 40 ? c * 0x400 + 0x09F1 : 0xA9F1;
  }
  // Adding 16 and taking away 0x5000 wraps below zero on purpose; the mask leaves 0xB010 for unity
  // gain.
  return HwList()
      .Fpga(0x100B, (a - 0x5000) & 0xFFFF)
      .Fpga(0x100A, b & 7)
      .Fpga(0x1009, (cc + 0x019E) & 0xFFFF)
      .Fpga(0x1007, d & 0xFFFF);
}

StepGain133B SequencerGainOf133B(uint32_t gain_percent) {
  const SteppedPair p = GainCodeOf(kHalfUnitySteps, std::min<uint32_t>(gain_percent, 0xFFFF));
  return {p.first, p.second};
}

uint16_t LineExtraOf133B(const Row133B& row, uint16_t level, bool usb3, uint8_t resolution, bool deep) {
  // Levels above 3 use the entry of level 3, which keeps the lookup inside the tables.
  const size_t i = std::min<size_t>(level, 3);
  if (usb3) return row.extra_usb3[i];
  // The four columns are resolution 0 deep, resolution 0 not deep, other resolutions deep, other
  // resolutions not deep. Level 1 at a non-zero resolution without high depth is column 3, which
  // is 500 for 133B. Over USB 3 the level alone decides.
  return row.extra_usb2[i][(resolution != 0 ? 2 : 0) + (deep ? 0 : 1)];
}

HwList WindowList133B(const Row133B& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned) {
  // With binning the sensor reads two rows for each output row, so the height is doubled here; the
  // width and the column go out as given. The 133B form then reads 2048 + 12 = 2060 rows for a
  // binned height of 1024.
  const uint32_t rows = binned ? 2 * h : h;
  const uint32_t first = binned ? 2 * y : y;
  HwList l;
  if (row.window == WindowForm133B::kRowsPlus12) {
    l.Fpga(0xA800, first).Fpga(0xA400, rows).Fpga(0xA600, x).Fpga(0xA200, w);
    return l.Fpga(0x8000, first).Fpga(0x6200, rows + kFrameBlanking);
  }
  l.Fpga(0xA800, y).Fpga(0xA400, rows).Fpga(0xA600, x).Fpga(0xA200, w);
  // This form counts the readout in half rows: 2048 rows give 2048 / 2 + 7 = 1031, and the first
  // readout row is offset by 4.
  return l.Fpga(0x8000, first + 4).Fpga(0x6200, rows / 2 + 7);
}

FrameMemory133B FrameMemoryOf133B(const Row133B& row, uint32_t w, uint32_t h, bool deep, bool realtime) {
  FrameMemory133B m;
  // Without a ring the list holds the transfer blocks and the frame count keeps its initial value;
  // SetRealtime takes the base class path on such a row and does not use that count.
  if (!row.frame_ring) {
    m.list = uncooled_b::TransferBlocksSeries(w, h, deep);
    return m;
  }
  const cooled_d::DdrRing r = cooled_d::DdrRingOf(*row.series.map, w, h, deep, realtime);
  m.frames = r.frames;
  // The ring's registers go ahead of the packing, in one list, so SetSpeedInternal can send both
  // with a single call.
  for (const HwTriple& t : r.ring.triples()) m.list.Add(t);
  for (const HwTriple& t : r.packing.triples()) m.list.Add(t);
  return m;
}

// A hostile reading or record can reach past 16 bits: the value saturates there rather
// than wrapping (or, as a double out of range, being undefined).
int16_t TemperatureOf133B(uint16_t raw, uint16_t slope, uint16_t offset) {
  // The result is in tenths of a degree and the fraction is cut towards zero. For example, a slope
  // of 1000, a reading of 3642 and an offset of 3392 give 250, or 25.0 degrees. The product is
  // formed in double, so it cannot overflow an int.
  const double tenths = double(slope) * raw / 1000.0 - offset;
  return int16_t(std::clamp(std::trunc(tenths), -32768.0, 32767.0));
}

// ---- Driver -----------------------------------------------------------------------------------

class CPid133B::Steps final : public StepHooks {
 public:
  // Holds a reference to the driver and nothing else; the methods create one on the stack for the
  // duration of a RunSteps call.
  explicit Steps(CPid133B& d) : d_(d) {}
  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth: return d_.PlbIsHighDepth() ? 1 : 0;
      case step_src::kConversionGain: return d_.PlbGetCG();
      case kSrcMixed: return d_.m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0;
      default: return 0;
    }
  }
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case kBodyTrain: return d_.TrainLink();
      case kBodyInitCmd: return bSendInitCmd(d_.Port(), nullptr);
      // Sends 100 us to the registers without storing it as the caller's exposure, which is why
      // the lists can bring the real one back with kExpoBoth.
      case kBodyShortExpo: return d_.SetExpoTimeInternal(100);
      case kBodySoftSourceWrite: return d_.WriteTriggerSource(kSoftware);
      case kBodySoftSourceKept: return d_.SetTriggerSource(kSoftware);
      case kBodyKeptSource: return d_.SetTriggerSource(d_.m_trigger_source);
      case kBodySpeed: return d_.SetSpeed(d_.m_speed, true);
      case kBodyTemperatureRecord: d_.ReadTemperatureRecord(); return S_OK;
      case kBodySensorSetup: {
        // Read once so that both sensor words describe the same conversion gain.
        const uint8_t cg = d_.PlbGetCG();
        return d_.SendPairs(HwList()
                                .Fpga(0x104F, Register15Of1341(cg))
                                .Fpga(0x1048, Register8Of1341(cg))
                                .Fpga(0x1049, 0xD000)
                                .Fpga(0x104A, 0x383C)
                                .Fpga(0x104C, 0x2A69));
      }
      // Runs a second list inside the current one with the same hooks. The inner chain stops at
      // its own failure, and the outer step's policy decides whether that ends the outer list.
      // Neither switch list contains a switch body, so the nesting goes no deeper.
      case kBodySwitchOn: return RunSteps(d_, *this, kSwitchOn);
      case kBodySwitchOff: return RunSteps(d_, *this, kSwitchOff);
      case step_body::kSetResolution:
        // A step has no room for the caller's index, so SwitchStill leaves it in m_still_index. It
        // is stored ahead of the resolution routine, which takes its size and index from the
        // driver's state and not from an argument.
        d_.m_resolution = d_.m_still_index;
        d_.m_resolution_link = d_.m_still_index;
        return S_OK;
      case step_body::kResolutionRoutine: return d_.ResolutionRoutine();
      case step_body::kExpoGain: return d_.CallExpoProcGain();
      case step_body::kExpoBoth: return d_.CallExpoProcBoth();
      default: return E_NOTIMPL;
    }
  }

 private:
  CPid133B& d_;
};

CPid133B::CPid133B(const Row133B& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CIoSeries(row.series, model, config, path), m_row133(row) {
  m_clock_factor = row.pixel_clock;
}

CPid133B::~CPid133B() = default;

uint32_t CPid133B::GetCaps() {
  // 133B gains capability bit 0x8 while its version is below 526: 525 sets it, 526 does not.
  const bool sharpens = m_version < m_row133.sharpen_below;
  return CIoSeries::GetCaps() | (sharpens ? 0x8u : 0u);
}

HRESULT CPid133B::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  return ReadRegister(this, 0xFE00, version);
}

// ---- Start, stop, still --------------------------------------------------------------------------

void CPid133B::ReadTemperatureRecord() {
  uint8_t marker[3] = {};
  // Slope and offset are replaced together, and only after the marker matched and both reads
  // returned their full length. Any other outcome leaves the earlier values in use, and the init
  // list goes on, since its body answers S_OK regardless.
  if (ReadEEPROM(72, marker, sizeof marker) != int64_t(sizeof marker)) return;
  if (marker[0] != 'K' || marker[1] != 'K' || marker[2] != 'J') return;
  uint8_t words[4] = {};
  if (ReadEEPROM(75, words, sizeof words) != int64_t(sizeof words)) return;
  // The words are little-endian, right behind the three marker bytes at 72: the bytes 0x40, 0x0D
  // make 0x0D40, which is 3392.
  m_slope = uint16_t(words[0] | words[1] << 8);
  m_offset = uint16_t(words[2] | words[3] << 8);
}

HRESULT CPid133B::InitSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, m_row133.init);
}

void CPid133B::ShutdownCamera() {
  CIoSeries::ShutdownCamera();
  // The extra write comes after the base class has shut down, and its result is dropped because
  // there is no one left to answer.
  if (m_row133.standby_1000) (void)WriteRegister(this, 0x1000, 1);
}

HRESULT CPid133B::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  // A model without the switch reports success and changes nothing, so the caller sees no error on
  // 1341.
  if (!m_row133.still_switch) return S_OK;
  m_still_index = resolution;
  Steps hooks(*this);
  return RunSteps(*this, hooks, kStillList133B);
}

HRESULT CPid133B::StartSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, Trigger() ? m_row133.start_trigger : m_row133.start_video);
}

// ---- Window, speed, frame memory ---------------------------------------------------------------

void CPid133B::SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  // Stored before anything is sent: the speed and exposure steps in the tail read the size back
  // through window_width() and window_height(), and would otherwise program the previous window.
  StoreWindow(w, h);
  (void)SendPairs(WindowList133B(m_row133, w, h, x, y, binned()));
  Steps hooks(*this);
  (void)RunSteps(*this, hooks, m_row133.window_tail);
}

HRESULT CPid133B::ResolutionRoutine() {
  SetWindow(ResolutionSide(), ResolutionSide(), 0, 0);
  (void)WriteRegister(this, map().resolution, index());
  // Only this last write is answered. A failure while setting the window or the resolution
  // register is not visible in the result.
  return WriteRegister(this, map().mode, 0);
}

HRESULT CPid133B::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  const FrameMemory133B m = FrameMemoryOf133B(m_row133, window_width(), window_height(), deep, m_realtime_on != 0);
  // Remembered for SetRealtime, which writes 0 to the ring frame register when the mode is on and
  // puts this count back when it goes off.
  m_ring_frames = m.frames;
  // 133B's ring and transfer size go as one register list, 1341's packing write by write.
  if (m_row133.frame_ring) {
    (void)SendPairs(m.list);
  } else {
    (void)SetTransferBlocks(window_width(), window_height());
  }
  const uint16_t extra = LineExtraOf133B(m_row133, level, Usb3(), index(), deep);
  // The driver's copy gets the bare extension, while the register gets it with the model's base
  // added, so the two values differ on 1341.
  StoreExtension(extra);
  return WriteRegister(this, kSpeedRegister, uint16_t(extra + m_row133.speed_register_base));
}

HRESULT CPid133B::SetRealtime(uint8_t mode) {
  if (!m_row133.frame_ring) return CIoSeries::SetRealtime(mode);
  // The mode is recorded before the write, so the next SetSpeedInternal computes the ring for it
  // even if this write fails.
  m_realtime_on = mode;
  return WriteRegister(this, kRingFramesRegister, mode != 0 ? 0 : m_ring_frames);
}

RoiRect CPid133B::AlignRoi(const RoiRect& rect) {
  return cooled_d::AlignRoi2048(rect, ResolutionSide(), ResolutionSide(), 8, m_row133.min_width, 32);
}

// ---- Exposure, gain, sensor controls ---------------------------------------------------------------

HRESULT CPid133B::SetExpoTimeInternal(uint32_t time) {
  return SendBulkPairs(ExposureList133B(ExposureOf133B(m_row133, time, line_length(), window_height())));
}

HRESULT CPid133B::SetExpoGainInternal(uint16_t gain) {
  // The conversion gain takes part in choosing the words, so this must run again whenever it
  // changes; SetConversionGain does so.
  return SendBulkPairs(GainList133B(m_row133, gain, PlbGetCG()));
}

HRESULT CPid133B::SetConversionGain(int32_t gain) {
  (void)WriteRegister(this, map().conversion_gain, uint16_t(uint8_t(gain)));
  if (m_row133.cg_sensor_words) {
    (void)WriteRegister(this, 0x1048, Register8Of1341(uint8_t(gain)));
    (void)WriteRegister(this, 0x104F, Register15Of1341(uint8_t(gain)));
  }
  (void)CallExpoProcGain();
  // The exposure procedure's result is the answer; failed register writes before it are not
  // reported.
  return CallExpoProcBoth();
}

// A failed read is answered and the caller's value kept: a reading of 0 would show as
// minus the offset (-339.2 degrees with the built-in one).
HRESULT CPid133B::GetTemperature(int16_t* temperature) {
  if (m_row133.thermometer == 0) return CIoSeries::GetTemperature(temperature);
  if (temperature == nullptr) return E_POINTER;
  uint16_t raw = 0;
  const HRESULT hr = ReadRegister(this, m_row133.thermometer, &raw);
  if (FAILED(hr)) {
    OSTREL_TRACE_ERROR("%s: read failed, 0x%08x", "GetSensorTemperature", uint32_t(hr));
    return hr;
  }
  *temperature = TemperatureOf133B(raw, m_slope, m_offset);
  return S_OK;
}

HRESULT CPid133B::SetSharpen(int32_t strength) {
  if (m_row133.sharpen_below == 0) return CIoSeries::SetSharpen(strength);
  // One third of the strength goes to both registers, so 100 becomes 33.
  const uint16_t v = uint8_t(strength / 3);
  (void)WriteRegister(this, map().usm_a, v);
  return WriteRegister(this, map().usm_b, v);
}

HRESULT CPid133B::SetDenoise(uint8_t strength) { return SendBulkPairs(cooled_d::DenoiseList(map(), strength)); }

HRESULT CPid133B::SetGlobalReset(int32_t on) {
  if (!m_row133.global_reset) return CSonyCmos::SetGlobalReset(on);
  const HRESULT hr = SendBulkPairs(HwList()
                                       .Fpga(0xEC61, on != 0 ? 1 : 0)
                                       .Fpga(0x1002, on != 0 ? 0xD9E6 : 0x29E6)
                                       .Fpga(0x1000, on != 0 ? 0x7103 : 0x7503));
  // A failed list is answered at once, without touching the exposure.
  if (FAILED(hr)) return hr;
  return CallExpoProcTime();
}

HRESULT CPid133B::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendPairs(SequencerExposureList133B(step, ExposureOf133B(m_row133, time, line_length(), window_height())));
}

HRESULT CPid133B::SetSequencerGain(uint32_t step, uint32_t gain) {
  HRESULT hr = WriteRegister(this, 0xEC52, uint16_t(step));
  // Stops if the step could not be selected, because the gain would then be written without its
  // step number in place.
  if (FAILED(hr)) return hr;
  if (m_row133.gain == GainForm133B::kSixSteps) {
    // Both gain forms write their code plus one to 0xEC40, so a unity code of 0 goes out as 1.
    return WriteRegister(this, 0xEC40, uint16_t(cooled_d::GainToStep(uint16_t(std::min<uint32_t>(gain, 0xFFFF))) + 1));
  }
  const StepGain133B g = SequencerGainOf133B(gain);
  (void)WriteRegister(this, 0xEC40, uint16_t(g.coarse + 1));
  win::SleepMs(1);
  // The fine part follows the coarse one after a 1 ms pause, and it alone decides the result.
  return WriteRegister(this, 0xEC43, g.fine);
}

// ---- Trigger ------------------------------------------------------------------------------------

void CPid133B::SetTriggerMode(uint8_t /*previous*/) {
  Steps hooks(*this);
  (void)bLegacyInit(0);
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  // The mode indexes video, software and external in that order. A larger value runs no list, yet
  // the halt, the flush and the resume still take place.
  if (mode < m_row133.trigger_modes.size()) (void)RunSteps(*this, hooks, m_row133.trigger_modes[mode]);
  (void)DdrFlush();
  win::SleepMs(50);
  (void)bLegacyInit(3);
}

HRESULT CPid133B::SoftwareTrigger(uint16_t count) {
  Steps hooks(*this);
  if (count == 0xFFFF) return RunSteps(*this, hooks, m_row133.run_free);
  if (count == 0) return RunSteps(*this, hooks, m_row133.trigger_stop);
  const HRESULT hr = SetBurstCount(count);
  if (FAILED(hr)) return hr;
  // With another trigger source and no mixing, the new count is programmed but no pulse is sent,
  // and the call still answers S_OK.
  if (m_trigger_source != kSoftware && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  return SendPairs(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
}

}  // namespace ostrel::models::uncooled_f
