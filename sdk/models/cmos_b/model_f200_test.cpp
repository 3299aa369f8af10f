// Camera F200 on its simulated camera: the start (start-up table with 30 ms resets, the
// window and read mode, the speed forced through the pipeline) at both resolutions; frames
// of exactly width x height bytes; exposure by resolution and level; gain; a level above 5
// leaving the speed registers and answering 0; the still switch to level 0 with the
// exposure recomputed for it and the return to the current speed; stop.
#include "models/cmos_b/model_f200.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/cmos_b/sensor_3m_8bit.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using WritesF200 = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr size_t kRecordF200 = 1114;

// Register writes after the mark, in order. Sleeps and reads do not appear, so the 30 ms resets
// show only as the writes around them.
WritesF200 WritesSinceF200(camsim::SimCamera& cam, size_t mark) {
  WritesF200 out;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
    out.emplace_back(op.address, op.value);
  }
  return out;
}

// The fixture template asks for a row type, but this camera's constructor takes none; the empty
// struct fills the place.
struct NoRowF200 {};

class ModelF200SimTest : public ostrel::testing::DriverSimTest<CModelF200, NoRowF200> {
 protected:
  // Makes the driver by hand because its constructor has no row argument. The camera is plugged in
  // first, as the driver is built from its path.
  CModelF200& OpenF200() {
    cam = &sim.Plug(*camsim::FindProfile("SIM-MF200"));
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModelF200>(Models().at(kRecordF200), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
};

// The window, 188 and 256 to 1199 and 1599, is the same at both resolutions. Only the mode in 0x22
// and 0x23 and the timing in 0x05 change with the index.
TEST_F(ModelF200SimTest, StartWritesTableWindowReadModeAndSpeedAtBothResolutions) {
  const struct {
    uint8_t index;
    uint16_t mode, timing;
  } cases[] = {{0, 0x00, 381}, {1, 0x11, 405}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.index));
    CModelF200& d = OpenF200();
    // Fixes the level, since the expected timing and the closing 0x8002 are those of level 0.
    d.m_speed = 0;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    const WritesF200 w = WritesSinceF200(*cam, mark);
    const WritesF200 want = {{0x0A, 0x8000}, {0x0D, 1},     {0x0D, 0},      {0x01, 0x15},   {0x02, 0x21},
                             {0x20, 0},      {0x1E, 0x8040}, {0x4E, 0x30},   {0x49, 0},      {0x01, 188},
                             {0x02, 256},    {0x03, 1199},   {0x04, 1599},   {0x22, c.mode}, {0x23, c.mode},
                             {0x05, c.timing}, {0x06, 100},  {0x0A, 0x8002}};
    ASSERT_GE(w.size(), want.size());
    // Compares the beginning only; writes that the speed change causes afterwards are left open.
    EXPECT_EQ(WritesF200(w.begin(), w.begin() + long(want.size())), want);
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    driver.reset();
  }
}

TEST_F(ModelF200SimTest, FramesAreWidthTimesHeightAndTheStopHoldsTheReset) {
  CModelF200& d = OpenF200();
  // The camera sends once the start writes the sensor's clock mode: no test hand starts it.
  camsim::FrameStream stream(*cam);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_TRUE(d.FrameRead().plain);
  std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
  ASSERT_EQ(buffer.size(), size_t(1600) * 1200);
  // The second read shows that the first one consumed exactly one frame and left the stream
  // aligned.
  for (int i = 0; i < 2; ++i) {
    PlbFrame f;
    f.data = buffer.data();
    ASSERT_EQ(d.ReadFrame(f, 1600, 1200, nullptr), 1);
  }
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  // The start writes 1 and then 0 to 0x0D; the stop writes the 1 alone and leaves it there.
  EXPECT_EQ(WritesSinceF200(*cam, mark), (WritesF200{{0x0D, 1}}));
}

// The same 10 ms gives 51 lines at level 0 and 204 at level 3 of the full resolution, four times
// as many. The exposure therefore has to follow both the index and the level.
TEST_F(ModelF200SimTest, ExposureGainAndSpeed) {
  const struct {
    uint8_t index;
    uint16_t level;
    uint32_t lines;
  } cases[] = {{0, 0, 51}, {1, 5, 300}, {0, 3, 204}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " level " + std::to_string(c.level));
    CModelF200& d = OpenF200();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    // Set after the start and without a speed write, which shows that the exposure takes its level
    // from m_speed and not from what was last sent to the sensor.
    d.m_speed = c.level;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(WritesSinceF200(*cam, mark), (WritesF200{{0x09, c.lines}}));
    driver.reset();
  }
  CModelF200& d = OpenF200();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(300), S_OK);
  // One gain word goes to four registers alike.
  EXPECT_EQ(WritesSinceF200(*cam, mark), (WritesF200{{0x2B, 0x12D}, {0x2C, 0x12D}, {0x2D, 0x12D}, {0x2E, 0x12D}}));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetSpeedInternal(6, true), S_OK);
  EXPECT_EQ(WritesSinceF200(*cam, mark), WritesF200{}) << "a level above 5 leaves the speed registers";
  EXPECT_EQ(d.SetSpeedInternal(4, true), S_OK);
  // The mark is still the one from before level 6, so this list also proves that level 6 wrote
  // nothing.
  EXPECT_EQ(WritesSinceF200(*cam, mark), (WritesF200{{0x05, 181}, {0x06, 100}, {0x0A, 0x8000}}));
}

// The still must run in the order speed, exposure, window, restart.
TEST_F(ModelF200SimTest, AStillAtLevelThreeRunsLevelZeroWithItsExposureAndTheEndRestoresTheSpeed) {
  CModelF200& d = OpenF200();
  d.m_speed = 3;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  // 9400 is the line length of index 0 at level 0, not that of the current level 3. The register
  // holds 16 bits, hence the mask in the expected write.
  const uint32_t lines = ShutterLines3m(d.PlbGetExpoTime(), 9400);
  const WritesF200 want = {{0x05, 381},  {0x06, 100},  {0x0A, 0x8002}, {0x09, lines & 0xFFFF}, {0x01, 188},
                           {0x02, 256},  {0x03, 1199}, {0x04, 1599},   {0x22, 0},              {0x23, 0},
                           {0x0B, 1}};
  EXPECT_EQ(WritesSinceF200(*cam, mark), want);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  const WritesF200 back = WritesSinceF200(*cam, mark);
  ASSERT_GE(back.size(), 3u);
  // Levels 3 and 0 share 381 and 100 here, so the last value alone tells them apart: 0x8000 for
  // level 3, 0x8002 for level 0.
  EXPECT_EQ(WritesF200(back.begin(), back.begin() + 3), (WritesF200{{0x05, 381}, {0x06, 100}, {0x0A, 0x8000}}))
      << "the current level 3 again";
  // The restart comes last on the way back too, after the window.
  EXPECT_EQ(back.back(), (std::pair<uint32_t, uint32_t>{0x0B, 1}));
}

}  // namespace
}  // namespace ostrel::models::cmos_b
