#pragma once
// The live areas a video view shows over the camera's picture: loading them from
// the camera (resetting those that left the camera's region), and drawing them
// with their labels, the autofocus zone mark and the autofocus feedback.

#include <QColor>
#include <QPainter>
#include <QString>
#include <optional>
#include <vector>

#include "view/live_area_send.h"

namespace kestrix {

// The inset of a default area in a region `width` x `height`: 0.1 below 64, 0.2
// below 128, 0.3 below 256, else 0.4 (either side counts).
float DefaultAreaInset(int32_t width, int32_t height);
// The default area of a region (left, top, right, bottom): inset on every side.
AreaRect DefaultAreaIn(const RECT& region);

// Reads every area of the camera anew into `s` (after a start or a geometry
// change); areas the camera reports outside its region, and a missing autofocus
// area, are reset to their default, sent and read back.
void LoadLiveAreas(const LiveAreaCamera& camera, const LiveGeometry& g, LiveAreaSet& s);
void LoadLiveAreas(CScopeView& view);
// One camera-library area back to its default, sent and read back.
void ResetWbArea(CScopeView& view);
void ResetBbArea(CScopeView& view);
void ResetAeArea(CScopeView& view);
void ResetAfArea(CScopeView& view);

// Message 1154 (`which` 1 horizontal, 2 vertical, 0 another flip change): the
// areas are read again; a HIS device's white-balance area is mirrored.
void OnFlipChanged(CScopeView& view, int which);

// An autofocus run was started ("Once"): the zone mark and feedback show for 3 s.
void MarkLiveAfStatus(CScopeView& view, uint32_t now);

// The text key of an autofocus state (1 focused, 2 out of focus, 3 too close,
// 4 too far, 5..8 focusing); null for others.
const char* AfStateKey(uint32_t state);
// The autofocus area's label from the camera's state and the newest focus values.
QString FormatAfLabel(const LiveAreaCamera& camera, const LiveAreaSet& s);
// The grey read-out over the centre area by the "GreyCalibration" bits (1 sum,
// 2 standard deviation).
QString GreyCalibrationText(const VgrabGreyResult& result, int bits);
// The read-out of the view's live picture or picture; none when it cannot be computed.
std::optional<QString> FormatGreyCalibration(const CScopeView& view);

// One area the overlay draws: its kind, colour and label.
struct LiveAreaDrawing {
  int kind = 0;
  QColor colour;
  QString label;
};
// What the view's overlay draws, in drawing order.
std::vector<LiveAreaDrawing> LiveAreasToDraw(const CScopeView& view);

// One area: the outline clipped to `clip`, eight inverting handle squares of
// half-size `handleHalf`, and the label just above it.
void DrawLiveArea(QPainter& painter, const QRect& area, const QRect& clip, const QColor& colour,
                  const QString& label, int handleHalf);
// Every shown area of the view; `origin` is the picture's origin in the client.
void DrawLiveAreas(QPainter& painter, const CScopeView& view, QPoint origin, const QRect& clip);
// The zone chosen last, for 3 s after the autofocus trigger.
void DrawAfZone(QPainter& painter, const CScopeView& view, QPoint origin, uint32_t now);
// The text key of the camera panel's autofocus feedback `state`: sibling-library
// cameras with an autofocus flag and engine devices of HIS level 40 or more;
// null for other cameras and states.
const char* AfFeedbackKey(const LiveAreaCamera& camera, int state);
// The autofocus feedback in the top right of the visible client area.
void DrawAfFeedback(QPainter& painter, const CScopeView& view, const QRect& client);

}  // namespace kestrix
