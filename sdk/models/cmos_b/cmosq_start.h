// Start-up, stop and still switch of the CmosQ cameras as data on the frame's step
// interpreter: one row of forms per camera, the sensor protocol they call by name, and
// the bodies that are protocol of their own (the on-sensor controller of row 2, the
// sensor initialisation of rows 10 and 12, the ready and id polls, row 15's two modes).
//
// A form's named bodies (cmosq_body) are answered by the driver's StepHooks. The driver
// runs InitPipeLineStep1 for the index before a start form. Results: a failing write of
// a register sequence ends a start with its result; single writes outside a sequence,
// the stop and the still switch report nothing (the still switch answers its last
// write, which no caller reads).
//
// Not locked: the caller serialises, as for the requests underneath.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "base/sensor_bases/ccmos.h"
#include "models/cmos_b/cmosq_state.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cmos_b {

// Bodies the driver answers (below 0x100); the frame's shared ids where one means the same.
namespace cmosq_body {
inline constexpr uint16_t kWindow = 0x01;           // the resolution window of the current index
inline constexpr uint16_t kSetSpeed = 0x02;         // the pipeline's SetSpeed(current level, force)
inline constexpr uint16_t kSpeedZero = 0x03;        // SetSpeedInternal(0)
inline constexpr uint16_t kReExpose = 0x04;         // exposure at speed 0 with the 8-bit, then 16-bit pipeline's time
inline constexpr uint16_t kUpdateRoi = 0x05;        // UpdateRoiSize(0, 0): the region and its timing again
inline constexpr uint16_t kRegionPending = 0x06;    // raise the region-pending byte
inline constexpr uint16_t kColourMatrix = 0x07;     // row 8's colour matrix on product 0x6510 (cmosq_linear_tables.h)
inline constexpr uint16_t kControllerStart = 0x08;  // CmosQ02ControllerStart
inline constexpr uint16_t kSensorInit = 0x09;       // CmosQSensorInit
inline constexpr uint16_t kReadyPoll = 0x0A;        // CmosQReadyPoll
inline constexpr uint16_t kModeStart = 0x0B;        // CmosQ15Start
inline constexpr uint16_t kLongExposure = 0x0C;     // row 17's long-exposure flag from the current exposure
inline constexpr uint16_t kIdPoll = 0x0D;           // CmosQ17IdPoll
inline constexpr uint16_t kExpoTime = 0x0E;         // CallExpoProcTime
inline constexpr uint16_t kExpoBoth = step_body::kExpoBoth;           // CallExpoProcBoth
inline constexpr uint16_t kStoreIndex = step_body::kSetResolution;    // the switch's index as the current one
}  // namespace cmosq_body

// Sources the driver answers.
namespace cmosq_src {
inline constexpr uint8_t kOpened = 0x01;      // 1: the device handle is open and the open status not negative
inline constexpr uint8_t kDeviceFlag = 0x02;  // 1: row 15's device flag
}  // namespace cmosq_src

// Step makers of these forms.
namespace cmosq_step {
// A write of a register sequence: its failure ends the list with its result.
constexpr Step Seq(uint16_t reg, uint16_t value) {
  return {.kind = StepKind::kCmos, .reg = reg, .value = value, .fail = OnFail::kReturn};
}
// A single write whose result nobody reads.
constexpr Step One(uint16_t reg, uint16_t value) {
  return {.kind = StepKind::kCmos, .reg = reg, .value = value, .fail = OnFail::kIgnore};
}
// A write whose result the list answers when it is the last.
constexpr Step Kept(uint16_t reg, uint16_t value) { return {.kind = StepKind::kCmos, .reg = reg, .value = value}; }
// A write of a sequence in a stop or switch: a failure ends the list quietly.
constexpr Step Quiet(uint16_t reg, uint16_t value) {
  return {.kind = StepKind::kCmos, .reg = reg, .value = value, .fail = OnFail::kEnd};
}
constexpr Step Do(uint16_t body, OnFail fail = OnFail::kIgnore) { return step::Body(body, fail); }

// A {register, value} word sequence (0xFFFF waits value ms) as steps made by `make`.
template <size_t N>
constexpr std::array<Step, N / 2> Words(const std::array<uint16_t, N>& words, Step (*make)(uint16_t, uint16_t) = Seq) {
  static_assert(N % 2 == 0, "a sequence is pairs");
  std::array<Step, N / 2> out{};
  for (size_t i = 0; i < N / 2; ++i) {
    out[i] = words[2 * i] == 0xFFFF ? step::Wait(words[2 * i + 1]) : make(words[2 * i], words[2 * i + 1]);
  }
  return out;
}

// Arrays joined in order (forms and sequences put together from shared pieces).
template <class T, size_t... N>
constexpr std::array<T, (N + ...)> Cat(const std::array<T, N>&... parts) {
  std::array<T, (N + ...)> out{};
  size_t at = 0;
  ((std::copy(parts.begin(), parts.end(), out.begin() + at), at += N), ...);
  return out;
}
}  // namespace cmosq_step

