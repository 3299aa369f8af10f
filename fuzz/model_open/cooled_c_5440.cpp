// The open, start and frame reads of the cooled group-C 5440 x 3648 pair, against
// simulated cameras whose chip id, version word, thermometer and other register answers
// and frame trailers come from the input (model_open_fuzz.h gives the input's layout; [0]
// picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_c/sensor_5440.h"

namespace open_fuzz_cooled_c_5440 {

using ostrel::models::cooled_c::CCooledC12;
using ostrel::models::cooled_c::Cooled5440Row;

constexpr fuzz_models::FuzzRecord<Cooled5440Row> kRecords[] = {
    {514, "SIM-M141A", &ostrel::models::cooled_c::kC12},
    {515, "SIM-M141A-USB2", &ostrel::models::cooled_c::kC12},
    {516, "SIM-M1418", &ostrel::models::cooled_c::kC13},
    {517, "SIM-M1418-USB2", &ostrel::models::cooled_c::kC13}};

constexpr const char* kName = "cooled_c_5440_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCooledC12>(kRecords));
}

}  // namespace open_fuzz_cooled_c_5440
