// Simulated cameras 1239 ("SIM-M1239", 2304 x 1536) and 120F ("SIM-M120F", 2592 x 1944),
// each with its USB 2 twin, as they show on the wire: the older USB interface chip,
// its registers written by request 0x51; the sensor's registers written by the CMOS
// register request and read by request 0x0A with a three-byte reply, the identity in
// the reply's first byte (1239: 0xE2 at 0x3622; 120F: 0x18 at 0x0000), read at every
// sensor start, not at the open; no version word, no window registers, no trailer,
// no trigger input, a last packet that may come short. 1239's sensor streams once
// 0x0100 = 1; 120F's frames go once the interface chip is told to start (the start
// command or legacy step 3).
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts OlderBridgeCamera(std::string_view key, uint16_t pid, uint32_t chip_register,
                                       uint16_t chip_id, uint32_t width, uint32_t height, StreamFacts stream) {
  return {.key = key,
          .pid = pid,
          .twin_pid = uint16_t(pid + 1),
          .base = SensorBase::kC2630,
          .sensor_space = Space::kSensor,
          .chip_source = ChipIdSource::kSensor,
          .chip_register = chip_register,
          .chip_id = chip_id,
          .version_register = kNoRegister,
          .width = width,
          .height = height,
          .stream = stream,
          .window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister}};
}

constexpr ModelFacts kRows1239[] = {
    OlderBridgeCamera("M1239", 0x1239, 0x3622, 0xE200, 2304, 1536, {.enable = 0x0100}),
    OlderBridgeCamera("M120F", 0x120F, 0x0000, 0x1801, 2592, 1944, {.enable = kNoRegister, .start_command = true}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA1239, kRows1239)

}  // namespace camsim
