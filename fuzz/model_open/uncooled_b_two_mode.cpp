// The open, start and frame reads of the two-mode cameras 11C2 and E317 (both records
// each) against simulated cameras whose chip id, register answers and frame trailers
// come from the input (model_open_fuzz.h gives the input's layout; [0] picks one of the
// records below, [5] the full or the 2 x 2 mode).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_11c2.h"

namespace open_fuzz_uncooled_b_two_mode {

namespace ub = ostrel::models::uncooled_b;

constexpr fuzz_models::FuzzRecord<ub::Row11C2> kRecords[] = {{708, "SIM-M11C2", &ub::kCModel11C2},
                                                             {709, "SIM-M11C2-USB2", &ub::kCModel11C2},
                                                             {1075, "SIM-ME317", &ub::kCModelE317},
                                                             {1076, "SIM-ME317-USB2", &ub::kCModelE317}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<ub::CModel11C2, ub::Row11C2>(data, size, kRecords, "uncooled_b_two_mode_open_fuzz");
}

}  // namespace open_fuzz_uncooled_b_two_mode
