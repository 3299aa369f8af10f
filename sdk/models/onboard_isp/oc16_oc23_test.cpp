// Oc16 and Oc23: their arithmetic against the cameras' numbers (exposure with HMAX
// doubling and the frame grown past the margin, with zero line lengths; gain with the
// conversion-gain factor and the gain floor; line lengths by level, link, index and
// depth; regions, windows, black level), then the driver on both records of both
// models: open with the chip id, version byte and word; start at both indexes and both
// depths with the processor set-up last; frames with time stamps and sequence numbers;
// exposure, gain, speed, depth, conversion gain, black level, temperature; regions
// counted from the right at index 0; the still switch; failed starts; stop.
#include "models/onboard_isp/oc16_oc23.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "models/common/pair_sensor_sim_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using camsim::OpKind;
using camsim::Space;
using Values = std::vector<uint32_t>;

const ExposureRule& Rule16() { return kOc16.sensor.exposure; }
const ExposureRule& Rule23() { return kOc23.sensor.exposure; }

// ---- Arithmetic -------------------------------------------------------------------------

// t = 20 x lines at L = 1485 (74.25 / 1485 = 1 / 20).
TEST(Oc16Oc23Arithmetic, ExposureByMember) {
  const struct {
    const char* name;
    const ExposureRule& rule;
    uint32_t t, l;
    uint8_t index;
    uint32_t h;
    SensorTiming want;
  } cases[] = {
      {"Oc16 index 1, 3000 lines", Rule16(), 60000, 1485, 1, 1080, {3000, 3008, 8, 1485}},
      {"Oc16 index 0 short", Rule16(), 1000, 3280, 0, 2160, {23, 2250, 2227, 3280}},  // 22.64 + 0.5
      {"Oc16 0 us: 2 lines", Rule16(), 0, 3280, 0, 2160, {2, 2250, 2248, 3280}},
      {"Oc16 line length 0", Rule16(), 10000, 0, 0, 2160, {2, 2250, 2248, 0}},
      {"Oc16 line length 0, index 1", Rule16(), 10000, 0, 1, 1080, {2, 2250, 2248, 0}},
      {"Oc16 lines past 32 bits", Rule16(), 0xFFFFFFFFu, 1, 0, 2160, {2, 2250, 2248, 1}},
      {"Oc16 2,000,000 lines halved once", Rule16(), 13468014, 500, 0, 2160, {1000000, 1000008, 8, 1000}},
      {"Oc16 8,000,000 lines halved three times", Rule16(), 53872054, 500, 0, 2160, {1000000, 1000008, 8, 4000}},
      {"Oc16 at 0xFFFF6 not halved", Rule16(), 20971320, 1485, 0, 2160, {0xFFFF6, 0xFFFF6 + 8, 8, 1485}},
      {"Oc23 lines = F - 6", Rule23(), 78680, 1485, 0, 3536, {3934, 3940, 8, 1485}},
      {"Oc23 lines = F - 7", Rule23(), 78660, 1485, 0, 3536, {3933, 3940, 7, 1485}},
      {"Oc23 index 1", Rule23(), 2000, 1485, 1, 1768, {100, 3940, 3840, 1485}},
      {"Oc23 0 us: 1 line", Rule23(), 0, 1360, 0, 3536, {1, 3940, 3939, 1360}},
      {"Oc23 line length 0", Rule23(), 5000, 0, 0, 3536, {1, 3940, 3939, 0}},
      {"Oc23 0xFFFF9 lines halved", Rule23(), 20971380, 1485, 0, 3536, {0x7FFFC, 0x7FFFC + 6, 8, 2970}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf(c.rule, c.t, c.l, c.index, c.h), c.want);
  }
}

TEST(Oc16Oc23Arithmetic, ExposureListSplitsTheRegisters) {
  const HwList l = ExposureList({0x12345, 0xABCDE, 0x54321, 0x1CD0});
  const std::vector<uint16_t> want = {0x3001, 1,    0x3050, 0x21, 0x3051, 0x43, 0x3052, 0x05, 0x3028, 0xDE,
                                      0x3029, 0xBC, 0x302A, 0x0A, 0x302C, 0xD0, 0x302D, 0x1C, 0x3001, 0};
  EXPECT_EQ(cooled_a::HostPairsOf(l), want);
}

