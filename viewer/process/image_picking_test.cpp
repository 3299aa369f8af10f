// The picking rules of the selection lists: the size fixed by the first picture, the
// stop at a picture of another size with its name, pictures picked twice.
#include "image_picking.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <vector>

#include "foundation/test_message_sink.h"
#include "imaging/dib_fixtures.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using namespace fixtures;

// Three pictures of 8x6 and one of 9x6. The entries point at these members, so a Pictures object
// must outlive the entries made from it.
struct Pictures {
  Dib a = Rgb24Filled(8, 6, 1, 2, 3);
  Dib b = Rgb24Filled(8, 6, 4, 5, 6);
  Dib wide = Rgb24Filled(9, 6, 7, 8, 9);
  Dib d = Rgb24Filled(8, 6, 10, 11, 12);
  std::vector<ImageListEntry> Entries(std::vector<const Dib*> pictures) const {
    std::vector<ImageListEntry> out;
    for (const Dib* p : pictures) out.push_back({0, Name(p), p, 0});
    return out;
  }
  // Names follow the address, with "d.tif" for whatever is not one of the first three.
  QString Name(const Dib* p) const {
    return p == &a ? "a.tif" : p == &b ? "b.tif" : p == &wide ? "wide.tif" : "d.tif";
  }
};

std::vector<QString> Names(const std::vector<ImageListEntry>& entries) {
  std::vector<QString> names;
  for (const ImageListEntry& e : entries) names.push_back(e.name);
  return names;
}

TEST(ImagePicking, TheFirstPictureFixesTheSizeAndAddingStopsAtAnotherSize) {
  Pictures p;
  const struct {
    const char* what;
    std::vector<const Dib*> selected;
    std::vector<const Dib*> items;
    std::vector<QString> added;
    int refused;
  } cases[] = {
      {"third of another size", {}, {&p.a, &p.b, &p.wide, &p.d}, {"a.tif", "b.tif"}, 2},
      {"a first of another size fixes it", {}, {&p.wide, &p.a}, {"wide.tif"}, 1},
      {"the same picture twice", {}, {&p.a, &p.a, &p.b}, {"a.tif", "b.tif"}, -1},
      {"already selected is skipped", {&p.a}, {&p.a, &p.b}, {"b.tif"}, -1},
      {"against the selected list's first", {&p.a}, {&p.wide}, {}, 0},
      {"nothing to add", {&p.a}, {}, {}, -1},
  };
  // Each case passes through the default `same_size`, which is true. In the first one a fixes 8x6,
  // b fits, and the 9x6 picture at index 2 stops the loop, so d is not added although it would
  // fit.
  for (const auto& c : cases) {
    const PickOutcome out = PickEntries(p.Entries(c.selected), p.Entries(c.items));
    EXPECT_EQ(Names(out.added), c.added) << c.what;
    EXPECT_EQ(out.refused, c.refused) << c.what;
  }
}

TEST(ImagePicking, WithoutTheSizeRuleSizesMixAndAPictureIsStillPickedOnce) {
  Pictures p;
  // b is already selected. From a, wide, a, b, d the second a and the b are skipped, which leaves
  // a, wide and d, with nothing refused.
  const PickOutcome out =
      PickEntries(p.Entries({&p.b}), p.Entries({&p.a, &p.wide, &p.a, &p.b, &p.d}), false);
  EXPECT_EQ(Names(out.added), (std::vector<QString>{"a.tif", "wide.tif", "d.tif"}));
  EXPECT_EQ(out.refused, -1);
}

TEST(ImagePicking, PickedEntriesAreFoundInTheOfferedListByPicture) {
  Pictures p;
  const std::vector<ImageListEntry> offered = p.Entries({&p.a, &p.b, &p.wide});
  // The indices follow the picking order: wide lies at 2 and a at 0, so the result is 2, 0 and not
  // sorted.
  EXPECT_EQ(PickedIndices(offered, p.Entries({&p.wide, &p.a})), (std::vector<size_t>{2, 0}));
  EXPECT_EQ(PickedIndices(offered, p.Entries({&p.d, &p.b})), (std::vector<size_t>{1}))
      << "d was not offered";
}

