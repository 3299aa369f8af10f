// The frame drivers without demosaic and without helper threads: frames of
// monochrome models (grey raw -> output) and YUV-type / RGB888 frames that the
// pipeline base has already turned into the RGB output image.
#include <mutex>

#include "base/log/global_options.h"
#include "catalogue/model_record.h"
#include "kernels/intensity_statistics.h"
#include "kernels/vector_routines.h"
#include "pipeline/balance_measurement.h"
#include "pipeline/band_stages.h"
#include "pipeline/corrections.h"
#include "pipeline/form_kernels.h"
#include "pipeline/frame_common.h"
#include "pipeline/frame_road.h"
#include "pipeline/frame_trailer.h"

namespace ostrel {

namespace {

// Contrast 0, gamma 100 and brightness 0 together leave the samples as they are, so the look-up
// can be skipped.
bool ToneCurveSet(const PlSettings& s) { return s.Contrast != 0 || s.Gamma != 100 || s.Brightness != 0; }

bool LevelInCamera(const Pipeline& p) { return (p.Model->info.flag & kModelLevelInCamera) != 0; }

// The hook is read once, so the null test and the call use the same pointer even if another thread
// replaces it in between.
void CallHistogramCallback(Pipeline& p) {
  const PlHistogramCallback hook = p.HistogramCallback.load();
  if (hook == nullptr) return;
  hook(p.Histogram[0], p.Histogram[1], p.Histogram[2], p.Histogram[3], p.HistogramContext.load());
}

// The caller's second histogram form over the finished image.
template <typename K, typename S>
void CallUserHistogram(Pipeline& p, bool bgr, const S* image, int32_t w, int32_t h, bool grey) {
  const PlHistogramCallbackV2 hook = p.HistogramCallbackV2.load();
  if (hook != nullptr) K::UserHist(bgr)(p, image, w, h, grey, hook, p.HistogramContextV2.load());
}

// The camera's own histogram follows the pixels of a frame of a model that applies the
// level range itself; its block starts 64 bytes after them.
void ReadTrailerHistogram(Pipeline& p, const uint8_t* raw, size_t pixel_bytes) {
  // FrameMutex is held while the four shared histograms are overwritten.
  std::lock_guard<std::mutex> lock(p.FrameMutex);
  ImportCameraHistogram(raw + pixel_bytes + kTrailerHistogram, p.Histogram[0], p.Histogram[1], p.Histogram[2], p.Histogram[3]);
}

void SubtractGreyBlack(uint8_t* raw, int32_t w, int32_t h, uint16_t level) { SubtractSat8(w, h, raw, level & 0xFF); }
void SubtractGreyBlack(uint16_t* raw, int32_t w, int32_t h, uint16_t level) { SubtractSat16(w, h, raw, level); }

// Edits `raw` in place up to the Grey kernel and `dest` from there on. The earlier stages see one
// unpadded sample per pixel, the later ones output pixels of OutChannels samples. The settings are
// copied once, after the black measurement, and the stages that take `s` work from that copy.
template <typename S>
void ProcessMono(Pipeline& p, S* raw, S* dest, uint8_t* out, uint16_t* out16, const PlFrameSize& f, uint8_t factor,
                 bool snap, const PlFrameHeader* info) {
  using K = FormKernels<S>;
  const int32_t w = f.Width;
  const int32_t h = f.Height;
  const uint8_t ch = p.OutChannels;
  CallFrameHook(p, snap, w, h, raw, info);
  CallProcessHook(p, 'F', snap, w, h, raw);
  RunCorrections(p, PlCorrectionFrame{w, h, 0, true, false}, raw, info);
  CallProcessHook(p, 'B', snap, w, h, raw);
  // Taking the request with an exchange clears it in the same step, so one request is served by
  // one frame.
  const bool abb = p.AbbRequest.exchange(0) != 0;
  if (abb) {
    BBInitMono(p, PlBalanceFrame{raw, reinterpret_cast<const uint8_t*>(raw + size_t(w) * size_t(h)),
                                 f.HasRect ? p.FrameRect : nullptr, factor, 0});
  }
  // The copy has to follow the measurement, because AbbDone and the subtraction below read the
  // black levels from it.
  const PlSettings s = PL_SettingsSnapshot(p);
  if (abb) p.Callbacks.AbbDone(s.BlackBalance);
  PlBandJob job;
  PrepareBandJob(p, job, s, w, h, f.HasRect, false);
  const PlFrameTables<S>& t = FormTables<S>(job);
  // Only the first level counts on a grey sensor.
  if (p.IspBlackBalance == 0 && s.BlackBalance[0] != 0) SubtractGreyBlack(raw, w, h, s.BlackBalance[0]);
  K::Sensor(p, s, raw, size_t(w) * size_t(h));
  if (g_options.enable_defect) K::HotMono(raw, w, h, s.DefectT1, s.DefectT2);
  K::Grey(p, snap, w, h, raw, dest);
  if (job.Vignette) {
    const VignetSet& v = *t.Vignet;
    K::Vignet(true)(p, dest, w, h, v.Radius.data(), v.Factor.data(), v.Factor.size(), p.BitDepth);
  }
  // A model with an ISP skips this table unless SoftToneCurve asks for it in software.
  if ((!PlHasIsp(p) || p.SoftToneCurve != 0) && ToneCurveSet(s)) K::GreyLut(t.Tone->ToneLut.data(), w, h, dest, ch);
  // fetch_and returns the bits as they were before bit 0 was cleared. Bit 0 therefore asks for one
  // histogram, while any other bit keeps asking on later frames: 3 gives a histogram now and
  // leaves 2 behind.
  if (p.HistogramRequestBits.fetch_and(~1u) != 0) {
    if (factor == 1 && LevelInCamera(p)) {
      ReadTrailerHistogram(p, reinterpret_cast<const uint8_t*>(raw), size_t(w) * size_t(h) * sizeof(S));
    } else {
      int32_t c[4][256];
      K::Hist(true)(p, true, dest, w, h, true, c[0], c[1], c[2], c[3]);
    }
    CallHistogramCallback(p);
  }
  CallUserHistogram<K>(p, true, dest, w, h, true);
  // The range is applied after both histogram calls, so they describe the image before it is
  // stretched. Table 0 is the grey one.
  if (!LevelInCamera(p) && PlLevelRangeSet(s, true)) K::LevelGrey(t.Level->LevelLut[0].data(), w, h, dest, ch);
  K::Usm(p.UsmWork, dest, w, h, ch, p.BitDepth, UsmSettingsOf(p), p.UseSimd != 0);
  // The mark is drawn after sharpening, which would otherwise work on its edges too.
  if (p.ShowAeRect.load() != 0) K::Mark(p, dest, w, h, f.Left, f.Top);
  if constexpr (sizeof(S) == 1) {
    FinishOutput(p, s, t.Pseudo.get(), dest, out16, w, h, true);
  } else {
    FinishOutput16(p, s, t.Pseudo.get(), dest, out, out16, w, h, true);
  }
}

// Every colour sample of an RGB image through `fn(sample, colour)` (colour 0 red, 1
// green, 2 blue).
template <typename Fn>
void EachColourSample(uint8_t* image, int32_t w, int32_t h, uint8_t ch, bool bgr, Fn fn) {
  const size_t row = OutputRowSamples8(w, ch);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* px = image + row * size_t(y);
    for (int32_t x = 0; x < w; ++x, px += ch) {
      // Samples are visited by position, but `fn` is told the colour: with `bgr`, position 0 is
      // colour 2, blue. A fourth sample is left alone.
      for (int c = 0; c < 3; ++c) px[c] = fn(px[c], bgr ? 2 - c : c);
    }
  }
}

// Works in place on an image that already holds colour pixels, in the order black level, white
// balance, sensor table, vignetting, tone, histogram, level range, tone mapping, sharpening. `raw`
// serves only to find the camera's trailer and may be null.
void ProcessRgb(Pipeline& p, uint8_t* image, const PlFrameSize& f, const uint8_t* raw, const PlFrameHeader* info) {
  using K = FormKernels<uint8_t>;
  const int32_t w = f.Width;
  const int32_t h = f.Height;
  const uint8_t ch = p.OutChannels;
  const bool bgr = p.ColorBGR.load(std::memory_order_relaxed) != 0;

  RunCorrections(p, PlCorrectionFrame{w, h, 0, false, true}, image, info);
  // The camera's sums follow the frame as received.
  const uint8_t* trailer = raw != nullptr ? raw + IspTrailerOffset(w, h, p.PixelFormat, 1) : nullptr;
  const PlBalanceFrame measured{image, trailer, f.HasRect ? p.FrameRect : nullptr, p.FrameFactor, 0};
  const bool abb = p.AbbRequest.exchange(0) != 0;
  if (abb) BBInitBmp(p, measured);
  const PlSettings s = PL_SettingsSnapshot(p);
  if (abb) p.Callbacks.AbbDone(s.BlackBalance);
  if (BlackLevelsSet(p, s)) {
    const uint8_t level[3] = {uint8_t(s.BlackBalance[0]), uint8_t(s.BlackBalance[1]), uint8_t(s.BlackBalance[2])};
    // Subtraction stops at 0; without the test, a sample of 10 less a level of 16 would wrap to
    // 250.
    EachColourSample(image, w, h, ch, bgr,
                     [&](uint8_t v, int c) { return uint8_t(v > level[c] ? v - level[c] : 0); });
  }
  // The balance is measured after the black level has been removed from `image`, and before the
  // tables for the frame are gathered.
  if (AwbDue(p)) {
    WBInitBmp(p, measured);
    ReportWhiteBalance(p);
  }
  PlBandJob job;
  PrepareBandJob(p, job, s, w, h, f.HasRect, false);
  const PlFrameTables<uint8_t>& t = job.T8;
  const bool grey = job.Grey;
  // OutLut is indexed by colour, not by position, which is why the loop passes the colour number.
  if (g_options.pipeline_wb && !PlHasIsp(p) && t.Wb->WbActive != 0) {
    const auto& lut = t.Wb->OutLut;
    EachColourSample(image, w, h, ch, bgr, [&](uint8_t v, int c) { return lut[size_t(c)][v]; });
  }
  // The sensor table maps every colour sample of the image (not one byte per pixel).
  if (const uint8_t* lut = p.SensorLut.load(); lut != nullptr && (s.SettingsMark & 0x4) != 0) {
    EachColourSample(image, w, h, ch, bgr, [lut](uint8_t v, int) { return lut[v]; });
  }
  if (job.Vignette) {
    const VignetSet& v = *t.Vignet;
    K::Vignet(bgr)(p, image, w, h, v.Radius.data(), v.Factor.data(), v.Factor.size(), p.BitDepth);
  }
  if (job.ColourStage) K::Tone(bgr)(ColorToneArgsOf<uint8_t>(p, t, grey, image, w, h));
  if (p.HistogramRequestBits.fetch_and(~1u) != 0) {
    int32_t c[4][256];
    K::Hist(bgr)(p, grey, image, w, h, true, c[0], c[1], c[2], c[3]);
    CallHistogramCallback(p);
  }
  CallUserHistogram<K>(p, bgr, image, w, h, grey);
  // This driver has no grey branch: a grey frame still takes the colour tables.
  if (!LevelInCamera(p) && PlLevelRangeSet(s, false)) {
    ApplyLevelTables(bgr, t.Level->LevelLut, w, h, image, ch);
  }
  if (PlToneMappingOn(p)) {
    // The table is chosen from the frame's own copy of the flags; null means that no curve applies
    // and the image stays as it is.
    const void* table = SelectToneTable(p, s.Flags, p.BitDepth, t.ToneMap->ToneMapLut.data());
    if (table != nullptr) K::ToneTable(static_cast<const uint8_t*>(table), w, h, image, ch);
  }
  K::Usm(p.UsmWork, image, w, h, ch, p.BitDepth, UsmSettingsOf(p), p.UseSimd != 0);
  K::Hot(p, s, image, w, h);
  if (p.ShowAeRect.load() != 0) K::Mark(p, image, w, h, f.Left, f.Top);
  FinishOutput(p, s, t.Pseudo.get(), image, nullptr, w, h, grey);
}

}  // namespace

