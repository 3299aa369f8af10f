// The 0x183A cameras on a speed level (Ua23, Ua24, Ua36): their arithmetic against the
// cameras' numbers (exposure by model and resolution with line length 0 and the short
// exposures below the start offset, line lengths, mode and window words, Ua23's regions,
// gain codes), then the driver on all six records' simulated cameras: open, start at
// every resolution and depth with frames, exposure, gain, speed, depth, regions, the
// still switch, Ua36's trigger of 3, fan and black level, stop, close.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/common/chip_183a.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

using cooled_a::HostPairsOf;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip183aArithmetic, ExposureByModelAndResolution) {
  // For Ua24 and Ua36 the rows bear out lines = (48 x t - K) / L rounded down, with K 209, 157 and
  // 135 at index 0, 1 and 2, and shutter = frame - lines. Ua24 at index 2 with 100 us: (4800 -
  // 135) / 428 = 10 lines, shutter 3744 - 10 = 3734. The shutter stays at 15 or more: 60605 lines
  // do not fit in 3713, so the frame grows to 60605 + 15 = 60620.
  const struct {
    // Shown by SCOPED_TRACE when the row fails; the rule it names is the reason the row exists.
    const char* name;
    Model183a model;
    // t is the exposure in microseconds, l the line length in clocks at 48 per microsecond.
    uint32_t t, l;
    uint8_t index;
    bool deep;
    // Changes the frame length in the rows for Ua23 at index 0 with 8-bit samples, where a window
    // of 1000 lines gives 1000 + 80 = 1080. The deep row with the same window keeps 3728.
    uint32_t window_h;
    // In the order lines, frame, shutter.
    ShutterTiming want;
  } cases[] = {
      {"Ua24 index 2, 100 us at 428", Model183a::kUa24, 100, 428, 2, false, 3648, {10, 3744, 3734}},
      {"Ua24 index 2, 20 us: the short rule", Model183a::kUa24, 20, 428, 2, false, 3648, {8, 3744, 3736}},
      {"Ua36 index 0, 10 ms at 1472", Model183a::kUa36, 10000, 1472, 0, false, 3648, {325, 3728, 3403}},
      {"Ua24 index 1 past the frame", Model183a::kUa24, 1000000, 792, 1, false, 3648, {60605, 60620, 15}},
      {"Ua24 index 1, lines of V - 16", Model183a::kUa24, 3701, 48, 1, false, 3648, {3697, 3713, 16}},
      {"Ua24 index 1, lines of V - 15: long", Model183a::kUa24, 3702, 48, 1, false, 3648, {3698, 3713, 15}},
      {"Ua24 line length 0", Model183a::kUa24, 10000, 0, 0, false, 3648, {4, 3728, 3724}},
      {"Ua23 index 0, 8-bit window of 1000 lines", Model183a::kUa23, 100, 48, 0, false, 1000, {100, 1080, 980}},
      {"Ua23 index 0, 2000 lines", Model183a::kUa23, 2000, 48, 0, false, 1000, {2000, 2015, 15}},
      {"Ua23 index 0 deep keeps 3728", Model183a::kUa23, 2000, 48, 0, true, 1000, {2000, 3728, 1728}},
      {"Ua23 rounds to the nearest line", Model183a::kUa23, 10, 100, 1, false, 3648, {5, 2240, 2235}},  // 4.8 + 0.5
      {"Ua23 index 3, short rule", Model183a::kUa23, 1, 210, 3, false, 3648, {8, 3744, 3736}},
      {"Ua23 index 2 has no short rule", Model183a::kUa23, 1, 270, 2, false, 3648, {4, 3713, 3709}},
      {"Ua23 line length 0", Model183a::kUa23, 10000, 0, 1, false, 3648, {4, 2240, 2236}},
      {"Ua23 lines past 32 bits", Model183a::kUa23, 0xFFFFFFFFu, 1, 1, false, 3648, {4, 2240, 2236}},
  };
  // Ua23's rows use no start offset and round to the nearest line. Its fallbacks share one answer:
  // a line length of 0 and a count too large for 32 bits both give 4 lines, so neither a division
  // by zero nor a wrapped count reaches the frame length.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure183a(c.model, c.t, c.l, c.index, c.deep, c.window_h), c.want);
  }
}

