/*
 * Exercises the toolbars, the toolbar combo box, the pane title bars and menus, the lists and a
 * few small helpers through real Qt widgets. Tests build widgets, send them hover, key or menu
 * actions, and compare the visible result: tooltip text, clipboard text, dock state or grabbed
 * pixels. Registered tooltips, the selected look, the language, the clipboard and the cached DPI
 * outlive a single widget. The tests therefore use command ids of their own and put the look,
 * language and DPI source back when they finish with them.
 */
#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDockWidget>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>

#include "clipboard_text.h"
#include "control_metrics.h"
#include "edit_with_return.h"
#include "list_ctrl_ex.h"
#include "pane_title_bar.h"
#include "qt_test_print.h"
#include "screen_dpi.h"
#include "svg_bitmap.h"
#include "test_language.h"
#include "toolbar_combo_box.h"
#include "toolbar_ex.h"
#include "viewer_globals.h"
#include "visual_style.h"

namespace {

// Stores the id as decimal text in the object name, which is where CommandIdOf reads it back: 6101
// becomes "6101". The parent owns the action.
QAction* Command(unsigned id, const QString& text, QObject* parent) {
  auto* action = new QAction(text, parent);
  action->setObjectName(QString::number(id));
  return action;
}

// The tooltip a widget shows for a hover at `pos` (empty: none shown). Qt hides a
// tooltip with a delay, so a sentinel text shows whether a new one was put up.
QString TooltipOf(QWidget* widget, QPoint pos = QPoint(2, 2)) {
  const QString sentinel = QStringLiteral("(no tooltip shown)");
  QToolTip::showText(widget->mapToGlobal(pos), sentinel, widget);
  QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
  // sendEvent delivers the event before it returns, so the tooltip text can be read straight
  // afterwards without running the event loop.
  QCoreApplication::sendEvent(widget, &help);
  const QString shown = QToolTip::text();
  return shown == sentinel ? QString() : shown;
}

// Covers the order in which a tooltip is chosen: the registered text, then on a free toolbar the
// cleaned button text, then the action's own tooltip. A locked toolbar skips the middle step.
TEST(CMFCToolBarEx, ButtonTooltipsFollowTheRegisteredTextsAndTheButtonText) {
  QMainWindow window;
  auto* open = Command(6101, QStringLiteral("&Open...\tCtrl+O"), &window);
  auto* close = Command(6102, QStringLiteral("&Close pane"), &window);
  auto* save = Command(6103, QStringLiteral("&Save As..."), &window);
  save->setToolTip(QStringLiteral("Own tooltip"));
  auto* blank = Command(6104, QString(), &window);
  blank->setToolTip(QStringLiteral("Blank's tooltip"));
  // The entry with id 0 ends the table. The key of 6105 has no text, so that entry must not leave
  // an empty tooltip in the shared map.
  const TooltipTextEntry table[] = {{6102, "ids_close"}, {6105, "ids_no_such_key"}, {0, nullptr}};
  CMFCToolBarEx free(QStringLiteral("Free"), &window);
  QAction* const buttons[] = {open, nullptr, close, save, blank};
  // The null entry among the buttons becomes a separator.
  ASSERT_TRUE(free.LoadToolBarWithTexts(buttons, false, table));
  // Nothing is registered for 6101, so its text is used: the tab and "Ctrl+O" are cut off, then
  // the mnemonic mark and the three dots go, which leaves "Open".
  EXPECT_EQ(free.ButtonTooltip(open), QStringLiteral("Open"));
  EXPECT_EQ(free.ButtonTooltip(close), QStringLiteral("Close"));
  // A free toolbar prefers the button text to the tooltip set on the action, so "Own tooltip" is
  // passed over here and appears only on the locked toolbar below.
  EXPECT_EQ(free.ButtonTooltip(save), QStringLiteral("Save As"));
  EXPECT_EQ(free.ButtonTooltip(blank), QStringLiteral("Blank's tooltip"));
  EXPECT_EQ(Globals().ToolbarTooltips.count(6105), 0u);  // no text, nothing registered

  CMFCToolBarEx locked(QStringLiteral("Locked"), &window);
  QAction* const lockedButtons[] = {close, save};
  locked.LoadToolBarWithTexts(lockedButtons, true, nullptr);
  // This toolbar was loaded without a table. The text still comes from the one the free toolbar
  // registered, because both read the same map in Globals().
  EXPECT_EQ(locked.ButtonTooltip(close), QStringLiteral("Close"));
  EXPECT_EQ(locked.ButtonTooltip(save), QStringLiteral("Own tooltip"));

  // The hover shows the same text.
  window.addToolBar(&free);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The hover goes to the button widget, not to the toolbar, so this also proves that the
  // toolbar's event filter is installed on its buttons.
  EXPECT_EQ(TooltipOf(free.widgetForAction(open)), QStringLiteral("Open"));
  EXPECT_EQ(TooltipOf(free.widgetForAction(close)), QStringLiteral("Close"));
}

// Both tables name 6201, and the later one must not replace the earlier text. Toolbar b is asked,
// although a registered the text, which shows that the map is shared. The action is on neither
// toolbar: ButtonTooltip needs only its id.
TEST(CMFCToolBarEx, TheFirstTableToRegisterACommandWins) {
  QWidget host;
  CMFCToolBarEx a(QStringLiteral("A"), &host);
  CMFCToolBarEx b(QStringLiteral("B"), &host);
  const TooltipTextEntry first[] = {{6201, "ids_winpos"}, {0, nullptr}};
  const TooltipTextEntry second[] = {{6201, "ids_close"}, {0, nullptr}};
  a.LoadToolBarWithTexts({}, false, first);
  b.LoadToolBarWithTexts({}, false, second);
  auto* action = Command(6201, QStringLiteral("&Position"), &host);
  EXPECT_EQ(b.ButtonTooltip(action), QStringLiteral("Window Position"));
}

// Saves with both toolbars at the top, moves both to the bottom and restores. Only the free one
// may go back up, since the locked one is hidden from Qt's state during both calls.
TEST(CMFCToolBarEx, ALockedToolbarIsNeitherSavedNorRestored) {
  QMainWindow window;
  window.setCentralWidget(new QWidget);
  auto* free = new CMFCToolBarEx(QStringLiteral("Free"), &window);
  auto* fixed = new CMFCToolBarEx(QStringLiteral("Fixed"), &window);
  free->setObjectName(QStringLiteral("free"));
  fixed->setObjectName(QStringLiteral("fixed"));
  fixed->SetLocked(true);
  window.addToolBar(Qt::TopToolBarArea, free);
  window.addToolBar(Qt::TopToolBarArea, fixed);
  const QByteArray state = SaveBarState(&window);
  EXPECT_EQ(fixed->objectName(), QStringLiteral("fixed"));  // its name is back

  window.addToolBar(Qt::BottomToolBarArea, free);
  window.addToolBar(Qt::BottomToolBarArea, fixed);
  ASSERT_TRUE(RestoreBarState(&window, state));
  EXPECT_EQ(window.toolBarArea(free), Qt::TopToolBarArea);
  EXPECT_EQ(window.toolBarArea(fixed), Qt::BottomToolBarArea);

  // Nor was it written: a window where the same toolbar is free keeps its place.
  QMainWindow other;
  // Here the toolbar named "fixed" is not locked, so RestoreBarState does not rename it. Had the
  // state held an entry under that name, the toolbar would move to the top area; staying on the
  // left shows that no such entry was saved.
  other.setCentralWidget(new QWidget);
  auto* same = new CMFCToolBarEx(QStringLiteral("Fixed"), &other);
  same->setObjectName(QStringLiteral("fixed"));
  other.addToolBar(Qt::LeftToolBarArea, same);
  ASSERT_TRUE(RestoreBarState(&other, state));
  EXPECT_EQ(other.toolBarArea(same), Qt::LeftToolBarArea);

  // Not offered in the list of toolbars.
  EXPECT_FALSE(fixed->toggleViewAction()->isVisible());
  EXPECT_TRUE(free->toggleViewAction()->isVisible());
}

// The bar is declared last and so destroyed first, which takes it off its parent before the parent
// would delete its children.
TEST(CMFCToolBarEx, CommandUpdatesGoToTheOwnerElseTheParent) {
  QWidget parent;
  QObject owner;
  CMFCToolBarEx bar(QStringLiteral("Bar"), &parent);
  EXPECT_EQ(bar.CommandUpdateTarget(), &parent);
  bar.SetOwner(&owner);
  EXPECT_EQ(bar.CommandUpdateTarget(), &owner);
}

TEST(CMFCToolBarEx, AnEditOnTheToolbarIsDrawnOnTheThemeBackground) {
  // The edit is added after the look is selected, so the colours come from the toolbar's handling
  // of the added action.
  for (int style : {4, 0}) {
    SelectUIStyle(style);
    CMFCToolBarEx bar(QStringLiteral("Bar"));
    auto* edit = new QLineEdit;
    edit->setFixedSize(80, 22);
    bar.addWidget(edit);
    bar.show();
    // Pixel (40, 11) is the middle of the 80 by 22 edit. The edit holds no text, so only its
    // background can be there.
    const QImage image = edit->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(40, 11)), ToQColor(GetThemeBackColor())) << style;
  }
  // The selected look outlives the toolbar, so look 0 is put back for the tests that follow.
  SelectUIStyle(0);
}

