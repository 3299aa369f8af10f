// The operations of the option rows kept by the device part, the pipeline base and
// the image pipeline (camera_options_device.h). put_Option and get_Option have already
// made the row's common tests (part present, model flag, device capability, range)
// when these run, on the caller's thread.
#include "device/camera/camera_options_device.h"

#include <algorithm>
#include <mutex>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/plbase/frame_trailer.h"
#include "base/plbase/pixel_formats.h"
#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/option_settings_access.h"
#include "ostrel.h"
#include "pipeline/pipeline.h"

namespace ostrel {

// Looked up again on each call, so two calls may answer differently. A caller that needs the
// pipeline beyond one statement must keep the returned PipelineRef in a local, as PutOverPolicy
// does.
PipelineRef OptionContext::pipeline() const { return base != nullptr ? base->pipeline() : nullptr; }
// A null model reads as no flags at all, so flag(bit) is false for each bit and the callers need
// no null test of their own.
uint64_t OptionContext::flags() const { return model != nullptr ? model->flag : 0; }
uint32_t OptionContext::caps() const { return device.GetCaps(); }

namespace option_ops {
namespace {

// Format codes as m_pixel_format holds them. They do not rise with the bit depth: RAW11 is 13
// while RAW16 is 4, so depth has to be asked through IsDeepFormat and not by comparing codes.
constexpr uint8_t kRaw8 = 0, kRaw10 = 1, kRaw12 = 2, kRaw14 = 3, kRaw16 = 4, kGmcy8 = 9, kGmcy12 = 10,
                  kRaw12Pack = 12, kRaw11 = 13;

// The deep formats option 6 tries, in order, with the model flag bit offering each.
struct DeepFormat {
  uint8_t format;
  // A bit position for OptionContext::flag, not a mask: 12 tests flags() >> 12 & 1.
  int bit;
};
// kDeepOrder addresses these rows by position, so inserting or moving a row changes what its
// indices select. A new format goes at the end, with its index added there.
constexpr DeepFormat kDeepFormats[] = {{kRaw10, 12},    {kRaw12, 13}, {kRaw14, 14}, {kRaw16, 15},
                                       {kRaw12Pack, 53}, {kRaw11, 55}, {kGmcy12, 33}};
// Searched in this order: RAW10, RAW12, RAW12PACK, RAW14, RAW16, RAW11, GMCY12.
constexpr uint8_t kDeepOrder[] = {0, 1, 4, 2, 3, 5, 6};

// Low half of a 64-bit list entry. It must be widened before it is inverted, as PutTimedTriggerLow
// does: ~ on the 32-bit constant gives 0, which would wipe the high half too.
constexpr uint32_t kTimedTriggerLowMask = 0xFFFFFFFFu;

// Lets a getter fill its result and report success in one expression. It cannot fail, which is why
// some callers of LoadSetting ignore the result.
HRESULT Answer(int32_t& out, int32_t value) {
  out = value;
  return S_OK;
}

bool DeviceOpen(const OptionContext& ctx) { return ctx.device.IsOpen(); }

}  // namespace

// ---- Feature tests ----------------------------------------------------------------------

bool HasDeepFormats(const OptionContext& ctx) { return ctx.base != nullptr && ctx.base->m_model->maxbitdepth > 8; }
bool HasBaseBlackLevel(const OptionContext& ctx) {
  return ctx.base != nullptr && (ctx.base->m_model->info.flag & kFlagBlackLevel) != 0;
}
// Bit 38 is also what the precise frame rate rows test (kModelBitPrecise). A model with bit 63 as
// well keeps those rows but loses the bandwidth one.
bool HasBandwidth(const OptionContext& ctx) { return ctx.flag(38) && !ctx.flag(63); }
// The comparison is strict: a model with gainmin 100 and gainmax 100 has a fixed gain and answers
// false.
bool HasGainRange(const OptionContext& ctx) {
  return ctx.base != nullptr && ctx.base->m_model->gainmin < ctx.base->m_model->gainmax;
}
// One bit of the mask is enough, and without a model the answer is false.
bool IsNetwork(const OptionContext& ctx) { return (ctx.flags() & kFlagsTransport) != 0; }

// ---- Pixel format and layout ------------------------------------------------------------

HRESULT CheckBitDepth(const OptionContext& ctx, int32_t& value) {
  PlBase& b = *ctx.base;
  // -1 stands for no match, because 0 is a real result here: it is the code of RAW8.
  int chosen = -1;
  if (value == 0) {
    // Zero asks for an 8-bit format: RAW8 where bit 31 offers it, otherwise GMCY8 by bit 32.
    if (ctx.flag(31)) chosen = kRaw8;
    else if (ctx.flag(32)) chosen = kGmcy8;
  } else {
    // A nonzero value takes the first format that the model offers and the current resolution does
    // not exclude. With only bits 13 and 14 set and nothing excluded, RAW10 fails on bit 12, RAW12
    // matches on bit 13, and chosen becomes 2.
    for (uint8_t i : kDeepOrder) {
      const DeepFormat& f = kDeepFormats[i];
      if (ctx.flag(f.bit) && !b.IsExcluded(f.format, b.m_resolution)) {
        chosen = f.format;
        break;
      }
    }
  }
  if (chosen < 0) {
    OSTREL_TRACE("%s: bitdepth, invalidarg, %d", "putOption", value);
    return E_INVALIDARG;
  }
  // This returns before value is rewritten, so on S_FALSE the caller still holds the switch it
  // passed in, not a format code.
  if (chosen == b.m_pixel_format) {
    OSTREL_TRACE("%s: bitdepth, sfalse, %d", "putOption", value);
    return S_FALSE;
  }
  // Here the value turns from a switch into a format code, because the put of this row is
  // PutPixelFormat, which takes a code. A request of 1 can so reach it as 2.
  value = chosen;
  return S_OK;
}

HRESULT PutPixelFormat(const OptionContext& ctx, int32_t format) {
  // The cast loses nothing: CheckPixelFormat bounds the code to 0-18, and CheckBitDepth picks from
  // the constants above.
  ctx.base->PutPixelFormat(uint8_t(format), ctx.started);
  return S_OK;
}

HRESULT GetBitDepth(const OptionContext& ctx, int32_t& out) {
  // Answers the switch, not the code: RAW10 and RAW16 both read as 1. GetPixelFormat tells them
  // apart.
  return Answer(out, IsDeepFormat(ctx.base->m_pixel_format) ? 1 : 0);
}

HRESULT CheckPixelFormat(const OptionContext& ctx, int32_t& value) {
  PlBase& b = *ctx.base;
  // The range test has to precede the cast below: 256 narrowed to uint8_t would be 0 and pass for
  // RAW8.
  if (value < 0 || value > 18) return E_INVALIDARG;
  if (!b.IsSupported(uint8_t(value))) {
    OSTREL_TRACE("%s: pixel format, not support, %d", "putOption", value);
    return E_NOTIMPL;
  }
  if (value == b.m_pixel_format) {
    OSTREL_TRACE("%s: pixel format, sfalse, %d", "putOption", value);
    return S_FALSE;
  }
  // With fewer than two formats there is nothing to choose between, so the request counts as
  // unchanged and does not fail.
  if (b.m_format_count < 2) {
    OSTREL_TRACE("%s: pixel format, sfalse", "putOption");
    return S_FALSE;
  }
  if (ctx.started && b.IsExcluded(b.m_pixel_format, b.m_resolution)) {
    OSTREL_TRACE("%s: checkepf failed, pixelformat = %s, res = %hhu", "putOption", PixelFormatName(b.m_pixel_format),
                 b.m_resolution);
    return E_NOTIMPL;
  }
  return S_OK;
}

HRESULT GetPixelFormat(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_pixel_format); }

HRESULT CheckRotate(const OptionContext&, int32_t& value) {
  // Angles are not folded into the range: 360 and -90 are refused.
  return value == 0 || value == 90 || value == 180 || value == 270 ? S_OK : E_INVALIDARG;
}

HRESULT PutRotate(const OptionContext& ctx, int32_t angle) {
  const HRESULT hr = ctx.base->PL_SetRotate(angle);
  return FAILED(hr) ? hr : S_OK;  // unchanged is no failure: the option answers 0
}

HRESULT GetRotate(const OptionContext& ctx, int32_t& out) {
  // The flag word is copied once and the three tests run on the copy, so they see a single state.
  // No rotation bit set means 0 degrees.
  const uint32_t bits = uint32_t(ReadSetting(*ctx.pipeline(), [](const PlSettings& s) { return s.Flags; }));
  if ((bits & kPlFlagRotate90) != 0) return Answer(out, 90);
  if ((bits & kPlFlagRotate180) != 0) return Answer(out, 180);
  if ((bits & kPlFlagRotate270) != 0) return Answer(out, 270);
  return Answer(out, 0);
}

HRESULT CheckByteOrder(const OptionContext& ctx, int32_t& value) {
  // A monochrome frame has no byte order to change.
  if (ctx.flag(4)) return S_FALSE;
  // Reduced to 0 or 1 because PutByteOrder stores the value as it comes; 5 and 1 are then the same
  // request when compared with m_bgr.
  value = value != 0 ? 1 : 0;
  return S_OK;
}

HRESULT PutByteOrder(const OptionContext& ctx, int32_t bgr) {
  OSTREL_TRACE("%s: %d", "SetByteOrder", bgr);
  // Kept on the base as well, since there may be no pipeline at this moment; GetByteOrder answers
  // from here in either case.
  ctx.base->m_bgr = uint8_t(bgr);
  if (const auto p = ctx.pipeline(); p != nullptr) PL_SetByteOrder(p, bgr != 0);
  return S_OK;
}

HRESULT GetByteOrder(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_bgr); }

