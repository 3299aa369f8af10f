#include "models/group3/frame_rows.h"

#include "models/common/frame_row_tables.h"
#include "models/common/cm2901_driver.h"
#include "models/common/cm2902_driver.h"
#include "models/group3/cm2903_driver.h"
#include "models/group3/cm2904_driver.h"
#include "models/group3/cm2905_driver.h"
#include "models/group3/cm2906_driver.h"
#include "models/group3/cm2908_driver.h"
#include "models/common/cm2909_driver.h"
#include "models/group3/cm2910_driver.h"
#include "models/group3/cm2913_driver.h"
#include "models/group3/cm2917_driver.h"
#include "models/group3/cm2919_driver.h"
#include "models/common/cm2922_driver.h"

namespace ostrel::models::group3 {

namespace {

// By reference: a driver's row stays the one place its frame values are written.
constexpr const FrameRow* kAllRows[] = {&kCM2901.frame, &kCM2902.frame, &kCM2903.frame, &kCM2907.frame, &kCM2904.frame, &kCM2905.frame, &kCM2906.frame, &kCM2908.frame, &kCM2910.frame,
    &kCM2913.frame, &kCM2920.frame, &kCM2921.frame, &kCM2917.frame,
    &kCM2909.frame, &kCM2911.frame, &kCM2912.frame, &kCM2915.frame, &kCM2916.frame,
    &kCM2914.frame, &kCM2918.frame, &kCM2919.frame,
    &kCM2922.frame};

}  // namespace

std::span<const FrameRow* const> AllFrameRows() {
  return kAllRows;
}

}  // namespace ostrel::models::group3

namespace ostrel {

const FrameRowTable kGroup3FrameRows{
    .folder = "group3", .rows = nullptr, .refs = &models::group3::AllFrameRows};

}  // namespace ostrel
