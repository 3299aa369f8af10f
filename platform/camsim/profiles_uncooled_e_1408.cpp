// Simulated camera 1408 ("SIM-M1408", 3072 x 2048 colour) with its USB 2 twin, as the
// camera shows it on the wire: the id 0x178B at 0xFFFF, the capability byte (request 0x10)
// and the firmware revision 0x0700 (1792) at 0xFEFF; the sensor on its own I2C addresses
// from 0x3000 (request 0x26); the output size at 0xA200 (width / 4) / 0xA400, two-byte
// samples while 0x0200 is set; frames once 0xEE00 is written, while 0x0A00 holds a
// non-zero value (0xFFFF free running, 2 armed for triggers); the frame length 0x4000 /
// 0x5000 counts lines of the 0x8000 line length at 27 per microsecond; the I/O block's
// trigger, strobe and sequencer registers with the mixed trigger at 0xEC30 (0xEC29 is a
// word of the frame period here); the 68-byte trailer with the counter and a tick count
// at 103.846 MHz below revision 1792 and at 100 MHz from it. A firmware-variant row
// "SIM-M1408-V03E8" answers revision 1000 (0x03E8): no ring, no mixed trigger, no
// sequencer, the older stamp clock.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr TriggerFacts kTrigger1408{.indicator = 0xEC00, .pulse = 0xEC0A, .burst = 0xEC03, .line_mode = 0xEC01,
                                    .combined = 0xEC30, .flush = 0xB200};

constexpr VersionTrailer kLaterTrailers1408[] = {{.from_version = 1792, .layout = Trailer68(100000000)}};

constexpr ModelFacts kRows1408[] = {{.key = "M1408",
                                     .pid = 0x1408,
                                     .twin_pid = 0x1409,
                                     .sensor_space = Space::kSonyI2c,
                                     .chip_register = 0xFFFF,
                                     .chip_id = 0x178B,
                                     .version_register = 0xFEFF,
                                     .version = 0x0700,
                                     .firmware = 57,
                                     .width = 3072,
                                     .height = 2048,
                                     .stream = {.gate = 0x0A00},
                                     .window_registers = kWindowA200,
                                     .trigger = kTrigger1408,
                                     .pacing = {.line_clock_hz = 27000000,
                                                .frame_length_high = 0x4000,
                                                .frame_length_low = 0x5000,
                                                .line_period = 0x8000},
                                     .trailer = Trailer68(103846000),
                                     .later_trailers = kLaterTrailers1408}};

constexpr ModelFacts Revision1408(ModelFacts f, std::string_view key, uint16_t version) {
  f.key = key;
  f.twin_pid = 0;
  f.version = version;
  return f;
}

constexpr ModelFacts kVersionRows1408[] = {Revision1408(kRows1408[0], "M1408-V03E8", 0x03E8)};

constexpr const auto& kProfiles1408 = JoinedFactsProfiles<kRows1408, kVersionRows1408>::profiles;

}  // namespace

FactsFolder UncooledE1408Facts() { return {kRows1408, kProfiles1408}; }

}  // namespace camsim
