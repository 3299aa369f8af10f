// What the setting groups' tests on simulated Varnix cameras share: the library
// loaded as the program loads it, the groups registered on a pane of stand-ins, and a
// camera opened and attached as the live frame attaches it (or as a monochrome one).
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>

#include <memory>
#include <string>

#include "camera_attach.h"
#include "camera_hsb_device_dialogs.h"
#include "camera_hsb_dialog.h"
#include "camera_ls_dialogs.h"
#include "camera_net_gain_wb_dialogs.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_wb_dialogs.h"
#include "camera_wb_uvc_dialog.h"
#include "dialog_template.h"
#include "profile_store.h"
#include "varnix_calls.h"

namespace kestrix::camera {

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
    RegisterColourAdjustDialogs(registry_);
    RegisterPowerFrequencyDialogs(registry_);
    RegisterUvcWhiteBalanceDialog(registry_);
    RegisterDeviceColourAdjustDialogs(registry_);
    RegisterNetGainWhiteBalanceDialogs(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    setup_.varnix = VarnixCalls([this](const char* name) { return dlsym(lib_, ("Varnix_" + std::string(name)).c_str()); });
    Prepare();
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
  }
  // A test's own groups and pane setup, before the pane is made.
  virtual void Prepare() {}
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
    dlg_ = dynamic_cast<CCameraWBBaseDlg*>(AttachFor(id, className));
    return dlg_;
  }
  // `grey`: the camera is attached as a monochrome one (the pane learns that from
  // outside its probe of the device block).
  CCameraBaseDlg* AttachFor(const char* id, const char* className, bool grey = false) {
    Close();
    camera_ = open_(id);
    EXPECT_NE(camera_, nullptr) << id;
    if (grey) {
      CCameraPane::AttachInput in;
      in.camera = camera_;
      in.kind = kVarnixCamera;
      const VarnixDeviceInfo* device = setup_.varnix.Device(camera_);
      EXPECT_NE(device, nullptr);
      pane_->AttachCamera(in, [device](CameraPaneState& s) {
        ApplyVarnixProbe(*device, s);
        s.isColor = 0;
      });
    } else {
      LiveCameraInfo live;
      live.camera = camera_;
      live.kind = int(kVarnixCamera);
      pane_->AttachCamera(live);
    }
    CCameraBaseDlg* dlg = pane_->Dialog(className);
    EXPECT_TRUE(dlg != nullptr && dlg->HasWindow()) << id << " " << className;
    return dlg;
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

}  // namespace kestrix::camera
