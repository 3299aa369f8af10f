// The colour 4928 x 4928 camera with on-camera processing (CModel13AD): its arithmetic
// against the camera's numbers (the exposure counted back from each readout's frame with
// a zero line length, the count-back's end 9 lines before the frame; the gain code with
// its floor; black level; line lengths and the sensor's line period by level, link,
// readout and depth; the windows of the three readouts; regions; the readout tables; the
// still switch's exposure), then the driver on both records' simulated cameras: open (the
// wrong chip times out, no version word), start at every readout and depth with the
// processor set-up at its end and stamped frames, exposure, gain, speed, black level,
// depth, region, the still switch, stop, and the start's refused steps. The camera has no
// frame-rate control: no precise value reaches its arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/cmodel_isp_bodies.h"
#include "models/common/pair_sensor_sim_test.h"
#include "models/common/uncooled_sim_test.h"
#include "models/frame/gain_codes.h"
#include "models/onboard_isp/cmodel_13ad.h"

namespace ostrel::models::onboard_isp {
namespace {

using camsim::OpKind;
using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;

Values PairsOf(const HwList& list) {
  Values v;
  for (const HwTriple& t : list.triples()) v.push_back(uint32_t(t.reg) << 16 | t.value);
  return v;
}

// A sensor write through the camera's window as the pair's two words.
constexpr uint32_t S8(uint16_t reg, uint8_t data) { return uint32_t(0x1000 | reg >> 8) << 16 | (reg & 0xFF) << 8 | data; }

// ---- Arithmetic -------------------------------------------------------------------------

// L = 72 makes the lines the time in microseconds.
TEST(CModel13ADArithmetic, ExposureCountsBackFromEachReadoutsFrame) {
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t mode;
    uint32_t h;
    ShutterTiming want;
  } cases[] = {
      {"full readout: V = H / 2 + 55", 100, 72, 0, 4928, {100, 2519, 2419}},
      {"the last counted-back line", 2509, 72, 0, 4928, {2509, 2519, 10}},
      {"2510 lines: V = lines + 12", 2510, 72, 0, 4928, {2510, 2522, 12}},
      {"past the frame", 10000, 72, 0, 4928, {10000, 10012, 12}},
      {"2 x 2: H / 2 + 35", 100, 72, 1, 2464, {100, 1267, 1167}},
      {"3 x 3: H / 2 + 27", 100, 72, 2, 1648, {100, 851, 751}},
      {"any other readout: H + 48", 100, 72, 3, 1000, {100, 1048, 948}},
      {"a region's height", 100, 72, 0, 1000, {100, 555, 455}},
      {"rounded to the nearest line", 1000, 2380, 0, 4928, {30, 2519, 2489}},  // 30.25
      {"three quarters of a line rounds up", 1025, 2400, 0, 4928, {31, 2519, 2488}},  // 30.75
      {"0 us: one line", 0, 2380, 0, 4928, {1, 2519, 2518}},
      {"line length 0: one line, no division", 100000, 0, 0, 4928, {1, 2519, 2518}},
      {"line length 0 in the 3 x 3 readout", 100000, 0, 2, 1648, {1, 851, 850}},
      {"lines past 32 bits count as 0", 0xFFFFFFFFu, 1, 0, 4928, {1, 2519, 2518}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure13AD(c.t, c.l, c.mode, c.h), c.want);
  }
  // The shutter twice (bits 8-14), the frame length's halves in the camera.
  EXPECT_EQ(PairsOf(ExposureList13AD({.lines = 1, .frame = 0x00021234, .shutter = 0x8123})),
            (Values{S8(0x0010, 0x23), S8(0x0011, 0x01), S8(0x0018, 0x23), S8(0x0019, 0x01), 0x40000002,
                    0x50001234}));
}

// 1024 - 102400 / g with the gain floored at 100 %: no division by 0, no negative code.
TEST(CModel13ADArithmetic, GainCodeAndBlackLevel) {
  const struct {
    uint32_t gain;
    uint16_t code;
  } gains[] = {{100, 0}, {200, 512}, {150, 342}, {1000, 922}, {2200, 978}, {99, 0}, {50, 0}, {0, 0}};
  for (const auto& c : gains) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeOf(kInverse10BitGain, c.gain), c.code);
  }
  EXPECT_EQ(PairsOf(GainList13AD(200)),
            (Values{S8(0x0600, 0x00), S8(0x0601, 0x02), S8(0x0602, 0x00), S8(0x0603, 0x02)}));
  EXPECT_EQ(PairsOf(GainList13AD(2200)),
            (Values{S8(0x0600, 0xD2), S8(0x0601, 0x03), S8(0x0602, 0xD2), S8(0x0603, 0x03)}));

  const struct {
    uint32_t level;
    bool deep;
    uint16_t v;
  } levels[] = {{10, false, 40}, {40, true, 10}, {0x3FFF, false, 0xFFFC}, {0x4001, false, 4}, {3, true, 0}};
  for (const auto& c : levels) {
    SCOPED_TRACE(::testing::Message() << c.level << (c.deep ? " deep" : ""));
    EXPECT_EQ(BlackLevel13AD(c.level, c.deep), c.v);
  }
  EXPECT_EQ(PairsOf(BlackLevelList13AD(0x12F, false)),
            (Values{S8(0x0080, 0xBC), S8(0x0081, 0x04), S8(0x0082, 0xBC), S8(0x0083, 0x04)}));
}

