// The engine's process-wide state behind the C-style functions of vgrab.h.
//
// Ownership: one Engine, owned by engine(); `mutex` guards every member. The
// camera library is loaded by the first enumeration after vgrab_init and never
// unloaded: the program binds the same library itself, and a camera library's
// threads may outlive our use of it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "settings_group.h"
#include "vgrab.h"

namespace vgrab {

inline constexpr uint32_t kDefaultFrameRate = 100;
inline constexpr uint32_t kMinFrameRate = 1;
inline constexpr uint32_t kMaxFrameRate = 10000;

struct Engine {
  std::mutex mutex;
  bool initialised = false;
  VgrabInitRecord record{};  // texts point into the strings below
  std::string version, camera_library, sibling_library;
  SettingsOwner owner;
  uint32_t framerate = kDefaultFrameRate;
  bool factory_mode = false;
  void* camera_handle = nullptr;  // dlopen of camera_library, or null
  bool camera_tried = false;      // dlopen attempted since vgrab_init
};

Engine& engine();

// Drops the camera library handle (the library stays loaded); call with
// engine().mutex held.
void forget_camera_library(Engine& e);

}  // namespace vgrab
