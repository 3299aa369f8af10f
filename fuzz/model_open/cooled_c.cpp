// The open, start and frame reads of the cooled group-C cameras against simulated
// cameras whose chip id, version word, thermometer and other register answers and frame
// trailers come from the input (model_open_fuzz.h gives the input's layout; [0] picks one
// of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_c/sensor_1600.h"
#include "models/cooled_c/sensor_800.h"

namespace open_fuzz_cooled_c {

using ostrel::models::cooled_c::CCooledC01;
using ostrel::models::cooled_c::CCooledC02;
using ostrel::models::cooled_c::Sensor1600Row;
using ostrel::models::cooled_c::Sensor800Row;

constexpr fuzz_models::FuzzRecord<Sensor800Row> kRecords800[] = {
    {492, "SIM-M13EA", &ostrel::models::cooled_c::kC01},
    {493, "SIM-M13EA-USB2", &ostrel::models::cooled_c::kC01}};
constexpr fuzz_models::FuzzRecord<Sensor1600Row> kRecords1600[] = {
    {494, "SIM-M14EF", &ostrel::models::cooled_c::kC02},
    {495, "SIM-M14EF-USB2", &ostrel::models::cooled_c::kC02},
    {496, "SIM-M14ED", &ostrel::models::cooled_c::kC03},
    {497, "SIM-M14ED-USB2", &ostrel::models::cooled_c::kC03}};

constexpr const char* kName = "cooled_c_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCooledC01>(kRecords800),
                                         fuzz_models::FamilyOf<CCooledC02>(kRecords1600));
}

}  // namespace open_fuzz_cooled_c
