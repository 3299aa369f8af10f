// The temperature-and-tint white-balance groups on simulated Varnix cameras, loaded
// as the program loads the library and attached to the pane: the one-shot form, the
// automatic-switch form, cameras with a fixed temperature or an automatic white
// balance that is always on, and the dragged-slider rule. Effects are read back
// with the library's parameter read.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>

#include <string>

#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_wb_dialogs.h"
#include "dialog_template.h"
#include "profile_store.h"
#include "varnix_calls.h"

namespace kestrix::camera {
namespace {

using namespace wb_group;

// VARNIX_SIMULATE=vtt,vttsw,vttfix,vawbon: a one-shot camera, one with the automatic
// switch (flag 0x10), one whose temperature is fixed and a switch camera whose
// automatic white balance is fixed on.
constexpr const char* kOneShot = "sim0-vtt";
constexpr const char* kSwitch = "sim1-vttsw";
constexpr const char* kFixedTemp = "sim2-vttfix";
constexpr const char* kAlwaysAuto = "sim3-vawbon";

class VarnixWhiteBalance : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_ = dlopen(VARNIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    open_ = reinterpret_cast<decltype(open_)>(dlsym(lib_, "Varnix_Open"));
    stop_ = reinterpret_cast<decltype(stop_)>(dlsym(lib_, "Varnix_Stop"));
    ASSERT_TRUE(open_ && stop_);
    testing::RegisterStandIns(registry_);
    RegisterWhiteBalanceDialogs(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    setup_.varnix = VarnixCalls([this](const char* name) { return dlsym(lib_, ("Varnix_" + std::string(name)).c_str()); });
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
  }
  void TearDown() override {
    pane_.reset();
    Close();
  }
  void Close() {
    if (camera_ != nullptr) stop_(camera_);
    camera_ = nullptr;
  }
  // Opens and attaches `id`; the white-balance dialog the pane built for it.
  CCameraWBBaseDlg* Attach(const char* id, const char* className) {
    Close();
    camera_ = open_(id);
    EXPECT_NE(camera_, nullptr) << id;
    LiveCameraInfo live;
    live.camera = camera_;
    live.kind = int(kVarnixCamera);
    pane_->AttachCamera(live);
    dlg_ = dynamic_cast<CCameraWBBaseDlg*>(pane_->Dialog(className));
    EXPECT_TRUE(dlg_ != nullptr && dlg_->HasWindow()) << id << " " << className;
    return dlg_;
  }
  int32_t Para(int32_t id) const { return setup_.varnix.GetPara(camera_, id).value_or(-1); }
  void Put(int32_t id, int32_t value) const { setup_.varnix.PutPara(camera_, id, value); }
  QSlider* Slider(int id) const { return Control<QSlider>(*dlg_, id); }
  QAbstractButton* Button(int id) const { return Control<QAbstractButton>(*dlg_, id); }
  bool Enabled(int id) const { return Control<QWidget>(*dlg_, id)->isEnabled(); }
  QString Text(int id) const { return Control<QLabel>(*dlg_, id)->text(); }

  void* lib_ = nullptr;
  HVarnix (*open_)(const char*) = nullptr;
  int32_t (*stop_)(HVarnix) = nullptr;
  HVarnix camera_ = nullptr;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
  CCameraWBBaseDlg* dlg_ = nullptr;
};

TEST_F(VarnixWhiteBalance, EachCameraGetsTheControlsItsParametersAllow) {
  const struct {
    const char* id;
    const char* className;
    bool adjustable;
    int balanceControl;  // "White Balance" or "Auto White Balance"
  } cases[] = {
      {kOneShot, "CCameraNetOnceWBDlg", true, kOnce},
      {kFixedTemp, "CCameraNetOnceWBDlg", false, kOnce},
      {kOneShot, "CCameraNetOnceWBDlg", true, kOnce},  // adjustable again after a fixed one
      {kSwitch, "CCameraNetCheckWBDlg", true, kAutoBox},
      {kAlwaysAuto, "CCameraNetCheckWBDlg", false, kAutoBox},
      {kSwitch, "CCameraNetCheckWBDlg", true, kAutoBox},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(Attach(c.id, c.className), nullptr);
    EXPECT_EQ(dlg_->Adjustable(), c.adjustable);
    for (int id : {kTempSlider, kTintSlider, kDefaults, c.balanceControl}) EXPECT_EQ(Enabled(id), c.adjustable) << id;
    // The camera's values are shown either way.
    EXPECT_EQ(Slider(kTempSlider)->value(), Para(kVarnixTemperature));
    EXPECT_EQ(Text(kTintValue), QString::number(Para(kVarnixTint)));
  }
}

TEST_F(VarnixWhiteBalance, DefaultsSendTheBlocksDefaultsOnlyWhereAdjustable) {
  ASSERT_NE(Attach(kOneShot, "CCameraNetOnceWBDlg"), nullptr);
  Put(kVarnixTemperature, 3000);
  Put(kVarnixTint, 500);
  Button(kDefaults)->click();
  EXPECT_EQ(Para(kVarnixTemperature), 6503);
  EXPECT_EQ(Para(kVarnixTint), 1000);
  EXPECT_EQ(Slider(kTempSlider)->value(), 6503);
  EXPECT_EQ(Text(kTintValue), QStringLiteral("1000"));

  ASSERT_NE(Attach(kFixedTemp, "CCameraNetOnceWBDlg"), nullptr);
  Put(kVarnixTint, 500);
  dlg_->Defaults();  // refused: the camera's temperature cannot change
  EXPECT_EQ(Para(kVarnixTint), 500);
  EXPECT_EQ(Para(kVarnixTemperature), 5000);
}

TEST_F(VarnixWhiteBalance, WhiteBalanceRunsTheCamerasOneShotBalance) {
  ASSERT_NE(Attach(kOneShot, "CCameraNetOnceWBDlg"), nullptr);
  ASSERT_EQ(Para(kVarnixAutoWhiteBalance), 0);
  Button(kOnce)->click();
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), 1);
}

