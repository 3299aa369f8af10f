// The started program's background saving: pictures queued to its save workers are
// written by its own image writer, a failed write reaches the main frame's warning,
// closing with pictures still queued asks first, and shut-down saves every one.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

#include "capture/capture_profile.h"
#include "frame_live_commands.h"
#include "win/clock.h"
#include "capture/save_workers.h"
#include "imaging/dib_fixtures.h"
#include "recording_message_sink.h"
#include "startup_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using CaptureSavingTest = StartupTest;

SaveJob PictureJob(const std::string& path) {
  SaveJob job;
  job.path = path;
  job.picture.picture = fixtures::Rgb24Filled(16, 8, 10, 20, 30);
  return job;
}

TEST_F(CaptureSavingTest, QueuedPicturesAreSavedAndFailuresShown) {
  WriteBranding("");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  ASSERT_NE(state_.save_workers, nullptr);
  ASSERT_NE(state_.capture_profile, nullptr);
  RecordingMessageSink sink;
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  for (int i = 0; i < 12; ++i) state_.save_workers->QueueSave(PictureJob(folder + "/p" + std::to_string(i) + ".png"));
  const std::string bad = folder + "/missing/folder/x.png";
  state_.save_workers->QueueSave(PictureJob(bad));
  // Shut-down stops the workers first, after every queued picture was handled.
  state_.shutdown.stop_save_workers();
  for (int i = 0; i < 12; ++i)
    EXPECT_GT(std::filesystem::file_size(folder + "/p" + std::to_string(i) + ".png"), 0u) << i;
  QCoreApplication::processEvents();
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_TRUE(sink.shown[0].text.contains(QString::fromStdString(bad)));
  EXPECT_EQ(sink.shown[0].icon, MessageIcon::Warning);
}

TEST_F(CaptureSavingTest, ProgramFoldersAndQuickSaveTypeComeFromTheCaptureNaming) {
  WriteBranding("");
  QTemporaryDir dir;
  profile_.WriteProfileString("Autoastro", "Path", (dir.path() + "/astro").toStdString());
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CaptureProfile& capture = *state_.capture_profile;
  capture.SetQuickSaveType("jpg (JPEG)");
  EXPECT_EQ(state_.auto_save->settings().picture_ext, "jpg");
  EXPECT_EQ(state_.settings.default_ext, "jpg");
  state_.settings.autoastro_subdir = 0;
  EXPECT_EQ(capture.GetAstroCaptureFolder(), (dir.path() + "/astro").toStdString());
}

// The live frame's record-name prompt (the trigger dialog's road) answers the record
// naming's path and limits, and its counter restart reaches the trigger counter.
TEST_F(CaptureSavingTest, LiveFrameAnswersTheRecordNameFromTheRecordNaming) {
  // The record block is the astronomy edition's; its values are set in the start-up
  // table here, so that the standard edition's live window (the simulated colour
  // camera) carries the road.
  WriteBranding("");
  QTemporaryDir dir;
  profile_.WriteProfileString("Record", "Path", dir.path().toStdString());
  profile_.WriteProfileInt("Sequence", "SeqStart", 30);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  state_.settings.record_subdir = 0;
  state_.settings.record_format = 6;
  state_.settings.b_limit_time = true;
  state_.settings.limit_time = 90;
  CMainFrame* main = state_.main_frame.get();
  FrameLiveCommands* commands = FrameLiveCommands::Of(main);
  ASSERT_NE(commands, nullptr);
  main->Action(31201)->trigger();
  const uint64_t until = win::SteadyMs() + 60000;
  while (commands->CurrentCameraView() == nullptr && win::SteadyMs() < until) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    win::SleepMs(2);
  }
  LiveFrameOps* live = commands->CurrentCameraView();
  ASSERT_NE(live, nullptr);
  LiveFrameOps::RecordName name;
  ASSERT_TRUE(live->AskRecordName(name));
  EXPECT_EQ(name.path, dir.path().toStdString() + "/0001.ser");
  EXPECT_EQ(name.limit1, 90u);
  EXPECT_EQ(name.limit2, 0u);
  ASSERT_TRUE(live->AskRecordName(name));
  EXPECT_EQ(name.path, dir.path().toStdString() + "/0002.ser");

  CaptureProfile& capture = *state_.capture_profile;
  EXPECT_EQ(capture.NextSequenceNumber(), 30u);
  EXPECT_EQ(capture.NextSequenceNumber(), 31u);
  live->RestartSequenceNumbering();
  EXPECT_EQ(capture.NextSequenceNumber(), 30u);
}

}  // namespace
}  // namespace kestrix
