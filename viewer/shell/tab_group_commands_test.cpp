#include "tab_group_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <set>

#include "main_frame.h"
#include "tab_group_area.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

class TabCommandsTest : public ::testing::Test {
 protected:
  TabCommandsTest() : frame_(Branding{}, QStringLiteral("en"), {}) {
    frame_.SetChildFrameFactory([](const QString& frame_class, int) {
      auto* child = new QLabel(frame_class);
      child->setWindowTitle(frame_class);
      return child;
    });
    commands_ = new TabGroupCommands(&frame_);
    frame_.resize(900, 700);
  }
  QWidget* Open(const char* frame_class = "CImageFrame") {
    return frame_.CreateChildFrame(QString::fromLatin1(frame_class), 130, false);
  }
  std::vector<QString> MenuIds() {
    std::unique_ptr<QMenu> menu(commands_->MakeTabMenu(nullptr));
    std::vector<QString> ids;
    if (!menu) return ids;
    for (QAction* a : menu->actions()) ids.push_back(a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return ids;
  }
  int GroupOf(const QWidget* child) const {
    for (int g = 0; g < tabs()->GroupCount(); ++g)
      if (tabs()->Group(g)->indexOf(const_cast<QWidget*>(child)) >= 0) return g;
    return -1;
  }
  TabGroupArea* tabs() const { return frame_.TabGroups(); }

  CMainFrame frame_;
  TabGroupCommands* commands_;
};

// Each step runs a command on the active child and shows where things stand after it.
TEST_F(TabCommandsTest, GroupCommandsMoveTheActiveChildWithinWhatIsAllowed) {
  Open();
  Open();
  QWidget* third = Open();
  ASSERT_EQ(tabs()->AllowedGroupMoves(), kTabAllowHorizontal | kTabAllowVertical);
  struct Step {
    int command;
    int groups;
    int active_group;  // of the third child
    unsigned allowed;  // for the active group afterwards
  };
  const Step steps[] = {
      // Side by side: the third child alone in a second group; it can only go back.
      {kCmdNewVerticalGroup, 2, 1, kTabAllowPrevious},
      // Not allowed now (one tab in its group): nothing happens.
      {kCmdNewHorizontalGroup, 2, 1, kTabAllowPrevious},
      {kCmdMoveToNextGroup, 2, 1, kTabAllowPrevious},
      // Back; the emptied group goes.
      {kCmdMoveToPreviousGroup, 1, 0, kTabAllowHorizontal | kTabAllowVertical},
      // One above the other this time; then only that kind of group may be added.
      {kCmdNewHorizontalGroup, 2, 1, kTabAllowPrevious},
      {kCmdMoveToPreviousGroup, 1, 0, kTabAllowHorizontal | kTabAllowVertical},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    frame_.Action(steps[i].command)->trigger();
    EXPECT_EQ(tabs()->GroupCount(), steps[i].groups) << i;
    EXPECT_EQ(GroupOf(third), steps[i].active_group) << i;
    EXPECT_EQ(tabs()->ActiveChild(), third) << i;
    EXPECT_EQ(tabs()->AllowedGroupMoves(), steps[i].allowed) << i;
  }
  frame_.Action(kCmdNewHorizontalGroup)->trigger();
  EXPECT_EQ(tabs()->GroupOrientation(), Qt::Vertical);
  // With groups one above the other, the first group may add only another such group.
  tabs()->Activate(tabs()->Group(0)->widget(0));
  Open();
  EXPECT_EQ(tabs()->AllowedGroupMoves(), kTabAllowHorizontal | kTabAllowNext);
  frame_.Action(kCmdNewVerticalGroup)->trigger();
  EXPECT_EQ(tabs()->GroupCount(), 2);
  EXPECT_EQ(tabs()->GroupOrientation(), Qt::Vertical);
}

TEST_F(TabCommandsTest, TabMenuFollowsTheActiveChildAndTheFlags) {
  EXPECT_TRUE(MenuIds().empty());  // no active child: no menu
  Open("CImageFrame");
  // One tab: no group items are allowed, the separator before them stays.
  EXPECT_EQ(MenuIds(), (std::vector<QString>{"30432", "30208", "31662", "31477", "-"}));
  Open("CBrowseFrame");
  EXPECT_EQ(MenuIds(), (std::vector<QString>{"30208", "31477", "-", "31435", "31436"}));
  frame_.Action(kCmdNewVerticalGroup)->trigger();
  EXPECT_EQ(MenuIds(), (std::vector<QString>{"30208", "31477", "-", "31438"}));
  frame_.Action(kCmdMoveToPreviousGroup)->trigger();
  tabs()->Activate(tabs()->Group(0)->widget(0));
  frame_.Action(kCmdNewVerticalGroup)->trigger();  // the image frame on its own, right
  tabs()->Activate(tabs()->Group(0)->widget(0));
  EXPECT_EQ(MenuIds(), (std::vector<QString>{"30208", "31477", "-", "31437"}));
  // The items read as the language table has them.
  std::unique_ptr<QMenu> menu(commands_->MakeTabMenu(nullptr));
  EXPECT_EQ(menu->objectName(), QStringLiteral("315"));
  EXPECT_EQ(menu->actions().back()->text(), frame_.Action(kCmdMoveToNextGroup)->text());
  EXPECT_FALSE(menu->actions().back()->text().isEmpty());
}

TEST_F(TabCommandsTest, RightClickOnATabMakesItCurrentAndShowsItsMenu) {
  QWidget* first = Open("CImageFrame");
  Open("CBrowseFrame");
  frame_.show();
  QTabBar* bar = tabs()->Group(0)->tabBar();
  emit bar->customContextMenuRequested(bar->tabRect(0).center());
  EXPECT_EQ(tabs()->ActiveChild(), first);
  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->objectName(), QStringLiteral("314"));
  popup->close();
  // Beside the tabs nothing is offered.
  emit bar->customContextMenuRequested(QPoint(-1, -1));
  EXPECT_FALSE(QApplication::activePopupWidget());
}

