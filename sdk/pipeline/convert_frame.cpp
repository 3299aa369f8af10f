// The grab path's reduced conversion: the look of the image (black level, white
// balance, sensor table, demosaic or grey conversion, vignetting, colour and tone,
// levels, tone mapping, sharpening, hot pixels, output stage) without corrections,
// measurements, histograms or helper threads. Vignetting tables are built for the frame
// at hand.
#include <memory>
#include <mutex>
#include <vector>

#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "catalogue/model_record.h"
#include "kernels/vector_routines.h"
#include "pipeline/band_stages.h"
#include "pipeline/form_kernels.h"
#include "pipeline/frame_common.h"
#include "pipeline/frame_road.h"

namespace ostrel {

namespace {

void RunBandStages(Pipeline& p, const PlBandJob& job, uint8_t* d, int32_t h, int32_t (*c)[256]) {
  RunBandStages8(p, job, d, 0, h, c);
}
void RunBandStages(Pipeline& p, const PlBandJob& job, uint16_t* d, int32_t h, int32_t (*c)[256]) {
  RunBandStages16(p, job, d, 0, h, c);
}

// Every step but the output stage; `dest` receives the image.
template <typename S>
void ConvertInto(Pipeline& p, S* raw, S* dest, int32_t w, int32_t h, const PlSettings& s, PlBandJob& job) {
  using K = FormKernels<S>;
  const bool mono = PlIsMono(p);
  const bool bgr = p.ColorBGR.load(std::memory_order_relaxed) != 0;
  const PlFrameTables<S>& t = FormTables<S>(job);
  const uint8_t ch = p.OutChannels;
  CallFrameHook(p, true, w, h, raw, nullptr);
  CallProcessHook(p, 'F', true, w, h, raw);
  if (BlackLevelsSet(p, s)) K::Black(p.BayerPattern, s, w, h, raw);
  if (!mono && g_options.pipeline_wb && t.Wb->WbActive != 0 && !PlHasIsp(p)) {
    const auto& l = t.Wb->OutLut;
    K::WbRaw(p.BayerPattern, l[0].data(), l[1].data(), l[2].data(), w, h, raw);
  }
  K::Sensor(p, s, raw, size_t(w) * size_t(h));
  if (mono) {
    if (g_options.enable_defect) K::HotMono(raw, w, h, s.DefectT1, s.DefectT2);
    K::Grey(p, 1, w, h, raw, dest);
  } else {
    K::Demosaic(p, true, p.BayerPattern, s.StillDemosaic, w, h, raw, dest);
  }
  if (s.VignetEnable != 0) {
    std::vector<int32_t> radius;
    std::vector<double> factor;
    {
      // The builder reads the amount and mid point from the settings.
      std::lock_guard<std::mutex> build(p.BuildMutex);
      BuildVignetTables(p, w, h, radius, factor);
    }
    if (!radius.empty() && !factor.empty()) {
      K::Vignet(bgr)(p, dest, w, h, radius.data(), factor.data(), factor.size(), p.BitDepth);
    }
  }
  // The band stages after vignetting, on the whole image as one band; the grey tone
  // curve takes the colour stage's place on monochrome models.
  job.Vignette = false;
  job.Histogram = false;
  if (mono) {
    job.ColourStage = false;
    if (s.Contrast != 0 || s.Gamma != 100 || s.Brightness != 0) K::GreyLut(t.Tone->ToneLut.data(), w, h, dest, ch);
  }
  int32_t unused[4][256];
  RunBandStages(p, job, dest, h, unused);
  K::Usm(p.UsmWork, dest, w, h, ch, p.BitDepth, UsmSettingsOf(p), p.UseSimd != 0);
  if (!mono) K::Hot(p, s, dest, w, h);
}

}  // namespace

bool PL_ConvertFrame(Pipeline* p, uint8_t* raw, uint8_t* out, uint32_t bits, int32_t w, int32_t h) {
  if (p == nullptr || p->Form16 || raw == nullptr || out == nullptr || w <= 0 || h <= 0) return false;
  // An 8-bit pipeline has no 16-bit image to hand out: treating out as one would
  // write twice the bytes the caller's 8-bit buffer holds.
  if (bits == 48 || bits == 64) {
    OSTREL_TRACE_ERROR("%s: %u bits per pixel need the 16-bit pipeline", "PL_ConvertFrame", bits);
    return false;
  }
  const PlSettings s = PL_SettingsSnapshot(*p);
  PlBandJob job;
  PrepareBandJob(*p, job, s, w, h, true, false);
  ConvertInto<uint8_t>(*p, raw, out, w, h, s, job);
  if (bits == 24) FinishOutput(*p, s, job.T8.Pseudo.get(), out, nullptr, w, h, job.Grey);
  return true;
}

bool PL_ConvertFrame16(Pipeline* p, uint16_t* raw16, uint8_t* out, uint32_t bits, int32_t w, int32_t h) {
  if (p == nullptr || !p->Form16 || raw16 == nullptr || out == nullptr || w <= 0 || h <= 0) return false;
  const PlSettings s = PL_SettingsSnapshot(*p);
  PlBandJob job;
  PrepareBandJob(*p, job, s, w, h, true, false);
  const uint8_t ch = p->OutChannels;
  const uint32_t mode = p->RgbMode;
  const bool narrow = !(mode == 1 || mode == 4 || mode == 5 || bits == 48 || bits == 64);
  std::unique_ptr<uint16_t[]> work;
  // A fourth sample is never written by the stages: start it cleared.
  if (narrow) work.reset(new uint16_t[OutputRowSamples16(w, ch) * size_t(h)]());
  uint16_t* dest = narrow ? work.get() : reinterpret_cast<uint16_t*>(out);
  ConvertInto<uint16_t>(*p, raw16, dest, w, h, s, job);
  if (narrow) Narrow16To8(dest, out, w, h, ch, p->BitDepth, p->UseSimd != 0);
  if (bits == 24 || bits == 48) {
    // OutputStage16 takes its first image as 16-bit in RgbMode 1, 4 and 5, else as
    // 8-bit with an optional 16-bit second image.
    const size_t bytes8 = OutputBufferBytes(uint32_t(w), uint32_t(h), ch, 1);
    const size_t bytes16 = OutputBufferBytes(uint32_t(w), uint32_t(h), ch, 2);
    OutputImage first{};
    OutputImage second{};
    if (!narrow && (mode == 1 || mode == 4 || mode == 5)) first = {out, bytes16};
    else if (bits == 24) first = {out, bytes8};
    else second = {out, bytes16};
    OutputStage16(OutputSettingsOf(*p, s), OutputTablesOf(*p, job.T16.Pseudo.get()), first, second, uint32_t(w),
                  uint32_t(h), job.Grey);
  }
  return true;
}

}  // namespace ostrel
