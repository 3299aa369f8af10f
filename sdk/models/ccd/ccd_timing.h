// The line timing of the CCcd cameras with four readout speeds and deeper samples
// (CcdA03, CcdA04, CcdA09, CcdA10): the five timing parameters, the parameters per speed
// and sample depth, the timing program that loads them into the front end and the FPGA,
// and the speed and bit-depth changes built on it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "models/common/ccd_writes.h"
#include "models/ccd/trigger.h"

namespace ostrel::models::ccd {

// The driver's timing parameters, in the driver's field order.
struct CcdTiming {
  uint32_t lineStart = 0;    // FPGA 2 and 6; lineLength - lineStart is the row width
  uint32_t lineLength = 0;   // FPGA 3 and 7: the line length in pixel clocks
  uint32_t frameStart = 0;   // FPGA 4; frameLength - frameStart is the active lines
  uint32_t frameLength = 0;  // FPGA 0 and 5: the minimum frame length in lines
  uint32_t afeToggle = 0;    // front-end timing table only
  friend bool operator==(const CcdTiming&, const CcdTiming&) = default;
};

// The three parameters a speed and sample depth choose.
struct CcdLineTiming {
  uint32_t lineStart = 0;
  uint32_t lineLength = 0;
  uint32_t afeToggle = 0;
};

// Where a timing table entry's value comes from; the edge values are pairs of 13-bit
// positions, high x 8192 + low.
enum class TimingValue : uint8_t {
  kStored,          // `value` as stored (a sleep of `value` ms at register 0xFFFF)
  kLineEdge3,       // lineLength x 8192 + 3
  kLineEdge,        // lineLength x 8192
  kToggleEdge,      // afeToggle x 8192 + `value`
  kFrameEdge,       // frameLength x 8192 + `value`
  kLineEnd,         // lineLength + 0x3FFE000: from the line end to position 8191
  kFrameLineStart,  // frameStart x 8192 + lineStart
  kSpeedMode,       // 1, or 0 at the fastest speed (3)
};

struct CcdTimingEntry {
  uint16_t reg = 0;
  TimingValue source = TimingValue::kStored;
  uint32_t value = 0;
};

struct CcdTimingProgram {
  CcdTiming initial;                         // set at construction: speed 3, 8-bit
  std::array<CcdLineTiming, 4> eight_bit{};  // by speed, 0 slowest
  std::array<CcdLineTiming, 4> high_depth{};
  std::span<const CcdTimingEntry> afe_table;  // written packed, in order
  uint16_t run_value = 0;                     // FPGA register 8 once the timing is loaded
  // An unforced speed setting at the stored speed answers 1 and writes nothing.
  bool keeps_same_speed = false;
};

// CcdA03 and CcdA04 share one program; CcdA09 and CcdA10 have their own.
extern const CcdTimingProgram kTimingCcdA03;
extern const CcdTimingProgram kTimingCcdA09;
extern const CcdTimingProgram kTimingCcdA10;

// The timing column, CcdA01 at index 0: the rows without a speed-dependent timing have none.
inline constexpr std::array<const CcdTimingProgram*, 42> kCcdTimingRows = [] {
  std::array<const CcdTimingProgram*, 42> rows{};
  rows[2] = &kTimingCcdA03;
  rows[3] = &kTimingCcdA03;
  rows[8] = &kTimingCcdA09;
  rows[9] = &kTimingCcdA10;
  return rows;
}();
static_assert(kCcdTimingRows.size() == 42);

// The parameters after a speed setting: speeds 0-3 take lineStart, lineLength and
// afeToggle from the program's table for the sample depth (`hd`: more than 8 bits per
// sample on a deeper model); any other speed keeps `current`. frameStart and
// frameLength never change.
CcdTiming TimingFor(const CcdTimingProgram& program, uint16_t speed, bool hd,
                    const CcdTiming& current);

// The value a timing table entry writes under `timing` at `speed`.
uint32_t TimingEntryValue(const CcdTimingEntry& entry, const CcdTiming& timing, uint16_t speed);

// LoadCcdTiming: FPGA register 8 = 0, the front-end timing table, then the FPGA timing
// list ending in register 12 = 1 for two bytes per sample (`hd`) and register 8 = the
// run value. Every write is checked: the first failure ends the program.
CcdWrites LoadCcdTimingWrites(const CcdTimingProgram& program, const CcdTiming& timing,
                              uint16_t speed, bool hd);

// A SetSpeed call as the driver sees it.
struct CcdSpeedRequest {
  uint16_t speed = 0;
  bool force = false;
  uint16_t stored_speed = 0;  // the pipeline's speed before the call
  bool hd = false;
  uint8_t trigger_mode = 0;
};

// What the SetSpeed override does. When `unchanged` it answers 1 and nothing happens.
// Otherwise the driver stores the requested speed and `timing` (the exposure push reads
// lineLength and frameLength), runs `stages` and answers 0 whatever they answered:
// frames held, 5 ms and the timing program, the exposure push, frames run again in
// video mode.
struct CcdSpeedChange {
  bool unchanged = false;
  CcdTiming timing;
  CcdStages stages;
};

CcdSpeedChange PlanCcdSpeedChange(const CcdTimingProgram& program, CcdTrigger trigger,
                                  const CcdTiming& current, const CcdSpeedRequest& request);

// SetBitDepthInternal: the speed change at the stored speed, forced, under the new
// sample depth, then the stream reset and 30 ms.
CcdSpeedChange PlanCcdBitDepthChange(const CcdTimingProgram& program, CcdTrigger trigger,
                                     const CcdTiming& current, uint16_t stored_speed, bool hd,
                                     uint8_t trigger_mode);

}  // namespace ostrel::models::ccd
