// Simulated camera 1316 ("SIM-M1316" on USB 3, "SIM-M1316-USB2"): the monochrome
// 6224 x 4168 sensor behind the pair-register FPGA (facts_sensor_6224.h).
#include "camsim/facts_sensor_6224.h"
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows1316[] = {PairSensor6224("M1316", 0x1316)};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF1316, kRows1316)

}  // namespace camsim
