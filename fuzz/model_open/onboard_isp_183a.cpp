// The open, start and frame reads of the colour 0x183A cameras with on-camera processing
// (Oc28 and Oc30), against simulated cameras whose chip id, version byte and other
// register answers and frame trailers come from the input, with Oc28's version words
// below both ranges, at the window range's first word, on the slower stamp clock, at
// its first word and past the range (model_open_fuzz.h gives the input's layout; [0]
// picks one of the records below). The cameras have no region: every frame is the
// readout's whole frame.
#include "model_open_fuzz.h"
#include "models/onboard_isp/chip_183a_isp.h"

namespace open_fuzz_onboard_isp_183a {

using ostrel::models::onboard_isp::COc183a;
using ostrel::models::onboard_isp::kOc28;
using ostrel::models::onboard_isp::kOc30;
using ostrel::models::onboard_isp::Row183aIsp;

constexpr fuzz_models::FuzzRecord<Row183aIsp> kRecords[] = {
    {386, "SIM-M1122", &kOc28},       {387, "SIM-M1122-USB2", &kOc28},  {390, "SIM-M1328", &kOc30},
    {391, "SIM-M1328-USB2", &kOc30},  {386, "SIM-M1122-V0200", &kOc28}, {386, "SIM-M1122-V0204", &kOc28},
    {386, "SIM-M1122-V04FF", &kOc28}, {386, "SIM-M1122-V0500", &kOc28}, {386, "SIM-M1122-V1000", &kOc28}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<COc183a, Row183aIsp>(data, size, kRecords, "onboard_isp_183a_open_fuzz");
}

}  // namespace open_fuzz_onboard_isp_183a
