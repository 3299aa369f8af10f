// The colour 0x294A camera with on-camera processing (Oc12): its arithmetic against the
// camera's numbers (exposure from half the window with a zero line length, the long
// exposure and the frame cap; the gain's step and code with its floor; line lengths by
// level, link, index and depth; the line packing by version word; the windows of the
// three readouts; the mode lists; regions), then the driver on both records' simulated
// cameras: open (the wrong chip times out, an unreadable version word fails), start at
// every index and depth with the processor set-up at its end and frames with the 68-byte
// trailer, exposure, gain, speed, depth, region, the still switch, gamma, conversion gain,
// thermometer, realtime, stop, and the processor's refused set-up failing the start.
// The camera has no frame-rate control: no precise value reaches its arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/chip_294a_isp.h"
#include "models/common/pair_sensor_sim_test.h"
#include "models/common/uncooled_sim_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using camsim::OpKind;
using uncooled_a::Timing294a;
using Values = std::vector<uint32_t>;

Values PairsOf(const HwList& list) {
  Values v;
  for (const HwTriple& t : list.triples()) v.push_back(uint32_t(t.reg) << 16 | t.value);
  return v;
}

// The value of `reg` in a list, or 0xFFFFFFFF when the list has none.
uint32_t ValueIn(const HwList& list, uint16_t reg) {
  for (const HwTriple& t : list.triples())
    if (t.reg == reg) return t.value;
  return 0xFFFFFFFFu;
}

uint32_t Word(const HwList& list, uint16_t low) { return ValueIn(list, low) | ValueIn(list, uint16_t(low + 1)) << 8; }

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Oc12Arithmetic, ExposureCountsBackFromHalfTheWindow) {
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t index;
    uint32_t h;
    Timing294a want;
  } cases[] = {
      {"1000 us, L 2400, full window", 1000, 2400, 0, 2800, {23, 1452, 1429, false}},
      {"index 1: half the window too", 1000, 2400, 1, 1376, {23, 740, 717, false}},
      {"index 2: the whole window", 1000, 2400, 2, 688, {23, 740, 717, false}},
      // L = 54 makes lines = t.
      {"one line short of V - 8", 1443, 54, 0, 2800, {1443, 1452, 9, false}},
      {"V - 8 lines: V = lines + 8", 1444, 54, 0, 2800, {1444, 1452, 8, false}},
      {"past the frame", 5000, 54, 0, 2800, {5000, 5008, 8, false}},
      {"0xFFF6 lines", 0xFFF6, 54, 0, 2800, {0xFFF6, 0xFFFE, 8, false}},
      {"0xFFF7 lines: V capped", 0xFFF7, 54, 0, 2800, {0xFFF7, 0xFFFF, 8, false}},
      {"0xFFFF lines", 0xFFFF, 54, 0, 2800, {0xFFFF, 0xFFFF, 8, false}},
      {"past 0xFFFF: long exposure", 70000, 54, 0, 2800, {70000, 70, 8, true}},
      {"rounded to the nearest line", 1000, 2401, 0, 2800, {22, 1452, 1430, false}},  // 22.49
      {"0 us: 4 lines", 0, 2400, 0, 2800, {4, 1452, 1448, false}},
      {"line length 0: 4 lines, no division", 100000, 0, 0, 2800, {4, 1452, 1448, false}},
      {"line length 0, index 2", 100000, 0, 2, 688, {4, 740, 736, false}},
      {"lines past 32 bits count as 0", 0xFFFFFFFFu, 1, 0, 2800, {4, 1452, 1448, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOc12(c.t, c.l, c.index, c.h), c.want);
  }
}

