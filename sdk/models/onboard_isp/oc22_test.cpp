// Oc22: its arithmetic against the camera's numbers (exposure with the frame length
// halved past 65000 lines and a zero line length; gain with the gain floor; line
// lengths by level, link, index, depth and window width, USB 2 held at 16 bits;
// regions; the sensor's window at each readout; the tables), then the driver on both
// records: open with the chip id, version byte and word; start at every index and both
// depths with the processor set-up last; frames with time stamps and sequence numbers;
// exposure, gain, speed, depth and the controls the sensor lacks; regions from the left
// edge; the still switch to each readout; failed starts; stop.
#include "models/frame/gain_codes.h"
#include "models/onboard_isp/oc22.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "models/common/pair_sensor_sim_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using camsim::Space;
using Values = std::vector<uint32_t>;
using Pairs = std::vector<uint16_t>;

Pairs PairsOf(const HwList& list) { return cooled_a::HostPairsOf(list); }

// The value `reg` has in `pairs` (0xFFFF: none).
uint32_t ValueIn(const Pairs& pairs, uint16_t reg) {
  uint32_t value = 0xFFFF;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2)
    if (pairs[i] == reg) value = pairs[i + 1];
  return value;
}
// The 16-bit value of a register pair in `pairs`, high byte at `reg`.
uint32_t Word16In(const Pairs& pairs, uint16_t reg) {
  return ValueIn(pairs, reg) << 8 | ValueIn(pairs, uint16_t(reg + 1));
}

// ---- Arithmetic -------------------------------------------------------------------------

// At L = 480 a microsecond is a line: lines = trunc(t - 4.03).
TEST(Oc22Arithmetic, ExposureHalvesTheFrameLengthPast65000Lines) {
  const struct {
    const char* name;
    uint32_t t, l, h;
    Timing577b want;
  } cases[] = {
      {"1 ms at full size", 1000, 11856, 3040, {40, 3130, 0}},
      {"0 us: 8 lines", 0, 11856, 3040, {8, 3130, 0}},
      {"0 us on a short line: below 0, 8 lines", 0, 100, 3040, {8, 3130, 0}},
      {"line length 0 never divides", 10000, 0, 3040, {8, 3130, 0}},
      {"line length 0 at the reduced readout", 10000, 0, 760, {8, 850, 0}},
      {"height + 67 lines: F = height + 90", 3112, 480, 3040, {3107, 3130, 0}},
      {"height + 68 lines: F = lines + 22", 3113, 480, 3040, {3108, 3130, 0}},
      {"height + 69 lines", 3114, 480, 3040, {3109, 3131, 0}},
      {"F 65000 kept", 64983, 480, 3040, {64978, 65000, 0}},
      {"F 65001 halved", 64984, 480, 3040, {32489, 32500, 1}},
      {"F 70000 halved once", 69983, 480, 3040, {34989, 35000, 1}},
      {"the longest exposure: 13 halvings", 0xFFFFFFFFu, 5944, 3040, {42338, 42338, 13}},
      {"a 16-bit window height halves F", 1000, 11856, 65535, {20, 32812, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure577b(c.t, c.l, c.h), c.want);
  }
  EXPECT_EQ(PairsOf(ExposureList577b({0x1234, 0xABCD, 3})),
            (Pairs{0x0104, 1, 0x0202, 0x12, 0x0203, 0x34, 0x0340, 0xAB, 0x0341, 0xCD, 0x3100, 3, 0x3210, 3,
                   0x0104, 0}));
}

// trunc((1 - 100 / g) x 1024); a gain below 100 % (0 included) counts as 100 %.
TEST(Oc22Arithmetic, GainCodes) {
  const struct {
    uint32_t gain;
    uint16_t code;
  } cases[] = {{100, 0}, {400, 768}, {200, 512}, {101, 10}, {0, 0}, {50, 0}, {65535, 1022}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeOf(kInverseFraction10Bit, c.gain), c.code);
    EXPECT_EQ(PairsOf(GainList577b(c.gain)),
              (Pairs{0x0104, 1, 0x0204, uint16_t(c.code >> 8), 0x0205, uint16_t(c.code & 0xFF), 0x0104, 0}));
  }
}