TEST_F(TabCommandsTest, CloseAllAsksOnceForTheUnsavedAndCancelKeepsThem) {
  struct Case {
    int answer;
    bool done;
    size_t left;  // frames left afterwards
  };
  const Case cases[] = {{kSaveAnswerYesToAll, true, 0}, {kSaveAnswerCancel, false, 2}, {kSaveAnswerNoToAll, true, 0}};
  for (const Case& c : cases) {
    tabs()->CloseAll();
    QWidget* a = Open();
    Open();  // saved
    QWidget* b = Open();
    const std::set<QWidget*> unsaved{a, b};
    commands_->SetChildFrameStates([unsaved](QWidget* f) { return ChildFrameState{unsaved.count(f) > 0, false}; });
    int asked = 0;
    commands_->SetSavePrompt([&](const std::vector<QWidget*>& list, int* answer) {
      ++asked;
      EXPECT_EQ(std::set<QWidget*>(list.begin(), list.end()), unsaved);
      *answer = c.answer;
      return c.done;
    });
    frame_.Action(kCmdCloseAll)->trigger();
    EXPECT_EQ(asked, 1) << c.answer;
    EXPECT_EQ(tabs()->Children().size(), c.left) << c.answer;
    if (c.left) {
      EXPECT_EQ((std::set<QWidget*>{tabs()->Children()[0], tabs()->Children()[1]}), unsaved);
    }
    EXPECT_EQ(commands_->MultiSaveAnswer(), kSaveAnswerNone);
  }
}

// A child frame whose view tells its own state; closing it counts its own questions.
class StatefulFrame : public QLabel, public ChildFrameStateSource {
 public:
  ChildFrameState FrameState() const override { return state; }
  ChildFrameState state;
};

