// The colour branch of the frame road: one raw Bayer frame through the raw stages,
// demosaic, the band stages (shared with the helper threads), the histogram, the
// caller's hooks, sharpening, hot pixels, the marker and the output stage.
#include "base/log/global_options.h"
#include "catalogue/model_record.h"
#include "pipeline/balance_measurement.h"
#include "pipeline/band_road.h"
#include "pipeline/band_stages.h"
#include "pipeline/corrections.h"
#include "pipeline/form_kernels.h"
#include "pipeline/frame_common.h"
#include "pipeline/frame_road.h"
#include "pipeline/helper_threads.h"

namespace ostrel {

namespace {

uint32_t RunBands(Pipeline& p, const PlBandJob& j, uint8_t* d, size_t row, int32_t (*c)[256]) {
  return RunFrameBands8(p, j, d, row, c);
}
uint32_t RunBands(Pipeline& p, const PlBandJob& j, uint16_t* d, size_t row, int32_t (*c)[256]) {
  return RunFrameBands16(p, j, d, row, c);
}

// The driver's and helpers' counts published, then the caller's histogram hook.
void PublishHistogram(Pipeline& p, bool grey, int32_t (*own)[256], uint32_t helpers) {
  PublishBandHistogram(p, grey, own, helpers);
  p.HistogramRequest.store(0);
  if (const PlHistogramCallback hook = p.HistogramCallback.load(); hook != nullptr) {
    hook(p.Histogram[0], p.Histogram[1], p.Histogram[2], p.Histogram[3], p.HistogramContext.load());
  }
}

// Where the band road writes: the image the band stages work in (null: each part's own
// band) and the 8-bit image a 16-bit result is narrowed into.
template <typename S>
struct RoadTarget {
  S* dest = nullptr;
  uint8_t* out8 = nullptr;
};

bool RoadTargetOf(Pipeline&, uint8_t* dest, uint8_t*, uint16_t*, RoadTarget<uint8_t>& t) {
  t.dest = dest;
  return true;
}
bool RoadTargetOf(Pipeline& p, uint16_t* dest, uint8_t* out, uint16_t* out16, RoadTarget<uint16_t>& t) {
  if (p.RgbMode == 1 || p.RgbMode == 4 || p.RgbMode == 5) {
    t.dest = dest;  // the 16-bit image is the output
    return true;
  }
  t.out8 = out;
  if (out16 != nullptr) {
    t.dest = out16;
    return true;
  }
  // Without the caller's 16-bit image the bands need no whole 16-bit image at all; a
  // frame larger than the pipeline's work image is worked inside `out` itself, which
  // only the whole-frame road does.
  return dest == p.Work16.get();
}

template <typename S>
void ProcessColour(Pipeline& p, S* raw, S* dest, uint8_t* out, uint16_t* out16, const PlFrameSize& f, bool snap,
                   const PlFrameHeader* info, bool histogram) {
  using K = FormKernels<S>;
  const int32_t w = f.Width;
  const int32_t h = f.Height;
  const bool bgr = p.ColorBGR.load(std::memory_order_relaxed) != 0;

  CallFrameHook(p, snap, w, h, raw, info);
  CallProcessHook(p, 'F', snap, w, h, raw);
  RunCorrections(p, PlCorrectionFrame{w, h, f.Pattern, false, false}, raw, info);
  CallProcessHook(p, 'B', snap, w, h, raw);
  // Camera sums, where the camera measures, follow the pixels.
  const PlBalanceFrame measured{raw, reinterpret_cast<const uint8_t*>(raw + size_t(w) * size_t(h)),
                                f.HasRect ? p.FrameRect : nullptr, p.FrameFactor, f.Pattern};
  const bool abb = p.AbbRequest.exchange(0) != 0;
  if (abb) BBInitRaw(p, measured);
  const PlSettings s = PL_SettingsSnapshot(p);
  if (abb) p.Callbacks.AbbDone(s.BlackBalance);
  if (BlackLevelsSet(p, s)) K::Black(f.Pattern, s, w, h, raw);
  if (AwbDue(p)) {
    WBInitRaw(p, measured);
    ReportWhiteBalance(p);
  }
  PlBandJob job;
  PrepareBandJob(p, job, s, w, h, f.HasRect, histogram);
  const PlFrameTables<S>& t = FormTables<S>(job);
  const uint8_t kind = snap ? s.StillDemosaic : s.VideoDemosaic;
  int32_t own[4][256];
  PlRoad road;
  if (RoadTarget<S> target; RoadApplies(p, s, kind, f.Pattern, w, h) && RoadTargetOf(p, dest, out, out16, target)) {
    PrepareRoad(p, job, road, f.Pattern, raw, target.dest, target.out8);
    job.Road = &road;
    const uint32_t helpers = RunBands(p, job, dest, K::Row(w, p.OutChannels), own);
    if (histogram) PublishHistogram(p, job.Grey, own, helpers);
    if constexpr (sizeof(S) == 1) {
      FinishOutput(p, s, t.Pseudo.get(), dest, out16, w, h, job.Grey);
    } else if (target.out8 != nullptr) {
      FinishNarrowed16(p, s, t.Pseudo.get(), out, out16, w, h, job.Grey);
    } else {
      FinishOutput16(p, s, t.Pseudo.get(), dest, out, out16, w, h, job.Grey);
    }
    return;
  }
  if (g_options.pipeline_wb && !PlHasIsp(p) && t.Wb->WbActive != 0) {
    const auto& lut = t.Wb->OutLut;
    K::WbRaw(f.Pattern, lut[0].data(), lut[1].data(), lut[2].data(), w, h, raw);
  }
  K::Sensor(p, s, raw, size_t(w) * size_t(h));
  K::Demosaic(p, snap, f.Pattern, kind, w, h, raw, dest);

  const uint32_t helpers = RunBands(p, job, dest, K::Row(w, p.OutChannels), own);
  if (histogram) PublishHistogram(p, job.Grey, own, helpers);
  if (const PlHistogramCallbackV2 hook = p.HistogramCallbackV2.load(); hook != nullptr) {
    K::UserHist(bgr)(p, dest, w, h, job.Grey, hook, p.HistogramContextV2.load());
  }
  K::Usm(p.UsmWork, dest, w, h, p.OutChannels, p.BitDepth, UsmSettingsOf(p), p.UseSimd != 0);
  if (!PlIsMono(p)) {
    K::Hot(p, s, dest, w, h);
    if (p.ShowAeRect.load() != 0) K::Mark(p, dest, w, h, f.Left, f.Top);
  }
  if constexpr (sizeof(S) == 1) {
    FinishOutput(p, s, t.Pseudo.get(), dest, out16, w, h, job.Grey);
  } else {
    FinishOutput16(p, s, t.Pseudo.get(), dest, out, out16, w, h, job.Grey);
  }
}

// Steps 1 to 3 of every colour frame: the histogram request, the region and the size.
bool BeginColourFrame(Pipeline& p, const int32_t* rect, uint8_t factor, PlFrameSize& f) {
  // One request served; the other bits keep a histogram on every frame.
  const bool histogram = p.HistogramRequestBits.fetch_and(~1u) != 0;
  p.HistogramRequest.store(histogram ? 1 : 0);
  f = BeginFrame(p, rect, factor);
  return histogram;
}

}  // namespace

void PL_ProcessColor(Pipeline* p, uint8_t* raw, uint8_t* out, uint16_t*, const int32_t* rect, uint8_t factor,
                     bool snap, const PlFrameHeader* info) {
  if (p == nullptr || p->Form16) return;
  PlFrameSize f;
  const bool histogram = BeginColourFrame(*p, rect, factor, f);
  if (f.Width <= 0 || f.Height <= 0 || raw == nullptr || out == nullptr) return;
  ProcessColour<uint8_t>(*p, raw, out, out, nullptr, f, snap, info, histogram);
}

void PL_ProcessColor16(Pipeline* p, uint16_t* raw16, uint8_t* out, uint16_t* out16, const int32_t* rect,
                       uint8_t factor, bool snap, const PlFrameHeader* info) {
  if (p == nullptr || !p->Form16) return;
  PlFrameSize f;
  const bool histogram = BeginColourFrame(*p, rect, factor, f);
  if (f.Width <= 0 || f.Height <= 0 || raw16 == nullptr || out == nullptr) return;
  uint16_t* dest = Dest16(*p, out, out16, f.Width, f.Height);
  ProcessColour<uint16_t>(*p, raw16, dest, out, out16, f, snap, info, histogram);
}

}  // namespace ostrel
