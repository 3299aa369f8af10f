// The thumbnail strip over real image views: which views it lists, its cells and the
// fitting of pictures, selection by mouse, the status text, captions, the reduced
// picture of a deep picture, and the hooks that keep it in step with the views.
#include "browse/thumbnail_strip.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "imaging/dib_fixtures.h"
#include "drop_target.h"
#include "frame_open_handlers.h"
#include "golden_image.h"
#include "main_frame.h"
#include "status_bar_more_click.h"
#include "tab_group_area.h"
#include "open_image_views.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "visual_style.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

TEST(StripGeometry, CellsAt96And144Dpi) {
  const StripGeometry g96 = StripGeometry::AtDpi(96, 13);
  EXPECT_EQ(g96.picture, 128);
  EXPECT_EQ(g96.margin, 4);
  EXPECT_EQ(g96.caption, 17);
  EXPECT_EQ(g96.CellWidth(), 136);
  EXPECT_EQ(g96.CellHeight(), 153);
  const StripGeometry g144 = StripGeometry::AtDpi(144, 20);
  EXPECT_EQ(g144.picture, 192);
  EXPECT_EQ(g144.margin, 6);
  EXPECT_EQ(g144.CellWidth(), 204);
  EXPECT_EQ(g144.CellHeight(), 192 + 12 + 26);
  // Columns: at least one, however narrow.
  EXPECT_EQ(g96.Columns(100), 1);
  EXPECT_EQ(g96.Columns(3 * 136 + 135), 3);
  EXPECT_EQ(g96.Cell(4, 3), QRect(136, 153, 136, 153));
  EXPECT_EQ(g96.HitArea(g96.Cell(0, 3)), QRect(4, 4, 128, 145));
  EXPECT_EQ(g96.CaptionBand(g96.Cell(0, 3)), QRect(4, 132, 128, 17));
}

TEST(StripGeometry, PicturesFitTheirAreaCentred) {
  const StripGeometry g = StripGeometry::AtDpi(96, 13);
  const QRect cell = g.Cell(1, 2);  // left 136
  struct Case {
    int w, h;
    QRect fitted;
  } const cases[] = {
      {256, 128, QRect(136 + 4, 4 + 32, 128, 64)},  // wider: as wide as the area
      {100, 400, QRect(136 + 4 + 48, 4, 32, 128)},  // higher: as high
      {300, 300, QRect(136 + 4, 4, 128, 128)},       // square above: the area
      {60, 20, QRect(136 + 4 + 34, 4 + 54, 60, 20)},  // smaller: its own size
      {128, 128, QRect(136 + 4, 4, 128, 128)},
  };
  for (const Case& c : cases) EXPECT_EQ(g.FittedPicture(cell, c.w, c.h), c.fitted) << c.w << "x" << c.h;
}

class Strip : public ::testing::Test {
 protected:
  CScopeView* View(unsigned kind, Dib picture, const QString& path = {}) {
    views_.push_back(std::make_unique<CScopeView>(nullptr, kind, &services_));
    CScopeView* v = views_.back().get();
    // As in the program: a window's view joins the list when it is made.
    if (kind != kVideoKind && kind != kPlaybackKind) list_.RegisterView(v, int(kind));
    if (!picture.empty()) v->AttachImage(std::move(picture), {}, 1, 1, path, true, 0);
    return v;
  }
  CScopeView* Image(int w = 64, int h = 48, const QString& path = {}) {
    return View(kImageKind, fixtures::Rgb24Filled(w, h, 10, 20, 30), path);
  }
  CThumbnailView& Open(QSize size = {3 * 136 + 20, 400}) {
    strip_ = std::make_unique<CThumbnailView>(nullptr, &list_, live_, &services_);
    strip_->resize(size);
    strip_->show();
    return *strip_;
  }
  void Click(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mousePress(strip_->viewport(), button, mods, at);
    QTest::mouseRelease(strip_->viewport(), button, mods, at);
  }
  void Band(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mousePress(strip_->viewport(), Qt::LeftButton, mods, from);
    QMouseEvent move(QEvent::MouseMove, to, strip_->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, mods);
    QApplication::sendEvent(strip_->viewport(), &move);
    QTest::mouseRelease(strip_->viewport(), Qt::LeftButton, mods, to);
  }
  std::vector<bool> Selected() const {
    std::vector<bool> out;
    for (const ThumbnailItem& i : strip_->Items()) out.push_back(i->selected);
    return out;
  }
  QPoint CentreOf(size_t i) const { return strip_->Geometry().HitArea(strip_->CellRect(i)).center(); }

