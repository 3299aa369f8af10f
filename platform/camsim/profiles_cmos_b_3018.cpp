// Simulated 18 MP camera 3018 (USB 2 twin 4018) on the CCmos base, as it shows on the
// wire: the FPGA version 0x0600 (the new generation) answered as two bytes of request
// 0x0C at 0xFEFF, read at open; the sensor behind the base's requests (0x0A reads of
// three bytes, 0x0B writes): chip id 0x0050 in its register 0x0000, the mode bit (bit
// 13) set in 0x3064, the temperature code 0x0200 in 0x30B2, read at start. Frames of
// 4912 x 3684 on endpoint 0x81 with 52 bytes after each once the run-state register
// 0x301A is written. No identity check, no trigger input.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kSensor3018[] = {{Space::kSensor, 0x0000, ResponderKind::kConstant, 0x0050},
                                     {Space::kSensor, 0x3064, ResponderKind::kConstant, 0x2000},
                                     {Space::kSensor, 0x30B2, ResponderKind::kConstant, 0x0200}};

constexpr ModelFacts kRowsCmosB3018[] = {
    {.key = "M3018",
     .pid = 0x3018,
     .twin_pid = 0x4018,
     .usb3 = true,
     .frame_endpoint = 0x81,
     .event_endpoint = 0x82,
     .base = SensorBase::kCmos,
     .sensor_space = Space::kSensor,
     .chip_source = ChipIdSource::kNone,
     .version_space = Space::kFpga,
     .version_register = 0xFEFF,
     .version = 0x0600,
     .width = 4912,
     .height = 3684,
     .stream = {.enable = 0x301A},
     .window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister},
     .trailer = {.length = 52},
     .responders = kSensor3018},
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosB3018, kRowsCmosB3018)

}  // namespace camsim
