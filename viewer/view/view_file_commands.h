#pragma once
// The view's zoom steps along the fixed table of ratios (the comparison view steps
// along the same table).

#include <optional>
#include <span>

#include "view/view_geometry.h"

namespace kestrix {

class CScopeView;

inline constexpr int kCmdZoomStepIn = 30981;
inline constexpr int kCmdZoomStepOut = 30982;

// The 30 ratios, in increasing order, from 1/20 to 16/1.
std::span<const ZoomRatio> ZoomStepTable();
// The next ratio in (direction > 0: the first strictly greater) or out (the last
// strictly smaller) from `current`; none at the table's end.
std::optional<ZoomRatio> NextZoomStep(ZoomRatio current, int direction);
// One step in or out, keeping the picture point under the window centre there. Live
// views need a source, others a picture.
void ZoomStep(CScopeView& view, int direction);

std::optional<bool> ZoomStepEnabled(const CScopeView& view, int command);
bool RunZoomStep(CScopeView& view, int command);

}  // namespace kestrix
