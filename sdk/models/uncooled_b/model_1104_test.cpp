// The 4640 x 3506 cameras on the simpler uncooled board (CModel1104, CModel1102,
// CModel1158): the arithmetic against the cameras' numbers (line lengths by member,
// link, mode and depth; the exposure with line length 0, the count-back edge and the
// stretched frame; gain codes with the floor; black level; mode rows), then the driver
// on all six records' simulated cameras: open within 2 s and a wrong chip id, start at
// every readout and depth with frames, exposure, gain, speed, black level, depth, the
// readout switch and the repeated frame read of 1158, trigger mode and the frame count
// (1104, 1102; 1158 keeps the base's answers), refused start-up writes, fan, stop.
#include "models/uncooled_b/model_1104.h"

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
using Values = std::vector<uint32_t>;
using Pair = std::pair<uint32_t, uint32_t>;

std::vector<Pair> PairsOf(const HwList& l) {
  std::vector<Pair> out;
  for (const HwTriple& t : l.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model1104Arithmetic, LineLengthsByMemberLinkModeAndDepth) {
  const struct {
    const Row1104* row;
    uint16_t level;
    uint8_t mode;
    bool deep, usb3;
    uint32_t line;
  } kCases[] = {
      {&kCModel1104, 0, 0, true, false, 44400},  // 22200 doubled on USB 2
      {&kCModel1104, 0, 0, true, true, 6440},    // deep shorter than 8-bit on USB 3
      {&kCModel1104, 0, 0, false, true, 7800},
      {&kCModel1104, 0, 0, false, false, 25950},
      {&kCModel1104, 3, 0, false, true, 708},
      {&kCModel1104, 3, 0, true, true, 1320},
      {&kCModel1104, 3, 1, false, true, 660},
      {&kCModel1104, 3, 1, true, true, 780},
      {&kCModel1104, 1, 1, true, false, 14400},  // 7200 doubled in every mode
      {&kCModel1104, 2, 2, false, false, 3120},
      {&kCModel1104, 2, 2, true, false, 6240},
      {&kCModel1104, 3, 2, false, true, 780},
      {&kCModel1104, 4, 0, false, true, 6440},  // past the table
      {&kCModel1102, 1, 0, true, true, 3220},
      {&kCModel1102, 2, 0, false, false, 9720},
      {&kCModel1158, 0, 0, false, true, 5160},
      {&kCModel1158, 0, 0, true, true, 4400},
      {&kCModel1158, 0, 1, false, true, 3600},
      {&kCModel1158, 0, 1, true, true, 4800},
      {&kCModel1158, 2, 2, false, true, 960},
      {&kCModel1158, 1, 0, false, false, 12960},  // the others' USB 2 columns
      {&kCModel1158, 0, 0, true, false, 44400},
      {&kCModel1158, 3, 0, false, true, 6440},  // 1158 has three levels
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(LineLength1104(*c.row, c.level, c.mode, c.deep, c.usb3), c.line)
        << c.row->frame.label << " level " << c.level << " mode " << int(c.mode) << " deep "
        << c.deep << " usb3 " << c.usb3;
  }
}

TEST(Model1104Arithmetic, ExposureCountsBackFromTheModesFrame) {
  const struct {
    uint32_t t, l;
    uint8_t mode;
    bool deep;
    uint32_t lines, shutter, frame;
  } kCases[] = {
      {1000, 7800, 0, false, 8, 3801, 3809},  // 1000 x 588.929 / 78000 + 0.5
      {1000, 6440, 0, true, 8, 3702, 3710},   // m = 6 at mode 0 deep
      {1000, 2832, 1, false, 21, 2030, 2051},
      {1000, 1932, 2, true, 30, 1510, 1540},  // m = 5 off mode 0
      {0, 7800, 0, false, 1, 3808, 3809},     // no exposure is one line
      {10000, 0, 0, false, 1, 3808, 3809},    // line length 0 divides nothing
      {10000, 0, 1, true, 1, 2050, 2051},
      {503027, 7800, 0, false, 3798, 11, 3809},              // last count-back line
      {503100, 7800, 0, false, 3799, 10, 3809},              // from V - 10 the frame grows
      {1000000000u, 660, 1, false, 89231667, 10, 89231677},  // the frame grows
      {0xFFFFFFFFu, 1, 0, false, 0, 0, 0},                   // past 32 bits: checked below
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message()
                 << "t " << c.t << " L " << c.l << " mode " << int(c.mode) << " deep " << c.deep);
    const cooled_b::Exposure4640 x = ExposureOf1104(c.t, c.l, c.mode, c.deep);
    if (c.lines == 0) {
      EXPECT_EQ(x.lines, 1u);  // a count past 32 bits is none, then one line
      EXPECT_EQ(x.frame, 3809u);
      continue;
    }
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(PairsOf(x.list), (std::vector<Pair>{{0x56, 0},
                                                  {0x57, c.shutter & 0x1FFF},
                                                  {0x4000, c.frame >> 16},
                                                  {0x5000, c.frame & 0xFFFF}}));
  }
}

