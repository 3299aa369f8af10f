// Slots of the camera object that read the pipeline base: the preview size by its
// dimensions, the exposure range, the sensor temperature with its short-lived cache,
// the fan and cooler states, and the size of the delivered image.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "base/usb/cusb.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_pipeline.h"
#include "pipeline/pipeline.h"
#include "win/clock.h"

namespace ostrel {
namespace {

constexpr uint64_t kFlagTemperature = 0x400;
constexpr uint64_t kFlagCoolerOnOff = kFlagTec | kFlagTecOnOff;
constexpr int16_t kTemperatureLimit = 1000;  // 0.1 degC: a reading beyond +-100 degC is not one
constexpr uint64_t kTemperatureCacheMs = 1000;
constexpr uint32_t kTecPollMs = 10;

bool Plausible(int16_t t) { return t >= -kTemperatureLimit && t <= kTemperatureLimit; }

uint32_t EvenPart(uint32_t value, uint32_t factor) { return factor > 1 ? (value / factor) & ~1u : value; }

}  // namespace

HRESULT BaseImpl::put_Size(int32_t width, int32_t height) {
  const uint32_t count = model_ != nullptr ? std::min<uint32_t>(model_->preview, 16) : 0;
  for (uint32_t i = 0; (width != 0 || height != 0) && i < count; ++i) {
    const bool w = width == 0 || int64_t(model_->res[i].width) == width;
    const bool h = height == 0 || int64_t(model_->res[i].height) == height;
    if (w && h) return put_eSize(i);
  }
  OSTREL_TRACE_ERROR("%s: bad, %d x %d", "put_Size", width, height);
  return E_INVALIDARG;
}

HRESULT BaseImpl::get_ExpTimeRange(uint32_t* min, uint32_t* max, uint32_t* def) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr) return E_NOTIMPL;
  if (min != nullptr) *min = base->m_expo_min;
  if (max != nullptr) *max = base->m_expo_max;
  if (def != nullptr) *def = base->m_expo_def;
  return S_OK;
}

HRESULT BaseImpl::get_Temperature(int16_t* temperature) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if ((ModelFlags() & kFlagTemperature) == 0 || base == nullptr) return E_NOTIMPL;
  if (temperature == nullptr) return E_POINTER;
  if (device_gone_.load()) return E_UNEXPECTED;
  const HRESULT open = EnsureOpen();
  if (FAILED(open)) return open;
  // Out of range until a reading says otherwise: a read that writes nothing is no reading.
  int16_t value = INT16_MIN;
  HRESULT hr = E_UNEXPECTED;
  if ((ModelFlags() & kFlagCoolerOnOff) == kFlagCoolerOnOff) {
    // The cooler switch and this read share the sensor's temperature channel.
    while (!base->TryTakeTecBusy()) win::SleepMs(kTecPollMs);
    hr = base->PlbGetTemperature(&value);
    base->ReleaseTecBusy();
  } else if (device_->IsOpen()) {
    hr = device_->GetTemperature(&value);
  }
  const uint64_t now = win::SteadyMs();
  if (SUCCEEDED(hr) && Plausible(value)) {
    last_temperature_.store((now << 16) | uint16_t(value));
    *temperature = value;
    return hr;
  }
  const uint64_t cached = last_temperature_.load();
  if (cached != 0 && now - (cached >> 16) <= kTemperatureCacheMs) {
    *temperature = int16_t(uint16_t(cached & 0xFFFF));
    return S_OK;
  }
  return FAILED(hr) ? hr : E_FAIL;
}

HRESULT BaseImpl::get_Fan(int16_t* speed) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if ((ModelFlags() & kFlagFan) == 0 || base == nullptr) return E_NOTIMPL;
  if (speed == nullptr) return E_POINTER;
  *speed = int16_t(base->m_fan_speed);
  return S_OK;
}

HRESULT BaseImpl::get_Tec(int32_t* on) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if ((ModelFlags() & kFlagTec) == 0 || base == nullptr) return E_NOTIMPL;
  if (on == nullptr) return E_POINTER;
  // A cooler that cannot be switched reports 0 here.
  *on = (ModelFlags() & kFlagTecOnOff) != 0 ? int32_t(base->m_tec_on) : 0;
  return S_OK;
}