// Stands in for a main window that knows one command, 6302, and answers an empty text for others.
class FrameWithTips : public QMainWindow, public IFrameToolTips {
 public:
  QString ToolBarButtonToolTip(unsigned commandId) const override {
    return commandId == 6302 ? QStringLiteral("From the frame") : QString();
  }
};

// The combo boxes are children of the bar and the bar is a child of the frame, which is the
// two-step path CustomTooltip walks. 6301 is found in the map before the frame is asked, 6302 only
// at the frame, and 6303 at neither.
TEST(CMFCToolBarComboBoxButtonTooltip, RegisteredTextThenTheFrames) {
  FrameWithTips frame;
  CMFCToolBarEx bar(QStringLiteral("Bar"), &frame);
  const TooltipTextEntry table[] = {{6301, "ids_zoom"}, {0, nullptr}};
  bar.LoadToolBarWithTexts({}, false, table);
  auto* zoom = new CMFCToolBarComboBoxButtonTooltip(6301, &bar);
  auto* other = new CMFCToolBarComboBoxButtonTooltip(6302, &bar);
  auto* none = new CMFCToolBarComboBoxButtonTooltip(6303, &bar);
  EXPECT_EQ(zoom->CustomTooltip(), QStringLiteral("Zoom"));
  EXPECT_EQ(other->CustomTooltip(), QStringLiteral("From the frame"));
  EXPECT_EQ(none->CustomTooltip(), QString());
  // The parent of this combo box has no parent itself, so there is no frame to ask and the text
  // stays empty, even for an id the frame above would know.
  QWidget alone;
  CMFCToolBarComboBoxButtonTooltip orphan(6302, &alone);
  EXPECT_EQ(orphan.CustomTooltip(), QString());
}

