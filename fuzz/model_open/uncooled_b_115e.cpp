// The open, start and frame reads of the 1920 x 1080 cameras on the 0x230B board
// generation (rows of CBoard230bModel: 115E and 1160 on chip id 0x290A, 117A on 0x385A;
// the chip id polled for 2 s, 8-bit and deep readout, regions, four bytes after each frame)
// against simulated cameras whose chip id and other register answers and trailer bytes
// come from the input (model_open_fuzz.h gives the input's layout; [0] picks one of the
// records below).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_115e.h"

namespace open_fuzz_uncooled_b_115e {

namespace ub = ostrel::models::uncooled_b;

constexpr fuzz_models::FuzzRecord<ub::Board230bRow> k115ERecords[] = {
    {762, "SIM-M115E", &ub::kCModel115E}, {763, "SIM-M115E-USB2", &ub::kCModel115E},
    {764, "SIM-M1160", &ub::kCModel1160}, {765, "SIM-M1160-USB2", &ub::kCModel1160},
    {766, "SIM-M117A", &ub::kCModel117A}, {767, "SIM-M117A-USB2", &ub::kCModel117A}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_115e_open_fuzz",
                                        fuzz_models::FamilyOf<ub::CBoard230bModel>(k115ERecords));
}

}  // namespace open_fuzz_uncooled_b_115e
