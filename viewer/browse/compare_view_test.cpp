// The comparison window over real image views: pane layout, fitting and zooming,
// scrolling by bars, wheel and keys, views that go or change size, the drawn panes,
// and the image view's Compare command in a real main frame.
#include "browse/compare_view.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "golden_image.h"
#include "imaging/dib_fixtures.h"
#include "command_routing.h"
#include "main_frame.h"
#include "open_image_views.h"
#include "screen_dpi.h"
#include "status_bar_more_click.h"
#include "status_layouts.h"
#include "tab_group_area.h"
#include "view/live_geometry.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "visual_style.h"

namespace kestrix {
namespace {

const QColor kBackground(171, 171, 171);

std::vector<ComparePane> PanesOf(const std::vector<CScopeView*>& views) {
  std::vector<ComparePane> panes;
  for (CScopeView* v : views) panes.push_back({v, {}});
  return panes;
}

TEST(ComparePaneLayout, PanesAndSplitBarsOfTwoAndFour) {
  const QRect client(0, 0, 410, 300);
  const CompareLayout two = ComparePaneLayout(client, 2, 4);
  EXPECT_EQ(two.panes, (std::vector<QRect>{QRect(0, 0, 203, 300), QRect(207, 0, 203, 300)}));
  EXPECT_EQ(two.verticalBar, QRect(203, 0, 4, 300));
  EXPECT_TRUE(two.horizontalBar.isEmpty());
  const CompareLayout four = ComparePaneLayout(client, 4, 4);
  EXPECT_EQ(four.panes, (std::vector<QRect>{QRect(0, 0, 203, 148), QRect(207, 0, 203, 148), QRect(0, 152, 203, 148),
                                            QRect(207, 152, 203, 148)}));
  EXPECT_EQ(four.verticalBar, QRect(203, 0, 4, 300));
  EXPECT_EQ(four.horizontalBar, QRect(0, 148, 410, 4));
  // Any count but two is laid out as four.
  EXPECT_EQ(ComparePaneLayout(client, 3, 4).panes.size(), 4u);
}

// A gradient across and down with a white block at the top left, so a flipped or
// shifted drawing shows; 24 bits, or 48 with the same colours in the high bytes.
Dib Marked(int width, int height, int tint, int bitCount = 24) {
  Dib dib = fixtures::Blank(width, height, bitCount);
  for (int y = 0; y < height; ++y) {
    const int row = height - 1 - y;  // stored rows run bottom-up
    for (int x = 0; x < width; ++x) {
      const bool block = x < width / 4 && row < height / 4;
      const int bgr[3] = {block ? 255 : x * 255 / width, block ? 255 : row * 255 / height, block ? 255 : tint};
      for (int c = 0; c < 3; ++c) {
        if (bitCount == 24)
          fixtures::SetByte(dib, x, y, c, uint8_t(bgr[c]));
        else
          fixtures::SetSample(dib, x, y, c, uint16_t(bgr[c] << 8));
      }
    }
  }
  return dib;
}

// Image views of real pictures and one comparison view over them.
class Compare : public ::testing::Test {
 protected:
  CScopeView* ViewOf(Dib picture) {
    views_.push_back(std::make_unique<CScopeView>(nullptr, kImageKind, &services_));
    views_.back()->AttachImage(std::move(picture), {}, 1, 1, QString(), true, 0);
    return views_.back().get();
  }
  CScopeView* Picture(int width, int height, int seed = 1) {
    views_.push_back(std::make_unique<CScopeView>(nullptr, kImageKind, &services_));
    Dib picture = seed == 0 ? fixtures::Blank(width, height, 24) : fixtures::Rgb24Filled(width, height, 40, 80, 120);
    if (seed != 0) fixtures::Noise(picture, seed);
    views_.back()->AttachImage(std::move(picture), {}, 1, 1, QString(), true, 0);
    return views_.back().get();
  }
  CCompareView& Open(std::vector<CScopeView*> shown, QSize window = {400, 300}) {
    view_ = std::make_unique<CCompareView>(nullptr, &services_);
    view_->resize(window);
    view_->show();
    view_->SetImages(PanesOf(shown));
    return *view_;
  }
  // The picture point at the centre of the visible part, at the current zoom.
  QPointF Centre() const {
    const QSize z(MulDiv(view_->ReferenceSize().width(), view_->Zoom().numerator, view_->Zoom().denominator),
                  MulDiv(view_->ReferenceSize().height(), view_->Zoom().numerator, view_->Zoom().denominator));
    const QRect pane = view_->Layout().panes[0];
    const double scale = double(view_->Zoom().denominator) / view_->Zoom().numerator;
    return {(std::min(z.width(), pane.width()) / 2 + view_->Scroll().x) * scale,
            (std::min(z.height(), pane.height()) / 2 + view_->Scroll().y) * scale};
  }
  void Wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(50, 50);
    QWheelEvent wheel(at, view_->viewport()->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_->viewport(), &wheel);
  }
  bool HorizontalBar() const { return view_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn; }
  bool VerticalBar() const { return view_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn; }
  // Whether every pixel of the pane is the background.
  bool PaneIsBackground(int index) {
    const QImage shot = view_->viewport()->grab().toImage();
    const QRect pane = view_->Layout().panes[size_t(index)];
    for (int y = pane.top(); y <= pane.bottom(); ++y)
      for (int x = pane.left(); x <= pane.right(); ++x)
        if (shot.pixelColor(x, y) != kBackground) return false;
    return true;
  }

