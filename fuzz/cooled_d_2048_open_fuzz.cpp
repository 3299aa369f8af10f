// The open, training, start and frame reads of the cooled 2048 x 2048 family, against
// simulated cameras whose chip id, version word, link-training state, thermometer and
// other register answers and frame trailers come from the input (model_open_fuzz.h gives
// the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_d/variant_1.h"

namespace {

using ostrel::models::cooled_d::CCooledD01;
using ostrel::models::cooled_d::Variant1Row;

constexpr fuzz_models::FuzzRecord<Variant1Row> kRecords[] = {
    {634, "SIM-M13C4", &ostrel::models::cooled_d::kD01},
    {635, "SIM-M13C4-USB2", &ostrel::models::cooled_d::kD01},
    {825, "SIM-M12EE", &ostrel::models::cooled_d::kD08},
    {826, "SIM-M12EE-USB2", &ostrel::models::cooled_d::kD08}};

constexpr const char* kName = "cooled_d_2048_open_fuzz";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCooledD01>(kRecords));
}
