// The browse frame and the folders pane in the started program: the tree in the main
// frame's pane 421, the back and forward lists over real folders, the "Computer" node,
// the folder kept across sessions, "&Browse" and "Browse Containing Folder", the
// browse panes of the status bar, and the tree's colours after a style change.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>

#include "app.h"
#include "browse/thumbnail_strip.h"
#include "browse_frame.h"
#include "browse_loader.h"
#include "browse_test_support.h"
#include "browse_view.h"
#include "child_command_states.h"
#include "colorref.h"
#include "command_routing.h"
#include "folders_pane.h"
#include "frame_open_handlers.h"
#include "image_frames.h"
#include "main_frame.h"
#include "open_documents.h"
#include "startup_fixture.h"
#include "status_bar_more_click.h"
#include "status_layouts.h"
#include "tab_group_area.h"
#include "view/view_file_commands.h"
#include "view/view_services.h"
#include "visual_style.h"

namespace kestrix {
namespace {

using browse::CBrowseFrame;
using browse::CFoldersPane;

// The model's own rules (parents, rows, signals) hold while folders come and go on
// disk, in both branches that show them; a folder in two branches is found in the
// deeper one.
using FolderTreeModelTest = StartupTest;  // for its WaitFor
TEST_F(FolderTreeModelTest, KeepsTheModelRulesWhileFoldersComeAndGo) {
  const std::string top = browse::testing::ScratchFolder("folder_tree_model");
  std::filesystem::create_directories(top + "b");
  QStringList failures;
  static QStringList* sink = nullptr;
  sink = &failures;
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& c, const QString& m) {
    if (c.category && QByteArray(c.category) == "qt.modeltest") sink->push_back(m);
  });
  {
    browse::FolderTreeModel model({QString::fromStdString(top), QString::fromStdString(top + "b")});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    const QModelIndex computer = model.ComputerIndex();
    ASSERT_EQ(model.rowCount(computer), 2);
    const QModelIndex topIndex = model.index(0, 0, computer);
    const QModelIndex bRoot = model.index(1, 0, computer);
    EXPECT_EQ(model.FolderPath(topIndex).toStdString() + "/", top);
    EXPECT_EQ(model.FolderPath(bRoot).toStdString(), top + "b");
    const QModelIndex bInTop = model.IndexOfFolder(QString::fromStdString(top + "b"));
    EXPECT_EQ(bInTop, bRoot) << "the deeper root holds it";
    const auto childNames = [&](const QModelIndex& parent) {
      if (model.canFetchMore(parent)) model.fetchMore(parent);
      QStringList names;
      for (int r = 0; r < model.rowCount(parent); ++r) names.push_back(model.index(r, 0, parent).data().toString());
      return names;
    };
    ASSERT_TRUE(WaitFor([&] { return childNames(topIndex) == QStringList{"b"}; }));
    const QModelIndex bBelowTop = model.index(0, 0, topIndex);
    EXPECT_EQ(bBelowTop.parent(), topIndex);
    EXPECT_EQ(model.FolderPath(bBelowTop), model.FolderPath(bRoot));
    childNames(bBelowTop);
    childNames(bRoot);
    std::filesystem::create_directories(top + "b/new");
    EXPECT_TRUE(WaitFor([&] {
      return childNames(bRoot) == QStringList{"new"} && childNames(model.index(0, 0, topIndex)) == QStringList{"new"};
    }));
    const QModelIndex fresh = model.IndexOfFolder(QString::fromStdString(top + "b/new"));
    EXPECT_EQ(fresh.parent(), bRoot);
    EXPECT_EQ(model.FolderPath(fresh).toStdString(), top + "b/new");
    // A tree holding the folder as its current row lets go of it when it goes.
    QTreeView tree;
    tree.setModel(&model);
    tree.setCurrentIndex(fresh);
    std::filesystem::remove(top + "b/new");
    EXPECT_TRUE(WaitFor([&] { return childNames(bRoot).isEmpty() && childNames(model.index(0, 0, topIndex)).isEmpty(); }));
    EXPECT_NE(model.FolderPath(tree.currentIndex()).toStdString(), top + "b/new");
    EXPECT_FALSE(model.IndexOfFolder(QString::fromStdString(top + "gone")).isValid());
  }
  qInstallMessageHandler(previous);
  EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// The pane's folder buttons over recording hooks: their tooltips name the folder
// without making it, the buttons make it and select or open it; the recording folder's
// button is off without the engine's query and does nothing for an empty answer; a
// double click on a folder shows the browse frame unless switched off.
using FoldersPaneTest = StartupTest;  // for its WaitFor
TEST_F(FoldersPaneTest, FolderButtonsTooltipsAndTheDoubleClick) {
  const std::string top = browse::testing::ScratchFolder("folders_pane");
  const std::string quick = top + "quick";
  std::vector<bool> creates;
  std::vector<QString> explored;
  int browsed = 0;
  bool resolvable = true;
  MemoryProfileStore profile;
  browse::FoldersPaneServices services;
  services.profile = &profile;
  services.roots = {QString::fromStdString(top)};
  services.showBrowseFrame = [&] { return ++browsed > 0; };
  services.quickSaveFolder = [&](bool create) -> std::optional<std::string> {
    creates.push_back(create);
    if (!resolvable) return std::nullopt;
    if (create) std::filesystem::create_directories(quick);
    return quick;
  };
  services.explore = [&](const QString& folder) { explored.push_back(folder); };
  CFoldersPane pane(services);
  const auto tip = [&](int id) { return pane.CommandTooltip(id); };
  EXPECT_EQ(tip(browse::kCmdQuickSaveFolder), QString::fromStdString("Browse " + quick));
  EXPECT_EQ(tip(browse::kCmdExploreQuickSaveFolder), QString::fromStdString("Open " + quick));
  EXPECT_EQ(tip(browse::kCmdFolderBack), QStringLiteral("Back"));
  EXPECT_EQ(tip(browse::kCmdBrowseFrame), QStringLiteral("Browse"));
  // As the toolbar shows it: asked for when the pointer rests on the button.
  QWidget* button = pane.ToolBar()->widgetForAction(pane.Command(browse::kCmdQuickSaveFolder));
  ASSERT_NE(button, nullptr);
  QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
  QCoreApplication::sendEvent(button, &hover);
  EXPECT_EQ(pane.Command(browse::kCmdQuickSaveFolder)->toolTip(), QString::fromStdString("Browse " + quick));
  EXPECT_TRUE(std::find(creates.begin(), creates.end(), true) == creates.end()) << "a tooltip makes no folder";
  EXPECT_FALSE(std::filesystem::exists(quick));
  EXPECT_FALSE(pane.CommandEnabled(browse::kCmdExploreRecordingFolder)) << "no engine query";
  EXPECT_TRUE(tip(browse::kCmdExploreRecordingFolder).isEmpty());

  pane.RunCommand(browse::kCmdQuickSaveFolder);
  EXPECT_EQ(pane.GetSelectedFolderPath(), quick + "/");
  pane.RunCommand(browse::kCmdExploreQuickSaveFolder);
  EXPECT_EQ(explored, std::vector<QString>{QString::fromStdString(quick)});
  resolvable = false;
  pane.RunCommand(browse::kCmdExploreQuickSaveFolder);
  EXPECT_EQ(explored.size(), 1u) << "nothing when it cannot be resolved";
  EXPECT_TRUE(tip(browse::kCmdQuickSaveFolder).isEmpty());

  // The recording folder's button, with the query: empty does nothing.
  std::string recording;
  int asked = 0;
  services.recordingFolder = [&] {
    ++asked;
    return recording;
  };
  CFoldersPane withEngine(services);
  ASSERT_TRUE(withEngine.SelectFolder(quick));
  EXPECT_EQ(asked, 0) << "not asked before it is needed";
  ASSERT_TRUE(withEngine.CommandEnabled(browse::kCmdExploreRecordingFolder));
  withEngine.RunCommand(browse::kCmdExploreRecordingFolder);
  EXPECT_EQ(explored.size(), 1u);
  recording = top + "rec";
  EXPECT_EQ(withEngine.CommandTooltip(browse::kCmdExploreRecordingFolder), QString::fromStdString("Open " + recording));
  withEngine.RunCommand(browse::kCmdExploreRecordingFolder);
  EXPECT_EQ(explored.back(), QString::fromStdString(recording));

  // A double click on a folder; on the computer node; switched off.
  pane.resize(300, 400);
  pane.show();
  ASSERT_TRUE(pane.SelectFolder(quick));
  const auto doubleClick = [&](const QModelIndex& index) {
    // As the system delivers it: a click, then the double click.
    const QPoint at = pane.Tree()->visualRect(index).center();
    QTest::mouseClick(pane.Tree()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(pane.Tree()->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
  };
  ASSERT_TRUE(WaitFor([&] { return pane.Tree()->visualRect(pane.Tree()->currentIndex()).isValid(); }));
  doubleClick(pane.Tree()->currentIndex());
  EXPECT_EQ(browsed, 1);
  doubleClick(pane.Model()->ComputerIndex());
  EXPECT_EQ(browsed, 1) << "the computer node has no folder";
  ASSERT_TRUE(pane.SelectFolder(quick));
  // A right click on another row only focuses the tree.
  pane.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
  pane.Tree()->clearFocus();
  ASSERT_FALSE(pane.Tree()->hasFocus());
  QTest::mouseClick(pane.Tree()->viewport(), Qt::RightButton, {},
                    pane.Tree()->visualRect(pane.Model()->ComputerIndex()).center());
  EXPECT_EQ(pane.GetSelectedFolderPath(), quick + "/");
  EXPECT_TRUE(pane.Tree()->hasFocus());
  profile.WriteProfileInt("Settings", "DblclickFolders", 0);
  doubleClick(pane.Tree()->currentIndex());
  EXPECT_EQ(browsed, 1);
}

class ProgramBrowseFrame : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    folder_ = browse::testing::ScratchFolder("browse_frame");
    for (const char* sub : {"a", "b", "c"}) QDir().mkpath(QString::fromStdString(folder_ + sub));
    ASSERT_TRUE(browse::testing::WritePicture(folder_ + "a/one.png", 40, 30));
    ASSERT_TRUE(browse::testing::WritePicture(folder_ + "b/two.png", 50, 20));
    ASSERT_TRUE(browse::testing::WritePicture(folder_ + "b/three.png", 30, 30));
    cwd_ = QDir::currentPath();
  }
  void TearDown() override {
    if (started_) {
      RunShutdown(&state_);
      EXPECT_EQ(browse::TheBrowser(), nullptr);
    }
    QDir::setCurrent(cwd_);
    StartupTest::TearDown();
  }
  // The started program with the browser joined as the program joins it.
  void Start() {
    WriteBranding("", "");
    env_.child_frames = [this, images = ImageFrameFactory(&state_)](const QString& kind, int resource) -> QWidget* {
      if (QWidget* frame = browse::MakeBrowseFrame(state_.main_frame.get(), kind, resource)) return frame;
      if (QWidget* strip = MakeThumbnailFrame(state_.main_frame.get(), kind, resource)) return strip;
      return images(kind, resource);
    };
    ASSERT_TRUE(RunStartup(env_, &state_).proceed);
    started_ = true;
    browse::BrowserOptions options;
    options.cacheFolder = folder_ + "cache/";
    options.boxes = {96, 32};
    options.decode = browse::EditionDecoder(Edition::kStandard);
    options.browsable = [this](std::string_view ext) { return browse::IsBrowsableImageType(state_, ext); };
    ASSERT_TRUE(browse::InitBrowser(*state_.profile, std::move(options)));
    state_.shutdown.stop_browser_loader = [this](int wait_ms) {
      return browse::ShutdownBrowser(*state_.profile, uint32_t(wait_ms));
    };
    browse::InstallBrowseFrame(state_);
    ASSERT_NE(Pane(), nullptr);
  }
  CMainFrame* Frame() { return state_.main_frame.get(); }
  CFoldersPane* Pane() {
    QDockWidget* dock = Frame()->Pane(kFoldersPane);
    return dock ? qobject_cast<CFoldersPane*>(dock->widget()) : nullptr;
  }
  bool Select(const char* sub) {
    const bool selected = Pane()->SelectFolder(folder_ + sub);
    QCoreApplication::processEvents();
    return selected;
  }
  std::string Selected() { return Pane()->GetSelectedFolderPath().value_or("(none)"); }
  // The names the browse view lists, in its order.
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    for (const auto& item : browse::TheBrowser()->list.items) names.push_back(item->path.substr(item->path.rfind('/') + 1));
    return names;
  }
  void Browse() {
    Frame()->Action(browse::kCmdBrowse)->trigger();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  std::vector<CBrowseFrame*> BrowseFrames() {
    std::vector<CBrowseFrame*> frames;
    for (QWidget* child : Frame()->TabGroups()->Children())
      if (auto* f = qobject_cast<CBrowseFrame*>(child)) frames.push_back(f);
    return frames;
  }

  std::string folder_;
  QString cwd_;
  bool started_ = false;
};

TEST_F(ProgramBrowseFrame, TheTreeSitsInPane421AndItsToggleShowsAndHidesIt) {
  Start();
  QDockWidget* dock = Frame()->Pane(kFoldersPane);
  EXPECT_EQ(CFoldersPane::Current(), Pane());
  QTreeView* tree = Pane()->Tree();
  EXPECT_EQ(tree->objectName(), QStringLiteral("1"));
  // One top node "Computer" without a path, holding the root and the home folder.
  const QModelIndex computer = tree->model()->index(0, 0);
  EXPECT_EQ(tree->model()->rowCount(), 1);
  EXPECT_EQ(computer.data().toString(), QStringLiteral("Computer"));
  EXPECT_TRUE(Pane()->Model()->FolderPath(computer).isEmpty());
  ASSERT_EQ(tree->model()->rowCount(computer), 2);
  EXPECT_EQ(Pane()->Model()->FolderPath(tree->model()->index(0, 0, computer)), QStringLiteral("/"));
  EXPECT_EQ(Pane()->Model()->FolderPath(tree->model()->index(1, 0, computer)), QDir::homePath());

  Frame()->show();
  dock->show();
  QCoreApplication::processEvents();
  QAction* toggle = Frame()->Action(30987);
  ASSERT_TRUE(toggle->isEnabled());
  EXPECT_TRUE(toggle->isChecked());
  toggle->trigger();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dock->isHidden());
  EXPECT_FALSE(toggle->isChecked());
  toggle->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(dock->isHidden());
  EXPECT_TRUE(toggle->isChecked());
}

