// Simulated cameras 14CC (monochrome) and 14CE (colour) ("SIM-M14CC", "SIM-M14CE" on USB 3
// and their "-USB2" twins): the 4096 x 3000 sensor of the second register generation on
// chip id 0x304B, shown on the wire as camera 1522 (camsim/facts_304b.h): the id at 0xFF00
// and the version word at 0xFE00; the output size at 0x0800 (width / 4) / 0x0900, two-byte
// samples while 0x0200 is set; frames at the fixed period once 0xEE00 is written; the I/O
// block's trigger, strobe and sequencer registers; the 68-byte trailer with the counter
// and a 100 MHz tick count; the on-chip thermometer at 0x111E/0x111F.
// 14CC packs 12-bit pairs while 0xEF00 = 1 (every size it offers packs to a multiple of 16
// bytes, so the driver's rounding reads exactly the frame). 14CE has no packing; its 4 x 4
// readout is given the 2 x 2 window (0x0800 = w / 2, 0x0900 = 2 h) and halves it itself
// while 0x0E00 = 1.
#include "camsim/facts_304b.h"

namespace camsim {
namespace {

constexpr ModelFacts Colour14ce() {
  ModelFacts f = Sensor304b({.key = "M14CE", .pid = 0x14CE, .twin_pid = 0x14CF});
  f.window_registers = {.half_height = 0x0E00, .half_height_value = 1, .half_width_too = true};
  return f;
}

constexpr ModelFacts kRows14cc[] = {
    Sensor304b({.key = "M14CC", .pid = 0x14CC, .twin_pid = 0x14CD}),
    Colour14ce(),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledD14cc, kRows14cc)

}  // namespace camsim
