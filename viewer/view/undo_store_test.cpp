/*
 * Runs the store against a fake list and a fake view and checks that the steps, the rows, the
 * checked row and the view's state agree. The fixture registers the list, creates the view's
 * history and puts it on the pane; Open, Command and Measure then change the view and push a step,
 * in the order the store needs. Undo, jumps and removals reach the view through its callbacks,
 * which set its state and write a log. The last two tests build their own store, for failed copies
 * and for the free functions.
 */
#include "view/undo_store.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kestrix {
namespace {

// A list that keeps its rows as the pane would show them.
class FakeList : public UndoListSink {
 public:
  struct Row {
    int number;
    std::string name;
  };
  std::vector<Row> rows;
  int checked = -1;
  bool single = false;
  // Set by the tests as the user's selection. DeleteRow does not adjust it, so it has to be set
  // anew after a removal.
  std::vector<int> selected;

  // Empties the rows and the check but leaves the selection mode, which the store sets itself when
  // it shows a history.
  void Clear() override {
    rows.clear();
    checked = -1;
  }
  void InsertRow(int row, int number, const std::string& name) override {
    // A row equal to the number of rows appends, which is how the store adds its steps.
    rows.insert(rows.begin() + row, Row{number, name});
  }
  void DeleteRow(int row) override { rows.erase(rows.begin() + row); }
  void SetNumber(int row, int number) override { rows[size_t(row)].number = number; }
  void SetCheckedRow(int row) override { checked = row; }
  void SetSingleSelection(bool s) override { single = s; }
  std::vector<int> SelectedRows() const override { return selected; }

  // Number and name are joined, so one comparison covers the order, the numbering and the names.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const Row& r : rows) out.push_back(std::to_string(r.number) + " " + r.name);
    return out;
  }
};

// A picture is stood in for by a block whose first byte tells it apart.
Dib Picture(uint8_t tag) {
  // The tests that expect a step size of 64 rely on this length.
  Dib d = Dib::allocate(64);
  std::memset(d.data(), tag, d.size());
  return d;
}

// The callbacks capture this object's address, so it must stay in place for as long as the store
// may call them.
struct FakeView {
  uint8_t picture = 0;  // tag of the current picture
  std::vector<uint8_t> measurements;  // the measurement image a step keeps
  std::vector<std::string> log;
  UndoCallbacks Callbacks() {
    return {
        .apply = [this](void*, const UndoStep& s) {
          log.push_back("apply " + s.name);
          // Only what the step carries is taken over. A measurement step leaves the picture alone,
          // so a wrong picture shows up unless the store applies the picture step first.
          if (!s.measurements.empty()) measurements = s.measurements;
          if (!s.data.empty()) picture = s.data.data()[0];
          return 1;
        },
        .revert = [this](void*, const Dib* d) {
          // A step without a snapshot arrives as null and counts as a failure.
          if (!d) return 0;
          picture = d->data()[0];
          return 1;
        },
        .openAsNew = [this](const Dib& d) { log.push_back("open " + std::to_string(d.data()[0])); },
        .snapshot = [this](void*) { return Picture(picture); },
        .measurements = [this](void*) { return measurements; },
        .stepRemoved = [this](void*, int reason, int serial) {
          log.push_back("removed " + std::to_string(reason) + " " + std::to_string(serial));
        },
    };
  }
};

class UndoStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    store.SetListSink(&list);
    store.CreateUndoHistory("/pictures/a.png", &view, view.Callbacks());
    // Makes the view the pane owner; without this no rows would appear, and Undo, Redo and
    // RemoveSelected would find no history.
    store.ShowUndoHistory(&view);
  }
  // Opens with picture 1, then commands make pictures 2.. and record them.
  void Open() {
    view.picture = 1;
    Dib p = Picture(1);
    ASSERT_EQ(store.PushUndoStep(&view, "ids_open", &p, kUndoSnapshot, 0), 1);
  }
  void Command(uint8_t tag, const std::string& name) {
    Dib before = Picture(view.picture);
    // Must come before the picture changes, or the opening step would keep the new picture as the
    // opened one. From the second command on it does nothing.
    store.EnsureOriginalSnapshot(&view, before);
    view.picture = tag;
    Dib after = Picture(tag);
    ASSERT_EQ(store.PushUndoStep(&view, name, &after, kUndoSnapshot, 0), 1);
  }
  // The user drew or moved something: the measurements become `tag`.
  void Measure(uint8_t tag) {
    // Set before the push, because the store asks for the measurements while it records the step.
    view.measurements = {tag};
    ASSERT_EQ(store.PushUndoStep(&view, "ids_measurement", nullptr, kUndoMeasurements, 0), 1);
  }
  // The view and the list are declared before the store, so they are destroyed after it; the store
  // holds pointers to both.
  FakeView view;
  FakeList list;
  UndoStore store;
};

