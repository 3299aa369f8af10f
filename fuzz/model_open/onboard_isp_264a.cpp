// The open, start and frame reads of the colour 0x264A cameras with on-camera processing
// (Oc04, Oc07) at both readout indexes against simulated cameras whose chip id, version
// byte, register answers and frame trailers come from the input, with Oc04's version
// words below the processor's range, inside it without the readout-mode register, at its
// last word and past it (model_open_fuzz.h gives the input's layout; [0] picks one of the
// records below).
#include "model_open_fuzz.h"
#include "models/onboard_isp/chip_264a_isp.h"

namespace open_fuzz_onboard_isp_264a {

using ostrel::models::onboard_isp::COc264a;
using ostrel::models::onboard_isp::kOc04;
using ostrel::models::onboard_isp::kOc07;
using ostrel::models::onboard_isp::Row264aIsp;

constexpr fuzz_models::FuzzRecord<Row264aIsp> kOc264aRecords[] = {
    {336, "SIM-M1138", &kOc04},       {337, "SIM-M1138-USB2", &kOc04},  {342, "SIM-M114C", &kOc07},
    {343, "SIM-M114C-USB2", &kOc07},  {336, "SIM-M1138-V01FF", &kOc04}, {336, "SIM-M1138-V0300", &kOc04},
    {336, "SIM-M1138-V0FFF", &kOc04}, {336, "SIM-M1138-V1000", &kOc04}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "onboard_isp_264a_open_fuzz",
                                        fuzz_models::FamilyOf<COc264a, Row264aIsp>(kOc264aRecords));
}

}  // namespace open_fuzz_onboard_isp_264a
