// The handle class of an accessory: the USB model handle over its device part, with
// the camera options reduced to the accessory's own, the focuser's request slot, and
// no stored name (the device's settings block owns the start of its storage).
#pragma once

#include <cstdint>

#include "device/accessory/accessory_interfaces.h"
#include "device/camera/impl_usb.h"

namespace ostrel {

// put_Option: 72 and 73 on a filter wheel, E_NOTIMPL for everything else.
HRESULT AccessoryPutOption(AccessoryPart& part, uint64_t model_flags, uint32_t option, int32_t value);
// get_Option: 72 and 73 on a filter wheel, 4098 (settings block loaded) on every one;
// the handle answers the open result (59) as every camera does.
HRESULT AccessoryGetOption(AccessoryPart& part, uint64_t model_flags, uint32_t option, int32_t* value);
// Handle slot 174: the focuser's requests; E_NOTIMPL without the focuser flag.
HRESULT AccessoryFovo(AccessoryPart& part, uint64_t model_flags, int32_t code, int32_t value, int32_t* result);

// The camera object of an accessory; its device part is found beside it in the handle.
class AccessoryImpl : public BaseImpl {
 public:
  HRESULT put_Option(uint32_t option, int32_t value) override;
  HRESULT get_Option(uint32_t option, int32_t* value) override;
  HRESULT Fovo(int32_t code, int32_t value, int32_t* result) override;

 protected:
  using BaseImpl::BaseImpl;
  ~AccessoryImpl() = default;

 private:
  AccessoryPart& Part();
};

template <class Driver>
using ImplAccessory = ImplUsb<Driver, AccessoryImpl>;

}  // namespace ostrel
