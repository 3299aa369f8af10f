// The 0x3054 cameras (Ua04, Ua05): their arithmetic against the cameras' numbers
// (exposure at both indexes with the count-back edge, a zero line length and counts past
// 32 bits, gain with its floor, line lengths by model, link, index, skip and depth,
// the sensor and FPGA windows, read-out words by version, regions, trailers, start
// tables), then the driver on every record's simulated camera: open with the version
// word and no sensor read, the sensor's identification at start (another answer fails
// the start after 2 s without a sensor write), start at both indexes and depths with
// frames and their trailers, exposure, gain, speed, depth, region, the bin/skip switch,
// the trailer and skip register by version word, stop and close.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/chip_3054.h"
#include "models/common/sony_i2c_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {
namespace {

using testing::Pairs;
using testing::PairsOf;

const Row3054* const kUa04m = &kUa04;
const Row3054* const kUa05m = &kUa05;

TEST(Chip3054Arithmetic, ExposureCountsBackUpToSevenLinesBeforeTheFrame) {
  const struct {
    const char* name;
    const Row3054* model;
    uint32_t t, l;
    uint8_t index;
    bool skip;
    uint32_t h;
    ShutterTiming want;
  } cases[] = {
      // F0 = 1000 at H 960: 993 lines still count back (shutter 6), 994 switch.
      {"F0 - 7 lines", kUa04m, 40830, 1012, 0, false, 960, {993, 1000, 6}},
      {"F0 - 6 lines", kUa04m, 40870, 1012, 0, false, 960, {994, 1002, 8}},
      {"10 ms at L 816", kUa04m, 10000, 816, 0, false, 960, {302, 1000, 697}},
      {"binned at index 1 (6.1525)", kUa04m, 10000, 360, 1, false, 480, {171, 550, 378}},
      {"skipped at index 1 (24.61)", kUa04m, 10000, 720, 1, true, 480, {342, 550, 207}},
      {"Ua05 at index 0 (59.05)", kUa05m, 10000, 976, 0, false, 960, {605, 1000, 394}},
      {"Ua05 at index 1 (29.525)", kUa05m, 10000, 448, 1, false, 480, {659, 667, 8}},
      {"0 us", kUa04m, 0, 816, 0, false, 960, {1, 1000, 998}},
      {"line length 0", kUa04m, 10000, 0, 0, false, 960, {1, 1000, 998}},
      {"lines past 32 bits", kUa04m, 0xFFFFFFFFu, 1, 0, false, 960, {1, 1000, 998}},
      {"a long exposure at L 25", kUa04m, 0xFFFFFFFFu, 25, 0, false, 960, {4227965805u, 4227965813u, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure3054(*c.model, c.t, c.l, c.index, c.skip, c.h), c.want);
  }
  EXPECT_EQ(CountBackFromLastLine(0xFFFFFFF8u, 1000, 993, 8, 8, 0xFFFFFFFFu), (ShutterTiming{0xFFFFFFF8u, 0xFFFFFFFFu, 8}));
  EXPECT_EQ(PairsOf(ShutterList3054(0x12345)),
            (Pairs{{0x3001, 1}, {0x3020, 0x45}, {0x3021, 0x23}, {0x3022, 1}, {0x3001, 0}}));
  // A build keeping eight bits at 0x3022.
  EXPECT_EQ(PairsOf(ShutterList3054(0x123456, {.shutter_high = 0xFF})),
            (Pairs{{0x3001, 1}, {0x3020, 0x56}, {0x3021, 0x34}, {0x3022, 0x12}, {0x3001, 0}}));
}

TEST(Chip3054Arithmetic, GainCodes) {
  EXPECT_EQ(PairsOf(GainList3054(200)), (Pairs{{0x3001, 1}, {0x3014, 60}, {0x3015, 0}, {0x3001, 0}}));
  EXPECT_EQ(PairsOf(GainList3054(1000)), (Pairs{{0x3001, 1}, {0x3014, 200}, {0x3015, 0}, {0x3001, 0}}));
  EXPECT_EQ(PairsOf(GainList3054(5000)), (Pairs{{0x3001, 1}, {0x3014, 0x53}, {0x3015, 1}, {0x3001, 0}}));
  EXPECT_EQ(PairsOf(GainList3054(0)), (Pairs{{0x3001, 1}, {0x3014, 0}, {0x3015, 0}, {0x3001, 0}}));
  // 200 x log10(2e6) = 1260 = 0x4EC: two high bits by default, eight with the wider column.
  EXPECT_EQ(PairsOf(GainList3054(200000000)), (Pairs{{0x3001, 1}, {0x3014, 0xEC}, {0x3015, 0}, {0x3001, 0}}));
  EXPECT_EQ(PairsOf(GainList3054(200000000, {.gain_high = 0xFF})),
            (Pairs{{0x3001, 1}, {0x3014, 0xEC}, {0x3015, 4}, {0x3001, 0}}));
}

TEST(Chip3054Arithmetic, LineLengths) {
  const struct {
    const Row3054* model;
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool skip, deep;
    uint32_t width, want;
  } cases[] = {
      {kUa04m, 0, true, 0, false, false, 1280, 816},    // 1280 / 4 + 496
      {kUa04m, 2, true, 0, false, false, 1280, 408},    // 320 + 88
      {kUa04m, 2, true, 0, false, false, 320, 360},     // 168 raised to 360
      {kUa04m, 1, true, 0, false, false, 1004, 468},    // 251 + 220 = 471, low bits cleared
      {kUa04m, 2, true, 1, false, false, 640, 180},     // no floor at index 1
      {kUa04m, 0, true, 1, true, false, 640, 720},
      {kUa04m, 0, false, 0, false, true, 1280, 3840},   // trunc(1280 x 1.21 + 372) doubled
      {kUa04m, 0, false, 0, false, false, 1280, 1920},
      {kUa04m, 2, false, 1, true, true, 640, 864},
      {kUa04m, 2, false, 1, false, true, 640, 216},     // binned: never doubled
      {kUa04m, 7, false, 0, false, true, 1280, 408},    // "other" never doubled on Ua04
      {kUa05m, 0, true, 0, false, false, 1280, 976},
      {kUa05m, 2, true, 1, false, true, 640, 224},
      {kUa05m, 0, false, 0, false, true, 1280, 8400},
      {kUa05m, 2, false, 1, false, false, 640, 960},
      {kUa05m, 9, false, 1, false, true, 640, 816},     // "other" doubled on USB 2
      {kUa05m, 9, true, 1, false, true, 640, 408},
      {kUa04m, 0, true, 0, false, false, 0, 496},       // width 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.model == kUa04m ? "Ua04" : "Ua05") << " level " << c.level << " usb3 " << c.usb3 << " index "
                                    << int(c.index) << " skip " << c.skip << " deep " << c.deep << " w " << c.width);
    EXPECT_EQ(LineLength3054(*c.model, c.level, c.usb3, c.index, c.skip, c.deep, c.width), c.want);
  }
}

TEST(Chip3054Arithmetic, WindowsAndReadoutWords) {
  EXPECT_EQ(PairsOf(SensorWindow3054(1280, 960, 0x104, 0x203)),
            (Pairs{{0x3038, 0x03}, {0x3039, 2}, {0x303A, 0xD0}, {0x303B, 3}, {0x303C, 0x04}, {0x303D, 1},
                   {0x303E, 0x10}, {0x303F, 5}}));
  // x first and three high bits of y and h + 16: y 0x5FF and h + 16 0x600 keep bit 10.
  EXPECT_EQ(PairsOf(SensorWindow3054(1280, 0x5F0, 0x104, 0x5FF, {.window_yh_high = 7, .window_x_first = true})),
            (Pairs{{0x303C, 0x04}, {0x303D, 1}, {0x3038, 0xFF}, {0x3039, 5}, {0x303E, 0x10}, {0x303F, 5},
                   {0x303A, 0x00}, {0x303B, 6}}));
  EXPECT_EQ(PairsOf(SensorWindow3054(1280, 0x5F0, 0x104, 0x5FF)),
            (Pairs{{0x3038, 0xFF}, {0x3039, 1}, {0x303A, 0x00}, {0x303B, 2}, {0x303C, 0x04}, {0x303D, 1},
                   {0x303E, 0x10}, {0x303F, 5}}));
  EXPECT_EQ(PairsOf(CameraWindow3054(1280, 960, 100, 100, 0)), (Pairs{{0xA200, 320}, {0xA400, 960}, {0xA600, 2}, {0xA800, 22}}));
  EXPECT_EQ(PairsOf(CameraWindow3054(320, 120, 100, 30, 1)), (Pairs{{0xA200, 80}, {0xA400, 120}, {0xA600, 27}, {0xA800, 42}}));

  EXPECT_EQ(PairsOf(ReadoutSensorList3054(*kUa04m, 0, true)), (Pairs{{0x3005, 1}, {0x3006, 0}, {0x3007, 0x40}, {0x3009, 0x11}}));
  EXPECT_EQ(PairsOf(ReadoutSensorList3054(*kUa04m, 1, true)), (Pairs{{0x3005, 1}, {0x3006, 0x33}, {0x3007, 0}, {0x3009, 0x10}}));
  EXPECT_EQ(PairsOf(ReadoutSensorList3054(*kUa04m, 1, false)), (Pairs{{0x3005, 0}, {0x3006, 0x22}, {0x3007, 0}, {0x3009, 0x11}}));
  EXPECT_EQ(PairsOf(ReadoutSensorList3054(*kUa05m, 0, false)), (Pairs{{0x3005, 0}, {0x3006, 0}, {0x3007, 0x40}, {0x3009, 0x10}}));
  EXPECT_EQ(PairsOf(ReadoutSensorList3054(*kUa05m, 1, true)), (Pairs{{0x3005, 0}, {0x3006, 0x33}, {0x3007, 0}, {0x3009, 0x10}}));
  EXPECT_TRUE(PairsOf(ReadoutSensorList3054(*kUa05m, 2, false)).empty());

  EXPECT_EQ(PairsOf(ReadoutCameraList3054(*kUa04m, 0, true, 0x0600)), (Pairs{{0x2000, 0}, {0x4000, 0}, {0x5000, 1000}}));
  EXPECT_EQ(PairsOf(ReadoutCameraList3054(*kUa04m, 1, true, 0x0500)),
            (Pairs{{0x2000, 1}, {0x4000, 0}, {0x5000, 1000}, {0x5200, 1}}));
  EXPECT_EQ(PairsOf(ReadoutCameraList3054(*kUa04m, 1, true, 0x04FF)), (Pairs{{0x2000, 0}, {0x4000, 0}, {0x5000, 1000}}));
  EXPECT_EQ(PairsOf(ReadoutCameraList3054(*kUa05m, 1, false, 0x0500)), (Pairs{{0x2000, 1}, {0x4000, 0}, {0x5000, 1000}}));
  EXPECT_TRUE(PairsOf(ReadoutCameraList3054(*kUa05m, 2, false, 0x0500)).empty());
  // A build whose FPGA always has the half-size mode: 0x2000 = 1 at index 1 whatever the version.
  Row3054 always = *kUa05m;
  always.mode_from_version = false;
  EXPECT_EQ(PairsOf(ReadoutCameraList3054(always, 1, false, 0)), (Pairs{{0x2000, 1}, {0x4000, 0}, {0x5000, 1000}}));
  EXPECT_EQ(PairsOf(ReadoutCameraList3054(always, 0, false, 0)), (Pairs{{0x2000, 0}, {0x4000, 0}, {0x5000, 1000}}));
}

TEST(Chip3054Arithmetic, RegionsGrowWhereThereIsRoom) {
  const struct {
    const char* name;
    RoiRect in;
    uint8_t index;
    RoiRect want;
  } cases[] = {
      {"all zero", {0, 0, 0, 0}, 0, {0, 0, 1280, 960}},
      {"100 x 50 at the right edge", {1180, 0, 1280, 50}, 0, {960, 0, 1280, 120}},
      {"100 x 50 at the bottom", {0, 910, 100, 960}, 0, {0, 840, 320, 960}},
      {"odd edges snapped", {5, 3, 401, 201}, 0, {4, 2, 404, 202}},
      {"index 1 only snaps", {5, 3, 101, 51}, 1, {4, 2, 104, 52}},
      {"index 1 all zero stays", {0, 0, 0, 0}, 1, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AlignRoi3054(c.in, c.index), c.want);
  }
}

TEST(Chip3054Arithmetic, TrailersAndStartTables) {
  const struct {
    uint16_t version;
    uint32_t want;
  } cases[] = {{0, 4}, {0x04FF, 4}, {0x0500, 12}, {0x0FFF, 12}, {0x1000, 4}, {0xFFFF, 4}};
  for (const auto& c : cases) EXPECT_EQ(TrailerLength3054(c.version), c.want) << std::hex << c.version;

  for (const Row3054* m : {kUa04m, kUa05m}) {
    const auto s1 = m->sensor.start;
    ASSERT_EQ(s1.size(), 82u);
    EXPECT_EQ(s1[0], 0x300F);
    EXPECT_EQ(s1[73], m == kUa04m ? 0x2C : 0x20);  // 0x305C
    EXPECT_EQ(s1[77], m == kUa04m ? 0x2C : 0x20);  // 0x305E
    EXPECT_EQ(s1[80], 0xFFFF);
    EXPECT_EQ(s1[81], 10);
    const auto s2 = m->start2;
    ASSERT_EQ(s2.size(), 8u);
    EXPECT_EQ(s2[1], m == kUa04m ? 0xE1 : 0xE0);
    EXPECT_EQ(s2[2], 0x3054);
    EXPECT_EQ(s2[3], 0x67);
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using camsim::OpKind;
using Values = std::vector<uint32_t>;

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Row3054* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"Ua04_M110D", 281, "SIM-M110D", &kUa04, true},
    {"Ua04_M110D_USB2", 282, "SIM-M110D-USB2", &kUa04, false},
    {"Ua05_M11F8", 283, "SIM-M11F8", &kUa05, true},
    {"Ua05_M11F8_USB2", 284, "SIM-M11F8-USB2", &kUa05, false},
};

class Chip3054DriverTest : public testing::SonyI2cSimTest<CUa3054, Row3054>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  const Row3054& Row() const { return *GetParam().row; }
  const Row3054& M() const { return Row(); }
  bool Ua04() const { return &Row() == &kUa04; }
  CUa3054& OpenRecord() { return Open(GetParam().record, GetParam().model, Row()); }
  const OstrelResolution& Size(uint8_t r) const { return Models().at(GetParam().record)->info.res[r]; }
  CUa3054& OpenWith(uint8_t id, uint16_t version) {
    EXPECT_EQ(OpenWithAnswers(GetParam().record, GetParam().model, Row(), kSensor3054.chip_id_reg, id, version), S_OK);
    return *driver;
  }
  void DeepFrames(bool deep) {
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    if (deep) {
      settings.frame.geometry.encoding = camsim::PixelEncoding::kRaw16;
      settings.frame.geometry.bits = 16;
    }
    stream_ = std::make_unique<camsim::FrameStream>(*cam, settings);
  }
};

