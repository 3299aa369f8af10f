// Register tables of the family-A rows (start-up tables, mode blocks and
// conversion-gain blocks) as constant data; see family_a_tables.cpp for what they hold.
// Triple tables go through the bulk list request, pair tables ({register, value},
// register 0xFFFF a wait) through the sensor pair writer.
#pragma once

#include <cstdint>

#include "models/frame/hw_list.h"

namespace ostrel {

extern const HwTriple kA1Common[127];
extern const HwTriple kA1Mode0[6];
extern const HwTriple kA1CgNormal[28];
extern const HwTriple kA1CgHdr[30];
extern const HwTriple kA7Common[87];
extern const HwTriple kA7Mode0[12];
extern const HwTriple kA7Mode0Deep[12];
extern const HwTriple kA7Mode1[10];
extern const HwTriple kA7CgNormal[18];
extern const HwTriple kA7CgHdr[21];
extern const HwTriple kA8Common[128];
extern const HwTriple kA8Mode0[10];
extern const HwTriple kA8Mode1[10];
extern const HwTriple kA8CgNormal[15];
extern const HwTriple kA8CgHdr[16];
extern const HwTriple kA9First[4];
extern const HwTriple kA9Second[16];
extern const HwTriple kA9Common[117];
extern const HwTriple kA9Mode0[10];
extern const HwTriple kA9Mode1[10];
extern const HwTriple kA4Common[217];
extern const HwTriple kA4Mode0[19];
extern const HwTriple kA4Mode1[18];
extern const HwTriple kA4CgNormal[14];
extern const HwTriple kA4CgHdr[29];
extern const HwTriple kA2First[11];
extern const HwTriple kA2Second[7];
extern const HwTriple kA2Mode0[202];
extern const HwTriple kA2Mode1[25];
extern const HwTriple kA2Mode2[25];
extern const HwTriple kA2Mode3[38];
extern const HwTriple kA2Mode4[38];
extern const HwTriple kA2Third[145];
extern const HwTriple kA2Start[6];
extern const HwTriple kA3First[153];
extern const HwTriple kA3Second[5];
extern const HwTriple kA3Third[10];
extern const HwTriple kA3Mode0[5];
extern const HwTriple kA3Mode1[5];
extern const HwTriple kA3End[5];
extern const uint16_t kA5Common[432];
extern const uint16_t kA5ModeBinned[38];
extern const uint16_t kA5ModeFull[38];
extern const HwTriple kA6Mode0[11];
extern const HwTriple kA6Mode1[11];
extern const HwTriple kA6Mode2[11];

}  // namespace ostrel
