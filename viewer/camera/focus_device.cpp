/*
 * Turns a request for a focus value into the call that suits the attached camera's kind. Get and
 * Put use the value as an index into that kind's id table and go through the dialog's pane,
 * looking up pane, kind and camera anew on each call. Where one of these is missing, a read gives
 * nullopt and a write does nothing.
 */
#include "focus_device.h"

#include "camera_base_dialog.h"
#include "camera_calls.h"
#include "camera_pane.h"
#include "engine_calls.h"

namespace kestrix::camera {

namespace focus_device_ids {

// Ostrel options, Varnix parameters and HIS properties, in FocusValue order; 0: none.
constexpr uint32_t kOstrelOption[] = {37, 36, 0};
// Indexed by size_t(FocusValue), so each table needs one entry per enumerator in the declared
// order; kPosition picks 25 here.
constexpr int32_t kVarnixParam[] = {26, 25, 41};
constexpr int32_t kHisProperty[] = {34, 33, 52};

}  // namespace focus_device_ids

std::optional<int32_t> FocusDevice::Get(FocusValue value) const {
  const CCameraPane* pane = dialog_.owner();
  if (pane == nullptr) return std::nullopt;
  const auto i = size_t(value);
  switch (dialog_.kind()) {
    case kOstrelCamera: {
      CameraCalls* cam = pane->OstrelCalls();
      int32_t v = 0;
      // The id is tested before the call, so 0 is not sent to the camera, and a negative result
      // counts as a failed read.
      if (cam == nullptr || focus_device_ids::kOstrelOption[i] == 0 ||
          cam->get_Option(focus_device_ids::kOstrelOption[i], &v) < 0)
        return std::nullopt;
      return v;
    }
    case kVarnixCamera:
      if (dialog_.camera() == nullptr) return std::nullopt;
      return pane->Varnix().GetPara(dialog_.camera(), focus_device_ids::kVarnixParam[i]);
    case kEngineDevice:
      return pane->Engine().GetHis(focus_device_ids::kHisProperty[i]);
    default:
      return std::nullopt;
  }
}

void FocusDevice::Put(FocusValue value, int32_t v) const {
  const CCameraPane* pane = dialog_.owner();
  if (pane == nullptr) return;
  const auto i = size_t(value);
  switch (dialog_.kind()) {
    case kOstrelCamera:
      // Zoom has id 0 here, so writing it ends without a call.
      if (CameraCalls* cam = pane->OstrelCalls(); cam != nullptr && focus_device_ids::kOstrelOption[i] != 0)
        cam->put_Option(focus_device_ids::kOstrelOption[i], v);
      return;
    case kVarnixCamera:
      if (dialog_.camera() != nullptr) pane->Varnix().PutPara(dialog_.camera(), focus_device_ids::kVarnixParam[i], v);
      return;
    case kEngineDevice:
      pane->Engine().PutHis(focus_device_ids::kHisProperty[i], v);
      return;
    default:
      return;
  }
}

}  // namespace kestrix::camera
