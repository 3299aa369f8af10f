// Simulated colour cameras with on-camera processing on the 0x250A sensor ("SIM-M111C",
// "SIM-M116A" and "SIM-M118A" on USB 3 and their "-USB2" twins, and the 4096-wide ones
// on older and newer firmware), written from what the cameras show on the wire.
#include <array>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

// 52 bytes without sequence number or time stamp; from the processor range's first word
// (0x0202) to 0x0FFF 60 bytes whose last word is the sequence number and whose 8 bytes
// before it are the tick count at 86.401 MHz.
constexpr TrailerLayout kLegacyTrailer{.length = 52};
constexpr VersionTrailer kTrailers4096[] = {
    {0x0202,
     {.length = 60, .sequence = {0, true, 4}, .timestamp = {4, true, 8}, .tick_hz = 86401000}},
    {0x1000, kLegacyTrailer}};

// The id at 0xFFFF, the version byte of request 0x10 and the version word at 0xFEFF; the
// sensor behind the window (0x1000 + page, address << 8 | data); the window at 0xA200
// (width / 8, / 4 on the 4096-wide boards from 0x0500) / 0xA400; the frame count 0x0A00
// gates the frames; frame length 0x4000 / 0x5000 in lines of 0x8000 clocks; the
// processor's registers 0xF200-0xFC00, 0xEE00, the black level and the readout register
// 0x2000 are plain registers.
constexpr ModelFacts Sensor250aIsp(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x250A;
  f.version_register = 0xFEFF;
  f.firmware = 1;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.window_registers.unit = 8;
  f.pacing = {.line_clock_hz = 24539000,
              .frame_length_high = 0x4000,
              .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = kLegacyTrailer;
  return f;
}

// Oc06: 2448 x 2048 at 24.539 MHz, the 52-byte trailer whatever its word.
constexpr ModelFacts Oc06(ModelFacts f) {
  f = Sensor250aIsp(f);
  f.version = 0x0600;
  f.width = 2448;
  f.height = 2048;
  return f;
}

// Oc19 (4096 x 2160) and Oc24 (4096 x 3000): lines of 49.4 MHz.
constexpr ModelFacts Wide(ModelFacts f, uint32_t height, uint16_t version) {
  f = Sensor250aIsp(f);
  f.version = version;
  f.width = 4096;
  f.height = height;
  f.window_registers.unit = version >= 0x0500 && version <= 0x0FFF ? 4 : 8;
  f.pacing.line_clock_hz = 49400000;
  f.later_trailers = kTrailers4096;
  return f;
}

constexpr ModelFacts kRows[] = {
    Oc06({.key = "M111C", .pid = 0x111C, .twin_pid = 0x111D}),
    Wide({.key = "M116A", .pid = 0x116A, .twin_pid = 0x116B}, 2160, 0x0600),
    Wide({.key = "M118A", .pid = 0x118A, .twin_pid = 0x118B}, 3000, 0x0600),
};

// The 4096-wide cameras below the processor range, at its first word (below the sensor
// range), at the range's last word and past it, USB 3 only.
constexpr ModelFacts kVersionRows[] = {
    Wide({.key = "M116A-V0201", .pid = 0x116A}, 2160, 0x0201),
    Wide({.key = "M116A-V1000", .pid = 0x116A}, 2160, 0x1000),
    Wide({.key = "M118A-V0202", .pid = 0x118A}, 3000, 0x0202),
    Wide({.key = "M118A-V0FFF", .pid = 0x118A}, 3000, 0x0FFF),
};

constexpr const auto& kProfiles = JoinedFactsProfiles<kRows, kVersionRows>::profiles;

}  // namespace

FactsFolder OnboardIsp250aFacts() {
  return {kRows, kProfiles};
}

}  // namespace camsim