TEST_F(UndoStoreTest, MeasurementStepsGoBackToTheirMeasurementsOnThePictureTheyWereMadeOn) {
  // Not empty, because apply skips empty measurements and the return to the opening step could not
  // be seen.
  view.measurements = {0};
  // Without an opening step there is no picture to lie on.
  EXPECT_EQ(store.PushUndoStep(&view, "ids_measurement", nullptr, kUndoMeasurements, 0), 0);
  Open();
  Measure(10);
  const UndoHistory& h = store.FindUndoHistory(&view);
  EXPECT_EQ(h.steps[1].size, 0u);  // no picture copy per edit
  EXPECT_EQ(h.steps.front().size, 64u);  // the opened picture, kept to come back to
  Measure(11);
  Command(2, "ids_sharpen");
  Measure(12);
  EXPECT_FALSE(list.single);  // not a segmentation
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"1 ids_open", "2 ids_measurement", "3 ids_measurement",
                                                     "4 ids_sharpen", "5 ids_measurement"}));

  struct Case {
    const char* how;
    int row;  // -1 undo, -2 redo, else a jump to that row
    uint8_t picture, measurements;
    int current;
  };
  // The cases run in sequence from current 4, each starting where the one before ended. The steps
  // hold picture 1 with 0, then 10, then 11, then picture 2 with 11, then 12; the command leaves
  // the measurements as they were. Undoing from step 3 to step 2 therefore applies step 0 for
  // picture 1 and then step 2 for 11.
  const Case cases[] = {
      {"undo the last edit: the sharpened picture's own measurements", -1, 2, 11, 3},
      {"undo past the command: the opened picture, the second edit", -1, 1, 11, 2},
      {"undo the second edit, same picture", -1, 1, 10, 1},
      {"undo to the opening", -1, 1, 0, 0},
      {"jump to the last edit: the sharpened picture under it", 4, 2, 12, 4},
      {"jump back to the first edit: the opened picture", 1, 1, 10, 1},
      {"redo the second edit", -2, 1, 11, 2},
      {"redo the command", -2, 2, 11, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    if (c.row == -1) {
      store.Undo();
    } else if (c.row == -2) {
      store.Redo();
    } else {
      store.JumpTo(c.row);
    }
    EXPECT_EQ(view.picture, c.picture);
    EXPECT_EQ(view.measurements, std::vector<uint8_t>{c.measurements});
    EXPECT_EQ(h.current, c.current);
    EXPECT_EQ(list.checked, c.current);
  }
}

TEST_F(UndoStoreTest, RemovingThePictureStepUnderTheCurrentMeasurementStepShowsThePictureBeforeIt) {
  view.measurements = {0};
  Open();
  Command(2, "ids_sharpen");
  Measure(10);
  // Current is 2, a measurement step on picture 2. Removing row 1 moves current to 1, and
  // ApplyStep brings back step 0's picture before the measurements 10.
  list.selected = {1};
  store.RemoveSelected();
  EXPECT_EQ(view.picture, 1);
  EXPECT_EQ(view.measurements, std::vector<uint8_t>{10});
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"1 ids_open", "2 ids_measurement"}));
}

