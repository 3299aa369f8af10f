// Simulated camera 1455 ("SIM-M1455" on USB 3, "SIM-M1455-USB2"): the 2448 x 2048 colour
// sensor behind the FPGA that takes every timing write as a bulk triple, written from what
// the camera shows on the wire: the id 0x264B at 0xFF00, the feature byte by request 0x10
// and the version word at 0xFE00; the crop at 0x0800 (width / 4) / 0x0900 with its start
// at 0x0A00 / 0x0B00 and the sample depth at 0x0200; the frame-memory ring at 0xB600 ...
// 0xBE00 and the strobe at 0xEC1C ... 0xEC21 take their writes as any register; frames at
// the fixed period once 0xEE00 is written; the I/O block's trigger registers; the 68-byte
// trailer with the counter and a 100 MHz tick count.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Bridge2448Of1455(ModelFacts f) {
  f.chip_register = 0xFF00;
  f.version_register = 0xFE00;
  f.version = 0x0110;
  f.firmware = 57;
  f.width = 2448;
  f.height = 2048;
  f.trigger = kIoBlockTrigger;
  f.trailer = Trailer68(100000000);
  return f;
}

constexpr ModelFacts kRows[] = {Bridge2448Of1455({.key = "M1455", .pid = 0x1455, .twin_pid = 0x1456, .chip_id = 0x264B})};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC1455, kRows)

}  // namespace camsim
