// The open, link training, start and frame reads of the I/O-line series' members on the
// 560-tick line (CModel12FA, CModel12F4) against simulated cameras whose chip id,
// register answers (link training states and version words among them) and 68-byte
// frame trailers come from the input, and on the cameras whose link never trains
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_12fa.h"

namespace open_fuzz_uncooled_b_12fa {

using ostrel::models::uncooled_b::CModel12F4;
using ostrel::models::uncooled_b::CModel12FA;
using ostrel::models::uncooled_b::kCModel12F4;
using ostrel::models::uncooled_b::kCModel12FA;
using ostrel::models::uncooled_b::SeriesRow;

constexpr fuzz_models::FuzzRecord<SeriesRow> k12FA[] = {{235, "SIM-M12FA", &kCModel12FA},
                                                        {236, "SIM-M12FA-USB2", &kCModel12FA},
                                                        {235, "SIM-M12FA-UNTRAINED", &kCModel12FA}};
constexpr fuzz_models::FuzzRecord<SeriesRow> k12F4[] = {{237, "SIM-M12F4", &kCModel12F4},
                                                        {238, "SIM-M12F4-USB2", &kCModel12F4},
                                                        {237, "SIM-M12F4-UNTRAINED", &kCModel12F4}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_12fa_open_fuzz",
                                        fuzz_models::FamilyOf<CModel12FA>(k12FA),
                                        fuzz_models::FamilyOf<CModel12F4>(k12F4));
}

}  // namespace open_fuzz_uncooled_b_12fa