TEST_F(UndoStoreTest, FirstCommandFillsTheOpeningStepSoUndoReturnsToTheOpenedPicture) {
  Open();
  const UndoHistory& h = store.FindUndoHistory(&view);
  ASSERT_EQ(h.owner, &view);
  EXPECT_TRUE(h.steps.front().data.empty());  // the opening step waits for its snapshot
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"1 ids_open"}));
  Command(2, "ids_sharpen");
  EXPECT_EQ(h.steps.front().size, 64u);
  ASSERT_TRUE(store.CanUndo());
  // Apply gets the 64 bytes copied before the command, whose first byte is 1.
  store.Undo();
  EXPECT_EQ(view.picture, 1);
  EXPECT_EQ(list.checked, 0);
}

TEST_F(UndoStoreTest, UndoAtTheStartAndRedoAtTheEndAreDisabled) {
  Open();
  EXPECT_FALSE(store.CanUndo());
  EXPECT_FALSE(store.CanRedo());
  Command(2, "ids_sharpen");
  EXPECT_TRUE(store.CanUndo());
  EXPECT_FALSE(store.CanRedo());
  store.Undo();
  EXPECT_FALSE(store.CanUndo());
  EXPECT_TRUE(store.CanRedo());
  store.Redo();
  EXPECT_EQ(view.picture, 2);
  EXPECT_EQ(list.checked, 1);
}

TEST_F(UndoStoreTest, PushAfterTwoUndosDropsTheTwoLaterStepsAndRows) {
  Open();
  Command(2, "ids_sharpen");
  Command(3, "ids_den");
  Command(4, "ids_whitebalance");
  store.Undo();
  store.Undo();
  // Current is 1 here, so steps 3 and 2 are removed and the new step becomes step 2.
  Command(5, "ids_gridm");
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"1 ids_open", "2 ids_sharpen", "3 ids_gridm"}));
  EXPECT_EQ(store.FindUndoHistory(&view).current, 2);
  EXPECT_EQ(list.checked, 2);
  EXPECT_FALSE(store.CanRedo());
}

TEST_F(UndoStoreTest, RemoveNeverTakesRowZeroAndRenumbers) {
  Open();
  Command(2, "ids_sharpen");
  Command(3, "ids_den");
  // Row 0 is skipped and row 1 goes, so current falls from 2 to 1 and the row numbered 3 becomes
  // 2.
  list.selected = {0, 1};
  ASSERT_TRUE(store.CanRemove());
  store.RemoveSelected();
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"1 ids_open", "2 ids_den"}));
  EXPECT_EQ(store.FindUndoHistory(&view).current, 1);

  // Removing the current step shows the one before it.
  list.selected = {1};
  store.RemoveSelected();
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"1 ids_open"}));
  EXPECT_EQ(view.picture, 1);
  list.selected = {0};
  EXPECT_FALSE(store.CanRemove());  // one step left
}

TEST_F(UndoStoreTest, SegmentationStepsMakeTheListSingleSelectionAndASplitRemovalTellsTheView) {
  Open();
  EXPECT_FALSE(list.single);
  // Segmentation steps need no picture. The serials 7 and 8 are kept as given, which is why the
  // removal log ends in 8.
  ASSERT_EQ(store.PushUndoStep(&view, "ids_objcount", nullptr, kUndoSegmentStart, 7), 1);
  EXPECT_TRUE(list.single);
  ASSERT_EQ(store.PushUndoStep(&view, "ids_objsplit", nullptr, kUndoSegmentSplit, 8), 1);
  list.selected = {1, 2};
  // Two rows would do in an ordinary history, but one with a segmentation step takes exactly one.
  EXPECT_FALSE(store.CanRemove());
  list.selected = {2};
  store.RemoveSelected();
  EXPECT_EQ(view.log.back(), "removed 1 8");
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"1 ids_open", "2 ids_objcount"}));
  // The start step stays; the step before it is shown.
  list.selected = {1};
  store.RemoveSelected();
  EXPECT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(store.FindUndoHistory(&view).current, 0);
  EXPECT_EQ(view.log.back(), "apply ids_open");
}

TEST_F(UndoStoreTest, ANewStartingPictureStartsANewHistory) {
  Open();
  Command(2, "ids_sharpen");
  // The view is still the pane owner, so replacing its history also refills the list, here with no
  // rows.
  store.CreateUndoHistory("/pictures/b.png", &view, view.Callbacks());
  EXPECT_TRUE(list.rows.empty());
  EXPECT_TRUE(store.FindUndoHistory(&view).steps.empty());
  Open();
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"1 ids_open"}));
}