// One row's forms. A row without a still switch has empty still lists and
// `has_still` clear: its switch does nothing, not even store the index.
struct CmosQForms {
  StepList start;
  StepList stop;
  StepList still_enter;  // still true
  StepList still_leave;  // back to video
  StepList still_both;   // after either
  bool has_still = false;
};

// The sensor's register sequences shared between rows and bodies.
namespace cmosq_words {
using std::to_array;
// The PLL entries of the 16-bit-address sensors (rows 10 to 16).
inline constexpr auto kPll = to_array<uint16_t>(
    {0x0100, 0, 0x0104, 0x100, 0x0300, 4, 0x0302, 1, 0x0308, 8, 0x030A, 1, 0x0304, 4});
// Rows 11, 13, 14 and 16: the sensor running.
inline constexpr auto kRun = to_array<uint16_t>({0x31AE, 0x301, 0x3064, 0x805, 0x3170, 0x71, 0x301A, 0x10DE});
// The software reset and its settling.
inline constexpr auto kSoftReset = to_array<uint16_t>({0x0103, 0x100, 0xFFFF, 300});
// Rows 10 and 12: the end of the PLL set-up and the streaming start.
inline constexpr auto kPllTail =
    to_array<uint16_t>({0x0306, 0x40, 0x301A, 0x90D8, 0x0104, 0, 0xFFFF, 10, 0x0100, 0x100});
// Row 2's controller reset: its stop, and the first part of its start-up.
inline constexpr auto kControllerReset = to_array<uint16_t>(
    {0xF0, 0, 0x65, 0xA000, 0xF0, 1, 0xC3, 0x0501, 0xF0, 0, 0x0D, 0x0021, 0xFFFF, 1, 0xF0, 0, 0x0D, 0});
inline constexpr auto kControllerWake = to_array<uint16_t>(
    {0xFFFF, 10, 0xF0, 0, 0x66, 0x1001, 0x67, 0x0501, 0x65, 0xA000, 0xFFFF, 1, 0x65, 0x2000, 0xFFFF, 100, 0xF0, 1});
// Rows 3 to 6: the reset pulse with `ms` settling, the crop origin of rows 3 and 5, the
// read-out mode.
constexpr std::array<uint16_t, 10> ResetPulse(uint16_t ms) {
  return {0x0A, 0x8000, 0x0D, 1, 0xFFFF, ms, 0x0D, 0, 0xFFFF, ms};
}
inline constexpr auto kCropOrigin = to_array<uint16_t>({0x01, 0x15, 0x02, 0x21});
inline constexpr auto kReadMode = to_array<uint16_t>({0x20, 0, 0x1E, 0x8040, 0x4E, 0x30, 0x49, 0});
// Rows 7 to 9 and 18: reset pulse, clocks, read-out mode.
inline constexpr auto kClocks = to_array<uint16_t>(
    {0x0D, 1, 0xFFFF, 30, 0x0D, 0, 0xFFFF, 30, 0x10, 0x51, 0x11, 0x1001, 0x12, 3, 0xFFFF, 30, 0x10, 0x53, 0xFFFF, 10,
     0x49, 0});
}  // namespace cmosq_words

