// What the fuzz cases of the cameras on camera 1359's design share: the second pass,
// which opens the camera with the input's version word ([7-8], big end first) and
// thermometer word ([9-10]), starts it in the format [6] picks
// (bit 0 deep, bit 1 skipping, bit 2 a raw still), switches to the resolution [5] picks
// while streaming, reads the thermometer and a small region ([13-14]) with the input's
// stream fault and trailer patch.
#pragma once

#include <iterator>
#include <span>
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace fuzz_models {

inline void SwitchAndRead1359(OpenedCamera& d, const uint8_t* data, size_t size,
                              const camsim::Profile& profile, camsim::SimCamera& cam) {
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  camsim::FrameStream stream(cam, LenientStreamSettings(profile));
  const std::span<const uint8_t> patch(data + kOpenHeader,
                                       std::min(kOpenTrailer, size - kOpenHeader));
  stream.SetFaults(StreamFaultsOf(data[11], data[12], data[1], patch, kOpenTrailer));
  d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
  d.m_skip = (data[6] >> 1) & 1;
  if (FAILED(d.StartCamera(0))) return;
  (void)d.StartSensor();
  (void)d.SwitchStill(uint8_t(data[5] % 3), 1, data[6] >> 2 & 1);
  int16_t tenths = 0;
  (void)d.GetTemperature(&tenths);
  ReadSmallRegion(d, data[13], data[14], kOpenTrailer);
  (void)d.StopCamera();
}


// The version word ([7-8]) at 0xFE00 and the thermometer's reading ([9-10]) at 0x1294.
inline void AnswerVersionAndThermometer1359(std::vector<camsim::Responder>& answers, const uint8_t* data,
                                            size_t size) {
  AnswerFromInput(answers, 0xFE00, 0xFE00, data, size, 7);
  for (camsim::Responder& a : answers) {
    if (a.space == camsim::Space::kRegister && a.address == 0x1294) {
      a.kind = camsim::ResponderKind::kConstant;
      a.value = BigWordAt(data, size, 9);
    }
  }
}

// One input against `records` (model_open_fuzz.h gives the input's layout; [0] picks one).
inline int FuzzIoLine1359(const uint8_t* data, size_t size, const char* name,
                          std::span<const CameraRecord> records) {
  (void)FuzzCameraCase(data, size, RowOf(records), name);
  if (size < kOpenHeader) return 0;
  win::VirtualClockScope clock;
  const CameraRecord& r = records[data[0] % records.size()];
  OnOpenedCamera(
      r, name, data,
      [&](camsim::Profile&, std::vector<camsim::Responder>& answers) {
        AnswerVersionAndThermometer1359(answers, data, size);
      },
      [&](OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        SwitchAndRead1359(d, data, size, profile, cam);
      });
  return 0;
}

}  // namespace fuzz_models
