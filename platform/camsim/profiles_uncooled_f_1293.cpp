// Simulated camera 1293 ("SIM-M1293" on USB 3, "SIM-M1293-USB2"): the 6224 x 4168 sensor
// behind the register-pair FPGA (facts_sensor_6224.h), its readout select at 0x2000.
#include "camsim/facts_sensor_6224.h"
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows1293[] = {PairSensor6224("M1293", 0x1293)};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF1293, kRows1293)

}  // namespace camsim
