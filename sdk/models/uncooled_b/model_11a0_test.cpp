// The window-register sensor on the first board (CModel11A0, CModel11A2, CModel1112):
// the shared arithmetic against the cameras' numbers (exposure with line length 0, no
// exposure, the short-exposure rule, the count-back edge and the 32-bit frame; gain codes
// with the floor; line lengths; readout words; window words and the 8-bit top row;
// regions), then the driver on all six records' simulated cameras: open and a wrong chip
// id, start at every readout and depth with frames, exposure, gain, speed, region,
// depth, still switch (1112), trigger, fan, black level, thermometer, a refused start-up
// write, stop.
#include "models/uncooled_b/model_11a0.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/sensor_window_sim_test.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;
using Pair = std::pair<uint32_t, uint32_t>;

std::vector<Pair> PairsOf(const HwList& l) {
  std::vector<Pair> out;
  for (const HwTriple& t : l.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model11a0Arithmetic, ExposureCountsBackFromTheReadoutsFrame) {
  const struct {
    uint32_t t, l;
    uint8_t index;
    bool deep;
    uint32_t window_height;
    ShutterTiming x;
  } kCases[] = {
      {1000, 2320, 2, false, 3648, {21, 3713, 3692}},  // (48000 + 1160) / 2320
      {1000, 0, 2, false, 3648, {4, 3713, 3709}},      // line length 0 divides nothing
      {0, 2320, 2, false, 3648, {4, 3713, 3709}},      // no exposure: the shortest count
      {230, 2320, 3, false, 3648, {8, 3744, 3736}},    // n 5 in the 3 x 3 readout: at least 8
      {178810, 2320, 2, false, 3648, {3700, 3715, 15}},  // from c - 15 the frame grows
      {1000, 2320, 0, false, 3648, {21, 3728, 3707}},  // 8-bit full frame: window height + 80
      {1000, 2320, 0, false, 1800, {21, 1880, 1859}},
      {1000, 2320, 0, true, 1800, {21, 3728, 3707}},   // deep: 3728 whatever the window
      {1000, 2320, 1, true, 3648, {21, 2240, 2219}},
      {1000000000u, 2320, 1, false, 3648, {20689655, 20689670, 15}},  // 1000 s
      {89478485, 1, 2, false, 3648, {0xFFFFFFF0u, 0xFFFFFFFFu, 15}},   // the frame saturates
      {0xFFFFFFFFu, 1, 2, false, 3648, {4, 3713, 3709}},               // past 32 bits: 4
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Exposure11a0(c.t, c.l, c.index, c.deep, c.window_height), c.x)
        << "t " << c.t << " L " << c.l << " index " << int(c.index) << " deep " << c.deep;
  }
  // S 3692 = 0x0E6C: the low byte at 0:0B, the high byte at 0:0C, then the frame length.
  EXPECT_EQ(PairsOf(ExposureList11a0({21, 0x12345, 3692})),
            (std::vector<Pair>{{0x1000, 0x0B6C}, {0x1000, 0x0C0E}, {0x4000, 0x1}, {0x5000, 0x2345}}));
}

TEST(Model11a0Arithmetic, GainCodesWithTheFloor) {
  const struct {
    uint32_t gain;
    uint16_t low, high;
  } kCases[] = {{100, 0x0900, 0x0A00}, {200, 0x0900, 0x0A04}, {400, 0x0900, 0x0A06},
                {300, 0x0956, 0x0A05},  // -682 = 0xFD56
                {0, 0x0900, 0x0A00},    {50, 0x0900, 0x0A00}};  // below 100 % as 100 %
  for (const auto& c : kCases) {
    EXPECT_EQ(PairsOf(GainList11a0(c.gain)), (std::vector<Pair>{{0x1000, c.low}, {0x1000, c.high}}))
        << "gain " << c.gain;
  }
}

