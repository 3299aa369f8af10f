// Settings records: the defaults record, a snapshot of the current settings, the
// bounds a stored record is brought into, and applying a record through the setters
// in a fixed order.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/plbase/byte_fields.h"
#include "base/plbase/pixel_formats.h"
#include "base/plbase/plbase.h"
#include "base/plbase/preset_record_layout.h"
#include "base/sensor/capability.h"
#include "win/text.h"

namespace ostrel {

using namespace preset;

namespace {

// Settings records are flat byte buffers: a name at the start, the pipeline's PlSettings block at
// kBlock, and fields for the camera itself at fixed offsets, with multi-byte ones in little-endian
// order. One method fills a record with model defaults and another with the current state.
// PlbApplyRecord takes a default or stored record, has PlbSanitizeRecord bound it in place, then
// hands the block to the pipeline and the other fields to the setters. A new field therefore has
// to be handled in all four methods.
int32_t GetI32(const uint8_t* r, size_t at) { return int32_t(GetLe32(r + at)); }
void PutI32(uint8_t* r, size_t at, int32_t v) { PutLe32(r + at, uint32_t(v)); }

// Replaces a signed 32-bit field outside [lo, hi] by the nearest bound.
void ClampI32(uint8_t* r, size_t at, int32_t lo, int32_t hi) { PutI32(r, at, std::clamp(GetI32(r, at), lo, hi)); }

// Bit 7 is kept as a marker and the count below it is held to 1 to 8. So 0x80 becomes 0x81, 0x8C
// becomes 0x88, 0 becomes 1 and 20 becomes 8. With bit 7 set, bits 4 to 6 are dropped.
uint8_t SanitizeBinning(uint8_t v) {
  if ((v & 0x80) != 0) {
    const uint8_t low = v & 0x0F;
    return low == 0 ? uint8_t(0x81) : uint8_t(0x80 | std::min<uint8_t>(low, 8));
  }
  return v == 0 ? uint8_t(1) : std::min<uint8_t>(v, 8);
}

}  // namespace

// The buffer must hold kPresetRecordSize bytes and is returned for chaining. It is cleared first,
// so a field not set below reads as 0; without a pipeline that includes the whole block.
uint8_t* PlBase::PlbDefaultRecord(uint8_t* r) {
  std::memset(r, 0, kPresetRecordSize);
  if (const PipelineRef p = pipeline()) {
    PlSettings defaults{};
    PL_GetDefaults(p, &defaults);
    std::memcpy(r + kBlock, &defaults, sizeof defaults);
  }
  const ModelRecord& m = *m_model;
  // The default trigger time is the model's longest exposure, cut to the trigger limit.
  PutLe32(r + kTriggerTime, std::min(kTriggerTimeLimit, m_expo_max));
  PutLe32(r + kVideoTime, m_expo_def);
  r[kPixelFormat] = ValidDefaultFormat();
  // The mark says that the pixel format byte is valid. PlbApplyRecord takes the format from the
  // flags when the mark is absent.
  r[kFormatMark] = 'F';
  PutLe16(r + kBlackLevel, ScaledDefaultBlackLevel(m, true));
  r[kHeat] = uint8_t(m.defheat);
  // Half of the maximum, rounded down: 25 gives 12.
  r[kLightSource] = uint8_t(m.lightsourcemax / 2);
  r[kFan] = uint8_t(m.deffanspeed);
  r[kSpeed] = m.defspeed;
  PutI32(r, kTecTarget, m.deftectarget);
  r[kDenoise] = m.defdenoise;
  PutLe16(r + kUsmStrength, m.defusm);
  if (HasCap(kCapCds)) r[kCds] = m.defCDS;
  if (HasFlag(kFlagBinSkip)) r[kSkip] = m.defskip;
  if (HasFlag(kFlagTec)) r[kTecOn] = m.deftec;
  r[kHighFullwell] = m.defhighfullwell;
  r[kLowPower] = m.deflowpower;
  PutLe32(r + kLowPowerTime, m.lowpowertime);
  r[kReadoutMode] = m.defReadoutMode;
  r[kTriggerCancel] = m.deftriggercancelmode;
  PutLe16(r + kHdrGain, m_def_hdr_gain);
  PutLe16(r + kHdrOffset, m_def_hdr_offset);
  PutLe16(r + kHdrThreshold, m_def_hdr_threshold);
  // The same value PlbSanitizeRecord falls back to for a threshold out of range.
  PutLe32(r + kAeThreshold, 5);
  PutLe16(r + kTimeDamp, 0);
  PutLe16(r + kGainDamp, 0);
  r[kUsmRadius] = 2;
  r[kBinning] = 1;
  PutLe32(r + kAeMaxTime, kAeMaxTimeDefault);
  PutLe32(r + kAeMaxGain, kAeMaxGainDefault);
  r[kTaillightOff] = 0;
  // Has to follow the block copy, since nothing else in this method sets the light frequency.
  r[kLightCopy] = r[kLightFrequency];
  // The name is more than a label: PlbApplyRecord takes a record whose first 16 bits are 0 for an
  // empty one and refuses it.
  win::WriteUtf16LeField(u"default", std::span<uint8_t>(r, kBlock));
  return r;
}

// Fills a cleared buffer from the live members and the pipeline. It writes no name, so the record
// counts as empty for PlbApplyRecord until one is put at its start.
uint8_t* PlBase::PlbSnapshot(uint8_t* r) {
  std::memset(r, 0, kPresetRecordSize);
  if (const PipelineRef p = pipeline()) {
    const PlSettings settings = PL_SettingsSnapshot(*p);
    std::memcpy(r + kBlock, &settings, sizeof settings);
    const std::pair<size_t, const int32_t*> rects[] = {
        {kAeRect, p->AeRectPx}, {kAwbRect, p->AwbRectPx}, {kAbbRect, p->AbbRectPx}};
    // The pipeline works with pixel rectangles; these are normalized so the record does not depend
    // on the current image size. Each takes four 32-bit values at offsets 0, 4, 8 and 12.
    for (const auto& [at, pixels] : rects) {
      uint32_t rect[4];
      NormalizeAuxRect(rect, *p, pixels);
      for (int k = 0; k < 4; ++k) PutLe32(r + at + 4 * k, rect[k]);
    }
  }
  const ModelRecord& m = *m_model;
  r[kPixelFormat] = m_pixel_format;
  r[kFormatMark] = 'F';
  r[kLightCopy] = r[kLightFrequency];
  r[kSpeed] = uint8_t(m_speed);
  r[kSkip] = uint8_t(m_skip);
  r[kFan] = uint8_t(std::min<uint32_t>(m_fan_speed, m.info.maxfanspeed));
  r[kTecOn] = uint8_t(m_tec_on);
  // std::clamp is undefined when the upper bound is below the lower one, so the upper bound is
  // raised to at least tectargetmin.
  PutI32(r, kTecTarget, std::clamp(m_tec_target, m.tectargetmin, std::max(m.tectargetmin, m.tectargetmax)));
  PutLe32(r + kTriggerTime, m_trigger_time);
  PutLe32(r + kVideoTime, m_video_time);
  // Where the model lacks a feature, its field keeps the 0 from the initial clear.
  if (HasFlag(kFlagBlackLevel)) PutLe16(r + kBlackLevel, m_black_level);
  r[kBinning] = m_binning;
  PutLe32(r + kAeMaxTime, m_ae_max_time);
  PutLe32(r + kAeMaxGain, m_ae_max_gain);
  PutLe32(r + kPrecise, m_precise);
  r[kBandwidth] = m_bandwidth;
  r[kDenoise] = m_denoise;
  PutLe16(r + kUsmStrength, m_usm_strength);
  r[kUsmRadius] = m_usm_radius;
  r[kUsmThreshold] = m_usm_threshold;
  PutLe16(r + kHdrGain, m_hdr_gain);
  PutLe16(r + kHdrOffset, m_hdr_offset);
  PutLe16(r + kHdrThreshold, m_hdr_threshold);
  r[kOverclock] = m_overclock;
  r[kBitRange] = m_bit_range;
  r[kCds] = m_cds;
  if (HasFlag(kFlagHeat)) r[kHeat] = uint8_t(m_heat);
  if (HasFlag(kFlagLightSource)) r[kLightSource] = uint8_t(m_light_source);
  if (HasFlag(kFlagHwLevelRange)) r[kLevelRangeMode] = uint8_t(m_level_range_mode);
  if (HasCap(kCapGlobalReset)) r[kGlobalReset] = m_global_reset & 1;
  r[kHighFullwell] = m_high_fullwell;
  r[kLowPower] = m_low_power;
  PutLe32(r + kLowPowerTime, m_low_power_time);
  r[kReadoutMode] = m_readout_mode;
  r[kTriggerCancel] = m_trigger_cancel_mode;
  // Stored inverted, so a record with 0 here, such as a cleared one, means the light is on.
  // PlbApplyRecord turns it round again.
  if (HasCap(kCapTailLight)) r[kTaillightOff] = m_taillight == 0 ? 1 : 0;
  return r;
}

// Changes the record in place so the setters get bounded values. Some fields go to the nearest
// bound and others to a default. The resolution matters only for deciding whether the pixel format
// is allowed.
void PlBase::PlbSanitizeRecord(uint8_t* r, uint8_t resolution) {
  const ModelRecord& m = *m_model;
  r[kAeTarget] = std::clamp<uint8_t>(r[kAeTarget], 16, 220);
  // Temperature and tint are bounded when there is no config or when its temptint is set;
  // otherwise they pass unchanged.
  if (m_config == nullptr || m_config->temptint) {
    ClampI32(r, kTemp, 2000, 15000);
    ClampI32(r, kTint, 200, 2500);
  }
  if (Mono()) PutLe32(r + kAwbContinuous, 0);
  ClampI32(r, kHue, -180, 180);
  ClampI32(r, kSaturation, 0, 255);
  ClampI32(r, kBrightness, -255, 255);
  ClampI32(r, kContrast, -255, 255);
  ClampI32(r, kGamma, 20, 180);
  r[kLightFrequency] = std::min<uint8_t>(r[kLightFrequency], 2);
  r[kFan] = uint8_t(std::min<uint32_t>(r[kFan], m.info.maxfanspeed));
  ClampI32(r, kTecTarget, m.tectargetmin, std::max(m.tectargetmin, m.tectargetmax));
  // Without a gain range only policy 0 remains; with one, a value above 3 becomes 1 and not 3.
  if (!HasGainRange()) {
    r[kAePolicy] = 0;
  } else if (r[kAePolicy] > 3) {
    r[kAePolicy] = 1;
  }
  const uint32_t threshold = GetLe32(r + kAeThreshold);
  // Outside 2 to 15 the default is used, not the nearest bound: 16 becomes 5.
  if (threshold < 2 || threshold > 15) PutLe32(r + kAeThreshold, 5);
  for (size_t at : {kTimeDamp, kGainDamp}) {
    if (GetLe16(r + at) > 1000) PutLe16(r + at, 0);
  }
  if (GetLe32(r + kAeMaxTime) == 0) PutLe32(r + kAeMaxTime, kAeMaxTimeDefault);
  if (GetLe32(r + kAeMaxGain) == 0) PutLe32(r + kAeMaxGain, kAeMaxGainDefault);
  // A running TEC with a stopped fan is not accepted; the fan goes to its maximum. This comes
  // after the fan's own bound, so that bound cannot undo it.
  if (r[kTecOn] != 0 && r[kFan] == 0) r[kFan] = uint8_t(m.info.maxfanspeed);
  const uint8_t format = r[kPixelFormat];
  // The range test comes first, so the two lookups see only formats 0 to 18.
  if (!(format < 19 && IsSupported(format) && !IsExcluded(format, resolution))) r[kPixelFormat] = ValidDefaultFormat();
  if (!HasFlag(kFlagBlackLevel)) {
    PutLe16(r + kBlackLevel, 0);
  } else {
    // One bound for the model, the one the setter takes (see BlackLevelBound).
    PutLe16(r + kBlackLevel, std::min(GetLe16(r + kBlackLevel), BlackLevelBound(true)));
  }
  r[kBinning] = SanitizeBinning(r[kBinning]);
  // Zero is treated like a value over 100 and becomes 100, so a record that never set the field
  // gets full bandwidth.
  if (r[kBandwidth] == 0 || r[kBandwidth] > 100) r[kBandwidth] = 100;
  r[kDenoise] = std::min<uint8_t>(r[kDenoise], 100);
  PutLe16(r + kUsmStrength, std::min<uint16_t>(GetLe16(r + kUsmStrength), 500));
  r[kUsmRadius] = std::clamp<uint8_t>(r[kUsmRadius], 1, 10);
  r[kDefectT1] = std::min<uint8_t>(r[kDefectT1], 100);
  r[kDefectT2] = std::min<uint8_t>(r[kDefectT2], 100);
  // Gain and threshold may not be 0, so 0 becomes 1. The threshold is then cut further below:
  // 30000 goes to 25500 and then to 4094.
  for (size_t at : {kHdrGain, kHdrThreshold}) {
    const uint16_t v = GetLe16(r + at);
    PutLe16(r + at, v == 0 ? 1 : std::min<uint16_t>(v, 25500));
  }
  PutLe16(r + kHdrThreshold, std::min<uint16_t>(GetLe16(r + kHdrThreshold), 4094));
  r[kHeat] = HasFlag(kFlagHeat) ? uint8_t(std::min<uint32_t>(r[kHeat], m.heatmax)) : 0;
  if (!HasFlag(kFlagHwLevelRange)) {
    r[kLevelRangeMode] = 0;
  } else if (int8_t(r[kLevelRangeMode]) > 2) {
    r[kLevelRangeMode] = 2;
  }
  for (size_t at : {kPseudoStart, kPseudoEnd}) {
    // Any of bits 24 to 30 being set clears the whole value; bit 31 is not tested.
    if ((GetLe32(r + at) & 0x7F000000u) != 0) PutLe32(r + at, 0);
  }
  if (!HasCap(kCapLowPower)) {
    r[kLowPower] = 0;
    PutLe32(r + kLowPowerTime, 0);
  } else if (m.lowpowertime == 0) {
    PutLe32(r + kLowPowerTime, 0);
  }
  // Without a sensor the maximum is 0, which clears the overclock field.
  const uint8_t overclock_max = m_sensor != nullptr ? m_sensor->HasOverClock() : 0;
  r[kOverclock] = std::min(r[kOverclock], overclock_max);
  r[kCds] = HasCap(kCapCds) ? std::min<uint8_t>(r[kCds], 100) : 0;
  r[kTaillightOff] = HasCap(kCapTailLight) ? std::min<uint8_t>(r[kTaillightOff], 1) : 0;
}

// A negative index applies the model defaults, any other the stored record of that number. Returns
// 0 when applied, and -1 without a pipeline or for an empty record, in which case nothing has been
// changed.
int32_t PlBase::PlbApplyRecord(int32_t index) {
  const PipelineRef p = pipeline();
  if (p == nullptr) return -1;
  const uint8_t resolution = index < 0 ? m_model->defres : m_resolution;
  PresetRecord record{};
  uint8_t* r = record.data();
  if (index < 0) {
    PlbDefaultRecord(r);
  } else {
    PresetGetRecord(uint32_t(index), r);
  }
  if (GetLe16(r) == 0) return -1;
  // A record without the mark carries its format in bits 16 to 19 of the flags: 0x00050000 gives
  // 5. This must precede the bounding, which checks the format byte.
  if (r[kFormatMark] != 'F') r[kPixelFormat] = uint8_t((GetLe32(r + kFlags) >> 16) & 0xF);
  PlbSanitizeRecord(r, resolution);
  const uint8_t format = r[kPixelFormat];
  if (m_config != nullptr) {
    const std::string key = PlbHasPerResFormats() ? "PixelFormat" + std::to_string(m_resolution) : "PixelFormat";
    m_config->CfgPutByte(key, format);
  }

  // The pipeline block, bounded, replaces the pipeline's under its exposure lock.
  PlSettings block;
  // Copied into a local because the bytes in the record need not be aligned for PlSettings.
  std::memcpy(&block, r + kBlock, sizeof block);
  CopyRecordSettings(*p, block);
  PL_ApplySettings(p, 1);
  PL_SaveCfg(p);

  const uint32_t caps = Caps();
  auto cap = [caps](uint32_t bits) { return (caps & bits) != 0; };
  // Sent after the block is applied, as these two limits are kept in fields of their own.
  SetMaxAutoExpoTimeGain(GetLe32(r + kAeMaxTime), uint16_t(GetLe32(r + kAeMaxGain)));
  PlbSaveBlackBalance(block.BlackBalance, format);
  if (cap(kCapHwDefect) && m_sensor != nullptr) {
    m_sensor->SetDefectHW(int32_t((block.Flags >> 20) * 256 + ((block.Flags & kPlFlagDefect) != 0 ? 1 : 0)));
  }
  if (m_sensor != nullptr && m_sensor->HasOverClock()) SetOverclock(r[kOverclock]);
  ApplyLightFrequency(r[kLightFrequency]);
  CallExpoProcBoth();
  SetSpeed(r[kSpeed], false);
  SetBinSkipMode(r[kSkip] != 0);
  PlbSetFanSpeed(r[kFan]);
  PlbSetTec(r[kTecOn]);
  SetTECTarget(GetI32(r, kTecTarget));
  SetHeat(r[kHeat]);
  SetLightSource(r[kLightSource]);
  if (cap(kCapDenoise)) SetDenoise(r[kDenoise]);
  SetAePercent(r[kAePercent]);
  if (cap(kCapAntiShutter)) SetAntiShutter(r[kAntiShutter]);
  SetUSM(uint32_t(GetLe16(r + kUsmStrength)) | uint32_t(r[kUsmRadius]) << 16 | uint32_t(r[kUsmThreshold]) << 24,
         false);
  if (cap(kCapHdr)) {
    PlbSetHdrKb(GetLe16(r + kHdrGain), GetLe16(r + kHdrOffset));
    PlbSetHdrThreshold(GetLe16(r + kHdrThreshold));
  }
  m_trigger_time = GetLe32(r + kTriggerTime);
  m_video_time = GetLe32(r + kVideoTime);
  PlbSetBlackLevel(GetLe16(r + kBlackLevel));
  // The two flags become bits 0 and 1 of the argument, so both set gives 3.
  SetCG(uint8_t(((block.Flags & kPlFlagCg0) != 0 ? 1 : 0) | ((block.Flags & kPlFlagCg1) != 0 ? 2 : 0)));
  SetLowNoise((block.Flags & kPlFlagLowNoise) != 0);
  if (cap(kCapLowPower)) {
    // The time is stored before the mode is switched, so it is already in place when SetLowPower
    // runs.
    if (m_model->lowpowertime != 0) m_low_power_time = GetLe32(r + kLowPowerTime);
    SetLowPower(r[kLowPower] != 0);
  }
  if (cap(kCapReadoutMode)) SetReadoutMode(r[kReadoutMode]);
  if (cap(kCapTriggerCancel)) SetTriggerCancelMode(r[kTriggerCancel]);
  if (cap(kCapBitRange)) SetBitRange(r[kBitRange]);
  // Only the member is set; nothing is sent to the sensor here.
  m_binning = r[kBinning];

  if (HasFlag(kFlagBandwidthMode)) {
    const uint8_t bandwidth = r[kBandwidth] == 0 || r[kBandwidth] > 100 ? 100 : r[kBandwidth];
    if (!HasFlag(1ull << 63)) {
      PlbSetBandwidth(bandwidth, false);
      if (m_config != nullptr) m_config->CfgPutByte("Bandwidth", m_bandwidth);
    }
    const uint32_t precise = FixPrecise(GetLe32(r + kPrecise));
    SetPrecise(precise);
    // Writes m_precise as it stands after SetPrecise, not the value taken from the record.
    if (m_config != nullptr) m_config->CfgPutPrecise(m_precise, m_resolution, m_pixel_format);
  }
  if (HasFlag(kFlagHwLevelRange)) {
    // The four channel bytes are widened to the 16-bit values SetLevelRangeV2 takes.
    const uint16_t low[4] = {r[kLevelLow], r[kLevelLow + 1], r[kLevelLow + 2], r[kLevelLow + 3]};
    const uint16_t high[4] = {r[kLevelHigh], r[kLevelHigh + 1], r[kLevelHigh + 2], r[kLevelHigh + 3]};
    SetLevelRangeV2(int8_t(r[kLevelRangeMode]), nullptr, low, high);
  }
  if (cap(kCapGlobalReset)) SetGlobalReset((r[kGlobalReset] & 1) != 0);
  if (cap(kCapCds)) SetCDS(r[kCds]);
  if (cap(kCapTailLight)) {
    const uint8_t taillight = r[kTaillightOff] == 0 ? 1 : 0;
    // The sensor is told only about a change; a record with the current state sends nothing.
    if (taillight != m_taillight) {
      m_taillight = taillight;
      if (m_sensor != nullptr) m_sensor->SetTaillight(taillight);
    }
  }
  // The pipeline is not rebuilt here. PlbInit compares its format with the one asked for and
  // rebuilds when they differ.
  m_pixel_format = format;
  return 0;
}

}  // namespace ostrel
