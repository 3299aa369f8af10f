#pragma once
// The automatic counting window over a real view, with the mouse played into the
// view's client area as the window system delivers it, at picture points.
#include <QApplication>
#include <QMouseEvent>

#include "count_auto_fixture.h"
#include "count_colorcube_dialog.h"
#include "count_histogram_dialog.h"
#include "imaging/dib_fixtures.h"

namespace kestrix::testing {

// The client point of picture pixel (x, y), y from the top as displayed.
inline QPoint ClientOf(const CScopeView& view, int x, int y) {
  const RECT r = view.GetImageRect();
  const ViewPoint s = view.ScrollPosition();
  const ZoomRatio z = view.Zoom();
  return QPoint(r.left - s.x + x * z.numerator / z.denominator, r.top - s.y + y * z.numerator / z.denominator);
}

inline void SendMouse(CScopeView& view, QEvent::Type type, QPoint p, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(p), view.viewport()->mapToGlobal(QPointF(p)),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, {});
  QApplication::sendEvent(view.viewport(), &event);
}

// A left click at a client point.
inline void ClickClient(CScopeView& view, QPoint p) {
  SendMouse(view, QEvent::MouseButtonPress, p, Qt::LeftButton);
  SendMouse(view, QEvent::MouseButtonRelease, p, Qt::NoButton);
}
inline void ClickPicture(CScopeView& view, int x, int y) { ClickClient(view, ClientOf(view, x, y)); }
// The mouse moved without a button to a client point.
inline void HoverClient(CScopeView& view, QPoint p) { SendMouse(view, QEvent::MouseMove, p, Qt::NoButton); }

// A 24-bit picture of `background` (R, G, B) with square patches of colours, each
// given by its centre and half-width, rows as displayed.
struct Patch {
  int x, y, half;
  uint8_t r, g, b;
};
inline Dib PatchPicture(int width, int height, std::array<uint8_t, 3> background, const std::vector<Patch>& patches) {
  Dib d = fixtures::Rgb24Filled(width, height, background[2], background[1], background[0]);
  for (const Patch& p : patches)
    for (int y = p.y - p.half; y <= p.y + p.half; ++y)
      for (int x = p.x - p.half; x <= p.x + p.half; ++x) {
        fixtures::SetByte(d, x, height - 1 - y, 0, p.b);
        fixtures::SetByte(d, x, height - 1 - y, 1, p.g);
        fixtures::SetByte(d, x, height - 1 - y, 2, p.r);
      }
  return d;
}

// A 48-bit picture of one colour (R, G, B samples).
inline Dib Deep48Filled(int width, int height, uint16_t r, uint16_t g, uint16_t b) {
  Dib d = fixtures::Blank(width, height, 48);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      fixtures::SetSample(d, x, y, 0, b);
      fixtures::SetSample(d, x, y, 1, g);
      fixtures::SetSample(d, x, y, 2, r);
    }
  return d;
}

}  // namespace kestrix::testing