TEST(ImagePicking, TheNameIsTheFileNamePartOfTheTitle) {
  EXPECT_EQ(ImageListName("/data/run 4/focus_03.tif"), "focus_03.tif");
  // A title without a path separator is its own file name.
  EXPECT_EQ(ImageListName("Image 2"), "Image 2");
}

// `owner` is declared first and so destroyed last. The picker, also a child of `owner`, goes first
// and unregisters itself from it, which keeps the owner from deleting a member. The other widgets
// live on the heap and are deleted by the owner.
struct PickerWidgets {
  QWidget owner;
  QListWidget* available = new QListWidget(&owner);
  QListWidget* selected = new QListWidget(&owner);
  QPushButton* add = new QPushButton(&owner);
  QPushButton* add_all = new QPushButton(&owner);
  QPushButton* remove = new QPushButton(&owner);
  QPushButton* clear = new QPushButton(&owner);
  ImagePicker picker{&owner, available, selected, add, add_all, remove, clear};
  // The order is Add, Add all, Remove, Clear, which the expected vectors below rely on.
  std::vector<bool> Enabled() const {
    return {add->isEnabled(), add_all->isEnabled(), remove->isEnabled(), clear->isEnabled()};
  }
};

TEST(ImagePicking, TheListsAndButtonsFollowEveryChange) {
  Pictures p;
  RecordingMessageSink boxes;
  PickerWidgets w;
  w.picker.SetEntries(p.Entries({&p.a, &p.b, &p.wide, &p.d}));
  EXPECT_EQ(w.available->count(), 4);
  // With four rows and nothing selected only Add all has something to do.
  EXPECT_EQ(w.Enabled(), (std::vector<bool>{false, true, false, false}));
  w.available->item(0)->setSelected(true);
  // Rows 0 and 2 are a and wide. Add takes a as the first picture and then refuses wide against
  // it, so one entry and one message result.
  w.available->item(2)->setSelected(true);
  EXPECT_EQ(w.Enabled(), (std::vector<bool>{true, true, false, false}));
  w.add->click();
  EXPECT_EQ(Names(w.picker.Selected()), (std::vector<QString>{"a.tif"}));
  ASSERT_EQ(boxes.texts.size(), 1);
  EXPECT_EQ(boxes.texts[0], xlate_qformat("ids_imagesizenotsame", QString("wide.tif")));
  EXPECT_TRUE(w.available->selectedItems().isEmpty()) << "the available selection is cleared";
  // Add all goes through a, b, wide, d again: a is skipped as already selected, b is added, and
  // wide stops the run with a second message before d is reached.
  w.add_all->click();
  EXPECT_EQ(Names(w.picker.Selected()), (std::vector<QString>{"a.tif", "b.tif"})) << "stops at the third";
  ASSERT_EQ(boxes.texts.size(), 2);
  EXPECT_TRUE(boxes.texts[1].contains("wide.tif"));
  EXPECT_EQ(w.selected->count(), 2);
  // Add is off because adding cleared the available selection. Remove is off because the rebuilt
  // selected list has no selected row, while Clear needs only the two rows.
  EXPECT_EQ(w.Enabled(), (std::vector<bool>{false, true, false, true}));
  w.selected->item(0)->setSelected(true);
  EXPECT_TRUE(w.remove->isEnabled());
  w.remove->click();
  EXPECT_EQ(Names(w.picker.Selected()), (std::vector<QString>{"b.tif"}));
  w.clear->click();
  EXPECT_TRUE(w.picker.Selected().empty());
  // Clearing empties the selected list only; the available rows remain, so Add all stays enabled.
  EXPECT_EQ(w.Enabled(), (std::vector<bool>{false, true, false, false}));
}

}  // namespace
}  // namespace kestrix
