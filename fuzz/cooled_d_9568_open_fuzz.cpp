// The open, start and frame reads of the cooled 9568 x 6380 cameras on the second FPGA
// register map, against simulated cameras whose chip id, version word, register answers
// and frame trailers come from the input (model_open_fuzz.h gives the input's layout;
// [0] picks one of the records below); then the monochrome camera's chamber sensor and
// uptime counter read from a camera whose humidity and temperature words ([15-18]) and
// counter words ([19-26]) come from the input, flags bit 3 taking the sensor away (its
// request then unknown) and flags bit 1 answering every read at random, short answers
// included. The frames are of a small region: the full frames pass 100 MB.
#include <algorithm>
#include <array>
#include <vector>

#include "model_open_fuzz.h"
#include "models/cooled_d/large_9568.h"

namespace {

using ostrel::models::cooled_d::CCooledD12;
using ostrel::models::cooled_d::CCooledD13;
using ostrel::models::cooled_d::Sensor9568Row;

constexpr fuzz_models::FuzzRecord<Sensor9568Row> kColour[] = {
    {833, "SIM-M12E8", &ostrel::models::cooled_d::kD12}, {834, "SIM-M12E8-USB2", &ostrel::models::cooled_d::kD12}};
constexpr fuzz_models::FuzzRecord<Sensor9568Row> kMono[] = {
    {835, "SIM-M12EA", &ostrel::models::cooled_d::kD13}, {836, "SIM-M12EA-USB2", &ostrel::models::cooled_d::kD13}};

constexpr const char* kName = "cooled_d_9568_open_fuzz";
constexpr size_t kChamberWords = fuzz_models::kOpenHeader;  // temperature, humidity
constexpr size_t kCounterWords = kChamberWords + 4;         // 0x1F05-0x1F08

// The input's 16-bit word at `at` (big end first, as the camera sends it), 0 past the end.
uint16_t WordAt(const uint8_t* data, size_t size, size_t at) {
  return at + 1 < size ? uint16_t(data[at] << 8 | data[at + 1]) : 0;
}

void ReadChamberAndUptime(const uint8_t* data, size_t size) {
  const fuzz_models::FuzzRecord<Sensor9568Row>& r = kMono[data[0] % 2];
  camsim::Profile profile = *camsim::FindProfile(r.profile);
  const camsim::ChamberSensor chamber{WordAt(data, size, kChamberWords), WordAt(data, size, kChamberWords + 2)};
  profile.chamber = (data[1] & 8) != 0 ? nullptr : &chamber;
  std::vector<camsim::Responder> responders(profile.responders.begin(), profile.responders.end());
  for (camsim::Responder& a : responders) {
    if (a.space == camsim::Space::kRegister && a.address >= 0x1F05 && a.address <= 0x1F08) {
      a.value = WordAt(data, size, kCounterWords + 2 * (a.address - 0x1F05));
    }
  }
  profile.responders = responders;

  camsim::Simulator sim;
  camsim::SimCamera& cam = sim.Plug(profile);
  ostrel::SetUsbBackendForTesting(&sim.backend());
  {
    const std::filesystem::path ini = std::filesystem::temp_directory_path() / (std::string(kName) + ".ini");
    std::filesystem::remove(ini);
    ostrel::Implcfg config("FuzzCam", "ini=" + ini.string());
    auto driver = std::make_unique<CCooledD13>(*r.row, ostrel::Models().at(r.index), &config, sim.Path(cam));
    if (SUCCEEDED(driver->OpenUSB(nullptr))) {
      fuzz_models::AnswerAtRandom(cam, data[1], data + 7);
      int32_t ht = 0;
      uint32_t seconds = 0;
      (void)driver->GetChamberHT(&ht);
      (void)driver->GetUptime(&seconds);
    }
    driver.reset();
  }
  ostrel::SetUsbBackendForTesting(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCooledD12>(kColour),
                                       fuzz_models::FamilyOf<CCooledD13>(kMono));
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  ReadChamberAndUptime(data, size);
  return 0;
}
