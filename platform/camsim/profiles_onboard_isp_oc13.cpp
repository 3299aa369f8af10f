// Simulated colour 3840 x 2160 cameras with on-camera processing on the 0x274A sensor
// ("SIM-M116C" on USB 3 and its twin "SIM-M116C-USB2", and the same camera on firmware
// below the current range, inside it with the older window, at its last word and past
// it), written from what the cameras show on the wire.
#include <span>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The processor's trailer: 52 bytes below version word 0x0200 and from 0x1000, no
// sequence number or time stamp in them; in between 60 bytes whose last word is the
// sequence number and whose 8 bytes before it are the tick count of 87.274 MHz.
constexpr TrailerLayout kLegacyTrailer{.length = 52};
constexpr TrailerLayout kTrailer60{.length = 60, .sequence = {0, true, 4}, .timestamp = {4, true, 8},
                                   .tick_hz = 87274000};
constexpr VersionTrailer kTrailersOc13[] = {{0x0200, kTrailer60}, {0x1000, kLegacyTrailer}};

// The id at 0xFFFF, the version byte of request 0x10 and the version word at 0xFEFF; the
// sensor behind the window (0x1000 + page, address << 8 | data); the window at 0xA200 /
// 0xA400, its width counted in 4 pixels from firmware 0x0500 to 0x0FFF and in 6 at the
// full readout on any other (the binned readout counts in 4 there too, which one unit a
// profile cannot show: on those firmwares frames are sent right at the full readout
// only); the frame count 0x0A00 gates the frames (0 holds, 0xFFFF releases); frame
// length 0x4000 / 0x5000 in lines of 0x8000 clocks of 48 MHz from the processor board;
// the processor's registers 0xF200-0xFC00 and 0xEE00 are plain registers.
constexpr ModelFacts Oc13(ModelFacts f, uint16_t version = 0x0500) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x274A;
  f.version_register = 0xFEFF;
  f.version = version;
  f.firmware = 56;
  f.width = 3840;
  f.height = 2160;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.window_registers.unit = version >= 0x0500 && version <= 0x0FFF ? 4 : 6;
  f.pacing = {.line_clock_hz = 48000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = kLegacyTrailer;
  f.later_trailers = kTrailersOc13;
  return f;
}

// The camera, then the same camera below the current range, inside it on the older
// window, at its last word and past it ("SIM-M116C-V01FF" ...), USB 3 only. Only the
// first row is a family key: the others are its firmware variants.
constexpr ModelFacts kRows[] = {
    Oc13({.key = "M116C", .pid = 0x116C, .twin_pid = 0x116D}),
    Oc13({.key = "M116C-V01FF", .pid = 0x116C}, 0x01FF),
    Oc13({.key = "M116C-V0300", .pid = 0x116C}, 0x0300),
    Oc13({.key = "M116C-V0FFF", .pid = 0x116C}, 0x0FFF),
    Oc13({.key = "M116C-V1000", .pid = 0x116C}, 0x1000),
};

}  // namespace

FactsFolder OnboardIspOc13Facts() { return {std::span(kRows).first(1), FactsProfiles<kRows>::profiles}; }

}  // namespace camsim
