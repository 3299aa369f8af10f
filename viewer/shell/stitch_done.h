// Message 1155: a stitching job has ended and its worker's reference arrives with it.
#pragma once

#include <memory>

namespace kestrix {

class CMainFrame;
class StitchImageContext;

inline constexpr int kStitchDoneMessage = 1155;

// Opens the result in a new image frame (with the job's captured flag and common
// calibration); a job without result that was not cancelled shows "ids_stitchfail".
// The reference is released on return.
void OnStitchDone(CMainFrame* frame, std::shared_ptr<StitchImageContext> job);

}  // namespace kestrix
