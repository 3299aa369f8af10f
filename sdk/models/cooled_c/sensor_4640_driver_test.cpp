// The 4640 x 3506 monochrome camera on its simulated camera, both records: open on the
// chip id at 0xFFFF, start in every readout mode with frames, exposure and gain through
// the sensor window, speed, the frame gate in video and trigger mode with counted
// frames, depth, region, flush, real time, cooling, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/cooled_c/sensor_4640.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M12D4", 789, "SIM-M12D4", true},
    {"M12D4_USB2", 790, "SIM-M12D4-USB2", false},
};

class Sensor4640DriverTest : public cooled_a::testing::SensorWindowSimTest<CCooled4640, Sensor4640Row>,
                             public ::testing::WithParamInterface<Record> {
 protected:
  CCooled4640& OpenRecord() { return Open(GetParam().record, GetParam().model, kCCooledC25); }
  CCooled4640& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CCooled4640& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    return d;
  }
  // The 16-bit value last written to sensor `reg` through the window since `mark`
  // (0x1000 + low byte, then 0x1100 + high byte; 0xFFFF: none).
  uint32_t Pair(uint32_t reg, size_t mark = 0) const {
    uint32_t data = 0xFFFF;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite))
      if (op.space == camsim::Space::kSensor && op.address == reg) data = op.value;
    return data;
  }
  std::unique_ptr<camsim::FrameStream> stream_;
  std::vector<uint8_t> buffer_;
  void TearDown() override {
    stream_.reset();
    SensorWindowSimTest::TearDown();
  }
};

TEST_P(Sensor4640DriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CCooled4640& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.version(), 0x0300);
  EXPECT_EQ(d.line_length(), 6440u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor4640DriverTest, StartsInEveryModeWithFrames) {
  struct Case {
    uint8_t mode, format;
    uint32_t readout, width, height;
  };
  const Case cases[] = {{0, 0, 1, 4640, 3506}, {0, 2, 4, 4640, 3506}, {1, 0, 2, 2304, 1750}, {2, 2, 3, 1536, 1160}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " format " << int(c.format));
    const bool deep = c.format != 0;
    CCooled4640& d = Started(c.mode, c.format);
    EXPECT_EQ(Reg(0x2000), c.mode);
    EXPECT_EQ(Reg(0x1200), c.readout);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Reg(0xE800), 20u);
    EXPECT_EQ(Pair(0x2D), 0x1041u);
    EXPECT_EQ(Pair(0x2CC), 0u);
    EXPECT_EQ(Reg(0xA200), c.width / 4);
    EXPECT_EQ(Reg(0xA400), c.height);
    EXPECT_EQ(d.line_length(), LineLength4640(d.m_speed, c.mode, deep, GetParam().usb3));
    EXPECT_EQ(Reg(0x4200), d.line_length());
    // The start-up exposure of 1000 us.
    const Exposure4640 e = ExposureOf4640(1000, d.line_length(), c.height, c.mode, deep);
    EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x4100), e.vmax);
    EXPECT_EQ(Pair(0x57), e.shs & 0x1FFF);
    // Re-armed (the last re-arm row twice), the stream on, the gate open in video mode.
    EXPECT_EQ(Pair(0x00), 0x173u);
    EXPECT_EQ(Reg(0x5200), 1u);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    if (c.mode == 0 && !deep) {
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 480, 240}));
      EXPECT_EQ(Pair(0x218), 268u);
      EXPECT_EQ(Reg(0xA200), 120u);
      EXPECT_EQ(Reg(0xA400), 240u);
    }
    const uint32_t w = c.mode == 0 && !deep ? 480 : c.width, h = c.mode == 0 && !deep ? 240 : c.height;
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    d.StopCamera();
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
}

