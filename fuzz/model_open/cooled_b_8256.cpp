// The open, start and frame reads of the cooled 8256 x 5616 cameras on the first and the
// later board with the I/O block and on the later board without it, against simulated cameras whose chip id, version word,
// thermometer and other register answers and frame trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_b/family_8256.h"
#include "models/cooled_b/family_8256_io.h"

namespace open_fuzz_cooled_b_8256 {

using ostrel::models::cooled_b::CTb8256;
using ostrel::models::cooled_b::CTb8256Io;
using ostrel::models::cooled_b::Sensor8256IoRow;
using ostrel::models::cooled_b::Sensor8256Row;

constexpr fuzz_models::FuzzRecord<Sensor8256IoRow> kRecords[] = {
    {273, "SIM-M13FC", &ostrel::models::cooled_b::kTB09},
    {274, "SIM-M13FC-USB2", &ostrel::models::cooled_b::kTB09},
    {664, "SIM-M143D", &ostrel::models::cooled_b::kTB19},
    {665, "SIM-M143D-USB2", &ostrel::models::cooled_b::kTB19}};
constexpr fuzz_models::FuzzRecord<Sensor8256Row> kRecordsNoIo[] = {
    {1007, "SIM-M12AB", &ostrel::models::cooled_b::kTB47},
    {1008, "SIM-M12AB-USB2", &ostrel::models::cooled_b::kTB47}};

constexpr const char* kName = "cooled_b_8256_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CTb8256Io>(kRecords),
                                         fuzz_models::FamilyOf<CTb8256>(kRecordsNoIo));
}

}  // namespace open_fuzz_cooled_b_8256
