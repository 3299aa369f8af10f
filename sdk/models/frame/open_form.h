// The device open of a model driver as data: how the model's identity is polled after
// the USB open, how long and how often, what is logged, and the short list of reads
// and writes that follow a match. Every model's open is one OpenForm plus its chip
// id; RunOpen is the one loop that carries them out.
#pragma once

#include <cstdint>
#include <span>

namespace ostrel {

// Where the identity comes from.
enum class ChipSource : uint8_t {
  kNone,          // USB open only
  kRegister,      // FPGA register by ReadRegister (0xFF00 or 0xFFFF); a failed read counts as 0
  kSensorRead,    // sensor register by the CMOS read request (0x0A, three bytes, first byte the value)
  kFpgaIdentity,  // request 0x0C at chip_reg, four bytes, valid with the new protocol or byte 2 == 8
  kSensorReady,   // the sensor-ready wait: read request at 0x3011 until it answers 0x1000
};

// When the poll gives up.
enum class GiveUp : uint8_t {
  kAtLeast,   // elapsed >= limit_ms
  kMoreThan,  // elapsed > limit_ms
  kTries,     // after max_tries reads
};

enum class TimeoutLine : uint8_t {
  kLong,   // "%s: chipid timeout, chipid = 0x%04hx, id = 0x%04hx"
  kShort,  // "%s: chipid timeout, chipid = 0x%04hx"
};

// What runs after a match, in order.
enum class OpenTailOp : uint8_t {
  kRevisionByte,   // request 0x10 (IN, one byte) into the USB base's feature byte; 0 when it fails
  kVersionWord,    // FPGA version word from `reg` (0xFE00 or 0xFEFF)
  kVariantWord,    // board variant word: high byte from 0xF700, low from 0xF500
  kModeWrite,      // register `reg` = `value`, then 100 ms
  kOldFpgaClocks,  // version below `value`: I/O clock 48.001 (else 50.0), trailer clock 100.0
};

struct OpenTailStep {
  OpenTailOp op;
  uint16_t reg = 0;
  uint16_t value = 0;
};

enum class OpenResult : uint8_t { kLastRead, kZero };

struct OpenForm {
  bool legacy_init = true;       // the USB open's legacy-initialisation allowance
  ChipSource source = ChipSource::kRegister;
  uint16_t chip_reg = 0xFF00;
  uint32_t first_wait_ms = 100;  // before the first read
  uint32_t interval_ms = 100;    // before every further read
  uint32_t mismatch_pause_ms = 0;
  uint32_t limit_ms = 2000;
  GiveUp give_up = GiveUp::kAtLeast;
  uint32_t max_tries = 0;
  bool mismatch_line = true;
  TimeoutLine timeout_line = TimeoutLine::kLong;
  std::span<const OpenTailStep> tail{};
  OpenResult result = OpenResult::kLastRead;
};

}  // namespace ostrel
