// The open, start and frame reads of the colour camera with on-camera processing on the
// SMIA-map sensor 0x577B (Oc22, every group one bulk request) at its three readout
// indexes against simulated cameras whose chip id, version byte, version word and other
// register answers and frame trailers come from the input (model_open_fuzz.h gives the
// input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/onboard_isp/oc22.h"

namespace open_fuzz_onboard_isp_oc22 {

using ostrel::models::onboard_isp::COc22;
using ostrel::models::onboard_isp::kOc22;
using ostrel::models::onboard_isp::RowOc22;

constexpr fuzz_models::FuzzRecord<RowOc22> kOc22Records[] = {{374, "SIM-M132B", &kOc22},
                                                             {375, "SIM-M132B-USB2", &kOc22}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "onboard_isp_oc22_open_fuzz",
                                        fuzz_models::FamilyOf<COc22, RowOc22>(kOc22Records));
}

}  // namespace open_fuzz_onboard_isp_oc22
