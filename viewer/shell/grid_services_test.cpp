// The application's grid presets: the ".grid" file in the user's folder read at
// start-up and written back, and the shell's preset records as the file keeps them.
#include "grid_services.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "app.h"
#include "tab_group_area.h"
#include "foundation/profile_store.h"
#include "view/grid_draw.h"
#include "view/grid_page.h"
#include "view/calibrate_dialog.h"
#include "view/scope_view.h"
#include "imaging/dib_fixtures.h"
#include <QLineEdit>

namespace kestrix {
namespace {

// Gives each test a state whose company and product names lead to a preset file of its own,
// removed before and after the test.
class AppGridPresets : public ::testing::Test {
 protected:
  void SetUp() override {
    // Test mode moves the standard locations to test folders, so the user's real preset file is
    // not touched. It has to be on before the path is built.
    QStandardPaths::setTestModeEnabled(true);
    s.branding.company = QStringLiteral("GridTestCompany");
    s.branding.product = QStringLiteral("GridTestProduct");
    path = GridPresetFilePath(s);
    ASSERT_FALSE(path.isEmpty());
    QFile::remove(path);
  }
  void TearDown() override { QFile::remove(path); }
  AppState s;
  QString path;
};

TEST_F(AppGridPresets, SavedListIsReadAtTheNextStart) {
  // One preset with two lines at fixed places and one with a single line divided by length, so
  // both kinds go through the file. The micro sign checks that names outside ASCII survive.
  const GridPresetList records{{u"Cross", {{GridLine::kVertical, 320, 0}, {0, 240, 0}}},
                               {u"Every 50 \u00b5m", {{GridLine::kDivided | GridLine::kByLength, 0, 5e-5}}}};
  s.grid_presets = PresetsFromRecords(records);
  ASSERT_EQ(s.grid_presets[1].name, QStringLiteral("Every 50 \u00b5m"));
  // Two lines of 16 bytes each.
  ASSERT_EQ(s.grid_presets[0].lines.size(), 32);
  SaveAppGridPresets(s);
  AppState next;
  next.branding = s.branding;
  // An entry that the load has to replace, not add to.
  next.grid_presets = {{QStringLiteral("stale"), {}}};
  LoadAppGridPresets(next);
  EXPECT_EQ(next.grid_presets, s.grid_presets);
  // Compared as records too, so an error that both byte forms share would still show.
  EXPECT_EQ(RecordsFromPresets(next.grid_presets), records);
}

TEST_F(AppGridPresets, MissingOrDamagedFileStartsEmpty) {
  s.grid_presets = {{QStringLiteral("x"), {}}};
  LoadAppGridPresets(s);
  // SetUp removed the file, so this is the missing-file case; the old entry must go all the same.
  EXPECT_TRUE(s.grid_presets.empty());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a grid preset file at all, nor of the right size");
  file.close();
  s.grid_presets = {{QStringLiteral("x"), {}}};
  LoadAppGridPresets(s);
  EXPECT_TRUE(s.grid_presets.empty());
}

// 20 bytes hold one whole 16-byte line and 4 bytes more, and even the whole line is not kept.
TEST(GridPresetRecords, LinesOfAnOddSizeAreNoLines) {
  const std::vector<GridPreset> presets{{QStringLiteral("odd"), QByteArray(20, '\1')}};
  EXPECT_TRUE(RecordsFromPresets(presets)[0].lines.empty());
}

// The grid page registered for the preferences: Apply stores the values and the
// views draw with them at once.
TEST_F(AppGridPresets, GridPageAppliesToProfileAndPen) {
  MemoryProfileStore profile;
  s.profile = &profile;
  // Created before AttachGridServices, which takes the frame's pointer from the state.
  s.main_frame = std::make_unique<CMainFrame>(Branding{}, QStringLiteral("en"));
  OptionHooks hooks;
  SetGridOptionHooks(&s, hooks);
  AttachGridServices(&s, new OptionCommands(s.main_frame.get(), Edition::kStandard, std::move(hooks)),
                     Edition::kStandard);
  ASSERT_TRUE(s.more_pages.count(PrefsPage::Grid));
  QWidget parent;
  HostedPage hosted = s.more_pages[PrefsPage::Grid](&parent);
  auto* page = qobject_cast<CGridPage*>(hosted.widget);
  ASSERT_NE(page, nullptr);
  // The boxes are found by object name. Index 2 is stored as style 2, but index 1 of the second
  // box is stored as a width of 2, since that list starts at 1.
  page->findChild<QComboBox*>(QStringLiteral("1143"))->setCurrentIndex(2);
  page->findChild<QComboBox*>(QStringLiteral("1147"))->setCurrentIndex(1);
  ASSERT_TRUE(hosted.apply());
  EXPECT_EQ(profile.GetProfileInt("Ruler", "GridStyle", -1), 2);
  EXPECT_EQ(profile.GetProfileInt("Ruler", "GridPixel", -1), 2);
  // Nothing is registered again after Apply: the pen source reads the changed settings when asked.
  EXPECT_EQ(CurrentGridPen().style, 2);
  EXPECT_EQ(CurrentGridPen().width, 2);
  // A moved calibration line reaches the view's dialog, whose OK stores the entry.
  {
    CScopeView view(nullptr, kImageKind);
    view.SetPicture(fixtures::Rgb24Filled(200, 100, 0, 0, 0));
    ASSERT_TRUE(view.OpenCalibrateDlg());
    // From (0, 0) to (0, 50) the line is 50 pixels long.
    TheViewServices().calibration.measuredLine(&view, 0, 0, 0, 50);
    EXPECT_EQ(view.CalibrationDialog()->Pixels(), 50);
    view.CalibrationDialog()->Name()->setEditText(QStringLiteral("5"));
    view.CalibrationDialog()->Length()->setText(QStringLiteral("1"));
    view.CalibrationDialog()->accept();
    // The typed name "5" is stored as "5X".
    EXPECT_EQ(s.magnifications.Name(0), u"5X");
    EXPECT_GT(s.magnifications.records[0].resolution, 0);
  }
  // The nosepiece dialogs calibrate an objective on the active view.
  {
    auto* view = new CScopeView(nullptr, kImageKind);
    view->SetPicture(fixtures::Rgb24Filled(200, 100, 0, 0, 0));
    // The callback works on the frame's active tab, so the view has to be in the frame before the
    // call.
    s.main_frame->TabGroups()->AddChild(view, QStringLiteral("picture"));
    NosepieceTable nose;
    nose.vec = {{0, QStringLiteral("4X"), {}}, {0, QStringLiteral("10X"), {}}};
    ASSERT_TRUE(s.measure.open_calibrate_dialog);
    // Index 1 is the 10X entry, whose name the dialog must then show.
    s.measure.open_calibrate_dialog(1, nose);
    ASSERT_NE(view->CalibrationDialog(), nullptr);
    EXPECT_EQ(view->CalibrationDialog()->Name()->currentText(), QStringLiteral("10X"));
    // Sides of 30 and 40 make a slanted line of 50 pixels, from which the dialog works out the
    // resolution.
    TheViewServices().calibration.measuredLine(view, 0, 0, 30, 40);
    view->CalibrationDialog()->Length()->setText(QStringLiteral("1"));
    view->CalibrationDialog()->accept();
    EXPECT_GT(nose.vec[1].xy, 0);
    // Only the entry that was asked for changes; its neighbour keeps 0.
    EXPECT_EQ(nose.vec[0].xy, 0);
    EXPECT_EQ(s.magnifications.Count(), 1) << "an objective adds no magnification";
  }
  TheViewServices().calibration.measuredLine = {};
  // Destroying the frame emits destroyed, whose handler runs at once, so the checks below need no
  // event loop.
  s.main_frame.reset();
  EXPECT_FALSE(s.measure.open_calibrate_dialog);
  // Style 2 was set above and is still in the settings; 0 shows that the pen no longer comes from
  // them.
  EXPECT_EQ(CurrentGridPen().style, 0) << "the sources go with the frame";
}

}  // namespace
}  // namespace kestrix
