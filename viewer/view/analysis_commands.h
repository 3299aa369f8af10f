#pragma once
// The analysis commands of the image view (3D surface plot, line profile, histogram)
// and the view's side of the line profile: which object is sampled, the points along
// it and the samples read there for every picture form and for live video.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "view/view_geometry.h"

namespace kestrix {

class CScopeView;
class Dib;

inline constexpr int kCmdSurfacePlot = 30915;
inline constexpr int kCmdProfile = 30916;
inline constexpr int kCmdHistogram = 30954;

// One sample of the profile graph: red, green, blue.
using ProfileSample = std::array<uint16_t, 3>;

// Every integer point from `from` up to, not including, `to` (the system line
// routine's rule), appended to `out`.
void LineDda(ViewPoint from, ViewPoint to, std::vector<ViewPoint>& out);
// The shapes a profile follows: 2 a straight line; 6, 16, 17, 19, 26 joined points
// (6 and 26 closed).
bool IsProfileShape(int shape);
// The points along a shape's segments, a point equal to the last one not repeated.
std::vector<ViewPoint> ProfilePoints(int shape, const std::vector<ViewPoint>& points);
// The samples of a picture at `points` (those outside skipped); the scale maximum
// (255, or the deep form's 1023..65535) when any was taken, else 0. 0 too for forms
// that cannot be read.
int32_t SamplePicture(const Dib& picture, const std::vector<ViewPoint>& points, std::vector<ProfileSample>& out);

// Whether the view has a profile line: one selected object of a profile shape (it
// becomes the focused one). `shape` and `points` take it when given.
bool HasProfileLine(CScopeView& view, int* shape = nullptr, std::vector<ViewPoint>* points = nullptr);
// The profile window's callback: appends the samples along the view's profile line
// and answers the graph's maximum; 0 with nothing to sample, -1 without a line. A
// live view's samples come from the capture engine, `engineContext` passed on.
int32_t SampleProfile(CScopeView& view, std::vector<ProfileSample>& data, int64_t* engineContext);

std::optional<bool> AnalysisCommandEnabled(const CScopeView& view, int command);
// Profile's check mark: the profile window exists and is visible.
std::optional<bool> AnalysisCommandChecked(const CScopeView& view, int command);
// Runs one of the three; false for another command.
bool RunAnalysisCommand(CScopeView& view, int command);

}  // namespace kestrix
