// Register sequences given as data: start-up, stop, still and switch forms are lists of
// steps run by one interpreter. A driver reaches the interpreter through StepHooks,
// which answer its own value sources, members and named bodies (the model routines a
// form calls by role), so a form is data and the driver keeps only what differs.
//
// Results. Each step answers an HRESULT and says what a failure does (OnFail): kept as
// the list's current result, returned at once, ignored, or ending the list without a
// report. A list answers its current result when it runs to its end.
//
// Closing section. A list that holds the stream (Pause(1), bLegacyInit(0), 0xB200 = 1,
// 0x5200 = 0) carries the steps that release it; they run on every exit once the
// holding step was reached, also after a failed step, so no error leaves the stream
// halted. After a failure the release steps' own results are not reported.
//
// Not locked: the caller serialises, as for the requests underneath.
#pragma once

#include <cstdint>
#include <span>

#include "base/usb/cusb.h"

namespace ostrel {

// A row of a register table: a bulk triple {target, register, value}, or with target 0
// a host pair (register, value; register 0xFFFF waits value ms). `src` adds the value
// of a source (0: none) to `value`.
struct ListTriple {
  uint16_t target;
  uint16_t reg;
  uint16_t value;
  uint8_t src = 0;
};

enum class StepKind : uint8_t {
  kWait,         // host sleep, `value` ms
  kWrite,        // FPGA register through WriteRegister (request 0x0B)
  kGuarded,      // the same framing issued directly as a vendor request (guarded form)
  kFpga,         // bWriteFPGA (request 0x0D)
  kSonyI2c,      // WriteSonyI2C (request 0x26)
  kCmos,         // WriteCmosRegister: the model's own write request
  kWindow16x8,   // sensor through the FPGA window: 16-bit address, 8-bit data
  kWindow8x16,   // sensor through the FPGA window: 8-bit address, 16-bit data
  kWindowPage,   // page form: register 0x1000 + (reg >> 8), value (reg & 0xFF) << 8 | data
  kSensorPair,   // WriteSensorRegPair
  kTriples,      // `table` as one bulk triple request (0x22); target-0 rows as host pairs
  kBulkPairs,    // `table`'s (register, value) as one bulk pair request (0xDA)
  kHostPairs,    // `table`'s (register, value) one by one; 0xFFFF sleeps; stops at a failure
  kPause,        // the stream pause request, Pause(value)
  kDdrFlush,     // the driver's frame-memory flush
  kLegacyInit,   // bLegacyInit(value)
  kStreamReset,  // request 0x2A
  kSetFpgaReg,   // SetFpgaReg(value, reg): 20 ms, mode byte, write, 100 ms
  kSetFpgaMode,  // the FPGA mode byte = value, nothing written
  kTrigger,      // the driver's trigger with count `value`
  kRead,         // ReadRegister(reg) into member `id`
  kPrimedRead,   // the primed read of reg (two zero writes unless the mode byte is set) into member `id`
  kPoll,         // read reg until it equals `value`: `count` reads, `pause_ms` between them; with
                 // `table` a training loop of `count` attempts (see step::Training)
  kBody,         // the driver's named body `id`
  kBranch,       // the next `count` steps run only when `cond` holds for source `src` and `value`
  kResult0,      // the list's current result becomes 0
};

enum class OnFail : uint8_t {
  kKeep,    // the result becomes the list's current result; the list goes on
  kReturn,  // the list ends with the failure
  kIgnore,  // the result is dropped; the list goes on
  kEnd,     // the list ends, answering the result it had before the step
};

enum class Cond : uint8_t { kNonZero, kZero, kAtLeast, kBelow, kEqual, kNotEqual };

// Sources the frame answers itself; driver sources use numbers below 0xE0.
namespace step_src {
inline constexpr uint8_t kNone = 0;
inline constexpr uint8_t kTrigger = 0xF0;     // 1 in a trigger mode
inline constexpr uint8_t kVideo = 0xF1;       // 1 in video mode
inline constexpr uint8_t kResolution = 0xF2;  // the current resolution index
inline constexpr uint8_t kUsb3 = 0xF3;        // 1 on a USB 3 record
// Answered by the driver's hooks under these numbers.
inline constexpr uint8_t kDepth = 0xE0;       // 1 in high depth
inline constexpr uint8_t kVersion = 0xE1;     // the FPGA version word
inline constexpr uint8_t kStillOn = 0xE2;     // 1 while a still switch enters still capture
inline constexpr uint8_t kConversionGain = 0xE3;
}  // namespace step_src

// Named bodies the shared forms call by role; a driver answers those its forms use.
// Driver-only bodies use numbers below 0x100.
namespace step_body {
inline constexpr uint16_t kSetResolution = 0x100;     // store the switch's index as the current resolution
inline constexpr uint16_t kResolutionRoutine = 0x101; // sensor window and mode for the stored index
inline constexpr uint16_t kStartup = 0x102;           // the model's start-up initialisation
inline constexpr uint16_t kExpoGain = 0x103;          // CallExpoProcGain
inline constexpr uint16_t kExpoBoth = 0x104;          // CallExpoProcBoth
inline constexpr uint16_t kWindowOfIndex = 0x105;     // window routine with the index's resolution entry
inline constexpr uint16_t kBandwidthKeep = 0x106;     // SetBandwidth(current percentage, no re-apply)
inline constexpr uint16_t kBandwidthStill = 0x107;    // bandwidth routine (percentage, true, entering still)
inline constexpr uint16_t kExposureKeeping = 0x108;   // the exposure-keeping switch
inline constexpr uint16_t kStillRoutine = 0x109;      // the model's own still routine with its arguments
inline constexpr uint16_t kSetupStep = 0x10A;         // a set-up step of the model
inline constexpr uint16_t kTableStep = 0x10B;         // a register-table step of the model
inline constexpr uint16_t kFrameTiming1 = 0x10C;      // SetFrameTiming1(percentage, true, on)
inline constexpr uint16_t kFrameTiming2 = 0x110;      // SetFrameTiming2(percentage, true, on)
inline constexpr uint16_t kFrameTimingOwn = 0x111;    // the model's own frame-timing step, same arguments
inline constexpr uint16_t kIspEnNotOn = 0x10D;        // IspEn(not the entering-still argument)
inline constexpr uint16_t kTriggerCount = 0x10E;      // the model's trigger-count write (0x0A00 = 0, then n)
inline constexpr uint16_t kTableStep2 = 0x10F;        // a second register-table step of the model
}  // namespace step_body

struct Step {
  StepKind kind = StepKind::kWait;
  uint16_t reg = 0;
  uint16_t value = 0;
  uint8_t src = step_src::kNone;  // added to `value`
  std::span<const ListTriple> table = {};
  OnFail fail = OnFail::kKeep;
  uint16_t rows = 0;  // the table's full length on the camera, where the table is shortened
  // kTriples: sent instead of `table` when `src` answers non-zero.
  std::span<const ListTriple> alt = {};
  uint16_t id = 0;        // body or member
  uint16_t count = 0;     // kPoll reads; kBranch steps governed
  uint16_t pause_ms = 0;  // kPoll pause between reads
  Cond cond = Cond::kNonZero;
  const char* tag = nullptr;  // kPoll: the time-out line's tag
  uint16_t interim = 0;       // kPoll: a state confirmed and read once more (0: none)
};

struct StepList {
  std::span<const Step> steps;
  std::span<const Step> close = {};  // the closing section
  uint16_t close_from = 0;           // the index of the holding step in `steps`
};

// Builders of steps for forms written as data.
namespace step {
constexpr Step Wait(uint16_t ms) { return {.kind = StepKind::kWait, .value = ms}; }
constexpr Step Write(uint16_t reg, uint16_t value, OnFail fail = OnFail::kKeep) {
  return {.kind = StepKind::kWrite, .reg = reg, .value = value, .fail = fail};
}
constexpr Step Guarded(uint16_t reg, uint16_t value, OnFail fail = OnFail::kReturn) {
  return {.kind = StepKind::kGuarded, .reg = reg, .value = value, .fail = fail};
}
constexpr Step Fpga(uint16_t reg, uint16_t value) { return {.kind = StepKind::kFpga, .reg = reg, .value = value}; }
constexpr Step I2c(uint16_t reg, uint16_t value) { return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value}; }
constexpr Step Cmos(uint16_t reg, uint16_t value, uint8_t src = step_src::kNone) {
  return {.kind = StepKind::kCmos, .reg = reg, .value = value, .src = src};
}
constexpr Step Sensor8(uint16_t reg, uint16_t value) { return {.kind = StepKind::kWindow16x8, .reg = reg, .value = value}; }
constexpr Step SensorShort(uint16_t reg, uint16_t value) {
  return {.kind = StepKind::kWindow8x16, .reg = reg, .value = value};
}
constexpr Step Page(uint8_t page, uint8_t offset, uint8_t data) {
  return {.kind = StepKind::kWindowPage, .reg = uint16_t(page << 8 | offset), .value = data};
}
constexpr Step SensorPair(uint16_t reg, uint16_t value) { return {.kind = StepKind::kSensorPair, .reg = reg, .value = value}; }
// A (register, value) table written one by one; a failing write ends the list quietly.
constexpr Step Table(std::span<const ListTriple> table, OnFail fail = OnFail::kEnd) {
  return {.kind = StepKind::kHostPairs, .table = table, .fail = fail};
}
constexpr Step Triples(std::span<const ListTriple> table, OnFail fail = OnFail::kReturn) {
  return {.kind = StepKind::kTriples, .table = table, .fail = fail};
}
constexpr Step BulkPairs(std::span<const ListTriple> table, OnFail fail = OnFail::kReturn) {
  return {.kind = StepKind::kBulkPairs, .table = table, .fail = fail};
}
constexpr Step Pause(uint16_t on) { return {.kind = StepKind::kPause, .value = on}; }
constexpr Step LegacyInit(uint16_t step) { return {.kind = StepKind::kLegacyInit, .value = step}; }
constexpr Step DdrFlush() { return {.kind = StepKind::kDdrFlush}; }
constexpr Step StreamReset() { return {.kind = StepKind::kStreamReset}; }
constexpr Step SetFpgaReg(uint16_t value, uint16_t reg) { return {.kind = StepKind::kSetFpgaReg, .reg = reg, .value = value}; }
constexpr Step FpgaMode(uint16_t value) { return {.kind = StepKind::kSetFpgaMode, .value = value}; }
constexpr Step Trigger(uint16_t count) { return {.kind = StepKind::kTrigger, .value = count}; }
constexpr Step Body(uint16_t id, OnFail fail = OnFail::kKeep) { return {.kind = StepKind::kBody, .fail = fail, .id = id}; }
constexpr Step Read(uint16_t reg, uint16_t member, OnFail fail = OnFail::kReturn) {
  return {.kind = StepKind::kRead, .reg = reg, .fail = fail, .id = member};
}
constexpr Step PrimedRead(uint16_t reg, uint16_t member, OnFail fail = OnFail::kReturn) {
  return {.kind = StepKind::kPrimedRead, .reg = reg, .fail = fail, .id = member};
}
constexpr Step Poll(uint16_t reg, uint16_t awaited, uint16_t reads, uint16_t pause_ms, const char* tag,
                    uint16_t member = 0) {
  return {.kind = StepKind::kPoll, .reg = reg, .value = awaited, .fail = OnFail::kReturn, .id = member,
          .count = reads, .pause_ms = pause_ms, .tag = tag};
}
// A link training of `attempts` attempts: each writes `attempt`'s rows one by one (results
// ignored, sources added, register 0xFFFF sleeps), then reads `reg`; a failed read counts
// as 0. A read of `awaited`, or of `interim` (0: none), first sends `confirm` the same way;
// after `interim` the register is read once more and `awaited` ends the training. When no
// attempt succeeds: the time-out line with the last state read and 0x8007001F.
constexpr Step Training(uint16_t reg, uint16_t awaited, uint16_t attempts, std::span<const ListTriple> attempt,
                        const char* tag, std::span<const ListTriple> confirm = {}, uint16_t interim = 0) {
  return {.kind = StepKind::kPoll, .reg = reg, .value = awaited, .table = attempt, .fail = OnFail::kReturn,
          .alt = confirm, .count = attempts, .tag = tag, .interim = interim};
}
// The next `steps` steps run only when source `src` compares with `ref` as `cond` says.
constexpr Step When(uint8_t src, Cond cond, uint16_t ref, uint16_t steps) {
  return {.kind = StepKind::kBranch, .value = ref, .src = src, .count = steps, .cond = cond};
}
constexpr Step Result0() { return {.kind = StepKind::kResult0}; }
constexpr ListTriple Pair(uint16_t reg, uint16_t value) { return {0, reg, value}; }
constexpr ListTriple Sleep(uint16_t ms) { return {0, 0xFFFF, ms}; }
}  // namespace step

