// Simulated cameras of the 1920 x 1080 sensor family of the uncooled group D ("SIM-M14DD",
// monochrome, "SIM-M14DB", colour, and their "-USB2" twins), as the cameras show
// themselves on the wire: chip id 0x2210 at 0xFF00 and no version word read at the open
// (0xFEFF answers it on demand); the sensor on its own 16-bit I2C addresses (request 0x26
// and bulk target 0x0166); the FPGA's crop at 0x0800 (width / 4) / 0x0900, two-byte
// samples while 0x0200 holds 1; the frame transfer 0x0100 gates the frames in video mode
// (0 holds, 0xFFFF runs); the I/O block's trigger registers, 0xB200 = 1 dropping what the
// frame memory holds; the frame period at 0x0700 / 0x0500 / 0x0600 counts 27 MHz ticks,
// so the frames keep the simulator's own pace; every frame ends in the 68-byte trailer
// with the counter and a 100 MHz tick count.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor2210(std::string_view key, uint16_t pid) {
  return {.key = key,
          .pid = pid,
          .twin_pid = uint16_t(pid + 1),
          .chip_register = 0xFF00,
          .chip_id = 0x2210,
          .version_register = 0xFEFF,
          .version = 0x0106,
          .width = 1920,
          .height = 1080,
          .stream = {.gate = 0x0100},
          .trigger = kIoBlockTrigger,
          .trailer = Trailer68(100000000)};
}

constexpr ModelFacts kRows[] = {Sensor2210("M14DD", 0x14DD), Sensor2210("M14DB", 0x14DB)};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledD14dd, kRows)

}  // namespace camsim
