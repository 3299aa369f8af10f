#include "device/camera/open_cameras.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "device/camera/icam.h"

namespace ostrel {
namespace {

// Lock order: a leaf lock; never held while a handle closes (Close destroys the handle,
// which removes itself).
std::mutex g_mutex;
std::vector<ICam*>& Cameras() {
  static std::vector<ICam*> cameras;
  return cameras;
}

bool IsOpen(ICam* camera) {
  std::lock_guard lock(g_mutex);
  const std::vector<ICam*>& all = Cameras();
  return std::find(all.begin(), all.end(), camera) != all.end();
}

}  // namespace

void AddOpenCamera(ICam* camera) {
  std::lock_guard lock(g_mutex);
  Cameras().push_back(camera);
}

void RemoveOpenCamera(ICam* camera) {
  std::lock_guard lock(g_mutex);
  std::erase(Cameras(), camera);
}

bool CloseOpenCameras() {
  std::vector<ICam*> left;
  {
    std::lock_guard lock(g_mutex);
    left = Cameras();
  }
  bool all_closed = true;
  for (ICam* camera : left) {
    if (!IsOpen(camera)) continue;  // closed meanwhile by the one closed before it
    camera->Close();
    if (IsOpen(camera)) all_closed = false;
  }
  return all_closed;
}

}  // namespace ostrel