TEST(CModel13ADArithmetic, LineLengthsAndTheSensorsLinePeriod) {
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t mode;
    bool deep;
    uint32_t line, period;
  } cases[] = {
      {0, true, 0, true, 9520, 4000},   {0, true, 0, false, 4760, 2380},  {0, false, 0, true, 65530, 4000},
      {0, false, 0, false, 40000, 2380}, {1, true, 1, true, 3256, 2480},  {1, false, 1, false, 13300, 1500},
      // The 2 x 2 readout's period follows the fast line at 8 bits.
      {2, true, 1, false, 1224, 1224},   {1, true, 1, false, 1628, 1500},  {2, false, 1, false, 10000, 1500},
      {2, true, 2, false, 840, 840},     {0, true, 2, false, 1680, 900},   {2, true, 2, true, 1680, 1600},
      {1, false, 2, true, 18620, 1600},  {2, false, 0, true, 40000, 4000},
      // Levels past 2 are level 2; readouts past 2 the full one.
      {3, true, 1, false, 1224, 1224},   {9, false, 2, false, 7000, 900},  {0, true, 5, false, 4760, 2380},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2") << " readout "
                                      << int(c.mode) << (c.deep ? " deep" : ""));
    const uint32_t l = LineLength13AD(c.level, c.usb3, c.mode, c.deep);
    EXPECT_EQ(l, c.line);
    EXPECT_EQ(LinePeriod13AD(c.mode, c.deep, l), c.period);
  }
  EXPECT_EQ(PairsOf(LineTimingList13AD(2380, 4760)),
            (Values{S8(0x1C02, 0x4C), S8(0x1C03, 0x09), 0x1E001770, 0x80001298}));
}

