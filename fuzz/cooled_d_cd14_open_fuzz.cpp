// The open, start and frame reads of the cooled Cd14 camera, against simulated cameras
// whose chip id, version byte, register answers and 196-byte trailers (their statistics
// words among them) come from the input (model_open_fuzz.h gives the input's layout; [0]
// picks one of the records below); then the thermometer, both humidity and temperature
// sensors and the cooler target read from a camera whose words ([15-22]) come from the
// input, flags bit 1 answering every read at random. The frames are of a small region:
// the full frames pass 100 MB.
#include <vector>

#include "model_open_fuzz.h"
#include "models/cooled_d/cd14.h"

namespace {

using ostrel::models::cooled_d::CCd14;
using ostrel::models::cooled_d::RowCd14;

constexpr fuzz_models::FuzzRecord<RowCd14> kRecords[] = {{853, "SIM-M138C", &ostrel::models::cooled_d::kCd14},
                                                         {854, "SIM-M138C-USB2", &ostrel::models::cooled_d::kCd14}};

constexpr const char* kName = "cooled_d_cd14_open_fuzz";
constexpr size_t kSensorWords = fuzz_models::kOpenHeader;  // 0xDD00-0xDD03

// The input's 16-bit word at `at` (big end first), 0 past the end.
uint16_t WordAt(const uint8_t* data, size_t size, size_t at) {
  return at + 1 < size ? uint16_t(data[at] << 8 | data[at + 1]) : 0;
}

void ReadTheSensors(const uint8_t* data, size_t size) {
  const fuzz_models::FuzzRecord<RowCd14>& r = kRecords[data[0] % 2];
  camsim::Profile profile = *camsim::FindProfile(r.profile);
  std::vector<camsim::Responder> responders(profile.responders.begin(), profile.responders.end());
  for (camsim::Responder& a : responders) {
    if (a.space == camsim::Space::kRegister && a.address >= 0xDD00 && a.address <= 0xDD03) {
      a.value = WordAt(data, size, kSensorWords + 2 * (a.address - 0xDD00));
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
    auto driver = std::make_unique<CCd14>(*r.row, ostrel::Models().at(r.index), &config, sim.Path(cam));
    if (SUCCEEDED(driver->OpenUSB(nullptr))) {
      fuzz_models::AnswerAtRandom(cam, data[1], data + 7);
      int32_t ht = 0;
      int16_t tenths = 0;
      (void)driver->GetChamberHT(&ht);
      (void)driver->GetEnvHT(&ht);
      (void)driver->GetTemperature(&tenths);
      (void)driver->GetTECTarget(&tenths);
      (void)driver->GetTecVoltage();
    }
    driver.reset();
  }
  ostrel::SetUsbBackendForTesting(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCd14>(kRecords));
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  ReadTheSensors(data, size);
  return 0;
}
