// The browse view over real folders and the real loader thread: cells and grid at two
// screen densities, the refresh periods, the mouse gestures of the selection, the
// status texts in a real status bar, sorting with new files, and opening (1125).
#include "browse_view.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "browse_file_ops.h"
#include "browse_test_support.h"
#include "foundation/golden_image.h"
#include "foundation/profile_store.h"
#include "shell/branding.h"
#include "shell/main_frame.h"
#include "shell/settings_table.h"
#include "shell/status_bar_more_click.h"
#include "shell/status_layouts.h"

namespace kestrix::browse {
namespace {

using testing::ScratchFolder;
using testing::WritePicture;

// A drag move with the button held and the given keys (QTest's moves carry no keys).
void DragTo(QWidget* w, QPoint at, Qt::KeyboardModifiers keys) {
  QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, keys);
  QApplication::sendEvent(w, &move);
}

TEST(BrowseCells, SizesAtTwoDensitiesAndTheGrid) {
  struct Case {
    int dpi;
    bool large;
    int width, height, margin;
  };
  const Case cases[] = {
      {96, true, 112, 136, 8}, {96, false, 164, 44, 6}, {144, true, 168, 204, 12}, {144, false, 246, 66, 9}};
  for (const Case& c : cases) {
    const BrowseCellMetrics cell = BrowseCellsOf(BrowserLayout{}.ScaledTo(c.dpi), c.large);
    EXPECT_EQ(cell.width, c.width) << c.dpi << " " << c.large;
    EXPECT_EQ(cell.height, c.height) << c.dpi << " " << c.large;
    EXPECT_EQ(cell.margin, c.margin) << c.dpi << " " << c.large;
  }
  const BrowseCellMetrics cell{112, 136, 8};
  struct GridCase {
    size_t count;
    int width, height;
    int columns, rows;
  };
  const GridCase grids[] = {
      {0, 1000, 1000, 0, 0},   // nothing to show
      {5, 50, 1000, 1, 5},     // narrower than a cell: one column
      {5, 340, 1000, 3, 2},    // fits without a bar
      {10, 340, 300, 2, 5},    // rows overflow: the bar's 20 px leave two columns
      {7, 1000, 136, 8, 1},    // exactly one row high
  };
  for (const GridCase& g : grids) {
    const BrowseGrid grid = BrowseGridFor(g.count, cell, g.width, g.height, 20);
    EXPECT_EQ(grid.columns, g.columns) << g.count << " in " << g.width << "x" << g.height;
    EXPECT_EQ(grid.rows, g.rows) << g.count << " in " << g.width << "x" << g.height;
  }
}

TEST(BrowseCells, TheRefreshPeriodFollowsTheItemCount) {
  const std::pair<size_t, uint32_t> cases[] = {{0, 2000}, {999, 2000}, {1000, 3000}, {1999, 3000},
                                               {2000, 4000}, {100000, 4000}};
  for (auto [count, period] : cases) EXPECT_EQ(BrowseRefreshPeriodMs(count), period) << count;
}

// A view over a browser without loader; items placed by hand.
class BrowseViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_ = std::make_unique<CBrowseView>(browser_, BrowserLayout{}, &opened_);
    view_->resize(3 * 112 + 40, 400);
    view_->show();
  }
  BrowseItem& Add(const std::string& path, int w = 0, int h = 0, bool done = true) {
    auto item = std::make_unique<BrowseItem>();
    item->path = path;
    item->width = w;
    item->height = h;
    if (done) item->MarkDone();
    browser_.list.items.push_back(std::move(item));
    return *browser_.list.items.back();
  }
  std::set<int> Selected() const {
    std::set<int> s;
    for (size_t i = 0; i < browser_.list.items.size(); ++i)
      if (browser_.list.items[i]->Selected()) s.insert(int(i));
    return s;
  }
  // The centre of item i's cell, in viewport coordinates (nothing is scrolled).
  QPoint Centre(int i) const { return view_->InnerRect(*browser_.list.items[size_t(i)]).center(); }

  Browser browser_;
  QObject opened_;
  std::unique_ptr<CBrowseView> view_;
};

