// Simulated colour camera with on-camera processing on the 0x577B sensor ("SIM-M132B" on
// USB 3 and its twin "SIM-M132B-USB2"), written from what the camera shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The chip id at 0xFFFF and the version word at 0xFEFF, a version byte by request
// 0x10; the sensor on its own 16-bit addresses (single writes by request 0x26, groups
// as one bulk request 0xDB); the camera's window at 0xA200 (width / 4) / 0xA400 and its
// sample depth at 0x0200; the processor's set-up ends with 0xEE00 = 1, which starts the
// frames. Every frame ends with 60 bytes: the sequence number in the last 4, the 64-bit
// tick count of 100 MHz in the 8 before them.
constexpr ModelFacts kRows[] = {
    {.key = "M132B",
     .pid = 0x132B,
     .twin_pid = 0x132C,
     .chip_register = 0xFFFF,
     .chip_id = 0x577B,
     .version_register = 0xFEFF,
     .version = 0x0300,
     .firmware = 1,
     .width = 4048,
     .height = 3040,
     .window_registers = kWindowA200,
     .trailer = {.length = 60, .sequence = {0, true, 4}, .timestamp = {4, true, 8}, .tick_hz = 100000000}},
};

}  // namespace

CAMSIM_FACTS_FOLDER(OnboardIspOc22, kRows)

}  // namespace camsim
