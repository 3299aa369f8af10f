// Camera 3312 (4312 on USB 2) on its simulated camera: the start's table without the
// black-level row, its window and line length by port and index; frames four rows longer
// than the picture at 1280 wide and at 1920 on USB 2 (a region's too), and the second of
// a still's two reads answered; exposure across the line-length stretch and back; gain from the floor;
// speed; the still switch to the slowest clock and back; stop.
#include "models/cmos_b/model_c310.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "pipeline/pipeline.h"
#include "models/common/linear_tables.h"
#include "models/cmos_b/register_writes_test_support.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

constexpr size_t kRecord3312 = 1153;
constexpr size_t kRecord4312 = 1154;

class Model3312SimTest : public ostrel::testing::DriverSimTest<CModelC310, RowC310> {
 protected:
  CModelC310& Open3312(bool usb3) {
    CModelC310& d = usb3 ? Open(kRecord3312, "SIM-M3312", RowCModel3312())
                         : Open(kRecord4312, "SIM-M3312-USB2", RowCModel3312());
    EXPECT_EQ(d.usb3(), usb3);
    return d;
  }
};

TEST_F(Model3312SimTest, RecordsAreTheCropWithTheLinearTable) {
  EXPECT_EQ(Open3312(true).m_linear8, LinearTable3m().data());
  for (const size_t record : {kRecord3312, kRecord4312}) {
    const ModelRecord* r = Models().at(record);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->info.res[0].width, 1920u);
    EXPECT_EQ(r->info.res[0].height, 1080u);
    EXPECT_EQ(r->info.res[1].width, 1280u);
    EXPECT_EQ(r->info.res[1].height, 720u);
  }
}

TEST_F(Model3312SimTest, StartWritesTheTableWithoutBlackLevelThenWindowLineLengthAndClock) {
  CModelC310& d = Open3312(true);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const WritesCmosB w = WritesSinceCmosB(*cam, mark);
  const WritesCmosB table = {{0x301A, 0x00D8}, {0x3021, 0x0100}, {0x301A, 0x10D8}, {0x30B0, 0},
                            {0x3064, 0x1902}, {0x31AC, 0x0C0C}, {0x3082, 0x0009}, {0x30BA, 0x06EC},
                            {0x3064, 0x1802}, {0x31AE, 0x0301}, {0x301A, 0x10D8}, {0x302A, 6},
                            {0x302E, 10},     {0x3030, 0x93},   {0x302C, 1}};
  ASSERT_GE(w.size(), table.size());
  EXPECT_EQ(WritesCmosB(w.begin(), w.begin() + long(table.size())), table);
  EXPECT_TRUE(HasRunCmosB(w, {{0x30A2, 1}, {0x30A6, 1}, {0x3004, 134}, {0x3008, 2053}, {0x3002, 6}, {0x3006, 1085},
                               {0x300A, 1200}, {0x3040, 0}, {0x301A, 0x10DE}, {0x300C, 1150}}));
  EXPECT_TRUE(HasRunCmosB(w, {{0x301A, 0x10D8}, {0x3030, ClockMultiplierC310(d.m_speed)}, {0x301A, 0x10DC}}));
  EXPECT_EQ(w.back().first, 0x3012u) << "the forced speed ends with the exposure";
  EXPECT_EQ(d.line_length(), 2u * 1150);
  EXPECT_FALSE(d.newer_firmware()) << "3312 reads no byte after the frame";
}

// The window and line length of each port and index.
TEST_F(Model3312SimTest, WindowAndLineLengthByPortAndIndex) {
  const struct {
    bool usb3;
    uint8_t index;
    WritesCmosB window;
    uint32_t line;
  } cases[] = {
      {true, 0, {{0x3008, 2053}, {0x3002, 6}, {0x3006, 1085}, {0x300A, 1200}}, 1150},
      {true, 1, {{0x3008, 1413}, {0x3002, 6}, {0x3006, 729}, {0x300A, 800}}, 1150},
      {false, 0, {{0x3008, 2053}, {0x3002, 6}, {0x3006, 1089}, {0x300A, 1200}}, 3000},
      {false, 1, {{0x3008, 1413}, {0x3002, 6}, {0x3006, 729}, {0x300A, 800}}, 1500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "USB 3 " << c.usb3 << ", index " << int(c.index));
    CModelC310& d = Open3312(c.usb3);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    const WritesCmosB w = WritesSinceCmosB(*cam, mark);
    EXPECT_TRUE(HasRunCmosB(w, c.window));
    EXPECT_TRUE(HasRunCmosB(w, {{0x301A, 0x10DE}, {0x300C, c.line}}));
    EXPECT_EQ(d.line_length(), 2 * c.line);
    (void)d.StopCamera();
    driver.reset();
    sim.Unplug(*cam);
  }
}

