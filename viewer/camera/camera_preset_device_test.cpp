// The camera preset group on the capture engine's simulated extended HIS devices: the
// device preset file in the settings folder, what a preset captures and applies, the
// factory entry's range defaults and gain, and a device without hue.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "camera_preset_dialog.h"
#include "camera_test_engine.h"
#include "dialog_registry.h"
#include "engine_families.h"
#include "video_amp.h"

namespace kestrix::camera {
namespace {

// The extended bit is what makes the panel treat the device as one with presets; kFamilyHis alone
// leaves the group disabled, as the last test shows.
constexpr uint32_t kExtendedHis = kFamilyHis | kFamilyHisExtended;
constexpr int32_t kGain = 9;

// Runs the panel on an engine device with a temporary settings folder; answer_ plays the user in
// whatever dialog the panel opens.
class PresetDevice : public testing::EnginePaneTest {
 protected:
  void SetUp() override {
    // Without an answer_ a dialog counts as cancelled, so a save then stores nothing.
    setup_.runDialog = [this](QDialog& dialog) { return answer_ ? answer_(dialog) : false; };
    StartPane(&RegisterPresetDialogs);
  }
  CCameraPresetDlg* Attach(const char* id) {
    CCameraPresetDlg* dlg = AttachDevice<CCameraPresetDlg>(id, 2, kExtendedHis, "CCameraPresetDlg");
    if (dlg != nullptr) {
      // The folder is set before UpdateFromCamera, so that this refresh and the later reads and
      // writes go to the temporary folder and not to the per-user one.
      dlg->settingsFolder = [this] { return folder_.path(); };
      dlg->UpdateFromCamera();
    }
    return dlg;
  }
  void Save(CCameraPresetDlg& dlg, const QString& name) {
    // The answer must be in place before the click, because the click runs the dialog to its end.
    // The dialog's own result is returned, so a name it refuses counts as a cancel.
    answer_ = [name](QDialog& dialog) {
      auto& named = dynamic_cast<CNameDlg&>(dialog);
      named.Edit()->setText(name);
      named.accept();
      return dialog.result() == QDialog::Accepted;
    };
    dlg.Button(1324)->click();
  }
  // -12345 marks a property the device does not answer; a plain 0 could pass for a real value.
  int32_t His(int property) const { return Engine().GetHis(property).value_or(-12345); }

