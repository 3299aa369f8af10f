/*
 * Builds real main frames and tab areas, drives them through actions, signals and sent events, and
 * checks what menus, panes, hot keys, tabs, toolbar and recent files show afterwards. The frames
 * differ in edition, help path and first-run flag, given in that order in the options braces. The
 * toolbar tests take their tables from a fixture, and one test looks up help files in a temporary
 * directory. Widgets are created throughout, so a QApplication has to exist before the first test
 * runs.
 */
#include "main_frame.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QComboBox>
#include <QCoreApplication>
#include <QToolBar>

#include "app_paths.h"
#include "app_toolbar_sources.h"
#include "frame_toolbar_fixture.h"
#include "profile_store.h"
#include "main_frame_menus.h"
#include "visual_style.h"

namespace kestrix {
namespace {

// Flattens a menu to its command ids with "-" for a separator, so that one comparison covers
// content, order and grouping.
QStringList ActionIds(const QMenu* menu) {
  QStringList ids;
  for (const QAction* a : menu->actions()) ids << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  return ids;
}

// Document 1 alone has a German title, so a German frame with three documents meets both the
// translated name and the English fallback.
Branding WithDocuments(int count) {
  Branding b;
  b.product = QStringLiteral("Kestrix");
  for (int i = 0; i < count; ++i) {
    HelpDocument d;
    d.titles = {{QStringLiteral("en"), QStringLiteral("Guide %1").arg(i)}};
    if (i == 1) d.titles.emplace_back(QStringLiteral("de"), QStringLiteral("Anleitung"));
    b.documents.push_back(d);
  }
  return b;
}

// A help path is given, so Help stays a popup with its Contents entry.
TEST(MainFrameMenus, PopupsKeepTheirPositionsInBothEditions) {
  const struct {
    Edition edition;
    int popups;
  } cases[] = {{Edition::kStandard, 13}, {Edition::kAstronomy, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.popups);
    CMainFrame frame(WithDocuments(0), QStringLiteral("en"), {c.edition, QStringLiteral("/x/help.pdf"), true});
    const QList<QAction*> top = frame.menuBar()->actions();
    // Fatal on purpose: the indexing below would run past the end of a shorter bar.
    ASSERT_EQ(top.size(), c.popups);
    EXPECT_EQ(top[kSetupPosition]->text(), "&Setup");
    EXPECT_FALSE(top[kSetupPosition]->isVisible());  // nothing in it yet
    const QAction* help = top[HelpPosition(c.edition)];
    EXPECT_EQ(help->text(), "&Help");
    ASSERT_NE(help->menu(), nullptr);
    EXPECT_EQ(ActionIds(help->menu()), (QStringList{"57667", "-", "57664"}));
    EXPECT_TRUE(top[0]->isVisible());
    // The reserved position next to View: View is at 2 in the standard menu and at 1 in the
    // astronomy menu, which leaves 1 and 2 for the hidden one.
    EXPECT_FALSE(top[c.edition == Edition::kStandard ? 1 : 2]->isVisible());  // another part's
  }
}

// The empty help path triggers the swap in BuildMenuBar. About must land exactly where Help was,
// as a plain action without a menu.
TEST(MainFrameMenus, WithoutHelpDocumentTheHelpEntryIsAbout) {
  for (const Edition edition : {Edition::kStandard, Edition::kAstronomy}) {
    CMainFrame frame(WithDocuments(0), QStringLiteral("en"), {edition, QString(), true});
    const QAction* entry = frame.menuBar()->actions().at(HelpPosition(edition));
    EXPECT_EQ(entry->objectName(), "57664");
    EXPECT_EQ(entry->menu(), nullptr);
    EXPECT_EQ(entry->text(), "&About");
    // Help Contents must be gone from the remaining popups as well, not just from the replaced
    // one. About has no menu, so it is skipped.
    for (const QAction* top : frame.menuBar()->actions())
      if (top->menu()) {
        EXPECT_FALSE(ActionIds(top->menu()).contains("57667"));
      }
  }
}

TEST(MainFrameMenus, ExtraDocumentsEndTheSetupMenuInTheStandardEditionOnly) {
  CMainFrame standard(WithDocuments(3), QStringLiteral("de"), {Edition::kStandard, QString(), true});
  const QAction* setup = standard.menuBar()->actions().at(kSetupPosition);
  EXPECT_TRUE(setup->isVisible());
  // The separator leads because Setup has no fixed commands of its own; the documents therefore
  // start at item 1.
  EXPECT_EQ(ActionIds(setup->menu()), (QStringList{"-", "30700", "30701", "30702"}));
  const QList<QAction*> items = setup->menu()->actions();
  EXPECT_EQ(items[1]->text(), "Guide 0");    // no German name: the English one
  EXPECT_EQ(items[2]->text(), "Anleitung");  // the interface language's name
  int requested = -1;
  QObject::connect(&standard, &CMainFrame::ExtraDocumentRequested, [&](int i) { requested = i; });
  // Item 3 is the third document, command 30702, and the signal reports its index: 30702 - 30700 =
  // 2.
  items[3]->trigger();
  EXPECT_EQ(requested, 2);

  // The same three documents leave the astronomy Setup popup empty and so hidden.
  CMainFrame astronomy(WithDocuments(3), QStringLiteral("de"), {Edition::kAstronomy, QString(), true});
  EXPECT_FALSE(astronomy.menuBar()->actions().at(kSetupPosition)->isVisible());
}

TEST(MainFramePanes, EditionDecidesThePanesAndAFirstRunHidesTheBottomOnes) {
  CMainFrame standard(WithDocuments(0), QStringLiteral("en"), {Edition::kStandard, QString(), true});
  for (const int id : {kCameraPane, kFoldersPane, kHistoryPane, kCountPane, kHistogramPane})
    ASSERT_NE(standard.Pane(id), nullptr) << id;
  EXPECT_EQ(standard.dockWidgetArea(standard.Pane(kHistogramPane)), Qt::BottomDockWidgetArea);
  // Qt leaves the asked pane out of this list, so 2 means three panes share one tabbed place.
  EXPECT_EQ(standard.tabifiedDockWidgets(standard.Pane(kCameraPane)).size(), 2);
  // The frame is never shown here, so isVisible would be false for every pane; isHidden tells
  // whether the pane itself was hidden.
  EXPECT_TRUE(standard.Pane(kCountPane)->isHidden());
  EXPECT_TRUE(standard.Pane(kHistogramPane)->isHidden());
  EXPECT_FALSE(standard.Pane(kCameraPane)->isHidden());
  // The command text "Segmentation && &Count" without its mnemonic and with the doubled ampersand
  // made single.
  EXPECT_EQ(standard.Pane(kCountPane)->windowTitle(), "Segmentation & Count");

  // With a stored workspace, first_run false, the histogram is not hidden at the start.
  CMainFrame later(WithDocuments(0), QStringLiteral("en"), {Edition::kStandard, QString(), false});
  EXPECT_FALSE(later.Pane(kHistogramPane)->isHidden());

  CMainFrame astronomy(WithDocuments(0), QStringLiteral("en"), {Edition::kAstronomy, QString(), true});
  EXPECT_EQ(astronomy.Pane(kCountPane), nullptr);
  EXPECT_NE(astronomy.Pane(kHistogramPane), nullptr);
}

TEST(MainFramePanes, ToggleCommandsShowHideAndCheck) {
  CMainFrame frame(WithDocuments(0), QStringLiteral("en"), {Edition::kStandard, QString(), true});
  frame.show();
  // A first run hides the histogram, so the first trigger shows it and the second hides it again.
  // The check mark has to follow the pane both times.
  QAction* histogram = frame.Action(31451);
  EXPECT_FALSE(histogram->isChecked());
  histogram->trigger();
  EXPECT_FALSE(frame.Pane(kHistogramPane)->isHidden());
  EXPECT_TRUE(histogram->isChecked());
  histogram->trigger();
  EXPECT_TRUE(frame.Pane(kHistogramPane)->isHidden());
  EXPECT_FALSE(histogram->isChecked());
  // Closing the pane by its own button unchecks the command too.
  frame.Action(30987)->trigger();
  // Folders starts out shown, the opposite of the histogram, so here the first trigger hides.
  EXPECT_TRUE(frame.Pane(kFoldersPane)->isHidden());
  frame.Action(30987)->trigger();
  frame.Pane(kFoldersPane)->close();
  EXPECT_FALSE(frame.Action(30987)->isChecked());
  // A measurement pane nobody added: nothing happens and the item stays unchecked.
  frame.Action(30989)->trigger();
  // Triggering a checkable action flips its mark before any handler runs, so with no pane behind
  // it the mark has to be taken back.
  EXPECT_FALSE(frame.Action(30989)->isChecked());
  // Once added, its command works like the others.
  auto* sheet = new QDockWidget(QStringLiteral("Sheet"), &frame);
  frame.addDockWidget(Qt::LeftDockWidgetArea, sheet);
  sheet->show();
  frame.AddPane(600, sheet, 30989);
  // The sheet was already shown when it was added, so its command is checked at once, before any
  // trigger.
  EXPECT_TRUE(frame.Action(30989)->isChecked());
  frame.Action(30989)->trigger();
  EXPECT_TRUE(sheet->isHidden());
}

// The index is the contract with the receivers of HotKeyPressed: 0 is F8, 1 is F6 and 2 is F4,
// each with the same three modifiers.
TEST(MainFrameHotKeys, ThreeApplicationWideShortcutsInOrder) {
  CMainFrame frame(WithDocuments(0), QStringLiteral("en"), {Edition::kStandard, QString(), true});
  const QKeySequence expected[] = {QKeySequence(QStringLiteral("Ctrl+Alt+Shift+F8")),
                                   QKeySequence(QStringLiteral("Ctrl+Alt+Shift+F6")),
                                   QKeySequence(QStringLiteral("Ctrl+Alt+Shift+F4"))};
  std::vector<int> pressed;
  QObject::connect(&frame, &CMainFrame::HotKeyPressed, [&](int i) { pressed.push_back(i); });
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(frame.HotKey(i)->shortcut(), expected[i]);
    EXPECT_EQ(frame.HotKey(i)->shortcutContext(), Qt::ApplicationShortcut);
    // Triggered in reverse, so the expected 2, 1, 0 shows that the index belongs to the action and
    // not to the order of presses.
    frame.HotKey(2 - i)->trigger();
  }
  EXPECT_EQ(pressed, (std::vector<int>{2, 1, 0}));
}

// A child that will not be closed: ignoring the close event makes QWidget::close return false.
class RefusingFrame : public QWidget {
 protected:
  void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

TEST(TabGroups, ChildrenMoveBetweenGroupsAndEmptyGroupsGo) {
  TabGroupArea area;
  // A QTabWidget reparents its pages, so these widgets are not deleted by hand.
  auto* a = new QWidget;
  auto* b = new QWidget;
  auto* c = new RefusingFrame;
  area.AddChild(a, QStringLiteral("a"));
  area.AddChild(b, QStringLiteral("b"));
  area.AddChild(c, QStringLiteral("c"));
  EXPECT_EQ(area.GroupCount(), 1);
  // The last child added is the active one, and MoveToNewGroup acts on the active child; that is
  // why c is the one that moves below.
  EXPECT_EQ(area.ActiveChild(), c);
  const QTabWidget* first = area.Group(0);
  EXPECT_TRUE(first->tabsClosable());
  EXPECT_TRUE(first->isMovable());
  EXPECT_EQ(first->tabPosition(), QTabWidget::North);

  ASSERT_TRUE(area.MoveToNewGroup(Qt::Horizontal));
  // The groups are now {a, b} and {c}. A group of one child is needed for the next steps: it must
  // survive a refused close and vanish when its child moves out.
  EXPECT_EQ(area.GroupCount(), 2);
  EXPECT_EQ(area.Group(1)->widget(0), c);
  EXPECT_EQ(area.ChildCount(), 3);
  // c refuses to close: its tab and group stay.
  emit area.Group(1)->tabCloseRequested(0);
  EXPECT_EQ(area.GroupCount(), 2);
  // Moving it back empties the second group, which goes.
  ASSERT_TRUE(area.MoveToNextGroup());
  EXPECT_EQ(area.GroupCount(), 1);
  EXPECT_EQ(area.Group(0)->count(), 3);
  QWidget* closed = nullptr;
  QObject::connect(&area, &TabGroupArea::ChildClosed, [&](QWidget* w) { closed = w; });
  // The tab is found by widget, since the index of a depends on the moves before.
  emit area.Group(0)->tabCloseRequested(area.Group(0)->indexOf(a));
  // Compared as an address only; the closed widget may be on its way to deletion and must not be
  // used.
  EXPECT_EQ(closed, a);
  EXPECT_EQ(area.ChildCount(), 2);
  EXPECT_FALSE(area.MoveToNextGroup());  // one group only
}

// The image view names its frame after the frame was added, once the file is open.
TEST(TabGroups, ATitleSetLaterShowsOnTheTabAndMovesWithIt) {
  TabGroupArea area;
  auto* a = new QWidget;
  auto* b = new QWidget;
  // Added without a title, so the tab text checked below can only have come from the later
  // setWindowTitle.
  area.AddChild(a, QString());
  area.AddChild(b, QStringLiteral("b"));
  a->setWindowTitle(QStringLiteral("chart.png"));
  EXPECT_EQ(area.Group(0)->tabText(area.Group(0)->indexOf(a)), QStringLiteral("chart.png"));
  EXPECT_EQ(area.Group(0)->tabText(area.Group(0)->indexOf(b)), QStringLiteral("b"));
  // b was added last and is active, so a has to be activated first or the move would take b.
  area.Activate(a);
  ASSERT_TRUE(area.MoveToNewGroup(Qt::Vertical));
  // Set after the move, to show that the title still reaches the tab in its new group.
  a->setWindowTitle(QStringLiteral("chart.png*"));
  EXPECT_EQ(area.Group(1)->tabText(area.Group(1)->indexOf(a)), QStringLiteral("chart.png*"));
}

TEST(TabGroups, TabsTakeTheGreysInTurnUnderTheDarkStyleOnly) {
  CMainFrame frame(Branding{}, QStringLiteral("en"), {});
  // The class name and resource are ignored: a plain widget is enough to get a tab.
  frame.SetChildFrameFactory([](const QString&, int) {
    auto* w = new QWidget;
    w->setWindowTitle(QStringLiteral("picture"));
    return w;
  });
  frame.resize(800, 600);
  // The style is shared by the whole program, so it is put back at the end; otherwise later tests
  // would run under the dark one.
  const int previous = CurrentUIStyle();
  SelectUIStyle(kDarkUIStyle);
  // One more than the four greys, so the fifth tab shows the turn starting again: 4 % 4 = 0 gives
  // 0x303030.
  for (int i = 0; i < 5; ++i) frame.CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
  ColouredTabBar* bar = frame.TabGroups()->GroupBar(0);
  const QRgb expected[] = {0x303030, 0x505050, 0x404040, 0x606060, 0x303030};
  // QRgb carries alpha in its top byte: 0xFF303030 & 0xFFFFFF is 0x303030.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bar->TabColour(i).rgb() & 0xFFFFFF, expected[i]) << i;
  // Drawn: a point inside each tab that is not current shows its grey.
  frame.show();
  const QImage shot = bar->grab().toImage();
  // Stops before tab 4, which was added last and is therefore the current one.
  for (int i = 0; i < 4; ++i) {
    const QPoint inside = bar->tabRect(i).bottomLeft() + QPoint(2, -2);
    // The grab is in device pixels while tabRect is in logical ones; at a ratio of 2 the point (2,
    // 20) is read at (4, 40).
    EXPECT_EQ(shot.pixel(inside * shot.devicePixelRatio()) & 0xFFFFFF, expected[i]) << i;
  }
  // A group made later takes them too; another style puts the style's own tabs back.
  ASSERT_TRUE(frame.TabGroups()->MoveToNewGroup(Qt::Horizontal));
  // Colours() is the set the tabs take turns from, so it has four entries although this group
  // holds a single tab.
  EXPECT_EQ(frame.TabGroups()->GroupBar(1)->Colours().size(), 4u);
  SelectUIStyle(0);
  // The bar is looked at only after one more frame has been added under the new style.
  frame.CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
  EXPECT_TRUE(bar->Colours().empty());
  // An invalid colour means that the tab has none of its own.
  EXPECT_FALSE(bar->TabColour(0).isValid());
  SelectUIStyle(previous);
}

TEST(HelpDocument, InterfaceLanguageFirstThenEnglish) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The help directory lies beside the program's `bin` directory, under `share`, and not inside
  // it.
  const QString data = dir.filePath(QStringLiteral("share/kestrix/help"));
  QDir().mkpath(data);
  QDir().mkpath(dir.filePath(QStringLiteral("bin")));
  const QString program_dir = dir.filePath(QStringLiteral("bin"));
  // Asked while the directory is still empty, so neither the language nor the English fallback can
  // be found.
  EXPECT_TRUE(FindHelpDocument(program_dir, QStringLiteral("de")).isEmpty());
  for (const char* code : {"de", "en"}) {
    QFile f(data + QStringLiteral("/%1.pdf").arg(QLatin1String(code)));
    // Opening for writing creates an empty file, and its existence is enough for the search. The
    // QFile closes it at the end of each turn.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  EXPECT_TRUE(FindHelpDocument(program_dir, QStringLiteral("de")).endsWith("/help/de.pdf"));
  // There is no fr.pdf, so French gets the English document.
  EXPECT_TRUE(FindHelpDocument(program_dir, QStringLiteral("fr")).endsWith("/help/en.pdf"));
  EXPECT_TRUE(FindHelpDocument(program_dir, QStringLiteral("en")).endsWith("/help/en.pdf"));
}

// A frame with its toolbar over a magnification table of two entries and three units.
class MainFrameToolbarTest : public FrameToolbarFixture {
 protected:
  // The second entry is in mm and the first in um, so making the other one current must also move
  // the unit box.
  MainFrameToolbarTest() {
    magnifications_.Set(0, u"4x", 2.5, u"um");
    magnifications_.Set(1, u"10x", 1.0, u"mm");
    magnifications_.current = 0;
    UnitTable& units = measure_.units.table;
    // Starts at 1 to keep the pixel entry at 0, and clears the rest so that the unit box lists
    // exactly three items.
    for (size_t i = 1; i < units.size(); ++i) units[i] = UnitEntry{};  // pixels and the two below
    units[1] = Unit(1000, "Micrometre", "um");
    units[2] = Unit(1, "Millimetre", "mm");
  }
  static UnitEntry Unit(double ratio, const char* name, const char* symbol) {
    return {.kind = 0, .inUse = 1, .ratio = ratio, .name = QString::fromUtf8(name),
            .abbreviation = QString::fromUtf8(symbol), .key = QString::fromUtf8(symbol)};
  }
  static QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  }
};

TEST_F(MainFrameToolbarTest, TheEditionsToolbarTakesThePlaceOfTheEmptyOne) {
  // Each edition is checked for a combo it has and for the other edition's combo, which must be
  // null.
  const struct {
    Edition edition;
    int present;  // a combo only this edition's toolbar has
    int absent;
  } cases[] = {{Edition::kStandard, kCmdUnitCombo, kCmdTargetCombo},
               {Edition::kAstronomy, kCmdTargetCombo, kCmdUnitCombo}};
  for (const auto& c : cases) {
    CMainFrame frame(WithDocuments(0), QStringLiteral("en"), Options(c.edition));
    ASSERT_NE(frame.Toolbar(), nullptr);
    EXPECT_EQ(frame.MainToolBar(), frame.Toolbar());
    // Exactly one toolbar: the edition's own stands in place of the empty one, not beside it.
    EXPECT_EQ(frame.findChildren<QToolBar*>().size(), 1);
    EXPECT_EQ(frame.Toolbar()->objectName(), "59392");
    EXPECT_EQ(frame.toolBarArea(frame.Toolbar()), Qt::TopToolBarArea);
    EXPECT_NE(frame.Toolbar()->Combo(c.present), nullptr);
    EXPECT_EQ(frame.Toolbar()->Combo(c.absent), nullptr);
    // The buttons are the frame's own commands: the shortcuts and menus share them.
    const QList<QAction*> on_bar = frame.Toolbar()->actions();
    EXPECT_TRUE(on_bar.contains(frame.Action(57601)));
  }
  // Without the tables the frame keeps an empty, hidden toolbar.
  CMainFrame bare(WithDocuments(0), QStringLiteral("en"), {Edition::kStandard, QString(), true});
  EXPECT_EQ(bare.Toolbar(), nullptr);
  EXPECT_TRUE(bare.MainToolBar()->actions().isEmpty());
}

TEST_F(MainFrameToolbarTest, CalibrationAndUnitMessagesRefillTheBoxesAndReachTheLiveFrame) {
  CMainFrame frame(WithDocuments(0), QStringLiteral("en"), Options(Edition::kStandard));
  QComboBox* calibration = frame.Toolbar()->Combo(kCmdCalibrationCombo);
  QComboBox* unit = frame.Toolbar()->Combo(kCmdUnitCombo);
  ASSERT_TRUE(calibration && unit);
  // Only the leading items are compared; what the box lists after the magnifications is left open.
  EXPECT_EQ(Items(calibration).mid(0, 2), (QStringList{"4x", "10x"}));
  EXPECT_EQ(Items(unit), (QStringList{"Pixel", "Micrometre (um)", "Millimetre (mm)"}));

  // A local class cannot carry Q_OBJECT, but overriding a virtual function needs none. The
  // message's values are read only after its type has matched.
  struct Live : QWidget {
    void customEvent(QEvent* e) override {
      const auto* m = static_cast<FrameMessage*>(e);
      if (int(e->type()) == kCalibrationChanged) seen.emplace_back(m->wparam, m->lparam);
    }
    std::vector<std::pair<uint64_t, int64_t>> seen;
  } live;
  frame.SetLiveFrameQuery([&live] { return LiveFrameView{&live, 0, {}}; });

  // A new entry and the second one current: refilled, its unit chosen, passed on once.
  magnifications_.Set(2, u"40x", 0.25, u"um");
  // Entry 1, "10x", is in mm. The unit box holds Pixel, Micrometre and Millimetre, so its index
  // has to go from 1 to 2, and CurrentUnit with it.
  magnifications_.current = 1;
  // The 7 has no meaning here; it only has to arrive at the live frame unchanged.
  FrameMessage changed(kCalibrationChanged, 1, 7);
  // sendEvent delivers before it returns, so the event may live on the stack and the results can
  // be checked right away.
  QCoreApplication::sendEvent(&frame, &changed);
  EXPECT_EQ(Items(calibration).mid(0, 3), (QStringList{"4x", "10x", "40x"}));
  EXPECT_EQ(calibration->currentIndex(), 1);
  EXPECT_EQ(unit->currentIndex(), 2);
  EXPECT_EQ(measure_.units.CurrentUnit, 2);
  // Exactly one entry: the unit change that comes with the calibration must not send the message a
  // second time.
  EXPECT_EQ(live.seen, (std::vector<std::pair<uint64_t, int64_t>>{{1, 7}}));

  // A changed units table refills the unit box with code 17 only.
  measure_.units.table[3] = Unit(1e6, "Metre", "m");
  FrameMessage other(kUnitsChanged, 3);
  QCoreApplication::sendEvent(&frame, &other);
  // The table already has Metre, but code 3 only reselects, so the box still lists three items.
  EXPECT_EQ(unit->count(), 3);
  FrameMessage table(kUnitsChanged, 17);
  QCoreApplication::sendEvent(&frame, &table);
  EXPECT_EQ(Items(unit).last(), "Metre (m)");
}

TEST(MainFrameRecentFiles, FileMenuShowsTheListAndChoosingReportsTheIndex) {
  MemoryProfileStore profile;
  // Declared before the frame and so destroyed after it, as SetRecentFiles requires of a list it
  // does not own.
  RecentFileListEx list(profile);
  CMainFrame frame(WithDocuments(0), QStringLiteral("en"), {Edition::kStandard, QString(), true});
  frame.SetRecentFiles(&list);
  QMenu* file = frame.FileMenu();
  ASSERT_NE(file, nullptr);
  // Empty list: after Save, Save As and Quick Save the disabled placeholder, then
  // Exit stays last.
  const QStringList saves{"57603", "57604", "30248", "-"};
  constexpr int kFirstRecent = 4;
  // Emitting the signal by hand brings the items up to date without opening the menu, which would
  // need a user to close it.
  emit file->aboutToShow();
  EXPECT_EQ(ActionIds(file), (saves + QStringList{"57616", "-", "57665"}));
  // The placeholder uses the first recent-file id, 57616, so it must be disabled or it could be
  // chosen as file 0.
  EXPECT_FALSE(file->actions().at(kFirstRecent)->isEnabled());

  list.Add("/nowhere/a.png");
  list.Add("/nowhere/b&c.tif");
  emit file->aboutToShow();
  ASSERT_EQ(ActionIds(file), (saves + QStringList{"57616", "57617", "-", "57665"}));
  // The newest file comes first, so b&c.tif is ahead of a.png. Its ampersand is doubled, or the
  // menu would take it for a mnemonic.
  EXPECT_TRUE(file->actions().at(kFirstRecent)->text().endsWith("b&&c.tif"));
  QList<int> chosen;
  QObject::connect(&frame, &CMainFrame::RecentFileChosen, [&chosen](int i) { chosen << i; });
  file->actions().at(kFirstRecent + 1)->trigger();
  // Emits the menu's signal only, so Exit itself does not run; the frame has to tell that this
  // action is not a recent file.
  emit file->triggered(frame.Action(kCmdExit));  // not a recent file
  // Only the second item, a.png at index 1, was reported.
  EXPECT_EQ(chosen, (QList<int>{1}));
}

}  // namespace
}  // namespace kestrix
