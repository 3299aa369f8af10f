// Simulated 16 MP camera 113E on the CSonyCmos base, as it shows on the wire: camera
// identity 0x1200 at register 0xFFFF (request 0x0A), the feature byte of request 0x10,
// FPGA version 0x0600 at 0xFEFF (the generation that counts the window width in 4-pixel
// units); the sensor's 16-bit registers as register pairs at camera registers
// 0x1000 + low byte and 0x1100 + high byte; frames start when the frame output 0x0A00 is
// written non-zero and are the window (0xA200 x 4 pixels, 0xA400 lines; 0x0200 = 1
// two-byte samples) plus a 52-byte trailer. No trigger input.
//   M113E (USB 2 twin 113F): 4640 x 3506.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRowsCmosB113e[] = {
    {.key = "M113E",
     .pid = 0x113E,
     .twin_pid = 0x113F,
     .chip_source = ChipIdSource::kRegister,
     .chip_register = 0xFFFF,
     .chip_id = 0x1200,
     .version_register = 0xFEFF,
     .version = 0x0600,
     .firmware = 56,
     .width = 4640,
     .height = 3506,
     .stream = {.enable = 0x0A00},
     .window_registers = {.width = 0xA200, .height = 0xA400, .unit = 4},
     .trailer = {.length = 52}},
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosB113e, kRowsCmosB113e)

}  // namespace camsim
