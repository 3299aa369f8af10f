// The 4640 x 3506 camera without cooling on the third board's FPGA layout (CModel1215):
// its numbers against the camera's (exposure at the frame's edge, with line length 0
// and past 32 bits, gain codes, footer rows, line transfer), then the driver on both
// records' simulated cameras: open on the chip id alone, start at every resolution and
// depth behind the gate with frames of the mode plus 20 rows and the 20-byte trailer,
// exposure, gain, speed, black level, fan, realtime and flush, region, depth change,
// the counted trigger and the long single frame above 5 s with its footer register,
// stop, and what the camera can get wrong.
#include "models/uncooled_b/uncooled_4640.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/a7_first_sim_test.h"
#include "models/common/variant_sim_test_support.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using camsim::Space;
using cooled_a::A7Mode;
using group2::testing::WriteList;
using Values = std::vector<uint32_t>;

constexpr uint8_t kDeepFormat = 2;
constexpr uint32_t kTrailer = 20;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model1215Arithmetic, ExposureLinesAndFrameLength) {
  const struct {
    uint32_t t;
    int32_t l;
    A7Mode mode;
    uint32_t height;
    uint32_t lines, frame, shutter;
  } kCases[] = {
      {1000, 1980, {0, false}, 3506, 27, 3809, 3782},  // 8 bits: window height + 303
      {1000, 1980, {0, false}, 240, 27, 543, 516},     // a region's height
      {1000, 3960, {0, true}, 3506, 14, 3710, 3696},   // deep: 3710
      {1000, 1800, {1, false}, 1750, 30, 2051, 2021},  // binned 2
      {1000, 1800, {2, false}, 1160, 30, 1540, 1510},  // binned 3
      {0, 1980, {0, false}, 3506, 1, 3809, 3808},      // no exposure is one line
      {1000, 0, {0, false}, 3506, 1, 3809, 3808},      // line length 0 divides nothing
      {1000, 0, {1, true}, 1750, 1, 2051, 2050},       // line length 0 binned deep
      {16984, 600, {2, false}, 1160, 1529, 1540, 11},  // the last count the frame holds
      {16995, 600, {2, false}, 1160, 1530, 1540, 10},  // from base - 10 the frame stretches
      {1000000000, 660, {0, false}, 3506, 81818182, 81818192, 10},  // 1000 s
      {4294967295u, 54, {0, false}, 3506, 0xFFFFFFFFu, 0xFFFFFFFFu, 10},  // saturates
      {4294967295u, 1, {0, false}, 3506, 1, 3809, 3808},  // past 32 bits counts as none
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "t " << c.t << " L " << c.l << " index " << int(c.mode.index));
    const cooled_a::A7Exposure e = cooled_a::A7Rev3ExposureOf(c.t, c.l, c.mode, c.height);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
  }
}

TEST(Model1215Arithmetic, GainCodesAreFlooredAndClamped) {
  const struct {
    uint16_t gain;
    A7Mode mode;
    uint16_t code;
  } kCases[] = {
      {100, {0, false}, 160}, {100, {0, true}, 288}, {100, {2, true}, 160},
      {400, {0, false}, 288}, {2000, {0, true}, 565}, {4000, {0, true}, 576},  // clamped above
      {0, {0, true}, 160},  // a gain of 0 takes no logarithm of 0
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "gain " << c.gain << " deep " << c.mode.deep);
    EXPECT_EQ(cooled_a::A7GainCode(c.gain, c.mode, 3.0), c.code);
  }
}

