// The open, start and frame reads of the 0x226A camera with on-camera processing, against
// simulated cameras whose chip id, version byte and other register answers and frame
// trailers come from the input, with version words below the current range, on the
// slower stamp clock, at the range's last word and past it (model_open_fuzz.h gives the
// input's layout; [0] picks one of the records below). The camera has no region: every
// frame is the readout's whole frame.
#include "model_open_fuzz.h"
#include "models/onboard_isp/oc21.h"

namespace open_fuzz_onboard_isp_oc21 {

using ostrel::models::onboard_isp::COc21;
using ostrel::models::onboard_isp::kOc21;
using ostrel::models::onboard_isp::RowOc21;

constexpr fuzz_models::FuzzRecord<RowOc21> kRecords[] = {
    {372, "SIM-M1134", &kOc21},       {373, "SIM-M1134-USB2", &kOc21},  {372, "SIM-M1134-V01FF", &kOc21},
    {372, "SIM-M1134-V0400", &kOc21}, {372, "SIM-M1134-V0FFF", &kOc21}, {372, "SIM-M1134-V1000", &kOc21}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<COc21, RowOc21>(data, size, kRecords, "onboard_isp_oc21_open_fuzz");
}

}  // namespace open_fuzz_onboard_isp_oc21
