// The open, start and frame reads of the cooled 3840 x 2160 colour cameras on the later
// board with the I/O block and without it, against simulated cameras whose chip id, version word,
// thermometer and other register answers and frame trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_b/family_3840.h"
#include "models/cooled_b/family_3840_io.h"

namespace open_fuzz_cooled_b_3840 {

using ostrel::models::cooled_b::CTb3840;
using ostrel::models::cooled_b::CTb3840Io;
using ostrel::models::cooled_b::Sensor3840IoRow;
using ostrel::models::cooled_b::Sensor3840Row;

constexpr fuzz_models::FuzzRecord<Sensor3840IoRow> kRecords[] = {
    {839, "SIM-M1449", &ostrel::models::cooled_b::kTB21},
    {840, "SIM-M1449-USB2", &ostrel::models::cooled_b::kTB21}};
constexpr fuzz_models::FuzzRecord<Sensor3840Row> kRecordsNoIo[] = {
    {837, "SIM-M12F6", &ostrel::models::cooled_b::kTB20},
    {838, "SIM-M12F6-USB2", &ostrel::models::cooled_b::kTB20}};

constexpr const char* kName = "cooled_b_3840_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CTb3840Io>(kRecords),
                                         fuzz_models::FamilyOf<CTb3840>(kRecordsNoIo));
}

}  // namespace open_fuzz_cooled_b_3840
