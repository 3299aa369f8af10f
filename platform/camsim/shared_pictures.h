// Encoded pictures shared by every simulated camera of the process. A catalogue-wide
// test opens hundreds of cameras one after another, many sending the same geometry at
// the same light, and encoding each one's frames again was most of its time. The last
// pictures asked for are kept while they fit in one fixed budget (the oldest go first);
// the bytes are never written after they are kept. Thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camsim/frame_pattern.h"
#include "camsim/test_chart.h"

namespace camsim {

// EncodePattern(geometry, frame).
std::shared_ptr<const std::vector<uint8_t>> SharedPattern(const FrameGeometry& geometry, uint64_t frame);

// EncodeCleanChart(geometry, layout, window); the layout's noise does not enter a
// clean chart, so layouts that differ only in it share one.
std::shared_ptr<const std::vector<uint8_t>> SharedCleanChart(const FrameGeometry& geometry, const ChartLayout& layout,
                                                             const ChartWindow& window);

}  // namespace camsim
