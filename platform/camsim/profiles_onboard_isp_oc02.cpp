// Simulated colour 1920 x 1080 camera with on-camera processing on the 0x250A sensor
// ("SIM-M11C0" on USB 3 and its twin "SIM-M11C0-USB2", and the USB 3 camera on firmware
// below, at the ends of and past its processor range), written from what the camera
// shows on the wire.
#include <array>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

// 52 bytes without sequence number or time stamp; from 0x0202 to 0x0FFF 60 bytes whose
// last word is the sequence number and whose 8 bytes before it are the tick count at
// 90.668 MHz.
constexpr TrailerLayout kLegacyTrailer{.length = 52};
constexpr VersionTrailer kTrailersOc02[] = {
    {0x0202, {.length = 60, .sequence = {0, true, 4}, .timestamp = {4, true, 8}, .tick_hz = 90668000}},
    {0x1000, kLegacyTrailer}};

// The id at 0xFFFF, the version byte of request 0x10 and the version word at 0xFEFF; the
// sensor behind the window (0x1000 + page, address << 8 | data); the window at 0xA200
// (width / 8) / 0xA400; the frame count 0x0A00 gates the frames; frame length 0x4000 /
// 0x5000 in lines of 0x8000 clocks at 37.092 MHz; the processor's registers
// 0xF200-0xFC00 and 0xEE00 are plain registers; the board thermometer answers request
// 0x28.
constexpr ModelFacts Oc02(ModelFacts f, uint16_t version = 0x0300) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x250A;
  f.version_register = 0xFEFF;
  f.version = version;
  f.firmware = 1;
  f.width = 1920;
  f.height = 1080;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.window_registers.unit = 8;
  f.pacing = {.line_clock_hz = 37092000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = kLegacyTrailer;
  f.later_trailers = kTrailersOc02;
  return f;
}

constexpr ModelFacts kRows[] = {Oc02({.key = "M11C0", .pid = 0x11C0, .twin_pid = 0x11C1})};

// Below the processor range, at its first and last word and past it, USB 3 only.
constexpr ModelFacts kVersionRows[] = {
    Oc02({.key = "M11C0-V0201", .pid = 0x11C0}, 0x0201),
    Oc02({.key = "M11C0-V0202", .pid = 0x11C0}, 0x0202),
    Oc02({.key = "M11C0-V0FFF", .pid = 0x11C0}, 0x0FFF),
    Oc02({.key = "M11C0-V1000", .pid = 0x11C0}, 0x1000),
};

constexpr const auto& kProfiles = JoinedFactsProfiles<kRows, kVersionRows>::profiles;

}  // namespace

FactsFolder OnboardIspOc02Facts() { return {kRows, kProfiles}; }

}  // namespace camsim
