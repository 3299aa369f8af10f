// The trigger runs as a user starts them from the capture and trigger group: a
// single-shot simulated camera opened by the capture engine through the real camera
// library, attached to the pane in a trigger variant, its run buttons clicked. The
// camera sends a frame only for a trigger it was sent, so the frames that arrive are
// the runs'; each is handed to the pane as the live view hands it. The library
// streams on its own clock; the program's side runs on the virtual clock.
#include <QAbstractButton>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "camera_attach.h"
#include "camera_pane.h"
#include "camera_panes.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "camera_trigger_dialog.h"
#include "dialog_template.h"
#include "profile_store.h"
#include "test_message_sink.h"
#include "vgrab/engine.h"
#include "win/virtual_clock.h"
#include "xlate_qt.h"

namespace kestrix::camera {
namespace {

namespace tg = trigger_group;

class TriggerButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::string> ids = testing::StartEngine(sink_, OSTREL_LIBRARY);
    testing::RegisterStandIns(registry_);
    RegisterTriggerDialogs(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    ResetTriggerState();
    for (const std::string& id : ids) {
      const CaptureSource record{id.c_str(), "camera", 1, 0, nullptr};
      handle_.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, -1, &record));
      // Started in software trigger mode, as the live frame starts a triggered camera.
      if (handle_ == nullptr || vgrab_start(handle_.get(), 4, 3, 1) != 0) continue;
      object_ = vgrab_get_interface(handle_.get(), nullptr);
      if (object_ == nullptr) continue;
      calls_.emplace(object_);
      const ModelInfo* m = calls_->query_Model();
      if (m != nullptr && (m->flag & kModelSingleShotTrigger) && (m->flag & kModelSoftwareTrigger)) break;
      Release();
    }
    ASSERT_TRUE(calls_.has_value()) << "no single-shot simulated camera";
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    const CCameraPane::AttachInput in{uint64_t(reinterpret_cast<uintptr_t>(handle_.get())), object_, kOstrelCamera, 0,
                                      calls_->query_Model()};
    const OstrelAnswers answers = GatherOstrelAnswers(*calls_, false);
    pane_->AttachCamera(in, [&answers](CameraPaneState& s) {
      ApplyOstrelProbe(answers, s);
      s.panelVariant = 8;
    });
    dlg_ = dynamic_cast<CCameraTriggerDlg*>(pane_->Dialog(CaptureGroupClass(8)));
    ASSERT_NE(dlg_, nullptr);
    ASSERT_TRUE(dlg_->HasWindow());
    if (dlg_->HasIoLines()) Control<QComboBox>(*dlg_, tg::kSource)->setCurrentIndex(kIoSoftwareSource);
    // A short trigger exposure inside the camera's range.
    const uint32_t time = std::clamp<uint32_t>(1000, dlg_->expoMin(), dlg_->expoMax());
    Edit(tg::kSeconds)->setText("0");
    Edit(tg::kMilliseconds)->setText(QString::number(time / 1000));
    Edit(tg::kMicroseconds)->setText(QString::number(time % 1000));
    Button(tg::kTriggerRadio)->click();
    ASSERT_EQ(TheTriggerState().Mode(), 1);
    seen_ = sink_.Events();
    (void)vgrab_take_frames(handle_.get());
  }
  void TearDown() override {
    pane_.reset();
    Release();
    vgrab_fini();
    ResetTriggerState();
  }
  void Release() {
    if (object_ != nullptr) calls_->ReleaseHandle();
    object_ = nullptr;
    calls_.reset();
    handle_.reset();
  }
  static void ResetTriggerState() {
    TriggerState& ts = TheTriggerState();
    ts.mode = 0;
    ts.run = 0;
    ts.mixOn = false;
    ts.mixSupported = false;
  }
  QLineEdit* Edit(int id) const { return Control<QLineEdit>(*dlg_, id); }
  QAbstractButton* Button(int id) const { return Control<QAbstractButton>(*dlg_, id); }
  // Waits for the next frames and hands each to the pane as the live view does; the
  // number of frames taken (0: none came within the bound).
  uint32_t DeliverFrames() {
    if (!sink_.WaitAfter(seen_, std::chrono::seconds(60))) return 0;
    seen_ = sink_.Events();
    const uint32_t frames = vgrab_take_frames(handle_.get());
    for (uint32_t i = 0; i < frames; ++i) pane_->OnTriggeredFrame(true);
    return frames;
  }

  win::VirtualClockScope clock_;  // before any thread starts
  testing::FrameSink sink_;
  vgrab::testing::Handle handle_;
  void* object_ = nullptr;
  std::optional<IcamCameraCalls> calls_;
  uint64_t seen_ = 0;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
  CCameraTriggerDlg* dlg_ = nullptr;
};

