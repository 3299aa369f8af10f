#include "device/accessory/update_entry.h"

#include "device/camera_id.h"

namespace ostrel::accessory {

HRESULT UpdateCameraFromFile(const char* identifier, const char* path, const UpdateOpener& open,
                             FpgaProgress progress, void* context) {
  if (identifier == nullptr || path == nullptr) return E_POINTER;
  if (*identifier == '\0' || *path == '\0') return E_INVALIDARG;
  const std::string bare = StripCamId(identifier);
  FirmwarePackage package;
  if (!LoadFirmwarePackage(path, package)) return E_INVALIDARG;
  const std::shared_ptr<UpdateCamera> camera = open(bare + ";updatefw=");
  if (camera == nullptr) return E_INVALIDARG;
  HRESULT hr = camera->OpenStatus();
  if (SUCCEEDED(hr)) {
    std::string hardware;
    const bool range_set = package.hardware[0] | package.hardware[1] | package.hardware[2] | package.hardware[3];
    if (!MatchPackageModel(camera->ModelName(), package))
      hr = E_INVALIDARG;
    else if (range_set && (FAILED(camera->HardwareVersion(hardware)) || !HardwareVersionAccepted(package, hardware)))
      hr = E_INVALIDARG;
    else
      hr = RunFirmwareUpdate(*camera, package, progress, context);
  }
  camera->Close();
  return hr;
}

}  // namespace ostrel::accessory
