// The export option dialogs: their bases from the picture height, the stored zoom
// and weight with their limits, Defaults, OK and Cancel, and asking only when shown.
#include "view/export_options_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

#include "foundation/profile_store.h"

namespace kestrix {
namespace {

class RunnerScope {
 public:
  explicit RunnerScope(std::function<int(ExportSizeDialog&)> runner) { ExportSizeDialog::Runner() = std::move(runner); }
  ~RunnerScope() { ExportSizeDialog::Runner() = nullptr; }
};

TEST(ExportOptionsDlg, BasesFollowThePictureHeight) {
  struct Case {
    int height, fontBase, sizeBase;
  } const cases[] = {{1024, 16, 100}, {512, 8, 50}, {100, 1, 9}, {0, 0, 0}, {4096, 64, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    CExportOptionsDlg labels(c.height, nullptr);
    CManualCountExportDlg marks(c.height, nullptr);
    EXPECT_EQ(labels.base, c.fontBase);
    EXPECT_EQ(marks.base, c.sizeBase);
    EXPECT_EQ(labels.result, c.fontBase) << "zoom 100 by default";
    EXPECT_EQ(labels.ResultText()->text(), QString::number(c.fontBase));
    EXPECT_EQ(marks.ResultText()->text(), QStringLiteral("%1%").arg(c.sizeBase));
  }
}

TEST(ExportOptionsDlg, StoredValuesOpenWithinTheirLimits) {
  struct Case {
    int zoom, weight, wantZoom, wantWeight;
  } const cases[] = {{1000, 1, 400, 1}, {10, 0, 25, 0}, {150, 5, 150, 2}, {25, -3, 25, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    MemoryProfileStore profile;
    profile.WriteProfileInt("ManualCountExport", "zoom", c.zoom);
    profile.WriteProfileInt("ManualCountExport", "weight", c.weight);
    profile.WriteProfileInt("ExportOptions", "fontzoom", c.zoom);
    profile.WriteProfileInt("ExportOptions", "fontweight", c.weight);
    CManualCountExportDlg marks(1024, &profile);
    CExportOptionsDlg labels(1024, &profile);
    for (ExportSizeDialog* d : {static_cast<ExportSizeDialog*>(&marks), static_cast<ExportSizeDialog*>(&labels)}) {
      EXPECT_EQ(d->zoom, c.wantZoom);
      EXPECT_EQ(d->Slider()->value(), c.wantZoom);
      EXPECT_EQ(d->weight, c.wantWeight);
      EXPECT_EQ(d->Weights()->currentIndex(), c.wantWeight);
    }
    EXPECT_EQ(marks.result, c.wantZoom * 100 / 100);
    EXPECT_EQ(labels.result, c.wantZoom * 16 / 100);
  }
}

TEST(ExportOptionsDlg, TheSliderAndOkStoreTheChoiceWhileDefaultsAndCancelStoreNothing) {
  MemoryProfileStore profile;
  {
    CExportOptionsDlg dialog(512, &profile);
    dialog.Slider()->setValue(300);
    EXPECT_EQ(dialog.result, 300 * 8 / 100);
    EXPECT_EQ(dialog.ResultText()->text(), QStringLiteral("24"));
    dialog.Weights()->setCurrentIndex(2);
    dialog.OnDefaults();
    EXPECT_EQ(dialog.zoom, 100);
    EXPECT_EQ(dialog.weight, 1);
    EXPECT_EQ(dialog.result, dialog.base);
    dialog.reject();
  }
  EXPECT_EQ(profile.GetProfileInt("ExportOptions", "fontzoom", -7), -7);
  EXPECT_EQ(profile.GetProfileInt("ExportOptions", "fontweight", -7), -7);

  CExportOptionsDlg dialog(512, &profile);
  dialog.Slider()->setValue(50);
  dialog.Weights()->setCurrentIndex(0);
  dialog.accept();
  EXPECT_EQ(dialog.result, 4);
  EXPECT_EQ(profile.GetProfileInt("ExportOptions", "fontzoom", -7), 50);
  EXPECT_EQ(profile.GetProfileInt("ExportOptions", "fontweight", -7), 0);
  EXPECT_EQ(profile.GetProfileInt("ManualCountExport", "zoom", -7), -7) << "the other dialog's section stays";
}

TEST(ExportOptionsDlg, AskingShowsTheDialogOnlyWhenToldAndACancelGivesNothing) {
  MemoryProfileStore profile;
  profile.WriteProfileInt("ExportOptions", "fontzoom", 200);
  profile.WriteProfileInt("ExportOptions", "fontweight", 2);
  int shown = 0;
  int answer = QDialog::Rejected;
  RunnerScope runner([&](ExportSizeDialog& d) {
    ++shown;
    d.Slider()->setValue(400);
    if (answer == QDialog::Accepted) d.accept();
    return answer;
  });
  const std::optional<OverlayOptions> stored = AskExportOptions(nullptr, &profile, 1024, false);
  ASSERT_TRUE(stored);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(stored->fontZoom, 200);
  EXPECT_EQ(stored->fontWeight, 2);
  EXPECT_EQ(stored->fontSize, 32);

  EXPECT_FALSE(AskExportOptions(nullptr, &profile, 1024, true));
  EXPECT_EQ(shown, 1);
  answer = QDialog::Accepted;
  const std::optional<OverlayOptions> chosen = AskExportOptions(nullptr, &profile, 1024, true);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->fontZoom, 400);
  EXPECT_EQ(chosen->fontSize, 64);
  EXPECT_EQ(ExportFontWeight(chosen->fontWeight), 900);
}

}  // namespace
}  // namespace kestrix
