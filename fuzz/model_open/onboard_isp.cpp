// The open, start and frame reads of the cameras with on-camera image processing,
// against simulated cameras whose chip id, version byte, thermometer and other register
// answers and frame trailers come from the input, with version words below the current
// range, at its last word and past it (model_open_fuzz.h gives the input's layout; [0]
// picks one of the records below). Later models of the group add their families.
#include "model_open_fuzz.h"
#include "models/onboard_isp/oc01.h"

namespace open_fuzz_onboard_isp {

using ostrel::models::onboard_isp::COc01;
using ostrel::models::onboard_isp::kOc01;
using ostrel::models::onboard_isp::RowOc01;

constexpr fuzz_models::FuzzRecord<RowOc01> kOc01Records[] = {{330, "SIM-M11D0", &kOc01},
                                                             {331, "SIM-M11D0-USB2", &kOc01},
                                                             {330, "SIM-M11D0-V0201", &kOc01},
                                                             {330, "SIM-M11D0-V0FFF", &kOc01},
                                                             {330, "SIM-M11D0-V1000", &kOc01}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "onboard_isp_open_fuzz",
                                        fuzz_models::FamilyOf<COc01, RowOc01>(kOc01Records));
}

}  // namespace open_fuzz_onboard_isp
