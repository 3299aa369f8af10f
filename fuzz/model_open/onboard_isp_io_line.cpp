// The open, start and frame reads of the colour I/O-line cameras with on-camera
// processing on the 0x541A sensors (Oc08, Oc25, Oc31), against simulated cameras whose
// identification, firmware word and other register answers and frame trailers come from
// the input (model_open_fuzz.h gives the input's layout; [0] picks one of the records
// below).
#include "model_open_fuzz.h"
#include "models/onboard_isp/io_line_isp.h"

namespace open_fuzz_onboard_isp_io_line {

using ostrel::models::onboard_isp::COcIoLine;
using ostrel::models::onboard_isp::kOc08;
using ostrel::models::onboard_isp::kOc25;
using ostrel::models::onboard_isp::kOc31;
using ostrel::models::onboard_isp::RowIoLineIsp;

const fuzz_models::FuzzRecord<RowIoLineIsp> kRecords[] = {
    {344, "SIM-M14B0", &kOc08}, {345, "SIM-M14B0-USB2", &kOc08}, {380, "SIM-M14B4", &kOc25},
    {381, "SIM-M14B4-USB2", &kOc25}, {392, "SIM-M14B8", &kOc31}, {393, "SIM-M14B8-USB2", &kOc31}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<COcIoLine, RowIoLineIsp>(data, size, kRecords, "onboard_isp_io_line_open_fuzz");
}

}  // namespace open_fuzz_onboard_isp_io_line
