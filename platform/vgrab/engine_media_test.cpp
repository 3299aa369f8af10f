// Files and streams through the engine's C functions: a handle plays to its end and
// says so by its state, every frame is published, and what a grab returns is the
// frame the file holds.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mediaio/media_fixtures.h"
#include "testing/engine_test_env.h"

namespace vgrab::testing {
namespace {

using mediaio::FixtureKind;
using mediaio::FixtureVideo;
using mediaio::MediaFixtures;

class EngineMediaTest : public EngineTest {
 protected:
  std::string Fixture(FixtureKind kind, const char* name) {
    const std::string path = (dir_ / name).string();
    std::string error;
    if (!MediaFixtures::Write(path, FixtureVideo{.kind = kind, .width = 64, .height = 48, .frames = 30, .fps = 25},
                              &error)) {
      ADD_FAILURE() << error;
    }
    return path;
  }
  void TearDown() override {
    EngineTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  // The number the fixture drew into the newest frame, read back through an RGB24 grab.
  static int GrabbedFrameNumber(HVgrab h) {
    const size_t stride = BitmapStride(64, 24);
    std::vector<uint8_t> buffer(40 + stride * 48);
    FrameInfo info{};
    if (vgrab_grab(h, buffer.data(), &info, buffer.size(), kVgrabRgb24, 0, 0, 0, 0, 0) != buffer.size()) return -1;
    std::vector<uint8_t> top_down(64 * 48 * 3);
    for (int y = 0; y < 48; ++y) std::memcpy(&top_down[size_t(y) * 192], &buffer[40 + size_t(47 - y) * stride], 192);
    return MediaFixtures::FrameNumberOf(top_down.data(), 64, 48);
  }

  std::filesystem::path dir_ = [] {
    const auto d = std::filesystem::temp_directory_path() /
                   ("vgrab_engine_media_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(d);
    return d;
  }();
};

// Both roads a program opens a file by: a playback frame (vgrab_file, kind 4) and a
// video frame (vgrab_device with kind 6).
TEST_F(EngineMediaTest, AFilePlaysToItsEndAndEndsInStateThree) {
  struct Case {
    const char* name;
    FixtureKind kind;
    bool by_record;
  };
  const Case cases[] = {
      {"mjpeg.avi", FixtureKind::kMjpegAvi, false},
      {"h264.mp4", FixtureKind::kH264Mp4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Fixture(c.kind, c.name);
    const CaptureSource record{path.c_str(), path.c_str(), 6, 0, nullptr};
    handle.reset(c.by_record ? vgrab_device(kFrameWindow, kView, -1, &record)
                             : vgrab_file(kFrameWindow, kView, -1, path.c_str()));
    HVgrab h = handle.get();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
    int64_t duration = 0;
    EXPECT_NE(vgrab_get_seek(h, &duration), 0);
    EXPECT_NEAR(double(duration), 12e6, 0.5e6);  // 30 frames at 25 per second
    const uint64_t started = win::SteadyNs();
    ASSERT_TRUE(WaitUntil([&] { return vgrab_get_state(h) == 3; }));
    // Played in real time on the clock: 1.2 s, never a stall.
    EXPECT_NEAR(double(win::SteadyNs() - started) / 1e9, 1.2, 0.1);
    EXPECT_EQ(vgrab_take_frames(h), 30u);
    EXPECT_EQ(GrabbedFrameNumber(h), 29);
    handle.reset();
  }
}

TEST_F(EngineMediaTest, FilesThatCannotPlayFailTheStartWithTheirCodes) {
  const std::string text = (dir_ / "notes.avi").string();
  FILE* f = std::fopen(text.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("not a video\n", f);
  std::fclose(f);
  const struct {
    std::string path;
    int32_t code;
  } cases[] = {{(dir_ / "missing.avi").string(), kFileNotFound}, {text, kFileNotUsable}};
  for (const auto& c : cases) {
    handle.reset(vgrab_file(kFrameWindow, kView, -1, c.path.c_str()));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(vgrab_start(handle.get(), 4, 3, 0), c.code) << c.path;
    EXPECT_EQ(vgrab_get_state(handle.get()), 0);
  }
}

}  // namespace
}  // namespace vgrab::testing
