// CModel11EC and CModel11E6, the window-register sensor on the second board: the
// arithmetic against the cameras' numbers (both exposure laws with line length 0, 11EC's
// offset below and past 32 bits, the frame edge; line lengths with 11E6's width scaling;
// gain codes with the floor; 11E6's deep full window; regions), then the driver on all
// four records' simulated cameras: open and a wrong chip id, start at every readout and
// depth with frames of the readout's geometry, the transfer blocks, the trigger's
// continuous, counted and long single frames, the depth switch, regions, exposure, gain,
// speed, black level, fan, thermometer, stop.
#include "models/uncooled_b/model_11ec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/uncooled_b/frame_count_test_support.h"
#include "models/uncooled_b/model_11a0.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

Pairs PairsOf(const HwList& l) {
  Pairs out;
  for (const HwTriple& t : l.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model11ECArithmetic, ExposureLawsCountBackFromTheReadoutsFrame) {
  const struct {
    Law11EC law;
    uint32_t t, l;
    uint8_t index;
    uint32_t height;
    uint32_t lines, shutter, frame;
  } kCases[] = {
      // 11E6: n = (48 t + L / 2) / L from the window height + 80.
      {Law11EC::k48Rounded, 1000, 2320, 2, 3648, 21, 3692, 3713},  // 49160 / 2320
      {Law11EC::k48Rounded, 1000, 2320, 0, 3648, 21, 3707, 3728},
      {Law11EC::k48Rounded, 1000, 2320, 0, 1000, 21, 1059, 1080},  // a smaller window's frame
      {Law11EC::k48Rounded, 1000, 0, 1, 3648, 4, 2236, 2240},      // line length 0: 4 lines
      {Law11EC::k48Rounded, 0, 2320, 1, 3648, 4, 2236, 2240},
      {Law11EC::k48Rounded, 250, 2320, 3, 3648, 8, 3736, 3744},    // n 5 raised to 8 in readout 3
      {Law11EC::k48Rounded, 178810, 2320, 2, 3648, 3700, 15, 3715},  // past the frame
      {Law11EC::k48Rounded, 178809, 2320, 2, 3648, 3699, 15, 3714},
      // 11EC: n = (41 t - k) / L from the window height + 60.
      {Law11EC::k41Offset, 100, 2320, 0, 3648, 4, 3704, 3708},    // (4100 - 209) / 2320 = 1, raised to 4
      {Law11EC::k41Offset, 1, 2320, 0, 3648, 4, 3704, 3708},      // below the offset: not a wrapped count
      {Law11EC::k41Offset, 10000, 0, 0, 3648, 4, 3704, 3708},     // line length 0
      {Law11EC::k41Offset, 10000, 1040, 1, 3648, 394, 1846, 2240},  // (410000 - 157) / 1040
      {Law11EC::k41Offset, 10000, 380, 2, 3648, 1078, 2635, 3713},  // (410000 - 135) / 380
      {Law11EC::k41Offset, 50, 250, 3, 3648, 8, 3736, 3744},     // n 7 raised to 8 in readout 3
      // 200 s: 41 t passes 32 bits and still counts 200 s.
      {Law11EC::k41Offset, 200000000u, 1040, 1, 3648, 7884615, 15, 7884630},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "law " << int(c.law) << " t " << c.t << " L " << c.l << " index "
                                      << int(c.index));
    const ShutterTiming x = Exposure11EC(c.law, c.t, c.l, c.index, c.height);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(PairsOf(ExposureList11EC(x)), (Pairs{{0x1000, 0x0B00 | (c.shutter & 0xFF)},
                                                   {0x1000, 0x0C00 | ((c.shutter >> 8) & 0xFF)},
                                                   {0x4000, c.frame >> 16},
                                                   {0x5000, c.frame & 0xFFFF}}));
  }
}