// trunc(200 / 3 x log10(f x g / 100)): 1.67 x 100 % gives 14, 1000 % gives 66 (81 with
// the factor); a product below 100 % (0 included) counts as 100 %.
TEST(Oc16Oc23Arithmetic, GainCodes) {
  const struct {
    uint32_t gain;
    bool high;
    uint16_t reg;
    uint16_t code;
  } cases[] = {{100, false, 0x306C, 0},  {100, true, 0x306C, 14},  {1000, false, 0x3070, 66}, {1000, true, 0x306C, 81},
               {0, false, 0x3070, 0},    {50, true, 0x306C, 0},   {65535, true, 0x306C, 202}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gain << (c.high ? " high" : " low"));
    const std::vector<uint16_t> want = {0x3001, 1, c.reg, uint16_t(c.code & 0xFF), uint16_t(c.reg + 1),
                                        uint16_t((c.code >> 8) & 7), 0x3001, 0};
    EXPECT_EQ(cooled_a::HostPairsOf(GainList(c.gain, c.high, c.reg)), want);
  }
}

TEST(Oc16Oc23Arithmetic, LineLengthsByLevelLinkIndexAndDepth) {
  const std::span<const SpeedLevel> oc16 = kOc16.speeds, oc23 = kOc23.speeds;
  const struct {
    const char* name;
    std::span<const SpeedLevel> table;
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } cases[] = {
      {"Oc16 USB 3 full", oc16, 0, true, 0, false, 3280},   {"Oc16 USB 3 full deep", oc16, 0, true, 0, true, 6560},
      {"Oc16 USB 3 half deep", oc16, 0, true, 1, true, 1652}, {"Oc16 USB 3 level 4 half", oc16, 4, true, 1, false, 546},
      {"Oc16 USB 2 full", oc16, 0, false, 0, false, 32800},  {"Oc16 USB 2 half deep", oc16, 1, false, 1, true, 14824},
      {"Oc16 USB 2 full deep: held at 16 bits", oc16, 0, false, 0, true, 0xFFFF},
      {"Oc16 USB 2 level 1 deep", oc16, 1, false, 0, true, 32800},
      {"Oc16 level 5", oc16, 5, true, 0, true, 500},          {"Oc16 level 5 USB 2 deep", oc16, 5, false, 0, true, 1000},
      {"Oc23 USB 3 half deep", oc23, 0, true, 1, true, 700},  {"Oc23 USB 3 full deep", oc23, 2, true, 0, true, 1360},
      {"Oc23 USB 2 full deep", oc23, 0, false, 0, true, 27200}, {"Oc23 USB 2 half", oc23, 2, false, 1, false, 2860},
      {"Oc23 level 3", oc23, 3, false, 1, false, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LineLengthOf(c.table, c.level, c.usb3, c.index, c.deep), c.want);
  }
}