namespace cmosq_forms {
using namespace cmosq_step;
using cmosq_words::kPll;
using cmosq_words::kRun;
using std::to_array;

inline constexpr auto kWindowSpeed =
    to_array<Step>({Do(cmosq_body::kWindow), Do(cmosq_body::kSetSpeed), step::Result0()});
inline constexpr auto kSpeedZero = to_array<Step>({Do(cmosq_body::kSetSpeed), step::Result0()});
inline constexpr auto kUpdateRoi = to_array<Step>({Do(cmosq_body::kUpdateRoi), step::Result0()});
// The ready poll and the software reset that open rows 11, 13, 14 and 16.
inline constexpr auto kReadyReset =
    to_array<Step>({Do(cmosq_body::kReadyPoll, OnFail::kReturn), One(0x0103, 0x100), step::Wait(100)});

inline constexpr auto kStart1 = Cat(
    Words(to_array<uint16_t>({0xF0, 0, 0x0D, 9, 0xFFFF, 50, 0x0D, 0x29, 0xFFFF, 50, 0x0D, 8, 0xFFFF, 100, 0x30, 0x400,
                              0x5F, 0, 0xF0, 1, 0x06, 0x10, 0x3A, 0x600, 0x9B, 0x1602, 0x4C, 1, 0x4D, 1, 0xF0, 0, 0xC8,
                              0x9F0B})),
    to_array<Step>({Do(cmosq_body::kWindow, OnFail::kReturn), Do(cmosq_body::kSetSpeed), step::Wait(400),
                    step::LegacyInit(3)}));
inline constexpr auto kStart2 = Cat(to_array<Step>({Do(cmosq_body::kControllerStart, OnFail::kReturn)}), kSpeedZero);
using cmosq_words::kCropOrigin;
using cmosq_words::kReadMode;
using cmosq_words::ResetPulse;
inline constexpr auto kStart3 = Cat(Words(Cat(ResetPulse(30), kCropOrigin, kReadMode)), kWindowSpeed);
inline constexpr auto kStart4 = Cat(Words(Cat(ResetPulse(10), kReadMode)), kWindowSpeed);
inline constexpr auto kStart5 = Cat(Words(Cat(ResetPulse(10), kCropOrigin, kReadMode)), kUpdateRoi);
static_assert(kStart1.size() == 17 + 4 && kStart3.size() == 11 + 3 && kStart4.size() == 9 + 3);
inline constexpr auto kStart7 = Cat(Words(cmosq_words::kClocks), to_array<Step>({Seq(0x20, 0x4040)}), kWindowSpeed);
inline constexpr auto kStart9 = Cat(Words(cmosq_words::kClocks), kWindowSpeed);
inline constexpr auto kStart8 =
    Cat(Words(cmosq_words::kClocks), to_array<Step>({Do(cmosq_body::kWindow), Do(cmosq_body::kSetSpeed),
                                                      Do(cmosq_body::kColourMatrix), step::Result0()}));
inline constexpr auto kStart10 = Cat(to_array<Step>({Do(cmosq_body::kSensorInit, OnFail::kReturn)}), kSpeedZero);
inline constexpr auto kStart11 = Cat(
    kReadyReset, Words(kPll),
    to_array<Step>({step::When(step_src::kResolution, Cond::kEqual, 2, 1), One(0x0306, 0x28),
                    step::When(step_src::kResolution, Cond::kNotEqual, 2, 1), One(0x0306, 0x20), One(0x0104, 0),
                    step::Wait(20)}),
    Words(kRun), kUpdateRoi);
inline constexpr auto kStart13 = Cat(
    kReadyReset, Words(Cat(kPll, to_array<uint16_t>({0x0306, 0x20, 0x0104, 0, 0xFFFF, 20}), kRun)), kUpdateRoi);
inline constexpr auto kStart15 =
    Cat(to_array<Step>({Do(cmosq_body::kModeStart, OnFail::kReturn), Do(cmosq_body::kSetSpeed)}),
        Words(to_array<uint16_t>({0xFFFF, 10, 0x0100, 0, 0xFFFF, 10, 0x0100, 0x100, 0xFFFF, 10})),
        to_array<Step>({step::Result0()}));
inline constexpr auto kStart16 =
    Cat(kReadyReset, Words(Cat(kPll, to_array<uint16_t>({0x0306, 0x28, 0x0104, 0, 0xFFFF, 20}))),
        to_array<Step>({Do(cmosq_body::kWindow)}), Words(kRun), kSpeedZero);
inline constexpr auto kStart17 = Cat(
    to_array<Step>({Do(cmosq_body::kLongExposure), Do(cmosq_body::kIdPoll, OnFail::kReturn), One(0x301A, 1),
                    step::Wait(100)}),
    Words(to_array<uint16_t>({0x3082, 0x29, 0x301E, 0, 0x3044, 0, 0x3064, 0x1802, 0x301A, 0x10D8, 0x30D4, 0xC007,
                              0x30BA, 8, 0x301A, 0x10DE, 0xFFFF, 300, 0x301A, 0x10D8})),
    kUpdateRoi);

inline constexpr auto kStop1 = to_array<Step>({One(0xF0, 0), One(0x0D, 1)});
inline constexpr auto kStop2 = Cat(
    to_array<Step>({step::When(cmosq_src::kOpened, Cond::kNonZero, 0, 15), step::LegacyInit(0), step::Wait(5),
                    step::LegacyInit(1), step::LegacyInit(0), step::LegacyInit(1), step::LegacyInit(3)}),
    Words(cmosq_words::kControllerReset, Quiet));
static_assert(kStop2.size() == 16, "the guard covers the whole stop");
inline constexpr auto kStop3 = to_array<Step>({One(0x0D, 1)});
inline constexpr auto kStop7 = Words(to_array<uint16_t>({0x0D, 1, 0xFFFF, 10, 0x0D, 0}), Quiet);
inline constexpr auto kStop10 = to_array<Step>({One(0x0103, 0x100)});
inline constexpr auto kStop11 = to_array<Step>({One(0x0103, 0x100), step::Wait(100)});
inline constexpr auto kStop17 = to_array<Step>({One(0x301A, 1), step::Wait(100)});

// Still switch pieces.
inline constexpr auto kToStill = to_array<Step>({Do(cmosq_body::kSpeedZero), Do(cmosq_body::kReExpose)});
inline constexpr auto kToStillPaused =
    to_array<Step>({Do(cmosq_body::kSpeedZero), step::Wait(5), Do(cmosq_body::kReExpose)});
inline constexpr auto kToVideo = to_array<Step>({Do(cmosq_body::kSetSpeed)});
inline constexpr auto kWindowToStill = Cat(to_array<Step>({Do(cmosq_body::kWindow)}), kToStill);
inline constexpr auto kWindowToVideo = Cat(to_array<Step>({Do(cmosq_body::kWindow)}), kToVideo);
inline constexpr auto kPending = to_array<Step>({Do(cmosq_body::kRegionPending)});
inline constexpr auto kBoth3 = to_array<Step>({Do(cmosq_body::kWindow), Kept(0x0B, 1), step::Wait(5)});
inline constexpr auto kBoth7 = to_array<Step>({Do(cmosq_body::kWindow), Kept(0x0B, 1)});
inline constexpr auto kBoth8 = to_array<Step>({Kept(0x0B, 1)});
inline constexpr auto kEnter5 =
    to_array<Step>({Do(cmosq_body::kWindow), step::Wait(5), Do(cmosq_body::kReExpose), Kept(0x0B, 1)});
inline constexpr auto kBoth5 = to_array<Step>({step::Wait(20)});
inline constexpr auto kSwitch10 = to_array<Step>(
    {Do(cmosq_body::kSensorInit), Do(cmosq_body::kExpoBoth), Do(cmosq_body::kSetSpeed), step::Wait(30)});
inline constexpr auto kEnter11 = to_array<Step>({Do(cmosq_body::kWindow), step::Wait(5), Do(cmosq_body::kExpoTime)});
inline constexpr auto kBoth11 = to_array<Step>({step::Wait(30), Kept(0x301A, 0x10DE)});
inline constexpr auto kBoth15 = to_array<Step>(
    {Do(cmosq_body::kWindow), step::Wait(100), step::When(cmosq_src::kDeviceFlag, Cond::kNonZero, 0, 1),
     Kept(0x301A, 0x1E), step::When(cmosq_src::kDeviceFlag, Cond::kZero, 0, 1), Kept(0x301A, 0x10DE),
     step::Wait(100)});
inline constexpr auto kBoth16 = to_array<Step>({Do(cmosq_body::kWindow), step::Wait(30), Kept(0x301A, 0x10DE)});
}  // namespace cmosq_forms

