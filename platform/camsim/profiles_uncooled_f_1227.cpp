// Simulated cameras 1227 ("SIM-M1227") and 1225 ("SIM-M1225", colour) of the 5440 x 3648
// sensor with their USB 2 twins, as they show on the wire: the chip id 0x183A at 0xFFFF, the
// capability byte by request 0x10 and the version word at 0xFEFF; the sensor's bytes through
// the write ports 0x1000, 0x1003, 0x1005 and 0x1006; the readout mode at 0x2000, the line
// length at 0x8000 and the frame length at 0x4000 / 0x5000 (plain registers); the output size
// at 0xA200 (width / 4) and 0xA400, two-byte samples while 0x0200 is set; frames once 0xEE00
// is written and while the continuous readout 0x0A00 is not 0 in video mode; the frame
// memory's slot and ring registers 0xB600-0xBE00 and the line packing 0x5C00 / 0x5E00; the
// I/O block's trigger, strobe and sequencer registers; the 68-byte trailer whose tick count
// runs at 102.094 MHz.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor5440(std::string_view key, uint16_t pid, uint16_t version) {
  return {.key = key,
          .pid = pid,
          .twin_pid = uint16_t(pid + 1),
          .chip_register = 0xFFFF,
          .chip_id = 0x183A,
          .version_register = 0xFEFF,
          .version = version,
          .firmware = 0x38,
          .width = 5440,
          .height = 3648,
          .stream = {.gate = 0x0A00},
          .window_registers = kWindowA200,
          .trigger = kIoBlockTrigger,
          .trailer = Trailer68(102094000)};
}

// 1227 on an FPGA with the later binned window offset (from 0x0601), 1225 just below it.
constexpr ModelFacts kRows1227[] = {Sensor5440("M1227", 0x1227, 0x0601), Sensor5440("M1225", 0x1225, 0x0600)};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF1227, kRows1227)

}  // namespace camsim
