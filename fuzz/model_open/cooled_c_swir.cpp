// The open, start and frame reads of the cooled group-C short-wave infrared family
// (four models of the older board, one class; two of the later board, another; the first
// generation, a third), against simulated cameras whose chip id, version word,
// sensor model number, thermometer and other register answers and frame trailers come
// from the input (model_open_fuzz.h gives the input's layout; [0] picks one of the
// records below).
#include "model_open_fuzz.h"
#include "models/cooled_c/swir_burst.h"
#include "models/cooled_c/swir_family.h"
#include "models/cooled_c/swir_first.h"

namespace open_fuzz_cooled_c_swir {

using ostrel::models::cooled_c::CCooledC17;
using ostrel::models::cooled_c::CCooledC19;
using ostrel::models::cooled_c::CCooledC28;
using ostrel::models::cooled_c::SwirRow;

constexpr fuzz_models::FuzzRecord<SwirRow> kRecords[] = {
    {670, "SIM-M13F8", &ostrel::models::cooled_c::kC17},  {671, "SIM-M13F8-USB2", &ostrel::models::cooled_c::kC17},
    {1023, "SIM-M138A", &ostrel::models::cooled_c::kC29}, {1024, "SIM-M138A-USB2", &ostrel::models::cooled_c::kC29},
    {678, "SIM-M144B", &ostrel::models::cooled_c::kC21},  {679, "SIM-M144B-USB2", &ostrel::models::cooled_c::kC21},
    {676, "SIM-M13BF", &ostrel::models::cooled_c::kC20},  {677, "SIM-M13BF-USB2", &ostrel::models::cooled_c::kC20}};
// Records 8-11 of [0].
constexpr fuzz_models::FuzzRecord<SwirRow> kBurstRecords[] = {
    {674, "SIM-M14E9", &ostrel::models::cooled_c::kC19}, {675, "SIM-M14E9-USB2", &ostrel::models::cooled_c::kC19},
    {680, "SIM-M14E7", &ostrel::models::cooled_c::kC22}, {681, "SIM-M14E7-USB2", &ostrel::models::cooled_c::kC22}};
// Records 12-13 of [0]: the first generation (its new board; the old board's answers
// come with the version word at random).
constexpr fuzz_models::FuzzRecord<SwirRow> kFirstRecords[] = {
    {1019, "SIM-M1332", &ostrel::models::cooled_c::kC28}, {1020, "SIM-M1332-USB2", &ostrel::models::cooled_c::kC28}};

constexpr const char* kName = "cooled_c_swir_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCooledC17>(kRecords),
                                       fuzz_models::FamilyOf<CCooledC19>(kBurstRecords),
                                       fuzz_models::FamilyOf<CCooledC28>(kFirstRecords));
}

}  // namespace open_fuzz_cooled_c_swir
