// IStillImage: the still resolution of the camera object; and the nominal frame rate
// of a resolution (IInternal), from the same resolution list. A still resolution i has
// the size of entry i of the model's resolution list; only the first `still` entries
// are still resolutions.
#include "base/log/trace_log.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_pipeline.h"

namespace ostrel {

namespace {

// True when `index` names a still resolution that the list holds.
bool StillIndexValid(const ModelInfo* model, uint32_t index) {
  return model != nullptr && index < model->still && index < model->preview;
}

}  // namespace

uint32_t BaseImpl::get_StillResolutionNumber() { return model_ != nullptr ? model_->still : 0; }

HRESULT BaseImpl::put_StillSize(int32_t width, int32_t height) {
  if (model_ != nullptr) {
    for (uint32_t i = 0; i < model_->preview && i < 16; ++i) {
      if (int64_t(model_->res[i].width) != width || int64_t(model_->res[i].height) != height) continue;
      if (i >= model_->still) return E_INVALIDARG;
      still_index_ = uint8_t(i);
      return S_OK;
    }
  }
  OSTREL_TRACE_ERROR("%s: bad, %d x %d", "put_StillSize", width, height);
  return E_INVALIDARG;
}

HRESULT BaseImpl::get_StillSize(int32_t* width, int32_t* height) {
  if (!StillIndexValid(model_, still_index_)) return E_INVALIDARG;
  if (width != nullptr) *width = int32_t(model_->res[still_index_].width);
  if (height != nullptr) *height = int32_t(model_->res[still_index_].height);
  return S_OK;
}

HRESULT BaseImpl::put_eStillSize(uint32_t index) {
  if (model_ == nullptr || index >= model_->still) return E_INVALIDARG;
  still_index_ = uint8_t(index);
  return S_OK;
}

HRESULT BaseImpl::get_eStillSize(uint32_t* index) {
  if (model_ == nullptr || model_->still == 0) return E_INVALIDARG;
  if (index == nullptr) return E_POINTER;
  *index = still_index_;
  return S_OK;
}

HRESULT BaseImpl::get_StillResolution(uint32_t index, int32_t* width, int32_t* height) {
  if (!StillIndexValid(model_, index) || index >= 16) return E_INVALIDARG;
  // Either output may be left out.
  if (width != nullptr) *width = int32_t(model_->res[index].width);
  if (height != nullptr) *height = int32_t(model_->res[index].height);
  return S_OK;
}

uint32_t BaseImpl::get_ResolutionFrameRateN(uint32_t index) {
  constexpr uint32_t kDefaultRate = 25;  // a list entry of 0 means the common video rate
  if (record_ == nullptr || record_->restab == nullptr || model_ == nullptr || model_->preview == 0)
    return kDefaultRate;
  if (index >= model_->preview) index = 0;
  const uint32_t rate = record_->restab[index].fps;
  return rate != 0 ? rate : kDefaultRate;
}

uint32_t BaseImpl::get_ResolutionFrameRate() {
  return get_ResolutionFrameRateN(pipeline_ != nullptr ? pipeline_->ResolutionIndex() : 0);
}

}  // namespace ostrel
