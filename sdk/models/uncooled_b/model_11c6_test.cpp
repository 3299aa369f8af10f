// The colour cameras on the 0x294A sensor with four readout modes (CModel11C6 and
// CModel121E): the arithmetic against the cameras' numbers (exposure with its long form,
// the 0xFFFF cap, line length 0; the gain factor with its floor and its 160 limit; line
// lengths; transfer blocks; windows; regions; settle waits; tables), then the driver on
// all four records' simulated cameras: open on the chip id, start at every index and
// depth with frames of the mode's geometry, exposure, gain, conversion gain, speed,
// fan, thermometer, region, depth, trigger mode with the software trigger's restart,
// stop, no unknown request.
#include "models/uncooled_b/model_11c6.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/pair_sensor_sim_test.h"

namespace ostrel::models::uncooled_b {
namespace {

using uncooled_a::Timing294a;
using Pair = std::pair<uint32_t, uint32_t>;

std::vector<Pair> PairsOf(const HwList& l) {
  std::vector<Pair> out;
  for (const HwTriple& t : l.triples()) out.emplace_back(t.reg, t.value);
  return out;
}
uint32_t ValueAt(const HwList& l, uint32_t reg) {
  for (const HwTriple& t : l.triples())
    if (t.reg == reg) return t.value;
  return 0xFFFFFFFF;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model11C6Arithmetic, ExposureCountsBackAndTakesTheLongFormPastSixteenBits) {
  const struct {
    uint32_t t, l;
    uint8_t index;
    uint32_t h;
    Timing294a want;
  } kCases[] = {
      {10000, 3900, 0, 2778, {154, 1489, 1335, false}},        // V0 = 2778 / 2 + 100
      {10000, 0, 0, 2778, {1, 1489, 1488, false}},             // line length 0 divides nothing
      {0, 3900, 2, 1080, {1, 1200, 1199, false}},              // no exposure is one line
      {100000, 2400, 2, 1080, {2500, 2508, 8, false}},         // past V0 - 8 the frame grows
      {76800, 4000, 3, 720, {1152, 1200, 48, false}},          // binned modes count from 1200
      {77920, 4000, 3, 720, {1169, 1200, 31, false}},
      {1092, 1, 1, 2160, {65520, 65528, 8, false}},            // below 0xFFF7: lines + 8
      {4369, 4, 1, 2160, {65535, 0xFFFF, 8, false}},           // 0xFFF7 and above: 0xFFFF
      {1093, 1, 1, 2160, {65580, 65, 8, true}},                // past 0xFFFF: lines / 1000
      {10000000, 520, 3, 720, {1153846, 1153, 8, true}},       // 10 s
      {4294967295u, 1, 0, 2778, {1, 1489, 1488, false}},       // past 32 bits counts as none
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "t " << c.t << " L " << c.l << " index " << int(c.index));
    EXPECT_EQ(Exposure11C6(c.t, c.l, c.index, c.h), c.want);
  }
  // The nine rows inside the hold; the long form's pair.
  const HwList l = uncooled_a::ExposureList294a(Exposure11C6(1093, 1, 1, 2160));
  EXPECT_EQ(PairsOf(l), (std::vector<Pair>{{0x302B, 1}, {0x302C, 8}, {0x302D, 0}, {0x300E, 0xE7}, {0x300F, 3},
                                           {0x30A9, 65}, {0x30AA, 0}, {0x30AB, 0}, {0x302B, 0}}));
}

TEST(Model11C6Arithmetic, GainFactorStepsFloorAndLimit) {
  const struct {
    uint32_t gain;
    bool cg;
    Gain11C6 want;
  } kCases[] = {
      {100, false, {0, 0}},          // unity
      {50, false, {0, 0}},           // below 100 % counts as 100 %: no negative code
      {0, false, {0, 0}},            // nor a division by 0
      {100, true, {1024, 0}},        // the high conversion gain doubles the factor
      {1999, false, {1945, 0}},      // 19.99 times
      {2000, false, {1843, 0x800}},  // 20 times: the first step, 10 left
      {4000, false, {1843, 0x1000}},
      {8000, false, {1843, 0x1800}},
      {10000, true, {0x799, 0x1800}},  // 200 times limited to 160
      {65535, false, {0x799, 0x1800}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "gain " << c.gain << " cg " << c.cg);
    EXPECT_EQ(GainOf11C6(c.gain, c.cg), c.want);
  }
  EXPECT_EQ(PairsOf(GainList11C6({0x799, 0x1800})),
            (std::vector<Pair>{{0x302B, 1}, {0x300A, 0x99}, {0x300B, 0x07}, {0x3012, 3}, {0x302B, 0}}));
}

TEST(Model11C6Arithmetic, LineLengthsAndSettleWaits) {
  const struct {
    uint16_t level;
    uint8_t index;
    bool usb3, deep;
    uint32_t l;
  } kCases[] = {{0, 0, true, false, 3900}, {0, 0, true, true, 7800}, {0, 0, false, true, 63000},
                {1, 3, false, false, 1920}, {2, 1, true, true, 2640}, {2, 2, false, true, 6600},
                {5, 3, true, false, 520}};  // past the last level: the last
  for (const auto& c : kCases)
    EXPECT_EQ(LineLength11C6(c.level, c.index, c.usb3, c.deep), c.l) << int(c.level) << " " << int(c.index);
  EXPECT_EQ(PairsOf(uncooled_a::LineLengthList294a(63000)),
            (std::vector<Pair>{{0x302B, 1}, {0x3084, 0x18}, {0x3085, 0xF6}, {0x3086, 0x18}, {0x3087, 0xF6},
                               {0x30AC, 0x18}, {0x30AD, 0xF6}, {0x302B, 0}}));
  EXPECT_EQ(SettleMs11C6(kCModel11C6, true, 0, 0, true), 300u);
  EXPECT_EQ(SettleMs11C6(kCModel121E, true, 0, 0, true), 400u);
  EXPECT_EQ(SettleMs11C6(kCModel11C6, false, 0, 0, true), 1800u);
  EXPECT_EQ(SettleMs11C6(kCModel121E, false, 1, 2, false), 300u);
  EXPECT_EQ(SettleMs11C6(kCModel11C6, false, 2, 0, true), 700u);
}

TEST(Model11C6Arithmetic, TransferBlocksAndWindows) {
  // 3704 at 8 bits: 7 whole blocks and 15 words; deep 14 and 30.
  EXPECT_EQ(PairsOf(TransferBlocks11C6(3704, 2778, false)), (std::vector<Pair>{{0x5C00, 15 * 256 + 7}, {0x5E00, 22224}}));
  EXPECT_EQ(PairsOf(TransferBlocks11C6(3704, 2778, true)),
            (std::vector<Pair>{{0x5C00, 30 * 256 + 14}, {0x5E00, (2778 * 15) & 0xFFFF}}));
  EXPECT_EQ(ValueAt(TransferBlocks11C6(4096, 2160, false), 0x5E00), 2160u * 8);  // no rest
  const HwList s0 = SensorWindow11C6(kCModel11C6, 0, 3704, 2778, 0, 0);
  EXPECT_EQ(ValueAt(s0, 0x3036), 48u);
  EXPECT_EQ(ValueAt(s0, 0x3038) | ValueAt(s0, 0x3039) << 8, 3704u + 136);
  EXPECT_EQ(ValueAt(s0, 0x312F), 0x10u);
  EXPECT_EQ(ValueAt(s0, 0x3130) | ValueAt(s0, 0x3131) << 8, 2778u + 62);
  EXPECT_EQ(ValueAt(s0, 0x30DE), 0u);
  const HwList e0 = SensorWindow11C6(kCModel121E, 0, 120, 1392, 24, 100);
  EXPECT_EQ(ValueAt(e0, 0x3038) | ValueAt(e0, 0x3039) << 8, 24u + 120 + 88);
  EXPECT_EQ(ValueAt(e0, 0x30DE) | ValueAt(e0, 0x30DF) << 8, (2808u - 1392) / 4);
  EXPECT_EQ(ValueAt(e0, 0x30E0), 25u);
  EXPECT_EQ(ValueAt(CameraWindow11C6(kCModel121E, 0, 120, 1392, 24, 100), 0xA600), 2u);
  EXPECT_EQ(ValueAt(SensorWindow11C6(kCModel11C6, 1, 4096, 2160, 0, 0), 0x312F), 0x08u);
  EXPECT_EQ(ValueAt(SensorWindow11C6(kCModel121E, 1, 4096, 2160, 0, 0), 0x312F), 0x10u);
  EXPECT_TRUE(SensorWindow11C6(kCModel11C6, 2, 2048, 1080, 0, 0).triples().empty());
  EXPECT_EQ(PairsOf(CameraWindow11C6(kCModel11C6, 2, 800, 600, 80, 20)),
            (std::vector<Pair>{{0xA200, 100}, {0xA400, 600}, {0xA600, 14}, {0xA800, 30}}));
}

TEST(Model11C6Arithmetic, RegionsRoundGrowAndVanishInTriggerMode) {
  const struct {
    uint8_t index;
    bool trigger;
    RoiRect in, want;
  } kCases[] = {
      {0, true, {10, 10, 500, 2000}, {}},                        // trigger mode: all zero
      {0, false, {}, {0, 0, 3704, 2778}},                        // all zero: the full frame
      {0, false, {48, 0, 144, 1392}, {48, 0, 168, 1392}},        // 96 wide -> 120, to the right
      {0, false, {3600, 0, 3700, 1392}, {3576, 0, 3704, 1392}},  // to the left near the edge, on the grid
      {1, false, {0, 0, 240, 100}, {0, 0, 240, 1080}},           // mode 1 at least 1080 high
      {2, false, {3, 5, 50, 50}, {0, 4, 56, 52}},                // binned: rounding only
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " trigger " << c.trigger);
    EXPECT_EQ(AlignRoi11C6(kCModel11C6, c.in, c.index, c.trigger), c.want);
  }
}

