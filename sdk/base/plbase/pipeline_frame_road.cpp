// The frame road PlBase uses unless its owner installs another: the pipeline's own
// defect repair, auto exposure, frame drivers and still conversion, each taking the
// 8- or 16-bit form by the pipeline it is given.
#include "base/plbase/frame_step.h"
#include "pipeline/auto_exposure.h"
#include "pipeline/defect_repair.h"
#include "pipeline/frame_road.h"

namespace ostrel {

namespace {

// RoiRect is left, top, right, bottom: the pipeline's rectangle form.
const int32_t* RectOf(const RoiRect* r) { return r != nullptr ? &r->left : nullptr; }
static_assert(sizeof(RoiRect) == 4 * sizeof(int32_t));

}  // namespace

PlFrameHeader FrameHeaderOf(const PlbFrameInfo& info) {
  PlFrameHeader h;
  h.Flag = info.flag;
  h.ExpoTime = (info.flag & kFrameInfoExpoTime) != 0 ? info.expo_time : 0;
  h.ExpoGain = (info.flag & kFrameInfoExpoGain) != 0 ? info.expo_gain : 0;
  h.Brightness[0] = info.brightness[0];
  h.Brightness[1] = info.brightness[1];
  return h;
}

FrameRoad PipelineFrameRoad() {
  FrameRoad road;
  road.correct_defects = [](Pipeline* p, const CameraDefectList& list, uint32_t width, uint32_t height, uint8_t* raw,
                            const RoiRect* rect) {
    if (p->Form16 != 0) {
      PL_ProcessFrame16(p, &list, int32_t(width), int32_t(height), raw, RectOf(rect));
    } else {
      PL_ProcessFrame(p, &list, int32_t(width), int32_t(height), raw, RectOf(rect));
    }
  };
  // A frame that reports the exposure it was taken with lets auto exposure evaluate it
  // as soon as it shows the last change (a model delay of 0 relies on that); without
  // it the step counts frames by the model's delay.
  road.auto_exposure = [](Pipeline* p, const uint8_t* raw, const RoiRect* rect, const PlbFrameInfo& info) {
    const PlFrameHeader header = FrameHeaderOf(info);
    PL_AutoExposure(p, raw, RectOf(rect), &header);
  };
  road.process_mono8 = [](Pipeline* p, uint8_t* data, uint8_t* out, const RoiRect* region, uint8_t factor, uint32_t,
                          const PlbFrameInfo& info) {
    const PlFrameHeader header = FrameHeaderOf(info);
    PL_ProcessMono(p, data, out, nullptr, RectOf(region), factor, false, &header);
  };
  road.process_raw8 = [](Pipeline* p, uint8_t* data, uint8_t* out, const RoiRect* region, uint8_t factor, uint32_t,
                         const PlbFrameInfo& info) {
    const PlFrameHeader header = FrameHeaderOf(info);
    PL_ProcessColor(p, data, out, nullptr, RectOf(region), factor, false, &header);
  };
  road.process_rgb8 = [](Pipeline* p, uint8_t* data, uint8_t* out, const RoiRect* region, uint8_t factor, uint32_t,
                         const PlbFrameInfo& info) {
    const PlFrameHeader header = FrameHeaderOf(info);
    PL_ProcessRgb(p, out, RectOf(region), factor, data, &header);
  };
  road.process_mono16 = [](Pipeline* p, uint16_t* data, uint8_t* out, uint16_t* out16, const RoiRect* region,
                           uint8_t factor, uint32_t, const PlbFrameInfo& info) {
    const PlFrameHeader header = FrameHeaderOf(info);
    PL_ProcessMono16(p, data, out, out16, RectOf(region), factor, false, &header);
  };
  road.process_raw16 = [](Pipeline* p, uint16_t* data, uint8_t* out, uint16_t* out16, const RoiRect* region,
                          uint8_t factor, uint32_t, const PlbFrameInfo& info) {
    const PlFrameHeader header = FrameHeaderOf(info);
    PL_ProcessColor16(p, data, out, out16, RectOf(region), factor, false, &header);
  };
  road.convert_still = [](Pipeline* p, uint8_t* raw, void* out, uint32_t bits, uint32_t width, uint32_t height) {
    auto* image = static_cast<uint8_t*>(out);
    if (p->Form16 != 0) {
      return PL_ConvertFrame16(p, reinterpret_cast<uint16_t*>(raw), image, bits, int32_t(width), int32_t(height));
    }
    return PL_ConvertFrame(p, raw, image, bits, int32_t(width), int32_t(height));
  };
  return road;
}

}  // namespace ostrel
