// The trigger runs on a single-shot simulated camera opened by the capture engine
// through the real camera library: the camera sends a frame only for a trigger the
// run sent, so the frames that arrive are the run's. A trigger that never reaches the
// camera (the calls below swallow one, as a lost pulse) is sent again by the watchdog
// once its timeout of virtual time has passed, and the run completes. The library
// streams on its own clock; the program's side (trigger ticks, the watchdog) runs on
// the virtual clock, which the test alone moves.
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "camera_panes.h"
#include "camera_test_engine.h"
#include "engine_calls.h"
#include "icam_camera_calls.h"
#include "ostrel.h"
#include "profile_store.h"
#include "trigger_runs.h"
#include "vgrab_additions.h"
#include "win/clock.h"
#include "win/virtual_clock.h"

namespace kestrix::camera {
namespace {

// The real camera calls, keeping the trigger counts sent and losing the next
// `lose` triggers on the way.
class TriggerLog final : public CameraCalls {
 public:
  explicit TriggerLog(CameraCalls& camera) : camera_(camera) {}
  int32_t VenReq(uint8_t o, uint8_t r, uint8_t d, uint16_t i, uint16_t v, void* b, uint32_t l, uint32_t* t) override {
    return camera_.VenReq(o, r, d, i, v, b, l, t);
  }
  int32_t SetName(const char* n, const void* d, uint32_t l) override { return camera_.SetName(n, d, l); }
  int32_t PutRealTime(int32_t on) override { return camera_.PutRealTime(on); }
  int32_t Trigger(uint16_t count) override {
    sent.push_back(count);
    if (lose > 0) {
      --lose;
      return S_OK;
    }
    return camera_.Trigger(count);
  }
  int32_t put_ModeTime(int32_t trigger, int32_t time) override { return camera_.put_ModeTime(trigger, time); }
  int32_t get_ModeTime(int32_t trigger, int32_t* time) override { return camera_.get_ModeTime(trigger, time); }
  int32_t get_RealExpoTime(uint32_t* us) override { return camera_.get_RealExpoTime(us); }
  int32_t put_ExpoAGain(uint16_t gain) override { return camera_.put_ExpoAGain(gain); }
  int32_t get_ExpoAGain(uint16_t* gain) override { return camera_.get_ExpoAGain(gain); }
  int32_t put_Option(uint32_t option, int32_t value) override { return camera_.put_Option(option, value); }
  int32_t get_Option(uint32_t option, int32_t* value) override { return camera_.get_Option(option, value); }
  int32_t IoControl(uint32_t line, uint32_t code, int32_t value, int32_t* result) override {
    return camera_.IoControl(line, code, value, result);
  }
  int32_t query_Capability(const char* name, int32_t* value) override { return camera_.query_Capability(name, value); }
  int32_t query_Name(const char* name, void* buffer, uint32_t length) override {
    return camera_.query_Name(name, buffer, length);
  }
  std::vector<uint16_t> sent;
  int lose = 0;

 private:
  CameraCalls& camera_;
};

// The dialog's inputs as a user typed them; the rest is not looked at here.
class InputHost final : public TriggerRunHost {
 public:
  QWidget* Window() override { return nullptr; }
  uint32_t ReadTriggerTime() override { return time; }
  std::optional<uint16_t> ReadTriggerGain() override { return gain; }
  QString CountText() override { return count; }
  void SetCountText(const QString& text) override { count = text; }
  void FocusCount() override {}
  void ShowTriggerTime(uint32_t) override {}
  void OnGainSent() override {}
  void ShowRunButton(int, RunButtonText) override {}
  void ApplyEnables(const TriggerBlockEnables&) override {}
  uint32_t Activity() const override { return activity; }
  void SetActivityFlag(uint32_t bit, bool on) override { activity = on ? activity | bit : activity & ~bit; }
  void AnnounceTriggerSettled() override {}
  bool ResolutionEntries() const override { return true; }
  bool StillEntries() const override { return false; }
  void SetTimer(int, uint32_t) override {}
  void KillTimer(int) override {}
  TriggerSequence Sequence() override { return {}; }
  void SetFirstSequenceStep(uint32_t, uint32_t) override {}
  void UpdateStatusText() override {}
  void SetTriggerSeries(uint32_t) override {}
  void StartExposureCountdown(uint32_t, uint32_t) override {}
  void RestartTriggerCountdown() override {}
  void RestartSequenceNumbering() override {}
  void ResetRecordingCounters() override {}
  bool Astronomy() const override { return true; }
  int32_t RecordFlags() override { return 0; }
  std::optional<RecordName> AskRecordName() override { return recordName; }