TEST(Oc22Arithmetic, LineLengthsByLevelLinkIndexDepthAndWidth) {
  const struct {
    const char* name;
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t width;
    uint32_t want;
  } cases[] = {
      {"USB 3 level 0, 8 bits, 4048 wide", 0, true, 0, false, 4048, 11856},
      {"USB 3 level 0 deep", 0, true, 0, true, 4048, 23712},
      {"USB 3 level 1", 1, true, 0, false, 4048, 8092},
      {"USB 3 level 1 deep", 1, true, 0, true, 4048, 17784},
      {"USB 3 level 2 deep", 2, true, 0, true, 4048, 11856},
      {"256 wide: the minimum", 2, true, 0, false, 256, 5944},
      {"256 wide deep: the deep minimum", 2, true, 0, true, 256, 11856},
      {"width 0", 0, true, 0, false, 0, 7808},
      {"binned level 0", 0, true, 1, false, 2024, 11888},
      {"binned deep takes the same sum", 0, true, 1, true, 2024, 11888},
      {"reduced level 1", 1, true, 2, false, 1012, 7932},
      {"reduced level 2 deep: the minimum", 2, true, 2, true, 1012, 5944},
      {"past the table", 3, true, 0, false, 4048, 5944},
      {"past the table deep", 3, true, 0, true, 4048, 11856},
      {"USB 2 reduced level 2", 2, false, 2, false, 1012, 59320},
      {"USB 2 level 2 at 1000 wide", 2, false, 0, false, 1000, 28800},
      {"USB 2 level 2 at 1000 wide, deep", 2, false, 0, true, 1000, 57600},
      {"USB 2 past the table deep: the deep minimum", 3, false, 0, true, 4048, 11856},
      {"USB 2 past the table deep, binned", 3, false, 1, true, 2024, 5944},
      // Past 16 bits: held at the longest line rather than cut to 53024, 15384 or 53104.
      {"USB 2 level 0 at 4048", 0, false, 0, false, 4048, 0xFFFF},
      {"USB 2 level 1 at 4048", 1, false, 0, false, 4048, 0xFFFF},
      {"USB 2 reduced level 2 deep", 2, false, 2, true, 1012, 0xFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LineLength577b(kOc22.speeds, c.level, c.usb3, c.index, c.deep, c.width), c.want);
  }
  EXPECT_EQ(PairsOf(LineLengthList577b(23712)), (Pairs{0x0104, 1, 0x0342, 0x5C, 0x0343, 0xA0, 0x0104, 0}));
}

