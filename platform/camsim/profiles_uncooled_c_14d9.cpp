// Simulated camera 14D9 ("SIM-M14D9" on USB 3, "SIM-M14D9-USB2"): the 1936 x 1464
// bridge-triple sensor on chip id 0x428A with a binned 960 x 732 readout, written from
// what the camera shows on the wire.
#include "camsim/facts_bridge_1600.h"

namespace camsim {
namespace {

// The 1600 x 1100 family's facts with this sensor's size.
constexpr ModelFacts Bridge1936(ModelFacts f) {
  f = Bridge1600(f);
  f.width = 1936;
  f.height = 1464;
  return f;
}

constexpr ModelFacts kRows[] = {Bridge1936({.key = "M14D9", .pid = 0x14D9, .twin_pid = 0x14DA, .chip_id = 0x428A})};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC14d9, kRows)

}  // namespace camsim
