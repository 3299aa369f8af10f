// IST4 of the camera object: guide pulses through the camera's own ST4 port.
#include "base/usb/cusb.h"
#include "device/accessory/st4_guide.h"
#include "device/accessory/st4_pulse.h"
#include "device/accessory/usb_control_channel.h"
#include "device/camera/base_impl.h"

namespace ostrel {

HRESULT BaseImpl::ST4PlusGuide(uint32_t direction, uint32_t duration) {
  if (!accessory::St4PulseValid(direction, duration)) return E_INVALIDARG;
  const HRESULT open = EnsureOpen();
  if (FAILED(open)) return open;
  if (usb_ == nullptr) return E_NOTIMPL;
  accessory::UsbControlChannel channel(*usb_);
  return accessory::St4UsbPulse(channel, direction, duration);
}

HRESULT BaseImpl::ST4PlusGuideState() {
  const HRESULT open = EnsureOpen();
  if (FAILED(open)) return open;
  if (usb_ == nullptr) return E_NOTIMPL;
  accessory::UsbControlChannel channel(*usb_);
  return accessory::St4UsbState(channel);
}

}  // namespace ostrel
