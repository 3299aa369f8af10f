// The open, start and frame reads of the cooled 9568 x 6380 cameras on the second FPGA
// register map, against simulated cameras whose chip id, version word, register answers
// and frame trailers come from the input (model_open_fuzz.h gives the input's layout;
// [0] picks one of the records below); then the monochrome camera's chamber sensor and
// uptime counter read from a camera whose humidity and temperature words ([15-18]) and
// counter words ([19-26]) come from the input, flags bit 3 taking the sensor away (its
// request then unknown) and flags bit 1 answering every read at random, short answers
// included. The frames are of a small region: the full frames pass 100 MB.
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cooled_d_9568 {

// The colour camera's records, then the monochrome one's.
constexpr fuzz_models::CameraRecord kRecords[] = {
    {833, "SIM-M12E8", 0xFFFF, 0x1291}, {834, "SIM-M12E8-USB2", 0xFFFF, 0x1291},
    {835, "SIM-M12EA", 0xFFFF, 0x1291}, {836, "SIM-M12EA-USB2", 0xFFFF, 0x1291}};
constexpr size_t kFirstMono = 2;

constexpr const char* kName = "cooled_d_9568_open_fuzz";
constexpr size_t kChamberWords = fuzz_models::kOpenHeader;  // temperature, humidity
constexpr size_t kCounterWords = kChamberWords + 4;         // 0x1F05-0x1F08

void ReadChamberAndUptime(const uint8_t* data, size_t size) {
  const camsim::ChamberSensor chamber{fuzz_models::BigWordAt(data, size, kChamberWords),
                                      fuzz_models::BigWordAt(data, size, kChamberWords + 2)};
  const auto edit = [&](camsim::Profile& profile, std::vector<camsim::Responder>& responders) {
    profile.chamber = (data[1] & 8) != 0 ? nullptr : &chamber;
    fuzz_models::AnswerFromInput(responders, 0x1F05, 0x1F08, data, size, kCounterWords);
  };
  fuzz_models::OnOpenedCamera(kRecords[kFirstMono + data[0] % 2], kName, data, edit,
                              [](fuzz_models::OpenedCamera& d) {
                                int32_t ht = 0;
                                uint32_t seconds = 0;
                                (void)d.GetChamberHT(&ht);
                                (void)d.GetUptime(&seconds);
                              });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords), kName);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  ReadChamberAndUptime(data, size);
  return 0;
}

}  // namespace open_fuzz_cooled_d_9568
