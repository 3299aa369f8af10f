// The image composite's source images dialog: moving selected rows up and down as a
// block, removing, what a list of one allows, and the comparison that tells the
// composite whether anything changed.
#include "composite_sources_dialog.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <string>

#include "imaging/dib_fixtures.h"

namespace kestrix::composite {
namespace {

// Gives each letter a channel named after it and filled with its character code, so 'a' is grey
// level 97. Each call allocates new images: two calls with the same letters give equal pixels
// behind different pointers, which the last SameSources check needs.
std::vector<CompositeChannel> Sources(const std::string& names) {
  std::vector<CompositeChannel> channels;
  for (char n : names) {
    CompositeChannel c;
    c.name = std::string(1, n);
    c.image = std::make_shared<const Dib>(fixtures::Grey8Filled(4, 3, uint8_t(n)));
    channels.push_back(std::move(c));
  }
  return channels;
}

std::string Names(const std::vector<CompositeChannel>& channels) {
  std::string s;
  for (const CompositeChannel& c : channels) s += c.name;
  return s;
}

// Reads what the list shows, while Names reads the channels behind it. Tests compare both with one
// string, so a move that updates only one side fails.
std::string RowTexts(const QTreeWidget& list) {
  std::string s;
  for (int r = 0; r < list.topLevelItemCount(); ++r) s += list.topLevelItem(r)->text(0).toStdString();
  return s;
}

std::vector<int> Selected(const QTreeWidget& list) {
  std::vector<int> rows;
  for (int r = 0; r < list.topLevelItemCount(); ++r)
    if (list.topLevelItem(r)->isSelected()) rows.push_back(r);
  return rows;
}

// Clears first, so rows selected by an earlier step don't join the new ones. Each row must exist,
// since topLevelItem gives null outside the list.
void Select(QTreeWidget& list, std::initializer_list<int> rows) {
  list.clearSelection();
  for (int r : rows) list.topLevelItem(r)->setSelected(true);
}

// The presses of a case build on one another in one dialog. "up" starts with c and d selected: the
// first press takes them over b to "acdbe", the second over a to "cdabe", and the third finds row
// 0 reached and changes nothing. Rows apart each pass their own neighbour and keep their gap.
TEST(CompositeSources, SelectedRowsMoveAsABlockUntilOneReachesTheEnd) {
  struct Press {
    int button;
    std::string order;
    std::vector<int> selected;
  };
  const struct {
    const char* name;
    std::initializer_list<int> start;
    std::vector<Press> presses;
  } cases[] = {
      {"up",
       {2, 3},
       {{CCompositeAvaDlg::kUp, "acdbe", {1, 2}}, {CCompositeAvaDlg::kUp, "cdabe", {0, 1}},
        {CCompositeAvaDlg::kUp, "cdabe", {0, 1}}}},
      {"down",
       {1, 2},
       {{CCompositeAvaDlg::kDown, "adbce", {2, 3}}, {CCompositeAvaDlg::kDown, "adebc", {3, 4}},
        {CCompositeAvaDlg::kDown, "adebc", {3, 4}}}},
      {"rows apart", {0, 2}, {{CCompositeAvaDlg::kDown, "badce", {1, 3}}, {CCompositeAvaDlg::kUp, "abcde", {0, 2}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCompositeAvaDlg dialog(Sources("abcde"));
    Select(*dialog.List(), c.start);
    for (const Press& p : c.presses) {
      // A blocked move leaves its button enabled. Without this check a disabled button would also
      // pass the last press of "up" and "down", because click() does nothing on it.
      ASSERT_TRUE(dialog.Button(p.button)->isEnabled());
      dialog.Button(p.button)->click();
      EXPECT_EQ(Names(dialog.Channels()), p.order);
      EXPECT_EQ(RowTexts(*dialog.List()), p.order);
      EXPECT_EQ(Selected(*dialog.List()), p.selected);
    }
  }
}

TEST(CompositeSources, ButtonsNeedASelectionAndTwoChannels) {
  CCompositeAvaDlg many(Sources("abc"));
  for (int id : {CCompositeAvaDlg::kUp, CCompositeAvaDlg::kDown, CCompositeAvaDlg::kRemove})
    EXPECT_FALSE(many.Button(id)->isEnabled()) << id << " without a selection";
  Select(*many.List(), {1});
  for (int id : {CCompositeAvaDlg::kUp, CCompositeAvaDlg::kDown, CCompositeAvaDlg::kRemove})
    EXPECT_TRUE(many.Button(id)->isEnabled()) << id;

  CCompositeAvaDlg single(Sources("a"));
  Select(*single.List(), {0});
  for (int id : {CCompositeAvaDlg::kUp, CCompositeAvaDlg::kDown, CCompositeAvaDlg::kRemove})
    EXPECT_FALSE(single.Button(id)->isEnabled()) << id;
  // Direct calls bypass the buttons' disabled state, so the handlers must refuse a single channel
  // themselves.
  single.OnUp();
  single.OnDown();
  single.OnRemove();
  EXPECT_EQ(Names(single.Channels()), "a");
  EXPECT_EQ(RowTexts(*single.List()), "a");
}

TEST(CompositeSources, RemoveDropsTheSelectedRowsAndKeepsTheOrder) {
  CCompositeAvaDlg some(Sources("abcd"));
  // The gap matters: once a is gone, c sits at row 1, and removing by the old row numbers in
  // ascending order would take d instead.
  Select(*some.List(), {0, 2});
  some.Button(CCompositeAvaDlg::kRemove)->click();
  EXPECT_EQ(Names(some.Channels()), "bd");
  EXPECT_EQ(RowTexts(*some.List()), "bd");
  EXPECT_TRUE(Selected(*some.List()).empty());

  // The need for two channels counts those present before the removal, so selecting both may empty
  // the list.
  CCompositeAvaDlg all(Sources("ab"));
  Select(*all.List(), {0, 1});
  all.Button(CCompositeAvaDlg::kRemove)->click();
  EXPECT_TRUE(all.Channels().empty());
  EXPECT_EQ(all.List()->topLevelItemCount(), 0);
}

TEST(CompositeSources, TheSameSourcesAreThoseOfTheSamePicturesInTheSameOrder) {
  const std::vector<CompositeChannel> original = Sources("abc");
  CCompositeAvaDlg untouched(original);
  untouched.accept();
  EXPECT_TRUE(SameSources(original, untouched.Channels())) << "OK without changes";

  CCompositeAvaDlg moved(original);
  Select(*moved.List(), {1});
  moved.OnUp();
  EXPECT_FALSE(SameSources(original, moved.Channels()));

  CCompositeAvaDlg fewer(original);
  // Dropping the last source leaves a matching prefix, "ab" against "abc", so comparing only the
  // shared positions would miss it.
  Select(*fewer.List(), {2});
  fewer.OnRemove();
  EXPECT_FALSE(SameSources(original, fewer.Channels()));

  // Equal pixels are not the same source.
  EXPECT_FALSE(SameSources(original, Sources("abc")));
}

}  // namespace
}  // namespace kestrix::composite
