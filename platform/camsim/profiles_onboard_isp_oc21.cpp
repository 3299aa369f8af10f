// Simulated colour cameras with on-camera processing on the 0x226A board ("SIM-M1134" on
// USB 3 and its twin "SIM-M1134-USB2", and the same camera on older and newer firmware),
// written from what the cameras show on the wire.
#include <array>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

// 52 bytes without sequence number or time stamp below version 0x0200 and from 0x1000;
// in between 60 bytes whose last word is the sequence number and whose 8 bytes before
// it are the tick count: 84.001 MHz below 0x0500, 98.18 MHz from there.
constexpr TrailerLayout kLegacyTrailer{.length = 52};
constexpr TrailerLayout Stamped60(uint64_t tick_hz) {
  return {.length = 60, .sequence = {0, true, 4}, .timestamp = {4, true, 8}, .tick_hz = tick_hz};
}
constexpr VersionTrailer kTrailersOc21[] = {
    {0x0200, Stamped60(84001000)}, {0x0500, Stamped60(98180000)}, {0x1000, kLegacyTrailer}};

// The id at 0xFFFF, the version byte of request 0x10 and the version word at 0xFEFF; the
// sensor behind the window (0x1000 | address >> 8, address << 8 | data); the readout's
// fixed window at 0xA200 / 0xA400 (4000 x 3000 or 2048 x 1080), its width in units of 10
// pixels, 4 while the mode register 0x2000 is 1; the sample depth at 0x0200;
// the frame count 0x0A00 gates the frames (0 holds, 0xFFFF releases); frame length
// 0x4000 / 0x5000 in lines of the 0x8000 line length at 42 MHz; the processor's registers
// 0xF200-0xFC00 and 0xEE00 are plain registers.
constexpr ModelFacts Oc21(ModelFacts f, uint16_t version = 0x0500) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x226A;
  f.version_register = 0xFEFF;
  f.version = version;
  f.firmware = 1;
  f.width = 4000;
  f.height = 3000;
  f.stream = {.gate = 0x0A00};
  f.window_registers = {
      .width = 0xA200, .height = 0xA400, .unit = 10, .unit_mode = 0x2000, .units_by_mode = {10, 4, 10, 10}};
  f.pacing = {.line_clock_hz = 42000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = kLegacyTrailer;
  f.later_trailers = kTrailersOc21;
  return f;
}

constexpr ModelFacts kRows[] = {
    Oc21({.key = "M1134", .pid = 0x1134, .twin_pid = 0x1135}),
};

// The same camera below the range, on the slower stamp clock, at the range's last word
// and past it ("SIM-M1134-V01FF" ...), USB 3 only.
constexpr ModelFacts kVersionRows[] = {
    Oc21({.key = "M1134-V01FF", .pid = 0x1134}, 0x01FF),
    Oc21({.key = "M1134-V0400", .pid = 0x1134}, 0x0400),
    Oc21({.key = "M1134-V0FFF", .pid = 0x1134}, 0x0FFF),
    Oc21({.key = "M1134-V1000", .pid = 0x1134}, 0x1000),
};

constexpr const auto& kProfiles = JoinedFactsProfiles<kRows, kVersionRows>::profiles;

}  // namespace

FactsFolder OnboardIspOc21Facts() { return {kRows, kProfiles}; }

}  // namespace camsim