// ---- Black level --------------------------------------------------------------------------

namespace {
HRESULT CheckBlackLevelIn(const OptionContext& ctx, int32_t& value, bool scale) {
  const PlBase& b = *ctx.base;
  const uint8_t depth = b.m_model->maxbitdepth;
  // Negative values are turned away before the shift, and before the uint16_t cast in
  // PutBlackLevel, where -1 would become 65535.
  if (value < 0) return E_INVALIDARG;
  // On a 12-bit model running an 8-bit format, 10 becomes 10 << 4 = 160. The bound and the stored
  // level below are in sensor units, so both comparisons need the scaled value.
  if (scale && depth > 8 && !IsDeepFormat(b.m_pixel_format)) value <<= (depth - 8);
  if (value > b.BlackLevelBound(true)) return E_INVALIDARG;
  return value == b.m_black_level ? S_FALSE : S_OK;
}
}  // namespace

HRESULT CheckBlackLevel(const OptionContext& ctx, int32_t& value) { return CheckBlackLevelIn(ctx, value, true); }
HRESULT CheckBlackLevelRaw(const OptionContext& ctx, int32_t& value) { return CheckBlackLevelIn(ctx, value, false); }

HRESULT PutBlackLevel(const OptionContext& ctx, int32_t value) {
  const HRESULT hr = ctx.base->PlbSetBlackLevel(uint16_t(value));
  // Saved only after the base took the level, so a refused one does not reach the configuration.
  // The number written is in sensor units, whichever of the two options it came from.
  if (SUCCEEDED(hr) && ctx.base->m_config != nullptr) ctx.base->m_config->CfgPutUShort("BlackLevel", uint16_t(value));
  return hr;
}

