// Simulated 18 MP camera 1142 (USB 2 twin 1143) on the CCmos base, as it shows on the
// wire: the camera's identity 0x1820 in register 0xFFFF and the FPGA version 0x0600 (the
// new generation) in 0xFEFF, both read at open; the sensor behind requests 0x0C (read,
// three bytes) and 0x0D (write): chip id 0x0050 in its register 0x0000, the mode bit
// (bit 13) set in 0x3064, the temperature code 0x0200 in 0x30B2, all read at start.
// Frames of 4912 x 3684 on endpoint 0x81 with a 52-byte trailer once the run-state
// register 0x301A is written. No trigger input.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kSensor1142[] = {{Space::kSensor, 0x0000, ResponderKind::kConstant, 0x0050},
                                     {Space::kSensor, 0x3064, ResponderKind::kConstant, 0x2000},
                                     {Space::kSensor, 0x30B2, ResponderKind::kConstant, 0x0200}};

constexpr ModelFacts kRowsCmosB1142[] = {
    {.key = "M1142",
     .pid = 0x1142,
     .twin_pid = 0x1143,
     .usb3 = true,
     .frame_endpoint = 0x81,
     .event_endpoint = 0x82,
     .base = SensorBase::kCmos,
     .sensor_space = Space::kSensor,
     .chip_source = ChipIdSource::kRegister,
     .chip_register = 0xFFFF,
     .chip_id = 0x1820,
     .version_space = Space::kRegister,
     .version_register = 0xFEFF,
     .version = 0x0600,
     .width = 4912,
     .height = 3684,
     .stream = {.enable = 0x301A},
     .window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister},
     .trailer = {.length = 52},
     .responders = kSensor1142,
     .cmos_read_request = 0x0C,
     .cmos_write_request = 0x0D},
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosB1142, kRowsCmosB1142)

}  // namespace camsim
