#include "pixwork/dib_view.h"
#include "pixwork/live/live_edf.h"
#include "pixwork/live_stitch.h"
#include "pixwork/pixwork.h"

#include <opencv2/core.hpp>

void pxop_init(PixworkAllocate allocate, PixworkFeeds* feeds, int threads) {
  pixwork::SetAllocateFunction(allocate);
  if (feeds != nullptr) *feeds = PixworkFeeds{.stitchFeed = StitchPushFrame, .edfFeed = EdfPushFrame};
  // OpenCV's count includes the calling thread; -1 restores its default of the
  // machine's cores. Every call of this library gives the same result for any count.
  try {
    cv::setNumThreads(threads > 0 ? threads : -1);
  } catch (...) {
  }
}
