// The CmosQ cameras' open, start, frame reads, regions and settings against simulated
// cameras whose answers come from the input (model_open_fuzz.h gives the header's
// layout): [0] picks the row (its first record), every id and ready word the sensor
// answers flipped by [2-3] unless [1] bit 0 keeps it, every read at random after the open
// when [1] bit 1 is set; the device flag [4] bit 0; an on-sensor controller's states
// [13-14] for its two commands; a start at index [5] (one past those offered) with 12-bit
// samples on [6] bit 0 and the speed [6] >> 1; two frames of the region read while the
// camera runs free into a buffer of exactly the record's frame size, the picture short or
// long by [12] rows ([1] bit 7 long); the region: the signed words after the header (left,
// top, width, height) as the driver aligns them, else [13-14] x 8 pixels; exposure [7-10]
// (on [6] bit 5 within 3.3 s of 89 s, the long-exposure switch of CmosQ17, and back),
// gain [4] x 8 and the word [12][4], every speed and one past with a region write after
// each, bin/skip, the still switch to the next index and back, the resolution switch,
// CmosQ03's crop offset, the light frequency, stop. Nothing may crash, hang or write past
// a buffer.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "family_fuzz_records.h"
#include "model_open_fuzz.h"
#include "models/cmos_b/cmosq_driver.h"
#include "models/cmos_b/cmosq_exposure.h"
#include "record_frame_reads.h"

namespace open_fuzz_cmosq {

namespace cq = ostrel::models::cmos_b;

constexpr const char* kNameCmosQ = "cmosq_open_fuzz";
constexpr uint16_t kCmosQLevelsTried = 6;

using CmosQFuzzRecord = fuzz_models::FamilyFuzzRecord<cq::CmosQRow>;

// The first record of every CmosQ family key, on "SIM-<key>".
const std::vector<CmosQFuzzRecord>& CmosQRecords() {
  static const std::vector<CmosQFuzzRecord> records = fuzz_models::FamilyRecords<cq::CmosQRow>(
      cq::CmosQRowByLabel, true,
      [](std::string_view key, const ostrel::ModelRecord&) { return "SIM-" + std::string(key); });
  return records;
}

// The ids, ready words, device flag and controller states of the input.
struct CmosQCameraEdit {
  const uint8_t* data;
  camsim::SensorController& controller;
  std::array<camsim::ControllerCommand, 2>& commands;

  void operator()(camsim::Profile& p, std::vector<camsim::Responder>& answers) const {
    const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
    for (camsim::Responder& r : answers) r.value ^= flip;
    p.device_flag = data[4] & 1;
    if (p.controller != nullptr) {
      controller = *p.controller;
      for (size_t i = 0; i < commands.size() && i < controller.commands.size(); ++i) {
        commands[i] = {controller.commands[i].command, uint16_t(data[13 + i])};
      }
      controller.commands = commands;
      p.controller = &controller;
    }
  }
};

// The region of the signed words after the header, else [13-14] x 8 pixels from the
// corner; as the driver aligns it.
ostrel::RoiRect InputRegionQ(cq::CmosQDriver& d, const uint8_t* data, size_t size) {
  if (size >= fuzz_models::kOpenHeader + 8) {
    const auto at = [&](size_t k) {
      return int32_t(int16_t(fuzz_models::BigWordAt(data, size, fuzz_models::kOpenHeader + 2 * k)));
    };
    return d.AlignRoi({at(0), at(1), at(0) + at(2), at(1) + at(3)});
  }
  return d.AlignRoi({0, 0, 8 * int32_t(1 + data[13] % 32), 8 * int32_t(1 + data[14] % 32)});
}

// Exposure [7-10], or within 3.3 s of the long-exposure bound on [6] bit 5.
uint32_t InputExposureQ(const uint8_t* data) {
  if ((data[6] & 0x20) == 0) return fuzz_models::ExposureOf(data);
  return uint32_t(int64_t(cq::kCmosQ17LongAbove) +
                  int64_t(int16_t(fuzz_models::Word(data + 7))) * 100);
}

void ReadRegionFramesQ(cq::CmosQDriver& d, camsim::SimCamera& cam, const camsim::Profile& profile,
                       const uint8_t* data, size_t size, size_t record,
                       const ostrel::RoiRect& region) {
  const uint32_t width = uint32_t(std::clamp(region.right - region.left, 1, 8192));
  const uint32_t height = uint32_t(std::clamp(region.bottom - region.top, 1, 8192));
  const uint32_t rows = data[12] % 16;
  camsim::FrameStream::Settings settings;
  settings.frame = *profile.frame;
  settings.frame.geometry.width = width;
  settings.frame.geometry.height =
      (data[1] & 0x80) != 0 ? height + rows : std::max(height, rows + 1) - rows;
  if (d.m_pixel_format == 2) settings.frame.geometry.encoding = camsim::PixelEncoding::kRaw16;
  fuzz_models::ReadFramesIntoRecordBuffer(d, cam, settings, data, size, record, width, height);
}

void RunCmosQ(const uint8_t* data, size_t size) {
  const auto& records = CmosQRecords();
  if (records.empty()) return;
  const CmosQFuzzRecord& r = records[data[0] % records.size()];
  camsim::SensorController controller;
  std::array<camsim::ControllerCommand, 2> commands{};
  const CmosQCameraEdit edit{data, controller, commands};
  fuzz_models::OnOpenedDriver<cq::CmosQDriver>(
      r.record, kNameCmosQ, data, edit,
      [&](cq::CmosQDriver& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
        d.m_speed = uint16_t((data[6] >> 1) % kCmosQLevelsTried);
        const ::ModelInfo& info = ostrel::Models().at(r.record.index)->info;
        const uint32_t resolutions = std::max<uint32_t>(1, info.preview);
        const uint8_t index = uint8_t(data[5] % (resolutions + 1));
        const HRESULT started = d.StartCamera(index);
        const ostrel::RoiRect region = InputRegionQ(d, data, size);
        if (SUCCEEDED(started)) {
          (void)d.StartSensor();
          d.ostrel::Cam::SetRoi(region);
          d.WriteRoiRegisters(region);
          ReadRegionFramesQ(d, cam, profile, data, size, r.record.index, region);
        }
        (void)d.SetExpoTimeInternal(InputExposureQ(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 8));
        (void)d.SetExpoGainInternal(uint16_t(data[12] << 8 | data[4]));
        for (uint16_t level = 0; level <= kCmosQLevelsTried; ++level) {
          (void)d.SetSpeed(level, true);
          d.WriteRoiRegisters(region);
        }
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data) % 1'000'000);
        (void)d.SetBinSkipMode(data[6] >> 7);
        (void)d.SwitchStill(uint8_t((index + 1) % resolutions), 1, 0);
        (void)d.SwitchStill(index, 0, 0);
        (void)d.SetResolutionInternal();
        const int32_t x = int16_t(fuzz_models::Word(data + 7)),
                      y = int16_t(fuzz_models::Word(data + 9));
        (void)d.SetCropOffsetInternal(data[13] & 1, x, y);
        d.ApplyLightFrequency(uint8_t(data[12] % 3));
        (void)d.StopCamera();
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunCmosQ(data, size);
  return 0;
}

}  // namespace open_fuzz_cmosq
