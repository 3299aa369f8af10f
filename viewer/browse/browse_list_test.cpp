// The browse list without the loader: the order of the sort keys, the listing filter
// over real folders with links, new files found by the refresh, the loader's start row.
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>

#include "browse_list.h"
#include "browse_test_support.h"
#include "win/virtual_clock.h"

namespace kestrix::browse {
namespace {

using testing::ScratchFolder;

// One item as a test writes it. The defaults let a case give just a path, so {"/f/a"} stands for a
// picture of 0 by 0 that is not a link.
struct Row {
  const char* path;
  int width = 0;
  int height = 0;
  const char* target = "";
};

// Builds list items in memory from the rows without touching the disk, so the paths need not
// exist. Each item gets its path, link target and size; the other fields keep their defaults.
BrowseItems Items(std::initializer_list<Row> rows) {
  BrowseItems items;
  for (const Row& s : rows) {
    auto item = std::make_unique<BrowseItem>();
    item->path = s.path;
    item->linkTarget = s.target;
    item->width = s.width;
    item->height = s.height;
    items.push_back(std::move(item));
  }
  return items;
}

// Copies the paths in list order, so one comparison checks both which items are there and how they
// are ordered.
std::vector<std::string> Paths(const BrowseItems& items) {
  std::vector<std::string> paths;
  for (const auto& item : items) paths.push_back(item->path);
  return paths;
}

// Each case sorts a fresh list by one key and compares the resulting paths from first to last.
TEST(BrowseSort, EachKeyOrdersAsUsersExpect) {
  struct Case {
    const char* what;
    int sortBy;
    bool descending;
    std::initializer_list<Row> items;
    std::vector<std::string> expected;
  };
  // In the size case 50000 x 50000 is 2,500,000,000, above the signed 32-bit limit of
  // 2,147,483,647, so a 32-bit product would not put it last. The wide and tall pictures both have
  // 20,000 pixels, and width 100 then goes before 200. In the type case the unknown extension and
  // the missing one tie at rank -1 and fall back to the path, while l.png sorts as the .jpg it
  // points to.
  const Case cases[] = {
      {"name is case-sensitive: capitals first", kSortName, false,
       {{"/f/b.png"}, {"/f/a.png"}, {"/f/B.png"}},
       {"/f/B.png", "/f/a.png", "/f/b.png"}},
      {"type by the image library's table, unknown and no dot first, a link by its target", kSortType, false,
       {{"/f/a.png"}, {"/f/b.BMP"}, {"/f/c.xyz"}, {"/f/noext"}, {"/f/l.png", 0, 0, "/g/t.jpg"}},
       {"/f/c.xyz", "/f/noext", "/f/b.BMP", "/f/l.png", "/f/a.png"}},
      {"size by pixel count past 2^31, then width", kSortSize, false,
       {{"/f/huge", 50000, 50000}, {"/f/wide", 200, 100}, {"/f/tall", 100, 200}, {"/f/small", 10, 10}},
       {"/f/small", "/f/tall", "/f/wide", "/f/huge"}},
      {"width then height", kSortWidth, false,
       {{"/f/a", 30, 5}, {"/f/b", 20, 9}, {"/f/c", 20, 1}},
       {"/f/c", "/f/b", "/f/a"}},
      {"height then width", kSortHeight, false,
       {{"/f/a", 5, 30}, {"/f/b", 9, 20}, {"/f/c", 1, 20}},
       {"/f/c", "/f/b", "/f/a"}},
      {"equal keys by path", kSortWidth, false,
       {{"/f/b", 10, 10}, {"/f/a", 10, 10}, {"/f/A", 10, 10}},
       {"/f/A", "/f/a", "/f/b"}},
      {"descending reverses the key", kSortSize, true,
       {{"/f/small", 10, 10}, {"/f/huge", 50000, 50000}, {"/f/mid", 100, 100}},
       {"/f/huge", "/f/mid", "/f/small"}},
      {"descending reverses the path tiebreak too", kSortWidth, true,
       {{"/f/A", 10, 10}, {"/f/b", 10, 10}, {"/f/a", 10, 10}},
       {"/f/b", "/f/a", "/f/A"}},
  };
  for (const Case& c : cases) {
    BrowseItems items = Items(c.items);
    SortBrowseItems(items, c.sortBy, c.descending);
    // The case's description is printed on a failure, because the line number is the same for all
    // cases.
    EXPECT_EQ(Paths(items), c.expected) << c.what;
  }
}

// The answer compares the order before and after the sort, not whether a sort ran: a, b, c is
// already ascending, so the first call answers false. Turning it round answers true, and asking
// for the same descending order again answers false.
TEST(BrowseSort, AnswersWhetherTheOrderChanged) {
  BrowseItems items = Items({{"/f/a"}, {"/f/b"}, {"/f/c"}});
  EXPECT_FALSE(SortBrowseItems(items, kSortName, false));
  EXPECT_TRUE(SortBrowseItems(items, kSortName, true));
  EXPECT_FALSE(SortBrowseItems(items, kSortName, true));
  EXPECT_EQ(Paths(items), (std::vector<std::string>{"/f/c", "/f/b", "/f/a"}));
}

// Ranks start at 0 for .bmp and ignore case. The -1 for an unknown or missing extension is below
// every table place, which is what puts such files first in an ascending sort by type.
TEST(BrowseSort, FileTypeRankIsThePlaceInTheImageLibrarysTable) {
  EXPECT_EQ(FileTypeRank("/f/x.bmp"), 0);
  EXPECT_EQ(FileTypeRank("/f/x.PNG"), FileTypeRank("/f/y.png"));
  EXPECT_LT(FileTypeRank("/f/x.jpg"), FileTypeRank("/f/x.png"));
  EXPECT_EQ(FileTypeRank("/f.d/noext"), -1);  // a dot in the folder is not an extension
  EXPECT_EQ(FileTypeRank("/f/x.unknown"), -1);
}

// The filter gets the extension without its dot and compares it exactly: "png", "PNG" and "bmp"
// pass, while "tif" and "BMP" do not. The listing tests below all rely on this set.
const BrowsableTest kPngAndBmp = [](std::string_view extension) {
  return extension == "png" || extension == "PNG" || extension == "bmp";
};

// The expected value is 1 for a file taken by its own extension, 0 for a name left out, and -1 for
// l.lnk, whose own extension is not accepted but whose target's is. A link also needs a dot in its
// own name: "nodot" gives 0 although it points to a .png. In "/g.d/noext" the dot belongs to the
// folder, so the target has no extension.
TEST(BrowseListing, NamesAreClassifiedByTheirOrTheirTargetsExtension) {
  struct Case {
    const char* name;
    bool link;
    const char* target;
    int expected;
  };
  const Case cases[] = {
      {"a.png", false, "", 1},        {"a.PNG", false, "", 1},         {"a.tif", false, "", 0},
      {"noext", false, "", 0},        {".png", false, "", 1},          {"a.png.txt", false, "", 0},
      {"l.lnk", true, "/g/t.bmp", -1}, {"l.bmp", true, "/g/t.txt", 0}, {"l.x", true, "", 0},
      {"nodot", true, "/g/t.png", 0}, {"l.x", true, "/g.d/noext", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyBrowseName(c.name, c.link, c.target, kPngAndBmp), c.expected) << c.name;
}

TEST(BrowseListing, ListsPicturesAndLinksToPicturesOnly) {
  // File names are joined to these strings directly, so the folder paths must end with a slash.
  const std::string folder = ScratchFolder("browse_listing");
  const std::string other = ScratchFolder("browse_listing_targets");
  ASSERT_TRUE(testing::WritePicture(folder + "one.png", 4, 4));
  ASSERT_TRUE(testing::WritePicture(folder + "two.bmp", 4, 4));
  ASSERT_TRUE(testing::WritePicture(folder + "off.tif", 4, 4));  // switched off
  // The content begins like a bitmap, but the name has no extension. Leaving it out shows that the
  // listing goes by names, not by content.
  testing::WriteBytes(folder + "noext", {'B', 'M'});
  // This name passes the filter, so only the check that the entry is not a folder keeps it out.
  // The link to a folder below tests the same through a link.
  std::filesystem::create_directory(folder + "folder.png");
  ASSERT_TRUE(testing::WritePicture(other + "target.png", 4, 4));
  std::filesystem::create_symlink(other + "target.png", folder + "shortcut.lnk");
  std::filesystem::create_symlink(other + "missing.png", folder + "dangling.png");
  std::filesystem::create_symlink(other, folder + "tofolder.png");

  const BrowseItems items = ListBrowseFolder(folder, kPngAndBmp);
  // Collected in a set because the listing is not sorted yet, so the comparison must not depend on
  // the order in which the folder is read.
  std::set<std::string> listed;
  for (const auto& item : items) {
    listed.insert(item->path);
    EXPECT_EQ(item->flags.load(), 0u);
    // A time of 0 marks an item the loader has not looked at; BrowseLoader::CheckItemChanged
    // reports such items as unchanged.
    EXPECT_EQ(item->sourceTime, 0);
  }
  EXPECT_EQ(listed, (std::set<std::string>{folder + "one.png", folder + "two.bmp", folder + "shortcut.lnk"}));
  for (const auto& item : items) {
    const bool link = item->path == folder + "shortcut.lnk";
    // The stored target is the resolved path, so the expected path is made canonical too;
    // otherwise a link higher up in the scratch path would make the two differ.
    EXPECT_EQ(item->linkTarget, link ? std::filesystem::canonical(other + "target.png").string() : "");
    EXPECT_EQ(item->SourcePath(), link ? item->linkTarget : item->path);
  }
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(ListBrowseFolder(folder + "absent/", kPngAndBmp).empty());
}

TEST(BrowseListing, NewFilesJoinAtTheEndUnsorted) {
  const std::string folder = ScratchFolder("browse_new_files");
  ASSERT_TRUE(testing::WritePicture(folder + "m.png", 4, 4));
  ASSERT_TRUE(testing::WritePicture(folder + "z.png", 4, 4));
  BrowseItems items = ListBrowseFolder(folder, kPngAndBmp);
  SortBrowseItems(items, kSortName, true);
  // Both files are already listed, so nothing is added. The result is the number of items
  // appended.
  EXPECT_EQ(AppendNewBrowseFiles(items, folder, kPngAndBmp), 0u);

  ASSERT_TRUE(testing::WritePicture(folder + "a.png", 4, 4));
  ASSERT_TRUE(testing::WritePicture(folder + "Z.PNG", 4, 4));  // differs only in case: not new
  EXPECT_EQ(AppendNewBrowseFiles(items, folder, kPngAndBmp), 1u);
  EXPECT_EQ(Paths(items), (std::vector<std::string>{folder + "z.png", folder + "m.png", folder + "a.png"}));
}

TEST(BrowseListing, TheRefreshDropsGoneItemsKeepsTheOrderAndAppendsNewFiles) {
  const std::string folder = ScratchFolder("browse_refresh");
  for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) ASSERT_TRUE(testing::WritePicture(folder + name, 4, 4));
  BrowseItems items = ListBrowseFolder(folder, kPngAndBmp);
  SortBrowseItems(items, kSortName, true);  // d c b a
  ASSERT_TRUE(testing::WritePicture(folder + "e.png", 4, 4));
  // c.png leaves the disk as well as being reported gone below; if it stayed there, the search for
  // new files would find it again.
  std::filesystem::remove(folder + "c.png");
  // Answers with the values of ItemChange: 1 for gone, 2 for changed, 0 for unchanged. The order d
  // c b a loses c, keeps a in its place although it changed, and gets e at the end: d b a e.
  const auto check = [&](BrowseItem& item) {
    return item.path.ends_with("c.png") ? 1 : item.path.ends_with("a.png") ? 2 : 0;
  };
  const RefreshResult r = RefreshBrowseItems(items, check, folder, kPngAndBmp);
  EXPECT_TRUE(r.addedOrRemoved);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(Paths(items), (std::vector<std::string>{folder + "d.png", folder + "b.png", folder + "a.png",
                                                    folder + "e.png"}));
  // With every item unchanged and no new file, both results stay false.
  const RefreshResult same = RefreshBrowseItems(items, [](BrowseItem&) { return 0; }, folder, kPngAndBmp);
  EXPECT_FALSE(same.addedOrRemoved);
  EXPECT_FALSE(same.changed);
  // One gone and one new: the list changed although its length did not.
  ASSERT_TRUE(testing::WritePicture(folder + "f.png", 4, 4));
  std::filesystem::remove(folder + "e.png");
  // e.png goes and f.png comes, so the size stays 4. A test that compared only the sizes before
  // and after would miss this.
  EXPECT_TRUE(RefreshBrowseItems(items, [](BrowseItem& i) { return i.path.ends_with("e.png") ? 1 : 0; }, folder,
                                 kPngAndBmp).addedOrRemoved);
  EXPECT_EQ(items.size(), 4u);
}

TEST(BrowseListing, ChecksThatTakeTwoSecondsLookForNoNewFiles) {
  // The limit is tested to the millisecond, 2000 against 1999, which real sleeps could overshoot.
  win::VirtualClockScope clock;
  const std::string folder = ScratchFolder("browse_refresh_slow");
  ASSERT_TRUE(testing::WritePicture(folder + "a.png", 4, 4));
  BrowseItems items = ListBrowseFolder(folder, kPngAndBmp);
  ASSERT_TRUE(testing::WritePicture(folder + "b.png", 4, 4));
  // The delay is spent inside the check of an item. The list has one item, so one refresh takes
  // exactly this long before it would look for new files.
  const auto slow = [](int ms) {
    return [ms](BrowseItem&) {
      win::SleepMs(uint32_t(ms));
      return 0;
    };
  };
  EXPECT_FALSE(RefreshBrowseItems(items, slow(2000), folder, kPngAndBmp).addedOrRemoved);
  EXPECT_EQ(items.size(), 1u);
  // The file skipped by the slow refresh is not lost: the next refresh that stays under two
  // seconds adds it.
  EXPECT_TRUE(RefreshBrowseItems(items, slow(1999), folder, kPngAndBmp).addedOrRemoved);
  EXPECT_EQ(items.size(), 2u);
}

TEST(BrowseListing, ShortcutsAreSymbolicLinksNamedLikeTheSource) {
  const std::string folder = ScratchFolder("browse_shortcuts");
  const std::string sources = ScratchFolder("browse_shortcut_sources");
  ASSERT_TRUE(testing::WritePicture(sources + "pic.png", 4, 4));
  ASSERT_TRUE(testing::WritePicture(sources + "other.png", 4, 4));
  std::vector<std::string> asked;
  OverwriteAnswer answer = OverwriteAnswer::kNo;
  // Holds the answer by reference, so a later assignment to it changes the reply, and records each
  // name it is asked about.
  const auto ask = [&](const std::string& name) {
    asked.push_back(name);
    return answer;
  };
  EXPECT_EQ(CreateShortcutInFolder(folder, sources + "pic.png", ask), 1);
  EXPECT_EQ(std::filesystem::read_symlink(folder + "pic.png"), sources + "pic.png");
  EXPECT_TRUE(asked.empty());

  // The name exists: No skips, Cancel stops, Yes replaces; the question names the file.
  testing::WriteBytes(folder + "other.png", {1, 2});
  EXPECT_EQ(CreateShortcutInFolder(folder, sources + "other.png", ask), -1);
  answer = OverwriteAnswer::kCancel;
  EXPECT_EQ(CreateShortcutInFolder(folder, sources + "other.png", ask), 0);
  // Neither No nor Cancel touched the existing file. The two are told apart by the result: -1 for
  // No, 0 for Cancel.
  EXPECT_FALSE(std::filesystem::is_symlink(folder + "other.png"));
  answer = OverwriteAnswer::kYes;
  EXPECT_EQ(CreateShortcutInFolder(folder, sources + "other.png", ask), 1);
  EXPECT_EQ(std::filesystem::read_symlink(folder + "other.png"), sources + "other.png");
  // One question for each of the three attempts on the taken name, each with the bare file name
  // and not the full path.
  EXPECT_EQ(asked, (std::vector<std::string>{"other.png", "other.png", "other.png"}));
  // Listed as links to pictures.
  const BrowseItems items = ListBrowseFolder(folder, kPngAndBmp);
  ASSERT_EQ(items.size(), 2u);
  for (const auto& item : items) EXPECT_FALSE(item->linkTarget.empty());
  // A folder that is not there: failed.
  EXPECT_EQ(CreateShortcutInFolder(folder + "absent/", sources + "pic.png", ask), -1);
}

// The order number comes from a counter raised on each selection, not from the place in the list:
// the second item is selected first and gets 1, the first item then gets 2.
TEST(BrowseList, SelectionTakesTheRaisedCounter) {
  BrowseList list;
  list.items = Items({{"/f/a"}, {"/f/b"}});
  list.Select(*list.items[1]);
  list.Select(*list.items[0]);
  EXPECT_TRUE(list.items[0]->Selected());
  EXPECT_EQ(list.items[1]->selectionOrder, 1);
  EXPECT_EQ(list.items[0]->selectionOrder, 2);
  list.items[0]->MarkDone();
  list.items[0]->SetSelected(false);
  // Clearing the selection removes only its own bit, so the loader's done mark survives and the
  // item is not loaded again.
  EXPECT_EQ(list.items[0]->flags.load(), kItemDone);
}

TEST(BrowseList, HandingBackAndScrollingSetTheLoadersStart) {
  // The scroll position is divided by the row height to whole rows and multiplied by the items per
  // row: 272 / 136 is 2 rows, times 5 gives index 10. At 135 the first row is still partly
  // visible, so the index is 0, and a negative position counts as 0.
  EXPECT_EQ(FirstVisibleIndex(0, 136, 5), 0);
  EXPECT_EQ(FirstVisibleIndex(135, 136, 5), 0);
  EXPECT_EQ(FirstVisibleIndex(272, 136, 5), 10);
  EXPECT_EQ(FirstVisibleIndex(-40, 136, 5), 0);

  BrowseList list;
  list.loadingComplete = 1;
  // Taking the list sets command 2, so that a running pass gives up the lock after its current
  // item.
  list.LockBrowseItems();
  EXPECT_EQ(list.loaderCommand.load(), 2);
  list.ReleaseBrowseItems(10);
  EXPECT_EQ(list.loadingComplete.load(), 0);
  EXPECT_EQ(list.firstVisibleIndex.load(), 10);
  EXPECT_EQ(list.loaderCommand.load(), 1);
  // A wait of 0 only polls: it shows that the wake was already signalled when the list was handed
  // back.
  EXPECT_EQ(list.loaderWake.Wait(0), WAIT_OBJECT_0);

  list.Scrolled(10);  // same row: nothing
  EXPECT_EQ(list.loaderCommand.load(), 1);
  // A negative index is stored as 0. Since it differs from the current 10, command 3 and a wake
  // follow.
  list.Scrolled(-5);
  EXPECT_EQ(list.firstVisibleIndex.load(), 0);
  EXPECT_EQ(list.loaderCommand.load(), 3);
  EXPECT_EQ(list.loaderWake.Wait(0), WAIT_OBJECT_0);

  // No loader thread runs here to turn 3 back into 1, so the test does it by hand.
  list.loaderCommand = 1;
  list.loadingComplete = 1;
  list.Scrolled(20);  // loading is complete: nothing to redirect
  EXPECT_EQ(list.loaderCommand.load(), 1);
  EXPECT_EQ(list.firstVisibleIndex.load(), 0);
}

}  // namespace
}  // namespace kestrix::browse
