// The open, start and frame reads of the five colour 0x294A cameras with the processor in
// the camera (CModel1312, 1324, 1300, 1322, 138E: the version word read at open choosing
// CModel138E's ISP state, the 68-byte trailer on every frame) at their readout indexes
// against simulated cameras whose chip id, version byte and other register answers and
// frame trailers come from the input (model_open_fuzz.h gives the input's layout; [0]
// picks one of the records below).
#include "model_open_fuzz.h"
#include "models/onboard_isp/cmodel_294a.h"

namespace open_fuzz_onboard_isp_cmodel_294a {

using ostrel::models::onboard_isp::CModel294a;
using ostrel::models::onboard_isp::RowCModel294a;
namespace onboard_isp = ostrel::models::onboard_isp;

constexpr fuzz_models::FuzzRecord<RowCModel294a> kRecords[] = {
    {398, "SIM-M1312", &onboard_isp::kCModel1312}, {399, "SIM-M1312-USB2", &onboard_isp::kCModel1312},
    {400, "SIM-M1324", &onboard_isp::kCModel1324}, {401, "SIM-M1324-USB2", &onboard_isp::kCModel1324},
    {402, "SIM-M1300", &onboard_isp::kCModel1300}, {403, "SIM-M1300-USB2", &onboard_isp::kCModel1300},
    {404, "SIM-M1322", &onboard_isp::kCModel1322}, {405, "SIM-M1322-USB2", &onboard_isp::kCModel1322},
    {406, "SIM-M138E", &onboard_isp::kCModel138E}, {407, "SIM-M138E-USB2", &onboard_isp::kCModel138E},
};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "onboard_isp_cmodel_294a_open_fuzz",
                                        fuzz_models::FamilyOf<CModel294a, RowCModel294a>(kRecords));
}

}  // namespace open_fuzz_onboard_isp_cmodel_294a
