// The 8 to 12 MP 0x0577 cameras (13A5, 13A6, 137E, 137F, one record each) through the
// family's fuzz run (cmos_a_0577_fuzz.h): hostile id bytes at start and region change
// (the region change then releases the stream), hostile reads, short, long and missing
// packets, and the still switch that answers its first failure.
#include "cmos_a_0577_fuzz.h"

namespace open_fuzz_cmos_a_13a5 {

const Record0577 kRecords13A5[] = {
    {"M13A5", "SIM-M13A5", "CModel13A5", false},
    {"M13A6", "SIM-M13A6", "CModel13A6", false},
    {"M137E", "SIM-M137E", "CModel137E", false},
    {"M137F", "SIM-M137F", "CModel137F", false},
};

int Run(const uint8_t* data, size_t size) {
  return Fuzz0577("cmos_a_13a5_open_fuzz", kRecords13A5, data, size);
}

}  // namespace open_fuzz_cmos_a_13a5
