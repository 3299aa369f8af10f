// Simulated image-processor members of the sensor-port design, written from what the
// cameras show on the wire: 1209 (1440 x 1080, chip id 0x273A), 123F (2048 x 1536,
// 0x250A), 1260 (2048 x 1536, 0x264A), 123D (2448 x 2048, 0x250A) and 1262 (2448 x 2048,
// 0x264A with 0x1111 at register 0x1600), each under its
// first product id and its frame-memory variant's, with their USB 2 twins. The processor's registers (0xF200 ... 0xFC00) take
// their writes as any register.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Boards older than version 0x0300 send 60 trailer bytes, the counter in the last four and
// the time stamp twelve before the end at 96.002 MHz; from 0x0300 the 68-byte trailer at
// 100 MHz.
constexpr TrailerLayout kTrailer60Of1209{
    .length = 60, .sequence = {56, false, 4}, .timestamp = {48, false, 8}, .tick_hz = 96002000};
constexpr VersionTrailer kLaterTrailers1209[] = {{0x0300, Trailer68(100000000)}};

// The id at 0xFFFF, the version word 0x0402 at 0xFEFF and the revision byte by request
// 0x10; the sensor behind the page ports (0x1000 + page, address << 8 | data); the output
// window at 0xA200 (width / 4) / 0xA400; the sample depth at 0x0200; frames at the fixed
// period once 0xEE00 is written; the I/O block's trigger registers.
constexpr ModelFacts ProcessorPort1209(ModelFacts f) {
  f.chip_register = 0xFFFF;
  f.version_register = 0xFEFF;
  f.version = 0x0402;
  f.firmware = 57;
  f.window_registers = kWindowA200;
  f.trigger = kIoBlockTrigger;
  f.trailer = kTrailer60Of1209;
  f.later_trailers = kLaterTrailers1209;
  return f;
}

// 1262 answers its second identity register.
constexpr Responder kIdentity1262[] = {{Space::kRegister, 0x1600, ResponderKind::kConstant, 0x1111}};
constexpr ModelFacts With1262(ModelFacts f) {
  f.responders = kIdentity1262;
  return f;
}

constexpr ModelFacts kRows[] = {
    ProcessorPort1209({.key = "M1209", .pid = 0x1209, .twin_pid = 0x120A, .chip_id = 0x273A, .width = 1440, .height = 1080}),
    ProcessorPort1209({.key = "M1209", .pid = 0x127A, .twin_pid = 0x127B, .chip_id = 0x273A, .width = 1440, .height = 1080}),
    ProcessorPort1209({.key = "M123F", .pid = 0x123F, .twin_pid = 0x1240, .chip_id = 0x250A, .width = 2048, .height = 1536}),
    ProcessorPort1209({.key = "M123F", .pid = 0x127C, .twin_pid = 0x127D, .chip_id = 0x250A, .width = 2048, .height = 1536}),
    ProcessorPort1209({.key = "M1260", .pid = 0x1260, .twin_pid = 0x1261, .chip_id = 0x264A, .width = 2048, .height = 1536}),
    ProcessorPort1209({.key = "M1260", .pid = 0x127E, .twin_pid = 0x127F, .chip_id = 0x264A, .width = 2048, .height = 1536}),
    ProcessorPort1209({.key = "M123D", .pid = 0x123D, .twin_pid = 0x123E, .chip_id = 0x250A, .width = 2448, .height = 2048}),
    ProcessorPort1209({.key = "M123D", .pid = 0x1280, .twin_pid = 0x1281, .chip_id = 0x250A, .width = 2448, .height = 2048}),
    With1262(ProcessorPort1209({.key = "M1262", .pid = 0x1262, .twin_pid = 0x1263, .chip_id = 0x264A, .width = 2448, .height = 2048})),
    With1262(ProcessorPort1209({.key = "M1262", .pid = 0x1282, .twin_pid = 0x1283, .chip_id = 0x264A, .width = 2448, .height = 2048})),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC1209, kRows)

}  // namespace camsim
