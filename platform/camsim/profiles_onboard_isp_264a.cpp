// Simulated colour cameras with on-camera processing on the 0x264A sensor ("SIM-M1138"
// and "SIM-M114C" on USB 3 with their twins "SIM-M1138-USB2" and "SIM-M114C-USB2", and
// the 2048 x 1536 camera on firmware below and inside the processor's range, at its last
// word and past it), written from what the cameras show on the wire.
#include <span>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The processor's trailer: 52 bytes below version word 0x0200 and from 0x1000, no
// sequence number or time stamp in them; in between 60 bytes whose last word is the
// sequence number and whose 8 bytes before it are the tick count of 91.201 MHz.
constexpr TrailerLayout kLegacyTrailer{.length = 52};
constexpr TrailerLayout kTrailer60{.length = 60, .sequence = {0, true, 4}, .timestamp = {4, true, 8},
                                   .tick_hz = 91201000};
constexpr VersionTrailer kTrailers264aIsp[] = {{0x0200, kTrailer60}, {0x1000, kLegacyTrailer}};

// The id at 0xFFFF, the version byte of request 0x10 and the version word at 0xFEFF
// (0x0600: the readout-mode register and the processor's current firmware); the sensor
// behind the window (0x1000 + page, address << 8 | data); the window at 0xA200 (width /
// 4) / 0xA400; the frame count 0x0A00 gates the frames; frame length 0x4000 / 0x5000 in
// lines of 0x8000 clocks of 49.078 MHz; the processor's registers 0xF200-0xFC00 and
// 0xEE00 are plain registers.
constexpr ModelFacts Oc264a(ModelFacts f, uint16_t version = 0x0600) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x264A;
  f.version_register = 0xFEFF;
  f.version = version;
  f.firmware = 56;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.pacing = {.line_clock_hz = 49078000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = kLegacyTrailer;
  f.later_trailers = kTrailers264aIsp;
  return f;
}

// Oc04 and Oc07, then Oc04 below the processor's range, inside it without the
// readout-mode register, at its last word and past it ("SIM-M1138-V01FF" ...), USB 3
// only. Only the first two rows are family keys: the others are firmware variants.
constexpr ModelFacts kRows[] = {
    Oc264a({.key = "M1138", .pid = 0x1138, .twin_pid = 0x1139, .width = 2048, .height = 1536}),
    Oc264a({.key = "M114C", .pid = 0x114C, .twin_pid = 0x114D, .width = 2448, .height = 2048}),
    Oc264a({.key = "M1138-V01FF", .pid = 0x1138, .width = 2048, .height = 1536}, 0x01FF),
    Oc264a({.key = "M1138-V0300", .pid = 0x1138, .width = 2048, .height = 1536}, 0x0300),
    Oc264a({.key = "M1138-V0FFF", .pid = 0x1138, .width = 2048, .height = 1536}, 0x0FFF),
    Oc264a({.key = "M1138-V1000", .pid = 0x1138, .width = 2048, .height = 1536}, 0x1000),
};

}  // namespace

FactsFolder OnboardIsp264aFacts() { return {std::span(kRows).first(2), FactsProfiles<kRows>::profiles}; }

}  // namespace camsim
