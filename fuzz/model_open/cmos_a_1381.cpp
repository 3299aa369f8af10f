// The open, start and frame reads of the CCmos cameras with directly addressed sensor
// registers against simulated cameras whose answers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then,
// on a camera that opened, with the sensor's ready word and the FPGA version flipped by
// [2-3]: a start at the index [5], an exposure of [7-10] microseconds (0 and the longest
// among them), gain, each speed level and one past them, the region of [13] x [14] x 8
// pixels, the still switch there and back, and stop. A ready word that never comes ends
// the start; nothing may crash, hang or write past a buffer.
#include "model_open_fuzz.h"
#include "models/cmos_a/model_1381.h"

namespace open_fuzz_cmos_a_1381 {

namespace ca = ostrel::models::cmos_a;

const fuzz_models::FuzzRecord<ca::DirectRow> kRecords1381[] = {
    {412, "SIM-M1381", &ca::kCModel1381}, {624, "SIM-M13C3", &ca::kCModel13C3}, {411, "SIM-M1107", &ca::kCModel1107},
    {409, "SIM-M110F", &ca::kCModel110F}, {410, "SIM-M1106", &ca::kCModel1106}, {413, "SIM-M1208", &ca::kCModel1208},
    {414, "SIM-M128C", &ca::kCModel128C}, {415, "SIM-M1108", &ca::kCModel1108}};
constexpr const char* kName1381 = "cmos_a_1381_open_fuzz";

void RunSettings1381(const uint8_t* data) {
  const uint16_t flip = fuzz_models::Word(data + 2);
  const auto hostile = [flip](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& r : answers) r.value ^= flip;
  };
  const auto& r = kRecords1381[data[0] % std::size(kRecords1381)];
  fuzz_models::OnOpenedDriver<ca::CModel1381>(r, kName1381, data, hostile, [&](ca::CModel1381& d) {
    const uint8_t resolutions = r.row->resolutions;
    (void)d.StartCamera(uint8_t(data[5] % resolutions));
    (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
    (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
    for (uint16_t level = 0; level < 4; ++level) (void)d.SetSpeedInternal(level, true);
    fuzz_models::WriteInputRegion(d, data);
    (void)d.SwitchStill(uint8_t((data[5] + 1) % resolutions), 1, 0);
    (void)d.SwitchStill(uint8_t(data[5] % resolutions), 0, 0);
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzModelOpen<ca::CModel1381, ca::DirectRow>(data, size, kRecords1381, kName1381);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings1381(data);
  return 0;
}

}  // namespace open_fuzz_cmos_a_1381
