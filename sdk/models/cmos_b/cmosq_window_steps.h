// Operations of the CmosQ cameras made of several register lists: each list stops at its
// own first failure and the operation goes on with its next step (a window's single
// writes after a failed sequence, the stream-on write after a failed clock list). The
// operation answers the first failure of any step, so that the driver stores the new
// window width, blanking or line length only when every write reached the sensor.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "models/cmos_b/cmosq_state.h"
#include "models/cmos_b/cmosq_writes.h"

namespace ostrel::models::cmos_b {

enum class CmosQStepKind : uint8_t {
  kList,         // `writes` through SendCmosWrites
  kModeRequest,  // request 0x2F with value `mode` (the board's readout mode)
  kSpeedForced,  // the pipeline's SetSpeed at the current level with force (the driver's)
};

struct CmosQStep {
  CmosQStepKind kind = CmosQStepKind::kList;
  CmosWrites writes;
  uint16_t mode = 0;
  friend bool operator==(const CmosQStep&, const CmosQStep&) = default;
};

using CmosQSteps = std::vector<CmosQStep>;

// What a window, region or timing operation sends and the state it leaves. The driver
// takes `after` only when SendCmosQSteps succeeded, then runs CallExpoProcTime where
// `push_exposure` says so.
struct CmosQWindow {
  CmosQSteps steps;
  CmosQState after;
  bool push_exposure = false;   // CallExpoProcTime after the steps
  bool region_pending = false;  // raise the region-pending byte instead of writing
};

// Appends `writes` as one list (nothing for an empty one).
void AddCmosQList(CmosQSteps& steps, CmosWrites writes);
// Appends each write as a list of its own: single writes whose failure ends nothing.
void AddCmosQSingles(CmosQSteps& steps, std::span<const CmosWrite> writes);

// Runs the steps in order; a failed step ends only itself. Answers the first failure,
// else S_OK. `set_speed` serves kSpeedForced (a missing one answers E_NOTIMPL).
HRESULT SendCmosQSteps(CCmos& cam, std::span<const CmosQStep> steps, const std::function<HRESULT()>& set_speed = {});

// Sends `window`'s steps and, only when they all succeeded, takes its state into
// `state`. Answers SendCmosQSteps' result.
HRESULT ApplyCmosQWindow(CCmos& cam, const CmosQWindow& window, CmosQState& state,
                         const std::function<HRESULT()>& set_speed = {});

}  // namespace ostrel::models::cmos_b
