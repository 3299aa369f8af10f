// The Divide dialog's input rules and fields, and the Grids commands on a view.
#include "view/grid_commands.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "imaging/dib_fixtures.h"
#include "test_message_sink.h"
#include "units_table.h"
#include "view/divide_dialog.h"
#include "view/ruler_draw.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

// Whole counts run from 2 to 32767 and lengths must be above zero. Text that is not a number gives
// a different error from a number out of range, and a failed case expects both outputs to be 0.
TEST(DivideInput, WholePixelsAndLengths) {
  struct Case {
    const char* text;
    bool integer;
    double ratio;
    const char* error;
    int count;
    double length;
  };
  // In the length rows the ratio is in units per metre: 100 at 1e6 is 100 / 1e6 = 1e-4 m. A ratio
  // of 0 gives no usable length and is refused, as is a length as tiny as 1e-50.
  const Case cases[] = {
      {"1", true, 0, "ids_outofrange", 0, 0},       {"32768", true, 0, "ids_outofrange", 0, 0},
      {"2", true, 0, nullptr, 2, 0},                {"32767", true, 0, nullptr, 32767, 0},
      {" 40 ", true, 0, nullptr, 40, 0},            {"+40", true, 0, nullptr, 40, 0},
      {"12abc", true, 0, "ids_inputv", 0, 0},       {"", true, 0, "ids_inputv", 0, 0},
      {"4.5", true, 0, "ids_inputv", 0, 0},         {"99999999999999999999", true, 0, "ids_outofrange", 0, 0},
      {"100", false, 1e6, nullptr, 0, 1e-4},        {"0", false, 1e6, "ids_outofrange", 0, 0},
      {"-5", false, 1e6, "ids_outofrange", 0, 0},   {"1.5x", false, 1e6, "ids_inputv", 0, 0},
      {"1e-50", false, 1, "ids_outofrange", 0, 0},  {"1", false, 0, "ids_outofrange", 0, 0},
  };
  for (const Case& c : cases) {
    const DivideInput in = ReadDivideInput(QString::fromUtf8(c.text), c.integer, c.ratio);
    EXPECT_STREQ(in.errorKey, c.error) << '"' << c.text << '"';
    EXPECT_EQ(in.count, c.count) << c.text;
    EXPECT_DOUBLE_EQ(in.length, c.length) << c.text;
  }
}

// Gives the dialogs a units table with pixels at index 0 and micrometres, the current unit, at
// index 4, and records message boxes so that a refusal can be counted.
class DivideDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    units.table[0].name = QStringLiteral("Pixel");
    units.table[0].abbreviation = QStringLiteral("px");
    units.table[4].name = QStringLiteral("Micrometre");
    units.table[4].abbreviation = QStringLiteral("um");
    units.CurrentUnit = 4;
  }
  UnitSettings units;
  RecordingMessageSink boxes;
};

TEST_F(DivideDialog, UnitListsByMode) {
  CDivideDlg all(false, Edition::kStandard, &units);
  EXPECT_EQ(all.Units()->count(), kBuiltInUnitCount) << "up to the first unit not in use";
  EXPECT_EQ(all.Units()->currentIndex(), 4);
  EXPECT_EQ(all.Units()->itemText(4), QStringLiteral("Micrometre (um)"));
  // With pixels only, the list shrinks to one entry, so the current unit at index 4 cannot be
  // preselected.
  CDivideDlg pixels(true, Edition::kStandard, &units);
  EXPECT_EQ(pixels.Units()->count(), 1);
  EXPECT_EQ(pixels.Units()->currentIndex(), 0);
  // The edition overrides the first argument: although false is passed, the dialog ends up
  // counting pixels only.
  CDivideDlg astronomy(false, Edition::kAstronomy, &units);
  EXPECT_TRUE(astronomy.Units()->isHidden());
  EXPECT_TRUE(astronomy.pixelsOnly);
}

