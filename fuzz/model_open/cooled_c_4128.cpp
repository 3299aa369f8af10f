// The open, start and frame reads of the cooled group-C 4128 x 2808 pair, against
// simulated cameras whose chip id, version word, thermometer and other register answers
// and frame trailers come from the input (model_open_fuzz.h gives the input's layout;
// [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_c/sensor_4128.h"

namespace open_fuzz_cooled_c_4128 {

using ostrel::models::cooled_c::CCooledC10;
using ostrel::models::cooled_c::Cooled4128Row;

constexpr fuzz_models::FuzzRecord<Cooled4128Row> kRecords[] = {
    {510, "SIM-M1437", &ostrel::models::cooled_c::kC10},
    {511, "SIM-M1437-USB2", &ostrel::models::cooled_c::kC10},
    {512, "SIM-M140E", &ostrel::models::cooled_c::kC11},
    {513, "SIM-M140E-USB2", &ostrel::models::cooled_c::kC11}};

constexpr const char* kName = "cooled_c_4128_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName,
                                        fuzz_models::FamilyOf<CCooledC10>(kRecords));
}

}  // namespace open_fuzz_cooled_c_4128
