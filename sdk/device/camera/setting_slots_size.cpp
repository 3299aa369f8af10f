// The preview resolution slot: the switch rebuilds the pipeline for the new frame size
// and brings back the region stored for that resolution. Only a stopped camera
// without worker threads may switch, since the threads size their buffers by it.
#include <cstdint>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "catalogue/exposure_range.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_pipeline.h"

namespace ostrel {

HRESULT BaseImpl::put_eSize(uint32_t index) {
  const uint32_t count = model_ != nullptr ? model_->preview : 0;
  if (index >= count) {
    OSTREL_TRACE_ERROR("%s: bad, %u", "put_eSize", index);
    return E_INVALIDARG;
  }
  if (started() || WorkerThreadsExist()) {
    OSTREL_TRACE_ERROR("%s: unexpected", "put_eSize");
    return E_UNEXPECTED;
  }
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr || record_ == nullptr) return E_NOTIMPL;
  if (index == base->m_resolution) return S_OK;

  // A region of the old frame size means nothing in the new one.
  base->ClearRoi();
  OSTREL_TRACE("%s: res = %hhu", "SetRes", uint8_t(index));
  base->m_resolution = uint8_t(index);
  if (record_->expotab != nullptr) {
    const ExposureEntry range = ExposureRangeOf(*record_, index);
    base->m_expo_min = range.expomin;
    base->m_expo_max = range.expomax;
    base->m_expo_def = range.defexpo;
  }
  // A precise frame rate is per resolution: the stored one of the old size does not apply.
  if (config_->has_tree() && (ModelFlags() & kFlagBandwidthMode) != 0) base->m_precise = 0;
  base->PlbInit(base->m_pixel_format, false);
  RestoreRoi();
  return S_OK;
}

}  // namespace ostrel