TEST_F(VarnixWhiteBalance, TheAutomaticSwitchShowsAndSetsTheCamerasState) {
  ASSERT_NE(Attach(kSwitch, "CCameraNetCheckWBDlg"), nullptr);
  EXPECT_FALSE(Button(kAutoBox)->isChecked());
  Button(kAutoBox)->click();
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), 1);
  EXPECT_FALSE(Enabled(kTempSlider));
  EXPECT_FALSE(Enabled(kTintSlider));
  Button(kAutoBox)->click();
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), 0);
  EXPECT_TRUE(Enabled(kTempSlider));
  // The camera switched by itself: the next refresh shows it.
  Put(kVarnixAutoWhiteBalance, 1);
  dlg_->UpdateFromCamera();
  EXPECT_TRUE(Button(kAutoBox)->isChecked());
}

TEST_F(VarnixWhiteBalance, ADraggedSliderIgnoresTheCamerasEventsAndReadsTheCameraOnRelease) {
  ASSERT_NE(Attach(kOneShot, "CCameraNetOnceWBDlg"), nullptr);
  Slider(kTempSlider)->setSliderDown(true);
  Slider(kTempSlider)->setValue(4000);  // the user's hand, not let go yet
  EXPECT_EQ(Para(kVarnixTemperature), 4000);
  EXPECT_EQ(Text(kTempValue), QStringLiteral("4000"));
  dlg_->OnParamEvent(kVarnixTemperature, 7000);
  EXPECT_EQ(Slider(kTempSlider)->value(), 4000) << "an event while dragging";
  dlg_->OnParamEvent(kVarnixTint, 1500);
  EXPECT_EQ(Slider(kTintSlider)->value(), 1500) << "the other slider is not held";
  Put(kVarnixTemperature, 7200);
  Slider(kTempSlider)->setSliderDown(false);  // released
  EXPECT_EQ(Slider(kTempSlider)->value(), 7200);
  EXPECT_EQ(Text(kTempValue), QStringLiteral("7200"));
  dlg_->OnParamEvent(kVarnixTemperature, 8000);
  EXPECT_EQ(Slider(kTempSlider)->value(), 8000);
}

}  // namespace
}  // namespace kestrix::camera
