// Simulated colour 2048 x 1536 cameras with on-camera processing on the 0x123A sensor
// ("SIM-M113A" on USB 3 and its twin "SIM-M113A-USB2", and the same camera on older and
// newer firmware), written from what the cameras show on the wire.
#include <array>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The processor's trailer: 52 bytes below version word 0x0200 and from 0x1000, no
// sequence number or time stamp in them; in between 60 bytes whose last word is the
// sequence number and whose 8 bytes before it are the time stamp in ticks of 96.002 MHz.
constexpr TrailerLayout kLegacyTrailer{.length = 52};
constexpr TrailerLayout kStampedTrailer{
    .length = 60, .sequence = {0, true, 4}, .timestamp = {4, true, 8}, .tick_hz = 96002000};
constexpr VersionTrailer kTrailersOc05[] = {{0x0200, kStampedTrailer}, {0x1000, kLegacyTrailer}};

// The id at 0xFFFF, the version byte of request 0x10 and the version word at 0xFEFF;
// the sensor on its own 16-bit addresses (request 0x26); the window at 0xA200 (width /
// 8) / 0xA400 and the sample depth at 0x0200; the stream count 0x0A00 gates the frames
// (0 holds, 0xFFFF releases); frame length 0x4000 / 0x5000 in lines of 0x8000 clocks of
// 27 MHz; the processor's registers 0xF200-0xFC00 and 0xEE00 are plain registers.
constexpr ModelFacts Oc05(ModelFacts f, uint16_t version = 0x0300) {
  f.chip_register = 0xFFFF;
  f.chip_id = 0x123A;
  f.version_register = 0xFEFF;
  f.version = version;
  f.firmware = 1;
  f.width = 2048;
  f.height = 1536;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.window_registers.unit = 8;
  f.pacing = {.line_clock_hz = 27000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = kLegacyTrailer;
  f.later_trailers = kTrailersOc05;
  return f;
}

constexpr ModelFacts kRows[] = {
    Oc05({.key = "M113A", .pid = 0x113A, .twin_pid = 0x113B}),
};

// The same camera on old firmware (0x0100), just below the current range, at its last
// word and just past it ("SIM-M113A-V0100" ...), USB 3 only.
constexpr ModelFacts kVersionRows[] = {
    Oc05({.key = "M113A-V0100", .pid = 0x113A}, 0x0100),
    Oc05({.key = "M113A-V01FF", .pid = 0x113A}, 0x01FF),
    Oc05({.key = "M113A-V0FFF", .pid = 0x113A}, 0x0FFF),
    Oc05({.key = "M113A-V1000", .pid = 0x113A}, 0x1000),
};

constexpr const auto& kProfiles = JoinedFactsProfiles<kRows, kVersionRows>::profiles;

}  // namespace

FactsFolder OnboardIspOc05Facts() { return {kRows, kProfiles}; }

}  // namespace camsim