TEST(Model1104Arithmetic, GainCodesBlackLevelAndModeRows) {
  const struct {
    uint16_t gain;
    uint8_t mode;
    bool deep;
    uint32_t code;
  } kGains[] = {{100, 0, false, 160}, {100, 0, true, 288},   {100, 1, true, 160},
                {0, 0, false, 160},   {50, 0, true, 288},    {200, 0, false, 224},
                {2000, 0, true, 565}, {10000, 0, true, 576}, {65535, 2, false, 576}};
  for (const auto& c : kGains) {
    EXPECT_EQ(PairsOf(GainList1104(c.gain, c.mode, c.deep)),
              (std::vector<Pair>{{0x52, c.code}, {0x54, 0x100}}))
        << "gain " << c.gain << " mode " << int(c.mode) << " deep " << c.deep;
  }
  EXPECT_EQ(BlackLevel1104(10, 0, false), 40u);
  EXPECT_EQ(BlackLevel1104(10, 1, false), 40u);
  EXPECT_EQ(BlackLevel1104(10, 1, true), 2u);
  EXPECT_EQ(BlackLevel1104(10, 0, true), 10u);
  EXPECT_EQ(PairsOf(ModeRegisters1104(0, false)), (std::vector<Pair>{{0x2000, 0}, {0x1200, 1}}));
  EXPECT_EQ(PairsOf(ModeRegisters1104(0, true)), (std::vector<Pair>{{0x2000, 0}, {0x1200, 4}}));
  EXPECT_EQ(PairsOf(ModeRegisters1104(1, true)), (std::vector<Pair>{{0x2000, 1}, {0x1200, 2}}));
  EXPECT_EQ(PairsOf(ModeRegisters1104(2, false)), (std::vector<Pair>{{0x2000, 2}, {0x1200, 3}}));
}

// ---- Driver on the simulated cameras --------------------------------------------------------

struct Record {
  const char* name;
  const char* key;
  size_t record;
  const char* model;
  const Row1104* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

const Record kRecords[] = {
    {"M1104", "M1104", 722, "SIM-M1104", &kCModel1104, true},
    {"M1104_USB2", "M1104", 723, "SIM-M1104-USB2", &kCModel1104, false},
    {"M1102", "M1102", 728, "SIM-M1102", &kCModel1102, true},
    {"M1102_USB2", "M1102", 729, "SIM-M1102-USB2", &kCModel1102, false},
    {"M1158", "M1158", 957, "SIM-M1158", &kCModel1158, true},
    {"M1158_USB2", "M1158", 958, "SIM-M1158-USB2", &kCModel1158, false},
};

class Model1104DriverTest : public cooled_a::testing::SensorWindowSimTest<CModel1104, Row1104>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CModel1104& OpenRecord() { return Open(GetParam().record, GetParam().model, Row()); }
  CModel1104& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CModel1104& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    return d;
  }
  const Row1104& Row() const { return *GetParam().row; }
  bool Usb3() const { return GetParam().usb3; }
  bool Continuous() const { return Row().start == Start1104::kContinuous; }
};

