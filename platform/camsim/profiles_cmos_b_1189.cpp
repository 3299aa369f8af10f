// The simulated 16 MP camera of the second sensor on the CCmos base ("SIM-M1189", USB 2
// only), as it shows on the wire: frames on endpoint 2 (events on 3); the FPGA identity
// 0x1600 at 0xFFFF by request 0x0C (status byte 8), the version word at FPGA 0xFEFF; the
// sensor's 16-bit registers behind the FPGA window as pairs; camera registers by request
// 0x0B in the register space, where the window (0xA200 in units of 8 pixels, of 4 in the
// binned readout modes 1 and 2 of 0x2000; 0xA400) and the frame output 0x0A00 lie; 8-bit
// frames of the window's bytes, no trailer.
// No trigger input.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRowsCmosB1189[] = {
    {.key = "M1189",
     .pid = 0x1189,
     .usb3 = false,
     .frame_endpoint = 0x82,
     .event_endpoint = 0x83,
     .window = SensorWindow::kPair,
     .chip_source = ChipIdSource::kFpgaIdentity,
     .chip_register = 0xFFFF,
     .chip_id = 0x1600,
     .identity_status = 8,
     .version_space = Space::kFpga,
     .version_register = 0xFEFF,
     .version = 0x0100,
     .width = 4632,
     .height = 3488,
     .stream = {.space = Space::kRegister, .enable = 0x0A00},
     .window_registers = {.space = Space::kRegister,
                          .width = 0xA200,
                          .height = 0xA400,
                          .unit = 8,
                          .depth = kNoRegister,
                          .unit_mode = 0x2000,
                          .units_by_mode = {8, 4, 4, 8}},
     .trailer = {.length = 0}},
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosB1189, kRowsCmosB1189)

}  // namespace camsim
