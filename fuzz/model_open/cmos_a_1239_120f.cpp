// Cameras 1239 and 120F (two records each) against simulated cameras whose sensor
// identity, register answers and frame delivery come from the input: the open, then a
// start at the input's resolution (the identity byte polled; a wrong one must end the
// start with nothing written to the sensor), a region of the input's size, speed,
// exposure, gain, the bin/skip mode, frames read with the input's delivery fault and a
// still switch both ways; then a stop.
//
// Input (model_open_fuzz.h's header): [0] record, [1] flags (bit 1 answers every read
// at random), [2-3] bits flipped in the identity the sensor answers, [4] gain / 10,
// [5] resolution, [6] bit 0 bin/skip, bit 1 the still's on flag, [7-10] exposure in
// microseconds (and the random reads' seed), [11-12] stream fault, [13-14] region / 8,
// [12] also the speed level.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_a_1239_120f {

using Record = fuzz_models::CameraRecord;
// What the start answers when the sensor never identified itself (the drivers'
// kSensorIdTimeout).
constexpr HRESULT kSensorIdTimeout = HRESULT(0x8007001F);

constexpr const char* kName1239 = "cmos_a_1239_120f_open_fuzz";

// The identity the sensor answers, its bits flipped by [2-3].
void FlipIdentity(const uint8_t* data, std::vector<camsim::Responder>& answers) {
  for (camsim::Responder& r : answers) {
    if (r.space == camsim::Space::kSensor) r.value ^= fuzz_models::Word(data + 2);
  }
}

void Run1239(const Record& record, uint8_t resolutions, const uint8_t* data, size_t size) {
  const auto edit = [data](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    FlipIdentity(data, answers);
  };
  fuzz_models::OnOpenedCamera(
      record, kName1239, data, edit,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        fuzz_models::InputStream stream(cam, profile, data, size);
        d.m_skip = data[6] & 1;
        const size_t mark = cam.trace().Mark();
        const HRESULT started = d.StartCamera(uint8_t(data[5] % resolutions));
        if (started == kSensorIdTimeout) {
          // A sensor that never identified itself is never programmed.
          for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
            if (op.space == camsim::Space::kRegister) std::abort();
          }
        }
        fuzz_models::ReadSmallRegion(d, data[13], data[14], 0);
        (void)d.SetSpeed(uint16_t(data[12] % 8), true);
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 10));
        (void)d.PlBaseSetBinSkipMode((data[6] & 1) == 0);
        (void)d.SwitchStill(uint8_t(data[5] / 4 % resolutions), uint8_t((data[6] >> 1) & 1), 0);
        fuzz_models::ReadSmallRegion(d, data[14], data[13], 0);
        (void)d.SwitchStill(uint8_t(data[5] % resolutions), 0, 0);
        (void)d.StopCamera();
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  static const Record kRecords[] = {{fuzz_models::RecordOfProduct(0x1239), "SIM-M1239"},
                                    {fuzz_models::RecordOfProduct(0x123A), "SIM-M1239-USB2"},
                                    {fuzz_models::RecordOfProduct(0x120F), "SIM-M120F"},
                                    {fuzz_models::RecordOfProduct(0x1210), "SIM-M120F-USB2"}};
  const size_t pick = data[0] % 4;
  if (pick < 2) {
    Run1239(kRecords[pick], 2, data, size);
  } else {
    Run1239(kRecords[pick], 3, data, size);
  }
  return 0;
}

}  // namespace open_fuzz_cmos_a_1239_120f
