// Cooling and board controls of the cooled group-B classes (TB01-TB48): one set of
// bodies over a row per model. A row names its cooler register set, the forms of its
// cooler switch and fan, its target, temperature, drive and heater registers, its
// capability bits, frame-memory flush, real-time and reload forms, tone-curve upload
// and sequencer transport; a driver class hands its row to these bodies and keeps no
// branch on a label.
//
// The staged, direct and command-table forms run on the frame's first-generation
// cooling shape; the quick form (later board with the I/O mix-in) is group 1's cooler.
// Every cooler switch answers its first failed write and sets the cooler flag only
// after the switch-on write went through.
//
// Threads: not locked; the pipeline part serialises cooler switching, the camera object
// the rest.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/sensor/register_port.h"
#include "models/frame/cooling.h"
#include "models/frame/hw_list.h"
#include "win/hresult.h"

namespace ostrel::models::cooled_b {

// Cooler and fan registers: switch S, cooler-off command O, fan-on command A (the first
// start entry), second start entry B, third start entry C = c, fan-off command F.
struct CoolerSet {
  uint16_t s, o, a, b, c, c_value, f;
};
inline constexpr CoolerSet kK1{0x4200, 0xF000, 0xD200, 0xD000, 0xA000, 50, 0xE000};
inline constexpr CoolerSet kK2{0x4000, 0xF000, 0xD200, 0xD000, 0xA000, 50, 0xE000};
inline constexpr CoolerSet kK3{0x4200, 0x4500, 0x4900, 0x4400, 0x4800, 15, 0x4A00};
inline constexpr CoolerSet kK4{0x4200, 0x4500, 0x4900, 0x4400, 0x4800, 16, 0x4A00};
inline constexpr CoolerSet kK5{0x4200, 0x4500, 0x4900, 0x4400, 0x4800, 11, 0x4A00};
inline constexpr CoolerSet kK6{0x4200, 0x4500, 0x4900, 0x4400, 0x4800, 48, 0x4A00};
inline constexpr CoolerSet kK7{0x2700, 0xF000, 0xB000, 0xD000, 0xA000, 48, 0xE000};
inline constexpr CoolerSet kK8{0x4700, 0xF000, 0xB100, 0xD000, 0xA000, 48, 0xE000};
inline constexpr CoolerSet kK9{0x4700, 0xF000, 0xB000, 0xD000, 0xA000, 48, 0xE000};

enum class TecForm : uint8_t {
  kStaged,  // switch through SetFpgaReg, start table with 20 ms pauses
  kDirect,  // the same table, the switch written plainly
  kQuick,   // later board with I/O lines: no pauses
};
enum class FanForm : uint8_t {
  kCommandTable,          // 20 ms, A on; off: cooler off, fan-off and cooler-off commands
  kCommandTableFailFast,  // the same, a failed cooler switch-off answered at once
  kFirstBoard,            // the same sequence on the first board's registers
  kQuick,                 // group 1's fan
};
enum class RealtimeForm : uint8_t {
  kNone,       // no frame memory: never called
  kFrameRing,  // 0xB600 = 0 on, the ring's frames off
  kDirect,     // the row's register = the flag
};
enum class ReloadForm : uint8_t {
  kNone,       // never offered
  kInherited,  // a failed first write is answered
  kOwn,        // the first write's result is not looked at in a trigger mode
};
enum class GammaForm : uint8_t {
  kNone,
  kInherited,  // the USB base's upload
  kOwn,        // block number added to 0x2200 at every depth, no log line
};
enum class SequencerForm : uint8_t {
  kNone,
  kPairs,    // one register bulk of pairs, offset 15 us
  kTriples,  // one bulk of triples, offset 5 us
  kSensor,   // the sensor family's own timing
};

struct BoardControlRow {
  std::string_view label{};
  CoolerSet set{};
  TecForm tec = TecForm::kStaged;
  FanForm fan = FanForm::kCommandTable;
  uint16_t target_reg = 0;
  uint8_t target_pause_ms = 20;  // 20, or 40 as two pauses of 20
  uint16_t temperature_reg = 0;
  bool temperature_fail_fast = false;  // a failed priming write ends the read
  uint16_t drive_reg = 0x4600;
  bool drive_legacy = false;  // 0x7200 on legacy firmware (the sensor base's read)
  uint16_t heater_value = 0;
  uint16_t heater_enable = 0;  // 0: no heater
  int16_t default_target = 0;
  uint8_t default_heater = 0;
  uint16_t drive_max = 0;
  // Capability bits of the row's own form, and those reported only when the FPGA
  // version word is above `caps_above`.
  uint32_t caps = 0;
  uint32_t caps_versioned = 0;
  uint16_t caps_above = 0;
  // Frame-memory flush: register, the two values, and whether it is the USB base's
  // logged form on 0xB200.
  uint16_t flush_reg = 0xB200;
  uint16_t flush_first = 1;
  uint16_t flush_second = 0;
  bool flush_logged = true;
  RealtimeForm realtime = RealtimeForm::kFrameRing;
  uint16_t realtime_reg = 0;
  ReloadForm reload = ReloadForm::kInherited;
  GammaForm gamma = GammaForm::kNone;
  SequencerForm sequencer = SequencerForm::kNone;
};

std::span<const BoardControlRow> BoardControlRows();
// nullptr for a label outside the group.
const BoardControlRow* BoardControlRowOf(std::string_view label);

// The first-generation shape a staged, direct or command-table row runs on.
FirstGenerationCooler CoolerShapeOf(const BoardControlRow& row);

HRESULT SetTec(RegisterPort& port, const BoardControlRow& row, uint8_t& cooler_on, bool on);
// Target in tenths of a degree, written as 16-bit two's complement after the row's pause.
HRESULT SetTECTarget(RegisterPort& port, const BoardControlRow& row, int16_t target);
// One fan speed: any level but 0 is on; 0 switches the cooler off (clearing the flag)
// and then the fan.
HRESULT SetFanSpeed(RegisterPort& port, const BoardControlRow& row, uint8_t& cooler_on, int32_t level);
// E_NOTIMPL without a heater; otherwise the heater write's result, level 0 included.
HRESULT SetHeat(RegisterPort& port, const BoardControlRow& row, int32_t level);
// Primed while the cooler is off. E_FAIL for a failed read, a failed priming in the
// fail-fast form, or a raw reading of -27300 or less; `out` is then left.
HRESULT GetTemperature(RegisterPort& port, const BoardControlRow& row, uint8_t cooler_on, int16_t* out);
// The drive reading, primed while the cooler is off; -1 on any failure.
int32_t GetTecVoltage(RegisterPort& port, const BoardControlRow& row, uint8_t cooler_on);
// The row's register = first value, 1 ms, stream reset, 30 ms, second value, 1 ms; the
// first failure is answered.
HRESULT DdrFlush(RegisterPort& port, const BoardControlRow& row);
// E_NOTIMPL for a row without frame memory.
HRESULT SetRealtime(RegisterPort& port, const BoardControlRow& row, uint8_t on, uint16_t ring_frames);
// Re-arms the camera: 0xB400 = 0 and, in a trigger mode, 1. E_NOTIMPL where never offered.
HRESULT ReloadSensor(RegisterPort& port, const BoardControlRow& row, uint8_t trigger_mode);
// 2^depth entries in blocks of 1024 by request 0xD9; E_NOTIMPL for a row that never
// uploads. A table shorter than one block is sent zero-padded.
HRESULT IspSetGamma(RegisterPort& port, const BoardControlRow& row, const uint16_t* curve, uint8_t bit_depth);
// The USB base's bits (record bit 56, revision byte 56 or more), the row's own and its
// version-dependent bits.
uint32_t GetCaps(const BoardControlRow& row, uint64_t model_flags, uint8_t feature_level, uint16_t version);

// ---- Sequencer ------------------------------------------------------------------
// 0xEC50 = on (low 8 bits).
HRESULT WriteSequencerMode(RegisterPort& port, uint8_t on);
// I/O clock ticks of one step's exposure: (exposure - offset) x clock, truncated; an
// exposure below the offset counts 0 and a count past 32 bits saturates.
uint32_t StepTicks(uint32_t exposure_us, uint32_t offset_us, double io_clock);
// One step's exposure or gain on a pairs or triples row; E_NOTIMPL on the others.
HRESULT SetSequencerExpoTime(RegisterPort& port, const BoardControlRow& row, uint32_t step, uint32_t exposure_us,
                             double io_clock);
HRESULT SetSequencerGain(RegisterPort& port, const BoardControlRow& row, uint32_t step, uint32_t gain);

}  // namespace ostrel::models::cooled_b
