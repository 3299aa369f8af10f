// The fixed life of a camera in the pipeline base: first open reads the stored
// settings and creates the pipeline, opening a resolution adjusts the exposure range
// and rebuilds when needed, a pixel-format change rebuilds with the black balance
// carried over, the start pushes every setting in a fixed order, close writes back.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/plbase/pixel_formats.h"
#include "base/plbase/plbase.h"
#include "base/sensor/capability.h"
#include "catalogue/exposure_range.h"

namespace ostrel {

namespace {

// Carries stored settings from the config into member fields, and from there into the pipeline and
// the sensor. PlbFirstOpen2 settles resolution, binning and pixel format before it makes the first
// pipeline, since later keys and checks depend on them. InitPipeLineStep1 and PlbSwitchPipeline
// both go through PlbInit, which replaces the pipeline only when its form no longer matches the
// members. InitPipeLineStep2 then pushes the members out, and FlushCfg writes many of them back
// under the keys they were read from. The pipeline is taken as a counted reference, so a replaced
// one stays valid for whoever still holds it.
const char* TrueFalse(bool b) { return b ? "true" : "false"; }
std::string Indexed(const char* key, uint32_t index) { return key + std::to_string(index); }

}  // namespace

// Each member is its own fallback in most reads, so a missing key leaves the value set before.
// m_config is dereferenced without a check, so the caller tests HasSource() first.
void PlBase::ReadFirstOpenKeys() {
  Implcfg& c = *m_config;
  const ModelRecord& m = *m_model;
  if (HasFlag(kFlagTriggerModes)) {
    PlbReadModeTime(false, m_video_time);
    PlbReadModeTime(true, m_trigger_time);
  }
  m_speed = c.CfgGetUShort("FrameRate", m_speed, 0, uint16_t(m.info.maxspeed));
  if (HasFlag(kFlagBinSkip)) m_skip = c.CfgGetByte("Skip", uint8_t(m_skip), 0, 1);
  // The fallback here is 1, not the member, and ReduceBinning brings the stored byte into a usable
  // form.
  m_binning = ReduceBinning(c.CfgGetByte("Binning", 1, 1, 255));
  if (HasFlag(kFlagFan)) m_fan_speed = c.CfgGetUShort("Fan", m_fan_speed, 0, uint16_t(m.info.maxfanspeed));
  if (HasFlag(kFlagTec)) {
    m_tec_on = c.CfgGetByte("TEC", uint8_t(m_tec_on), 0, 1);
    m_tec_target = c.CfgGetIntSigned("TECTarget", m_tec_target, m.tectargetmin, m.tectargetmax);
  }
  if (HasFlag(kFlagHeat)) m_heat = c.CfgGetUShort("Heat", m_heat, 0, m.heatmax);
  if (HasFlag(kFlagLightSource)) m_light_source = c.CfgGetUShort("LightSource", m_light_source, 0, m.lightsourcemax);
  if (HasFlag(kFlagBlackLevel)) {
    // The setter's bound, so a value it accepted survives the reopen.
    m_black_level = c.CfgGetUShort("BlackLevel", m_black_level, 0, BlackLevelBound(true));
  }
  if (HasFlag(kFlagHighFullwell)) m_high_fullwell = c.CfgGetByte("HighFullwell", m_high_fullwell, 0, 1);
  if (HasCap(kCapLowPower)) {
    m_low_power = c.CfgGetByte("LowPower", m_low_power, 0, 1);
    // The time is read only for a model that has one; FlushCfg writes it under the same condition.
    if (m.lowpowertime != 0) m_low_power_time = c.CfgGetUInt("LowPowerTime", m_low_power_time);
  }
  if (HasCap(kCapDenoise)) m_denoise = c.CfgGetByte("Denoise", m_denoise, 0, 100);
  m_usm_strength = c.CfgGetUShort("UsmStrength", m_usm_strength, 0, 500);
  m_usm_radius = c.CfgGetByte("UsmRadius", m_usm_radius, 1, 10);
  m_usm_threshold = c.CfgGetByte("UsmThreshold", m_usm_threshold, 0, 255);
  if (HasCap(kCapHdr)) {
    m_hdr_gain = c.CfgGetUShort("HdrK", m_hdr_gain, 1, 25500);
    m_hdr_offset = c.CfgGetUShort("HdrB", m_hdr_offset, 0, 65535);
    m_hdr_threshold = c.CfgGetUShort("HdrThreshold", m_hdr_threshold, 0, 4094);
  }
  // Any nonzero stored value counts as on and is kept as 1.
  if (HasCap(kCapGlobalReset)) m_global_reset = c.CfgGetInt("GlobalResetMode", m_global_reset) != 0 ? 1 : 0;
  // HasOverClock() doubles as the highest allowed step, so 0, or no sensor, means the key is not
  // read at all.
  const uint8_t overclock_max = m_sensor != nullptr ? m_sensor->HasOverClock() : 0;
  if (overclock_max != 0) m_overclock = c.CfgGetByte("Overclock", m_overclock, 0, overclock_max);
  if (HasCap(kCapBitRange)) m_bit_range = c.CfgGetByte("BitRange", m_bit_range, 0, 16);
  if (HasCap(kCapCds)) m_cds = c.CfgGetByte("CDS", m_cds, 0, 100);
  if (HasCap(kCapTailLight)) {
    m_taillight = c.CfgGetByte("Taillight", m_taillight, 0, 1);
    if (m_sensor != nullptr) m_sensor->SetTaillight(m_taillight);
  }
  // Bounds strength and radius once more, whatever the reads returned. The threshold needs no such
  // step, since its range 0 to 255 is the whole byte.
  m_usm_strength = std::min<uint16_t>(m_usm_strength, 500);
  m_usm_radius = std::clamp<uint8_t>(m_usm_radius, 1, 10);
}

// Runs at the end of the first open for cameras that are not USB, after ReadFirstOpenKeys has
// filled the members sent here. Without a sensor it does nothing.
void PlBase::PushNonUsbSettings() {
  if (m_sensor == nullptr) return;
  if (m_sensor->HasOverClock()) m_sensor->SetOverclock(m_overclock);
  if (HasFlag(kFlagLowNoise)) m_sensor->SetLowNoiseInternal(PlbIsLowNoise() ? 1 : 0);
  if (HasCap(kCapLowPower)) m_sensor->SetLowPower(m_low_power);
  if (HasCap(kCapCds)) m_sensor->SetCDS(m_cds);
  if (HasCap(kCapBitRange)) m_sensor->SetBitRange(m_bit_range);
  if (HasCap(kCapTailLight)) m_sensor->SetTaillight(m_taillight);
  if (HasCap(kCapSeqTimestampMode)) m_sensor->SetModeSeqTimestamp(m_seq_timestamp_mode);
}

// The order matters: the resolution picks the per-resolution format key, and resolution and format
// together pick the precise value and the black balance. Without a config source the members keep
// their values and a pipeline is still created.
void PlBase::PlbFirstOpen2() {
  if (HasSource()) {
    // A model with a single preview size has nothing to choose, so the key is skipped. With 3
    // sizes the index is held to 0 to 2.
    if (m_model->info.preview > 1) {
      m_resolution = m_config->CfgGetByte("PreviewSize", m_resolution, 0, uint8_t(m_model->info.preview - 1));
    }
    if (m_sensor != nullptr) {
      const NameList values = m_sensor->GetBinningList();
      if (values.count > 1) {
        const uint8_t pick = m_config->CfgGetByte("BinValue", 0, 0, uint8_t(values.count - 1));
        unsigned bx = 1, by = 1;
        // The list entry is text such as "2x2", which gives bx = 2 and by = 2. If the entry is
        // null or does not yield both numbers, the sensor's binning and m_bin_index stay as they
        // were, so the two never disagree.
        if (values.values[pick] != nullptr && std::sscanf(values.values[pick], "%ux%u", &bx, &by) == 2) {
          m_sensor->m_bin_x.store(uint8_t(bx));
          m_sensor->m_bin_y.store(uint8_t(by));
          m_bin_index = pick;
        }
      }
      const NameList methods = m_sensor->GetBinningMethodList();
      if (methods.count > 1) m_bin_method = m_config->CfgGetByte("BinMethod", 0, 0, uint8_t(methods.count - 1));
    }
  }
  OSTREL_TRACE("%s: res = %hhu, bin = %hhux%hhu", "PlbFirstOpen2", m_resolution,
               m_sensor != nullptr ? m_sensor->m_bin_x.load() : uint8_t(1),
               m_sensor != nullptr ? m_sensor->m_bin_y.load() : uint8_t(1));
  // Defect setup happens once per path: here, or in InitPipeLineStep2 when DeferDefects() holds.
  if (!DeferDefects()) PlbInitDefect();
  if (HasSource()) ReadFirstOpenKeys();
  if (m_format_count > 1 && HasSource()) {
    const bool per_res = PlbHasPerResFormats();
    // With per-resolution formats, resolution 2 reads "PixelFormat2"; otherwise one key serves
    // every resolution.
    const std::string key = per_res ? Indexed("PixelFormat", m_resolution) : "PixelFormat";
    const uint8_t stored = m_config->CfgGetByte(key, m_pixel_format, 0, 18);
    // A stored format the model lacks, or one ruled out at this resolution, is ignored and the
    // current format stays.
    if (IsSupported(stored) && !(per_res && IsExcluded(stored, m_resolution))) m_pixel_format = stored;
  }
  // No settings are carried in, as there is no earlier pipeline to take them from. The format must
  // be final by now.
  PlbNew(nullptr);
  if (HasSource()) {
    if (HasFlag(kFlagBandwidthMode)) {
      // The precise value is stored per resolution and format, so it can be read only after both
      // are settled.
      m_config->CfgGetPrecise(m_precise, m_resolution, m_pixel_format);
      if (!HasFlag(1ull << 63)) m_bandwidth = m_config->CfgGetByte("Bandwidth", m_bandwidth, 1, 100);
    }
    uint16_t bb[3];
    PlbLoadBlackBalance(m_pixel_format, bb);
    // Black balance is a pipeline setting, so it waits until PlbNew has made one.
    if (const PipelineRef p = pipeline()) PL_SetBlackBalance(p, bb);
  }
  if (!IsUsbCamera()) PushNonUsbSettings();
}

// The width and height taken here serve only the trace; PlbInit works out the binned size itself.
void PlBase::InitPipeLineStep1(uint8_t resolution) {
  const uint32_t w = m_model->info.res[resolution & 15].width;
  const uint32_t h = m_model->info.res[resolution & 15].height;
  OSTREL_TRACE("%s: res = %hhu, %d x %d, bin = %hhux%hhu", "InitPipeLineStep1", resolution, int(w), int(h),
               m_sensor != nullptr ? m_sensor->m_bin_x.load() : uint8_t(1),
               m_sensor != nullptr ? m_sensor->m_bin_y.load() : uint8_t(1));
  // Set before the rest because later pushes test it, such as the anti-shutter one below, and
  // would be skipped while it is 0.
  m_device_open = 1;
  // PlbInit compares m_resolution with the pipeline's ResIndex, so the new value has to be in
  // place before that call to cause a rebuild.
  m_resolution = resolution;
  // A model without an exposure table keeps the limits already in the members.
  if (m_model->expotab != nullptr) {
    const ExposureEntry range = ExposureRangeOf(*m_model, resolution);
    m_expo_min = range.expomin;
    m_expo_max = range.expomax;
    m_expo_def = range.defexpo;
  }
  // Zero means no value is loaded, as after PutPixelFormat cleared it, so the one stored for this
  // resolution and format is fetched.
  if (HasSource() && HasFlag(kFlagBandwidthMode) && m_precise == 0) {
    m_config->CfgGetPrecise(m_precise, m_resolution, m_pixel_format);
  }
  PlbInit(m_pixel_format, false);
  if (m_config != nullptr && m_config->god && HasFlag(kFlagTriggerModes) && m_sensor != nullptr &&
      m_sensor->m_trigger_mode.load() == 0) {
    // The upper bound is the smaller of the sensor's range and the trigger limit. The bounded
    // result is written back, so the config holds the time that is really used.
    const uint32_t top = std::min(m_expo_max, kTriggerTimeLimit);
    const uint32_t time = m_config->CfgGetUIntInRange("VideoModeTime", m_expo_def, m_expo_min, top);
    m_config->CfgPutUInt("VideoModeTime", time);
    if (const PipelineRef p = pipeline()) PL_SetExpoTime(p, time);
  }
  if (HasFlag(kFlagIsp)) ApplyIspDefaults();
  // Taken after PlbInit, which may have replaced the pipeline; a reference from before would read
  // the old object's settings.
  const PipelineRef p = pipeline();
  if (HasCap(kCapAntiShutter) && p != nullptr) {
    const uint8_t anti_shutter =
        PL_ReadSettings(*p, [](const PlSettings& s) { return s.AntiShutterEffect; });
    OSTREL_TRACE("%s: %hhu", "PlbSetAntiShutter", anti_shutter);
    if (m_device_open != 0 && m_sensor != nullptr) m_sensor->SetAntiShutter(anti_shutter);
  }
  if (HasCap(kCapHwDefect) && p != nullptr && m_sensor != nullptr) {
    const uint32_t flags = PL_ReadSettings(*p, [](const PlSettings& s) { return s.Flags; });
    // Packs the top 12 flag bits above a low on/off bit: if flags >> 20 is 3 and the defect flag
    // is set, the sensor gets 3 * 256 + 1 = 769. PlbApplyRecord builds the same value.
    m_sensor->SetDefectHW(int32_t((flags >> 20) * 256 + ((flags & kPlFlagDefect) != 0)));
  }
}

// Returns true when a new pipeline was made, which tells PlbSwitchPipeline to push the settings
// again. The old pipeline is held in `old` throughout, so its fields can be read after the
// replacement too.
bool PlBase::PlbInit(uint8_t format, bool load_black_balance) {
  OSTREL_TRACE("%s: newformat = %hhu(%s), prestload = %s", "PlbInit", format, PixelFormatName(format),
               TrueFalse(load_black_balance));
  const PipelineRef old = pipeline();
  const int32_t w = int32_t(BinnedWidth());
  const int32_t h = int32_t(BinnedHeight());
  // Every property that fixes the pipeline's form has to match, binned size included. A property
  // left out of this test would change in the members without reaching the pipeline.
  if (old != nullptr && old->PixelFormat == format && old->RgbMode == m_rgb_mode && old->BayerPattern == (m_bayer & 3) &&
      old->MultiThread == m_multithread && old->ColorBGR.load() == m_bgr && old->UpsideDown == m_upside_down &&
      old->ResIndex == m_resolution && old->Width == w && old->Height == h) {
    return false;
  }
  PlSettings carry{};
  const bool has_old = old != nullptr;
  const uint8_t old_format = m_pixel_format;
  const bool from8 = old.get() == pipeline8().get();
  uint16_t bb[3] = {0, 0, 0};
  if (has_old) {
    carry = PL_SettingsSnapshot(*old);
    // The snapshot's three rectangles are refilled from the old pipeline's pixel rectangles,
    // measured against that pipeline, because the new one may have another size.
    NormalizeAuxRect(carry.AeRect, *old, old->AeRectPx);
    NormalizeAuxRect(carry.AwbRect, *old, old->AwbRectPx);
    NormalizeAuxRect(carry.AbbRect, *old, old->AbbRectPx);
  }
  // Three cases: values loaded for the new format, values carried from the old pipeline, or, with
  // neither, the zeros set above.
  if (load_black_balance) {
    PlbLoadBlackBalance(format, bb);
  } else if (has_old) {
    std::copy(carry.BlackBalance, carry.BlackBalance + 3, bb);
    // Saved before the scaling below, so the config gets the values as the old pipeline held them.
    PlbSaveBlackBalance(bb, old_format);
    for (uint16_t& v : bb) {
      if (from8) {
        // An 8-bit value is raised to the new depth: 10 becomes 10 << 4 = 160 for 12 bits. The cap
        // stops large values from wrapping in 16 bits: 5000 << 4 is 80000 and becomes 65535.
        v = uint16_t(std::min<uint32_t>(uint32_t(v) << std::max(0, BitsOfFormat(format) - 8), 0xFFFF));
      } else {
        v = uint16_t(v >> std::max(0, BitsOfFormat(old_format) - 8));
      }
    }
  }
  // ShowAeRect lives on the pipeline object and not in the settings snapshot, so it is moved
  // across by hand.
  const uint8_t show_ae_rect = has_old ? old->ShowAeRect.load() : 0;
  // Writes out the old pipeline's settings while it is still the current one.
  if (has_old) PL_SaveCfg(old);
  m_pixel_format = format;
  // Replaces the old pipeline in one step (callers' threads never meet none); the old
  // object goes with `old` here, or later with a caller that still uses it.
  PlbNew(has_old ? &carry : nullptr);
  if (const PipelineRef p = pipeline()) {
    // Set after PlbNew so that the scaled or loaded values replace the unscaled ones in `carry`.
    PL_SetBlackBalance(p, bb);
    p->ShowAeRect.store(show_ae_rect);
  }
  return true;
}

// The format choice is stored in both cases. Only a started camera is rebuilt at once.
void PlBase::PlbSwitchPipeline(uint8_t format, bool load_black_balance, bool started) {
  OSTREL_TRACE("%s: newformat = %hhu(%s), prestload = %s, bStarted = %s", "PlbSwitchPipeline", format,
               PixelFormatName(format), TrueFalse(load_black_balance), TrueFalse(started));
  if (m_config != nullptr) {
    m_config->CfgPutByte(PlbHasPerResFormats() ? Indexed("PixelFormat", m_resolution) : "PixelFormat", format);
  }
  if (!started) {
    // Only the choice is noted. The next InitPipeLineStep1 passes it to PlbInit, which finds that
    // the pipeline's PixelFormat differs and rebuilds.
    m_pixel_format = format;
    return;
  }
  if (HasFlag(kFlagBandwidthMode) && m_config != nullptr) {
    m_config->CfgPutPrecise(m_precise, m_resolution, m_pixel_format);
  }
  // A new pipeline needs its helpers started and the settings pushed; if nothing was rebuilt, the
  // running one is left alone.
  if (PlbInit(format, load_black_balance)) InitPipeLineStep2();
}

// Does nothing for an unsupported format, the current format, or a model with fewer than two
// formats.
void PlBase::PutPixelFormat(uint8_t format, bool started) {
  OSTREL_TRACE("%s: newformat = %hhu(%s)", "PutPixelFormat", format, PixelFormatName(format));
  if (!IsSupported(format) || format == m_pixel_format || m_format_count < 2) return;
  // Clearing the value makes InitPipeLineStep1 read the one stored for the new format.
  if (HasSource() && HasFlag(kFlagBandwidthMode)) m_precise = 0;
  PlbSwitchPipeline(format, false, started);
  if (started && m_sensor != nullptr) {
    // With exactly two formats the sensor is told only whether the new one is deep; with more it
    // is given the format itself.
    if (m_format_count == 2) {
      m_sensor->SetHighBitDepth(IsDeepFormat(format));
    } else {
      m_sensor->SetPixelFormat(m_pixel_format);
    }
  }
  // Sent again last, once pipeline and sensor have changed over.
  if (started) PlbSetBlackLevel(m_black_level);
}

// Chooses the format for a resolution from its numbered key. The fallback serves both a missing
// key and a stored format that cannot be used here. Only the member changes; no pipeline is
// rebuilt.
void PlBase::EpfPixelFormat(uint8_t resolution) {
  OSTREL_TRACE("%s: res = %u", "EpfPixelFormat", resolution);
  const uint8_t fallback = ValidDefaultFormat();
  uint8_t format = fallback;
  if (m_config != nullptr) format = m_config->CfgGetByte(Indexed("PixelFormat", resolution), fallback, 0, 18);
  if (!IsSupported(format) || IsExcluded(format, resolution)) format = fallback;
  m_pixel_format = format;
  OSTREL_TRACE("%s: res = %u, pixelformat = %s", "EpfPixelFormat", resolution, PixelFormatName(format));
}

void PlBase::ApplyStoredLevelRange() {
  // The mode is kept as a 16-bit value: 65534 is -2.
  int32_t mode = int16_t(uint16_t(m_config->CfgGetInt("LevelRange", 0)));
  // Only 2 and -2 are accepted as stored; a 1, for example, becomes 0.
  if (mode != 2 && mode != -2) mode = 0;
  const uint32_t low = m_config->CfgGetUInt("LevelRangeLow", 0);
  const uint32_t high = m_config->CfgGetUInt("LevelRangeHigh", 0xFFFFFFFFu);
  // Full range on all four channels, which is also what missing keys give, needs no push, whatever
  // the mode.
  if (low == 0 && high == 0xFFFFFFFFu) return;
  uint16_t lo[4], hi[4];
  // Each 32-bit value packs four channels, lowest byte first: a low of 0x04030201 gives lo = 1, 2,
  // 3, 4.
  for (int c = 0; c < 4; ++c) {
    lo[c] = uint16_t((low >> (8 * c)) & 0xFF);
    hi[c] = uint16_t((high >> (8 * c)) & 0xFF);
  }
  OSTREL_TRACE("%s: levelrange = %hu, low = (%hu, %hu, %hu, %hu), high = (%hu, %hu, %hu, %hu)", "InitPipeLineStep2",
               uint16_t(mode), lo[0], lo[1], lo[2], lo[3], hi[0], hi[1], hi[2], hi[3]);
  SetLevelRangeV2(int16_t(mode), nullptr, lo, hi);
}

// Expects the pipeline made by InitPipeLineStep1 or PlbInit, and sends it and the sensor what the
// members hold. It runs again after each rebuild in PlbSwitchPipeline, so every step must bear
// repeating.
void PlBase::InitPipeLineStep2() {
  OSTREL_TRACE("%s", "InitPipeLineStep2");
  if (HasFlag(kFlagIsp)) m_isp = 1;
  Cam* s = m_sensor;
  if (HasCap(kCapReadoutMode) && s != nullptr) s->SetReadoutMode(m_readout_mode);
  if (HasFlag(kFlagBandwidthMode) && !HasFlag(1ull << 63)) {
    if (m_bandwidth_mode != 0) {
      PlbSetBandwidth(m_bandwidth, false);
      SetPrecise(FixPrecise(m_precise));
    } else {
      // Without a chosen bandwidth the percentage follows the speed step. With maxspeed 3, step 0
      // gives 1 * 100 / 4 = 25, step 1 gives 50 and step 3 gives 100. Adding 1 also keeps the
      // divisor from being 0.
      PlbSetBandwidth(uint8_t((uint32_t(m_speed) + 1) * 100 / (m_model->info.maxspeed + 1)), false);
      SetPrecise(PlbGetMaxPrecise());
    }
  } else if (HasFlag(kFlagsTransport) && s != nullptr) {
    s->SetSpeedInternal(m_speed, false);
  }
  if (HasCap(kCapDenoise) && m_denoise != 0) PlbSetDenoise(m_denoise);
  // Strength fills the low 16 bits, radius the next 8, threshold the top 8: strength 100, radius 2
  // and threshold 3 make 0x03020064.
  SetUSM(uint32_t(m_usm_strength) | uint32_t(m_usm_radius) << 16 | uint32_t(m_usm_threshold) << 24, true);
  StartHelpers();
  const PipelineRef p = pipeline();
  uint8_t hw_percent = 0;
  if (p != nullptr) {
    // Both values are copied out in one read, so they belong to the same state, and the setter
    // runs after the read is over.
    const auto [enable, percent] = PL_ReadSettings(
        *p, [](const PlSettings& s) { return std::pair(s.AutoExposureEnable, s.AePercent); });
    SetAutoExpoEnable(int32_t(enable));
    hw_percent = percent;
  }
  OSTREL_TRACE("%s: %hhu", "PlbSetHwPercent", hw_percent);
  // A percentage over 100 is not sent. Without a pipeline the value is still 0, and that is sent.
  if (hw_percent <= 100 && !HasCap(kCapExpoBoth) && m_device_open != 0 && s != nullptr) s->SetHwPercent(hw_percent);
  if (m_test_pattern != 0 && s != nullptr) s->SetTestPattern(uint16_t(m_test_pattern));
  if (HasCap(kCapHdr) && s != nullptr) {
    s->SetHdrKb(m_hdr_gain, m_hdr_offset);
    s->SetHdrThreshold(m_hdr_threshold);
  }
  if (HasCap(kCapGlobalReset) && s != nullptr) s->SetGlobalReset(m_global_reset);
  PlbApplyIspSettings();
  CallExpoProcBoth();
  if (DeferDefects()) PlbInitDefect();
  PlbApplyBlackLevel();
  if (HasFlag(kFlagTec) && HasFlag(kFlagTecOnOff)) {
    // The target goes first, then the fan, and the TEC switch last, so cooling starts with both
    // already set.
    SetTECTarget(m_tec_target);
  }
  if (HasFlag(kFlagFan)) PlbSetFanSpeed(m_fan_speed);
  if (HasFlag(kFlagTec) && HasFlag(kFlagTecOnOff)) PlbSetTec(m_tec_on);
  if (HasFlag(kFlagHeat)) SetHeat(m_heat);
  if (HasFlag(kFlagLightSource)) SetLightSource(m_light_source);
  PlbCG(HasFlag(kFlagCg) ? PlbGetCG() : 0);
  PlbSetIspRects();
  if (HasFlag(kFlagHwLevelRange) && HasSource()) ApplyStoredLevelRange();
  if (HasSource()) {
    int32_t stored = 0;
    // The member changes only when the stored time passes the check for 10000 to 5000000;
    // otherwise the current limit is the one pushed below.
    if (m_config->CfgGetIntChecked("AeMaxTime", stored, 10000, 5000000)) m_ae_max_time = uint32_t(stored);
    uint16_t gain = 0;
    if (HasGainRange() && m_config->CfgGetAeMaxGain(gain)) m_ae_max_gain = gain;
    SetMaxAutoExpoTimeGain(m_ae_max_time, m_ae_max_gain);
  }
}

// Mirrors the conditions used for reading, so a model without a feature gets no key for it.
// Members are written even if there is no pipeline.
void PlBase::FlushCfg() {
  OSTREL_TRACE("%s", "FlushCfg");
  if (m_config == nullptr) return;
  Implcfg& c = *m_config;
  c.CfgPutByte("Binning", m_binning);
  if (HasFlag(kFlagBinSkip)) c.CfgPutByte("Skip", uint8_t(m_skip));
  c.CfgPutUShort("FrameRate", m_speed);
  if (HasFlag(kFlagBandwidthMode)) {
    // Filed under the current resolution and format, the same pair the reads use.
    c.CfgPutPrecise(m_precise, m_resolution, m_pixel_format);
    if (!HasFlag(1ull << 63)) c.CfgPutByte("Bandwidth", m_bandwidth);
  }
  if (HasFlag(kFlagFan)) c.CfgPutUShort("Fan", m_fan_speed);
  if (HasFlag(kFlagTec)) {
    c.CfgPutByte("TEC", uint8_t(m_tec_on));
    c.CfgPutInt("TECTarget", m_tec_target);
  }
  if (HasFlag(kFlagHeat)) c.CfgPutUShort("Heat", m_heat);
  if (HasFlag(kFlagLightSource)) c.CfgPutUShort("LightSource", m_light_source);
  if (HasFlag(kFlagBlackLevel)) c.CfgPutUShort("BlackLevel", m_black_level);
  if (HasFlag(kFlagHighFullwell)) c.CfgPutByte("HighFullwell", m_high_fullwell);
  if (HasCap(kCapLowPower)) {
    c.CfgPutByte("LowPower", m_low_power);
    if (m_model->lowpowertime != 0) c.CfgPutUInt("LowPowerTime", m_low_power_time);
  }
  if (const PipelineRef p = pipeline()) {
    // The pipeline saves its own settings; the black balance is saved separately because it is
    // kept per pixel format.
    PL_SaveCfg(p);
    PlbSaveCurrentBlackBalance(m_pixel_format);
  }
}

}  // namespace ostrel
