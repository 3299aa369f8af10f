// The pipeline's settings in the camera's configuration: load at creation, save when
// the pipeline base replaces or flushes the pipeline. Rectangles are stored in units
// of 1/10000000 of the frame so they survive a change of resolution or binning.
#include <algorithm>
#include <cstdio>

#include "base/config/implcfg.h"
#include "catalogue/model_record.h"
#include "pipeline/pipeline.h"

namespace ostrel {

namespace {

constexpr uint64_t kModelLowNoise = 1ULL << 40;
// Continuous white balance: at most an hour between runs, at most one frame in 1000.
constexpr int32_t kAwbContinuousMin = -1000;
constexpr int32_t kAwbContinuousMax = 3600000;
constexpr uint64_t kModelCgThree = (1ULL << 35) | (1ULL << 56);

bool PerResolutionExposure(const Pipeline& p) { return p.Model->expotab != nullptr; }

// Typed getters of the load. Without a configuration object the default.
uint8_t CfgGetRawByte(Implcfg* c, const char* key) { return c ? c->CfgGetByte(key, 0, 0, 255) : 0; }
int32_t CfgGetIntRange(Implcfg* c, const char* key, int32_t def, int32_t lo, int32_t hi) {
  return c ? c->CfgGetIntSigned(key, def, lo, hi) : def;
}
uint32_t CfgGetUIntRange(Implcfg* c, const char* key, uint32_t def, uint32_t lo, uint32_t hi) {
  return c ? c->CfgGetUIntInRange(key, def, lo, hi) : def;
}
uint8_t CfgGetByteRange(Implcfg* c, const char* key, uint8_t def, uint8_t lo, uint8_t hi) {
  return c ? c->CfgGetByte(key, def, lo, hi) : def;
}
uint16_t CfgGetUShortRange(Implcfg* c, const char* key, uint16_t def, uint16_t lo, uint16_t hi) {
  return c ? c->CfgGetUShort(key, def, lo, hi) : def;
}
int32_t CfgGetIntInRange(Implcfg* c, const char* key, int32_t def, int32_t lo, int32_t hi) {
  return c ? c->CfgGetIntInRange(key, def, lo, hi) : def;
}
uint32_t CfgGetRectCoord(Implcfg* c, const char* key, uint32_t def) {
  return c ? uint32_t(c->CfgGetIntSigned(key, int32_t(def), 0, 10000000)) : def;
}
int8_t CfgGetPseudoEnable(Implcfg* c) { return int8_t(c ? c->CfgGetIntSigned("PseudoEnable", 0, -1, 26) : 0); }

constexpr const char* kRectKeys[3][4] = {
    {"AERectLeft", "AERectTop", "AERectRight", "AERectBottom"},
    {"AWBRectLeft", "AWBRectTop", "AWBRectRight", "AWBRectBottom"},
    {"ABBRectLeft", "ABBRectTop", "ABBRectRight", "ABBRectBottom"},
};

std::string ExposureKey(const Pipeline& p) {
  if (!PerResolutionExposure(p)) return "ExposureTime";
  char key[32];
  std::snprintf(key, sizeof key, "ExposureTime%d", int(p.ResIndex));
  return key;
}

uint32_t PseudoColour(uint32_t v) { return (v & 0x7F000000u) != 0 ? 0 : v; }

}  // namespace

void PL_LoadCfg(Pipeline* p) {
  if (p == nullptr) return;
  Implcfg* c = p->Cfg;
  const ModelRecord& m = *p->Model;
  const bool colour = !PlIsMono(*p);
  const bool gain_range = PlHasGainRange(*p);
  PlSettings& s = p->Settings;
  if (colour) {
    s.VideoDemosaic = CfgGetRawByte(c, "VideoDemosaic");
    if (s.VideoDemosaic > 4) s.VideoDemosaic = 0;
    s.StillDemosaic = CfgGetRawByte(c, "StillDemosaic");
    if (s.StillDemosaic > 4) s.StillDemosaic = 0;
  }
  s.AutoExposureEnable = uint32_t(CfgGetIntRange(c, "AutoExposureEnable", (c && c->ae) ? 1 : 0, 0, 1));
  s.AutoExposureTarget = CfgGetByteRange(c, "AutoExposureTarget", 120, 16, 220);
  s.AePercent = uint8_t(CfgGetUIntRange(c, "AePercent", 0, 0, 100));
  if (s.AePercent == 100) s.AePercent = 0;
  if (p->HasAntiShutter) s.AntiShutterEffect = uint8_t(CfgGetUIntRange(c, "AntiShutterEffect", m.defAntiShutter, 0, 1));
  {
    const uint32_t t = uint32_t(CfgGetIntInRange(c, ExposureKey(*p).c_str(), int32_t(p->ExpoTimeDef),
                                                 int32_t(p->ExpoTimeMin), int32_t(p->ExpoTimeMax)));
    std::lock_guard<std::mutex> lock(p->SettingsMutex);
    s.ExposureTime = t;
    p->CurExpoTime = t;
  }
  if (gain_range) {
    s.ExposureAGain = CfgGetUShortRange(c, "ExposureAGain", m.defgain, m.gainmin, m.gainmax);
    p->CurGain = s.ExposureAGain;
  }
  if (colour) {
    if (PlTempTintMode(*p)) {
      s.WhiteBalanceTemp = uint32_t(CfgGetIntInRange(c, "WhiteBalanceTemp", 6503, 2000, 15000));
      s.WhiteBalanceTint = uint32_t(CfgGetIntInRange(c, "WhiteBalanceTint", 1000, 200, 2500));
    } else {
      p->WbGain[0] = CfgGetIntRange(c, "WBGainR", 0, -127, 127) + 128;
      p->WbGain[1] = CfgGetIntRange(c, "WBGainG", 0, -127, 127) + 128;
      p->WbGain[2] = CfgGetIntRange(c, "WBGainB", 0, -127, 127) + 128;
    }
    s.Hue = CfgGetIntRange(c, "Hue", 0, -180, 180);
    s.Saturation = CfgGetIntRange(c, "Saturation", 128, 0, 255);
    s.Brightness = CfgGetIntRange(c, "Brightness", 0, -255, 255);
    s.MonochromeEnable = uint8_t(CfgGetIntRange(c, "MonochromeEnable", 0, 0, 1));
    // A stored value outside the range (an hour, or one frame in 1000) is clamped: the
    // frame-counting mode negates it.
    s.AwbContinuous = CfgGetIntRange(c, "AwbContinuous", 0, kAwbContinuousMin, kAwbContinuousMax);
  } else {
    s.WhiteBalanceTemp = 6503;
    s.WhiteBalanceTint = 1000;
    s.Hue = 0;
    s.Saturation = 128;
    s.Brightness = 0;
    s.MonochromeEnable = 1;
    s.AwbContinuous = 0;
    char key[16];
    std::snprintf(key, sizeof key, "BBG%u", unsigned(p->PixelFormat));
    const uint16_t top = uint16_t(p->Form16 ? (1u << p->BitDepth) - 1 : 255);
    const uint16_t bb = CfgGetUShortRange(c, key, 0, 0, top);
    s.BlackBalance[0] = s.BlackBalance[1] = s.BlackBalance[2] = bb;
  }
  s.Contrast = CfgGetIntRange(c, "Contrast", 0, -255, 255);
  s.Gamma = CfgGetIntRange(c, "Gamma", 100, 20, 180);
  s.MirrorDirection = uint8_t(CfgGetUIntRange(c, "MirrorDirection", 0, 0, 3));
  if (gain_range) s.AePolicy = CfgGetByteRange(c, "AePolicy", s.AePolicy, 0, 3);
  s.AeThreshold = CfgGetByteRange(c, "AeThreshold", uint8_t(std::clamp<uint32_t>(s.AeThreshold, 2, 15)), 2, 15);
  s.ExpoTimeDamp = int16_t(CfgGetUShortRange(c, "ExpoTimeDamp", uint16_t(std::clamp<int16_t>(s.ExpoTimeDamp, 0, 1000)), 0, 1000));
  s.ExpoGainDamp = int16_t(CfgGetUShortRange(c, "ExpoGainDamp", uint16_t(std::clamp<int16_t>(s.ExpoGainDamp, 0, 1000)), 0, 1000));
  uint32_t* rects[3] = {s.AeRect, s.AwbRect, s.AbbRect};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 4; ++k) rects[r][k] = CfgGetRectCoord(c, kRectKeys[r][k], kPlRectDefault[k]);
  }
  s.HZ50 = CfgGetByteRange(c, "HZ50", s.HZ50, 0, 2);
  uint32_t flags = s.Flags;
  if (CfgGetIntInRange(c, "Negative", int32_t(flags & kPlFlagNegative), 0, 1) != 0) {
    flags |= kPlFlagNegative;
  } else {
    flags &= ~kPlFlagNegative;
  }
  if ((m.info.flag & kModelLowNoise) != 0) {
    if (CfgGetIntInRange(c, "LowNoise", m.deflownoise ? 1 : 0, 0, 1) != 0) flags |= kPlFlagLowNoise;
    else flags &= ~kPlFlagLowNoise;
  }
  if ((m.info.flag & (kFlagCg | kFlagCgHdr)) != 0) {
    const int32_t max = (m.info.flag & kModelCgThree) != 0 ? 2 : 1;
    const int32_t cg = CfgGetIntInRange(c, "CG", m.defcg, 0, max);
    flags = (flags & ~(kPlFlagCg0 | kPlFlagCg1)) | ((cg & 1) ? kPlFlagCg0 : 0) | ((cg & 2) ? kPlFlagCg1 : 0);
  }
  {
    const uint32_t rotate = uint32_t(CfgGetIntInRange(c, "Rotate", 0, 0, -1));
    if (rotate == 90) flags |= kPlFlagRotate90;
    else if (rotate == 180) flags |= kPlFlagRotate180;
    else if (rotate == 270) flags |= kPlFlagRotate270;
  }
  {
    const int32_t mode = CfgGetIntInRange(c, "ToneMapping", 2, 0, 2);
    if (mode == 1) flags |= kPlFlagToneMap1;
    else if (mode == 2) flags |= kPlFlagToneMap2;
    else flags &= ~(kPlFlagToneMap1 | kPlFlagToneMap2);
  }
  s.Flags = flags;
  s.DefectT1 = CfgGetByteRange(c, "DefectT1", 0, 0, 100);
  s.DefectT2 = CfgGetByteRange(c, "DefectT2", 0, 0, 100);
  s.PseudoStart = PseudoColour(CfgGetUIntRange(c, "PseudoStart", 0, 0, 0xFFFFFFFFu));
  s.PseudoEnd = PseudoColour(CfgGetUIntRange(c, "PseudoEnd", 0, 0, 0xFFFFFFFFu));
  s.PseudoEnable = uint8_t(CfgGetPseudoEnable(c));
  PL_ApplySettings(p, 0);
}

