/*
 * Checks mouse handling, cursors, the pixel read-out, cross lines and drag and drop of the image
 * view. Events go straight to the viewport, and results are read from the view's mouse state, from
 * recording hooks or from pixels of a rendered image. Most gestures are given in picture pixels,
 * which the fixture turns into client points through the layout, scroll position and zoom. Hooks
 * live in a ViewServices that the view refers to by pointer, so a test can change them after
 * building the view, and the services have to outlive it.
 */
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/profile_store.h"
#include "imaging/dib_fixtures.h"
#include "imaging/dib_mime.h"
#include "view/scope_frame.h"
#include "view/scope_ruler.h"
#include "view/scope_view.h"
#include "view/undo_store.h"
#include "view/view_mouse.h"
#include "xlate.h"

// Failures show the texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace kestrix {
namespace {

// Mouse messages straight to the view's client area, as the window system
// delivers them: a press, moves with the left button held, a release.
void Send(CScopeView& view, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers keys = {}) {
  // Passing NoButton with a move leaves the held set empty, which is what makes Hover a plain
  // pointer move and Move a drag.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(p), view.viewport()->mapToGlobal(QPointF(p)), button, held, keys);
  QApplication::sendEvent(view.viewport(), &event);
}
void Press(CScopeView& v, QPoint p, Qt::KeyboardModifiers keys = {}) {
  Send(v, QEvent::MouseButtonPress, p, Qt::LeftButton, keys);
}
void Move(CScopeView& v, QPoint p) { Send(v, QEvent::MouseMove, p, Qt::LeftButton); }
void Hover(CScopeView& v, QPoint p) { Send(v, QEvent::MouseMove, p, Qt::NoButton); }
void Release(CScopeView& v, QPoint p) { Send(v, QEvent::MouseButtonRelease, p, Qt::LeftButton); }

// An image view of a 100 x 80 picture in a 200 x 150 client, with recording hooks.
class MouseView : public ::testing::Test {
 public:
  // Builds a view inside a frame that is never drawn on the screen. A width of 0 leaves the view
  // without a picture, so a test can set its own.
  void Make(unsigned kind, int width = 100, int height = 80, int zoomPercent = 100) {
    services.imageInterp = 0;
    // The profile is attached before the view is built, so settings a test writes earlier are
    // there when the view first reads them.
    services.profile = &profile;
    frame = std::make_unique<QWidget>();
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    // The frame is the Qt parent and deletes the view with itself. That is why `view` is a raw
    // pointer, and why it dangles once the frame is reset.
    view = new CScopeView(frame.get(), kind, &services);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame->resize(200, 150);
    view->resize(200, 150);
    frame->show();
    if (width > 0) view->SetPicture(fixtures::Rgb24Filled(width, height, 10, 20, 30));
    if (zoomPercent != 100) view->SetZoom(zoomPercent, 100);
    // The client points used by the tests count on this exact size, so a style that adds a border
    // would be caught here.
    ASSERT_EQ(view->viewport()->size(), QSize(200, 150));
  }
  // The client point of picture pixel (x, y).
  QPoint At(double x, double y) const {
    const RECT r = view->GetImageRect();
    const ViewPoint s = view->ScrollPosition();
    const ZoomRatio z = view->Zoom();
    return QPoint(r.left - s.x + int(x * z.numerator / z.denominator), r.top - s.y + int(y * z.numerator / z.denominator));
  }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
    Press(*view, from, keys);
    // The stop halfway makes the gesture pass through an intermediate state, so code that adds up
    // steps wrongly would end at another place than one that follows the pointer.
    Move(*view, (from + to) / 2);
    Move(*view, to);
    Release(*view, to);
  }

  MemoryProfileStore profile;
  ViewServices services;
  int layers = 0;
  int profiles = 0;
  std::vector<std::pair<ToolMouseEvent, uint32_t>> toolEvents;
  std::unique_ptr<QWidget> frame;
  CScopeView* view = nullptr;
};

// ---- The scenario table: one view, a mode, an overlay, a gesture, the outcome ----

struct Scenario {
  const char* name;
  int mode;
  // May be empty; the loop tests it before calling. It runs after the mode is set, while `gesture`
  // and `check` are required.
  std::function<void(MouseView&)> setup;
  std::function<void(MouseView&)> gesture;
  std::function<void(MouseView&)> check;
};

