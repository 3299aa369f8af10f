#include "models/common/frame_row_named.h"

#include <cstdio>
#include <cstdlib>

#include "models/common/cmos_frame_rows.h"

namespace ostrel::models::cmos_a {

const FrameRow& FrameRowNamed(std::string_view label) {
  for (const FrameRow& row : FrameRows()) {
    if (row.label == label) return row;
  }
  std::fprintf(stderr, "no frame row for %.*s\n", int(label.size()), label.data());
  std::abort();
}

}  // namespace ostrel::models::cmos_a
