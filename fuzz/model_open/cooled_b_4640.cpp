// The open, start and frame reads of the cooled 4640 x 3506 cameras of the three board
// revisions, against simulated cameras whose chip id, thermometer and other register
// answers and frame tails come from the input (model_open_fuzz.h gives the input's
// layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_b/family_4640.h"
#include "models/cooled_b/family_4640_rev.h"

namespace open_fuzz_cooled_b_4640 {

using ostrel::models::cooled_b::CTb4640;
using ostrel::models::cooled_b::Sensor4640Row;
using ostrel::models::cooled_a::A7FirstRow;
using ostrel::models::cooled_a::A7Rev3Row;
using ostrel::models::cooled_a::CTecA7;
using ostrel::models::cooled_a::CTecA7Rev3;

constexpr fuzz_models::FuzzRecord<Sensor4640Row> kRecords[] = {
    {985, "SIM-M1064", &ostrel::models::cooled_b::kTB36},
    {986, "SIM-M1064-USB2", &ostrel::models::cooled_b::kTB36},
    {989, "SIM-M1063", &ostrel::models::cooled_b::kTB38},
    {990, "SIM-M1063-USB2", &ostrel::models::cooled_b::kTB38}};
// The second revision (TB39) and the third (TB37, TB40), after the first in [0].
constexpr fuzz_models::FuzzRecord<A7FirstRow> kSecondRecords[] = {
    {991, "SIM-M11F0", &ostrel::models::cooled_b::kTB39},
    {992, "SIM-M11F0-USB2", &ostrel::models::cooled_b::kTB39}};
constexpr fuzz_models::FuzzRecord<A7Rev3Row> kThirdRecords[] = {
    {987, "SIM-M11F4", &ostrel::models::cooled_b::kTB37},
    {988, "SIM-M11F4-USB2", &ostrel::models::cooled_b::kTB37},
    {993, "SIM-M11F2", &ostrel::models::cooled_b::kTB40},
    {994, "SIM-M11F2-USB2", &ostrel::models::cooled_b::kTB40}};

constexpr const char* kName = "cooled_b_4640_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CTb4640>(kRecords),
                                        fuzz_models::FamilyOf<CTecA7>(kSecondRecords),
                                        fuzz_models::FamilyOf<CTecA7Rev3>(kThirdRecords));
}

}  // namespace open_fuzz_cooled_b_4640
