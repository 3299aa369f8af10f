/*
 * Checks the re-skin from single icons up to a whole frame. The fixture builds a main frame whose
 * child frames are plain labels, so tabs exist without documents, and puts the earlier style back
 * afterwards. One test samples icon pixels, one calls SetTabButtonImages directly, and the last
 * registers FollowUiStyle and then only selects styles, so its expectations hold only if the
 * palette change reaches the panes, tabs and camera entries.
 */
#include "ui_style_commands.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "colorref.h"
#include "camera_pane.h"
#include "camera/dialog_registry.h"
#include "profile_store.h"
#include "main_frame.h"
#include "tab_group_area.h"
#include "tab_group_commands.h"
#include "visual_style.h"

namespace kestrix {
namespace {

// Being a widget, it can be set as pane content or parented to the camera pane; as a StyleFollower
// it counts how often the re-skin reaches it.
class CountingFollower : public QWidget, public StyleFollower {
 public:
  int refreshes = 0;
  void RefreshColours() override { ++refreshes; }
};

// The colour at the middle of an icon.
QRgb Middle(const QIcon& icon) { return icon.pixmap(16, 16).toImage().pixel(8, 8) & 0xFFFFFF; }

// Restores the style the other tests run in.
class StyleTest : public ::testing::Test {
 protected:
  // previous_ is declared before frame_, so the style in force is recorded before the frame is
  // built.
  StyleTest() : previous_(CurrentUIStyle()), frame_(Branding{}, QStringLiteral("en"), {}) {
    frame_.SetChildFrameFactory([](const QString& c, int) { return new QLabel(c); });
    frame_.resize(800, 600);
  }
  // The destructor body runs before the members go, so frame_ is still alive while the earlier
  // style is selected.
  ~StyleTest() override { SelectUIStyle(previous_); }
  int previous_;
  CMainFrame frame_;
};

TEST_F(StyleTest, IconsAreDrawnInTheirColour) {
  struct Case {
    TabButton button;
    QPoint inside, outside;
  };
  // Points in a 16x16 image: (6,8) lies in the left arrow and (13,8) beyond its base, the right
  // arrow mirrors this, and the cross covers its centre (8,8) but not (8,2), the gap between its
  // upper arms.
  const Case cases[] = {{TabButton::kScrollLeft, {6, 8}, {13, 8}},
                        {TabButton::kScrollRight, {10, 8}, {3, 8}},
                        {TabButton::kClose, {8, 8}, {8, 2}}};
  for (const Case& c : cases) {
    const QImage image = TabButtonIcon(c.button, Qt::white).pixmap(16, 16).toImage();
    EXPECT_EQ(image.pixel(c.inside) & 0xFFFFFF, 0xFFFFFFu) << int(c.button);
    EXPECT_EQ(qAlpha(image.pixel(c.outside)), 0) << int(c.button);
  }
}

TEST_F(StyleTest, TabButtonsTakeWhiteUnderTheDarkStyleAndStillCloseTheirTab) {
  for (int i = 0; i < 3; ++i) frame_.CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
  TabGroupArea* tabs = frame_.TabGroups();
  QTabBar* bar = tabs->Group(0)->tabBar();
  SetTabButtonImages(tabs, true);
  // Looks the button up by index at each call, because buttons travel with their tabs.
  auto close_button = [bar](int i) { return qobject_cast<QToolButton*>(bar->tabButton(i, CloseButtonSide(bar))); };
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(close_button(i)) << i;
    EXPECT_EQ(Middle(close_button(i)->icon()), 0xFFFFFFu) << i;
  }
  // Close buttons are tool buttons of the bar too, so the scroll buttons are picked by object
  // name.
  for (QToolButton* scroll : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
    if (scroll->objectName().startsWith(QLatin1String("Scroll"))) {
      EXPECT_EQ(scroll->palette().color(QPalette::ButtonText), QColor(Qt::white));
    }
  // Black again for the other styles, on the same buttons.
  QToolButton* first = close_button(0);
  SetTabButtonImages(tabs, false);
  // The same pointer shows that a second call recolours the existing button and does not replace
  // it.
  EXPECT_EQ(close_button(0), first);
  EXPECT_EQ(Middle(first->icon()), 0u);
  // A tab moved along keeps a button that closes it, not the tab now at its old place.
  QWidget* moved = tabs->Group(0)->widget(0);
  // Tabs A, B, C become B, C, A, so the button now at index 2 must close A; B and C remain.
  bar->moveTab(0, 2);
  close_button(2)->click();
  EXPECT_FALSE(tabs->FindChild(moved));
  EXPECT_EQ(tabs->ChildCount(), 2);
}

TEST_F(StyleTest, FrameReskinsItsPanesAndTabsWhenTheStyleChanges) {
  // Starting from style 0 makes the later choice of the dark style a real change.
  SelectUIStyle(0);
  FollowUiStyle(&frame_);
  new TabGroupCommands(&frame_);
  auto* history = new CountingFollower;
  auto* folders = new CountingFollower;
  frame_.Pane(kHistoryPane)->setWidget(history);
  frame_.Pane(kFoldersPane)->setWidget(folders);
  MemoryProfileStore profile;
  camera::DialogRegistry registry;
  camera::CameraPaneSetup setup;
  setup.profile = &profile;
  setup.registry = &registry;
  auto* camera = new camera::CCameraPane(setup);
  camera->Create();
  auto* dialog = new CountingFollower;  // a camera dialog of a later group
  // The dialog is reached as a child of the camera pane; it is not set as any pane's own content.
  dialog->setParent(camera);
  frame_.Pane(kCameraPane)->setWidget(camera);
  camera->RefreshCameraList({QStringLiteral("SIMCMOS")});
  frame_.CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
  frame_.CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);

