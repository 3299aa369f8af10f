// The two interfaces the accessory devices hand out besides ICam, and what the camera
// object asks of every accessory's device part.
#pragma once

#include <cstdint>

#include "win/hresult.h"

namespace ostrel {

// The motor focuser's one slot: every request by code (handle slot 174, Ostrel_Fovo).
struct IFovo {
  virtual HRESULT FocuserDispatch(int32_t code, int32_t value, int32_t* result) = 0;
};

// The filter wheel's four slots, in this order (camera options 72 and 73 reach them).
struct IFILTERWHEEL {
  virtual HRESULT FilterWheelSetPosition(int32_t value) = 0;
  virtual HRESULT FilterWheelGetPosition() = 0;
  virtual HRESULT FilterWheelSetSlot(int32_t count) = 0;
  virtual HRESULT FilterWheelGetSlotCount() = 0;
};

// The device part of an accessory as its handle sees it.
class AccessoryPart {
 public:
  // Whether the configuration block was loaded from the device's storage at open.
  virtual bool BlockLoaded() const { return false; }
  virtual IFovo* Fovo() { return nullptr; }
  virtual IFILTERWHEEL* Wheel() { return nullptr; }

 protected:
  ~AccessoryPart() = default;
};

}  // namespace ostrel
