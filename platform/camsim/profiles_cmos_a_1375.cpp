// Simulated cameras 1375 ("SIM-M1375", USB 3, twin 0x1376) and 1396 ("SIM-M1396", USB 2):
// the 2592 x 1944 sensor with 16-bit registers behind the C2630 interface chip, as they
// show on the wire: interface-chip registers by request 0x51, the packet format by
// request 0x11 and the legacy steps by request 0x01; the sensor's registers written by
// the CMOS register request and read by request 0x0A, its id 0x0457 at register 0x0000
// (read at the sensor start, not at the open); frames once the control word 0x301A is
// written (the simulator cannot tell its streaming bit apart). No window registers, no
// trailer, no trigger input, a last packet that may come short.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor0457(std::string_view key, uint16_t pid, uint16_t twin) {
  return {.key = key,
          .pid = pid,
          .twin_pid = twin,
          .usb3 = twin != 0,
          .base = SensorBase::kC2630,
          .sensor_space = Space::kSensor,
          .chip_source = ChipIdSource::kSensor,
          .chip_register = 0x0000,
          .chip_id = 0x0457,
          .version_register = kNoRegister,
          .width = 2592,
          .height = 1944,
          .stream = {.enable = 0x301A},
          .window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister}};
}

constexpr ModelFacts kRows1375[] = {Sensor0457("M1375", 0x1375, 0x1376), Sensor0457("M1396", 0x1396, 0)};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA1375, kRows1375)

}  // namespace camsim
