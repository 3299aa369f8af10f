// What every camera with an on-camera image processor adds to the uncooled anatomy: the
// processor's enable decision, its set-up step in the standard form (IspInit, then
// 0xEE00) and in the model-written form (codes by FPGA version word and resolution
// index), the version range that chooses between the current and the legacy firmware,
// the open's tail (version byte, then the version word kept from 0xFEFF) and the frame
// trailer read by the frame's one reader (52 bytes on legacy firmware, 60 or 68 with a
// time stamp and a sequence number in range).
//
// A model's class embeds a FrameRow (IspFrameRow) and a ProcessorRow; the frames stay
// raw: one or two bytes a pixel plus the trailer, nothing more.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/sensor/register_port.h"
#include "models/frame/frame_row.h"
#include "models/frame/open_form.h"
#include "models/frame/trailer_form.h"
#include "models/common/uncooled_model.h"
#include "win/hresult.h"

namespace ostrel {
class Implcfg;
}  // namespace ostrel

namespace ostrel::models::onboard_isp {

inline constexpr uint16_t kIspDoneRegister = 0xEE00;  // 1 after a set-up the firmware may act on
inline constexpr uint16_t kVersionRegister = 0xFEFF;
inline constexpr uint16_t kVersionUpper = 0x0FFF;     // the last word of the current firmware
inline constexpr uint32_t kLegacyTrailer = 52;        // no time stamp, no sequence number

// The processor's Bayer and demosaic codes (one-hot: 1, 2, 4 or 8), passed through.
struct IspCodes {
  uint16_t bayer = 0;
  uint16_t demosaic = 0;
  friend bool operator==(const IspCodes&, const IspCodes&) = default;
};

// How a model's processor is set up and its frames end. `index_codes` and `legacy`
// left {0, 0} mean `codes`.
struct ProcessorRow {
  bool ranged = true;               // false: no version test, always the current form
  uint16_t lower = 0x0200;          // the first word of the current firmware (0x0200-0x0202)
  IspCodes codes{};                 // in range at resolution index 0
  IspCodes index_codes{};           // in range at any other index
  IspCodes legacy{};                // out of range
  uint32_t trailer_length = 60;     // in range: 60 (sequence number 4 bytes before the end) or 68 (20)
  double clock_mhz = 0;             // time stamp ticks per microsecond
};

// Whether `version` is the current firmware: lower <= version <= 0x0FFF; a model
// without the test is always current.
constexpr bool VersionInRange(const ProcessorRow& row, uint16_t version) {
  return !row.ranged || (version >= row.lower && version <= kVersionUpper);
}

// The codes a start (or still switch) writes at `version` and resolution `index`.
constexpr IspCodes CodesOf(const ProcessorRow& row, uint16_t version, uint8_t index) {
  const auto or_codes = [&row](IspCodes c) { return c == IspCodes{} ? row.codes : c; };
  if (!VersionInRange(row, version)) return or_codes(row.legacy);
  return index == 0 ? row.codes : or_codes(row.index_codes);
}

// The trailer forms by version word for the frame row: legacy 52 bytes (read, never
// decoded) below the bound and from 0x1000, the decoding trailer in between; a model
// without the range test has the decoding trailer at every word.
using IspTrailerRows = std::array<VersionedTrailer, 3>;
constexpr IspTrailerRows IspTrailers(const ProcessorRow& row) {
  const TrailerForm current = TrailerFromEnd(row.trailer_length, row.clock_mhz, row.trailer_length == 68 ? 20 : 4);
  if (!row.ranged) return {{{0, current}, {0, current}, {0, current}}};
  const TrailerForm legacy{.length = kLegacyTrailer, .decodes = false};
  return {{{0, legacy}, {row.lower, current}, {uint16_t(kVersionUpper + 1), legacy}}};
}

// The open after the chip-id poll: the version byte (request 0x10, result ignored),
// then the version word from 0xFEFF, whose read answers the open. The form without the
// version word serves the models that read none at open.
inline constexpr OpenTailStep kIspOpenTail[] = {{.op = OpenTailOp::kRevisionByte},
                                                {.op = OpenTailOp::kVersionWord, .reg = kVersionRegister}};
inline constexpr OpenTailStep kIspOpenTailNoVersion[] = {{.op = OpenTailOp::kRevisionByte}};
inline constexpr OpenForm kOpenUsbIsp{.chip_reg = 0xFFFF, .tail = kIspOpenTail};
inline constexpr OpenForm kOpenUsbIspNoVersion{.chip_reg = 0xFFFF, .tail = kIspOpenTailNoVersion,
                                               .result = OpenResult::kZero};

// The frame row of a camera with on-camera processing: the uncooled anatomy (CSonyCmos
// without the I/O mix-in, its own start and stop) with the processor's trailers.
constexpr FrameRow IspFrameRow(std::string_view label, uint16_t pid, uint16_t twin, uint16_t chip_id,
                               const IspTrailerRows& trailers, const OpenForm* open = &kOpenUsbIsp) {
  FrameRow row = uncooled_a::UncooledFrameRow(label, pid, twin, chip_id, open, trailers);
  row.subsystem = 35;
  return row;
}

// ---- Set-up -------------------------------------------------------------------------

// The processor's enable: the configuration's "isp" value 1 on, -1 off, any other on
// unless the camera runs raw. Read at every start: "isp" changes only while stopped.
uint16_t IspEnableDecision(const Implcfg* config);

// When the standard form writes 0xEE00 = 1 after a successful IspInit.
enum class DoneWrite : uint8_t {
  kAnswered,          // always, and its result is the step's
  kInRangeUnchecked,  // only with the version word in range; its result not looked at
};

// The standard form: IspInit(enable, codes) ends the step at its first failed write
// (0xEE00 then never written); then 0xEE00 as `done` says.
HRESULT IspSetupStandard(RegisterPort& port, uint16_t enable, IspCodes codes, bool in_range,
                         DoneWrite done = DoneWrite::kAnswered);

// The model-written form: IspEn, "IspEnGamma" 0xFA00 = 1, the Bayer code at 0xF400 and
// the demosaic code at 0xF600, then 0xEE00 = 1 when the version word is in range. The
// first failed write ends the step with its code and 0xEE00 unwritten, so a camera
// whose processor was never set up does not stream as if it were.
HRESULT IspSetupWritten(RegisterPort& port, uint16_t enable, IspCodes codes, bool in_range);

}  // namespace ostrel::models::onboard_isp
