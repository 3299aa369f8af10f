// The open, start and frame reads of the cooled group-C 6224 x 4168 pair, against
// simulated cameras whose chip id, version word, thermometer and other register answers
// and frame trailers come from the input (model_open_fuzz.h gives the input's layout; [0]
// picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_c/sensor_6224.h"

namespace open_fuzz_cooled_c_6224 {

using ostrel::models::cooled_c::CCooledC15;
using ostrel::models::cooled_c::Sensor6224Row;

constexpr fuzz_models::FuzzRecord<Sensor6224Row> kRecords[] = {
    {520, "SIM-M1412", &ostrel::models::cooled_c::kC15},
    {521, "SIM-M1412-USB2", &ostrel::models::cooled_c::kC15},
    {522, "SIM-M1410", &ostrel::models::cooled_c::kC16},
    {523, "SIM-M1410-USB2", &ostrel::models::cooled_c::kC16}};

constexpr const char* kName = "cooled_c_6224_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCooledC15>(kRecords));
}

}  // namespace open_fuzz_cooled_c_6224