HRESULT GetBlackLevel(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->GetBlackLevel()); }
HRESULT GetBlackLevelRaw(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_black_level); }

// ---- Switches of the pipeline base ----------------------------------------------------------

HRESULT PutUpsideDown(const OptionContext& ctx, int32_t on) {
  ctx.base->m_upside_down = uint8_t(on);
  return S_OK;
}
HRESULT GetUpsideDown(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_upside_down); }

HRESULT PutMultithread(const OptionContext& ctx, int32_t on) {
  ctx.base->m_multithread = uint8_t(on);
  return S_OK;
}
HRESULT GetMultithread(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_multithread); }

HRESULT PutColorMatrixOn(const OptionContext& ctx, int32_t on) {
  // The switch is stored before the call because PlbApplyColorMatrix gets no argument and has only
  // the base to learn the new state from. PutWbGainOn keeps the same order.
  ctx.base->m_apply_color_matrix = uint8_t(on);
  ctx.base->PlbApplyColorMatrix();
  return S_OK;
}
HRESULT GetColorMatrixOn(const OptionContext& ctx, int32_t& out) {
  return Answer(out, ctx.base->m_apply_color_matrix);
}

HRESULT PutWbGainOn(const OptionContext& ctx, int32_t on) {
  ctx.base->m_apply_init_gains = uint8_t(on);
  ctx.base->PlbApplyInitWbGain();
  return S_OK;
}
HRESULT GetWbGainOn(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_apply_init_gains); }

HRESULT PutIsp(const OptionContext& ctx, int32_t mode) {
  // Goes into the configuration object alone; nothing is sent to the device or the pipeline here.
  ctx.config.isp = mode;
  return S_OK;
}
HRESULT GetIsp(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.config.isp); }

// ---- Settings of the image pipeline -----------------------------------------------------------

namespace {
// One field of the pipeline's settings, traced under the option's own tag and the
// pipeline setter's tag where it has them.
template <typename T>
HRESULT StoreSetting(const OptionContext& ctx, T PlSettings::*field, int32_t value, const char* tag = nullptr,
                     const char* pipeline_tag = nullptr) {
  if (tag != nullptr) OSTREL_TRACE("%s: %d", tag, value);
  if (pipeline_tag != nullptr) OSTREL_TRACE("%s: %d", pipeline_tag, value);
  // The temporary PipelineRef lives to the end of this full expression and so covers the whole
  // edit. T(value) narrows without a test: the row's range has to fit the field.
  EditSettings(*ctx.pipeline(), [field, value](PlSettings& s) { s.*field = T(value); });
  return S_OK;
}

template <typename T>
HRESULT LoadSetting(const OptionContext& ctx, T PlSettings::*field, int32_t& out) {
  return Answer(out, ReadSetting(*ctx.pipeline(), [field](const PlSettings& s) { return s.*field; }));
}
}  // namespace

HRESULT PutDemosaic(const OptionContext& ctx, int32_t method) {
  // One edit sets both methods, whereas the video and still options below touch one field each.
  EditSettings(*ctx.pipeline(), [method](PlSettings& s) { s.VideoDemosaic = s.StillDemosaic = uint8_t(method); });
  return S_OK;
}

HRESULT GetDemosaic(const OptionContext& ctx, int32_t& out) {
  int32_t video = 0, still = 0;
  LoadSetting(ctx, &PlSettings::VideoDemosaic, video);
  LoadSetting(ctx, &PlSettings::StillDemosaic, still);
  // Models with still resolutions have one answer only when both methods agree.
  if (ctx.model != nullptr && ctx.model->still > 0 && video != still) return E_INVALIDARG;
  // Without still resolutions a difference between the two methods does not matter, and the video
  // one answers.
  return Answer(out, video);
}