// Blank text is stopped at the button, while a bad number is stopped in accept, which shows one
// message and leaves the result at 0.
TEST_F(DivideDialog, OkNeedsTextAndAcceptsOnlyValidInput) {
  CDivideDlg dialog(false, Edition::kStandard, &units);
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  dialog.Edit()->setText(QStringLiteral("   "));
  EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "blank text";
  dialog.Edit()->setText(QStringLiteral("-3"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), 0) << "stays open";
  ASSERT_EQ(boxes.texts.size(), 1);
  dialog.Edit()->setText(QStringLiteral("50"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  EXPECT_FALSE(dialog.integerMode);
  // The entry is stored in metres, not in the unit shown: 50 um becomes 50e-6.
  EXPECT_DOUBLE_EQ(dialog.length, 50e-6);
  // The pixel entry chosen: a whole count.
  CDivideDlg counted(false, Edition::kStandard, &units);
  counted.Units()->setCurrentIndex(0);
  counted.Edit()->setText(QStringLiteral("25"));
  counted.accept();
  EXPECT_TRUE(counted.integerMode);
  EXPECT_EQ(counted.count, 25);
}

// Backs the preset callbacks with two vectors that the tests can change directly, starting with
// one preset of a vertical line at 50 and a horizontal line at 20.
class GridCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<CScopeView>(nullptr, kImageKind, &services);
    view->SetPicture(fixtures::Rgb24Filled(200, 100, 0, 0, 0));
    view->SetZoom(1, 1);
    SetGridPresetAccess(GridPresetAccess{
        .names = [this] { return names; },
        .lines = [this](int i) { return lines[size_t(i)]; },
        .add = [this](const QString& n, const std::vector<GridLine>& l) {
          names.push_back(n);
          lines.push_back(l);
        }});
  }
  // The callbacks capture this fixture but are stored in a static that outlives it, so they must
  // be cleared before the fixture is destroyed.
  void TearDown() override { SetGridPresetAccess({}); }
  // Declared before the view, which keeps a pointer to it: members are destroyed in reverse order,
  // so the view goes first.
  ViewServices services{.imageInterp = 0};
  std::unique_ptr<CScopeView> view;
  std::vector<QString> names{QStringLiteral("cross")};
  // Runs parallel to names: the entry at an index belongs to the name at the same index.
  std::vector<std::vector<GridLine>> lines{{{GridLine::kVertical, 50, 0}, {0, 20, 0}}};
};

// The three modes exclude each other, so after each command exactly one of the three checks is
// set.
TEST_F(GridCommands, ModesAndTheirChecks) {
  for (int command : {kCmdNoGrids, kCmdAutoGrids, kCmdManualGrids}) {
    ASSERT_TRUE(RunGridCommand(*view, command));
    for (int other : {kCmdNoGrids, kCmdAutoGrids, kCmdManualGrids})
      EXPECT_EQ(GridCommandStateOf(*view, other)->checked, other == command) << command << " " << other;
  }
  // An id outside the Grids commands has no state at all, which differs from being disabled.
  EXPECT_FALSE(GridCommandStateOf(*view, 12345));
  EXPECT_FALSE(RunGridCommand(*view, 12345));
}

// Applying a preset has to switch the view to manual mode as well as copy the lines, and the lines
// then enable Save, Remove All and Merge.
TEST_F(GridCommands, PresetsApplyAndCountTowardsTheLimit) {
  EXPECT_TRUE(GridCommandStateOf(*view, kCmdFirstViewGridPreset)->enabled);
  // Only one preset exists, so index 1 is already past the end of the list.
  EXPECT_FALSE(GridCommandStateOf(*view, kCmdFirstViewGridPreset + 1)->enabled);
  ASSERT_TRUE(RunGridCommand(*view, kCmdFirstViewGridPreset));
  EXPECT_EQ(view->GridMode(), kManualGrid);
  EXPECT_EQ(view->GridLines(), lines[0]);
  EXPECT_TRUE(GridCommandStateOf(*view, kCmdSaveViewGridPreset)->enabled);
  EXPECT_TRUE(GridCommandStateOf(*view, kCmdRemoveAllGrids)->enabled);
  EXPECT_TRUE(GridCommandStateOf(*view, kCmdMergeGrid)->enabled);
  // Only the names are extended, because the limit depends on their number. Twenty names use up
  // the ids 30210 to 30229.
  names.resize(20, QStringLiteral("more"));
  EXPECT_FALSE(GridCommandStateOf(*view, kCmdSaveViewGridPreset)->enabled) << "no 21st preset";
  // A disabled command does nothing.
  ASSERT_TRUE(RunGridCommand(*view, kCmdRemoveAllGrids));
  EXPECT_TRUE(view->GridLines().empty());
  // True says that the id was recognised, not that the grid changed.
  EXPECT_TRUE(RunGridCommand(*view, kCmdRemoveAllGrids));
  EXPECT_FALSE(GridCommandStateOf(*view, kCmdMergeGrid)->enabled);
}

// Names differing only in case count as different, so "cross" is free beside "Cross".
TEST(GridPresetNames, TakenNamesAreExactMatches) {
  const std::vector<QString> taken{QStringLiteral("Cross"), QStringLiteral("Thirds")};
  EXPECT_FALSE(GridPresetNameFree(QStringLiteral("Cross"), taken));
  EXPECT_TRUE(GridPresetNameFree(QStringLiteral("cross"), taken));
  EXPECT_TRUE(GridPresetNameFree(QStringLiteral("Quarters"), taken));
}

}  // namespace
}  // namespace kestrix