  std::function<bool(QDialog&)> answer_;
  QTemporaryDir folder_;
};

TEST_F(PresetDevice, SaveWritesTheDeviceFileAndLoadAppliesIt) {
  CCameraPresetDlg* dlg = Attach("simulated:his:200:64x48");
  ASSERT_NE(dlg, nullptr);
  // No file exists yet, so the combo holds the factory entry alone, and that entry cannot be
  // overwritten.
  EXPECT_EQ(dlg->Combo()->count(), 1);
  EXPECT_FALSE(dlg->Button(1330)->isEnabled());
  Engine().PutHis(23, 200);  // saturation
  Engine().PutHis(31, 45);   // hue
  Save(*dlg, QStringLiteral("Day"));

  const QString path = dlg->DevicePresetPath();
  ASSERT_EQ(QFileInfo(path).dir().path(), folder_.path());
  EXPECT_TRUE(path.endsWith(QStringLiteral(".hpst")));
  std::vector<DevicePreset> file;
  ASSERT_EQ(ReadDevicePresetFile(path, file), 0);
  ASSERT_EQ(file.size(), 1u);
  const DevicePreset& day = file[0];
  EXPECT_EQ(day.name, QStringLiteral("Day"));
  // The device has not changed since the save, so its answers now must equal the stored ones; a
  // property without an answer is stored as kDeviceValueNone.
  for (size_t i = 0; i < kDevicePropertyFieldCount; ++i) {
    const DevicePresetField& f = kDevicePresetFields[i];
    const std::optional<int32_t> now = Engine().GetHis(f.property);
    EXPECT_EQ(day.*f.member, now.value_or(kDeviceValueNone)) << f.key;
  }
  EXPECT_EQ(day.saturation, 200);
  EXPECT_EQ(day.hue, 45);
  EXPECT_EQ(day.codec, kDeviceValueNone);
  EXPECT_EQ(day.res, kDeviceValueNone);
  EXPECT_EQ(dlg->Combo()->count(), 2);

  // Changed values come back with the preset; a second panel reads the same file.
  Engine().PutHis(23, 10);
  Engine().PutHis(31, -30);
  // Saving kept the factory entry selected. Index 1 is the first stored preset, since index 0 is
  // the factory entry.
  dlg->Combo()->setCurrentIndex(1);
  dlg->Button(1326)->click();
  EXPECT_EQ(His(23), 200);
  EXPECT_EQ(His(31), 45);

  // Overwrite keeps the name and takes the values now.
  Engine().PutHis(24, 150);
  // The preset is still selected from the load above, and Overwrite works on the selection.
  dlg->Button(1330)->click();
  ASSERT_EQ(ReadDevicePresetFile(path, file), 0);
  EXPECT_EQ(file[0].name, QStringLiteral("Day"));
  EXPECT_EQ(file[0].gamma, 150);
}

TEST_F(PresetDevice, TheFactoryEntrySetsEveryRangeDefault) {
  CCameraPresetDlg* dlg = Attach("simulated:his:200:64x48");
  ASSERT_NE(dlg, nullptr);
  // Moving the properties to their maximum first makes a row that the reset skips show up,
  // wherever the default lies below the maximum.
  for (size_t i = 0; i < kDevicePropertyFieldCount; ++i) {
    const int p = kDevicePresetFields[i].property;
    if (const auto r = Engine().RangeHis(p)) Engine().PutHis(p, r->maximum);
  }
  Engine().PutNegative(true);
  dlg->Combo()->setCurrentIndex(0);
  dlg->Button(1326)->click();
  // Counts the rows really compared; a device that answered no ranges would otherwise pass without
  // one check.
  int checked = 0;
  for (size_t i = 0; i < kDevicePropertyFieldCount; ++i) {
    const DevicePresetField& f = kDevicePresetFields[i];
    if (const auto r = Engine().RangeHis(f.property)) {
      EXPECT_EQ(His(f.property), r->def) << f.key;
      ++checked;
    }
  }
  EXPECT_EQ(checked, int(kDevicePropertyFieldCount));  // the device has every row
  EXPECT_FALSE(Engine().GetNegative());
}

TEST_F(PresetDevice, APresetsGainGoesInManuallyWithoutAutomaticExposure) {
  CCameraPresetDlg* dlg = Attach("simulated:his:200:64x48");
  ASSERT_NE(dlg, nullptr);
  const VideoAmp amp(Engine());
  ASSERT_TRUE(amp);
  const auto range = amp.GetRange(kGain);
  ASSERT_TRUE(range);
  DevicePreset preset;
  // Starting from a full capture means that applying the preset changes only the two fields set
  // below.
  dlg->CaptureDeviceSettings(preset);
  ASSERT_NE(preset.again, kDeviceValueNone);
  EXPECT_EQ(preset.again, amp.Get(kGain)->value);
  // With aexpo at 0 the gain is sent with the manual flag, 2; another value would send it with the
  // automatic flag, 1.
  preset.aexpo = 0;
  preset.again = range->minimum + 7;
  dlg->ApplyDevicePreset(preset);
  const auto now = VideoAmp(Engine()).Get(kGain);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->value, range->minimum + 7);
  EXPECT_EQ(now->flags, 2);
  EXPECT_EQ(His(19), 0);
  // A preset without a gain leaves the device's gain alone.
  preset.again = kDeviceValueNone;
  // The device now stands at minimum + 3, while the last applied preset gave minimum + 7, so a
  // gain written by mistake would be seen.
  amp.Set(kGain, range->minimum + 3, 2);
  dlg->ApplyDevicePreset(preset);
  EXPECT_EQ(VideoAmp(Engine()).Get(kGain)->value, range->minimum + 3);
}

TEST_F(PresetDevice, ADeviceWithoutHueStoresNoHue) {
  // The level takes the place of the 200 in the other tests' device names.
  const std::string id = "simulated:his:" + std::to_string(vgrab::kHisLevelWithoutHue) + ":64x48";
  CCameraPresetDlg* dlg = Attach(id.c_str());
  ASSERT_NE(dlg, nullptr);
  Save(*dlg, QStringLiteral("Plain"));
  std::vector<DevicePreset> file;
  ASSERT_EQ(ReadDevicePresetFile(dlg->DevicePresetPath(), file), 0);
  ASSERT_EQ(file.size(), 1u);
  EXPECT_EQ(file[0].hue, kDeviceValueNone);
  // Applying it writes everything else back and leaves hue alone.
  Engine().PutHis(23, 17);
  dlg->Combo()->setCurrentIndex(1);
  dlg->Button(1326)->click();
  EXPECT_EQ(His(23), file[0].saturation);
  // Hue still reads as 0 here, not as unanswered, so the value alone cannot tell that hue is
  // missing; capture and apply look at its range instead.
  EXPECT_EQ(His(31), 0);
}

TEST_F(PresetDevice, APlainHisDeviceHasNoPresets) {
  // Attached directly, because Attach would add the extended bit.
  ASSERT_TRUE(testing::AttachEngineDevice(*pane_, handle_, "simulated:his:200:64x48", 2, kFamilyHis));
  auto* dlg = dynamic_cast<CCameraPresetDlg*>(pane_->Dialog("CCameraPresetDlg"));
  ASSERT_TRUE(dlg != nullptr && dlg->HasWindow());
  // Not even the factory entry is listed: the refresh returns before adding it when the device has
  // no presets.
  EXPECT_EQ(dlg->Combo()->count(), 0);
  EXPECT_FALSE(dlg->Combo()->isEnabled());
  EXPECT_FALSE(dlg->Button(1324)->isEnabled());
}

}  // namespace
}  // namespace kestrix::camera
