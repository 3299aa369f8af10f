// Setting slots of the camera object that change the image pipeline.
#include <algorithm>
#include <cstdint>

#include "base/config/implcfg.h"
#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "base/plbase/pixel_formats.h"
#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_pipeline.h"
#include "pipeline/pipeline.h"

namespace ostrel {

namespace {

// Black levels are sample values: a level must lie below 2^bits of the deepest
// sample the camera can deliver now (8 bits when the model or the current format is
// 8 bits deep, else by the deepest raw format the model offers).
uint32_t BlackBalanceLimit(const ModelRecord& record, uint64_t flags, uint8_t format) {
  if (record.maxbitdepth <= 8 || BitsOfFormat(format) <= 8) return 256;
  if ((flags & 0x1000) != 0) return 1024;
  if ((flags >> 55 & 1) != 0) return 2048;
  if ((flags >> 13 & 1) != 0 || (flags >> 33 & 1) != 0 || (flags >> 53 & 1) != 0) return 4096;
  if ((flags & 0x4000) != 0) return 16384;
  return 65536;
}


// The pipeline base behind the camera's seam; null for a model without one.
PlBase* BaseOf(CameraPipeline* seam) { return seam != nullptr ? seam->Base() : nullptr; }

// The current pipeline (the 8-bit one, else the 16-bit one); null when there is none.
PipelineRef PipelineOf(CameraPipeline* seam) {
  PlBase* base = BaseOf(seam);
  return base != nullptr ? base->pipeline() : nullptr;
}

// Reads one value of the pipeline's settings into `out`: E_POINTER without an
// output, `absent` without a pipeline.
template <typename T, typename Pick>
HRESULT ReadSetting(CameraPipeline* seam, T* out, Pick pick, HRESULT absent = E_UNEXPECTED) {
  if (out == nullptr) return E_POINTER;
  const auto pipeline = PipelineOf(seam);
  if (pipeline == nullptr) return absent;
  *out = T(pick(PL_SettingsSnapshot(*pipeline)));
  return S_OK;
}

// The checks both white-balance gain slots share: `out` is the pipeline to use, or
// null with the answer (S_OK for a monochrome pipeline, which has nothing to balance).
HRESULT GainPipeline(uint64_t model_flags, bool temptint, const void* arg, CameraPipeline* seam, PipelineRef& out) {
  out = nullptr;
  if ((model_flags & kFlagMono) != 0) return E_NOTIMPL;
  if (arg == nullptr) return E_POINTER;
  if (temptint) return E_NOTIMPL;
  const auto pipeline = PipelineOf(seam);
  if (pipeline == nullptr) return E_UNEXPECTED;
  if (!PlIsMono(*pipeline)) out = pipeline;
  return S_OK;
}

// Hue, saturation and brightness go to the pipeline together.
struct HsbControl {
  const char* tag;
  int32_t min, max;
};
constexpr HsbControl kHsb[3] = {{"SetHue", -180, 180}, {"SetSaturation", 0, 255}, {"SetBrightness", -255, 255}};

}  // namespace

HRESULT BaseImpl::put_BlackBalance(const uint16_t* levels) {
  if (levels == nullptr) return E_POINTER;
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr || record_ == nullptr) return E_NOTIMPL;
  if ((ModelFlags() & kFlagMono) != 0 && (levels[0] != levels[1] || levels[1] != levels[2])) return E_INVALIDARG;
  const uint32_t limit = BlackBalanceLimit(*record_, ModelFlags(), base->m_pixel_format);
  // The limit itself is 2^bits, one above the largest sample: refused.
  for (int i = 0; i < 3; ++i)
    if (levels[i] >= limit) return E_INVALIDARG;
  const auto pipeline = base->pipeline();
  if (pipeline == nullptr) return E_UNEXPECTED;
  // The pipeline's setter writes the "PL_SetBlackBalance" line.
  return PL_SetBlackBalance(pipeline, levels);
}

HRESULT BaseImpl::get_BlackBalance(uint16_t* levels) {
  if (levels == nullptr) return E_POINTER;
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr) return E_NOTIMPL;
  const auto pipeline = base->pipeline();
  if (pipeline == nullptr) return E_UNEXPECTED;
  const PlSettings settings = PL_SettingsSnapshot(*pipeline);
  for (int i = 0; i < 3; ++i) levels[i] = settings.BlackBalance[i];
  return S_OK;
}

// ---- Exposure ---------------------------------------------------------------------------

