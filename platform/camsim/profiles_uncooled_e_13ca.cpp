// Simulated cameras 13CA ("SIM-M13CA", 1936 x 1464) and 13CC ("SIM-M13CC", 1920 x 1464,
// colour) with their USB 2 twins: the bridge-triple sensor on chip id 0x428A behind the
// FPGA's windows 0x1002-0x1012, written from what the camera shows on the wire.
#include "camsim/facts_bridge_1600.h"

namespace camsim {
namespace {

constexpr ModelFacts Bridge1464For13ca(ModelFacts f, uint32_t width) {
  f = Bridge1600(f);
  f.width = width;
  f.height = 1464;
  return f;
}

constexpr ModelFacts kRows13ca[] = {
    Bridge1464For13ca({.key = "M13CA", .pid = 0x13CA, .twin_pid = 0x13CB, .chip_id = 0x428A}, 1936),
    Bridge1464For13ca({.key = "M13CC", .pid = 0x13CC, .twin_pid = 0x13CD, .chip_id = 0x428A}, 1920)};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledE13ca, kRows13ca)

}  // namespace camsim