  ViewServices services_;
  std::vector<std::unique_ptr<CScopeView>> views_;
  std::unique_ptr<CCompareView> view_;
};

TEST_F(Compare, OpensAtTheLargestFitBelowFullSizeOrAtFullSize) {
  // Pane 198 x 300 for 4000 x 3000: 4.95 % across, 10 % down.
  EXPECT_EQ(Open({Picture(4000, 3000, 0), Picture(4000, 3000, 0)}).Zoom(), (ZoomRatio{4, 100}));
  EXPECT_EQ(Open({Picture(200, 100), Picture(200, 100)}, {800, 600}).Zoom(), (ZoomRatio{1, 1}));
  EXPECT_EQ(view_->ReferenceSize(), QSize(200, 100));
  // The fit commands: width, height, the smaller.
  CCompareView& v = Open({Picture(400, 100), Picture(400, 100)}, {404, 600});
  v.ZoomToFit(-1);
  EXPECT_EQ(v.Zoom(), (ZoomRatio{50, 100}));
  v.ZoomToFit(-3);
  EXPECT_EQ(v.Zoom(), (ZoomRatio{50, 100}));
  v.ZoomToFit(-2);
  EXPECT_EQ(v.Zoom(), (ZoomRatio{600, 100}));
}

// A live picture whose size is not known yet (0 x 0) has nothing to fit: the zoom
// stays, and nothing is divided by its sides.
TEST_F(Compare, ALiveReferenceOfSizeZeroKeepsTheZoom) {
  ASSERT_EQ(GetLiveWidth(), 0);
  CScopeView live(nullptr, kVideoKind, &services_);
  CCompareView& v = Open({});
  v.SetZoom(3, 10);
  v.SetImages(PanesOf({&live, Picture(64, 48)}));
  EXPECT_TRUE(v.IsLiveCompareView());
  EXPECT_EQ(CCompareView::LiveCompareView(), &v);
  EXPECT_EQ(v.ReferenceSize(), QSize(0, 0));
  EXPECT_EQ(v.Zoom(), (ZoomRatio{3, 10}));
  for (int mode : {-1, -2, -3, -4}) {
    v.ZoomToFit(mode);
    EXPECT_EQ(v.Zoom(), (ZoomRatio{3, 10})) << mode;
  }
  EXPECT_FALSE(v.viewport()->grab().isNull());
}

TEST_F(Compare, ZoomStepsStopAtTheTableEndsAndKeepTheCentre) {
  CCompareView& v = Open({Picture(400, 300), Picture(400, 300)});
  v.SetZoom(16, 1);
  v.ZoomStep(1);
  EXPECT_EQ(v.Zoom(), (ZoomRatio{16, 1}));
  v.SetZoom(1, 20);
  v.ZoomStep(-1);
  EXPECT_EQ(v.Zoom(), (ZoomRatio{1, 20}));
  v.ZoomStep(1);
  EXPECT_EQ(v.Zoom(), (ZoomRatio{1, 10}));

  v.SetZoom(2, 1);
  v.ScrollBy({v.Scroll().x - 300, v.Scroll().y - 200});
  ASSERT_EQ(v.Scroll(), (ViewPoint{300, 200}));
  const QPointF before = Centre();
  for (const ZoomRatio z : {ZoomRatio{4, 1}, ZoomRatio{3, 2}, ZoomRatio{2, 1}}) {
    v.SetZoom(z.numerator, z.denominator);
    EXPECT_NEAR(Centre().x(), before.x(), 1.0) << z.numerator << "/" << z.denominator;
    EXPECT_NEAR(Centre().y(), before.y(), 1.0) << z.numerator << "/" << z.denominator;
  }
}

// Two panes: no bars when the zoomed pictures fit; a bar across when they are too
// wide; both when they are too wide and too tall. Scrolling stops at the ends.
TEST_F(Compare, ScrollBarsFollowWhatDoesNotFit) {
  CCompareView& v = Open({Picture(100, 100), Picture(100, 100)}, {404, 300});
  EXPECT_FALSE(HorizontalBar());
  EXPECT_FALSE(VerticalBar());
  v.SetZoom(3, 1);  // 300 x 300 in panes of 200 x 300
  EXPECT_TRUE(HorizontalBar());
  EXPECT_TRUE(VerticalBar()) << "the bar across leaves less than 300 rows";
  v.SetZoom(2, 1);  // 200 x 200: fits across exactly
  EXPECT_FALSE(HorizontalBar());
  EXPECT_FALSE(VerticalBar());
  v.SetZoom(4, 1);  // 400 x 400
  EXPECT_TRUE(HorizontalBar());
  EXPECT_TRUE(VerticalBar());
  v.ScrollBy({-10000, -10000});
  const QRect pane = v.Layout().panes[0];
  EXPECT_EQ(v.Scroll(), (ViewPoint{400 - pane.width(), 400 - pane.height()}));
  EXPECT_EQ(v.horizontalScrollBar()->value(), v.Scroll().x);
  v.ScrollBy({10000, 10000});
  EXPECT_EQ(v.Scroll(), (ViewPoint{0, 0}));
}

// Four panes: a bar down only when the pictures fit across but not down, a bar across
// (and one down once it takes rows) when they fit down only, both when neither.
TEST_F(Compare, FourPanesTakeTheBarsOfWhatDoesNotFit) {
  struct Case {
    QSize zoomedSide;  // of the 100 x 100 pictures
    bool horizontal, vertical;
  };
  const Case cases[] = {
      {{1, 1}, false, false},  // 100 x 100 in panes of 200 x 148
      {{2, 1}, false, true},   // 200 x 200: just across, not down
      {{5, 2}, true, true},    // 250 x 250: neither
  };
  CCompareView& v = Open({Picture(100, 100, 1), Picture(100, 100, 2), Picture(100, 100, 3), Picture(100, 100, 4)},
                         {404, 300});
  for (const Case& c : cases) {
    v.SetZoom(c.zoomedSide.width(), c.zoomedSide.height());
    EXPECT_EQ(HorizontalBar(), c.horizontal) << c.zoomedSide.width() << "/" << c.zoomedSide.height();
    EXPECT_EQ(VerticalBar(), c.vertical) << c.zoomedSide.width() << "/" << c.zoomedSide.height();
  }
  // Pictures that fit down but not across (100 x 50 at 3/1 is 300 x 150): a bar across,
  // and one down only when the bar across leaves less than two rows of 150.
  for (const int height : {304, 360}) {
    CCompareView& wide =
        Open({Picture(100, 50, 1), Picture(100, 50, 2), Picture(100, 50, 3), Picture(100, 50, 4)}, {404, height});
    wide.SetZoom(3, 1);
    EXPECT_TRUE(HorizontalBar()) << height;
    EXPECT_EQ(VerticalBar(), height == 304) << height;
  }
}

// The bars' arrows move a twentieth of the page, their troughs half a page, and the
// pictures follow.
TEST_F(Compare, BarsStepByATwentiethAndByHalfAPage) {
  CCompareView& v = Open({Picture(400, 400), Picture(400, 400)});
  v.SetZoom(4, 1);
  v.ScrollBy({10000, 10000});
  QScrollBar* bar = v.verticalScrollBar();
  const int page = bar->pageStep();
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(v.Scroll().y, page / 2);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(v.Scroll().y, page / 2 + page / 20);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(v.Scroll().y, 1600 - page);
  v.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(v.Scroll().x, v.horizontalScrollBar()->pageStep() / 2);
}

// Pictures that do not fit follow the mouse while the left button is held; fitting
// ones keep the arrow and do not move.
TEST_F(Compare, ThePicturesFollowAMouseDragWhenTheyDoNotFit) {
  CCompareView& v = Open({Picture(400, 400), Picture(400, 400)});
  QWidget* viewport = v.viewport();
  const auto drag = [viewport](QPoint from, QPoint to) {
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
  };
  QTest::mouseMove(viewport, QPoint(50, 50));
  EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor) << "the fitted pictures";
  drag({50, 50}, {20, 10});
  EXPECT_EQ(v.Scroll(), (ViewPoint{0, 0}));
  v.SetZoom(4, 1);
  v.ScrollBy({10000, 10000});
  QTest::mouseMove(viewport, QPoint(60, 60));
  EXPECT_EQ(viewport->cursor().shape(), Qt::OpenHandCursor);
  drag({60, 60}, {20, 30});
  EXPECT_EQ(v.Scroll(), (ViewPoint{40, 30})) << "dragged left and up: the view moves right and down";
}

