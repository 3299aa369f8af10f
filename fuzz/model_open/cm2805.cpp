// The eight-mode camera's open, start and frame reads (stills read twice) against a
// simulated camera whose chip id, revision byte, register answers and trailers come
// from the input (model_open_fuzz.h gives the input's layout).
#include "models/group2/cm2805_driver.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cm2805 {

int Run(const uint8_t* data, size_t size) {
  using ostrel::models::group2::EightModeRow;
  using ostrel::models::group2::kRowCM2805;
  static constexpr fuzz_models::FuzzRecord<EightModeRow> kRecords[] = {{70, "SIM-M15A4", &kRowCM2805},
                                                                       {71, "SIM-M15A4-USB2", &kRowCM2805}};
  return fuzz_models::FuzzModelOpen<ostrel::models::group2::Cm2805Driver, EightModeRow>(data, size, kRecords,
                                                                                       "cm2805_open_fuzz");
}

}  // namespace open_fuzz_cm2805