  ViewServices services_;
  OpenImageViews list_;
  StripLiveSource live_;
  std::vector<std::unique_ptr<CScopeView>> views_;
  std::unique_ptr<CThumbnailView> strip_;
};

// Live first, then in list order the image, stitching and stacking views holding a
// picture; never SER views, nor views without a picture.
TEST_F(Strip, ListsTheLiveViewFirstThenViewsHoldingAPicture) {
  CScopeView* image = Image();
  View(kSerKind, fixtures::Rgb24Filled(8, 8, 1, 1, 1));
  CScopeView* stitch = View(kStitchKind, fixtures::Rgb24Filled(8, 8, 1, 1, 1));
  View(kImageKind, Dib());
  CScopeView* edf = View(kEdfKind, fixtures::Rgb24Filled(8, 8, 1, 1, 1));
  CScopeView* live = View(kVideoKind, Dib());
  live_.view = [live] { return live; };
  CThumbnailView& s = Open();
  std::vector<CScopeView*> listed;
  for (const ThumbnailItem& i : s.Items()) listed.push_back(i->view);
  EXPECT_EQ(listed, (std::vector<CScopeView*>{live, image, stitch, edf}));
  EXPECT_EQ(CThumbnailView::Current(), &s);
}

TEST_F(Strip, SelectionGesturesAndTheStatusText) {
  for (int i = 0; i < 5; ++i) Image();
  CThumbnailView& s = Open();  // three columns
  using V = std::vector<bool>;
  EXPECT_EQ(s.StatusText(), "0/5");
  Click(Qt::LeftButton, CentreOf(1));
  EXPECT_EQ(Selected(), (V{false, true, false, false, false}));
  Click(Qt::LeftButton, CentreOf(3), Qt::ControlModifier);
  EXPECT_EQ(Selected(), (V{false, true, false, true, false}));
  EXPECT_EQ(s.StatusText(), "2/5");
  // Ctrl on a selected cell toggles it off; it still takes the counter.
  const int before = s.Items()[1]->selectionOrder;
  Click(Qt::LeftButton, CentreOf(1), Qt::ControlModifier);
  EXPECT_EQ(Selected(), (V{false, false, false, true, false}));
  EXPECT_GT(s.Items()[1]->selectionOrder, before);
  // A plain click selects that cell alone; on empty space it deselects everything.
  Click(Qt::LeftButton, CentreOf(0));
  EXPECT_EQ(Selected(), (V{true, false, false, false, false}));
  Click(Qt::LeftButton, QPoint(3 * 136 + 10, 10));
  EXPECT_EQ(Selected(), (V{false, false, false, false, false}));
  // A band over cells 1, 2 (first row) and 4 (second row), then with Ctrl over 0 only.
  Band(CentreOf(1), CentreOf(2) + QPoint(0, s.Geometry().CellHeight()));
  EXPECT_EQ(Selected(), (V{false, true, true, false, true}));
  Band(CentreOf(0), CentreOf(0) + QPoint(5, 5), Qt::ControlModifier);
  EXPECT_EQ(Selected(), (V{true, true, true, false, true}));
  // A purely horizontal drag selects like a click at its left end.
  Click(Qt::LeftButton, QPoint(3 * 136 + 10, 10));
  Band(CentreOf(2), CentreOf(0));
  EXPECT_EQ(Selected(), (V{true, false, false, false, false}));
  // Right click off the selection moves it; on it, the selection stays.
  Click(Qt::LeftButton, CentreOf(3), Qt::ControlModifier);
  Click(Qt::RightButton, CentreOf(3));
  EXPECT_EQ(Selected(), (V{true, false, false, true, false}));
  Click(Qt::RightButton, CentreOf(4));
  EXPECT_EQ(Selected(), (V{false, false, false, false, true}));
  s.SelectAll();
  EXPECT_EQ(s.StatusText(), "5/5");
  s.SelectNone();
  EXPECT_EQ(s.StatusText(), "0/5");
}

