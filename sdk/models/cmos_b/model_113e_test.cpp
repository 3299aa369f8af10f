// Camera 113E: its arithmetic against the camera's numbers (FPGA generations on both sides
// of each threshold, windows of each mode and generation, line lengths, frame lengths,
// the region rule) and the driver on its simulated camera (the open's identity, feature
// byte and version; the start with the image processor; frames plus the 52-byte trailer;
// the still switch around which the new FPGA stops the stream; stop).
#include "models/cmos_b/model_113e.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "catalogue/trace_capture.h"
#include "models/cmos_b/sensor_1168_test_support.h"
#include "models/frame/driver_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {
namespace {

using Rows113E = std::vector<HwTriple>;
using Writes113E = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr uint16_t kS113E = kTargetSensor34;
constexpr uint16_t kF113E = kTargetFpga;
constexpr uint16_t kW113E = kTargetWait;
constexpr size_t kRecord113E = 1043;
constexpr size_t kRecord113EUsb2 = 1044;

TEST(Sensor113E, TheNewFpgaRangeIsInclusiveAtBothEnds) {
  const struct {
    uint16_t version;
    bool is_new;
  } cases[] = {{0x0000, false}, {0x0500, false}, {0x0501, true}, {0x0800, true},
               {0x0FFF, true},  {0x1000, false}, {0xFFFF, false}};
  for (const auto& c : cases) EXPECT_EQ(IsNewFpga113E(c.version), c.is_new) << std::hex << c.version;
}

TEST(Sensor113E, WindowOfEachModeAndGeneration) {
  const struct {
    const char* name;
    bool is_new;
    uint8_t index;
    uint16_t w, h, x, y;
    Rows113E rows;
  } cases[] = {
      {"crop, whole window, new FPGA", true, 1, 3360, 2526, 0, 0,
       {{kS113E, 0x0218, 2554}, {kS113E, 0x021C, 2555}, {kS113E, 0x021E, 2554}, {kS113E, 0x02DC, 524},
        {kS113E, 0x02DD, 3065}, {kW113E, kW113E, 10},
        {kF113E, 0xA200, 840}, {kF113E, 0xA400, 2526}, {kF113E, 0xA600, 179}, {kF113E, 0xA800, 15}}},
      {"crop, whole window, old FPGA", false, 1, 3360, 2526, 0, 0,
       {{kS113E, 0x0218, 2554}, {kS113E, 0x021C, 2555}, {kS113E, 0x021E, 2554}, {kS113E, 0x02DC, 524},
        {kS113E, 0x02DD, 3065}, {kW113E, kW113E, 10},
        {kF113E, 0xA200, 420}, {kF113E, 0xA400, 2526}, {kF113E, 0xA600, 89}, {kF113E, 0xA800, 15}}},
      {"full frame region, new FPGA", true, 0, 240, 240, 96, 2,
       {{kS113E, 0x0218, 268}, {kS113E, 0x021C, 269}, {kS113E, 0x021E, 268}, {kS113E, 0x02DC, 36},
        {kS113E, 0x02DD, 291}, {kW113E, kW113E, 10},
        {kF113E, 0xA200, 60}, {kF113E, 0xA400, 240}, {kF113E, 0xA600, 41}, {kF113E, 0xA800, 15}}},
      {"binned, new FPGA", true, 2, 2304, 1750, 24, 2,
       {{kF113E, 0xA200, 576}, {kF113E, 0xA400, 1750}, {kF113E, 0xA600, 24}, {kF113E, 0xA800, 11}}},
      {"binned, old FPGA", false, 2, 2304, 1750, 24, 2,
       {{kF113E, 0xA200, 384}, {kF113E, 0xA400, 1750}, {kF113E, 0xA600, 15}, {kF113E, 0xA800, 11}}},
      {"third, new FPGA", true, 3, 1536, 1168, 48, 10,
       {{kF113E, 0xA200, 384}, {kF113E, 0xA400, 1168}, {kF113E, 0xA600, 30}, {kF113E, 0xA800, 17}}},
      {"third, old FPGA", false, 3, 1536, 1168, 48, 10,
       {{kF113E, 0xA200, 256}, {kF113E, 0xA400, 1168}, {kF113E, 0xA600, 19}, {kF113E, 0xA800, 19}}},
      {"past the table: nothing", true, 4, 1536, 1168, 0, 0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowList113E(c.is_new, c.index, c.w, c.h, c.x, c.y).triples(), c.rows) << c.name;
  }
}

TEST(Sensor113E, LineLengthFrameLengthAndExposure) {
  const struct {
    bool usb3;
    uint16_t level;
    uint8_t index;
    bool deep;
    uint32_t line;
  } lines[] = {
      {true, 0, 0, false, 7800}, {true, 0, 1, true, 6480}, {true, 3, 2, false, 660}, {true, 3, 2, true, 780},
      {true, 3, 3, false, 780},  {true, 0, 5, false, 1950}, {false, 0, 0, true, 60000}, {false, 1, 3, true, 7380},
      {false, 2, 2, false, 3480}, {true, 4, 0, false, 6440}, {false, 7, 2, true, 12880},
  };
  for (const auto& c : lines) {
    EXPECT_EQ(LineLength113E(c.usb3, c.level, c.index, c.deep), c.line)
        << (c.usb3 ? "USB 3" : "USB 2") << " level " << c.level << " index " << int(c.index);
  }
  EXPECT_EQ(FrameLength113E(0, 3506), 3607u);
  EXPECT_EQ(FrameLength113E(1, 2526), 2627u);
  EXPECT_EQ(FrameLength113E(2, 2526), 2051u);
  EXPECT_EQ(FrameLength113E(3, 2526), 1540u);
  // 10 ms at 7800 and 59.5 clocks a microsecond: 76 lines.
  EXPECT_EQ(ExposureOf1168(10000, 7800, 3607, kClocks113E), (Exposure1168{76, 3607, 3531}));
  EXPECT_EQ(ExposureOf1168(0, 7800, 2051, kClocks113E), (Exposure1168{1, 2051, 2050}));
}

TEST(Sensor113E, RegionRuleAtTheFullResolutionModes) {
  const struct {
    uint8_t index;
    RoiRect in, out;
  } cases[] = {
      {0, {0, 0, 0, 0}, {0, 0, 4640, 3506}},
      {1, {0, 0, 0, 0}, {0, 0, 3360, 2526}},
      {1, {100, 3, 150, 100}, {96, 2, 336, 242}},
      {1, {3300, 2500, 3350, 2520}, {3120, 2280, 3360, 2520}},
      {2, {100, 3, 150, 100}, {96, 2, 168, 100}},
      {3, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(AlignRoi113E(c.in, c.index), c.out) << int(c.index);
}

// ---- On the simulated camera --------------------------------------------------------------

Writes113E WritesSince113E(camsim::SimCamera& cam, size_t mark) {
  Writes113E out;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
    out.emplace_back(op.address, op.value);
  }
  return out;
}
bool Contains113E(const Writes113E& all, const Writes113E& part) {
  return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

class Model113ESimTest : public ostrel::testing::DriverSimTest<CModel113E, Row113E> {
 protected:
  // The simulated camera with register `reg` answering `value`.
  CModel113E& OpenWith(const char* name, size_t record, uint16_t reg, uint16_t value) {
    profile_ = ProfileAnswering1168(name, reg, value, answers_);
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel113E>(RowCModel113E(), Models().at(record), config.get(), sim.Path(*cam));
    return *driver;
  }
  void Unplug() {
    driver.reset();
    sim.Unplug(*cam);
  }
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_F(Model113ESimTest, TheOpenReadsTheFeatureByteAndTheFpgaVersion) {
  CModel113E& d = Open(kRecord113E, "SIM-M113E", RowCModel113E());
  EXPECT_EQ(d.fpga_version(), 0x0600);
  EXPECT_TRUE(d.new_fpga());
  uint16_t v = 0;
  EXPECT_EQ(d.ReadFpgaVersion(&v), S_OK);
  EXPECT_EQ(v, 0x0600);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_F(Model113ESimTest, AnIdentityThatNeverComesFailsTheOpenWithItsLine) {
  CModel113E& d = OpenWith("SIM-M113E", kRecord113E, 0xFFFF, 0x1300);
  TraceCapture trace;
  const uint64_t start = win::TickCount64();
  EXPECT_EQ(d.OpenUSB(nullptr), E_GEN_FAILURE);
  EXPECT_GE(win::TickCount64() - start, 2000u);
  EXPECT_TRUE(trace.Contains("OpenUSB: chipid timeout, chipid = 0x1300, id = 0x1200"));
  EXPECT_EQ(d.fpga_version(), 0u);
}

TEST_F(Model113ESimTest, TheWindowFollowsTheFpgaGenerationOnBothSidesOfEachThreshold) {
  const struct {
    uint16_t version;
    uint32_t a200, a600;
  } cases[] = {{0x0500, 580, 8}, {0x0501, 1160, 17}, {0x0FFF, 1160, 17}, {0x1000, 580, 8}};
  for (const auto& c : cases) {
    CModel113E& d = OpenWith("SIM-M113E", kRecord113E, 0xFEFF, c.version);
    ASSERT_EQ(d.OpenUSB(nullptr), S_OK);
    d.m_status = S_OK;
    d.PlbFirstOpen2();
    ASSERT_EQ(d.StartCamera(0), S_OK) << std::hex << c.version;
    EXPECT_EQ(Reg(0xA200), c.a200) << std::hex << c.version;
    EXPECT_EQ(Reg(0xA600), c.a600) << std::hex << c.version;
    EXPECT_EQ(Reg(0xA800), 15u);
    Unplug();
  }
}

TEST_F(Model113ESimTest, TheStartRunsTheModeWindowSpeedAndTheImageProcessor) {
  const struct {
    size_t record;
    const char* profile;
    uint8_t index;
    uint32_t a200, a600, a800, line;
  } cases[] = {
      {kRecord113E, "SIM-M113E", 0, 1160, 17, 15, 7800},
      {kRecord113E, "SIM-M113E", 1, 840, 179, 15, 7800},
      {kRecord113E, "SIM-M113E", 2, 576, 18, 9, 2820},
      {kRecord113E, "SIM-M113E", 3, 384, 18, 7, 1950},
      {kRecord113EUsb2, "SIM-M113E-USB2", 1, 840, 179, 15, 30000},
      {kRecord113EUsb2, "SIM-M113E-USB2", 3, 384, 18, 7, 6300},
  };
  for (const auto& c : cases) {
    CModel113E& d = Open(c.record, c.profile, RowCModel113E());
    d.m_speed = 0;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK) << c.profile << " index " << int(c.index);
    const Writes113E w = WritesSince113E(*cam, mark);
    const uint32_t mode = c.index <= 1 ? 0u : uint32_t(c.index - 1);
    EXPECT_TRUE(Contains113E(w, {{0x1011, 0x3C40}, {0x1100, 0x3C40}, {0x1011, 0x3C43}, {0x1100, 0x3C43}, {0x2000, mode}}))
        << "the wake list, then the readout mode";
    EXPECT_EQ(Reg(0xA200), c.a200) << c.profile << " index " << int(c.index);
    EXPECT_EQ(Reg(0xA400), uint32_t(ResolutionOf113E(c.index).height));
    EXPECT_EQ(Reg(0xA600), c.a600);
    EXPECT_EQ(Reg(0xA800), c.a800);
    EXPECT_EQ(Reg(0x8000), c.line);
    EXPECT_TRUE(Contains113E(w, {{0x102D, 0x1041}, {0x1100, 0x1041}, {0x10CC, 0}, {0x1101, 0}, {0x10CC, 0}, {0x1102, 0}}));
    EXPECT_TRUE(Contains113E(w, {{0x100A, 1}, {0x1100, 1}, {0x0A00, 0}, {0x0A00, 0xFFFF}}));
    // The image processor last: Bayer code 1, demosaic code 1.
    EXPECT_EQ(Reg(0xF400), 1u);
    EXPECT_EQ(Reg(0xF600), 1u);
    EXPECT_EQ(Reg(0xFA00), 1u);
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_F(Model113ESimTest, ExposureGainDepthStillAndStop) {
  CModel113E& d = Open(kRecord113E, "SIM-M113E", RowCModel113E());
  d.m_speed = 0;
  ASSERT_EQ(d.StartCamera(1), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(WritesSince113E(*cam, mark), (Writes113E{{0x1056, 0}, {0x1100, 0}, {0x1057, 2626}, {0x1100, 2626},
                                                     {0x4000, 0}, {0x5000, 2627}}));
  d.m_pixel_format = 2;  // RAW12: the gain code does not change with the depth
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(WritesSince113E(*cam, mark), (Writes113E{{0x1052, 160}, {0x1100, 160}, {0x1054, 0x100}, {0x1100, 0x100}}));
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(d.line_length(), 6480u);

  // The still switch to the binned mode: the new FPGA halts the stream around it.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  const Writes113E still = WritesSince113E(*cam, mark);
  EXPECT_EQ(Writes113E(still.begin(), still.begin() + 4),
            (Writes113E{{0x100A, 1}, {0x1100, 1}, {0x0A00, 0}, {0x0A00, 0}}));
  EXPECT_TRUE(Contains113E(still, {{0x2000, 1}, {0x1200, 2}}));
  EXPECT_TRUE(Contains113E(still, {{0x100A, 1}, {0x1100, 1}, {0x0A00, 0}, {0x0A00, 0xFFFF}}));
  EXPECT_EQ(d.window_height(), 2526u) << "the binned window leaves the height alone";

  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(WritesSince113E(*cam, mark), (Writes113E{{0x0A00, 0}, {0x1000, 0}, {0x1100, 0}}));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_F(Model113ESimTest, TheOldFpgaSwitchesWithoutHaltingTheStream) {
  CModel113E& d = OpenWith("SIM-M113E", kRecord113E, 0xFEFF, 0x1000);
  ASSERT_EQ(d.OpenUSB(nullptr), S_OK);
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(3, 1, 0), S_OK);
  const Writes113E w = WritesSince113E(*cam, mark);
  EXPECT_EQ(w.front(), (std::pair<uint32_t, uint32_t>{0x2000, 2}));
  EXPECT_FALSE(std::any_of(w.begin(), w.end(), [](const auto& p) { return p.first == 0x0A00; }));
}

TEST_F(Model113ESimTest, FramesCarryTheTrailerAndAStillReadsTwice) {
  CModel113E& d = Open(kRecord113E, "SIM-M113E", RowCModel113E());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  camsim::FrameStream stream(*cam);
  stream.Start();
  ASSERT_EQ(stream.FrameBytes(), size_t(4640) * 3506 + 52);
  std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
  PlbFrame live;
  live.data = buffer.data();
  ASSERT_EQ(d.ReadFrame(live, 4640, 3506, nullptr), 1);
  EXPECT_EQ(live.trailer_length, 52u);
  const size_t before = cam->trace().CountSince(0, camsim::OpKind::kFrame);
  PlbFrame still;
  still.data = buffer.data();
  still.still = 1;
  ASSERT_EQ(d.ReadFrame(still, 4640, 3506, nullptr), 1);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kFrame) - before, 2u);
  EXPECT_EQ(still.trailer_length, 52u);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
