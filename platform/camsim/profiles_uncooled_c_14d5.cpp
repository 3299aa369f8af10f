// Simulated 2448 x 2048 cameras of the uncooled group C on the sensor with chip id 0x250A
// that the host writes in register pairs ("SIM-M14D5" on USB 3 and its twin
// "SIM-M14D5-USB2"), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The id at 0xFFFF, the version word at 0xFEFF and the revision byte by request 0x10; the
// sensor behind the window (0x1000 + page, address << 8 | data); the output window at
// 0xA200 (width / 4) / 0xA400; the sample depth at 0x0200; frames at the fixed period once
// 0xEE00 is written (the frame length lives in the sensor); the I/O block's trigger
// registers; the 68-byte trailer of the boards from version 0x0300, its ticks at 100 MHz.
constexpr ModelFacts kRows[] = {
    {.key = "M14D5",
     .pid = 0x14D5,
     .twin_pid = 0x14D6,
     .chip_register = 0xFFFF,
     .chip_id = 0x250A,
     .version_register = 0xFEFF,
     .version = 0x0402,
     .firmware = 57,
     .width = 2448,
     .height = 2048,
     .window_registers = kWindowA200,
     .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000)},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC14d5, kRows)

}  // namespace camsim