TEST(Oc16Oc23Arithmetic, RegionsWindowsAndBlackLevel) {
  const struct {
    const char* name;
    const RoiGrid& grid;
    int32_t w, h;
    RoiRect in, want;
  } regions[] = {
      {"Oc16 100 wide at the left edge", kOc16.sensor.grid_full, 3840, 2160, {0, 0, 100, 100}, {0, 0, 256, 372}},
      {"Oc16 index 1 rounds only", kOc16.sensor.grid_half, 1920, 1080, {3, 3, 101, 101}, {0, 0, 104, 104}},
      {"Oc16 all zero", kOc16.sensor.grid_full, 3840, 2160, {0, 0, 0, 0}, {0, 0, 3840, 2160}},
      {"Oc23 at the far corner", kOc23.sensor.grid_full, 3536, 3536, {3500, 3500, 3536, 3536}, {3224, 3164, 3536, 3536}},
      {"Oc23 index 1 all zero", kOc23.sensor.grid_half, 1768, 1768, {0, 0, 0, 0}, {0, 0, 1768, 1768}},
      {"Oc23 index 1 grows", kOc23.sensor.grid_half, 1768, 1768, {10, 10, 20, 20}, {8, 8, 320, 380}},
  };
  for (const auto& c : regions) {
    SCOPED_TRACE(c.name);
    const RoiRect got = AlignRegion(c.in, c.grid, c.w, c.h);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
  // Width + 48 and height + 48 in 13 bits; the camera's quarter width.
  EXPECT_EQ(cooled_a::HostPairsOf(SensorWindowList(3840, 2160, 0x1234, 4)),
            (std::vector<uint16_t>{0x303C, 0x34, 0x303D, 0x12, 0x303E, 0x30, 0x303F, 0x0F, 0x3044, 0x04, 0x3045,
                                   0x00, 0x3046, 0xA0, 0x3047, 0x08}));
  EXPECT_EQ(cooled_a::HostPairsOf(CameraWindowList(1, 1920, 1080, 8, 4, 11)),
            (std::vector<uint16_t>{0xA200, 480, 0xA400, 1080, 0xA600, 3, 0xA800, 22}));
  EXPECT_EQ(cooled_a::HostPairsOf(CameraWindowList(0, 1920, 1080, 8, 4, 11)),
            (std::vector<uint16_t>{0xA200, 480, 0xA400, 1080, 0xA600, 11, 0xA800, 34}));
  const struct {
    int32_t level;
    bool deep;
    std::array<uint16_t, 2> want;
  } levels[] = {{64, false, {0x00, 0x01}}, {64, true, {0x10, 0x00}}, {1000, false, {0xA0, 0x03}}, {-4, true, {0xFF, 0x03}}};
  for (const auto& c : levels) EXPECT_EQ(BlackLevelBytes(c.level, c.deep), c.want) << c.level;
}

TEST(Oc16Oc23Arithmetic, StartTablesKeepTheirLengthsAndLeadingRows) {
  EXPECT_EQ(kOc16.sensor.start_table.size(), 2u * 216);
  EXPECT_EQ(kOc23.sensor.start_table.size(), 2u * 128);
  const std::vector<uint16_t> lead16(kOc16.sensor.start_table.begin(), kOc16.sensor.start_table.begin() + 10);
  EXPECT_EQ(lead16, (std::vector<uint16_t>{0x3460, 0x21, 0x3478, 0xA1, 0x347C, 0x01, 0x3480, 0x01, 0x3A52, 0x14}));
  // No placeholder row touches a register the drivers use.
  for (const std::span<const uint16_t> t : {kOc16.sensor.start_table, kOc23.sensor.start_table}) {
    for (size_t i = 0; i < t.size(); i += 2) {
      const uint16_t reg = t[i];
      EXPECT_FALSE(reg >= 0x3000 && reg <= 0x30FF) << std::hex << reg;
      EXPECT_NE(reg, 0xFFFF);
    }
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::PairRecord<PairCameraRow>;

const Record kRecords[] = {{"Oc16_M1388", 360, "SIM-M1388", &kOc16, true},
                           {"Oc16_M1388_USB2", 361, "SIM-M1388-USB2", &kOc16, false},
                           {"Oc23_M14CA", 376, "SIM-M14CA", &kOc23, true},
                           {"Oc23_M14CA_USB2", 377, "SIM-M14CA-USB2", &kOc23, false}};

class Oc16Oc23DriverTest : public testing::PairSensorSimTest<CPairSensor, PairCameraRow> {
 protected:
  const PairCameraRow& Row() const { return R(); }
  bool IsOc16() const { return P().row == &kOc16; }
};

TEST_P(Oc16Oc23DriverTest, OpensOnItsChipIdWithTheVersionByteAndWord) {
  CPairSensor& d = OpenRecord();
  ExpectTheOpen(d);
  EXPECT_EQ(d.line_length(), 1000u);
  EXPECT_EQ(d.window_height(), IsOc16() ? 2160u : 3840u);
  const uint16_t other = IsOc16() ? kChipIdOc23 : kChipIdOc16;
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), other, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0, Space::kSonyI2c).empty());
}

TEST_P(Oc16Oc23DriverTest, AnUnreadableVersionWordFailsTheOpen) { ExpectAnUnreadableVersionWordFailsTheOpen(); }

