// The capture engine's demosaic callback (given to the engine only when the machine
// value "OpencvDemosaic" equals the hidden-mode code). It picks a mode from the live
// camera and hands the engine's arguments on to the processing library's demosaic.
// The two parts it reaches are set once, on the main thread, before the engine
// starts (the engine calls from its own threads and only reads them).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace kestrix {

struct DemosaicRoute {
  // The processing library's demosaic: (source, destination, width, height, bits,
  // code, 0, mode). Empty until that library offers one.
  std::function<int(const void* src, void* dst, int32_t width, int32_t height, uint8_t bits, uint32_t code,
                    int32_t zero, int32_t mode)>
      demosaic;
  // The live camera's option 18, read through its handle, when a live frame with a
  // camera exists and its view's state flag is clear; empty otherwise.
  std::function<std::optional<int32_t>()> live_option18;
};

// Sets the route (before the engine starts).
void SetDemosaicRoute(DemosaicRoute route);

// The live window's camera whose option 18 the program's route reads. The user-
// interface thread publishes the handle when a live window with a camera starts and
// withdraws it (null) when the window goes, before its engine closes the camera; the
// engine closes it otherwise only once its source stopped, when no frame (so no read)
// comes. A read holds the lock for its one call.
void PublishLiveCamera(void* handle);
std::optional<int32_t> LiveCameraOption18();

// Option 18 = 4 gives mode 2; 1 gives mode 1 for 8-bit data; anything else mode 0.
int32_t DemosaicMode(std::optional<int32_t> option18, uint8_t bits);

// The callback the engine calls: mode from the live camera, then the demosaic with
// the sizes in the order received. -1 when no demosaic is bound.
int DemosaicCallback(uint32_t code, int32_t width, int32_t height, const void* src, void* dst, uint8_t bits);

}  // namespace kestrix