TEST_F(MouseView, Scenarios) {
  const Scenario scenarios[] = {
      {"a press and release without moving selects nothing", CScopeView::kMouseModeImageSelect, {},
       [](MouseView& t) {
         // With no move in between, the rectangle has no extent, and the release leaves no
         // selection behind.
         Press(*t.view, t.At(20, 20));
         Release(*t.view, t.At(20, 20));
       },
       [](MouseView& t) {
         EXPECT_FALSE(t.view->Mouse().SelectionValid());
         EXPECT_FALSE(t.view->Mouse().SelectionDrawing());
         EXPECT_FALSE(t.view->Mouse().Captured());
       }},
      {"a selection dragged beyond the picture is clipped", CScopeView::kMouseModeImageSelect, {},
       [](MouseView& t) { t.Drag(t.At(10, 15), t.At(140, 120)); },
       [](MouseView& t) {
         ASSERT_TRUE(t.view->Mouse().SelectionValid());
         // The drag ends at (140, 120), outside the picture. Right and bottom are bounds, not the
         // last pixel, so the limit is 100 and 80 rather than 99 and 79.
         EXPECT_EQ(t.view->Mouse().Selection(), (AreaRect{10, 15, 100, 80}));
       }},
      {"a selection drawn right to left is normalised", CScopeView::kMouseModeImageSelect, {},
       [](MouseView& t) { t.Drag(t.At(60, 50), t.At(20, 10)); },
       [](MouseView& t) {
         ASSERT_TRUE(t.view->Mouse().SelectionValid());
         EXPECT_EQ(t.view->Mouse().Selection(), (AreaRect{20, 10, 60, 50}));
       }},
      {"a selection's corner handle drags it larger", CScopeView::kMouseModeImageSelect,
       [](MouseView& t) { t.view->Mouse().SetSelection({20, 20, 40, 40}); },
       [](MouseView& t) { t.Drag(t.At(40, 40), t.At(50, 45)); },
       [](MouseView& t) {
         // The corner opposite the handle stays at (20, 20). After the release the handle is back
         // to -1, meaning none is held.
         EXPECT_EQ(t.view->Mouse().Selection(), (AreaRect{20, 20, 50, 45}));
         EXPECT_EQ(t.view->Mouse().SelectionHandle(), -1);
       }},
      {"a calibration end point stops at the picture's edge", CScopeView::kMouseModeTrack,
       [](MouseView& t) { t.view->Mouse().OpenCalibrationLine({10, 10, 50, 10}); },
       [](MouseView& t) { t.Drag(t.At(50, 10), t.At(180, 10)); },
       [](MouseView& t) {
         // Only the dragged end is limited: 180 becomes 100, the picture's width, while the other
         // end stays at (10, 10).
         EXPECT_EQ(t.view->Mouse().Calibration(), (CalibrationLine{10, 10, 100, 10}));
         EXPECT_EQ(t.view->Mouse().CalibrationHandle(), -1);
       }},
      {"the whole calibration line dragged left stops at x = 0", CScopeView::kMouseModeImageSelect,
       [](MouseView& t) { t.view->Mouse().OpenCalibrationLine({10, 10, 50, 10}); },
       [](MouseView& t) { t.Drag(t.At(30, 10), t.At(-40, 10)); },
       [](MouseView& t) {
         // The pointer moves 70 to the left, but the line has only 10 to spare. Both ends shift by
         // 10, so its length of 40 is kept instead of being squeezed at the edge.
         EXPECT_EQ(t.view->Mouse().Calibration(), (CalibrationLine{0, 10, 40, 10}));
         EXPECT_FALSE(t.view->Mouse().SelectionValid());  // the line took the press, not the mode
       }},
      {"the calibration handle wins over the centre area", CScopeView::kMouseModeImageSelect,
       [](MouseView& t) {
         t.view->LiveAreas().shown[kAreaCentre] = true;
         t.view->CentreArea() = {20, 20, 80, 60};
         t.view->Mouse().OpenCalibrationLine({30, 30, 70, 30});
       },
       [](MouseView& t) {
         // The point (70, 30) is the line's second end and also lies inside the centre area, so
         // both could claim the press. Handle 1 and an area handle of -1 show who got it.
         Press(*t.view, t.At(70, 30));
         EXPECT_EQ(t.view->Mouse().CalibrationHandle(), 1);
         EXPECT_EQ(t.view->LiveAreas().handle[kAreaCentre], -1);
         EXPECT_EQ(t.view->Mouse().Cursor(), ViewCursor::kSizeNWSE);
         Release(*t.view, t.At(70, 30));
       },
       [](MouseView& t) { EXPECT_FALSE(t.view->Mouse().Captured()); }},
      {"the centre area wins over the mode", CScopeView::kMouseModeImageSelect,
       [](MouseView& t) {
         t.view->LiveAreas().shown[kAreaCentre] = true;
         t.view->CentreArea() = {20, 20, 80, 60};
       },
       [](MouseView& t) {
         Press(*t.view, t.At(50, 40));
         // Code 0 is the inside of the area, which moves it as a whole. The drag of (5, 2) then
         // shifts all four bounds and keeps the size.
         EXPECT_EQ(t.view->LiveAreas().handle[kAreaCentre], 0);
         EXPECT_EQ(t.view->Mouse().Cursor(), ViewCursor::kSizeAll);
         Move(*t.view, t.At(55, 42));
         Release(*t.view, t.At(55, 42));
       },
       [](MouseView& t) {
         EXPECT_FALSE(t.view->Mouse().SelectionValid());
         EXPECT_EQ(t.view->LiveAreas().handle[kAreaCentre], -1);
         EXPECT_EQ(t.view->CentreArea(), (std::array<float, 4>{25, 22, 85, 62}));
       }},
      {"without overlays the mode takes the press", CScopeView::kMouseModeImageSelect, {},
       [](MouseView& t) {
         Press(*t.view, t.At(50, 40));
         EXPECT_TRUE(t.view->Mouse().SelectionDrawing());
         EXPECT_EQ(t.view->Mouse().Cursor(), ViewCursor::kCross);
         Release(*t.view, t.At(50, 40));
       },
       [](MouseView& t) { EXPECT_FALSE(t.view->Mouse().SelectionDrawing()); }},
      {"a tool's first press adds a layer and the tool gets the press and release", CScopeView::kMouseModeTool,
       [](MouseView& t) {
         t.services.tools.currentType = [] { return 5; };
         t.services.layers.count = [&t](const CScopeView*) { return t.layers; };
         // Without layers the index is -1. The press has to add a layer before the tool can work
         // on one, and the count shows it happens once.
         t.services.layers.currentIndex = [&t](const CScopeView*) { return t.layers - 1; };
         t.services.layers.add = [&t](CScopeView*) { ++t.layers; };
         // Records the event and its key flags. Shift is held for the press and not for the
         // release, so the flags have to come from each event and not be remembered.
         t.services.tools.mouse = [&t](CScopeView*, ToolMouseEvent e, uint32_t flags, ViewPoint) {
           t.toolEvents.push_back({e, flags});
         };
         t.services.analysis.profileShows = [](const CScopeView*) { return true; };
         // Counts the refreshes: one is expected for the whole press and release, not one per
         // event.
         t.services.analysis.updateProfile = [&t] { ++t.profiles; };
       },
       [](MouseView& t) {
         Press(*t.view, t.At(20, 20), Qt::ShiftModifier);
         Release(*t.view, t.At(20, 20));
       },
       [](MouseView& t) {
         EXPECT_EQ(t.layers, 1);
         using E = ToolMouseEvent;
         EXPECT_EQ(t.toolEvents, (std::vector<std::pair<E, uint32_t>>{{E::kLeftDown, kMouseShift}, {E::kLeftUp, 0}}));
         EXPECT_EQ(t.profiles, 1);  // a line tool
       }},
      {"a right click in Track without layers changes nothing", CScopeView::kMouseModeTrack,
       [](MouseView& t) {
         t.services.layers.count = [](const CScopeView*) { return 0; };
         // Fails the test from inside the hook, since a wrongly chosen tool would leave the mouse
         // mode unchanged and go unnoticed in the check.
         t.services.tools.setCurrentType = [](int) { ADD_FAILURE() << "a tool was chosen"; };
       },
       [](MouseView& t) {
         Send(*t.view, QEvent::MouseButtonPress, t.At(20, 20), Qt::RightButton);
         Send(*t.view, QEvent::MouseButtonRelease, t.At(20, 20), Qt::RightButton);
       },
       [](MouseView& t) { EXPECT_EQ(t.view->MouseMode(), CScopeView::kMouseModeTrack); }},
      {"a right click in Image Select without a selection goes to Track", CScopeView::kMouseModeImageSelect, {},
       [](MouseView& t) { Send(*t.view, QEvent::MouseButtonPress, t.At(20, 20), Qt::RightButton); },
       [](MouseView& t) {
         EXPECT_EQ(t.view->MouseMode(), CScopeView::kMouseModeTrack);
         EXPECT_EQ(t.view->Mouse().Cursor(), ViewCursor::kTrack);
       }},
      {"a right click in Image Select drops the selection and stays", CScopeView::kMouseModeImageSelect,
       [](MouseView& t) { t.view->Mouse().SetSelection({1, 1, 9, 9}); },
       [](MouseView& t) { Send(*t.view, QEvent::MouseButtonPress, t.At(20, 20), Qt::RightButton); },
       [](MouseView& t) {
         EXPECT_FALSE(t.view->Mouse().SelectionValid());
         EXPECT_EQ(t.view->MouseMode(), CScopeView::kMouseModeImageSelect);
       }},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    Make(kImageKind);
    view->SetMouseMode(s.mode);
    // The mode is set first, so a setup can place overlays or a selection without the mode change
    // touching them.
    if (s.setup) s.setup(*this);
    s.gesture(*this);
    s.check(*this);
    // The order matters: the pointer is cleared, the frame deletes the view, and only then are the
    // services it refers to emptied. The counters and recorded tool events are not reset, so a
    // second scenario using them would start from the first one's values.
    view = nullptr;
    frame.reset();
    services = ViewServices{};
  }
}

