#pragma once
// What an active view hands the panes: the histogram of its picture. A grey
// palette picture gives 256 bins; 24-bit pictures 3 x 256 (red, green, blue);
// deep pictures 3 x 2^(bits / 3); other forms nothing.

#include <cstdint>
#include <vector>

#include "imaging/dib.h"

namespace kestrix {

struct HistogramFeed {
  int bits = 0;       // bits per sample; 0: nothing to show
  bool grey = false;  // a single channel, or three equal ones everywhere
  std::vector<uint32_t> bins;
};

HistogramFeed ComputeHistogramFeed(const Dib& picture);

}  // namespace kestrix