TEST_F(TriggerButtons, SingleTakesOneFrameAndTheButtonShowsStopUntilItCame) {
  const QString single = Button(tg::kSingle)->text();
  ASSERT_TRUE(Button(tg::kSingle)->isEnabled());
  Button(tg::kSingle)->click();
  EXPECT_EQ(TheTriggerState().Run(), 1);
  EXPECT_EQ(Button(tg::kSingle)->text(), xlate_qstring("ids_stop"));
  EXPECT_FALSE(Button(tg::kLoop)->isEnabled()) << "one run at a time";
  EXPECT_FALSE(Edit(tg::kSeconds)->isEnabled()) << "the inputs wait for the run";
  int32_t mode = -1, run = -1;
  ASSERT_EQ(vgrab_get_trigger(handle_.get(), &mode, &run), 0);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(run, 1) << "the engine was told the run";
  EXPECT_EQ(DeliverFrames(), 1u);
  EXPECT_EQ(TheTriggerState().Run(), 0);
  EXPECT_EQ(Button(tg::kSingle)->text(), single);
  EXPECT_TRUE(Button(tg::kLoop)->isEnabled());
  EXPECT_TRUE(Edit(tg::kSeconds)->isEnabled());
}

TEST_F(TriggerButtons, MultipleThreeTakesExactlyThreeFramesAndStoresTheCount) {
  Edit(tg::kCount)->setText("3");
  Button(tg::kMultiple)->click();
  ASSERT_EQ(TheTriggerState().Run(), 4);
  EXPECT_EQ(Button(tg::kMultiple)->text(), xlate_qstring("ids_stop"));
  uint32_t frames = 0;
  while (TheTriggerState().Run() == 4) {
    const uint32_t got = DeliverFrames();
    if (got == 0) break;
    EXPECT_EQ(got, 1u) << "a frame comes only for a trigger";
    frames += got;
  }
  EXPECT_EQ(frames, 3u);
  EXPECT_EQ(TheTriggerState().Run(), 0);
  EXPECT_NE(Button(tg::kMultiple)->text(), xlate_qstring("ids_stop"));
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "SeqNum", 0), 3);
}

TEST_F(TriggerButtons, LoopRunsUntilItsButtonIsPressedAgain) {
  const QString loop = Button(tg::kLoop)->text();
  Button(tg::kLoop)->click();
  ASSERT_EQ(TheTriggerState().Run(), 2);
  EXPECT_EQ(Button(tg::kLoop)->text(), xlate_qstring("ids_stop"));
  uint32_t frames = 0;
  while (frames < 3) {
    const uint32_t got = DeliverFrames();
    ASSERT_GT(got, 0u) << "frames keep coming while the loop runs";
    frames += got;
  }
  EXPECT_EQ(TheTriggerState().Run(), 2);
  Button(tg::kLoop)->click();
  EXPECT_EQ(TheTriggerState().Run(), 0);
  EXPECT_EQ(Button(tg::kLoop)->text(), loop);
}

TEST_F(TriggerButtons, ACountOutOfRangeOrNoNumberIsRefusedWithItsMessageAndStartsNothing) {
  struct Case {
    const char* typed;
    QString message;
  } const cases[] = {{"0", xlate_qformat("ids_intminmax", 1, 65534)},
                     {"65535", xlate_qformat("ids_intminmax", 1, 65534)},
                     {"12a", xlate_qstring("ids_integerinvalid")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    RecordingMessageSink messages;
    Edit(tg::kCount)->setText(c.typed);
    Button(tg::kMultiple)->click();
    EXPECT_EQ(TheTriggerState().Run(), 0);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], c.message);
    EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "SeqNum", -1), -1) << "nothing stored";
  }
  EXPECT_EQ(vgrab_take_frames(handle_.get()), 0u) << "no trigger went out";
}

TEST_F(TriggerButtons, ALostTriggerOfASingleRunIsSentAgainThroughTheDialogsRuns) {
  // Event 7 with the retry switch on (the default) sends the single trigger again;
  // the frame of either trigger ends the run.
  Button(tg::kSingle)->click();
  ASSERT_EQ(TheTriggerState().Run(), 1);
  pane_->OnTriggeredFrame(false);
  EXPECT_EQ(TheTriggerState().Run(), 1) << "a lost trigger ends nothing";
  uint32_t frames = 0;
  while (TheTriggerState().Run() == 1) {
    const uint32_t got = DeliverFrames();
    if (got == 0) break;
    frames += got;
  }
  EXPECT_EQ(TheTriggerState().Run(), 0);
  EXPECT_GE(frames, 1u);
}

}  // namespace
}  // namespace kestrix::camera
