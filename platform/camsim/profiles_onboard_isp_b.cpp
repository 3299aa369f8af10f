// Simulated colour cameras with on-camera processing on the 16-bit-address sensors
// ("SIM-M1388" on USB 3 and its twin "SIM-M1388-USB2", and the same for M13A9, M14A9
// and M14CA), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The 60-byte trailer: the sequence number in its last 4 bytes, the 64-bit tick count
// in the 8 before them (from 12 bytes before the end).
constexpr TrailerLayout Trailer60FromEnd(uint64_t tick_hz) {
  return {.length = 60, .sequence = {0, true, 4}, .timestamp = {4, true, 8}, .tick_hz = tick_hz};
}

// The chip id at 0xFFFF and the version word at 0xFEFF, a version byte by request
// 0x10; the sensor on its own 16-bit addresses (request 0x26 and the bulk request
// 0xDB); the camera's window at 0xA200 (width / 4) / 0xA400 and its sample depth at
// 0x0200; the processor's set-up ends with 0xEE00 = 1, which starts the frames.
constexpr ModelFacts OnboardIsp(ModelFacts f) {
  f.chip_register = 0xFFFF;
  f.version_register = 0xFEFF;
  f.version = 0x0300;
  f.firmware = 1;
  f.window_registers = kWindowA200;
  return f;
}

constexpr ModelFacts kRows[] = {
    // Oc16: chip 0x585C, ticks of 102.86 MHz.
    OnboardIsp({.key = "M1388", .pid = 0x1388, .twin_pid = 0x1389, .chip_id = 0x585C, .width = 3840,
                .height = 2160, .trailer = Trailer60FromEnd(102860000)}),
    // Oc17, Oc18: chip 0x678E, ticks of 102.86 MHz.
    OnboardIsp({.key = "M13A9", .pid = 0x13A9, .twin_pid = 0x13AA, .chip_id = 0x678E, .width = 3840,
                .height = 2160, .trailer = Trailer60FromEnd(102860000)}),
    OnboardIsp({.key = "M14A9", .pid = 0x14A9, .twin_pid = 0x14AA, .chip_id = 0x678E, .width = 3840,
                .height = 2160, .trailer = Trailer60FromEnd(102860000)}),
    // Oc23: chip 0x676C, ticks of 100.802 MHz.
    OnboardIsp({.key = "M14CA", .pid = 0x14CA, .twin_pid = 0x14CB, .chip_id = 0x676C, .width = 3536,
                .height = 3536, .trailer = Trailer60FromEnd(100802000)}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(OnboardIspB, kRows)

}  // namespace camsim
