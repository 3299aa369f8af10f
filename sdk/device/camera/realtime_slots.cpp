// The settings that decide whether a camera with frame memory reads out in realtime:
// the RealTime mode and the DDR depth option. Each change applies the readout mode
// again while the camera streams (SetDdrRealtime, camera_start.cpp).
#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_options_device.h"
#include "device/camera/camera_pipeline.h"

namespace ostrel {

HRESULT BaseImpl::put_RealTime(int32_t value) {
  OSTREL_TRACE("%s: %d", "put_RealTime", value);
  if (value < -2 || value > 2) return E_INVALIDARG;
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr) return E_NOTIMPL;
  if (int32_t(base->m_realtime) == value) return S_FALSE;
  base->m_realtime = uint32_t(value);
  if ((ModelFlags() & kFlagDdr) != 0 && started()) return SetDdrRealtime();
  return S_OK;
}

namespace option_ops {

bool HasDdrDepth(const OptionContext& ctx) { return (ctx.flags() & kFlagsDdrDepth) != 0; }

HRESULT PutDdrDepth(const OptionContext& ctx, int32_t depth) {
  ctx.camera.ddr_depth_ = depth;
  return ctx.started ? ctx.camera.SetDdrRealtime() : S_FALSE;
}

HRESULT GetDdrDepth(const OptionContext& ctx, int32_t& out) {
  out = ctx.camera.ddr_depth_.load();
  return S_OK;
}

}  // namespace option_ops
}  // namespace ostrel