HRESULT PutDemosaicVideo(const OptionContext& ctx, int32_t v) { return StoreSetting(ctx, &PlSettings::VideoDemosaic, v); }
HRESULT GetDemosaicVideo(const OptionContext& ctx, int32_t& out) {
  return LoadSetting(ctx, &PlSettings::VideoDemosaic, out);
}
HRESULT PutDemosaicStill(const OptionContext& ctx, int32_t v) { return StoreSetting(ctx, &PlSettings::StillDemosaic, v); }
HRESULT GetDemosaicStill(const OptionContext& ctx, int32_t& out) {
  return LoadSetting(ctx, &PlSettings::StillDemosaic, out);
}

// On a model with a fixed gain, policy 0 answers S_FALSE as already in force, and 1-3 are refused.
HRESULT CheckAePolicy(const OptionContext& ctx, int32_t& value) {
  if (HasGainRange(ctx)) return value >= 0 && value <= 3 ? S_OK : E_INVALIDARG;
  // Without a gain range only the exposure-time policy exists.
  return value == 0 ? S_FALSE : E_INVALIDARG;
}

HRESULT PutAePolicy(const OptionContext& ctx, int32_t v) {
  return StoreSetting(ctx, &PlSettings::AePolicy, v, "SetAePolicy", "PL_SetAePolicy");
}
HRESULT GetAePolicy(const OptionContext& ctx, int32_t& out) { return LoadSetting(ctx, &PlSettings::AePolicy, out); }
HRESULT PutAeThreshold(const OptionContext& ctx, int32_t v) {
  return StoreSetting(ctx, &PlSettings::AeThreshold, v, "SetAeThreshold", "PL_SetAeThreshold");
}
HRESULT GetAeThreshold(const OptionContext& ctx, int32_t& out) {
  return LoadSetting(ctx, &PlSettings::AeThreshold, out);
}
HRESULT PutExpoTimeDamp(const OptionContext& ctx, int32_t v) {
  return StoreSetting(ctx, &PlSettings::ExpoTimeDamp, v, "SetExpoTimeDamp", "PL_SetExpoTimeDamp");
}
HRESULT GetExpoTimeDamp(const OptionContext& ctx, int32_t& out) {
  return LoadSetting(ctx, &PlSettings::ExpoTimeDamp, out);
}
HRESULT PutExpoGainDamp(const OptionContext& ctx, int32_t v) {
  return StoreSetting(ctx, &PlSettings::ExpoGainDamp, v, "SetExpoGainDamp", "PL_SetExpoGainDamp");
}
HRESULT GetExpoGainDamp(const OptionContext& ctx, int32_t& out) {
  return LoadSetting(ctx, &PlSettings::ExpoGainDamp, out);
}

HRESULT PutOverPolicy(const OptionContext& ctx, int32_t policy) {
  OSTREL_TRACE("%s: %u", "SetOverPolicy", uint32_t(policy));
  OSTREL_TRACE("%s: %u", "PL_SetOverPolicy", uint32_t(policy));
  const PipelineRef held = ctx.pipeline();  // keeps the pipeline while it is used here
  Pipeline& p = *held;
  // AeOverPolicy is a member of the pipeline and not of PlSettings, so StoreSetting cannot reach
  // it and the build scope and the lock are taken by hand. The lock is declared last and therefore
  // released first.
  PlBuild build(p);
  std::lock_guard<std::mutex> lock(p.SettingsMutex);
  p.AeOverPolicy = uint32_t(policy);
  return S_OK;
}
HRESULT GetOverPolicy(const OptionContext& ctx, int32_t& out) {
  const PipelineRef held = ctx.pipeline();  // keeps the pipeline while it is used here
  Pipeline& p = *held;
  std::lock_guard<std::mutex> lock(p.SettingsMutex);
  // The cast gives back the bits that were put: -1 is stored as 4294967295 and reads as -1 again.
  return Answer(out, int32_t(p.AeOverPolicy));
}

// ---- Frame rate ----------------------------------------------------------------------------

HRESULT GetMaxPrecise(const OptionContext& ctx, int32_t& out) {
  if (!ctx.started) return E_UNEXPECTED;
  return Answer(out, int32_t(ctx.base->PlbGetMaxPrecise()));
}

HRESULT GetMinPrecise(const OptionContext& ctx, int32_t& out) {
  if (!ctx.started) return E_UNEXPECTED;
  return Answer(out, int32_t(ctx.base->PlbGetMinPrecise()));
}

HRESULT CheckPrecise(const OptionContext& ctx, int32_t& value) {
  PlBase& b = *ctx.base;
  // Asked without the started test that GetMaxPrecise and GetMinPrecise make, so a value can be
  // checked on a stopped camera too.
  const int32_t low = int32_t(b.PlbGetMinPrecise()), high = int32_t(b.PlbGetMaxPrecise());
  if (value < low || value > high) {
    OSTREL_TRACE_ERROR("%s: %d, out of range [%d, %d]", "putOption", value, low, high);
    return E_INVALIDARG;
  }
  if (uint32_t(value) == b.m_precise) return S_FALSE;
  return S_OK;
}

