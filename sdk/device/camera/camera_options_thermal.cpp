// The operations of the cooler, heater, reload and sharpening option rows
// (camera_options_device.h): they reach the pipeline base's own setters, which store
// the value and write it to the device once it is open.
#include <cstdint>

#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_options_device.h"

namespace ostrel::option_ops {

HRESULT PutTec(const OptionContext& ctx, int32_t on) { return ctx.camera.put_Tec(on); }

// 0 without the cooler bit 0x80; with it, the stored switch when 0x20000 is set, else 1.
HRESULT GetTec(const OptionContext& ctx, int32_t& out) {
  if ((ctx.flags() & kFlagTecOnOff) == 0) {
    out = 0;
  } else {
    out = (ctx.flags() & kFlagTec) != 0 ? int32_t(ctx.base->m_tec_on) : 1;
  }
  return S_OK;
}

// The target is in 0.1 degC as a 16-bit value: wider values would wrap to another target.
HRESULT CheckTecTarget(const OptionContext&, int32_t& value) {
  return value >= INT16_MIN && value <= INT16_MAX ? S_OK : E_INVALIDARG;
}
HRESULT PutTecTarget(const OptionContext& ctx, int32_t target) { return ctx.camera.put_TECTarget(int16_t(target)); }
HRESULT GetTecTarget(const OptionContext& ctx, int32_t& out) { return ctx.camera.get_TECTarget(&out); }

HRESULT GetHeatMax(const OptionContext& ctx, int32_t& out) {
  out = ctx.base->m_model->heatmax;
  return S_OK;
}
namespace {
constexpr LevelSetting kHeat{&ModelRecord::heatmax, &PlBase::m_heat, &PlBase::SetHeat};
}  // namespace
HRESULT CheckHeat(const OptionContext& ctx, int32_t& value) { return CheckLevel(ctx, kHeat, value); }
HRESULT PutHeat(const OptionContext& ctx, int32_t level) { return PutLevel(ctx, kHeat, level); }
HRESULT GetHeat(const OptionContext& ctx, int32_t& out) {
  out = ctx.base->m_heat;
  return S_OK;
}

// A sensor reload only makes sense for the next trigger: refused in video mode.
HRESULT PutReload(const OptionContext& ctx, int32_t) {
  if (ctx.device.m_trigger_mode.load() == 0) return E_UNEXPECTED;
  return ctx.device.ReloadSensor();
}
HRESULT ReadReload(const OptionContext&, int32_t&) { return S_OK; }

HRESULT PutSharpening(const OptionContext& ctx, int32_t packed) { return ctx.base->SetUSM(uint32_t(packed), false); }
HRESULT GetSharpening(const OptionContext& ctx, int32_t& out) {
  const PlBase& b = *ctx.base;
  out = int32_t(uint32_t(b.m_usm_threshold) << 24 | uint32_t(b.m_usm_radius) << 16 | b.m_usm_strength);
  return S_OK;
}

}  // namespace ostrel::option_ops
