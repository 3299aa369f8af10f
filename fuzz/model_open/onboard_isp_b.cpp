// The open, start and frame reads of the colour cameras with on-camera processing on
// the 16-bit-address sensors (Oc16 and Oc23 on pair lists, Oc17 and Oc18 in bulk
// requests) at both readout indexes against simulated cameras whose chip id, version
// byte, version word and other register answers and frame trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/onboard_isp/oc16_oc23.h"
#include "models/onboard_isp/oc17_oc18.h"

namespace open_fuzz_onboard_isp_b {

using ostrel::models::onboard_isp::COc16;
using ostrel::models::onboard_isp::COc17;
using ostrel::models::onboard_isp::RowOc16;
using ostrel::models::onboard_isp::RowOc17;

constexpr fuzz_models::FuzzRecord<RowOc16> kOc16Oc23[] = {
    {360, "SIM-M1388", &ostrel::models::onboard_isp::kOc16},
    {361, "SIM-M1388-USB2", &ostrel::models::onboard_isp::kOc16},
    {376, "SIM-M14CA", &ostrel::models::onboard_isp::kOc23},
    {377, "SIM-M14CA-USB2", &ostrel::models::onboard_isp::kOc23}};
constexpr fuzz_models::FuzzRecord<RowOc17> kOc17Oc18[] = {
    {362, "SIM-M13A9", &ostrel::models::onboard_isp::kOc17},
    {363, "SIM-M13A9-USB2", &ostrel::models::onboard_isp::kOc17},
    {364, "SIM-M14A9", &ostrel::models::onboard_isp::kOc18},
    {365, "SIM-M14A9-USB2", &ostrel::models::onboard_isp::kOc18}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "onboard_isp_b_open_fuzz",
                                        fuzz_models::FamilyOf<COc16>(kOc16Oc23),
                                        fuzz_models::FamilyOf<COc17>(kOc17Oc18));
}

}  // namespace open_fuzz_onboard_isp_b