HRESULT PutPrecise(const OptionContext& ctx, int32_t value) {
  PlBase& b = *ctx.base;
  b.m_bandwidth_mode = 1;  // the caller set the frame rate: the speed no longer decides it
  OSTREL_TRACE("%s: %d", "SetPreciseLoose", value);
  // The lower bound comes from the device here and not from PlbGetMinPrecise. It is raised to 1,
  // so a device minimum of 0 does not let a rate of 0 through.
  const uint32_t low = std::max<uint32_t>(ctx.device.GetMinFrameRate(), 1);
  const uint32_t high = b.PlbGetMaxPrecise();
  // std::clamp is undefined when its bounds are crossed. With low 20 and high 15, max(low, high)
  // makes the range 20 to 20 and the result 20.
  const uint32_t clamped = std::clamp(uint32_t(value), low, std::max(low, high));
  if (clamped == b.m_precise) {
    OSTREL_TRACE("%s: sfalse, %u, min = %u, max = %u", "SetPreciseLoose", clamped, low, high);
    return S_FALSE;
  }
  const HRESULT hr = b.SetPrecise(clamped);
  // One key order for writing and reading back: value, resolution, pixel format.
  ctx.config.CfgPutPrecise(b.m_precise, b.m_resolution, b.m_pixel_format);
  // Other success codes, such as S_FALSE, are flattened: from here the caller sees a failure or
  // S_OK.
  return FAILED(hr) ? hr : S_OK;
}

HRESULT GetPrecise(const OptionContext& ctx, int32_t& out) { return Answer(out, int32_t(ctx.base->m_precise)); }

HRESULT PutBandwidth(const OptionContext& ctx, int32_t percent) {
  ctx.base->m_bandwidth_mode = 1;
  // The row bounds the percentage to 1-100, so the cast to a byte loses nothing.
  const HRESULT hr = ctx.base->SetBandwidthLoose(uint8_t(percent));
  return FAILED(hr) ? hr : S_OK;
}
HRESULT GetBandwidth(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_bandwidth); }

// ---- Sequencer ------------------------------------------------------------------------------

HRESULT PutSequencerOn(const OptionContext& ctx, int32_t on) { return ctx.device.SetSequencerMode(uint8_t(on)); }

HRESULT GetSequencerOn(const OptionContext& ctx, int32_t& out) {
  uint8_t mode = 0;
  const HRESULT hr = ctx.device.GetSequencerMode(&mode);
  if (FAILED(hr)) return hr;
  // The device's mode byte is reduced to a switch: modes 1 and 3 both read as 1.
  return Answer(out, mode != 0 ? 1 : 0);
}

HRESULT PutSequencerNumber(const OptionContext& ctx, int32_t count) {
  OSTREL_TRACE("%s: %d", "bSetSequencerNumber", count);
  // Step 0 is the exposure in force; the lists hold the steps after it.
  ctx.base->m_seq_expo_times.resize(size_t(count - 1), 0);
  // Both lists keep one length, because GetSequencerNumber derives the count from the times alone.
  // A count of 5 gives 4 entries, new ones 0; a smaller count drops the last steps. The row's
  // minimum of 1 keeps count - 1 from going negative.
  ctx.base->m_seq_gains.resize(size_t(count - 1), 0);
  return ctx.device.SetSequencerNumber(uint32_t(count));
}

HRESULT GetSequencerNumber(const OptionContext& ctx, int32_t& out) {
  return Answer(out, int32_t(ctx.base->m_seq_expo_times.size() + 1));
}

namespace {
// Index and list checks shared by the two sequencer lists: step 0 is always there,
// step i >= 1 only within the list.
HRESULT CheckStep(const OptionContext& ctx, size_t list_size) {
  if (ctx.index > 255) return E_INVALIDARG;
  // The index counts steps, not list positions: with 4 entries, index 4 is the last one accepted
  // (entry 3) and 5 is refused.
  if (ctx.index >= 1 && ctx.index > list_size) return E_INVALIDARG;
  return S_OK;
}

// A changed step reaches the device only when it is used now: without precise frame
// rates, once a precise frame rate is set, or when the device keeps no changed steps.
bool WriteStepNow(const OptionContext& ctx) {
  // False while the device is closed: the step is then only kept in the list. On an open device
  // the write is held back when the precise flag and kCapPreciseSequencer are both set and
  // m_precise is 0.
  return DeviceOpen(ctx) && (!ctx.flag(kModelBitPrecise) || ctx.base->m_precise != 0 ||
                             (ctx.caps() & kCapPreciseSequencer) == 0);
}
}  // namespace

