// The open, start and frame reads of the cooled group-C 3200 x 2200 pair, against
// simulated cameras whose chip id, version word, thermometer and other register answers
// and frame trailers come from the input (model_open_fuzz.h gives the input's layout;
// [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_c/cooled_3200.h"

namespace open_fuzz_cooled_c_3200 {

using ostrel::models::cooled_c::CCooledC06;
using ostrel::models::cooled_c::Cooled3200Row;

constexpr fuzz_models::FuzzRecord<Cooled3200Row> kRecords[] = {
    {502, "SIM-M1308", &ostrel::models::cooled_c::kC06},
    {503, "SIM-M1308-USB2", &ostrel::models::cooled_c::kC06},
    {504, "SIM-M130C", &ostrel::models::cooled_c::kC07},
    {505, "SIM-M130C-USB2", &ostrel::models::cooled_c::kC07}};

constexpr const char* kName = "cooled_c_3200_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCooledC06>(kRecords));
}

}  // namespace open_fuzz_cooled_c_3200
