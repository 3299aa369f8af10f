// The open, start and frame reads of the colour 0x274A camera with on-camera processing
// (Oc13) at both readout indexes against simulated cameras whose chip id, version byte,
// register answers and frame trailers come from the input, with version words below the
// current range, inside it on the older window, at its last word and past it
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/onboard_isp/oc13.h"

namespace open_fuzz_onboard_isp_oc13 {

using ostrel::models::onboard_isp::COc13;
using ostrel::models::onboard_isp::kOc13;
using ostrel::models::onboard_isp::RowOc13;

constexpr fuzz_models::FuzzRecord<RowOc13> kOc13Records[] = {{354, "SIM-M116C", &kOc13},
                                                             {355, "SIM-M116C-USB2", &kOc13},
                                                             {354, "SIM-M116C-V01FF", &kOc13},
                                                             {354, "SIM-M116C-V0300", &kOc13},
                                                             {354, "SIM-M116C-V0FFF", &kOc13},
                                                             {354, "SIM-M116C-V1000", &kOc13}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "onboard_isp_oc13_open_fuzz",
                                        fuzz_models::FamilyOf<COc13, RowOc13>(kOc13Records));
}

}  // namespace open_fuzz_onboard_isp_oc13