TEST(Oc22Arithmetic, RegionsGrowToTheMinimumOfTheIndex) {
  const struct {
    const char* name;
    const RoiGrid& grid;
    int32_t w, h;
    RoiRect in, want;
  } cases[] = {
      {"100 lines high near the top", kOc22.sensor.grid_full, 4048, 3040, {100, 8, 500, 108}, {100, 8, 500, 1848}},
      {"100 wide at the left edge", kOc22.sensor.grid_full, 4048, 3040, {0, 0, 100, 100}, {0, 0, 256, 1840}},
      {"near the bottom: grows up", kOc22.sensor.grid_full, 4048, 3040, {0, 3000, 400, 3040},
       {0, 1200, 400, 3040}},
      // 1840 lines is more than half the frame: grown up from the middle, the window
      // slides back onto the frame rather than starting at line -252.
      {"in the middle: onto the frame", kOc22.sensor.grid_full, 4048, 3040, {1974, 1490, 2174, 1586},
       {1920, 0, 2176, 1840}},
      {"edges to multiples of 4", kOc22.sensor.grid_full, 4048, 3040, {3, 5, 1001, 2003}, {0, 4, 1004, 2004}},
      {"all zero: the whole frame", kOc22.sensor.grid_full, 4048, 3040, {0, 0, 0, 0}, {0, 0, 4048, 3040}},
      {"binned: 376 lines", kOc22.sensor.grid_half, 2024, 1520, {10, 10, 20, 20}, {8, 8, 264, 384}},
      {"reduced, all zero", kOc22.sensor.grid_half, 1012, 760, {0, 0, 0, 0}, {0, 0, 1012, 760}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RoiRect got = AlignRegion(c.in, c.grid, c.w, c.h);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
}

TEST(Oc22Arithmetic, SensorWindowAtEachReadout) {
  const struct {
    const char* name;
    uint8_t index;
    uint32_t w, h, x, y;
    uint32_t x0, y0, x1, y1;
  } cases[] = {
      {"full size", 0, 4048, 3040, 0, 0, 0, 0, 4055, 3047},
      {"full size, a region", 0, 256, 1840, 100, 8, 100, 8, 363, 1855},
      {"binned at x 0", 1, 2024, 1520, 0, 0, 0, 0, 2 * 2032 - 1, 3055},
      {"binned at x 4", 1, 256, 376, 4, 0, 0, 0, 527, 767},
      {"binned, a region", 1, 256, 376, 100, 20, 192, 40, 719, 807},
      {"reduced, whole", 2, 1012, 760, 0, 0, 0, 0, 4079, 3071},
      {"reduced at x 4", 2, 256, 376, 4, 4, 0, 16, 1055, 1551},
      {"reduced, a region", 2, 256, 376, 100, 0, 368, 0, 1423, 1535},
      {"no such readout: zeros", 3, 256, 376, 100, 20, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Pairs p = PairsOf(SensorWindowList577b(c.index, c.w, c.h, c.x, c.y));
    ASSERT_EQ(p.size(), 2u * 23);
    EXPECT_EQ((Values{Word16In(p, 0x0344), Word16In(p, 0x0346), Word16In(p, 0x0348), Word16In(p, 0x034A)}),
              (Values{c.x0, c.y0, c.x1, c.y1}));
    // The output size twice, and the fixed scaler rows.
    EXPECT_EQ((Values{Word16In(p, 0x034C), Word16In(p, 0x034E), Word16In(p, 0x040C), Word16In(p, 0x040E)}),
              (Values{c.w + 8, c.h + 8, c.w + 8, c.h + 8}));
    const Pairs fixed(p.begin() + 24, p.begin() + 38);
    EXPECT_EQ(fixed, (Pairs{0x0401, 0, 0x0404, 0, 0x0405, 0x10, 0x0408, 0, 0x0409, 0, 0x040A, 0, 0x040B, 0}));
  }
  EXPECT_EQ(PairsOf(CameraWindowList577b(4048, 3040)), (Pairs{0xA200, 1012, 0xA400, 3040, 0xA600, 0, 0xA800, 2}));
}

TEST(Oc22Arithmetic, TablesKeepTheirLengthsAndTellingRows) {
  EXPECT_EQ(kOc22.clocks.size(), 2u * 17);
  EXPECT_EQ((Pairs(kOc22.clocks.begin(), kOc22.clocks.begin() + 4)), (Pairs{0x0136, 0x18, 0x0137, 0x00}));
  EXPECT_EQ((Pairs(kOc22.clocks.end() - 4, kOc22.clocks.end())), (Pairs{0x0822, 0x00, 0x0823, 0x00}));
  EXPECT_EQ(kOc22.sensor.start_table.size(), 2u * 164);
  EXPECT_EQ((Pairs(kOc22.sensor.start_table.begin(), kOc22.sensor.start_table.begin() + 10)),
            (Pairs{0x3C7E, 0x01, 0x3C7F, 0x02, 0x38A8, 0x1F, 0x38A9, 0xFF, 0x38AA, 0x1F}));
  EXPECT_EQ(kOc22.tuning.size(), 2u * 64);
  EXPECT_EQ((Pairs(kOc22.tuning.begin(), kOc22.tuning.begin() + 10)),
            (Pairs{0x9827, 0x20, 0x9830, 0x0A, 0x9833, 0x0A, 0x9834, 0x32, 0x9837, 0x22}));
  const uint16_t mode_0901[] = {0x11, 0x22, 0x42}, mode_0387[] = {0x01, 0x01, 0x03};
  for (size_t i = 0; i < kOc22.modes.size(); ++i) {
    const Pairs m(kOc22.modes[i].begin(), kOc22.modes[i].end());
    ASSERT_EQ(m.size(), 2u * 10);
    EXPECT_EQ(ValueIn(m, 0x0901), mode_0901[i]) << i;
    EXPECT_EQ(ValueIn(m, 0x0387), mode_0387[i]) << i;
  }
  // No placeholder row touches a register the driver writes anywhere else.
  std::set<uint16_t> used = {0x0100, 0x0103};
  const auto add = [&used](std::span<const uint16_t> pairs) {
    for (size_t i = 0; i < pairs.size(); i += 2) used.insert(pairs[i]);
  };
  for (const HwList& l : {ExposureList577b({}), GainList577b(100), LineLengthList577b(0),
                          SensorWindowList577b(0, 0, 0, 0, 0)})
    add(PairsOf(l));
  add(kOc22.clocks);
  for (const auto& m : kOc22.modes) add(m);
  for (const std::span<const uint16_t> t : {kOc22.sensor.start_table.subspan(10), kOc22.tuning.subspan(10)}) {
    for (size_t i = 0; i < t.size(); i += 2) {
      EXPECT_EQ(used.count(t[i]), 0u) << std::hex << t[i];
      EXPECT_NE(t[i], 0xFFFF);
    }
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::PairRecord<RowOc22>;

const Record kRecords[] = {{"Oc22_M132B", 374, "SIM-M132B", &kOc22, true},
                           {"Oc22_M132B_USB2", 375, "SIM-M132B-USB2", &kOc22, false}};

class Oc22DriverTest : public testing::PairSensorSimTest<COc22, RowOc22> {
 protected:
  uint32_t Word(uint32_t reg) const { return I2c(reg) << 8 | I2c(reg + 1); }
  uint32_t Hmax() const { return Word(0x0342); }
  bool Usb3() const { return GetParam().usb3; }
  // The processor's set-up with `enable`: codes 4 and 4, then 0xEE00.
  static std::vector<std::pair<uint32_t, uint32_t>> ProcessorSetUp(uint32_t enable) {
    return {{0xF200, enable}, {0xFA00, 1}, {0xF400, 4}, {0xF600, 4}, {0xEE00, 1}};
  }
};

TEST_P(Oc22DriverTest, OpensOnItsChipIdWithTheVersionByteAndWord) {
  COc22& d = OpenRecord();
  ExpectTheOpen(d);
  EXPECT_EQ(d.line_length(), 530u);
  EXPECT_EQ(d.window_height(), 3040u);
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kOc22, kChipIdOc16, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0, Space::kSonyI2c).empty());
}

TEST_P(Oc22DriverTest, AnUnreadableVersionWordFailsTheOpen) { ExpectAnUnreadableVersionWordFailsTheOpen(); }

TEST_P(Oc22DriverTest, StartsAtEveryIndexAndDepthWithTheProcessorSetUpLast) {
  const uint32_t mode_0901[] = {0x11, 0x22, 0x42};
  for (const uint8_t index : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const bool deep = format != 0;
      const OstrelResolution& res = Models().at(GetParam().record)->info.res[index];
      COc22& d = Started(index, format);
      // The software reset is the sensor's first write, a single request.
      const auto sensor = Writes(0, Space::kSonyI2c);
      ASSERT_FALSE(sensor.empty());
      EXPECT_EQ(sensor.front(), (std::pair<uint32_t, uint32_t>{0x0103, 1}));
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(I2c(0x0307), 0x96u);  // T1
      EXPECT_EQ(I2c(0x3C7E), 0x01u);  // T2
      EXPECT_EQ(I2c(0x9837), 0x22u);  // T3
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{index});
      EXPECT_EQ(I2c(0x0901), mode_0901[index]);
      EXPECT_EQ(I2c(0x0387), index == 2 ? 0x03u : 0x01u);
      EXPECT_EQ(Word(0x034C), res.width + 8);
      EXPECT_EQ(Word(0x034E), res.height + 8);
      EXPECT_EQ(Reg(0xA200), res.width / 4);
      EXPECT_EQ(Reg(0xA400), res.height);
      EXPECT_EQ(Reg(0xA600), 0u);
      EXPECT_EQ(Reg(0xA800), 2u);
      EXPECT_EQ(d.window_width(), res.width);
      EXPECT_EQ(Hmax(), LineLength577b(kOc22.speeds, d.m_speed, Usb3(), index, deep, res.width));
      EXPECT_EQ(d.line_length(), Hmax());
      EXPECT_EQ(SensorWrites(0, 0x0100), Values{1});  // streaming on
      // T1, T2, T3, the mode table, the sensor window, the speed and the exposure it
      // re-applies, each one request 0xDB; the camera's window one request 0xDA.
      EXPECT_EQ(Requests(0, 0xDB), 7u);
      EXPECT_EQ(Requests(0, 0xDA), 1u);
      EXPECT_EQ(LastWrites(5), ProcessorSetUp(1));
      EXPECT_FALSE(ValuesOf(0, 0xFC00).empty());  // the processor defaults
      // A small window, then frames whose trailers carry time stamps and sequence numbers.
      const RoiRect region = d.AlignRoi({0, 0, 256, 376});
      d.WriteRoiRegisters(region);
      const uint32_t w = uint32_t(region.right - region.left), h = uint32_t(region.bottom - region.top);
      EXPECT_EQ(h, index == 0 ? 1840u : 376u);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 60);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].info.flag & 3u, 3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      // Ticks of 100 MHz counted back to microseconds: one 33 ms frame apart.
      EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 100.0);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
      EXPECT_EQ(ValuesOf(mark, 0x1000), Values{0x0003});  // the sensor window's 0x0000 = 3
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

TEST_P(Oc22DriverTest, WholeBinnedAndReducedFramesAreTwoBytesAPixelAndTheTrailer) {
  ExpectAWholeDeepFrame(2);
  Unplug();
  ExpectAWholeDeepFrame(1);
}

// "isp" -1 switches the processor off, 1 on even in raw mode; the rest of the set-up is
// written either way, 0xEE00 last.
TEST_P(Oc22DriverTest, TheIspValueChoosesTheEnableAtEveryStart) {
  COc22& d = OpenRecord();
  const std::tuple<int32_t, bool, uint32_t> cases[] = {{-1, false, 0}, {0, true, 0}, {1, true, 1}, {0, false, 1}};
  for (const auto& [isp, raw, enable] : cases) {
    SCOPED_TRACE(::testing::Message() << "isp " << isp << (raw ? ", raw" : ""));
    config->isp = isp;
    config->raw = raw;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(LastWrites(5), ProcessorSetUp(enable));
    d.StopCamera();
  }
}

TEST_P(Oc22DriverTest, ExposureGainSpeedDepthAndTheControlsTheSensorLacks) {
  COc22& d = Started(0, 0);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  // 4048 + 7808 on USB 3; ten times that on USB 2, past 16 bits, held.
  EXPECT_EQ(Hmax(), Usb3() ? 11856u : 0xFFFFu);
  EXPECT_EQ(d.line_length(), Hmax());
  // An exposure of 69978 lines: F = 70000, halved once with the lines.
  const uint32_t t = uint32_t((69978 * uint64_t(d.line_length()) + 1936 + 479) / 480);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(t), S_OK);
  EXPECT_EQ(Requests(mark, 0xDB), 1u);
  EXPECT_EQ(Writes(mark, Space::kSonyI2c).size(), 8u);
  EXPECT_EQ(SensorWrites(mark, 0x0104), (Values{1, 0}));
  EXPECT_EQ(Word(0x0340), 35000u);
  EXPECT_EQ(Word(0x0202), 34989u);
  EXPECT_EQ(SensorWrites(mark, 0x3100), Values{1});
  EXPECT_EQ(SensorWrites(mark, 0x3210), Values{1});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x0204), Values{0x03});
  EXPECT_EQ(SensorWrites(mark, 0x0205), Values{0x00});
  EXPECT_EQ(SensorWrites(mark, 0x0104), (Values{1, 0}));
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Hmax(), Usb3() ? 23712u : 0xFFFFu);
  d.m_pixel_format = 0;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(false);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{0});
  EXPECT_EQ(Hmax(), Usb3() ? 11856u : 0xFFFFu);
  // No conversion-gain or black-level control on this sensor: nothing is sent.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetConversionGain(0), E_NOTIMPL);
  EXPECT_EQ(d.SetBlackLevel(64), E_NOTIMPL);
  EXPECT_TRUE(Writes(mark, Space::kSonyI2c).empty());
  int16_t tenths = 1234;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NE(tenths, 1234);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  EXPECT_EQ(Unknown(), 0u);
}

