// Simulated colour 2800 x 2800 cameras with on-camera processing on the 0x294A sensor
// ("SIM-M1314" on USB 3 and its twin "SIM-M1314-USB2"), written from what the cameras
// show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor on its own I2C addresses (request 0x26, lists by 0xDB): the id at 0xFFFF, the
// version byte 56 by request 0x10 and the version word at 0xFEFF (0x0300: the lines in
// 1024-byte blocks); the crop at 0xA200 (width / 4) / 0xA400; the frame length lives in
// the sensor, so frames come at the fixed period; the processor's registers 0xF200-0xFA00
// and 0xEE00 are plain registers, the gamma blocks go by request 0xD9; every frame ends
// with the 68-byte trailer with the counter and a 100 MHz tick count. The board
// thermometer answers request 0x28.
constexpr ModelFacts kRows[] = {
    {.key = "M1314",
     .pid = 0x1314,
     .twin_pid = 0x1315,
     .chip_register = 0xFFFF,
     .chip_id = 0x294A,
     .version_register = 0xFEFF,
     .version = 0x0300,
     .firmware = 56,
     .width = 2800,
     .height = 2800,
     .window_registers = kWindowA200,
     .trailer = Trailer68(100000000)},
};

}  // namespace

CAMSIM_FACTS_FOLDER(OnboardIsp294a, kRows)

}  // namespace camsim