TEST_F(Compare, CommandsOfTheViewAndTheFrame) {
  QPointer<CCompareFrame> frame = new CCompareFrame(nullptr, &services_);
  frame->resize(800, 600);
  frame->show();
  frame->View()->SetImages(PanesOf({Picture(64, 48), Picture(64, 48)}));
  ASSERT_EQ(frame->View()->Zoom(), (ZoomRatio{1, 1}));
  EXPECT_EQ(frame->CommandEnabled(30780), false) << "Actual Size at full size";
  EXPECT_EQ(frame->CommandEnabled(30775), true);
  EXPECT_EQ(frame->CommandChecked(30775), true) << "Track";
  EXPECT_EQ(frame->CommandEnabled(31101), true);
  EXPECT_EQ(frame->CommandEnabled(12345), std::nullopt);
  struct Case {
    int command;
    ZoomRatio zoom;
  };
  // The fits of 64 x 48 in panes of 398 x 600 without bars: 621 % across, 1250 % down.
  const Case cases[] = {{31183, {400, 100}}, {30982, {3, 1}},     {31412, {50, 100}},    {30981, {6, 10}},
                        {31185, {621, 100}}, {31187, {621, 100}}, {31186, {1250, 100}}, {230, {100, 100}}};
  for (const Case& c : cases) {
    ASSERT_EQ(frame->CommandEnabled(c.command), true) << c.command;
    frame->RunCommand(c.command);
    EXPECT_EQ(frame->View()->Zoom(), c.zoom) << c.command;
  }
  frame->RunCommand(31101);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull()) << "Close";
}

