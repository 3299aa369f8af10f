// The open, sensor start and frame reads of cameras 14A1, 14A2 and 151B against
// simulated cameras whose identity, register answers and frame delivery come from the
// input: the identity the start waits for (14A1 and 14A2: the FPGA's at 0xFFFF; 151B:
// the sensor's high byte at 0x3107), flipped by [2-3] unless flags bit 0 keeps it; every
// read answered at random on flags bit 1; short, silent, stalled or cut frames by [11]
// and [12]. On a camera that opened: a start at index [5], a small region of [13-14] x 8
// pixels read twice (the second as a still), an exposure of [7-10] microseconds, gain
// [4] x 8, speed [6] % 5, deep samples on [6] bit 1 (14A1, 14A2), the black level [4]
// (14A2), the input's region written, the still switch there and back, stop and close.
// Nothing may crash or hang.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_a_14a1_151b {

constexpr const char* kName14A1 = "cmos_a_14a1_151b_open_fuzz";

constexpr fuzz_models::CameraRecord kRecords14A1[] = {
    {696, "SIM-M14A1"}, {697, "SIM-M14A2"}, {698, "SIM-M151B"}};

// `deep`: the 14A1 boards switch their bit depth.
void Run14A1(const fuzz_models::CameraRecord& r, bool deep, camsim::Space id_space, uint32_t id_reg,
             const uint8_t* data, size_t size) {
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const auto edit = [&](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& a : answers) {
      if (a.space == id_space && a.address == id_reg) a.value ^= flip;
    }
  };
  fuzz_models::OnOpenedCamera(
      r, kName14A1, data, edit,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        fuzz_models::InputStream stream(cam, profile, data, size);
        d.m_pixel_format = 0;
        fuzz_models::StartAndReadRegion(d, r.index, data[5], data[13], data[14],
                                        fuzz_models::kOpenTrailer);
        (void)d.StartCamera(uint8_t(data[5] % 3));
        if (deep) d.SetHighBitDepth((data[6] & 2) != 0);
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 8));
        (void)d.SetBlackLevel(data[4]);
        (void)d.SetSpeed(uint16_t(data[6] % 5), true);
        fuzz_models::WriteInputRegion(d, data);
        (void)d.SwitchStill(uint8_t((data[5] + 1) % 3), 1, 0);
        (void)d.SwitchStill(uint8_t(data[5] % 3), 0, 0);
        (void)d.StopCamera();
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  switch (data[0] % std::size(kRecords14A1)) {
    case 0:
      Run14A1(kRecords14A1[0], true, camsim::Space::kFpga, 0xFFFF, data, size);
      break;
    case 1:
      Run14A1(kRecords14A1[1], true, camsim::Space::kFpga, 0xFFFF, data, size);
      break;
    default:
      Run14A1(kRecords14A1[2], false, camsim::Space::kSensor, 0x3107, data, size);
      break;
  }
  return 0;
}

}  // namespace open_fuzz_cmos_a_14a1_151b