HRESULT CheckSequencerTime(const OptionContext& ctx, int32_t& value) {
  const PlBase& b = *ctx.base;
  // The comparisons are unsigned, so -1 counts as 4294967295. The value < 0 test refuses it even
  // when m_expo_max lies beyond the int32_t range.
  if (uint32_t(value) < b.m_expo_min || uint32_t(value) > b.m_expo_max || value < 0) return E_INVALIDARG;
  return CheckStep(ctx, b.m_seq_expo_times.size());
}

HRESULT PutSequencerTime(const OptionContext& ctx, int32_t value) {
  // Step 0 has no list entry, and index - 1 below would wrap around, so it goes to the exposure
  // time in force.
  if (ctx.index == 0) return ctx.base->SetExpoTime(uint32_t(value));
  OSTREL_TRACE("%s: %u, %u", "bSetSequencerExpotime", ctx.index, uint32_t(value));
  if (WriteStepNow(ctx)) {
    // The device comes first: when it refuses the time, the list keeps the old one.
    const HRESULT hr = ctx.device.SetSequencerExpoTime(ctx.index, uint32_t(value));
    if (FAILED(hr)) return hr;
  }
  ctx.base->m_seq_expo_times[ctx.index - 1] = uint32_t(value);
  return S_OK;
}

namespace {
// Step i >= 1 of a sequencer list; step 0 is `now`, the value in force.
template <typename T>
HRESULT GetStep(const OptionContext& ctx, const std::vector<T>& list, int32_t now, int32_t& out) {
  // CheckStep covers the put side only; a read makes its own index tests before it touches the
  // list.
  if (ctx.index > 255) return E_INVALIDARG;
  if (ctx.index == 0) return Answer(out, now);
  if (ctx.index > list.size()) return E_INVALIDARG;
  return Answer(out, int32_t(list[ctx.index - 1]));
}
}  // namespace

HRESULT GetSequencerTime(const OptionContext& ctx, int32_t& out) {
  return GetStep(ctx, ctx.base->m_seq_expo_times, int32_t(ctx.base->PlbGetExpoTime()), out);
}

HRESULT CheckSequencerGain(const OptionContext& ctx, int32_t& value) {
  const PlBase& b = *ctx.base;
  if (value < b.m_model->gainmin || value > b.m_model->gainmax) return E_INVALIDARG;
  return CheckStep(ctx, b.m_seq_gains.size());
}

HRESULT PutSequencerGain(const OptionContext& ctx, int32_t value) {
  if (ctx.index == 0) return ctx.base->SetExpoGain(uint16_t(value));
  OSTREL_TRACE("%s: %u, %u", "bSetSequencerExpogain", ctx.index, uint32_t(value));
  // Gains do not pass through WriteStepNow: an open device gets each changed gain at once.
  if (DeviceOpen(ctx)) {
    const HRESULT hr = ctx.device.SetSequencerGain(ctx.index, uint32_t(value));
    if (FAILED(hr)) return hr;
  }
  ctx.base->m_seq_gains[ctx.index - 1] = uint16_t(value);
  return S_OK;
}

HRESULT GetSequencerGain(const OptionContext& ctx, int32_t& out) {
  int32_t now = 0;
  // The row asks for the base only, so there may be no pipeline, and LoadSetting would dereference
  // null. Later steps come from the list and need none.
  if (ctx.index == 0 && ctx.pipeline() == nullptr) return E_UNEXPECTED;
  if (ctx.index == 0) LoadSetting(ctx, &PlSettings::ExposureAGain, now);
  return GetStep(ctx, ctx.base->m_seq_gains, now, out);
}

// ---- Motors --------------------------------------------------------------------------------
// The pipeline base's further list holds one position per motor.

HRESULT PutMotorNumber(const OptionContext& ctx, int32_t count) {
  const HRESULT hr = ctx.device.SetMotorNumber(count);
  // Resized only once the device took the count, so a refused count leaves the positions as they
  // were. Added motors start at 0, a position CheckMotorPos would not accept, which marks them as
  // not yet put.
  if (SUCCEEDED(hr)) ctx.base->m_further_list.resize(size_t(count), 0);
  return hr;
}

HRESULT GetMotorNumber(const OptionContext& ctx, int32_t& out) {
  return Answer(out, int32_t(ctx.base->m_further_list.size()));
}

HRESULT CheckMotorPos(const OptionContext& ctx, int32_t& value) {
  // Motors count from 0: after a count of 3, indices 0-2 pass and 3 is refused.
  if (ctx.index > 20 || value < 1 || value > 702 || ctx.index >= ctx.base->m_further_list.size()) return E_INVALIDARG;
  return S_OK;
}

// The device slot carries one value: the motor index in bits 16-31, the position in
// bits 0-15 (the checks keep both within their halves).
HRESULT PutMotorPos(const OptionContext& ctx, int32_t value) {
  // Motor 3 at position 500 is sent as 3 << 16 | 500 = 197108 (0x000301F4).
  const HRESULT hr = ctx.device.SetMotorPos(int32_t(ctx.index << 16 | uint32_t(value)));
  if (SUCCEEDED(hr)) ctx.base->m_further_list[ctx.index] = value;
  return hr;
}

