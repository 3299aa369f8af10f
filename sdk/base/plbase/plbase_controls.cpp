// Image and camera controls other than exposure: validate against the model record
// or the capability word, store in a member or the pipeline, persist where the value
// survives a restart, and push to the sensor while the device is open.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/config/implcfg.h"
#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "base/plbase/pixel_formats.h"
#include "base/plbase/plbase.h"
#include "base/sensor/capability.h"
#include "base/sensor/isp_level_range.h"
#include "pipeline/colour_temperature.h"
#include "pipeline/pl_builders.h"
#include "win/clock.h"

namespace ostrel {

namespace {

// Pause between two tries for the TEC busy flag in TakeTecBusy. A waiter notices a release at its
// next try, so roughly one period late at worst.
constexpr uint32_t kTecPollMs = 10;

// Joins a key prefix and a pixel format number, so Key("BBG", 3) gives "BBG3" and each format
// keeps its own stored value.
std::string Key(const char* prefix, uint32_t index) { return prefix + std::to_string(index); }

}  // namespace

// Accepts 2000..15000 for the temperature and 200..2500 for the tint, and refuses anything outside
// instead of clamping it. Without a configuration object the temptint test is skipped and nothing
// is persisted.
HRESULT PlBase::SetTempTint(int32_t temperature, int32_t tint) {
  OSTREL_TRACE("%s: %d, %d", "SetTempTint", temperature, tint);
  if (m_config != nullptr && !m_config->temptint) return E_NOTIMPL;
  if (temperature < 2000 || temperature > 15000 || tint < 200 || tint > 2500) return E_INVALIDARG;
  const PipelineRef p = pipeline();
  if (p == nullptr) return E_UNEXPECTED;
  const HRESULT hr = PL_SetWhiteBalanceTempTint(p, temperature, tint);
  // Only an exact S_OK is persisted. Any other result, including a success code such as S_FALSE,
  // leaves the stored pair as it was.
  if (hr == S_OK && m_config != nullptr) {
    m_config->CfgPutInt("WhiteBalanceTemp", temperature);
    m_config->CfgPutInt("WhiteBalanceTint", tint);
  }
  return hr;
}

// ---- Black level ----------------------------------------------------------------------------

uint16_t PlBase::BlackLevelBound(bool deepest) const { return BlackLevelBoundOf(Flags(), deepest); }

// The value is given in the units of the model's deepest format, whatever the current format is,
// so it is checked against the deepest bound. PlbApplyBlackLevel converts it when it is sent.
HRESULT PlBase::PlbSetBlackLevel(uint16_t value) {
  if (!HasFlag(kFlagBlackLevel)) return E_NOTIMPL;
  if (value > BlackLevelBound(true)) return E_INVALIDARG;
  m_black_level = value;
  return PlbApplyBlackLevel();
}

uint16_t PlBase::GetBlackLevel() const {
  // Kept in the units of the deepest format; a shallow format sees it scaled down.
  if (m_model->maxbitdepth > 8 && !IsDeepFormat(m_pixel_format)) {
    // With a maximum depth of 12 bits and a stored level of 160, a shallow format reads 160 >> 4 =
    // 10. The stored value is not changed, so going back to a deep format gives 160 again without
    // rounding loss.
    return uint16_t(m_black_level >> (m_model->maxbitdepth - 8));
  }
  return m_black_level;
}

// Sends the level scaled for the current pixel format, not the raw member. The value the sensor
// needs therefore changes with the format even when m_black_level does not. S_FALSE means the
// level is stored but was not sent.
HRESULT PlBase::PlbApplyBlackLevel() {
  if (m_device_open == 0 || m_sensor == nullptr) return S_FALSE;
  return m_sensor->SetBlackLevel(GetBlackLevel());
}

// ---- Conversion gain, low noise, sharpening --------------------------------------------------

uint8_t PlBase::PlbGetCG() const {
  const PipelineRef p = pipeline();
  // With no pipeline there are no settings to read, so the model's default is returned. This test
  // comes before the flag test, so it also answers for models without kFlagCg.
  if (p == nullptr) return m_model->defcg;
  if (!HasFlag(kFlagCg)) return 0;
  const uint32_t flags = PL_ReadSettings(*p, [](const PlSettings& s) { return s.Flags; });
  // The gain is held as two independent flag bits in the pipeline settings: the first counts 1 and
  // the second 2, so both set reads as 3 and neither as 0.
  return uint8_t(((flags & kPlFlagCg0) != 0 ? 1 : 0) | ((flags & kPlFlagCg1) != 0 ? 2 : 0));
}

// Stores the gain in the pipeline settings first, then pushes it through PlbCG. While the device
// is closed the result is S_FALSE although the pipeline has taken the value.
HRESULT PlBase::SetCG(uint8_t value) {
  if (!HasFlag(kFlagCg)) return E_NOTIMPL;
  OSTREL_TRACE("%s: %hhu", "PL_SetCG", value);
  if (const PipelineRef p = pipeline()) PL_SetCG(p, value);
  return PlbCG(value);
}

// The sensor half of SetCG. It leaves the pipeline settings alone, so it can send a gain without
// altering the stored one.
HRESULT PlBase::PlbCG(uint8_t value) {
  OSTREL_TRACE("%s: %hhu", "PlbCG", value);
  if (!HasFlag(kFlagCg)) return E_NOTIMPL;
  if (m_device_open == 0 || m_sensor == nullptr) return S_FALSE;
  return m_sensor->SetConversionGain(value);
}

bool PlBase::PlbIsLowNoise() const {
  const PipelineRef p = pipeline();
  if (p == nullptr) return m_model->deflownoise != 0;
  return (PL_ReadSettings(*p, [](const PlSettings& s) { return s.Flags; }) & kPlFlagLowNoise) != 0;
}

// As with SetCG, the pipeline keeps the choice and the sensor gets it only while the device is
// open. PlbIsLowNoise reads the pipeline flag back, not the sensor.
HRESULT PlBase::SetLowNoise(bool on) {
  if (!HasFlag(kFlagLowNoise)) return E_NOTIMPL;
  OSTREL_TRACE("%s: %d", "PL_SetLowNoise", on ? 1 : 0);
  if (const PipelineRef p = pipeline()) PL_SetLowNoise(p, on);
  if (m_device_open == 0 || m_sensor == nullptr) return S_FALSE;
  return m_sensor->SetLowNoiseInternal(on ? 1 : 0);
}

// Unpacks strength from bits 0..15, radius from bits 16..23 and threshold from bits 24..31. For
// example 0x050300C8 is strength 200, radius 3, threshold 5. Range checks come before any member
// is written, so a refused call changes nothing.
HRESULT PlBase::SetUSM(uint32_t packed, bool force) {
  const uint32_t strength = packed & 0xFFFF;
  uint32_t radius = (packed >> 16) & 0xFF;
  const uint32_t threshold = packed >> 24;
  if (strength > 500) return E_INVALIDARG;
  // Radius 0 stands for the default of 2. It is replaced before the comparison below, so a request
  // with radius 0 matches a stored radius of 2.
  if (radius == 0) radius = 2;
  if (radius > 10) return E_INVALIDARG;
  OSTREL_TRACE("%s: strength = %d, radius = %d, threshold = %d", "SetUSM", int(strength), int(radius),
               int(threshold));
  // Equal values are skipped unless `force` is set, which lets a caller send unchanged settings
  // again, for instance to a pipeline that has not received them yet.
  if (!force && strength == m_usm_strength && radius == m_usm_radius && threshold == m_usm_threshold) {
    OSTREL_TRACE("%s: sfalse", "SetUSM");
    return S_FALSE;
  }
  m_usm_strength = uint16_t(strength);
  m_usm_radius = uint8_t(radius);
  m_usm_threshold = uint8_t(threshold);
  if (m_config != nullptr) {
    m_config->CfgPutUShort("UsmStrength", m_usm_strength);
    m_config->CfgPutByte("UsmRadius", m_usm_radius);
    m_config->CfgPutByte("UsmThreshold", m_usm_threshold);
  }
  // The capability decides who sharpens: a sensor that reports it gets the values, otherwise the
  // pipeline does the work. HasCap is false without a sensor object, so that case goes to the
  // pipeline too. The members and the configuration are already updated by now, even if this step
  // fails.
  if (!HasCap(kCapSharpen)) {
    const PipelineRef p = pipeline();
    return p != nullptr ? PL_SetUSM(p, packed) : E_UNEXPECTED;
  }
  if (m_device_open == 0 || m_sensor == nullptr) return S_FALSE;
  // The sensor slot takes the three values packed as the caller gave them.
  return m_sensor->SetSharpen(int32_t(strength | radius << 16 | threshold << 24));
}

// ---- Cooling and light -----------------------------------------------------------------------

HRESULT PlBase::PlbSetFanSpeed(uint16_t speed) {
  if (!HasFlag(kFlagFan)) return E_NOTIMPL;
  if (speed > m_model->info.maxfanspeed) return E_INVALIDARG;
  m_fan_speed = speed;
  // Stopping the fan also switches the TEC off. The result is ignored because a model with a fan
  // but no switchable TEC answers E_NOTIMPL here. m_fan_speed is already stored, and PlbSetTec(0)
  // never calls back into this method, so the two do not recurse.
  if (speed == 0) PlbSetTec(0);
  if (!Connected()) return S_FALSE;
  return m_sensor->SetFanSpeed(speed);
}

// The flag is not re-entrant: a thread that already holds it would wait here forever. Code between
// TakeTecBusy and ReleaseTecBusy must therefore not call PlbSetTec or anything else that takes it.
void PlBase::TakeTecBusy() {
  // Polled without a limit: the holder always releases before it returns.
  while (!TryTakeTecBusy()) win::SleepMs(kTecPollMs);
}

HRESULT PlBase::PlbSetTec(uint32_t on) {
  if (!HasFlag(kFlagTec) || !HasFlag(kFlagTecOnOff)) return E_NOTIMPL;
  m_tec_on = on;
  // Cooling is not started with the fan standing still: a stored speed of 0 is raised to the
  // model's maximum first, while a speed already chosen is kept. It happens before the flag is
  // taken, so the flag covers only the TEC call itself.
  if (on != 0 && m_fan_speed == 0) PlbSetFanSpeed(uint16_t(m_model->info.maxfanspeed));
  TakeTecBusy();
  // Connected() is evaluated while the flag is held, and both outcomes reach the release below. An
  // early return added between the two calls would block every later taker.
  const HRESULT hr = Connected() ? m_sensor->SetTecEnable(int32_t(on)) : S_FALSE;
  ReleaseTecBusy();
  return hr;
}

HRESULT PlBase::SetTECTarget(int32_t target) {
  if (!HasFlag(kFlagTec) || !HasFlag(kFlagTecOnOff)) return E_NOTIMPL;
  // The range is tested on the full 32-bit value, before the narrowing to int16_t further down. An
  // out-of-range target is refused and the previous one stays stored.
  if (target < m_model->tectargetmin || target > m_model->tectargetmax) {
    OSTREL_TRACE("%s: target = %d, out of range [%hd, %hd]", "SetTECTarget", target,
                 int16_t(m_model->tectargetmin), int16_t(m_model->tectargetmax));
    return E_INVALIDARG;
  }
  m_tec_target = target;
  if (!Connected()) return S_FALSE;
  return m_sensor->SetTECTarget(int16_t(target));
}

HRESULT PlBase::SetHeat(uint16_t value) {
  if (!HasFlag(kFlagHeat)) return E_NOTIMPL;
  if (value > m_model->heatmax) {
    OSTREL_TRACE("%s: val = %hd, max = %hu", "SetHeat", int16_t(value), m_model->heatmax);
    return E_INVALIDARG;
  }
  // Stored before the connection test, so a value set while disconnected is kept and the caller
  // sees S_FALSE.
  m_heat = value;
  if (!Connected()) return S_FALSE;
  return m_sensor->SetHeat(value);
}

HRESULT PlBase::SetLightSource(uint16_t value) {
  if (!HasFlag(kFlagLightSource)) return E_NOTIMPL;
  if (value > m_model->lightsourcemax) {
    OSTREL_TRACE("%s: val = %hu, max = %hu", "SetLightSource", value, m_model->lightsourcemax);
    return E_INVALIDARG;
  }
  m_light_source = value;
  if (!Connected()) return S_FALSE;
  return m_sensor->SetLightSource(value);
}

// Leaves `out` untouched when it returns S_FALSE, so a caller must test for S_OK and not just for
// success. The TEC busy flag is not taken here; that is left to the caller.
HRESULT PlBase::PlbGetTemperature(int16_t* out) {
  if (!Connected()) return S_FALSE;
  return m_sensor->GetTemperature(out);
}

// ---- HDR, level range ------------------------------------------------------------------------

HRESULT PlBase::PlbSetHdrKb(uint16_t gain, uint16_t offset) {
  OSTREL_TRACE("%s: %hu, %hu", "PlbSetHdrKb", gain, offset);
  m_hdr_gain = gain;
  m_hdr_offset = offset;
  if (m_config != nullptr) {
    m_config->CfgPutUShort("HdrK", gain);
    m_config->CfgPutUShort("HdrB", offset);
  }
  // Forwarded as soon as a sensor object exists; m_device_open is not consulted here, unlike in
  // the black level or gain setters.
  return m_sensor != nullptr ? m_sensor->SetHdrKb(gain, offset) : S_FALSE;
}

HRESULT PlBase::PlbSetHdrThreshold(uint16_t threshold) {
  OSTREL_TRACE("%s: %hu", "PlbSetHdrThreshold", threshold);
  if (m_config != nullptr) m_config->CfgPutUShort("HdrThreshold", threshold);
  m_hdr_threshold = threshold;
  return m_sensor != nullptr ? m_sensor->SetHdrThreshold(threshold) : S_FALSE;
}

// Without a hardware range, only mode 0 (the given range) and mode 1 (computed from the histogram)
// exist, the pipeline applies them and `rect` is ignored. With one, modes -2..2 are accepted and
// the sensor does the work. `low` and `high` hold four channels each and are required only for
// modes 0 and -2.
HRESULT PlBase::SetLevelRangeV2(int16_t mode, const RoiRect* rect, const uint16_t* low, const uint16_t* high) {
  const PipelineRef p = pipeline();
  // Channel by channel: (low, high) when low < high, else the full range.
  auto bounded = [&](uint8_t* lo, uint8_t* hi) {
    // Reads `low` and `high` without a null check, so it may run only after the E_POINTER tests.
    // Equal bounds count as unusable: 40 and 40 become 0 and 255, while 10 and 200 stay as they
    // are.
    for (int c = 0; c < 4; ++c) {
      const uint8_t l = uint8_t(low[c]), h = uint8_t(high[c]);
      lo[c] = l < h ? l : 0;
      hi[c] = l < h ? h : 255;
    }
  };
  if (!HasFlag(kFlagHwLevelRange)) {
    if (mode == 1) {
      // The automatic range is taken from the last histogram when there is one; the
      // mode itself is accepted either way.
      (void)LevelRangeAuto();
      return S_OK;
    }
    if (mode != 0) return E_INVALIDARG;
    if (low == nullptr || high == nullptr) return E_POINTER;
    uint8_t lo[4], hi[4];
    bounded(lo, hi);
    if (p != nullptr) PL_SetLevelRange(p, lo, hi);
    return S_OK;
  }
  // Every check before anything is stored: a refused call leaves the settings as they were.
  if (mode < -2 || mode > 2) return E_INVALIDARG;
  if ((mode == 0 || mode == -2) && (low == nullptr || high == nullptr)) return E_POINTER;
  // A null rectangle keeps the one from an earlier call, and that one is what the sensor receives
  // below. Negative edges are refused first, which makes the unsigned comparisons with the binned
  // size valid.
  if (rect != nullptr) {
    if (rect->left < 0 || rect->top < 0 || rect->right < 0 || rect->bottom < 0 ||
        uint32_t(rect->right) > BinnedWidth() || uint32_t(rect->bottom) > BinnedHeight()) {
      return E_INVALIDARG;
    }
    m_level_range_rect = *rect;
  }
  switch (mode) {
    case 0:
    case -2: {
      m_level_range_mode = mode;
      uint8_t lo[4], hi[4];
      bounded(lo, hi);
      if (p != nullptr) {
        // The settings lock lasts only for this block, so neither the configuration write nor the
        // device write below runs under it.
        PlSettingsWrite write(*p);
        std::copy(lo, lo + 4, p->Settings.LevelRangeLow);
        std::copy(hi, hi + 4, p->Settings.LevelRangeHigh);
      }
      if (m_config != nullptr) m_config->CfgPutLevelRange(uint16_t(mode), lo, hi);
      OSTREL_TRACE("%s: %hu, low = (%hu, %hu, %hu, %hu), high = (%hu, %hu, %hu, %hu)", "SetLevelRangeV2",
                   uint16_t(mode), low[0], low[1], low[2], low[3], high[0], high[1], high[2], high[3]);
      if (m_device_open == 0 || m_sensor == nullptr) return S_FALSE;
      const uint8_t open_lo[4] = {0, 0, 0, 0}, open_hi[4] = {255, 255, 255, 255};
      // The sensor gets the caller's low bytes as given; the replacement made by `bounded` applies
      // to the pipeline and the configuration only.
      uint8_t given_lo[4], given_hi[4];
      for (int c = 0; c < 4; ++c) {
        given_lo[c] = uint8_t(low[c]);
        given_hi[c] = uint8_t(high[c]);
      }
      // Both modes are sent to the sensor as mode 0. They differ in the range: mode 0 sends the
      // given one, mode -2 opens the sensor fully to 0..255 and keeps the given one just in the
      // pipeline and the configuration.
      return mode == 0 ? m_sensor->bWriteLevelRange(0, &m_level_range_rect, given_lo, given_hi)
                       : m_sensor->bWriteLevelRange(0, &m_level_range_rect, open_lo, open_hi);
    }
    case 1:
    case 2: {
      m_level_range_mode = mode;
      OSTREL_TRACE("%s: %hu", "SetLevelRangeV2", uint16_t(mode));
      if (m_device_open != 0 && m_sensor != nullptr) {
        // If the sensor refuses, the method leaves here: the new mode is already in the member,
        // but the save counter is not reset and nothing is persisted.
        const HRESULT hr = m_sensor->bWriteLevelRange(uint16_t(mode), &m_level_range_rect, nullptr, nullptr);
        if (FAILED(hr)) return hr;
      }
      // Restarts the count in SaveLevelRange. Mode 1 is not persisted here, because its range is
      // known only once the camera has reported it.
      if (mode == 1) m_level_range_saves = 0;
      if (mode == 2 && m_config != nullptr) m_config->CfgPutLevelRange(2, nullptr, nullptr);
      return S_OK;
    }
    // Passes a request to the sensor without touching m_level_range_mode, so the mode chosen
    // before stays in force in this class.
    case -1:
      if (m_device_open == 0 || m_sensor == nullptr) return S_FALSE;
      return m_sensor->bWriteLevelRange(uint16_t(-1), &m_level_range_rect, nullptr, nullptr);
    default:
      return E_INVALIDARG;
  }
}

// Computes a range per channel from the pipeline's last histogram and stores it in the pipeline.
// The sensor is not involved.
HRESULT PlBase::LevelRangeAuto() {
  const PipelineRef p = pipeline();
  if (p == nullptr) return E_UNEXPECTED;
  float histograms[4][256];
  {
    // Copies the histograms under the frame lock and calculates afterwards, so frame processing is
    // held up only for the copy and the calculation sees one consistent set.
    std::lock_guard<std::mutex> lock(p->FrameMutex);
    std::memcpy(histograms, p->Histogram, sizeof histograms);
  }
  uint8_t low[4] = {0, 0, 0, 0}, high[4] = {255, 255, 255, 255};
  // The pipeline keeps its histograms grey first, then by the output's byte order.
  const std::array<const float*, 4> order =
      m_bgr != 0 ? std::array<const float*, 4>{histograms[3], histograms[2], histograms[1], histograms[0]}
                 : std::array<const float*, 4>{histograms[1], histograms[2], histograms[3], histograms[0]};
  // Both orders put the grey histogram (index 0) last; only the three colour channels change
  // places with m_bgr.
  CalcLevelRangeAuto(order, low, high);
  for (int c = 0; c < 4; ++c) {
    // A channel without a usable span is opened fully: low 120 with high 120 becomes 0 and 255, so
    // the stored low bound stays below the high one.
    if (low[c] >= high[c]) {
      low[c] = 0;
      high[c] = 255;
    }
  }
  PL_SetLevelRange(p, low, high);
  return S_OK;
}

void PlBase::SaveLevelRange(const uint8_t* low, const uint8_t* high) {
  // Reports outside automatic mode are ignored and not counted. After a switch to mode 1 the first
  // report makes the counter 1 and returns, the second makes it 2 and is saved, and the third
  // makes it 3 and returns, so the configuration is not rewritten for every frame.
  if (m_level_range_mode != 1) return;
  // The first report follows the switch to automatic; the second is the settled one.
  if (++m_level_range_saves != 2) return;
  OSTREL_TRACE("%s: low = (%hu, %hu, %hu, %hu), high = (%hu, %hu, %hu, %hu)", "SaveLevelRange", low[0], low[1],
               low[2], low[3], high[0], high[1], high[2], high[3]);
  if (m_config != nullptr) m_config->CfgPutLevelRange(0, low, high);
}

// Reads a 36-byte block: seven 32-bit values (area x, y, width, height, two thresholds, exposure
// time), then 16-bit gain at offset 28 and the two counts at 30 and 32. memcpy is used so that the
// block needs no particular alignment.
HRESULT PlBase::SetSelfTrigger(const uint8_t* settings) {
  uint32_t v[7];
  std::memcpy(v, settings, sizeof v);
  uint16_t gain = 0, count_low = 0, count_high = 0;
  std::memcpy(&gain, settings + 28, 2);
  std::memcpy(&count_low, settings + 30, 2);
  std::memcpy(&count_high, settings + 32, 2);
  OSTREL_TRACE("%s: sensing = [%u, %u, %u, %u]", "SetSelfTrigger", v[0], v[1], v[2], v[3]);
  OSTREL_TRACE("%s: threshold = [%u, %u], count = [%u, %u]", "SetSelfTrigger", v[4], v[5], count_low, count_high);
  OSTREL_TRACE("%s: expoTime = %u, expoGain = %hu", "SetSelfTrigger", v[6], gain);
  // The sums are made in 64 bits so that they cannot wrap: x = 0xFFFFFFFF with width 2 would give
  // 1 in 32 bits and pass. An area that ends exactly at the frame edge is accepted.
  const bool area_ok = uint64_t(v[0]) + v[2] <= BinnedWidth() && uint64_t(v[1]) + v[3] <= BinnedHeight();
  const bool time_ok = v[6] >= m_expo_min && v[6] <= m_expo_max;
  const bool gain_ok = gain >= m_model->gainmin && gain <= m_model->gainmax;
  const bool counts_ok = count_low >= 1 && count_low <= 1000 && count_high >= 1 && count_high <= 1000;
  if (!area_ok || !time_ok || !gain_ok || !counts_ok) {
    OSTREL_TRACE_ERROR("%s: invalidarg", "SetSelfTrigger");
    return E_INVALIDARG;
  }
  if (std::memcmp(settings, m_self_trigger.data(), m_self_trigger.size()) == 0) {
    OSTREL_TRACE("%s: sfalse", "SetSelfTrigger");
    return S_FALSE;
  }
  // The last two bytes are not the camera's.
  std::memcpy(m_self_trigger.data(), settings, 34);
  return m_sensor != nullptr ? m_sensor->SetSelfTrigger(m_self_trigger.data()) : S_FALSE;
}

// ---- Simple settings --------------------------------------------------------------------------

HRESULT PlBase::SetDenoise(uint8_t value) {
  // S_FALSE here means the value is unchanged and was neither stored nor sent. PlbSetDenoise uses
  // the same code for a closed device, where the value has been stored.
  if (value == m_denoise) return S_FALSE;
  m_denoise = value;
  if (m_config != nullptr) m_config->CfgPutByte("Denoise", value);
  return PlbSetDenoise(value);
}

// Only pushes: it neither compares nor stores, so the current value can be sent again where
// SetDenoise would skip it.
HRESULT PlBase::PlbSetDenoise(uint8_t value) {
  OSTREL_TRACE("%s: %hhu", "PlbSetDenoise", value);
  if (m_device_open == 0 || m_sensor == nullptr) return S_FALSE;
  return m_sensor->SetDenoise(value);
}

HRESULT PlBase::SetAntiShutter(uint8_t value) {
  OSTREL_TRACE("%s: %hhu", "SetAntiShutter", value);
  const PipelineRef p = pipeline();
  // Only 0 and 1 are kept in the pipeline settings. A larger value leaves the stored one alone but
  // is still passed to the sensor below.
  if (p != nullptr && value <= 1) {
    PlSettingsWrite write(*p);
    p->Settings.AntiShutterEffect = value;
  }
  OSTREL_TRACE("%s: %hhu", "PlbSetAntiShutter", value);
  if (m_device_open == 0 || m_sensor == nullptr) return S_FALSE;
  return m_sensor->SetAntiShutter(value);
}

HRESULT PlBase::SetBinSkipMode(bool skip) {
  if (!HasFlag(kFlagBinSkip)) return E_NOTIMPL;
  OSTREL_TRACE("%s: %d", "SetBinSkipMode", skip ? 1 : 0);
  if ((m_skip != 0) == skip) return S_FALSE;
  // Stored before the sensor is asked. At resolution index 0, or with the device closed, storing
  // is all that happens and the result is S_OK, not S_FALSE.
  m_skip = skip ? 1 : 0;
  // A refused sensor change is told to the caller; the choice stays stored and is
  // applied at the next start.
  if (m_resolution != 0 && m_device_open != 0 && m_sensor != nullptr) {
    const HRESULT hr = m_sensor->SetBinSkipMode(int32_t(m_skip));
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT PlBase::SetLowPower(bool on) {
  // HasCap is false while there is no sensor object, so before one is attached the answer is
  // E_NOTIMPL and nothing is stored.
  if (!HasCap(kCapLowPower)) return E_NOTIMPL;
  OSTREL_TRACE("%s: %d", "SetLowPower", on ? 1 : 0);
  m_low_power = on ? 1 : 0;
  if (m_device_open == 0 || m_sensor == nullptr) return S_FALSE;
  // A model with a low-power time is not switched here: the choice is only stored and reported as
  // S_OK. The other models are switched at once.
  if (m_model->lowpowertime != 0) return S_OK;
  return m_sensor->SetLowPower(m_low_power);
}

HRESULT PlBase::SetReadoutMode(uint8_t mode) {
  if (!HasCap(kCapReadoutMode)) return E_NOTIMPL;
  OSTREL_TRACE("%s: %hhu", "SetReadoutMode", mode);
  m_readout_mode = mode;
  if (m_device_open == 0 || m_sensor == nullptr) return S_FALSE;
  return m_sensor->SetReadoutMode(mode);
}

HRESULT PlBase::SetTriggerCancelMode(uint8_t mode) {
  if (!HasCap(kCapTriggerCancel)) return E_NOTIMPL;
  OSTREL_TRACE("%s: %hhu", "SetTriggerCancelMode", mode);
  m_trigger_cancel_mode = mode;
  if (m_device_open == 0 || m_sensor == nullptr) return S_FALSE;
  return m_sensor->SetTriggerCancelMode(mode);
}

HRESULT PlBase::SetGlobalReset(bool on) {
  OSTREL_TRACE("%s: %d", "SetGlobalReset", on ? 1 : 0);
  if ((m_global_reset != 0) == on) {
    OSTREL_TRACE("%s: sfalse, %u", "SetGlobalReset", on ? 1u : 0u);
    return S_FALSE;
  }
  m_global_reset = on ? 1 : 0;
  if (m_config != nullptr) m_config->CfgPutInt("GlobalResetMode", m_global_reset);
  if (m_device_open == 0 || m_sensor == nullptr) return S_FALSE;
  return m_sensor->SetGlobalReset(m_global_reset);
}

namespace {

// A stored byte setting pushed while open: (member, configuration key, slot).
HRESULT StoreAndPush(uint8_t& member, uint8_t value, Implcfg* config, const char* key, const char* tag,
                     bool open, const std::function<HRESULT()>& push) {
  OSTREL_TRACE("%s: %hhu", tag, value);
  member = value;
  if (config != nullptr) config->CfgPutByte(key, value);
  // The sensor call arrives as a callable because the callers' lambdas dereference m_sensor. It
  // runs only when `open` is true, which includes the null check, and it runs before this function
  // returns, so their by-reference captures stay valid.
  return open ? push() : S_FALSE;
}

}  // namespace

HRESULT PlBase::SetOverclock(uint8_t value) {
  const bool open = m_device_open != 0 && m_sensor != nullptr;
  return StoreAndPush(m_overclock, value, m_config, "Overclock", "SetOverclock", open,
                      [&] { return m_sensor->SetOverclock(value); });
}

HRESULT PlBase::SetBitRange(uint8_t value) {
  const bool open = m_device_open != 0 && m_sensor != nullptr;
  return StoreAndPush(m_bit_range, value, m_config, "BitRange", "SetBitRange", open,
                      [&] { return m_sensor->SetBitRange(value); });
}

HRESULT PlBase::SetCDS(uint8_t value) {
  const bool open = m_device_open != 0 && m_sensor != nullptr;
  return StoreAndPush(m_cds, value, m_config, "CDS", "SetCDS", open, [&] { return m_sensor->SetCDS(value); });
}

// ---- Camera-side image processor ---------------------------------------------------------------

void PlBase::PlbSetIspRects() {
  const PipelineRef p = pipeline();
  if (p == nullptr || m_sensor == nullptr) return;
  // The rectangles are in the frame the sensor delivers: its effective rectangle, or
  // the whole binned frame.
  const int32_t height = int32_t(BinnedHeight());
  // An all-zero rectangle means that no region is set, so the whole binned frame is used.
  RoiRect region = m_sensor->Roi();
  if (region == RoiRect{}) region = {0, 0, int32_t(BinnedWidth()), height};
  auto push = [&](const int32_t* r, HRESULT (Cam::*slot)(uint16_t, uint16_t, uint16_t, uint16_t)) {
    // A rectangle that reaches outside the region is skipped, not clipped, so nothing is sent for
    // it. Otherwise it becomes relative to the region, with the vertical offset counted from the
    // bottom: in region (100, 50, 1700, 1250), the rectangle (300, 250, 700, 650) is sent as x
    // 200, width 400, y 1250 - 650 = 600, height 400.
    if (r[0] < region.left || r[1] < region.top || r[2] > region.right || r[3] > region.bottom) return;
    (m_sensor->*slot)(uint16_t(r[0] - region.left), uint16_t(r[2] - r[0]), uint16_t(region.bottom - r[3]),
                      uint16_t(r[3] - r[1]));
  };
  // The exposure rectangle is also sent when m_isp is off, if the device is open and the model has
  // flag bit 53. The balance rectangles below need m_isp and a colour model.
  const bool ae = m_isp != 0 || (m_device_open != 0 && HasFlag(1ull << 53));
  if (ae) push(p->AeRectPx, &Cam::IspSetAERect);
  if (!HasFlag(kFlagIsp) || Mono() || m_isp == 0) return;
  push(p->AwbRectPx, &Cam::IspSetAWBRect);
  if (HasCap(0x20000)) push(p->AbbRectPx, &Cam::IspSetABBRect);
}

void PlBase::PlbApplyIspSettings() {
  if (!HasFlag(kFlagIsp) || m_isp == 0 || m_sensor == nullptr) return;
  const bool condition = IspCondition();
  // Each stage the camera is not to perform gets neutral values, so that it does not keep working
  // with earlier ones. A stage is left alone only when the overall condition holds and its own
  // global option is on; black balance depends on the condition alone.
  if (!condition || !g_options.isp_wb) m_sensor->IspSetWB(256, 256, 256);
  if (!condition) m_sensor->IspSetBB(0, 0, 0);
  if (!condition || !g_options.isp_matrix) {
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    m_sensor->IspSetMatrix(identity);
  }
  if (!HasCap(0x4) && (!condition || !g_options.isp_gamma)) {
    // An identity table with one entry per sample value: 12 bits give 4096 entries, 0 to 4095. The
    // cap at 16 bits keeps the largest index, 65535, within uint16_t.
    std::vector<uint16_t> gamma(size_t(1) << std::min<uint8_t>(m_model->maxbitdepth, 16));
    for (size_t i = 0; i < gamma.size(); ++i) gamma[i] = uint16_t(i);
    m_sensor->IspSetGamma(gamma.data(), m_model->maxbitdepth);
  }
  // Comes after the neutral writes above, so that whatever the callback and the rebuilds send to
  // the camera is not overwritten by them.
  if (const PipelineRef p = pipeline()) {
    double matrix[9];
    for (int k = 0; k < 9; ++k) matrix[k] = p->ColorMatrix[k];
    if (p->Callbacks.ColorMatrixCallback) p->Callbacks.ColorMatrixCallback(matrix);
    // Rebuilt even though nothing changed: the rebuild is what hands the camera its
    // gamma table and white-balance gains at start.
    PlBuild build(*p);
    PlRebuildTone(*p, build);
    PlRebuildWb(*p, build);
  }
}

// ---- Black balance storage ----------------------------------------------------------------------

void PlBase::PlbLoadBlackBalance(uint8_t format, uint16_t* out) {
  const uint8_t bits = BitsOfFormat(format);
  // The largest sample value of the format, 4095 for 12 bits and 255 for 8 bits or fewer, used as
  // the limit when reading the stored levels.
  const uint16_t top = uint16_t(bits <= 8 ? 255 : (1u << bits) - 1);
  if (m_config == nullptr) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  if (Mono()) {
    // A monochrome camera has one stored level, under the green key, and it is copied to all three
    // outputs so callers need not treat it separately.
    out[0] = out[1] = out[2] = m_config->CfgGetUShort(Key("BBG", format), 0, 0, top);
    return;
  }
  out[0] = m_config->CfgGetUShort(Key("BBR", format), 0, 0, top);
  out[1] = m_config->CfgGetUShort(Key("BBG", format), 0, 0, top);
  out[2] = m_config->CfgGetUShort(Key("BBB", format), 0, 0, top);
}

// Mirrors PlbLoadBlackBalance: a monochrome camera stores only values[1], the entry that load
// spreads over all three. Key names and order must stay the same in both methods, or saved levels
// are not found again.
void PlBase::PlbSaveBlackBalance(const uint16_t* values, uint8_t format) {
  if (m_config == nullptr) return;
  if (!Mono()) m_config->CfgPutUShort(Key("BBR", format), values[0]);
  m_config->CfgPutUShort(Key("BBG", format), values[1]);
  if (!Mono()) m_config->CfgPutUShort(Key("BBB", format), values[2]);
}

void PlBase::PlbSaveCurrentBlackBalance(uint8_t format) {
  if (const PipelineRef p = pipeline()) {
    // Takes the three levels in one locked read so they belong together, and writes the
    // configuration from the copy. Without a pipeline nothing is saved and the stored levels stay.
    const auto levels = PL_ReadSettings(*p, [](const PlSettings& s) {
      return std::array<uint16_t, 3>{s.BlackBalance[0], s.BlackBalance[1], s.BlackBalance[2]};
    });
    PlbSaveBlackBalance(levels.data(), format);
  }
}

}  // namespace ostrel
