// The open, start and frame reads of the cooled large-sensor cameras on both FPGA
// register maps, against simulated cameras whose chip id, version word, thermometer and
// other register answers and frame trailers come from the input (model_open_fuzz.h gives
// the input's layout; [0] picks one of the records below). The frames are of a small
// region: the full frames of these sensors pass 100 MB.
#include "model_open_fuzz.h"
#include "models/cooled_d/colour_6064.h"
#include "models/cooled_d/large_sensor.h"

namespace open_fuzz_cooled_d_large {

using ostrel::models::cooled_d::CCooledD04;
using ostrel::models::cooled_d::CCooledD11;
using ostrel::models::cooled_d::Colour6064Row;
using ostrel::models::cooled_d::LargeSensorRow;

constexpr fuzz_models::FuzzRecord<LargeSensorRow> kRecords[] = {
    {640, "SIM-M1507", &ostrel::models::cooled_d::kD04}, {641, "SIM-M1507-USB2", &ostrel::models::cooled_d::kD04},
    {642, "SIM-M1594", &ostrel::models::cooled_d::kD05}, {643, "SIM-M1594-USB2", &ostrel::models::cooled_d::kD05},
    {644, "SIM-M1515", &ostrel::models::cooled_d::kD06}, {645, "SIM-M1515-USB2", &ostrel::models::cooled_d::kD06}};
// The second map, [0] = 6 and 7.
constexpr fuzz_models::FuzzRecord<Colour6064Row> kRecords6064[] = {
    {831, "SIM-M12EC", &ostrel::models::cooled_d::kD11}, {832, "SIM-M12EC-USB2", &ostrel::models::cooled_d::kD11}};

constexpr const char* kName = "cooled_d_large_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCooledD04>(kRecords),
                                        fuzz_models::FamilyOf<CCooledD11>(kRecords6064));
}

}  // namespace open_fuzz_cooled_d_large
