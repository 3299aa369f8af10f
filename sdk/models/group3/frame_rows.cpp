#include "models/group3/frame_rows.h"

#include "models/group3/cm2901_driver.h"
#include "models/group3/cm2902_driver.h"
#include "models/group3/cm2903_driver.h"
#include "models/group3/cm2904_driver.h"
#include "models/group3/cm2905_driver.h"

namespace ostrel::models::group3 {

namespace {

// By reference: a driver's row stays the one place its frame values are written.
constexpr const FrameRow* kAllRows[] = {&kCM2901.frame, &kCM2902.frame, &kCM2903.frame, &kCM2907.frame, &kCM2904.frame, &kCM2905.frame};

}  // namespace

std::span<const FrameRow* const> AllFrameRows() {
  return kAllRows;
}

}  // namespace ostrel::models::group3
