#pragma once
// The view's commands that change the picture's geometry or calibration rather than
// its pixels: Crop (with the crop origin the measurements follow), Resolution, DPI,
// the two entry points through which other parts set a view's calibration or its
// pixels in place, and the texts of the image status panes.

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "imaging/dib.h"
#include "view/area_edit.h"

class QWidget;

namespace kestrix {

class CScopeView;
struct MagnificationTable;
struct UnitSettings;

inline constexpr int kCmdCrop = 30902;
inline constexpr int kCmdResolution = 30866;
inline constexpr int kCmdDpi = 31517;

// Resolutions closer than this are the same.
inline constexpr double kResolutionEpsilon = 2.220446049250313e-16;

// The inclusive rectangle a selection keeps: each edge rounded half up, then the
// right and bottom edges less one.
RECT CropRectangle(const AreaRect& selection);

std::optional<bool> CropCommandEnabled(const CScopeView& view, int command);
// Runs Crop, Resolution or DPI; false for other commands.
bool RunCropCommand(CScopeView& view, int command);

// A new calibration (pixels per metre): the layer container and the rulers follow and
// the picture is marked modified. Nothing without a picture, while segmentation runs
// or when it equals the current one.
void SetViewResolution(CScopeView& view, double pixelsPerMetre);
// Copies a picture of the same size and form over the view's (header, colour table
// and rows: the whole block); false, and nothing changed, for any other picture.
bool UpdatePixelsInPlace(CScopeView& view, const Dib& picture);

// The dialogs the commands run; tests answer them here. Resolution: the resolution
// and the magnification entry chosen (-1: typed), none when cancelled. DPI: the value,
// none when cancelled.
std::function<std::optional<std::pair<double, int>>(CScopeView*, double resolution)>& ResolutionChooser();
std::function<std::optional<int>(CScopeView*, int dpi)>& DpiChooser();

// Pane 158: the calibration `r` in the current unit, named by the magnification
// entry of the same resolution when there is one.
QString CalibrationStatusText(double r, const MagnificationTable* table, const UnitSettings* units, int decimals);
// The image layout's panes 149, 152, 154, 156, 158 and 283 for the active view.
std::vector<std::pair<int, QString>> ImageStatusTexts(const CScopeView& view);

}  // namespace kestrix