HRESULT BaseImpl::get_AutoExpoEnable(int32_t* on) {
  return ReadSetting(pipeline_, on, [](const PlSettings& s) { return s.AutoExposureEnable; });
}

HRESULT BaseImpl::put_AutoExpoEnable(int32_t on) {
  PlBase* base = BaseOf(pipeline_);
  if (base == nullptr) return E_NOTIMPL;
  const HRESULT hr = base->SetAutoExpoEnable(on);
  // Auto exposure needs the newest frame from frame memory, unless a DDR depth is set.
  if (ddr_depth_.load() == 0) SetDdrRealtime();
  return hr;
}

HRESULT BaseImpl::get_AutoExpoTarget(uint16_t* target) {
  return ReadSetting(pipeline_, target, [](const PlSettings& s) { return s.AutoExposureTarget; }, E_FAIL);
}

HRESULT BaseImpl::put_AutoExpoTarget(uint16_t target) {
  PlBase* base = BaseOf(pipeline_);
  if (base == nullptr) return E_NOTIMPL;
  // The target is an 8-bit level; narrowing 300 to 44 would set a different target.
  if (target > 255) return E_INVALIDARG;
  return base->SetAutoExpoTarget(uint8_t(target));
}

HRESULT BaseImpl::get_ExpoTime(uint32_t* time) {
  return ReadSetting(pipeline_, time, [](const PlSettings& s) { return s.ExposureTime; });
}

HRESULT BaseImpl::put_ExpoTime(uint32_t time) {
  PlBase* base = BaseOf(pipeline_);
  return base != nullptr ? base->SetExpoTime(time) : E_NOTIMPL;
}

bool BaseImpl::HasGainRange() const { return record_ != nullptr && record_->gainmin < record_->gainmax; }

HRESULT BaseImpl::get_ExpoAGain(uint16_t* gain) {
  if (!HasGainRange()) return E_NOTIMPL;
  return ReadSetting(pipeline_, gain, [](const PlSettings& s) { return s.ExposureAGain; });
}

HRESULT BaseImpl::put_ExpoAGain(uint16_t gain) {
  PlBase* base = BaseOf(pipeline_);
  if (!HasGainRange() || base == nullptr) return E_NOTIMPL;
  return base->SetExpoGain(gain);
}

HRESULT BaseImpl::get_RealExpoTime(uint32_t* time) {
  if (time == nullptr) return E_POINTER;
  PlBase* base = BaseOf(pipeline_);
  const auto pipeline = PipelineOf(pipeline_);
  if (pipeline == nullptr) return E_UNEXPECTED;
  *time = base->ExposedTimeOf(PL_SettingsSnapshot(*pipeline).ExposureTime);
  return S_OK;
}

HRESULT BaseImpl::put_MaxAutoExpoTimeAGain(uint32_t time, uint16_t gain) {
  PlBase* base = BaseOf(pipeline_);
  return base != nullptr ? base->SetMaxAutoExpoTimeGain(time, gain) : E_NOTIMPL;
}

HRESULT BaseImpl::put_MinAutoExpoTimeAGain(uint32_t time, uint16_t gain) {
  PlBase* base = BaseOf(pipeline_);
  return base != nullptr ? base->SetMinAutoExpoTimeGain(time, gain) : E_NOTIMPL;
}

HRESULT BaseImpl::put_AutoExpoRange(uint32_t max_time, uint32_t min_time, uint16_t max_gain, uint16_t min_gain) {
  PlBase* base = BaseOf(pipeline_);
  return base != nullptr ? base->SetAutoExpoRange(max_time, min_time, max_gain, min_gain) : E_NOTIMPL;
}

HRESULT BaseImpl::get_AutoExpoRange(uint32_t* max_time, uint32_t* min_time, uint16_t* max_gain, uint16_t* min_gain) {
  PlBase* base = BaseOf(pipeline_);
  if (base == nullptr) return E_NOTIMPL;
  if (max_time != nullptr) *max_time = base->m_ae_max_time;
  if (min_time != nullptr) *min_time = base->m_ae_min_time;
  if (HasGainRange()) {
    if (max_gain != nullptr) *max_gain = base->m_ae_max_gain;
    if (min_gain != nullptr) *min_gain = base->m_ae_min_gain;
  }
  return S_OK;
}

HRESULT BaseImpl::get_MaxAutoExpoTimeAGain(uint32_t* time, uint16_t* gain) {
  if (time == nullptr) return E_POINTER;
  return get_AutoExpoRange(time, nullptr, gain, nullptr);
}

