// The open, start and frame reads of the cooled 5280 x 3956 cameras on the later board
// without the I/O block and with it, against simulated cameras whose chip id, version
// word, thermometer and other register answers and frame trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_b/family_5280.h"
#include "models/cooled_b/family_5280_io.h"

namespace open_fuzz_cooled_b_5280 {

using ostrel::models::cooled_b::CTb5280;
using ostrel::models::cooled_b::CTb5280Io;
using ostrel::models::cooled_b::Sensor5280IoRow;
using ostrel::models::cooled_b::Sensor5280Row;

constexpr fuzz_models::FuzzRecord<Sensor5280Row> kRecordsNoIo[] = {
    {1003, "SIM-M125A", &ostrel::models::cooled_b::kTB45},
    {1004, "SIM-M125A-USB2", &ostrel::models::cooled_b::kTB45}};
constexpr fuzz_models::FuzzRecord<Sensor5280IoRow> kRecordsIo[] = {
    {1005, "SIM-M146D", &ostrel::models::cooled_b::kTB46},
    {1006, "SIM-M146D-USB2", &ostrel::models::cooled_b::kTB46}};

constexpr const char* kName = "cooled_b_5280_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CTb5280>(kRecordsNoIo),
                                         fuzz_models::FamilyOf<CTb5280Io>(kRecordsIo));
}

}  // namespace open_fuzz_cooled_b_5280