  SelectUIStyle(kDarkUIStyle);
  // At least one refresh is asked for, not exactly one, so a style choice may run the re-skin more
  // than once.
  EXPECT_GE(history->refreshes, 1);
  EXPECT_GE(folders->refreshes, 1);
  EXPECT_GE(dialog->refreshes, 1);
  const QWidget* entry = camera->TaskWidget(0, 1);  // after the separator
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->palette().color(QPalette::ButtonText), ToQColor(GetDarkStyleTextColor()));
  ColouredTabBar* bar = frame_.TabGroups()->GroupBar(0);
  EXPECT_EQ(bar->Colours().size(), 4u);
  EXPECT_EQ(Middle(qobject_cast<QToolButton*>(bar->tabButton(0, CloseButtonSide(bar)))->icon()), 0xFFFFFFu);

  // A frame made under the dark style gets the white button at once.
  frame_.CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
  // Two frames were made before the switch, so the new tab has index 2.
  auto* newest = qobject_cast<QToolButton*>(bar->tabButton(2, CloseButtonSide(bar)));
  ASSERT_TRUE(newest);
  EXPECT_EQ(Middle(newest->icon()), 0xFFFFFFu);

  // A tab moved to a new group keeps a white button.
  frame_.Action(31436)->trigger();
  ASSERT_EQ(frame_.TabGroups()->GroupCount(), 2);
  QTabBar* second = frame_.TabGroups()->Group(1)->tabBar();
  auto* moved = qobject_cast<QToolButton*>(second->tabButton(0, CloseButtonSide(second)));
  ASSERT_TRUE(moved);
  EXPECT_EQ(Middle(moved->icon()), 0xFFFFFFu);

  // The count so far is kept because the dark style has already raised it; only a further rise
  // proves that the way back refreshes too.
  const int before = history->refreshes;
  SelectUIStyle(0);
  EXPECT_GT(history->refreshes, before);
  EXPECT_TRUE(bar->Colours().empty());
  // Leaving the dark style must hand the entry back to the frame's own text colour, not leave the
  // dark one behind.
  EXPECT_EQ(entry->palette().color(QPalette::ButtonText), frame_.palette().color(QPalette::ButtonText));
  EXPECT_EQ(Middle(qobject_cast<QToolButton*>(bar->tabButton(0, CloseButtonSide(bar)))->icon()), 0u);
}

}  // namespace
}  // namespace kestrix
