// Ostrel cameras through the camera library's own enumeration export, bound as the
// program binds it: "%s_%s" of the library's DllPrefix and "EnumV2".
//
// The library's answer is outside input: the count is capped at the array given,
// texts are cut at their field's end, and entries without an identifier are left out.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine_state.h"

namespace vgrab {
namespace {

// One enumeration entry as the camera library writes it (UTF-8 texts).
struct CameraDevice {
  char displayname[64];
  char id[64];
  const void* model;
};

inline constexpr unsigned kMaxCameras = 128;

using EnumV2 = unsigned (*)(CameraDevice*);
using Prefix = const char* (*)();

struct Found {
  std::string id, displayname;
};

EnumV2 bind_enum(Engine& e) {
  if (!e.camera_tried) {
    e.camera_tried = true;
    if (!e.camera_library.empty()) e.camera_handle = dlopen(e.camera_library.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (e.camera_handle == nullptr) return nullptr;
  const auto prefix = reinterpret_cast<Prefix>(dlsym(e.camera_handle, "DllPrefix"));
  if (prefix == nullptr || prefix() == nullptr) return nullptr;
  char name[256];
  if (std::snprintf(name, sizeof name, "%s_%s", prefix(), "EnumV2") >= int(sizeof name)) return nullptr;
  return reinterpret_cast<EnumV2>(dlsym(e.camera_handle, name));
}

std::string field_text(const char (&field)[64]) { return std::string(field, strnlen(field, sizeof field)); }

std::vector<Found> ostrel_cameras(Engine& e) {
  std::vector<Found> found;
  const EnumV2 enumerate = bind_enum(e);
  if (enumerate == nullptr) return found;
  std::vector<CameraDevice> devices(kMaxCameras);
  const unsigned count = std::min(enumerate(devices.data()), kMaxCameras);
  for (unsigned i = 0; i < count; ++i) {
    std::string id = field_text(devices[i].id);
    if (id.empty()) continue;
    found.push_back({std::move(id), field_text(devices[i].displayname)});
  }
  return found;
}

}  // namespace
}  // namespace vgrab

using namespace vgrab;

VgrabDevice* vgrab_enum_device() {
  Engine& e = engine();
  std::vector<Found> found;
  {
    std::lock_guard lock(e.mutex);
    if (!e.initialised) return nullptr;
    found = ostrel_cameras(e);
  }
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
    list[i].kind = 1;
    list[i].subkind = 0;
    list[i].value = 0;
  }
  list[found.size()] = VgrabDevice{nullptr, nullptr, 0, 0, 0};
  return list;
}

void vgrab_free_dsvi(VgrabDevice* devices) { std::free(devices); }
