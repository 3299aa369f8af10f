// The operations of the curve, output-format, cooler-voltage, focus, low-noise, power,
// global-reset, defect-pixel, light-source and heartbeat option rows
// (camera_options_device.h). The row's common tests (model flag, device capability,
// part present) have run when these do.
#include <cstdint>

#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "base/sensor/capability.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_options_device.h"
#include "pipeline/pipeline.h"

namespace ostrel::option_ops {
namespace {

HRESULT Answer(int32_t& out, int32_t value) {
  out = value;
  return S_OK;
}

// Output formats a model may choose: 8-bit models have no 16-bit outputs, colour
// models no grey ones.
constexpr int32_t kRgb48 = 1, kGrey8 = 3, kGrey16 = 4, kRgb64 = 5;

bool HasCurve(const OptionContext& ctx) { return ctx.base->m_model->supportcurve != 0; }

}  // namespace

// ---- Tone curve ---------------------------------------------------------------------------------

HRESULT CheckCurve(const OptionContext& ctx, int32_t& value) {
  return HasCurve(ctx) && value >= 0 && value <= 2 ? S_OK : E_INVALIDARG;
}
HRESULT PutCurve(const OptionContext& ctx, int32_t mode) {
  const HRESULT hr = ctx.base->PL_SetCurve(mode);
  return FAILED(hr) ? hr : S_OK;
}
HRESULT GetCurve(const OptionContext& ctx, int32_t& out) {
  if (!HasCurve(ctx)) return E_NOTIMPL;
  return Answer(out, ctx.base->PlbGetCurve());
}

// ---- Output format ------------------------------------------------------------------------------

HRESULT CheckRgb(const OptionContext& ctx, int32_t& value) {
  if (value < 0 || value > kRgb64) return E_INVALIDARG;
  const bool wide = value == kRgb48 || value == kGrey16 || value == kRgb64;
  if (ctx.base->m_model->maxbitdepth <= 8 && wide) return E_NOTIMPL;
  if ((ctx.flags() & kFlagMono) == 0 && (value == kGrey8 || value == kGrey16)) return E_NOTIMPL;
  if (uint32_t(value) == ctx.base->m_rgb_mode) return S_FALSE;
  // The pipeline of a running stream keeps its output format.
  return ctx.started ? E_UNEXPECTED : S_OK;
}
HRESULT PutRgb(const OptionContext& ctx, int32_t format) {
  ctx.base->m_rgb_mode = uint32_t(format);
  return S_OK;
}
HRESULT GetRgb(const OptionContext& ctx, int32_t& out) { return Answer(out, int32_t(ctx.base->m_rgb_mode)); }

// ---- Cooler voltage -----------------------------------------------------------------------------

HRESULT GetTecVoltage(const OptionContext& ctx, int32_t& out) {
  if (ctx.camera.device_gone()) return E_UNEXPECTED;
  if (const HRESULT opened = ctx.camera.EnsureOpen(); FAILED(opened)) return opened;
  const int32_t reading = ctx.device.GetTecVoltage();
  if (reading == E_NOTIMPL) return E_NOTIMPL;
  if (reading == -1) return E_FAIL;  // the device could not read it
  return Answer(out, reading);
}

HRESULT CheckTecVoltageMax(const OptionContext& ctx, int32_t& value) {
  if (value == ctx.base->m_tec_voltage_max) return S_FALSE;
  const ModelRecord& m = *ctx.base->m_model;
  return value >= m.tecvoltagemin && value <= m.tecvoltagemax ? S_OK : E_INVALIDARG;
}
HRESULT PutTecVoltageMax(const OptionContext& ctx, int32_t volts) {
  OSTREL_TRACE("%s: %u", "bSetTecVoltageMax", uint32_t(volts));
  const HRESULT hr = ctx.device.SetTecVoltage(volts);
  // Kept only once the device took it: the read answers what is in force.
  if (SUCCEEDED(hr)) ctx.base->m_tec_voltage_max = uint16_t(volts);
  return hr;
}
HRESULT GetTecVoltageMax(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_tec_voltage_max); }

// ---- Device features ------------------------------------------------------------------------------