// The gain in a digital step (at 20, 40 and 80 times) and the analogue code of the rest;
// below 100 % the gain is 100 %: no division by 0 and no negative code.
TEST(Oc12Arithmetic, GainStepsAndCodes) {
  const struct {
    uint32_t gain;
    GainOc12 want;
  } cases[] = {{2500, {1, 1884}},  {100, {0, 0}},     {50, {0, 0}},      {0, {0, 0}},
               {200, {0, 1024}},   {1999, {0, 1945}}, {2000, {1, 1843}}, {3999, {1, 1945}},
               {4000, {2, 1843}},  {7999, {2, 1945}}, {8000, {3, 1843}}, {100000, {3, 2031}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeOc12(c.gain), c.want);
  }
  EXPECT_EQ(PairsOf(GainListOc12(2500)), (Values{0x302B0001, 0x300A005C, 0x300B0007, 0x30120001, 0x302B0000}));
}

TEST(Oc12Arithmetic, LineLengthsAndPacking) {
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } lines[] = {
      {0, true, 0, false, 2400},  {0, true, 0, true, 3520},   {0, true, 1, true, 2080},  {0, true, 2, true, 1040},
      {1, true, 0, false, 1560},  {1, true, 1, false, 692},   {2, true, 0, true, 1760},  {2, true, 2, false, 520},
      {0, false, 0, true, 35200}, {1, false, 1, true, 13840}, {2, false, 2, true, 5200}, {2, false, 0, false, 12000},
      {3, true, 0, true, 736},    {9, false, 1, false, 736},
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2") << " index "
                                      << int(c.index) << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLengthOc12(c.level, c.usb3, c.index, c.deep), c.want);
  }
  // A 2800-byte line is 5 blocks of 512 and 30 units of 8 below 0x0200, 2 blocks of 1024
  // and 47 units of 16 from it; the rows count the started blocks.
  const struct {
    uint16_t version;
    uint32_t w, h;
    bool deep;
    Values want;
  } packing[] = {
      {0x01FF, 2800, 2800, false, {0x5A001E05, 0x5C0041A0, 0x5E000000}},
      {0x0200, 2800, 2800, false, {0x5A002F02, 0x5C0020D0, 0x5E000000}},
      {0x0300, 2800, 2800, true, {0x5A001E05, 0x5C0041A0, 0x5E000000}},
  };
  for (const auto& c : packing) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.version << (c.deep ? " deep" : ""));
    EXPECT_EQ(PairsOf(LinePackingOc12(c.version, c.w, c.h, c.deep)), c.want);
  }
}

