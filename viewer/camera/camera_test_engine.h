// The capture engine as the camera tests start it: the program's message numbers, a
// sink that keeps what the engine posts and, when a camera library is given, the
// identifiers of the Ostrel cameras it lists.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "camera_attach.h"
#include "camera_exposure_dialog.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "icam_camera_calls.h"
#include "profile_store.h"
#include "win/virtual_clock.h"
#include "testing/engine_test_env.h"

namespace kestrix::camera::testing {

inline std::vector<std::string> StartEngine(VgrabEventSink& sink, const char* cameraLibrary = nullptr) {
  VgrabInitRecord r{};
  std::copy(std::begin(vgrab::testing::kMessages), std::end(vgrab::testing::kMessages), r.messages);
  r.sink = &sink;
  r.camera_library = cameraLibrary;
  vgrab_init(&r);
  std::vector<std::string> ids;
  if (cameraLibrary == nullptr) return ids;
  VgrabDevice* devices = vgrab_enum_device();
  for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d)
    if (d->kind == 1) ids.push_back(d->id);
  vgrab_free_dsvi(devices);
  return ids;
}

// An Ostrel camera opened and started by the engine as the live frame opens it,
// with the camera calls over the handle the engine hands out.
class EngineOstrelCamera {
 public:
  ~EngineOstrelCamera() { Close(); }
  // Opens the first of `ids` for which `wanted` answers true.
  bool Open(const std::vector<std::string>& ids, const std::function<bool(IcamCameraCalls&)>& wanted) {
    for (const std::string& id : ids) {
      Close();
      const CaptureSource record{id.c_str(), "camera", 1, 0, nullptr};
      handle.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, -1, &record));
      if (handle == nullptr || vgrab_start(handle.get(), 4, 3, 0) != 0) continue;
      object = vgrab_get_interface(handle.get(), nullptr);
      if (object == nullptr) continue;
      calls.emplace(object);
      if (wanted(*calls)) return true;
    }
    Close();
    return false;
  }
  void Close() {
    if (object != nullptr) calls->ReleaseHandle();
    object = nullptr;
    calls.reset();
    handle.reset();
  }

  vgrab::testing::Handle handle;
  void* object = nullptr;
  std::optional<IcamCameraCalls> calls;
};

// Attaches the engine's Ostrel camera to `pane` as the live frame does, with the
// probe's answers, in panel variant 0 unless `adjust` changes the state further.
inline void AttachEngineOstrel(CCameraPane& pane, EngineOstrelCamera& camera,
                               const std::function<void(CameraPaneState&)>& adjust = {}) {
  IcamCameraCalls& c = *camera.calls;
  const CCameraPane::AttachInput in{uint64_t(reinterpret_cast<uintptr_t>(camera.handle.get())), camera.object,
                                    kOstrelCamera, 0, c.query_Model()};
  const OstrelAnswers answers = GatherOstrelAnswers(c, false);
  pane.AttachCamera(in, [&answers, &adjust](CameraPaneState& s) {
    ApplyOstrelProbe(answers, s);
    s.panelVariant = 0;
    if (adjust) adjust(s);
  });
}

// Opens and starts the engine's device `id` (subkind 0 plain, 1 FBS, 2 HIS, 3 SAM)
// into `handle` and attaches it to `pane` with the family flags given, as the live
// frame does; the previous device is detached first.
inline bool AttachEngineDevice(CCameraPane& pane, vgrab::testing::Handle& handle, const char* id, uint32_t subkind,
                               uint32_t familyFlags) {
  if (handle != nullptr) pane.AttachCamera(LiveCameraInfo{});
  const CaptureSource record{id, "Simulated device", 3, subkind, nullptr};
  handle.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, 0, &record));
  if (handle == nullptr || vgrab_start(handle.get(), 4, 3, 0) != 0) return false;
  LiveCameraInfo live;
  live.engine = handle.get();
  live.kind = int(kEngineDevice);
  live.flags = familyFlags;
  pane.AttachCamera(live);
  return true;
}

// A pane of stand-ins plus the groups a test registers, over the engine's simulated
// devices on the virtual clock; Attach opens one and attaches it.
class EnginePaneTest : public ::testing::Test {
 protected:
  void StartPane(void (*registerGroups)(DialogRegistry&)) {
    StartEngine(sink_);
    RegisterStandIns(registry_);
    registerGroups(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
  }
  void TearDown() override {
    pane_.reset();
    handle_.reset();
    vgrab_fini();
  }
  // The dialog of `className` that the pane built for the device.
  template <class D>
  D* AttachDevice(const char* id, uint32_t subkind, uint32_t familyFlags, const char* className) {
    EXPECT_TRUE(AttachEngineDevice(*pane_, handle_, id, subkind, familyFlags)) << id;
    auto* dlg = dynamic_cast<D*>(pane_->Dialog(className));
    EXPECT_TRUE(dlg != nullptr && dlg->HasWindow()) << id << " " << className;
    return dlg;
  }
  EngineCalls Engine() const { return EngineCalls(uint64_t(reinterpret_cast<uintptr_t>(handle_.get()))); }

  win::VirtualClockScope clock_;  // before any thread starts
  vgrab::testing::RecordingEventSink sink_;
  vgrab::testing::Handle handle_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
};

// Keeps the lParam of every message 1182 (re-read the exposure) reaching a dialog.
class ExposureNotices : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == kExposureRefreshEvent) lparams.push_back(static_cast<ExposureRefreshEvent*>(event)->lparam);
    return false;
  }
  std::vector<int64_t> lparams;
};

// The real camera's calls under a test's own: what every camera object must answer,
// passed on; a test overrides the calls it watches.
class ForwardingCalls : public CameraCalls {
 public:
  explicit ForwardingCalls(CameraCalls& real) : real_(real) {}
  int32_t VenReq(uint8_t o, uint8_t r, uint8_t d, uint16_t i, uint16_t v, void* b, uint32_t l, uint32_t* n) override {
    return real_.VenReq(o, r, d, i, v, b, l, n);
  }
  int32_t SetName(const char* name, const void* data, uint32_t length) override {
    return real_.SetName(name, data, length);
  }
  int32_t PutRealTime(int32_t on) override { return real_.PutRealTime(on); }

 protected:
  CameraCalls& real_;
};

inline constexpr uint32_t kFrameEvent = 2124;

// Counts the engine's frame events (one each time the view's queue fills again).
class FrameSink final : public VgrabEventSink {
 public:
  void Post(uint32_t, uint64_t, int64_t) override {}
  void PostTo(uint64_t, uint32_t message, uint64_t, int64_t) override {
    if (message != kFrameEvent) return;
    std::lock_guard lock(mutex_);
    ++events_;
    ready_.notify_all();
  }
  // Waits (real time: the library's frames come on its own clock) until a frame event
  // came after `seen`; false after `bound`.
  bool WaitAfter(uint64_t seen, std::chrono::seconds bound) {
    std::unique_lock lock(mutex_);
    return ready_.wait_for(lock, bound, [&] { return events_ > seen; });
  }
  uint64_t Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  uint64_t events_ = 0;
};

}  // namespace kestrix::camera::testing
