// The capture-with-marker switch, kept beside the engine's values.
//
// Ownership: the marker's own owner and switch, guarded by `g_mutex`; independent of
// the engine record (the program initialises the marker earlier and ends it later).
#include <mutex>

#include "marker_store.h"
#include "settings_group.h"
#include "vgrab.h"

namespace {

std::mutex g_mutex;
vgrab::SettingsOwner g_owner;
bool g_capture_after = false;

}  // namespace

void marker_init(const char* company, const char* product) {
  std::lock_guard lock(g_mutex);
  g_owner = {company != nullptr ? company : "", product != nullptr ? product : ""};
  g_capture_after = vgrab::read_setting(g_owner, "captureafter", 0) != 0;
  vgrab::LoadMarkerRecords(g_owner);
}

void marker_fini() {
  std::lock_guard lock(g_mutex);
  g_owner = {};
  g_capture_after = false;
  vgrab::ForgetMarkerRecords();
}

int marker_get_captureafter() {
  std::lock_guard lock(g_mutex);
  return g_capture_after ? 1 : 0;
}

void marker_set_captureafter(int on) {
  std::lock_guard lock(g_mutex);
  g_capture_after = on != 0;
  vgrab::write_setting(g_owner, "captureafter", g_capture_after ? 1 : 0);
}
