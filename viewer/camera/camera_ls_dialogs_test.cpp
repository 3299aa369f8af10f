// The light-source group on the capture engine's simulated devices: each family's
// property (FBS 6, extended HIS 27) and a plain camera's video amplifier (property 13
// through the property-numbered interface), with the codes read back and the
// exposure dialog told to re-read where the family asks for it.
#include "camera_ls_dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "camera_exposure_dialog.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "dialog_template.h"
#include "profile_store.h"
#include "vgrab/camera_control.h"
#include "video_amp.h"
#include "win/virtual_clock.h"

namespace kestrix::camera {
namespace {

using namespace ls_group;

using testing::ExposureNotices;

// The family flags decide which branch of ReadEngine and Choose a case exercises; with none set,
// the amplifier is used.
struct Device {
  const char* id;
  uint32_t subkind;
  uint32_t familyFlags;
};

class EngineLightSource : public testing::EnginePaneTest {
 protected:
  void SetUp() override { StartPane(RegisterPowerFrequencyDialogs); }
  CCameraLsUvcDlg* Attach(const Device& device) {
    return AttachDevice<CCameraLsUvcDlg>(device.id, device.subkind, device.familyFlags, "CCameraLsUvcDlg");
  }
};

TEST_F(EngineLightSource, EachDeviceKindWritesItsOwnValueForEachChoice) {
  // -1 stands for a failed read and matches none of the expected values, so a missing property
  // fails the test.
  const auto amplifier = [this] {
    const std::optional<EngineControl::Value> v = VideoAmp(Engine()).Get(vgrab::kProcAmpPowerLine);
    return v ? v->value : -1;
  };
  // Each reader asks the engine directly, past the dialog, so a mapping wrong in both directions
  // would still be caught. A click on 50 Hz, for example, must leave 0 in the FBS device but 1 in
  // the other two.
  const struct {
    Device device;
    std::function<int32_t()> read;
    int32_t at50, at60, atDc;
  } cases[] = {
      {{"simulated:fbs:64x48", 1, kFamilyFbs}, [this] { return Engine().GetFbs(kFbsPowerLine).value_or(-1); }, 0, 1,
       2},
      {{"simulated:his:200:64x48", 2, kFamilyHis | kFamilyHisExtended},
       [this] { return Engine().GetHis(kHisPowerLine).value_or(-1); }, 1, 0, 2},
      {{"simulated:uvc:colour:64x48", 0, 0}, amplifier, 1, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device.id);
    CCameraLsUvcDlg* dlg = Attach(c.device);
    ASSERT_NE(dlg, nullptr);
    for (int id : {k50Hz, k60Hz, kDc}) EXPECT_TRUE(Control<QWidget>(*dlg, id)->isEnabled()) << id;
    const struct {
      int radio;
      int32_t want;
    } clicks[] = {{kDc, c.atDc}, {k50Hz, c.at50}, {k60Hz, c.at60}};
    for (const auto& click : clicks) {
      Control<QAbstractButton>(*dlg, click.radio)->click();
      EXPECT_EQ(c.read(), click.want) << click.radio;
      // The device's value reads back as the radio chosen.
      Control<QAbstractButton>(*dlg, kDc == click.radio ? k50Hz : kDc)->setChecked(true);
      // The check was just moved to another radio without a write, so only a real read from the
      // device can bring it back to the clicked one.
      dlg->UpdateFromCamera();
      EXPECT_TRUE(Control<QAbstractButton>(*dlg, click.radio)->isChecked()) << click.radio;
    }
  }
}

TEST_F(EngineLightSource, AFamilyAboveLevelTenTellsTheExposureDialogToReRead) {
  // The extended flag selects the HIS write, and the above-10 flag is what triggers the notice.
  CCameraLsUvcDlg* dlg = Attach({"simulated:his:200:64x48", 2, kFamilyHis | kFamilyHisExtended | kFamilyHisAbove10});
  ASSERT_NE(dlg, nullptr);
  ExposureNotices notices;
  CCameraBaseDlg* exposure = pane_->Dialog("CCameraExposureFbsHisSamDlg");
  ASSERT_TRUE(exposure != nullptr && exposure->HasWindow());
  exposure->installEventFilter(&notices);
  Control<QAbstractButton>(*dlg, kDc)->click();
  // The notice is a posted event and reaches the filter only once the queue is processed.
  QCoreApplication::processEvents();
  EXPECT_EQ(notices.lparams, std::vector<int64_t>{1});
}

TEST_F(EngineLightSource, ACameraWithoutThePropertyShowsTheRadiosDisabled) {
  CCameraLsUvcDlg* dlg = Attach({"simulated:uvc:64x48", 0, 0});  // no picture controls
  ASSERT_NE(dlg, nullptr);
  // ReadEngine finds no code on the amplifier route, and ShowCode then disables all three.
  for (int id : {k50Hz, k60Hz, kDc}) EXPECT_FALSE(Control<QWidget>(*dlg, id)->isEnabled()) << id;
}

TEST(LightSourceCodes, DeviceValuesMapBothWays) {
  // The round trip starts from the code because the FBS direction is not one to one: 7 becomes DC,
  // which goes back as 2. For the amplifier, code 0 becomes 2 and returns as 0.
  for (int32_t code : {kCode50, kCode60, kCodeDc}) {
    EXPECT_EQ(CodeOfFbs(FbsOfCode(code)), code);
    EXPECT_EQ(CodeOfAmplifier(AmplifierOfCode(code)), code);
  }
  EXPECT_EQ(AmplifierOfCode(kCodeDc), 0) << "the amplifier's off is DC";
  // The two families differ on unknown values: the amplifier reports no code, while FBS falls back
  // to DC.
  EXPECT_EQ(CodeOfAmplifier(3), std::nullopt);
  EXPECT_EQ(CodeOfFbs(7), kCodeDc);
}

}  // namespace
}  // namespace kestrix::camera