// The footer register moves the start by (K - footer) rows up to 12 (K 17 deep at index
// 0 and at index 1, 15 with 8 bits at index 0 and at index 2); 13 or more moves nothing.
TEST(Model1215Arithmetic, FooterRowsStayWithinThe20RowsAfter) {
  const struct {
    A7Mode mode;
    uint32_t footer, rows;
  } kCases[] = {{{0, true}, 0, 17},  {{0, false}, 0, 15},  {{1, false}, 0, 17}, {{2, true}, 0, 15},
                {{0, true}, 12, 5},  {{0, false}, 12, 3},  {{1, true}, 12, 5},  {{2, false}, 12, 3},
                {{0, true}, 13, 0},  {{0, false}, 13, 0},  {{2, false}, 13, 0}, {{1, true}, 0xFFFF, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.mode.index) << " deep " << c.mode.deep
                                      << " footer " << c.footer);
    const uint32_t rows = cooled_a::A7FooterSkipRows(cooled_a::kA7Rev3Footer, c.mode, c.footer);
    EXPECT_EQ(rows, c.rows);
    EXPECT_LE(rows, 20u);
  }
}

TEST(Model1215Arithmetic, LineTransferOfTheWindow) {
  const struct {
    uint32_t width, lines;
    bool deep;
    uint16_t word, low, high;
  } kCases[] = {
      {4640, 3526, false, 0x0409, 35260, 0},  // 9 blocks and 4 units a line: 10 a line
      {4640, 3526, true, 0x0812, 1458, 1},    // 18 blocks and 8 units: 19 x 3526 = 66994
      {512, 260, false, 0x0001, 260, 0},      // whole blocks only: none more
      {240, 260, false, 0x1E00, 260, 0},      // a region below one block
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "width " << c.width << " deep " << c.deep);
    const cooled_a::A7LineTransfer t = cooled_a::A7LineTransferOf(c.width, c.lines, c.deep);
    EXPECT_EQ(t.word, c.word);
    EXPECT_EQ(t.low, c.low);
    EXPECT_EQ(t.high, c.high);
  }
}

// ---- Driver on the simulated cameras ------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M1215", 726, "SIM-M1215", true},
    {"M1215_USB2", 727, "SIM-M1215-USB2", false},
};

const WriteList kStopRows = {{0x0A00, 0}, {0xB600, 0}, {0xE600, 1}, {0x1200, 5}};
const WriteList kReArm = {{0x06, 0x73FF}, {0x11, 0x3C42}, {0x1C, 0}, {0x00, 0}};

class Model1215DriverTest : public cooled_a::testing::A7FirstSimTest<CUncooled4640, Uncooled4640Row>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CUncooled4640& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel1215); }
  CUncooled4640& OpenWithFooter(uint16_t footer) {
    return OpenWithAnswers(GetParam().record, GetParam().model, kCModel1215,
                           {{Space::kRegister, 0xE200, camsim::ResponderKind::kConstant, footer},
                            {Space::kRegister, 0xE400, camsim::ResponderKind::kConstant, footer}});
  }
  int32_t LineLength(uint16_t level, A7Mode mode) const {
    return cooled_a::A7FirstLineLength(level, mode, GetParam().usb3);
  }
};

TEST_P(Model1215DriverTest, OpensOnTheChipIdAlone) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CUncooled4640& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);  // no version word on this camera
  EXPECT_EQ(d.state().line_length.load(), 6440);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Every resolution and depth: the readout mode, the window and its line transfer
