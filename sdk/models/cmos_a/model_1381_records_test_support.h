// The first catalogue record of each class of camera 1381's family, its simulated camera
// and its golden trace: the records the scenario and golden-trace tests run.
#pragma once

#include <cstddef>

#include "models/cmos_a/model_1381.h"

namespace ostrel::models::cmos_a {

struct DirectRecord {
  const char* name;  // the class
  size_t record;
  const char* profile;
  const DirectRow* row;
  const char* golden;  // the trace's file name under golden/
};

inline const DirectRecord kDirectRecords[] = {
    {"CModel1381", 412, "SIM-M1381", &kCModel1381, "cmodel1381_m1381"},
    {"CModel13C3", 624, "SIM-M13C3", &kCModel13C3, "cmodel13c3_m13c3"},
    {"CModel1107", 411, "SIM-M1107", &kCModel1107, "cmodel1107_m1107"},
    {"CModel110F", 409, "SIM-M110F", &kCModel110F, "cmodel110f_m110f"},
    {"CModel1106", 410, "SIM-M1106", &kCModel1106, "cmodel1106_m1106"},
    {"CModel1208", 413, "SIM-M1208", &kCModel1208, "cmodel1208_m1208"},
    {"CModel128C", 414, "SIM-M128C", &kCModel128C, "cmodel128c_m128c"},
    {"CModel1108", 415, "SIM-M1108", &kCModel1108, "cmodel1108_m1108"},
};

}  // namespace ostrel::models::cmos_a
