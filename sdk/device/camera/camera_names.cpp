// Stored camera names by identifier and the legacy enumeration.
#include <cstring>
#include <string>

#include "base/log/library_info.h"
#include "base/log/trace_log.h"
#include "base/sensor/sensor_name_record.h"
#include "base/usb/cusb.h"
#include "catalogue/model_catalogue.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_models.h"
#include "device/camera/camera_open.h"
#include "device/camera_id.h"
#include "device/transport_roads.h"
#include "ostrel.h"

namespace ostrel {
namespace {

HRESULT PutName(const char* camId, const char* name) {
  OSTREL_TRACE("%s%s: arg = (%s, %s)", kExportPrefix, "_put_Name", camId != nullptr ? camId : "",
               name != nullptr ? name : "");
  if (camId == nullptr || *camId == '\0' || name == nullptr) return E_INVALIDARG;
  // The terminator needs a place in the field too: 63 characters are stored, 64 are refused.
  if (std::strlen(name) >= kNameSize) return E_INVALIDARG;
  int resolution = 0;
  // Marker and tail are cut off first, so "@<path>;raw=1" names the same device as the bare path.
  CUsb device(&resolution, StripCamId(camId));
  const HRESULT hr = device.NewHandle();
  if (FAILED(hr)) return hr;
  // An accessory keeps its settings block where the name record would go.
  const ModelRecord* model = FindCameraModel(device.product_id());
  // A device without a record is not taken for an accessory, and its name is written.
  if (model != nullptr && (model->info.flag & kFlagAccessory) != 0) {
    OSTREL_TRACE("%s: accessory, no name", "put_Name");
    return E_NOTIMPL;
  }
  return WriteName(device.Port(), name);
}

HRESULT ReadUsbName(const char* camId, char* name) {
  if (name == nullptr) return E_POINTER;
  return CUsb::ReadNameByPath(StripCamId(camId != nullptr ? camId : ""), name);
}

}  // namespace
}  // namespace ostrel

extern "C" {

OSTREL_API HRESULT Ostrel_put_Name(const char* camId, const char* name) {
  try {
    return ostrel::PutName(camId, name);
  } catch (...) {
    // No exception may cross the C boundary; whatever is thrown becomes a failure code.
    return E_FAIL;
  }
}

OSTREL_API HRESULT DllputName(const char* camId, const char* name) { return Ostrel_put_Name(camId, name); }

OSTREL_API HRESULT Ostrel_get_Name(const char* camId, char name[64]) {
  using namespace ostrel;
  try {
    // The stripped identifier decides the road: '~' asks the network transport, '^' has no names,
    // and the rest is read over USB. A null identifier counts as an empty one.
    const std::string bare = StripCamId(camId != nullptr ? camId : "");
    if (!bare.empty() && bare.front() == '~') {
      // Checked here so that a transport's name function is not handed a null buffer.
      if (name == nullptr) return E_POINTER;
      const TransportRoad* network = TransportFor('~');
      return network != nullptr && network->name != nullptr ? network->name(bare.c_str(), name) : E_UNEXPECTED;
    }
    if (!bare.empty() && bare.front() == '^') return E_NOTIMPL;
    return ReadUsbName(camId, name);
  } catch (...) {
    return E_FAIL;
  }
}

OSTREL_API HRESULT DllgetName(const char* camId, char name[64]) {
  try {
    // Goes straight to the USB read: unlike Ostrel_get_Name, a '~' or '^' identifier is not routed
    // elsewhere.
    return ostrel::ReadUsbName(camId, name);
  } catch (...) {
    return E_FAIL;
  }
}

OSTREL_API unsigned Ostrel_Enum(CameraDevice devices[OSTREL_MAX_CAMERAS]) {
  using namespace ostrel;
  try {
    // Enumerates into a private list so that the caller's entries can be filled field by field.
    // Copying whole entries would hand out the current model pointer where callers of this
    // function expect the legacy block.
    std::vector<CameraDevice> own(OSTREL_MAX_CAMERAS);
    const unsigned count = EnumerateInto(own.data(), EnumKind::kAll);
    // The count is already cut to OSTREL_MAX_CAMERAS, so a null array learns the same number a
    // real one would get.
    if (devices == nullptr) return count;
    for (unsigned i = 0; i < count; ++i) {
      std::memcpy(devices[i].displayname, own[i].displayname, sizeof own[i].displayname);
      std::memcpy(devices[i].id, own[i].id, sizeof own[i].id);
      // Models that are not in the model table have no legacy block: left unwritten.
      if (const ModelRecord* record = Models().FindByInfo(own[i].model))
        devices[i].model = reinterpret_cast<const ModelInfo*>(&record->legacy);
    }
    return count;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
