// Simulated cameras with on-camera image processing ("SIM-M11D0" on USB 3 and its twin
// "SIM-M11D0-USB2", and the same camera on older and newer firmware), written from what
// the cameras show on the wire.
#include <array>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The processor's trailer: 52 bytes on firmware below the model's first current version
// word and from 0x1000, no sequence number or time stamp in them; in between 60 bytes
// whose last word is the sequence number and whose 8 bytes before it are the time stamp
// at the model's clock (field offsets count from the field's end back from the
// trailer's end).
constexpr TrailerLayout kLegacyTrailer{.length = 52};
constexpr TrailerLayout Trailer60(uint64_t tick_hz) {
  return {.length = 60, .sequence = {0, true, 4}, .timestamp = {4, true, 8}, .tick_hz = tick_hz};
}

// The colour 1440 x 1080 camera on the 0x273A sensor: the id at 0xFFFF, the version byte
// of request 0x10 and the version word at 0xFEFF; the sensor behind the window
// (0x1000 + page, address << 8 | data); the window at 0xA200 (width / 8) / 0xA400; the
// frame count 0x0A00 gates the frames (0 holds, a count or 0xFFFF releases); frame
// length 0x4000 / 0x5000 in lines of 0x8000 clocks of 49.5 MHz from the processor
// board; the processor's registers 0xF200-0xFC00 and 0xEE00 are plain registers.
constexpr VersionTrailer kTrailersOc01[] = {{0x0202, Trailer60(96002000)}, {0x1000, kLegacyTrailer}};
constexpr ModelFacts Oc01(ModelFacts f, uint16_t version = 0x0202) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x273A;
  f.version_register = 0xFEFF;
  f.version = version;
  f.firmware = 56;
  f.width = 1440;
  f.height = 1080;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.window_registers.unit = 8;
  f.pacing = {.line_clock_hz = 49500000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = kLegacyTrailer;
  f.later_trailers = kTrailersOc01;
  return f;
}

constexpr ModelFacts kRows[] = {
    Oc01({.key = "M11D0", .pid = 0x11D0, .twin_pid = 0x11D1}),
};

// The same cameras on firmware just below the current range, at its last word and just
// past it ("SIM-M11D0-V0201" ...), USB 3 only.
constexpr ModelFacts kVersionRows[] = {
    Oc01({.key = "M11D0-V0201", .pid = 0x11D0}, 0x0201),
    Oc01({.key = "M11D0-V0FFF", .pid = 0x11D0}, 0x0FFF),
    Oc01({.key = "M11D0-V1000", .pid = 0x11D0}, 0x1000),
};

constexpr const auto& kProfiles = JoinedFactsProfiles<kRows, kVersionRows>::profiles;

}  // namespace

FactsFolder OnboardIspFacts() { return {kRows, kProfiles}; }

}  // namespace camsim
