// The open, start and frame reads of the cooled 1920 x 1200 cameras on the later board
// with the I/O block, against simulated cameras whose chip id, version word,
// thermometer and other register answers and frame trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_b/family_1920.h"

namespace open_fuzz_cooled_b_1920 {

using ostrel::models::cooled_b::CTb1920;
using ostrel::models::cooled_b::Sensor1920Row;

constexpr fuzz_models::FuzzRecord<Sensor1920Row> kRecords[] = {
    {648, "SIM-M1505", &ostrel::models::cooled_b::kTB11},
    {649, "SIM-M1505-USB2", &ostrel::models::cooled_b::kTB11},
    {650, "SIM-M1503", &ostrel::models::cooled_b::kTB12},
    {651, "SIM-M1503-USB2", &ostrel::models::cooled_b::kTB12}};

constexpr const char* kName = "cooled_b_1920_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CTb1920>(kRecords));
}

}  // namespace open_fuzz_cooled_b_1920
