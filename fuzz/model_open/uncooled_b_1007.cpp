// The open, start and frame reads of camera 1007 (both records) against simulated
// cameras whose chip id, frame-marker byte, register answers, frame words and trailers
// come from the input (model_open_fuzz.h gives the input's layout; [0] picks one of the
// records below, [4] is the frame-marker byte, so a non-zero one turns the words check
// on and a lying trailer tears the frame).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_1007.h"

namespace open_fuzz_uncooled_b_1007 {

namespace ub = ostrel::models::uncooled_b;

constexpr fuzz_models::FuzzRecord<ub::DirectSensorRow> kRecords[] = {{1071, "SIM-M1007", &ub::kCModel1007},
                                                             {1072, "SIM-M1007-USB2", &ub::kCModel1007}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<ub::CDirectSensorModel, ub::DirectSensorRow>(data, size, kRecords, "uncooled_b_1007_open_fuzz");
}

}  // namespace open_fuzz_uncooled_b_1007
