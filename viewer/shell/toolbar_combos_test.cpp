/*
 * Checks the functions that turn the calibration, unit and target tables into combo box items, map
 * the current state to an item index and map a chosen item back. Two helpers build the calibration
 * data; each test takes fresh copies and changes only the indices or fields it is about, so no
 * case depends on another.
 */
#include "toolbar_combos.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

// The empty name at index 4 ends the usable list, so "100x" at index 5 is in the vector but must
// never be offered or selected. The expected positions below count on exactly four usable entries.
CalibrationTables FiveMagnifications() {
  CalibrationTables t;
  t.magnifications = {{"4x", "um"}, {"10x", "um"}, {"20x", "mm"}, {"40x", "um"}, {"", "um"}, {"100x", "um"}};
  return t;
}

// Both `com` and `vendor` are filled so that the table counts as active. The units differ from one
// objective to the next, which lets a test tell which one was read.
NosepieceTable ThreeObjectives() {
  NosepieceTable n;
  n.com = "COM3";
  n.vendor = "orlin";
  n.vec = {{0.5, "O4", "um"}, {0.2, "O10", "nm"}, {0.1, "O40", "mm"}};
  return n;
}

TEST(ToolbarCombos, CalibrationListStopsAtTheFirstEmptyName) {
  const CalibrationTables t = FiveMagnifications();
  EXPECT_EQ(CalibrationItems(t, "NA"), (QStringList{"4x", "10x", "20x", "40x", "NA"}));
  CalibrationTables with_nose = t;
  with_nose.nosepiece = ThreeObjectives();
  EXPECT_EQ(CalibrationItems(with_nose, "NA"), (QStringList{"O4", "O10", "O40", "4x", "10x", "20x", "40x", "NA"}));
  CalibrationTables half_nose = with_nose;
  half_nose.nosepiece.com.clear();  // not active: its objectives are not offered
  EXPECT_EQ(CalibrationItems(half_nose, "NA"), CalibrationItems(t, "NA"));
}

// Objectives come first, so with three of them magnification 2 is item 3 + 2 = 5 and the last item
// is 7; without them these are 2 and 4. An invalid objective falls back to the magnification, and
// an unreachable magnification falls back to the last item.
TEST(ToolbarCombos, CalibrationSelection) {
  struct Case {
    const char* name;
    bool nose;
    int objective;
    int magnification;
    int expected;
  } cases[] = {
      {"objective", true, 1, 2, 1},
      {"no valid objective: magnification after the objectives", true, -1, 2, 5},
      {"objective past the list", true, 3, 2, 5},
      {"magnification alone", false, 0, 2, 2},
      {"none", false, -1, -1, 4},
      {"empty entry", false, -1, 4, 4},
      {"behind an empty entry", false, -1, 5, 4},
      {"past the table", false, -1, 1024, 4},
      {"none, with objectives", true, -1, -1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalibrationTables t = FiveMagnifications();
    if (c.nose) t.nosepiece = ThreeObjectives();
    t.current_objective = c.objective;
    t.current_magnification = c.magnification;
    EXPECT_EQ(CalibrationSelection(t), c.expected);
  }
}

// The inverse mapping: item 6 less three objectives is magnification 3, while item 7 and item -1
// both give index -1.
TEST(ToolbarCombos, CalibrationChoiceAndUnit) {
  CalibrationTables t = FiveMagnifications();
  t.nosepiece = ThreeObjectives();
  struct Case {
    int item;
    bool objective;
    int index;
  } cases[] = {{0, true, 0}, {2, true, 2}, {3, false, 0}, {6, false, 3}, {7, false, -1}, {-1, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const CalibrationChoice choice = ChooseCalibration(t, c.item);
    EXPECT_EQ(choice.objective, c.objective);
    EXPECT_EQ(choice.index, c.index);
  }
  // With both indices valid the objective wins; clearing it lets the magnification's unit through.
  t.current_objective = 1;
  t.current_magnification = 2;
  EXPECT_EQ(CurrentCalibrationUnit(t), "nm");
  t.current_objective = -1;
  EXPECT_EQ(CurrentCalibrationUnit(t), "mm");
  t.current_magnification = 4;  // empty name
  EXPECT_EQ(CurrentCalibrationUnit(t), "");
}

// Entry 4 stays unset, which ends the displayed list there. The lookup by abbreviation does not
// stop at that gap, so it still reaches entry 6.
TEST(ToolbarCombos, UnitsList) {
  UnitsTable u;
  u.entries[0] = {.kind = 0, .inUse = 1, .ratio = 1, .name = "Pixel", .abbreviation = "px", .key = "px"};
  u.entries[1] = {.kind = 0, .inUse = 1, .ratio = 1, .name = "Micrometer", .abbreviation = "um", .key = "um"};
  u.entries[2] = {.kind = 0, .inUse = 1, .ratio = 1, .name = "mm", .abbreviation = "mm", .key = "mm"};
  u.entries[3] = {.kind = 0, .inUse = 1, .ratio = 1, .name = "Nanometer", .abbreviation = "nm", .key = "nm"};
  u.entries[5] = {.kind = 0, .inUse = 1, .ratio = 1, .name = "Inch", .abbreviation = "in", .key = "in"};  // behind an unused entry: not listed
  u.entries[6] = {.kind = 0, .inUse = 1, .ratio = 1, .name = "Other um", .abbreviation = "um", .key = "um"};
  EXPECT_EQ(UnitItems(u), (QStringList{"Pixel", "Micrometer (um)", "mm", "Nanometer (nm)"}));
  EXPECT_EQ(UnitByAbbreviation(u, "nm"), 3);
  EXPECT_EQ(UnitByAbbreviation(u, "um"), 6);  // each match is made current; the last stays
  EXPECT_EQ(UnitByAbbreviation(u, "NM"), std::nullopt);
  EXPECT_EQ(UnitByAbbreviation(u, "px"), std::nullopt);  // entry 0 is never chosen this way
  EXPECT_EQ(UnitByAbbreviation(u, ""), std::nullopt);
}

TEST(ToolbarCombos, TargetsAndImageTypes) {
  // A target literally named "NA" sits at index 2, so the expected selection of 3 proves that the
  // name is not searched for.
  const QStringList targets{"M31", "M42", "NA"};
  EXPECT_EQ(TargetItems(targets, "n/a"), (QStringList{"M31", "M42", "NA", "n/a"}));
  EXPECT_EQ(TargetSelection(targets, "M42"), 1);
  EXPECT_EQ(TargetSelection(targets, "NA"), 3);  // "NA" always selects the last item
  EXPECT_EQ(TargetSelection(targets, "M1"), 3);
  EXPECT_EQ(ChooseTarget(targets, 0), "M31");
  EXPECT_EQ(ChooseTarget(targets, 3), "NA");
  EXPECT_EQ(ChooseTarget(targets, -1), "NA");
  const QStringList types{"Light Frame", "Bias Frame", "Dark Frame"};
  EXPECT_EQ(ImageTypeSelection(types, "Dark Frame"), 2);
  EXPECT_EQ(ImageTypeSelection(types, "dark frame"), 0);
  EXPECT_EQ(ImageTypeSelection(types, "NA"), 0);
}

}  // namespace
}  // namespace kestrix
