// The open, start and frame reads of the colour 0x294A cameras with the FPGA's readout
// modes (CModel1330, CModel13C1 and CModel11E4: the chip id, version byte and version
// word at open, the 52-, 60- or 68-byte trailer the version chooses) at their modes
// against simulated cameras whose chip id, version byte and other register answers (the
// version word among them) and frame trailers come from the input (model_open_fuzz.h
// gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_1330.h"

namespace open_fuzz_uncooled_b_1330 {

using ostrel::models::uncooled_b::CModel1330;
using ostrel::models::uncooled_b::kCModel11E4;
using ostrel::models::uncooled_b::kCModel1330;
using ostrel::models::uncooled_b::kCModel13C1;
using ostrel::models::uncooled_b::Row1330;

constexpr fuzz_models::FuzzRecord<Row1330> k1330Records[] = {
    {219, "SIM-M1330", &kCModel1330}, {220, "SIM-M1330-USB2", &kCModel1330},
    {221, "SIM-M13C1", &kCModel13C1}, {222, "SIM-M13C1-USB2", &kCModel13C1},
    {368, "SIM-M11E4", &kCModel11E4}, {369, "SIM-M11E4-USB2", &kCModel11E4}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_1330_open_fuzz",
                                        fuzz_models::FamilyOf<CModel1330, Row1330>(k1330Records));
}

}  // namespace open_fuzz_uncooled_b_1330
