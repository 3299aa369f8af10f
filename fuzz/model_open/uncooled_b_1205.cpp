// The open, second chip id, link training, start and frame reads of the two cameras of
// the I/O-line controller with the older register map (CModel1205, CModel1203) against
// simulated cameras whose chip id, register answers (second chip ids, link training
// states and version words among them) and the 20 bytes after each frame come from the
// input, and on the cameras whose link never trains or whose second chip id never comes
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_1205.h"

namespace open_fuzz_uncooled_b_1205 {

using ostrel::models::uncooled_b::CModel1203;
using ostrel::models::uncooled_b::CModel1205;
using ostrel::models::uncooled_b::kCModel1203;
using ostrel::models::uncooled_b::kCModel1205;
using ostrel::models::uncooled_b::OlderMapRow;

constexpr fuzz_models::FuzzRecord<OlderMapRow> k1205[] = {{225, "SIM-M1205", &kCModel1205},
                                                          {226, "SIM-M1205-USB2", &kCModel1205},
                                                          {225, "SIM-M1205-UNTRAINED", &kCModel1205},
                                                          {225, "SIM-M1205-NO-SECOND-CHIP", &kCModel1205}};
constexpr fuzz_models::FuzzRecord<OlderMapRow> k1203[] = {{229, "SIM-M1203", &kCModel1203},
                                                          {230, "SIM-M1203-USB2", &kCModel1203},
                                                          {229, "SIM-M1203-UNTRAINED", &kCModel1203},
                                                          {229, "SIM-M1203-NO-SECOND-CHIP", &kCModel1203},
                                                          {229, "SIM-M1203-V1FF", &kCModel1203}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_1205_open_fuzz",
                                        fuzz_models::FamilyOf<CModel1205>(k1205),
                                        fuzz_models::FamilyOf<CModel1203>(k1203));
}

}  // namespace open_fuzz_uncooled_b_1205
