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

namespace open_fuzz_cooled_d_cd14 {

using ostrel::models::cooled_d::CCd14;
using ostrel::models::cooled_d::RowCd14;

constexpr fuzz_models::FuzzRecord<RowCd14> kRecords[] = {{853, "SIM-M138C", &ostrel::models::cooled_d::kCd14},
                                                         {854, "SIM-M138C-USB2", &ostrel::models::cooled_d::kCd14}};

constexpr const char* kName = "cooled_d_cd14_open_fuzz";
constexpr size_t kSensorWords = fuzz_models::kOpenHeader;  // 0xDD00-0xDD03

void ReadTheSensors(const uint8_t* data, size_t size) {
  const auto edit = [&](camsim::Profile& /*profile*/, std::vector<camsim::Responder>& responders) {
    fuzz_models::AnswerFromInput(responders, 0xDD00, 0xDD03, data, size, kSensorWords);
  };
  fuzz_models::OnOpenedDriver<CCd14>(kRecords[data[0] % 2], kName, data, edit, [](CCd14& driver) {
    int32_t ht = 0;
    int16_t tenths = 0;
    (void)driver.GetChamberHT(&ht);
    (void)driver.GetEnvHT(&ht);
    (void)driver.GetTemperature(&tenths);
    (void)driver.GetTECTarget(&tenths);
    (void)driver.GetTecVoltage();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCd14>(kRecords));
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  ReadTheSensors(data, size);
  return 0;
}

}  // namespace open_fuzz_cooled_d_cd14