TEST_F(Compare, KeysScrollByHalfPagesAndToTheEndsAndZoom) {
  CCompareView& v = Open({Picture(400, 400), Picture(400, 400)});
  v.SetZoom(4, 1);
  v.ScrollBy({10000, 10000});
  ASSERT_EQ(v.Scroll(), (ViewPoint{0, 0}));
  const int page = v.verticalScrollBar()->pageStep();
  QTest::keyClick(&v, Qt::Key_PageDown);
  EXPECT_EQ(v.Scroll().y, page / 2);
  QTest::keyClick(&v, Qt::Key_PageUp);
  EXPECT_EQ(v.Scroll().y, 0);
  QTest::keyClick(&v, Qt::Key_End);
  EXPECT_EQ(v.Scroll().x, 1600 - v.Layout().panes[0].width());
  QTest::keyClick(&v, Qt::Key_Home);
  EXPECT_EQ(v.Scroll().x, 0);
  QTest::keyClick(&v, Qt::Key_Down);
  EXPECT_EQ(v.Scroll().y, page / 20);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    ZoomRatio zoom;
  };
  const Case cases[] = {
      {Qt::Key_2, Qt::NoModifier, {50, 100}},  {Qt::Key_5, Qt::NoModifier, {20, 100}},
      {Qt::Key_0, Qt::NoModifier, {49, 100}},  // no bars: 198 / 400 across
      {Qt::Key_Minus, Qt::NoModifier, {4, 10}}, {Qt::Key_Equal, Qt::NoModifier, {1, 2}},
      {Qt::Key_1, Qt::NoModifier, {100, 100}}, {Qt::Key_Plus, Qt::KeypadModifier, {3, 2}},
  };
  for (const Case& c : cases) {
    QTest::keyClick(&v, c.key, c.modifiers);
    EXPECT_EQ(v.Zoom(), c.zoom) << c.key;
  }
}