TEST(CModel13ADArithmetic, WindowsOfTheThreeReadouts) {
  const struct {
    const char* name;
    uint8_t mode;
    uint32_t w, h, x, t;
    uint32_t r, hs, hw, vs, vh, q;
  } cases[] = {
      {"full readout, whole frame", 0, 4928, 4928, 0, 0, 0x08, 128, 2600, 44, 2477, 89},
      {"full readout, a region", 0, 1024, 512, 320, 400, 0x08, 288, 648, 144, 269, 89},
      {"2 x 2, whole frame", 1, 2464, 2464, 0, 0, 0x04, 4, 1368, 44, 1240, 54},
      {"2 x 2, a region", 1, 1000, 500, 100, 200, 0x04, 54, 636, 144, 258, 54},
      {"3 x 3, whole frame", 2, 1648, 1648, 0, 0, 0x06, 31, 884, 44, 830, 43},
      {"3 x 3, a region: 3 t / 4", 2, 800, 400, 16, 100, 0x06, 39, 460, 119, 206, 43},
      {"another readout as the full one", 4, 1024, 512, 320, 400, 0x08, 288, 648, 144, 269, 89},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PairsOf(WindowList13AD(c.mode, c.w, c.h, c.x, c.t)),
              (Values{S8(0x0036, 1), S8(0x0086, 1), S8(0x0089, uint8_t(c.r)), S8(0x008A, 0),
                      S8(0x008B, uint8_t(c.hs)), S8(0x008C, uint8_t((c.hs >> 8) & 0x3F)), S8(0x008D, uint8_t(c.hw)),
                      S8(0x008E, uint8_t((c.hw >> 8) & 0x7F)), S8(0x0037, uint8_t(c.vs)), S8(0x0038, uint8_t(c.vs >> 8)),
                      S8(0x0039, uint8_t(c.vh)), S8(0x003A, uint8_t(c.vh >> 8)), 0xA2000000 | c.w / 4,
                      0xA4000000 | c.h, 0xA6000004, 0xA8000000 | c.q}));
  }
}

TEST(CModel13ADArithmetic, RegionsReadoutTablesAndTheStillSwitchsExposure) {
  const struct {
    RoiRect in;
    int32_t w, h;
    RoiRect want;
  } regions[] = {
      {{5, 5, 20, 20}, 4928, 4928, {0, 0, 32, 32}},
      {{0, 0, 0, 0}, 4928, 4928, {0, 0, 4928, 4928}},
      {{0, 0, 0, 0}, 1648, 1648, {0, 0, 1648, 1648}},
      {{17, 13, 1017, 513}, 4928, 4928, {16, 8, 1024, 520}},
      // At the bottom right the small region grows toward the top left.
      {{4900, 4910, 4920, 4920}, 4928, 4928, {4896, 4888, 4928, 4920}},
      {{0, 100, 0, 300}, 2464, 2464, {0, 96, 32, 304}},
  };
  for (const auto& c : regions) {
    SCOPED_TRACE(::testing::Message() << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom);
    uncooled_a::testing::ExpectRect(AlignRoi13AD(c.in, c.w, c.h), c.want);
  }

  // 53 rows each; the readout byte first and the line timing last; the 3 x 3 table is the
  // 2 x 2 one with three rows changed; the rows between lie clear of every register the
  // driver writes (sensor pages 0x0C-0x0F).
  const uint32_t first[] = {S8(0x0005, 0x00), S8(0x0005, 0x06), S8(0x0005, 0x09)};
  const uint32_t period[] = {S8(0x1C02, 0x20), S8(0x1C02, 0xA6), S8(0x1C02, 0xD8)};
  for (uint8_t mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(int(mode));
    const std::span<const ListTriple> t = ModeTable13AD(mode);
    ASSERT_EQ(t.size(), 53u);
    const uint8_t m = mode < 3 ? mode : 0;
    EXPECT_EQ(ModeWord13AD(mode), m);
    EXPECT_EQ(uint32_t(t[0].reg) << 16 | t[0].value, first[m]);
    EXPECT_EQ(uint32_t(t[44].reg) << 16 | t[44].value, period[m]);
    EXPECT_EQ(uint32_t(t[52].reg) << 16 | t[52].value, S8(0x1F06, 0x02));
    const size_t head = m == 0 ? 12 : 1;
    for (size_t i = head; i < 43; ++i) EXPECT_TRUE(t[i].reg >= 0x100C && t[i].reg <= 0x100F) << i;
  }
  size_t changed = 0;
  for (size_t i = 0; i < 53; ++i) changed += ModeTable13AD(1)[i].value != ModeTable13AD(2)[i].value;
  EXPECT_EQ(changed, 3u);
  EXPECT_EQ(uint32_t(ModeTable13AD(2)[45].reg) << 16 | ModeTable13AD(2)[45].value, S8(0x1C03, 0x01));

  // The sensor's two start tables, first and last rows.
  const std::span<const ListTriple> a = StartTable13AD(false), b = StartTable13AD(true);
  ASSERT_EQ(a.size(), 38u);
  ASSERT_EQ(b.size(), 10u);
  EXPECT_EQ(uint32_t(a[0].reg) << 16 | a[0].value, S8(0x0050, 0x01));
  EXPECT_EQ(uint32_t(a[37].reg) << 16 | a[37].value, S8(0x000C, 0x01));
  EXPECT_EQ(uint32_t(b[0].reg) << 16 | b[0].value, S8(0x0002, 0x01));
  EXPECT_EQ(uint32_t(b[9].reg) << 16 | b[9].value, S8(0x0015, 0x00));

  // The 2 x 2 readout takes half the time; the others the whole.
  const struct {
    uint32_t t;
    uint8_t from, to;
    uint32_t want;
  } switches[] = {{20000, 0, 1, 10000}, {20000, 1, 0, 40000}, {20000, 0, 2, 20000}, {20000, 2, 1, 10000},
                  {20001, 0, 1, 10000}, {20000, 1, 1, 20000}, {20000, 0, 3, 10000}, {0xFFFFFFFFu, 1, 1, 0xFFFFFFFFu}};
  for (const auto& c : switches) {
    SCOPED_TRACE(::testing::Message() << c.t << " us, " << int(c.from) << " -> " << int(c.to));
    EXPECT_EQ(ModeSwitchExposure13AD(c.t, c.from, c.to), c.want);
  }
}

