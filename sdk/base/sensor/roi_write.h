// The region write sequence of the USB base around a driver's register part: the
// hardware level range (model flag bit 41) is switched off, the region written, the
// level range rewritten for the new region and switched on, and event 0x0B raised.
#pragma once

#include <cstdint>
#include <functional>

#include "base/sensor/cam.h"

namespace ostrel {

inline constexpr uint64_t kModelFlagHwLevelRange = 1ULL << 41;

// bWriteRoi: logs the rectangle; always answers 0 (the driver's writes report
// through the device status and events, as every caller expects).
HRESULT WriteRoiSequence(Cam& cam, const RoiRect& rect, const std::function<void()>& write_registers);
// bWriteRoiList: the same around a region list, logging the bounding rectangle and
// each entry.
HRESULT WriteRoiListSequence(Cam& cam, const RoiRect* rects, uint32_t count, const RoiRect& bounding,
                             const std::function<void()>& write_registers);

}  // namespace ostrel
