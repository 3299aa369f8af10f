// Queries of the model and its formats, and the slots that are another slot or an
// option under an older name: bit depth, pixel format, pixel size, model flags, the
// pixel formats the pipeline base supports and those the device lists.
#include <algorithm>
#include <cstdint>

#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_pipeline.h"
#include "device/camera/frame_formats.h"

namespace ostrel {
namespace {

constexpr uint32_t kOptionBitDepth = 6, kOptionPixelFormat = 26;

}  // namespace

HRESULT BaseImpl::get_BitDepth(int32_t* deep) {
  if (pipeline_ == nullptr) return E_NOTIMPL;
  if (deep == nullptr) return E_POINTER;
  *deep = RawFormatOf(pipeline_->PixelFormat()).depth > 8 ? 1 : 0;
  return S_OK;
}

HRESULT BaseImpl::put_BitDepth(int32_t value) { return put_Option(kOptionBitDepth, value); }

HRESULT BaseImpl::get_PixelFormat(int32_t* format) {
  if (format == nullptr) return E_POINTER;
  return get_Option(kOptionPixelFormat, format);
}

HRESULT BaseImpl::put_PixelFormat(int32_t format) { return put_Option(kOptionPixelFormat, format); }

HRESULT BaseImpl::put_Temperature(int16_t target) { return put_TECTarget(target); }

HRESULT BaseImpl::get_ModelFlags(uint64_t* flags) {
  if (flags == nullptr) return E_POINTER;
  *flags = ModelFlags();
  return S_OK;
}

HRESULT BaseImpl::get_PixelSize(uint32_t index, float* x, float* y) {
  if (model_ == nullptr || record_ == nullptr || record_->restab == nullptr || index >= model_->preview)
    return E_INVALIDARG;
  if (x == nullptr && y == nullptr) return E_POINTER;
  const ResolutionEntry& r = record_->restab[index];
  const float denominator = r.denominator != 0 ? float(r.denominator) : 1.0f;
  const uint8_t bin_x = device_ != nullptr ? device_->m_bin_x.load() : 1;
  const uint8_t bin_y = device_ != nullptr ? device_->m_bin_y.load() : 1;
  if (x != nullptr) *x = model_->xpixsz * float(r.numerator) * float(bin_x) / denominator;
  if (y != nullptr) *y = model_->ypixsz * float(r.numerator) * float(bin_y) / denominator;
  return S_OK;
}

HRESULT BaseImpl::get_PixelFormatSupport(int8_t index, int32_t* format) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr) return E_NOTIMPL;
  if (format == nullptr) return E_POINTER;
  if (index == -1) {
    *format = base->m_format_count;
    return S_OK;
  }
  if (index < 0) return E_INVALIDARG;
  int32_t seen = 0;
  for (uint8_t f = 0; f < base->m_supported.size(); ++f) {
    if (base->m_supported[f] == 0) continue;
    if (seen++ == index) {
      *format = f;
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

HRESULT BaseImpl::get_DevicePixelFormats(int8_t index, uint32_t* format) {
  if (device_ == nullptr) return E_NOTIMPL;
  const CapabilityList list = device_->GetCapabilityList();
  const uint16_t count = uint16_t(std::min<size_t>(list.count, list.values.size()));
  if (count == 0) return E_NOTIMPL;
  if (format == nullptr) return E_POINTER;
  if (index == -1) {
    *format = count;
    return S_OK;
  }
  if (index < 0 || index >= count) return E_INVALIDARG;
  *format = list.values[uint8_t(index)];
  return S_OK;
}

}  // namespace ostrel
