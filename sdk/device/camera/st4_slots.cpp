// IST4 of the camera object: guide pulses through the camera's own ST4 port, as the
// camera's sensor part sends them (a model may count the pulse in its own units).
#include "base/usb/cusb.h"
#include "device/accessory/st4_pulse.h"
#include "device/camera/base_impl.h"

namespace ostrel {

HRESULT BaseImpl::ST4PlusGuide(uint32_t direction, uint32_t duration) {
  if (!accessory::St4PulseValid(direction, duration)) return E_INVALIDARG;
  const HRESULT open = EnsureOpen();
  if (FAILED(open)) return open;
  if (usb_ == nullptr) return E_NOTIMPL;
  return usb_->St4PlusGuide(direction, duration);
}

// S_OK while a pulse runs, S_FALSE otherwise (also when the state cannot be read).
HRESULT BaseImpl::ST4PlusGuideState() {
  const HRESULT open = EnsureOpen();
  if (FAILED(open)) return open;
  if (usb_ == nullptr) return E_NOTIMPL;
  return usb_->St4PlusGuideState() > 0 ? S_OK : S_FALSE;
}

}  // namespace ostrel