void PL_ProcessMono(Pipeline* p, uint8_t* raw, uint8_t* out, uint16_t*, const int32_t* rect, uint8_t factor,
                    bool snap, const PlFrameHeader* info) {
  // The form is checked before BeginFrame, so a call for the wrong sample width returns without
  // starting a frame.
  if (p == nullptr || p->Form16) return;
  const PlFrameSize f = BeginFrame(*p, rect, factor);
  if (f.Width <= 0 || f.Height <= 0 || raw == nullptr || out == nullptr) return;
  ProcessMono<uint8_t>(*p, raw, out, out, nullptr, f, factor, snap, info);
}

void PL_ProcessMono16(Pipeline* p, uint16_t* raw16, uint8_t* out, uint16_t* out16, const int32_t* rect,
                      uint8_t factor, bool snap, const PlFrameHeader* info) {
  if (p == nullptr || !p->Form16) return;
  const PlFrameSize f = BeginFrame(*p, rect, factor);
  if (f.Width <= 0 || f.Height <= 0 || raw16 == nullptr || out == nullptr) return;
  // `out` is required even when `out16` is given; Dest16 picks the buffer the 16-bit stages work
  // in.
  ProcessMono<uint16_t>(*p, raw16, Dest16(*p, out, out16, f.Width, f.Height), out, out16, f, factor, snap, info);
}

void PL_ProcessRgb(Pipeline* p, uint8_t* image, const int32_t* rect, uint8_t factor, const uint8_t* raw,
                   const PlFrameHeader* info) {
  if (p == nullptr || p->Form16) return;
  const PlFrameSize f = BeginFrame(*p, rect, factor);
  // Fewer than three channels are refused because the colour loops write three samples per pixel.
  if (f.Width <= 0 || f.Height <= 0 || image == nullptr || p->OutChannels < 3) return;
  ProcessRgb(*p, image, f, raw, info);
}

}  // namespace ostrel