HRESULT BaseImpl::get_TECTarget(int32_t* target) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if ((ModelFlags() & kFlagTec) == 0 || base == nullptr) return E_NOTIMPL;
  if (target == nullptr) return E_POINTER;
  int16_t own = 0;
  const HRESULT hr = usb_ != nullptr ? usb_->GetTecTarget(&own) : E_NOTIMPL;
  if (hr != E_NOTIMPL) {
    if (SUCCEEDED(hr)) *target = own;
    return hr;
  }
  *target = base->m_tec_target;
  return S_OK;
}

HRESULT BaseImpl::get_FinalSize(int32_t* width, int32_t* height) {
  if (width == nullptr || height == nullptr) return E_POINTER;
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr || device_ == nullptr) return E_NOTIMPL;
  uint32_t full_w = 0, full_h = 0;
  BinnedResolution(full_w, full_h);
  RoiRect r = device_->Roi();
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) r = {0, 0, int32_t(full_w), int32_t(full_h)};
  uint32_t w = uint32_t(std::max(0, r.right - r.left));
  uint32_t h = uint32_t(std::max(0, r.bottom - r.top));
  if (w >= full_w && h >= full_h) {
    w = full_w;
    h = full_h;
  }
  const uint32_t factor = BinByte() & 0x0F;
  w = EvenPart(w, factor);
  h = EvenPart(h, factor);
  if (pipeline_->Rotation() == 90 || pipeline_->Rotation() == 270) std::swap(w, h);
  *width = int32_t(w);
  *height = int32_t(h);
  return S_OK;
}

// ---- Vignetting in integer units ---------------------------------------------------------

namespace {

// One amount unit is 0.6 of a degree in radians; one midpoint unit 1/400.
constexpr double kAmountPerUnit = std::numbers::pi / 180 * 0.6;
constexpr double kMidPointPerUnit = 0.0025;

PipelineRef VignetPipeline(CameraPipeline* seam) {
  PlBase* base = seam != nullptr ? seam->Base() : nullptr;
  return base != nullptr ? base->pipeline() : nullptr;
}

// Units of a stored double, truncated toward zero; a value within rounding error of
// a whole unit counts as that unit, so that what was set reads back unchanged (plain
// truncation gives 9 for most values set as 10).
int32_t Units(double units) {
  const double nearest = std::round(units);
  const double kept = std::fabs(units - nearest) < 1e-6 ? nearest : std::trunc(units);
  return int32_t(std::clamp(kept, double(INT32_MIN), double(INT32_MAX)));
}

HRESULT ReadVignetUnits(CameraPipeline* seam, int32_t* out, double PlSettings::*field, double per_unit) {
  if (out == nullptr) return E_POINTER;
  const auto p = VignetPipeline(seam);
  if (p == nullptr) return E_UNEXPECTED;
  *out = Units(PL_SettingsSnapshot(*p).*field / per_unit);
  return S_OK;
}

}  // namespace

HRESULT BaseImpl::put_VignetAmountInt(int32_t value) {
  const auto p = VignetPipeline(pipeline_);
  if (p == nullptr) return E_UNEXPECTED;
  return PL_SetVignet(p, value * kAmountPerUnit, PL_SettingsSnapshot(*p).VignetMidPoint);
}

HRESULT BaseImpl::get_VignetAmountInt(int32_t* value) {
  return ReadVignetUnits(pipeline_, value, &PlSettings::VignetAmount, kAmountPerUnit);
}

HRESULT BaseImpl::put_VignetMidPointInt(int32_t value) {
  const auto p = VignetPipeline(pipeline_);
  if (p == nullptr) return E_UNEXPECTED;
  return PL_SetVignet(p, PL_SettingsSnapshot(*p).VignetAmount, value * kMidPointPerUnit);
}

HRESULT BaseImpl::get_VignetMidPointInt(int32_t* value) {
  return ReadVignetUnits(pipeline_, value, &PlSettings::VignetMidPoint, kMidPointPerUnit);
}

}  // namespace ostrel
