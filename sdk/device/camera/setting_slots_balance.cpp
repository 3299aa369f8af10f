// One-shot white and black balance, the auxiliary rectangles they and auto exposure
// measure in, and the level-range slots. A one-shot balance runs on the next frame
// the pipeline measures: the slot keeps the caller's completion here and gives the
// pipeline base a forwarder that reports through the camera object's ImplCallback.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_pipeline.h"
#include "pipeline/pipeline.h"

namespace ostrel {

namespace {

constexpr uint64_t kFlagIspRects = 1ull << 53;  // exposure rectangle measured by the camera

PlBase* BaseOf(CameraPipeline* seam) { return seam != nullptr ? seam->Base() : nullptr; }
PipelineRef PipelineOf(CameraPipeline* seam) {
  PlBase* base = BaseOf(seam);
  return base != nullptr ? base->pipeline() : nullptr;
}

// Replaces the pipeline base's pending completion; the old one never fires.
void InstallCompletion(std::atomic<PlBase::Completion*>& slot, void (*fn)(int32_t, int32_t, void*), void* ctx) {
  delete slot.exchange(new PlBase::Completion{fn, ctx});
}

// The rules of the auxiliary rectangle slots, by `which`.
enum AuxRect : int { kAuxAll = 0, kAuxWhite = 1, kAuxExposure = 2, kAuxBlack = 3 };
struct AuxRectRule {
  bool colour_only;     // white balance: refused on monochrome models
  uint64_t push_flags;  // model flags that push the rectangle to the camera (0: always try)
};
constexpr AuxRectRule kAuxRules[4] = {
    {false, 0},                          // exposure, white and black together
    {true, kFlagIsp},                    // white balance
    {false, kFlagIsp | kFlagIspRects},   // exposure
    {false, kFlagIsp},                   // black balance
};

// A rectangle fits a pipeline when it is not empty and lies inside the frame.
bool Fits(const OstrelRect& r, const Pipeline& p) {
  return r.left >= 0 && r.left < r.right && r.right <= p.Width && r.top >= 0 && r.top < r.bottom &&
         r.bottom <= p.Height;
}

int32_t* RectOf(Pipeline& p, int which) {
  switch (which) {
    case kAuxWhite: return p.AwbRectPx;
    case kAuxBlack: return p.AbbRectPx;
    default: return p.AeRectPx;
  }
}

}  // namespace

// ---- One-shot balances ---------------------------------------------------------------------

struct BalanceForwarders {
  // The pipeline's completions carry two values: temperature and tint, or the first
  // gain or level only, so the full gains and levels are read back from the pipeline.
  static void TempTint(int32_t temp, int32_t tint, void* ctx) {
    auto* self = static_cast<BaseImpl*>(ctx);
    self->OnTempTint(temp, tint);
    // The balance the pipeline made raises its event after the caller's completion.
    self->EvtCallback(OSTREL_EVENT_TEMPTINT, 0, nullptr);
  }
  static void Gains(int32_t, int32_t, void* ctx) {
    auto* self = static_cast<BaseImpl*>(ctx);
    int32_t gains[3] = {0, 0, 0};
    if (const auto p = PipelineOf(self->pipeline_)) {
      std::lock_guard<std::mutex> build(p->BuildMutex);
      for (int c = 0; c < 3; ++c) gains[c] = p->WbGain[c] - 128;
    }
    self->OnWhiteBalance(gains);
  }
  static void Black(int32_t, int32_t, void* ctx) {
    auto* self = static_cast<BaseImpl*>(ctx);
    uint16_t levels[3] = {0, 0, 0};
    if (const auto p = PipelineOf(self->pipeline_)) {
      const PlSettings s = PL_SettingsSnapshot(*p);
      for (int c = 0; c < 3; ++c) levels[c] = s.BlackBalance[c];
    }
    self->OnBlackBalance(levels);
  }