HRESULT GetMotorPos(const OptionContext& ctx, int32_t& out) {
  if (ctx.index >= ctx.base->m_further_list.size()) return E_INVALIDARG;
  return Answer(out, ctx.base->m_further_list[ctx.index]);
}

// ---- Timed trigger -------------------------------------------------------------------------

HRESULT PutTimedTriggerNum(const OptionContext& ctx, int32_t count) {
  // Refused before the cast to size_t, which would turn -1 into an enormous length.
  if (count < 0) return E_INVALIDARG;
  ctx.base->m_timed_trigger.resize(size_t(count), 0);
  return ctx.device.SetTimedTriggerNum(uint32_t(count));
}

HRESULT GetTimedTriggerNum(const OptionContext& ctx, int32_t& out) {
  return Answer(out, int32_t(ctx.base->m_timed_trigger.size()));
}

HRESULT CheckTimedTriggerEntry(const OptionContext& ctx, int32_t&) {
  // Only the index can be wrong: a half may hold any 32 bits, so the value is not looked at.
  return ctx.index < ctx.base->m_timed_trigger.size() ? S_OK : E_INVALIDARG;
}

HRESULT PutTimedTriggerLow(const OptionContext& ctx, int32_t value) {
  uint64_t& entry = ctx.base->m_timed_trigger[ctx.index];
  // Replaces bits 0-31 and keeps the rest: entry 0x0000000100000002 with value 0x55 becomes
  // 0x0000000100000055. Nothing is sent to the device here.
  entry = (entry & ~uint64_t(kTimedTriggerLowMask)) | uint32_t(value);
  return S_OK;
}

HRESULT GetTimedTriggerLow(const OptionContext& ctx, int32_t& out) {
  if (ctx.index >= ctx.base->m_timed_trigger.size()) return E_INVALIDARG;
  return Answer(out, int32_t(uint32_t(ctx.base->m_timed_trigger[ctx.index])));
}

HRESULT PutTimedTriggerHigh(const OptionContext& ctx, int32_t value) {
  uint64_t& stored = ctx.base->m_timed_trigger[ctx.index];
  // The high half replaces the old one: a second set must not mix with the first.
  const uint64_t entry = uint64_t(uint32_t(value)) << 32 | (stored & kTimedTriggerLowMask);
  // Zero is accepted without being converted to a date, whatever TimestampToDateTime would say of
  // it.
  if (entry == 0) {
    OSTREL_TRACE("%s: [%u] = 0", "SetTimedTriggerHigh", ctx.index);
  } else {
    DateTimeParts t{};
    if (!TimestampToDateTime(entry, t)) {
      OSTREL_TRACE("%s: invalidarg, %llu", "putOption", static_cast<unsigned long long>(entry));
      return E_INVALIDARG;
    }
    OSTREL_TRACE("%s: [%u] = %04hu%02hu%02huT%02hu:%02hu:%02hu.%03hu.%03hu.%03hu", "SetTimedTriggerHigh", ctx.index,
                 t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond, t.microsecond, t.nanosecond);
  }
  // Written only after the conversion succeeded, so a refused time leaves the old entry. High half
  // 1 over low half 2 stores 4294967298.
  stored = entry;
  return ctx.device.SetTimedTriggerHigh(ctx.index, entry);
}

HRESULT GetTimedTriggerHigh(const OptionContext& ctx, int32_t& out) {
  if (ctx.index >= ctx.base->m_timed_trigger.size()) return E_INVALIDARG;
  return Answer(out, int32_t(uint32_t(ctx.base->m_timed_trigger[ctx.index] >> 32)));
}

// ---- Device features -----------------------------------------------------------------------

HRESULT PutDigitalGain(const OptionContext& ctx, int32_t gain) { return ctx.device.SetDigitalGain(gain); }
HRESULT GetDigitalGain(const OptionContext& ctx, int32_t& out) { return ctx.device.GetDigitalGain(&out); }

HRESULT PutFpncHw(const OptionContext& ctx, int32_t value) { return ctx.device.SetFpncHw(value); }

HRESULT PutHdrGain(const OptionContext& ctx, int32_t value) {
  // The high half is the first argument: 0x00640032 calls SetHdrGain(100, 50).
  return ctx.device.SetHdrGain(uint16_t(uint32_t(value) >> 16), uint16_t(value & 0xFFFF));
}

HRESULT PutDefectHw(const OptionContext& ctx, int32_t on) {
  OSTREL_TRACE("%s: %d", "SetDefectHW", on);
  if (!DeviceOpen(ctx) || (ctx.caps() & kCapHwDefect) == 0) return E_UNEXPECTED;
  return ctx.device.SetDefectHW(on);
}

HRESULT PutDefectSw(const OptionContext& ctx, int32_t on) {
  OSTREL_TRACE("%s: %d", "SetDefectSW", on);
  OSTREL_TRACE("%s: %d", "PL_SetDefectEnable", on);
  PL_SetDefectEnable(ctx.pipeline(), on != 0 ? 1 : 0);
  return S_OK;
}

