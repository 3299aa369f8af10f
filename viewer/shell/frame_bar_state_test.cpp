#include "frame_bar_state.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QWidget>

#include "profile_store.h"

namespace kestrix {
namespace {

class FrameBarStateTest : public ::testing::Test {
 protected:
  FrameBarStateTest() {
    for (int id : {30835, 30844, 57665}) {
      auto* a = new QAction(&frame_);
      a->setObjectName(QString::number(id));
      actions_[id] = a;
    }
    new QAction(QStringLiteral("no id"), &frame_);
    actions_[30835]->setShortcut(QKeySequence(Qt::Key_F8));
    actions_[57665]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  }
  QWidget frame_;
  std::map<int, QAction*> actions_;
};

TEST_F(FrameBarStateTest, ShortcutsKeptAcrossRuns) {
  const BarLayout loaded = FrameBarLayout(&frame_);
  EXPECT_EQ(loaded.shortcuts, (std::vector<std::pair<int, std::string>>{{30835, "F8"}, {57665, "Ctrl+Q"}}));
  MemoryProfileStore profile;
  SaveBarLayout(profile, loaded, FrameBarLayout(&frame_));
  EXPECT_FALSE(profile.GetProfileBinary(kBarStateSection, kShortcutsValue));

  // The user moves F8 to 30844, adds a second key, and removes Ctrl+Q.
  actions_[30835]->setShortcuts({});
  actions_[30844]->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::SHIFT | Qt::Key_F8)});
  actions_[57665]->setShortcuts({});
  SaveBarLayout(profile, loaded, FrameBarLayout(&frame_));

  // Next run: the frame starts with its own keys again.
  QWidget next;
  std::map<int, QAction*> again;
  for (int id : {30835, 30844, 57665}) {
    auto* a = new QAction(&next);
    a->setObjectName(QString::number(id));
    again[id] = a;
  }
  again[30835]->setShortcut(QKeySequence(Qt::Key_F8));
  again[57665]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  const BarLayout next_loaded = FrameBarLayout(&next);
  const BarLayout restored =
      RestoreBarLayout(profile, next_loaded, [&next](int id) { return FrameHasCommand(&next, id); });
  ApplyFrameShortcuts(&next, next_loaded, restored);
  EXPECT_TRUE(again[30835]->shortcuts().isEmpty());
  EXPECT_EQ(again[30844]->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::Key_F8), QKeySequence(Qt::SHIFT | Qt::Key_F8)}));
  EXPECT_TRUE(again[57665]->shortcuts().isEmpty());
}

TEST_F(FrameBarStateTest, StoredKeysOfUnknownCommandsGiveTheLoadedOnes) {
  const BarLayout loaded = FrameBarLayout(&frame_);
  MemoryProfileStore profile;
  const std::string stored = "v1:30844\tF8\n12345\tF9\n";
  profile.WriteProfileBinary(kBarStateSection, kShortcutsValue, {stored.begin(), stored.end()});
  const BarLayout restored = RestoreBarLayout(profile, loaded, [this](int id) { return FrameHasCommand(&frame_, id); });
  ApplyFrameShortcuts(&frame_, loaded, restored);
  EXPECT_EQ(actions_[30835]->shortcut(), QKeySequence(Qt::Key_F8));
  EXPECT_TRUE(actions_[30844]->shortcuts().isEmpty());
}

}  // namespace
}  // namespace kestrix
