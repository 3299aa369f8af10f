// The steps of an update around the flash sequence: the package is loaded and checked
// before the camera is opened in update mode, the package must name the camera's model
// and hardware version, and the camera is closed again in every case.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "device/accessory/firmware_update.h"

namespace ostrel::accessory {

// A camera opened for an update.
class UpdateCamera : public UpdateDevice {
 public:
  // The device part's open status (a failure is answered as it stands).
  virtual HRESULT OpenStatus() = 0;
  virtual std::string ModelName() = 0;
  virtual HRESULT HardwareVersion(std::string& text) = 0;
  virtual void Close() = 0;
};

// Opens the camera named by the open text ("<identifier>;updatefw="); null when none.
using UpdateOpener = std::function<std::shared_ptr<UpdateCamera>(const std::string& open_text)>;

// Null identifier or path: E_POINTER; empty: E_INVALIDARG; a package that does not load,
// a camera that does not open, a model or hardware version the package does not name:
// E_INVALIDARG; else the update's result.
HRESULT UpdateCameraFromFile(const char* identifier, const char* path, const UpdateOpener& open,
                             FpgaProgress progress, void* context);

}  // namespace ostrel::accessory