// behind the gate, 0xB400 = 0, video running at the first board's line length on
// 0x4200, the fan as set last; frames of the mode with the 20 rows and the trailer.
TEST_P(Model1215DriverTest, StartsAtEveryResolutionAndDepthAndStreamsTheModeWith20Rows) {
  struct Case {
    uint8_t index, format;
    uint32_t width, height, mode, binning, lines;
  };
  const Case cases[] = {{0, 0, 4640, 3506, 1, 0, 3526}, {0, kDeepFormat, 4640, 3506, 4, 0, 3526},
                        {1, 0, 2304, 1750, 2, 1, 1770}, {1, kDeepFormat, 2304, 1750, 2, 1, 1770},
                        {2, 0, 1536, 1160, 3, 2, 1180}, {2, kDeepFormat, 1536, 1160, 3, 2, 1180}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    CUncooled4640& d = OpenRecord();
    const bool deep = c.format == kDeepFormat;
    StreamOf(c.width, c.height, deep);
    d.m_pixel_format = c.format;
    d.m_fan_speed = deep ? 0 : 2;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    const Values modes = ValuesOf(mark, 0x1200);
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.front(), c.mode);
    EXPECT_EQ(Reg(0x2000), c.binning);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Reg(0xA200), c.width / 4);
    EXPECT_EQ(Reg(0xA400), c.lines);
    const cooled_a::A7LineTransfer t = cooled_a::A7LineTransferOf(c.width, c.lines, deep);
    EXPECT_EQ(Reg(0x5A00), t.word);
    EXPECT_EQ(Reg(0x5C00), t.low);
    EXPECT_EQ(Reg(0x5E00), t.high);
    EXPECT_EQ(ValuesOf(mark, 0x5200).front(), 0u);  // closed first, open at the end
    EXPECT_EQ(Reg(0x5200), 1u);
    EXPECT_EQ(Reg(0xB400), 0u);
    EXPECT_EQ(Reg(0xE800), 0x0014u);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    const int32_t line = LineLength(d.m_speed, {c.index, deep});
    EXPECT_EQ(Reg(0x4200), uint32_t(line));
    EXPECT_EQ(d.state().line_length.load(), line);
    EXPECT_TRUE(ValuesOf(mark, 0x8000).empty());  // the first board's line register is not here
    EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0x0C00, deep ? 0u : 2u}));
    const std::vector<PlbFrame> frames = Frames(d, 3, c.width, c.height, deep ? 2 : 1, kTrailer);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.data, buffer_.data());
      EXPECT_EQ(f.info.flag & 3u, 0u);  // nothing decoded from this trailer
    }
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame))
      EXPECT_EQ(op.length, size_t(c.width) * (c.height + kRowsAfter) * (deep ? 2 : 1) + kTrailer);
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Replug();
  }
}

// The stop runs the trigger's whole stop list before the sensor goes to standby.
TEST_P(Model1215DriverTest, StopIssuesTheTriggerStopListBeforeTheSensorStandby) {
  ExpectStopsTheTriggerAndTheSensor(OpenRecord());
}