TEST_F(MouseView, LosingTheCaptureToAModalDialogEndsTheDragWithoutCommitting) {
  Make(kImageKind);
  view->SetMouseMode(CScopeView::kMouseModeImageSelect);
  // The button is never released here. The drag has a real extent, so a release would have
  // produced a selection, and its absence shows that the drag was dropped.
  Press(*view, At(10, 10));
  Move(*view, At(60, 50));
  ASSERT_TRUE(view->Mouse().Captured());
  QDialog dialog;
  dialog.setAttribute(Qt::WA_DontShowOnScreen);
  dialog.setModal(true);
  dialog.show();
  // Lets the blocking caused by the modal dialog reach the view before the capture is checked.
  QApplication::processEvents();
  EXPECT_FALSE(view->Mouse().Captured());
  EXPECT_FALSE(view->Mouse().SelectionDrawing());
  EXPECT_FALSE(view->Mouse().SelectionValid());
  dialog.hide();
}

TEST_F(MouseView, ShrinkingThePictureClampsTheSelection) {
  Make(kImageKind);
  view->Mouse().SetSelection({50, 40, 100, 80});
  // Replaces the picture behind the view's back, so the layout update that follows is what brings
  // the selection into the new 60 x 50 bounds.
  view->MutablePicture() = fixtures::Rgb24Filled(60, 50, 1, 2, 3);
  view->UpdateImageLayout(1);
  ASSERT_TRUE(view->Mouse().SelectionValid());
  EXPECT_EQ(view->Mouse().Selection(), (AreaRect{50, 40, 60, 50}));

  // This selection starts at x = 70, right of the 60 pixel wide picture. Clipping leaves nothing
  // of it, so it is dropped instead of kept empty.
  view->Mouse().SetSelection({70, 10, 90, 30});
  view->UpdateImageLayout(1);
  EXPECT_FALSE(view->Mouse().SelectionValid());
}

