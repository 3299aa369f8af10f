// The grid preset manager: button rules, renaming rules, reordering, removing, and
// import and export through real files.
#include "view/grid_manager_dialog.h"

#include <QComboBox>

#include "color_button.h"
#include "color_popup_menu_ex.h"
#include "profile_store.h"
#include "view/grid_page.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <fstream>

#include "test_message_sink.h"
#include "xlate.h"

namespace kestrix {
namespace {

// One preset with a vertical line, one with a horizontal line and one with none, so a round trip
// through a file also covers an empty preset.
GridPresetList Three() {
  return {{u"A", {{GridLine::kVertical, 1, 0}}}, {u"B", {{0, 2, 0}}}, {u"C", {}}};
}

std::vector<std::u16string> Names(const CGridManDlg& d) {
  std::vector<std::u16string> out;
  for (const GridPresetRecord& p : d.Presets()) out.push_back(p.name);
  return out;
}

class GridManager : public ::testing::Test {
 protected:
  // Collects the texts of message boxes, so that tests can check them and need nobody to close a
  // box.
  RecordingMessageSink boxes;
  QTemporaryDir dir;
};

TEST(GridPresetRename, OwnNameOthersNamesAndTheNoPresetEntry) {
  const GridPresetList list = Three();
  const QString none = QStringLiteral("(none)");
  EXPECT_TRUE(GridPresetRenameAllowed(list, 0, QStringLiteral("A"), none)) << "its own name";
  EXPECT_FALSE(GridPresetRenameAllowed(list, 0, QStringLiteral("B"), none)) << "another preset's";
  EXPECT_TRUE(GridPresetRenameAllowed(list, 0, QStringLiteral("b"), none)) << "case counts";
  EXPECT_FALSE(GridPresetRenameAllowed(list, 0, none, none));
  EXPECT_TRUE(GridPresetRenameAllowed(list, 0, QStringLiteral("D"), none));
}

TEST_F(GridManager, ButtonsFollowTheSelection) {
  // Nothing is selected at the start, so the four buttons that need a row are disabled.
  CGridManDlg dialog(Three());
  EXPECT_EQ(dialog.List()->topLevelItemCount(), 3);
  EXPECT_EQ(dialog.List()->topLevelItem(2)->text(0), QStringLiteral("3"));
  for (int id : {1340, 1343, 1346, 1350}) EXPECT_FALSE(dialog.Button(id)->isEnabled()) << id;
  dialog.Select(1);
  for (int id : {1340, 1343, 1346, 1350}) EXPECT_TRUE(dialog.Button(id)->isEnabled()) << id;
  // Selects through the tree and not through Select, so the buttons can follow only by way of the
  // selection signal. Row 1 is still selected, which makes two.
  dialog.List()->topLevelItem(0)->setSelected(true);  // two rows
  EXPECT_FALSE(dialog.Button(1340)->isEnabled());
  CGridManDlg single(GridPresetList{{u"only", {}}});
  single.Select(0);
  EXPECT_TRUE(single.Button(1340)->isEnabled());
  EXPECT_FALSE(single.Button(1346)->isEnabled()) << "one preset: no Up";
  EXPECT_FALSE(single.Button(1350)->isEnabled());
}

TEST_F(GridManager, ReorderRemoveAndRename) {
  CGridManDlg dialog(Three());
  dialog.Select(1);
  dialog.OnUp();
  EXPECT_EQ(Names(dialog), (std::vector<std::u16string>{u"B", u"A", u"C"}));
  EXPECT_EQ(dialog.Selected(), 0) << "the moved preset stays selected";
  dialog.OnUp();
  EXPECT_EQ(Names(dialog)[0], u"B") << "the first cannot move up";
  // The order is now B, A, C; row 1 is A, which the next call moves to the end.
  dialog.Select(1);
  dialog.OnDown();
  EXPECT_EQ(Names(dialog), (std::vector<std::u16string>{u"B", u"C", u"A"}));
  dialog.OnDown();
  EXPECT_EQ(Names(dialog)[2], u"A");
  dialog.Select(0);
  dialog.OnRemove();
  EXPECT_EQ(Names(dialog), (std::vector<std::u16string>{u"C", u"A"}));
  EXPECT_EQ(dialog.Selected(), -1);
  // Renaming to a taken name is refused; to a free one it takes.
  QString offer = QStringLiteral("A");
  // The lambda puts the offered text into the name and returns true, as if the user had confirmed.
  // It captures offer by reference, so assigning to offer changes the next answer.
  dialog.chooseName = [&](QString& name) { return name = offer, true; };
  dialog.Select(0);
  dialog.OnRename();
  // Row 0 holds C, and A is still in the list, so the rename has no effect.
  EXPECT_EQ(Names(dialog)[0], u"C");
  offer = QStringLiteral("Thirds");
  dialog.OnRename();
  EXPECT_EQ(Names(dialog)[0], u"Thirds");
  EXPECT_EQ(dialog.List()->topLevelItem(0)->text(1), QStringLiteral("Thirds"));
  // The renamed preset was C, the one without lines.
  EXPECT_EQ(dialog.Presets()[0].lines.size(), 0u) << "the lines stay with their preset";
}

TEST_F(GridManager, ExportThenImportAndFailedImports) {
  const QString path = dir.filePath(QStringLiteral("presets.grid"));
  CGridManDlg source(Three());
  source.chooseFile = [&](bool) { return path; };
  // Writes all three presets to a real file, which the second dialog then reads.
  source.OnExport();
  EXPECT_TRUE(boxes.texts.empty());
  CGridManDlg target(GridPresetList{{u"old", {}}});
  target.chooseFile = [&](bool) { return path; };
  target.OnImport();
  // An import replaces the list: the preset named old is gone, not joined by the others.
  EXPECT_EQ(target.Presets(), Three());
  EXPECT_EQ(target.List()->topLevelItemCount(), 3);
  // A damaged file: the list is left empty and the format error shown.
  std::ofstream(path.toStdString(), std::ios::binary) << "garbage";
  target.OnImport();
  EXPECT_TRUE(target.Presets().empty());
  // Stops the test here if no message came, since the next line reads the first element.
  ASSERT_EQ(boxes.texts.size(), 1);
  EXPECT_EQ(boxes.texts[0], QString::fromUtf8(xlate_string("ids_errfileformat")));
  // A missing file, and an export that cannot be created.
  target.chooseFile = [&](bool) { return dir.filePath(QStringLiteral("missing/x.grid")); };
  // The folder does not exist, so neither reading nor creating the file can succeed. Each call
  // adds one message, which makes three together with the format error.
  target.OnImport();
  target.OnExport();
  ASSERT_EQ(boxes.texts.size(), 3);
  EXPECT_EQ(boxes.texts[1], QString::fromUtf8(xlate_string("ids_erropenfile")));
  EXPECT_EQ(boxes.texts[2], QString::fromUtf8(xlate_string("ids_erropenfile")));
}

TEST(GridPage, WidthEntriesAndStoredValues) {
  struct Case {
    int pixel, entry, back;
  };
  // Widths 0 and 1 share the first entry, and that entry is stored as 0, so a width of 1 comes
  // back as 0. The wider ones, 2 and 3, survive the round trip.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{2, 1, 2}, Case{3, 2, 3}}) {
    EXPECT_EQ(GridWidthEntry(c.pixel), c.entry) << c.pixel;
    EXPECT_EQ(GridPixelOfEntry(c.entry), c.back) << c.pixel;
  }
  MemoryProfileStore profile;
  // An empty store yields the defaults.
  EXPECT_EQ(ReadGridPageValues(profile), GridPageValues{});
  profile.WriteProfileInt("Ruler", "GridStyle", 9);
  EXPECT_EQ(ReadGridPageValues(profile).style, 3) << "clamped";
  const GridPageValues values{.colour = 0x00FF00, .style = 2, .pixel = 3, .reticle = 0xFF0000};
  WriteGridPageValues(profile, values, Edition::kStandard);
  // The default of -1 comes back because the standard edition wrote no such entry.
  EXPECT_EQ(profile.GetProfileInt("Ruler", "clrReticule", -1), -1) << "the reticle is the astronomy edition's";
  // Only this second write stores the reticle colour, so only now do all four values read back
  // equal.
  WriteGridPageValues(profile, values, Edition::kAstronomy);
  EXPECT_EQ(ReadGridPageValues(profile), values);
}

TEST(GridPage, ShowsAndReturnsTheValues) {
  const GridPageValues values{.colour = 0x123456, .style = 1, .pixel = 1, .reticle = 0x00FF00};
  int managed = 0;
  CGridPage page(Edition::kStandard, values, [&] { ++managed; });
  EXPECT_EQ(page.Style()->currentIndex(), 1);
  EXPECT_EQ(page.Width()->currentIndex(), 0);
  // The page itself is never shown, so visibility is asked relative to the page.
  EXPECT_TRUE(page.ReticleColour()->isHidden() || !page.ReticleColour()->isVisibleTo(&page));
  GridPageValues back = values;
  back.pixel = 0;  // one pixel is stored as 0
  EXPECT_EQ(page.Values(), back);
  int modified = 0;
  QObject::connect(&page, &CGridPage::Modified, [&] { ++modified; });
  // Entry 2 is the third in the list and stands for a width of 3 pixels.
  page.Width()->setCurrentIndex(2);
  page.GridColour()->SetColor(0x0000FF);
  EXPECT_EQ(page.Values().pixel, 3);
  EXPECT_EQ(page.Values().colour, 0x0000FFu);
  // Asks for at least one signal and leaves open how many the two changes raise.
  EXPECT_GE(modified, 1);
  // The click has to reach the callback given to the constructor, which counts its calls.
  page.findChild<QPushButton*>(QStringLiteral("1131"))->click();
  EXPECT_EQ(managed, 1);
  CGridPage astronomy(Edition::kAstronomy, values, {});
  EXPECT_TRUE(astronomy.ReticleColour()->isVisibleTo(&astronomy));
}

}  // namespace
}  // namespace kestrix
