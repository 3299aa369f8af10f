// The open, start and frame reads of the colour 0x123A camera with on-camera processing
// (Oc05) at both readout indexes against simulated cameras whose chip id, version byte,
// other register answers and frame trailers come from the input, on firmware below,
// inside and past the current version range (model_open_fuzz.h gives the input's
// layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/onboard_isp/oc05.h"

namespace open_fuzz_onboard_isp_oc05 {

using ostrel::models::onboard_isp::COc05;
using ostrel::models::onboard_isp::kOc05;
using ostrel::models::onboard_isp::RowOc05;

constexpr fuzz_models::FuzzRecord<RowOc05> kOc05Records[] = {{338, "SIM-M113A", &kOc05},
                                                             {339, "SIM-M113A-USB2", &kOc05},
                                                             {338, "SIM-M113A-V0100", &kOc05},
                                                             {338, "SIM-M113A-V01FF", &kOc05},
                                                             {338, "SIM-M113A-V0FFF", &kOc05},
                                                             {338, "SIM-M113A-V1000", &kOc05}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "onboard_isp_oc05_open_fuzz",
                                        fuzz_models::FamilyOf<COc05, RowOc05>(kOc05Records));
}

}  // namespace open_fuzz_onboard_isp_oc05
