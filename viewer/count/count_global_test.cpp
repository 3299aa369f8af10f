// The global counting settings dialog over a private profile.
#include "count_global.h"

#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>

#include <array>

#include "profile_store.h"
#include "xlate.h"

namespace kestrix {
namespace {

using Values = std::array<int, 6>;  // scene, os, withholes, border, label, labeltype

struct GlobalFixture {
  MemoryProfileStore profile;
  CountGlobalOptions options;
  // The fallback -1 is a value the dialog does not write, so it marks a key that is absent from
  // the section.
  int Stored(const char* value) const { return profile.GetProfileInt("CountGlobal", value, -1); }
  // The profile's six values (-1: not written) and the record's.
  Values Stored() const {
    Values v;
    // The order must match Values and Record(), because the tests compare whole arrays position by
    // position.
    const char* names[] = {"scene", "os", "withholes", "border", "label", "labeltype"};
    for (size_t i = 0; i < v.size(); ++i) v[i] = Stored(names[i]);
    return v;
  }
  Values Record() const {
    const CountGlobalOptions& o = options;
    return {o.scene, o.os, o.withholes, o.border, o.label, o.labeltype};
  }
};

TEST(CountGlobalDlg, ShowsTheRecordInBoxesFilledFromTheLanguageTables) {
  GlobalFixture f;
  // Scenario 1, outline 0, fill holes on, clean borders on, label 2, label type 1. Most differ
  // from the first entry, so a box that was merely filled and never selected would show up.
  f.options = {1, 0, 1, 1, 2, 1};
  CCountGlobalDlg dlg(f.options, &f.profile);
  dlg.OnInitDialog();
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(xlate_dialog_text("IDD_COUNT_GLOBAL", "caption")));
  // Guards the comparison above, which would also hold if both texts were empty.
  EXPECT_FALSE(dlg.windowTitle().isEmpty());
  ASSERT_EQ(dlg.SceneBox()->count(), 3);
  EXPECT_EQ(dlg.SceneBox()->itemText(2), QString::fromUtf8(xlate_string("ids_phc")));
  EXPECT_EQ(dlg.OutlineBox()->itemText(2), QString::fromUtf8(xlate_string("ids_none")));
  EXPECT_EQ(dlg.LabelBox()->itemText(0), QString::fromUtf8(xlate_string("ids_xor")));
  EXPECT_EQ(dlg.LabelTypeBox()->itemText(1), QString::fromUtf8(xlate_string("ids_sheet4")));
  EXPECT_FALSE(dlg.SceneBox()->itemText(0).isEmpty());
  EXPECT_EQ(dlg.SceneBox()->currentIndex(), 1);
  EXPECT_EQ(dlg.OutlineBox()->currentIndex(), 0);
  EXPECT_EQ(dlg.LabelBox()->currentIndex(), 2);
  EXPECT_EQ(dlg.LabelTypeBox()->currentIndex(), 1);
  EXPECT_TRUE(dlg.FillHolesBox()->isChecked());
  EXPECT_TRUE(dlg.CleanBordersBox()->isChecked());
  EXPECT_TRUE(dlg.LabelBox()->isEnabled());
}

TEST(CountGlobalDlg, AreaFractionsKeepBorderAndLabelsInRecordAndProfile) {
  GlobalFixture f;
  f.options = {0, 1, 0, 1, 1, 2};
  // The profile starts with the record's border and label values. If OnOK() wrote these keys in
  // spite of the scenario, the stored values would become 0, 0 and 2.
  f.profile.WriteProfileInt("CountGlobal", "border", 1);
  f.profile.WriteProfileInt("CountGlobal", "label", 1);
  f.profile.WriteProfileInt("CountGlobal", "labeltype", 2);
  CCountGlobalDlg dlg(f.options, &f.profile);
  dlg.OnInitDialog();
  // These two edits are made while the controls are still enabled; the switch to scenario 2
  // afterwards must make OnOK() ignore them.
  dlg.LabelBox()->setCurrentIndex(0);
  dlg.CleanBordersBox()->setChecked(false);
  dlg.SceneBox()->setCurrentIndex(2);
  EXPECT_FALSE(dlg.LabelBox()->isEnabled());
  EXPECT_FALSE(dlg.LabelTypeBox()->isEnabled());
  EXPECT_FALSE(dlg.CleanBordersBox()->isEnabled());
  EXPECT_TRUE(dlg.OutlineBox()->isEnabled() && dlg.FillHolesBox()->isEnabled());
  dlg.OutlineBox()->setCurrentIndex(2);
  dlg.FillHolesBox()->setChecked(true);
  dlg.OnOK();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // Scenario, outline and fill holes take the new 2, 2 and 1, while border, label and label type
  // stay at 1, 1 and 2.
  EXPECT_EQ(f.Record(), (Values{2, 2, 1, 1, 1, 2}));
  EXPECT_EQ(f.Stored(), (Values{2, 2, 1, 1, 1, 2}));
}

TEST(CountGlobalDlg, LeavingAreaFractionsReenablesTheControlsWithTheirValues) {
  GlobalFixture f;
  f.options = {0, 1, 0, 1, 1, 2};
  CCountGlobalDlg dlg(f.options, &f.profile);
  dlg.OnInitDialog();
  // Going to scenario 2 and back only disables and re-enables the controls; their selections must
  // survive the round trip.
  dlg.SceneBox()->setCurrentIndex(2);
  dlg.SceneBox()->setCurrentIndex(1);
  EXPECT_TRUE(dlg.LabelBox()->isEnabled() && dlg.LabelTypeBox()->isEnabled() && dlg.CleanBordersBox()->isEnabled());
  EXPECT_EQ(dlg.LabelBox()->currentIndex(), 1);
  EXPECT_EQ(dlg.LabelTypeBox()->currentIndex(), 2);
  EXPECT_TRUE(dlg.CleanBordersBox()->isChecked());
  dlg.LabelTypeBox()->setCurrentIndex(0);
  dlg.CleanBordersBox()->setChecked(false);
  dlg.OnOK();
  // Label 1 comes through from the record, and the border switch and label type carry the edits
  // made after the return. The profile began empty, so its six values all stem from this one
  // confirmation.
  EXPECT_EQ(f.Record(), (Values{1, 1, 0, 0, 1, 0}));
  EXPECT_EQ(f.Stored(), (Values{1, 1, 0, 0, 1, 0}));
}

TEST(CountGlobalDlg, StartUpClampsTheSceneAndConfirmingWritesTheSwitchesAsZeroOrOne) {
  GlobalFixture f;
  f.profile.WriteProfileInt("CountGlobal", "scene", 7);
  f.profile.WriteProfileInt("CountGlobal", "withholes", 5);
  // Reading clamps the scenario from 7 to 2 but passes the switch value 5 through unchanged, so
  // the tests below can tell whether the dialog rewrote it.
  StartupSettings settings = ReadStartupSettings(f.profile, Edition::kStandard, 0, {});
  EXPECT_EQ(settings.count.scene, 2);
  EXPECT_EQ(settings.count.withholes, 5);
  {
    // Filling the dialog and rejecting it must not normalise anything: the 5 stays in the record
    // and in the profile.
    CCountGlobalDlg cancelled(settings.count, &f.profile);
    cancelled.OnInitDialog();
    cancelled.reject();
  }
  EXPECT_EQ(settings.count.withholes, 5);
  EXPECT_EQ(f.Stored("withholes"), 5);
  CCountGlobalDlg dlg(settings.count, &f.profile);
  dlg.OnInitDialog();
  EXPECT_EQ(dlg.SceneBox()->currentIndex(), 2);
  EXPECT_TRUE(dlg.FillHolesBox()->isChecked());
  // Any nonzero switch shows as checked and is written back as 1, so 5 becomes 1. The profile's
  // out-of-range 7 is replaced by the clamped 2 at the same time.
  dlg.OnOK();
  EXPECT_EQ(settings.count.withholes, 1);
  EXPECT_EQ(f.Stored("withholes"), 1);
  EXPECT_EQ(f.Stored("scene"), 2);
}

TEST(CountGlobalDlg, NoSelectionCountsAsTheFirstValue) {
  GlobalFixture f;
  // Outline and label start at 1, so a result of 0 proves that the missing selection was written
  // and the old value not just kept. Scenario 1 is needed for the label to be written at all.
  f.options = {1, 1, 0, 0, 1, 1};
  CCountGlobalDlg dlg(f.options, &f.profile);
  dlg.OnInitDialog();
  dlg.OutlineBox()->setCurrentIndex(-1);
  dlg.LabelBox()->setCurrentIndex(-1);
  dlg.OnOK();
  EXPECT_EQ(f.options.os, 0);
  EXPECT_EQ(f.options.label, 0);
}

}  // namespace
}  // namespace kestrix
