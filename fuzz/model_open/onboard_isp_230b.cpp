// The open, start and frame reads of the 0x230B cameras with on-camera processing (Oc09,
// Oc10, Oc11), against simulated cameras whose chip id, version byte and other register
// answers and frame trailers come from the input, with Oc09 on version words below its
// trailer range, at the last word of its early readout register and past the range
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/onboard_isp/chip_230b_isp.h"

namespace open_fuzz_onboard_isp_230b {

using ostrel::models::onboard_isp::C230bIsp;
using ostrel::models::onboard_isp::kOc09;
using ostrel::models::onboard_isp::kOc10;
using ostrel::models::onboard_isp::kOc11;
using ostrel::models::onboard_isp::Row230bIsp;

constexpr fuzz_models::FuzzRecord<Row230bIsp> kRecords[] = {
    {346, "SIM-M111A", &kOc09},       {347, "SIM-M111A-USB2", &kOc09},  {348, "SIM-M1217", &kOc10},
    {349, "SIM-M1217-USB2", &kOc10},  {350, "SIM-M134B", &kOc11},       {351, "SIM-M134B-USB2", &kOc11},
    {346, "SIM-M111A-V01FF", &kOc09}, {346, "SIM-M111A-V0500", &kOc09}, {346, "SIM-M111A-V1000", &kOc09}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<C230bIsp, Row230bIsp>(data, size, kRecords, "onboard_isp_230b_open_fuzz");
}

}  // namespace open_fuzz_onboard_isp_230b
