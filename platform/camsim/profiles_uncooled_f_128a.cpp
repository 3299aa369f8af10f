// Simulated cameras 128A ("SIM-M128A") and 1288 ("SIM-M1288", colour) of the 1600 x 1100
// sensor with their USB 2 twins, as they show on the wire: the chip id 0x432A at 0xFFFF, the
// capability byte by request 0x10 and the version word at 0xFEFF; the sensor's bytes through
// the write ports 0x1002-0x1019; the output size at 0xA200 (a unit more than the width / 4
// sent) and 0xA400, two-byte samples while 0x0200 is set, frames once 0xEE00 is written; the
// frame memory's slot and ring registers 0xB600-0xBE00 and the line packing 0x5C00 / 0x5E00
// (plain registers); the I/O block's trigger, strobe and sequencer registers; the on-chip
// thermometer at 0x3E8A / 0x3E8B; the 68-byte trailer whose tick count runs at 103.846 MHz,
// on 128A's FPGA from version 0x0700 at 100 MHz.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kThermometer128a[] = {{Space::kRegister, 0x3E8A, ResponderKind::kTemperatureChipLow},
                                          {Space::kRegister, 0x3E8B, ResponderKind::kTemperatureChipHigh}};
constexpr WindowFacts kWindow128a{.width = 0xA200, .height = 0xA400, .extra_units = 1};
constexpr VersionTrailer kLaterTrailer128a[] = {{0x0700, Trailer68(100000000)}};

constexpr ModelFacts Sensor1600(std::string_view key, uint16_t pid, uint16_t version) {
  return {.key = key,
          .pid = pid,
          .twin_pid = uint16_t(pid + 1),
          .chip_register = 0xFFFF,
          .chip_id = 0x432A,
          .version_register = 0xFEFF,
          .version = version,
          .firmware = 60,
          .width = 1600,
          .height = 1100,
          .window_registers = kWindow128a,
          .trigger = kIoBlockTrigger,
          .trailer = Trailer68(103846000),
          .responders = kThermometer128a};
}

constexpr ModelFacts Sensor128a() {
  ModelFacts f = Sensor1600("M128A", 0x128A, 0x0705);
  f.later_trailers = kLaterTrailer128a;
  return f;
}

constexpr ModelFacts kRows128a[] = {Sensor128a(), Sensor1600("M1288", 0x1288, 0x0400)};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF128a, kRows128a)

}  // namespace camsim