TEST_P(Oc16Oc23DriverTest, StartsAtBothIndexesAndDepthsWithTheProcessorSetUpLast) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const bool deep = format != 0;
      const OstrelResolution& res = Models().at(GetParam().record)->info.res[index];
      CPairSensor& d = Started(index, format);
      EXPECT_EQ(d.StartSensor(), S_OK);
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(SensorWrites(0, 0x3015), Values{3});
      EXPECT_EQ(I2c(0x3460), IsOc16() ? 0x21u : 0x22u);
      EXPECT_EQ(I2c(0x3018), IsOc16() ? (index == 0 ? 0x14u : 0x10u) : (index == 0 ? 0x04u : 0x00u));
      EXPECT_EQ(ValuesOf(0, 0x2000).back(), index);  // Oc23 selects mode 0 first
      EXPECT_EQ(Reg(0xA200), res.width / 4);
      EXPECT_EQ(Reg(0xA400), res.height);
      EXPECT_EQ(Reg(0xA600), index == 0 ? (IsOc16() ? 11u : 4u) : 1u);
      EXPECT_EQ(Reg(0xA800), index == 0 ? 34u : 18u);
      EXPECT_EQ(Hmax(), LineLengthOf(Row().speeds, d.m_speed, GetParam().usb3, index, deep));
      // The sensor runs before the processor is set up; 0xEE00 is the last write.
      EXPECT_EQ(SensorWrites(0, 0x3000).back(), 0u);
      EXPECT_EQ(SensorWrites(0, 0x3002).back(), 0u);
      const uint32_t demosaic = IsOc16() ? 4 : 1;
      EXPECT_EQ(LastWrites(5), (std::vector<std::pair<uint32_t, uint32_t>>{
                          {0xF200, 1}, {0xFA00, 1}, {0xF400, 4}, {0xF600, demosaic}, {0xEE00, 1}}));
      EXPECT_FALSE(ValuesOf(0, 0xFC00).empty());  // the processor defaults
      EXPECT_FALSE(ValuesOf(0, 0xF800).empty());
      // A small window, then frames whose trailers carry time stamps and sequence numbers.
      const RoiRect region = d.AlignRoi({0, 0, 256, 372});
      d.WriteRoiRegisters(region);
      const uint32_t w = uint32_t(region.right - region.left), h = uint32_t(region.bottom - region.top);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 60);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].info.flag & 3u, 3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      // Ticks of the model's clock counted back to microseconds: one 33 ms frame apart.
      EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 100.0);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(SensorWrites(mark, 0x3002), Values{1});
      EXPECT_EQ(SensorWrites(mark, 0x3000), Values{1});
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

TEST_P(Oc16Oc23DriverTest, AWholeHalfSizeFrameIsTwoBytesAPixelAndTheTrailer) { ExpectAWholeDeepFrame(1); }

// "isp" -1 switches the processor off, 1 on even in raw mode; the rest of the set-up is
// written either way.
TEST_P(Oc16Oc23DriverTest, TheIspValueChoosesTheEnableAtEveryStart) {
  CPairSensor& d = OpenRecord();
  const struct {
    int32_t isp;
    bool raw;
    uint32_t enable;
  } cases[] = {{-1, false, 0}, {0, true, 0}, {1, true, 1}, {0, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "isp " << c.isp << (c.raw ? ", raw" : ""));
    config->isp = c.isp;
    config->raw = c.raw;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0xF200), Values{c.enable});
    EXPECT_EQ(ValuesOf(mark, 0xFA00), Values{1});
    EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
    d.StopCamera();
  }
}

// Oc16 sends the speed's four pairs as one list, which a refused request ends with its
// failure; Oc23 writes them one by one, so the rest still go out and the release's
// answer is the speed's.
TEST_P(Oc16Oc23DriverTest, ARefusedSpeedWriteByTheRowsWriter) {
  CPairSensor& d = Started(0, 0);
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  const HRESULT hr = d.SetSpeedInternal(1, true);
  cam->SetFaults({});
  const uint32_t l = LineLengthOf(Row().speeds, 1, GetParam().usb3, 0, false);
  EXPECT_EQ(d.line_length(), l);  // kept for the exposure either way
  if (IsOc16()) {
    EXPECT_TRUE(FAILED(hr));
    EXPECT_TRUE(SensorWrites(mark, 0x302C).empty());
  } else {
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(SensorWrites(mark, 0x302C), Values{l & 0xFF});
    EXPECT_EQ(SensorWrites(mark, 0x3001), Values{0});  // the hold refused, the release sent
  }
}