// Below K / 48 us, t x 48 - K would wrap to a count of about 4.3e9 / L lines, a frame of
// minutes: such exposures give the shortest count, 4 lines.
TEST(Chip183aArithmetic, ExposuresBelowTheStartOffsetGiveTheShortestCount) {
  // Each t here is chosen so that 48 x t is smaller than the index's offset K. The minimum differs
  // by index: index 2 raises the 4 lines to 8, so its shutter is 3744 - 8 = 3736.
  const struct {
    Model183a model;
    uint32_t t;
    uint8_t index;
    ShutterTiming want;
  } cases[] = {
      {Model183a::kUa24, 4, 0, {4, 3728, 3724}},   // 192 < 209
      {Model183a::kUa36, 3, 1, {4, 3713, 3709}},   // 144 < 157
      {Model183a::kUa36, 0, 0, {4, 3728, 3724}},
      {Model183a::kUa24, 2, 2, {8, 3744, 3736}},   // 96 < 135, then the short rule
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.t << " us at index " << int(c.index));
    // The line length is fixed at 428 because it cannot matter here: the count is settled before
    // any division by it.
    EXPECT_EQ(Exposure183a(c.model, c.t, 428, c.index, false, 3648), c.want);
  }
}

TEST(Chip183aArithmetic, LineLengthsByModelLevelLinkIndexAndDepth) {
  // Besides ordinary combinations the rows hold levels 3 and 7 and index 5, past the values used
  // in the other rows, to pin that a usable length still comes back. Ua24 at index 5 answers 428,
  // the same as index 2 on that link and level.
  const struct {
    Model183a model;
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } cases[] = {
      {Model183a::kUa23, 0, true, 0, true, 2940},     {Model183a::kUa23, 1, true, 1, false, 690},
      {Model183a::kUa23, 2, true, 2, true, 450},      {Model183a::kUa23, 2, true, 3, true, 210},
      {Model183a::kUa23, 0, false, 1, false, 10260},  {Model183a::kUa23, 2, false, 3, true, 1680},
      {Model183a::kUa24, 2, true, 2, false, 428},     {Model183a::kUa24, 0, true, 0, true, 4800},
      {Model183a::kUa24, 1, false, 1, true, 4988},    {Model183a::kUa24, 2, true, 5, false, 428},
      {Model183a::kUa36, 0, true, 0, true, 2944},     {Model183a::kUa36, 2, true, 1, true, 430},
      {Model183a::kUa36, 1, true, 2, true, 288},      {Model183a::kUa36, 2, false, 0, false, 7358},
      {Model183a::kUa36, 3, true, 0, true, 736},      {Model183a::kUa23, 7, false, 0, true, 1472},
      {Model183a::kUa24, 3, false, 2, false, 736},
  };
  for (const auto& c : cases) {
    // The model and index are cast to int because a uint8_t would print as a character.
    SCOPED_TRACE(::testing::Message() << "model " << int(c.model) << " level " << c.level
                                      << (c.usb3 ? " USB 3" : " USB 2") << " index " << int(c.index)
                                      << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength183a(c.model, c.level, c.usb3, c.index, c.deep), c.want);
  }
}