TEST(Model11C6Arithmetic, TablesHaveTheirRowsAndTellingValues) {
  EXPECT_EQ(SetUpList11C6().size(), 290u);
  EXPECT_EQ(SetUpList11C6()[0], 0x3047u);
  EXPECT_EQ(SetUpList11C6()[286], 0x3142u);
  EXPECT_EQ(SetUpList11C6()[287], 0x5Fu);
  for (uint8_t i = 0; i < kModes11C6; ++i) {
    const auto t11 = ModeTable11C6(kCModel11C6, i, false);
    const auto t12 = ModeTable11C6(kCModel121E, i, false);
    EXPECT_EQ(t11.size(), i < 2 ? 40u : 64u);
    EXPECT_EQ(t12.size(), i < 2 ? 48u : 64u);
  }
  const auto deep = ModeTable11C6(kCModel11C6, 0, true);
  EXPECT_EQ(deep[3], 0x0Bu);  // 0x3005
  EXPECT_EQ(deep[5], 0x02u);  // 0x3006 as at 8 bits
  const auto e = ModeTable11C6(kCModel121E, 0, true);
  EXPECT_EQ(e[3], 0x0Bu);
  EXPECT_EQ(e[5], 0x00u);  // 0x3006 = 0 on CModel121E
  EXPECT_EQ(e[46], 0x3ED1u);
  EXPECT_EQ(ModeTable11C6(kCModel11C6, 1, false)[1], 0x01u);   // 0x3004
  EXPECT_EQ(ModeTable11C6(kCModel11C6, 3, false)[1], 0x4Fu);   // 0x3004
  EXPECT_EQ(ModeTable11C6(kCModel11C6, 3, false)[27], 0xE4u);  // 0x3130
}