TEST(CMFCToolBarComboBoxButtonTooltip, IsDrawnInTheThemeColours) {
  SelectUIStyle(4);
  CMFCToolBarComboBoxButtonTooltip combo(6304);
  combo.addItem(QStringLiteral("100 %"));
  combo.resize(90, 22);
  const QImage image = combo.grab().toImage();
  // Counts the pixels of each colour. The background covers more of the box than the text or the
  // arrow, so the most frequent colour stands for it.
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  const auto most = std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  const QColor dominant(most->first);
  const QColor back = ToQColor(GetThemeBackColor());
  // Each channel may differ by up to 12, so a style that shades the fill slightly still passes
  // while a box in another look's colours should not.
  EXPECT_NEAR(dominant.red(), back.red(), 12);
  EXPECT_NEAR(dominant.green(), back.green(), 12);
  EXPECT_NEAR(dominant.blue(), back.blue(), 12);
  SelectUIStyle(0);
}

TEST(PaneTitleBar, TooltipsOfTheCaptionButtons) {
  struct Case {
    int id;
    bool camera, ctrl, allowed;
    const char* text;
  };
  // The same id can give another text depending on the other inputs. Button 4 has a text only on a
  // camera pane, and button 2 says "Auto Hide All" only when Ctrl is held and the action is
  // allowed; with Ctrl alone it stays "Auto Hide".
  const Case cases[] = {
      {1, false, false, true, "Close"},          {2, false, false, true, "Auto Hide"},
      {2, false, true, true, "Auto Hide All"},   {2, false, true, false, "Auto Hide"},
      {3, false, false, true, "Window Position"}, {4, false, false, true, ""},
      {4, true, false, true, "Back"},            {5, true, false, true, "Forward"},
      {6, true, false, true, "Other Task Panes"}, {7, true, false, true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PaneTooltipText(c.id, c.camera, c.ctrl, c.allowed), QString::fromLatin1(c.text)) << c.id;
  {
    // The block limits the test language to these two lines. The hover texts further down are
    // expected in English again.
    ScopedLanguage test("tt");
    EXPECT_EQ(PaneTooltipText(1, false, false, true), QStringLiteral("T-Close"));
    EXPECT_EQ(PaneTooltipText(6, true, false, true), QStringLiteral("Other Task Panes"));  // not translated
  }
  QMainWindow window;
  QDockWidget camera(QStringLiteral("Camera"), &window);
  PaneTitleBar* bar = InstallPaneTitleBar(&camera, true);
  window.addDockWidget(Qt::LeftDockWidgetArea, &camera);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(TooltipOf(bar->Button(1)), QStringLiteral("Close"));
  EXPECT_EQ(TooltipOf(bar->Button(5)), QStringLiteral("Forward"));
  // Button 2 exists on this docked pane but is disabled, while id 7 has no button at all and gives
  // null.
  EXPECT_FALSE(bar->Button(2)->isEnabled());
  EXPECT_EQ(bar->Button(7), nullptr);
}

// Builds the five-entry pane menu that TranslatePaneMenu takes as input, and returns in `kept` the
// four actions that must survive it, in their order. The parent owns the menu.
QMenu* FrameworkPaneMenu(QWidget* parent, std::vector<QAction*>* kept) {
  auto* menu = new QMenu(parent);
  for (const char* text : {"&Floating", "&Docking", "Dock as &Tabbed Document", "&Auto Hide", "&Hide"})
    kept->push_back(menu->addAction(QString::fromLatin1(text)));
  (*kept)[1]->setCheckable(true);
  (*kept)[1]->setChecked(true);
  (*kept)[3]->setEnabled(false);
  // Drops "Dock as &Tabbed Document" from the expected list only; the menu still holds it. It must
  // come after the lines that use positions 1 and 3, because "&Auto Hide" moves from 3 to 2 in the
  // list.
  kept->erase(kept->begin() + 2);
  return menu;
}

TEST(TranslatePaneMenu, EnglishOnlyLosesTheThirdEntry) {
  QWidget host;
  std::vector<QAction*> kept;
  QMenu* menu = FrameworkPaneMenu(&host, &kept);
  TranslatePaneMenu(menu);
  // Compares action pointers, not texts, so a menu rebuilt from new actions would fail even with
  // the right captions.
  ASSERT_EQ(menu->actions(), QList<QAction*>(kept.begin(), kept.end()));
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("&Floating"));
  EXPECT_EQ(menu->actions()[3]->text(), QStringLiteral("&Hide"));
}