// ---- Driver on the simulated camera -------------------------------------------------------

using Record = testing::PairRecord<Row13AD>;
const Record kRecords[] = {{"CModel13AD_M13AD", 396, "SIM-M13AD", &kCModel13AD, true},
                           {"CModel13AD_M13AD_USB2", 397, "SIM-M13AD-USB2", &kCModel13AD, false}};

struct Size {
  uint32_t width, height;
};
constexpr Size kSizes[kModes13AD] = {{4928, 4928}, {2464, 2464}, {1648, 1648}};
constexpr uint32_t kR[kModes13AD] = {0x08, 0x04, 0x06};
constexpr uint32_t kQ[kModes13AD] = {89, 54, 43};

class CModel13ADDriverTest : public testing::PairSensorSimTest<C13AD, Row13AD> {
 protected:
  uint32_t Frame() const { return Reg(0x4000) << 16 | Reg(0x5000); }
  uint32_t Shutter() const { return Sensor(0x0010) | Sensor(0x0011) << 8; }
  uint32_t Period() const { return Sensor(0x1C02) | Sensor(0x1C03) << 8; }
  // The camera holds the timing `t` asks for at the driver's line length and window.
  void ExpectTheTiming(C13AD& d, uint32_t t) {
    const ShutterTiming want = Exposure13AD(t, d.line_length(), d.mode(), d.window_height());
    EXPECT_EQ(Frame(), want.frame);
    EXPECT_EQ(Shutter(), want.shutter);
    EXPECT_EQ(Sensor(0x0018) | Sensor(0x0019) << 8, want.shutter);
  }
  // Two stamped frames one frame time (V lines of L / 72 us) apart.
  void ExpectStampedFrames(C13AD& d, uint32_t w, uint32_t h, uint32_t bytes) {
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, bytes, buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    const double period_us = double(Frame()) * double(Reg(0x8000)) / 72.0;
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), period_us, period_us * 0.01 + 2000);
  }
};

