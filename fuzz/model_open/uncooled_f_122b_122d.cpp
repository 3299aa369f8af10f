// The open, start and frame reads of cameras 122B and 122D (four records) against simulated
// cameras whose chip id, revision byte, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then, on
// a camera that opened, a second pass whose link states are the input's words after the
// header (so training may end on any attempt, or never): a start at the index [5] in the
// depth [6], a speed level of [4], a strobe and exposure from the input, gain, a region of
// [13-14] x 8 pixels read once, global reset and conversion gain, and a count of [12] in
// video, software and external trigger mode.
#include <algorithm>
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_f_122b_122d {

// 122B's two records, then 122D's.
constexpr fuzz_models::CameraRecord kRecords122B122D[] = {
    {938, "SIM-M122B", 0xFF00, 0x1200}, {939, "SIM-M122B-USB2", 0xFF00, 0x1200},
    {940, "SIM-M122D", 0xFF00, 0x0806}, {941, "SIM-M122D-USB2", 0xFF00, 0x0806}};
constexpr const char* kName122B122D = "uncooled_f_122b_122d_open_fuzz";
// The link states: up to 12 words after the strobe's two.
constexpr size_t kStateWords122B122D = fuzz_models::kOpenHeader + 4;

// One frame of the input's region into a buffer of the record's frame size (the driver is
// told it holds that much).
void ReadRegion122B122D(fuzz_models::OpenedCamera& d, size_t record, const uint8_t* data) {
  const std::span<uint8_t> buffer =
      fuzz_models::FrameBuffer(std::max<size_t>(size_t(ostrel::Models().at(record)->framesize), 256 * 256 * 3 + 84));
  const ostrel::RoiRect region = d.AlignRoi({0, 0, 8 * int32_t(1 + data[13] % 32), 8 * int32_t(1 + data[14] % 32)});
  d.SetRoi(region);
  d.WriteRoiRegisters(region);
  ostrel::PlbFrame frame;
  frame.data = buffer.data();
  frame.pixel_format = d.m_pixel_format;
  (void)d.ReadFrame(frame, uint32_t(std::max(region.right - region.left, 1)),
                    uint32_t(std::max(region.bottom - region.top, 1)), nullptr);
}

void RunSettings122B122D(const fuzz_models::CameraRecord& r, const uint8_t* data, size_t size) {
  std::vector<uint16_t> states;
  for (size_t at = kStateWords122B122D; at + 1 < size && states.size() < 12; at += 2) {
    states.push_back(fuzz_models::BigWordAt(data, size, at));
  }
  if (states.empty()) states.push_back(0);
  const auto link = [&](camsim::Profile&, std::vector<camsim::Responder>& responders) {
    for (camsim::Responder& a : responders) {
      if (a.address == 0x7E00) a.sequence = states;
    }
  };
  fuzz_models::OnOpenedCamera(r, kName122B122D, data, link,
                              [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
    d.m_status = S_OK;
    d.PlbFirstOpen2();
    const fuzz_models::InputStream stream(cam, profile, data, size);
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    if (FAILED(d.StartCamera(uint8_t(data[5] % 2)))) return;
    (void)d.SetSpeed(uint16_t(data[4] % 8), true);
    fuzz_models::StrobeExposureAndGain(d, data, size, fuzz_models::kOpenHeader, fuzz_models::ExposureOf(data));
    ReadRegion122B122D(d, r.index, data);
    (void)d.SetGlobalReset(data[6] & 2);
    (void)d.SetConversionGain(data[6] % 3);
    for (const uint8_t mode : {uint8_t(1), uint8_t(2), uint8_t(0)}) {
      d.m_trigger_mode = mode;
      d.SetTriggerMode(uint8_t(2 - mode));
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords122B122D), kName122B122D);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunSettings122B122D(kRecords122B122D[data[0] % 4], data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_f_122b_122d