TEST(Oc12Arithmetic, WindowsModeListsAndRegions) {
  const struct {
    uint8_t index;
    uint32_t w, h, x, y;
    uint32_t hs, e, ys, z, e2, p, a, c, a600, a800;
  } windows[] = {
      {0, 2800, 2800, 0, 0, 460, 3348, 0, 0, 0, 0x08, 2854, 2846, 5, 8},
      {0, 1000, 500, 16, 100, 476, 1564, 25, 575, 0, 0x08, 554, 546, 5, 8},
      {1, 1376, 1000, 32, 40, 484, 3348, 10, 94, 4, 0x04, 1050, 1046, 6, 6},
      {2, 688, 688, 16, 8, 484, 3348, 4, 0, 4, 0x04, 1426, 1422, 1, 2},
      {2, 320, 200, 0, 0, 420, 2548, 0, 244, 4, 0x04, 450, 446, 1, 2},
  };
  for (const auto& c : windows) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " " << c.w << " x " << c.h);
    const HwList s = SensorWindowOc12(c.index, c.w, c.h, c.x, c.y);
    ASSERT_EQ(s.triples().size(), 17u);
    EXPECT_EQ(s.triples()[11].reg, 0x30E2);  // the twelfth pair
    EXPECT_EQ(Word(s, 0x3036), c.hs);
    EXPECT_EQ(Word(s, 0x3038), c.e);
    EXPECT_EQ(Word(s, 0x30E0), c.ys);
    EXPECT_EQ(Word(s, 0x30DE), c.z);
    EXPECT_EQ(ValueIn(s, 0x30E2), c.e2);
    EXPECT_EQ(ValueIn(s, 0x312F), c.p);
    EXPECT_EQ(Word(s, 0x3130), c.a);
    EXPECT_EQ(Word(s, 0x3132), c.c);
    EXPECT_EQ(PairsOf(CameraWindowOc12(c.index, c.w, c.h, c.x, c.y)),
              (Values{0xA2000000 | c.w / 4, 0xA4000000 | c.h, 0xA6000000 | c.a600, 0xA8000000 | c.a800}));
  }
  EXPECT_TRUE(SensorWindowOc12(3, 688, 688, 0, 0).triples().empty());
  EXPECT_TRUE(CameraWindowOc12(3, 688, 688, 0, 0).triples().empty());

  // Twenty pairs each: index 0 by depth, the binned indices one list.
  const struct {
    uint8_t index;
    bool deep;
    uint16_t r3004, r3005, r3583;
  } modes[] = {{0, false, 0x00, 0x06, 0x72}, {0, true, 0x00, 0x0B, 0x51}, {1, false, 0x0C, 0x41, 0x75},
               {2, true, 0x0C, 0x41, 0x75}};
  for (const auto& c : modes) {
    const std::span<const uint16_t> l = ModeListOc12(c.index, c.deep);
    ASSERT_EQ(l.size(), 40u);
    EXPECT_EQ((Values{l[0], l[1], l[2], l[3], l[26], l[27], l[38], l[39]}),
              (Values{0x3004, c.r3004, 0x3005, c.r3005, 0x3583, c.r3583, 0x384B, 0}));
  }
  // The set-up list: 145 pairs, its telling head, placeholders clear of the mode lists.
  const std::span<const uint16_t> setup = SetUpListOc12();
  ASSERT_EQ(setup.size(), 290u);
  EXPECT_EQ((Values{setup[4], setup[5], setup[22], setup[23]}), (Values{0x304F, 0x24, 0x3146, 0x00}));
  for (size_t i = 24; i < setup.size(); i += 2) EXPECT_TRUE(setup[i] >= 0x3300 && setup[i] < 0x357F) << i;

  const struct {
    RoiRect in;
    int32_t w, h;
    RoiRect want;
  } regions[] = {
      {{0, 0, 0, 0}, 2800, 2800, {0, 0, 2800, 2800}},
      {{0, 0, 0, 0}, 688, 688, {0, 0, 688, 688}},
      {{5, 5, 30, 30}, 2800, 2800, {0, 4, 160, 68}},
      {{17, 13, 1017, 513}, 2800, 2800, {16, 12, 1024, 516}},
      {{2700, 2790, 2800, 2800}, 2800, 2800, {2640, 2736, 2800, 2800}},
  };
  for (const auto& c : regions) {
    SCOPED_TRACE(::testing::Message() << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom);
    uncooled_a::testing::ExpectRect(AlignRoiOc12(c.in, c.w, c.h), c.want);
  }
}

// ---- Driver on the simulated camera -------------------------------------------------------

using Record = testing::PairRecord<RowOc12>;
const Record kRecords[] = {{"Oc12_M1314", 352, "SIM-M1314", &kOc12, true},
                           {"Oc12_M1314_USB2", 353, "SIM-M1314-USB2", &kOc12, false}};

struct Size {
  uint32_t width, height;
};
constexpr Size kSizes[kModesOc12] = {{2800, 2800}, {1376, 1376}, {688, 688}};

class Oc12DriverTest : public testing::PairSensorSimTest<COc12, RowOc12> {
 protected:
  uint32_t Frame() const { return I2c(0x30A9) | I2c(0x30AA) << 8 | I2c(0x30AB) << 16; }
  uint32_t Shutter() const { return I2c(0x302C) | I2c(0x302D) << 8; }
  uint32_t Line() const { return I2c(0x3084) | I2c(0x3085) << 8; }
  size_t Gammas(size_t mark, Values* indexes = nullptr) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
      if (op.request != 0xD9) continue;
      ++n;
      if (indexes != nullptr) indexes->push_back(op.wire_index);
    }
    return n;
  }
};

