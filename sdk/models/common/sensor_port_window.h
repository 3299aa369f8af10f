// Window, region, bandwidth and sample depth of the sensor-port cameras (120B, 10C8, 125C,
// 10CA, 125E, 1266). The window writer and the bandwidth body are 14D5's register-pair
// bodies (SetSensorWindow12, SetBandwidth12) over each camera's WindowForm12 and Band12;
// what is left here is the region's alignment and its window, and the depth switch.
// Index 0 is the full sensor, index 1 its 2 x 2 binned readout (1266 has no index 1).
#pragma once

#include <array>
#include <cstdint>

#include "base/sensor/cam.h"
#include "models/frame/hw_list.h"
#include "models/common/model_14d5.h"

namespace ostrel::models::uncooled_c {

// How the sample depth reaches the camera.
enum class DepthForm120B : uint8_t {
  kDepthWord,     // 0x0200 alone
  kStandbyWords,  // standby, 0x0200, page 2 0x0C / 0x16 = 1 deep or 2 not, run (one list)
};

struct Window120B {
  uint32_t full_width = 0, full_height = 0;  // index 0
  int32_t min_width = 264;                   // the region's smallest width at index 0
  WindowForm12 form{};
  Band12 band{};
  DepthForm120B depth = DepthForm120B::kDepthWord;
};

extern const Window120B kWindow120B;  // 1440 x 1080, regions from 64 wide
extern const Window120B kWindow10C8;  // 2048 x 1536, from 264
extern const Window120B kWindow125C;  // 2048 x 1536, window in units of 4, from 264
extern const Window120B kWindow10CA;  // 2448 x 2048 on 14D5's window and band, from 256
extern const Window120B kWindow125E;  // 2448 x 2048, window in units of 4, from 256
extern const Window120B kWindow1266;  // 800 x 620 only, window on page 3, from 32

// Left on 8 columns and top on 4 rows down, right and bottom up; at index 0 then at least
// the row's width x 32 inside the full frame, grown away from the nearer edge (all zero:
// the whole frame); binned, the rounding alone.
RoiRect AlignRoi120B(const Window120B& row, const RoiRect& rect, uint8_t index);

struct WindowPlace120B {
  uint32_t width = 0, height = 0, x = 0, y = 0;
  friend bool operator==(const WindowPlace120B&, const WindowPlace120B&) = default;
};
// The window of a region in a frame of `frame_w` x `frame_h` (all zero, or a region off
// the frame: the whole frame). At index 0 the sensor counts rows from the bottom edge.
WindowPlace120B WindowOfRegion120B(const Window120B& row, const RoiRect& rect, uint8_t index, uint32_t frame_w,
                                   uint32_t frame_h);

// The depth switch before the bandwidth is written again.
HwList DepthList120B(const Window120B& row, bool deep);

}  // namespace ostrel::models::uncooled_c