TEST_F(MouseView, ManualCountMarksAreAddedInPicturePixelsAndErasedWithinTheRadius) {
  Make(kImageKind, 100, 80, 200);
  ManualCount count;
  count.classes.resize(2);
  count.classes[0].size = 4;
  count.classes[1].size = 20;  // clamped to 7
  int changes = 0;
  count.changed = [&] { ++changes; };
  // Hands out the test's own object, so changes to the class, the marks or the erase mode apply
  // from the next event.
  services.mouseCounting.manual = [&](const CScopeView*) { return &count; };

  Press(*view, At(0, 0));  // no current class: nothing
  Release(*view, At(0, 0));
  EXPECT_TRUE(count.classes[0].marks.empty());

  count.currentClass = 0;
  // At zoom 2 a picture pixel covers 2 x 2 client pixels, so an offset of (1, 1) still belongs to
  // (10, 5). The mark is stored in picture pixels and does not depend on the zoom.
  Press(*view, At(10, 5) + QPoint(1, 1));  // zoom 2: the pixel under the pointer
  Release(*view, At(10, 5) + QPoint(1, 1));
  ASSERT_EQ(count.classes[0].marks, (std::vector<ViewPoint>{{10, 5}}));
  // One change for the press and release together.
  EXPECT_EQ(changes, 1);
  Hover(*view, At(30, 30));
  EXPECT_EQ(view->Mouse().Cursor(), ViewCursor::kCountMark);

  count.classes[1].marks = {{10, 5}, {40, 40}};
  count.eraseMode = true;
  Hover(*view, At(30, 30));
  EXPECT_EQ(view->Mouse().Cursor(), ViewCursor::kCountErase);
  // 5 client pixels off the mark: beyond class 0's radius 4, within class 1's 7.
  Press(*view, At(10, 5) + QPoint(5, 0));
  EXPECT_EQ(count.classes[0].marks.size(), 1u);
  EXPECT_EQ(count.classes[1].marks, (std::vector<ViewPoint>{{40, 40}}));
  // 4 pixels off: within both; one mark per class goes.
  Press(*view, At(10, 5) + QPoint(0, 4));
  EXPECT_TRUE(count.classes[0].marks.empty());
  EXPECT_EQ(count.classes[1].marks, (std::vector<ViewPoint>{{40, 40}}));
}

