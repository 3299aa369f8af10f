// The open, start and frame reads of the cooled 2992 x 3000 cameras on the later board
// with the I/O block and without it, against simulated cameras whose chip id, version word,
// thermometer and other register answers and frame trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_b/family_2992.h"
#include "models/cooled_b/family_2992_io.h"

namespace open_fuzz_cooled_b_2992 {

using ostrel::models::cooled_b::CTb2992;
using ostrel::models::cooled_b::CTb2992Io;
using ostrel::models::cooled_b::Sensor2992IoRow;
using ostrel::models::cooled_b::Sensor2992Row;

constexpr fuzz_models::FuzzRecord<Sensor2992IoRow> kRecordsIo[] = {
    {654, "SIM-M141E", &ostrel::models::cooled_b::kTB14},
    {655, "SIM-M141E-USB2", &ostrel::models::cooled_b::kTB14},
    {656, "SIM-M141C", &ostrel::models::cooled_b::kTB15},
    {657, "SIM-M141C-USB2", &ostrel::models::cooled_b::kTB15}};
constexpr fuzz_models::FuzzRecord<Sensor2992Row> kRecordsNoIo[] = {
    {841, "SIM-M12BD", &ostrel::models::cooled_b::kTB22},
    {842, "SIM-M12BD-USB2", &ostrel::models::cooled_b::kTB22}};

constexpr const char* kName = "cooled_b_2992_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CTb2992Io>(kRecordsIo),
                                         fuzz_models::FamilyOf<CTb2992>(kRecordsNoIo));
}

}  // namespace open_fuzz_cooled_b_2992