TEST_F(BrowseViewTest, ALayoutPlacesCellsRowByRowAndSetsTheTimer) {
  for (int i = 0; i < 7; ++i) Add("/f/" + std::to_string(i) + ".png");
  view_->LayOut();
  EXPECT_EQ(view_->Columns(), 3);
  EXPECT_EQ(view_->Rows(), 3);
  EXPECT_EQ(view_->CellRect(*browser_.list.items[4]), QRect(112, 136, 112, 136));
  EXPECT_EQ(view_->InnerRect(*browser_.list.items[4]), QRect(120, 144, 96, 120));
  EXPECT_EQ(view_->RefreshPeriod(), 2000u);
  view_->OnCommand(kCmdSmallIcons);
  EXPECT_EQ(view_->CellRect(*browser_.list.items[1]).size(), QSize(164, 44));
  for (int i = 7; i < 1000; ++i) Add("/f/" + std::to_string(i) + ".png");
  view_->LayOut();
  EXPECT_EQ(view_->RefreshPeriod(), 3000u);
  view_->resize(60, 300);  // narrower than a cell
  view_->LayOut();
  EXPECT_EQ(view_->Columns(), 1);
}

// The selection gestures, each from the same start: items 0 and 2 selected.
TEST_F(BrowseViewTest, MouseGesturesSelectAsUsersExpect) {
  for (int i = 0; i < 6; ++i) Add("/f/" + std::to_string(i) + ".png");
  view_->LayOut();
  struct Gesture {
    const char* name;
    std::function<void(QWidget*)> act;
    std::set<int> selected;
  };
  const auto ctrl = Qt::ControlModifier;
  const Gesture gestures[] = {
      {"plain click on an item", [&](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, Centre(4)); }, {4}},
      {"plain click on a selected item keeps the selection (a drag would start)",
       [&](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, Centre(2)); }, {0, 2}},
      {"Ctrl+click on a selected item unselects it alone",
       [&](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, ctrl, Centre(2)); }, {0}},
      {"Ctrl+click on an unselected item adds it",
       [&](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, ctrl, Centre(4)); }, {0, 2, 4}},
      {"click on empty space clears", [&](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(3, 3)); },
       {}},
      {"Ctrl+click on empty space changes nothing",
       [&](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, ctrl, QPoint(3, 3)); }, {0, 2}},
      {"band over items 4 and 5 without Ctrl",
       [&](QWidget* w) {
         QTest::mousePress(w, Qt::LeftButton, {}, QPoint(150, 140));
         DragTo(w, QPoint(300, 200), {});
         QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(300, 200));
       },
       {4, 5}},
      {"band over items 4 and 5 with Ctrl",
       [&](QWidget* w) {
         QTest::mousePress(w, Qt::LeftButton, ctrl, QPoint(150, 140));
         DragTo(w, QPoint(300, 200), ctrl);
         QTest::mouseRelease(w, Qt::LeftButton, ctrl, QPoint(300, 200));
       },
       {0, 2, 4, 5}},
      {"zero-width band from empty space selects the item under its end",
       [&](QWidget* w) {
         QTest::mousePress(w, Qt::LeftButton, {}, QPoint(Centre(4).x(), 3));
         DragTo(w, Centre(4), {});
         QTest::mouseRelease(w, Qt::LeftButton, {}, Centre(4));
       },
       {4}},
      {"zero-width band with Ctrl changes nothing",
       [&](QWidget* w) {
         QTest::mousePress(w, Qt::LeftButton, ctrl, QPoint(3, 3));
         QTest::mouseRelease(w, Qt::LeftButton, ctrl, QPoint(3, 100));
       },
       {0, 2}},
      {"right click off the selection selects the item",
       [&](QWidget* w) { QTest::mouseClick(w, Qt::RightButton, {}, Centre(5)); }, {5}},
      {"right click on the selection keeps it",
       [&](QWidget* w) { QTest::mouseClick(w, Qt::RightButton, {}, Centre(0)); }, {0, 2}},
      {"Ctrl+right click adds the item", [&](QWidget* w) { QTest::mouseClick(w, Qt::RightButton, ctrl, Centre(1)); },
       {0, 1, 2}},
  };
  int menus = 0;
  view_->contextMenuRunner = [&](QMenu&) { ++menus; };
  for (const Gesture& g : gestures) {
    for (auto& item : browser_.list.items) item->SetSelected(false);
    browser_.list.Select(*browser_.list.items[0]);
    browser_.list.Select(*browser_.list.items[2]);
    g.act(view_->viewport());
    EXPECT_EQ(Selected(), g.selected) << g.name;
  }
  EXPECT_EQ(menus, 3) << "every right click opens the menu";
}

