// Simulated camera 123B ("SIM-M123B", USB 3, twin 0x123C): the 3664 x 2748 sensor with
// 16-bit registers behind the older C2630 interface chip, as it shows on the wire:
// interface-chip registers (programme and frame timing) by request 0x51, the packet
// format by request 0x11 and the legacy steps by request 0x01, the legacy
// initialisation at the open; the sensor's registers written by the CMOS register
// request and read by request 0x0A, its id 0x2C01 at register 0x3000 (read at the sensor
// start); frames once the control word 0x301A is written. No window registers, no
// trailer, no trigger input, a last packet that may come short.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows123B[] = {
    {.key = "M123B",
     .pid = 0x123B,
     .twin_pid = 0x123C,
     .base = SensorBase::kC2630,
     .sensor_space = Space::kSensor,
     .chip_source = ChipIdSource::kSensor,
     .chip_register = 0x3000,
     .chip_id = 0x2C01,
     .version_register = kNoRegister,
     .width = 3664,
     .height = 2748,
     .stream = {.enable = 0x301A},
     .window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister}}};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA123B, kRows123B)

}  // namespace camsim
