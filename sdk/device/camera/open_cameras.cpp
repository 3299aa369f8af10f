#include "device/camera/open_cameras.h"

#include <mutex>
#include <vector>

#include "device/camera/base_impl.h"

namespace ostrel {
namespace {

// Lock order: a leaf lock; never held while a handle closes (Close destroys the handle,
// which removes itself).
std::mutex g_mutex;
std::vector<BaseImpl*>& Cameras() {
  static std::vector<BaseImpl*> cameras;
  return cameras;
}

}  // namespace

void AddOpenCamera(BaseImpl* camera) {
  std::lock_guard lock(g_mutex);
  Cameras().push_back(camera);
}

void RemoveOpenCamera(BaseImpl* camera) {
  std::lock_guard lock(g_mutex);
  std::erase(Cameras(), camera);
}

BaseImpl* FindOpenCamera(const ICam* handle) {
  std::lock_guard lock(g_mutex);
  for (BaseImpl* camera : Cameras()) {
    if (static_cast<const ICam*>(camera) == handle) return camera;
  }
  return nullptr;
}

bool CloseOpenCameras() {
  std::vector<BaseImpl*> left;
  {
    std::lock_guard lock(g_mutex);
    left = Cameras();
  }
  bool all_closed = true;
  for (BaseImpl* camera : left) {
    if (FindOpenCamera(camera) == nullptr) continue;  // closed meanwhile by the one closed before it
    camera->Close();
    if (FindOpenCamera(camera) != nullptr) all_closed = false;
  }
  return all_closed;
}

}  // namespace ostrel