class StepHooks {
 public:
  // A driver source (below 0xE0) or one of step_src's driver-answered sources.
  virtual uint32_t Source(uint8_t /*src*/) { return 0; }
  // True when the step does not run (a driver's own guard sources).
  virtual bool Skip(const Step& /*step*/) { return false; }
  // A named body; E_NOTIMPL where the driver has none.
  virtual HRESULT Body(const Step& /*step*/) { return E_NOTIMPL; }
  // A 16-bit member the read steps store into; null: none.
  virtual uint16_t* Member(uint16_t /*id*/) { return nullptr; }
  // The FPGA mode byte (null: the CSonyCmos base's, else a scratch byte).
  virtual uint8_t* FpgaModeByte() { return nullptr; }

 protected:
  ~StepHooks() = default;
};

// A hook set for lists that call on nothing of the driver's.
class NoStepHooks final : public StepHooks {};

HRESULT RunSteps(CUsb& usb, StepHooks& hooks, std::span<const Step> steps);
HRESULT RunSteps(CUsb& usb, StepHooks& hooks, const StepList& list);

// A table as the bulk triple request takes it (a table whose first row has target 0
// goes as host pairs), the values with their sources added.
HRESULT SendTriples(CUsb& usb, StepHooks& hooks, std::span<const ListTriple> table);
// A table's (register, value) rows one by one through WriteRegister; 0xFFFF sleeps.
HRESULT SendHostPairs(CUsb& usb, StepHooks& hooks, std::span<const ListTriple> table);

// The counted trigger: `reg` = 0 in the guarded form, the family's steps, then `reg` =
// count through WriteRegister. A failing zero write is answered at once and the count
// is never written; so is a failure of the steps between.
HRESULT TriggerFrames(CUsb& usb, StepHooks& hooks, uint16_t reg, uint16_t count, std::span<const Step> between = {});

}  // namespace ostrel
