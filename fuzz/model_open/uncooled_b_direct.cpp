// The open, start and frame reads of the direct-addressing cameras 10F6 and 100B (both
// records each) against simulated cameras whose chip id, frame-marker byte, register
// answers, frame words and trailers come from the input (model_open_fuzz.h gives the
// input's layout; [0] picks one of the records below, [4] is the frame-marker byte, so
// a non-zero one turns the words check on and a lying trailer tears the frame).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_10f6.h"

namespace open_fuzz_uncooled_b_direct {

namespace ub = ostrel::models::uncooled_b;

constexpr fuzz_models::FuzzRecord<ub::DirectSensorRow> kRecords[] = {{712, "SIM-M10F6", &ub::kCModel10F6},
                                                             {713, "SIM-M10F6-USB2", &ub::kCModel10F6},
                                                             {1079, "SIM-M100B", &ub::kCModel100B},
                                                             {1080, "SIM-M100B-USB2", &ub::kCModel100B}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<ub::CDirectSensorModel, ub::DirectSensorRow>(data, size, kRecords, "uncooled_b_direct_open_fuzz");
}

}  // namespace open_fuzz_uncooled_b_direct
