// Slots that hand a request to the device part or the pipeline base nearly as they
// come: raw vendor requests, hardware event sources, the self-trigger settings, the
// focus-motor record, and reloading the defect-pixel tables.
#include <cstdint>
#include <cstring>

#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "base/sensor/capability.h"
#include "base/usb/cusb.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_pipeline.h"
#include "usb/protocol_constants.h"

namespace ostrel {
namespace {

constexpr uint64_t kFlagFocusMotor = 1ULL << 37;
constexpr uint64_t kFlagSelfTrigger = 1ULL << 54;
constexpr size_t kFocusMotorRecordBytes = 28;

}  // namespace

HRESULT BaseImpl::VenReq(uint8_t scramble, uint8_t request, uint8_t direction, uint16_t value, uint16_t index,
                         void* buffer, uint32_t length, uint32_t* transferred) {
  if (usb_ == nullptr) return E_NOTIMPL;
  if (scramble != 0) {
    // The same key the register forms of this open use.
    const uint16_t key = usb::protocol::RequestKey(usb_->token());
    value ^= key;
    index ^= key;
  }
  return usb_->VenReq({direction, request, value, index}, buffer, length, transferred, true);
}

// The device part's switch takes the source and on/off only: the value has no place
// in it.
HRESULT BaseImpl::SetHwEvent(uint32_t type, int32_t on, int32_t) {
  if (device_ == nullptr) return E_NOTIMPL;
  return device_->EnableHwEvent(uint16_t(type), on != 0 ? 1 : 0);
}

HRESULT BaseImpl::put_SelfTrigger(const void* settings) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if ((ModelFlags() & kFlagSelfTrigger) == 0 || base == nullptr) return E_NOTIMPL;
  if (settings == nullptr) return E_POINTER;
  return base->SetSelfTrigger(static_cast<const uint8_t*>(settings));
}

HRESULT BaseImpl::get_SelfTrigger(void* settings) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if ((ModelFlags() & kFlagSelfTrigger) == 0 || base == nullptr) return E_NOTIMPL;
  if (settings == nullptr) return E_POINTER;
  std::memcpy(settings, base->m_self_trigger.data(), base->m_self_trigger.size());
  return S_OK;
}

// No model here drives a focus motor of its own; the record of one without a
// position source is all zeros.
HRESULT BaseImpl::get_FocusMotor(void* record) {
  if ((ModelFlags() & kFlagFocusMotor) == 0) return E_NOTIMPL;
  if (record == nullptr) return E_POINTER;
  std::memset(record, 0, kFocusMotorRecordBytes);
  return S_OK;
}

HRESULT BaseImpl::ResetDefect() {
  OSTREL_TRACE("%s", "ResetDefect");
  if (device_ == nullptr) return E_NOTIMPL;
  if ((device_->GetCaps() & kCapHwDefect) != 0) return device_->ResetDefect();
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr) return E_NOTIMPL;
  // The tables are read by the pipeline thread: the stream pauses while they change.
  if (started() && OnWorkerThread()) return kWrongThread;
  ControlScope control(control_);
  const bool interrupted = started();
  if (interrupted) stopStep();
  base->DefectClear();
  base->OnRawDefect(nullptr, 0);
  const HRESULT hr = base->PlbInitDefect();
  if (interrupted) startStep(false);
  return hr;
}

}  // namespace ostrel
