// Grid modes, the stored grid lines and the Grids commands' rules.
#include "view/grid_modes.h"

#include <gtest/gtest.h>

#include "profile_store.h"

namespace kestrix {
namespace {

const GridLine kManualX{GridLine::kVertical, 100, 0};
const GridLine kManualY{0, 40, 0};
const GridLine kDivided{GridLine::kDivided, 25, 0};

// Three records make 3 * 16 = 48 bytes. The first is vertical at 100, hence 1 in byte 0 and 100 in
// byte 4, the low bytes of two little-endian fields.
TEST(GridLines, StoredRecordsRoundTripAndOddSizesAreNoGrid) {
  const std::vector<GridLine> lines{kManualX, kManualY, {GridLine::kDivided | GridLine::kByLength, 0, 1e-4}};
  const std::vector<uint8_t> bytes = GridLinesToBytes(lines);
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(bytes[0], 1);    // flags at 0
  EXPECT_EQ(bytes[4], 100);  // value at 4
  EXPECT_EQ(GridLinesFromBytes(bytes), lines);
  // The sizes lie one byte beside a whole number of records: 1 and 17 are one over, 15 and 47 one
  // short.
  for (size_t size : {1u, 15u, 17u, 47u})
    EXPECT_TRUE(GridLinesFromBytes(std::span(bytes).first(size)).empty()) << size;
}

// Each case starts from its own copy of the lines and compares only how many are left after the
// switch.
TEST(GridModes, SwitchingModesKeepsOrDropsLines) {
  struct Case {
    int mode;
    std::vector<GridLine> before;
    size_t after;
  };
  const Case cases[] = {
      {kManualGrid, {kDivided}, 0},             // manual after divided: emptied
      {kManualGrid, {kManualX, kManualY}, 2},   // manual stays manual
      {kNoGrid, {kDivided}, 1},                 // none and auto keep the lines
      {kAutoGrid, {kManualX}, 1},
      {kDividedGrid, {kManualX}, 1},
  };
  for (const Case& c : cases) {
    std::vector<GridLine> lines = c.before;
    ApplyGridMode(c.mode, lines);
    EXPECT_EQ(lines.size(), c.after) << "mode " << c.mode;
  }
  // The expected value uses the literals 0 and 3, so renumbering the first or last mode fails
  // here.
  for (int stored : {-5, 0, 2, 3, 9}) EXPECT_EQ(ClampGridMode(stored), std::clamp(stored, 0, 3));
}

// The steps share one store and build on each other: each load sees what the latest save or raw
// write left, so their order matters.
TEST(GridModes, ProfileKeepsModeAndOnlySuitableLines) {
  MemoryProfileStore profile;
  EXPECT_EQ(ReadGridMode(&profile), kNoGrid);
  // Writes 7 straight to the store, as a value outside the modes; reading must bring it down to 3.
  profile.WriteProfileInt("Ruler", "Grid", 7);
  EXPECT_EQ(ReadGridMode(&profile), kDividedGrid);
  WriteGridMode(&profile, kManualGrid);
  // The default of -1 is no mode, so a value that was never written cannot pass for a stored one.
  EXPECT_EQ(profile.GetProfileInt("Ruler", "Grid", -1), kManualGrid);

  SaveGridLines(&profile, {kManualX, kManualY});
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(LoadGridLines(&profile, kManualGrid), (std::vector<GridLine>{kManualX, kManualY}));
  EXPECT_TRUE(LoadGridLines(&profile, kDividedGrid).empty()) << "manual lines do not make a divided grid";
  EXPECT_TRUE(LoadGridLines(&profile, kAutoGrid).empty());
  SaveGridLines(&profile, {kDivided});
  EXPECT_TRUE(LoadGridLines(&profile, kManualGrid).empty());
  EXPECT_EQ(LoadGridLines(&profile, kDividedGrid), std::vector<GridLine>{kDivided});
  // A value of a size that is not whole records is ignored.
  profile.WriteProfileBinary("Ruler", "GridLineV2", std::vector<uint8_t>(20, 1));
  // 20 bytes are one record and 4 bytes over, so even the whole record is dropped.
  EXPECT_TRUE(LoadGridLines(&profile, kManualGrid).empty());
  // Removing all grids stores an empty value.
  SaveGridLines(&profile, {});
  // The comparison is with an optional, so a missing value would fail: the entry must exist and be
  // empty.
  EXPECT_EQ(profile.GetProfileBinary("Ruler", "GridLineV2"), std::vector<uint8_t>{});
  EXPECT_EQ(ReadGridMode(nullptr), kNoGrid);
  EXPECT_TRUE(LoadGridLines(nullptr, kManualGrid).empty());
}

TEST(GridModes, DividedRecordsFromTheDivideDialog) {
  EXPECT_EQ(DividedByPixels(50), (GridLine{GridLine::kDivided, 50, 0}));
  EXPECT_EQ(DividedByPixels(1).value, 2);
  EXPECT_EQ(DividedByPixels(40000).value, 32767);
  EXPECT_EQ(DividedByLength(1e-4), (GridLine{GridLine::kDivided | GridLine::kByLength, 0, 1e-4}));
  EXPECT_EQ(PresetGridMode({kDivided}), kDividedGrid);
  // A divided record in second place changes nothing, because only the first one picks the mode.
  EXPECT_EQ(PresetGridMode({kManualX, kDivided}), kManualGrid);
  EXPECT_EQ(PresetGridMode({}), kManualGrid);
}

TEST(GridModes, CommandRules) {
  struct Case {
    int mode;
    size_t lines, presets;
    bool picture;
    GridCommandState want;
  };
  // The expected flags follow the order of GridCommandState: the four checks, then Divide, Remove
  // All and Save Preset. The rows with 19 and 20 presets sit on either side of the limit.
  const Case cases[] = {
      {kNoGrid, 3, 0, true, {true, false, false, false, true, false, false}},
      {kAutoGrid, 3, 0, true, {false, true, false, false, true, false, false}},  // Remove All off in mode 1
      {kManualGrid, 0, 0, false, {false, false, true, false, false, false, false}},
      {kManualGrid, 2, 19, true, {false, false, true, false, true, true, true}},
      {kManualGrid, 2, 20, true, {false, false, true, false, true, true, false}},  // no 21st preset
      {kDividedGrid, 1, 0, true, {false, false, false, true, true, true, true}},
  };
  for (const Case& c : cases) {
    // GridCommands takes the picture flag before the preset count, the reverse of their order in
    // Case.
    const GridCommandState s = GridCommands(c.mode, c.lines, c.picture, c.presets);
    const GridCommandState& w = c.want;
    // GridCommandState has no equality operator, so the fields are compared as tuples; a new field
    // must be added to both lists to be tested.
    EXPECT_EQ(std::tie(s.noGridsChecked, s.autoChecked, s.manualChecked, s.divideChecked, s.divideEnabled,
                       s.removeAllEnabled, s.savePresetEnabled),
              std::tie(w.noGridsChecked, w.autoChecked, w.manualChecked, w.divideChecked, w.divideEnabled,
                       w.removeAllEnabled, w.savePresetEnabled))
        << "mode " << c.mode << " lines " << c.lines << " presets " << c.presets;
  }
}

}  // namespace
}  // namespace kestrix