TEST_P(Chip3054DriverTest, OpensWithTheVersionWordAndNoSensorRead) {
  ASSERT_EQ(Models().at(GetParam().record)->pid0, (Ua04() ? 0x110D : 0x11F8) + (GetParam().usb3 ? 0 : 1));
  CUa3054& d = OpenRecord();
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // a register read is two requests
  EXPECT_EQ(Requests(0, 0x27), 0u);
  EXPECT_EQ(I2cWrites(0), 0u);
  size_t mark = cam->trace().Mark();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0600);
  EXPECT_EQ(Reads(mark, 0xFEFF), 0u);
  EXPECT_EQ(d.line_length(), 1008u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The start reads 0x3054 at once and every 30 ms; past 2 s it fails with nothing written
// to the sensor or the frame count.
TEST_P(Chip3054DriverTest, AnotherIdentificationFailsTheStartAfterTwoSeconds) {
  CUa3054& d = OpenWith(0x66, 0x0600);
  const size_t mark = cam->trace().Mark();
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
  EXPECT_GE(win::SteadyMs() - start, 2000u);
  EXPECT_GE(Requests(mark, 0x27), 60u);
  EXPECT_LE(Requests(mark, 0x27), 72u);
  EXPECT_EQ(I2cWrites(mark), 0u);
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
  // Its stop leaves the unidentified sensor alone.
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(I2cWrites(mark), 0u);
}

TEST_P(Chip3054DriverTest, StartsAtBothIndexesAndDepthsWithFrames) {
  for (uint8_t r = 0; r < 2; ++r) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(r) << " format " << int(format));
      const bool deep = format != 0;
      CUa3054& d = OpenRecord();
      d.m_pixel_format = format;
      DeepFrames(deep);
      ASSERT_EQ(d.StartCamera(r), S_OK);
      const uint16_t p = Ua04() ? 0x2C : 0x20;
      EXPECT_EQ(I2cValues(0, 0x305C), Values{p});
      EXPECT_EQ(I2c(0x329C), 0x0Cu);  // the first list's last register row
      EXPECT_EQ(I2cValues(0, 0x3044), Values{Ua04() ? 0xE1u : 0xE0u});
      EXPECT_EQ(I2cValues(0, 0x3003), Values{1});
      EXPECT_EQ(I2cValues(0, 0x3000), Values{0});
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(I2c(0x3006), r == 0 ? 0u : (Ua04() ? 0x33u : 0x33u));  // Ua04 skips by default
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{r});
      EXPECT_EQ(Reg(0xA200), Size(r).width / 4);
      EXPECT_EQ(Reg(0xA400), Size(r).height);
      EXPECT_EQ(Reg(0xA600), r == 0 ? 2u : 2u);
      EXPECT_EQ(Reg(0xA800), r == 0 ? 22u : 12u);
      if (r == 0) EXPECT_EQ(I2c(0x303A), (960u + 16) & 0xFF);
      else EXPECT_TRUE(I2cValues(0, 0x303A).empty());  // the sensor window stays
      if (Ua04() && r == 1) EXPECT_EQ(ValuesOf(0, 0x5200), Values{1});
      else EXPECT_TRUE(ValuesOf(0, 0x5200).empty());
      const uint32_t l = LineLength3054(M(), d.m_speed, GetParam().usb3, r, d.skip(), deep, 1280);
      EXPECT_EQ(d.line_length(), l);
      EXPECT_EQ(Reg(0x8000), l);
      // The start's exposure of 200 us, then the frame count's sequence.
      const ShutterTiming t = Exposure3054(M(), 200, l, r, d.skip(), 960);
      EXPECT_EQ(I2c(0x3020), t.shutter & 0xFF);
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));
      std::vector<uint8_t> buffer;
      const size_t mark = cam->trace().Mark();
      EXPECT_EQ(ReadFrames(d, 2, Size(r).width, Size(r).height, deep ? 2 : 1, buffer, 12).size(), 2u);
      EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 2u);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Chip3054DriverTest, ExposureGainSpeedDepthAndRegion) {
  CUa3054& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  const uint32_t l = LineLength3054(M(), 0, GetParam().usb3, 0, false, false, 1280);
  EXPECT_EQ(Reg(0x8000), l);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const ShutterTiming t = Exposure3054(M(), 10000, l, 0, false, 960);
  EXPECT_EQ(I2cValues(mark, 0x3001), (Values{1, 0}));
  EXPECT_EQ(I2c(0x3020), t.shutter & 0xFF);
  EXPECT_EQ(I2c(0x3021), t.shutter >> 8);
  EXPECT_EQ(Frame(), t.frame);
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(I2c(0x3014), 60u);
  // A refused shutter list is answered and the frame length is left as it was.
  mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(500000)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x5000).empty());
  // Depth: the word, then the speed again (doubled on USB 2 Ua04 at index 0).
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength3054(M(), 0, GetParam().usb3, 0, false, true, 1280)});
  // A region at index 0: the sensor window and the speed by the new width.
  const RoiRect a = d.AlignRoi({1180, 0, 1280, 50});
  testing::ExpectRect(a, {960, 0, 1280, 120});
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(a);
  EXPECT_EQ(I2c(0x303C), 960u & 0xFF);
  EXPECT_EQ(I2c(0x303D), 960u >> 8);
  EXPECT_EQ(I2c(0x303E), (320u + 16) & 0xFF);
  EXPECT_EQ(Reg(0xA200), 80u);
  EXPECT_EQ(Reg(0xA400), 120u);
  EXPECT_EQ(d.window_width(), 320u);
  EXPECT_EQ(d.window_height(), 120u);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength3054(M(), 0, GetParam().usb3, 0, false, true, 320)});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Ua04 at index 1: the stream paused, the mode words of the new setting, the skip
