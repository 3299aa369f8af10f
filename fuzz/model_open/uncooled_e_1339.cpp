// The open, start and frame reads of camera 1339 (both records: chip id 0x1200 at 0xFF00,
// the EEPROM's HDR record, the version word at 0xFE00, the sensor link trained at every
// start, two resolutions, the 68-byte trailer) against simulated cameras whose chip id,
// register answers and trailer bytes come from the input (model_open_fuzz.h gives the
// input's layout; [0] picks one of the records below). A second pass opens the camera
// with the input's EEPROM bytes ([15...] from address 72: the marker and K, B and
// threshold) and link states ([7] and [8] in turn, then [8] for good), starts it at the
// readout [5] and depth [6], sets a bandwidth of [4] and a frame rate of [11] (0
// included), an exposure of [7-10] microseconds, a list of 1 to 4 row bands ([12]) of
// [13]-derived heights and [14]-derived gaps (the base's check and the frame's edges may
// refuse it) with a frame read of the bands, trigger counts of [12] with the trigger stop,
// pause and the still switch.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_e_1339 {

constexpr fuzz_models::CameraRecord kRecords1339[] = {
    {582, "SIM-M1339", 0xFF00, 0x1200},
    {583, "SIM-M1339-USB2", 0xFF00, 0x1200}};
constexpr const char* kName1339 = "uncooled_e_1339_open_fuzz";

// Bands over the columns 8..272 from row 8 x [14] on, each 8 x (1 + [13] % 8) rows high
// with a gap of [14] rows; the last may leave the frame.
std::vector<ostrel::RoiRect> BandsOf1339(const uint8_t* data) {
  std::vector<ostrel::RoiRect> bands;
  int32_t top = 8 * data[14];
  for (int i = 0; i <= data[12] % 4; ++i) {
    const int32_t h = 8 * (1 + (data[13] + i) % 8);
    bands.push_back({8, top, 272, top + h});
    top += h + data[14];
  }
  return bands;
}

void RunSettings1339(fuzz_models::OpenedCamera& d, const uint8_t* data, size_t size, const camsim::Profile& profile,
                     camsim::SimCamera& cam) {
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  const fuzz_models::InputStream stream(cam, profile, data, size);
  d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
  if (FAILED(d.StartCamera(data[5] % 2))) return;
  (void)d.StartSensor();
  (void)d.SetBandwidth(uint8_t(data[4] % 101), true);  // 0 included
  (void)d.SetPrecise(data[11]);                        // 0 included
  (void)d.SetExpoTimeInternal(uint32_t(data[7] | data[8] << 8 | data[9] << 16 | uint32_t(data[10]) << 24));
  const std::vector<ostrel::RoiRect> bands = BandsOf1339(data);
  ostrel::RoiRect summary{};
  if (SUCCEEDED(d.CheckRoiList(&summary, bands.data(), uint32_t(bands.size())))) {
    d.WriteRoiListRegisters(bands.data(), uint32_t(bands.size()), summary);
    const uint32_t w = uint32_t(std::max(summary.right - summary.left, 1));
    const uint32_t h = uint32_t(std::max(summary.bottom - summary.top, 1));
    std::vector<uint8_t> buffer(size_t(w) * h * 3 + fuzz_models::kOpenTrailer);
    ostrel::PlbFrame frame;
    frame.data = buffer.data();
    frame.pixel_format = d.m_pixel_format;
    (void)d.ReadFrame(frame, w, h, nullptr);
  }
  d.WriteRoiListRegisters(nullptr, 0, ostrel::RoiRect{});
  // No frame is read in a trigger mode: the read would wait for a trigger without end.
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  (void)d.SoftwareTrigger(uint16_t(data[12]));
  (void)d.SoftwareTrigger(0);
  (void)d.SoftwareTrigger(0xFFFF);
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  (void)d.Pause(1);
  (void)d.Pause(0);
  (void)d.SwitchStill(1, 1, 0);
  (void)d.SwitchStill(0, 0, 0);
  fuzz_models::ReadSmallRegion(d, data[13], data[14], fuzz_models::kOpenTrailer);
  (void)d.StopCamera();
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords1339), kName1339);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  const auto& r = kRecords1339[data[0] % std::size(kRecords1339)];
  std::vector<uint8_t> eeprom;
  std::vector<uint16_t> states;
  fuzz_models::OnOpenedCamera(
      r, kName1339, data,
      [&](camsim::Profile& profile, std::vector<camsim::Responder>& answers) {
        fuzz_models::EepromFromInput(profile, eeprom, data, size, 72, 96);
        // Each host read is two requests: every state is answered twice.
        states = {data[7], data[7], data[8], data[8]};
        for (camsim::Responder& a : answers) {
          if (a.space == camsim::Space::kRegister && a.address == 0x7E00) a.sequence = states;
        }
      },
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        RunSettings1339(d, data, size, profile, cam);
      });
  return 0;
}

}  // namespace open_fuzz_uncooled_e_1339