void NormalizeAuxRect(uint32_t* out, const Pipeline& p, const int32_t* rect_px) {
  for (int k = 0; k < 4; ++k) {
    const uint64_t dim = uint32_t(k % 2 == 0 ? p.Width : p.Height);
    if (dim == 0) {
      out[k] = 0;
      continue;
    }
    const uint64_t num = uint64_t(int64_t(rect_px[k]) * 10000000 + int64_t(dim / 2));
    const uint64_t q = num / dim;
    out[k] = q > 0xFFFFFFFFu ? 0 : uint32_t(q);
  }
}

void PL_SaveCfg(Pipeline* p) {
  if (p == nullptr) return;
  Implcfg* c = p->Cfg;
  const ModelRecord& m = *p->Model;
  const bool colour = !PlIsMono(*p);
  PlBuild build(*p);  // keeps setters from changing the settings halfway
  PlSettings& s = p->Settings;
  {
    std::lock_guard<std::mutex> lock(p->SettingsMutex);
    NormalizeAuxRect(s.AeRect, *p, p->AeRectPx);
    NormalizeAuxRect(s.AwbRect, *p, p->AwbRectPx);
    NormalizeAuxRect(s.AbbRect, *p, p->AbbRectPx);
  }
  if (c == nullptr) return;
  if (colour) {
    c->CfgPutByte("VideoDemosaic", s.VideoDemosaic);
    c->CfgPutByte("StillDemosaic", s.StillDemosaic);
  }
  c->CfgPutInt("AutoExposureEnable", int32_t(s.AutoExposureEnable));
  c->CfgPutByte("AutoExposureTarget", s.AutoExposureTarget);
  c->CfgPutByte("AePercent", s.AePercent);
  if (p->HasAntiShutter) c->CfgPutByte("AntiShutterEffect", s.AntiShutterEffect);
  {
    std::lock_guard<std::mutex> lock(p->SettingsMutex);
    c->CfgPutUInt(ExposureKey(*p), s.ExposureTime);
  }
  if (PlHasGainRange(*p)) c->CfgPutUShort("ExposureAGain", s.ExposureAGain);
  if (colour) {
    if (PlTempTintMode(*p)) {
      c->CfgPutInt("WhiteBalanceTemp", int32_t(s.WhiteBalanceTemp));
      c->CfgPutInt("WhiteBalanceTint", int32_t(s.WhiteBalanceTint));
    } else {
      c->CfgPutInt("WBGainR", p->WbGain[0] - 128);
      c->CfgPutInt("WBGainG", p->WbGain[1] - 128);
      c->CfgPutInt("WBGainB", p->WbGain[2] - 128);
    }
    c->CfgPutInt("Hue", s.Hue);
    c->CfgPutInt("Saturation", s.Saturation);
    c->CfgPutInt("Brightness", s.Brightness);
    c->CfgPutByte("MonochromeEnable", s.MonochromeEnable);
    c->CfgPutInt("AwbContinuous", s.AwbContinuous);
  }
  c->CfgPutInt("Contrast", s.Contrast);
  c->CfgPutInt("Gamma", s.Gamma);
  c->CfgPutUInt("MirrorDirection", s.MirrorDirection);
  if (PlHasGainRange(*p)) c->CfgPutByte("AePolicy", s.AePolicy);
  c->CfgPutInt("AeThreshold", int32_t(s.AeThreshold));
  c->CfgPutUShort("ExpoTimeDamp", uint16_t(s.ExpoTimeDamp));
  c->CfgPutUShort("ExpoGainDamp", uint16_t(s.ExpoGainDamp));
  const uint32_t* rects[3] = {s.AeRect, s.AwbRect, s.AbbRect};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 4; ++k) c->CfgPutUInt(kRectKeys[r][k], rects[r][k]);
  }
  c->CfgPutUInt("HZ50", s.HZ50);
  c->CfgPutInt("Negative", (s.Flags & kPlFlagNegative) ? 1 : 0);
  if ((m.info.flag & kModelLowNoise) != 0) c->CfgPutInt("LowNoise", (s.Flags & kPlFlagLowNoise) ? 1 : 0);
  if ((m.info.flag & kFlagCg) != 0) {
    c->CfgPutByte("CG", uint8_t(((s.Flags & kPlFlagCg1) ? 2 : 0) + ((s.Flags & kPlFlagCg0) ? 1 : 0)));
  }
  const uint32_t rot = s.Flags & kPlFlagRotateMask;
  c->CfgPutInt("Rotate", rot == kPlFlagRotate90 ? 90 : rot == kPlFlagRotate180 ? 180 : rot == kPlFlagRotate270 ? 270 : 0);
  c->CfgPutInt("ToneMapping", (s.Flags & kPlFlagToneMap1) ? 1 : (s.Flags & kPlFlagToneMap2) ? 2 : 0);
  c->CfgPutByte("DefectT1", s.DefectT1);
  c->CfgPutByte("DefectT2", s.DefectT2);
  c->CfgPutUInt("PseudoStart", s.PseudoStart);
  c->CfgPutUInt("PseudoEnd", s.PseudoEnd);
  c->CfgPutInt("PseudoEnable", int32_t(int8_t(s.PseudoEnable)));
}

}  // namespace ostrel