HRESULT BaseImpl::get_MinAutoExpoTimeAGain(uint32_t* time, uint16_t* gain) {
  if (time == nullptr) return E_POINTER;
  return get_AutoExpoRange(nullptr, time, nullptr, gain);
}

// ---- Colour and tone ----------------------------------------------------------------------

HRESULT BaseImpl::PutHsb(int which, int32_t value) {
  if ((ModelFlags() & kFlagMono) != 0) return E_NOTIMPL;
  const HsbControl& control = kHsb[which];
  if (value < control.min || value > control.max) return E_INVALIDARG;
  const auto pipeline = PipelineOf(pipeline_);
  if (pipeline == nullptr) return E_UNEXPECTED;
  OSTREL_TRACE("%s: %d", control.tag, value);
  const PlSettings s = PL_SettingsSnapshot(*pipeline);
  int32_t hsb[3] = {s.Hue, s.Saturation, s.Brightness};
  hsb[which] = value;
  return PL_SetHSB(pipeline, hsb);
}

HRESULT BaseImpl::GetHsb(int which, int32_t* value) {
  if ((ModelFlags() & kFlagMono) != 0) return E_NOTIMPL;
  return ReadSetting(pipeline_, value, [which](const PlSettings& s) {
    const int32_t hsb[3] = {s.Hue, s.Saturation, s.Brightness};
    return hsb[which];
  });
}

HRESULT BaseImpl::put_Hue(int32_t v) { return PutHsb(0, v); }
HRESULT BaseImpl::get_Hue(int32_t* v) { return GetHsb(0, v); }
HRESULT BaseImpl::put_Saturation(int32_t v) { return PutHsb(1, v); }
HRESULT BaseImpl::get_Saturation(int32_t* v) { return GetHsb(1, v); }
HRESULT BaseImpl::put_Brightness(int32_t v) { return PutHsb(2, v); }
HRESULT BaseImpl::get_Brightness(int32_t* v) { return GetHsb(2, v); }

HRESULT BaseImpl::get_Contrast(int32_t* contrast) {
  return ReadSetting(pipeline_, contrast, [](const PlSettings& s) { return s.Contrast; });
}

HRESULT BaseImpl::put_Contrast(int32_t contrast) {
  if (contrast < -255 || contrast > 255) return E_INVALIDARG;
  const auto pipeline = PipelineOf(pipeline_);
  if (pipeline == nullptr) return E_UNEXPECTED;
  OSTREL_TRACE("%s: %d", "SetContrast", contrast);
  return PL_SetContrastGamma(pipeline, contrast, PL_SettingsSnapshot(*pipeline).Gamma);
}

HRESULT BaseImpl::get_Gamma(int32_t* gamma) {
  return ReadSetting(pipeline_, gamma, [](const PlSettings& s) { return s.Gamma; });
}

HRESULT BaseImpl::put_Gamma(int32_t gamma) {
  if (gamma < 20 || gamma > 180) return E_INVALIDARG;
  const auto pipeline = PipelineOf(pipeline_);
  if (pipeline == nullptr) return E_UNEXPECTED;
  OSTREL_TRACE("%s: %d", "SetGamma", gamma);
  return PL_SetContrastGamma(pipeline, PL_SettingsSnapshot(*pipeline).Contrast, gamma);
}

HRESULT BaseImpl::get_Chrome(int32_t* mono) {
  if (mono == nullptr) return E_POINTER;
  if ((ModelFlags() & kFlagMono) != 0) {
    *mono = 1;
    return S_FALSE;
  }
  return ReadSetting(pipeline_, mono, [](const PlSettings& s) { return s.MonochromeEnable; });
}

HRESULT BaseImpl::put_Chrome(int32_t mono) {
  if ((ModelFlags() & kFlagMono) != 0) return E_NOTIMPL;
  const auto pipeline = PipelineOf(pipeline_);
  if (pipeline == nullptr) return E_UNEXPECTED;
  OSTREL_TRACE("%s: %d", "SetMonochrome", mono);
  const HRESULT hr = PL_SetMono(pipeline, mono != 0);
  // The pipeline base's hook raises the event and calls the chrome callback.
  if (PlBase* base = pipeline_->Base(); base != nullptr && base->m_mono_changed) {
    base->m_mono_changed(mono != 0);
  } else {
    OnChrome();
  }
  return hr;
}

