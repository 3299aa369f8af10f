// Panning and touch: the rubber-band tracker scrolls by each change of its band, touch
// points read as pans and pinches, and a view follows both.
#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/dib_fixtures.h"
#include "view/scope_view.h"
#include "view/view_input.h"

namespace kestrix {
namespace {

class RecordingScroll : public IScroll {
 public:
  void ScrollBy(ViewPoint delta) override { deltas.push_back(delta); }
  std::vector<ViewPoint> deltas;
};

using Deltas = std::vector<ViewPoint>;

void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST(ScrollTracker, EachMoveScrollsByTheBandsChangeUntilTheButtonIsReleased) {
  QWidget widget;
  widget.resize(200, 200);
  RecordingScroll target;
  CScrollTracker tracker(&target);
  tracker.TrackRubberBand(&widget, QPoint(50, 50));
  ASSERT_TRUE(tracker.Tracking());
  SendMouse(&widget, QEvent::MouseMove, {60, 45}, Qt::NoButton, Qt::LeftButton);
  SendMouse(&widget, QEvent::MouseMove, {58, 45}, Qt::NoButton, Qt::LeftButton);
  SendMouse(&widget, QEvent::MouseMove, {58, 45}, Qt::NoButton, Qt::LeftButton);  // no change: no scroll
  SendMouse(&widget, QEvent::MouseMove, {20, 90}, Qt::NoButton, Qt::LeftButton);  // back across the anchor
  EXPECT_EQ(target.deltas, (Deltas{{10, -5}, {-2, 0}, {-38, 45}}));
  SendMouse(&widget, QEvent::MouseButtonRelease, {20, 90}, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(tracker.Tracking());
  SendMouse(&widget, QEvent::MouseMove, {0, 0}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(target.deltas.size(), 3u);
}

TEST(TouchGestures, OneFingerPansTwoFingersPinchAndEachGestureStartsQuietly) {
  using A = TouchGestures::Action;
  struct Step {
    std::vector<QPointF> points;
    bool begin;
    bool zoomTaken;  // the view took the zoom this step reported
    A expected;
  };
  const QPointF o(0, 0);
  const Step steps[] = {
      {{{10, 10}}, true, false, {}},
      {{{15, 8}}, false, false, {A::kPan, {5, -2}, 0}},
      {{{15, 8}}, false, false, {}},
      {{o, {100, 0}}, false, false, {}},  // a second finger: a pinch starts
      {{o, {130, 0}}, false, false, {A::kZoom, {}, 30}},
      {{o, {140, 0}}, false, true, {A::kZoom, {}, 40}},  // not taken before: counts from 100
      {{o, {150, 0}}, false, false, {A::kZoom, {}, 10}},
      {{o, {0, 140}}, false, false, {}},                 // turned, as far apart as at the last zoom
      {{{40, 40}}, false, false, {}},                    // back to one finger: a pan starts
      {{{41, 43}}, false, false, {A::kPan, {1, 3}, 0}},
      {{{41, 43}, {41, 143}}, true, false, {}},
  };
  TouchGestures touch;
  int index = 0;
  for (const Step& s : steps) {
    const A a = touch.Update(s.points, s.begin);
    EXPECT_EQ(a.kind, s.expected.kind) << "step " << index;
    EXPECT_EQ(a.delta, s.expected.delta) << "step " << index;
    EXPECT_EQ(a.distance, s.expected.distance) << "step " << index;
    if (s.zoomTaken) touch.ZoomTaken();
    ++index;
  }
}

class ViewTouchTest : public testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<CScopeView>(nullptr, kImageKind, &services);
    view->show();
    view->resize(200, 200);
    view->SetPicture(fixtures::Rgb24Filled(1000, 1000, 1, 2, 3));
    view->SetZoom(100, 100);
    view->horizontalScrollBar()->setValue(100);
    view->verticalScrollBar()->setValue(100);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }
  ViewServices services{.imageInterp = 0};
  std::unique_ptr<CScopeView> view;
  // One registered device for the whole program: Qt keeps its devices till the end.
  static QPointingDevice* Touchscreen() {
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
  }
  QPointingDevice* touchscreen = Touchscreen();
};

TEST_F(ViewTouchTest, AFingerDragsThePictureAlong) {
  QWidget* vp = view->viewport();
  QTest::touchEvent(vp, touchscreen).press(0, {50, 50});
  QTest::touchEvent(vp, touchscreen).move(0, {70, 40});
  EXPECT_EQ(view->ScrollPosition(), (ViewPoint{80, 110}));
  QTest::touchEvent(vp, touchscreen).release(0, {70, 40});
  EXPECT_EQ(view->ScrollPosition(), (ViewPoint{80, 110}));
}

TEST_F(ViewTouchTest, SpreadingByHalfTheScreenHeightDoublesTheZoom) {
  QWidget* vp = view->viewport();
  const int half = view->screen()->geometry().height() / 2;
  QTest::touchEvent(vp, touchscreen).press(0, {10, 10}).press(1, {10, 20});
  EXPECT_EQ(view->Zoom(), (ZoomRatio{100, 100}));  // the start of a pinch changes nothing
  QTest::touchEvent(vp, touchscreen).move(0, {10, 10}).move(1, {10, 20 + half});
  EXPECT_EQ(view->Zoom(), (ZoomRatio{200, 100}));
  QTest::touchEvent(vp, touchscreen).move(0, {10, 10}).move(1, {10, 21 + half});  // rounds to no step
  EXPECT_EQ(view->Zoom(), (ZoomRatio{200, 100}));
  QTest::touchEvent(vp, touchscreen).release(0, {10, 10}).release(1, {10, 21 + half});
}

}  // namespace
}  // namespace kestrix
