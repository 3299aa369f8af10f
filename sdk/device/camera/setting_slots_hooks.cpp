// The caller's hooks into the pipeline (histograms, demosaic, frame processing) and
// the caller's tone tables. The pipeline base keeps each hook for every pipeline it
// builds later; it holds a forwarder with the camera object as context, and the
// forwarder turns the pipeline's call into the form the caller registered.
#include <cstdint>
#include <cstring>

#include "base/log/trace_log.h"
#include "base/plbase/frame_step.h"
#include "base/plbase/plbase.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_pipeline.h"
#include "pipeline/pipeline.h"

namespace ostrel {

namespace {

constexpr uint32_t kOptionHistogram = 5;
// Histogram requests of the pipeline: bit 0 one histogram, bit 1 one per frame.
constexpr uint32_t kHistogramOnce = 1, kHistogramEveryFrame = 3;

PlBase* BaseOf(CameraPipeline* seam) { return seam != nullptr ? seam->Base() : nullptr; }

// The information a hook gets with a frame of the pipeline: its size and the still flag.
FrameInfo SizedInfo(int32_t width, int32_t height, int32_t snap) {
  FrameInfo info{};
  info.width = uint32_t(width);
  info.height = uint32_t(height);
  info.flag = snap != 0 ? OSTREL_FRAMEINFO_FLAG_STILL : 0;
  return info;
}

}  // namespace

struct HookForwarders {
  // Four 256-bin histograms (luminance, red, green, blue) of normalised floats, handed
  // on as one block of 1024 floats with format 0.
  static void Histogram(const float* lum, const float* red, const float* green, const float* blue, void* ctx) {
    const auto [fn, caller] = static_cast<BaseImpl*>(ctx)->histogram_hook_.Get();
    if (fn == nullptr) return;
    float block[4][256];
    const float* parts[4] = {lum, red, green, blue};
    for (int i = 0; i < 4; ++i) std::memcpy(block[i], parts[i], sizeof block[i]);
    fn(block, OSTREL_HISTOGRAM_FLOAT4X256, 4 * 256, caller);
  }
  // Counts of 2^bits bins per channel: three channels, or one for a grey image (flag
  // 0x8000 in the format).
  static void HistogramV2(const uint32_t* counts, uint32_t format, void* ctx) {
    const auto [fn, caller] = static_cast<BaseImpl*>(ctx)->histogram_v2_hook_.Get();
    if (fn == nullptr) return;
    const uint32_t bins = 1u << (format & 0x1F);
    fn(counts, format, bins * ((format & 0x8000u) != 0 ? 1 : 3), caller);
  }
  static void Demosaic(uint32_t fourcc, int32_t width, int32_t height, const void* in, void* out, uint8_t bits,
                       void* ctx) {
    auto* self = static_cast<BaseImpl*>(ctx);
    const auto [fn, caller] = self->demosaic_hook_.Get();
    if (fn == nullptr) return;
    PlBase* base = BaseOf(self->pipeline_);
    fn(fourcc, bits, width, height, in, out, base != nullptr ? base->m_pixel_format : 0, caller);
  }
  // The pipeline calls its stage hook before and after its raw corrections (and
  // before a demosaic); the caller's hook, which names no stage, gets each frame once:
  // the raw samples after the corrections, with their size, a still frame marked as
  // delivered still frames are. The caller may change the samples in place.
  static void Process(char stage, int32_t snap, uint32_t, int32_t width, int32_t height, const void* data, uint8_t,
                      void* ctx) {
    constexpr char kStageCorrected = 'B';
    if (stage != kStageCorrected) return;
    const auto [fn, caller] = static_cast<BaseImpl*>(ctx)->process_hook_.Get();
    if (fn == nullptr) return;
    FrameInfo info = SizedInfo(width, height, snap);
    fn(const_cast<void*>(data), &info, caller);
  }
  // The raw frame as the pipeline receives it, with its size, the exposure it was
  // taken with when the frame reports one, and the still flag.
  static void Frame(const void* raw, int32_t width, int32_t height, uint8_t, int32_t snap,
                    const PlFrameHeader* header, void* ctx) {
    const auto [fn, caller] = static_cast<BaseImpl*>(ctx)->frame_hook_.Get();
    if (fn == nullptr) return;
    FrameInfo info = SizedInfo(width, height, snap);
    if (header != nullptr && header->ExpoTime != 0) {
      info.flag |= kFrameInfoExpoTime;
      info.valueB = header->ExpoTime;
    }
    if (header != nullptr && header->ExpoGain != 0) {
      info.flag |= kFrameInfoExpoGain;
      info.valueC = header->ExpoGain;
    }
    fn(raw, &info, caller);
  }

