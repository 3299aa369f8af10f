// A caller's camera identifier through the open road's parser and the USB forms.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device/camera_id.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ostrel::OpenTarget target = ostrel::ParseOpenIdentifier(text);
  // The bare identifier never keeps the tail, and is never longer than the input.
  if (target.id.find(';') != std::string::npos || target.id.size() > size) __builtin_trap();
  if (const auto usb = ostrel::ParseUsbIdentifier(target.id)) {
    if (usb->form == ostrel::UsbIdentifier::Form::Path && (usb->vendor_id == 0 || usb->product_id == 0))
      __builtin_trap();
  }
  const std::string bare = ostrel::StripCamId(text);
  if (bare.size() > size || bare.find(';') != std::string::npos) __builtin_trap();
  return 0;
}
