/*
 * Gathers the group's frame rows, four from a shared table and fifteen embedded in driver rows,
 * into one array of pointers. The descriptor at the end publishes the function that returns it, so
 * readers reach each row through a pointer.
 */
#include "models/group2/frame_rows.h"

#include "models/common/frame_row_tables.h"
#include "models/common/cm2805_driver.h"
#include "models/group2/cm2806_driver.h"
#include "models/common/cm2807_driver.h"
#include "models/common/cm2809_driver.h"
#include "models/common/cm2811_driver.h"
#include "models/common/cm2812_driver.h"
#include "models/common/cm2814_driver.h"
#include "models/group2/cm2818_driver.h"
#include "models/group2/cm2819_driver.h"

namespace ostrel::models::group2 {

std::span<const FrameRow* const> AllFrameRows() {
  // By reference: a driver's row stays the one place its frame values are written.
  static const FrameRow* const kAllRows[] = {
      &FrameRows()[0],   &FrameRows()[1],   &FrameRows()[2],   &FrameRows()[3],
      &kRowCM2805.frame, &kCM2806.frame,    &kCM2807.frame,    &kCM2808.frame,
      &kCm2809.frame,    &kCm2810.frame,    &kCm2811.frame,    &kCm2812.frame,
      &kCm2813.frame,    &kCm2814.frame,    &kCm2815.frame,    &kCm2816.frame,
      &kCm2817.frame,    &kCm2818.frame,    &kCm2819.frame};
  return kAllRows;
}

}  // namespace ostrel::models::group2

namespace ostrel {

// `rows` is null because the rows do not lie side by side in memory; `refs` supplies pointers
// instead.
const FrameRowTable kGroup2FrameRows{
    .folder = "group2", .rows = nullptr, .refs = &models::group2::AllFrameRows};

}  // namespace ostrel