TEST(Chip183aArithmetic, ModeAndWindowWords) {
  // A write to 0x1000 carries a sensor register in its high byte and the value in its low byte, so
  // 0x0322 puts 0x22 into register 0x03. The remaining pairs are FPGA registers: 0xA400 takes the
  // row count, 0x0720 = 1824, and 0x2000 the readout mode.
  EXPECT_EQ(HostPairsOf(ModeList183a(1)), (std::vector<uint16_t>{0x1000, 0x0322, 0x1000, 0x0419, 0x1000, 0x0511, 0x1000,
                                                          0x0650, 0x1000, 0x0700, 0xA200, 0x01C8, 0xA400, 0x0720,
                                                          0xA600, 0x000B, 0xA800, 0x000F, 0x2000, 1}));
  // An index without a mode of its own gives an empty list, so nothing is written for it.
  EXPECT_TRUE(ModeList183a(3).triples().empty());
  // Ua23 by FPGA version word: 0x0500 is new.
  EXPECT_EQ(HostPairsOf(ModeList183aUa23(0, false, 0x0500)),
            (std::vector<uint16_t>{0x1000, 0x0300, 0x1000, 0x0400, 0x1000, 0x0501, 0x1000, 0x0630, 0x1000, 0x0750,
                                   0x2000, 0}));
  // HostPairsOf flattens the list into register, value, register, value, so position 7 is the
  // value of the fourth pair, the one for sensor register 0x06. 0x04FF is the last version word on
  // the old side of the boundary; there the value also depends on the depth, 0x20 for 8 bits and
  // 0x10 for deep samples.
  EXPECT_EQ(HostPairsOf(ModeList183aUa23(0, false, 0x04FF))[7], 0x0620u);
  EXPECT_EQ(HostPairsOf(ModeList183aUa23(0, true, 0x04FF))[7], 0x0610u);
  // The last value is the mode written to 0x2000. The same index 1 is mode 1 before version 0x0500
  // and mode 0 from it on, so an index cannot be compared with the register without knowing the
  // version.
  EXPECT_EQ(HostPairsOf(ModeList183aUa23(1, false, 0x04FF)).back(), 1u);
  EXPECT_EQ(HostPairsOf(ModeList183aUa23(1, false, 0x0500)).back(), 0u);
  EXPECT_EQ(HostPairsOf(ModeList183aUa23(2, false, 0x0500)),
            (std::vector<uint16_t>{0x1000, 0x0322, 0x1000, 0x0419, 0x1000, 0x0511, 0x1000, 0x0650, 0x1000, 0x0700,
                                   0x2000, 1}));
  EXPECT_EQ(HostPairsOf(ModeList183aUa23(3, true, 0x0100)).back(), 3u);
  // Ua23's window at index 0 in 8 bits: the sensor crops (1324 lines above and below).
  EXPECT_EQ(HostPairsOf(WindowList183aUa23(0, false, 0x0500, 5440, 1000, 80, 300)),
            (std::vector<uint16_t>{0x1000, 0x6F2C, 0x1000, 0x7001, 0x1000, 0x712C, 0x1000, 0x7205, 0xA200, 1360,
                                   0xA400, 1000, 0xA600, 47, 0xA800, 40}));
  // With deep samples the sensor does not crop, so the four 0x1000 pairs are absent and the top
  // row goes into 0xA800 as 8 + 40 = 48. With version 0x0400 the width's divisor depends on the
  // readout: 5440 / 10 = 544 here, 2736 / 6 = 456 at index 2 and 1824 / 4 = 456 at index 3.
  // Version 0x0500 divides by 4 in the driver tests at every index.
  EXPECT_EQ(HostPairsOf(WindowList183aUa23(0, true, 0x0400, 5440, 3648, 0, 8)),
            (std::vector<uint16_t>{0xA200, 544, 0xA400, 3648, 0xA600, 11, 0xA800, 48}));
  EXPECT_EQ(HostPairsOf(WindowList183aUa23(2, false, 0x0400, 2736, 1824, 0, 0)),
            (std::vector<uint16_t>{0xA200, 456, 0xA400, 1824, 0xA600, 11, 0xA800, 14}));
  // Outside index 0 the row offset is 14: top 2 gives 16, and top 0 in the case before gives 14.
  EXPECT_EQ(HostPairsOf(WindowList183aUa23(3, false, 0x0400, 1824, 1216, 4, 2)),
            (std::vector<uint16_t>{0xA200, 456, 0xA400, 1216, 0xA600, 12, 0xA800, 16}));
}

TEST(Chip183aArithmetic, Ua23RegionsFollowTheMinimumOnlyInTheFullResolution) {
  // At index 0 a region has at least 1800 rows: top 10 aligns down to 8 and the bottom becomes
  // 1808. Near the lower right corner the region moves instead of shrinking: 3648 - 1800 = 1848
  // and 5440 - 240 = 5200. At the other indexes 100 stays the bottom edge. An all-zero region
  // means the whole frame.
  const struct {
    uint8_t index;
    RoiRect in, want;
  } cases[] = {
      {0, {10, 10, 100, 100}, {0, 8, 240, 1808}},
      {0, {0, 0, 0, 0}, {0, 0, 5440, 3648}},
      {0, {5300, 3600, 5440, 3648}, {5200, 1848, 5440, 3648}},
      {1, {10, 10, 100, 100}, {0, 8, 160, 100}},
      {2, {10, 10, 100, 100}, {0, 8, 144, 100}},
      {3, {50, 3, 60, 5}, {48, 0, 96, 8}},
  };
  // Width and height by index. The size passed must belong to the row's index, since it bounds the
  // region and replaces the all-zero one.
  const int32_t sizes[4][2] = {{5440, 3648}, {4080, 2160}, {2736, 1824}, {1824, 1216}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index));
    EXPECT_EQ(AlignRoi183aUa23(c.in, c.index, sizes[c.index][0], sizes[c.index][1]), c.want);
  }
}