TEST_P(CModel13ADDriverTest, OpensOnTheChipIdWithTheVersionByteOnly) {
  C13AD& d = OpenRecord();
  const ModelRecord& r = *Models().at(P().record);
  EXPECT_EQ(r.family, std::string("M13AD"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, P().usb3);
  EXPECT_EQ(r.info.flag & 0x40000u, 0x40000u);
  EXPECT_EQ(&d.frame_row(), &kCModel13AD.frame);
  EXPECT_EQ(d.frame_row().label, "CModel13AD");
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_EQ(d.feature_level(), 1);
  // No version word: none read, none kept.
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  uint16_t version = 0xFFFF;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0);
  EXPECT_EQ(d.line_length(), kInitialLine13AD);
  EXPECT_EQ(d.window_height(), kInitialWindow13AD);
  EXPECT_TRUE(Writes(0).empty());
  // No thermometer on this camera.
  int16_t tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
  EXPECT_EQ(tenths, 1234);
  Unplug();
  EXPECT_EQ(OpenWithChipId(P().record, P().model, R(), 0x511B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_GE(Reads(0, 0xFFFF), 20u);  // every 100 ms for 2 s
  EXPECT_EQ(Requests(0, 0x10), 0u);
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_TRUE(Writes(0, camsim::Space::kSensor).empty());
}

TEST_P(CModel13ADDriverTest, StartsAtEveryReadoutAndDepthWithTheProcessorLast) {
  for (uint8_t index = 0; index < kModes13AD; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const Size s = kSizes[index];
      C13AD& d = Started(index, format);
      const bool deep = d.PlbIsHighDepth();
      EXPECT_EQ(deep, format != 0);
      // The processor's white balance and matrix before the sensor, then the start.
      EXPECT_EQ(ValuesOf(0, 0xFC00), Values{1});
      EXPECT_EQ(ValuesOf(0, 0xF800), Values{1});
      EXPECT_EQ(SensorValues(0, 0x0050), Values{1});  // the first table's first row
      EXPECT_EQ(SensorValues(0, 0x000C), Values{1});  // and its last
      EXPECT_EQ(SensorValues(0, 0x1F00), Values{1});  // the single write between the tables
      EXPECT_EQ(SensorValues(0, 0x0015), Values{0});  // the second table's last row
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{index});
      EXPECT_EQ(SensorValues(0, 0x0005), Values{ModeTable13AD(index)[0].value & 0xFFu});
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      // The readout's whole window and the speed it forces.
      EXPECT_EQ(Sensor(0x0089), kR[index]);
      EXPECT_EQ((Values{Reg(0xA200), Reg(0xA400), Reg(0xA600), Reg(0xA800)}),
                (Values{s.width / 4, s.height, 4, kQ[index]}));
      EXPECT_EQ(d.window_width(), s.width);
      EXPECT_EQ(d.window_height(), s.height);
      const uint32_t l = LineLength13AD(d.m_speed, P().usb3, index, deep);
      EXPECT_EQ(d.line_length(), l);
      EXPECT_EQ(Reg(0x8000), l);
      EXPECT_EQ(Period(), LinePeriod13AD(index, deep, l));
      EXPECT_EQ(Reg(0x1E00), 6000u);
      EXPECT_EQ(PairsOf(TransferBlocksList(TransferBlock::k512, s.width, s.height, deep)),
                (Values{0x5A000000 | Reg(0x5A00), 0x5C000000 | Reg(0x5C00), 0x5E000000 | Reg(0x5E00)}));
      ExpectTheTiming(d, d.PlbGetExpoTime());
      // The processor set-up, the stream and the done word end the start.
      const auto last = LastWrites(7);
      ASSERT_EQ(last.size(), 7u);
      const std::vector<std::pair<uint32_t, uint32_t>> tail = {
          {0xF200, 1}, {0xFA00, 1}, {0xF400, 4}, {0xF600, 4}, {0x0A00, 0}, {0x0A00, 0xFFFF}, {0xEE00, 1}};
      EXPECT_EQ(last, tail);
      ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
      ExpectTheTiming(d, 1000);
      ExpectStampedFrames(d, s.width, s.height, deep ? 2 : 1);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x0A00, 0}, {0x0A00, 0}}));
      EXPECT_EQ(SensorValues(mark, 0x0000), Values{1});  // standby
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

