// The started program's background saving: pictures queued to its save workers are
// written by its own image writer, a failed write reaches the main frame's warning,
// closing with pictures still queued asks first, and shut-down saves every one.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "capture/capture_profile.h"
#include "frame_live_commands.h"
#include "win/clock.h"
#include "recording_message_sink.h"
#include "capture_saving_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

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
  LiveFrameOps* live = OpenCamera();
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

// Closing the program while pictures wait for the disk asks first; the picture being
// written is held by its time-stamp line, which waits for a reader of the log.
TEST_F(CaptureSavingTest, ClosingWithQueuedPicturesAsksFirst) {
  WriteBranding("");
  profile_.WriteProfileInt("Timestamp", "Txt", 1);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  RecordingMessageSink sink;
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const std::string log = folder + "/timestamp.txt";
  ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
  SaveJob job = PictureJob(folder + "/held.png");
  job.info.timeStamp = 1234;
  job.info.frameNumber = 7;
  ASSERT_TRUE(state_.save_workers->QueueSave(std::move(job)));
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(folder + "/held.png"); }));
  EXPECT_EQ(state_.save_workers->GetBackgroundQueueLengths().total(), 1u);

  CMainFrame* main = state_.main_frame.get();
  EXPECT_FALSE(main->close());  // answered No
  ASSERT_EQ(sink.asked.size(), 1u);
  EXPECT_EQ(sink.asked[0].text, xlate_qstring("ids_exdeq"));
  EXPECT_TRUE(main->isVisible());

  // A reader lets the line through; then nothing waits and the shut-down ends at once.
  const int reader = open(log.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string line;
  ASSERT_TRUE(WaitFor([&] {
    char buffer[64];
    const ssize_t n = read(reader, buffer, sizeof buffer);
    if (n > 0) line.append(buffer, size_t(n));
    return line.find('\n') != std::string::npos;
  }));
  close(reader);
  EXPECT_EQ(line, "1234\t7\theld.png\n");
  state_.shutdown.stop_save_workers();
  EXPECT_EQ(state_.save_workers->GetBackgroundQueueLengths().total(), 0u);
}

}  // namespace
}  // namespace kestrix