TEST_F(Strip, SelectionOrderFollowsTheClicks) {
  for (int i = 0; i < 3; ++i) Image();
  CThumbnailView& s = Open();
  Click(Qt::LeftButton, CentreOf(2));
  Click(Qt::LeftButton, CentreOf(0), Qt::ControlModifier);
  Click(Qt::LeftButton, CentreOf(1), Qt::ControlModifier);
  const auto& items = s.Items();
  EXPECT_LT(items[2]->selectionOrder, items[0]->selectionOrder);
  EXPECT_LT(items[0]->selectionOrder, items[1]->selectionOrder);
}

TEST_F(Strip, CaptionsShowNamesWithoutFolders) {
  CScopeView* image = Image(64, 48, QStringLiteral("/data/night/m31.png"));
  CScopeView* live = View(kVideoKind, Dib());
  live_.view = [live] { return live; };
  std::pair<QString, uint32_t> source{QStringLiteral("/videos/run/jupiter.avi"), 4};
  live_.source = [&source] { return source; };
  CThumbnailView& s = Open();
  ASSERT_EQ(s.Items().size(), 2u);
  EXPECT_EQ(s.Caption(*s.Items()[1]), "m31.png");
  EXPECT_TRUE(s.Caption(*s.Items()[0]).endsWith(" [jupiter.avi]")) << s.Caption(*s.Items()[0]).toStdString();
  source = {QStringLiteral("Camera 1/2"), 1};  // a camera's name stays whole
  EXPECT_TRUE(s.Caption(*s.Items()[0]).endsWith(" [Camera 1/2]"));
  (void)image;
}

// Narrower than one cell: one column that scrolls across, Home and End at its ends;
// Page Down moves a page of one cell height.
TEST_F(Strip, ANarrowStripScrollsAcrossOneColumn) {
  for (int i = 0; i < 4; ++i) Image();
  CThumbnailView& s = Open(QSize(80, 200));
  ASSERT_EQ(s.Columns(), 1);
  QScrollBar* h = s.horizontalScrollBar();
  QScrollBar* v = s.verticalScrollBar();
  const int cellHeight = s.Geometry().CellHeight();
  EXPECT_EQ(h->maximum(), s.Geometry().CellWidth() - s.viewport()->width());
  EXPECT_EQ(v->maximum(), 4 * cellHeight - s.viewport()->height());
  QTest::keyClick(&s, Qt::Key_End);
  EXPECT_EQ(h->value(), h->maximum());
  QTest::keyClick(&s, Qt::Key_Home);
  EXPECT_EQ(h->value(), 0);
  QTest::keyClick(&s, Qt::Key_PageDown);
  EXPECT_EQ(v->value(), cellHeight);
  // Cells follow the scroll position.
  EXPECT_EQ(s.CellRect(1).top(), 0);
}