TEST_F(ProgramBrowseFrame, BackAndForwardFollowTheSelection) {
  Start();
  const auto enabled = [this](int id) { return Pane()->Command(id)->isEnabled(); };
  ASSERT_TRUE(Select("a"));
  EXPECT_EQ(Selected(), folder_ + "a/");
  EXPECT_FALSE(enabled(browse::kCmdFolderBack)) << "one folder: nothing to go back to";
  EXPECT_FALSE(enabled(browse::kCmdFolderForward));
  ASSERT_TRUE(Select("b"));
  EXPECT_TRUE(enabled(browse::kCmdFolderBack));
  Pane()->Command(browse::kCmdFolderBack)->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(Selected(), folder_ + "a/");
  EXPECT_FALSE(enabled(browse::kCmdFolderBack));
  EXPECT_TRUE(enabled(browse::kCmdFolderForward));
  // A direct selection keeps the forward list; forward then goes to "b".
  ASSERT_TRUE(Select("c"));
  EXPECT_TRUE(enabled(browse::kCmdFolderForward));
  Pane()->Command(browse::kCmdFolderForward)->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(Selected(), folder_ + "b/");
  EXPECT_FALSE(enabled(browse::kCmdFolderForward));
  EXPECT_FALSE(Pane()->SelectFolder(folder_ + "gone")) << "a missing folder selects nothing";
  EXPECT_EQ(Selected(), folder_ + "b/");
}

