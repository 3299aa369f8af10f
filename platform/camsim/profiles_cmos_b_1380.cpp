// Simulated camera 1380 ("SIM-M1380", 2592 x 1944) as it shows on the wire: USB 2, frames
// on endpoint 2 (events on 3); the 5.1 MP sensor's 16-bit registers written by the CMOS
// write request 0x0B, its control word 0x301A starting the frames; the FPGA by requests
// 0x0D / 0x0C, its identity 0x521A at 0xFFFF (read at the start, not at the open; status
// byte 8) and its version word at 0xFEFF; the output window at 0xA200 (width in units of 4)
// and 0xA400 (height); one byte a pixel; no trailer, no trigger input.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows1380[] = {
    {.key = "M1380",
     .pid = 0x1380,
     .usb3 = false,
     .frame_endpoint = 0x82,
     .event_endpoint = 0x83,
     .base = SensorBase::kCmos,
     .sensor_space = Space::kRegister,
     .chip_source = ChipIdSource::kFpgaIdentity,
     .chip_register = 0xFFFF,
     .chip_id = 0x521A,
     .identity_status = 8,
     .version_space = Space::kFpga,
     .version_register = 0xFEFF,
     .version = 0x0100,
     .width = 2592,
     .height = 1944,
     .stream = {.space = Space::kRegister, .enable = 0x301A},
     .window_registers = {.space = Space::kFpga, .width = 0xA200, .height = 0xA400, .unit = 4, .depth = kNoRegister}},
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosB1380, kRows1380)

}  // namespace camsim
