// IInternal's exposure time per trigger mode and the pipeline's leading setting.
#include <mutex>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_options_device.h"
#include "device/camera/camera_pipeline.h"
#include "pipeline/pipeline.h"
#include "pipeline/pl_builders.h"

namespace ostrel {

namespace {
PlBase* BaseOf(CameraPipeline* pipeline) { return pipeline != nullptr ? pipeline->Base() : nullptr; }
}  // namespace

// The exposure time kept for trigger mode (trigger != 0) or video mode: applied at
// once when the device is in that mode, and stored for the next open.
HRESULT BaseImpl::put_ModeTime(int32_t trigger, int32_t time) {
  if ((ModelFlags() & kFlagTriggerModes) == 0) return E_NOTIMPL;
  PlBase* base = BaseOf(pipeline_);
  if (base == nullptr) return E_NOTIMPL;
  const bool for_trigger = trigger != 0;
  (for_trigger ? base->m_trigger_time : base->m_video_time) = uint32_t(time);
  const bool in_trigger = device_->m_trigger_mode.load() != 0;
  if (in_trigger == for_trigger) base->SetExpoTime(uint32_t(time));
  config_->CfgPutUInt(for_trigger ? "TriggerModeTime" : "VideoModeTime", uint32_t(time));
  return S_OK;
}

HRESULT BaseImpl::get_ModeTime(int32_t trigger, int32_t* time) {
  if (time == nullptr) return E_POINTER;
  if ((ModelFlags() & kFlagTriggerModes) == 0) return E_NOTIMPL;
  PlBase* base = BaseOf(pipeline_);
  if (base == nullptr) return E_NOTIMPL;
  *time = int32_t(trigger != 0 ? base->m_trigger_time : base->m_video_time);
  return S_OK;
}

// The pipeline's leading setting byte: the tone curve and, in colour, the white-balance
// gains are derived from it, so both are rebuilt.
HRESULT BaseImpl::put_PipelineMode(int32_t mode) {
  PlBase* base = BaseOf(pipeline_);
  const auto p = base != nullptr ? base->pipeline() : nullptr;
  if (p == nullptr) return E_UNEXPECTED;
  PlBuild build(*p);
  {
    std::lock_guard<std::mutex> lock(p->SettingsMutex);
    p->Settings.SettingsMark = uint8_t(mode);
  }
  PlRebuildTone(*p, build);
  if ((ModelFlags() & kFlagMono) == 0) PlRebuildWb(*p, build);
  return S_OK;
}

HRESULT BaseImpl::get_PipelineMode(int32_t* mode) {
  if (mode == nullptr) return E_POINTER;
  PlBase* base = BaseOf(pipeline_);
  const auto p = base != nullptr ? base->pipeline() : nullptr;
  if (p == nullptr) {
    *mode = 0;
    return S_OK;
  }
  std::lock_guard<std::mutex> lock(p->SettingsMutex);
  *mode = p->Settings.SettingsMark;
  return S_OK;
}

namespace option_ops {

// Bit 2 of the pipeline mode: linear output, the tables rebuilt as for any mode change.
constexpr int32_t kModeLinear = 4;
HRESULT PutLinear(const OptionContext& ctx, int32_t on) {
  int32_t mode = 0;
  ctx.camera.get_PipelineMode(&mode);
  mode = on != 0 ? mode | kModeLinear : mode & ~kModeLinear;
  ctx.camera.put_PipelineMode(mode);
  return S_OK;
}
HRESULT GetLinear(const OptionContext& ctx, int32_t& out) {
  int32_t mode = 0;
  ctx.camera.get_PipelineMode(&mode);
  out = (mode & kModeLinear) != 0 ? 1 : 0;
  return S_OK;
}

}  // namespace option_ops
}  // namespace ostrel
