// The device open of a model driver as data: how the model's identity is polled after
// the USB open, how long and how often, what is logged, and the short list of reads
// and writes that follow a match. Every model's open is one OpenForm plus its chip
// id; RunOpen is the one loop that carries them out.
//
// The poll, in order, per round: read; a match ends it; the private flag 0x80000
// (where the form honours it) accepts whatever was read; the time limit gives up with
// the time-out line; the mismatch line; the try limit gives up with the short
// time-out line; the pause after a mismatch, then the interval, then the next round.
#pragma once

#include <cstdint>
#include <span>

#include "win/hresult.h"

namespace ostrel {

// Where the identity comes from.
enum class ChipSource : uint8_t {
  kNone,          // USB open only
  kRegister,      // FPGA register by ReadRegister (0xFF00 or 0xFFFF)
  kRegister32,    // 32-bit register by request 0x0C; matches only with a zero high half
  kFpgaIdentity,  // bReadFPGA at chip_reg: four bytes, valid with the new protocol or byte 2 == 8
  kSensorRead,    // request `read_request` (IN, value 0, index chip_reg, three bytes): byte 0 << 8 | byte 1
  // Two 8-bit sensor registers, chip_reg the high byte and chip_reg_low the low one, each
  // answering in byte 0 of the same read; a failed read keeps the byte it had.
  kSensorBytes,
};

// How the time limit compares the time since the start with limit_ms.
enum class GiveUp : uint8_t {
  kAtLeast,   // elapsed >= limit_ms
  kMoreThan,  // elapsed > limit_ms
};

enum class TimeoutLine : uint8_t {
  kLong,   // "%s: chipid timeout, chipid = 0x%04hx, id = 0x%04hx"
  kShort,  // "%s: chipid timeout, chipid = 0x%04hx"
  kNone,   // gives up without a line
};

// The steps around the poll, in order.
enum class OpenTailOp : uint8_t {
  kRevisionByte,   // request 0x10 (IN, one byte) into the USB base's feature byte; untouched when it fails
  kVersionWord,    // FPGA version word by ReadRegister(reg); the read's result is the last read
  kVersionFpga,    // the same by bReadFPGA(reg)
  kVariantWord,    // board variant word: ReadRegister(0xF700) high half, (0xF500) low half; results unused
  kWrite,          // register reg = value (result unused), then pause_ms
  kSleep,          // pause_ms
  kVersionClocks,  // version below `value` (`below`) or at least `value` (!`below`): the clocks below
};

struct OpenTailStep {
  OpenTailOp op;
  uint16_t reg = 0;
  uint16_t value = 0;
  uint32_t pause_ms = 0;
  // kVersionClocks: what changes when the version test holds (0: that clock unchanged).
  bool below = false;
  double io_clock = 0;
  double trailer_clock = 0;
  bool old_fpga = false;  // the I/O part's new-FPGA flag cleared
};

enum class OpenResult : uint8_t {
  kLastRead,  // the last version read's result (0 without one)
  kZero,
};

struct OpenForm {
  bool legacy_init = true;  // the USB open's legacy-initialisation allowance
  bool select_alternate = false;  // the USB open's interface-selection step
  std::span<const OpenTailStep> head{};  // before the poll (a flag some boards answer first)
  ChipSource source = ChipSource::kRegister;
  uint16_t chip_reg = 0xFF00;
  uint8_t read_request = 0x0A;   // kSensorRead: the sensor base's read request code
  uint32_t first_wait_ms = 100;  // before the first read
  uint32_t interval_ms = 100;    // before every further read
  uint32_t mismatch_pause_ms = 0;
  uint32_t limit_ms = 2000;      // 0: no time limit
  GiveUp give_up = GiveUp::kAtLeast;
  uint32_t max_tries = 0;        // 0: no try limit
  bool private_flag = true;      // the private flag 0x80000 accepts any answer
  uint16_t second_id = 0;        // 0: none; else matches too, and the lines name both ids
  // 0: none; else a matching identity (or the private flag) counts only when this register
  // then reads confirm_value, and the poll goes on otherwise.
  uint16_t confirm_reg = 0;
  uint16_t confirm_value = 0;
  bool failed_read_keeps = false;  // a failed read leaves the value before it (else 0)
  bool mismatch_line = true;
  TimeoutLine timeout_line = TimeoutLine::kLong;  // at the time limit; the try limit writes the short line
  std::span<const OpenTailStep> tail{};
  OpenResult result = OpenResult::kLastRead;
  uint16_t chip_reg_low = 0;  // kSensorBytes: the low byte's register
  uint16_t id_mask = 0xFFFF;  // only these bits of the identity must match
  const char* tag = "OpenUSB";  // the log lines' tag
  // What a failed read leaves as the id the lines show (when it does not keep the one
  // before): 0, or e.g. 0xFFFF for sensors whose start logs a failed last read so.
  uint16_t failed_read_id = 0;
};

class CUsb;

// What the open leaves to the model itself. The feature byte also goes to the USB
// base. A field a step did not set keeps its zero (the clocks: the model's own).
struct OpenOutcome {
  uint16_t version = 0;
  uint32_t variant = 0;  // 0xF700 << 16 | 0xF500
  double io_clock = 0;
  double trailer_clock = 0;
  uint8_t revision = 0;  // the byte of request 0x10
  bool old_fpga = false;
};

// Opens the device and polls the identity per `form`; `chip_id` is the expected value.
// S_OK or the form's result after a match; the USB open's failure; E_GEN_FAILURE when
// the identity never came. `out` and the USB base's feature byte change only on success.
HRESULT RunOpen(CUsb& usb, const OpenForm& form, uint16_t chip_id, OpenOutcome& out);

// The poll alone, on an open device: the sensor start-ups that wait for their sensor's
// identity after programming its bridge. S_OK after a match, E_GEN_FAILURE when it never came.
HRESULT PollIdentity(CUsb& usb, const OpenForm& form, uint16_t chip_id);

}  // namespace ostrel