TEST(Chip183aArithmetic, GainCodesAndShutterWords) {
  // The codes fit 2048 - 204800 / gain with the quotient rounded down: gain 300 gives 2048 - 682 =
  // 1366 = 0x556, low byte 0x56 into register 0x09 and high byte 0x05 into 0x0A. Gains below 100
  // give the code of 100, so 0 never becomes a divisor.
  const struct {
    uint32_t gain;
    uint16_t low, high;
  } cases[] = {{100, 0x0900, 0x0A00}, {200, 0x0900, 0x0A04}, {0, 0x0900, 0x0A00}, {50, 0x0900, 0x0A00},
               {300, 0x0956, 0x0A05}, {1600, 0x0980, 0x0A07}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(HostPairsOf(GainList183a(c.gain)), (std::vector<uint16_t>{0x1000, c.low, 0x1000, c.high}));
  }
  // The shutter is split by bytes over sensor registers 0x0B and 0x0C, the frame length by 16-bit
  // halves over 0x4000 and 0x5000. The line count itself is not sent; the camera gets it only as
  // frame minus shutter.
  EXPECT_EQ(HostPairsOf(ShutterList183a({.lines = 10, .frame = 0x12345, .shutter = 0x0E96})),
            (std::vector<uint16_t>{0x1000, 0x0B96, 0x1000, 0x0C0E, 0x4000, 0x0001, 0x5000, 0x2345}));
}

// ---- Driver on the simulated cameras --------------------------------------------------------

struct Record {
  const char* name;
  // Index into Models(). It must match the model name and the row beside it, since Open takes all
  // three.
  size_t record;
  const char* model;
  // Points at the driver's own table row, which both link variants of a model share.
  const Row183a* row;
  // The expected link. OpensOnItsChipId checks it against the catalogue's flag, and the other
  // tests then use it to choose line lengths.
  bool usb3;
};
// GoogleTest finds this by argument-dependent lookup and prints the record's name for a failing
// parameter; without it the struct would be dumped as raw bytes.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"Ua23_M11DE", 318, "SIM-M11DE", &kUa23, true},  {"Ua23_M11DE_USB2", 319, "SIM-M11DE-USB2", &kUa23, false},
    {"Ua24_M1110", 320, "SIM-M1110", &kUa24, true},  {"Ua24_M1110_USB2", 321, "SIM-M1110-USB2", &kUa24, false},
    {"Ua36_M114E", 432, "SIM-M114E", &kUa36, true},  {"Ua36_M114E_USB2", 433, "SIM-M114E-USB2", &kUa36, false},
};

// Runs each test on all six records, with the model differences behind the small predicates below.
// A test that opens a second camera has to call Unplug first, because the base class holds one
// driver, stream and camera at a time.
class Chip183aDriverTest : public cooled_a::testing::SensorWindowSimTest<CUa183a, Row183a>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  const Row183a& Row() const { return *GetParam().row; }
  bool Ua23() const { return Row().model == Model183a::kUa23; }
  bool Ua36() const { return Row().model == Model183a::kUa36; }
  bool Usb3() const { return GetParam().usb3; }
  CUa183a& OpenRecord() { return Open(GetParam().record, GetParam().model, Row()); }
  // The format is set before StartCamera because the start takes the sample depth from
  // m_pixel_format: 0 gives 8 bits, 2 deep samples. The checks are EXPECT since ASSERT returns
  // void and cannot be used in a function with a result, so the driver comes back even after a
  // failed start.
  CUa183a& Started(uint8_t index, uint8_t format = 0) {
    CUa183a& d = OpenRecord();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  // Frames of the index's whole window as the camera sends them.
  void StreamWholeWindow(const OstrelResolution& r, bool deep) {
    // The geometry is given outright, not taken from the window registers, so frames have the
    // resolution's full size whatever the driver programmed.
    camsim::FrameGeometry g{r.width, r.height, deep ? camsim::PixelEncoding::kRaw16 : camsim::PixelEncoding::kRaw8,
                            uint8_t(deep ? 16 : 8)};
    stream_ = std::make_unique<camsim::FrameStream>(*cam, SmallFrames(g));
  }
  // The stream and the driver both work on the camera, so they go before it is unplugged. The
  // pointer is cleared because it must not be used afterwards.
  void Unplug() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
  // The catalogue's preview count is taken as the number of usable entries in info.res; the loop
  // over resolutions relies on that.
  uint8_t Resolutions() const { return Models().at(GetParam().record)->info.preview; }
  // Bytes that follow the pixels in a frame. ReadFrames needs the right count for each model to
  // size its reads.
  size_t Trailer() const { return Ua23() ? 60 : 4; }
};

