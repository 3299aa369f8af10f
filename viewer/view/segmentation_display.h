#pragma once
// How an image view shows its segmentation: the processing library renders into the
// view's picture, the view burns object labels into it and follows the count result
// list's selection; the colour query of colour picking, the split pen's state and the
// two commands that open the counting windows.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "view/view_geometry.h"

class ProfileStore;
struct SegmClassLimits;

namespace kestrix {

class CScopeView;

inline constexpr int kCmdSplitPen = 30260;
inline constexpr int kCmdManualCount = 30237;
inline constexpr int kCmdAutoCount = 31672;

// "CountGlobal" "label": 0 every object in white, 1 in its class colour, 2 only the
// selected ones in white; "labeltype": 0 the id, 1 the area, 2 the length. Both 0..2.
struct CountLabelOptions {
  int label = 0;
  int labelType = 0;
};
CountLabelOptions ReadCountLabelOptions(const ProfileStore* profile);

// What a counting window renders with: a class's enable switch and method, its six
// range bounds and its colour cubes (each {rmin, rmax, gmin, gmax, bmin, bmax,
// invert}). The values are the window's and the library's; the view passes them on.
struct SegmentationRenderOptions {
  int32_t enable = 1;
  int32_t mode = 0;
  std::array<int32_t, 6> ranges{};
  std::vector<std::array<int32_t, 7>> cubes;
};

// Renders the segmentation into the view's picture (made first when there is none);
// mode 2 without cubes shows the input picture as it is.
void RenderSegmentation(CScopeView& view, const SegmentationRenderOptions& options, const SegmClassLimits& colours);
// Burns the labels of the segmented objects into the view's picture, by the options.
void DrawSegmentLabels(CScopeView& view, const CountLabelOptions& options);
// The count result list's selection changed: a different set of ids renders the
// output again with its labels; the same ids do nothing. Nothing without a
// segmentation.
void SyncSegmentSelection(CScopeView& view, const CountLabelOptions& options);
// The segmentation's three values at a client point for colour picking; -1s without
// the automatic counting window or a segmentation.
std::array<int32_t, 3> PickSegmentValue(CScopeView& view, ViewPoint client);
// Areas and lengths in the current unit: the unit's ratio over the picture's pixels
// per metre, when a unit other than pixels is current and the picture calibrated;
// else 1 (pixels).
double SegmentUnitScale(const CScopeView& view);
// The label text of a value: the id, or a measure with `decimals` places.
QString SegmentLabelText(int labelType, int32_t id, double area, double length, double scale, int decimals);

std::optional<bool> SegmentationCommandEnabled(const CScopeView& view, int command);
std::optional<bool> SegmentationCommandChecked(const CScopeView& view, int command);
// Runs the split pen, Manual... or Auto...; false for another command.
bool RunSegmentationCommand(CScopeView& view, int command);

}  // namespace kestrix