HRESULT BaseImpl::get_Negative(int32_t* on) {
  return ReadSetting(pipeline_, on, [](const PlSettings& s) { return (s.Flags & kPlFlagNegative) != 0 ? 1 : 0; });
}

HRESULT BaseImpl::put_Negative(int32_t on) {
  const auto pipeline = PipelineOf(pipeline_);
  if (pipeline == nullptr) return E_UNEXPECTED;
  OSTREL_TRACE("%s: %d", "SetNegative", on);
  return PL_SetNegative(pipeline, on != 0);
}

// Bit 0 of the pipeline's mirror word flips left-right, bit 1 top-bottom.
constexpr uint8_t kFlipHorizontal = 1, kFlipVertical = 2;

HRESULT BaseImpl::PutFlip(uint8_t bits, int32_t on) {
  const auto pipeline = PipelineOf(pipeline_);
  if (pipeline == nullptr) return E_UNEXPECTED;
  return PL_SetMirror(pipeline, bits, on != 0);
}

HRESULT BaseImpl::GetFlip(uint8_t bits, int32_t* on) {
  return ReadSetting(pipeline_, on, [bits](const PlSettings& s) { return (s.MirrorDirection & bits) != 0 ? 1 : 0; });
}

HRESULT BaseImpl::put_VFlip(int32_t on) { return PutFlip(kFlipVertical, on); }
HRESULT BaseImpl::get_VFlip(int32_t* on) { return GetFlip(kFlipVertical, on); }
HRESULT BaseImpl::put_HFlip(int32_t on) { return PutFlip(kFlipHorizontal, on); }
HRESULT BaseImpl::get_HFlip(int32_t* on) { return GetFlip(kFlipHorizontal, on); }

HRESULT BaseImpl::put_LevelRange(const uint16_t* low, const uint16_t* high) {
  if (low == nullptr || high == nullptr) return E_POINTER;
  const auto pipeline = PipelineOf(pipeline_);
  if (pipeline == nullptr) return E_UNEXPECTED;
  OSTREL_TRACE("%s: low = %hu, %hu, %hu, %hu; high = %hu, %hu, %hu, %hu", "put_LevelRange", low[0], low[1], low[2],
               low[3], high[0], high[1], high[2], high[3]);
  uint8_t lo[4], hi[4];
  for (int c = 0; c < 4; ++c) {
    // Only the low byte counts; an empty or inverted range means the whole range.
    const uint8_t l = uint8_t(low[c]), h = uint8_t(high[c]);
    lo[c] = l < h ? l : 0;
    hi[c] = l < h ? h : 255;
  }
  return PL_SetLevelRange(pipeline, lo, hi);
}

HRESULT BaseImpl::get_LevelRange(uint16_t* low, uint16_t* high) {
  if (low == nullptr || high == nullptr) return E_POINTER;
  const auto pipeline = PipelineOf(pipeline_);
  if (pipeline == nullptr) return E_UNEXPECTED;
  const PlSettings s = PL_SettingsSnapshot(*pipeline);
  for (int c = 0; c < 4; ++c) {
    low[c] = s.LevelRangeLow[c];
    high[c] = s.LevelRangeHigh[c];
  }
  return S_OK;
}

// ---- Anti-flicker and skip mode ------------------------------------------------------------

HRESULT BaseImpl::put_HZ(int32_t value) {
  PlBase* base = BaseOf(pipeline_);
  if (base == nullptr) return E_NOTIMPL;
  // The setter takes a byte: 256 must not become 0 (60 Hz).
  if (value < 0 || value > 255) return E_INVALIDARG;
  return base->PL_SetLightFrquency(uint8_t(value));
}

HRESULT BaseImpl::get_HZ(int32_t* value) {
  if (value == nullptr) return E_POINTER;
  const auto pipeline = PipelineOf(pipeline_);
  *value = pipeline != nullptr ? PL_SettingsSnapshot(*pipeline).HZ50 : 0;
  return S_OK;
}

HRESULT BaseImpl::put_Mode(int32_t skip) {
  PlBase* base = BaseOf(pipeline_);
  if ((ModelFlags() & kFlagBinSkip) == 0 || base == nullptr) return E_NOTIMPL;
  const HRESULT hr = base->SetBinSkipMode(skip != 0);
  if (hr >= 0) config_->CfgPutUInt("Skip", base->m_skip);
  return hr;
}

