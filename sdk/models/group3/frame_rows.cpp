#include "models/group3/frame_rows.h"

#include "models/group3/cm2901_driver.h"

namespace ostrel::models::group3 {

namespace {

// By reference: a driver's row stays the one place its frame values are written.
constexpr const FrameRow* kAllRows[] = {&kCM2901.frame};

}  // namespace

std::span<const FrameRow* const> AllFrameRows() {
  return kAllRows;
}

}  // namespace ostrel::models::group3