// The entries must remain the same objects with new texts. Anything connected to them, the tick on
// docking and the disabled state of auto hide then carry over.
TEST(TranslatePaneMenu, AnotherLanguageTranslatesKeepingCommandsAndStates) {
  ScopedLanguage test("tt");
  QWidget host;
  std::vector<QAction*> kept;
  QMenu* menu = FrameworkPaneMenu(&host, &kept);
  TranslatePaneMenu(menu);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions, QList<QAction*>(kept.begin(), kept.end()));
  EXPECT_EQ(actions[0]->text(), QStringLiteral("T-Floating"));
  EXPECT_EQ(actions[1]->text(), QStringLiteral("T-Docking"));
  EXPECT_EQ(actions[2]->text(), QStringLiteral("&Auto Hide"));  // empty translation: the English text
  EXPECT_EQ(actions[3]->text(), QStringLiteral("T-Hide"));
  EXPECT_TRUE(actions[1]->isChecked());
  EXPECT_FALSE(actions[2]->isEnabled());
}

TEST(PaneTitleBar, ThePaneMenuActsOnTheDock) {
  QMainWindow window;
  window.setCentralWidget(new QWidget);
  QDockWidget dock(QStringLiteral("Layers"), &window);
  window.addDockWidget(Qt::RightDockWidgetArea, &dock);
  PaneTitleBar* bar = InstallPaneTitleBar(&dock, false);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The caller owns the menu. Its entries follow the shortened order: 0 floating, 1 docking, 2
  // auto hide, 3 hide.
  std::unique_ptr<QMenu> menu(bar->CreatePaneMenu());
  ASSERT_EQ(menu->actions().size(), 4);
  // The dock is still attached to the window here, so the docking entry is ticked.
  EXPECT_TRUE(menu->actions()[1]->isChecked());
  menu->actions()[0]->trigger();
  EXPECT_TRUE(dock.isFloating());
  // Hiding is tried while the dock floats, so it must work for a dock that is no longer attached
  // to the window.
  menu->actions()[3]->trigger();
  EXPECT_FALSE(dock.isVisible());
}

