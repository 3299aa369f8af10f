// IUpdate's SPI programming slot on USB cameras: the image is played through the
// camera's SPI bridge (vendor requests of its USB part).
#include "base/log/trace_log.h"
#include "base/usb/cusb.h"
#include "device/accessory/fpga_image_length.h"
#include "device/accessory/fpga_spi_player.h"
#include "device/accessory/usb_control_channel.h"
#include "device/camera/base_impl.h"

namespace ostrel {

HRESULT BaseImpl::ProgramFpga(uint32_t action, const void* data, FlashProgress progress, void* ctx) {
  if (usb_ == nullptr) return E_NOTIMPL;
  if (data == nullptr) return E_POINTER;
  const std::optional<std::span<const uint8_t>> image = accessory::NamedFpgaImage(data);
  if (!image) {
    // Reading the image's own length field first would read past an unknown buffer.
    OSTREL_TRACE_ERROR("%s: image length not given", "ProgramFpga");
    return E_INVALIDARG;
  }
  accessory::UsbControlChannel bridge(*usb_);
  return accessory::ProgramFpgaSpi(bridge, int(action), *image, progress, ctx);
}

}  // namespace ostrel
