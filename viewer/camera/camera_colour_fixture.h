// What the colour groups' tests on simulated Ostrel cameras share: the engine
// started with the camera library (in gain mode when asked), the colour or the
// monochrome model opened and attached to a pane, the camera's calls with the colour
// writes noted in order, and the modal dialogs answered by the test.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "camera_wb_dialogs.h"
#include "dialog_registry.h"
#include "profile_store.h"

namespace kestrix::camera::testing {

// Frames of the simulated camera come in real time: the one-shot balances are awaited
// by their completion, with a generous bound.
inline bool ProcessUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < end)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return done();
}

// The real camera's calls, with the colour writes noted in order.
class NotingCalls final : public ForwardingCalls {
 public:
  using ForwardingCalls::ForwardingCalls;
  int32_t get_Option(uint32_t option, int32_t* value) override { return real_.get_Option(option, value); }
  int32_t put_Option(uint32_t option, int32_t value) override {
    if (option == wb_group::kOptionAwbContinuous) writes.push_back("108=" + std::to_string(value));
    return real_.put_Option(option, value);
  }
  int32_t get_Chrome(int32_t* mono) override { return real_.get_Chrome(mono); }
  const ModelInfo* query_Model() override { return real_.query_Model(); }
  int32_t put_Hue(int32_t v) override { return Note("hue", v), real_.put_Hue(v); }
  int32_t get_Hue(int32_t* v) override { return real_.get_Hue(v); }
  int32_t put_Saturation(int32_t v) override { return Note("saturation", v), real_.put_Saturation(v); }
  int32_t get_Saturation(int32_t* v) override { return real_.get_Saturation(v); }
  int32_t put_Brightness(int32_t v) override { return Note("brightness", v), real_.put_Brightness(v); }
  int32_t get_Brightness(int32_t* v) override { return real_.get_Brightness(v); }
  int32_t put_Contrast(int32_t v) override { return Note("contrast", v), real_.put_Contrast(v); }
  int32_t get_Contrast(int32_t* v) override { return real_.get_Contrast(v); }
  int32_t put_Gamma(int32_t v) override { return Note("gamma", v), real_.put_Gamma(v); }
  int32_t get_Gamma(int32_t* v) override { return real_.get_Gamma(v); }
  void Note(const char* what, int32_t v) { writes.push_back(std::string(what) + " " + std::to_string(v)); }
  int32_t put_TempTint(int32_t t, int32_t n) override {
    writes.push_back("temptint " + std::to_string(t) + " " + std::to_string(n));
    return real_.put_TempTint(t, n);
  }
  int32_t get_TempTint(int32_t* t, int32_t* n) override { return real_.get_TempTint(t, n); }
  int32_t put_WhiteBalanceGain(const int32_t* g) override {
    writes.push_back("gains " + std::to_string(g[0]) + " " + std::to_string(g[1]) + " " + std::to_string(g[2]));
    return real_.put_WhiteBalanceGain(g);
  }
  int32_t get_WhiteBalanceGain(int32_t* g) override { return real_.get_WhiteBalanceGain(g); }
  int32_t put_BlackBalance(const uint16_t* o) override { return real_.put_BlackBalance(o); }
  int32_t get_BlackBalance(uint16_t* o) override { return real_.get_BlackBalance(o); }
  int32_t AbbOnce(BlackBalanceCallback f, void* c) override { return real_.AbbOnce(f, c); }
  uint32_t get_MaxBitDepth() override { return real_.get_MaxBitDepth(); }
  int32_t get_BitDepth(int32_t* deep) override { return real_.get_BitDepth(deep); }
  int32_t put_HZ(int32_t hz) override { return real_.put_HZ(hz); }
  int32_t get_HZ(int32_t* hz) override { return hzAnswer ? *hzAnswer : real_.get_HZ(hz); }
  int32_t AwbOnce(TempTintCallback f, void* c) override { return real_.AwbOnce(f, c); }
  int32_t AwbInit(WhiteBalanceCallback f, void* c) override { return real_.AwbInit(f, c); }

  std::vector<std::string> writes;
  std::optional<int32_t> hzAnswer;  // what get_HZ answers instead of the camera
};

// OSTREL_SIMULATE plugs one colour and one monochrome model, told apart by the flag.
constexpr uint64_t kMonoFlag = 0x10;

class ColourGroups : public ::testing::Test {
 protected:
  // Opens the colour model (gain mode when asked) and attaches it to a new pane.
  void Start(bool gainMode) {
    VgrabInitRecord r{};
    std::copy(std::begin(vgrab::testing::kMessages), std::end(vgrab::testing::kMessages), r.messages);
    r.sink = &sink_;
    r.camera_library = OSTREL_LIBRARY;
    r.rgb_gain = gainMode ? 1 : 0;
    vgrab_init(&r);
    VgrabDevice* devices = vgrab_enum_device();
    for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d)
      if (d->kind == 1) ids_.push_back(d->id);
    vgrab_free_dsvi(devices);
    ASSERT_TRUE(OpenModel(false)) << "no simulated colour camera among " << ids_.size();
    RegisterStandIns(registry_);
    RegisterWhiteBalanceDialogs(registry_);
    if (registerMore_) registerMore_(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    setup_.rgbGain = gainMode;
    setup_.runDialog = [this](QDialog& dialog) { return answer_ ? answer_(dialog) : false; };
    setup_.makeCameraCalls = [this](void*) {
      auto calls = std::make_unique<NotingCalls>(*camera_.calls);
      noting_ = calls.get();
      return calls;
    };
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    Attach();
  }
  bool OpenModel(bool mono) {
    return camera_.Open(ids_, [mono](IcamCameraCalls& c) {
      const ModelInfo* info = c.query_Model();
      return info != nullptr && ((info->flag & kMonoFlag) != 0) == mono;
    });
  }
  void Attach() { AttachEngineOstrel(*pane_, camera_); }
  void TearDown() override {
    pane_.reset();
    camera_.Close();
    vgrab_fini();
  }
  template <class D>
  D* Dialog(const char* className) const {
    auto* dlg = dynamic_cast<D*>(pane_->Dialog(className));
    EXPECT_TRUE(dlg != nullptr && dlg->HasWindow()) << className;
    return dlg;
  }
  IcamCameraCalls& Camera() { return *camera_.calls; }
  int32_t Option108() {
    int32_t v = -1;
    EXPECT_GE(Camera().get_Option(wb_group::kOptionAwbContinuous, &v), 0);
    return v;
  }
  std::pair<int32_t, int32_t> TempTint() {
    int32_t t = 0, n = 0;
    EXPECT_GE(Camera().get_TempTint(&t, &n), 0);
    return {t, n};
  }

  vgrab::testing::RecordingEventSink sink_;
  std::vector<std::string> ids_;
  EngineOstrelCamera camera_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::function<bool(QDialog&)> answer_;
  std::function<void(DialogRegistry&)> registerMore_;  // a test's further groups
  std::unique_ptr<CCameraPane> pane_;
  NotingCalls* noting_ = nullptr;
};

}  // namespace kestrix::camera::testing