TEST_F(ProgramBrowseFrame, TheComputerNodeEmptiesTheViewAndAddsNothingToTheBackList) {
  Start();
  ASSERT_TRUE(Select("b"));
  Browse();
  ASSERT_EQ(BrowseFrames().size(), 1u);
  EXPECT_EQ(Listed().size(), 2u);
  EXPECT_EQ(QDir::currentPath(), QDir(QString::fromStdString(folder_ + "b")).canonicalPath())
      << "the folder shown is the current directory";
  const size_t back = Pane()->History().BackList().size();
  Pane()->Tree()->setCurrentIndex(Pane()->Model()->ComputerIndex());
  QCoreApplication::processEvents();
  EXPECT_FALSE(Pane()->GetSelectedFolderPath().has_value());
  EXPECT_TRUE(Listed().empty());
  EXPECT_TRUE(browse::TheBrowser()->list.browseFolder.empty());
  EXPECT_EQ(Pane()->History().BackList().size(), back);
  // Back returns to the folder before "b" only: the computer node was never an entry.
  ASSERT_TRUE(Select("a"));
  EXPECT_EQ(Listed(), std::vector<std::string>{"one.png"});
  Pane()->RunCommand(browse::kCmdFolderBack);
  QCoreApplication::processEvents();
  EXPECT_EQ(Selected(), folder_ + "b/");
}