// Frames of width x rows: four rows more at 1280 wide and at 1920 on USB 2. A read of
// the picture alone would take the extra rows as the next frame's start.
TEST_F(Model3312SimTest, FramesCarryTheirRowsByWidthAndPort) {
  const struct {
    bool usb3;
    uint8_t index;
    uint32_t width, height, rows;
  } cases[] = {
      {true, 0, 1920, 1080, 1080},
      {true, 1, 1280, 720, 724},
      {false, 0, 1920, 1080, 1084},
      {false, 1, 1280, 720, 724},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "USB 3 " << c.usb3 << ", " << c.width << " wide");
    CModelC310& d = Open3312(c.usb3);
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
    camsim::FrameStream::Settings settings = SmallFrames({c.width, c.height, camsim::PixelEncoding::kRaw8, 8});
    settings.frame.rows_after = c.rows - c.height;
    {
      camsim::FrameStream stream(*cam, settings);
      stream.Start();
      std::vector<uint8_t> buffer(size_t(c.width) * c.rows + 16, 0);
      for (int i = 0; i < 3; ++i) {
        PlbFrame f;
        f.data = buffer.data();
        ASSERT_EQ(d.ReadFrame(f, c.width, c.height, nullptr), 1) << "frame " << i;
      }
      // A still reads twice and answers the second frame.
      const size_t mark = cam->trace().Mark();
      PlbFrame still;
      still.data = buffer.data();
      still.still = 1;
      ASSERT_EQ(d.ReadFrame(still, c.width, c.height, nullptr), 1);
      EXPECT_EQ(cam->trace().CountSince(mark, camsim::OpKind::kFrame), 2u);
      stream.Stop();
    }
    (void)d.StopCamera();
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    driver.reset();
    sim.Unplug(*cam);
  }
}

// A region's frames carry the rows after the picture as well, at the region's width.
TEST_F(Model3312SimTest, ARegionOnUsb2ReadsItsRowsAfterThePicture) {
  CModelC310& d = Open3312(false);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  camsim::FrameStream::Settings settings = SmallFrames({200, 96, camsim::PixelEncoding::kRaw8, 8});
  settings.frame.rows_after = 4;
  camsim::FrameStream stream(*cam, settings);
  stream.Start();
  std::vector<uint8_t> buffer(size_t(200) * 100, 0);
  for (int i = 0; i < 2; ++i) {
    PlbFrame f;
    f.data = buffer.data();
    f.use_effective = 1;
    f.effective = {100, 50, 300, 146};
    ASSERT_EQ(d.ReadFrame(f, 1920, 1080, nullptr), 1) << "frame " << i;
  }
  stream.Stop();
}

TEST_F(Model3312SimTest, ExposureStretchesTheLineLengthAndGainStartsAtTheFloor) {
  CModelC310& d = Open3312(false);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  ASSERT_EQ(d.line_length(), 6000u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x3012, 133}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000000), S_OK);
  EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x300C, 12000}, {0x3012, 33333}})) << "four times the line";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x300C, 3000}, {0x3012, 133}})) << "written back";
  mark = cam->trace().Mark();
  for (const uint16_t gain : {uint16_t(0), uint16_t(50), uint16_t(100), uint16_t(104), uint16_t(288), uint16_t(289)}) {
    ASSERT_EQ(d.SetExpoGainInternal(gain), S_OK);
  }
  EXPECT_EQ(WritesSinceCmosB(*cam, mark),
            (WritesCmosB{{0x3060, 6}, {0x3060, 6}, {0x3060, 6}, {0x3060, 7}, {0x3060, 28}, {0x3060, 30}}));
}

// The switch writes the base line length: an exposure stretched before it must stretch
// the line again, or the halved count would run on the base line (a quarter of the time).
TEST_F(Model3312SimTest, AStillAfterALongExposureWritesTheStretchedLineAgain) {
  CModelC310& d = Open3312(true);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // 2 s at the line of 2300 clocks: 85217 lines at level 2, so the line is doubled.
  const PipelineRef p = d.pipeline();
  ASSERT_TRUE(p);
  ASSERT_EQ(PL_SetExpoTime(p.get(), 2000000), S_OK);
  ASSERT_EQ(d.PlbGetExpoTime(), 2000000u);
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  const WritesCmosB w = WritesSinceCmosB(*cam, mark);
  const auto last_line = std::find_if(w.rbegin(), w.rend(), [](const auto& p) { return p.first == 0x300C; });
  ASSERT_NE(last_line, w.rend());
  EXPECT_EQ(last_line->second, 2300u) << "twice the base line of 1150";
  // Level 0: (2 s x 80 + 1150) / 2300 = 69565 lines, halved.
  EXPECT_TRUE(HasRunCmosB(w, {{0x300C, 2300}, {0x3012, 34782}}));
}

TEST_F(Model3312SimTest, StillSwitchRunsTheSlowestClockAndItsEndRestoresTheLevel) {
  CModelC310& d = Open3312(false);
  ASSERT_EQ(d.StartCamera(1), S_OK);
  ASSERT_EQ(d.SetSpeed(1, false), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  WritesCmosB w = WritesSinceCmosB(*cam, mark);
  ASSERT_GE(w.size(), 5u);
  EXPECT_EQ(WritesCmosB(w.begin(), w.begin() + 4),
            (WritesCmosB{{0x300C, 3000}, {0x301A, 0x10D8}, {0x3030, 120}, {0x301A, 0x10DC}}));
  EXPECT_TRUE(HasRunCmosB(w, {{0x3008, 2053}, {0x3002, 6}, {0x3006, 1089}, {0x300A, 1200}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  w = WritesSinceCmosB(*cam, mark);
  EXPECT_EQ(w.front(), (std::pair<uint32_t, uint32_t>{0x300C, 1500}));
  EXPECT_TRUE(HasRunCmosB(w, {{0x301A, 0x10D8}, {0x3030, 135}, {0x301A, 0x10DC}})) << "level 1 again";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x301A, 0x10C8}}));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
