#include "varnix_params.h"

namespace kestrix::camera {

VarnixParamInfo VarnixParamOf(const VarnixDeviceInfo& device, int64_t id) {
  const VarnixParamInfo* entry = VarnixEntry(device, id);
  return entry != nullptr ? *entry : VarnixParamInfo{1, 0, 0, 0};
}

bool VarnixAdjustable(const VarnixDeviceInfo& device, int64_t id) { return VarnixParamOf(device, id).fixed == 0; }

std::optional<int32_t> VarnixDragFlag::Release(const VarnixCalls& varnix, void* handle, int32_t id) {
  // Cleared before the read, so events show again even if it fails.
  dragging_ = false;
  return varnix.GetPara(handle, id);
}

}  // namespace kestrix::camera
