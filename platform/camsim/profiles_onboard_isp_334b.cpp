// Simulated colour cameras with on-camera processing on the sensor answering 0x334B or
// 0x334C ("SIM-M1304" on USB 3 and its twin "SIM-M1304-USB2", the same for M11FA and
// M12CB; the 0x334C sensor, and Oc14 below, at and past its range), written from what
// the cameras show on the wire.
#include <array>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

// 52 bytes without sequence number or time stamp outside Oc14's range; 60 bytes whose
// last word is the sequence number and whose 8 bytes before it are the tick count.
constexpr TrailerLayout kLegacyTrailer{.length = 52};
constexpr TrailerLayout Stamped60(uint64_t tick_hz) {
  return {.length = 60, .sequence = {0, true, 4}, .timestamp = {4, true, 8}, .tick_hz = tick_hz};
}
constexpr VersionTrailer kTrailersOc14[] = {
    {0x0201, Stamped60(87274000)}, {0x0500, Stamped60(100800000)}, {0x1000, kLegacyTrailer}};

// The id at 0xFFFF, the version byte of request 0x10 and the version word at 0xFEFF;
// the sensor on its own I2C addresses (request 0x26) holds frame length, line length
// and window, so frames come at the stream's own pace; they start with the first row of
// the start's first sensor table (0x3008, on Oc14 0x300C, never 0 there), whatever the
// processor's 0xEE00 says, which legacy firmware never gets; the FPGA crop 0xA200 (in fours)
// / 0xA400; the sample depth at 0x0200; the processor's registers 0xF200-0xFC00, 0xEE00
// and the mode register 0x2000 are plain registers; the board thermometer answers
// request 0x28. Oc03 and Oc15 always send the 60-byte trailer.
constexpr ModelFacts Chip334b(ModelFacts f, uint32_t width, uint32_t height, uint16_t version = 0x0500,
                              uint16_t chip_id = 0x334B) {
  f.chip_register = 0xFFFF;
  f.chip_id = chip_id;
  f.version_register = 0xFEFF;
  f.version = version;
  f.firmware = 2;
  f.width = width;
  f.height = height;
  f.stream = {.space = Space::kSonyI2c, .enable = 0x3008};
  f.window_registers = {.width = 0xA200, .height = 0xA400, .unit = 4};
  f.trailer = Stamped60(100802000);
  return f;
}
constexpr ModelFacts Oc14(ModelFacts f, uint16_t version = 0x0500) {
  f = Chip334b(f, 3840, 2160, version);
  f.stream.enable = 0x300C;
  f.trailer = kLegacyTrailer;
  f.later_trailers = kTrailersOc14;
  return f;
}

constexpr ModelFacts kRows[] = {
    Chip334b({.key = "M1304", .pid = 0x1304, .twin_pid = 0x1305}, 1920, 1080),
    Oc14({.key = "M11FA", .pid = 0x11FA, .twin_pid = 0x11FB}),
    Chip334b({.key = "M12CB", .pid = 0x12CB, .twin_pid = 0x12CC}, 3840, 2160, 0x0500, 0x334C),
};

// The older clock generation, Oc14 below its range, on its slower stamp clock and past
// the range ("SIM-M1304-V0400" ...), USB 3 only.
constexpr ModelFacts kVersionRows[] = {
    Chip334b({.key = "M1304-V0400", .pid = 0x1304}, 1920, 1080, 0x0400),
    Chip334b({.key = "M12CB-V0400", .pid = 0x12CB}, 3840, 2160, 0x0400, 0x334C),
    Oc14({.key = "M11FA-V0200", .pid = 0x11FA}, 0x0200),
    Oc14({.key = "M11FA-V0400", .pid = 0x11FA}, 0x0400),
    Oc14({.key = "M11FA-V1000", .pid = 0x11FA}, 0x1000),
};

constexpr const auto& kProfiles = JoinedFactsProfiles<kRows, kVersionRows>::profiles;

}  // namespace

FactsFolder OnboardIsp334bFacts() { return {kRows, kProfiles}; }

}  // namespace camsim