  std::optional<RecordName> recordName;
  uint32_t activity = 0;
  uint32_t time = 0;
  std::optional<uint16_t> gain;
  QString count = QStringLiteral("1");
};

class SingleShotCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::string> ids = testing::StartEngine(sink_, OSTREL_LIBRARY);
    std::string tried;
    for (const std::string& id : ids) {
      const CaptureSource record{id.c_str(), "camera", 1, 0, nullptr};
      handle_.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, -1, &record));
      tried += id + " ";
      // Started in software trigger mode, as the live frame starts a triggered camera.
      int32_t started = -1;
      if (handle_ == nullptr || (started = vgrab_start(handle_.get(), 4, 3, 1)) != 0) {
        tried += "(not started: " + std::to_string(started) + ") ";
        continue;
      }
      object_ = vgrab_get_interface(handle_.get(), nullptr);
      if (object_ == nullptr) continue;
      calls_.emplace(object_);
      const ModelInfo* model = calls_->query_Model();
      if (model != nullptr && (model->flag & kSingleShotTriggerFlag) != 0 && (model->flag & kSoftwareTriggerFlag) != 0) {
        flags_ = model->flag;
        break;
      }
      tried += "(flags " + std::to_string(model != nullptr ? model->flag : 0) + ") ";
      Release();
    }
    ASSERT_TRUE(calls_.has_value()) << "no single-shot simulated camera among " << tried;
    log_ = std::make_unique<TriggerLog>(*calls_);
    engine_ = std::make_unique<EngineCalls>(uint64_t(reinterpret_cast<uintptr_t>(handle_.get())));
    engineCalls_ = std::make_unique<EngineTriggerCalls>(*engine_);
    state_.mode.store(1);
    runs_ = std::make_unique<TriggerRuns>(TriggerRuns::Setup{&state_, &host_, &profile_, true, false, true});
    runs_->Attach({log_.get(), flags_, 0}, engineCalls_.get());
    uint32_t lo = 0, hi = 0, preset = 0;
    ASSERT_GE(calls_->get_ExpTimeRange(&lo, &hi, &preset), 0);
    runs_->SetExposureRange(lo, hi);
    host_.time = std::max<uint32_t>(lo, 1000);
    uint16_t gmin = 0, gmax = 0, gpreset = 0;
    ASSERT_GE(calls_->get_ExpoAGainRange(&gmin, &gmax, &gpreset), 0);
    host_.gain = gpreset;
    runs_->ApplyTriggerOptions();
    seen_ = sink_.Events();
    (void)vgrab_take_frames(handle_.get());
  }
  void TearDown() override {
    runs_.reset();
    Release();
    vgrab_fini();
  }
  void Release() {
    if (object_ != nullptr) calls_->ReleaseHandle();
    object_ = nullptr;
    calls_.reset();
    handle_.reset();
  }
  // Waits for the next frames and hands each to the run as the live view does; the
  // number of frames taken (0: none came within the bound).
  uint32_t DeliverFrames() {
    if (!sink_.WaitAfter(seen_, std::chrono::seconds(60))) return 0;
    // Read before taking: a frame that comes after the take posts a new event.
    seen_ = sink_.Events();
    const uint32_t frames = vgrab_take_frames(handle_.get());
    for (uint32_t i = 0; i < frames; ++i) runs_->OnTriggeredFrame(true);
    return frames;
  }

  win::VirtualClockScope clock_;  // before any thread starts
  testing::FrameSink sink_;
  vgrab::testing::Handle handle_;
  void* object_ = nullptr;
  std::optional<IcamCameraCalls> calls_;
  uint64_t flags_ = 0;
  uint64_t seen_ = 0;  // frame events handled
  std::unique_ptr<TriggerLog> log_;
  std::unique_ptr<EngineCalls> engine_;
  std::unique_ptr<EngineTriggerCalls> engineCalls_;
  TriggerState state_;
  InputHost host_;
  MemoryProfileStore profile_;
  std::unique_ptr<TriggerRuns> runs_;
};

TEST_F(SingleShotCamera, TheTriggerModeAndTimesReachTheCamera) {
  int32_t option = -1;
  ASSERT_GE(calls_->get_Option(kOptionTrigger, &option), 0);
  EXPECT_EQ(option, 1);
  runs_->OnSingle();
  int32_t time = 0;
  ASSERT_GE(calls_->get_ModeTime(1, &time), 0);
  EXPECT_EQ(uint32_t(time), host_.time) << "read back from the camera";
  EXPECT_EQ(log_->sent, std::vector<uint16_t>{1});
  EXPECT_EQ(state_.Run(), kRunSingle);
  EXPECT_EQ(DeliverFrames(), 1u);
  EXPECT_EQ(state_.Run(), kRunIdle) << "the frame ended the single run";
  int32_t mode = -1, run = -1;
  ASSERT_EQ(vgrab_get_trigger(handle_.get(), &mode, &run), 0);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(run, kRunSingle) << "the engine was told the run when it started";
}

