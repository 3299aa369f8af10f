// The open, start and frame reads of camera 1501 (both records) against simulated cameras
// whose chip id, revision byte, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the two records); then, on
// a camera that opened, a start at the resolution of [5] in the depth of [6], an exposure
// of [7-10] microseconds (past the longest shutter included), a gain of [4] x 40, the
// speed level [12], the black level [11] x 64, a region of [13-14] x 8 pixels, the depth
// both ways and the still switch at the other resolution.
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cmos_a_1501 {

constexpr fuzz_models::CameraRecord kRecords1501[] = {{690, "SIM-M1501", 0xFF00, 0x676C},
                                                      {691, "SIM-M1501-USB2", 0xFF00, 0x676C}};
constexpr const char* kName1501 = "cmos_a_1501_open_fuzz";

void RunSettings1501(const fuzz_models::CameraRecord& record, const uint8_t* data) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedCamera(record, kName1501, data, keep, [&](fuzz_models::OpenedCamera& d) {
    const uint8_t resolution = uint8_t(data[5] % 2);
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    (void)d.StartCamera(resolution);
    (void)d.StartSensor();
    (void)d.SetSpeed(data[12], true);
    (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
    (void)d.SetExpoTimeInternal(10000);
    (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
    (void)d.SetBlackLevel(int32_t(data[11]) * 64);
    fuzz_models::WriteInputRegion(d, data);
    d.m_pixel_format = d.m_pixel_format != 0 ? 0 : 2;
    d.SetHighBitDepth(d.m_pixel_format != 0);
    (void)d.SwitchStill(uint8_t(1 - resolution), 1, 0);
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords1501), kName1501);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings1501(kRecords1501[data[0] % 2], data);
  return 0;
}

}  // namespace open_fuzz_cmos_a_1501