// Without "CtrlZoom" the wheel zooms; with it the wheel scrolls and Ctrl+wheel zooms.
TEST_F(Compare, TheWheelZoomsOrScrollsAsCtrlZoomSays) {
  CCompareView& v = Open({Picture(400, 400), Picture(400, 400)});
  v.SetZoom(2, 1);
  services_.ctrlZoom = false;
  Wheel(120);
  EXPECT_EQ(v.Zoom(), (ZoomRatio{3, 1}));
  services_.ctrlZoom = true;
  const ViewPoint before = v.Scroll();
  Wheel(-120);
  EXPECT_EQ(v.Zoom(), (ZoomRatio{3, 1}));
  EXPECT_GT(v.Scroll().y, before.y) << "towards the user scrolls down";
  Wheel(-120, Qt::ControlModifier);
  EXPECT_EQ(v.Zoom(), (ZoomRatio{2, 1}));
}

// Closing one of two pictures closes the window; one of four leaves an empty pane.
TEST_F(Compare, AViewThatGoesEmptiesItsPaneAndTwoLeftCloseTheFrame) {
  CScopeView* a = Picture(64, 48);
  CScopeView* b = Picture(64, 48);
  QPointer<CCompareFrame> frame = new CCompareFrame(nullptr, &services_);
  frame->resize(400, 300);
  frame->show();
  frame->View()->SetImages(PanesOf({a, b}));
  views_.pop_back();  // b goes
  EXPECT_EQ(frame->View()->Panes()[1].view, nullptr);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull()) << "fewer than two pictures left";

  CCompareView& v = Open({Picture(64, 48, 1), Picture(64, 48, 2), Picture(64, 48, 3), Picture(64, 48, 4)});
  int closes = 0;
  QObject::connect(&v, &CCompareView::CloseRequested, [&closes] { ++closes; });
  EXPECT_FALSE(PaneIsBackground(2));
  views_.erase(views_.begin() + 3);  // the third of the four
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(v.Panes()[2].view, nullptr);
  EXPECT_TRUE(PaneIsBackground(2));
  EXPECT_FALSE(PaneIsBackground(0));
}

// A picture of another size (cropped in its own window) is no longer drawn.
TEST_F(Compare, APictureWhoseSizeChangedShowsOnlyTheBackground) {
  CScopeView* a = Picture(64, 48);
  CScopeView* b = Picture(64, 48, 2);
  Open({a, b});
  EXPECT_FALSE(PaneIsBackground(1));
  b->AttachImage(fixtures::Rgb24Filled(60, 48, 9, 9, 9), {}, 1, 1, QString(), true, 0);
  EXPECT_TRUE(view_->PictureChanged(b));
  EXPECT_TRUE(PaneIsBackground(1));
  EXPECT_FALSE(PaneIsBackground(0));
}

// Two pictures at 150 % scrolled to the right and down (drawn from their scaled
// copies), and four at full size centred in their panes, one of them 48-bit.
TEST_F(Compare, ThePanesAndTheStatusTexts) {
  SelectUIStyle(0);  // the split bars in the first style's colours, as the program starts
  CScopeView* a = ViewOf(Marked(120, 90, 0));
  CScopeView* b = ViewOf(Marked(120, 90, 200));
  CCompareView& v = Open({a, b}, {260, 120});
  EXPECT_EQ(v.SizePaneText(), QStringLiteral("120 x 90"));
  EXPECT_EQ(v.ZoomPaneText(), QStringLiteral("Zoom: 100%"));
  v.SetZoom(3, 2);
  v.ScrollBy({-10000, -10000});
  EXPECT_EQ(v.ZoomPaneText(), QStringLiteral("Zoom: 150%"));
  EXPECT_TRUE(MatchesGolden(v.viewport()->grab().toImage(), "compare_two"));
  Open({a, b, ViewOf(Marked(120, 90, 100, 48)), ViewOf(Marked(120, 90, 255))}, {280, 220});
  EXPECT_TRUE(MatchesGolden(view_->viewport()->grab().toImage(), "compare_four"));
}