TEST_P(CModel13ADDriverTest, ExposureGainSpeedAndBlackLevel) {
  C13AD& d = Started(0, 0);
  ASSERT_EQ(d.SetSpeed(2, true), S_OK);
  const uint32_t l = d.line_length();
  EXPECT_EQ(l, P().usb3 ? 2380u : 20000u);
  // 2510 lines in the full readout: the frame grows to lines + 12, the shutter is 12.
  const uint32_t long_t = uint32_t((2510ull * l + 71) / 72);
  ASSERT_EQ(d.SetExpoTimeInternal(long_t), S_OK);
  EXPECT_EQ(Frame(), 2522u);
  EXPECT_EQ(Shutter(), 12u);
  ASSERT_EQ(d.SetExpoTimeInternal(uint32_t((2509ull * l + 71) / 72)), S_OK);
  EXPECT_EQ(Frame(), 2519u);
  EXPECT_EQ(Shutter(), 10u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);  // one bulk request
  EXPECT_EQ((Values{Sensor(0x0600), Sensor(0x0601), Sensor(0x0602), Sensor(0x0603)}), (Values{0, 2, 0, 2}));
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);
  EXPECT_EQ((Values{Sensor(0x0600), Sensor(0x0601)}), (Values{0, 0}));
  // Each level's line length and period; the exposure follows the line, the gain does not.
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
    SCOPED_TRACE(level);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    const uint32_t want = LineLength13AD(level, P().usb3, 0, false);
    EXPECT_EQ(Reg(0x8000), want);
    EXPECT_EQ(Period(), LinePeriod13AD(0, false, want));
    EXPECT_EQ(ValuesOf(mark, 0x1E00), Values{6000});
    EXPECT_FALSE(ValuesOf(mark, 0x5000).empty());
    EXPECT_TRUE(SensorValues(mark, 0x0600).empty());
    ExpectTheTiming(d, d.PlbGetExpoTime());
  }
  // A refused line timing is answered; the line length is kept for the exposure.
  camsim::Faults faults;
  faults.stall_request = 0xDA;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetSpeed(0, true)));
  cam->SetFaults({});
  EXPECT_EQ(d.line_length(), LineLength13AD(0, P().usb3, 0, false));
  // Black level: x 4 at 8 bits, / 4 deep.
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ((Values{Sensor(0x0080), Sensor(0x0081), Sensor(0x0082), Sensor(0x0083)}), (Values{40, 0, 40, 0}));
  d.m_pixel_format = 2;
  ASSERT_EQ(d.SetBlackLevel(40), S_OK);
  EXPECT_EQ((Values{Sensor(0x0080), Sensor(0x0082)}), (Values{10, 10}));
  EXPECT_EQ(Unknown(), 0u);
}

// The depth word, then the speed again: the line length and transfer blocks of the depth.
TEST_P(CModel13ADDriverTest, DepthSetsTheSampleWordAndTheSpeed) {
  C13AD& d = Started(1, 0);
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Reg(0x8000), LineLength13AD(d.m_speed, P().usb3, 1, true));
  EXPECT_EQ(Period(), 2480u);
  EXPECT_EQ(0x5A000000 | Reg(0x5A00), PairsOf(TransferBlocksList(TransferBlock::k512, 2464, 2464, true))[0]);
  ExpectStampedFrames(d, 2464, 2464, 2);
  d.m_pixel_format = 0;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(false);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{0});
  EXPECT_EQ(Reg(0x8000), LineLength13AD(d.m_speed, P().usb3, 1, false));
}