inline constexpr std::array<CmosQForms, kCmosQRows> kCmosQForms = [] {
  using namespace cmosq_forms;
  const CmosQForms row8{{kStart9}, {kStop7}, {kWindowToStill}, {kWindowToVideo}, {kBoth8}, true};
  const CmosQForms row11{{kStart11}, {kStop11}, {kEnter11}, {kPending}, {kBoth11}, true};
  const CmosQForms row13{{kStart13}, {kStop11}, {kEnter11}, {kPending}, {kBoth11}, true};
  std::array<CmosQForms, kCmosQRows> rows{{
      {{kStart1}, {kStop1}, {}, {}, {}, false},
      {{kStart2}, {kStop2}, {}, {}, {}, false},
      {{kStart3}, {kStop3}, {kToStillPaused}, {kToVideo}, {kBoth3}, true},
      {{kStart4}, {kStop3}, {kToStillPaused}, {kToVideo}, {kBoth3}, true},
      {{kStart5}, {kStop3}, {kEnter5}, {kPending}, {kBoth5}, true},
      {{kStart4}, {kStop3}, {kToStillPaused}, {kToVideo}, {kBoth3}, true},
      {{kStart7}, {kStop7}, {kToStill}, {kToVideo}, {kBoth7}, true},
      {{kStart8}, {kStop7}, {kWindowToStill}, {kWindowToVideo}, {kBoth8}, true},
      row8,
      {{kStart10}, {kStop10}, {kSwitch10}, {kSwitch10}, {}, true},
      row11,
      {{kStart10}, {kStop10}, {kSwitch10}, {kSwitch10}, {}, true},
      row13,
      row13,
      {{kStart15}, {kStop11}, {kToStill}, {kToVideo}, {kBoth15}, true},
      {{kStart16}, {kStop11}, {kToStill}, {kToVideo}, {kBoth16}, true},
      {{kStart17}, {kStop17}, {}, {}, {}, false},
      row8,
  }};
  return rows;
}();
static_assert(kCmosQForms.size() == kCmosQRows);