TEST_P(Oc12DriverTest, OpensOnTheChipIdWithTheVersionWord) {
  COc12& d = OpenRecord();
  ExpectTheOpen(d);
  EXPECT_EQ(Models().at(P().record)->family, std::string("M1314"));
  EXPECT_EQ(d.feature_level(), 56);
  // The record has no bit 56; the version byte 56 adds its bit to the reload bit.
  EXPECT_EQ(d.GetCaps(), 0x20001u);
  d.SetFeatureLevel(55);
  EXPECT_EQ(d.GetCaps(), 0x1u);
  EXPECT_EQ(d.line_length(), kInitialLineOc12);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(P().record, P().model, R(), 0x492A, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
  Unplug();
  ExpectAnUnreadableVersionWordFailsTheOpen();
}

TEST_P(Oc12DriverTest, StartsAtEveryIndexAndDepthWithTheProcessorLast) {
  for (uint8_t index = 0; index < kModesOc12; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const bool deep = format != 0;
      const Size s = kSizes[index];
      COc12& d = Started(index, format);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{index});
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(SensorWrites(0, 0x3000), (Values{0x13, 0x12, 0x02, 0x00}));
      EXPECT_EQ(SensorWrites(0, 0x3042), Values{0});
      EXPECT_EQ(I2c(0x304F), 0x24u);
      EXPECT_EQ(I2c(0x31E8), 0x20u);
      EXPECT_EQ(I2c(0x3005), ModeListOc12(index, deep)[3]);
      EXPECT_EQ(SensorWrites(0, 0x3033), (Values{0x30, 0x20}));
      EXPECT_EQ(I2c(0x3017), 0xA8u);
      EXPECT_TRUE(SensorWrites(0, 0x3092).empty());  // no conversion gain in the start
      EXPECT_EQ(I2c(0x30E2), index == 0 ? 0u : 4u);
      EXPECT_EQ(Reg(0xA200), s.width / 4);
      EXPECT_EQ(Reg(0xA400), s.height);
      const uint32_t l = LineLengthOc12(d.m_speed, P().usb3, index, deep);
      EXPECT_EQ(Line(), l);
      EXPECT_EQ(Reg(0x1E00), 6000u);
      // No line length, low-noise clock or black-level depth in the camera's registers.
      EXPECT_TRUE(ValuesOf(0, 0x8000).empty());
      EXPECT_TRUE(ValuesOf(0, 0xDF00).empty());
      EXPECT_TRUE(ValuesOf(0, 0xBE00).empty());
      // The processor set-up ends the start: Bayer and demosaic code 1, then 0xEE00.
      const auto last = LastWrites(5);
      ASSERT_EQ(last.size(), 5u);
      EXPECT_EQ(last[0].first, 0xF200u);
      EXPECT_EQ(last[2], (std::pair<uint32_t, uint32_t>{0xF400, 1}));
      EXPECT_EQ(last[3], (std::pair<uint32_t, uint32_t>{0xF600, 1}));
      EXPECT_EQ(last[4], (std::pair<uint32_t, uint32_t>{0xEE00, 1}));
      ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
      const Timing294a t = ExposureOc12(1000, l, index, s.height);
      EXPECT_EQ(Frame(), t.frame);
      EXPECT_EQ(Shutter(), t.shutter);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, s.width, s.height, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(SensorWrites(mark, 0x3033), Values{0x30});
      EXPECT_TRUE(Writes(mark).empty());
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

TEST_P(Oc12DriverTest, ExposureGainAndSpeed) {
  COc12& d = Started(0, 0);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(d.line_length(), P().usb3 ? 2400u : 24000u);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  // USB 3: 23 lines; USB 2's tenfold line: 2 lines, raised to 4.
  EXPECT_EQ(Frame(), 1452u);
  EXPECT_EQ(Shutter(), P().usb3 ? 1429u : 1448u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(2500), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x302B), (Values{1, 0}));
  EXPECT_EQ((Values{I2c(0x300A), I2c(0x300B), I2c(0x3012)}), (Values{0x5C, 0x07, 1}));
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);
  EXPECT_EQ((Values{I2c(0x300A), I2c(0x300B), I2c(0x3012)}), (Values{0, 0, 0}));
  // Past 0xFFFF lines the long-exposure pair and lines / 1000; back again.
  const uint32_t long_t = uint32_t(70000.0 * d.line_length() / 54);
  ASSERT_EQ(d.SetExpoTimeInternal(long_t), S_OK);
  EXPECT_EQ((Values{I2c(0x300E), I2c(0x300F)}), (Values{0xE7, 3}));
  EXPECT_EQ(Frame(), ExposureOc12(long_t, d.line_length(), 0, 2800).lines / 1000);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ((Values{I2c(0x300E), I2c(0x300F)}), (Values{0, 0}));
  // Each level's line length in the sensor, the packing before it and 0x1E00 after it.
  for (const uint16_t level : {uint16_t(1), uint16_t(2), uint16_t(3), uint16_t(7)}) {
    SCOPED_TRACE(level);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(Line(), LineLengthOc12(level, P().usb3, 0, false));
    EXPECT_EQ(ValuesOf(mark, 0x5A00), Values{0x2F02});
    EXPECT_EQ(ValuesOf(mark, 0x1E00), Values{6000});
    EXPECT_TRUE(ValuesOf(mark, 0x8000).empty());
  }
  // A refused line-length list is answered, and 0x1E00 is not written after it.
  camsim::Faults faults;
  faults.stall_request = 0xDB;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetSpeed(0, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x1E00).empty());
  EXPECT_EQ(Unknown(), 0u);
}