TEST_F(MouseView, TheSplitPenCollectsPointsBottomUpAndRecordsTheSplit) {
  UndoStore store;
  SetTheUndoStore(&store);
  Make(kImageKind);
  std::vector<std::pair<ViewPoint, ViewPoint>> segments;
  std::vector<ViewPoint> stroke;
  int counter = 0;
  // Takes the place of the drawing and records each segment, so the picture itself stays
  // unchanged.
  services.mouseCounting.drawLine = [&](Dib&, ViewPoint a, ViewPoint b) { segments.push_back({a, b}); };
  services.mouseCounting.splitStroke = [&](int64_t, Dib&, const std::vector<ViewPoint>& points, int n) {
    // Copies the points, because the view empties its own list once the stroke is finished.
    stroke = points;
    counter = n;
  };
  // The view needs a history in the store before the stroke, so that the finished split has
  // somewhere to be recorded.
  store.CreateUndoHistory("split", view, view->MakeUndoCallbacks());
  view->Mouse().SetSplitMode(true);
  Press(*view, At(10, 0));
  Move(*view, At(20, 5));
  Move(*view, At(30, 79));
  EXPECT_EQ(view->Mouse().Cursor(), ViewCursor::kSplitPen);
  Release(*view, At(30, 79));

  // Rows are counted from the bottom of the 80 row picture, so y becomes 79 - y: 0 gives 79, 5
  // gives 74 and 79 gives 0. The release at the last move's position adds no fourth point, which
  // leaves two segments.
  EXPECT_EQ(stroke, (std::vector<ViewPoint>{{10, 79}, {20, 74}, {30, 0}}));
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[1], (std::pair<ViewPoint, ViewPoint>{{20, 74}, {30, 0}}));
  EXPECT_GT(counter, 0);
  const UndoHistory& history = store.FindUndoHistory(view);
  ASSERT_FALSE(history.steps.empty());
  EXPECT_EQ(history.steps.back().name, xlate_string("ids_objsplit"));
  // The undo step carries the same number that was passed to the stroke hook, which ties the step
  // to its split.
  EXPECT_EQ(history.steps.back().serial, counter);
  EXPECT_EQ(history.steps.back().kind, kUndoSegmentSplit);
  EXPECT_TRUE(view->Mouse().SplitPoints().empty());
  view = nullptr;
  // The view is destroyed while the store is still installed. Then the global pointer is cleared,
  // because the store is local to this test.
  frame.reset();
  SetTheUndoStore(nullptr);
}

// ---- Cursors ----

