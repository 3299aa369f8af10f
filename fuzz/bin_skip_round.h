// The round of the bin/skip cameras' fuzz targets on an opened driver: skip by [6] bit 0
// and a start at index [5] (one past the resolutions offered); `after_start`; two whole
// frames of the index's size read while the camera runs free, `extra` bytes after each;
// exposure [7-10], gain [4] x `gain_step`, the speed levels up to one past the last
// (`each_level` after each), bin or skip by [6] bit 1, `before_still` (a camera's own
// settings), the still switch to index 0 and back, stop.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace fuzz_models {

template <class Driver>
struct BinSkipRound {
  uint8_t indexes = 3;
  uint16_t gain_step = 40;
  uint16_t levels = 5;
  size_t extra = 0;
  std::function<std::pair<uint32_t, uint32_t>(uint8_t index)> frame_size;
  std::function<void(Driver&)> after_start = [](Driver&) {};
  std::function<void(Driver&)> each_level = [](Driver&) {};
  std::function<void(Driver&)> before_still = [](Driver&) {};
};

// The frame of the record's resolution `index` (past the last: the last but wrapped).
inline std::function<std::pair<uint32_t, uint32_t>(uint8_t)> RecordFrameSize(size_t record,
                                                                             uint8_t indexes) {
  return [record, indexes](uint8_t index) {
    const auto& res = ostrel::Models().at(record)->info.res;
    return std::pair<uint32_t, uint32_t>{res[index % indexes].width, res[index % indexes].height};
  };
}

template <class Driver>
void RunBinSkipRound(Driver& d, camsim::SimCamera& cam, const camsim::Profile& profile,
                     const uint8_t* data, size_t size, const BinSkipRound<Driver>& r) {
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  d.m_skip = data[6] & 1;
  const uint8_t index = uint8_t(data[5] % (r.indexes + 1));
  if (FAILED(d.StartCamera(index))) return;
  r.after_start(d);
  const auto [width, height] = r.frame_size(index);
  ReadTwoFreeFrames(d, cam, profile, data, size, width, height, r.extra);
  (void)d.SetExpoTimeInternal(ExposureOf(data));
  (void)d.SetExpoGainInternal(uint16_t(data[4] * r.gain_step));
  for (uint16_t level = 0; level < r.levels; ++level) {
    (void)d.SetSpeed(level, true);
    r.each_level(d);
  }
  d.m_skip = (data[6] >> 1) & 1;
  (void)d.SetBinSkipMode(int32_t(d.m_skip));
  r.before_still(d);
  (void)d.SwitchStill(0, 1, 0);
  (void)d.SwitchStill(index, 0, 0);
  (void)d.StopCamera();
}

}  // namespace fuzz_models