TEST_F(UndoStoreTest, DropLastAndRevert) {
  Open();
  Command(2, "ids_sharpen");
  Command(3, "preview");
  // The last step is current, so step 1 is applied before step 2 goes, which puts picture 2 back.
  store.DropLastUndoStep(&view);
  EXPECT_EQ(view.picture, 2);
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"1 ids_open", "2 ids_sharpen"}));
  // Stands for a change that was never recorded; the revert copies back step 1's snapshot and
  // leaves current where it is.
  view.picture = 9;
  EXPECT_EQ(store.RevertToCurrentUndoStep(&view), 1);
  EXPECT_EQ(view.picture, 2);
  store.DropLastUndoStep(&view);
  store.DropLastUndoStep(&view);  // never the last step
  EXPECT_EQ(list.rows.size(), 1u);
}

TEST_F(UndoStoreTest, OpenAsNewAndDragTakeTheFirstSnapshotOnDemand) {
  Open();
  ASSERT_TRUE(store.CanOpenAsNew());
  view.picture = 1;
  // The opening step has no data yet, so the store asks the view for it now; the drag below finds
  // it already filled.
  store.OpenCurrentAsNew();
  EXPECT_EQ(view.log.back(), "open 1");
  const Dib* dragged = store.DragSnapshot(0);
  ASSERT_NE(dragged, nullptr);
  EXPECT_EQ(dragged->data()[0], 1);
}

TEST(UndoStore, AFailedSnapshotCopyRecordsNothing) {
  bool fail = false;
  // The flag is captured by reference, so setting it later makes the copies of this store fail
  // from then on.
  UndoStore store([&fail](size_t bytes) { return fail ? Dib{} : Dib::allocate(bytes); });
  FakeList list;
  store.SetListSink(&list);
  FakeView view;
  store.CreateUndoHistory("t", &view, view.Callbacks());
  store.ShowUndoHistory(&view);
  Dib p = Picture(1);
  ASSERT_EQ(store.PushUndoStep(&view, "ids_open", &p, kUndoSnapshot, 0), 1);
  ASSERT_EQ(store.PushUndoStep(&view, "a", &p, kUndoSnapshot, 0), 1);
  // Goes back one step, so there is a redo step that the failing push could lose.
  store.Undo();
  fail = true;
  EXPECT_EQ(store.PushUndoStep(&view, "b", &p, kUndoSnapshot, 0), 0);
  const UndoHistory& h = store.FindUndoHistory(&view);
  EXPECT_EQ(h.steps.size(), 2u);  // the redo step is still there
  EXPECT_EQ(h.current, 0);
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"1 ids_open", "2 a"}));
}

TEST(UndoStore, WithoutAStoreOrAHistoryNothingIsRecorded) {
  SetTheUndoStore(nullptr);
  // Only its address is used, as the key of a history.
  int owner = 0;
  Dib p = Picture(1);
  EXPECT_EQ(PushUndoStep(&owner, "x", &p, kUndoSnapshot, 0), 0);
  EXPECT_EQ(RevertToCurrentUndoStep(&owner), 0);
  UndoStore store;
  SetTheUndoStore(&store);
  EXPECT_EQ(PushUndoStep(&owner, "x", &p, kUndoSnapshot, 0), 0);  // no history
  EXPECT_EQ(store.FindUndoHistory(&owner).owner, nullptr);
  Dib empty;
  // With no callbacks at all a push still works, since the store tests each one before calling it.
  store.CreateUndoHistory("t", &owner, {});
  EXPECT_EQ(PushUndoStep(&owner, "x", &empty, kUndoSnapshot, 0), 0);
  // The 80th letter ends the name, so 79 of the 100 remain.
  EXPECT_EQ(PushUndoStep(&owner, std::string(100, 'n'), &p, kUndoSnapshot, 0), 1);
  EXPECT_EQ(store.FindUndoHistory(&owner).steps.front().name.size(), 79u);
  // The store ends with this scope, and the global must not go on pointing to it.
  SetTheUndoStore(nullptr);
}

}  // namespace
}  // namespace kestrix