  // What every one-shot balance does once its checks passed and the caller's
  // completion is kept: the pipeline base gets the forwarder, the pipeline the request
  // for its next frame.
  static HRESULT Request(BaseImpl& self, std::atomic<PlBase::Completion*> PlBase::*slot,
                         void (*forwarder)(int32_t, int32_t, void*), const char* tag, bool white) {
    PlBase* base = BaseOf(self.pipeline_);
    const auto pipeline = PipelineOf(self.pipeline_);
    if (pipeline == nullptr) return E_UNEXPECTED;
    OSTREL_TRACE("%s", tag);
    InstallCompletion(base->*slot, forwarder, &self);
    OSTREL_TRACE("PL_%s", tag);
    if (!white) {
      pipeline->AbbRequest.store(1);
      return S_OK;
    }
    if (PlIsMono(*pipeline)) return E_NOTIMPL;
    pipeline->AwbRequest.store(1);
    return S_OK;
  }
};

HRESULT BaseImpl::AwbOnce(TempTintCallback callback, void* ctx) {
  if ((ModelFlags() & kFlagMono) != 0) return E_NOTIMPL;
  if (!started()) return E_UNEXPECTED;
  if (!config_->temptint) return E_NOTIMPL;
  awb_once_cb_.Set(callback, ctx);
  return BalanceForwarders::Request(*this, &PlBase::m_wb_once, &BalanceForwarders::TempTint, "AwbOnce", true);
}

HRESULT BaseImpl::AwbInit(WhiteBalanceCallback callback, void* ctx) {
  if ((ModelFlags() & kFlagMono) != 0) return E_NOTIMPL;
  if (!started()) return E_UNEXPECTED;
  if (config_->temptint) return E_NOTIMPL;
  awb_init_cb_.Set(callback, ctx);
  return BalanceForwarders::Request(*this, &PlBase::m_wb_init, &BalanceForwarders::Gains, "AwbInit", true);
}

HRESULT BaseImpl::AbbOnce(BlackBalanceCallback callback, void* ctx) {
  if (!started()) return E_UNEXPECTED;
  abb_once_cb_.Set(callback, ctx);
  return BalanceForwarders::Request(*this, &PlBase::m_bb_once, &BalanceForwarders::Black, "AbbOnce", false);
}

// ---- Auxiliary rectangles --------------------------------------------------------------------

HRESULT BaseImpl::PutAuxRect(int which, const OstrelRect* rect) {
  const AuxRectRule& rule = kAuxRules[which];
  if (rule.colour_only && (ModelFlags() & kFlagMono) != 0) return E_NOTIMPL;
  if (rect == nullptr) return E_POINTER;
  PlBase* base = BaseOf(pipeline_);
  const auto pipeline = PipelineOf(pipeline_);
  if (pipeline == nullptr) return E_UNEXPECTED;
  if (!Fits(*rect, *pipeline)) return E_INVALIDARG;
  const int32_t pixels[4] = {rect->left, rect->top, rect->right, rect->bottom};
  {
    // Frames measure in these rectangles; a setter's build keeps them whole.
    PlBuild build(*pipeline);
    for (int w : {kAuxWhite, kAuxExposure, kAuxBlack}) {
      if (which == kAuxAll || which == w) std::copy(pixels, pixels + 4, RectOf(*pipeline, w));
    }
  }
  if (rule.push_flags == 0 || (ModelFlags() & rule.push_flags) != 0) base->PlbSetIspRects();
  // The combined slot answers 1 when it is done.
  return which == kAuxAll ? S_FALSE : S_OK;
}

HRESULT BaseImpl::GetAuxRect(int which, OstrelRect* rect) {
  if (kAuxRules[which].colour_only && (ModelFlags() & kFlagMono) != 0) return E_NOTIMPL;
  if (rect == nullptr) return E_POINTER;
  const auto pipeline = PipelineOf(pipeline_);
  if (pipeline == nullptr) return E_UNEXPECTED;
  PlBuild build(*pipeline);
  // The combined slot reads the white-balance rectangle.
  const int32_t* r = RectOf(*pipeline, which == kAuxAll ? kAuxWhite : which);
  *rect = OstrelRect{r[0], r[1], r[2], r[3]};
  return S_OK;
}

HRESULT BaseImpl::put_AuxRect(const OstrelRect* rect) { return PutAuxRect(kAuxAll, rect); }
HRESULT BaseImpl::get_AuxRect(OstrelRect* rect) { return GetAuxRect(kAuxAll, rect); }
HRESULT BaseImpl::put_AWBAuxRect(const OstrelRect* rect) { return PutAuxRect(kAuxWhite, rect); }
HRESULT BaseImpl::get_AWBAuxRect(OstrelRect* rect) { return GetAuxRect(kAuxWhite, rect); }
HRESULT BaseImpl::put_AEAuxRect(const OstrelRect* rect) { return PutAuxRect(kAuxExposure, rect); }
HRESULT BaseImpl::get_AEAuxRect(OstrelRect* rect) { return GetAuxRect(kAuxExposure, rect); }
HRESULT BaseImpl::put_ABBAuxRect(const OstrelRect* rect) { return PutAuxRect(kAuxBlack, rect); }
HRESULT BaseImpl::get_ABBAuxRect(OstrelRect* rect) { return GetAuxRect(kAuxBlack, rect); }

HRESULT BaseImpl::put_AEAuxRectShow(int32_t on) {
  const auto pipeline = PipelineOf(pipeline_);
  if (pipeline == nullptr) return E_UNEXPECTED;
  pipeline->ShowAeRect.store(on != 0 ? 1 : 0);
  return S_OK;
}

HRESULT BaseImpl::get_AEAuxRectShow(int32_t* on) {
  if (on == nullptr) return E_POINTER;
  const auto pipeline = PipelineOf(pipeline_);
  if (pipeline == nullptr) return E_UNEXPECTED;
  *on = pipeline->ShowAeRect.load();
  return S_OK;
}

// ---- Level ranges --------------------------------------------------------------------------

HRESULT BaseImpl::LevelRangeAuto() {
  if (!started()) return E_UNEXPECTED;
  PlBase* base = BaseOf(pipeline_);
  if (base == nullptr) return E_NOTIMPL;
  OSTREL_TRACE("%s", "LevelRangeAuto");
  return base->LevelRangeAuto();
}

HRESULT BaseImpl::put_LevelRangeV2(uint16_t mode, const OstrelRect* rect, const uint16_t* low, const uint16_t* high) {
  PlBase* base = BaseOf(pipeline_);
  if (base == nullptr || device_ == nullptr) return E_NOTIMPL;
  if (rect != nullptr) {
    // The camera measures in columns of its alignment.
    const int32_t align = device_->GetLevelRangeAlign() != 0 ? device_->GetLevelRangeAlign() : 4;
    if (rect->left % align != 0 || (rect->right - rect->left) % align != 0) return E_INVALIDARG;
  }
  const RoiRect region = rect != nullptr ? RoiRect{rect->left, rect->top, rect->right, rect->bottom} : RoiRect{};
  return base->SetLevelRangeV2(int16_t(mode), rect != nullptr ? &region : nullptr, low, high);
}

HRESULT BaseImpl::get_LevelRangeV2(uint16_t* mode, OstrelRect* rect, uint16_t* low, uint16_t* high) {
  PlBase* base = BaseOf(pipeline_);
  if (base == nullptr) return E_NOTIMPL;
  if (mode == nullptr || rect == nullptr) return E_POINTER;
  int16_t m = 0;
  RoiRect region{};
  const HRESULT hr = base->GetLevelRangeV2(&m, &region, low, high);
  if (FAILED(hr)) return hr;
  *mode = uint16_t(m);
  *rect = OstrelRect{region.left, region.top, region.right, region.bottom};
  return hr;
}

}  // namespace ostrel