TEST_P(CModel13ADDriverTest, RegionsCountColumnsFromTheRightEdge) {
  C13AD& d = Started(0, 0);
  const RoiRect aligned = d.AlignRoi({17, 13, 1017, 513});
  uncooled_a::testing::ExpectRect(aligned, {16, 8, 1024, 520});
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ(Requests(mark, 0xDA), 3u);  // the window, the line timing, the exposure
  EXPECT_EQ((Values{Reg(0xA200), Reg(0xA400), Reg(0xA600), Reg(0xA800)}), (Values{1008 / 4, 512, 4, 89}));
  const uint32_t x = 4928 - 1024;
  EXPECT_EQ(Sensor(0x008B) | Sensor(0x008C) << 8, x / 2 + 128);
  EXPECT_EQ(Sensor(0x008D) | Sensor(0x008E) << 8, (1008u + 272) / 2);
  EXPECT_EQ(Sensor(0x0037) | Sensor(0x0038) << 8, 8u / 4 + 44);
  EXPECT_EQ(Sensor(0x0039) | Sensor(0x003A) << 8, (512u + 26) / 2);
  EXPECT_EQ(d.window_width(), 1008u);
  EXPECT_EQ(d.window_height(), 512u);
  // The frame follows the region's height.
  ExpectTheTiming(d, d.PlbGetExpoTime());
  EXPECT_EQ(Frame(), Exposure13AD(d.PlbGetExpoTime(), d.line_length(), 0, 512).frame);
  ExpectStampedFrames(d, 1008, 512, 1);
  // All zero, or a region leaving the frame: the whole readout.
  for (const RoiRect r : {RoiRect{0, 0, 0, 0}, RoiRect{4800, 0, 5000, 64}}) {
    d.WriteRoiRegisters(r);
    EXPECT_EQ((Values{Reg(0xA200), Reg(0xA400)}), (Values{4928 / 4, 4928}));
    EXPECT_EQ(Sensor(0x008B), 128u);
  }
  EXPECT_EQ(Unknown(), 0u);
}

// The still switch holds the stream, puts the sensor in standby, writes the new readout,
// carries the exposure across the readouts (the 2 x 2 readout takes half) with the gain
// again, then releases the sensor and the stream, whose last write answers.
TEST_P(CModel13ADDriverTest, StillSwitchCarriesTheExposureAcrossTheReadouts) {
  C13AD& d = Started(0, 0);
  ASSERT_EQ(d.SetExpoTime(20000), S_OK);
  ASSERT_EQ(d.PlbGetExpoTime(), 20000u);
  const struct {
    uint8_t to;
    uint32_t exposure;
  } steps[] = {{1, 10000}, {0, 40000}, {2, 20000}, {1, 10000}, {2, 40000}};
  for (const auto& c : steps) {
    SCOPED_TRACE(::testing::Message() << "to " << int(c.to));
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(c.to, 1, 0), S_OK);
    EXPECT_EQ(d.mode(), c.to);
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
    EXPECT_EQ(SensorValues(mark, 0x0000), (Values{1, 0}));
    EXPECT_EQ(ValuesOf(mark, 0x2000), Values{c.to});
    EXPECT_EQ(Reg(0xA200), kSizes[c.to].width / 4);
    ExpectTheTiming(d, c.exposure);
    EXPECT_EQ(SensorValues(mark, 0x0600).size(), 1u);  // the gain once, after the exposure
    EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
    ExpectStampedFrames(d, kSizes[c.to].width, kSizes[c.to].height, 1);
  }
  // A refused stream start answers the switch.
  camsim::Faults faults;
  faults.stall_request = 0x0B;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SwitchStill(0, 0, 0)));
  cam->SetFaults({});
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(CModel13ADDriverTest, ProcessorSetUpAndTheStartsRefusedSteps) {
  ExpectTheIspValueDecidesTheEnableAtEveryStart(4, 4);
  Unplug();
  // A refused IspInit write fails the start with its code and 0xEE00 stays unwritten.
  ExpectARefusedBayerCodeFailsTheStart();
  Unplug();
  // A refused start table ends the start before the processor; a refused register write
  // (the set-up, the stream) before 0xEE00.
  ExpectARefusedStartNeverSetsTheProcessorDone(0xDA);
  // A refused stream start after a good set-up fails the start without 0xEE00.
  C13AD& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t before = RequestsBeforeWrite(mark, 0xEE00);
  d.StopCamera();
  camsim::Faults faults;
  faults.stall_after = uint32_t(before - 1);
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0xF600), Values{4});
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, CModel13ADDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
