// The exported functions: each looks its handle up in the table of open handles,
// answers an error for anything else, and lets no exception out.
#include "varnix_exports.h"

#include "device_record.h"
#include "player.h"
#include "sim_camera.h"
#include "sim_pattern.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace varnix {
namespace {

struct Handles {
  std::mutex mu;
  std::map<HVarnix, std::shared_ptr<Source>> open;
  std::set<std::string> cameras_in_use;  // simulated cameras are opened exclusively
};

Handles& Table() {
  static Handles* table = new Handles;  // never destroyed: exports may run during exit
  return *table;
}

HVarnix Register(std::shared_ptr<Source> source) {
  auto handle = reinterpret_cast<HVarnix>(source.get());
  std::lock_guard lock(Table().mu);
  Table().open.emplace(handle, std::move(source));
  return handle;
}

HVarnix OpenCamera(std::string_view id) {
  for (SimEntry& entry : SimulatedCameras()) {
    if (!id.empty() && entry.id != id) continue;
    if (entry.held) {
      if (!id.empty()) return nullptr;
      continue;
    }
    {
      std::lock_guard lock(Table().mu);
      if (!Table().cameras_in_use.insert(entry.id).second) {
        if (!id.empty()) return nullptr;
        continue;
      }
    }
    return Register(std::make_shared<SimCamera>(std::move(entry)));
  }
  return nullptr;
}

template <class F>
int32_t WithSource(HVarnix h, F&& f) {
  try {
    const std::shared_ptr<Source> source = FindSource(h);
    if (source == nullptr) return VARNIX_E_INVALIDARG;
    return f(*source);
  } catch (...) {
    return VARNIX_E_FAIL;
  }
}

}  // namespace

std::shared_ptr<Source> FindSource(HVarnix handle) {
  std::lock_guard lock(Table().mu);
  const auto it = Table().open.find(handle);
  return it == Table().open.end() ? nullptr : it->second;
}

}  // namespace varnix

using varnix::Source;
using varnix::Switch;
using varnix::WithSource;

extern "C" {

int32_t Varnix_Enum(VarnixEnumEntry* entries, int32_t capacity) {
  if (entries == nullptr || capacity <= 0) return 0;
  try {
    int32_t n = 0;
    for (const varnix::SimEntry& e : varnix::SimulatedCameras()) {
      if (n == capacity) break;
      VarnixEnumEntry& out = entries[n++];
      varnix::PutText(out.id, e.id);
      varnix::PutText(out.display_name, e.display_name);
      out.flags = e.held ? VARNIX_ENUM_HELD : 0;
    }
    return n;
  } catch (...) {
    return 0;
  }
}

HVarnix Varnix_Open(const char* id) {
  try {
    const std::string_view text = id == nullptr ? std::string_view{} : std::string_view(id);
    if (!text.empty() && text.front() == '*') {
      std::shared_ptr<Source> player = varnix::Player::Open(std::string(text.substr(1)));
      return player == nullptr ? nullptr : varnix::Register(std::move(player));
    }
    return varnix::OpenCamera(text);
  } catch (...) {
    return nullptr;
  }
}

int32_t Varnix_StartPushMode(HVarnix h, VARNIX_FRAME_CALLBACK on_frame, VARNIX_EVENT_CALLBACK on_event, void* ctx) {
  return WithSource(h, [&](Source& s) { return s.Start(on_frame, on_event, ctx); });
}

int32_t Varnix_Stop(HVarnix h) {
  try {
    const std::shared_ptr<Source> source = varnix::FindSource(h);
    if (source == nullptr) return VARNIX_E_INVALIDARG;
    const int32_t result = source->Stop();
    if (result < 0) return result;
    std::lock_guard lock(varnix::Table().mu);
    varnix::Table().open.erase(h);
    if (auto* camera = dynamic_cast<varnix::SimCamera*>(source.get())) varnix::Table().cameras_in_use.erase(camera->Id());
    return 0;
  } catch (...) {
    return VARNIX_E_FAIL;
  }
}

int32_t Varnix_Step(HVarnix h) { return WithSource(h, [](Source& s) { return s.Step(); }); }

int32_t Varnix_get_Duration(HVarnix h, int32_t* frames) {
  return WithSource(h, [&](Source& s) { return frames == nullptr ? VARNIX_E_INVALIDARG : s.Duration(frames); });
}

int32_t Varnix_get_Pos(HVarnix h, int32_t* frames) {
  return WithSource(h, [&](Source& s) { return frames == nullptr ? VARNIX_E_INVALIDARG : s.Position(frames); });
}

const VarnixDeviceInfo* Varnix_get_Device(HVarnix h) {
  // The record lives in the handle's object, which the table keeps until Varnix_Stop.
  const std::shared_ptr<Source> source = varnix::FindSource(h);
  return source == nullptr ? nullptr : &source->Device();
}

int32_t Varnix_get_Para(HVarnix h, int32_t id, int32_t* value) {
  return WithSource(h, [&](Source& s) { return s.GetPara(id, value); });
}

int32_t Varnix_put_Para(HVarnix h, int32_t id, int32_t value) {
  return WithSource(h, [&](Source& s) { return s.PutPara(id, value); });
}

#define VARNIX_SWITCH(Name, Which)                                                           \
  int32_t Varnix_get_##Name(HVarnix h, int32_t* on) {                                      \
    return WithSource(h, [&](Source& s) { return s.GetSwitch(Switch::Which, on); });       \
  }                                                                                          \
  int32_t Varnix_put_##Name(HVarnix h, int32_t on) {                                       \
    return WithSource(h, [&](Source& s) { return s.PutSwitch(Switch::Which, on); });       \
  }
VARNIX_SWITCH(HFlip, kHFlip)
VARNIX_SWITCH(VFlip, kVFlip)
VARNIX_SWITCH(Chrome, kChrome)
VARNIX_SWITCH(Negative, kNegative)
#undef VARNIX_SWITCH

int32_t Varnix_get_Size(HVarnix h, int32_t* width, int32_t* height) {
  return WithSource(h, [&](Source& s) { return s.Size(width, height); });
}

int32_t Varnix_get_CapSize(HVarnix h, int32_t* width, int32_t* height) {
  return WithSource(h, [&](Source& s) { return s.CaptureSize(width, height); });
}

int32_t Varnix_get_Size_ById(const VarnixDeviceInfo* info, int32_t index, int32_t* width, int32_t* height) {
  if (info == nullptr || width == nullptr || height == nullptr) return VARNIX_E_INVALIDARG;
  uint32_t w = 0, h = 0;
  const int32_t result = varnix::RecordSize(*info, index, &w, &h);
  if (result < 0) return result;
  *width = int32_t(w);
  *height = int32_t(h);
  return 0;
}

int32_t Varnix_get_Codec(const VarnixDeviceInfo* info, uint32_t* codes) {
  if (info == nullptr || codes == nullptr) return VARNIX_E_INVALIDARG;
  return varnix::RecordCodecs(*info, codes, 64);
}

int32_t Varnix_Capture(HVarnix h, int32_t mode, VARNIX_STILL_CALLBACK on_still, void* ctx) {
  if (mode != 0) return VARNIX_E_INVALIDARG;
  return WithSource(h, [&](Source& s) { return s.Capture(on_still, ctx); });
}

int32_t Varnix_Dfc(void* pixels, int32_t width, int32_t height) {
  if (pixels == nullptr || !varnix::HoldsDarkField(width, height)) return -1;
  varnix::SubtractFixedPattern(static_cast<uint8_t*>(pixels), width, height);
  return 0;
}

}  // extern "C"
