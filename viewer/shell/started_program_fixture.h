#pragma once
// A program started as kestrix starts, with image windows for the pictures it opens,
// and shut down after each test.
#include <gtest/gtest.h>

#include "app.h"
#include "image_frames.h"
#include "main_frame.h"
#include "startup_fixture.h"

namespace kestrix {

class StartedProgramTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    WriteBranding("", "");
    env_.child_frames = ImageFrameFactory(&state_);
    ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  }
  void TearDown() override {
    RunShutdown(&state_);
    StartupTest::TearDown();
  }
  CMainFrame* Frame() { return state_.main_frame.get(); }
};

}  // namespace kestrix
