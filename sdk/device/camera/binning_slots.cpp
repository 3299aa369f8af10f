// The device's own binning modes: the lists of binning values ("1x1", "2x2", ...) and
// methods the device part names, the current choice, and the switch. A new value
// changes the frame size the sensor delivers, so it is taken only while the camera is
// stopped and no worker thread exists; a new method alone is taken at any time.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_pipeline.h"

namespace ostrel {
namespace {

const char* Shown(const char* text) { return text != nullptr ? text : "(null)"; }

// The entry a caller's text names: null keeps `current`, empty is entry 0; -1 when
// the list has no such text.
int32_t EntryOf(const NameList& list, const char* text, uint8_t current) {
  if (text == nullptr) return current;
  if (text[0] == '\0') return 0;
  for (uint16_t i = 0; i < list.count && i < list.values.size(); ++i)
    if (list.values[i] != nullptr && std::strcmp(list.values[i], text) == 0) return i;
  return -1;
}

const char* TextAt(const NameList& list, uint32_t index) {
  return index < list.count && index < list.values.size() ? list.values[index] : nullptr;
}

}  // namespace

bool BaseImpl::WorkerThreadsExist() const {
  return grab_thread_ != nullptr || pipeline_thread_ != nullptr || callback_thread_ != nullptr ||
         event_thread_ != nullptr;
}

HRESULT BaseImpl::get_BinningNumber() { return device_ != nullptr ? HRESULT(device_->GetBinningList().count) : 0; }

HRESULT BaseImpl::BinningText(bool method, uint32_t index, const char** text) {
  if (device_ == nullptr) return E_NOTIMPL;
  const NameList list = method ? device_->GetBinningMethodList() : device_->GetBinningList();
  if (list.count == 0) return E_NOTIMPL;
  if (index >= list.count) return E_INVALIDARG;
  if (text != nullptr) *text = TextAt(list, index);
  return S_OK;
}

HRESULT BaseImpl::get_BinningValue(uint32_t index, const char** value) { return BinningText(false, index, value); }

HRESULT BaseImpl::get_BinningMethod(uint32_t index, const char** method) { return BinningText(true, index, method); }

HRESULT BaseImpl::get_Binning(const char** value, const char** method) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (device_ == nullptr || base == nullptr) return E_NOTIMPL;
  const NameList values = device_->GetBinningList();
  if (values.count == 0) return E_NOTIMPL;
  if (value != nullptr) *value = TextAt(values, base->m_bin_index);
  if (method != nullptr) *method = TextAt(device_->GetBinningMethodList(), base->m_bin_method);
  return S_OK;
}

HRESULT BaseImpl::put_Binning(const char* value, const char* method) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (device_ == nullptr || base == nullptr) return E_NOTIMPL;
  const NameList values = device_->GetBinningList();
  if (values.count == 0) return E_NOTIMPL;
  OSTREL_TRACE("%s: %s, %s", "put_Binning", Shown(value), Shown(method));
  if (value == nullptr && method == nullptr) return S_FALSE;
  const int32_t value_index = EntryOf(values, value, base->m_bin_index);
  if (value_index < 0) {
    OSTREL_TRACE("%s: bad, %s", "put_Binning", value);
    return E_INVALIDARG;
  }
  const NameList methods = device_->GetBinningMethodList();
  const int32_t method_index = EntryOf(methods, method, base->m_bin_method);
  if (method_index < 0) {
    OSTREL_TRACE("%s: bad, %s", "put_Binning", method);
    return E_INVALIDARG;
  }
  const bool new_value = value_index != base->m_bin_index, new_method = method_index != base->m_bin_method;
  if (!new_value && !new_method) {
    OSTREL_TRACE("%s: sfalse, %hhu, %hhu", "put_Binning", uint8_t(value_index), uint8_t(method_index));
    return S_FALSE;
  }
  // The frame size may not change under running threads; a refused value leaves the
  // method as it was too.
  if (new_value && (started() || WorkerThreadsExist())) {
    OSTREL_TRACE_ERROR("%s: unexpected", "put_Binning");
    return E_UNEXPECTED;
  }
  base->m_bin_method = uint8_t(method_index);
  if (new_value) {
    // A region of the old frame size means nothing in the new one.
    base->ClearRoi();
    base->m_bin_index = uint8_t(value_index);
    uint8_t bin_x = 1, bin_y = 1;
    const char* text = TextAt(values, uint32_t(value_index));
    if (text == nullptr || std::sscanf(text, "%hhux%hhu", &bin_x, &bin_y) != 2 || bin_x == 0 || bin_y == 0) {
      // A device text that names no factors leaves the frame unbinned, not empty.
      bin_x = bin_y = 1;
    }
    device_->m_bin_x = bin_x;
    device_->m_bin_y = bin_y;
    OSTREL_TRACE("%s: bin = %hhux%hhu", "SetBin", bin_x, bin_y);
    base->PlbInit(base->m_pixel_format, false);
    RestoreRoi();
  }
  device_->ApplyBinning();
  OSTREL_TRACE("%s: ok, %s, %s", "put_Binning", Shown(value), Shown(method));
  return S_OK;
}

}  // namespace ostrel