TEST(Model11ECArithmetic, LineLengthsGainsWindowsAndRegions) {
  const struct {
    const Row11EC* row;
    uint16_t level;
    uint8_t index;
    bool usb3, deep;
    uint32_t width, line;
  } kLines[] = {
      {&kCModel11E6, 0, 0, true, false, 5440, 2192},  // 32 + 2160
      {&kCModel11E6, 0, 0, true, false, 2000, 826},   // 32 + trunc(2000 x 2160 / 5440)
      {&kCModel11E6, 0, 0, true, false, 100, 720},    // the USB 3 floor
      {&kCModel11E6, 0, 0, false, false, 100, 7200},  // the USB 2 floor
      {&kCModel11E6, 2, 0, true, true, 5440, 2192},
      {&kCModel11E6, 3, 1, true, true, 100, 1050},    // width scales the full readout only
      {&kCModel11E6, 4, 2, false, false, 5440, 2160},
      {&kCModel11EC, 0, 0, true, false, 100, 2160},   // no width scaling
      {&kCModel11EC, 2, 0, true, true, 5440, 1500},
      {&kCModel11EC, 2, 0, false, false, 5440, 7500},
      {&kCModel11EC, 3, 1, true, false, 5440, 400},
      {&kCModel11EC, 3, 1, false, true, 5440, 10500},
      {&kCModel11EC, 1, 3, false, true, 5440, 3200},
      {&kCModel11EC, 5, 0, true, true, 5440, 2160},
  };
  for (const auto& c : kLines) {
    EXPECT_EQ(LineLength11EC(*c.row, c.level, c.index, c.usb3, c.deep, c.width), c.line)
        << c.row->frame.label << " level " << c.level << " index " << int(c.index) << " usb3 " << c.usb3
        << " deep " << c.deep << " width " << c.width;
  }
  // (2048 - 204800 / g) & 0x7FF, gains below 100 % as 100 %.
  EXPECT_EQ(PairsOf(GainList11a0(400)), (Pairs{{0x1000, 0x0900}, {0x1000, 0x0A06}}));
  EXPECT_EQ(PairsOf(GainList11a0(100)), (Pairs{{0x1000, 0x0900}, {0x1000, 0x0A00}}));
  EXPECT_EQ(PairsOf(GainList11a0(0)), (Pairs{{0x1000, 0x0900}, {0x1000, 0x0A00}}));
  // 11E6's deep full window: the output window only; at 8 bits the sensor's row crop too.
  EXPECT_EQ(PairsOf(WindowRows11E6(0, true, 5440, 3648, 80, 8)),
            (Pairs{{0xA200, 1360}, {0xA400, 3648}, {0xA600, 50}, {0xA800, 49}}));
  EXPECT_EQ(PairsOf(WindowRows11E6(0, false, 5440, 3000, 0, 8)), (Pairs{{0x1000, 0x6F08},
                                                                         {0x1000, 0x7000},
                                                                         {0x1000, 0x7144},
                                                                         {0x1000, 0x7201},
                                                                         {0xA200, 1360},
                                                                         {0xA400, 3000},
                                                                         {0xA600, 30},
                                                                         {0xA800, 0x29}}));
  EXPECT_EQ(PairsOf(WindowRows11E6(2, true, 2736, 1824, 8, 4)),
            (Pairs{{0xA200, 684}, {0xA400, 1824}, {0xA600, 19}, {0xA800, 19}}));
  const struct {
    RoiRect in;
    uint8_t index;
    int32_t min_height, width, height;
    RoiRect want;
  } kRegions[] = {
      {{0, 0, 0, 0}, 0, 160, 5440, 3648, {0, 0, 5440, 3648}},
      {{100, 100, 200, 200}, 0, 160, 5440, 3648, {96, 100, 336, 260}},  // 11E6: at least 240 x 160
      {{100, 100, 200, 200}, 0, 32, 5440, 3648, {96, 100, 336, 200}},   // 11EC: 32 rows
      {{5300, 3600, 5440, 3620}, 0, 160, 5440, 3648, {5200, 3460, 5440, 3620}},  // grown toward the room
      {{100, 101, 200, 203}, 2, 160, 2736, 1824, {96, 100, 200, 204}},  // outside the full readout: only the grid
  };
  for (const auto& c : kRegions) {
    const RoiRect got = AlignRoi11EC(c.in, c.index, c.min_height, c.width, c.height);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}))
        << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom << " index " << int(c.index);
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::CountRecord<Row11EC>;

const Record kRecords[] = {
    {"M11EC", 736, "SIM-M11EC", &kCModel11EC, true},
    {"M11EC_USB2", 737, "SIM-M11EC-USB2", &kCModel11EC, false},
    {"M11E6", 744, "SIM-M11E6", &kCModel11E6, true},
    {"M11E6_USB2", 745, "SIM-M11E6-USB2", &kCModel11E6, false},
};

struct Size {
  uint32_t width, height;
};
constexpr Size kSizes[] = {{5440, 3648}, {4096, 2160}, {2736, 1824}, {1824, 1216}};

