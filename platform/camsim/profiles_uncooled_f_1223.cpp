// Simulated cameras 1223 ("SIM-M1223", monochrome) and 1221 ("SIM-M1221", colour) of the
// 3072 x 2048 sensor with their USB 2 twins, as they show on the wire: the chip id 0x178B at
// 0xFFFF, the capability byte (request 0x10) and the FPGA version word 0x0700 at 0xFEFF;
// the sensor on its own I2C addresses from 0x3000 (request 0x26); the output size at 0xA200
// (width / 4) and 0xA400, two-byte samples while 0x0200 is set; frames once 0xEE00 is
// written, while 0x0A00 holds a non-zero value (0xFFFF free running, 2 armed for
// triggers); the frame length 0x4000 / 0x5000 counts lines of the 0x8000 line length in
// clocks of 27 MHz; the I/O block's trigger, strobe and sequencer registers with the mixed
// trigger at 0xEC30; the 68-byte trailer whose tick count runs at 103.846 MHz below FPGA
// 0x0700 and at 100 MHz from it. Variant rows "SIM-M1223-V06FF" and "SIM-M1221-V06FF"
// answer version 0x06FF, the FPGA's earlier register map.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr TriggerFacts kTrigger1223{.indicator = 0xEC00, .pulse = 0xEC0A, .burst = 0xEC03, .line_mode = 0xEC01,
                                    .combined = 0xEC30, .flush = 0xB200};

constexpr VersionTrailer kLaterTrailers1223[] = {{.from_version = 0x0700, .layout = Trailer68(100000000)}};

constexpr ModelFacts Sensor3072(std::string_view key, uint16_t pid) {
  return {.key = key,
          .pid = pid,
          .twin_pid = uint16_t(pid + 1),
          .sensor_space = Space::kSonyI2c,
          .chip_register = 0xFFFF,
          .chip_id = 0x178B,
          .version_register = 0xFEFF,
          .version = 0x0700,
          .firmware = 60,
          .width = 3072,
          .height = 2048,
          .stream = {.gate = 0x0A00},
          .window_registers = kWindowA200,
          .trigger = kTrigger1223,
          .pacing = {.line_clock_hz = 27000000,
                     .frame_length_high = 0x4000,
                     .frame_length_low = 0x5000,
                     .line_period = 0x8000},
          .trailer = Trailer68(103846000),
          .later_trailers = kLaterTrailers1223};
}

constexpr ModelFacts kRows1223[] = {Sensor3072("M1223", 0x1223), Sensor3072("M1221", 0x1221)};

constexpr ModelFacts EarlierMap1223(ModelFacts f, std::string_view key) {
  f.key = key;
  f.twin_pid = 0;
  f.version = 0x06FF;
  return f;
}

constexpr ModelFacts kVersionRows1223[] = {EarlierMap1223(kRows1223[0], "M1223-V06FF"),
                                           EarlierMap1223(kRows1223[1], "M1221-V06FF")};

constexpr const auto& kProfiles1223 = JoinedFactsProfiles<kRows1223, kVersionRows1223>::profiles;

}  // namespace

FactsFolder UncooledF1223Facts() { return {kRows1223, kProfiles1223}; }

}  // namespace camsim
