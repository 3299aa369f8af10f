// Simulated 2048 x 1536 colour camera of the uncooled group C whose sensor is reached
// only over its own I2C bus ("SIM-M10C7" on USB 3 and its twin "SIM-M10C7-USB2"),
// written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor on its own 16-bit I2C addresses (request 0x26 writes, 0x27 reads {value,
// status}), identified at every start by 0x3484 = 0x23 and 0x3485 = 0x01 (the open reads
// nothing of it); the version word at 0xFEFF; the readout mode (0 full frame, 1 the
// 1920 x 1080 crop, which the camera then sends) at 0x2000; the sample depth at 0x0200;
// the sensor keeps frame and
// line length, and 0x3044 (0xF6, then 0xB6) starts the frames; four bytes after each
// frame, not decoded; no window, trigger or sequencer.
constexpr Responder kSecondId10C7[] = {{Space::kSonyI2c, 0x3485, ResponderKind::kConstant, 0x01}};

constexpr ModelFacts kRows[] = {
    {.key = "M10C7",
     .pid = 0x10C7,
     .twin_pid = 0x10D4,
     .sensor_space = Space::kSonyI2c,
     .chip_source = ChipIdSource::kSensor,
     .chip_register = 0x3484,
     .chip_id = 0x23,
     .version_register = 0xFEFF,
     .version = 0x0100,
     .width = 2048,
     .height = 1536,
     .stream = {.space = Space::kSonyI2c, .enable = 0x3044},
     .window_registers = {.width = kNoRegister,
                          .height = kNoRegister,
                          .size_mode = 0x2000,
                          .mode_sizes = {{{0, 0}, {1920, 1080}}}},
     .trailer = {.length = 4},
     .responders = kSecondId10C7},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC10c7, kRows)

}  // namespace camsim
