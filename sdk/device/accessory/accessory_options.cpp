#include <cstdint>

#include "base/log/trace_log.h"
#include "base/sensor/cam.h"
#include "catalogue/model_record.h"
#include "device/accessory/accessory_handle.h"

namespace ostrel {

namespace {

constexpr uint32_t kOptionWheelSlots = 72;
constexpr uint32_t kOptionWheelPosition = 73;
constexpr uint32_t kOptionBlockLoaded = 0x1002;
constexpr uint32_t kOptionOpenResult = 59;

IFILTERWHEEL* WheelOf(AccessoryPart& part, uint64_t flags) {
  return (flags & kFlagFilterWheel) != 0 ? part.Wheel() : nullptr;
}

}  // namespace

HRESULT AccessoryPutOption(AccessoryPart& part, uint64_t model_flags, uint32_t option, int32_t value) {
  IFILTERWHEEL* wheel = WheelOf(part, model_flags);
  if (wheel == nullptr) return E_NOTIMPL;
  switch (option) {
    case kOptionWheelSlots:
      OSTREL_TRACE("%s: slot = %d", "putAccessoryOption", value);
      return wheel->FilterWheelSetSlot(value);
    case kOptionWheelPosition:
      OSTREL_TRACE("%s: position = %d", "putAccessoryOption", value);
      return wheel->FilterWheelSetPosition(value);
    default: return E_NOTIMPL;
  }
}

HRESULT AccessoryGetOption(AccessoryPart& part, uint64_t model_flags, uint32_t option, int32_t* value) {
  // A value-less answer: the result alone tells whether the block was loaded.
  if (option == kOptionBlockLoaded) return part.BlockLoaded() ? S_OK : E_NOTIMPL;
  IFILTERWHEEL* wheel = WheelOf(part, model_flags);
  if (wheel == nullptr || (option != kOptionWheelSlots && option != kOptionWheelPosition)) return E_NOTIMPL;
  if (value == nullptr) return E_POINTER;
  const HRESULT answer = option == kOptionWheelSlots ? wheel->FilterWheelGetSlotCount() : wheel->FilterWheelGetPosition();
  // -1 is a position (still turning); anything below it is a failure.
  if (answer < -1) return answer;
  *value = answer;
  return S_OK;
}

HRESULT AccessoryFovo(AccessoryPart& part, uint64_t model_flags, int32_t code, int32_t value, int32_t* result) {
  IFovo* fovo = (model_flags & kFlagFocuser) != 0 ? part.Fovo() : nullptr;
  return fovo != nullptr ? fovo->FocuserDispatch(code, value, result) : E_NOTIMPL;
}

// Every accessory handle is ImplUsb<device part, AccessoryImpl>: the device part is a
// sibling base of this object.
AccessoryPart& AccessoryImpl::Part() { return dynamic_cast<AccessoryPart&>(*this); }

HRESULT AccessoryImpl::put_Option(uint32_t option, int32_t value) {
  return AccessoryPutOption(Part(), ModelFlags(), option, value);
}

HRESULT AccessoryImpl::get_Option(uint32_t option, int32_t* value) {
  // The device part's open result is every device's: the update road asks it of the
  // update device before it writes anything.
  if (option == kOptionOpenResult) {
    if (value == nullptr) return E_POINTER;
    *value = dynamic_cast<Cam&>(*this).m_status.load();
    return S_OK;
  }
  return AccessoryGetOption(Part(), ModelFlags(), option, value);
}

HRESULT AccessoryImpl::Fovo(int32_t code, int32_t value, int32_t* result) {
  return AccessoryFovo(Part(), ModelFlags(), code, value, result);
}

}  // namespace ostrel
