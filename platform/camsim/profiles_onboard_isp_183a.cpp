// Simulated colour cameras with on-camera processing on the 5440 x 3648 sensor with chip
// id 0x183A ("SIM-M1122" and "SIM-M1328" on USB 3 and their twins "SIM-M1122-USB2" and
// "SIM-M1328-USB2", and M1122 on older and newer firmware), written from what the
// cameras show on the wire.
#include <cstddef>
#include <span>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

// M1122: 52 bytes without sequence number or time stamp below version 0x0201 and from
// 0x1000; in between 60 bytes whose last word is the sequence number and whose 8 bytes
// before it are the tick count: 85.092 MHz below 0x0500, 98.18 MHz from there.
constexpr TrailerLayout kLegacyTrailer{.length = 52};
constexpr TrailerLayout Stamped60(uint64_t tick_hz) {
  return {.length = 60, .sequence = {0, true, 4}, .timestamp = {4, true, 8}, .tick_hz = tick_hz};
}
constexpr VersionTrailer kTrailersOc28[] = {
    {0x0201, Stamped60(85092000)}, {0x0500, Stamped60(98180000)}, {0x1000, kLegacyTrailer}};

// The id at 0xFFFF, the version byte 56 of request 0x10 and the version word at 0xFEFF;
// the sensor behind the window (0x1000 + page, address << 8 | data); fixed camera
// windows (the frame is the readout's: 5440 x 3648, 2 x 2 and 3 x 3 binned as the mode
// register 0x2000 holds 0, 1 or 2); the sample depth at 0x0200; the frame count
// 0x0A00 gates the frames (0 holds, 0xFFFF releases); frame length 0x4000 / 0x5000 in
// lines of the 0x8000 line length at 48 MHz; the processor's registers 0xF200-0xFC00,
// 0xEE00, 0xBC00-0xBE00 and the mode register 0x2000 are plain registers.
constexpr ModelFacts Sensor183aIsp(ModelFacts f, uint16_t version = 0x0600) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x183A;
  f.version_register = 0xFEFF;
  f.version = version;
  f.firmware = 56;
  f.width = 5440;
  f.height = 3648;
  f.stream = {.gate = 0x0A00};
  f.window_registers = {.width = kNoRegister,
                        .height = kNoRegister,
                        .size_mode = 0x2000,
                        .mode_sizes = {{{5440, 3648}, {2736, 1824}, {1824, 1216}}}};
  f.pacing = {.line_clock_hz = 48000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  return f;
}
constexpr ModelFacts Oc28(ModelFacts f, uint16_t version = 0x0600) {
  f = Sensor183aIsp(f, version);
  f.trailer = kLegacyTrailer;
  f.later_trailers = kTrailersOc28;
  return f;
}
// M1328: 68 bytes at every version word, the sequence number 20 bytes and the tick count
// (107 MHz) 12 bytes before the end.
constexpr ModelFacts Oc30(ModelFacts f) {
  f = Sensor183aIsp(f);
  f.trailer = Trailer68(107000000);
  return f;
}

// The two records first (the catalogue-wide tests take those), then M1122 below both
// ranges, at the window range's first word, on the slower stamp clock, and past the
// range ("SIM-M1122-V0200" ...), USB 3 only.
constexpr ModelFacts kRows[] = {
    Oc28({.key = "M1122", .pid = 0x1122, .twin_pid = 0x1123}),
    Oc30({.key = "M1328", .pid = 0x1328, .twin_pid = 0x1329}),
    Oc28({.key = "M1122-V0200", .pid = 0x1122}, 0x0200),
    Oc28({.key = "M1122-V0204", .pid = 0x1122}, 0x0204),
    Oc28({.key = "M1122-V04FF", .pid = 0x1122}, 0x04FF),
    Oc28({.key = "M1122-V0500", .pid = 0x1122}, 0x0500),
    Oc28({.key = "M1122-V1000", .pid = 0x1122}, 0x1000),
};
constexpr size_t kRecordRows = 2;

}  // namespace

FactsFolder OnboardIsp183aFacts() { return {std::span(kRows).first(kRecordRows), FactsProfiles<kRows>::profiles}; }

}  // namespace camsim