HRESULT PutDeviceReset(const OptionContext& ctx, int32_t) {
  if (const HRESULT opened = ctx.camera.EnsureOpen(); FAILED(opened)) return opened;
  return ctx.device.DeviceReset();
}

HRESULT PutFocusPos(const OptionContext& ctx, int32_t position) { return ctx.device.SetFocusPos(position); }
HRESULT GetFocusPos(const OptionContext& ctx, int32_t& out) { return ctx.device.GetFocusPos(&out); }

HRESULT GetPower(const OptionContext& ctx, int32_t& out) { return ctx.device.GetPower(&out); }

// The mode lives in the pipeline's flags: without a pipeline (the device never opened)
// nothing could keep it.
HRESULT PutLowNoise(const OptionContext& ctx, int32_t on) {
  if (ctx.pipeline() == nullptr) return E_UNEXPECTED;
  return ctx.base->SetLowNoise(on != 0);
}
HRESULT GetLowNoise(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->PlbIsLowNoise() ? 1 : 0); }

HRESULT PutGlobalReset(const OptionContext& ctx, int32_t on) { return ctx.base->SetGlobalReset(on != 0); }
HRESULT GetGlobalReset(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_global_reset); }

// The device's own defect correction where it has one, and the pipeline's; the answer
// is 0 whatever the device said, as the pipeline's switch took effect.
HRESULT PutDefectPixel(const OptionContext& ctx, int32_t on) {
  OSTREL_TRACE("%s: %d", "SetDefectEanble", on);
  if (ctx.device.IsOpen() && (ctx.caps() & kCapHwDefect) != 0) ctx.device.SetDefectHW(on);
  if (const auto p = ctx.pipeline(); p != nullptr) PL_SetDefectEnable(p, uint8_t(on));
  return S_OK;
}
HRESULT GetDefectPixel(const OptionContext& ctx, int32_t& out) {
  const auto p = ctx.pipeline();
  if (p == nullptr) return Answer(out, 1);
  return Answer(out, (PL_SettingsSnapshot(*p).Flags & kPlFlagDefect) != 0 ? 1 : 0);
}

// ---- Light source -------------------------------------------------------------------------------

HRESULT GetLightSourceMax(const OptionContext& ctx, int32_t& out) {
  return Answer(out, ctx.base->m_model->lightsourcemax);
}
HRESULT CheckLevel(const OptionContext& ctx, const LevelSetting& setting, int32_t value) {
  return value >= 0 && value <= ctx.base->m_model->*setting.max ? S_OK : E_INVALIDARG;
}
HRESULT PutLevel(const OptionContext& ctx, const LevelSetting& setting, int32_t level) {
  if (ctx.started && level == ctx.base->*setting.level) return S_FALSE;
  if (const HRESULT opened = ctx.camera.EnsureOpen(); FAILED(opened)) return opened;
  return (ctx.base->*setting.set)(uint16_t(level));
}

namespace {
constexpr LevelSetting kLightSource{&ModelRecord::lightsourcemax, &PlBase::m_light_source, &PlBase::SetLightSource};
}  // namespace

HRESULT CheckLightSource(const OptionContext& ctx, int32_t& value) { return CheckLevel(ctx, kLightSource, value); }
HRESULT PutLightSource(const OptionContext& ctx, int32_t level) { return PutLevel(ctx, kLightSource, level); }
HRESULT GetLightSource(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_light_source); }

// ---- Heartbeat -----------------------------------------------------------------------------------

HRESULT CheckHeartbeat(const OptionContext&, int32_t& value) {
  return value == 0 || (value >= 100 && value <= 10000) ? S_OK : E_INVALIDARG;
}
HRESULT PutHeartbeat(const OptionContext& ctx, int32_t ms) { return ctx.device.SetHeartbeat(uint16_t(ms)); }
HRESULT GetHeartbeat(const OptionContext& ctx, int32_t& out) {
  uint16_t ms = 0;
  const HRESULT hr = ctx.device.GetHeartbeat(&ms);
  if (FAILED(hr)) return hr;
  return Answer(out, ms);
}

}  // namespace ostrel::option_ops
