/*
 * Keeps the engine-wide state that the handles share: the start-up record, its texts, the frame
 * rate and the factory mode. vgrab_init fills it and vgrab_fini puts it back to defaults, while
 * the setters also write their value to the settings under the owner's company and product. Each
 * function that reads or changes this state holds its mutex throughout.
 */
#include <algorithm>
#include <cstdlib>

#include "engine_state.h"

namespace vgrab {

Engine& engine() {
  static Engine e;
  return e;
}

// Takes no lock itself: both callers here already hold e.mutex.
void forget_camera_library(Engine& e) {
  e.camera_handle = nullptr;
  e.camera_tried = false;
}

namespace {

std::string text(const char* s) { return s != nullptr ? s : ""; }

// Takes 64 bits so that a large unsigned argument stays positive: 4294967295 becomes
// kMaxFrameRate, not the minimum.
uint32_t clamp_framerate(int64_t v) {
  return static_cast<uint32_t>(std::clamp<int64_t>(v, kMinFrameRate, kMaxFrameRate));
}

}  // namespace
}  // namespace vgrab

using namespace vgrab;

void vgrab_init(const VgrabInitRecord* record) {
  if (record == nullptr) return;
  Engine& e = engine();
  std::lock_guard lock(e.mutex);
  forget_camera_library(e);
  e.record = *record;
  e.owner = {text(record->company), text(record->product)};
  e.version = text(record->version);
  e.camera_library = text(record->camera_library);
  e.sibling_library = text(record->sibling_library);
  // The copied record still points at the caller's texts. It is pointed at the engine's own
  // strings, after their last assignment, because assigning a string may move its buffer.
  e.record.company = e.owner.company.c_str();
  e.record.product = e.owner.product.c_str();
  e.record.version = e.version.c_str();
  e.record.camera_library = e.camera_library.c_str();
  e.record.sibling_library = e.sibling_library.c_str();
  e.framerate = clamp_framerate(read_setting(e.owner, "framerate", kDefaultFrameRate));
  e.factory_mode = read_setting(e.owner, "factorymode", 0) != 0;
  e.initialised = true;
}

void vgrab_fini() {
  Engine& e = engine();
  std::lock_guard lock(e.mutex);
  forget_camera_library(e);
  e.record = {};
  e.owner = {};
  e.version.clear();
  e.camera_library.clear();
  e.sibling_library.clear();
  e.framerate = kDefaultFrameRate;
  e.factory_mode = false;
  e.initialised = false;
}

// malloc(0) may answer null, which would look like a failure, so one byte is asked for.
void* vgrab_malloc(size_t size) { return std::malloc(size == 0 ? 1 : size); }

void vgrab_usb3_sam(const char*, uint32_t) {}

uint32_t vgrab_get_framerate() {
  Engine& e = engine();
  std::lock_guard lock(e.mutex);
  return e.framerate;
}

void vgrab_set_framerate(uint32_t percentage) {
  Engine& e = engine();
  std::lock_guard lock(e.mutex);
  e.framerate = clamp_framerate(percentage);
  write_setting(e.owner, "framerate", e.framerate);
}

void vgrab_factorymode(int on) {
  Engine& e = engine();
  std::lock_guard lock(e.mutex);
  e.factory_mode = on != 0;
  write_setting(e.owner, "factorymode", e.factory_mode ? 1 : 0);
}
