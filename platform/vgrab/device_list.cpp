// Ostrel cameras through the camera library's own enumeration export, bound as the
// program binds it: "%s_%s" of the library's DllPrefix and "EnumV2".
//
// The library's answer is outside input: the count is capped at the array given,
// texts are cut at their field's end, and entries without an identifier are left out,
// as are the accessories the library lists beside its cameras.
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "device_sources.h"
#include "engine_state.h"
#include "library_binding.h"
#include "ostrel.h"

namespace vgrab {
namespace {

inline constexpr unsigned kMaxCameras = OSTREL_MAX_CAMERAS;
// Model flags of the library's accessories, listed beside its cameras: a filter wheel
// (bit 44), a motor focuser (49), a light source or a device updating its firmware (50).
// They send no pictures, so they are no live sources.
inline constexpr uint64_t kAccessoryFlags = 0x6100000000000ULL;

using EnumV2 = unsigned (*)(CameraDevice*);
using StartTransport = int32_t (*)(void (*)(void*), void*);
using StartGentl = int32_t (*)(const char* const*, void (*)(void*), void*);

// The GenTL producers a machine offers: the .cti files in the folders of
// GENICAM_GENTL64_PATH (colon-separated), as GenTL consumers look for them.
std::vector<std::string> gentl_producers() {
  std::vector<std::string> found;
  const char* path = std::getenv("GENICAM_GENTL64_PATH");
  if (path == nullptr) return found;
  std::string folders(path);
  size_t begin = 0;
  while (begin <= folders.size()) {
    const size_t end = std::min(folders.find(':', begin), folders.size());
    const std::string folder = folders.substr(begin, end - begin);
    begin = end + 1;
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) continue;
    std::vector<std::string> here;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (entry.path().extension() == ".cti" && entry.is_regular_file(ec)) here.push_back(entry.path().string());
    }
    std::sort(here.begin(), here.end());  // one order whatever the folder's
    for (std::string& p : here) {
      if (std::find(found.begin(), found.end(), p) == found.end()) found.push_back(std::move(p));
    }
  }
  return found;
}

// With the "network cameras" switch the library's other transports are started before
// the first enumeration: network cameras, PCIe cards and the GenTL producers. Each
// start runs once per library; their cameras join the library's own list.
void start_transports(void* library) {
  if (library == nullptr) return;
  if (const auto network = BindPlain<StartTransport>(library, "DllGigeEnable")) (void)network(nullptr, nullptr);
  if (const auto pcie = BindPlain<StartTransport>(library, "DllInitPci")) (void)pcie(nullptr, nullptr);
  if (const auto gentl = BindPlain<StartGentl>(library, "DllInitTL")) {
    const std::vector<std::string> producers = gentl_producers();
    std::vector<const char*> list;
    for (const std::string& p : producers) list.push_back(p.c_str());
    list.push_back(nullptr);
    (void)gentl(list.data(), nullptr, nullptr);
  }
}

EnumV2 bind_enum(Engine& e) {
  if (!e.camera_tried) {
    e.camera_tried = true;
    e.camera_handle = OpenCameraLibrary(e.camera_library);
    if (e.record.network_cameras != 0) start_transports(e.camera_handle);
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
    if (devices[i].model != nullptr && (devices[i].model->flag & kAccessoryFlags) != 0) continue;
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
