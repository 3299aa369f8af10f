/*
 * Turns the view's cursor ids into Qt cursors. A hit code on a rectangle is first mapped to an id,
 * and the id then leads to the measurement tools' shared cursor, to an SVG drawn at 32 x 32, or to
 * a system shape. The system shape also serves when an SVG cannot be read, so a caller gets a
 * usable cursor either way.
 */
#include "view/cursors.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <iterator>

#include "measure_type_defaults.h"

// Stays in the global namespace because Q_INIT_RESOURCE cannot be used inside a named one.
static void InitViewCursors() { Q_INIT_RESOURCE(view_cursors); }

namespace kestrix {

namespace {

// Hot spots are pixels in the 32 x 32 rendering and must be adjusted if that size changes.
constexpr ViewCursorImage kImages[] = {
    {ViewCursor::kTrack, ":/view/cursor_hand_open.svg", 15, 15},
    {ViewCursor::kPan, ":/view/cursor_hand_closed.svg", 15, 15},
    {ViewCursor::kCountMark, ":/view/cursor_count_mark.svg", 15, 15},
    {ViewCursor::kCountErase, ":/view/cursor_count_erase.svg", 4, 27},
    {ViewCursor::kSplitPen, ":/view/cursor_split_pen.svg", 2, 29},
    {ViewCursor::kPipette, ":/view/cursor_pipette.svg", 2, 29},
};

// Covers the ids with images too, as their fallback.
Qt::CursorShape SystemShape(ViewCursor id) {
  switch (id) {
    case ViewCursor::kSizeAll: return Qt::SizeAllCursor;
    case ViewCursor::kSizeNWSE: return Qt::SizeFDiagCursor;
    case ViewCursor::kSizeNS: return Qt::SizeVerCursor;
    case ViewCursor::kSizeNESW: return Qt::SizeBDiagCursor;
    case ViewCursor::kSizeWE: return Qt::SizeHorCursor;
    case ViewCursor::kCross: return Qt::CrossCursor;
    case ViewCursor::kTrack: return Qt::OpenHandCursor;
    case ViewCursor::kPan: return Qt::ClosedHandCursor;
    case ViewCursor::kLineMove: return Qt::SizeAllCursor;
    case ViewCursor::kCountMark:
    case ViewCursor::kCountErase:
    case ViewCursor::kSplitPen:
    case ViewCursor::kPipette: return Qt::CrossCursor;
    case ViewCursor::kArrow: break;
  }
  return Qt::ArrowCursor;
}

}  // namespace

ViewCursor CursorForHitCode(int hit) {
  // Opposite handles share a shape: 1/5, 2/6, 3/7, 4/8.
  constexpr ViewCursor kHandles[] = {ViewCursor::kSizeNWSE, ViewCursor::kSizeNS, ViewCursor::kSizeNESW,
                                     ViewCursor::kSizeWE};
  if (hit == 0) return ViewCursor::kSizeAll;
  // Code 6 gives (6 - 1) % 4 = 1, the same vertical shape as code 2.
  if (hit >= 1 && hit <= 8) return kHandles[(hit - 1) % 4];
  return ViewCursor::kArrow;
}

const ViewCursorImage* ViewCursorImageOf(ViewCursor id) {
  for (const ViewCursorImage& image : kImages) {
    if (image.id == id) return &image;
  }
  return nullptr;
}

QCursor MakeViewCursor(ViewCursor id) {
  // Registers the resources once, before the first SVG is opened.
  static const bool registered = (InitViewCursors(), true);
  (void)registered;
  // The measurement tools share this one.
  if (id == ViewCursor::kLineMove) return LineMoveCursor();
  if (const ViewCursorImage* image = ViewCursorImageOf(id)) {
    QSvgRenderer svg(QString::fromLatin1(image->resource));
    if (svg.isValid()) {
      QPixmap pixmap(32, 32);
      // A new pixmap has undefined contents, which would show around the drawing.
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      svg.render(&painter);
      // Painting must end before the pixmap is handed to the cursor.
      painter.end();
      return QCursor(pixmap, image->hotX, image->hotY);
    }
  }
  return QCursor(SystemShape(id));
}

}  // namespace kestrix