TEST_P(Oc16Oc23DriverTest, ExposureGainSpeedDepthAndSensorControls) {
  CPairSensor& d = Started(0, 0);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const SensorTiming x = ExposureOf(Row().sensor.exposure, 10000, d.line_length(), 0, d.window_height());
  EXPECT_EQ(Vmax(), x.frame);
  EXPECT_EQ(Shr(), x.shutter);
  // The records' default conversion gain is high: Oc16's gain takes the factor.
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(I2c(IsOc16() ? 0x306C : 0x3070), IsOc16() ? 81u : 66u);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(d.line_length(), LineLengthOf(Row().speeds, 0, GetParam().usb3, 0, false));
  EXPECT_EQ(Hmax(), d.line_length());
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Hmax(), LineLengthOf(Row().speeds, 0, GetParam().usb3, 0, true));
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x3030), Values{0});
  EXPECT_EQ(SensorWrites(mark, IsOc16() ? 0x306C : 0x3070).size(), IsOc16() ? 1u : 0u);
  mark = cam->trace().Mark();
  int16_t tenths = 1234;
  if (IsOc16()) {
    ASSERT_EQ(d.SetBlackLevel(64), S_OK);
    EXPECT_EQ(SensorWrites(mark, 0x30DC), Values{0x00});
    EXPECT_EQ(SensorWrites(mark, 0x30DD), Values{0x01});
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_NE(tenths, 1234);
  } else {
    EXPECT_EQ(d.SetBlackLevel(64), E_NOTIMPL);
    EXPECT_TRUE(Writes(mark, Space::kSonyI2c).empty());
    EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
  }
  EXPECT_EQ(Unknown(), 0u);
}

// Index 0 counts the sensor's columns from the right; the still switch changes the
// readout and the window, not the processor's codes.
TEST_P(Oc16Oc23DriverTest, RegionsAndTheStillSwitch) {
  CPairSensor& d = Started(0, 0);
  const uint32_t width = IsOc16() ? 3840 : 3536;
  size_t mark = cam->trace().Mark();
  const RoiRect right_edge = d.AlignRoi({int32_t(width) - 100, 0, int32_t(width), 100});
  EXPECT_EQ(right_edge.right - right_edge.left, IsOc16() ? 256 : 312);
  d.WriteRoiRegisters(right_edge);
  EXPECT_EQ(SensorWrites(mark, 0x303C), Values{0});
  EXPECT_EQ(SensorWrites(mark, 0x303D), Values{0});
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 256, 372});
  EXPECT_EQ(SensorWrites(mark, 0x303C), Values{(width - 256) & 0xFF});
  EXPECT_EQ(SensorWrites(mark, 0x303D), Values{(width - 256) >> 8});
  EXPECT_EQ(Reg(0xA400), 372u);
  EXPECT_EQ(d.window_height(), 372u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 1);
  EXPECT_EQ(SensorWrites(mark, 0x3002), (Values{1, 0}));
  EXPECT_EQ(SensorWrites(mark, 0x3000), (Values{1, 0}));
  EXPECT_EQ(I2c(0x3018), IsOc16() ? 0x10u : 0x00u);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{1});
  EXPECT_EQ(Reg(0xA200), width / 8);
  EXPECT_EQ(Reg(0xA600), 1u);
  EXPECT_TRUE(SensorWrites(mark, 0x303C).empty());  // no sensor window at index 1
  EXPECT_TRUE(ValuesOf(mark, 0xF400).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  // At index 1 the camera's column is the left edge's.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({40, 8, 400, 400}));
  EXPECT_EQ(ValuesOf(mark, 0xA600), Values{(40 + 4) / 4});
  EXPECT_EQ(ValuesOf(mark, 0xA800), Values{8 + 18});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(Reg(0xA600), IsOc16() ? 11u : 4u);
  EXPECT_EQ(SensorWrites(mark, 0x3046).size(), 1u);
  EXPECT_EQ(Unknown(), 0u);
}

// A refused sensor write ends the start before the processor is set up; a refused
// processor write ends it before 0xEE00.
TEST_P(Oc16Oc23DriverTest, AFailedStartNeverSetsTheProcessorDone) {
  ExpectARefusedStartNeverSetsTheProcessorDone(0x26);
}

INSTANTIATE_TEST_SUITE_P(Records, Oc16Oc23DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
