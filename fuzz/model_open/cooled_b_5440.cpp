// The open, start and frame reads of the cooled 5440 x 3648 camera on the boards with the
// I/O block and on the later board without it, against simulated cameras whose chip id, version word, thermometer and other
// register answers and frame trailers come from the input (model_open_fuzz.h gives the
// input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_b/family_5440.h"
#include "models/cooled_b/family_5440_io.h"

namespace open_fuzz_cooled_b_5440 {

using ostrel::models::cooled_b::CTb5440Io;
using ostrel::models::cooled_b::CTb5440Later;
using ostrel::models::cooled_b::Sensor5440LaterRow;
using ostrel::models::cooled_b::Sensor5440Row;

constexpr fuzz_models::FuzzRecord<Sensor5440Row> kRecordsIo[] = {
    {269, "SIM-M13F0", &ostrel::models::cooled_b::kTB07},  {270, "SIM-M13F0-USB2", &ostrel::models::cooled_b::kTB07},
    {271, "SIM-M13F2", &ostrel::models::cooled_b::kTB08},  {272, "SIM-M13F2-USB2", &ostrel::models::cooled_b::kTB08},
    {997, "SIM-M1422", &ostrel::models::cooled_b::kTB42},  {998, "SIM-M1422-USB2", &ostrel::models::cooled_b::kTB42},
    {1001, "SIM-M1420", &ostrel::models::cooled_b::kTB44}, {1002, "SIM-M1420-USB2", &ostrel::models::cooled_b::kTB44}};
constexpr fuzz_models::FuzzRecord<Sensor5440LaterRow> kRecordsNoIo[] = {
    {995, "SIM-M11EE", &ostrel::models::cooled_b::kTB41}, {996, "SIM-M11EE-USB2", &ostrel::models::cooled_b::kTB41},
    {999, "SIM-M1116", &ostrel::models::cooled_b::kTB43}, {1000, "SIM-M1116-USB2", &ostrel::models::cooled_b::kTB43}};

constexpr const char* kName = "cooled_b_5440_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName,
                                         fuzz_models::FamilyOf<CTb5440Io>(kRecordsIo),
                                         fuzz_models::FamilyOf<CTb5440Later>(kRecordsNoIo));
}

}  // namespace open_fuzz_cooled_b_5440