// ---- Driver on the simulated cameras ------------------------------------------------------

using Record = onboard_isp::testing::PairRecord<Row11C6>;

const Record kRecords[] = {
    {"M11C6", 718, "SIM-M11C6", &kCModel11C6, true},
    {"M11C6_USB2", 719, "SIM-M11C6-USB2", &kCModel11C6, false},
    {"M121E", 720, "SIM-M121E", &kCModel121E, true},
    {"M121E_USB2", 721, "SIM-M121E-USB2", &kCModel121E, false},
};

class Model11C6DriverTest : public onboard_isp::testing::PairSensorSimTest<CModel11C6, Row11C6> {
 protected:
  // Started as the camera object starts it: the start-up, then the legacy start.
  CModel11C6& Streaming(uint8_t index, uint8_t format) {
    CModel11C6& d = Started(index, format);
    StreamAt(format != 0);
    EXPECT_EQ(d.bLegacyInit(3), S_OK);
    return d;
  }
  uint32_t Last(size_t mark, uint32_t reg) const {
    const Values v = SensorWrites(mark, reg);
    return v.empty() ? 0xFFFF : v.back();
  }
};

TEST_P(Model11C6DriverTest, OpensOnItsChipIdOnly) {
  const ModelRecord& r = *Models().at(P().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, P().usb3);
  CModel11C6& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(d.line_length(), 2320u);
  EXPECT_EQ(d.window_height(), R().full_h);
  EXPECT_EQ(Unknown(), 0u);
  EXPECT_EQ(OpenWithChipId(P().record, P().model, R(), 0x294B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kRegisterWrite), 0u);
}

