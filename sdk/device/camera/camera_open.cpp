// The open road: Ostrel_Open and its relatives parse the identifier, route it to its
// transport and call the model's factory; Ostrel_Close ends a handle.
#include "device/camera/camera_open.h"

#include <memory>
#include <string>

#include "base/config/implcfg.h"
#include "base/log/library_info.h"
#include "base/log/trace_log.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_models.h"
#include "device/camera_id.h"
#include "device/camera_road.h"
#include "device/transport_roads.h"

namespace ostrel {
namespace {

// The handle is the address of the object's ICam part, reinterpreted. A pointer to a derived class
// or another interface must be converted to ICam* before it becomes a handle, or calls would go
// through the wrong table.
ICam* FromHandle(HOstrel h) { return reinterpret_cast<ICam*>(h); }
HOstrel ToHandle(ICam* camera) { return reinterpret_cast<HOstrel>(camera); }

// Shared exit for refused opens: it logs the null handle and gives the null to return.
ICam* Refuse() {
  OSTREL_TRACE_ERROR("%s: h = nullptr", "OpenInternal");
  return nullptr;
}

// The network, PCIe and GenTL transports, through the row each registered; a
// transport that is not there knows no device.
ICam* OpenOtherTransport(char marker, const OpenTarget& target) {
  const TransportRoad* road = TransportFor(marker);
  if (road == nullptr || road->open == nullptr) return Refuse();
  // The identifier still carries its transport marker here.
  ICam* camera = road->open(target.id, target.params);
  return camera != nullptr ? camera : Refuse();
}

ICam* OpenHelper(char marker) {
  std::vector<CameraDevice> list = CollectCameras(EnumKind::kAll);
  if (list.empty()) {
    OSTREL_TRACE_ERROR("%s: no device found", "OpenHelper");
    return nullptr;
  }
  // The marker goes back in front so that the parser turns it into parameters: '$' with a first
  // device "0-5101" opens "$0-5101", whose parameters are "wb=rgb;ae=false".
  std::string id = list.front().id;
  if (marker != '\0') id.insert(id.begin(), marker);
  return OpenInternal(id);
}

HOstrel RoadOpen(const char* identifier) { return Ostrel_Open(identifier); }
// The handle must not be null; it is used unchecked.
HRESULT RoadPutOption(HOstrel camera, uint32_t option, int32_t value) {
  return FromHandle(camera)->put_Option(option, value);
}
void RoadClose(HOstrel camera) { Ostrel_Close(camera); }
constexpr CameraRoad kOpenRoad{&RoadOpen, &RoadPutOption, &RoadClose};

}  // namespace

ICam* OpenInternal(std::string_view identifier) {
  // The length is passed along because a string_view need not end in a zero byte.
  OSTREL_TRACE("%s: %.*s", "OpenInternal", int(identifier.size()), identifier.data());
  if (identifier.empty()) return Refuse();
  const OpenTarget target = ParseOpenIdentifier(identifier);
  if (identifier.find(';') != std::string_view::npos)
    OSTREL_TRACE("%s: camId = %s, param = %s", "OpenInternal", target.id.c_str(), target.params.c_str());
  if (target.id.empty()) return Refuse();
  const char first = target.id.front();
  // Tested before the USB parse, since these identifiers belong to other transports and carry no
  // USB ids.
  if (first == '~' || first == '|' || first == '^') return OpenOtherTransport(first, target);

  const std::optional<UsbIdentifier> usb = ParseUsbIdentifier(target.id);
  if (!usb || usb->product_id == 0 || usb->vendor_id != kKernelDriverVendorId) return Refuse();
  const ModelRecord* record = FindCameraModel(usb->product_id);
  // Records of simulated profiles have no factory: such a camera can be listed but stops here.
  if (record == nullptr || record->factory == nullptr) return Refuse();
  OSTREL_TRACE("%s: %s, %s", "OpenInternal", record->info.name, record->cls != nullptr ? record->cls : "");
  // Owned here while the factory runs. If the factory answers null, this pointer frees the
  // configuration on return.
  auto config = std::make_unique<Implcfg>(record->info.name != nullptr ? record->info.name : "", target.params);
  // Clears the mark before the factory runs, so that the question in the catch block below is
  // answered for this open and not for an earlier one on the same thread.
  BaseImpl::ResetConfigTaken();
  ICam* camera = nullptr;
  try {
    // The factory gets the address of the record's own information, which query_Model can later
    // hand out; the record therefore has to outlive the camera.
    camera = record->factory(target.id.c_str(), config.get(), &record->info);
  } catch (...) {
    // The handle's BaseImpl part owns the configuration once built; a handle that threw
    // after that point deleted it while unwinding.
    if (BaseImpl::TookConfigOnThisThread(config.get())) (void)config.release();
    // Passed on to the caller; the exported functions turn it into a null handle.
    throw;
  }
  // The handle owns the configuration from here on.
  if (camera != nullptr) config.release();
  OSTREL_TRACE("%s: h = %p", "OpenInternal", static_cast<void*>(camera));
  return camera != nullptr ? camera : Refuse();
}

void RegisterOpenRoad() { RegisterCameraRoad(&kOpenRoad); }

}  // namespace ostrel

extern "C" {

OSTREL_API HOstrel Ostrel_Open(const char* camId) {
  using namespace ostrel;
  try {
    const std::string_view id = camId != nullptr ? camId : "";
    OSTREL_TRACE("%s%s: arg = (%s)", kExportPrefix, "_Open", std::string(id).c_str());
    if (id.empty()) return ToHandle(OpenHelper('\0'));
    // Only a marker standing alone means the first camera. "$;raw=1" goes to OpenInternal, where
    // its empty identifier is refused.
    if (id == "@" || id == "$") return ToHandle(OpenHelper(id.front()));
    return ToHandle(OpenInternal(id));
  } catch (...) {
    return nullptr;
  }
}

OSTREL_API HOstrel DllOpen(const char* camId) { return Ostrel_Open(camId); }

OSTREL_API HOstrel Ostrel_OpenByIndex(unsigned index) {
  using namespace ostrel;
  try {
    OSTREL_TRACE("%s%s: arg = (%u)", kExportPrefix, "_OpenByIndex", index);
    std::vector<CameraDevice> list = CollectCameras(EnumKind::kAll);
    // The list is collected afresh, so the index counts in the present order, not in that of an
    // earlier enumeration. Indexes past the exported maximum are refused even when more devices
    // are attached, as no caller's array could have shown them.
    if (index >= list.size() || index >= OSTREL_MAX_CAMERAS) return nullptr;
    return ToHandle(OpenInternal(list[index].id));
  } catch (...) {
    return nullptr;
  }
}

OSTREL_API void Ostrel_Close(HOstrel h) {
  using namespace ostrel;
  OSTREL_TRACE("%s%s: arg = (%p)", kExportPrefix, "_Close", static_cast<void*>(h));
  if (h == nullptr) return;
  try {
    // There is no result to report a failure through, so an exception ends here.
    FromHandle(h)->Close();
  } catch (...) {
  }
}

OSTREL_API const ModelInfo* Ostrel_query_Model(HOstrel h) {
  using namespace ostrel;
  OSTREL_TRACE("%s%s: arg = (%p)", kExportPrefix, "_query_Model", static_cast<void*>(h));
  return h != nullptr ? FromHandle(h)->query_Model() : nullptr;
}

}  // extern "C"