// Closing the program and message 1924 close through the one "Save Files" question, and
// the frames that exist answer what is unsaved.
TEST(FrameClosing, ClosesThroughOneQuestionAnsweredByTheFrames) {
  struct Case {
    const char* name;
    bool by_message;  // 1924 keeping the second frame, else the program's closing
    int answer;
    bool done;
    bool closes;  // PrepareToClose's answer (the closing rows)
    size_t left;  // frames left
  } cases[] = {
      {"closing, yes to all", false, kSaveAnswerYesToAll, true, true, 0},
      {"closing, cancel", false, kSaveAnswerCancel, false, false, 2},
      {"1924, no to all", true, kSaveAnswerNoToAll, true, true, 1},
      {"1924, cancel", true, kSaveAnswerCancel, false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMainFrame frame(Branding{}, QStringLiteral("en"), {});
    std::vector<StatefulFrame*> made;
    frame.SetChildFrameFactory([&made](const QString&, int) {
      made.push_back(new StatefulFrame);
      return made.back();
    });
    auto* commands = new TabGroupCommands(&frame);
    for (int i = 0; i < 3; ++i) frame.CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
    made[0]->state.unsaved = true;
    made[1]->state.unsaved = true;  // kept by 1924: not asked about there
    std::vector<std::vector<QWidget*>> asked;
    commands->SetSavePrompt([&](const std::vector<QWidget*>& list, int* answer) {
      asked.push_back(list);
      *answer = c.answer;
      return c.done;
    });
    if (c.by_message) {
      FrameMessage close_others(kCloseOtherChildren, reinterpret_cast<uintptr_t>(static_cast<QWidget*>(made[1])));
      QCoreApplication::sendEvent(&frame, &close_others);
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0], std::vector<QWidget*>{made[0]});
    } else {
      EXPECT_EQ(frame.PrepareToClose(), c.closes);
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0], (std::vector<QWidget*>{made[0], made[1]}));
    }
    EXPECT_EQ(frame.TabGroups()->Children().size(), c.left);
    if (c.by_message) {
      EXPECT_TRUE(frame.TabGroups()->FindChild(made[1]));
    }
  }
}

TEST_F(TabCommandsTest, TemporaryImagesEnableTheirCommandAndCloseAlone) {
  QWidget* captured = Open("CImageFrame");
  QWidget* browser = Open("CBrowseFrame");  // no image view: never temporary
  Open("CImageFrame");
  commands_->SetChildFrameStates([&](QWidget* f) { return ChildFrameState{false, f == captured || f == browser}; });
  QAction* close_temporary = frame_.Action(kCmdCloseTemporary);
  emit frame_.CommandStatesDue();
  EXPECT_TRUE(close_temporary->isEnabled());
  close_temporary->trigger();
  EXPECT_EQ(tabs()->Children().size(), 2u);
  EXPECT_FALSE(tabs()->FindChild(captured));
  EXPECT_FALSE(close_temporary->isEnabled());
}

TEST_F(TabCommandsTest, GroupCommandsRelabelEveryTabButton) {
  for (int i = 0; i < 12; ++i) Open();
  frame_.resize(300, 300);
  frame_.show();
  frame_.Action(kCmdNewVerticalGroup)->trigger();
  for (int g = 0; g < tabs()->GroupCount(); ++g) {
    QTabBar* bar = tabs()->Group(g)->tabBar();
    for (int i = 0; i < bar->count(); ++i)
      EXPECT_EQ(bar->tabButton(i, CloseButtonSide(bar))->toolTip(), xlate_qstring("ids_close"));
    std::set<QString> scroll_tips;
    for (QToolButton* b : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) scroll_tips.insert(b->toolTip());
    EXPECT_TRUE(scroll_tips.count(xlate_qstring("ids_scrleft"))) << g;
    EXPECT_TRUE(scroll_tips.count(xlate_qstring("ids_scrright"))) << g;
  }
}

}  // namespace
}  // namespace kestrix
