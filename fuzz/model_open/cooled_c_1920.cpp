// The open, start and frame reads of the cooled group-C 1920 x 1200 pair, against
// simulated cameras whose chip id, version word, thermometer and other register answers
// and frame trailers come from the input (model_open_fuzz.h gives the input's layout;
// [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_c/cooled_1920.h"

namespace open_fuzz_cooled_c_1920 {

using ostrel::models::cooled_c::CCooledC04;
using ostrel::models::cooled_c::Cooled1920Row;

constexpr fuzz_models::FuzzRecord<Cooled1920Row> kRecords[] = {
    {498, "SIM-M14F7", &ostrel::models::cooled_c::kC04},
    {499, "SIM-M14F7-USB2", &ostrel::models::cooled_c::kC04},
    {500, "SIM-M14F5", &ostrel::models::cooled_c::kC05},
    {501, "SIM-M14F5-USB2", &ostrel::models::cooled_c::kC05}};

constexpr const char* kName = "cooled_c_1920_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCooledC04>(kRecords));
}

}  // namespace open_fuzz_cooled_c_1920