// The still switch of `row` (1..18): the index stored, 10 ms, the entering or leaving
// list, then the list of both ways; nothing at all on a row without one. Answers the
// last list's result, which the handle does not read.
HRESULT RunCmosQStill(CUsb& usb, StepHooks& hooks, uint8_t row, bool still);

// A sensor register's word by the read request: IN, value 0, index `reg`, three bytes,
// byte 0 x 256 + byte 1. The request's failure (E_FAIL for a short answer), `word`
// untouched, when it failed.
HRESULT ReadCmosQSensorWord(CCmos& cam, uint16_t reg, uint16_t& word);

// The resolution window of the current index, as the driver programs it.
using CmosQWindowCall = std::function<HRESULT()>;

// Row 2's controller variable `address` = `value`: page 1, address, value, one list.
HRESULT WriteCmosQ02Variable(CCmos& cam, uint16_t address, uint16_t value);

// Row 2's start-up of its on-sensor controller: reset and wake sequence (its failure
// answered), the controller defaults, the window, then command 2 (index 0) or 1 until the
// controller reports state 7 or 3: 10 rounds of 12 polls 50 ms apart, each round
// commanding again. Answers bLegacyInit(3) once the state came, else E_GEN_FAILURE.
HRESULT CmosQ02ControllerStart(CCmos& cam, uint8_t index, const CmosQWindowCall& window);

// Row 2's light-frequency variables, after the pipeline took the frequency (0..2);
// results are not reported.
void CmosQ02LightFrequency(CCmos& cam, uint8_t frequency);