TEST(Model11a0Arithmetic, LineLengthsByLevelLinkReadoutAndDepth) {
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t line;
  } kCases[] = {{0, true, 0, false, 1440},  {0, true, 0, true, 2940},   {1, true, 1, true, 1380},
                {2, true, 2, false, 270},   {2, true, 2, true, 450},    {1, true, 3, true, 270},
                {0, false, 0, false, 14400}, {0, false, 0, true, 28800}, {2, false, 3, false, 840},
                {1, false, 2, true, 5400},  {3, true, 0, true, 736},    {3, false, 1, true, 1472},
                {5, false, 2, false, 736}};
  for (const auto& c : kCases) {
    EXPECT_EQ(LineLength11a0(c.level, c.usb3, c.index, c.deep), c.line)
        << "level " << c.level << " usb3 " << c.usb3 << " index " << int(c.index) << " deep " << c.deep;
  }
}

TEST(Model11a0Arithmetic, ReadoutWordsAndWindowWords) {
  EXPECT_EQ(PairsOf(ReadoutTable11a0(0, false)),
            (std::vector<Pair>{{0x1000, 0x0300}, {0x1000, 0x0400}, {0x1000, 0x0501}, {0x1000, 0x0620},
                               {0x1000, 0x0750}, {0x2000, 0}}));
  EXPECT_EQ(PairsOf(ReadoutTable11a0(0, true)),
            (std::vector<Pair>{{0x1000, 0x0300}, {0x1000, 0x0400}, {0x1000, 0x0503}, {0x1000, 0x0610},
                               {0x1000, 0x0700}, {0x2000, 0}}));
  EXPECT_EQ(PairsOf(ReadoutTable11a0(1, true)),
            (std::vector<Pair>{{0x1000, 0x0300}, {0x1000, 0x0454}, {0x1000, 0x0541}, {0x1000, 0x0600},
                               {0x1000, 0x0700}, {0x2000, 1}}));
  EXPECT_EQ(PairsOf(ReadoutTable11a0(2, false)),
            (std::vector<Pair>{{0x1000, 0x0322}, {0x1000, 0x0419}, {0x1000, 0x0511}, {0x1000, 0x0650},
                               {0x1000, 0x0700}, {0x2000, 2}}));
  EXPECT_EQ(PairsOf(ReadoutTable11a0(3, false)),
            (std::vector<Pair>{{0x1000, 0x0333}, {0x1000, 0x042E}, {0x1000, 0x0518}, {0x1000, 0x0610},
                               {0x1000, 0x0700}, {0x2000, 3}}));
  EXPECT_TRUE(ReadoutTable11a0(4, false).triples().empty());

  // The 8-bit full window: the sensor's crop (no margin at the full height) and the
  // member's fixed top row.
  for (const uint16_t top : {0x29, 0x28}) {
    EXPECT_EQ(PairsOf(WindowList11a0(0, false, 5440, 3648, 0, 0, top)),
              (std::vector<Pair>{{0x1000, 0x6F00}, {0x1000, 0x7000}, {0x1000, 0x7100}, {0x1000, 0x7200},
                                 {0xA200, 544}, {0xA400, 3648}, {0xA600, 11}, {0xA800, top}}));
  }
  // A 1800-row window at row 300: margin (3648 - 1800) / 2 = 924 = 0x39C.
  EXPECT_EQ(PairsOf(WindowList11a0(0, false, 240, 1800, 80, 300, kTop8Bit11a0)),
            (std::vector<Pair>{{0x1000, 0x6F2C}, {0x1000, 0x7001}, {0x1000, 0x719C}, {0x1000, 0x7203},
                               {0xA200, 24}, {0xA400, 1800}, {0xA600, 19}, {0xA800, 0x29}}));
  const struct {
    uint8_t index;
    bool deep;
    uint32_t w, h, x, y;
    std::vector<Pair> words;
  } kWindows[] = {
      {0, true, 240, 1800, 80, 300, {{0xA200, 24}, {0xA400, 1800}, {0xA600, 19}, {0xA800, 340}}},
      {1, false, 4080, 2160, 0, 0, {{0xA200, 408}, {0xA400, 2160}, {0xA600, 11}, {0xA800, 16}}},
      {2, true, 2736, 1824, 0, 0, {{0xA200, 456}, {0xA400, 1824}, {0xA600, 11}, {0xA800, 14}}},
      {2, false, 96, 40, 48, 8, {{0xA200, 16}, {0xA400, 40}, {0xA600, 19}, {0xA800, 22}}},
      {3, false, 1824, 1216, 0, 0, {{0xA200, 456}, {0xA400, 1216}, {0xA600, 11}, {0xA800, 14}}},
      {4, false, 1824, 1216, 0, 0, {}},
  };
  for (const auto& c : kWindows) {
    EXPECT_EQ(PairsOf(WindowList11a0(c.index, c.deep, c.w, c.h, c.x, c.y, kTop8Bit11a0)), c.words)
        << "index " << int(c.index) << " deep " << c.deep;
  }
}

