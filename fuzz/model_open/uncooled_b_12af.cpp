// The open, link training, start and frame reads of the I/O-line series' members with
// the coarse and fine gain (CModel12AF, CModel12D6) against simulated cameras whose chip
// id, register answers (link training states and version words among them) and
// 2132- or 2140-byte frame trailers come from the input; on a 12AF of version 1100 (the
// 68-byte trailer) and on the cameras whose link never trains (model_open_fuzz.h gives
// the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_12af.h"

namespace open_fuzz_uncooled_b_12af {

using ostrel::models::uncooled_b::CModel12AF;
using ostrel::models::uncooled_b::CModel12D6;
using ostrel::models::uncooled_b::kCModel12AF;
using ostrel::models::uncooled_b::kCModel12D6;
using ostrel::models::uncooled_b::SeriesRow;

constexpr fuzz_models::FuzzRecord<SeriesRow> k12AF[] = {{231, "SIM-M12AF", &kCModel12AF},
                                                        {232, "SIM-M12AF-USB2", &kCModel12AF},
                                                        {231, "SIM-M12AF-V1100", &kCModel12AF},
                                                        {231, "SIM-M12AF-UNTRAINED", &kCModel12AF}};
constexpr fuzz_models::FuzzRecord<SeriesRow> k12D6[] = {{233, "SIM-M12D6", &kCModel12D6},
                                                        {234, "SIM-M12D6-USB2", &kCModel12D6},
                                                        {233, "SIM-M12D6-UNTRAINED", &kCModel12D6}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_12af_open_fuzz",
                                        fuzz_models::FamilyOf<CModel12AF>(k12AF),
                                        fuzz_models::FamilyOf<CModel12D6>(k12D6));
}

}  // namespace open_fuzz_uncooled_b_12af