TEST_F(ProgramBrowseFrame, TheFolderKeptFromTheLastSessionIsSelectedAtStart) {
  profile_.WriteProfileBinary("titleext", "bdir", std::vector<uint8_t>(folder_.begin(), folder_.end() - 1));
  Start();
  EXPECT_EQ(Selected(), folder_);
  ASSERT_TRUE(Select("b"));
  const std::string b = folder_ + "b";
  EXPECT_EQ(profile_.GetProfileBinary("titleext", "bdir"), std::vector<uint8_t>(b.begin(), b.end()));
  // The frame made later lists the pane's folder.
  Browse();
  EXPECT_EQ(Listed().size(), 2u);
}

// A kept value that names no folder (gone, a file, not UTF-8, relative) leaves the tree
// at its default selection: nothing selected, nothing in the back list.
TEST_F(ProgramBrowseFrame, AKeptValueThatNamesNoFolderSelectsNothing) {
  const std::string file = folder_ + "a/one.png", gone = folder_ + "gone";
  const std::vector<std::vector<uint8_t>> cases = {
      {},
      std::vector<uint8_t>(gone.begin(), gone.end()),
      std::vector<uint8_t>(file.begin(), file.end()),
      {'/', 0xff, 0xfe, 'x'},
      {'a'},
  };
  Start();
  QDir::setCurrent(QString::fromStdString(folder_));  // "a" names a folder relative to here
  for (const auto& kept : cases) {
    profile_.WriteProfileBinary("titleext", "bdir", kept);
    browse::FoldersPaneServices services;
    services.profile = &profile_;
    CFoldersPane pane(services);
    EXPECT_FALSE(pane.RestoreFolder()) << std::string(kept.begin(), kept.end());
    EXPECT_FALSE(pane.GetSelectedFolderPath().has_value());
    EXPECT_TRUE(pane.History().BackList().empty());
  }
}

