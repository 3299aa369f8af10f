// The open, start and frame reads of the cooled 720 x 540 camera on the first board
// without the I/O lines, against simulated cameras whose chip id, version word,
// thermometer and other register answers and frame trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_b/family_720.h"

namespace {

using ostrel::models::cooled_b::CTb720;
using ostrel::models::cooled_b::Sensor720Row;

constexpr fuzz_models::FuzzRecord<Sensor720Row> kRecords[] = {
    {1021, "SIM-M1365", &ostrel::models::cooled_b::kTB48},
    {1022, "SIM-M1365-USB2", &ostrel::models::cooled_b::kTB48}};

constexpr const char* kName = "cooled_b_720_open_fuzz";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CTb720>(kRecords));
}