// A thumbnail of one colour (24-bit rows, bottom-up, padded).
Thumbnail Solid(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  Thumbnail t{w, h, std::vector<uint8_t>(ThumbnailStride(w) * size_t(h), 0)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &t.rows[size_t(y) * ThumbnailStride(w) + size_t(x) * 3];
      px[0] = b, px[1] = g, px[2] = r;
    }
  return t;
}

// Both modes with two selected cells, a picture without thumbnail, a long name cut
// with an ellipsis and a band being drawn.
TEST_F(BrowseViewTest, PaintsBothModesWithASelectionBand) {
  Add("/f/wide.png").large = Solid(96, 40, 200, 40, 40);
  browser_.list.items.back()->small = Solid(32, 13, 200, 40, 40);
  Add("/f/tall.png").large = Solid(30, 96, 40, 160, 40);
  browser_.list.items.back()->small = Solid(10, 32, 40, 160, 40);
  Add("/f/unreadable.png");
  Add("/f/a rather long file name of a picture.png").large = Solid(60, 60, 40, 40, 200);
  browser_.list.items.back()->small = Solid(20, 20, 40, 40, 200);
  view_->resize(3 * 112, 2 * 136);
  for (const char* mode : {"browse_large_band", "browse_small_band"}) {
    view_->OnCommand(std::string(mode) == "browse_large_band" ? kCmdLargeIcons : kCmdSmallIcons);
    view_->LayOut();
    QWidget* port = view_->viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(2, 2));
    DragTo(port, Centre(1), {});
    EXPECT_EQ(Selected(), (std::set<int>{0, 1})) << mode;
    EXPECT_TRUE(MatchesGolden(port->grab().toImage(), mode));
    QTest::mouseRelease(port, Qt::LeftButton, {}, Centre(1));
  }
}

TEST_F(BrowseViewTest, KeysScrollByPagesAndLines) {
  for (int i = 0; i < 60; ++i) Add("/f/" + std::to_string(i) + ".png");
  view_->resize(250, 300);
  view_->LayOut();
  QScrollBar* v = view_->verticalScrollBar();
  QScrollBar* h = view_->horizontalScrollBar();
  ASSERT_GT(v->maximum(), 2 * 136);
  QTest::keyClick(view_.get(), Qt::Key_PageDown);
  EXPECT_EQ(v->value(), 136) << "one cell a page";
  QTest::keyClick(view_.get(), Qt::Key_Down);
  EXPECT_EQ(v->value(), 136 + 13);
  QTest::keyClick(view_.get(), Qt::Key_PageUp);
  EXPECT_EQ(v->value(), 13);
  view_->resize(150, 300);  // room for one cell and a part of the next
  view_->LayOut();
  EXPECT_EQ(view_->Columns(), 1);
  view_->resize(100, 300);  // narrower than the cell: the row scrolls sideways
  view_->LayOut();
  ASSERT_GT(h->maximum(), 0);
  QTest::keyClick(view_.get(), Qt::Key_End);
  EXPECT_EQ(h->value(), h->maximum());
  QTest::keyClick(view_.get(), Qt::Key_Home);
  EXPECT_EQ(h->value(), 0);
}

TEST_F(BrowseViewTest, EveryNewlySelectedItemTakesTheNextCounterValue) {
  for (int i = 0; i < 3; ++i) Add("/f/" + std::to_string(i) + ".png");
  view_->LayOut();
  const int start = browser_.list.selectionCounter;
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, Centre(2));
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(0));
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(1));
  EXPECT_EQ(browser_.list.items[2]->selectionOrder, start + 1);
  EXPECT_EQ(browser_.list.items[0]->selectionOrder, start + 2);
  EXPECT_EQ(browser_.list.items[1]->selectionOrder, start + 3);
  // Select All numbers the items in list order after the counter.
  view_->OnCommand(kCmdSelectAll);
  EXPECT_EQ(browser_.list.items[0]->selectionOrder, start + 4);
  EXPECT_EQ(browser_.list.items[2]->selectionOrder, start + 6);
  view_->OnCommand(kCmdSelectNone);
  EXPECT_TRUE(Selected().empty());
}

