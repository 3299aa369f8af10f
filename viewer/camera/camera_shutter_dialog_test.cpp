// The shutter group on simulated Ostrel models through the real library: the
// anti-shutter correction of the model that has it, the one entry of a sensor
// without the shutter-mode choice, the two entries of one the live source found it
// on, the mechanical shutter followed after a dark-field capture, and Defaults.
#include "camera_shutter_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "camera_correction_dialogs.h"
#include "camera_model_fixture.h"
#include "dialog_template.h"
#include "shell/live_frame_fakes.h"

namespace kestrix::camera {
namespace shutter_tests {

namespace sg = shutter_group;

// No simulated model has a shutter-mode choice or a mechanical shutter: these calls
// answer options 58 and 118 as a camera with them does (or fail every read of 75,
// when asked to), record every option written and pass the rest to the real camera.
class ShutterSensorCalls final : public testing::ForwardingCalls {
 public:
  using ForwardingCalls::ForwardingCalls;
  int32_t get_Option(uint32_t option, int32_t* value) override {
    if (sensor && (option == sg::kOptionMode || option == sg::kOptionMechanical)) {
      if (value != nullptr) *value = option == sg::kOptionMode ? mode : mechanical;
      return S_OK;
    }
    if (failAntiShutter && option == sg::kOptionAntiShutter) return E_FAIL;
    return real_.get_Option(option, value);
  }
  int32_t put_Option(uint32_t option, int32_t value) override {
    written.push_back(option);
    if (sensor && option == sg::kOptionMode) return mode = value, S_OK;
    if (sensor && option == sg::kOptionMechanical) return mechanical = value, S_OK;
    return real_.put_Option(option, value);
  }
  int32_t query_Capability(const char* name, int32_t* value) override { return real_.query_Capability(name, value); }
  bool Wrote(uint32_t option) const { return std::find(written.begin(), written.end(), option) != written.end(); }

  bool sensor = false, failAntiShutter = false;
  int32_t mode = 0, mechanical = 0;
  std::vector<uint32_t> written;
};

class ShutterGroup : public testing::OstrelModelPane {
 protected:
  ShutterGroup() : OstrelModelPane(RegisterShutterDialog), live_(log_) {}
  void SetUp() override {
    setup_.makeCameraCalls = [this](void*) {
      auto calls = std::make_unique<ShutterSensorCalls>(*camera_.calls);
      calls->sensor = sensor_;
      calls->failAntiShutter = failAntiShutter_;
      calls_ = calls.get();
      return calls;
    };
    setup_.liveFrame = [this] { return &live_; };
    OstrelModelPane::SetUp();
  }
  // The group on the first model `wanted` answers true for, made whether or not the
  // pane shows it.
  CCameraShutterDlg* OpenGroup(const std::function<bool(IcamCameraCalls&)>& wanted) {
    if (!OpenWhere(wanted)) return nullptr;
    auto* dlg = dynamic_cast<CCameraShutterDlg*>(pane_->Dialog("CCameraShutterDlg"));
    if (dlg == nullptr) return nullptr;
    if (!dlg->HasWindow()) {
      EXPECT_TRUE(dlg->CreateFromTemplate(kTemplateCameraShutter, new QWidget(pane_.get())));
    }
    dlg->UpdateFromCamera();
    return dlg;
  }
  static bool AntiShutter(IcamCameraCalls& c) {
    int32_t v = 0;
    return c.get_Option(sg::kOptionAntiShutter, &v) >= 0;
  }
  static QComboBox* List(const QWidget& dlg, int id) { return Control<QComboBox>(dlg, id); }
  static QAbstractButton* Box(const QWidget& dlg, int id) { return Control<QAbstractButton>(dlg, id); }