TEST(Model11a0Arithmetic, RegionsGrowToTheSmallestWindowOnlyInTheFullReadout) {
  const struct {
    RoiRect in;
    uint8_t index;
    int32_t w, h;
    RoiRect out;
  } kCases[] = {
      {{0, 0, 0, 0}, 0, 5440, 3648, {0, 0, 5440, 3648}},
      {{100, 100, 200, 200}, 0, 5440, 3648, {80, 100, 320, 1900}},
      {{5300, 3600, 5400, 3640}, 0, 5440, 3648, {5200, 1840, 5440, 3640}},  // grown to the left and up
      {{100, 101, 200, 203}, 1, 4080, 2160, {80, 100, 240, 204}},          // only rounded off index 0
      {{100, 101, 200, 203}, 2, 2736, 1824, {96, 100, 240, 204}},          // 48 columns past index 1
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(AlignRoi11a0(c.in, c.index, c.w, c.h), c.out) << "index " << int(c.index);
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

struct Record {
  const char* name;
  const char* key;
  size_t record;
  const char* model;
  const Row11a0* row;
  bool usb3;
  uint32_t top_8bit;  // 0xA800 of the 8-bit full window
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M11A0", "M11A0", 734, "SIM-M11A0", &kCModel11A0, true, 0x29},
    {"M11A0_USB2", "M11A0", 735, "SIM-M11A0-USB2", &kCModel11A0, false, 0x29},
    {"M11A2", "M11A2", 742, "SIM-M11A2", &kCModel11A2, true, 0x28},
    {"M11A2_USB2", "M11A2", 743, "SIM-M11A2-USB2", &kCModel11A2, false, 0x28},
    {"M1112", "M1112", 740, "SIM-M1112", &kCModel1112, true, 0x29},
    {"M1112_USB2", "M1112", 741, "SIM-M1112-USB2", &kCModel1112, false, 0x29},
};

class Model11a0DriverTest : public cooled_a::testing::SensorWindowSimTest<CModel11A0, Row11a0>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  const Row11a0& Row() const { return *GetParam().row; }
  bool Older() const { return Row().member == Member11a0::k1112; }
  bool Usb3() const { return GetParam().usb3; }
  CModel11A0& OpenRecord() { return Open(GetParam().record, GetParam().model, Row()); }
  CModel11A0& Started(uint8_t index, uint8_t format = 0, uint8_t trigger = 0) {
    CModel11A0& d = OpenRecord();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    stream_ = Stream();
    EXPECT_EQ(d.StartCamera(index), S_OK);
    return d;
  }
  // Frames of `w` x `h` as the camera sends them, whatever its window words say.
  void StreamFrames(uint32_t w, uint32_t h, bool deep) {
    camsim::FrameGeometry g{w, h, deep ? camsim::PixelEncoding::kRaw16 : camsim::PixelEncoding::kRaw8,
                            uint8_t(deep ? 16 : 8)};
    stream_ = std::make_unique<camsim::FrameStream>(*cam, SmallFrames(g));
  }
  uint8_t Resolutions() const { return Models().at(GetParam().record)->info.preview; }
  uint32_t LineOf(const CModel11A0& /*d*/, uint16_t level, uint8_t index, bool deep) const {
    return Older() ? uncooled_a::LineLength183a(uncooled_a::Model183a::kUa36, level, Usb3(), index, deep)
                   : LineLength11a0(level, Usb3(), index, deep);
  }
};

TEST_P(Model11a0DriverTest, OpensOnItsChipIdAndAWrongOneWritesNothing) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_STREQ(r.family, GetParam().key);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, Usb3());
  EXPECT_EQ(Resolutions(), Older() ? 3 : 4);
  CModel11A0& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);  // no version word at open
  EXPECT_EQ(d.line_length(), 2320u);
  EXPECT_EQ(d.window_height(), 3648u);
  uint16_t version = 0;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, Older() ? 0 : 0x0100);  // 11A0 and 11A2 read it at each call
  EXPECT_EQ(Reads(mark, 0xFEFF), Older() ? 0u : 2u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x183B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

TEST_P(Model11a0DriverTest, StartsAtEveryReadoutAndDepthWithFrames) {
  for (uint8_t index = 0; index < Resolutions(); ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      CModel11A0& d = OpenRecord();
      d.m_pixel_format = format;
      const bool deep = d.PlbIsHighDepth();
      EXPECT_EQ(deep, format != 0 && Models().at(GetParam().record)->maxbitdepth > 8);
      const OstrelResolution& r = Models().at(GetParam().record)->info.res[index];
      // The full and windowed readouts send the programmed window; the binned ones (and
      // 1112's fixed windows) are streamed at the readout's size.
      if (!Older() && index <= 1) {
        stream_ = Stream();
      } else {
        StreamFrames(r.width, r.height, deep);
      }
      ASSERT_EQ(d.StartCamera(index), S_OK);
      // 11A0 and 11A2 put the sensor in standby first; 1112 begins with the sensor block.
      EXPECT_EQ(SensorValues(0, 0x0000).front(), Older() ? 0x02u : 0x03u);
      EXPECT_EQ(Sensor(0x0058), 0x37u);                   // the sensor block's first and last rows
      EXPECT_EQ(Sensor(0x065E), 0x01u);
      EXPECT_EQ(Sensor(0x05D3), 0x14u);
      EXPECT_EQ(Sensor(0x0002), 0x00u);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{index});
      // Out of standby: the run control itself, 1112 the speed-level cameras' 0:01.
      EXPECT_EQ(Older() ? Sensor(0x0001) : SensorValues(0, 0x0000).back(), 0x11u);
      EXPECT_EQ(Reg(0x8000), LineOf(d, d.m_speed, index, deep));
      EXPECT_EQ(d.line_length(), Reg(0x8000));
      EXPECT_EQ(Reg(0xA400), r.height);
      if (Older()) {
        EXPECT_EQ(Sensor(0x0045), 0x01u);
        EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));  // run, 600 ms, stop, run
        EXPECT_EQ(ValuesOf(0, 0x0C00), Values{d.m_fan_speed != 0 ? 1u : 0u});
      } else {
        EXPECT_EQ(Sensor(0x0008), 0x00u);
        EXPECT_EQ(Sensor(0x001A), 0x00u);
        EXPECT_EQ(Reg(0xA200), r.width / (index <= 1 ? 10 : index == 2 ? 6 : 4));
        EXPECT_EQ(Reg(0xA800), index == 0 && !deep ? GetParam().top_8bit : index == 0 ? 40u : index == 1 ? 16u : 14u);
        EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));  // video mode runs
        EXPECT_EQ(ValuesOf(0, 0x0C00), Values{uint32_t(d.m_fan_speed)});  // the level itself
      }
      if (Older()) {  // 1 ms before the trigger restarts
        EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000),
                  uncooled_a::Exposure183a(uncooled_a::Model183a::kUa36, 1000, d.line_length(), index, deep, 3648)
                      .frame);
      }
      // Frames of the full readout at 8 bits and of the smallest at both depths.
      if ((index == 0 && !deep) || index + 1 == Resolutions()) {
        EXPECT_EQ(ReadFrames(d, 2, r.width, r.height, deep ? 2 : 1, buffer_, 4).size(), 2u);
      }
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
      EXPECT_EQ(ValuesOf(mark, 0x0C00), Older() ? Values{} : Values{0});  // 11A0 and 11A2: fan off
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model11a0DriverTest, ExposureGainAndSpeed) {
  CModel11A0& d = Started(2);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineOf(d, 1, 2, false)});
  EXPECT_FALSE(ValuesOf(mark, 0x5000).empty());  // the exposure follows the line length
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const ShutterTiming x = uncooled_a::Exposure183a(
      Older() ? uncooled_a::Model183a::kUa36 : uncooled_a::Model183a::kUa23, 1000, d.line_length(), 2, false, 3648);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
  EXPECT_EQ(Sensor(0x000B, mark) | Sensor(0x000C, mark) << 8, x.shutter);
  // 1112 takes its start offset off 48 t: at L 288 (USB 3) 1 ms is (48000 - 135) / 288 lines.
  if (Older() && Usb3()) {
    EXPECT_EQ(x, (ShutterTiming{166, 3744, 3578}));
  }
  if (!Older() && Usb3()) {
    EXPECT_EQ(x, (ShutterTiming{133, 3713, 3580}));  // (48000 + 180) / 360
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000000000u), S_OK);  // 1000 s stretches the frame
  EXPECT_EQ(Sensor(0x000B, mark), 15u);
  EXPECT_GT(Reg(0x4000), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0009), Values{0x00});
  EXPECT_EQ(SensorValues(mark, 0x000A), Values{0x06});
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);  // the floor
  EXPECT_EQ(Sensor(0x000A, mark), 0u);
  // The gain's first word refused: the second still goes and answers.
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetExpoGainInternal(200), S_OK);
  cam->SetFaults({});
  EXPECT_TRUE(SensorValues(mark, 0x0009).empty());
  EXPECT_EQ(SensorValues(mark, 0x000A), Values{0x04});
  for (const uint16_t level : {uint16_t(0), uint16_t(2), uint16_t(3)}) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineOf(d, level, 2, false)}) << level;
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// 11A0 and 11A2 program the region: the output window, at 8 bits in the full readout the
// sensor's row crop too, and the speed again; 1112 keeps the readout's whole window.
TEST_P(Model11a0DriverTest, RegionsOnTheOutputWindow) {
  CModel11A0& d = Started(0);
  const RoiRect aligned = d.AlignRoi({100, 100, 200, 200});
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(aligned);
  if (Older()) {
    EXPECT_EQ(aligned, d.CSonyCmos::AlignRoi({100, 100, 200, 200}));
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
    return;
  }
  EXPECT_EQ(aligned, (RoiRect{80, 100, 320, 1900}));
  EXPECT_EQ(ValuesOf(mark, 0xA200), Values{24});
  EXPECT_EQ(ValuesOf(mark, 0xA400), Values{1800});
  EXPECT_EQ(ValuesOf(mark, 0xA600), Values{19});
  EXPECT_EQ(ValuesOf(mark, 0xA800), Values{GetParam().top_8bit});
  EXPECT_EQ(SensorValues(mark, 0x006F), Values{100});
  EXPECT_EQ(SensorValues(mark, 0x0071), Values{924 & 0xFF});
  EXPECT_EQ(SensorValues(mark, 0x0072), Values{924 >> 8});
  EXPECT_EQ(d.window_height(), 1800u);
  EXPECT_EQ(ValuesOf(mark, 0x8000).size(), 1u);  // the speed follows
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), 1880u);  // 8-bit frame: window height + 80
  EXPECT_EQ(ReadFrames(d, 2, 240, 1800, 1, buffer_, 4).size(), 2u);
  // The full window again: no margin, the 8-bit top row.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(ValuesOf(mark, 0xA200), Values{544});
  EXPECT_EQ(ValuesOf(mark, 0xA600), Values{11});
  EXPECT_EQ(SensorValues(mark, 0x0071), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0072), Values{0});
  EXPECT_EQ(d.window_height(), 3648u);
  // Deep in the windowed readout: window words only, the height kept.
  ASSERT_EQ(d.StopCamera(), S_OK);
  d.m_pixel_format = 2;
  ASSERT_EQ(d.StartCamera(1), S_OK);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({160, 40, 480, 200}));
  EXPECT_EQ(ValuesOf(mark, 0xA200), Values{32});
  EXPECT_EQ(ValuesOf(mark, 0xA800), Values{40 + 16});
  EXPECT_TRUE(SensorValues(mark, 0x006F).empty());
  EXPECT_EQ(d.window_height(), 3648u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// 11A0 and 11A2 start the sensor again for a new depth; 1112 switches it in place.
TEST_P(Model11a0DriverTest, DepthSwitch) {
  CModel11A0& d = Started(0);
  const size_t mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x8000).back(), LineOf(d, d.m_speed, 0, true));
  if (Older()) {
    EXPECT_EQ(Sensor(0x0058, mark), 0xFFFFu);
    EXPECT_EQ(StreamResets(mark), 0u);
  } else {
    EXPECT_EQ(Sensor(0x0058, mark), 0x37u);  // the whole start again
    EXPECT_EQ(SensorValues(mark, 0x0005), Values{0x03});  // the deep readout words
    EXPECT_EQ(Reg(0xA800), 40u);
    EXPECT_EQ(StreamResets(mark), 1u);
    EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), 3728u);
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// 1112 switches readouts through standby and its trigger restarts; 11A0 and 11A2 have no
// switch of their own.
TEST_P(Model11a0DriverTest, StillSwitchOf1112) {
  CModel11A0& d = Started(2);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  if (!Older()) {
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
    EXPECT_EQ(d.index(), 2);
    return;
  }
  EXPECT_EQ(d.index(), 0);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xA200), Values{544});
  EXPECT_EQ(SensorValues(mark, 0x0000), (Values{0x03, 0x02, 0x00}));
  EXPECT_EQ(Sensor(0x0001, mark), 0x11u);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
  EXPECT_EQ(ValuesOf(mark, 0x8000).back(), LineOf(d, d.m_speed, 0, false));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model11a0DriverTest, TriggerFanBlackLevelAndThermometer) {
  CModel11A0& d = Started(0, 0, 1);
  // A start in trigger mode: 11A0 and 11A2 leave the count alone, 1112 stops after its run.
  EXPECT_EQ(ValuesOf(0, 0x0A00), Older() ? (Values{0, 0xFFFF, 0, 0}) : Values{});
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  // The count follows the stop by 10 ms.
  std::vector<uint64_t> at;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite))
    if (op.space == camsim::Space::kRegister && op.address == 0x0A00) at.push_back(op.time_ns);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_GE(at[1] - at[0], 10'000'000u);
  EXPECT_EQ(ReadFrames(d, 3, 5440, 3648, 1, buffer_, 4).size(), 3u);
  // A refused stop answers its failure and never writes the count.
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(2)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(StreamResets(mark), 1u);
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(2), S_OK);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0C00), (Values{Older() ? 1u : 2u, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(40), S_OK);
  d.m_pixel_format = 2;
  ASSERT_EQ(d.SetBlackLevel(40), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0045), (Values{0xA0, 0x0A}));
  int16_t tenths = 1234;
  if (Older()) {
    EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
    EXPECT_EQ(tenths, 1234);
  } else {
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_NE(tenths, 1234);
    ExpectAnUnreadableTemperatureLeavesTheValue(d);
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The first refused row of the start-up table ends the start with its code: no depth,
// readout mode, frame count or fan after it.
TEST_P(Model11a0DriverTest, ARefusedStartUpRowEndsTheStart) {
  CModel11A0& d = OpenRecord();
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_after = 5;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0200).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x0C00).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model11a0DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
