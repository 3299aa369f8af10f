// The thumbnail cache's file reader on arbitrary bytes, at the boxes of 96 and 144 dpi.
// What it accepts never exceeds the boxes, its rows are exactly the sizes it names,
// and it writes back to the same bytes.
#include <cstdint>
#include <cstdlib>

#include "browse_cache.h"

using kestrix::browse::ParseCacheFile;
using kestrix::browse::ThumbnailBoxes;
using kestrix::browse::ThumbnailStride;

namespace {

void Check(const kestrix::browse::Thumbnail& t, int box) {
  if (t.width <= 0 || t.height <= 0 || t.width > box || t.height > box) std::abort();
  if (t.rows.size() != ThumbnailStride(t.width) * size_t(t.height)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const ThumbnailBoxes boxes : {ThumbnailBoxes{96, 32}, ThumbnailBoxes{144, 48}}) {
    const auto parsed = ParseCacheFile(data, size, boxes);
    if (!parsed) continue;
    Check(parsed->entry.large, boxes.large);
    Check(parsed->entry.small, boxes.small);
    if (size > 520 + 2 * 40 + 2 * ThumbnailStride(boxes.large) * size_t(boxes.large)) std::abort();
    // A path that fits comes back as the same record; the header words the reader
    // ignores (compression, image size) are written 0, so compare what it keeps.
    const auto again = kestrix::browse::FormatCacheFile(parsed->path, parsed->entry);
    if (!again.empty()) {
      const auto back = ParseCacheFile(again.data(), again.size(), boxes);
      if (!back || back->path != parsed->path || back->entry.large.rows != parsed->entry.large.rows ||
          back->entry.small.rows != parsed->entry.small.rows || back->entry.width != parsed->entry.width ||
          back->entry.kindFlags != parsed->entry.kindFlags)
        std::abort();
    }
  }
  return 0;
}
