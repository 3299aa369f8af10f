// Ostrel cameras through the camera library's own enumeration export, bound as the
// program binds it: "%s_%s" of the library's DllPrefix and "EnumV2".
//
// The library's answer is outside input: the count is capped at the array given,
// texts are cut at their field's end, and entries without an identifier are left out.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device_sources.h"
#include "engine_state.h"
#include "library_binding.h"
#include "ostrel.h"

namespace vgrab {
namespace {

inline constexpr unsigned kMaxCameras = OSTREL_MAX_CAMERAS;

using EnumV2 = unsigned (*)(CameraDevice*);

EnumV2 bind_enum(Engine& e) {
  if (!e.camera_tried) {
    e.camera_tried = true;
    e.camera_handle = OpenCameraLibrary(e.camera_library);
  }
  return BindPrefixed<EnumV2>(e.camera_handle, "EnumV2");
}

std::string field_text(const char (&field)[64]) { return std::string(field, strnlen(field, sizeof field)); }

std::vector<ListedDevice> ostrel_cameras(Engine& e) {
  std::vector<ListedDevice> found;
  const EnumV2 enumerate = bind_enum(e);
  if (enumerate == nullptr) return found;
  std::vector<CameraDevice> devices(kMaxCameras);
  const unsigned count = std::min(enumerate(devices.data()), kMaxCameras);
  for (unsigned i = 0; i < count; ++i) {
    std::string id = field_text(devices[i].id);
    if (id.empty()) continue;
    found.push_back({std::move(id), field_text(devices[i].displayname), 1, 0, 0});
  }
  return found;
}

}  // namespace
}  // namespace vgrab

using namespace vgrab;

VgrabDevice* vgrab_enum_device() {
  Engine& e = engine();
  std::vector<ListedDevice> found;
  bool varnix = false, devices = false;
  std::string sibling;
  {
    std::lock_guard lock(e.mutex);
    if (!e.initialised) return nullptr;
    found = ostrel_cameras(e);
    varnix = e.record.sibling_enabled != 0;
    devices = e.record.uvc_devices != 0;
    sibling = e.sibling_library;
  }
  // Outside the engine's lock: these open other libraries and devices.
  if (varnix) AppendVarnixCameras(sibling, found);
  if (devices) AppendEngineDevices(found);
  if (found.empty()) return nullptr;

  // One block: the records (and the ending one), then the texts they point to, so
  // vgrab_free_dsvi frees it with one call.
  size_t text_bytes = 0;
  for (const auto& f : found) text_bytes += f.id.size() + 1 + f.displayname.size() + 1;
  const size_t records = (found.size() + 1) * sizeof(VgrabDevice);
  auto* block = static_cast<unsigned char*>(vgrab_malloc(records + text_bytes));
  if (block == nullptr) return nullptr;
  auto* list = reinterpret_cast<VgrabDevice*>(block);
  char* texts = reinterpret_cast<char*>(block + records);
  const auto copy = [&texts](const std::string& s) {
    std::memcpy(texts, s.c_str(), s.size() + 1);
    const char* at = texts;
    texts += s.size() + 1;
    return at;
  };
  for (size_t i = 0; i < found.size(); ++i) {
    list[i].id = copy(found[i].id);
    list[i].displayname = copy(found[i].displayname);
    list[i].kind = found[i].kind;
    list[i].subkind = found[i].subkind;
    list[i].value = found[i].value;
  }
  list[found.size()] = VgrabDevice{nullptr, nullptr, 0, 0, 0};
  return list;
}

void vgrab_free_dsvi(VgrabDevice* devices) { std::free(devices); }