HRESULT PutFactory(const OptionContext& ctx, int32_t) { return ctx.camera.load_Preset(-1); }

// ---- Sensor modes of the pipeline base -------------------------------------------------------

HRESULT LowByte(const OptionContext&, int32_t& value) {
  // Larger values are cut, not refused: 0x102 becomes 2 and -1 becomes 255. The value compared and
  // the byte stored are then the same.
  value &= 0xFF;
  return S_OK;
}

HRESULT CheckCg(const OptionContext& ctx, int32_t& value) {
  // HDR conversion gain (2) only where the model offers it.
  const int32_t max = ctx.flag(35) || ctx.flag(56) ? 2 : 1;
  return value >= 0 && value <= max ? S_OK : E_INVALIDARG;
}
HRESULT PutCg(const OptionContext& ctx, int32_t v) { return ctx.base->SetCG(uint8_t(v)); }
HRESULT GetCg(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->PlbGetCG()); }

HRESULT PutDenoise(const OptionContext& ctx, int32_t v) { return ctx.base->SetDenoise(uint8_t(v)); }
HRESULT GetDenoise(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_denoise); }

HRESULT PutAePercent(const OptionContext& ctx, int32_t v) { return ctx.base->SetAePercent(uint8_t(v)); }
HRESULT GetAePercent(const OptionContext& ctx, int32_t& out) {
  return LoadSetting(ctx, &PlSettings::AePercent, out);
}

HRESULT PutAeInTrigger(const OptionContext& ctx, int32_t on) {
  ctx.base->m_ae_in_trigger = uint8_t(on);
  return S_OK;
}
HRESULT GetAeInTrigger(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_ae_in_trigger); }

HRESULT PutLowPower(const OptionContext& ctx, int32_t on) { return ctx.base->SetLowPower(on != 0); }
HRESULT GetLowPower(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_low_power); }

HRESULT PutReadout(const OptionContext& ctx, int32_t v) { return ctx.base->SetReadoutMode(uint8_t(v)); }
HRESULT GetReadout(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_readout_mode); }

HRESULT PutTriggerCancel(const OptionContext& ctx, int32_t v) { return ctx.base->SetTriggerCancelMode(uint8_t(v)); }
HRESULT GetTriggerCancel(const OptionContext& ctx, int32_t& out) {
  return Answer(out, ctx.base->m_trigger_cancel_mode);
}

HRESULT PutBitRange(const OptionContext& ctx, int32_t v) { return ctx.base->SetBitRange(uint8_t(v)); }
HRESULT GetBitRange(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_bit_range); }

HRESULT CheckCds(const OptionContext& ctx, int32_t& value) {
  // Resolved before the range test, so the model's default has to lie within 0-100 as well, and
  // PutCds receives a real level.
  if (value == -1) value = ctx.base->m_model->defCDS;
  return value >= 0 && value <= 100 ? S_OK : E_INVALIDARG;
}
HRESULT PutCds(const OptionContext& ctx, int32_t v) { return ctx.base->SetCDS(uint8_t(v)); }
HRESULT GetCds(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_cds); }

HRESULT PutFan(const OptionContext& ctx, int32_t speed) { return ctx.camera.put_Fan(uint16_t(speed)); }
HRESULT GetFan(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_fan_speed); }

HRESULT PutTestPattern(const OptionContext& ctx, int32_t pattern) {
  OSTREL_TRACE("%s: %d", "SetTestPattern", pattern);
  // Stored before the open test, so a closed device still leaves the pattern readable; S_FALSE
  // then says that nothing was sent.
  ctx.base->m_test_pattern = uint32_t(pattern);
  if (!DeviceOpen(ctx)) return S_FALSE;
  return ctx.device.SetTestPattern(uint16_t(pattern));
}
HRESULT GetTestPattern(const OptionContext& ctx, int32_t& out) {
  return Answer(out, int32_t(ctx.base->m_test_pattern));
}

HRESULT PutNoPacketTimeout(const OptionContext& ctx, int32_t ms) {
  ctx.base->m_frame_read.no_packet_timeout_ms = uint32_t(ms);
  return S_OK;
}
HRESULT GetNoPacketTimeout(const OptionContext& ctx, int32_t& out) {
  return Answer(out, int32_t(ctx.base->m_frame_read.no_packet_timeout_ms));
}

// HasOverClock returns a level and not a yes or no: 0 for none, otherwise the highest level
// CheckOverclock accepts.
bool HasOverclock(const OptionContext& ctx) { return ctx.device.HasOverClock() != 0; }
HRESULT GetOverclockMax(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.device.HasOverClock()); }
HRESULT CheckOverclock(const OptionContext& ctx, int32_t& value) {
  return value >= 0 && value <= ctx.device.HasOverClock() ? S_OK : E_INVALIDARG;
}
HRESULT PutOverclock(const OptionContext& ctx, int32_t v) { return ctx.base->SetOverclock(uint8_t(v)); }
HRESULT GetOverclock(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_overclock); }

}  // namespace option_ops
}  // namespace ostrel
