// The open, start and frame reads of the cooled group-C 5280 x 3954 colour camera,
// against simulated cameras whose chip id, version word, thermometer and other register
// answers and frame trailers come from the input (model_open_fuzz.h gives the input's
// layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_c/sensor_5280.h"

namespace open_fuzz_cooled_c_5280 {

using ostrel::models::cooled_c::CCooledC14;
using ostrel::models::cooled_c::Sensor5280Row;

constexpr fuzz_models::FuzzRecord<Sensor5280Row> kRecords[] = {
    {518, "SIM-M1471", &ostrel::models::cooled_c::kC14},
    {519, "SIM-M1471-USB2", &ostrel::models::cooled_c::kC14}};

constexpr const char* kName = "cooled_c_5280_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCooledC14>(kRecords));
}

}  // namespace open_fuzz_cooled_c_5280
