// The open, start and frame reads of the colour 4928 x 4928 camera with on-camera
// processing (CModel13AD: the chip id and version byte at open, no version word, the
// 68-byte trailer on every frame) at its three readouts against simulated cameras whose
// chip id, version byte and other register answers and frame trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/onboard_isp/cmodel_13ad.h"

namespace open_fuzz_onboard_isp_cmodel_13ad {

using ostrel::models::onboard_isp::C13AD;
using ostrel::models::onboard_isp::kCModel13AD;
using ostrel::models::onboard_isp::Row13AD;

constexpr fuzz_models::FuzzRecord<Row13AD> k13ADRecords[] = {{396, "SIM-M13AD", &kCModel13AD},
                                                             {397, "SIM-M13AD-USB2", &kCModel13AD}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "onboard_isp_cmodel_13ad_open_fuzz",
                                        fuzz_models::FamilyOf<C13AD, Row13AD>(k13ADRecords));
}

}  // namespace open_fuzz_onboard_isp_cmodel_13ad