TEST_F(BrowseViewTest, StatusTextsReachTheRealStatusBar) {
  CMainFrame main(Branding{}, QStringLiteral("en"), {});
  QCoreApplication::postEvent(&main, new FrameMessage(1133, 1));
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(main.StatusMode(), kStatusBrowse);
  view_->SetStatusBar(main.StatusBar());
  Add("/f/a.png", 640, 480);
  Add("/f/link.png", 640, 480).linkTarget = "/F/target.png";  // same folder, other case
  Add("/f/far.png", 640, 480).linkTarget = "/g/away.png";
  Add("/f/wait.png", 0, 0, false);
  Add("/f/other.png", 320, 200);
  view_->LayOut();
  auto bar = [&](int pane) { return main.StatusBar()->PaneText(pane); };
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, Centre(1));
  EXPECT_EQ(bar(kBrowseNamePane), QStringLiteral("link.png --> target.png"));
  EXPECT_EQ(bar(kBrowsePositionPane), QStringLiteral("2/5"));
  EXPECT_EQ(bar(kBrowseSizePane), QStringLiteral("640 x 480"));
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, Centre(2));
  EXPECT_EQ(bar(kBrowseNamePane), QStringLiteral("far.png --> /g/away.png"));
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(0));
  EXPECT_EQ(bar(kBrowseNamePane), QString());
  EXPECT_EQ(bar(kBrowsePositionPane), QStringLiteral("2, 5"));
  EXPECT_EQ(bar(kBrowseSizePane), QStringLiteral("640 x 480")) << "same size";
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(3));
  EXPECT_EQ(bar(kBrowseSizePane), QStringLiteral("Waiting..."));
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(3));
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(4));
  EXPECT_EQ(bar(kBrowseSizePane), QString()) << "sizes differ";
  view_->OnCommand(kCmdSelectNone);
  EXPECT_EQ(bar(kBrowsePositionPane), QStringLiteral("0, 5"));
  EXPECT_EQ(bar(kBrowseSizePane), QString());
}

// Records the open requests the view posts to the main frame.
class OpenRecorder : public QObject {
 public:
  bool event(QEvent* e) override {
    if (int(e->type()) != kOpenPathMessage) return QObject::event(e);
    paths << static_cast<OpenPathEvent*>(e)->path;
    return true;
  }
  QStringList paths;
};

TEST_F(BrowseViewTest, ADoubleClickOpensTheOnlySelectedItemsSource) {
  OpenRecorder main;
  CBrowseView view(browser_, BrowserLayout{}, &main);
  view.resize(400, 400);
  view.show();
  Add("/f/a.png");
  Add("/f/l.png").linkTarget = "/g/t.png";
  view.LayOut();
  const QPoint at = view.InnerRect(*browser_.list.items[1]).center();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
  QCoreApplication::sendPostedEvents(&main);
  EXPECT_EQ(main.paths, QStringList{QStringLiteral("/g/t.png")});
  view.OnCommand(kCmdSelectAll);
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, at);
  QCoreApplication::sendPostedEvents(&main);
  EXPECT_EQ(main.paths.size(), 1) << "two selected: a double click opens nothing";
  view.OnCommand(kCmdBrowseOpen);  // "&Open": every selected item
  QCoreApplication::sendPostedEvents(&main);
  EXPECT_EQ(main.paths.size(), 3);
}

