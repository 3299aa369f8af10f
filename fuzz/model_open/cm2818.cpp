// The 5120 x 5120 camera's open, ADC training, start and frame reads against a simulated
// camera whose chip id, revision byte, register answers (the training state and the
// thermometer among them) and trailers come from the input (model_open_fuzz.h gives the
// input's layout).
#include "models/group2/cm2818_driver.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cm2818 {

int Run(const uint8_t* data, size_t size) {
  using ostrel::models::group2::Cm2818Row;
  using ostrel::models::group2::kCm2818;
  static constexpr fuzz_models::FuzzRecord<Cm2818Row> kRecords[] = {{96, "SIM-M151C", &kCm2818},
                                                                    {97, "SIM-M151C-USB2", &kCm2818}};
  return fuzz_models::FuzzModelOpen<ostrel::models::group2::Cm2818Driver, Cm2818Row>(data, size, kRecords,
                                                                                    "cm2818_open_fuzz");
}

}  // namespace open_fuzz_cm2818