// The image views reach the comparison views through their hooks: a changed picture
// drops its pane's copy, a view leaving the list of views leaves its pane.
TEST_F(Compare, TheImageViewsHooksReachTheComparisonViews) {
  OpenImageViews list;
  InstallCompareHooks(services_, &list);
  CScopeView* a = Picture(120, 90, 1);
  CScopeView* b = Picture(120, 90, 2);
  CScopeView* c = Picture(120, 90, 3);
  for (CScopeView* v : {a, b, c}) list.RegisterView(v, kImageViewType);
  CCompareView& v = Open({a, b, c});
  v.SetZoom(3, 2);
  v.viewport()->grab();
  ASSERT_FALSE(v.Panes()[0].picture.empty()) << "the copy at 150 %";
  ASSERT_FALSE(v.Panes()[1].picture.empty());
  a->OnImageChanged(false);
  EXPECT_TRUE(v.Panes()[0].picture.empty());
  EXPECT_FALSE(v.Panes()[1].picture.empty());
  list.UnregisterView(c);
  EXPECT_EQ(v.Panes()[2].view, nullptr);
  EXPECT_EQ(v.Panes()[0].view, a);
}

// The image view's Compare command in a real main frame: the chosen view follows the
// current one in a new comparison frame.
TEST_F(Compare, TheImageViewsCompareCommandOpensAFrameWithTheCurrentViewFirst) {
  OpenImageViews list;
  OpenImageViews::SetCurrent(&list);
  CMainFrame main(Branding{}, QStringLiteral("en"), {});
  std::vector<CScopeView*> made;
  main.SetChildFrameFactory([&](const QString& kind, int resource) -> QWidget* {
    if (QWidget* compare = MakeCompareFrame(&main, kind, resource)) return compare;
    auto* frame = new CScopeFrame(kImageKind, nullptr, &services_);
    Dib picture = fixtures::Rgb24Filled(kind == QLatin1String("small") ? 32 : 64, 48, 1, 2, 3);
    frame->View()->AttachImage(std::move(picture), {}, 1, 1, QString(), true, 0);
    list.RegisterView(frame->View(), kImageViewType);
    made.push_back(frame->View());
    return frame;
  });
  InstallCompareCommand(&main);
  for (const char* kind : {"a", "small", "b", "c"}) main.CreateChildFrame(QString::fromLatin1(kind), 130, false);
  main.TabGroups()->Activate(made[0]->parentWidget());
  std::vector<CScopeView*> offered;
  CompareChooser() = [&](CScopeView& current, const std::vector<CScopeView*>& candidates) {
    EXPECT_EQ(&current, made[0]);
    offered = candidates;
    return std::vector<CScopeView*>{candidates[1]};
  };
  main.Routing().Update();
  QAction* compare = main.Action(kCmdCompare);
  EXPECT_EQ(compare->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
  ASSERT_TRUE(compare->isEnabled());
  compare->trigger();
  CompareChooser() = nullptr;
  EXPECT_EQ(offered, (std::vector<CScopeView*>{made[2], made[3]})) << "the views of the same size";
  auto* frame = qobject_cast<CCompareFrame*>(main.TabGroups()->ActiveChild());
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->View()->Panes().size(), 2u);
  EXPECT_EQ(frame->View()->Panes()[0].view, made[0]);
  EXPECT_EQ(frame->View()->Panes()[1].view, made[3]);
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Compare"));
  // The main frame shows the comparison layout; the frame fills its two panes.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(main.StatusMode(), kStatusCompare);
  EXPECT_EQ(main.StatusBar()->PaneText(kCompareSizePane), QStringLiteral("64 x 48"));
  EXPECT_EQ(main.StatusBar()->PaneText(kCompareZoomPane), frame->View()->ZoomPaneText());
  // The frame answers the zoom commands while it is the active child.
  main.Routing().Update();
  EXPECT_TRUE(main.Action(31177)->isEnabled());
  main.Action(31177)->trigger();
  EXPECT_EQ(frame->View()->Zoom(), (ZoomRatio{50, 100}));
  EXPECT_EQ(main.StatusBar()->PaneText(kCompareZoomPane), QStringLiteral("Zoom: 50%"));
  // A double click on a pane brings its view's frame to the front.
  main.resize(800, 600);
  main.show();
  QTest::mouseDClick(frame->View()->viewport(), Qt::LeftButton, {}, frame->View()->Layout().panes[1].center());
  EXPECT_EQ(main.TabGroups()->ActiveChild(), made[3]->parentWidget());
  OpenImageViews::SetCurrent(nullptr);
}

}  // namespace
}  // namespace kestrix
