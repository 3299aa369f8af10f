// The open, start and frame reads of the cooled 6224 x 4168 cameras on the later board
// with the I/O block and without it, against simulated cameras whose chip id, version
// word, thermometer and other register answers and frame trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_b/family_6224.h"
#include "models/cooled_b/family_6224_io.h"

namespace open_fuzz_cooled_b_6224 {

using ostrel::models::cooled_b::CTb6224;
using ostrel::models::cooled_b::CTb6224Io;
using ostrel::models::cooled_b::Sensor6224IoRow;
using ostrel::models::cooled_b::Sensor6224Row;

constexpr fuzz_models::FuzzRecord<Sensor6224IoRow> kRecordsIo[] = {
    {660, "SIM-M13DE", &ostrel::models::cooled_b::kTB17},
    {661, "SIM-M13DE-USB2", &ostrel::models::cooled_b::kTB17},
    {662, "SIM-M13DC", &ostrel::models::cooled_b::kTB18},
    {663, "SIM-M13DC-USB2", &ostrel::models::cooled_b::kTB18}};
constexpr fuzz_models::FuzzRecord<Sensor6224Row> kRecordsNoIo[] = {
    {849, "SIM-M12C1", &ostrel::models::cooled_b::kTB26},
    {850, "SIM-M12C1-USB2", &ostrel::models::cooled_b::kTB26},
    {851, "SIM-M12B9", &ostrel::models::cooled_b::kTB27},
    {852, "SIM-M12B9-USB2", &ostrel::models::cooled_b::kTB27}};

constexpr const char* kName = "cooled_b_6224_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName,
                                         fuzz_models::FamilyOf<CTb6224Io>(kRecordsIo),
                                         fuzz_models::FamilyOf<CTb6224>(kRecordsNoIo));
}

}  // namespace open_fuzz_cooled_b_6224
