// The open, start and frame reads of the 3072 x 2048 cameras with FPGA-generated frame
// timing (CModel1268 over cameras 1268 and 126A: the chip id 0x178A polled at 0xFFFF for
// 2 s, 126A's revision byte, the version word at 0xFEFF, two readouts, the 68-byte
// trailer with its frame counter 20 and its time stamp 12 bytes before the end) against
// simulated cameras whose chip id and other register answers and trailer bytes come from
// the input (model_open_fuzz.h gives the input's layout; [0] picks one of the records
// below). A second pass answers the version word with the input's [7-8], starts the
// opened camera in a trigger mode ([5] bit 0: software, else external), triggers the count
// [9] (0 cancels), cancels, triggers one frame and returns to video mode, then starts
// again and reads a small region ([13-14]) with the input's stream fault and trailer patch.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_c_1268 {

constexpr fuzz_models::CameraRecord k1268Records[] = {
    {884, "SIM-M1268", 0xFFFF, 0x178A},
    {885, "SIM-M1268-USB2", 0xFFFF, 0x178A},
    {912, "SIM-M126A", 0xFFFF, 0x178A},
    {913, "SIM-M126A-USB2", 0xFFFF, 0x178A}};

void TriggerThenRead(fuzz_models::OpenedCamera& d, size_t record, const uint8_t* data, size_t size,
                     const camsim::Profile& profile, camsim::SimCamera& cam) {
  camsim::FrameStream::Settings settings;
  settings.frame = *profile.frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(cam, settings);
  const std::span<const uint8_t> patch(
      data + fuzz_models::kOpenHeader,
      std::min(fuzz_models::kOpenTrailer, size - fuzz_models::kOpenHeader));
  stream.SetFaults(
      fuzz_models::StreamFaultsOf(data[11], data[12], data[1], patch, fuzz_models::kOpenTrailer));
  d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
  d.m_trigger_mode = (data[5] & 1) != 0 ? 1 : 2;
  if (SUCCEEDED(d.StartCamera(0))) {
    d.SetTriggerMode(0);
    (void)d.SoftwareTrigger(data[9]);
    (void)d.SoftwareTrigger(0);
    (void)d.SoftwareTrigger(1);
    // A triggered read waits without a limit: frames are read in video mode again.
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    (void)d.StopCamera();
  }
  fuzz_models::StartAndReadRegion(d, record, data[5], data[13], data[14],
                                  fuzz_models::kOpenTrailer);
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(k1268Records), "uncooled_c_1268_open_fuzz");
  if (size < fuzz_models::kOpenHeader) return 0;
  win::VirtualClockScope clock;
  const auto& r = k1268Records[data[0] % std::size(k1268Records)];
  const uint16_t version = uint16_t(data[7] << 8 | data[8]);
  fuzz_models::OnOpenedCamera(
      r, "uncooled_c_1268_open_fuzz", data,
      [version](camsim::Profile&, std::vector<camsim::Responder>& answers) {
        for (camsim::Responder& a : answers)
          if (a.address == 0xFEFF) a.value = version;
      },
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        TriggerThenRead(d, r.index, data, size, profile, cam);
      });
  return 0;
}

}  // namespace open_fuzz_uncooled_c_1268
