// Exposure time, gain, auto-exposure limits, light frequency and the frame-rate
// control of bandwidth-mode models: every manual value goes into the pipeline first
// and reaches the sensor through the push procedures, which skip unchanged values.
#include <algorithm>
#include <mutex>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "base/sensor/capability.h"
#include "base/sensor/exposed_time.h"
#include "pipeline/auto_exposure.h"

namespace ostrel {

namespace {
const char* TrueFalse(bool b) { return b ? "true" : "false"; }
// Ceilings for the requested auto-exposure maximum. They do not depend on the model; the sensor's
// own range is applied separately when the limits go into the pipeline.
constexpr uint32_t kAeTimeLimit = 5000000;
constexpr uint16_t kAeGainLimit = 5000;
uint32_t ExposureTimeOf(Pipeline& p) {
  return PL_ReadSettings(p, [](const PlSettings& s) { return s.ExposureTime; });
}
}  // namespace

uint32_t PlBase::RealExpoTimeOf(uint32_t time) {
  // The pipeline's rounding is the one auto exposure steps on, so the sensor and the
  // AE loop agree on every time; without a pipeline only the sensor rounds.
  if (const PipelineRef p = pipeline()) return CalcRealExpoTime(*p, time);
  return m_sensor != nullptr ? m_sensor->GetActualExposureTime(time) : time;
}

// Asks the sensor how long it really exposes for the rounded time. ExposedTimeSource is an
// optional interface: the cast gives null for a sensor without it, and also for a null m_sensor,
// and the sent time is then returned.
uint32_t PlBase::ExposedTimeOf(uint32_t time) {
  const uint32_t sent = RealExpoTimeOf(time);
  auto* source = dynamic_cast<ExposedTimeSource*>(m_sensor);
  return source != nullptr ? source->ExposedTime(sent) : sent;
}

// Returns the rounded time, which may differ from the one in the settings, or the sensor minimum
// while there is no pipeline.
uint32_t PlBase::PlbGetExpoTime() {
  const PipelineRef p = pipeline();
  if (p == nullptr) return m_expo_min;
  return RealExpoTimeOf(ExposureTimeOf(*p));
}

// Sends one value to the sensor, first plain and then as sequencer step 0, which is skipped if the
// plain call failed. With the device closed it reports S_OK without sending, so setters can be
// used before the open. Any success code from the sensor, S_FALSE included, is returned as S_OK.
HRESULT PlBase::PushExposureValue(const std::function<HRESULT(Cam&)>& plain,
                                  const std::function<HRESULT(Cam&)>& step0) {
  if (m_device_open == 0 || m_sensor == nullptr) return S_OK;
  HRESULT hr = plain(*m_sensor);
  // Sequencer step 0 follows the plain value.
  if (SUCCEEDED(hr) && HasCap(kCapSequencer)) hr = step0(*m_sensor);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT PlBase::PlbSetExpoTime(uint32_t time) {
  if (!HasFlag(kFlagsSensorKind)) return S_OK;
  OSTREL_TRACE("%s: %u", "PlbSetExpoTime", time);
  // A bandwidth-mode sensor gets no time while the precise value is zero. S_FALSE is not a
  // failure, so ExpoProcTime still finishes normally.
  if (HasFlag(kFlagBandwidthMode) && m_precise == 0) {
    OSTREL_TRACE("%s: sfalse, precise is zero", "PlbSetExpoTime");
    return S_FALSE;
  }
  return PushExposureValue([time](Cam& c) { return c.SetExpoTimeInternal(time); },
                           [time](Cam& c) { return c.SetSequencerExpoTime(0, time); });
}

HRESULT PlBase::PlbSetExpoGain(uint16_t gain) {
  if (!HasFlag(kFlagsSensorKind)) return S_OK;
  OSTREL_TRACE("%s: %hu", "PlbSetExpoGain", gain);
  return PushExposureValue([gain](Cam& c) { return c.SetExpoGainInternal(gain); },
                           [gain](Cam& c) { return c.SetSequencerGain(0, gain); });
}

// Pushes the time that is already in the pipeline settings, so a caller must write the setting
// first. Unless forced, it stops when the rounded and clamped result equals the last one pushed.
HRESULT PlBase::ExpoProcTime(bool force) {
  const PipelineRef p = pipeline();
  if (p == nullptr) return E_UNEXPECTED;
  // The upper bound is raised to at least m_expo_min because std::clamp is undefined when its low
  // bound exceeds its high one. With a minimum of 100 and a maximum still at 0, both bounds become
  // 100.
  const uint32_t real =
      std::clamp(RealExpoTimeOf(ExposureTimeOf(*p)), m_expo_min, std::max(m_expo_min, m_expo_max));
  OSTREL_TRACE("%s: %u, force = %s", "ExpoProcTime", real, TrueFalse(force));
  if (!force && real == m_last_exposure.load(std::memory_order_relaxed)) return S_OK;
  m_last_exposure.store(real, std::memory_order_relaxed);
  OSTREL_TRACE("%s: real = %u", "ExpoProcTime", real);
  const HRESULT hr = PlbSetExpoTime(real);
  if (FAILED(hr)) return hr;
  // The listener is optional and is told after a push that did not fail; values skipped as
  // unchanged do not reach it.
  if (m_exposure_changed) m_exposure_changed();
  return S_OK;
}

HRESULT PlBase::ExpoProcGain(uint16_t gain, bool force) {
  OSTREL_TRACE("%s: %hu, force = %s", "ExpoProcGain", gain, TrueFalse(force));
  // Clamping comes before the comparison, so two different requests beyond the same limit count as
  // the same gain and the second is not sent.
  gain = ClampGain(gain);
  if (!force && gain == m_last_gain.load(std::memory_order_relaxed)) return S_OK;
  m_last_gain.store(gain, std::memory_order_relaxed);
  OSTREL_TRACE("%s: %hu", "ExpoProcGain", gain);
  const HRESULT hr = PlbSetExpoGain(gain);
  if (FAILED(hr)) return hr;
  if (m_exposure_changed) m_exposure_changed();
  return S_OK;
}

// Pushes time and gain as one step: the time is read from the pipeline, the gain is handed in. The
// listener is called once for the pair, and S_FALSE means that neither value changed, where the
// single procedures answer S_OK.
HRESULT PlBase::ExpoProcBoth(uint16_t gain) {
  OSTREL_TRACE("%s: %hu, force = %s", "ExpoProcBoth", gain, "false");
  const PipelineRef p = pipeline();
  if (p == nullptr) return E_UNEXPECTED;
  const uint32_t real =
      std::clamp(RealExpoTimeOf(ExposureTimeOf(*p)), m_expo_min, std::max(m_expo_min, m_expo_max));
  gain = ClampGain(gain);
  // The old values are copied before the stores below, because the branch without a combined call
  // still needs them to tell which of the two changed.
  const uint32_t last_time = m_last_exposure.load(std::memory_order_relaxed);
  const uint16_t last_gain = m_last_gain.load(std::memory_order_relaxed);
  if (real == last_time && gain == last_gain) return S_FALSE;
  m_last_exposure.store(real, std::memory_order_relaxed);
  m_last_gain.store(gain, std::memory_order_relaxed);
  if (HasCap(kCapExpoBoth)) {
    OSTREL_TRACE("%s: both = %u, %hu", "ExpoProcBoth", real, gain);
    OSTREL_TRACE("%s: %u, %hu", "PlbSetExpoBoth", real, gain);
    if (m_device_open != 0 && m_sensor != nullptr) {
      // One sensor call carries both values. The sequencer has no combined call here, so step 0
      // follows with two separate ones, and the first failure ends the sequence.
      HRESULT hr = m_sensor->SetExpoBothInternal(real, gain);
      if (FAILED(hr)) return hr;
      if (HasCap(kCapSequencer)) {
        hr = m_sensor->SetSequencerExpoTime(0, real);
        if (FAILED(hr)) return hr;
        hr = m_sensor->SetSequencerGain(0, gain);
        if (FAILED(hr)) return hr;
      }
    }
  } else {
    // Just the changed part is sent: if the time stays the same and the gain goes from 100 to 200,
    // the sensor gets one gain call.
    if (real != last_time) {
      OSTREL_TRACE("%s: time, real = %u", "ExpoProcBoth", real);
      const HRESULT hr = PlbSetExpoTime(real);
      if (FAILED(hr)) return hr;
    }
    if (gain != last_gain) {
      OSTREL_TRACE("%s: gain = %hu", "ExpoProcBoth", gain);
      const HRESULT hr = PlbSetExpoGain(gain);
      if (FAILED(hr)) return hr;
    }
  }
  if (m_exposure_changed) m_exposure_changed();
  return S_OK;
}

HRESULT PlBase::CallExpoProcTime() {
  OSTREL_TRACE("%s", "CallExpoProcTime");
  // Forced, because this is used after changes such as a new speed or precise value, when the
  // sensor must get the time again although the number is the same.
  return ExpoProcTime(true);
}

HRESULT PlBase::CallExpoProcGain() {
  OSTREL_TRACE("%s", "CallExpoProcGain");
  const PipelineRef p = pipeline();
  if (p == nullptr) return E_UNEXPECTED;
  const uint16_t gain = PL_ReadSettings(*p, [](const PlSettings& s) { return s.ExposureAGain; });
  return ExpoProcGain(gain, true);
}

HRESULT PlBase::CallExpoProcBoth() {
  OSTREL_TRACE("%s", "CallExpoProcBoth");
  const HRESULT hr = CallExpoProcTime();
  // The time goes first, and a failure there leaves the gain unsent.
  if (FAILED(hr)) return hr;
  return CallExpoProcGain();
}

HRESULT PlBase::SetExpoTime(uint32_t time) {
  OSTREL_TRACE("%s: %u", "SetExpoTime", time);
  // An out-of-range time is refused rather than clamped, and nothing has been changed at this
  // point.
  if (time < m_expo_min || time > m_expo_max) return E_INVALIDARG;
  const PipelineRef p = pipeline();
  if (p == nullptr) return E_UNEXPECTED;
  const HRESULT set = PL_SetExpoTime(p, time);
  // Once the pipeline has accepted it, the time is also remembered for the current mode, trigger
  // or video, so that PlbRestoreModeTime can bring it back after a mode change.
  if (SUCCEEDED(set)) {
    const bool trigger = m_sensor != nullptr && m_sensor->m_trigger_mode.load() != 0;
    (trigger ? m_trigger_time : m_video_time) = time;
  }
  const HRESULT pushed = ExpoProcTime(false);
  // A failed push outranks the pipeline's answer; otherwise that answer is passed on, including a
  // success code other than S_OK.
  return FAILED(pushed) ? pushed : set;
}

HRESULT PlBase::SetExpoGain(uint16_t gain) {
  OSTREL_TRACE("%s: %hu", "SetExpoGain", gain);
  if (gain < m_model->gainmin || gain > m_model->gainmax) return E_INVALIDARG;
  const PipelineRef p = pipeline();
  if (p == nullptr) return E_UNEXPECTED;
  OSTREL_TRACE("%s: %hu", "PL_SetExpoGain", gain);
  {
    // The setting, the current gain and the frame count change within one write scope, which ends
    // before ExpoProcGain talks to the sensor.
    PlSettingsWrite write(*p);
    p->Settings.ExposureAGain = ClampGain(gain);
    p->CurGain = p->Settings.ExposureAGain;
    p->AeFrameCount = 0;
  }
  return ExpoProcGain(gain, false);
}

HRESULT PlBase::SetAutoExpoEnable(int32_t on) {
  OSTREL_TRACE("%s: %d", "SetAutoExpoEnable", on);
  const PipelineRef p = pipeline();
  if (p == nullptr) return E_UNEXPECTED;
  OSTREL_TRACE("%s: %d", "PL_SetAutoExpoEnable", on);
  {
    PlSettingsWrite write(*p);
    // Switching on restarts the auto-exposure state and its frame count; switching off leaves both
    // as they are.
    if (on != 0) {
      p->AeStatus = 0;
      p->AeFrameCount = 0;
    }
    // The value is stored as given, not reduced to 0 or 1: 2 stays 2 and -1 becomes 0xFFFFFFFF, so
    // readers should test for nonzero.
    p->Settings.AutoExposureEnable = uint32_t(on);
  }
  // The write scope has ended, so the settings can be read again. The time they hold is sent if it
  // differs from the last one pushed.
  return ExpoProcTime(false);
}

HRESULT PlBase::SetAutoExpoTarget(uint8_t target) {
  OSTREL_TRACE("%s: %hhu", "SetAutoExpoTarget", target);
  if (target < 16 || target > 220) return E_INVALIDARG;
  const PipelineRef p = pipeline();
  if (p == nullptr) return E_UNEXPECTED;
  OSTREL_TRACE("%s: %hhu", "PL_SetAutoExpoTarget", target);
  PlSettingsWrite write(*p);
  // The same target returns before AeStatus is reset, so repeating it does not restart a settled
  // auto exposure.
  if (p->Settings.AutoExposureTarget == target) return S_FALSE;
  p->AeStatus = 0;
  p->Settings.AutoExposureTarget = target;
  return S_OK;
}

// Takes the maximum before the minimum for both pairs. Zero selects the default for max_time,
// max_gain and min_gain, while a zero min_time stays zero. On a model without a gain range the
// gain arguments are ignored and the stored gain limits are passed on unchanged.
HRESULT PlBase::SetAutoExpoRange(uint32_t max_time, uint32_t min_time, uint16_t max_gain, uint16_t min_gain) {
  OSTREL_TRACE("%s: %u, %u, %hu, %hu", "SetAutoExpoRange", max_time, min_time, max_gain, min_gain);
  if (max_time == 0) max_time = kAeMaxTimeDefault;
  if (max_time > kAeTimeLimit) return E_INVALIDARG;
  if (HasGainRange()) {
    if (max_gain == 0) max_gain = kAeMaxGainDefault;
    if (max_gain < 100 || max_gain > kAeGainLimit) return E_INVALIDARG;
    if (min_gain == 0) min_gain = kAeMinGainDefault;
    if (min_gain < 100 || max_time < min_time || max_gain < min_gain) {
      OSTREL_TRACE_ERROR("%s: bad range, %u, %u, %hu, %hu", "SetAutoExpoRange", max_time, min_time, max_gain,
                         min_gain);
      return E_INVALIDARG;
    }
    // Written only after the time checks have passed too, so a refused call leaves all four limits
    // as they were.
    m_ae_max_gain = max_gain;
    m_ae_min_gain = min_gain;
  } else if (max_time < min_time) {
    OSTREL_TRACE_ERROR("%s: bad range, %u, %u", "SetAutoExpoRange", max_time, min_time);
    return E_INVALIDARG;
  }
  m_ae_max_time = max_time;
  m_ae_min_time = min_time;
  const PipelineRef p = pipeline();
  // The limits are already stored here, so E_UNEXPECTED says that the pipeline did not get them,
  // not that they were dropped.
  if (p == nullptr) return E_UNEXPECTED;
  PL_SetAutoExpoRange(p, m_ae_max_time, m_ae_min_time, m_ae_max_gain, m_ae_min_gain);
  return S_OK;
}

HRESULT PlBase::SetMaxAutoExpoTimeGain(uint32_t time, uint16_t gain) {
  OSTREL_TRACE("%s: %u, %hu", "SetMaxAutoExpoTimeGain", time, gain);
  if (time > kAeTimeLimit) return E_INVALIDARG;
  if (time == 0) time = kAeMaxTimeDefault;
  const bool gain_range = HasGainRange();
  if (gain_range) {
    if (gain > kAeGainLimit) return E_INVALIDARG;
    if (gain == 0) gain = kAeMaxGainDefault;
    // Compared with the stored minimum, after zero has been replaced by the default: with
    // m_ae_min_gain at 300 a gain of 200 is refused.
    if (time < m_ae_min_time || gain < m_ae_min_gain) {
      OSTREL_TRACE("%s: min = %u, %hu, set = %u, %hu", "SetMaxAutoExpoTimeGain", m_ae_min_time, m_ae_min_gain,
                   time, gain);
      return E_INVALIDARG;
    }
  } else if (time < m_ae_min_time) {
    OSTREL_TRACE("%s: min = %u, set = %u", "SetMaxAutoExpoTimeGain", m_ae_min_time, time);
    return E_INVALIDARG;
  }
  m_ae_max_time = time;
  // The fields and keys are written before the pipeline is looked up, so the new maximum is kept
  // even when the call ends in E_UNEXPECTED.
  if (m_config != nullptr) m_config->CfgPutUInt("AeMaxTime", time);
  if (gain_range) {
    m_ae_max_gain = gain;
    if (m_config != nullptr) m_config->CfgPutUShort("AeMaxGain", gain);
  }
  const PipelineRef p = pipeline();
  if (p == nullptr) return E_UNEXPECTED;
  std::lock_guard<std::mutex> lock(p->SettingsMutex);
  // The pipeline gets the request cut to the sensor's range, while the field and the key keep the
  // full number. With m_expo_max at 1000000, a request of 5000000 gives AeTimeMax 1000000. A time
  // below m_expo_min leaves AeTimeMax alone.
  const uint32_t t = std::min(m_expo_max, time);
  if (t >= m_expo_min) p->AeTimeMax = t;
  if (gain != 0 && gain >= m_model->gainmin) p->AeGainMax = std::min(m_model->gainmax, gain);
  OSTREL_TRACE("%s: %u, %hu", "PL_SetMaxAutoExpoTimeGain", p->AeTimeMax, p->AeGainMax);
  return S_OK;
}

HRESULT PlBase::SetMinAutoExpoTimeGain(uint32_t time, uint16_t gain) {
  OSTREL_TRACE("%s: %u, %hu", "SetMinAutoExpoTimeGain", time, gain);
  const bool gain_range = HasGainRange();
  // Checked against the stored maximum before anything is written, so minimum and maximum cannot
  // cross through this call.
  if (time > m_ae_max_time || (gain_range && gain > m_ae_max_gain)) {
    if (gain_range) {
      OSTREL_TRACE("%s: max = %u, %hu, set = %u, %hu", "SetMinAutoExpoTimeGain", m_ae_max_time, m_ae_max_gain,
                   time, gain);
    } else {
      OSTREL_TRACE("%s: max = %u, set = %u", "SetMinAutoExpoTimeGain", m_ae_max_time, time);
    }
    return E_INVALIDARG;
  }
  m_ae_min_time = time;
  if (gain_range) m_ae_min_gain = gain;
  const PipelineRef p = pipeline();
  if (p == nullptr) return E_UNEXPECTED;
  std::lock_guard<std::mutex> lock(p->SettingsMutex);
  // Zero is stored as the requested minimum but leaves the pipeline's current one in place. Other
  // times are raised to the sensor minimum: with m_expo_min at 50, a request of 10 gives AeTimeMin
  // 50.
  if (time != 0) {
    const uint32_t t = std::max(m_expo_min, time);
    if (t <= m_expo_max) p->AeTimeMin = t;
  }
  if (gain != 0 && gain_range) {
    const uint16_t g = std::max(m_model->gainmin, gain);
    if (g <= m_model->gainmax) p->AeGainMin = g;
  }
  OSTREL_TRACE("%s: %u, %hu", "PL_SetMinAutoExpoTimeGain", p->AeTimeMin, p->AeGainMin);
  return S_OK;
}

HRESULT PlBase::SetAePercent(uint8_t percent) {
  OSTREL_TRACE("%s: %hhu", "SetAePercent", percent);
  const PipelineRef p = pipeline();
  if (p != nullptr && percent <= 100) {
    PlSettingsWrite write(*p);
    p->Settings.AePercent = percent;
  }
  // Sensors without kCapExpoBoth are finished at the pipeline setting. With it the value must also
  // reach the sensor, and S_FALSE says that the device was not open for that.
  if (!HasCap(kCapExpoBoth)) return S_OK;
  if (m_device_open == 0 || m_sensor == nullptr) return S_FALSE;
  return m_sensor->SetHwPercent(percent);
}

HRESULT PlBase::PL_SetLightFrquency(uint8_t frequency) {
  if (frequency >= 3) return E_INVALIDARG;
  const PipelineRef p = pipeline();
  if (p == nullptr) return E_UNEXPECTED;
  OSTREL_TRACE("%s: %u", "PL_SetLightFrquency", frequency);
  {
    PlSettingsWrite write(*p);
    if (p->Settings.HZ50 == frequency) return S_FALSE;
    p->Settings.HZ50 = frequency;
  }
  // Runs after the write scope has closed, since it reads the settings again, and sends the time
  // if its rounded value has changed. Its result is not returned: the frequency is already stored.
  ExpoProcTime(false);
  return S_OK;
}

bool PlBase::PlbReadModeTime(bool trigger, uint32_t& time) {
  const uint32_t top = trigger ? m_expo_max : std::min(m_expo_max, kTriggerTimeLimit);
  const char* key = trigger ? "TriggerModeTime" : "VideoModeTime";
  // With the config's god switch set, a value within range is always produced, with the caller's
  // time as the default, and written back under the key. Otherwise the key must exist and pass the
  // check; on false the caller's time is untouched.
  if (m_config != nullptr && m_config->god) {
    time = m_config->CfgGetUIntInRange(key, time, m_expo_min, top);
    m_config->CfgPutUInt(key, time);
    return true;
  }
  if (!HasSource()) return false;
  int32_t stored = 0;
  // The checked read is signed, so the upper bound is held at INT32_MAX; an m_expo_max of
  // 3000000000 would turn negative in the cast.
  if (!m_config->CfgGetIntChecked(key, stored, int32_t(m_expo_min), int32_t(std::min<uint32_t>(m_expo_max, INT32_MAX)))) {
    return false;
  }
  time = uint32_t(stored);
  return true;
}

HRESULT PlBase::PlbRestoreModeTime() {
  if (!HasSource()) return S_FALSE;
  const bool trigger = m_sensor != nullptr && m_sensor->m_trigger_mode.load() != 0;
  // Goes through SetExpoTime, so the remembered time is checked against the current sensor range
  // again and may be refused.
  return SetExpoTime(trigger ? m_trigger_time : m_video_time);
}

uint32_t PlBase::PlbGetMinPrecise() {
  const uint32_t v = m_sensor != nullptr ? m_sensor->GetMinFrameRate() : 1;
  // Never returns zero, so it can serve as the lower bound for a precise value, where zero means
  // not set.
  return v == 0 ? 1 : v;
}

uint32_t PlBase::PlbGetMaxPrecise() {
  const uint32_t min = PlbGetMinPrecise();
  const uint32_t max = m_sensor != nullptr ? m_sensor->GetMaxFrameRate() : 0;
  // Keeps the maximum above the minimum for the clamps that use the pair: a sensor reporting 0 for
  // both gives the range 1 to 2, and so does a missing sensor.
  return max > min ? max : min + 1;
}

uint32_t PlBase::FixPrecise(uint32_t value) {
  const uint32_t min = PlbGetMinPrecise();
  const uint32_t max = PlbGetMaxPrecise();
  OSTREL_TRACE("%s: %u, min = %u, max = %u", "FixPrecise", value, min, max);
  // Zero asks for 90 percent of the maximum, so 1000 gives 900. The product is taken in 64 bits
  // because a large maximum times 90 would overflow 32. In a narrow range such as 10 to 11 the
  // result is 9, and the clamp lifts it to 10.
  if (value == 0) value = uint32_t(uint64_t(max) * 90 / 100);
  value = std::clamp(value, min, max);
  OSTREL_TRACE("%s: %u", "FixPrecise", value);
  return value;
}

HRESULT PlBase::SetPrecise(uint32_t value) {
  OSTREL_TRACE("%s: %u", "SetPrecise", value);
  // Zero changes nothing here, unlike in FixPrecise, where it selects a default.
  if (value == 0) return S_OK;
  const uint32_t min = PlbGetMinPrecise();
  const uint32_t max = PlbGetMaxPrecise();
  OSTREL_TRACE("%s: %u, min = %u, max = %u", "SetPrecise", value, min, max);
  m_precise = std::clamp(value, min, max);
  // These models take the value directly as a frame rate. The others get it through a forced
  // resend of the exposure time, which is why m_precise is stored first.
  if (HasFlag(kFlagsTransport | (1ull << 63))) {
    return m_sensor != nullptr ? m_sensor->SetFrameRate(m_precise) : S_OK;
  }
  HRESULT hr = CallExpoProcTime();
  for (size_t i = 1; i < m_seq_expo_times.size() && m_sensor != nullptr; ++i) {
    const HRESULT step = m_sensor->SetSequencerExpoTime(uint32_t(i + 1), m_seq_expo_times[i]);
    // A failing step does not stop the remaining ones; the last failure is what the caller sees.
    if (FAILED(step)) hr = step;
  }
  return hr;
}

HRESULT PlBase::PlbSetBandwidth(uint8_t bandwidth, bool precise) {
  OSTREL_TRACE("%s: %u, precise = %s", "PlbSetBandwidth", bandwidth, TrueFalse(precise));
  // Held to 1 to 100, so 0 becomes 1 and 255 becomes 100. The clamped value is stored before the
  // sensor is asked.
  m_bandwidth = std::clamp<uint8_t>(bandwidth, 1, 100);
  return m_sensor != nullptr ? m_sensor->SetBandwidth(m_bandwidth, precise) : S_OK;
}

HRESULT PlBase::SetBandwidthLoose(uint8_t bandwidth) {
  OSTREL_TRACE("%s: %u", "SetBandwidthLoose", bandwidth);
  if (bandwidth == m_bandwidth) {
    OSTREL_TRACE("%s: sfalse, %u", "SetBandwidthLoose", bandwidth);
    return S_FALSE;
  }
  const HRESULT hr = PlbSetBandwidth(bandwidth, true);
  // Saved only after the sensor accepted it, and in the clamped form, not as requested.
  if (SUCCEEDED(hr) && m_config != nullptr) m_config->CfgPutByte("Bandwidth", m_bandwidth);
  return hr;
}

HRESULT PlBase::SetSpeed(uint16_t speed, bool force) {
  OSTREL_TRACE("%s: %hu, bForce = %d", "SetSpeed", speed, force ? 1 : 0);
  if (!force && speed == m_speed) {
    OSTREL_TRACE("%s: sfalse", "SetSpeed");
    return S_FALSE;
  }
  m_speed = speed;
  if (HasFlag(kFlagBandwidthMode)) {
    if (!HasFlag(1ull << 63)) {
      // Turns the speed step into a share of the steps: with maxspeed 3, speed 1 gives 2 * 100 / 4
      // = 50 and speed 3 gives 100. A speed beyond the maximum can exceed a byte, so 400 is cut to
      // 255 before the cast and PlbSetBandwidth then lowers it to 100.
      const uint32_t percent = (uint32_t(speed) + 1) * 100 / (m_model->info.maxspeed + 1);
      const HRESULT hr = SetBandwidthLoose(uint8_t(std::min<uint32_t>(percent, 255)));
      if (FAILED(hr)) return hr;
    }
    // Comes after the bandwidth change, so the sensor is asked for its maximum frame rate with the
    // new bandwidth already set.
    SetPrecise(PlbGetMaxPrecise());
  } else if (m_device_open != 0 && m_sensor != nullptr) {
    OSTREL_TRACE("%s: SetSpeedInternal, %hu", "SetSpeed", speed);
    const HRESULT hr = m_sensor->SetSpeedInternal(speed, force);
    if (FAILED(hr)) return hr;
  }
  // The exposure time is sent again in both branches, even if its value did not change with the
  // speed.
  return CallExpoProcTime();
}

}  // namespace ostrel
