// The folders pane's back and forward lists, driven as the tree's selection drives them.
#include <gtest/gtest.h>

#include "folder_history.h"
#include "profile_store.h"

namespace kestrix::browse {
namespace {

// Every Back/Forward result is selected again, as the tree does.
void Select(FolderHistory& h, const std::optional<std::string>& folder) {
  // ASSERT_TRUE leaves only this helper when it fails, so the line below never reads an empty
  // optional, but the calling test goes on.
  ASSERT_TRUE(folder.has_value());
  h.Selected(*folder);
}

// Walks one full round trip: Back empties the back list of both folders, and only the selection
// that follows puts the returned one back.
TEST(FolderHistory, BackDisabledAfterOneSelectionAndReturnsAfterTwo) {
  FolderHistory h;
  EXPECT_FALSE(h.CanGoBack());
  EXPECT_FALSE(h.Back().has_value());
  h.Selected("/data/a");
  EXPECT_FALSE(h.CanGoBack());
  EXPECT_FALSE(h.Back().has_value());
  EXPECT_FALSE(h.CanGoForward());
  h.Selected("/data/b");
  ASSERT_TRUE(h.CanGoBack());
  auto back = h.Back();
  EXPECT_EQ(back, std::optional<std::string>("/data/a"));
  EXPECT_TRUE(h.CanGoForward());
  Select(h, back);
  EXPECT_EQ(h.BackList(), (std::deque<std::string>{"/data/a"}));
  EXPECT_FALSE(h.CanGoBack());
  auto fwd = h.Forward();
  EXPECT_EQ(fwd, std::optional<std::string>("/data/b"));
  EXPECT_FALSE(h.CanGoForward());
  EXPECT_FALSE(h.Forward().has_value());
  Select(h, fwd);
  EXPECT_EQ(h.BackList(), (std::deque<std::string>{"/data/a", "/data/b"}));
}

// A selected node without a path leaves the list at one entry, so Back stays disabled.
TEST(FolderHistory, SelectionWithoutPathAddsNothing) {
  FolderHistory h;
  h.Selected("/data/a");
  h.Selected("");  // the computer node
  EXPECT_FALSE(h.CanGoBack());
  EXPECT_EQ(h.BackList().size(), 1u);
}

// A new selection does not clear the forward list, unlike in a web browser.
TEST(FolderHistory, DirectSelectionKeepsTheForwardList) {
  FolderHistory h;
  for (const char* f : {"/a", "/b", "/c"}) h.Selected(f);
  Select(h, h.Back());  // to /b, forward holds /c
  Select(h, h.Back());  // to /a, forward holds /c, /b
  EXPECT_EQ(h.ForwardList(), (std::deque<std::string>{"/c", "/b"}));
  h.Selected("/d");
  EXPECT_EQ(h.ForwardList(), (std::deque<std::string>{"/c", "/b"}));
  // The list is used as a stack: /b was pushed last and comes out first.
  EXPECT_EQ(h.Forward(), std::optional<std::string>("/b"));
  EXPECT_EQ(h.Forward(), std::optional<std::string>("/c"));
  EXPECT_FALSE(h.CanGoForward());
}

// The switch guards both writing and reading, so a value stored earlier stays in the profile but
// is not restored while it is off.
TEST(BrowseFolderProfile, SwitchedOffWritesNothingAndRestoresNothing) {
  MemoryProfileStore profile;
  EXPECT_FALSE(RestoredBrowseFolder(profile).has_value());
  RememberBrowseFolder(profile, "/data/caf\xc3\xa9");  // the default keeps it, UTF-8 as is
  EXPECT_EQ(RestoredBrowseFolder(profile), std::optional<std::string>("/data/caf\xc3\xa9"));
  profile.WriteProfileInt("Settings", "SaveCurrentDirectory", 0);
  RememberBrowseFolder(profile, "/other");
  // Still the first path: nine ASCII bytes and two for the accented letter, so "/other" was not
  // written.
  EXPECT_EQ(profile.GetProfileBinary("titleext", "bdir")->size(), 11u);
  EXPECT_FALSE(RestoredBrowseFolder(profile).has_value());
  // An empty value is put in with the switch on again, so only the check for emptiness can refuse
  // it.
  profile.WriteProfileBinary("titleext", "bdir", {});
  profile.WriteProfileInt("Settings", "SaveCurrentDirectory", 1);
  EXPECT_FALSE(RestoredBrowseFolder(profile).has_value());
}

}  // namespace
}  // namespace kestrix::browse