// Only the full readout has a list of each depth: there a format change sends it again;
// at index 1 the format writes the depth word and the speed alone.
TEST_P(Oc12DriverTest, DepthRewritesOnlyTheFullReadoutsList) {
  COc12& d = Started(0, 0);
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(SensorWrites(mark, 0x3005), Values{0x0B});
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Line(), LineLengthOc12(d.m_speed, P().usb3, 0, true));
  EXPECT_EQ(ReadFrames(d, 1, 2800, 2800, 2, buffer_, 68).size(), 1u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_TRUE(SensorWrites(mark, 0x3004).empty());
  EXPECT_TRUE(SensorWrites(mark, 0x3005).empty());
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Line(), LineLengthOc12(d.m_speed, P().usb3, 1, true));
  EXPECT_EQ(ReadFrames(d, 1, 1376, 1376, 2, buffer_, 68).size(), 1u);
}

TEST_P(Oc12DriverTest, RegionAndLinePackingByVersionWord) {
  COc12& d = Started(0, 0);
  const RoiRect aligned = d.AlignRoi({17, 13, 1017, 513});
  uncooled_a::testing::ExpectRect(aligned, {16, 12, 1024, 516});
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ(Reg(0xA200), 1008u / 4);
  EXPECT_EQ(Reg(0xA400), 504u);
  EXPECT_EQ(I2c(0x3036) | I2c(0x3037) << 8, 2800u - 1024 + 460);  // columns from the right
  EXPECT_EQ(I2c(0x30E0) | I2c(0x30E1) << 8, 12u / 4);
  EXPECT_EQ(d.window_width(), 1008u);
  EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{504});  // one 1024-byte block a line
  EXPECT_EQ(ReadFrames(d, 1, 1008, 504, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 2800u / 4);
  EXPECT_EQ(d.window_height(), 2800u);
  Unplug();
  // Below 0x0200 the lines go in 512-byte blocks; the trailer is 68 bytes at any word.
  for (const uint16_t version : {uint16_t(0x01FF), uint16_t(0x0200), uint16_t(0x1000)}) {
    SCOPED_TRACE(::testing::Message() << std::hex << version);
    COc12& old = OpenWithVersion(P().record, P().model, R(), version);
    stream_ = Stream();
    ASSERT_EQ(old.StartCamera(0), S_OK);
    EXPECT_EQ(Reg(0x5A00), version < 0x0200 ? 0x1E05u : 0x2F02u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    const std::vector<PlbFrame> frames = ReadFrames(old, 2, 2800, 2800, 1, buffer_, 68);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
    Unplug();
  }
}

// The still switch stores the index, stops the sensor, runs the whole start in the new
// readout and answers the conversion gain's write; the exposure is not rescaled.
TEST_P(Oc12DriverTest, StillSwitchRunsTheStartInTheNewReadout) {
  COc12& d = Started(0, 0);
  for (const uint8_t index : {uint8_t(2), uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(index));
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(index, 1, 1), S_OK);
    EXPECT_EQ(d.index(), index);
    EXPECT_EQ(SensorWrites(mark, 0x3033), (Values{0x30, 0x30, 0x20}));
    EXPECT_EQ(ValuesOf(mark, 0x2000), Values{index});
    EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
    EXPECT_EQ(SensorWrites(mark, 0x3092), Values{d.PlbGetCG() != 0 ? 1u : 0u});
    // The speed the window forces applies the pipeline's exposure as it stands.
    const Timing294a t = ExposureOc12(d.PlbGetExpoTime(), d.line_length(), index, kSizes[index].height);
    EXPECT_EQ(Shutter(), t.shutter);
    EXPECT_EQ(Frame(), t.frame);
    EXPECT_EQ(Reg(0xA200), kSizes[index].width / 4);
    EXPECT_EQ(ReadFrames(d, 1, kSizes[index].width, kSizes[index].height, 1, buffer_, 68).size(), 1u);
  }
  EXPECT_EQ(Unknown(), 0u);
}

