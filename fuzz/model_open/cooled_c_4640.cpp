// The open, start and frame reads of the cooled group-C 4640 x 3506 monochrome camera,
// against simulated cameras whose chip id, version word, thermometer and other register
// answers and frame trailers come from the input (model_open_fuzz.h gives the input's
// layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_c/sensor_4640.h"

namespace open_fuzz_cooled_c_4640 {

using ostrel::models::cooled_c::CCooled4640;
using ostrel::models::cooled_c::Sensor4640Row;

constexpr fuzz_models::FuzzRecord<Sensor4640Row> kRecords[] = {
    {789, "SIM-M12D4", &ostrel::models::cooled_c::kCCooledC25},
    {790, "SIM-M12D4-USB2", &ostrel::models::cooled_c::kCCooledC25}};

constexpr const char* kName = "cooled_c_4640_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCooled4640>(kRecords));
}

}  // namespace open_fuzz_cooled_c_4640
