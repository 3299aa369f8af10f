// Setting slots of the camera object that change the image pipeline.
#include <cstdint>

#include "base/log/trace_log.h"
#include "base/plbase/pixel_formats.h"
#include "base/plbase/plbase.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_pipeline.h"
#include "pipeline/pipeline.h"

namespace ostrel {

namespace {

// Black levels are sample values: a level must lie below 2^bits of the deepest
// sample the camera can deliver now (8 bits when the model or the current format is
// 8 bits deep, else by the deepest raw format the model offers).
uint32_t BlackBalanceLimit(const ModelRecord& record, uint64_t flags, uint8_t format) {
  if (record.maxbitdepth <= 8 || BitsOfFormat(format) <= 8) return 256;
  if ((flags & 0x1000) != 0) return 1024;
  if ((flags >> 55 & 1) != 0) return 2048;
  if ((flags >> 13 & 1) != 0 || (flags >> 33 & 1) != 0 || (flags >> 53 & 1) != 0) return 4096;
  if ((flags & 0x4000) != 0) return 16384;
  return 65536;
}

}  // namespace

HRESULT BaseImpl::put_BlackBalance(const uint16_t* levels) {
  if (levels == nullptr) return E_POINTER;
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr || record_ == nullptr) return E_NOTIMPL;
  if ((ModelFlags() & kFlagMono) != 0 && (levels[0] != levels[1] || levels[1] != levels[2])) return E_INVALIDARG;
  const uint32_t limit = BlackBalanceLimit(*record_, ModelFlags(), base->m_pixel_format);
  // The limit itself is 2^bits, one above the largest sample: refused.
  for (int i = 0; i < 3; ++i)
    if (levels[i] >= limit) return E_INVALIDARG;
  Pipeline* pipeline = base->pipeline();
  if (pipeline == nullptr) return E_UNEXPECTED;
  OSTREL_TRACE("%s: %d, %d, %d", "PL_SetBlackBalance", levels[0], levels[1], levels[2]);
  return PL_SetBlackBalance(pipeline, levels);
}

HRESULT BaseImpl::get_BlackBalance(uint16_t* levels) {
  if (levels == nullptr) return E_POINTER;
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr) return E_NOTIMPL;
  Pipeline* pipeline = base->pipeline();
  if (pipeline == nullptr) return E_UNEXPECTED;
  const PlSettings settings = PL_SettingsSnapshot(*pipeline);
  for (int i = 0; i < 3; ++i) levels[i] = settings.BlackBalance[i];
  return S_OK;
}

}  // namespace ostrel