TEST_P(Model1104DriverTest, OpensOnItsChipIdAndAWrongOneWritesNothing) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_STREQ(r.family, GetParam().key);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, Usb3());
  CModel1104& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(d.line_length(), 6440u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x1201, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

TEST_P(Model1104DriverTest, StartsAtEveryReadoutAndDepth) {
  struct Mode {
    uint8_t index;
    uint32_t readout_8, readout_deep;
  };
  for (const Mode& m : {Mode{0, 1, 4}, Mode{1, 2, 2}, Mode{2, 3, 3}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CModel1104& d = Started(m.index, format);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{m.index});
      EXPECT_EQ(ValuesOf(0, 0x1200), Values{deep ? m.readout_deep : m.readout_8});
      EXPECT_EQ(SensorValues(0, 0x11), (Values{0x3C40, 0x3C43}));
      EXPECT_EQ(Sensor(0x2D), 0x1041u);
      EXPECT_EQ(Sensor(0x1CC), 0u);
      EXPECT_EQ(Sensor(0x2CC), 0u);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(d.line_length(), LineLength1104(Row(), d.m_speed, m.index, deep, Usb3()));
      EXPECT_EQ(Reg(0x8000), d.line_length());
      EXPECT_EQ(ValuesOf(0, 0x0C00), Values{d.m_fan_speed != 0 ? 1u : 0u});  // the fan as set
      if (Continuous()) {
        EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
      } else {
        // Run, 600 ms, stop, then run in video mode; the 1 ms exposure first.
        EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));
        // The forced speed brings the caller's exposure; the 1 ms one is the last before the run.
        EXPECT_EQ(ValuesOf(0, 0x5000).back(),
                  ExposureOf1104(1000, d.line_length(), m.index, deep).frame);
      }
      // The simulator sends two-byte samples only for a programmed window, which these
      // full-frame cameras never write: frames are read at 8 bits.
      if (m.index == 0 && !deep) {
        const std::vector<PlbFrame> frames = ReadFrames(d, 2, 4640, 3506, 1, buffer_, 4);
        EXPECT_EQ(frames.size(), 2u);
      }
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{0});
      EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
      EXPECT_EQ(Sensor(0x00, mark), 0u);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model1104DriverTest, ExposureGainSpeedBlackLevelAndFan) {
  CModel1104& d = Started();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const cooled_b::Exposure4640 x = ExposureOf1104(10000, d.line_length(), 0, false);
  EXPECT_EQ(Sensor(0x57, mark), x.shutter);
  EXPECT_EQ(ValuesOf(mark, 0x5000), Values{x.frame});
  EXPECT_EQ(ValuesOf(mark, 0x4000), Values{0});
  // 1000 s stretches the frame past 16 bits.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000000000u), S_OK);
  const cooled_b::Exposure4640 long_x = ExposureOf1104(1000000000u, d.line_length(), 0, false);
  EXPECT_EQ(ValuesOf(mark, 0x4000), Values{long_x.frame >> 16});
  EXPECT_EQ(Sensor(0x57, mark), 10u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(Sensor(0x52, mark), 160u);
  EXPECT_EQ(Sensor(0x54, mark), 0x100u);
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);  // the floor: 100 %
  EXPECT_EQ(Sensor(0x52, mark), 160u);
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x8000).back(), LineLength1104(Row(), level, 0, false, Usb3()))
        << level;
  }
  mark = cam->trace().Mark();
  const HRESULT black = d.SetBlackLevel(10);
  if (Continuous()) {
    EXPECT_EQ(Sensor(0x1CC, mark), 0xFFFFu);  // the base's: no sensor write
  } else {
    EXPECT_EQ(black, S_OK);
    EXPECT_EQ(Sensor(0x1CC, mark), 40u);
    EXPECT_EQ(Sensor(0x2CC, mark), 40u);
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(3), S_OK);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0C00), (Values{1, 0}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1104DriverTest, DepthSwitchRerunsTheFullReadout) {
  CModel1104& d = Started();
  size_t mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x1200), Values{4});
  EXPECT_EQ(Sensor(0x2D, mark), 0x1041u);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(ValuesOf(mark, 0x0A00),
            Continuous() ? (Values{0, 0xFFFF}) : (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));
  EXPECT_EQ(d.line_length(), LineLength1104(Row(), d.m_speed, 0, true, Usb3()));
  EXPECT_EQ(Sensor(0x52, mark), 288u);  // the gain again at mode 0 deep
  // Off mode 0 only the depth and the speed.
  ASSERT_EQ(d.StopCamera(), S_OK);
  ASSERT_EQ(d.StartCamera(1), S_OK);
  mark = cam->trace().Mark();
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  EXPECT_TRUE(ValuesOf(mark, 0x1200).empty());
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength1104(Row(), d.m_speed, 1, false, Usb3())});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1104DriverTest, TriggerModeAndFrameCountOrTheBasesAnswers) {
  CModel1104& d = Started(0, 0, Continuous() ? 0 : 1);
  size_t mark = cam->trace().Mark();
  if (Continuous()) {
    // No trigger input: nothing reaches the frame count, the stream runs on.
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(3)));
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
    EXPECT_EQ(Sensor(0x0A, mark), 0xFFFFu);
    return;
  }
  EXPECT_EQ(Reg(0x0A00), 0u);  // a trigger start stops after the run
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  EXPECT_EQ(Sensor(0x0A, mark), 1u);
  EXPECT_EQ(ReadFrames(d, 3, 4640, 3506, 1, buffer_, 4).size(), 3u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.TriggerFrames(0), S_OK);  // 0 stops
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  // A refused write is answered and stops the rest.
  camsim::Faults faults;
  faults.stall_next = 64;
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
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// 1158's readout switch: the sensor reset and wake, the mode rows, gain, set-up and speed,
// then the stream again; the others keep the skeleton's empty switch.
TEST_P(Model1104DriverTest, ReadoutSwitchOf1158) {
  CModel1104& d = Started();
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  if (!Continuous()) {
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
    return;
  }
  EXPECT_EQ(d.m_resolution, 2);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0x1200), Values{3});
  EXPECT_EQ(SensorValues(mark, 0x11), (Values{0x3C40, 0x3C43}));
  EXPECT_EQ(Sensor(0x00, mark), 0u);
  EXPECT_EQ(Sensor(0x52, mark), 160u);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength1104(Row(), d.m_speed, 2, false, Usb3())});
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0xFFFF}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A frame the pipeline asks to have repeated: 1158 reads it twice and hands on the
// second, the others read once.
TEST_P(Model1104DriverTest, ARepeatedFrameRequestReadsTwiceOn1158) {
  CModel1104& d = Started();
  buffer_.assign(size_t(4640) * 3506 + 4, 0);
  PlbFrame f;
  f.data = buffer_.data();
  f.pixel_format = 0;
  f.still = 1;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.ReadFrame(f, 4640, 3506, nullptr), 1);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), Continuous() ? 2u : 1u);
}

