// The fourteen 0x0577 cameras of the first two groups (both records of the USB 3
// rows, the one record of the others) through the family's fuzz run (cmos_a_0577_fuzz.h).
#include "cmos_a_0577_fuzz.h"

namespace open_fuzz_cmos_a_1377 {

const Record0577 kRecords0577[] = {
    {"M1377", "SIM-M1377", "CModel1377", false}, {"M1377", "SIM-M1377-USB2", "CModel1377", true},
    {"M1379", "SIM-M1379", "CModel1379", false}, {"M1379", "SIM-M1379-USB2", "CModel1379", true},
    {"M13A3", "SIM-M13A3", "CModel13A3", false}, {"M13A3", "SIM-M13A3-USB2", "CModel13A3", true},
    {"M1394", "SIM-M1394", "CModel1394", false}, {"M1394", "SIM-M1394-USB2", "CModel1394", true},
    {"M13AB", "SIM-M13AB", "CModel13AB", false}, {"M13AB", "SIM-M13AB-USB2", "CModel13AB", true},
    {"M13A7", "SIM-M13A7", "CModel13A7", false}, {"M13A8", "SIM-M13A8", "CModel13A8", false},
    {"M1397", "SIM-M1397", "CModel1397", false}, {"M1398", "SIM-M1398", "CModel1398", false},
    {"M13A1", "SIM-M13A1", "CModel13A1", false}, {"M13A1", "SIM-M13A1-USB2", "CModel13A1", true},
    {"M139B", "SIM-M139B", "CModel139B", false}, {"M139B", "SIM-M139B-USB2", "CModel139B", true},
    {"M1390", "SIM-M1390", "CModel1390", false}, {"M1390", "SIM-M1390-USB2", "CModel1390", true},
    {"M1349", "SIM-M1349", "CModel1349", false}, {"M134A", "SIM-M134A", "CModel134A", false},
};

int Run(const uint8_t* data, size_t size) {
  return Fuzz0577("cmos_a_1377_open_fuzz", kRecords0577, data, size);
}

}  // namespace open_fuzz_cmos_a_1377
