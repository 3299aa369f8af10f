/*
 * Passes each demosaic call on to the function held by the installed route, adding a mode worked
 * out from the bit depth and the live camera's option 18.
 */
#include "demosaic_callback.h"

#include <mutex>

#include "icam_camera_calls.h"

namespace kestrix {
namespace {

// Written by SetDemosaicRoute on the main thread before vgrab_init; the engine's
// threads, started after, only read it.
DemosaicRoute& Route() {
  static DemosaicRoute route;
  return route;
}

constexpr int kNoDemosaic = -1;

}  // namespace

void SetDemosaicRoute(DemosaicRoute route) { Route() = std::move(route); }

namespace {
std::mutex g_liveCameraLock;
void* g_liveCamera = nullptr;  // guarded by g_liveCameraLock
}  // namespace

void PublishLiveCamera(void* handle) {
  const std::lock_guard lock(g_liveCameraLock);
  g_liveCamera = handle;
}

std::optional<int32_t> LiveCameraOption18() {
  // Held during the camera call too, so PublishLiveCamera cannot replace the handle until the
  // query is done.
  const std::lock_guard lock(g_liveCameraLock);
  if (g_liveCamera == nullptr) return std::nullopt;
  int32_t value = 0;
  if (IcamCameraCalls(g_liveCamera).get_Option(18, &value) < 0) return std::nullopt;
  return value;
}

// Option value 4 gives mode 2 at any depth; value 1 gives mode 1 at 8 bits but 0 at 16. An unread
// option also gives 0.
int32_t DemosaicMode(std::optional<int32_t> option18, uint8_t bits) {
  if (!option18) return 0;
  if (*option18 == 4) return 2;
  if (*option18 == 1 && bits == 8) return 1;
  return 0;
}

int DemosaicCallback(uint32_t code, int32_t width, int32_t height, const void* src, void* dst, uint8_t bits) {
  const DemosaicRoute& route = Route();
  if (!route.demosaic) return kNoDemosaic;
  // Asked again on each call, so a changed option counts from the next one.
  const std::optional<int32_t> option18 = route.live_option18 ? route.live_option18() : std::nullopt;
  return route.demosaic(src, dst, width, height, bits, code, 0, DemosaicMode(option18, bits));
}

}  // namespace kestrix
