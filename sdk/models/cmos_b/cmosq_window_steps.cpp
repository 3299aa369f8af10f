/*
 * Sends a camera operation as a series of register lists that fail independently of each other,
 * and lets the caller's state follow only when the whole series succeeded.
 */
#include "models/cmos_b/cmosq_window_steps.h"

#include "base/usb/usb_requests.h"

namespace ostrel::models::cmos_b {

void AddCmosQList(CmosQSteps& steps, CmosWrites writes) {
  if (!writes.empty()) steps.push_back({.kind = CmosQStepKind::kList, .writes = std::move(writes)});
}

void AddCmosQSingles(CmosQSteps& steps, std::span<const CmosWrite> writes) {
  for (const CmosWrite& w : writes) AddCmosQList(steps, {w});
}

HRESULT SendCmosQSteps(CCmos& cam, std::span<const CmosQStep> steps, const std::function<HRESULT()>& set_speed) {
  HRESULT first = S_OK;
  for (const CmosQStep& step : steps) {
    HRESULT hr = S_OK;
    switch (step.kind) {
      case CmosQStepKind::kList:
        hr = SendCmosWrites(cam, step.writes);
        break;
      case CmosQStepKind::kModeRequest:
        hr = SendModeRequest(cam, 0, step.mode);
        break;
      case CmosQStepKind::kSpeedForced:
        hr = set_speed ? set_speed() : E_NOTIMPL;
        break;
    }
    // Keeps the earliest failure and goes on: when steps 1 and 3 of three fail with different
    // codes, step 2 is still sent and the code of step 1 is answered.
    if (FAILED(hr) && SUCCEEDED(first)) first = hr;
  }
  return first;
}

HRESULT ApplyCmosQWindow(CCmos& cam, const CmosQWindow& window, CmosQState& state,
                         const std::function<HRESULT()>& set_speed) {
  const HRESULT hr = SendCmosQSteps(cam, window.steps, set_speed);
  // A partly sent window leaves `state` describing the last one that went through whole.
  if (SUCCEEDED(hr)) state = window.after;
  return hr;
}

}  // namespace ostrel::models::cmos_b
