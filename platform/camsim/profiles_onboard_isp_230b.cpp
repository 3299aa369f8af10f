// Simulated colour cameras with on-camera processing on the 3072 x 2048 0x230B sensor
// ("SIM-M111A" on USB 3 and its twin "SIM-M111A-USB2", the same for M1217 and M134B,
// and M111A on older and newer firmware), written from what the cameras show on the
// wire.
#include <array>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Oc09's trailer: 52 bytes below version 0x0200 and from 0x1000, without sequence
// number or time stamp; in between 60 bytes whose last word is the sequence number and
// whose 8 bytes before it are the time stamp at 91.638 MHz.
constexpr TrailerLayout kLegacyTrailer{.length = 52};
constexpr VersionTrailer kTrailersOc09[] = {
    {0x0200, {.length = 60, .sequence = {0, true, 4}, .timestamp = {4, true, 8}, .tick_hz = 91638000}},
    {0x1000, kLegacyTrailer}};

// The sensor on its own I2C addresses (request 0x26): the id at 0xFFFF, the version
// byte of request 0x10 and the version word at 0xFEFF; the window at 0xA200 / 0xA400;
// 0x0A00 gates the frames (0 holds, 0xFFFF releases); frame length 0x4000 / 0x5000 in
// lines of the 0x8000 line length at 43.2 MHz; Ua18's 68-byte trailer with the counter
// and a 100 MHz tick count; the processor's registers 0xF200-0xFC00, 0xEE00, the
// sharpening (0xBC00 / 0xBD00), denoise and readout (0x2000) registers are plain
// registers.
constexpr ModelFacts I2cIsp230b(ModelFacts f) {
  f.chip_register = 0xFFFF;
  f.chip_id = 0x230B;
  f.version_register = 0xFEFF;
  f.version = 0x0500;
  f.firmware = 56;
  f.width = 3072;
  f.height = 2048;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.pacing = {.line_clock_hz = 43200000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = Trailer68(100000000);
  return f;
}

// Oc09's board: the window width in eights, lines at 30.857 MHz, the trailer by version.
constexpr ModelFacts Oc09(ModelFacts f, uint16_t version = 0x0600) {
  f = I2cIsp230b(f);
  f.version = version;
  f.window_registers.unit = 8;
  f.pacing.line_clock_hz = 30857000;
  f.trailer = kLegacyTrailer;
  f.later_trailers = kTrailersOc09;
  return f;
}

constexpr ModelFacts kRows[] = {
    Oc09({.key = "M111A", .pid = 0x111A, .twin_pid = 0x111B}),
    I2cIsp230b({.key = "M1217", .pid = 0x1217, .twin_pid = 0x1218}),
    I2cIsp230b({.key = "M134B", .pid = 0x134B, .twin_pid = 0x134C}),
};

// Oc09 across its version ranges ("SIM-M111A-V01FF" ...), USB 3 only: below the trailer's
// range, the last word of the early readout register, and past the range.
constexpr ModelFacts kVersionRows[] = {
    Oc09({.key = "M111A-V01FF", .pid = 0x111A}, 0x01FF),
    Oc09({.key = "M111A-V0500", .pid = 0x111A}, 0x0500),
    Oc09({.key = "M111A-V1000", .pid = 0x111A}, 0x1000),
};

constexpr const auto& kProfiles = JoinedFactsProfiles<kRows, kVersionRows>::profiles;

}  // namespace

FactsFolder OnboardIsp230bFacts() { return {kRows, kProfiles}; }

}  // namespace camsim