// The real loader and cache over a real folder, with the program's file-format table.
class BrowseViewLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ScratchFolder("browse_view_pictures");
    const std::string cacheRoot = ScratchFolder("browse_view_cache");
    formats_ = BuildFileFormatTable(profile_, Edition::kStandard);
    browser_.browsable = [this](std::string_view ext) { return IsFileFormatEnabled(formats_, ext); };
    browser_.cache = std::make_unique<ThumbnailCache>(
        cacheRoot, [](const std::string&) { return std::optional<int64_t>(0xEF53); });
    browser_.loader = std::make_unique<BrowseLoader>(
        browser_.list, *browser_.cache, BrowseLoader::Options{{96, 32}, EditionDecoder(Edition::kStandard)});
    ASSERT_TRUE(browser_.loader->Start());
    view_ = std::make_unique<CBrowseView>(browser_, BrowserLayout{}, nullptr);
    view_->installEventFilter(&passes_);
    view_->resize(600, 400);
    view_->show();
  }
  void TearDown() override {
    view_.reset();
    browser_.loader->Stop(INFINITE);
  }
  // Counts the loader's end-of-pass messages as they reach the view.
  struct PassCounter : QObject {
    int seen = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (int(e->type()) == kLoaderPassComplete) ++seen;
      return false;
    }
  } passes_;
  // Runs the event loop until the loader has told the view a pass ended.
  // The loader marks the pass complete just before it posts the message: once it is
  // marked, the message (when this wait saw a pass end) is waited for too, 2 s at most.
  bool WaitComplete() {
    const int before = passes_.seen;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (browser_.list.loadingComplete.load()) {
        QElapsedTimer message;
        message.start();
        while (passes_.seen == before && message.elapsed() < 2000)
          QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents();
        return true;
      }
    }
    return false;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& item : browser_.list.items) names.push_back(item->path.substr(folder_.size()));
    return names;
  }

  std::string folder_;
  MemoryProfileStore profile_;
  std::vector<FileFormat> formats_;
  Browser browser_;
  std::unique_ptr<CBrowseView> view_;
};

TEST_F(BrowseViewLoaderTest, TheListingFollowsTheFileFormatTable) {
  ASSERT_TRUE(WritePicture(folder_ + "b.png", 40, 30));
  ASSERT_TRUE(WritePicture(folder_ + "a.bmp", 20, 10));
  ASSERT_TRUE(WritePicture(folder_ + "c.jpg", 20, 10));
  testing::WriteBytes(folder_ + "noext", {1, 2, 3});
  std::filesystem::create_directory(folder_ + "d.png");
  std::filesystem::create_symlink(folder_ + "b.png", folder_ + "to-b.link");  // its own name is no picture type
  // The file-format page switched JPEG off.
  for (FileFormat& f : formats_)
    if (f.extension == "jpg") f.browse = 0;
  view_->ShowFolder(folder_);
  ASSERT_TRUE(WaitComplete());
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.bmp", "b.png", "to-b.link"}));
  ASSERT_EQ(browser_.list.items.size(), 3u);
  EXPECT_EQ(browser_.list.items[2]->linkTarget, folder_ + "b.png") << "listed under the link's name";
  for (const auto& item : browser_.list.items) EXPECT_TRUE(item->Done());
  const BrowseItem& b = *browser_.list.items[1];
  EXPECT_EQ(QSize(b.width, b.height), QSize(40, 30));
  EXPECT_EQ(QSize(b.large.width, b.large.height), QSize(40, 30)) << "smaller than the box: its own size";
  EXPECT_EQ(QSize(b.small.width, b.small.height), QSize(32, 24));
}