// Blocks of 1024 entries by request 0xD9 numbered from 0x2200; the first refused block
// ends the upload.
TEST_P(Oc12DriverTest, GammaUploadsNumberedBlocks) {
  COc12& d = Started(0, 0);
  const std::vector<uint16_t> curve(1 << 14, 7);
  Values indexes;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.IspSetGamma(curve.data(), 12), S_OK);
  EXPECT_EQ(Gammas(mark, &indexes), 4u);
  EXPECT_EQ(indexes, (Values{0x2200, 0x2201, 0x2202, 0x2203}));
  indexes.clear();
  mark = cam->trace().Mark();
  ASSERT_EQ(d.IspSetGamma(curve.data(), 14), S_OK);
  EXPECT_EQ(Gammas(mark, &indexes), 16u);
  EXPECT_EQ(indexes.front(), 0x2200u);
  EXPECT_EQ(indexes.back(), 0x220Fu);
  camsim::Faults faults;
  faults.stall_request = 0xD9;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.IspSetGamma(curve.data(), 12)));
  cam->SetFaults({});
  indexes.clear();
  Gammas(mark, &indexes);
  for (const uint32_t i : indexes) EXPECT_EQ(i, 0x2200u) << "a block after the refused one";
  EXPECT_EQ(d.IspSetGamma(nullptr, 12), E_POINTER);
}

TEST_P(Oc12DriverTest, ProcessorSetUpAndItsFailures) {
  ExpectTheIspValueDecidesTheEnableAtEveryStart(1, 1);
  Unplug();
  // A refused IspInit write fails the start with its code and 0xEE00 stays unwritten.
  ExpectARefusedBayerCodeFailsTheStart();
  Unplug();
  ExpectARefusedStartNeverSetsTheProcessorDone(0x26);
}

TEST_P(Oc12DriverTest, ConversionGainThermometerAndRealtime) {
  COc12& d = Started(0, 0);
  const struct {
    int32_t flag;
    uint32_t want;
  } cg[] = {{1, 1}, {0, 0}, {0x100, 0}, {0x1FF, 1}};  // the flag's low byte decides
  for (const auto& c : cg) {
    ASSERT_EQ(d.SetConversionGain(c.flag), S_OK);
    EXPECT_EQ(I2c(0x3092), c.want) << c.flag;
  }
  cam->SetTemperatureEighths(200);  // 25 degrees
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 250);
  camsim::Faults faults;
  faults.stall_next = 4;
  cam->SetFaults(faults);
  tenths = 1234;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  EXPECT_EQ(tenths, 1234);
  cam->SetFaults({});
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 1u);
  // No black level on this camera: nothing reaches the sensor.
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetBlackLevel(100)));
  EXPECT_TRUE(Writes(mark, camsim::Space::kSonyI2c).empty());
  EXPECT_EQ(Unknown(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Oc12DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