// The sensor initialisation of rows 10 and 12 (their start-up and still switch): the
// software reset, on row 10 the chip id 0x2B00 at 0x3000 (else the time-out line and
// E_GEN_FAILURE), the sequence, the window (its result not read), then the closing write
// whose result is answered, where the row has one.
struct CmosQSensorInitForm {
  bool chip_check = false;
  std::span<const uint16_t> sequence;  // after the reset (and the check)
  uint16_t answer_reg = 0;             // 0: answers 0
  uint16_t answer_value = 0;
};
namespace cmosq_words {
inline constexpr auto kInit10 = cmosq_step::Cat(
    to_array<uint16_t>({0x311A, 0x7158, 0x3064, 0x805, 0x308C, 0x38FF, 0x308E, 0x3434, 0x3090, 0x7474, 0x30B0, 0x91,
                        0x3086, 0x246F, 0x3044, 0x8544, 0x30CA, 0, 0x30D4, 0x9080, 0x3174, 0x1212, 0x3176, 0x1212,
                        0x3178, 0x1212}),
    kPll, kPllTail, to_array<uint16_t>({0x301A, 0x90D8}));
static_assert(kInit10.size() == 2 * 26);
inline constexpr auto kInit12 = cmosq_step::Cat(to_array<uint16_t>({0x0104, 0x100}), kPll, kPllTail);
}  // namespace cmosq_words
inline constexpr CmosQSensorInitForm kCmosQ10SensorInit{true, cmosq_words::kInit10};
inline constexpr CmosQSensorInitForm kCmosQ12SensorInit{false, cmosq_words::kInit12, 0x3064, 0x805};
// By row: null where the row has none.
inline constexpr std::array<const CmosQSensorInitForm*, kCmosQRows> kCmosQSensorInits = [] {
  std::array<const CmosQSensorInitForm*, kCmosQRows> rows{};
  rows[9] = &kCmosQ10SensorInit;
  rows[11] = &kCmosQ12SensorInit;
  return rows;
}();
static_assert(kCmosQSensorInits.size() == kCmosQRows);
HRESULT CmosQSensorInit(CCmos& cam, const CmosQSensorInitForm& form, const CmosQWindowCall& window);

// Rows 11, 13, 14 and 16: register 0 until its high byte is 0x2C, 30 ms apart. After
// 3000 ms without it: "%s: chipid timeout, chipid = 0x%04hx" (tag "InitSensor") and
// E_GEN_FAILURE.
HRESULT CmosQReadyPoll(CCmos& cam);

// Row 15's start-up in the mode its device flag chose: the wait for the sensor (0x2Exx
// at register 0, 50 ms apart, more than 3000 ms: the time-out line and E_GEN_FAILURE),
// the reset, the mode's set-up and PLL sequences, the window, the streaming start.
struct CmosQ15Mode {
  std::span<const uint16_t> setup;
  std::span<const uint16_t> pll;
  uint16_t run = 0;  // register 0x301A's value that starts streaming
};
namespace cmosq_words {
inline constexpr auto kSetupFlagClear = to_array<uint16_t>(
    {0x30E8, 0x8000, 0x0112, 0x0C0C, 0x301A, 0x10, 0x3064, 0x805, 0x301E, 0xA8, 0x31AE, 0x301, 0x3176, 0x4000});
inline constexpr auto kSetupFlagSet = to_array<uint16_t>(
    {0x0100, 0, 0x31C6, 0x8006, 0x0112, 0x0C0C, 0x31C0, 0, 0x3140, 0x2214, 0x304A, 0x10, 0xFFFF, 30});
inline constexpr auto kPllFlagClear =
    to_array<uint16_t>({0x0300, 8, 0x0302, 2, 0x0308, 8, 0x030A, 4, 0x0304, 4, 0x0306, 0x80});
inline constexpr auto kPllFlagSet =
    to_array<uint16_t>({0x0300, 4, 0x0302, 2, 0x0308, 0xC, 0x030A, 2, 0x0304, 8, 0x0306, 0x30});
}  // namespace cmosq_words
// [0] flag clear, [1] flag set.
inline constexpr std::array<CmosQ15Mode, 2> kCmosQ15Modes{{
    {cmosq_words::kSetupFlagClear, cmosq_words::kPllFlagClear, 0x10DE},
    {cmosq_words::kSetupFlagSet, cmosq_words::kPllFlagSet, 0x1E},
}};
HRESULT CmosQ15Start(CCmos& cam, bool device_flag, const CmosQWindowCall& window);

// Row 17: the sensor id 0x2402 at register 0x3000, at most 5 reads 30 ms apart; with the
// private flag 0x80000 any id is taken. After the last miss the time-out line and
// E_GEN_FAILURE.
HRESULT CmosQ17IdPoll(CCmos& cam);

}  // namespace ostrel::models::cmos_b
