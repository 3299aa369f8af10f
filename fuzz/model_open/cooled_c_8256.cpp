// The open, start and frame reads of the cooled group-C 8256 x 5616 cameras of both
// generations, against simulated cameras whose chip id, version word, thermometer and
// other register answers and frame trailers come from the input (model_open_fuzz.h gives
// the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_c/sensor_8256.h"

namespace open_fuzz_cooled_c_8256 {

using ostrel::models::cooled_c::CCooled8256;
using ostrel::models::cooled_c::Sensor8256Row;

constexpr fuzz_models::FuzzRecord<Sensor8256Row> kRecords[] = {
    {791, "SIM-M1306", &ostrel::models::cooled_c::kCCooledC26},
    {792, "SIM-M1306-USB2", &ostrel::models::cooled_c::kCCooledC26},
    {793, "SIM-M140C", &ostrel::models::cooled_c::kCCooledC27},
    {794, "SIM-M140C-USB2", &ostrel::models::cooled_c::kCCooledC27}};

constexpr const char* kName = "cooled_c_8256_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCooled8256>(kRecords));
}

}  // namespace open_fuzz_cooled_c_8256
