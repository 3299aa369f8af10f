// The open, start and frame reads of the cooled 720 x 540 camera on the first board
// without the I/O lines and of the 720 x 540 and 800 x 620 cameras on the first board
// with them, against simulated cameras whose chip id, version word,
// thermometer and other register answers and frame trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_b/family_720.h"
#include "models/cooled_b/family_720_io.h"

namespace open_fuzz_cooled_b_720 {

using ostrel::models::cooled_b::CTb720;
using ostrel::models::cooled_b::CTb720Io;
using ostrel::models::cooled_b::Sensor720IoRow;
using ostrel::models::cooled_b::Sensor720Row;

constexpr fuzz_models::FuzzRecord<Sensor720Row> kRecords[] = {
    {1021, "SIM-M1365", &ostrel::models::cooled_b::kTB48},
    {1022, "SIM-M1365-USB2", &ostrel::models::cooled_b::kTB48}};
constexpr fuzz_models::FuzzRecord<Sensor720IoRow> kRecordsIo[] = {
    {257, "SIM-M139D", &ostrel::models::cooled_b::kTB01},
    {258, "SIM-M139D-USB2", &ostrel::models::cooled_b::kTB01},
    {259, "SIM-M139F", &ostrel::models::cooled_b::kTB02},
    {260, "SIM-M139F-USB2", &ostrel::models::cooled_b::kTB02}};

constexpr const char* kName = "cooled_b_720_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CTb720>(kRecords),
                                         fuzz_models::FamilyOf<CTb720Io>(kRecordsIo));
}

}  // namespace open_fuzz_cooled_b_720
