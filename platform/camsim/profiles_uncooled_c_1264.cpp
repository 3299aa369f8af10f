// Simulated 800 x 620 monochrome cameras of the uncooled group C on the sensor with chip
// id 0x433A ("SIM-M1264" on USB 3 and its twin "SIM-M1264-USB2"), written from what the
// cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The id at 0xFFFF, the version word at 0xFEFF and the revision byte by request 0x10; the
// sensor behind the page bridge (0x1000 + page, address << 8 | data), its thermometer
// read at 0x428A / 0x428B; the output window at 0xA200 (width / 2) / 0xA400; the sample
// depth at 0x0200; frames at the fixed period once 0xEE00 is written (the frame length
// lives in the sensor); the I/O block's trigger registers; the older FPGA's 12 bytes
// behind the picture: its tick count at 96.002 MHz, then the frame counter last.
constexpr ModelFacts kRows[] = {
    {.key = "M1264",
     .pid = 0x1264,
     .twin_pid = 0x1265,
     .chip_register = 0xFFFF,
     .chip_id = 0x433A,
     .version_register = 0xFEFF,
     .version = 0x0210,
     .firmware = 57,
     .width = 800,
     .height = 620,
     .window_registers = {.width = 0xA200, .height = 0xA400, .unit = 2},
     .trigger = kIoBlockTrigger,
     .trailer = {.length = 12, .sequence = {8, false, 4}, .timestamp = {0, false, 8}, .tick_hz = 96002000}},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC1264, kRows)

}  // namespace camsim