  // Keeps the caller's hook and gives the pipeline base the forwarder, or nothing
  // when the hook is removed (the pipeline then skips that work).
  template <typename Caller, typename Forwarder>
  static HRESULT Keep(BaseImpl& self, CallerHook<Caller>& hook, Caller callback, void* ctx,
                      void (PlBase::*set)(Forwarder, void*), Forwarder forwarder) {
    PlBase* base = BaseOf(self.pipeline_);
    if (base == nullptr) return E_NOTIMPL;
    hook.Set(callback, ctx);
    (base->*set)(callback != nullptr ? forwarder : nullptr, &self);
    return S_OK;
  }
};

HRESULT BaseImpl::GetHistogram(HistogramCallback callback, void* ctx) {
  if (!started()) return E_UNEXPECTED;
  PlBase* base = BaseOf(pipeline_);
  if (base == nullptr) return E_NOTIMPL;
  int32_t every_frame = 0;
  if (FAILED(get_Option(kOptionHistogram, &every_frame))) every_frame = 0;
  histogram_hook_.Set(callback, ctx);
  base->PlbSetHistogram(callback != nullptr ? &HookForwarders::Histogram : nullptr, this,
                        every_frame != 0 ? kHistogramEveryFrame : kHistogramOnce);
  return S_OK;
}

HRESULT BaseImpl::GetHistogramV2(HistogramCallback callback, void* ctx) {
  return HookForwarders::Keep(*this, histogram_v2_hook_, callback, ctx, &PlBase::PlbSetHistogramV2,
                              &HookForwarders::HistogramV2);
}

HRESULT BaseImpl::put_Demosaic(DemosaicCallback callback, void* ctx) {
  return HookForwarders::Keep(*this, demosaic_hook_, callback, ctx, &PlBase::PlbSetDemosaic,
                              &HookForwarders::Demosaic);
}

HRESULT BaseImpl::put_Process(ProcessCallback callback, void* ctx) {
  return HookForwarders::Keep(*this, process_hook_, callback, ctx, &PlBase::PlbSetProcess, &HookForwarders::Process);
}

// Kept as the histogram request is: `mode` bit 0 the next raw frame only, other bits
// every raw frame; a null hook removes it.
HRESULT BaseImpl::put_FrameHook(FrameHook hook, void* ctx, int32_t mode) {
  if (!started()) return E_UNEXPECTED;
  PlBase* base = BaseOf(pipeline_);
  if (base == nullptr) return E_NOTIMPL;
  frame_hook_.Set(hook, ctx);
  base->PlbSetFrameHook(hook != nullptr ? &HookForwarders::Frame : nullptr, this, uint32_t(mode));
  return S_OK;
}

// ---- Tone tables ---------------------------------------------------------------------------

namespace {

// Deep models take both forms of a table or neither: one form alone would leave the
// other pipeline form without it.
bool OneFormOnly(const ModelRecord* record, const uint8_t* table8, const uint16_t* table16) {
  return record != nullptr && record->maxbitdepth > 8 && ((table8 == nullptr) != (table16 == nullptr));
}

}  // namespace

HRESULT BaseImpl::put_Linear(const uint8_t* table8, const uint16_t* table16) {
  if (OneFormOnly(record_, table8, table16)) return E_POINTER;
  PlBase* base = BaseOf(pipeline_);
  if (base == nullptr) return E_NOTIMPL;
  base->m_linear8 = table8;
  base->m_linear16 = table16;
  if (const auto p = base->pipeline8()) return PL_SetLinear(p, table8, nullptr);
  if (const auto p = base->pipeline16()) return PL_SetLinear(p, nullptr, table16);
  return S_OK;
}

HRESULT BaseImpl::put_Curve(const uint8_t* table8, const uint16_t* table16) {
  if (record_ == nullptr || record_->supportcurve == 0) return E_NOTIMPL;
  if (OneFormOnly(record_, table8, table16)) return E_POINTER;
  PlBase* base = BaseOf(pipeline_);
  if (base == nullptr) return E_NOTIMPL;
  base->m_curve8 = table8;
  base->m_curve16 = table16;
  HRESULT hr = S_OK;
  for (const auto& p : {base->pipeline8(), base->pipeline16()}) {
    if (p != nullptr) hr = PL_SetUserCurve(p, table8, table16);
  }
  return hr;
}

}  // namespace ostrel