HRESULT BaseImpl::get_Mode(int32_t* skip) {
  PlBase* base = BaseOf(pipeline_);
  if ((ModelFlags() & kFlagBinSkip) == 0 || base == nullptr) return E_NOTIMPL;
  if (skip == nullptr) return E_POINTER;
  *skip = int32_t(base->m_skip);
  return S_OK;
}

// ---- White balance and vignetting -----------------------------------------------------------

HRESULT BaseImpl::put_WhiteBalanceGain(const int32_t* gains) {
  PipelineRef pipeline = nullptr;
  const HRESULT checked = GainPipeline(ModelFlags(), config_->temptint, gains, pipeline_, pipeline);
  if (pipeline == nullptr) return checked;
  int32_t clamped[3];
  static constexpr const char* kKeys[3] = {"WBGainR", "WBGainG", "WBGainB"};
  for (int c = 0; c < 3; ++c) {
    clamped[c] = gains[c] < -127 ? -127 : gains[c] > 127 ? 127 : gains[c];
    config_->CfgPutInt(kKeys[c], clamped[c]);
  }
  return PL_SetWhiteBalanceGain(pipeline, clamped);
}

HRESULT BaseImpl::get_WhiteBalanceGain(int32_t* gains) {
  PipelineRef pipeline = nullptr;
  const HRESULT checked = GainPipeline(ModelFlags(), config_->temptint, gains, pipeline_, pipeline);
  if (pipeline == nullptr) return checked;
  for (int c = 0; c < 3; ++c) gains[c] = pipeline->WbGain[c] - 128;
  return S_OK;
}

HRESULT BaseImpl::put_TempTint(int32_t temperature, int32_t tint) {
  if ((ModelFlags() & kFlagMono) != 0) return E_NOTIMPL;
  PlBase* base = BaseOf(pipeline_);
  return base != nullptr ? base->SetTempTint(temperature, tint) : E_NOTIMPL;
}

HRESULT BaseImpl::get_TempTint(int32_t* temperature, int32_t* tint) {
  if ((ModelFlags() & kFlagMono) != 0) return E_NOTIMPL;
  if (temperature == nullptr && tint == nullptr) return E_POINTER;
  if (!config_->temptint) return E_NOTIMPL;
  const auto pipeline = PipelineOf(pipeline_);
  if (pipeline == nullptr) return E_UNEXPECTED;
  const PlSettings s = PL_SettingsSnapshot(*pipeline);
  if (temperature != nullptr) *temperature = int32_t(s.WhiteBalanceTemp);
  if (tint != nullptr) *tint = int32_t(s.WhiteBalanceTint);
  return S_OK;
}

HRESULT BaseImpl::put_VignetEnable(int32_t on) {
  PlBase* base = BaseOf(pipeline_);
  return base != nullptr ? base->PlbSetVignet(on != 0) : E_NOTIMPL;
}

HRESULT BaseImpl::get_VignetEnable(int32_t* on) {
  return ReadSetting(pipeline_, on, [](const PlSettings& s) { return s.VignetEnable; });
}

HRESULT BaseImpl::put_VignetAmount(double amount) {
  const auto pipeline = PipelineOf(pipeline_);
  if (pipeline == nullptr) return E_UNEXPECTED;
  return PL_SetVignet(pipeline, amount, PL_SettingsSnapshot(*pipeline).VignetMidPoint);
}

HRESULT BaseImpl::get_VignetAmount(double* amount) {
  return ReadSetting(pipeline_, amount, [](const PlSettings& s) { return s.VignetAmount; });
}

HRESULT BaseImpl::put_VignetMidPoint(double mid_point) {
  const auto pipeline = PipelineOf(pipeline_);
  if (pipeline == nullptr) return E_UNEXPECTED;
  return PL_SetVignet(pipeline, PL_SettingsSnapshot(*pipeline).VignetAmount, mid_point);
}

HRESULT BaseImpl::get_VignetMidPoint(double* mid_point) {
  return ReadSetting(pipeline_, mid_point, [](const PlSettings& s) { return s.VignetMidPoint; });
}

HRESULT BaseImpl::put_InitWBGain(const uint16_t* gains) {
  if ((ModelFlags() & kFlagMono) != 0) return E_NOTIMPL;
  if (gains == nullptr) return E_POINTER;
  PlBase* base = BaseOf(pipeline_);
  if (base == nullptr) return E_NOTIMPL;
  for (int c = 0; c < 3; ++c) base->m_init_wb_gain[size_t(c)] = gains[c];
  base->PlbApplyInitWbGain();
  return S_OK;
}

