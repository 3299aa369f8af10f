// Simulated cameras 1375 ("SIM-M1375", USB 3, twin 0x1376) and 1396 ("SIM-M1396", USB 2):
// the 2592 x 1944 sensor with 16-bit registers behind the C2630 interface chip, as they
// show on the wire: interface-chip registers by request 0x51, the packet format by
// request 0x11 and the legacy steps by request 0x01; the sensor's registers written by
// the CMOS register request and read by request 0x0A, its id 0x0457 at register 0x0000
// (read at the sensor start, not at the open); frames once the control word 0x301A is
// written (the simulator cannot tell its streaming bit apart). No window registers, no
// trailer, no trigger input, a last packet that may come short.
#include "camsim/sensor_0457_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows1375[] = {Sensor0457Facts("M1375", 0x1375, 0x1376, 2592, 1944),
                                    Sensor0457Facts("M1396", 0x1396, 0, 2592, 1944)};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA1375, kRows1375)

}  // namespace camsim
