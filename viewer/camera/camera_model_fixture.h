// A pane of stand-ins and a test's groups over the simulated Ostrel models that
// OSTREL_SIMULATE plugs, opened by the capture engine and chosen by their model flags.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "dialog_registry.h"
#include "profile_store.h"

namespace kestrix::camera::testing {

class OstrelModelPane : public ::testing::Test {
 protected:
  explicit OstrelModelPane(void (*registerGroups)(DialogRegistry&)) : registerGroups_(registerGroups) {}
  void SetUp() override {
    ids_ = StartEngine(sink_, OSTREL_LIBRARY);
    RegisterStandIns(registry_);
    registerGroups_(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
  }
  void TearDown() override {
    pane_.reset();
    camera_.Close();
    vgrab_fini();
  }
  // Opens the first simulated model whose flags hold all of `with` and none of
  // `without`, and attaches it.
  bool Open(uint64_t with, uint64_t without) {
    return OpenWhere([&](IcamCameraCalls& c) {
      const ModelInfo* info = c.query_Model();
      return info != nullptr && (info->flag & with) == with && (info->flag & without) == 0;
    });
  }
  // Opens the first simulated model, already opened, for which `wanted` answers true.
  bool OpenWhere(const std::function<bool(IcamCameraCalls&)>& wanted) {
    pane_->AttachCamera(LiveCameraInfo{});  // the live frame lets the pane go before its camera
    const bool opened = camera_.Open(ids_, wanted);
    if (opened) AttachEngineOstrel(*pane_, camera_);
    return opened;
  }
  template <class D>
  D* Dialog(const char* className) {
    auto* dlg = dynamic_cast<D*>(pane_->Dialog(className));
    EXPECT_TRUE(dlg != nullptr && dlg->HasWindow()) << className;
    return dlg != nullptr && dlg->HasWindow() ? dlg : nullptr;
  }
  int32_t Option(uint32_t option) {
    int32_t v = -1;
    EXPECT_GE(Camera().get_Option(option, &v), 0) << option;
    return v;
  }
  IcamCameraCalls& Camera() { return *camera_.calls; }
  StandInDlg* Stand(const char* className) {
    return dynamic_cast<StandInDlg*>(pane_->Dialog(className));
  }

  vgrab::testing::RecordingEventSink sink_;
  std::vector<std::string> ids_;
  EngineOstrelCamera camera_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
  void (*registerGroups_)(DialogRegistry&);
};

}  // namespace kestrix::camera::testing
