// What the focus groups' tests share: a pane of stand-ins plus the focus groups over
// the capture engine (its simulated HIS devices and the simulated Ostrel models of
// the real library), the simulated Varnix cameras loaded as the program loads the
// library, and a live window that counts the auto-focus marks it is asked for.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera_attach.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "camera_test_fakes.h"
#include "dialog_registry.h"
#include "dialog_texts.h"
#include "dialog_template.h"
#include "profile_store.h"
#include "varnix_calls.h"

namespace kestrix::camera::testing {

class AfMarkLive final : public LiveStub {
 public:
  void MarkLiveAfStatus() override { ++marks; }
  int marks = 0;
};

class FocusPaneTest : public ::testing::Test {
 protected:
  explicit FocusPaneTest(void (*registerGroups)(DialogRegistry&)) : registerGroups_(registerGroups) {}
  void SetUp() override {
    ids_ = StartEngine(sink_, OSTREL_LIBRARY);
    lib_ = dlopen(VARNIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    open_ = reinterpret_cast<decltype(open_)>(dlsym(lib_, "Varnix_Open"));
    stop_ = reinterpret_cast<decltype(stop_)>(dlsym(lib_, "Varnix_Stop"));
    ASSERT_TRUE(open_ && stop_);
    RegisterStandIns(registry_);
    registerGroups_(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    setup_.varnix = VarnixCalls([this](const char* name) { return dlsym(lib_, ("Varnix_" + std::string(name)).c_str()); });
    setup_.liveFrame = [this]() -> LiveFrameOps* { return liveShown_ ? &live_ : nullptr; };
    setup_.runDialog = [this](QDialog& dialog) {
      ++dialogsRun_;
      return answer_ ? answer_(dialog) : false;
    };
    Prepare();
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
  }
  virtual void Prepare() {}
  void TearDown() override {
    host_.reset();
    pane_.reset();
    CloseVarnix();
    handle_.reset();
    ostrel_.Close();
    vgrab_fini();
  }
  void CloseVarnix() {
    if (varnix_ != nullptr) stop_(varnix_);
    varnix_ = nullptr;
  }

  // Opens the simulated Varnix camera `id` and attaches it with its device record as
  // `edit` leaves it (the pane and the groups read the record, the camera keeps its own).
  template <class D>
  D* AttachVarnix(const char* id, const char* className, const std::function<void(VarnixDeviceInfo&)>& edit = {}) {
    pane_->AttachCamera(LiveCameraInfo{});
    CloseVarnix();
    varnix_ = open_(id);
    EXPECT_NE(varnix_, nullptr) << id;
    const VarnixDeviceInfo* device = setup_.varnix.Device(varnix_);
    EXPECT_NE(device, nullptr) << id;
    if (device == nullptr) return nullptr;
    VarnixDeviceInfo record = *device;
    if (edit) edit(record);
    CCameraPane::AttachInput in;
    in.camera = varnix_;
    in.kind = kVarnixCamera;
    pane_->AttachCamera(in, [&record](CameraPaneState& s) { ApplyVarnixProbe(record, s); });
    return Shown<D>(className);
  }
  // Opens the engine's simulated device `id` as a HIS device with `familyFlags`.
  template <class D>
  D* AttachHis(const char* id, uint32_t familyFlags, const char* className) {
    EXPECT_TRUE(AttachEngineDevice(*pane_, handle_, id, 2, kFamilyHis | familyFlags)) << id;
    return Shown<D>(className);
  }
  template <class D>
  D* Shown(const char* className) {
    auto* dlg = dynamic_cast<D*>(pane_->Dialog(className));
    EXPECT_TRUE(dlg != nullptr && dlg->HasWindow()) << className;
    return dlg != nullptr && dlg->HasWindow() ? dlg : nullptr;
  }
  // Builds a group of the pane's state by hand, for the camera kinds whose focus
  // group the pane shows otherwise (an Ostrel camera's).
  template <class D>
  D* MakeGroup(int templateId) {
    host_ = std::make_unique<QWidget>();
    auto* dlg = new D(&pane_->State());  // the host owns it once it is inside
    dlg->SetOwner(pane_.get());
    dlg->CreateFromTemplate(templateId, host_.get());
    return dlg;
  }
  int32_t Para(int32_t id) const { return setup_.varnix.GetPara(varnix_, id).value_or(-1); }
  void PutPara(int32_t id, int32_t value) const { setup_.varnix.PutPara(varnix_, id, value); }
  EngineCalls Engine() const { return EngineCalls(uint64_t(reinterpret_cast<uintptr_t>(handle_.get()))); }
  // Answers the next dialogs by typing `text` into 1039 and pressing OK.
  void AnswerWith(const QString& text) {
    answer_ = [text](QDialog& dialog) {
      Control<QLineEdit>(dialog, 1039)->setText(text);
      dialog.accept();
      return dialog.result() == QDialog::Accepted;
    };
  }

  win::VirtualClockScope clock_;
  vgrab::testing::RecordingEventSink sink_;
  std::vector<std::string> ids_;
  EngineOstrelCamera ostrel_;
  vgrab::testing::Handle handle_;
  void* lib_ = nullptr;
  HVarnix (*open_)(const char*) = nullptr;
  int32_t (*stop_)(HVarnix) = nullptr;
  HVarnix varnix_ = nullptr;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  AfMarkLive live_;
  bool liveShown_ = true;
  std::function<bool(QDialog&)> answer_;
  int dialogsRun_ = 0;
  std::unique_ptr<CCameraPane> pane_;
  std::unique_ptr<QWidget> host_;
  void (*registerGroups_)(DialogRegistry&);
};

inline bool IsEnabled(const QWidget& dlg, int id) { return TemplateControlOf(dlg, id)->isEnabled(); }
inline bool IsChecked(const QWidget& dlg, int id) { return Control<QAbstractButton>(dlg, id)->isChecked(); }
inline QString TextOf(const QWidget& dlg, int id) { return ItemText(TemplateControlOf(dlg, id)); }

}  // namespace kestrix::camera::testing
