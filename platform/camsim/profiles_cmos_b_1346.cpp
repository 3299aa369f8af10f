// Simulated cameras 1346 and 137B (USB 2) and 1392, 1399, 14C6 (USB 3, USB 2 twins 1393,
// 139A, 14C7): the 5.1 MP sensor with 16-bit registers behind the C2630 interface chip,
// as they show on the wire: interface-chip registers by request 0x51, the packet format
// by request 0x11 and the legacy steps by request 0x01; the sensor written by the CMOS
// register request and read by request 0x0A, its id 0x0457 at register 0x0000 (read at
// the sensor start and the region write, not at the open); frames of width x height
// bytes once the control word 0x301A is written, in the size of the record's first
// resolution (1399 and 14C6 open at 2 x 2). No trailer, no trigger input.
#include "camsim/sensor_0457_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows1346[] = {
    Sensor0457Facts("M1346", 0x1346, 0, 2592, 1944),      Sensor0457Facts("M137B", 0x137B, 0, 2592, 1944),
    Sensor0457Facts("M1392", 0x1392, 0x1393, 2592, 1944), Sensor0457Facts("M1399", 0x1399, 0x139A, 1296, 972),
    Sensor0457Facts("M14C6", 0x14C6, 0x14C7, 1280, 960)};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosB1346, kRows1346)

}  // namespace camsim