TEST_P(Model11C6DriverTest, StartsAtEveryIndexAndDepthWithFramesOfTheMode) {
  for (uint8_t index = 0; index < kModes11C6; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      CModel11C6& d = Streaming(index, format);
      const uint32_t w = FullWidth11C6(R(), index), h = FullHeight11C6(R(), index);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{index});
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(ValuesOf(0, 0xB400), R().own_camera_start ? Values{7} : Values{});
      EXPECT_EQ(Last(0, 0x3017), 0xA8u);  // the stream rows
      EXPECT_EQ(Last(0, 0x3142), 0x5Fu);  // the set-up table's end
      EXPECT_EQ(Last(0, 0x3004), uint32_t(ModeTable11C6(R(), index, deep)[1]));
      EXPECT_EQ(Reg(0xA200), w >> 3);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(d.line_length(), LineLength11C6(d.m_speed, index, P().usb3, deep));
      EXPECT_EQ(Last(0, 0x3084) | Last(0, 0x3085) << 8, d.line_length() & 0xFFFF);
      EXPECT_EQ(ValuesOf(0, 0x0C00).back(), d.m_fan_speed != 0 ? 2u : 0u);  // the fan as set
      EXPECT_EQ(ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 12).size(), 2u);
      const size_t mark = cam->trace().Mark();
      (void)d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{0});
      EXPECT_EQ(SensorWrites(mark, 0x3033), Values{0x30});
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