// A 48-bit picture gets its reduced picture once; a changed picture drops it (the
// view's hook), and the cell draws it again.
TEST_F(Strip, ADeepPictureIsReducedOnceAndDroppedWhenItChanges) {
  OpenImageViews& list = list_;
  InstallThumbnailStripHooks(services_, &list);
  Dib deep = fixtures::Blank(400, 200, 48);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x)
      for (int c = 0; c < 3; ++c) fixtures::SetSample(deep, x, y, c, uint16_t(200 << 8));
  CScopeView* v = View(kImageKind, std::move(deep));
  CThumbnailView& s = Open();
  const QImage shot = s.viewport()->grab().toImage();
  const Dib& reduced = s.Items()[0]->thumbnail;
  ASSERT_FALSE(reduced.empty());
  EXPECT_EQ(reduced.bitCount(), 24);
  EXPECT_EQ(int(reduced.width()), 128);
  EXPECT_EQ(int(reduced.height()), 64);
  const uint8_t* first = reduced.data();
  s.viewport()->grab();
  EXPECT_EQ(s.Items()[0]->thumbnail.data(), first) << "made once";
  const QRect fitted = s.Geometry().FittedPicture(s.CellRect(0), 400, 200);
  EXPECT_EQ(QColor(shot.pixel(fitted.center())), QColor(200, 200, 200));
  v->OnImageChanged(false);
  EXPECT_TRUE(s.Items()[0]->thumbnail.empty());
  s.viewport()->grab();
  EXPECT_FALSE(s.Items()[0]->thumbnail.empty());
}

// A view that goes leaves the strip and the cells after it move up; a view whose
// picture arrives while the strip is open is appended; SER views never are.
TEST_F(Strip, ViewsThatGoCloseTheGapAndNewOnesAreAppended) {
  InstallThumbnailStripHooks(services_, &list_);
  CScopeView* a = Image();
  CScopeView* b = Image();
  CScopeView* c = Image();
  CThumbnailView& s = Open();
  list_.UnregisterView(b);
  ASSERT_EQ(s.Items().size(), 2u);
  EXPECT_EQ(s.Items()[0]->view, a);
  EXPECT_EQ(s.Items()[1]->view, c);
  CScopeView* later = Image();
  EXPECT_EQ(s.Items().back()->view, later);
  View(kSerKind, fixtures::Rgb24Filled(8, 8, 1, 1, 1));
  EXPECT_EQ(s.Items().size(), 3u);
  // A view of a dialog, in no list of windows, is no cell.
  CScopeView preview(nullptr, kImageKind, &services_);
  preview.AttachImage(fixtures::Rgb24Filled(8, 8, 1, 1, 1), {}, 1, 1, QString(), true, 0);
  EXPECT_EQ(s.Items().size(), 3u);
  // A live view is forgotten as it is destroyed.
  CScopeView* live = View(kVideoKind, Dib());
  s.RefreshViewItem(live);
  ASSERT_EQ(s.Items().size(), 4u);
  views_.pop_back();
  EXPECT_EQ(s.Items().size(), 3u);
}

// Pressing on a selected cell and moving drags its picture out; while it does, the
// main frame's drop refuses the strip's own drag, which it would otherwise take.
TEST_F(Strip, WhileACellIsDraggedTheMainFramesDropRefusesIt) {
  Image(64, 48);
  CThumbnailView& s = Open();
  Click(Qt::LeftButton, CentreOf(0));
  int runs = 0;
  s.SetDragRunner([&](QDrag& drag, Qt::DropActions allowed) {
    ++runs;
    EXPECT_EQ(allowed, Qt::CopyAction);
    ASSERT_TRUE(drag.mimeData()->hasFormat(QStringLiteral("image/bmp")));
    EXPECT_TRUE(ThumbnailStripDragging());
    DragState state;
    state.thumbnail_dragging = ThumbnailStripDragging();
    EXPECT_EQ(DragOverEffect(drag.mimeData(), state), DropEffect::None);
    state.thumbnail_dragging = false;
    EXPECT_NE(DragOverEffect(drag.mimeData(), state), DropEffect::None) << "another program's picture is taken";
  });
  Band(CentreOf(0), CentreOf(0) + QPoint(30, 30));
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(ThumbnailStripDragging());
  // A band from an unselected cell drags nothing.
  Image(64, 48);
  Band(QPoint(3 * 136 + 10, 10), QPoint(3 * 136 + 30, 30));
  EXPECT_EQ(runs, 1);
}