  Log log_;
  FakeLive live_;
  bool sensor_ = false, failAntiShutter_ = false;
  ShutterSensorCalls* calls_ = nullptr;
};

TEST_F(ShutterGroup, AGlobalShutterSensorWithoutTheChoiceShowsOneEntryAndWritesNothing) {
  CCameraShutterDlg* dlg = OpenGroup([](IcamCameraCalls& c) {
    const ModelInfo* info = c.query_Model();
    return info != nullptr && (info->flag & sg::kFlagGlobalShutter);
  });
  ASSERT_NE(dlg, nullptr);
  QComboBox* mode = List(*dlg, sg::kMode);
  ASSERT_EQ(mode->count(), 1);
  EXPECT_EQ(mode->itemText(0), "Global Shutter");
  EXPECT_TRUE(mode->isEnabled());
  mode->activated(0);
  EXPECT_FALSE(calls_->Wrote(sg::kOptionMode));
  EXPECT_FALSE(List(*dlg, sg::kMechanical)->isEnabled());
}

TEST_F(ShutterGroup, TheChoiceTheLiveSourceFoundIsOfferedAndWritten) {
  sensor_ = true;
  live_.shutterMode = true;
  CCameraShutterDlg* dlg = OpenGroup([](IcamCameraCalls&) { return true; });
  ASSERT_NE(dlg, nullptr);
  QComboBox* mode = List(*dlg, sg::kMode);
  ASSERT_EQ(mode->count(), 2);
  EXPECT_EQ(mode->itemText(1), "Global Reset");
  mode->setCurrentIndex(1);
  mode->activated(1);
  EXPECT_EQ(calls_->mode, 1);
  calls_->mode = 0;
  dlg->ReloadValues();
  EXPECT_EQ(mode->currentIndex(), 0);
}

TEST_F(ShutterGroup, TheMechanicalShutterFollowsTheDarkFieldCapture) {
  sensor_ = true;
  CCameraShutterDlg* dlg = OpenGroup([](IcamCameraCalls&) { return true; });
  ASSERT_NE(dlg, nullptr);
  QComboBox* mechanical = List(*dlg, sg::kMechanical);
  ASSERT_TRUE(mechanical->isEnabled());
  mechanical->setCurrentIndex(1);
  mechanical->activated(1);
  EXPECT_EQ(calls_->mechanical, 1);
  // The dark-field group closed the shutter and opened it again.
  calls_->mechanical = 0;
  QCoreApplication::postEvent(dlg, new QEvent(kShutterMovedEvent));
  QCoreApplication::sendPostedEvents(dlg);
  EXPECT_EQ(mechanical->currentText(), "Open");
}

TEST_F(ShutterGroup, AFailingAntiShutterReadClearsAndDisablesTheBox) {
  failAntiShutter_ = true;
  CCameraShutterDlg* dlg = OpenGroup([](IcamCameraCalls&) { return true; });
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(Box(*dlg, sg::kAntiShutter)->isEnabled());
  EXPECT_FALSE(Box(*dlg, sg::kAntiShutter)->isChecked());
}

TEST_F(ShutterGroup, DefaultsWriteTheModelsAntiShutterAndOpenTheShutter) {
  sensor_ = true;
  CCameraShutterDlg* dlg = OpenGroup(AntiShutter);
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(Box(*dlg, sg::kAntiShutter)->isEnabled());
  int32_t unused = 0;
  const int32_t modelDefault = Camera().query_Capability("defAntiShutter", &unused);  // the answer is the default
  ASSERT_GE(modelDefault, 0);
  Box(*dlg, sg::kAntiShutter)->setChecked(modelDefault == 0);
  Box(*dlg, sg::kAntiShutter)->clicked(modelDefault == 0);
  EXPECT_EQ(Option(sg::kOptionAntiShutter), modelDefault == 0 ? 1 : 0);
  calls_->mechanical = 1;
  dlg->ReloadValues();
  EXPECT_EQ(List(*dlg, sg::kMechanical)->currentIndex(), 1);
  calls_->written.clear();
  Box(*dlg, sg::kDefaults)->click();
  EXPECT_EQ(Option(sg::kOptionAntiShutter), modelDefault);
  EXPECT_EQ(Box(*dlg, sg::kAntiShutter)->isChecked(), modelDefault != 0);
  EXPECT_EQ(calls_->mechanical, 0);
  EXPECT_EQ(List(*dlg, sg::kMechanical)->currentText(), "Open");
  EXPECT_FALSE(calls_->Wrote(sg::kOptionMode)) << "the shutter mode stays";
}

}  // namespace shutter_tests
}  // namespace kestrix::camera
