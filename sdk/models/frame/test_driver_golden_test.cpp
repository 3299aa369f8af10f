// Golden traces of the test-only drivers: what each composition sends its simulated
// camera on open, exposure before and after a frame rate is known, start, still
// switch and stop, and what it decodes from the trailers of three frames. A change of
// a shared frame body (open forms, trailer forms, tick and frame-line arithmetic)
// shows as a diff here (golden_trace.h: how the copies are written and updated).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/frame/testing/composition_fixture.h"

namespace ostrel::testing {
namespace {

class TestDriverGoldenTest : public CompositionFixture {
 protected:
  template <class Driver>
  std::string Scenarios(const Composition& c) {
    camsim::SimCamera& cam = sim.Plug(ProfileOf(c));
    const std::filesystem::path ini = ScratchDir("test_driver_golden") / "cam.ini";
    std::filesystem::remove(ini);
    Implcfg config("TestCam", "ini=" + ini.string());
    std::ostringstream out;
    size_t mark = cam.trace().Mark();
    // Each section: what the camera saw, then what the driver made of it.
    const auto section = [&](const std::string& name, const std::string& outcome = {}) {
      out << "# " << name << '\n' << RenderGolden(cam.trace().Since(mark)) << outcome;
      mark = cam.trace().Mark();
    };
    auto driver = std::make_unique<Driver>(*c.row, &RecordOf(c), &config, sim.Path(cam));
    const auto lines = [&] { return "frame lines " + std::to_string(driver->frame_lines()) + '\n'; };
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK) << c.name;
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    section("open");
    EXPECT_EQ(driver->SetExpoTimeInternal(10000), S_OK);
    section("exposure 10000 us, no frame rate yet", lines());
    EXPECT_EQ(driver->StartCamera(0), S_OK);
    section("start, resolution 0", lines());
    EXPECT_EQ(driver->SetFrameRate(250), S_OK);
    section("frame rate 25.0", lines());
    EXPECT_EQ(driver->SwitchStill(0, 1, 0), S_OK);
    section("still switch");

    camsim::FrameStream::Settings settings;
    settings.frame = *cam.profile().frame;
    camsim::FrameStream stream(cam, settings);
    stream.Start();
    std::vector<uint8_t> buffer(kWidth * kHeight + 256);
    std::string decoded;
    for (int i = 0; i < 3; ++i) {
      PlbFrame frame;
      frame.data = buffer.data();
      const int32_t result = driver->ReadFrame(frame, kWidth, kHeight, nullptr);
      char line[160];
      std::snprintf(line, sizeof line, "frame %d: result %d, trailer %u, flags 0x%X, seq %u, stamp %" PRIu64 "\n", i,
                    result, frame.trailer_length, frame.info.flag, frame.info.seq, frame.info.timestamp);
      decoded += line;
    }
    stream.Stop();
    section("three frames", decoded);
    driver->StopCamera();
    section("stop");
    driver.reset();
    section("close");
    sim.Unplug(cam);
    return out.str();
  }
};

TEST_F(TestDriverGoldenTest, EveryCompositionMatchesItsReviewedTrace) {
  const std::function<std::string()> runs[] = {
      [this] { return Scenarios<C2630TestDriver>(Compositions()[0]); },
      [this] { return Scenarios<CcdTestDriver>(Compositions()[1]); },
      [this] { return Scenarios<SonyCcdTestDriver>(Compositions()[2]); },
      [this] { return Scenarios<SonyCcdIoTestDriver>(Compositions()[3]); },
      [this] { return Scenarios<SonyCcdOwnIoTestDriver>(Compositions()[4]); },
  };
  for (size_t i = 0; i < Compositions().size(); ++i) {
    SCOPED_TRACE(Compositions()[i].name);
    ExpectGolden(OSTREL_GOLDEN_DIR, Compositions()[i].name, runs[i]());
  }
}

}  // namespace
}  // namespace ostrel::testing
