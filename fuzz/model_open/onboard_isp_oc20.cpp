// The open, start and frame reads of the colour 0x533B camera with on-camera processing
// (Oc20: no version word at open, the 68-byte trailer on every frame) at its four
// resolution indexes against simulated cameras whose chip id, version byte and other
// register answers and frame trailers come from the input (model_open_fuzz.h gives the
// input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/onboard_isp/oc20.h"

namespace open_fuzz_onboard_isp_oc20 {

using ostrel::models::onboard_isp::COc20;
using ostrel::models::onboard_isp::kOc20;
using ostrel::models::onboard_isp::RowOc20;

constexpr fuzz_models::FuzzRecord<RowOc20> kOc20Records[] = {{370, "SIM-M12C7", &kOc20},
                                                             {371, "SIM-M12C7-USB2", &kOc20}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "onboard_isp_oc20_open_fuzz",
                                        fuzz_models::FamilyOf<COc20, RowOc20>(kOc20Records));
}

}  // namespace open_fuzz_onboard_isp_oc20