TEST_P(Chip183aDriverTest, OpensOnItsChipId) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, Usb3());
  CUa183a& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  // Ua23 needs the version word early because its mode and window lists depend on it; the open
  // reads it once and ReadFpgaVersion then answers from that copy.
  EXPECT_EQ(Reads(0, 0xFEFF), Ua23() ? 2u : 0u);  // a register read is two requests
  EXPECT_EQ(StreamResets(0), 0u);
  size_t version_bytes = 0;
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kVendorRequest)) version_bytes += op.request == 0x10;
  EXPECT_EQ(version_bytes, 0u);
  uint16_t version = 0;
  // Marked after the open, so that only the requests of this one call are counted.
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, Ua23() ? 0x0500 : 0x0100);
  EXPECT_EQ(Reads(mark, 0xFEFF), Ua23() ? 0u : 2u);  // Ua24 and Ua36 read it at each call
  // The line length held before any start or speed has been set.
  EXPECT_EQ(d.line_length(), 2320u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  // A chip id of 0x183B fails the open with ERROR_GEN_FAILURE as an HRESULT, and the checks after
  // it show that no sensor write went out.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x183B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(ValuesOf(0, 0x1000).empty());
  EXPECT_TRUE(ValuesOf(0, 0x1005).empty());
}

TEST_P(Chip183aDriverTest, StartsAtEveryResolutionAndDepthWithFrames) {
  for (uint8_t index = 0; index < Resolutions(); ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const bool deep = format != 0;
      // A fresh camera for each combination, so that ValuesOf(0, ...) covers exactly one open and
      // one start.
      CUa183a& d = OpenRecord();
      d.m_pixel_format = format;
      // The camera streams from the start: the programmed window (Ua23), else the
      // resolution's whole window.
      const OstrelResolution& r = Models().at(GetParam().record)->info.res[index];
      if (Ua23()) {
        stream_ = Stream();
      } else {
        StreamWholeWindow(r, deep);
      }
      ASSERT_EQ(d.StartCamera(index), S_OK);
      EXPECT_EQ(Sensor(0x0058), 0x37u);  // the sensor block's first and last words
      EXPECT_EQ(Sensor(0x065E), 0x01u);
      EXPECT_EQ(Sensor(0x05D3), 0x14u);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      const Values modes = ValuesOf(0, 0x2000);
      // Exactly one mode write per start. Its value is compared with the index only for Ua24 and
      // Ua36, since Ua23 numbers its modes by FPGA version.
      ASSERT_EQ(modes.size(), 1u);
      if (!Ua23()) {
        EXPECT_EQ(modes[0], index);
      }
      EXPECT_EQ(Reg(0x8000), LineLength183a(Row().model, d.m_speed, Usb3(), index, deep));
      EXPECT_EQ(d.line_length(), Reg(0x8000));
      EXPECT_EQ(Sensor(0x0001), 0x11u);  // out of standby
      if (Ua23()) {
        EXPECT_EQ(Reg(0xA200), r.width / 4);
        EXPECT_EQ(Reg(0xA400), r.height);
        EXPECT_EQ(Sensor(0x0045), 0x04u);
        // 0x0A00 controls the frames: 0 stops them, 0xFFFF lets them run without a count.
        EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
      } else {
        EXPECT_EQ(Reg(0xA400), r.height);
        EXPECT_EQ(Sensor(0x0045), 0x01u);
        if (Ua36()) {
          // The first four values are the start's stop and run and the stop after its pause, the
          // same four a start in trigger mode gives. The last two come from the video mode.
          EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));  // video mode runs again
          EXPECT_EQ(ValuesOf(0, 0x0C00), Values{d.m_fan_speed != 0 ? 1u : 0u});
        } else {
          EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
        }
      }
      // Frames of the smallest resolution in both depths; the others start only.
      if (index + 1 == Resolutions()) {
        if (Ua23()) {
          // This region is already aligned at the smallest resolution, so it stays 192 - 96 = 96
          // wide and 72 - 40 = 32 high, the size ReadFrames is told to expect.
          d.WriteRoiRegisters(d.AlignRoi({96, 40, 192, 72}));
          EXPECT_EQ(ReadFrames(d, 2, 96, 32, deep ? 2 : 1, buffer_, uint32_t(Trailer())).size(), 2u);
        } else {
          EXPECT_EQ(ReadFrames(d, 2, r.width, r.height, deep ? 2 : 1, buffer_, uint32_t(Trailer())).size(), 2u);
        }
      }
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      // StopCamera writes the stop twice.
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Chip183aDriverTest, ExposureGainSpeedAndDepth) {
  // Both choices are the index with the 3744-line frame and the 8-line minimum.
  CUa183a& d = Started(Ua23() ? 3 : 2);
  ASSERT_EQ(d.SetSpeed(2, true), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(100), S_OK);
  const ShutterTiming x = Exposure183a(Row().model, 100, d.line_length(), d.index(), false, d.window_height());
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
  // The shift binds tighter than the or, so this joins the low byte in 0x0B with the high byte in
  // 0x0C.
  EXPECT_EQ(Sensor(0x000B, mark) | Sensor(0x000C, mark) << 8, x.shutter);
  if (Usb3() && !Ua23()) {
    // Ua24's numbers repeat the arithmetic case at 428: 10 lines, shutter 3734. They hold on USB 3
    // only, because the line length depends on the link.
    EXPECT_EQ(x, (ShutterTiming{Ua36() ? 21u : 10u, 3744, Ua36() ? 3723u : 3734u}));
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Sensor(0x0009, mark), 0x00u);
  EXPECT_EQ(Sensor(0x000A, mark), 0x04u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength183a(Row().model, 0, Usb3(), d.index(), false)});
  EXPECT_FALSE(ValuesOf(mark, 0x5000).empty());  // the exposure follows the line length
  // Deep samples: Ua24 and Ua36 switch the depth in place, Ua23 starts the sensor again.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  // The last write is the one that counts: a restart of the sensor may set the line length more
  // than once.
  EXPECT_EQ(ValuesOf(mark, 0x8000).back(), LineLength183a(Row().model, 0, Usb3(), d.index(), true));
  EXPECT_EQ(StreamResets(mark), Ua23() ? 1u : 0u);
  // 0xFFFF is the answer for a sensor register not written since the mark; a real value has only
  // eight bits.
  EXPECT_EQ(Sensor(0x0058, mark), Ua23() ? 0x37u : 0xFFFFu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Ua24 and Ua36 keep the whole window of the resolution; Ua23 writes the region's window,
// the sensor cropping its rows at index 0 with 8-bit samples.
TEST_P(Chip183aDriverTest, RegionsOnlyOnUa23) {
  CUa183a& d = Started(0);
  const RoiRect aligned = d.AlignRoi({100, 300, 500, 700});
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(aligned);
  if (!Ua23()) {
    // WriteRoiRegisters may be called on these models, but it changes neither the window nor the
    // line length.
    EXPECT_TRUE(ValuesOf(mark, 0xA200).empty());
    EXPECT_TRUE(ValuesOf(mark, 0x8000).empty());
    return;
  }
  // Left 100 aligns down to 80, top 300 stays, and the 400 rows asked for become the minimum of
  // 1800.
  EXPECT_EQ(aligned, (RoiRect{80, 300, 560, 2100}));
  EXPECT_EQ(ValuesOf(mark, 0xA200), Values{480 / 4});
  EXPECT_EQ(ValuesOf(mark, 0xA400), Values{1800});
  // The column word is (80 + 110) / 4 = 47, rounded down.
  EXPECT_EQ(ValuesOf(mark, 0xA600), Values{190 / 4});
  // The row word stays at 40 instead of 300 + 40, because the sensor already skips the first 300
  // rows; adding them here would count them twice.
  EXPECT_EQ(ValuesOf(mark, 0xA800), Values{40});
  EXPECT_EQ(Sensor(0x006F, mark), 300u & 0xFF);
  EXPECT_EQ(Sensor(0x0071, mark), 924u & 0xFF);  // (3648 - 1800) / 2
  EXPECT_EQ(d.window_height(), 1800u);
  EXPECT_EQ(ValuesOf(mark, 0x8000).size(), 1u);  // the speed follows
  // The window height feeds the exposure, so the frame length must be written again after a region
  // change: 1800 + 80 = 1880.
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), 1880u);  // 8-bit frame length: height + 80
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(ValuesOf(mark, 0xA400), Values{3648});
}

