// Simulated colour cameras on the 0x294A sensor with the FPGA's readout modes
// ("SIM-M1330", "SIM-M13C1" and "SIM-M11E4" on USB 3 and their "-USB2" twins), written
// from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Below version 0x0300 and from 0x1000 the 52 bytes after the pixels carry nothing the
// driver reads.
constexpr TrailerLayout kPlainTrailer{.length = 52};
// From 0x0300: the tick count at 96.002 MHz 12 bytes before the end and the counter last.
constexpr VersionTrailer kTrailers1330[] = {
    {0x0300,
     {.length = 60, .sequence = {0, true, 4}, .timestamp = {4, true, 8}, .tick_hz = 96002000}},
    {0x1000, kPlainTrailer}};
// 13C1 from 0x0300: the 68-byte trailer with the counter and a 100 MHz tick count.
constexpr VersionTrailer kTrailers13C1[] = {{0x0300, Trailer68(100000000)},
                                            {0x1000, kPlainTrailer}};

// The sensor on its own I2C addresses (request 0x26, lists by 0xDB): the id 0x294A at
// 0xFFFF, the version byte of request 0x10 and the version word at 0xFEFF; the crop at
// 0xA200 (width / 4) / 0xA400 over the widest and tallest modes' size; the sample depth
// at 0x0200. 1330 and 11E4 keep the frame length in the sensor, so frames come at the
// fixed period. The board thermometer answers request 0x28.
constexpr ModelFacts Sensor294a(ModelFacts f, uint16_t version, uint32_t height = 2808) {
  f.chip_register = 0xFFFF;
  f.chip_id = 0x294A;
  f.version_register = 0xFEFF;
  f.version = version;
  f.firmware = 1;
  f.width = 4096;  // the widest mode's
  f.height = height;
  f.window_registers = kWindowA200;
  f.trailer = kPlainTrailer;
  f.later_trailers = kTrailers1330;
  return f;
}

// 13C1: the frame count 0x0A00 gates the frames (0xFFFF runs, 0 holds, n counts n);
// frame length 0x4000 / 0x5000 in lines of the 0x8000 line length at 54 clocks a
// microsecond.
constexpr ModelFacts Board13C1(ModelFacts f) {
  f.stream = {.gate = 0x0A00};
  f.pacing = {.line_clock_hz = 54000000,
              .frame_length_high = 0x4000,
              .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.later_trailers = kTrailers13C1;
  return f;
}

constexpr ModelFacts kRows[] = {
    Sensor294a({.key = "M1330", .pid = 0x1330, .twin_pid = 0x1331}, 0x0300),
    Board13C1(Sensor294a({.key = "M13C1", .pid = 0x13C1, .twin_pid = 0x13C2}, 0x0300)),
    // From version 0x0500 the later crop codes.
    Sensor294a({.key = "M11E4", .pid = 0x11E4, .twin_pid = 0x11E5}, 0x0500, 2778),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB1330, kRows)

}  // namespace camsim