TEST_P(Model11C6DriverTest, ExposureGainConversionGainSpeedAndControls) {
  CModel11C6& d = Streaming(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const Timing294a t = Exposure11C6(10000, d.line_length(), 0, R().full_h);
  EXPECT_EQ(SensorWrites(mark, 0x302C), Values{t.shutter & 0xFF});
  EXPECT_EQ(SensorWrites(mark, 0x302B), (Values{1, 0}));
  EXPECT_EQ(SensorWrites(mark, 0x300E), Values{0});
  // 20 s: the long form.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(20000000), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x300E), Values{0xE7});
  EXPECT_EQ(SensorWrites(mark, 0x300F), Values{3});
  EXPECT_EQ(SensorWrites(mark, 0x302C), Values{8});
  // Gain below 100 % writes the unity code.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(50), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x300A), Values{0});
  EXPECT_EQ(SensorWrites(mark, 0x3012), Values{0});
  // The conversion gain: 0x3092 and the gain again.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x3092), Values{1});
  EXPECT_FALSE(SensorWrites(mark, 0x300A).empty());
  // Speed 2 rewrites the line length.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(2, true), S_OK);
  EXPECT_EQ(d.line_length(), LineLength11C6(2, 0, P().usb3, false));
  EXPECT_EQ(Last(mark, 0x30AC) | Last(mark, 0x30AD) << 8, d.line_length());
  // Fan, black level, thermometer.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetFanSpeed(3), S_OK);
  EXPECT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0C00), (Values{2, 0}));
  EXPECT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x3042), Values{40});
  int16_t temperature = 0;
  EXPECT_EQ(d.GetTemperature(&temperature), S_OK);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model11C6DriverTest, RegionDepthAndFrames) {
  CModel11C6& d = Streaming(0, 0);
  const RoiRect r = d.AlignRoi({48, 0, 148, 100});
  EXPECT_EQ(r.right - r.left, 120);
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(0xA200), 120u / 8);
  EXPECT_EQ(Reg(0xA400), 1392u);
  EXPECT_EQ(Last(mark, 0x3036), 48u + 48);
  EXPECT_EQ(d.window_height(), 1392u);
  EXPECT_EQ(ReadFrames(d, 2, 120, 1392, 1, buffer_, 12).size(), 2u);
  // The depth restarts the sensor outside trigger mode.
  mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Requests(mark, 0x01), 2u);  // legacy stop and start
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), uint32_t(R().full_w) >> 3);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model11C6DriverTest, TriggerModeStartsTheSensorOnlyInASoftwareTrigger) {
  CModel11C6& d = Streaming(0, 0);
  size_t mark = cam->trace().Mark();
  d.m_trigger_mode.store(1);
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});  // the opposite sense at 8 bits
  EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());   // no start-up in trigger mode
  EXPECT_EQ(d.AlignRoi({0, 0, 500, 2000}), RoiRect{});
  // The depth writes nothing in trigger mode.
  mark = cam->trace().Mark();
  d.SetHighBitDepth(false);
  EXPECT_EQ(cam->trace().CountSince(mark, camsim::OpKind::kRegisterWrite), 0u);
  // Nor does a start.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.InitSensor(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(mark, camsim::OpKind::kRegisterWrite), 0u);
  // A software trigger of 3 restarts the sensor once for its frame.
  mark = cam->trace().Mark();
  StreamAt(false);
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{0});
  EXPECT_EQ(Requests(mark, 0x01), 2u);
  size_t read = cam->trace().Mark();
  EXPECT_EQ(ReadFrames(d, 1, R().full_w, R().full_h, 1, buffer_, 12).size(), 1u);
  // The complete frame stops the camera: depth inverted, legacy stop, stream reset.
  EXPECT_EQ(ValuesOf(read, 0x0200), Values{1});
  EXPECT_EQ(Requests(read, 0x01), 1u);
  EXPECT_EQ(Requests(read, 0x2A), 1u);
  // Back to video mode: the restart.
  mark = cam->trace().Mark();
  d.m_trigger_mode.store(0);
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{0});
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model11C6DriverTest, ConversionGainAnswersByMember) {
  CModel11C6& d = Streaming(0, 0);
  camsim::Faults faults;
  faults.stall_after = 1;  // 0x3092 goes, the gain list is refused
  faults.stall_next = 1;
  cam->SetFaults(faults);
  const HRESULT hr = d.SetConversionGain(1);
  cam->SetFaults({});
  if (R().cg_answers_gain) {
    EXPECT_TRUE(FAILED(hr));
  } else {
    EXPECT_EQ(hr, S_OK);
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Model11C6DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
