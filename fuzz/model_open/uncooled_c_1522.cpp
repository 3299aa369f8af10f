// The open, start and frame reads of the 4096 x 3000 monochrome camera (1522: the
// chip id 0x304B polled for 2 s at 0xFF00, the version word at 0xFE00, three
// resolutions, the 68-byte trailer with its frame counter 20 and its time stamp 12 bytes
// before the end, RAW12PACK frames padded to 16 bytes) against simulated cameras whose
// chip id and other register answers and trailer bytes come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
// A second pass starts the opened camera in the format [6] picks (bit 1: RAW12PACK),
// switches to the resolution [5] picks while streaming, and reads a small region of it
// with the input's stream fault and trailer patch.
#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_c_1522 {

constexpr fuzz_models::CameraRecord k1522Records[] = {{476, "SIM-M1522", 0xFF00, 0x304B},
                                                      {477, "SIM-M1522-USB2", 0xFF00, 0x304B}};
constexpr const char* kName = "uncooled_c_1522_open_fuzz";

void SwitchAndRead(fuzz_models::OpenedCamera& d, const uint8_t* data, size_t size, const camsim::Profile& profile,
                   camsim::SimCamera& cam) {
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  camsim::FrameStream stream(cam, fuzz_models::LenientStreamSettings(profile));
  const std::span<const uint8_t> patch(data + fuzz_models::kOpenHeader,
                                       std::min(fuzz_models::kOpenTrailer, size - fuzz_models::kOpenHeader));
  stream.SetFaults(fuzz_models::StreamFaultsOf(data[11], data[12], data[1], patch, fuzz_models::kOpenTrailer));
  d.m_pixel_format = (data[6] & 2) != 0 ? ostrel::kFormatRaw12Pack : (data[6] & 1) != 0 ? 2 : 0;
  if (FAILED(d.StartCamera(0))) return;
  (void)d.StartSensor();
  (void)d.SwitchStill(uint8_t(data[5] % 3), 1, 0);
  const ostrel::RoiRect region = d.AlignRoi({0, 0, 8 * int32_t(1 + data[13] % 32), 8 * int32_t(1 + data[14] % 32)});
  d.SetRoi(region);
  d.WriteRoiRegisters(region);
  const uint32_t width = uint32_t(std::max(region.right - region.left, 1));
  const uint32_t height = uint32_t(std::max(region.bottom - region.top, 1));
  std::vector<uint8_t> buffer(size_t(width) * height * 3 + fuzz_models::kOpenTrailer);
  ostrel::PlbFrame frame;
  frame.data = buffer.data();
  frame.pixel_format = d.m_pixel_format;
  (void)d.ReadFrame(frame, width, height, nullptr);
  (void)d.StopCamera();
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(k1522Records), kName);
  if (size < fuzz_models::kOpenHeader) return 0;
  win::VirtualClockScope clock;
  const auto& r = k1522Records[data[0] % std::size(k1522Records)];
  fuzz_models::OnOpenedCamera(
      r, kName, data, [](camsim::Profile&, std::vector<camsim::Responder>&) {},
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        SwitchAndRead(d, data, size, profile, cam);
      });
  return 0;
}

}  // namespace open_fuzz_uncooled_c_1522
