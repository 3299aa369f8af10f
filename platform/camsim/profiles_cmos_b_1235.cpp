// Simulated camera 1235 ("SIM-M1235", USB 2): the 2048 x 1536 sensor with 8-bit register
// addresses behind the C2630 interface chip: interface-chip registers by request 0x51,
// the packet format by request 0x11 and the legacy steps by request 0x01; the sensor's
// registers written by the CMOS register request and read by request 0x0A, its id 0x16
// in the first byte of the reply (read at the sensor start, not at the open); frames
// once register 0x1E of the start rows is written. No window registers, no trailer, no
// trigger input.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows1235[] = {
    {.key = "M1235",
     .pid = 0x1235,
     .usb3 = false,
     .base = SensorBase::kC2630,
     .sensor_space = Space::kSensor,
     .chip_source = ChipIdSource::kSensor,
     .chip_register = 0x0000,
     .chip_id = 0x1600,
     .version_register = kNoRegister,
     .width = 2048,
     .height = 1536,
     .stream = {.enable = 0x1E},
     .window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister}},
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosB1235, kRows1235)

}  // namespace camsim
