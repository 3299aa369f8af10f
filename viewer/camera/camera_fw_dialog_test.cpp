// The filter-wheel group beside a simulated camera, both plugged by OSTREL_SIMULATE:
// the group finds the wheel in the list of the camera library the program loaded,
// opens it through that library's open, drives it and closes it again.
#include "camera_fw_dialog.h"

#include <dlfcn.h>

#include <QAbstractButton>
#include <QPushButton>
#include <gtest/gtest.h>

#include "camera_model_fixture.h"
#include "dialog_template.h"

namespace kestrix::camera {
namespace {

using namespace fw_group;

class FilterWheelThroughTheLibrary : public testing::OstrelModelPane {
 protected:
  FilterWheelThroughTheLibrary() : OstrelModelPane(&RegisterFilterWheelDialog) {}
  void SetUp() override {
    library_ = dlopen(OSTREL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    setup_.filterWheelConnected = [] { return true; };
    setup_.enumerateDevices = reinterpret_cast<EnumerateDevices>(dlsym(library_, "Ostrel_EnumV2"));
    setup_.openDeviceById = &CountedOpen;
    real_open_ = reinterpret_cast<OpenDeviceById>(dlsym(library_, "Ostrel_Open"));
    ASSERT_TRUE(setup_.enumerateDevices != nullptr && real_open_ != nullptr);
    opens_ = 0;
    OstrelModelPane::SetUp();
  }
  void TearDown() override {
    OstrelModelPane::TearDown();
    dlclose(library_);
  }
  CCameraFwDlg* AttachCamera() {
    if (!OpenWhere([](IcamCameraCalls& c) {
          const ModelInfo* m = c.query_Model();
          return m != nullptr && (m->flag & kFlagFilterWheel) == 0;
        }))
      return nullptr;
    pane_->AttachCamera(LiveCameraInfo{});
    testing::AttachEngineOstrel(*pane_, camera_, [](CameraPaneState& s) { s.caps.Fw = 1; });
    return Dialog<CCameraFwDlg>("CCameraFwDlg");
  }
  static HOstrel CountedOpen(const char* id) {
    ++opens_;
    return real_open_(id);
  }

  void* library_ = nullptr;
  static inline OpenDeviceById real_open_ = nullptr;
  static inline int opens_ = 0;
};

TEST_F(FilterWheelThroughTheLibrary, TheWheelBesideTheCameraIsOpenedKeptAndClosed) {
  profile_.WriteProfileInt("Fw", "Slot", 6);
  CCameraFwDlg* dlg = AttachCamera();
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(dlg->WheelOpen());
  EXPECT_EQ(opens_, 1);
  EXPECT_TRUE(dlg->Polling());
  EXPECT_EQ(dlg->SlotCount(), 7);
  for (int i = 0; i < kMarkButtonCount; ++i) {
    EXPECT_EQ(dlg->MarkButton(i)->isVisibleTo(dlg), i < 7) << i;
    EXPECT_EQ(dlg->MarkButton(i)->isEnabled(), i < 7) << i;
    EXPECT_EQ(dlg->MarkButton(i)->text(), QString::number(i + 1)) << i;
  }
  EXPECT_TRUE(dlg->Marked(0));
  EXPECT_EQ(dlg->StateLine(), "State: Idle");
  // The camera's refresh again: the open wheel stays, nothing more is opened.
  dlg->UpdateFromCamera();
  EXPECT_EQ(opens_, 1);
  // A slot button reaches the wheel (its turn, on the library's own clock, is the
  // virtual-clock test's).
  dlg->MarkButton(3)->click();
  dlg->OnPollTimer();
  const QString line = dlg->StateLine();
  EXPECT_TRUE(line == "State: Turning" || (line == "State: Idle" && dlg->Marked(3))) << line.toStdString();
  // Without the camera the wheel is closed, and opened again with the next one.
  pane_->AttachCamera(LiveCameraInfo{});
  EXPECT_FALSE(dlg->WheelOpen());
  EXPECT_EQ(dlg->StateLine(), "State: Not connected");
  for (int i = 0; i < kMarkButtonCount; ++i) EXPECT_FALSE(dlg->MarkButton(i)->isEnabled()) << i;
  ASSERT_EQ(AttachCamera(), dlg);
  EXPECT_EQ(opens_, 2);
  EXPECT_TRUE(dlg->WheelOpen());
}

}  // namespace
}  // namespace kestrix::camera