TEST_F(BrowseViewLoaderTest, SizeSortWaitsForTheLoaderAndNewFilesComeLastUntilTheNextSort) {
  ASSERT_TRUE(WritePicture(folder_ + "a.png", 60, 60));
  ASSERT_TRUE(WritePicture(folder_ + "b.png", 10, 10));
  ASSERT_TRUE(WritePicture(folder_ + "c.png", 30, 30));
  browser_.list.sortBy = kSortSize;
  view_->ShowFolder(folder_);
  bool enabled = true;
  // Before the pass ends the order is the folder's and the sort keys are disabled.
  if (!browser_.list.loadingComplete.load()) {
    view_->CommandState(kCmdSortByName, &enabled, nullptr);
    EXPECT_FALSE(enabled);
  }
  ASSERT_TRUE(WaitComplete());
  ASSERT_EQ(Names(), (std::vector<std::string>{"b.png", "c.png", "a.png"})) << "sorted on 1129";
  view_->CommandState(kCmdSortByName + kSortSize, &enabled, nullptr);
  EXPECT_TRUE(enabled);
  ASSERT_TRUE(WritePicture(folder_ + "0.png", 20, 20));
  view_->RefreshAgainstDisk();
  ASSERT_EQ(Names(), (std::vector<std::string>{"b.png", "c.png", "a.png", "0.png"})) << "new files at the end";
  EXPECT_TRUE(view_->NeedsResort());
  ASSERT_TRUE(WaitComplete());
  view_->OnCommand(kCmdSortByName + kSortSize);  // the key is unchanged
  EXPECT_EQ(Names(), (std::vector<std::string>{"b.png", "0.png", "c.png", "a.png"}));
  EXPECT_FALSE(view_->NeedsResort());
  view_->OnCommand(kCmdSortDescending);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.png", "c.png", "0.png", "b.png"}));
  // The snapshot the file jobs read: display order, link targets, selection.
  browser_.list.Select(*browser_.list.items[1]);
  const BrowseItemsSnapshot snapshot = SnapshotBrowseItems(browser_.list);
  ASSERT_EQ(snapshot.size(), 4u);
  EXPECT_EQ(snapshot[1].path, folder_ + "c.png");
  EXPECT_TRUE(snapshot[1].selected);
  EXPECT_FALSE(snapshot[0].selected);
}

// A drag entering the widget, then its drop there (Qt hands a drop only to the widget
// the drag entered); answers whether the drop was accepted.
bool DropOn(QWidget* w, QPoint at, const QMimeData* data, Qt::DropActions offered, Qt::KeyboardModifiers keys) {
  QDragEnterEvent enter(at, offered, data, Qt::LeftButton, keys);
  QApplication::sendEvent(w, &enter);
  QDropEvent drop(QPointF(at), offered, data, Qt::LeftButton, keys);
  QApplication::sendEvent(w, &drop);
  return drop.isAccepted();
}

