// Simulated camera 151B ("SIM-M151B"): the 1920 x 1080 sensor with 16-bit registers
// behind the C2630 interface chip, without a camera FPGA, as it shows on the wire:
// interface-chip registers by request 0x51, the packet format by request 0x11 and the
// legacy steps by request 0x01; the sensor's registers written by the CMOS register
// request and read by request 0x0A, its id 0xCB17 in the first bytes of 0x3107 and
// 0x3108 (read at the sensor start, not at the open); frames once streaming 0x0100 = 1.
// No window registers, no trailer, no trigger input.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kSensorIdLow151B[] = {{Space::kSensor, 0x3108, ResponderKind::kConstant, 0x1700}};

constexpr ModelFacts kRows151B[] = {
    {.key = "M151B",
     .pid = 0x151B,
     .usb3 = false,
     .base = SensorBase::kC2630,
     .sensor_space = Space::kSensor,
     .chip_source = ChipIdSource::kSensor,
     .chip_register = 0x3107,
     .chip_id = 0xCB00,
     .version_register = kNoRegister,
     .width = 1920,
     .height = 1080,
     .stream = {.enable = 0x0100},
     .window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister},
     .responders = kSensorIdLow151B}};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA151b, kRows151B)

}  // namespace camsim