// register, the stream again; Ua05 has no such switch.
TEST_P(Chip3054DriverTest, TheBinSkipSwitchAtIndexOne) {
  CUa3054& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  const size_t mark = cam->trace().Mark();
  d.m_skip = 0;
  const HRESULT hr = d.SetBinSkipMode(0);
  if (!Ua04()) {
    EXPECT_EQ(hr, E_NOTIMPL);
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
    return;
  }
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3005), Values{0});
  EXPECT_EQ(I2cValues(mark, 0x3006), Values{0x22});
  EXPECT_EQ(I2cValues(mark, 0x3009), Values{0x11});
  EXPECT_EQ(ValuesOf(mark, 0x5200), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
  EXPECT_EQ(d.line_length(), LineLength3054(M(), d.m_speed, GetParam().usb3, 1, false, false, 1280));
  // The binned clock at index 1.
  EXPECT_EQ(Exposure3054(M(), 10000, 360, 1, d.skip(), 960).lines, 171u);
}

// The version word picks the trailer and, for Ua04, the skip register and mode word.
TEST_P(Chip3054DriverTest, TheVersionWordPicksTheTrailerAndTheSkipRegister) {
  for (const uint16_t version : {uint16_t(0x0400), uint16_t(0x0500), uint16_t(0x1000)}) {
    SCOPED_TRACE(version);
    CUa3054& d = OpenWith(0x67, version);
    ASSERT_EQ(d.StartCamera(1), S_OK);
    const bool v500 = version >= 0x0500;
    EXPECT_EQ(ValuesOf(0, 0x2000), Values{v500 ? 1u : 0u});
    EXPECT_EQ(ValuesOf(0, 0x5200).size(), Ua04() && v500 ? 1u : 0u);
    ASSERT_NE(d.FrameRead().trailer, nullptr);
    EXPECT_EQ(d.FrameRead().trailer->length, TrailerLength3054(version));
    Unplug();
  }
}

TEST_P(Chip3054DriverTest, StopAndClose) {
  CUa3054& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  EXPECT_EQ(I2cValues(mark, 0x3003), Values{1});
  const size_t closing = cam->trace().Mark();
  d.CloseUSB();
  EXPECT_EQ(cam->trace().CountSince(closing, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Chip3054DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return info.param.name; });

}  // namespace
}  // namespace ostrel::models::uncooled_a