TEST(PaneTitleBar, TheOwnerAppendsItsEntriesToEveryPaneMenu) {
  QMainWindow window;
  QDockWidget dock(QStringLiteral("Camera"), &window);
  window.addDockWidget(Qt::LeftDockWidgetArea, &dock);
  PaneTitleBar* bar = InstallPaneTitleBar(&dock, true);
  int extended = 0;
  // The callback receives the menu by reference and may add to it. The counter shows that it runs
  // once for each menu created.
  bar->menuExtension = [&extended](QMenu& menu) {
    ++extended;
    menu.addAction(QStringLiteral("Collapse All"));
  };
  std::unique_ptr<QMenu> menu(bar->CreatePaneMenu());
  // Four standard entries plus the added one make five, and the owner's entry comes last, at
  // position 4.
  ASSERT_EQ(menu->actions().size(), 5);
  EXPECT_EQ(menu->actions()[4]->text(), QStringLiteral("Collapse All"));
  EXPECT_EQ(extended, 1);
  // A dock without the program's title bar gets the same pane menu, without entries.
  QDockWidget plain(QStringLiteral("Plain"), &window);
  std::unique_ptr<QMenu> own(CreateDockPaneMenu(&plain, &window));
  EXPECT_EQ(own->actions().size(), 4);
  EXPECT_EQ(extended, 1);
}

// Answers for three kinds of row: a short text for row 0, none for row 1, and for row 2 a text
// longer than the list will show.
class Provider final : public IListCtrlEx {
 public:
  QString GetListTooltipText(int item) override {
    if (item == 0) return QStringLiteral("first item");
    if (item == 2) return QString(2000, QLatin1Char('x'));
    return {};
  }
};

TEST(CListCtrlEx, ShowsTheProvidersTextForTheItemUnderTheCursor) {
  Provider provider;
  CListCtrlEx list(&provider);
  list.setColumnCount(1);
  for (int i = 0; i < 3; ++i) list.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("row %1").arg(i)}));
  list.resize(200, 200);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  // visualItemRect gives viewport coordinates, so the hovers below are sent to the viewport and
  // not to the list itself.
  auto rowPos = [&](int row) { return list.visualItemRect(list.topLevelItem(row)).center(); };
  EXPECT_EQ(TooltipOf(list.viewport(), rowPos(0)), QStringLiteral("first item"));
  EXPECT_EQ(TooltipOf(list.viewport(), rowPos(1)), QString());
  // The provider returns 2000 characters and the list shows the first 1023.
  EXPECT_EQ(TooltipOf(list.viewport(), rowPos(2)).size(), 1023);
  EXPECT_EQ(TooltipOf(list.viewport(), QPoint(5, 190)), QString());  // below the rows
}