// A refused first sensor write ends every member's start before the mode rows; 1102
// also ends on a refused set-up list, where 1104 starts all the same.
TEST_P(Model1104DriverTest, ARefusedStartUpWriteEndsTheStart) {
  CModel1104& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());
  // The set-up list's first row (0x2D) refused: found by moving the refusal along the
  // start until the wake went through and 0x2D did not.
  bool found = false;
  for (uint32_t after = 1; after < 64 && !found; ++after) {
    faults = {};
    faults.stall_after = after;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    mark = cam->trace().Mark();
    const HRESULT hr = d.StartCamera(0);
    cam->SetFaults({});
    if (SensorValues(mark, 0x11).size() != 2 || ValuesOf(mark, 0x2000).empty() ||
        !SensorValues(mark, 0x2D).empty())
      continue;
    found = true;
    SCOPED_TRACE(::testing::Message() << "refused after " << after);
    if (Row().start == Start1104::kMono) {
      EXPECT_EQ(hr, S_OK);  // 1104 starts all the same
      EXPECT_EQ(ValuesOf(mark, 0x0200), Values{0});
    } else {
      EXPECT_TRUE(FAILED(hr));
      EXPECT_TRUE(ValuesOf(mark, 0x0200).empty());
    }
  }
  EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Records, Model1104DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
