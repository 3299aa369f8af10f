// The open, start and frame reads of the 3200 x 2200 and 1600 x 1100 family (CModel1513,
// CModel1483, CModel150D, CModel1481), against simulated cameras whose chip id, version
// byte and word, other register answers and frame trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_c/model_1513.h"

namespace open_fuzz_uncooled_c_1513 {

namespace uc = ostrel::models::uncooled_c;

constexpr fuzz_models::FuzzRecord<uc::Row1513> kRecords1513[] = {
    {474, "SIM-M1513", &uc::kCUc07}, {475, "SIM-M1513-USB2", &uc::kCUc07}, {478, "SIM-M1483", &uc::kCUc09},
    {479, "SIM-M1483-USB2", &uc::kCUc09}, {480, "SIM-M150D", &uc::kCUc10}, {481, "SIM-M150D-USB2", &uc::kCUc10},
    {490, "SIM-M1481", &uc::kCUc15}, {491, "SIM-M1481-USB2", &uc::kCUc15}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_c_1513_open_fuzz",
                                        fuzz_models::FamilyOf<uc::CModel1513>(kRecords1513));
}

}  // namespace open_fuzz_uncooled_c_1513
