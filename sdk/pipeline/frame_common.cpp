/*
 * Supplies the steps that frame drivers share around the kernels. BeginFrame comes first: it
 * records the region and factor in the pipeline and returns the size and Bayer pattern the later
 * stages work with. Further helpers call the user's hooks, apply the sensor table and copy
 * pipeline state, much of it atomic, into plain structs, so a kernel runs on fixed values. At the
 * end Dest16 picks the buffer for 16-bit work, and the Finish functions pass the image to the
 * output stage, narrowed to 8 bits first where the RGB mode asks for it.
 */
#include "pipeline/frame_common.h"

#include <algorithm>

#include "base/log/global_options.h"
#include "catalogue/model_record.h"
#include "kernels/hot_pixels.h"
#include "kernels/mirror_rotation.h"
#include "kernels/vector_routines.h"
#include "pipeline/colour_tone.h"
#include "pipeline/raw_stage.h"

namespace ostrel {

namespace {

int32_t Reduce(int32_t v, uint8_t factor) {
  // Factors 0 and 1 leave the size as it is, even when odd. Otherwise the quotient is rounded down
  // to an even number, which keeps whole 2 x 2 Bayer cells: 1000 / 3 gives 333, then 332. A side
  // of 3 with factor 2 ends as 0.
  if (factor < 2) return v;
  v /= factor;
  return (v & 1) != 0 ? v - 1 : v;
}

// The kernel's stage hook answers a value, the pipeline's does not: one trampoline
// forwards the demosaic stage's call to the pipeline's hook.
int32_t ForwardProcessHook(char stage, int32_t snap, uint32_t fourcc, int32_t w, int32_t h, const void* raw,
                           uint8_t format, void* ctx) {
  const Pipeline& p = *static_cast<const Pipeline*>(ctx);
  // The pointer is loaded once, so the null test and the call see the same hook even if another
  // thread clears it in between.
  if (const PlProcessCallback hook = p.ProcessCallback.load(); hook != nullptr) {
    hook(stage, snap, fourcc, w, h, raw, format, p.ProcessContext.load());
  }
  return 0;
}

}  // namespace

PlFrameSize BeginFrame(Pipeline& p, const int32_t* rect, uint8_t factor) {
  PlFrameSize f;
  // Without a region FrameRect keeps the values of an earlier frame, so it is meaningful only
  // while HasFrameRect is true.
  p.HasFrameRect = rect != nullptr;
  p.FrameFactor = factor;
  f.Width = p.Width;
  f.Height = p.Height;
  f.Pattern = p.BayerPattern;
  if (rect != nullptr) {
    std::copy(rect, rect + 4, p.FrameRect);
    f.HasRect = true;
    f.Left = rect[0];
    f.Top = rect[1];
    // The rectangle is left, top, right, bottom, with right and bottom exclusive. A reversed one
    // gives size 0, not a negative size.
    f.Width = std::max(rect[2] - rect[0], 0);
    f.Height = std::max(rect[3] - rect[1], 0);
    // An odd left or top makes the region start on another colour of the mosaic: R G / G B read
    // from column 1 starts with G.
    f.Pattern = BayerPatternAt(p.BayerPattern, rect[0], rect[1]);
  }
  // Comes after the region is applied, so the factor reduces the region's size: 646 columns with
  // factor 2 become 323, then 322.
  f.Width = Reduce(f.Width, factor);
  f.Height = Reduce(f.Height, factor);
  return f;
}

void CallProcessHook(const Pipeline& p, char stage, bool snap, int32_t w, int32_t h, const void* raw) {
  if (const PlProcessCallback hook = p.ProcessCallback.load(); hook != nullptr) {
    hook(stage, snap ? 1 : 0, kFourccYyyy, w, h, raw, p.PixelFormat, p.ProcessContext.load());
  }
}

void CallFrameHook(Pipeline& p, bool snap, int32_t w, int32_t h, const void* raw, const PlFrameHeader* header) {
  const PlFrameHook hook = p.FrameHook.load();
  // Tested before the bits are touched, so a one-frame request is not used up while no hook is
  // set.
  if (hook == nullptr) return;
  // Bit 0 alone is served by exactly one frame: the one that clears it.
  const uint32_t bits = p.FrameHookBits.fetch_and(~1u);
  if (bits == 0) return;
  hook(raw, w, h, p.PixelFormat, snap ? 1 : 0, header, p.FrameHookContext.load());
}

void ApplySensorLut(const Pipeline& p, const PlSettings& s, uint8_t* v, size_t n) {
  const uint8_t* lut = p.SensorLut.load();
  // The table is used only when it exists and bit 0x4 of SettingsMark is set; otherwise the
  // samples stay as they are.
  if (lut == nullptr || (s.SettingsMark & 0x4) == 0) return;
  for (size_t i = 0; i < n; ++i) v[i] = lut[v[i]];
}

void ApplySensorLut16(const Pipeline& p, const PlSettings& s, uint16_t* v, size_t n) {
  const uint16_t* lut = p.SensorLut16.load();
  if (lut == nullptr || (s.SettingsMark & 0x4) == 0) return;
  // The sample is the index, so the table needs an entry for every value the samples can take.
  for (size_t i = 0; i < n; ++i) v[i] = lut[v[i]];
}

bool BlackLevelsSet(const Pipeline& p, const PlSettings& s) {
  // A nonzero IspBlackBalance answers false whatever the levels are. Otherwise one nonzero level
  // of the three is enough.
  if (p.IspBlackBalance != 0) return false;
  return s.BlackBalance[0] != 0 || s.BlackBalance[1] != 0 || s.BlackBalance[2] != 0;
}

DemosaicSettings DemosaicSettingsOf(const Pipeline& p) {
  DemosaicSettings d;
  d.BitDepth = p.BitDepth;
  d.PixelFormat = p.PixelFormat;
  d.UpsideDown = p.UpsideDown != 0;
  d.ColorBGR = p.ColorBGR.load(std::memory_order_relaxed) != 0;
  d.OutChannels = p.OutChannels;
  d.DemosaicCallback = p.DemosaicCallback.load();
  d.DemosaicContext = p.DemosaicContext.load();
  // The trampoline is installed only when a hook is set. It loads the hook again at each call, so
  // one cleared in the meantime is simply not called.
  if (p.ProcessCallback.load() != nullptr) {
    d.ProcessCallback = &ForwardProcessHook;
    // The context is a plain void pointer, hence the const_cast; the trampoline turns it back into
    // a const Pipeline. The settings must not outlive p.
    d.ProcessContext = const_cast<Pipeline*>(&p);
  }
  return d;
}

void BayerArrangement(const Pipeline& p, uint8_t* out16) {
  for (int i = 0; i < 16; ++i) out16[i] = p.BayerChannel[i].load(std::memory_order_relaxed);
}

OutputStageSettings OutputSettingsOf(const Pipeline& p, const PlSettings& s) {
  OutputStageSettings o;
  o.MirrorDirection = s.MirrorDirection;
  o.Flags = s.Flags;
  o.BitDepth = p.BitDepth;
  o.ColorBGR = p.ColorBGR.load(std::memory_order_relaxed);
  o.UseIpp = p.UseIpp;
  o.UseSimd = p.UseSimd;
  o.RgbMode = p.RgbMode;
  o.OutChannels = p.OutChannels;
  o.UpsideDown = p.UpsideDown != 0;
  o.MaxWidth = p.Model->maxwidth;
  o.MaxHeight = p.Model->maxheight;
  return o;
}

OutputStageTables OutputTablesOf(Pipeline& p, const PseudoColourTables* pseudo) {
  OutputStageTables t;
  t.pseudo = pseudo;
  t.greyWeight = {p.GreyWeight[0], p.GreyWeight[1], p.GreyWeight[2]};
  // The tables borrow the pipeline's rotation buffer and the caller's pseudo-colour tables, so
  // both must live until the output stage is done.
  t.rotateScratch = &p.RotateWork;
  return t;
}

UsmSettings UsmSettingsOf(const Pipeline& p) {
  UsmSettings u;
  u.strength = p.UsmStrength.load(std::memory_order_relaxed);
  u.radius = p.UsmRadius.load(std::memory_order_relaxed);
  u.threshold = p.UsmThreshold.load(std::memory_order_relaxed);
  return u;
}

size_t OutputBufferBytes(uint32_t w, uint32_t h, uint8_t channels, uint32_t sample_bytes) {
  // The image sizes given to the output stage below all come from here, with sample_bytes 1 for
  // 8-bit and 2 for 16-bit images.
  return QuarterTurnBytes(w, h, channels, sample_bytes);
}

void RemoveHotPixelsOut(const Pipeline& p, const PlSettings& s, uint8_t* image, int32_t w, int32_t h) {
  if (!g_options.enable_defect) return;
  // Only a channel count of 4 takes the four-channel kernel; any other value is treated as three
  // channels.
  if (p.OutChannels == 4) RemoveHotPixels(image, w, h, s.DefectT1, s.DefectT2);
  else RemoveHotPixels24(image, w, h, s.DefectT1, s.DefectT2);
}

void RemoveHotPixelsOut16(const Pipeline& p, const PlSettings& s, uint16_t* image, int32_t w, int32_t h) {
  if (!g_options.enable_defect) return;
  if (p.OutChannels == 4) RemoveHotPixels16(image, w, h, s.DefectT1, s.DefectT2);
  else RemoveHotPixels48(image, w, h, s.DefectT1, s.DefectT2);
}

uint16_t* Dest16(Pipeline& p, uint8_t* out, uint16_t* out16, int32_t w, int32_t h) {
  if (out16 != nullptr) return out16;
  // The work buffer serves only frames within the pipeline's own size. Failing that, out itself is
  // used as 16-bit storage, so it must be aligned and large enough for two bytes per sample.
  if (p.Work16 && w <= p.Width && h <= p.Height) return p.Work16.get();
  return reinterpret_cast<uint16_t*>(out);
}

void FinishOutput(Pipeline& p, const PlSettings& s, const PseudoColourTables* pseudo, uint8_t* dest, uint16_t*,
                  int32_t w, int32_t h, bool grey) {
  const size_t bytes = OutputBufferBytes(uint32_t(w), uint32_t(h), p.OutChannels, 1);
  OutputStage(OutputSettingsOf(p, s), OutputTablesOf(p, pseudo), {dest, bytes}, {}, uint32_t(w), uint32_t(h), grey);
}

void FinishOutput16(Pipeline& p, const PlSettings& s, const PseudoColourTables* pseudo, uint16_t* dest,
                    uint8_t* out, uint16_t* out16, int32_t w, int32_t h, bool grey) {
  const uint8_t ch = p.OutChannels;
  // In these modes the result stays 16-bit: dest is finished in place, and out and out16 are not
  // touched.
  if (p.RgbMode == 1 || p.RgbMode == 4 || p.RgbMode == 5) {
    OutputStage16(OutputSettingsOf(p, s), OutputTablesOf(p, pseudo), {dest, OutputBufferBytes(uint32_t(w), uint32_t(h), ch, 2)},
                  {}, uint32_t(w), uint32_t(h), grey);
    return;
  }
  Narrow16To8(dest, out, w, h, ch, p.BitDepth, p.UseSimd != 0);
  FinishNarrowed16(p, s, pseudo, out, out16, w, h, grey);
}

void FinishNarrowed16(Pipeline& p, const PlSettings& s, const PseudoColourTables* pseudo, uint8_t* out,
                      uint16_t* out16, int32_t w, int32_t h, bool grey) {
  const uint8_t ch = p.OutChannels;
  // out must already hold the narrowed 8-bit image. The second image stays empty unless the caller
  // gave a 16-bit buffer, and its byte count is taken at two bytes per sample, against one for
  // out.
  OutputImage second{};
  if (out16 != nullptr) second = {out16, OutputBufferBytes(uint32_t(w), uint32_t(h), ch, 2)};
  OutputStage16(OutputSettingsOf(p, s), OutputTablesOf(p, pseudo), {out, OutputBufferBytes(uint32_t(w), uint32_t(h), ch, 1)},
                second, uint32_t(w), uint32_t(h), grey);
}

}  // namespace ostrel