// Pressing on the selection and leaving the start area drags the selected files
// (their own paths) with copy, move and link allowed; a drop of that drag on the view
// itself does nothing without Alt or Ctrl+Shift, while files from elsewhere move in.
TEST_F(BrowseViewLoaderTest, TheSelectionDragsItsFilesAndDropsFromElsewhereArrive) {
  ASSERT_TRUE(WritePicture(folder_ + "a.png", 20, 20));
  ASSERT_TRUE(WritePicture(folder_ + "b.png", 20, 20));
  const std::string elsewhere = ScratchFolder("browse_view_elsewhere");
  ASSERT_TRUE(WritePicture(elsewhere + "x.png", 20, 20));
  view_->ShowFolder(folder_);
  ASSERT_TRUE(WaitComplete());
  view_->OnCommand(kCmdSelectAll);
  QWidget* port = view_->viewport();
  const QPoint at = view_->InnerRect(*browser_.list.items[0]).center();
  int drags = 0;
  QStringList dragged;
  Qt::DropActions allowedSeen;
  bool ownDropAccepted = true, ownLinkAccepted = false;
  view_->dragRunner = [&](QDrag& drag, Qt::DropActions allowed) {
    ++drags;
    allowedSeen = allowed;
    EXPECT_TRUE(view_->Dragging());
    ASSERT_TRUE(drag.mimeData()->hasUrls());
    for (const QUrl& url : drag.mimeData()->urls()) dragged << url.toLocalFile();
    ownDropAccepted = DropOn(port, at, drag.mimeData(), allowed, Qt::NoModifier);
    ownLinkAccepted = DropOn(port, at, drag.mimeData(), allowed, Qt::AltModifier);
  };
  QTest::mousePress(port, Qt::LeftButton, {}, at);
  DragTo(port, at + QPoint(1, 0), {});  // within the start area
  EXPECT_EQ(drags, 0);
  DragTo(port, at + QPoint(QApplication::startDragDistance() + 2, 0), {});
  QTest::mouseRelease(port, Qt::LeftButton, {}, at);
  ASSERT_EQ(drags, 1);
  EXPECT_FALSE(view_->Dragging());
  EXPECT_EQ(allowedSeen, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
  EXPECT_EQ(dragged, (QStringList{QString::fromStdString(folder_ + "a.png"), QString::fromStdString(folder_ + "b.png")}));
  EXPECT_FALSE(ownDropAccepted) << "a plain drop on its own folder would move files onto themselves";
  EXPECT_TRUE(ownLinkAccepted) << "Alt links";
  // The link drop is left out: its names exist, which the shortcut tests cover.
  QCoreApplication::removePostedEvents(view_.get(), kBrowseDropMessage);
  EXPECT_EQ(browser_.list.items.size(), 2u) << "the selection stays as it is";
  // A file manager's drop: posted as 1135, then moved in and listed.
  std::unique_ptr<QMimeData> outside(MakeFileClipboardData({QString::fromStdString(elsewhere + "x.png")}, false));
  EXPECT_TRUE(DropOn(port, QPoint(5, 5), outside.get(), Qt::CopyAction | Qt::MoveAction, Qt::NoModifier));
  EXPECT_TRUE(testing::Exists(elsewhere + "x.png")) << "the transfer waits for the posted 1135";
  QCoreApplication::sendPostedEvents(view_.get(), kBrowseDropMessage);
  EXPECT_FALSE(testing::Exists(elsewhere + "x.png"));
  EXPECT_TRUE(testing::Exists(folder_ + "x.png"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.png", "b.png", "x.png"}));
}

// The refresh timer's pass: a deleted file leaves, a touched one is loaded again,
// and nothing happens while a pass is still running.
TEST_F(BrowseViewLoaderTest, TheRefreshDropsGoneFilesAndReloadsTouchedOnes) {
  ASSERT_TRUE(WritePicture(folder_ + "a.png", 20, 20));
  ASSERT_TRUE(WritePicture(folder_ + "b.png", 30, 30));
  testing::SetFileTime(folder_ + "a.png", 1000000);
  view_->ShowFolder(folder_);
  ASSERT_TRUE(WaitComplete());
  std::filesystem::remove(folder_ + "b.png");
  ASSERT_TRUE(WritePicture(folder_ + "a.png", 40, 10));  // a new picture, a later time
  view_->RefreshAgainstDisk();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.png"}));
  EXPECT_TRUE(view_->NeedsResort());
  EXPECT_EQ(view_->Rows(), 1);
  view_->RefreshAgainstDisk();  // the pass it started has not ended, or ends now: harmless
  ASSERT_TRUE(WaitComplete());
  EXPECT_EQ(browser_.list.items[0]->width, 40) << "the touched file was read again";
}

// The batch commands read the view's items: several pictures are needed, and focus
// stacking waits until the selected pictures' bit counts are known.
TEST_F(BrowseViewLoaderTest, TheBatchCommandsFollowTheItems) {
  ASSERT_TRUE(WritePicture(folder_ + "a.png", 20, 20));
  view_->ShowFolder(folder_);
  ASSERT_TRUE(WaitComplete());
  auto enabled = [&](int id) {
    bool on = false;
    EXPECT_TRUE(view_->CommandState(id, &on, nullptr)) << id;
    return on;
  };
  EXPECT_FALSE(enabled(kCmdBrowseStitch)) << "one picture";
  ASSERT_TRUE(WritePicture(folder_ + "b.png", 20, 20));
  ASSERT_TRUE(WritePicture(folder_ + "c.png", 20, 20));
  view_->OnCommand(kCmdBrowseRefresh);
  for (const auto& item : browser_.list.items) browser_.list.Select(*item);
  const bool loaded = browser_.list.loadingComplete.load() != 0;
  if (!loaded) {
    EXPECT_FALSE(enabled(kCmdBrowseEdf)) << "bit counts not known yet";
  }
  ASSERT_TRUE(WaitComplete());
  EXPECT_TRUE(enabled(kCmdBrowseStitch));
  EXPECT_TRUE(enabled(kCmdBrowseHdr));
  EXPECT_TRUE(enabled(kCmdBrowseEdf));
  const std::vector<BatchItem> items = view_->BatchItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2].bit_count, 24);
  EXPECT_EQ(items[2].selection_order, uint32_t(browser_.list.items[2]->selectionOrder));
  EXPECT_EQ(BatchSourceSet(items).size(), 3);
}

}  // namespace
}  // namespace kestrix::browse
