// The open, start and frame reads of the cooled group-C 2992 x 3000 pair, against
// simulated cameras whose chip id, version word, thermometer and other register answers
// and frame trailers come from the input (model_open_fuzz.h gives the input's layout;
// [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_c/cooled_2992.h"

namespace open_fuzz_cooled_c_2992 {

using ostrel::models::cooled_c::CCooledC08;
using ostrel::models::cooled_c::Cooled2992Row;

constexpr fuzz_models::FuzzRecord<Cooled2992Row> kRecords[] = {
    {506, "SIM-M1416", &ostrel::models::cooled_c::kC08},
    {507, "SIM-M1416-USB2", &ostrel::models::cooled_c::kC08},
    {508, "SIM-M1414", &ostrel::models::cooled_c::kC09},
    {509, "SIM-M1414-USB2", &ostrel::models::cooled_c::kC09}};

constexpr const char* kName = "cooled_c_2992_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCooledC08>(kRecords));
}

}  // namespace open_fuzz_cooled_c_2992
