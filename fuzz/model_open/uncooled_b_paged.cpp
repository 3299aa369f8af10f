// The open, start and frame reads of the paged-register cameras (CModel119C, CModel1009,
// CModel100A and CModel1008: the chip id, the frame-marker flag of 1009 / 100A, the four
// bytes after each frame or the leading and trailing words) against simulated cameras
// whose chip id, version byte and other register answers and frame words come from the
// input (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
// The version byte from the input turns 1009's and 100A's frame-marker check on and off.
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_119c.h"

namespace open_fuzz_uncooled_b_paged {

namespace ub = ostrel::models::uncooled_b;

constexpr fuzz_models::FuzzRecord<ub::Row119C> kPagedRecords[] = {
    {706, "SIM-M119C", &ub::kCModel119C},  {707, "SIM-M119C-USB2", &ub::kCModel119C},
    {710, "SIM-M1009", &ub::kCModel1009},  {711, "SIM-M1009-USB2", &ub::kCModel1009},
    {1073, "SIM-M100A", &ub::kCModel100A}, {1074, "SIM-M100A-USB2", &ub::kCModel100A},
    {1077, "SIM-M1008", &ub::kCModel1008}, {1078, "SIM-M1008-USB2", &ub::kCModel1008}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_paged_open_fuzz",
                                        fuzz_models::FamilyOf<ub::CModel119C>(kPagedRecords));
}

}  // namespace open_fuzz_uncooled_b_paged