// The clipboard is shared by the whole process, so SetUp fills it with a known text before each
// test; finding that text later proves that nothing was copied. Row 1 has an empty middle cell and
// row 2 a cell of 5000 characters, to show that empty cells keep their place and long ones are not
// cut.
class CopyListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list.setColumnCount(3);
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{"a0", "b0", "c0"}));
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{"a1", "", "c1"}));
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{"a2", QString(5000, QLatin1Char('L')), "c2"}));
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
  }
  CListCtrlCy list;
};

// The key and the direct call differ when nothing is selected: Ctrl+C copies nothing, while
// CopyToClipboard in the next test takes all rows.
TEST_F(CopyListTest, CtrlCWithoutSelectionCopiesNothing) {
  QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

TEST_F(CopyListTest, WithoutSelectionEveryRowIsCopiedWhole) {
  ASSERT_TRUE(list.CopyToClipboard());
  // Cells are joined by tabs and rows by "\r\n", with no line end after the last row. The empty
  // cell of row 1 leaves two tabs side by side.
  const QString expected = QStringLiteral("a0\tb0\tc0\r\na1\t\tc1\r\na2\t") + QString(5000, QLatin1Char('L')) +
                           QStringLiteral("\tc2");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

TEST_F(CopyListTest, SelectedRowsAreCopiedInListOrder) {
  // Row 2 is selected before row 0, so a copy in order of selection would come out reversed.
  list.topLevelItem(2)->setSelected(true);
  list.topLevelItem(0)->setSelected(true);
  QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("a0\tb0\tc0\r\na2\t") + QString(5000, QLatin1Char('L')) + QStringLiteral("\tc2"));
}

TEST_F(CopyListTest, NothingToCopyAnswersFalse) {
  CListCtrlCy empty;
  empty.setColumnCount(2);
  EXPECT_FALSE(empty.CopyToClipboard());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
  CopyTextToClipboard(QString(), &empty);  // a null text changes nothing
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

constexpr auto kReturnMessage = QEvent::Type(QEvent::User + 777);

// Counts the custom message and then handles the event as usual. Qt does not pass custom events on
// to the parent, so each count tells exactly which widget was addressed.
class Recorder : public QWidget {
 public:
  explicit Recorder(QWidget* parent = nullptr) : QWidget(parent) {}
  bool event(QEvent* e) override {
    if (e->type() == kReturnMessage) ++messages;
    return QWidget::event(e);
  }
  int messages = 0;
};

// With `direct` true the message goes to the parent, otherwise to the parent's parent. The edit
// must also still emit returnPressed.
TEST(CMFCEditWithReturn, SendsToTheParentOrTheGrandparentThenHandlesReturn) {
  for (bool direct : {true, false}) {
    QDialog dialog;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // A Return key that the edit left unhandled would reach the dialog and click this default
    // button. The zero in okPresses shows that the edit keeps the key to itself.
    ok->setDefault(true);
    int okPresses = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++okPresses; });
    auto* grandparent = new Recorder(&dialog);
    auto* parent = new Recorder(grandparent);
    auto* edit = new CMFCEditWithReturn(kReturnMessage, direct, parent);
    int returns = 0;
    QObject::connect(edit, &QLineEdit::returnPressed, [&] { ++returns; });
    dialog.show();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(parent->messages, direct ? 1 : 0);
    EXPECT_EQ(grandparent->messages, direct ? 0 : 1);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(okPresses, 0);
  }
}