TEST(ViewCursors, OwnImagesLoadWithTheirHotSpotsAndHandlesMapToShapes) {
  const ViewCursor own[] = {ViewCursor::kTrack,      ViewCursor::kPan,      ViewCursor::kCountMark,
                            ViewCursor::kCountErase, ViewCursor::kSplitPen, ViewCursor::kPipette};
  for (ViewCursor id : own) {
    const ViewCursorImage* image = ViewCursorImageOf(id);
    ASSERT_TRUE(image);
    const QCursor cursor = MakeViewCursor(id);
    // Setting a pixmap gives Qt's bitmap shape, so any standard shape here would mean the image
    // was not used.
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << image->resource;
    EXPECT_FALSE(cursor.pixmap().toImage().isNull()) << image->resource;
    EXPECT_EQ(cursor.hotSpot(), QPoint(image->hotX, image->hotY)) << image->resource;
  }
  // The line-move cursor is the measurement tools' own.
  EXPECT_EQ(MakeViewCursor(ViewCursor::kLineMove).shape(), Qt::BitmapCursor);
  EXPECT_EQ(MakeViewCursor(ViewCursor::kLineMove).hotSpot(), QPoint(9, 9));
  EXPECT_EQ(MakeViewCursor(ViewCursor::kCross).shape(), Qt::CrossCursor);
  // Indexed by hit code plus one: -1 is no hit, 0 the inside, 1 to 8 the handles. Opposite handles
  // are four codes apart and share a shape, such as 1 and 5 with the NWSE arrows.
  const ViewCursor byHit[] = {ViewCursor::kArrow,    ViewCursor::kSizeAll, ViewCursor::kSizeNWSE,
                              ViewCursor::kSizeNS,   ViewCursor::kSizeNESW, ViewCursor::kSizeWE,
                              ViewCursor::kSizeNWSE, ViewCursor::kSizeNS,  ViewCursor::kSizeNESW,
                              ViewCursor::kSizeWE};
  for (int hit = -1; hit <= 8; ++hit) EXPECT_EQ(CursorForHitCode(hit), byHit[hit + 1]) << hit;
}

// ---- Read-out ----

TEST(PixelReadout, TextsOfEachPictureForm) {
  const std::string gray = xlate_string("ids_gray");
  // Builds the expected text with the translated word for grey, so the test holds in any language.
  const auto text = [&](int x, int y, int r, int g, int b, int grey) {
    return QStringLiteral("XY: %1, %2; RGB: %3, %4, %5; %6: %7")
        .arg(x).arg(y).arg(r).arg(g).arg(b).arg(QString::fromStdString(gray)).arg(grey);
  };
  // The fixtures count rows as stored (bottom-up); the read-out from the top.
  Dib deep = fixtures::Blank(3, 2, 48);
  fixtures::SetSample(deep, 2, 0, 0, 1000);   // blue
  fixtures::SetSample(deep, 2, 0, 1, 40000);  // green
  fixtures::SetSample(deep, 2, 0, 2, 65535);  // red
  // 0.587 x 40000 + 0.299 x 65535 + 0.114 x 1000 = 43188.965: truncated.
  EXPECT_EQ(PixelReadout(deep, 2, 1), text(2, 1, 65535, 40000, 1000, 43188));

  // The fill takes blue, green, red, so 30, 20, 10 reads back as RGB 10, 20, 30. One blue byte is
  // then raised to 255: 2.99 + 11.74 + 29.07 = 43.8, cut to 43.
  Dib rgb = fixtures::Rgb24Filled(4, 3, 30, 20, 10);
  fixtures::SetByte(rgb, 3, 2, 0, 255);
  EXPECT_EQ(PixelReadout(rgb, 3, 0), text(3, 0, 10, 20, 255, 43));
  Dib rgba = fixtures::Blank(2, 2, 32);
  fixtures::SetByte(rgba, 1, 0, 0, 1);
  fixtures::SetByte(rgba, 1, 0, 1, 2);
  fixtures::SetByte(rgba, 1, 0, 2, 3);
  // 0.897 + 1.174 + 0.114 = 2.185, so the grey is 2; the fourth byte of the pixel does not appear
  // in the text.
  EXPECT_EQ(PixelReadout(rgba, 1, 1), text(1, 1, 3, 2, 1, 2));

  // 1 bit: pixel 9 of the row is bit 6 of the second byte.
  Dib mono = fixtures::Blank(16, 2, 1);
  fixtures::SetColour(mono, 0, 0, 0, 0);
  // Palette colours are also given as blue, green, red. The grey comes from the colour and not
  // from the index: 14.95 + 58.7 + 22.8 = 96.45, cut to 96.
  fixtures::SetColour(mono, 1, 200, 100, 50);
  fixtures::SetIndex(mono, 9, 0, 1);
  EXPECT_EQ(PixelReadout(mono, 9, 1), text(9, 1, 50, 100, 200, 96));
  EXPECT_EQ(PixelReadout(mono, 8, 1), text(8, 1, 0, 0, 0, 0));

  // 4 bits: the even pixel is the high nibble.
  Dib nibbles = fixtures::Blank(4, 1, 4);
  fixtures::SetColour(nibbles, 3, 0, 0, 90);
  fixtures::SetColour(nibbles, 5, 0, 70, 0);
  // The second byte holds pixels 2 and 3. Its high nibble 3 picks the red entry, with grey 26.91
  // cut to 26, and its low nibble 5 the green one, with 41.09 cut to 41.
  DibGetBits(nibbles)[1] = 0x35;
  EXPECT_EQ(PixelReadout(nibbles, 2, 0), text(2, 0, 90, 0, 0, 26));
  EXPECT_EQ(PixelReadout(nibbles, 3, 0), text(3, 0, 0, 70, 0, 41));

  // A 16 bit picture has no read-out, and x = 4 is one past the last column of a picture 4 wide.
  // Both give an empty text, not an error.
  EXPECT_EQ(PixelReadout(fixtures::Blank(4, 4, 16), 1, 1), QString());
  EXPECT_EQ(PixelReadout(rgb, 4, 0), QString());
}

