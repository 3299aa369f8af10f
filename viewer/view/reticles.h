#pragma once
// The reticles a live view lays over the video for aligning a telescope or a
// stage: diagonal crosshairs, a cross with two circles, and that cross with a
// hole at its centre. Their commands choose the mouse mode that moves the
// centre; the painting draws them over the live picture.

#include <QColor>
#include <QPainter>

#include "view/live_geometry.h"
#include "view/view_geometry.h"

namespace kestrix {

class CScopeView;

// Reticle kinds and the mouse modes that move them.
inline constexpr int kReticleNone = 0;
inline constexpr int kReticleCrosshairs = 1;
inline constexpr int kReticleCircle = 2;
inline constexpr int kReticleCircleWithHole = 3;
inline constexpr int kMouseModeFirstReticle = 3;  // modes 3, 4, 5: kinds 1, 2, 3

struct ReticleCommand {
  int id;
  int mode;  // 0: the centre command
  const char* text;
};
inline constexpr ReticleCommand kReticleCommands[] = {
    {31441, 3, "Cross&hairs"},
    {31447, 4, "&Circle"},
    {31450, 5, "Circle with H&ole"},
    {31458, 0, "Cente&r"},
};

// Enabled in video views only; a mode command is checked while its mode is on.
bool ReticleCommandEnabled(const CScopeView& view);
bool ReticleCommandChecked(const CScopeView& view, int id);
// Runs command `id`; false for an id that is not a reticle command.
bool OnReticleCommand(CScopeView& view, int id);
// Moves the reticle's centre to the middle of the visible client area.
void CentreReticle(CScopeView& view);

// The live picture pixel under the middle of the client area: `client` the
// client rectangle, `imageRect` the picture's rectangle (unscrolled), `scroll`
// the scroll position, `zoom` view : picture.
ViewPoint ReticleCentreFor(const RECT& client, const RECT& imageRect, ViewPoint scroll, ZoomRatio zoom);

// Draws reticle `kind` over the picture at `picture` (on screen) centred on the
// live picture pixel `centre` at the live zoom; `ex`, `ey` the offsets beside
// the centre. Nothing for an unset centre.
void DrawReticle(QPainter& painter, int kind, const QRect& picture, ViewPoint centre, const LiveGeometry& g,
                 const QColor& colour, int ex, int ey);

}  // namespace kestrix
