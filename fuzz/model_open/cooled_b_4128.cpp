// The open, start and frame reads of the cooled 4128 x 2808 cameras on the later board
// with the I/O block, without it, and of its third revision, against simulated cameras
// whose chip id, version word, thermometer and other register answers and frame
// trailers come from the input (model_open_fuzz.h gives the input's layout; [0] picks
// one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_b/family_4128.h"
#include "models/cooled_b/family_4128_io.h"
#include "models/cooled_b/family_4128_rev3.h"

namespace open_fuzz_cooled_b_4128 {

using ostrel::models::cooled_b::CTb4128;
using ostrel::models::cooled_b::CTb4128Io;
using ostrel::models::cooled_b::CTb4128Rev3;
using ostrel::models::cooled_b::Sensor4128IoRow;
using ostrel::models::cooled_b::Sensor4128Row;

constexpr fuzz_models::FuzzRecord<Sensor4128IoRow> kRecordsIo[] = {
    {658, "SIM-M1439", &ostrel::models::cooled_b::kTB16},
    {659, "SIM-M1439-USB2", &ostrel::models::cooled_b::kTB16},
    {845, "SIM-M143B", &ostrel::models::cooled_b::kTB24},
    {846, "SIM-M143B-USB2", &ostrel::models::cooled_b::kTB24}};
constexpr fuzz_models::FuzzRecord<Sensor4128Row> kRecordsNoIo[] = {
    {843, "SIM-M12D1", &ostrel::models::cooled_b::kTB23},
    {844, "SIM-M12D1-USB2", &ostrel::models::cooled_b::kTB23},
    {981, "SIM-M11FF", &ostrel::models::cooled_b::kTB34},
    {982, "SIM-M11FF-USB2", &ostrel::models::cooled_b::kTB34},
    {983, "SIM-M121C", &ostrel::models::cooled_b::kTB35},
    {984, "SIM-M121C-USB2", &ostrel::models::cooled_b::kTB35}};
constexpr fuzz_models::FuzzRecord<Sensor4128Row> kRecordsRev3[] = {
    {847, "SIM-M1318", &ostrel::models::cooled_b::kTB25},
    {848, "SIM-M1318-USB2", &ostrel::models::cooled_b::kTB25}};

constexpr const char* kName = "cooled_b_4128_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName,
                                         fuzz_models::FamilyOf<CTb4128Io>(kRecordsIo),
                                         fuzz_models::FamilyOf<CTb4128>(kRecordsNoIo),
                                         fuzz_models::FamilyOf<CTb4128Rev3>(kRecordsRev3));
}

}  // namespace open_fuzz_cooled_b_4128
