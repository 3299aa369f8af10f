// What the setting dialogs read of a Varnix camera's parameters from the device
// block the pane copied at attachment, and the rule for a slider whose value the
// camera also reports by events. User-interface thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "varnix_calls.h"

namespace kestrix::camera {

// The parameter record of `id`; an id outside the block's records reads as a fixed
// parameter with an all-zero range, so nothing offers to change it.
VarnixParamInfo VarnixParamOf(const VarnixDeviceInfo& device, int64_t id);
// Whether parameter `id` may be changed on this camera.
bool VarnixAdjustable(const VarnixDeviceInfo& device, int64_t id);

// While the user drags such a slider the camera's events for its value are not
// shown; on release the camera's value is read back.
class VarnixDragFlag {
 public:
  // The slider moved under the user's hand.
  void Begin() { dragging_ = true; }
  bool Dragging() const { return dragging_; }
  // Whether a camera event for the value may move the slider.
  bool ShowsEvents() const { return !dragging_; }
  // The slider was released: the camera's value of `id` to show, or none when it
  // cannot be read (no handle, unbound call, failed read).
  std::optional<int32_t> Release(const VarnixCalls& varnix, void* handle, int32_t id);

 private:
  bool dragging_ = false;
};

}  // namespace kestrix::camera
