// The open, start and frame reads of the cameras with on-camera processing on the 0x12xx
// sensors (Oc26 on the square 0x1254 sensor, Oc27 and Oc29 on the 0x1252 sensor),
// against simulated cameras whose chip id, version byte and other register answers and
// frame trailers come from the input (model_open_fuzz.h gives the input's layout; [0]
// picks one of the records below). Oc26 reads its frames through its region, the 0x1252
// cameras the readout's whole frame.
#include "model_open_fuzz.h"
#include "models/onboard_isp/chip_1252_isp.h"

namespace open_fuzz_onboard_isp_1252 {

using ostrel::models::onboard_isp::COc12xx;
using ostrel::models::onboard_isp::kOc26;
using ostrel::models::onboard_isp::kOc27;
using ostrel::models::onboard_isp::kOc29;
using ostrel::models::onboard_isp::Row12xx;

constexpr fuzz_models::FuzzRecord<Row12xx> kRecords[] = {
    {382, "SIM-M128D", &kOc26}, {383, "SIM-M128D-USB2", &kOc26}, {384, "SIM-M1252", &kOc27},
    {385, "SIM-M1252-USB2", &kOc27}, {388, "SIM-M1254", &kOc29}, {389, "SIM-M1254-USB2", &kOc29}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<COc12xx, Row12xx>(data, size, kRecords, "onboard_isp_1252_open_fuzz");
}

}  // namespace open_fuzz_onboard_isp_1252
