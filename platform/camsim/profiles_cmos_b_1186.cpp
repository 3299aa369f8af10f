// Simulated 3.1 MP cameras with the 8-bit-address sensor on the CCmos base (1186, A310,
// F310, A312), as they show on the wire: USB 2, frames on endpoint 0x82; the sensor's
// registers (8-bit address, 16-bit value) written by request 0x0B, which lands in the
// register space as on every CCmos camera; no chip id, no FPGA version word, no
// trailer; frames once the sensor's clock mode 0x0A is written (the start's first row).
// The frame is the window the host programs: column size less one at 0x04, row size
// less one at 0x03, every n-th column and row by the low bits of 0x23 and 0x22.
//   M1186, MA310, MF310, MA312: 2048 x 1536; MF200 (the 1600 x 1200 sibling): 1600 x 1200.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor3m1186(ModelFacts f) {
  f = UsbTwoCmosBridge(f);
  if (f.width == 0) f.width = 2048;
  if (f.height == 0) f.height = 1536;
  f.stream = {.enable = 0x0A};
  f.window_registers = {.width = 0x04, .height = 0x03, .unit = 1, .depth = kNoRegister, .size_minus_one = true,
                        .column_skip = 0x23, .row_skip = 0x22};
  return f;
}

constexpr ModelFacts kRowsCmosB1186[] = {
    Sensor3m1186({.key = "M1186", .pid = 0x1186}),
    Sensor3m1186({.key = "MA310", .pid = 0xA310}),
    Sensor3m1186({.key = "MF310", .pid = 0xF310}),
    Sensor3m1186({.key = "MA312", .pid = 0xA312}),
    Sensor3m1186({.key = "MF200", .pid = 0xF200, .width = 1600, .height = 1200}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosB1186, kRowsCmosB1186)

}  // namespace camsim
