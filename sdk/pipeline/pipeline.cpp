/*
 * Builds a pipeline from a creation record, bounds and stores its settings, hands out consistent
 * copies of settings and tables, and tears the object down. Creation runs in a fixed order: copy
 * the record, derive the layout and regions, fill in default settings, publish starting tables,
 * allocate buffers, then load the configuration or apply the record's settings. Later steps read
 * fields set by earlier ones, so moving one can make it work on zeros. Writers and frames meet
 * only at the two settings locks and the published table sets. Deletion stops the helper threads
 * before it frees anything.
 */
#include "pipeline/pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "catalogue/model_record.h"
#include "pipeline/tone_mapping.h"

namespace ostrel {

namespace {

constexpr uint64_t kModelIsp = 0x40000;
// Bit 40 lies outside a 32-bit int, so the constant has to be shifted as a 64-bit value.
constexpr uint64_t kModelLowNoise = 1ULL << 40;

// Indexed by pixel format. The entries of 24 exceed what a 16-bit sample holds; PlBitDepthOfFormat
// caps them.
constexpr uint8_t kFormatBits[19] = {8, 10, 12, 14, 16, 12, 16, 24, 24, 8, 12, 12, 12, 11, 16, 16, 16, 16, 16};

const char* TrueFalse(bool v) { return v ? "true" : "false"; }

// Samples per output pixel. Modes 0 and 1 take the final return, as would a mode above 5, which
// NewPipeline has already refused.
uint8_t OutChannelsOf(uint32_t rgb_mode) {
  if (rgb_mode == 3 || rgb_mode == 4) return 1;
  if (rgb_mode == 2 || rgb_mode == 5) return 4;
  return 3;
}

// The memory is uninitialised and must be released with the same alignment of 256, which
// Pipeline::AlignedFree does. Failure throws instead of returning null.
uint8_t* AllocAligned(size_t bytes) {
  return static_cast<uint8_t*>(::operator new[](bytes, std::align_val_t(256)));
}

// Gives a new pipeline a set in each slot of its form, so PL_Snapshot yields no null pointer even
// before a setter has built anything. Tone, level and white-balance tables start as the identity,
// capped at the largest sample value: with 12 bits, entry 4095 holds 4095 and entry 5000 also
// holds 4095.
template <typename S>
void PublishInitialTables(Pipeline& p) {
  const uint32_t top = (1u << p.BitDepth) - 1;
  auto identity = [top](Lut<S>& t) {
    for (size_t i = 0; i < t.size(); ++i) t[i] = S(std::min<size_t>(i, top));
  };
  auto wb = std::make_shared<WbSet<S>>();
  for (auto& t : wb->OutLut) identity(t);
  p.template Tables<S>().Wb.store(std::move(wb));
  auto tone = std::make_shared<ToneSet<S>>();
  identity(tone->ToneLut);
  p.template Tables<S>().Tone.store(std::move(tone));
  auto level = std::make_shared<LevelSet<S>>();
  for (auto& t : level->LevelLut) identity(t);
  p.template Tables<S>().Level.store(std::move(level));
  // This table starts as all zeros, not as the identity; NewPipeline calls BuildToneMapLut
  // afterwards for models that use it.
  p.template Tables<S>().ToneMap.store(std::make_shared<ToneMapSet<S>>());
  p.template Tables<S>().Matrix.store(std::make_shared<MatrixSet<S>>());
}

// Needs Form16 and BitDepth already set, since they decide the table sizes and the identity
// tables' upper limit.
void FillFixedTables(Pipeline& p) {
  const size_t n = p.Form16 ? 65536 : 256;
  const double weight[3] = {0.299, 0.587, 0.114};
  for (int c = 0; c < 3; ++c) {
    p.GreyWeight[c].resize(n);
    for (size_t i = 0; i < n; ++i) p.GreyWeight[c][i] = double(i) * weight[c];
  }
  // The conversion cuts towards zero and nothing is clamped: k = 0 gives -18, k = 16 gives 0 and k
  // = 255 gives 278.
  for (int k = 0; k < 256; ++k) p.YuvLumaTable[k] = int32_t((k - 16) * 1.164);
  if (p.Form16) PublishInitialTables<uint16_t>(p); else PublishInitialTables<uint8_t>(p);
  p.Vignet.store(std::make_shared<VignetSet>());
  p.Pseudo.store(std::make_shared<PseudoColourTables>());
}

// Reads the model, RgbMode, OutChannels and frame size, so it runs after NewPipeline has set them.
void AllocateBuffers(Pipeline& p) {
  const ModelRecord& m = *p.Model;
  // The homogeneity demosaic's buffers are allocated on its first frame, for the
  // model's largest frame, so a later resolution never reallocates while streaming.
  p.AhdWork8.SetLargestFrame(m.maxwidth, m.maxheight);
  p.AhdWork16.SetLargestFrame(m.maxwidth, m.maxheight);
  if (p.UseIpp != 0 && (m.info.flag & kFlagMono) == 0) {
    const size_t w = m.maxwidth;
    const size_t h = m.maxheight;
    const size_t scale = p.Form16 ? 2 : 1;
    // Four extra positions are added along one axis or the other and the larger product wins: for
    // 640 x 480, 640 x 484 = 309760 beats 480 x 644 = 309120. Working in size_t keeps the products
    // from overflowing an int.
    p.IppDemosaicBuf.reset(AllocAligned(std::max(h * (w + 4), w * (h + 4)) * 4 * scale));
    p.IppDemosaicBuf2.reset(AllocAligned((std::max(w, h) + 32) * 128 * scale));
  }
  // The 16-bit work image is needed only when the output has 8-bit samples. Modes 1 and 5 deliver
  // 16-bit samples, as does mode 4 on a mono model, so they go without it.
  if (p.Form16 && p.RgbMode != 1 && p.RgbMode != 5 && !(PlIsMono(p) && p.RgbMode == 4)) {
    // Rows are rounded up to an even number of samples, which makes their byte length a multiple
    // of four: 641 pixels of three samples are 1923, stored as 1924.
    const size_t row = (size_t(p.Width) * p.OutChannels + 1) & ~size_t(1);
    // Frames write samples 0..2 of every pixel; a fourth sample is never written but
    // is narrowed into the output with the rest, so four-sample images start cleared.
    if (p.OutChannels == 4) p.Work16.reset(new uint16_t[row * size_t(p.Height)]());
    else p.Work16.reset(new uint16_t[row * size_t(p.Height)]);
  }
}

// A NaN passes through unchanged, because each comparison with it is false; callers with
// floating-point input test for NaN first.
template <typename T>
T Clamp(T v, T lo, T hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

// Bounds a local copy and stores it in one assignment under both locks. The calling thread must
// not already hold a PlBuild on this pipeline, since BuildMutex is not recursive.
void CopyRecordSettings(Pipeline& p, const PlSettings& in) {
  PlSettingsWrite write(p);
  PlSettings s = in;
  s.AutoExposureTarget = Clamp<uint8_t>(s.AutoExposureTarget, 16, 220);
  // A mono sensor has no colour to adjust, so the colour settings are forced to neutral values
  // whatever the record says.
  if (PlIsMono(p)) {
    s.Hue = 0;
    s.Saturation = 128;
    s.Brightness = 0;
    s.MonochromeEnable = 1;
    s.WhiteBalanceTemp = 6503;
    s.WhiteBalanceTint = 1000;
  } else {
    s.Hue = Clamp(s.Hue, -180, 180);
    s.Brightness = Clamp(s.Brightness, -255, 255);
    s.Saturation = Clamp(s.Saturation, 0, 255);
    // Outside this mode the two fields hold gains, to which these limits do not apply. Within it,
    // the signed conversion sends huge values to the lower limit: 0xFFFFFFFF becomes -1 and then
    // 2000.
    if (PlTempTintMode(p)) {
      s.WhiteBalanceTemp = uint32_t(Clamp(int32_t(s.WhiteBalanceTemp), 2000, 15000));
      s.WhiteBalanceTint = uint32_t(Clamp(int32_t(s.WhiteBalanceTint), 200, 2500));
    }
  }
  s.Contrast = Clamp(s.Contrast, -255, 255);
  s.Gamma = Clamp(s.Gamma, 20, 180);
  // A NaN from a damaged record becomes the default.
  s.VignetAmount = std::isnan(s.VignetAmount) ? 0.0 : Clamp(s.VignetAmount, -100.0, 100.0);
  s.VignetMidPoint = std::isnan(s.VignetMidPoint) ? 0.125 : Clamp(s.VignetMidPoint, 0.0, 0.25);
  // An empty or inverted rectangle is replaced whole: left 10 with right 10 already counts as
  // empty.
  if (int32_t(s.AbbRect[0]) >= int32_t(s.AbbRect[2]) || int32_t(s.AbbRect[1]) >= int32_t(s.AbbRect[3])) {
    std::copy(std::begin(kPlRectDefault), std::end(kPlRectDefault), s.AbbRect);
  }
  p.Settings = s;
  p.CurExpoTime = s.ExposureTime;
  p.CurGain = s.ExposureAGain;
  p.AeFrameCount = p.AeStatus = 0;
}

namespace {

// Returns null for a record it refuses. The unique_ptr owns the object until release, so an
// exception from an allocation or a builder does not leak it.
Pipeline* NewPipeline(const PlCreateRecord& rec, bool form16) {
  OSTREL_TRACE("%s: ColorBGR = %s", "PL_New", TrueFalse(rec.ColorBGR != 0));
  if (rec.Width <= 0 || rec.Height <= 0) return nullptr;
  if (rec.Model == nullptr || rec.ExposureRange == nullptr || rec.RgbMode > 5) {
    OSTREL_TRACE_ERROR("%s: bad creation record", "PL_New");
    return nullptr;
  }
  // A colour sensor has no grey output mode: the frame drivers write three samples.
  if ((rec.Model->info.flag & kFlagMono) == 0 && (rec.RgbMode == 3 || rec.RgbMode == 4)) {
    OSTREL_TRACE_ERROR("%s: grey output mode %u on a colour model", "PL_New", rec.RgbMode);
    return nullptr;
  }
  auto p = std::make_unique<Pipeline>();
  p->Callbacks = rec.Callbacks;
  const uint32_t flag = PrivateFlag();
  p->UseIpp = (flag & kFlagUseIpp) != 0;
  p->UseSimd = (flag & kFlagUseSimd) != 0;
  p->Form16 = form16;
  p->Model = rec.Model;
  p->Cfg = rec.Cfg;
  p->PixelFormat = rec.PixelFormat;
  if (rec.SensorInfo != nullptr) std::memcpy(p->SensorInfo, rec.SensorInfo, sizeof p->SensorInfo);
  p->BitDepth = form16 ? PlBitDepthOfFormat(rec.PixelFormat) : 8;
  p->Usb3 = rec.Usb3;
  p->IspBlackBalance = rec.IspBlackBalance;
  p->SoftToneCurve = rec.SoftToneCurve;
  p->IspToneBit = rec.IspToneBit;
  p->RgbMode = rec.RgbMode;
  p->BayerPattern = rec.BayerPattern & 3;
  p->OutChannels = OutChannelsOf(rec.RgbMode);
  p->IspBrightness = rec.IspBrightness;
  p->HasAntiShutter = rec.HasAntiShutter;
  p->IspDarkField = rec.IspDarkField;
  // The model's record chooses the contrast formula; any non-zero value (also one
  // beyond a byte) selects the second one.
  p->ContrastForm = (rec.Model->lutmode != 0 || rec.ContrastForm != 0) ? 1 : 0;
  p->MultiThread = rec.MultiThread;
  PL_SetByteOrder(p.get(), rec.ColorBGR != 0);
  p->UpsideDown = rec.UpsideDown;
  p->ResIndex = rec.ResIndex;
  p->Width = rec.Width;
  p->Height = rec.Height;
  p->ExpoTimeMin = p->AeTimeMin = rec.ExposureRange->Min;
  p->ExpoTimeMax = p->AeTimeMax = rec.ExposureRange->Max;
  p->ExpoTimeDef = p->CurExpoTime = rec.ExposureRange->Def;
  std::copy(std::begin(rec.ColorMatrix), std::end(rec.ColorMatrix), p->ColorMatrix);
  p->MatrixActive = 0;
  for (int k = 0; k < 9; ++k) {
    const double identity = (k % 4 == 0) ? 1.0 : 0.0;
    // Written as a negated comparison so that a NaN coefficient counts as different from the
    // identity and switches the matrix on.
    if (!(std::fabs(rec.ColorMatrix[k] - identity) <= 1.1920928955078125e-7)) p->MatrixActive = 1;
  }
  // The measuring regions start as the central fifth of the frame in each direction: 640 x 480
  // gives left 256, top 192, right 384, bottom 288.
  const int32_t left = (2 * p->Width) / 5;
  const int32_t top = (2 * p->Height) / 5;
  const int32_t rect[4] = {left, top, left + p->Width / 5, top + p->Height / 5};
  std::copy(rect, rect + 4, p->AeRectPx);
  std::copy(rect, rect + 4, p->AwbRectPx);
  std::copy(rect, rect + 4, p->AbbRectPx);
  std::copy(std::begin(rec.InitWbGain), std::end(rec.InitWbGain), p->InitWbGain);
  p->CurGain = rec.Model->defgain;
  p->AeGainMin = rec.Model->gainmin;
  p->AeGainMax = rec.Model->gainmax;
  p->SensorLut = rec.SensorLut;
  p->SensorLut16 = rec.SensorLut16;
  // Reads Model, Cfg, ExpoTimeDef and HasAntiShutter from the object, so those must be in place by
  // now.
  PL_GetDefaults(p.get(), &p->Settings);
  FillFixedTables(*p);
  AllocateBuffers(*p);
  if (PlCurveCapable(*p) && (!PlHasIsp(*p) || p->SoftToneCurve != 0)) {
    // The block ends the build before CopyRecordSettings locks BuildMutex again; with the build
    // still open, this thread would block on itself. Callbacks queued by the builder run at the
    // closing brace.
    PlBuild build(*p);
    BuildToneMapLut(*p, build);
  }
  if (rec.Settings == nullptr) {
    PL_LoadCfg(p.get());
    return p.release();
  }
  CopyRecordSettings(*p, *rec.Settings);
  PL_ApplySettings(p.get(), 1);
  return p.release();
}

}  // namespace

// Unlocks by hand because lock_ would otherwise be released only after this body, with the
// callbacks run under BuildMutex. If one callback throws, those queued after it are not run.
PlBuild::~PlBuild() noexcept(false) {
  lock_.unlock();
  if (std::uncaught_exceptions() > 0) return;
  std::vector<std::function<void()>> calls = std::move(deferred_);
  for (auto& call : calls) call();
}

// Waits for a running rebuild to end. The calling thread must hold neither mutex.
PlSettings PL_SettingsSnapshot(Pipeline& p) {
  std::lock_guard<std::mutex> build(p.BuildMutex);
  std::lock_guard<std::mutex> settings(p.SettingsMutex);
  return p.Settings;
}

void PL_StoreBlackLevels(Pipeline& p, const int16_t* levels) {
  PlSettingsWrite write(p);
  for (int c = 0; c < 3; ++c) p.Settings.BlackBalance[c] = uint16_t(levels[c]);
}

// Each load copies a pointer under that set's own lock, and the copy keeps the set alive after a
// setter replaces it. S must match the pipeline's form: the other form's table sets are never
// published and would load as null.
template <typename S>
PlFrameTables<S> PL_Snapshot(const Pipeline& p) {
  const PlPublished<S>& t = p.Tables<S>();
  PlFrameTables<S> f;
  f.Tone = t.Tone.load();
  f.Level = t.Level.load();
  f.Wb = t.Wb.load();
  f.Matrix = t.Matrix.load();
  f.ToneMap = t.ToneMap.load();
  f.Vignet = p.Vignet.load();
  f.Pseudo = p.Pseudo.load();
  return f;
}
// The template body is visible only here, so both forms are instantiated for callers elsewhere.
template PlFrameTables<uint8_t> PL_Snapshot(const Pipeline&);
template PlFrameTables<uint16_t> PL_Snapshot(const Pipeline&);

bool PlIsMono(const Pipeline& p) { return (p.Model->info.flag & kFlagMono) != 0; }
bool PlHasIsp(const Pipeline& p) { return (p.Model->info.flag & kModelIsp) != 0; }
bool PlHasGainRange(const Pipeline& p) { return p.Model->gainmin < p.Model->gainmax; }
bool PlCurveCapable(const Pipeline& p) { return p.Model->supportcurve != 0; }
// Without a configuration, white balance is kept as temperature and tint.
bool PlTempTintMode(const Pipeline& p) { return p.Cfg == nullptr || p.Cfg->temptint; }
uint8_t PlMaxBitDepth(const Pipeline& p) { return p.Model->maxbitdepth; }

uint8_t PlBitDepthOfFormat(uint8_t pixel_format) {
  if (pixel_format >= std::size(kFormatBits)) return 16;
  // Rows beyond 16 bits never reach the 16-bit form; keep the tables inside 16 bits.
  return std::min<uint8_t>(kFormatBits[pixel_format], 16);
}

Pipeline* PL_New(const PlCreateRecord& record) { return NewPipeline(record, false); }
Pipeline* PL_New16(const PlCreateRecord& record) { return NewPipeline(record, true); }

// The order matters: destroying a std::thread that is still joinable ends the process, and the
// defect lists are raw malloc pointers that the destructor does not free.
void PL_Delete(Pipeline* p) {
  OSTREL_TRACE("%s", "PL_Delete");
  if (p == nullptr) return;
  PL_Stop(p);
  PL_DefectClear(p);
  delete p;
}

// Stores for each of the 16 positions the output sample its colour goes to. Green stays 1 while
// red and blue trade 0 and 2, so the first group is 1, 2, 0, 1 for RGB and 1, 0, 2, 1 for BGR.
void PL_SetByteOrder(Pipeline* p, bool bgr) {
  OSTREL_TRACE("%s: ColorBGR = %s", "PL_SetByteOrder", TrueFalse(bgr));
  if (p == nullptr) return;
  p->ColorBGR.store(bgr ? 1 : 0);
  const uint8_t r = bgr ? 2 : 0;
  const uint8_t b = bgr ? 0 : 2;
  const uint8_t g = 1;
  const uint8_t groups[16] = {g, b, r, g, r, g, g, b, b, g, g, r, g, r, b, g};
  for (int i = 0; i < 16; ++i) p->BayerChannel[i].store(groups[i]);
}

void PL_Stop(Pipeline* p) {
  OSTREL_TRACE("%s", "PL_Stop");
  if (p == nullptr || p->Running.load() == 0) return;
  // Cleared before the events are set, so a helper woken below can see that it is time to leave.
  p->Running.store(0);
  for (uint32_t i = 0; i < p->ThreadCount && i < 3; ++i) {
    if (p->ThreadHandle[i].joinable()) {
      if (p->WorkEvent[i]) p->WorkEvent[i]->Set();
      // Joined before its event is destroyed, because the helper may be using the event until it
      // exits.
      p->ThreadHandle[i].join();
    }
    p->WorkEvent[i].reset();
  }
  p->DoneEvent.reset();
  for (int i = 0; i < 3; ++i) {
    p->BandStart[i] = nullptr;
    p->BandRows[i] = 0;
    p->ThreadParam[i] = {};
  }
  p->ThreadsDone.store(0);
  p->BandGrey = 0;
  p->ThreadCount = 0;
}

// Resetting each record to null makes a second call harmless. No frame may be running, since the
// tables have no lock.
void PL_DefectClear(Pipeline* p) {
  OSTREL_TRACE("%s", "PL_DefectClear");
  if (p == nullptr) return;
  // Every record is freed, not only those below the resolution count: a list is never
  // kept beyond the model's resolutions, and freeing null is harmless.
  for (int i = 0; i < 32; ++i) {
    std::free(p->DefectVideo[i].Entries);
    std::free(p->DefectStill[i].Entries);
    p->DefectVideo[i] = {};
    p->DefectStill[i] = {};
  }
}

// The block must reach at least byte 2068, the end of the valid word. Values are copied out with
// memcpy, so the block needs no alignment. A null block or a clear valid bit leaves the outputs as
// they were; otherwise all four histograms receive the same counts.
void ImportCameraHistogram(const uint8_t* block, float* h0, float* h1, float* h2, float* h3) {
  if (block == nullptr) return;
  uint32_t valid = 0;
  std::memcpy(&valid, block + 2064, sizeof valid);
  if ((valid & 1) == 0) return;
  for (int i = 0; i < 256; ++i) {
    uint64_t count = 0;
    std::memcpy(&count, block + 8 * i, sizeof count);
    const float v = float(count);
    h0[i] = h1[i] = h2[i] = h3[i] = v;
  }
}

// Fills a local block that starts zeroed and assigns it at the end, so fields not named here
// default to 0.
void PL_GetDefaults(const Pipeline* p, PlSettings* out) {
  if (p == nullptr || out == nullptr) return;
  const ModelRecord& m = *p->Model;
  PlSettings s{};
  s.SettingsMark = 255;
  s.AutoExposureTarget = 120;
  s.ExposureAGain = m.defgain;
  s.AutoExposureEnable = (p->Cfg != nullptr && p->Cfg->ae) ? 1 : 0;
  s.ExposureTime = p->ExpoTimeDef;
  s.Saturation = 128;
  s.Gamma = 100;
  s.MonochromeEnable = PlIsMono(*p) ? 1 : 0;
  s.AntiShutterEffect = p->HasAntiShutter ? m.defAntiShutter : 0;
  if (PlTempTintMode(*p)) {
    s.WhiteBalanceTemp = 6503;
    s.WhiteBalanceTint = 1000;
  } else {
    // Gains are kept with 128 added, so 128 in each half of the first field and in the second
    // means no correction.
    s.WhiteBalanceTemp = 0x00800080;
    s.WhiteBalanceTint = 128;
  }
  for (int c = 0; c < 4; ++c) s.LevelRangeHigh[c] = 255;
  std::copy(std::begin(kPlRectDefault), std::end(kPlRectDefault), s.AeRect);
  std::copy(std::begin(kPlRectDefault), std::end(kPlRectDefault), s.AwbRect);
  std::copy(std::begin(kPlRectDefault), std::end(kPlRectDefault), s.AbbRect);
  s.VignetMidPoint = 0.125;
  s.HZ50 = 2;
  s.Flags = kPlFlagDefect | kPlFlagToneMap2;
  // The model must both offer the feature and ask for it by default.
  if ((m.info.flag & kModelLowNoise) != 0 && m.deflownoise != 0) s.Flags |= kPlFlagLowNoise;
  if ((m.info.flag & kFlagCg) != 0) {
    if ((m.defcg & 1) != 0) s.Flags |= kPlFlagCg0;
    if ((m.defcg & 2) != 0) s.Flags |= kPlFlagCg1;
  }
  s.AePolicy = PlHasGainRange(*p) ? 1 : 0;
  s.AeThreshold = 5;
  *out = s;
}

}  // namespace ostrel
