/*
 * Carries a band of demosaiced pixels through the remaining per-pixel stages, in place and in a
 * fixed order. PrepareBandJob freezes the settings and a table snapshot in the job, and RunBand
 * takes its lookup tables from there, so bands sharing a job work from the same tables. Channel
 * order, bit depth and channel count still come from the pipeline itself. Bands count their
 * histograms into separate arrays, which PublishBandHistogram sums once the counting is done.
 */
#include "pipeline/band_stages.h"

#include <mutex>

#include "base/log/global_options.h"
#include "catalogue/model_record.h"
#include "pipeline/colour_tone.h"
#include "pipeline/form_kernels.h"
#include "pipeline/histogram.h"
#include "pipeline/output_domain.h"

namespace ostrel {

// Index 3 holds the grey bounds, and 0 with 255 is the neutral pair. The colour loop includes
// index 3, so a changed grey bound alone also makes a colour frame answer true.
bool PlLevelRangeSet(const PlSettings& s, bool grey) {
  if (grey) return s.LevelRangeLow[3] != 0 || s.LevelRangeHigh[3] != 255;
  for (int c = 0; c < 4; ++c) {
    if (s.LevelRangeLow[c] != 0 || s.LevelRangeHigh[c] != 255) return true;
  }
  return false;
}

bool PlToneMappingOn(const Pipeline& p) {
  return p.Model->supportcurve != 0 && (!PlHasIsp(p) || p.SoftToneCurve != 0);
}

namespace {

}  // namespace

template <typename S>
void ApplyLevelTables(bool bgr, const std::array<Lut<S>, 4>& lut, int32_t w, int32_t rows, S* image, uint8_t ch) {
  // Tables 1..3 belong to output sample positions 0..2; the kernel takes them by colour.
  const S* red = (bgr ? lut[3] : lut[1]).data();
  // With bgr set, sample 0 is blue, so blue takes table 1 and red table 3. Green is sample 1 in
  // both orders and stays on table 2.
  const S* blue = (bgr ? lut[1] : lut[3]).data();
  FormKernels<S>::Level(bgr)(red, lut[2].data(), blue, w, rows, image, ch);
}
template void ApplyLevelTables(bool, const std::array<Lut<uint8_t>, 4>&, int32_t, int32_t, uint8_t*, uint8_t);
template void ApplyLevelTables(bool, const std::array<Lut<uint16_t>, 4>&, int32_t, int32_t, uint16_t*, uint8_t);

template <typename S>
void VignetteBand(Pipeline& p, const PlBandJob& job, S* start, int32_t first_row, int32_t rows) {
  // PrepareBandJob sets Vignette only when the tables exist and match the frame size, so the
  // dereference below depends on this test.
  if (!job.Vignette || rows <= 0) return;
  const VignetSet& v = *FormTables<S>(job).Vignet;
  const bool bgr = p.ColorBGR.load(std::memory_order_relaxed) != 0;
  const int32_t w = job.Width;
  // `start` already points at the band, but Radius covers the whole frame with w entries per row
  // and no padding: first_row 10 at width 40 begins at entry 400.
  FormKernels<S>::Vignet(bgr)(p, start, w, rows, v.Radius.data() + size_t(first_row) * size_t(w), v.Factor.data(),
                              v.Factor.size(), p.BitDepth);
}
template void VignetteBand(Pipeline&, const PlBandJob&, uint8_t*, int32_t, int32_t);
template void VignetteBand(Pipeline&, const PlBandJob&, uint16_t*, int32_t, int32_t);

namespace {

template <typename S>
void RunBand(Pipeline& p, const PlBandJob& job, S* start, int32_t first_row, int32_t rows,
             int32_t (*counts)[256]) {
  using K = FormKernels<S>;
  if (rows <= 0) return;
  const PlFrameTables<S>& t = FormTables<S>(job);
  const bool bgr = p.ColorBGR.load(std::memory_order_relaxed) != 0;
  const int32_t w = job.Width;
  VignetteBand(p, job, start, first_row, rows);
  if (job.ColourStage) K::Tone(bgr)(ColorToneArgsOf<S>(p, t, job.Grey, start, w, rows));
  // Counted here, the histogram shows the pixels after vignetting and colour but before the level
  // range and tone mapping.
  if (job.Histogram) K::Hist(bgr)(p, job.Grey, start, w, rows, false, counts[0], counts[1], counts[2], counts[3]);
  const uint64_t flag = p.Model->info.flag;
  if ((flag & kModelLevelInCamera) == 0 && PlLevelRangeSet(job.Settings, job.Grey)) {
    const auto& lut = t.Level->LevelLut;
    if (job.Grey) {
      K::LevelGrey(lut[0].data(), w, rows, start, p.OutChannels);
    } else {
      ApplyLevelTables(bgr, lut, w, rows, start, p.OutChannels);
    }
  }
  if (PlToneMappingOn(p)) {
    const void* table = SelectToneTable(p, job.Settings.Flags, p.BitDepth, t.ToneMap->ToneMapLut.data());
    // SelectToneTable gives an untyped pointer, so its entries must have this form's sample type;
    // null means no tone mapping for this band.
    if (table != nullptr) K::ToneTable(static_cast<const S*>(table), w, rows, start, p.OutChannels);
  }
}

}  // namespace

void PrepareBandJob(Pipeline& p, PlBandJob& job, const PlSettings& s, int32_t width, int32_t height,
                    bool has_rect, bool histogram) {
  // Just the snapshot of the pipeline's own form is taken. The other keeps its default, so the job
  // must go to the RunBandStages function of the same sample size.
  if (p.Form16) job.T16 = PL_Snapshot<uint16_t>(p); else job.T8 = PL_Snapshot<uint8_t>(p);
  job.Settings = s;
  job.Width = width;
  job.Height = height;
  job.Grey = job.Settings.MonochromeEnable != 0;
  const std::shared_ptr<const VignetSet>& v = p.Form16 ? job.T16.Vignet : job.T8.Vignet;
  // The cached tables describe one frame size; a binned or cropped frame skips them.
  job.Vignette = !has_rect && job.Settings.VignetEnable != 0 && v && v->Width == width &&
                 v->Height == height && !v->Radius.empty() && !v->Factor.empty();
  job.Histogram = histogram;
  job.ColourStage = g_options.pipeline_matrix;
}

void RunBandStages8(Pipeline& p, const PlBandJob& job, uint8_t* start, int32_t first_row, int32_t rows,
                    int32_t (*counts)[256]) {
  RunBand(p, job, start, first_row, rows, counts);
}
void RunBandStages16(Pipeline& p, const PlBandJob& job, uint16_t* start, int32_t first_row,
                     int32_t rows, int32_t (*counts)[256]) {
  RunBand(p, job, start, first_row, rows, counts);
}

void PublishBandHistogram(Pipeline& p, bool grey, int32_t (*own)[256], uint32_t helpers) {
  std::lock_guard<std::mutex> lock(p.FrameMutex);
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 4; ++k) {
      // A grey frame is counted in table 0 alone, which is copied to all four published tables.
      const int src = grey ? 0 : k;
      // The sum is 64-bit so that adding several 32-bit counts cannot overflow. Own 5 with helpers
      // 3 and 4 publishes 12; as a float, a count above 16777216 may be rounded.
      int64_t sum = own[src][i];
      for (uint32_t h = 0; h < helpers; ++h) sum += p.HelperCounts[h][src][i];
      p.Histogram[k][i] = float(sum);
    }
  }
}

}  // namespace ostrel