TEST_F(MouseView, ThePipetteWritesTheReadOutToTheStatusPane) {
  Make(kImageKind);
  QStringList shown;
  services.statusText = [&](const QString& text) { shown << text; };
  view->SetMouseMode(kMouseModePipette);
  Hover(*view, At(5, 6));
  EXPECT_EQ(view->Mouse().Cursor(), ViewCursor::kPipette);
  // Left of the picture the pipette gives way to the track cursor and an empty text is sent, so
  // the last read-out does not stay in the pane.
  Hover(*view, At(-5, 6));
  EXPECT_EQ(view->Mouse().Cursor(), ViewCursor::kTrack);
  ASSERT_EQ(shown.size(), 2);
  // Compares only up to the grey word, which depends on the language.
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("XY: 5, 6; RGB: 30, 20, 10;"))) << shown[0].toStdString();
  EXPECT_EQ(shown[1], QString());
}

// The rulers of a window follow the pointer over its picture (screen point), and
// hear (-1, -1) once it moves just off it.
TEST(RulerPointer, TheFramesRulersFollowThePointerOverThePicture) {
  ViewServices services;
  services.imageInterp = 0;
  CScopeFrame frame(kImageKind, nullptr, &services);
  frame.setAttribute(Qt::WA_DontShowOnScreen);
  frame.resize(300, 250);
  frame.show();
  CScopeView& view = *frame.View();
  view.SetPicture(fixtures::Rgb24Filled(100, 80, 10, 20, 30));
  const RECT r = view.GetImageRect();
  const ViewPoint s = view.ScrollPosition();
  const QPoint on(r.left - s.x + 5, r.top - s.y + 6);
  const QPoint justOff(r.left - s.x - 2, r.top - s.y + 6);
  // The rulers are children of the frame and are found by their object names.
  const auto* top = frame.findChild<CScopeRuler*>(QStringLiteral("59649"));
  const auto* left = frame.findChild<CScopeRuler*>(QStringLiteral("59650"));
  ASSERT_TRUE(top && left);
  Hover(view, on);
  // The rulers are given screen coordinates, so the client point is mapped the same way before
  // comparing.
  const QPoint screen = view.viewport()->mapToGlobal(on);
  for (const CScopeRuler* ruler : {top, left}) EXPECT_EQ(ruler->Cursor(), (ViewPoint{screen.x(), screen.y()}));
  Hover(view, justOff);
  for (const CScopeRuler* ruler : {top, left}) EXPECT_EQ(ruler->Cursor(), (ViewPoint{-1, -1}));
}

// ---- Cross lines ----

TEST(CrossLines, FormsOfTheSetting) {
  // Both ends of a line are drawn pixels, so in a client of 100 x 50 the lines end at 99 and 49.
  const QRect client(0, 0, 100, 50);
  EXPECT_TRUE(CrossLines(-1, {40, 20}, client).empty());
  // The setting is the distance from the pointer. At 0 a single line per direction runs through
  // it, and at 3 a pair runs on either side, here at 40 - 3 = 37 and 40 + 3 = 43. A negative value
  // gives no lines.
  EXPECT_EQ(CrossLines(0, {40, 20}, client), (std::vector<QLine>{{40, 0, 40, 49}, {0, 20, 99, 20}}));
  EXPECT_EQ(CrossLines(3, {40, 20}, client),
            (std::vector<QLine>{{37, 0, 37, 49}, {43, 0, 43, 49}, {0, 17, 99, 17}, {0, 23, 99, 23}}));
}

