// The open, start and frame reads of the cooled 4640 x 3506 cameras of the first board
// revision, against simulated cameras whose chip id, thermometer and other register
// answers and frame tails come from the input (model_open_fuzz.h gives the input's
// layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_b/family_4640.h"

namespace {

using ostrel::models::cooled_b::CTb4640;
using ostrel::models::cooled_b::Sensor4640Row;

constexpr fuzz_models::FuzzRecord<Sensor4640Row> kRecords[] = {
    {985, "SIM-M1064", &ostrel::models::cooled_b::kTB36},
    {986, "SIM-M1064-USB2", &ostrel::models::cooled_b::kTB36},
    {989, "SIM-M1063", &ostrel::models::cooled_b::kTB38},
    {990, "SIM-M1063-USB2", &ostrel::models::cooled_b::kTB38}};

constexpr const char* kName = "cooled_b_4640_open_fuzz";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CTb4640>(kRecords));
}
