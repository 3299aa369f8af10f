// The open, start and frame reads of the colour 1920 x 1080 0x250A camera with on-camera
// processing (Oc02) on USB 3 and USB 2, and on firmware below, at the ends of and past its
// processor range, against simulated cameras whose chip id, version byte and other
// register answers and frame trailers come from the input (model_open_fuzz.h gives the
// input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/onboard_isp/oc02.h"

namespace open_fuzz_onboard_isp_oc02 {

using ostrel::models::onboard_isp::COc02;
using ostrel::models::onboard_isp::kOc02;
using ostrel::models::onboard_isp::RowOc02;

constexpr fuzz_models::FuzzRecord<RowOc02> kRecords[] = {
    {332, "SIM-M11C0", &kOc02},       {333, "SIM-M11C0-USB2", &kOc02},  {332, "SIM-M11C0-V0201", &kOc02},
    {332, "SIM-M11C0-V0202", &kOc02}, {332, "SIM-M11C0-V0FFF", &kOc02}, {332, "SIM-M11C0-V1000", &kOc02}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<COc02, RowOc02>(data, size, kRecords, "onboard_isp_oc02_open_fuzz");
}

}  // namespace open_fuzz_onboard_isp_oc02
