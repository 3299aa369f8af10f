// The open, start and frame reads of CModel1256 (the 0x1254 sensor at its full width with
// on-camera processing) against simulated cameras whose chip id, version byte and other
// register answers and frame trailers come from the input (model_open_fuzz.h gives the
// input's layout; [0] picks one of the records below, [5] any of the five readouts).
#include "model_open_fuzz.h"
#include "models/onboard_isp/cmodel_1256.h"

namespace open_fuzz_onboard_isp_cmodel_1256 {

using ostrel::models::onboard_isp::CModel1256;
using ostrel::models::onboard_isp::kCModel1256;
using ostrel::models::onboard_isp::Row1256;

constexpr fuzz_models::FuzzRecord<Row1256> kRecords[] = {{394, "SIM-M1256", &kCModel1256},
                                                         {395, "SIM-M1256-USB2", &kCModel1256}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<CModel1256, Row1256>(data, size, kRecords, "onboard_isp_cmodel_1256_open_fuzz");
}

}  // namespace open_fuzz_onboard_isp_cmodel_1256
