// The started program with its capture saving: the program's start-up, its first
// simulated camera opened as a user would, and its end as the program ends.
#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/live_frame.h"
#include "capture/save_workers.h"
#include "frame_live_commands.h"
#include "imaging/dib_fixtures.h"
#include "startup_fixture.h"
#include "view/scope_frame.h"

namespace kestrix {

class CaptureSavingTest : public StartupTest {
 protected:
  // As the program ends: its windows close (the engines go with their frames), then
  // its shut-down runs.
  void TearDown() override {
    if (CMainFrame* main = state_.main_frame.get()) {
      std::vector<QPointer<QWidget>> frames;
      for (QWidget* child : main->TabGroups()->Children()) frames.emplace_back(child);
      main->TabGroups()->CloseAll();
      WaitFor([&] { return std::all_of(frames.begin(), frames.end(), [](const auto& f) { return f.isNull(); }); });
      RunShutdown(&state_);
    }
    StartupTest::TearDown();
  }
  // The first camera of the device list, opened by its command (31201) as a user would.
  LiveFrameOps* OpenCamera() {
    CMainFrame* main = state_.main_frame.get();
    FrameLiveCommands* commands = FrameLiveCommands::Of(main);
    if (commands == nullptr) return nullptr;
    main->Action(31201)->trigger();
    WaitFor([&] { return commands->CurrentCameraView() != nullptr; });
    return commands->CurrentCameraView();
  }
  // The first camera opened and delivering frames; null when it does not.
  LiveFrameSource* OpenStreamingCamera(LiveFrameOps*& live) {
    live = OpenCamera();
    LiveFrameSource* source = SourceOf(live);
    if (source == nullptr || !WaitFor([&] { return vgrab_can_grab(source->Engine(), kVgrabRgb24) != 0; })) return nullptr;
    return source;
  }
  static LiveFrameSource* SourceOf(LiveFrameOps* live) {
    auto* frame = live ? qobject_cast<CScopeFrame*>(live->Window()) : nullptr;
    return frame ? dynamic_cast<LiveFrameSource*>(frame->LiveHolder()) : nullptr;
  }
  // The picture files below `folder` (the date sub-folders included).
  static std::vector<std::filesystem::path> PicturesIn(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().filename() != "timestamp.txt") files.push_back(entry.path());
    }
    return files;
  }
};

inline SaveJob PictureJob(const std::string& path) {
  SaveJob job;
  job.path = path;
  job.picture.picture = fixtures::Rgb24Filled(16, 8, 10, 20, 30);
  return job;
}

}  // namespace kestrix