TEST_P(Model1215DriverTest, ExposureGainSpeedBlackLevelFanRealtimeAndFlush) {
  CUncooled4640& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3), uint16_t(4)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x4200), Values{uint32_t(LineLength(level, {0, false}))});
  }
  EXPECT_EQ(LineLength(4, {0, false}), 6440);  // past the table
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(Reg(0x4200), GetParam().usb3 ? 1980u : 11880u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  // 27 lines at 1980 ticks (USB 3), 5 at 11880 (USB 2), in the frame of 3506 + 303.
  const uint32_t lines = GetParam().usb3 ? 27 : 5;
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x56, 0}, {0x57, 3809 - lines}}));
  EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0}, {0x4100, 3809}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x52, 160}, {0x54, 0x100}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x1CC, 40}, {0x2CC, 40}}));
  d.m_pixel_format = kDeepFormat;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x52, 288}, {0x54, 0x100}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x1CC, 10}, {0x2CC, 10}}));
  d.m_pixel_format = 0;
  // The fan takes the level as it stands.
  ASSERT_EQ(d.SetFanSpeed(2), S_OK);
  EXPECT_EQ(Reg(0x0C00), 2u);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(Reg(0x0C00), 0u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0x5100), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.DdrFlush(), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x5200, 0}, {0x5200, 1}}));
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1215DriverTest, RegionIsAlignedAndStreamedAtItsSizeAndAllZeroIsTheFrame) {
  CUncooled4640& d = OpenRecord();
  StreamOf(240, 240, false);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetExpoTime(1000), S_OK);
  const RoiRect r = d.AlignRoi({10, 11, 30, 31});
  EXPECT_EQ(r, (RoiRect{0, 10, 240, 250}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(0xA200), 60u);  // 4-pixel units
  EXPECT_EQ(Reg(0xA400), 260u);
  EXPECT_EQ(Reg(0xA600), 13u);
  EXPECT_EQ(Reg(0xA800), 0x14u);
  EXPECT_EQ(Sensor(0x2DC, mark), 45u);
  EXPECT_EQ(Sensor(0x2DD, mark), 300u);
  EXPECT_EQ(Sensor(0x209, mark), 320u);
  EXPECT_EQ(Reg(0x5C00), 260u);
  // The window's height sets the exposure's frame (the speed re-applies it): 240 + 303.
  EXPECT_EQ(Reg(0x4100), 543u);
  buffer_.assign(size_t(240) * (240 + kRowsAfter) + kTrailer, 0);
  mark = cam->trace().Mark();
  for (int i = 0; i < 2; ++i) {
    PlbFrame f;
    f.data = buffer_.data();
    f.use_effective = 1;
    f.effective = r;
    EXPECT_EQ(d.ReadFrame(f, 4640, 3506, nullptr), 1);
  }
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame))
    EXPECT_EQ(op.length, size_t(240) * (240 + kRowsAfter) + kTrailer);
  // All zero, empty or leaving the frame stands for the whole frame of the index.
  for (const RoiRect whole : {RoiRect{}, RoiRect{100, 100, 50, 200}, RoiRect{0, 0, 4641, 3506}}) {
    d.WriteRoiRegisters(whole);
    EXPECT_EQ(Reg(0xA200), 4640u / 4);
    EXPECT_EQ(Reg(0xA400), 3526u);
  }
  EXPECT_EQ(d.AlignRoi({}), (RoiRect{0, 0, 4640, 3506}));
  // At full depth there is no region.
  d.m_pixel_format = kDeepFormat;
  EXPECT_EQ(d.AlignRoi({10, 11, 30, 31}), (RoiRect{0, 0, 4640, 3506}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The depth change closes the gate around 0x0200 and opens it last; at index 0 the
// readout mode is re-programmed, at index 1 video restarts through the trigger (whose
// stop table leaves mode 5).
TEST_P(Model1215DriverTest, DepthChangeAtEachIndexRewritesTheWindowBehindTheGate) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(index));
    CUncooled4640& d = OpenRecord();
    ASSERT_EQ(d.StartCamera(index), S_OK);
    d.m_pixel_format = kDeepFormat;
    const size_t mark = cam->trace().Mark();
    d.SetHighBitDepth(true);
    const Values gate = ValuesOf(mark, 0x5200);
    ASSERT_GE(gate.size(), 2u);
    EXPECT_EQ(gate.front(), 0u);
    EXPECT_EQ(gate.back(), 1u);
    EXPECT_EQ(Reg(0x0200), 1u);
    EXPECT_EQ(Reg(0xA200), index == 0 ? 1160u : 576u);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(ValuesOf(mark, 0x1200), (Values{index == 0 ? 4u : 5u}));
    EXPECT_EQ(Reg(0x4200), uint32_t(LineLength(d.m_speed, {index, true})));
    EXPECT_FALSE(d.state().long_mode.load());
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Replug();
  }
}

// The long window's vertical start 8, the long line length on 0x4200 between the
// speed's; a short frame after it leaves the long mode (0x1200 = 5, the frame memory off,
// then the frame path on) before the normal window.
TEST_P(Model1215DriverTest, CountedTriggerUpTo5SecondsAndTheLongSingleFrameAbove) {
  CUncooled4640& d = OpenRecord();
  ExpectCountedTriggerAndTheLongSingleFrame(
      d, {.line_register = 0x4200,
          .long_vstart = 8,
          .vstart = 0x14,
          .leave = {{0x1200, 5}, {0xB600, 0}, {0xE600, 1}, {0x0A00, 0}}});
  // The long start ran the third board's arming: the frame memory on, the gate open,
  // the sensor released last.
  ASSERT_EQ(d.SetExpoTime(kLongExposureUs), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x1200), Values{5});
  EXPECT_EQ(Reg(0xB600), 1u);
  EXPECT_EQ(Reg(0x5200), 1u);
  EXPECT_EQ(SensorWrites(mark).back(), (std::pair<uint32_t, uint32_t>{0x05, 0x1000}));
}

