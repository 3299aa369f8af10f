// The open, start and frame reads of the 4640 x 3506 cameras without cooling (CModel1184
// and CModel1182: the chip id 0x1200 polled for 3 s, the mode's 20 further rows, the
// 4-byte trailer whose first byte is the long-exposure footer) against simulated cameras
// whose chip id and other register answers and trailer bytes come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_b/uncooled_4640.h"

namespace open_fuzz_uncooled_b_1184 {

namespace ub = ostrel::models::uncooled_b;

constexpr fuzz_models::FuzzRecord<ub::Uncooled4640Row> k1184Records[] = {
    {724, "SIM-M1184", &ub::kCModel1184},
    {725, "SIM-M1184-USB2", &ub::kCModel1184},
    {730, "SIM-M1182", &ub::kCModel1182},
    {731, "SIM-M1182-USB2", &ub::kCModel1182}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_1184_open_fuzz",
                                        fuzz_models::FamilyOf<ub::CUncooled4640>(k1184Records));
}

}  // namespace open_fuzz_uncooled_b_1184