class Model11ECDriverTest : public testing::FrameCountSimTest<CModel11EC, Row11EC> {
 protected:
  CModel11EC& StartedAt(uint8_t index, uint8_t format) {
    CModel11EC& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    return d;
  }
  bool E6() const { return GetParam().row == &kCModel11E6; }
  uint32_t ExpectedLine(uint16_t level, uint8_t index, bool deep, uint32_t width) const {
    return LineLength11EC(*GetParam().row, level, index, GetParam().usb3, deep, width);
  }
  // The transfer blocks of a w x h window: 0xE800 = 0, the line size, the blocks, 0xE800 = 1.
  void ExpectTransferBlocks(size_t mark, uint32_t w, uint32_t h, bool deep) {
    const uint32_t rest = (deep ? w >> 2 : w >> 3) & 0x3F, whole = deep ? w >> 8 : w >> 9;
    const uint32_t blocks = (rest != 0 ? whole + 1 : whole) * h;
    EXPECT_EQ(ValuesOf(mark, 0x5A00).back(), rest << 8 | (whole & 0xFF));
    EXPECT_EQ(ValuesOf(mark, 0x5C00).back(), blocks & 0xFFFF);
    EXPECT_EQ(ValuesOf(mark, 0x5E00).back(), blocks >> 16);
    EXPECT_EQ(ValuesOf(mark, 0xE800).back(), 1u);
  }
};

TEST_P(Model11ECDriverTest, OpensOnItsChipIdAndNothingElse) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CModel11EC& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_EQ(d.line_length(), kInitialLine11EC);
  EXPECT_EQ(d.frame_height(), kInitialFrameHeight11EC);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  // The first board's id is refused, nothing written.
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x183A, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

TEST_P(Model11ECDriverTest, StartsAtEveryReadoutAndDepthWithFrames) {
  for (uint8_t index = 0; index < 4; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      const Size s = kSizes[index];
      CModel11EC& d = StartedAt(index, format);
      EXPECT_EQ(Sensor(0x0000, 0) == 0xFFFF, false);
      EXPECT_EQ(SensorValues(0, 0x0000).front(), 0x03u);  // standby first, then the table
      EXPECT_EQ(Sensor(0x065E), 0x01u);
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(SensorValues(0, 0x0008).front(), 0u);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{index});
      if (index == 0) {
        EXPECT_EQ(Sensor(0x0005), deep ? 0x03u : 0x01u);
        EXPECT_EQ(Sensor(0x0006), deep ? 0x30u : 0x20u);
      }
      EXPECT_EQ(Reg(0xA200), s.width / 4);
      EXPECT_EQ(Reg(0xA400), s.height);
      ExpectTransferBlocks(0, s.width, s.height, deep);
      const uint32_t line = ExpectedLine(d.m_speed, index, deep, s.width);
      EXPECT_EQ(d.line_length(), line);
      EXPECT_EQ(Reg(0x8000), line);
      // Out of standby through the run control (2, 0, 0x11), then the trigger's stop table
      // before the stream runs.
      const Values run = SensorValues(0, 0x0000);
      ASSERT_GE(run.size(), 4u);
      EXPECT_EQ(Values(run.end() - 4, run.end()), (Values{0x02, 0x00, 0x11, 0x00}));
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);  // streaming in video mode
      EXPECT_EQ(ValuesOf(0, 0x0C00), Values{uint32_t(d.m_fan_speed) & 0xFFFF});  // the level itself
      if (index == 0) {
        EXPECT_EQ(d.frame_height(), 3648u);
      }
      EXPECT_EQ(ReadFrames(d, 1, s.width, s.height, deep ? 2 : 1, buffer_, 20).size(), 1u);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{0});
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0}));  // the stop's, then the count of 0
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// The trigger's three roads: 0 and 0xFFFF stop, flush and restart (0xFFFF written again
// after the short road's flush); a single frame above 5 s arms the long exposure and the
// next short trigger leaves it first; a counted trigger above 5 s writes nothing.
TEST_P(Model11ECDriverTest, TriggerCountsLongSingleFramesAndTheirEnd) {
  CModel11EC& d = StartedAt(2, 0);
  ASSERT_EQ(d.SetExpoTime(10000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF, 0, 0xFFFF}));
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{0, 1, 0, 1}));  // a flush on each road
  EXPECT_EQ(StreamResets(mark), 2u);
  ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
  ASSERT_EQ(d.PlbGetExpoTime(), 6000000u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_TRUE(d.long_exposure());
  EXPECT_EQ(ValuesOf(mark, 0xE600), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1, 0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xB600), (Values{1, 1}));
  EXPECT_EQ(SensorValues(mark, 0x0000), Values{0x10});
  ASSERT_EQ(d.SetExpoTime(1000000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_FALSE(d.long_exposure());
  const std::vector<std::pair<uint32_t, uint32_t>> w = Writes(mark);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.front(), (std::pair<uint32_t, uint32_t>{0xB600, 0}));  // the long exposure left first
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1}));
  // A window write ends an armed long exposure too.
  ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  ASSERT_TRUE(d.long_exposure());
  ASSERT_EQ(d.WriteWindow(2736, 1824, 0, 0), S_OK);
  EXPECT_FALSE(d.long_exposure());
  // A refused write is answered.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model11ECDriverTest, TriggerModeSwitchAndCountedFrames) {
  CModel11EC& d = StartedAt(2, 0);
  ASSERT_EQ(d.SetExpoTime(10000), S_OK);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0}));  // stop, then the short road with 0
  EXPECT_EQ(StreamResets(mark), 3u);                      // two in the trigger, one after
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  EXPECT_EQ(ReadFrames(d, 3, 2736, 1824, 1, buffer_, 20).size(), 3u);
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF, 0, 0xFFFF}));
}

