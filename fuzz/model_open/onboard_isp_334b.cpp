// The open, start and frame reads of the cameras with on-camera processing on the sensor
// answering 0x334B or 0x334C (Oc03, Oc14, Oc15), against simulated cameras whose chip
// id, version byte and other register answers and frame trailers come from the input,
// with version words on the older clock generation and, for Oc14, below, inside and
// past its trailer range (model_open_fuzz.h gives the input's layout; [0] picks one of
// the records below).
#include "model_open_fuzz.h"
#include "models/onboard_isp/chip_334b_isp.h"

namespace open_fuzz_onboard_isp_334b {

using ostrel::models::onboard_isp::COc03;
using ostrel::models::onboard_isp::kOc03;
using ostrel::models::onboard_isp::kOc14;
using ostrel::models::onboard_isp::kOc15;
using ostrel::models::onboard_isp::Row334b;

constexpr fuzz_models::FuzzRecord<Row334b> kRecords[] = {
    {334, "SIM-M1304", &kOc03},       {335, "SIM-M1304-USB2", &kOc03},  {334, "SIM-M1304-V0400", &kOc03},
    {356, "SIM-M11FA", &kOc14},       {357, "SIM-M11FA-USB2", &kOc14},  {356, "SIM-M11FA-V0200", &kOc14},
    {356, "SIM-M11FA-V0400", &kOc14}, {356, "SIM-M11FA-V1000", &kOc14}, {358, "SIM-M12CB", &kOc15},
    {359, "SIM-M12CB-USB2", &kOc15},  {358, "SIM-M12CB-V0400", &kOc15}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<COc03, Row334b>(data, size, kRecords, "onboard_isp_334b_open_fuzz");
}

}  // namespace open_fuzz_onboard_isp_334b