TEST_P(Sensor4640DriverTest, ExposureStretchesTheFrameAndGainIsClamped) {
  CCooled4640& d = Started();
  const uint32_t line = d.line_length();
  // Long enough to pass the margin: the frame is lines + 10, the shutter 10.
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  const uint32_t lines = uint32_t((2000000ull * 54 + line / 2) / line);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x4100), lines + 10);
  EXPECT_EQ(Pair(0x57), 10u);
  EXPECT_EQ(Pair(0x56), 0u);
  struct Gain {
    uint16_t percent, code;
  };
  for (const Gain g : {Gain{100, 160}, Gain{400, 288}, Gain{1, 160}, Gain{10000, 576}}) {
    SCOPED_TRACE(g.percent);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(g.percent), S_OK);
    EXPECT_EQ(Pair(0x52, mark), g.code);
    EXPECT_EQ(Pair(0x54, mark), 256u);
  }
}

TEST_P(Sensor4640DriverTest, TheGateReleasesCountedFramesInTriggerMode) {
  CCooled4640& d = Started(0, 0, 1);
  // Trigger mode: started with the gate closed.
  EXPECT_EQ(Reg(0x0A00), 0u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1}));
  EXPECT_EQ(Pair(0x61, mark), 0x877u);
  const std::vector<PlbFrame> frames = ReadFrames(d, 1, 4640, 3506, 1, buffer_);
  EXPECT_EQ(frames.size(), 1u);
  // Trigger 0 leaves the gate closed after the re-arm.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  EXPECT_EQ(Pair(0x11, mark), 0x3C43u);
  // Back to video: the gate reopens without end, and a stream reset follows.
  mark = cam->trace().Mark();
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(StreamResets(mark), 1u);
}

// A re-arm the sensor refuses is answered, and the gate stays closed: no frames are
// released on a sensor that was not re-armed.
TEST_P(Sensor4640DriverTest, ARefusedReArmIsAnsweredAndKeepsTheGateClosed) {
  CCooled4640& d = Started(0, 0, 1);
  camsim::Faults faults;
  faults.stall_next = 1;   // the re-arm's first pair write,
  faults.stall_after = 1;  // after the gate's closing write
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(3)));
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
  EXPECT_EQ(Reg(0x0A00), 0u);
  cam->SetFaults({});
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Reg(0x0A00), 3u);
}

TEST_P(Sensor4640DriverTest, DepthRegionFlushRealTimeAndCooling) {
  CCooled4640& d = Started();
  d.WriteRoiRegisters(d.AlignRoi({48, 100, 528, 340}));
  size_t mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x1200), 4u);
  EXPECT_EQ(Reg(0x0200), 1u);
  // At high depth the camera reads the fixed full window, whatever was asked.
  EXPECT_EQ(Reg(0xA200), 1160u);
  EXPECT_EQ(Reg(0xA600), 13u);
  EXPECT_EQ(Reg(0xA800), 22u);
  // The transfer layout is that of the window the camera reads (4640 x 2 bytes: 18
  // blocks and 8 words, 19 x 3506 blocks), not of the smaller region remembered.
  EXPECT_EQ(Reg(0x5A00), 8u * 256 + 18);
  EXPECT_EQ(Reg(0x5C00) | Reg(0x5E00) << 16, 19u * 3506);
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  EXPECT_EQ(d.AlignRoi({48, 100, 528, 340}), (RoiRect{0, 0, 4640, 3506}));
  EXPECT_GE(StreamResets(mark), 2u);
  // Back at 8 bits the remembered region is read again.
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  EXPECT_EQ(Reg(0x1200), 1u);
  EXPECT_EQ(Reg(0xA200), 120u);
  EXPECT_EQ(Reg(0xA400), 240u);
  EXPECT_EQ(Reg(0xA600), 48u / 4 + 13);
  EXPECT_EQ(Pair(0x2DC), 135u);

  mark = cam->trace().Mark();
  ASSERT_EQ(d.DdrFlush(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x5200), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xB200), Values{});
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0x5100), 1u);

  sim.Personality(*cam)->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg(0x2600), 0xFF9Cu);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  win::SleepMs(120000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_LT(tenths, 200);
  EXPECT_GE(tenths, -100);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor4640DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_c