TEST_P(Model11ECDriverTest, WindowsRegionsAndTheDepthSwitch) {
  CModel11EC& d = StartedAt(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.WriteWindow(5440, 3648, 0, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x5A00), Values{0x280A});  // r 40, B 10 (11 with the rest)
  EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{(11 * 3648) & 0xFFFF});
  EXPECT_EQ(Reg(0xA600), 30u);
  EXPECT_EQ(Reg(0xA800), 0x29u);
  EXPECT_EQ(SensorValues(mark, 0x0071), Values{0});
  // A region: aligned, written, the speed follows its width on 11E6, frames of its size.
  const RoiRect aligned = d.AlignRoi({100, 100, 200, 200});
  const uint32_t rw = uint32_t(aligned.right - aligned.left), rh = uint32_t(aligned.bottom - aligned.top);
  EXPECT_EQ(rw, 240u);
  EXPECT_EQ(rh, E6() ? 160u : 100u);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ(Reg(0xA200), rw / 4);
  EXPECT_EQ(Reg(0xA400), rh);
  EXPECT_EQ(Reg(0xA600), 96u / 4 + 30);
  EXPECT_EQ(d.frame_height(), rh);
  EXPECT_EQ(ValuesOf(mark, 0x8000).back(), ExpectedLine(d.m_speed, 0, false, rw));
  ExpectTransferBlocks(mark, rw, rh, false);
  EXPECT_EQ(ReadFrames(d, 1, rw, rh, 1, buffer_, 20).size(), 1u);
  // The depth switch in the full readout: the sensor's depth rows, the sample path, the
  // stored window again; 11E6's deep full window keeps the sensor's crop rows unwritten.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(SensorValues(mark, 0x0005), Values{0x03});
  EXPECT_EQ(SensorValues(mark, 0x0006), Values{0x30});
  EXPECT_EQ(SensorValues(mark, 0x0007), Values{0x50});
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Reg(0xA200), rw / 4);
  EXPECT_EQ(SensorValues(mark, 0x006F).size(), E6() ? 0u : 1u);
  EXPECT_EQ(Reg(0xA800), E6() ? 100u + 41 : 0x29u);
  ExpectTransferBlocks(mark, rw, rh, true);
  EXPECT_EQ(ReadFrames(d, 1, rw, rh, 2, buffer_, 20).size(), 1u);
  // Outside the full readout only the grid, and no sensor rows.
  ASSERT_EQ(d.StartCamera(1), S_OK);
  const RoiRect binned = d.AlignRoi({3, 5, 100, 20});
  EXPECT_EQ((std::vector<int32_t>{binned.left, binned.top, binned.right, binned.bottom}),
            (std::vector<int32_t>{0, 4, 104, 20}));
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(binned);
  EXPECT_EQ(Reg(0xA600), 20u);
  EXPECT_EQ(Reg(0xA800), 4u + 17);
  EXPECT_TRUE(SensorValues(mark, 0x006F).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model11ECDriverTest, ExposureGainSpeedBlackLevelFanAndThermometer) {
  CModel11EC& d = StartedAt(2, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const ShutterTiming x = Exposure11EC(GetParam().row->law, 10000, d.line_length(), 2, d.frame_height());
  EXPECT_EQ(SensorValues(mark, 0x000B), Values{x.shutter & 0xFF});
  EXPECT_EQ(ValuesOf(mark, 0x5000), Values{x.frame});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0009), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x000A), Values{6});
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3), uint16_t(4)}) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x8000).front(), ExpectedLine(level, 2, false, 2736)) << level;
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0045), Values{40});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(2), S_OK);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0C00), (Values{2, 0}));
  int16_t tenths = 0;
  EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model11ECDriverTest, ARefusedStartTableFailsTheStart) { ExpectARefusedStartTableFailsTheStart(); }

INSTANTIATE_TEST_SUITE_P(Records, Model11ECDriverTest, ::testing::ValuesIn(kRecords),
                         testing::CountRecordName<Row11EC>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