HRESULT BaseImpl::put_ColorMatrix(const double* matrix) {
  if ((ModelFlags() & kFlagMono) != 0) return E_NOTIMPL;
  PlBase* base = BaseOf(pipeline_);
  if (base == nullptr || record_ == nullptr) return E_NOTIMPL;
  if (matrix != nullptr) {
    std::copy(matrix, matrix + 9, base->m_color_matrix.begin());
  } else if (g_options.this_matrix) {
    base->m_color_matrix = record_->colormatrix;
  } else {
    base->m_color_matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  }
  base->PlbApplyColorMatrix();
  return S_OK;
}

// ---- Fan and cooler ------------------------------------------------------------------------

HRESULT BaseImpl::put_Fan(uint16_t speed) {
  PlBase* base = BaseOf(pipeline_);
  if ((ModelFlags() & kFlagFan) == 0 || base == nullptr) return E_NOTIMPL;
  if ((speed & 0x8000) != 0) {
    speed = record_ != nullptr ? record_->deffanspeed : 0;
    OSTREL_TRACE("%s: default, %hu", "put_Fan", speed);
  }
  if (started() && speed == base->m_fan_speed) return S_FALSE;
  if (const HRESULT opened = EnsureOpen(); FAILED(opened)) return opened;
  return base->PlbSetFanSpeed(speed);
}

HRESULT BaseImpl::put_Tec(int32_t on) {
  PlBase* base = BaseOf(pipeline_);
  if ((ModelFlags() & kFlagTec) == 0 || base == nullptr) return E_NOTIMPL;
  const int32_t current = (ModelFlags() & kFlagTecOnOff) != 0 ? int32_t(base->m_tec_on) : 0;
  if (started() && on == current) return S_FALSE;
  if (const HRESULT opened = EnsureOpen(); FAILED(opened)) return opened;
  return base->PlbSetTec(uint32_t(on));
}

HRESULT BaseImpl::put_TECTarget(int16_t target) {
  PlBase* base = BaseOf(pipeline_);
  if ((ModelFlags() & kFlagTec) == 0 || base == nullptr) return E_NOTIMPL;
  int32_t value = target;
  // -273.0 degC or colder: no real target, the model's default.
  if (value <= -2730) {
    value = record_ != nullptr ? record_->deftectarget : 0;
    OSTREL_TRACE("%s: default, %d", "put_TECTarget", value);
  }
  if (started() && value == base->m_tec_target) return S_FALSE;
  if (const HRESULT opened = EnsureOpen(); FAILED(opened)) return opened;
  return base->SetTECTarget(value);
}

// ---- LED and region position ----------------------------------------------------------------

HRESULT BaseImpl::put_LEDState(uint16_t index, uint16_t state, uint16_t period) {
  if (const HRESULT opened = EnsureOpen(); FAILED(opened)) return opened;
  if (device_ == nullptr) return E_NOTIMPL;
  // The device part takes the index as a byte: a larger one names no LED.
  if (index > 0xFF) return E_INVALIDARG;
  return device_->SetLedState(uint8_t(index), state, period);
}

HRESULT BaseImpl::put_XY(int32_t x, int32_t y) {
  return device_ != nullptr ? device_->SetXY(x, y) : E_NOTIMPL;
}

// ---- Speed ---------------------------------------------------------------------------------

HRESULT BaseImpl::put_Speed(uint16_t speed) {
  PlBase* base = BaseOf(pipeline_);
  const int32_t most = model_ != nullptr ? int32_t(model_->maxspeed) : 0;
  if (most <= 0 || base == nullptr) return E_NOTIMPL;
  if (speed > most) {
    OSTREL_TRACE("%s: %hu, too large, force to %hu", "put_Speed", speed, uint16_t(most));
    speed = uint16_t(most);
  }
  config_->CfgPutUInt("FrameRate", speed);
  const HRESULT hr = base->SetSpeed(speed, false);
  if (FAILED(hr)) return hr;
  // A chosen speed replaces a precise frame rate.
  base->m_precise = 0;
  return hr;
}

HRESULT BaseImpl::get_Speed(uint16_t* speed) {
  PlBase* base = BaseOf(pipeline_);
  if (model_ == nullptr || int32_t(model_->maxspeed) <= 0 || base == nullptr) return E_UNEXPECTED;
  if (speed == nullptr) return E_POINTER;
  *speed = base->m_speed;
  return S_OK;
}

}  // namespace ostrel
