#include "base/sensor/roi_write.h"

#include "base/log/trace_log.h"

namespace ostrel {

namespace {

HRESULT AroundLevelRange(Cam& cam, const std::function<void()>& write_registers) {
  const bool level_range = (cam.ModelFlags() & kModelFlagHwLevelRange) != 0;
  if (level_range) cam.bEnableLevelRange(0);
  write_registers();
  if (level_range) {
    cam.bWriteLevelRange(0xFFFF, nullptr, nullptr, nullptr);
    cam.bEnableLevelRange(1);
  }
  cam.EvtCallback(kEventRoiChanged);
  return S_OK;
}

}  // namespace

HRESULT WriteRoiSequence(Cam& cam, const RoiRect& rect, const std::function<void()>& write_registers) {
  OSTREL_TRACE("%s: %d, %d, %d, %d", "bWriteRoi", rect.left, rect.top, rect.right, rect.bottom);
  return AroundLevelRange(cam, write_registers);
}

HRESULT WriteRoiListSequence(Cam& cam, const RoiRect* rects, uint32_t count, const RoiRect& bounding,
                             const std::function<void()>& write_registers) {
  if (LogNormal()) {
    TraceLog("%s: real = [%d, %d, %d, %d]", "bWriteRoi", bounding.left, bounding.top, bounding.right,
             bounding.bottom);
    for (uint32_t i = 0; i < count && rects != nullptr; ++i) {
      TraceLog("%s: %u = [%d, %d, %d, %d]", "bWriteRoi", i, rects[i].left, rects[i].top, rects[i].right,
               rects[i].bottom);
    }
  }
  return AroundLevelRange(cam, write_registers);
}

}  // namespace ostrel
