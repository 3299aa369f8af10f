/*
 * Plays several program runs against one in-memory profile to check that shortcuts and toolbar
 * buttons survive a restart. A run reads the frame's own layout first, applies the stored one,
 * lets the user change something and saves the difference from that first layout. The shortcut
 * tests use a bare QWidget with named actions; the toolbar test needs a real CMainFrame.
 */
#include "frame_bar_state.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QWidget>
#include <algorithm>
#include <functional>

#include "app_toolbar_sources.h"
#include "main_frame.h"
#include "profile_store.h"

namespace kestrix {
namespace {

// A frame with three commands, two of them with keys. The frame owns the actions, so the map holds
// plain pointers for access by id.
class FrameBarStateTest : public ::testing::Test {
 protected:
  FrameBarStateTest() {
    for (int id : {30835, 30844, 57665}) {
      auto* a = new QAction(&frame_);
      a->setObjectName(QString::number(id));
      actions_[id] = a;
    }
    // Has no object name, so it must not turn up in the layout.
    new QAction(QStringLiteral("no id"), &frame_);
    actions_[30835]->setShortcut(QKeySequence(Qt::Key_F8));
    actions_[57665]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  }
  QWidget frame_;
  std::map<int, QAction*> actions_;
};

TEST_F(FrameBarStateTest, ShortcutsKeptAcrossRuns) {
  const BarLayout loaded = FrameBarLayout(&frame_);
  // 30844 is missing because it has no keys yet.
  EXPECT_EQ(loaded.shortcuts, (std::vector<std::pair<int, std::string>>{{30835, "F8"}, {57665, "Ctrl+Q"}}));
  MemoryProfileStore profile;
  // Saving a layout equal to the loaded one must leave no value behind.
  SaveBarLayout(profile, loaded, FrameBarLayout(&frame_));
  EXPECT_FALSE(profile.GetProfileBinary(kBarStateSection, kShortcutsValue));

  // The user moves F8 to 30844, adds a second key, and removes Ctrl+Q.
  actions_[30835]->setShortcuts({});
  // Two keys on one command check that the list text is split again on restore, in the same order.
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
  // Taken before the restore: it lists 30835 and 57665, and that is how ApplyFrameShortcuts later
  // knows to clear both.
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
  // 12345 is no command of this frame. One unknown id makes the whole stored value count for
  // nothing, so even the valid line for 30844 is not applied.
  const std::string stored = "v1:30844\tF8\n12345\tF9\n";
  profile.WriteProfileBinary(kBarStateSection, kShortcutsValue, {stored.begin(), stored.end()});
  const BarLayout restored = RestoreBarLayout(profile, loaded, [this](int id) { return FrameHasCommand(&frame_, id); });
  ApplyFrameShortcuts(&frame_, loaded, restored);
  EXPECT_EQ(actions_[30835]->shortcut(), QKeySequence(Qt::Key_F8));
  EXPECT_TRUE(actions_[30844]->shortcuts().isEmpty());
}

// The main toolbar's button order goes through the same store: a changed order comes
// back on the next run's frame; an unchanged one stores nothing.
TEST(FrameToolbarState, ButtonOrderKeptAcrossRuns) {
  MemoryProfileStore profile;
  MagnificationTable magnifications;
  TargetList targets{std::string()};
  MeasurementState measure = BuiltInUnitsOnly();
  AppToolbarSources sources(magnifications, targets, measure);
  MainFrameOptions options{Edition::kStandard, QString(), true};
  options.profile = &profile;
  options.toolbar_sources = &sources;
  // One program run: the frame is built and destroyed inside the call, and only the profile
  // carries anything over to the next. `loaded` is read before the restore, so the first value
  // returned is the program's own order and the second is the order after the stored one was
  // applied.
  auto run = [&](const std::function<void(CMainFrame&)>& user) {
    CMainFrame frame(Branding{}, QStringLiteral("en"), options);
    const BarLayout loaded = FrameBarLayout(&frame);
    ApplyFrameBarLayout(&frame, loaded,
                        RestoreBarLayout(profile, loaded, [&frame](int id) { return FrameHasCommand(&frame, id); }));
    const std::vector<int> restored = frame.Toolbar()->ButtonIds();
    user(frame);
    SaveBarLayout(profile, loaded, FrameBarLayout(&frame));
    return std::make_pair(loaded.buttons, restored);
  };
  const auto [first_loaded, first_restored] = run([](CMainFrame&) {});
  // The edits below take the first button and the one after it, so an empty list has to stop the
  // test here.
  ASSERT_FALSE(first_loaded.empty());
  EXPECT_EQ(first_restored, first_loaded);
  EXPECT_FALSE(profile.GetProfileBinary(kBarStateSection, kToolbarButtonsValue));

  // The user drops the zoom box and puts the first button last.
  std::vector<int> changed = first_loaded;
  changed.erase(std::find(changed.begin(), changed.end(), kCmdZoomCombo));
  // Moves the first entry to the end and keeps the rest in order: a, b, c becomes b, c, a.
  std::rotate(changed.begin(), changed.begin() + 1, changed.end());
  run([&changed](CMainFrame& frame) { frame.Toolbar()->ApplyButtonIds(changed); });
  EXPECT_TRUE(profile.GetProfileBinary(kBarStateSection, kToolbarButtonsValue));

  const auto [next_loaded, next_restored] = run([](CMainFrame&) {});
  EXPECT_EQ(next_loaded, first_loaded);  // the program's own order is unchanged
  // Equal only if both the dropped button and the new order were stored.
  EXPECT_EQ(next_restored, changed);
}

}  // namespace
}  // namespace kestrix
