// Frame release by the FPGA trigger register of the CCcd cameras that hold frames until
// the host triggers them (CcdA02-CcdA10), and the staged operations these drivers run
// around it: an ordered list of register lists whose results are dropped, with the points
// where the driver steps in (the exposure push, the stream reset).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "models/common/ccd_writes.h"

namespace ostrel::models::ccd {

// How a row's TriggerInternal writes its register: first 0, 10 ms, then the count.
enum class TriggerForm : uint8_t {
  kNone,        // no frame release: a mode change does nothing, a trigger is not implemented
  kRepeatZero,  // a count of 0 is written a second time
  kSingleZero,  // a count of 0 ends after the first write of 0
};

struct CcdTrigger {
  TriggerForm form = TriggerForm::kNone;
  uint16_t reg = 0;  // the FPGA register that holds the frame count
  friend bool operator==(const CcdTrigger&, const CcdTrigger&) = default;
};

inline constexpr CcdTrigger kNoTrigger{};
inline constexpr CcdTrigger kTriggerReg10Repeat{TriggerForm::kRepeatZero, 10};
inline constexpr CcdTrigger kTriggerReg10{TriggerForm::kSingleZero, 10};
inline constexpr CcdTrigger kTriggerReg13{TriggerForm::kSingleZero, 13};

// The frame counts of the trigger register.
inline constexpr uint16_t kHoldFrames = 0;
inline constexpr uint16_t kRunFrames = 0xFFFF;

// The trigger column, CcdA01 at index 0: CcdA02-CcdA08 repeat the zero on register 10,
// CcdA09 writes register 10 and CcdA10 register 13 without it; the others have none.
inline constexpr std::array<CcdTrigger, 42> kCcdTriggerRows = [] {
  std::array<CcdTrigger, 42> rows{};
  for (size_t i = 1; i <= 7; ++i) rows[i] = kTriggerReg10Repeat;
  rows[8] = kTriggerReg10;
  rows[9] = kTriggerReg13;
  return rows;
}();
static_assert(kCcdTriggerRows.size() == 42);

// TriggerInternal(count): register = 0, 10 ms, register = count (skipped for a count of
// 0 in the single-zero form). Sent as one list its answer is the operation's. A row
// without trigger control answers no writes; its driver keeps the base's answer.
CcdWrites TriggerWrites(CcdTrigger trigger, uint16_t count);

// Holding frames (at a stop and before a speed change) is TriggerInternal(0) in both
// forms: in the single-zero form that is the direct write of 0 with its 10 ms pause, and
// sent as its own list a failed write ends it before the pause, so the pause follows
// only a success while what comes after the list still runs.
inline CcdWrites HoldFramesWrites(CcdTrigger trigger) {
  return TriggerWrites(trigger, kHoldFrames);
}

// Frames run again in video mode (trigger-mode byte 0); in trigger mode nothing is
// written and the register stays at 0 until the next trigger.
CcdWrites FrameReleaseWrites(CcdTrigger trigger, uint8_t trigger_mode);

// What the driver does between two stages.
enum class CcdHandBack : uint8_t {
  kNone,
  kPushExposure,  // CallExpoProcBoth: exposure time and gain sent again
  kStreamReset,   // StreamReset
};

struct CcdStage {
  CcdWrites writes;
  CcdHandBack then = CcdHandBack::kNone;
  friend bool operator==(const CcdStage&, const CcdStage&) = default;
};

using CcdStages = std::vector<CcdStage>;

// Sends each stage's list, then hands `then` to `hand_back`. A failing list ends only
// its own stage. Answers the last stage's list result (S_OK without stages).
HRESULT RunCcdStages(CCcd& cam, std::span<const CcdStage> stages,
                     const std::function<void(CcdHandBack)>& hand_back);

// SetTriggerModeInternal: the count follows the trigger-mode byte (0 in trigger mode,
// 0xFFFF in video mode), its result dropped; 20 ms, the stream reset, 30 ms.
CcdStages TriggerModeStages(CcdTrigger trigger, uint8_t trigger_mode);

// ModelStop of CcdA01-CcdA10: frames held (nothing on CcdA01), then the packed
// front-end write 0 = 3, whose result is the stop's answer.
CcdStages TriggerStopStages(CcdTrigger trigger);

}  // namespace ostrel::models::ccd