// After a long-exposure frame the camera's footer register (0xE400 at index 0 deep,
// else 0xE200) moves the data start within the 20 rows after the picture; the sensor
// is re-armed either way.
TEST_P(Model1215DriverTest, LongFrameFooterRegisterMovesTheStartWithinThe20Rows) {
  struct Case {
    uint8_t format;
    uint16_t footer;
    uint32_t rows;
  };
  for (const Case& c : {Case{kDeepFormat, 0, 17}, Case{0, 0, 15}, Case{kDeepFormat, 12, 5},
                        Case{0, 12, 3}, Case{kDeepFormat, 13, 0}, Case{0, 13, 0}, Case{0, 0xFFFF, 0}}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(c.format) << " footer " << c.footer);
    CUncooled4640& d = OpenWithFooter(c.footer);
    const bool deep = c.format == kDeepFormat;
    StreamOf(4640, 3506, deep);
    d.m_pixel_format = c.format;
    d.m_trigger_mode = 1;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    ASSERT_EQ(d.SetExpoTime(kLongExposureUs), S_OK);
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    const size_t mark = cam->trace().Mark();
    const uint32_t bytes = deep ? 2 : 1;
    const std::vector<PlbFrame> frames = Frames(d, 1, 4640, 3506, bytes, kTrailer);
    EXPECT_EQ(frames[0].data, buffer_.data() + size_t(c.rows) * 4640 * bytes);
    EXPECT_EQ(Reads(mark, deep ? 0xE400 : 0xE200), 2u);  // one read is two requests
    EXPECT_EQ(Reads(mark, deep ? 0xE200 : 0xE400), 0u);
    EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}}));
    EXPECT_EQ(SensorWrites(mark), kReArm);
    EXPECT_TRUE(d.state().long_mode.load());  // until the next stop, short trigger or window
    Replug();
  }
}

// A footer the camera refuses must not shift a good frame: the data start stays, the
// failure is logged at error level, and the sensor is still re-armed.
TEST_P(Model1215DriverTest, AFailedFooterReadLeavesTheDataStart) {
  for (const uint8_t format : {uint8_t(0), kDeepFormat}) {
    SCOPED_TRACE(int(format));
    CUncooled4640& d = OpenRecord();
    StreamOf(4640, 3506, format == kDeepFormat);
    const size_t mark = ArmALongFrameRefusingReads(d, format);
    const ostrel::testing::CollectedTrace lines;
    g_private_flag.store(kFlagLevelError);  // error lines only: a line that shows up is one
    const std::vector<PlbFrame> frames = Frames(d, 1, 4640, 3506, format == kDeepFormat ? 2 : 1, kTrailer);
    EXPECT_EQ(frames[0].data, buffer_.data());
    EXPECT_EQ(lines.Count("DataProcess_PSV: footer read failed"), 1u);
    EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}}));
    EXPECT_EQ(SensorWrites(mark), kReArm);
    Replug();
  }
}

// Switching to a trigger mode stops the frames behind a stream reset; back to video
// runs them again.
TEST_P(Model1215DriverTest, TriggerModeSwitchStopsAndRestartsTheFrames) {
  CUncooled4640& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0x0A00), 0u);
  EXPECT_EQ(StreamResets(mark), 2u);  // the window's and the switch's own
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  const WriteList w = Writes(mark);
  ASSERT_GE(w.size(), 4u);
  EXPECT_EQ(WriteList(w.begin(), w.begin() + 4), kStopRows);
}

TEST_P(Model1215DriverTest, AChipIdThatNeverComesFailsTheOpenWithoutAWrite) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCModel1215, 0x1201, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model1215DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ostrel::models::uncooled_b
