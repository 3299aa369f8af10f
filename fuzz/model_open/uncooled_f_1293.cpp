// The open, start and frame reads of cameras 1293 (register pairs) and 154C (register
// triples), both records each, against simulated cameras whose chip id, capability byte,
// register answers and trailers come from the input (model_open_fuzz.h gives the input's
// layout; [0] picks one of the four records); then, on a camera that opened, the settings
// pass of settings_6224.h.
#include "model_open_fuzz.h"
#include "models/uncooled_f/model_1293.h"
#include "models/uncooled_f/model_154c.h"
#include "settings_6224.h"

namespace open_fuzz_uncooled_f_1293 {

namespace uf = ostrel::models::uncooled_f;
namespace g2 = ostrel::models::group2;

const fuzz_models::FuzzRecord<g2::Cm2811Row> kRecords1293[] = {
    {942, "SIM-M1293", &uf::RowCPid1293()}, {943, "SIM-M1293-USB2", &uf::RowCPid1293()}};
const fuzz_models::FuzzRecord<g2::Cm2809Row> kRecords154C[] = {
    {944, "SIM-M154C", &uf::RowCPid154C()}, {945, "SIM-M154C-USB2", &uf::RowCPid154C()}};
constexpr const char* kName1293 = "uncooled_f_1293_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzModelFamilies(
      data, size, kName1293, fuzz_models::FamilyOf<uf::CPid1293, g2::Cm2811Row>(kRecords1293),
      fuzz_models::FamilyOf<uf::CPid154C, g2::Cm2809Row>(kRecords154C));
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  const size_t pick = data[0] % 4;
  if (pick < 2) {
    fuzz_models::RunSettings6224<uf::CPid1293>(kRecords1293[pick], kName1293, data, size);
  } else {
    fuzz_models::RunSettings6224<uf::CPid154C>(kRecords154C[pick - 2], kName1293, data, size);
  }
  return 0;
}

}  // namespace open_fuzz_uncooled_f_1293
