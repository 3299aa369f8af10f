// Simulated sensor-port cameras of the uncooled group C, written from what the cameras
// show on the wire: 120B (1440 x 1080, chip id 0x273A), 10C8 (2048 x 1536, 0x250A), 125C
// (2048 x 1536, 0x264A), 10CA (2448 x 2048, 0x250A) and 125E (2448 x 2048, 0x264A), each
// under its first product id and its frame-memory variant's, with their USB 2 twins; and
// 1266 (800 x 620, 0x433A) with its USB 2 twin, always on the older FPGA interface.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Boards older than version 0x0300 send 60 trailer bytes, the counter in the last four and
// the time stamp twelve before the end at 96.002 MHz; from 0x0300 the 68-byte trailer at
// 100 MHz.
constexpr TrailerLayout kTrailer60Of120B{
    .length = 60, .sequence = {56, false, 4}, .timestamp = {48, false, 8}, .tick_hz = 96002000};
constexpr VersionTrailer kLaterTrailers120B[] = {{0x0300, Trailer68(100000000)}};

// The id at 0xFFFF, the version word at 0xFEFF and the revision byte by request 0x10; the
// sensor behind the page ports (0x1000 + page, address << 8 | data); the output window at
// 0xA200 (width / 4) / 0xA400; the sample depth at 0x0200; frames at the fixed period once
// 0xEE00 is written; the I/O block's trigger registers.
constexpr ModelFacts SensorPort120B(ModelFacts f) {
  f.chip_register = 0xFFFF;
  f.version_register = 0xFEFF;
  if (f.version == 0) f.version = 0x0402;
  f.firmware = 57;
  f.window_registers = kWindowA200;
  f.trigger = kIoBlockTrigger;
  f.trailer = kTrailer60Of120B;
  f.later_trailers = kLaterTrailers120B;
  return f;
}

constexpr ModelFacts kRows[] = {
    SensorPort120B({.key = "M120B", .pid = 0x120B, .twin_pid = 0x120C, .chip_id = 0x273A, .width = 1440, .height = 1080}),
    SensorPort120B({.key = "M120B", .pid = 0x126E, .twin_pid = 0x126F, .chip_id = 0x273A, .width = 1440, .height = 1080}),
    SensorPort120B({.key = "M10C8", .pid = 0x10C8, .twin_pid = 0x10D5, .chip_id = 0x250A, .width = 2048, .height = 1536}),
    SensorPort120B({.key = "M10C8", .pid = 0x1270, .twin_pid = 0x1271, .chip_id = 0x250A, .width = 2048, .height = 1536}),
    SensorPort120B({.key = "M125C", .pid = 0x125C, .twin_pid = 0x125D, .chip_id = 0x264A, .width = 2048, .height = 1536}),
    SensorPort120B({.key = "M125C", .pid = 0x1272, .twin_pid = 0x1273, .chip_id = 0x264A, .width = 2048, .height = 1536}),
    SensorPort120B({.key = "M10CA", .pid = 0x10CA, .twin_pid = 0x10D7, .chip_id = 0x250A, .width = 2448, .height = 2048}),
    SensorPort120B({.key = "M10CA", .pid = 0x1274, .twin_pid = 0x1275, .chip_id = 0x250A, .width = 2448, .height = 2048}),
    SensorPort120B({.key = "M125E", .pid = 0x125E, .twin_pid = 0x125F, .chip_id = 0x264A, .width = 2448, .height = 2048}),
    SensorPort120B({.key = "M125E", .pid = 0x1276, .twin_pid = 0x1277, .chip_id = 0x264A, .width = 2448, .height = 2048}),
    // The 60-byte trailer whatever its version word says.
    [] {
      ModelFacts f = SensorPort120B(
          {.key = "M1266", .pid = 0x1266, .twin_pid = 0x1267, .chip_id = 0x433A, .version = 0x0210, .width = 800,
           .height = 620});
      f.later_trailers = {};
      return f;
    }(),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC120b, kRows)

}  // namespace camsim
