// The open, start and frame reads of the cooled group-C 3840 x 2160 colour cameras of both
// generations, against simulated cameras whose chip id, version word, thermometer and
// other register answers and frame trailers come from the input (model_open_fuzz.h gives
// the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_c/sensor_3840.h"

namespace open_fuzz_cooled_c_3840 {

using ostrel::models::cooled_c::CCooledC23;
using ostrel::models::cooled_c::CCooledC24;
using ostrel::models::cooled_c::Sensor3840Row;

constexpr fuzz_models::FuzzRecord<Sensor3840Row> kEarlier[] = {
    {785, "SIM-M1310", &ostrel::models::cooled_c::kC23},
    {786, "SIM-M1310-USB2", &ostrel::models::cooled_c::kC23}};
constexpr fuzz_models::FuzzRecord<Sensor3840Row> kFourth[] = {
    {787, "SIM-M1447", &ostrel::models::cooled_c::kC24},
    {788, "SIM-M1447-USB2", &ostrel::models::cooled_c::kC24}};

constexpr const char* kName = "cooled_c_3840_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCooledC23>(kEarlier),
                                         fuzz_models::FamilyOf<CCooledC24>(kFourth));
}

}  // namespace open_fuzz_cooled_c_3840
