// The library's exposure callback runs on a thread of the library: it reaches the
// exposure dialog only as message 1182, and not at all once the dialog is gone or
// the camera has left. The camera here keeps the callback it was given and changes
// its exposure as an automatic exposure would.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "camera_exposure_dialog.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_fakes.h"
#include "profile_store.h"

namespace kestrix::camera {
namespace {

class AutoExposureCamera final : public testing::OptionCamera {
 public:
  int32_t get_ExpTimeRange(uint32_t* lo, uint32_t* hi, uint32_t* preset) override {
    *lo = 100, *hi = 1'000'000, *preset = 10'000;
    return 0;
  }
  int32_t get_ExpoAGainRange(uint16_t* lo, uint16_t* hi, uint16_t* preset) override {
    *lo = 100, *hi = 500, *preset = 100;
    return 0;
  }
  int32_t get_ExpoTime(uint32_t* us) override { return *us = time.load(), 0; }
  int32_t get_RealExpoTime(uint32_t* us) override { return *us = time.load(), 0; }
  int32_t put_ExpoTime(uint32_t us) override { return time = us, 0; }
  int32_t get_ExpoAGain(uint16_t* gain) override { return *gain = 100, 0; }
  int32_t put_ExpoCallback(ExposureCallback f, void* c) override {
    callback = f;
    context = c;
    *registered = f != nullptr;
    return 0;
  }
  // The library's thread: a new exposure, then the callback (the library keeps
  // what it was given until it is told otherwise).
  void ChangeOnLibraryThread(uint32_t us) {
    std::thread([this, us] {
      time = us;
      if (callback != nullptr) callback(context);
    }).join();
  }

  std::atomic<uint32_t> time{10'000};
  ExposureCallback callback = nullptr;
  void* context = nullptr;
  std::shared_ptr<bool> registered = std::make_shared<bool>(false);
};

class LibraryCallback : public ::testing::Test {
 protected:
  LibraryCallback() {
    testing::RegisterStandIns(registry_);
    RegisterExposureDialogs(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    setup_.makeCameraCalls = [this](void*) {
      auto calls = std::make_unique<AutoExposureCamera>();
      camera_ = calls.get();
      return calls;
    };
  }
  void Attach() {
    static int handle;
    pane_->AttachCamera({0, &handle, kOstrelCamera, 0, &model_}, [](CameraPaneState& s) { s.panelVariant = 0; });
  }
  CCameraExposureBaseDlg* Dialog() const {
    return dynamic_cast<CCameraExposureBaseDlg*>(pane_->Dialog("CCameraExposureDlg"));
  }

  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  ModelInfo model_{};
  AutoExposureCamera* camera_ = nullptr;
  std::unique_ptr<CCameraPane> pane_;
};

TEST_F(LibraryCallback, ACallbackOnTheLibrarysThreadShowsTheNewExposure) {
  pane_ = std::make_unique<CCameraPane>(setup_);
  pane_->Create();
  Attach();
  ASSERT_NE(Dialog(), nullptr);
  const std::shared_ptr<bool> registered = camera_->registered;
  ASSERT_TRUE(*registered);
  camera_->ChangeOnLibraryThread(250'000);
  EXPECT_EQ(Dialog()->ExposureTime(), 10'000u);  // nothing runs on the library's thread
  QCoreApplication::processEvents();
  EXPECT_EQ(Dialog()->ExposureTime(), 250'000u);
  pane_->AttachCamera(LiveCameraInfo{});  // the camera leaves: its callback goes
  EXPECT_FALSE(*registered);
}

TEST_F(LibraryCallback, ALateCallbackAfterTheDialogIsGonePostsNothing) {
  pane_ = std::make_unique<CCameraPane>(setup_);
  pane_->Create();
  Attach();
  const std::shared_ptr<bool> registered = camera_->registered;
  const CameraCalls::ExposureCallback late = camera_->callback;
  void* context = camera_->context;
  ASSERT_NE(late, nullptr);
  pane_.reset();  // the dialog takes its callback back before it goes
  EXPECT_FALSE(*registered);
  // A call already under way in the library when the dialog went: it finds nobody
  // to post to (a post to the destroyed dialog would be caught by the sanitizers).
  std::thread([late, context] { late(context); }).join();
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace kestrix::camera
