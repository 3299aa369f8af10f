// The open, start and frame reads of the colour 0x250A cameras with on-camera processing
// (Oc06 without version word, Oc19 and Oc24 on firmware below the processor range,
// between the two ranges, at their last word and past them), against simulated cameras
// whose chip id, version byte and other register answers and frame trailers come from
// the input (model_open_fuzz.h gives the input's layout; [0] picks one of the records
// below).
#include "model_open_fuzz.h"
#include "models/onboard_isp/chip_250a_isp.h"

namespace open_fuzz_onboard_isp_250a {

using ostrel::models::onboard_isp::COc250a;
using ostrel::models::onboard_isp::kOc06;
using ostrel::models::onboard_isp::kOc19;
using ostrel::models::onboard_isp::kOc24;
using ostrel::models::onboard_isp::Row250aIsp;

constexpr fuzz_models::FuzzRecord<Row250aIsp> kRecords[] = {
    {340, "SIM-M111C", &kOc06},       {341, "SIM-M111C-USB2", &kOc06},
    {366, "SIM-M116A", &kOc19},       {367, "SIM-M116A-USB2", &kOc19},
    {378, "SIM-M118A", &kOc24},       {379, "SIM-M118A-USB2", &kOc24},
    {366, "SIM-M116A-V0201", &kOc19}, {366, "SIM-M116A-V1000", &kOc19},
    {378, "SIM-M118A-V0202", &kOc24}, {378, "SIM-M118A-V0FFF", &kOc24}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<COc250a, Row250aIsp>(data, size, kRecords,
                                                         "onboard_isp_250a_open_fuzz");
}

}  // namespace open_fuzz_onboard_isp_250a