TEST_F(ProgramBrowseFrame, SwitchedOffNothingIsRestoredOrWritten) {
  const std::vector<uint8_t> kept(folder_.begin(), folder_.end());
  profile_.WriteProfileBinary("titleext", "bdir", kept);
  profile_.WriteProfileInt("Settings", "SaveCurrentDirectory", 0);
  Start();
  EXPECT_FALSE(Pane()->GetSelectedFolderPath().has_value()) << "the tree's default selection";
  ASSERT_TRUE(Select("a"));
  EXPECT_EQ(profile_.GetProfileBinary("titleext", "bdir"), kept);
}

TEST_F(ProgramBrowseFrame, ASecondBrowseOnlyActivatesTheFrame) {
  Start();
  ASSERT_TRUE(Select("b"));
  Browse();
  ASSERT_EQ(BrowseFrames().size(), 1u);
  CBrowseFrame* frame = BrowseFrames().front();
  EXPECT_EQ(CBrowseFrame::Current(), frame);
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Browse"));
  EXPECT_EQ(Frame()->Action(browse::kCmdBrowse)->shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
  // Another window in front, then "&Browse" again: the same frame comes forward.
  ASSERT_NE(Frame()->CreateChildFrame(QStringLiteral("CImageFrame"), 130, true), nullptr);
  QCoreApplication::processEvents();
  ASSERT_NE(Frame()->TabGroups()->ActiveChild(), frame);
  Browse();
  EXPECT_EQ(BrowseFrames().size(), 1u);
  EXPECT_EQ(Frame()->TabGroups()->ActiveChild(), frame);
  EXPECT_EQ(Frame()->TabGroups()->ChildCount(), 2);
  // Closing it leaves the pane and its selection; the next "&Browse" makes a new one.
  frame->RunCommand(31101);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  EXPECT_EQ(CBrowseFrame::Current(), nullptr);
  EXPECT_TRUE(BrowseFrames().empty());
  EXPECT_EQ(Selected(), folder_ + "b/");
  Browse();
  EXPECT_EQ(BrowseFrames().size(), 1u);
  EXPECT_EQ(Listed().size(), 2u);
}

TEST_F(ProgramBrowseFrame, TheActiveFrameFillsTheBrowsePanes) {
  Start();
  // No image view is active while the browser is: the count result pane lets go.
  std::vector<CScopeView*> pointed;
  auto& point = TheViewServices().counting.pointCountPane;
  const auto kept = point;
  point = [&](CScopeView* view) { pointed.push_back(view); };
  ASSERT_TRUE(Select("a"));
  Browse();
  point = kept;
  EXPECT_EQ(pointed, std::vector<CScopeView*>{nullptr});
  CBrowseFrame* frame = CBrowseFrame::Current();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(WaitFor([&] { return browse::TheBrowser()->list.loadingComplete.load() != 0; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(Frame()->StatusMode(), kStatusBrowse);
  frame->RunCommand(browse::kCmdSelectAll);
  CMFCStatusBarMoreClick* bar = Frame()->StatusBar();
  EXPECT_EQ(bar->PaneText(browse::kBrowseNamePane), QStringLiteral("one.png"));
  EXPECT_EQ(bar->PaneText(browse::kBrowsePositionPane), QStringLiteral("1/1"));
  EXPECT_EQ(bar->PaneText(browse::kBrowseSizePane), QStringLiteral("40 x 30"));
  EXPECT_EQ(frame->CommandEnabled(browse::kCmdSelectNone), true);
  // Another child in front: the view no longer writes into the bar it shows.
  ASSERT_NE(Frame()->CreateChildFrame(QStringLiteral("CImageFrame"), 130, true), nullptr);
  QCoreApplication::processEvents();
  EXPECT_NE(Frame()->StatusMode(), kStatusBrowse);
  bar->SetPaneText(browse::kBrowsePositionPane, QStringLiteral("other"));
  frame->RunCommand(browse::kCmdSelectNone);
  EXPECT_NE(bar->PaneText(browse::kBrowsePositionPane), QStringLiteral("0/1"));
}

TEST_F(ProgramBrowseFrame, BrowseContainingFolderSelectsTheFolderAndShowsTheFrame) {
  Start();
  const auto& browseFolder = TheViewServices().browsing.browseFolder;
  ASSERT_TRUE(bool(browseFolder));
  browseFolder(nullptr, QString::fromStdString(folder_ + "b"));
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(Selected(), folder_ + "b/");
  ASSERT_EQ(BrowseFrames().size(), 1u);
  EXPECT_EQ(Listed().size(), 2u);
}

// The main window's "Browse Containing Folder", run from an image window and from the
// strip with that picture's cell selected: the pane selects the picture's folder, the
// browse frame comes forward listing it, and the hidden folders pane shows again.
TEST_F(ProgramBrowseFrame, BrowseContainingFolderFromAnImageWindowAndFromTheStrip) {
  Start();
  Frame()->show();
  QDockWidget* dock = Frame()->Pane(kFoldersPane);
  QWidget* image = OpenDocumentFile(Frame(), QString::fromStdString(folder_ + "b/two.png"));
  ASSERT_NE(image, nullptr);
  Frame()->Action(kThumbnailCmd)->trigger();
  QCoreApplication::processEvents();
  CThumbnailFrame* strip = nullptr;
  for (QWidget* child : Frame()->TabGroups()->Children())
    if (auto* s = qobject_cast<CThumbnailFrame*>(child)) strip = s;
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->View()->Items().size(), 1u);
  QAction* command = Frame()->Action(kCmdBrowseFolder);
  const struct {
    const char* from;
    QWidget* window;
  } roads[] = {{"image window", image}, {"strip", strip}};
  for (const auto& road : roads) {
    ASSERT_TRUE(Select("a"));
    dock->hide();
    Frame()->TabGroups()->Activate(road.window);
    QCoreApplication::processEvents();
    if (road.window == strip) {
      strip->RunCommand(browse::kCmdSelectNone);
      Frame()->Routing().Update();
      EXPECT_FALSE(command->isEnabled()) << "no cell selected";
      strip->RunCommand(browse::kCmdSelectAll);
    }
    Frame()->Routing().Update();
    ASSERT_TRUE(command->isEnabled()) << road.from;
    command->trigger();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(Selected(), folder_ + "b/") << road.from;
    ASSERT_EQ(BrowseFrames().size(), 1u) << road.from;
    EXPECT_EQ(Frame()->TabGroups()->ActiveChild(), BrowseFrames().front()) << road.from;
    EXPECT_EQ(Listed().size(), 2u) << road.from;
    EXPECT_FALSE(dock->isHidden()) << road.from;
  }
}

// Close All But This of the browse frame and of the strip leaves that window alone
// among the main frame's children (image windows included); Close then closes it too.
TEST_F(ProgramBrowseFrame, CloseAllButThisLeavesTheBrowsingWindowAlone) {
  Start();
  ASSERT_TRUE(Select("b"));
  const auto childOf = [this](const char* frameClass) -> QWidget* {
    for (QWidget* child : Frame()->TabGroups()->Children())
      if (child->inherits(frameClass)) return child;
    return nullptr;
  };
  const auto settle = [] {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  };
  for (const char* kept : {"kestrix::browse::CBrowseFrame", "kestrix::CThumbnailFrame"}) {
    for (const char* picture : {"b/two.png", "b/three.png"})
      ASSERT_NE(OpenDocumentFile(Frame(), QString::fromStdString(folder_ + picture)), nullptr) << kept;
    Frame()->Action(kThumbnailCmd)->trigger();
    Browse();
    settle();
    ASSERT_EQ(Frame()->TabGroups()->ChildCount(), 4) << kept;
    QWidget* keep = childOf(kept);
    ASSERT_NE(keep, nullptr) << kept;
    auto* commands = dynamic_cast<ChildCommandHandler*>(keep);
    ASSERT_NE(commands, nullptr) << kept;
    EXPECT_EQ(commands->CommandEnabled(31097), true) << kept;
    commands->RunCommand(31097);
    settle();
    EXPECT_EQ(Frame()->TabGroups()->Children(), std::vector<QWidget*>{keep}) << kept;
    commands->RunCommand(31101);
    settle();
    EXPECT_EQ(Frame()->TabGroups()->ChildCount(), 0) << kept;
  }
}

// The quick-save folder of the program's settings ("Auto" "Path"): made and selected.
TEST_F(ProgramBrowseFrame, TheQuickSaveFolderButtonSelectsTheProgramsQuickSaveFolder) {
  const std::string quick = folder_ + "quick saves";
  profile_.WriteProfileString("Auto", "Path", quick);
  Start();
  EXPECT_EQ(Pane()->CommandTooltip(browse::kCmdQuickSaveFolder), QString::fromStdString("Browse " + quick));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(quick)));
  Pane()->RunCommand(browse::kCmdQuickSaveFolder);
  EXPECT_EQ(Selected(), quick + "/");
}

// The listing takes the extensions the file-format table switches on for the browser.
TEST_F(ProgramBrowseFrame, TheListingFollowsTheFileFormatSwitches) {
  Start();
  EXPECT_TRUE(browse::IsBrowsableImageType(state_, "PNG"));
  EXPECT_FALSE(browse::IsBrowsableImageType(state_, "nosuch"));
  ASSERT_TRUE(Select("b"));
  Browse();
  EXPECT_EQ(Listed().size(), 2u);
  for (FileFormat& format : state_.file_formats)
    if (format.extension == "png") format.browse = 0;
  EXPECT_FALSE(browse::IsBrowsableImageType(state_, "png"));
  CBrowseFrame::Current()->RunCommand(browse::kCmdBrowseRefresh);
  EXPECT_TRUE(Listed().empty());
}

TEST_F(ProgramBrowseFrame, TheTreeTakesTheStyleColours) {
  Start();
  const auto colours = [this] {
    const QPalette p = Pane()->Tree()->palette();
    return std::pair(p.color(QPalette::Active, QPalette::Text), p.color(QPalette::Active, QPalette::Base));
  };
  SelectUIStyle(kDarkUIStyle);
  QCoreApplication::processEvents();
  ASSERT_TRUE(IsSchemeStyle());
  EXPECT_EQ(colours(), std::pair(ToQColor(GetThemeTextColor()), ToQColor(GetThemeBackColor())));
  SelectUIStyle(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(colours(), std::pair(QApplication::palette().color(QPalette::Text), QApplication::palette().color(QPalette::Base)));
}

}  // namespace
}  // namespace kestrix
