// Simulated camera 122B ("SIM-M122B", "SIM-M122B-USB2"): the monochrome 2048 x 2046 sensor
// behind plain FPGA registers, as it shows on the wire: the chip id 0x1200 at 0xFF00, the
// version word at 0xFEFF; the window in unbinned pixels at 0xA200 / 0xA400, which the
// binned readout (0x8200 = 1) sends halved both ways; two-byte samples while 0x0200 is
// set, frames once 0xEE00 is written; the link state at 0x7E00 reading 1 (locking), then 3
// (trained), each host read being two requests; the I/O block's trigger registers with
// the frame-memory flush at 0xE800; a 20-byte trailer, the frame counter at its start and
// the tick count at 8, at 99 MHz. Beside the record: a camera whose link never trains.
#include "camsim/facts_io_series.h"
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The link trains as the I/O-line series' does; the variant's never leaves 0.
constexpr Responder kUntrained122b[] = {{Space::kRegister, 0x7E00, ResponderKind::kConstant, 0}};

constexpr TriggerFacts kTrigger122b{.indicator = 0xEC00, .pulse = 0xEC0A, .burst = 0xEC03, .line_mode = 0xEC01,
                                    .combined = 0xEC29, .flush = 0xE800};

constexpr ModelFacts Facts122b(std::string_view key, uint16_t twin, std::span<const Responder> link) {
  return {.key = key,
          .pid = 0x122B,
          .twin_pid = twin,
          .chip_register = 0xFF00,
          .chip_id = 0x1200,
          .version_register = 0xFEFF,
          .version = 0x0100,
          .width = 2048,
          .height = 2046,
          .window_registers = {.width = 0xA200, .height = 0xA400, .unit = 1, .half_height = 0x8200,
                               .half_height_value = 1, .half_width_too = true},
          .trigger = kTrigger122b,
          .trailer = Trailer20(99000000),
          .responders = link};
}

// The record row first (the catalogue-wide tests take it), then the variant.
constexpr ModelFacts kRows122b[] = {Facts122b("M122B", 0x122C, kIoSeriesLinkTraining),
                                    Facts122b("M122B-UNTRAINED", 0, kUntrained122b)};
constexpr size_t kRecordRows122b = 1;

}  // namespace

FactsFolder UncooledF122bFacts() {
  return {std::span(kRows122b).first(kRecordRows122b), FactsProfiles<kRows122b>::profiles};
}

}  // namespace camsim