TEST_F(MouseView, ToolModeCrossLinesArePaintedInvertedAndFollowTheSettingOnRepaintMessage) {
  // Written before Make, because the view keeps the form it has read and does not look at the
  // profile on each paint.
  profile.WriteProfileInt("imgMouse", "hv", 3);
  Make(kImageKind, 0, 0);
  view->SetPicture(fixtures::Rgb24Filled(200, 150, 0, 0, 0));  // fills the client: black
  view->SetMouseMode(CScopeView::kMouseModeTool);
  Hover(*view, {50, 40});
  QImage image(view->viewport()->size(), QImage::Format_RGB32);
  view->viewport()->render(&image);
  const auto white = [&](int x, int y) { return (image.pixel(x, y) & 0xffffff) == 0xffffff; };
  // Inverting black gives white. With the pointer at (50, 40) and a distance of 3 the lines are at
  // x = 47 and 53 and at y = 37 and 43, while the pointer's own column and row stay black.
  EXPECT_TRUE(white(47, 5) && white(53, 140) && white(5, 37) && white(190, 43));
  EXPECT_FALSE(white(50, 5) || white(48, 5) || white(5, 40) || white(60, 60));

  profile.WriteProfileInt("imgMouse", "hv", 0);
  // Changing the profile alone has no effect; the view still holds the form it read earlier.
  EXPECT_EQ(view->Mouse().CrossForm(), 3);
  QEvent repaint{QEvent::Type(kRepaintRulersAndViewMessage)};
  // The message goes to the parent frame, not to the view, and the view has read the new setting
  // by the time the call returns.
  QApplication::sendEvent(frame.get(), &repaint);
  EXPECT_EQ(view->Mouse().CrossForm(), 0);
  Hover(*view, {50, 40});
  view->viewport()->render(&image);
  EXPECT_TRUE(white(50, 5) && white(5, 40));
  EXPECT_FALSE(white(47, 5));
}

TEST_F(MouseView, TheSelectionIsPaintedWithItsEightHandles) {
  Make(kImageKind);
  view->Mouse().SetSelection({20, 20, 60, 60});
  QImage image(view->viewport()->size(), QImage::Format_RGB32);
  view->viewport()->render(&image);
  // The picture's colour is dark but not black, so pure black can only come from what is painted
  // over it.
  const auto black = [&](QPoint p) { return (image.pixel(p) & 0xffffff) == 0; };
  const QPoint corner = At(20, 20), middle = At(40, 20), far = At(60, 60);
  // The probes lie two pixels inside the selection's bounds, as the handles are drawn inwards from
  // the edges. The middle probe at x = 40 is halfway between 20 and 60.
  EXPECT_TRUE(black(corner + QPoint(2, 2)) && black(middle + QPoint(0, 2)) && black(far + QPoint(-2, -2)));
  EXPECT_FALSE(black(At(40, 40)));  // inside: the picture
  view->Mouse().DropSelection();
  view->viewport()->render(&image);
  EXPECT_FALSE(black(corner + QPoint(2, 2)));
}

// ---- Drag and drop ----

TEST_F(MouseView, AStillViewDragsItsPictureAsABitmap) {
  Make(kImageKind);
  // Noise makes the pixels differ from each other, so a flipped or shifted bitmap would fail the
  // comparison below.
  fixtures::Noise(view->MutablePicture(), 7);
  std::unique_ptr<QMimeData> dragged;
  view->Mouse().dragRunner = [&](QMimeData* data) { dragged.reset(data); };
  const QPoint from = At(30, 30);
  Press(*view, from, Qt::ControlModifier);
  EXPECT_TRUE(view->Mouse().DragArmed());
  // A step of (1, 1) is short of the platform's drag distance, so the drag stays armed and no data
  // is made yet.
  Move(*view, from + QPoint(1, 1));
  EXPECT_FALSE(dragged);
  // The distance is measured from the press, not from the last move, and reaching it exactly is
  // enough to start.
  Move(*view, from + QPoint(QApplication::startDragDistance(), 0));
  ASSERT_TRUE(dragged);
  EXPECT_FALSE(view->Mouse().DragArmed());
  EXPECT_TRUE(dragged->hasFormat(QStringLiteral("image/bmp")));
  // Reads the bitmap back the way a paste would, so the test covers the packed format as well as
  // the pixels.
  const Dib back = DibFromClipboardBlock(ClipboardPackedDib(dragged.get()));
  ASSERT_TRUE(back);
  EXPECT_EQ(fixtures::Pixels(back), fixtures::Pixels(view->Picture()));
  // The press was spent on the drag, so the late release must not be taken as the end of a
  // selection.
  Release(*view, from);
  EXPECT_FALSE(view->Mouse().SelectionValid());
}

}  // namespace
}  // namespace kestrix