// Regions start at their left edge; the still switch changes the readout and the
// window, not the processor's codes, and answers its streaming-on write.
TEST_P(Oc22DriverTest, RegionsAndTheStillSwitchToEachReadout) {
  COc22& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  const RoiRect near_top = d.AlignRoi({100, 8, 500, 108});
  EXPECT_EQ(near_top.bottom, 8 + 1840);
  d.WriteRoiRegisters(near_top);
  EXPECT_EQ(Word(0x0344), 100u);
  EXPECT_EQ(Word(0x0346), 8u);
  EXPECT_EQ(Word(0x0348), 400u + 100 + 7);
  EXPECT_EQ(ValuesOf(mark, 0xA200), Values{100});
  EXPECT_EQ(ValuesOf(mark, 0xA400), Values{1840});
  EXPECT_EQ(d.window_width(), 400u);
  EXPECT_EQ(d.window_height(), 1840u);
  EXPECT_EQ(Hmax(), LineLength577b(kOc22.speeds, d.m_speed, Usb3(), 0, false, 400));
  const struct {
    uint8_t index;
    uint32_t mode_0901, mode_0387, x_end;
  } stills[] = {{1, 0x22, 0x01, 2 * 2032 - 1}, {2, 0x42, 0x03, 4 * 1020 - 1}, {0, 0x11, 0x01, 4055}};
  for (const auto& s : stills) {
    SCOPED_TRACE(::testing::Message() << "still switch to " << int(s.index));
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(s.index, 1, 0), S_OK);
    EXPECT_EQ(d.index(), s.index);
    EXPECT_EQ(SensorWrites(mark, 0x0100), (Values{0, 1}));
    EXPECT_EQ(ValuesOf(mark, 0x2000), Values{s.index});
    EXPECT_EQ(SensorWrites(mark, 0x0901), Values{s.mode_0901});
    EXPECT_EQ(SensorWrites(mark, 0x0387), Values{s.mode_0387});
    EXPECT_EQ(Word(0x0348), s.x_end);
    const OstrelResolution& res = Models().at(GetParam().record)->info.res[s.index];
    EXPECT_EQ(ValuesOf(mark, 0xA200), Values{res.width / 4});
    EXPECT_TRUE(ValuesOf(mark, 0xF400).empty());
    EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  }
  // At the binned readout a region at the left edge starts at the sensor's first column.
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 100, 100}));
  EXPECT_EQ(Word(0x0344), 0u);
  EXPECT_EQ(Word(0x0348), 2u * (256 + 8) - 1);
  EXPECT_EQ(ValuesOf(mark, 0xA400), Values{376});
  // A refused streaming-on write is the switch's answer.
  camsim::Faults faults;
  faults.stall_request = 0x26;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SwitchStill(0, 0, 0)));
  cam->SetFaults({});
  EXPECT_EQ(Unknown(), 0u);
}

// A refused sensor group ends the start before the processor is set up; a refused
// processor write ends it before 0xEE00.
TEST_P(Oc22DriverTest, AFailedStartNeverSetsTheProcessorDone) {
  ExpectARefusedStartNeverSetsTheProcessorDone(0xDB);
}

INSTANTIATE_TEST_SUITE_P(Records, Oc22DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