TEST_P(Chip183aDriverTest, StillSwitchToTheFullResolutionAndBack) {
  CUa183a& d = Started(2);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 0);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{0});
  EXPECT_EQ(Reg(0xA400), 3648u);
  EXPECT_EQ(Sensor(0x0001, mark), 0x11u);
  // The speed level set before the switch is kept, but its line length is looked up again for
  // index 0.
  EXPECT_EQ(ValuesOf(mark, 0x8000).back(), LineLength183a(Row().model, d.m_speed, Usb3(), 0, false));
  if (Ua23()) {
    EXPECT_EQ(Sensor(0x0058, mark), 0x37u);  // the whole start again
    // Ua23 changes resolution by a full restart, with one stream reset, while Ua24 and Ua36 only
    // put the sensor in standby around the new mode.
    EXPECT_EQ(StreamResets(mark), 1u);
  } else {
    EXPECT_EQ(SensorValues(mark, 0x0000), (Values{0x03, 0x02, 0x00}));  // standby, then out of it
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));  // Ua36 by its trigger restarts
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(2, 0, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{Ua23() ? 1u : 2u});  // Ua23's new FPGA numbers its modes down
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Chip183aDriverTest, Ua36TriggerFanAndBlackLevel) {
  CUa183a& d = Started(0);
  if (!Ua36()) {
    // Ua23 and Ua24 refuse a counted trigger here.
    EXPECT_EQ(d.SoftwareTrigger(3), E_NOTIMPL);
    return;
  }
  // The member decides what SetTriggerMode does, not its argument: with 1 stored and 0 passed the
  // stream is left stopped, and further down 0 stored and 1 passed lets it run. The member must
  // therefore be set before the call.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  EXPECT_EQ(StreamResets(mark), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  // The stop goes out before the count, so the three frames start from a halted stream.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  // A refused stop answers its failure and never writes the count.
  mark = cam->trace().Mark();
  camsim::Faults faults;
  // Refuses just the next request, which is the trigger's stop.
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(2)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
  // A start in trigger mode leaves the stream stopped after the 600 ms pause.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF, 0, 0}));
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  ASSERT_EQ(d.SetFanSpeed(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0C00), (Values{0, 1}));
  mark = cam->trace().Mark();
  // The same level is scaled by depth: 40 x 4 = 160 = 0xA0 for 8-bit samples, 40 / 4 = 10 = 0x0A
  // for deep ones.
  ASSERT_EQ(d.SetBlackLevel(40), S_OK);
  d.m_pixel_format = 2;
  ASSERT_EQ(d.SetBlackLevel(40), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0045), (Values{0xA0, 0x0A}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The first refused write of the sensor block ends the start with its code: no depth,
// readout mode or frame count after it.
TEST_P(Chip183aDriverTest, ARefusedSensorBlockWriteEndsTheStart) {
  CUa183a& d = OpenRecord();
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  // Five requests pass and the sixth is refused, which falls inside the sensor block and so before
  // the depth and mode writes.
  faults.stall_after = 5;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0200).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
}

// The lambda names each instance after its record. GoogleTest requires such names to be unique and
// made of letters, digits and underscores, which a new entry in kRecords has to respect.
INSTANTIATE_TEST_SUITE_P(Records, Chip183aDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
