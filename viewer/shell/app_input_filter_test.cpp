/*
 * Feeds hand-made events to the filter and checks what it returns, which tells whether they would
 * go on, along with the side effects: children closed, beeps and command runs. One test installs
 * the filter on the application instead and simulates a double click, to show that the path
 * through Qt works. Closing a tab is queued, so the tests that expect it must run pending events
 * before they count the children.
 */
#include "app_input_filter.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

#include "tab_group_area.h"

namespace kestrix {
namespace {

// The local and global positions are the same and do not matter to the filter, which reads the
// type and the button.
QMouseEvent Mouse(QEvent::Type type, Qt::MouseButton button) {
  return QMouseEvent(type, QPointF(2, 2), QPointF(2, 2), button, button, Qt::NoModifier);
}

// Three child frames: two in the first group, the third moved to a group of its own
// (the current one).
struct Tabs {
  Tabs() {
    for (QWidget*& c : children) {
      c = new QWidget;
      area.AddChild(c, QStringLiteral("child"));
    }
    // Moves the active child, the last one added, so children[2] ends up alone in group 1.
    area.MoveToNewGroup(Qt::Horizontal);
    area.resize(600, 400);
    area.show();
  }
  TabGroupArea area;
  QWidget* children[3] = {};
};

// Each later row changes one thing from the first: the group, the button or the type.
TEST(AppInputFilter, DoubleClickOnTheActiveGroupsTabBarClosesTheActiveChild) {
  const struct {
    const char* name;
    int group;  // whose bar is clicked
    QEvent::Type type;
    Qt::MouseButton button;
    bool closes;
  } cases[] = {
      {"left double click on the active group", 1, QEvent::MouseButtonDblClick, Qt::LeftButton, true},
      {"the other group's bar", 0, QEvent::MouseButtonDblClick, Qt::LeftButton, false},
      {"right double click", 1, QEvent::MouseButtonDblClick, Qt::RightButton, false},
      {"single click", 1, QEvent::MouseButtonPress, Qt::LeftButton, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built afresh for each row, as a close would leave the next one only two children.
    Tabs tabs;
    ASSERT_EQ(tabs.area.GroupCount(), 2);
    QWidget* active = tabs.area.ActiveChild();
    ASSERT_EQ(active, tabs.children[2]);
    AppInputFilter filter;
    filter.SetDocumentTabs(&tabs.area);
    QMouseEvent event = Mouse(c.type, c.button);
    // The click itself still goes on to the bar.
    EXPECT_FALSE(filter.eventFilter(tabs.area.GroupBar(c.group), &event));
    EXPECT_EQ(tabs.area.ChildCount(), 3);  // posted, not at once
    // Runs the queued close, if one was posted.
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs.area.ChildCount(), c.closes ? 2 : 3);
    EXPECT_EQ(tabs.area.FindChild(active), !c.closes);
  }
  // Without tabs, or on a widget that is not a tab bar, nothing happens.
  AppInputFilter bare;
  // A real tab bar, so it is the missing tabs that make the filter pass the event.
  QTabBar bar;
  QMouseEvent event = Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
  EXPECT_FALSE(bare.eventFilter(&bar, &event));
}

TEST(AppInputFilter, DoubleClickReachesTheFilterThroughTheApplication) {
  Tabs tabs;
  AppInputFilter filter;
  filter.SetDocumentTabs(&tabs.area);
  QCoreApplication::instance()->installEventFilter(&filter);
  QTabBar* bar = tabs.area.GroupBar(1);
  // Aimed at the middle of the only tab, as this group holds just the one child.
  QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
  QCoreApplication::processEvents();
  QCoreApplication::instance()->removeEventFilter(&filter);
  EXPECT_EQ(tabs.area.ChildCount(), 2);
  EXPECT_FALSE(tabs.area.FindChild(tabs.children[2]));
}

TEST(AppInputFilter, InputLockSwallowsInputForOtherWindowsAndBeepsOnPresses) {
  QWidget locked;
  // A child of the locked window, to show that the lock follows parents.
  auto* inside = new QWidget(&locked);
  QWidget other;
  QComboBox zoom;
  zoom.addItems({QStringLiteral("100%"), QStringLiteral("200%")});
  AppInputFilter filter;
  int beeps = 0;
  filter.SetBeep([&beeps] { ++beeps; });
  filter.SetLockExemption([&zoom] { return &zoom; });

  // The events are reused across rows, which works because the filter is called directly and no
  // widget handles them.
  QMouseEvent left = Mouse(QEvent::MouseButtonPress, Qt::LeftButton);
  QMouseEvent right = Mouse(QEvent::MouseButtonPress, Qt::RightButton);
  QMouseEvent middle = Mouse(QEvent::MouseButtonPress, Qt::MiddleButton);
  QMouseEvent frame_left = Mouse(QEvent::NonClientAreaMouseButtonPress, Qt::LeftButton);
  QMouseEvent release = Mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
  QMouseEvent move = Mouse(QEvent::MouseMove, Qt::NoButton);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QWheelEvent wheel(QPointF(2, 2), QPointF(2, 2), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QPaintEvent paint(QRect(0, 0, 4, 4));
  QEvent show(QEvent::Show);

  const struct {
    const char* name;
    QObject* to;
    QEvent* event;
    bool swallowed;
    // The count expected for that row alone: swallowed left and right presses give 1, other
    // swallowed input 0.
    int beeps;
  } cases[] = {
      {"left press elsewhere", &other, &left, true, 1},
      {"right press elsewhere", &other, &right, true, 1},
      {"press on the window's frame", &other, &frame_left, true, 1},
      {"middle press elsewhere", &other, &middle, true, 0},
      {"release elsewhere", &other, &release, true, 0},
      {"move elsewhere", &other, &move, true, 0},
      {"key elsewhere", &other, &key, true, 0},
      {"wheel elsewhere", &other, &wheel, true, 0},
      {"paint elsewhere", &other, &paint, false, 0},
      {"show elsewhere", &other, &show, false, 0},
      {"press on the locked window", &locked, &left, false, 0},
      {"key in its child", inside, &key, false, 0},
      {"press on the zoom box", &zoom, &left, false, 0},
      {"press in the zoom box's list", zoom.view()->viewport(), &left, false, 0},
      {"the application itself", QCoreApplication::instance(), &key, false, 0},
  };
  filter.SetInputLock(&locked);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row; the final row also leaves it at 0, which the last check of this test
    // relies on.
    beeps = 0;
    EXPECT_EQ(filter.eventFilter(c.to, c.event), c.swallowed);
    EXPECT_EQ(beeps, c.beeps);
  }
  // Lock cleared (or its window gone): everything passes.
  filter.SetInputLock(nullptr);
  EXPECT_FALSE(filter.eventFilter(&other, &left));
  {
    auto* gone = new QWidget;
    // Deleting the window without clearing the lock must not leave input blocked.
    filter.SetInputLock(gone);
    delete gone;
  }
  EXPECT_EQ(filter.InputLock(), nullptr);
  EXPECT_FALSE(filter.eventFilter(&other, &key));
  // Input let through makes no beep, not even the left press that gave 1 under the lock.
  EXPECT_EQ(beeps, 0);
}

TEST(AppInputFilter, F8RunsTheColourCompositeCommandWhileItsDialogIsOpen) {
  QWidget target;
  AppInputFilter filter;
  QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
  // Only the press is the command; the release goes on to its window.
  QKeyEvent f8_up(QEvent::KeyRelease, Qt::Key_F8, Qt::NoModifier);
  QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
  EXPECT_FALSE(filter.eventFilter(&target, &f8));  // no dialog: F8 passes

  int runs = 0;
  filter.SetF8Command([&runs] { ++runs; });
  EXPECT_TRUE(filter.eventFilter(&target, &f8));
  EXPECT_FALSE(filter.eventFilter(&target, &f8_up));
  EXPECT_FALSE(filter.eventFilter(&target, &f7));
  // Three events were sent while the command was set, and only the F8 press ran it.
  EXPECT_EQ(runs, 1);

  // A null function empties the stored std::function, which turns F8 back into an ordinary key.
  filter.SetF8Command(nullptr);
  EXPECT_FALSE(filter.eventFilter(&target, &f8));
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace kestrix
