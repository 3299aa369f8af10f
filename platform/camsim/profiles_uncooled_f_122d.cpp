// Simulated camera 122D ("SIM-M122D", "SIM-M122D-USB2"): the monochrome 7904 x 5432 sensor
// behind plain FPGA registers, as it shows on the wire: the chip id 0x0806 at 0xFF00, the
// capability byte by request 0x10, the version word at 0xFE00; the window at 0xA200 in
// units of 8 columns and 0xA400 two rows taller than it sends; two-byte samples while 0x0200
// is set, frames once 0xEE00 is written; the link state at 0x7E00 reading 0 before it
// trains and 1 after (each host read being two requests); the I/O block's trigger
// registers; a 20-byte trailer, the frame counter at its start and the tick count at 8, at
// 100 MHz. Beside the record: a camera whose link never trains.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr uint16_t kLinkStates122d[] = {0, 0, 1};
constexpr Responder kTraining122d[] = {{Space::kRegister, 0x7E00, ResponderKind::kSequence, 0, kLinkStates122d}};
constexpr Responder kUntrained122d[] = {{Space::kRegister, 0x7E00, ResponderKind::kConstant, 0}};

constexpr ModelFacts Facts122d(std::string_view key, uint16_t twin, std::span<const Responder> link) {
  return {.key = key,
          .pid = 0x122D,
          .twin_pid = twin,
          .chip_register = 0xFF00,
          .chip_id = 0x0806,
          .version_register = 0xFE00,
          .version = 0x0100,
          .firmware = 60,
          .width = 7904,
          .height = 5432,
          .window_registers = {.width = 0xA200, .height = 0xA400, .unit = 8, .extra_rows = 2},
          .trigger = kIoBlockTrigger,
          .trailer = Trailer20(100000000),
          .responders = link};
}

// The record row first (the catalogue-wide tests take it), then the variant.
constexpr ModelFacts kRows122d[] = {Facts122d("M122D", 0x122E, kTraining122d),
                                    Facts122d("M122D-UNTRAINED", 0, kUntrained122d)};
constexpr size_t kRecordRows122d = 1;

}  // namespace

FactsFolder UncooledF122dFacts() {
  return {std::span(kRows122d).first(kRecordRows122d), FactsProfiles<kRows122d>::profiles};
}

}  // namespace camsim
