// Simulated cameras of the group-3 drivers, one facts row per model key ("SIM-<key>"
// and its USB 2 twin "SIM-<key>-USB2"): as the group-2 rows (stream enable 0xEE00,
// frame gate 0x0100, window from 0x0800 and 0x0900, the I/O block's trigger registers,
// the 68-byte trailer), with the cooled rows' second-generation cooler on the thermal
// model.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr const SensorProfile* kCooler = &SecondGenerationCooler<true, false>::profile;
constexpr const SensorProfile* kCoolerWithHeater = &SecondGenerationCooler<true, true>::profile;

constexpr WindowFacts kWindowPixels{.unit = 1, .depth = kNoRegister};

// A receiver variant: 0x6F00 answers 1 (0x9999 without), a 132-byte footer with the
// block at 64.
constexpr GpsFacts Receiver(uint16_t pid, uint16_t twin) {
  return {.enable_register = 0x6F00, .trailer_length = 132, .block = {64, false, 60}, .pid = pid, .twin_pid = twin};
}

constexpr ModelFacts kRows[] = {
    {.key = "M15B8", .pid = 0x15B8, .twin_pid = 0x15B9, .chip_id = 0x585A, .version = 0x0400, .firmware = 50,
     .width = 3840, .height = 2160, .stream = {.gate = 0x0100}, .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000), .sensor = kCooler},
    // Chip id at 0xFFFF; sensor registers bridged through FPGA 0x1000-0x1008; frames
    // paced by 0x0500/0x0600 lines of 0x0700 ticks at 72 MHz; the cooler with its drive
    // reading and heater; LED and tail light at 0x2000. No trigger input of an I/O
    // block: the gate 0x0100 carries the frame count.
    {.key = "M15D1", .pid = 0x15D1, .twin_pid = 0x15D2, .chip_register = 0xFFFF, .chip_id = 0x1291,
     .version = 0x0100, .width = 6064, .height = 4040, .stream = {.gate = 0x0100},
     .pacing = {.line_clock_hz = 72000000}, .trailer = Trailer68(180000000), .sensor = kCoolerWithHeater},
    // The 4096 x 4096 pair: the camera times the exposure and streams once its window is
    // applied (0x1F03 = 1); width in pixels at 0x0800; the I/O block's trigger; the
    // receiver variants (own ids, with a USB 2 twin) answer 0x6F00 and send 132 bytes.
    // 0x0200 holds the sample bits (8, 12, 16), which the frame source cannot tell
    // apart: frames are 8-bit.
    {.key = "M14FD", .pid = 0x14FD, .twin_pid = 0x14FE, .chip_id = 0x4040, .version = 0x0100, .width = 4096,
     .height = 4096, .stream = {.enable = 0x1F03}, .window_registers = kWindowPixels, .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000), .gps = Receiver(0x159A, 0x159B), .sensor = kCoolerWithHeater},
    {.key = "M159E", .pid = 0x159E, .twin_pid = 0x159F, .chip_id = 0x4040, .version = 0x0100, .width = 4096,
     .height = 4096, .stream = {.enable = 0x1F03}, .window_registers = kWindowPixels, .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000), .gps = Receiver(0x15A0, 0x15A1), .sensor = kCoolerWithHeater},
    // Sensor registers bridged through 0x1000 + page; frames paced by 0x0500/0x0600
    // lines of 0x0700 ticks at 72 MHz; the version word at 0xFEFF, read on demand;
    // the long-exposure, sequencer and exposure-timer registers taken as written.
    {.key = "M1529", .pid = 0x1529, .twin_pid = 0x152A, .chip_id = 0x1291, .version_register = 0xFEFF,
     .version = 0x0105, .width = 6224, .height = 4168, .stream = {.gate = 0x0100}, .trigger = kIoBlockTrigger,
     .pacing = {.line_clock_hz = 72000000}, .trailer = Trailer68(180000000), .sensor = kCooler},
    // As M1529 with the chip id at 0xFFFF and the version word at 0xFE00.
    {.key = "M152D", .pid = 0x152D, .twin_pid = 0x152E, .chip_register = 0xFFFF, .chip_id = 0x1291,
     .version = 0x0103, .width = 9568, .height = 6380, .stream = {.gate = 0x0100}, .trigger = kIoBlockTrigger,
     .pacing = {.line_clock_hz = 72000000}, .trailer = Trailer68(180000000), .sensor = kCoolerWithHeater},
};

}  // namespace

CAMSIM_FACTS_FOLDER(Group3, kRows)

}  // namespace camsim
