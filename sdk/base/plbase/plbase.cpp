/*
 * Holds the camera settings that outlive a pipeline and builds the 8-bit or 16-bit pipeline from
 * them. The constructor seeds the settings from the model record; PlbNew copies them into a
 * creation record, swaps the new pipeline in and then hands over hooks, curves and sharpening.
 * Hook setters store their value here and also pass it to the current pipeline, so a rebuild loses
 * nothing. In the other direction, the pipeline reports through callbacks that raise events,
 * finish one-shot requests or forward values to the sensor. The pipeline pointers are shared
 * between threads and are read and swapped under m_pipeline_lock.
 */
#include "base/plbase/plbase.h"

#include <algorithm>
#include <cmath>

#include "base/config/implcfg.h"
#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "base/plbase/pixel_formats.h"
#include "catalogue/exposure_range.h"
#include "catalogue/model_pixel_format.h"
#include "pipeline/helper_threads.h"
#include "win/clock.h"

namespace ostrel {

namespace {

// PlbNew compares the first matrix element with this; a smaller or equal value counts as no
// matrix.
constexpr double kMatrixEpsilon = 1.1920928955078125e-7;  // 2^-23

// Depth flags from the deepest down, with the black-level bound of each.
struct DepthBound {
  uint64_t flags;
  uint16_t bound;
  uint16_t scale;  // factor from 8-bit units (after the 10-bit factor of 4)
};
// Each bound is 31 times the scale, for example 31 x 16 = 496 at twelve bits. The order matters,
// because BlackLevelBoundOf stops at the first match from either end.
constexpr DepthBound kDeepestFirst[] = {
    {kFlagRaw16, 7936, 256},
    {kFlagRaw14, 1984, 64},
    {kFlagsTwelveBits, 496, 16},
    {kFlagRaw11, 248, 8},
};

}  // namespace

// A model may offer several depths, and `deepest` picks which one sets the bound. With RAW10 and
// RAW12 both offered, the answer is 496 when it is true and 124 when it is false.
uint16_t BlackLevelBoundOf(uint64_t flags, bool deepest) {
  if (deepest) {
    for (const DepthBound& d : kDeepestFirst) {
      if ((flags & d.flags) != 0) return d.bound;
    }
    // RAW10 is not in the table, so it is tested after all the deeper depths here and before them
    // in the shallowest-first search below.
    return (flags & kFlagRaw10) != 0 ? 124 : 31;
  }
  if ((flags & kFlagRaw10) != 0) return 124;
  for (auto it = std::rbegin(kDeepestFirst); it != std::rend(kDeepestFirst); ++it) {
    if ((flags & it->flags) != 0) return it->bound;
  }
  return 31;
}

// The two forms differ when RAW10 is offered beside a deeper format. For a default of 10 with
// RAW10 and RAW12, one_chain gives 10 x 4 = 40, while the construction form multiplies both
// factors: 10 x 4 x 16 = 640.
uint16_t ScaledDefaultBlackLevel(const ModelRecord& model, bool one_chain) {
  const uint64_t f = model.info.flag;
  // The first depth flag found scales from 8-bit units; the 12-bit test of the
  // construction form leaves GMCY12 out.
  const uint64_t twelve = one_chain ? kFlagsTwelveBits : (kFlagRaw12 | kPixelFormatFlags[RAW12PACK]);
  // Listed from shallow to deep, and the loop stops at the first hit, so a model with both RAW12
  // and RAW16 scales by 16 and not by 256.
  const std::pair<uint64_t, uint32_t> scales[] = {
      {kFlagRaw11, 8}, {twelve, 16}, {kFlagRaw14, 64}, {kFlagRaw16, 256}};
  uint32_t depth_scale = 1;
  for (const auto& [bits, scale] : scales) {
    if ((f & bits) != 0) {
      depth_scale = scale;
      break;
    }
  }
  const bool raw10 = (f & kFlagRaw10) != 0;
  uint32_t v = model.defblacklevel;
  if (one_chain) {
    v *= raw10 ? 4 : depth_scale;
  } else {
    v *= (raw10 ? 4 : 1) * depth_scale;
  }
  return uint16_t(std::min<uint32_t>(v, 0xFFFF));
}

// Bit 0x80 is a mode flag that survives the reduction, and the low seven bits are the factor. A
// factor outside 1 to 8 falls back to 1 within the same mode: 0x83 stays 0x83, 0x89 becomes 0x81,
// and 0 or 9 becomes 1.
uint8_t ReduceBinning(uint32_t value) {
  if ((value & 0x80) != 0) {
    const uint32_t factor = value & 0x7F;
    return factor >= 1 && factor <= 8 ? uint8_t(0x80 | factor) : uint8_t(0x81);
  }
  return value >= 1 && value <= 8 ? uint8_t(value) : uint8_t(1);
}

uint32_t HelperThreadCount(uint32_t cpus, bool mono, bool isp, bool multithread) {
  if (cpus < 4 || mono || isp || !multithread) return 0;
  return cpus >= 8 ? 3 : 1;
}

// `model` must not be null and must outlive this object, since the pointer is kept and read later.
// The order of the body matters: m_resolution is set before the exposure range is looked up for
// it, and the m_supported table is filled before ValidDefaultFormat searches it.
PlBase::PlBase(const ModelRecord* model, Implcfg* config)
    : Preset(config), m_model(model), m_config(config) {
  OSTREL_TRACE("%s", "PlBase");
  const ModelRecord& m = *model;
  const uint64_t f = m.info.flag;
  m_bandwidth_mode = (f & kFlagBandwidthMode) != 0;
  m_high_fullwell = m.defhighfullwell;
  m_low_power = m.deflowpower;
  m_readout_mode = m.defReadoutMode;
  m_trigger_cancel_mode = m.deftriggercancelmode;
  std::copy(m.wbgain.begin(), m.wbgain.end(), m_init_wb_gain.begin());
  if (g_options.this_matrix) {
    m_color_matrix = m.colormatrix;
  } else {
    m_color_matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  }
  m_bayer = m.bayer;
  m_resolution = m.defres;
  m_fan_speed = m.deffanspeed;
  m_speed = m.defspeed;
  m_denoise = m.defdenoise;
  m_cds = m.defCDS;
  m_realtime = g_options.real_time;
  m_usm_strength = m.defusm;
  m_tec_on = (f & kFlagTec) != 0 ? m.deftec : 0;
  m_skip = (f & kFlagBinSkip) != 0 ? m.defskip : 0;
  m_tec_target = m.deftectarget;
  m_tec_voltage_max = m.deftecvoltage;
  m_heat = m.defheat;
  m_light_source = uint16_t(m.lightsourcemax / 2);
  m_def_hdr_gain = m_hdr_gain = m.defHdrK;
  m_def_hdr_offset = m_hdr_offset = m.defHdrB;
  m_def_hdr_threshold = m_hdr_threshold = m.defHdrThreshold;
  m_low_power_time = m.lowpowertime;
  if ((f & kFlagBlackLevel) != 0) m_black_level = ScaledDefaultBlackLevel(m, false);
  m_ae_max_gain = std::min<uint16_t>(kAeMaxGainDefault, m.gainmax);
  // Taking the smaller value keeps the default from raising the auto exposure floor above the
  // model's own minimum gain.
  m_ae_min_gain = std::min<uint16_t>(kAeMinGainDefault, m.gainmin);
  for (uint8_t format = 0; format < kPixelFormatFlags.size(); ++format) {
    m_supported[format] = FlagOffersPixelFormat(f, format) ? 1 : 0;
    m_format_count = uint8_t(m_format_count + m_supported[format]);
  }
  m_pixel_format = ValidDefaultFormat();
  m_frame_read.slow_usb_grab_ms = g_options.slow_usb_grab;
  // The catalogue's field byte is also the model's frame-retry count.
  m_frame_read.frame_retries = m.fieldnum;
  const ExposureEntry range = ExposureRangeOf(m, m_resolution);
  m_expo_min = range.expomin;
  m_expo_max = range.expomax;
  m_expo_def = range.defexpo;
  m_ae_max_time = std::min(kAeMaxTimeDefault, m_expo_max);
  m_ae_min_time = m_expo_min;
  m_video_time = m_expo_def;
  m_trigger_time = std::min(kTriggerTimeLimit, m_expo_max);
}

// The pipelines are released first because their callbacks capture this object and use the
// completion slots emptied below. Requests still pending are deleted without their function being
// called.
PlBase::~PlBase() {
  OSTREL_TRACE("%s", "~PlBase");
  DeletePipelines();
  DefectClear();
  delete m_wb_once.exchange(nullptr);
  delete m_wb_init.exchange(nullptr);
  delete m_bb_once.exchange(nullptr);
}

PipelineRef PlBase::pipeline() const {
  const std::lock_guard lock(m_pipeline_lock);
  return PipelineRef(m_pipeline8 != nullptr ? m_pipeline8 : m_pipeline16);
}

PipelineRef PlBase::pipeline8() const {
  const std::lock_guard lock(m_pipeline_lock);
  return PipelineRef(m_pipeline8);
}

PipelineRef PlBase::pipeline16() const {
  const std::lock_guard lock(m_pipeline_lock);
  return PipelineRef(m_pipeline16);
}

// After the swap the parameters hold the old pipelines. Both pointers change under one lock, so
// pipeline() cannot see a mix of old and new.
void PlBase::ReplacePipelines(std::shared_ptr<Pipeline> p8, std::shared_ptr<Pipeline> p16) {
  {
    const std::lock_guard lock(m_pipeline_lock);
    m_pipeline8.swap(p8);
    m_pipeline16.swap(p16);
  }
  // The old ones are dropped here, outside the lock: PL_Delete joins helper threads.
  p8.reset();
  p16.reset();
  m_helpers_started = 0;
}

void PlBase::DeletePipelines() { ReplacePipelines(nullptr, nullptr); }

// The model's default is used only if it is a valid index and the model offers it; otherwise the
// lowest offered format is taken, and 0 when there is none.
uint8_t PlBase::ValidDefaultFormat() const {
  if (m_model->defpixelformat < 19 && IsSupported(m_model->defpixelformat)) return m_model->defpixelformat;
  for (uint8_t format = 0; format < 19; ++format) {
    if (IsSupported(format)) return format;
  }
  return 0;
}

// ---- Default slots ------------------------------------------------------------------------

HRESULT PlBase::OpenUSB(const char*) { return E_NOTIMPL; }
int32_t PlBase::ReadFrame(PlbFrame&, uint32_t, uint32_t, win::Event*) { return -1; }
void PlBase::ApplyIspDefaults() {}
bool PlBase::DeferDefects() { return false; }
void PlBase::ApplyLightFrequency(uint8_t) {}
void PlBase::OnRawDefect(const uint8_t*, uint32_t) {}
void PlBase::FillModelInfo(uint8_t* block28) { std::fill(block28, block28 + 28, uint8_t(0)); }
const char* PlBase::SerialNumber() { return m_serial_length > 0 ? m_serial : nullptr; }
// Copies the whole m_serial buffer and not just m_serial_length characters, so `out` needs room
// for all of it.
HRESULT PlBase::CopySerialNumber(char* out) {
  if (m_serial_length <= 0) return E_NOTIMPL;
  std::copy(m_serial, m_serial + sizeof m_serial, out);
  return S_OK;
}

// ---- Helpers ----------------------------------------------------------------------------------

bool PlBase::HasSource() const { return m_config != nullptr && m_config->has_tree(); }

// std::clamp is undefined when the upper limit lies below the lower one. The inner max prevents
// that: a record with gainmin 100 and gainmax 0 yields 100 for every gain.
uint16_t PlBase::ClampGain(uint16_t gain) const {
  return std::clamp(gain, m_model->gainmin, std::max(m_model->gainmin, m_model->gainmax));
}

// A binned width is rounded down to an even number: 1000 / 3 = 333 becomes 332. Factors 0 and 1,
// or no sensor, return the catalogue width unchanged. The mask keeps the resolution index within 0
// to 15.
uint32_t PlBase::BinnedWidth() const {
  const uint32_t w = m_model->info.res[m_resolution & 15].width;
  const uint8_t bin = m_sensor != nullptr ? m_sensor->m_bin_x.load() : 1;
  return bin > 1 ? (w / bin) & ~1u : w;
}

uint32_t PlBase::BinnedHeight() const {
  const uint32_t h = m_model->info.res[m_resolution & 15].height;
  const uint8_t bin = m_sensor != nullptr ? m_sensor->m_bin_y.load() : 1;
  return bin > 1 ? (h / bin) & ~1u : h;
}

bool PlBase::IsExcluded(uint8_t format, uint8_t resolution) {
  if (m_sensor == nullptr) return false;
  const FormatList list = m_sensor->GetExcludedFormats(resolution);
  // The reported count is capped at the array's size, so a larger count cannot carry the search
  // past the end.
  const uint16_t n = std::min<uint16_t>(list.count, uint16_t(list.values.size()));
  return std::find(list.values.begin(), list.values.begin() + n, format) != list.values.begin() + n;
}

bool PlBase::PlbHasPerResFormats() {
  if (m_sensor == nullptr) return false;
  for (uint32_t r = 0; r < m_model->info.preview && r < kMaxResolutions; ++r) {
    if (m_sensor->GetExcludedFormats(uint8_t(r)).count != 0) return true;
  }
  return false;
}

// Needs at least two entries with one of them non-zero: {5} and {0, 0} are not filled, {0, 7} is.
bool IspStateFilled(const IspStateList& state) {
  const size_t n = std::min<size_t>(state.count, state.values.size());
  if (n < 2) return false;
  return std::any_of(state.values.begin(), state.values.begin() + n, [](uint16_t v) { return v != 0; });
}

bool PlBase::IspStateValid() { return m_sensor != nullptr && IspStateFilled(m_sensor->GetIspState()); }

namespace {

// Each hook is kept for the pipelines built later and handed to the current one; the
// pipeline thread reads it at its next frame, possibly while it changes: the context
// goes first, so the function a frame loads finds its context stored.
template <class Fn>
void KeepHook(Fn& kept, void*& kept_ctx, Pipeline* p, std::atomic<Fn> Pipeline::*field,
              std::atomic<void*> Pipeline::*ctx_field, Fn fn, void* ctx) {
  kept = fn;
  kept_ctx = ctx;
  // Without a pipeline the hook is only kept, and PlbNew installs it in the next one.
  if (p != nullptr) {
    (p->*ctx_field).store(ctx);
    (p->*field).store(fn);
  }
}

}  // namespace

void PlBase::PlbSetHistogram(PlHistogramCallback fn, void* ctx, uint32_t mode) {
  KeepHook(m_histogram_fn, m_histogram_ctx, pipeline(), &Pipeline::HistogramCallback, &Pipeline::HistogramContext, fn,
           ctx);
  m_histogram_mode = mode;
  if (const PipelineRef p = pipeline()) p->HistogramRequestBits.store(mode);
}

void PlBase::PlbSetHistogramV2(PlHistogramCallbackV2 fn, void* ctx) {
  KeepHook(m_histogram_v2, m_histogram_v2_ctx, pipeline(), &Pipeline::HistogramCallbackV2,
           &Pipeline::HistogramContextV2, fn, ctx);
}

void PlBase::PlbSetDemosaic(PlDemosaicCallback fn, void* ctx) {
  KeepHook(m_demosaic_hook, m_demosaic_ctx, pipeline(), &Pipeline::DemosaicCallback, &Pipeline::DemosaicContext, fn,
           ctx);
}

void PlBase::PlbSetProcess(PlProcessCallback fn, void* ctx) {
  KeepHook(m_process_hook, m_process_ctx, pipeline(), &Pipeline::ProcessCallback, &Pipeline::ProcessContext, fn, ctx);
}

void PlBase::PlbSetFrameHook(PlFrameHook fn, void* ctx, uint32_t mode) {
  KeepHook(m_frame_hook, m_frame_hook_ctx, pipeline(), &Pipeline::FrameHook, &Pipeline::FrameHookContext, fn, ctx);
  m_frame_hook_mode = mode;
  if (const PipelineRef p = pipeline()) p->FrameHookBits.store(mode);
}

// In the configuration, isp 1 forces the answer to true and -1 to false; any other value leaves it
// to `raw`, true when raw is off.
bool PlBase::IspCondition() const {
  if (m_config == nullptr) return false;
  return m_config->isp == 1 || (m_config->isp != -1 && !m_config->raw);
}

void PlBase::Raise(uint32_t code) {
  if (m_event_sink) m_event_sink(code, 0, 0);
}

// The exchange empties the slot before the call, so a completion runs at most once even if two
// threads report together, and the slot is already free while the function runs. The unique_ptr
// deletes it afterwards.
void PlBase::TakeCompletion(std::atomic<Completion*>& slot, int32_t a, int32_t b) {
  std::unique_ptr<Completion> taken(slot.exchange(nullptr));
  if (taken != nullptr && taken->fn != nullptr) taken->fn(a, b, taken->ctx);
}

// Writes nine values to `out`, the identity when the matrix is switched off. A row of 1.5, -0.3, 0
// sums to 1.2 and becomes 1.25, -0.25, 0, which keeps white neutral; a row summing to 1.005 is
// left as it is.
void PlBase::MatrixToApply(double* out) const {
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::copy(identity, identity + 9, out);
  if (m_apply_color_matrix == 0) return;
  // Rows only: a row whose sum is more than 0.01 away from 1 is divided by its sum.
  for (int row = 0; row < 3; ++row) {
    const double* r = &m_color_matrix[size_t(row) * 3];
    const double sum = r[0] + r[1] + r[2];
    const double divisor = std::fabs(sum - 1.0) > 0.01 ? sum : 1.0;
    for (int k = 0; k < 3; ++k) out[row * 3 + k] = r[k] / divisor;
  }
}

// ---- Pipeline creation ------------------------------------------------------------------------

PlCallbacks PlBase::MakeCallbacks() {
  PlCallbacks c;
  c.EventProc = [this](uint32_t code) {
    OSTREL_TRACE("%s: 0x%x", "EventProc", code);
    Raise(code);
  };
  c.ExpoProcBoth = [this](uint16_t gain) { return ExpoProcBoth(gain); };
  // The one-shot completion runs before the event is raised, so whoever handles event 2 finds the
  // request already finished.
  c.WbTempTintDone = [this](const uint32_t& temp, const uint32_t& tint) {
    TakeCompletion(m_wb_once, int32_t(temp), int32_t(tint));
    Raise(2);
  };
  c.WbGainDone = [this](const int32_t* gains) {
    TakeCompletion(m_wb_init, gains != nullptr ? gains[0] : 0, 0);
    Raise(6);
  };
  c.AbbDone = [this](const uint16_t* levels) { TakeCompletion(m_bb_once, levels != nullptr ? levels[0] : 0, 0); };
  c.FfcCallback = [this] { if (m_further_sinks[0]) m_further_sinks[0](0, 0, 0); };
  c.DfcCallback = [this] { if (m_further_sinks[1]) m_further_sinks[1](0, 0, 0); };
  c.FpncCallback = [this] { if (m_further_sinks[2]) m_further_sinks[2](0, 0, 0); };
  c.ColorMatrixCallback = [this](const double* matrix) {
    if (IspCondition() && g_options.isp_matrix && m_isp != 0 && m_sensor != nullptr) m_sensor->IspSetMatrix(matrix);
  };
  c.WbGainCallback = [this](const int32_t* g) {
    if (IspCondition() && g_options.isp_wb && m_isp != 0 && m_sensor != nullptr) m_sensor->IspSetWB(g[0], g[1], g[2]);
  };
  c.BbLevelNotify = [this](const int16_t* v) {
    if (IspCondition() && m_isp != 0 && m_sensor != nullptr) {
      m_sensor->IspSetBB(uint16_t(v[0]), uint16_t(v[1]), uint16_t(v[2]));
    }
  };
  c.GammaLut = [this](const void* table, uint8_t bits) {
    if (!IspCondition() || !g_options.isp_gamma || m_isp == 0 || m_sensor == nullptr) return;
    // Tables of 8 bits or fewer are not sent, because the cast below reads 16-bit entries.
    if (HasCap(0x4) || bits <= 8) return;
    m_sensor->IspSetGamma(static_cast<const uint16_t*>(table), m_model->maxbitdepth);
  };
  c.RealExpoTime = [this](uint32_t time) {
    return m_sensor != nullptr ? m_sensor->GetActualExposureTime(time) : time;
  };
  return c;
}

// Works in three steps: fill the creation record from the kept settings, create and publish the
// pipeline, then apply what the record does not carry. Settings passed in `carry` go into the
// record untouched.
void PlBase::PlbNew(const PlSettings* carry) {
  OSTREL_TRACE("%s: pixelformat = %hhu, rgb = %u, bgr = %c, upsizedown = %c", "PlbNew", m_pixel_format,
               m_rgb_mode, m_bgr != 0 ? 'y' : 'n', m_upside_down != 0 ? 'y' : 'n');
  PlCreateRecord rec;
  rec.Callbacks = MakeCallbacks();
  rec.PixelFormat = m_pixel_format;
  rec.ResIndex = m_resolution;
  rec.Width = int32_t(BinnedWidth());
  rec.Height = int32_t(BinnedHeight());
  rec.Cfg = m_config;
  rec.Model = m_model;
  // The record only points at this local, which therefore has to stay in scope until the creation
  // call has returned.
  const PlExposureRange range{m_expo_min, m_expo_max, m_expo_def};
  rec.ExposureRange = &range;
  rec.Settings = carry;
  rec.Usb3 = HasFlag(kFlagUsb3) ? 1 : 0;
  rec.MultiThread = m_multithread;
  rec.RgbMode = m_rgb_mode;
  rec.BayerPattern = m_bayer;
  rec.UpsideDown = m_upside_down;
  rec.ColorBGR = m_bgr;
  const uint32_t caps = Caps();
  rec.IspBrightness = (caps & 0x80) != 0;
  rec.HasAntiShutter = (caps & 0x100) != 0;
  rec.IspDarkField = (caps & 0x2000000) != 0;
  if (HasFlag(kFlagIsp)) {
    rec.IspBlackBalance = (caps & 0x20000) != 0;
    rec.SoftToneCurve = (caps & 0x4) != 0;
    // Set only when bit 0x4 is absent, so it and SoftToneCurve are never both on.
    rec.IspToneBit = (caps & 0x4) == 0 && (caps & 0x200000) != 0;
  }
  // The first gain is read as signed and decides for all three; at zero or below the record keeps
  // its own initial gains.
  if (m_apply_init_gains != 0 && int32_t(m_init_wb_gain[0]) > 0) {
    for (int i = 0; i < 3; ++i) rec.InitWbGain[i] = int32_t(m_init_wb_gain[i]);
  }
  if (m_color_matrix[0] > kMatrixEpsilon) MatrixToApply(rec.ColorMatrix);
  // The pipeline keeps which raw formats the camera offers.
  rec.SensorInfo = m_supported.data();
  rec.SensorLut = m_linear8;
  rec.SensorLut16 = m_linear16;
  // The 16-bit form needs both a model deeper than 8 bits and a current format deeper than 8 bits.
  // A 12-bit model therefore gets PL_New16 for RAW12 but PL_New for RAW8, and changing between
  // them needs a new pipeline.
  const bool form8 = m_model->maxbitdepth < 9 || BitsOfFormat(m_pixel_format) < 9;
  std::shared_ptr<Pipeline> created;
  if (Pipeline* made = form8 ? PL_New(rec) : PL_New16(rec)) created.reset(made, &PL_Delete);  // stops helpers first
  // Taken before `created` is moved from below, which leaves that pointer empty.
  const PipelineRef p(created);
  // One step from the old pipeline to the new one: a setter on another thread meets
  // either, never none.
  if (form8) {
    ReplacePipelines(std::move(created), nullptr);
  } else {
    ReplacePipelines(nullptr, std::move(created));
  }
  // When creation fails, the old pipeline has already been replaced, so both pointers are null and
  // the setters only keep their values.
  if (p == nullptr) return;
  PL_SetAutoExpoRange(p, m_ae_max_time, m_ae_min_time, m_ae_max_gain, m_ae_min_gain);
  if (m_histogram_v2 != nullptr) {
    p->HistogramCallbackV2 = m_histogram_v2;
    p->HistogramContextV2 = m_histogram_v2_ctx;
  }
  if (m_demosaic_hook != nullptr) {
    p->DemosaicCallback = m_demosaic_hook;
    p->DemosaicContext = m_demosaic_ctx;
  }
  if (m_process_hook != nullptr) {
    p->ProcessCallback = m_process_hook;
    p->ProcessContext = m_process_ctx;
  }
  if (m_curve8 != nullptr || m_curve16 != nullptr) {
    PL_SetUserCurve(p, reinterpret_cast<const uint8_t*>(m_curve8), m_curve16);
  }
  p->HistogramCallback = m_histogram_fn;
  p->HistogramContext = m_histogram_ctx;
  p->HistogramRequestBits = m_histogram_mode;
  p->FrameHookContext = m_frame_hook_ctx;
  p->FrameHook = m_frame_hook;
  p->FrameHookBits = m_frame_hook_mode;
  if (!HasCap(kCapSharpen)) {
    // Packs three settings into one word: strength from bit 0, radius from bit 16 and threshold
    // from bit 24. Strength 100, radius 2 and threshold 1 give 0x01020064.
    PL_SetUSM(p, uint32_t(m_usm_strength) | uint32_t(m_usm_radius) << 16 | uint32_t(m_usm_threshold) << 24);
  }
}

// HelperThreadCount serves only as a yes or no here; PL_Start is given the processor count itself.
void PlBase::StartHelpers() {
  const PipelineRef p = pipeline();
  if (p == nullptr || HelperThreadCount(m_cpu_count, Mono(), HasFlag(kFlagIsp), m_multithread != 0) == 0) return;
  // A pipeline kept across a restart keeps the helpers it already runs.
  if (p->Running.load() != 0) return;
  m_helpers_started = PL_Start(p, m_cpu_count);
}

// The pipelines themselves stay in place, so StartHelpers can be called again without PlbNew.
void PlBase::StopHelpers() {
  PL_Stop(pipeline8());
  PL_Stop(pipeline16());
  m_helpers_started = 0;
}

}  // namespace ostrel
