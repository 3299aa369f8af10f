// The open, start and frame reads of the colour 0x294A camera with on-camera processing
// (Oc12: the version word read at open choosing the line packing, the 68-byte trailer on
// every frame) at its three resolution indexes against simulated cameras whose chip id,
// version byte and other register answers and frame trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/onboard_isp/chip_294a_isp.h"

namespace open_fuzz_onboard_isp_294a {

using ostrel::models::onboard_isp::COc12;
using ostrel::models::onboard_isp::kOc12;
using ostrel::models::onboard_isp::RowOc12;

constexpr fuzz_models::FuzzRecord<RowOc12> kOc12Records[] = {{352, "SIM-M1314", &kOc12},
                                                             {353, "SIM-M1314-USB2", &kOc12}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "onboard_isp_294a_open_fuzz",
                                        fuzz_models::FamilyOf<COc12, RowOc12>(kOc12Records));
}

}  // namespace open_fuzz_onboard_isp_294a