TEST(LoadSvgBitmap, RendersTheResourceAndRefusesBadOnes) {
  const QImage red = LoadSvgBitmap(901, 16, 16);
  ASSERT_FALSE(red.isNull());
  EXPECT_EQ(red.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(red.size(), QSize(16, 16));
  // Pixel values put alpha first, so 0xFFFF0000 is opaque red. Points inside the shape are
  // compared with this and points near the corners must be fully transparent.
  EXPECT_EQ(red.pixel(8, 8), 0xFFFF0000u);
  EXPECT_EQ(red.pixel(5, 10), 0xFFFF0000u);
  EXPECT_EQ(qAlpha(red.pixel(1, 1)), 0);
  EXPECT_EQ(qAlpha(red.pixel(14, 14)), 0);
  const QImage big = LoadSvgBitmap(QStringLiteral("901"), 32, 32);  // scaled to the size asked
  // At 32 by 32 the points move with the scale: (16, 16) matches (8, 8) of the small image. This
  // call also names the resource by text instead of by number.
  EXPECT_EQ(big.pixel(16, 16), 0xFFFF0000u);
  EXPECT_EQ(qAlpha(big.pixel(4, 4)), 0);
  EXPECT_TRUE(LoadSvgBitmap(902, 16, 16).isNull());  // malformed
  EXPECT_TRUE(LoadSvgBitmap(999, 16, 16).isNull());  // missing
  // A width of zero gives a null image even though resource 901 itself is good.
  EXPECT_TRUE(LoadSvgBitmap(901, 0, 16).isNull());
}

TEST(GetOwnerDrawItemHeight, IsTheFontHeightAndLeadingPlusTwo) {
  QWidget w;
  QFont font(QStringLiteral("DejaVu Sans"));
  // A pixel size keeps the font height independent of the screen's DPI.
  font.setPixelSize(20);
  w.setFont(font);
  const QFontMetrics m(font);
  EXPECT_EQ(GetOwnerDrawItemHeight(&w), m.height() + m.leading() + 2);
}

// Reports one fixed DPI for both axes, so the placement cases do not depend on the real screen.
class FakeDpi final : public ScreenMetricsSource {
 public:
  explicit FakeDpi(int dpi) : dpi_(dpi) {}
  std::optional<ScreenDpiReading> Read() override { return ScreenDpiReading{dpi_, dpi_, 1.0}; }

 private:
  int dpi_;
};

// A glyph placed in a list cell: inset at most 4 design pixels from the left,
// centred vertically, never larger than the cell asks for.
TEST(PlaceCheckBoxRect, PlacesTheGlyphInTheCell) {
  struct Case {
    const char* what;
    int dpi;
    QRect cell;
    QSize glyph;
    QRect placed;
  };
  // Case one: 60 - 13 leaves 47 pixels free, so the inset is the full 4 and x is 14; 17 - 13
  // leaves 4, half of it above, so y is 22. With 7 pixels free in height, 3 go above and 4 below.
  // At 144 DPI the inset is 4 * 144 / 96 = 6.
  const Case cases[] = {
      {"wide cell: full inset", 96, QRect(10, 20, 60, 17), QSize(13, 13), QRect(14, 22, 13, 13)},
      {"less than 4 pixels free: the free width", 96, QRect(0, 0, 15, 13), QSize(13, 13), QRect(2, 0, 13, 13)},
      {"narrower than the glyph keeps its extents", 96, QRect(5, 5, 10, 8), QSize(13, 13), QRect(5, 5, 10, 8)},
      {"odd free height: the extra pixel below", 96, QRect(0, 0, 40, 20), QSize(13, 13), QRect(4, 3, 13, 13)},
      {"even free height: centred", 96, QRect(0, 10, 40, 19), QSize(13, 13), QRect(4, 13, 13, 13)},
      {"144 DPI: 6 pixels inset", 144, QRect(0, 0, 60, 30), QSize(20, 20), QRect(6, 5, 20, 20)},
  };
  for (const Case& c : cases) {
    // The reset comes first so that CacheScreenDpi reads this case's screen instead of keeping an
    // earlier value.
    ResetScreenDpiCache();
    FakeDpi screen(c.dpi);
    SetScreenMetricsSource(&screen);
    CacheScreenDpi();
    QRect cell = c.cell;
    PlaceCheckBoxRect(cell, c.glyph);
    EXPECT_EQ(cell, c.placed) << c.what;
    // `screen` ends with this round of the loop, so the pointer to it is taken back and the cached
    // DPI dropped before that.
    SetScreenMetricsSource(nullptr);
    ResetScreenDpiCache();
  }
}

}  // namespace