TEST_F(SingleShotCamera, ALostTriggerIsSentAgainAfterTheTimeoutAndTheRunCompletes) {
  const uint64_t timeout = runs_->WatchdogTimeoutMs();
  ASSERT_GT(timeout, 0u);
  log_->lose = 1;
  runs_->OnSingle();
  ASSERT_EQ(log_->sent, std::vector<uint16_t>{1});
  const uint64_t sentAt = win::TickCount64();
  // The watchdog ticks every 500 ms of virtual time; nothing goes before the timeout.
  while (log_->sent.size() == 1 && win::TickCount64() - sentAt < timeout + 2 * kWatchdogPeriodMs) {
    clock_->Advance(uint64_t(kWatchdogPeriodMs) * 1'000'000);
    runs_->OnWatchdogTimer();
  }
  ASSERT_EQ(log_->sent, (std::vector<uint16_t>{1, 1}));
  const uint64_t resentAfter = win::TickCount64() - sentAt;
  EXPECT_GT(resentAfter, timeout);
  EXPECT_LE(resentAfter, timeout + kWatchdogPeriodMs);
  EXPECT_EQ(vgrab_take_frames(handle_.get()), 0u) << "the lost trigger brought no frame";
  EXPECT_EQ(DeliverFrames(), 1u) << "the trigger sent again did";
  EXPECT_EQ(state_.Run(), kRunIdle);
}

TEST_F(SingleShotCamera, MultipleTriggersFrameByFrameUntilItsCount) {
  host_.count = QStringLiteral("5");
  runs_->StartMultiple(true);
  ASSERT_EQ(state_.Run(), kRunMultiple);
  uint32_t frames = 0;
  while (state_.Run() == kRunMultiple) {
    const uint32_t got = DeliverFrames();
    if (got == 0) break;
    EXPECT_EQ(got, 1u) << "a frame comes only for a trigger";
    frames += got;
  }
  EXPECT_EQ(frames, 5u);
  EXPECT_EQ(state_.Run(), kRunIdle);
  EXPECT_EQ(log_->sent, (std::vector<uint16_t>{1, 1, 1, 1, 1})) << "one trigger per frame, none after the fifth";
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "SeqNum", 0), 5);
  // A burst is refused by the camera itself: the run never asks for one.
  EXPECT_LT(calls_->Trigger(5), 0);
}

TEST_F(SingleShotCamera, LoopTriggersAsTheCameraCanLoopAndStopsOnItsButton) {
  int32_t loops = 0;
  const bool cameraLoops = calls_->query_Capability("islooptriggersupport", &loops) >= 0 && loops != 0;
  runs_->OnLoop();
  ASSERT_EQ(state_.Run(), kRunLoop);
  uint32_t frames = 0;
  while (frames < 3) {
    const uint32_t got = DeliverFrames();
    ASSERT_GT(got, 0u) << "frames keep coming while the loop runs";
    frames += got;
  }
  const std::vector<uint16_t> expected =
      cameraLoops ? std::vector<uint16_t>{kTriggerEndless} : std::vector<uint16_t>(frames + 1, 1);
  EXPECT_EQ(log_->sent, expected) << (cameraLoops ? "the camera loops by itself" : "every frame triggers the next");
  runs_->OnLoop();
  EXPECT_EQ(state_.Run(), kRunIdle);
  EXPECT_EQ(log_->sent.back(), kTriggerStop);
}

TEST_F(SingleShotCamera, ATriggeredRecordingRecordsTheTriggeredFramesUntilRecordAgain) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath(QStringLiteral("triggered.avi")).toStdString();
  // Cancelling the record-name prompt starts nothing.
  runs_->OnRecord();
  EXPECT_EQ(state_.Run(), kRunIdle);
  EXPECT_TRUE(log_->sent.empty());
  // The engine records from a live picture it has (one single frame first), here in
  // a video container: the engine's stream is RGB.
  runs_->OnSingle();
  ASSERT_EQ(DeliverFrames(), 1u);
  log_->sent.clear();
  host_.recordName = RecordName{path, 0, 0};
  runs_->OnRecord();
  ASSERT_EQ(state_.Run(), kRunRecord);
  EXPECT_NE(vgrab_fcapturing(handle_.get()), 0);
  EXPECT_EQ(host_.activity & 0x01, 0x01u) << "the pane's recording bit follows the engine";
  uint32_t frames = 0;
  while (frames < 3) {
    const uint32_t got = DeliverFrames();
    ASSERT_GT(got, 0u);
    frames += got;
  }
  runs_->OnRecord();
  EXPECT_EQ(state_.Run(), kRunIdle);
  EXPECT_EQ(vgrab_fcapturing(handle_.get()), 0);
  EXPECT_EQ(host_.activity & 0x01, 0u);
  EXPECT_EQ(log_->sent.back(), kTriggerStop);
  EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).size() > 0) << "the video file holds the frames";
}

}  // namespace
}  // namespace kestrix::camera
