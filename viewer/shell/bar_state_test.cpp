/*
 * Checks the save and restore round trip against an in-memory profile, and the text shown on a
 * dropped button. The tests share one loaded layout: each restore must give either exactly what
 * was saved or exactly that layout.
 */
#include "bar_state.h"

#include <gtest/gtest.h>

#include <string>

#include "profile_store.h"

namespace kestrix {
namespace {

// The separator in the middle makes the round trip cover an id that Known does not accept.
const BarLayout kLoaded{{57601, 57603, kSeparatorId, 30980, 31075}, {{30835, "F8"}, {30844, "F7"}}};
// Accepts just the commands used in kLoaded; kSeparatorId is left out, so the decoder has to let
// it through by itself.
bool Known(int id) { return id == 57601 || id == 57603 || id == 30980 || id == 31075 || id == 30835 || id == 30844; }

std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

TEST(BarState, UnchangedStoresNothingAndRemovesOlderEntries) {
  MemoryProfileStore profile;
  // For the buttons this is a readable one-button layout, so an entry left behind would also
  // change the restored result below.
  for (const char* value : {kToolbarButtonsValue, kShortcutsValue, kMenuBarValue, kStatusBarValue})
    profile.WriteProfileBinary(kBarStateSection, value, Text("v1:57601"));
  SaveBarLayout(profile, kLoaded, kLoaded);
  for (const char* value : {kToolbarButtonsValue, kShortcutsValue, kMenuBarValue, kStatusBarValue}) {
    SCOPED_TRACE(value);
    const auto stored = profile.GetProfileBinary(kBarStateSection, value);
    // A store may either drop a removed value or keep it empty; both count as removed.
    EXPECT_TRUE(!stored || stored->empty());
  }
  EXPECT_EQ(RestoreBarLayout(profile, kLoaded, Known), kLoaded);
}

TEST(BarState, ChangedLayoutComesBack) {
  MemoryProfileStore profile;
  BarLayout moved = kLoaded;
  // The buttons become 30980, 57603, separator, 57601, 31075: the same set in another order must
  // count as a change.
  std::swap(moved.buttons[0], moved.buttons[3]);
  moved.shortcuts = {{30835, "Ctrl+Shift+F8"}};
  SaveBarLayout(profile, kLoaded, moved);
  EXPECT_EQ(RestoreBarLayout(profile, kLoaded, Known), moved);
  // Only the shortcuts changed: the buttons are not kept.
  MemoryProfileStore second;
  BarLayout keys_only = kLoaded;
  keys_only.shortcuts.clear();
  SaveBarLayout(second, kLoaded, keys_only);
  // This profile never held a buttons entry, so nothing may be written for them, not even an empty
  // value.
  EXPECT_FALSE(second.GetProfileBinary(kBarStateSection, kToolbarButtonsValue));
  EXPECT_EQ(RestoreBarLayout(second, kLoaded, Known), keys_only);
}

TEST(BarState, DamagedEntriesGiveTheLoadedLayout) {
  // Each case breaks one rule of the decoders. In most of them the damage comes after a good
  // start, so keeping the readable beginning would fail the test.
  struct Case {
    const char* name;
    const char* value;
    std::string bytes;
  } cases[] = {
      {"no tag", kToolbarButtonsValue, "57601,57603"},
      {"unknown command", kToolbarButtonsValue, "v1:57601,12345"},
      {"duplicate button", kToolbarButtonsValue, "v1:57601,57601"},
      {"not a number", kToolbarButtonsValue, "v1:57601,x"},
      {"empty item", kToolbarButtonsValue, "v1:57601,,57603"},
      {"negative", kToolbarButtonsValue, "v1:-3"},
      {"too large", kToolbarButtonsValue, "v1:99999999999999"},
      {"key line without tab", kShortcutsValue, "v1:30835 F8\n"},
      {"key of unknown command", kShortcutsValue, "v1:1\tF8\n"},
      {"empty key", kShortcutsValue, "v1:30835\t\n"},
      {"control character in key", kShortcutsValue, std::string("v1:30835\tF\x01\n")},
      {"broken UTF-8 in key", kShortcutsValue, "v1:30835\t\xC3\n"},
      {"same command twice", kShortcutsValue, "v1:30835\tF8\n30835\tF9\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryProfileStore profile;
    profile.WriteProfileBinary(kBarStateSection, c.value, Text(c.bytes));
    // Only one entry is written per case, so the comparison also shows that the absent part falls
    // back to the loaded one.
    EXPECT_EQ(RestoreBarLayout(profile, kLoaded, Known), kLoaded);
  }
}

TEST(BarState, EmptyToolbarAndNoShortcutsAreKept) {
  MemoryProfileStore profile;
  const BarLayout empty;
  SaveBarLayout(profile, kLoaded, empty);
  // Empty lists are stored as the bare tag and must not be mistaken for removed entries, which
  // would bring the loaded layout back.
  EXPECT_EQ(RestoreBarLayout(profile, kLoaded, Known), empty);
}

TEST(BarState, DroppedButtonTexts) {
  // "x(B)y(A)" loses (A) although (B) stands first, because letters are tried in alphabetical
  // order. "(&S)" and "(s)" stay, since only a single capital between the brackets matches.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Open &Video...", "Open &Video"},
      {"Save (S)", "Save "},
      {"(S)ave", "(S)ave"},
      {"(S)ave (S)", "(S)ave "},
      {"x(B)y(A)", "x(B)y"},
      {"Save (&S)", "Save (&S)"},
      {"Zoom (s)", "Zoom (s)"},
      {"a...b...(Z)", "ab"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DroppedButtonText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
  }
}

}  // namespace
}  // namespace kestrix