// In a real main frame: the frame of class "CThumbnailFrame" and resource 117 holds the
// strip over the program's views, there is only one, and while it is the active child
// the status pane 169 shows the selected and listed counts.
TEST_F(Strip, TheFrameFillsTheStatusPaneInARealMainFrame) {
  OpenImageViews::SetCurrent(&list_);
  Image();
  Image();
  CMainFrame main(Branding{}, QStringLiteral("en"), {});
  main.SetChildFrameFactory([&main](const QString& kind, int resource) -> QWidget* {
    return MakeThumbnailFrame(&main, kind, resource);
  });
  EXPECT_EQ(MakeThumbnailFrame(&main, QStringLiteral("CThumbnailFrame"), 118), nullptr);
  auto* frame = qobject_cast<CThumbnailFrame*>(main.CreateChildFrame(QStringLiteral("CThumbnailFrame"), 117, true));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(MakeThumbnailFrame(&main, QStringLiteral("CThumbnailFrame"), 117), nullptr) << "one strip";
  EXPECT_EQ(frame->windowTitle(), xlate_qstring("ids_thumbnail"));
  EXPECT_EQ(frame->View()->Items().size(), 2u);
  main.TabGroups()->Activate(frame);
  QCoreApplication::processEvents();
  ASSERT_NE(main.StatusBar(), nullptr);
  EXPECT_EQ(main.StatusBar()->PaneText(kThumbnailStatusPane), "0/2");
  ASSERT_EQ(frame->CommandEnabled(30777), false);
  frame->RunCommand(30778);
  EXPECT_EQ(main.StatusBar()->PaneText(kThumbnailStatusPane), "2/2");
  EXPECT_EQ(frame->CommandEnabled(30777), true);
  frame->RunCommand(30777);
  EXPECT_EQ(main.StatusBar()->PaneText(kThumbnailStatusPane), "0/2");
  OpenImageViews::SetCurrent(nullptr);
}

// Keeps the paths of the open messages (1125) the main frame gets, and takes them.
class OpenCatcher : public QObject {
 public:
  explicit OpenCatcher(QObject* frame) { frame->installEventFilter(this); }
  QStringList paths;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Type(kOpenPathMessage)) return QObject::eventFilter(watched, e);
    paths << static_cast<OpenPathEvent*>(e)->path;
    return true;
  }
};

// The widget a drag over `widget` at `at` goes to: the nearest one, from the child there
// up, that takes drops (as Qt chooses it); null when none does up to the window.
QWidget* DropTargetAt(QWidget* widget, QPoint at) {
  QWidget* w = widget->childAt(at) ? widget->childAt(at) : widget;
  for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
    if (w->acceptDrops()) return w;
  return nullptr;
}

