#include "device/camera/open_cameras.h"

#include <mutex>
#include <vector>

#include "device/camera/base_impl.h"
#include "win/no_destructor.h"

namespace ostrel {
namespace {

// Never destroyed: a program that calls exit() with a camera streaming runs the exit
// handlers while the camera's threads still call in (every export looks its handle up
// here), and the unload step that stops them comes after those handlers. Its list's
// block is released with the last handle (CloseOpenCameras), so an unloaded library
// leaves nothing behind.
struct Registry {
  // Lock order: a leaf lock; never held while a handle closes (Close destroys the
  // handle, which removes itself).
  std::mutex mutex;
  std::vector<BaseImpl*> cameras;
};
Registry& TheRegistry() {
  static win::NoDestructor<Registry> registry;
  return *registry;
}

}  // namespace

void AddOpenCamera(BaseImpl* camera) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.cameras.push_back(camera);
}

void RemoveOpenCamera(BaseImpl* camera) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  std::erase(r.cameras, camera);
}

BaseImpl* FindOpenCamera(const ICam* handle) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  for (BaseImpl* camera : r.cameras) {
    if (static_cast<const ICam*>(camera) == handle) return camera;
  }
  return nullptr;
}

bool CloseOpenCameras() {
  std::vector<BaseImpl*> left;
  {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    left = r.cameras;
  }
  bool all_closed = true;
  for (BaseImpl* camera : left) {
    if (FindOpenCamera(camera) == nullptr) continue;  // closed meanwhile by the one closed before it
    camera->Close();
    if (FindOpenCamera(camera) != nullptr) all_closed = false;
  }
  if (all_closed) {
    // The list's block goes with its last handle: the storage never runs a destructor.
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (r.cameras.empty()) std::vector<BaseImpl*>().swap(r.cameras);
  }
  return all_closed;
}

}  // namespace ostrel
