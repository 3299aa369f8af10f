#include "recent_file_list.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "profile_store.h"

namespace kestrix {
namespace {

std::vector<std::string> Entries(const RecentFileListEx& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.capacity(); ++i) out.push_back(list.entry(i));
  return out;
}

TEST(RecentFiles, LimitKeepsTheNewestEntries) {
  MemoryProfileStore profile;
  RecentFileListEx list(profile);
  list.SetLimit(3);
  for (const char* p : {"/p/a.tif", "/p/b.tif", "/p/c.tif", "/p/d.tif", "/p/e.tif"}) list.Add(p);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"/p/e.tif", "/p/d.tif", "/p/c.tif", "", "", "", "", ""}));
  // A path listed already (in another case) moves to the top instead of doubling.
  list.Add("/P/C.TIF");
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"/P/C.TIF", "/p/e.tif", "/p/d.tif", "", "", "", "", ""}));

  RecentFileListEx none(profile);
  none.SetLimit(0);
  none.Add("/p/a.tif");
  EXPECT_EQ(none.entry(0), "");
  EXPECT_EQ(none.GetLimit(), 0);

  // At or above the capacity only the capacity counts.
  RecentFileListEx wide(profile);
  wide.SetLimit(16);
  for (int i = 0; i < 10; ++i) wide.Add("/q/" + std::to_string(i));
  EXPECT_EQ(wide.entry(0), "/q/9");
  EXPECT_EQ(wide.entry(7), "/q/2");
}

TEST(RecentFiles, SetLimitClearsStoredEntriesBeyondIt) {
  MemoryProfileStore profile;
  RecentFileListEx list(profile);
  for (int i = 1; i <= 8; ++i) list.Add("/p/" + std::to_string(i));
  list.WriteList();
  EXPECT_EQ(profile.GetProfileString("Recent File List", "File8", ""), "/p/1");
  list.SetLimit(2);
  EXPECT_EQ(list.entry(1), "/p/7");
  EXPECT_EQ(list.entry(2), "");
  for (int i = 3; i <= 8; ++i) EXPECT_EQ(profile.GetProfileString("Recent File List", "File" + std::to_string(i), "x"), "") << i;
  EXPECT_EQ(profile.GetProfileString("Recent File List", "File1", ""), "/p/8");

  RecentFileListEx again(profile);
  again.ReadList();
  EXPECT_EQ(again.entry(0), "/p/8");
  EXPECT_EQ(again.entry(1), "/p/7");
  EXPECT_EQ(again.entry(2), "");
}

TEST(RecentFiles, MenuNumberingAndNames) {
  MemoryProfileStore profile;
  RecentFileListEx list(profile, 0, "Recent File List", "File%d", 10, 30);
  for (int i = 10; i >= 1; --i) list.Add("/home/u/pics/f" + std::to_string(i) + ".tif");
  list.Add("/home/u/pics/R&D.tif");
  const auto items = list.MenuItems("/home/u/pics");
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[0].text, "&1 R&&D.tif");
  EXPECT_EQ(items[0].command, 57616);
  EXPECT_EQ(items[7].text, "&8 f7.tif");
  EXPECT_EQ(items[8].text, "&9 f8.tif");
  EXPECT_EQ(items[9].text, "1&0 f9.tif");
  EXPECT_EQ(items[9].command, 57625);

  // Numbers run on from the first number, modulo 16.
  RecentFileListEx later(profile, 10, "Other", "File%d", 8, 30);
  later.Add("/x");
  later.Add("/y");
  EXPECT_EQ(later.MenuItems("/")[0].text, "11 y");

  // Outside the current folder long paths lose leading folders.
  EXPECT_EQ(list.DisplayName(1, "/elsewhere"), "/home/u/pics/f1.tif");
  RecentFileListEx deep(profile);
  deep.Add("/data/microscopy/2026/december/sample-17.tif");
  EXPECT_EQ(deep.DisplayName(0, "/home"), "/.../december/sample-17.tif");
}

TEST(RecentFiles, UpdateMenuReplacesItemsAndRestoresThePlaceholder) {
  MemoryProfileStore profile;
  RecentFileListEx list(profile);
  QMenu menu;
  menu.addAction("Open")->setObjectName("57601");
  QAction* placeholder = menu.addAction("No Recent Files");
  placeholder->setObjectName("57616");
  placeholder->setEnabled(false);
  menu.addAction("Exit")->setObjectName("57665");

  const auto texts = [&] {
    QStringList t;
    for (QAction* a : menu.actions()) t << a->text() + (a->isEnabled() ? "" : " (off)");
    return t;
  };
  list.Add("/p/a.tif");
  list.Add("/p/b.tif");
  list.UpdateMenu(menu, "/p");
  EXPECT_EQ(texts(), (QStringList{"Open", "&1 b.tif", "&2 a.tif", "Exit"}));
  list.Remove(0);
  list.UpdateMenu(menu, "/p");
  EXPECT_EQ(texts(), (QStringList{"Open", "&1 a.tif", "Exit"}));
  list.SetLimit(0);
  list.UpdateMenu(menu, "/p");
  EXPECT_EQ(texts(), (QStringList{"Open", "No Recent Files (off)", "Exit"}));
}

}  // namespace
}  // namespace kestrix