// Drags over the strip and drops on it are those of the main window: a picture file
// opens through 1125, what the main window does not take is refused, and so is the
// strip's own cell dragged back over it.
TEST_F(Strip, DropsOnTheStripAreDropsOnTheMainWindow) {
  OpenImageViews::SetCurrent(&list_);
  Image(64, 48);
  CMainFrame main(Branding{}, QStringLiteral("en"), {});
  FrameOpenServices open;
  open.thumbnail_dragging = ThumbnailStripDragging;
  new FrameOpenHandlers(&main, std::move(open));
  OpenCatcher opened(&main);  // filters installed later see the events first
  main.SetChildFrameFactory([&main](const QString& kind, int resource) -> QWidget* {
    return MakeThumbnailFrame(&main, kind, resource);
  });
  auto* frame = qobject_cast<CThumbnailFrame*>(main.CreateChildFrame(QStringLiteral("CThumbnailFrame"), 117, true));
  ASSERT_NE(frame, nullptr);
  frame->resize(500, 400);
  QWidget* viewport = frame->View()->viewport();
  const QPoint cell = frame->View()->Geometry().HitArea(frame->View()->CellRect(0)).center();
  QWidget* target = DropTargetAt(viewport, cell);
  ASSERT_EQ(target, &main) << "the strip hands its drags to the main window";
  const QPoint at = viewport->mapTo(&main, cell);
  const auto enter = [&](const QMimeData* data) {
    QDragEnterEvent e(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
    return e.isAccepted();
  };
  const auto drop = [&](const QMimeData* data) {
    if (!enter(data)) return false;
    QDropEvent e(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
    QCoreApplication::processEvents();
    return e.isAccepted();
  };
  QMimeData files;
  files.setData(QStringLiteral("text/uri-list"), "file:///data/a.png\r\nfile:///data/notes.txt\r\n");
  EXPECT_TRUE(drop(&files));
  EXPECT_EQ(opened.paths, QStringList{"/data/a.png"});
  QMimeData text;
  text.setText(QStringLiteral("/data/b.png"));
  EXPECT_FALSE(drop(&text));
  EXPECT_EQ(opened.paths.size(), 1);

  // The strip's own cell dragged out and back over it.
  bool refused = false;
  frame->View()->SetDragRunner([&](QDrag& drag, Qt::DropActions) { refused = !enter(drag.mimeData()); });
  QTest::mouseClick(viewport, Qt::LeftButton, {}, cell);
  QTest::mousePress(viewport, Qt::LeftButton, {}, cell);
  const QPoint away = cell + QPoint(30, 30);
  QMouseEvent move(QEvent::MouseMove, away, viewport->mapToGlobal(away), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, away);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(enter(&files)) << "taken again once the drag ended";
}

// Cells of a wide, a high, a small and a 48-bit picture, two of them selected, with a
// band being drawn over the third: pictures fitted and centred, captions below them.
TEST_F(Strip, TheCellsAsTheyAreDrawn) {
  // Fonts follow QT_FONT_DPI; the golden picture holds the captions at 96 dpi.
  if (qEnvironmentVariableIsSet("QT_FONT_DPI") && qEnvironmentVariableIntValue("QT_FONT_DPI") != 96)
    GTEST_SKIP() << "the golden picture is drawn at 96 dpi";
  SelectUIStyle(0);  // the first style's colours, as the program starts
  Image(256, 128, QStringLiteral("/data/wide.png"));
  View(kImageKind, fixtures::Rgb24Filled(100, 200, 0, 160, 0), QStringLiteral("/data/high picture.tif"));
  View(kImageKind, fixtures::Rgb24Filled(60, 20, 200, 0, 0), QStringLiteral("/data/small.bmp"));
  Dib deep = fixtures::Blank(90, 60, 48);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 90; ++x) fixtures::SetSample(deep, x, y, x < 45 ? 2 : 0, uint16_t(60000));
  View(kImageKind, std::move(deep), QStringLiteral("/data/deep.tif"));
  CThumbnailView& s = Open({3 * 136 + 20, 320});
  Click(Qt::LeftButton, CentreOf(1));
  Click(Qt::LeftButton, CentreOf(3), Qt::ControlModifier);
  const QPoint from = s.CellRect(2).topLeft() + QPoint(20, 30);
  QTest::mousePress(s.viewport(), Qt::LeftButton, Qt::ControlModifier, from);
  QMouseEvent move(QEvent::MouseMove, from + QPoint(60, 50), s.viewport()->mapToGlobal(from + QPoint(60, 50)),
                   Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(s.viewport(), &move);
  EXPECT_TRUE(MatchesGolden(s.viewport()->grab().toImage(), "strip_cells"));
  QTest::mouseRelease(s.viewport(), Qt::LeftButton, Qt::ControlModifier, from + QPoint(60, 50));
}

}  // namespace
}  // namespace kestrix
