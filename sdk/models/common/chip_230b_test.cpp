// The 0x230B sensor-window cameras (Ua07, Ua10, Ua31, Ua33): their arithmetic against
// the cameras' numbers (exposure with a zero line length, gain with its floor, line
// lengths by member, link, depth and width, regions, the window words, the frame words
// check), then the driver on every record's simulated camera: open with the version
// byte or word, start at 8 bits and deep with frames, exposure, gain, speed, depth,
// region, the trigger members' trigger, temperature, stop; and the frame words check on
// a camera of newer firmware, whose torn frames are dropped.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/common/chip_230b.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/frame_words_sim_test.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using testing::Pairs;
using testing::PairsOf;
using testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip230bArithmetic, ExposureCountsBackFromTheMinimumFrame) {
  // Lines are t times k over l, rounded to nearest, and the frame is the larger of v0 and lines +
  // 10; the third number is what is left of the frame. So 10000 * 49.7 / 640 = 776.6 gives 777
  // lines, the frame stays 1260 and 483 remain. At 100 ms, 7766 lines push the frame to 7776 and
  // 10 remain.
  const struct {
    const char* name;
    uint32_t t;
    double k;
    // A zero l and a line count too large for 32 bits both end as one line, not as a division by
    // zero or a wrapped number. The switch to a longer frame lies at v0 - 10: 1249 lines leave 11
    // of 1260, and 1250 leave 10.
    uint32_t l, v0;
    ShutterTiming want;
  } cases[] = {
      {"Ua07 10 ms at L 640, H 1200", 10000, 49.7, 640, 1260, {777, 1260, 483}},
      {"Ua07 100 ms", 100000, 49.7, 640, 1260, {7766, 7776, 10}},
      {"0 us is one line", 0, 49.7, 640, 1260, {1, 1260, 1259}},
      {"the last count-back line", 16084, 49.7, 640, 1260, {1249, 1260, 11}},
      {"the first long exposure", 16097, 49.7, 640, 1260, {1250, 1260, 10}},
      {"line length 0", 10000, 49.7, 0, 1260, {1, 1260, 1259}},
      {"lines past 32 bits", 0xFFFFFFFFu, 49.7, 1, 1260, {1, 1260, 1259}},
      {"Ua10 board clear, 10 ms at 3750", 10000, 23.65, 3750, 1254, {63, 1254, 1191}},
      {"Ua10 board set, 1 s at 1000", 1000000, 49.33, 1000, 1254, {49330, 49340, 10}},
      {"Ua10 line length 0", 1000000, 49.33, 0, 1254, {1, 1254, 1253}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure230b(c.t, c.k, c.l, c.v0), c.want);
  }
}

// Each sensor write packs the register's low byte and its value into one word, with the page in
// the address: {0x1002, 0x9AE3} puts 0xE3 into 0x029A. The writes of 1 and 0 to 0x020C bracket
// each list.
TEST(Chip230bArithmetic, ExposureAndGainWords) {
  // The shutter sent is the count-back, not the exposed lines: 483 is 0x1E3, so 0xE3 goes to
  // 0x029A and 0x01 to 0x029B. The frame length follows in two halves, the high one at 0x4000 and
  // the low one at 0x5000.
  EXPECT_EQ(PairsOf(ExposureList230b({777, 1260, 483})),
            (Pairs{{0x1002, 0x0C01}, {0x1002, 0x9AE3}, {0x1002, 0x9B01}, {0x4000, 0}, {0x5000, 1260}, {0x1002, 0x0C00}}));
  // Values at the limit: the shutter's high byte 0x12 arrives as 0x02, its upper bits masked off,
  // while the frame length fills both 16-bit halves.
  EXPECT_EQ(PairsOf(ExposureList230b({0xFFFFFFF0u, 0xFFFFFFFFu, 0x1234})),
            (Pairs{{0x1002, 0x0C01}, {0x1002, 0x9A34}, {0x1002, 0x9B02}, {0x4000, 0xFFFF}, {0x5000, 0xFFFF},
                   {0x1002, 0x0C00}}));
  // Gain is in percent and is sent in tenths of a decibel, cut to a whole number: 400 is 12.04 dB,
  // so 120 or 0x78; 5000 is 33.98 dB, so 339 or 0x153, split over 0x0404 and 0x0405. Anything
  // below 100 is held at 0 dB, which also keeps a gain of 0 away from the logarithm.
  const struct {
    uint32_t gain;
    uint32_t low, high;
  } gains[] = {{100, 0x0400, 0x0500}, {400, 0x0478, 0x0500}, {5000, 0x0453, 0x0501}, {50, 0x0400, 0x0500},
               {0, 0x0400, 0x0500}};
  for (const auto& g : gains) {
    SCOPED_TRACE(g.gain);
    EXPECT_EQ(PairsOf(GainList230b(g.gain)),
              (Pairs{{0x1002, 0x0C01}, {0x1004, g.low}, {0x1004, g.high}, {0x1002, 0x0C00}}));
  }
}

TEST(Chip230bArithmetic, LineLengthsByMemberLinkDepthAndWidth) {
  // The USB 2 rows scale with the window width: at level 0 and 8 bits, 1920 gives 6144, or 3.2 per
  // pixel. A width of 211 gives 672, the length for 210, so the width is cut to a coarser step
  // first, and a width of 0 gives 0. Deep readout doubles the 8-bit length on USB 3 at level 0,
  // 640 to 1280. Levels 5 and 3, beyond the three used by the other rows, both give 2400.
  const struct {
    uint16_t level;
    bool usb3, deep;
    uint32_t width;
    bool speed230b;
    uint32_t want;
  } cases[] = {
      {0, true, false, 1920, false, 640},  {0, true, true, 1920, false, 1280}, {1, true, true, 1920, false, 960},
      {2, true, false, 1920, false, 320},  {0, true, true, 1920, true, 1120},  {1, true, true, 1920, true, 840},
      {2, true, true, 1920, true, 560},    {1, true, false, 1920, true, 480},  {0, false, false, 1920, false, 6144},
      {5, false, false, 1920, false, 2400}, {1, false, true, 1920, false, 9216}, {2, false, false, 1000, true, 1600},
      {0, false, false, 211, false, 672},  {0, false, false, 0, false, 0},    {3, true, true, 1920, true, 2400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2") << (c.deep ? " deep" : "")
                                      << " W " << c.width << (c.speed230b ? " trigger table" : ""));
    EXPECT_EQ(LineLength230b(c.level, c.usb3, c.deep, c.width, c.speed230b), c.want);
  }
  // Ua10's lengths take the board flag as their last argument and no width. Level 7 still gets an
  // answer, so a level outside the table is harmless to the lookup.
  EXPECT_EQ(LineLengthUa10(0, false, true, true), 8000u);
  EXPECT_EQ(LineLengthUa10(2, true, false, false), 620u);
  EXPECT_EQ(LineLengthUa10(1, false, false, false), 1520u);
  EXPECT_EQ(LineLengthUa10(7, true, true, true), 1240u);
}

TEST(Chip230bArithmetic, RegionsAndWindowWords) {
  // Edges move outwards, the left and right to multiples of 8 and the top and bottom to even
  // lines: 100..500 becomes 96..504 and 101..301 becomes 100..302. A window smaller than 208 x 64
  // grows right and down; at the far corner it is moved back instead, so 1920 - 208 = 1712 becomes
  // the left edge. Four zeros mean the full 1920 x 1200, but a zero right edge with a nonzero
  // bottom is just a small window.
  const struct {
    RoiRect in, want;
  } cases[] = {
      {{3, 5, 100, 20}, {0, 4, 208, 68}},
      {{1800, 1190, 1920, 1200}, {1712, 1136, 1920, 1200}},
      {{0, 0, 0, 0}, {0, 0, 1920, 1200}},
      {{0, 10, 0, 30}, {0, 10, 208, 74}},
      {{100, 101, 500, 301}, {96, 100, 504, 302}},
  };
  for (const auto& c : cases) {
    const RoiRect got = AlignRoi230b(c.in);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
  // The arguments are width, height, left, top and the member's constant. The top goes to the
  // sensor as two bytes (260 is 0x0104, so 0x04 then 0x01) and the height with 16 lines added (64
  // + 16 = 80, 0x50). The left edge goes to 0xA600 with 8 added, 16 + 8 = 24.
  EXPECT_EQ(PairsOf(WindowList230b(208, 64, 16, 260, 0x0014)),
            (Pairs{{0x1003, 0x0002}, {0x1003, 0x0304}, {0x1003, 0x0401}, {0x1003, 0x0750}, {0x1003, 0x0800},
                   {0xA200, 208}, {0xA400, 64}, {0xA600, 24}, {0xA800, 0x0014}}));
}

TEST(Chip230bArithmetic, FrameWordsMustAgree) {
  std::vector<uint8_t> read(32, 0x11);
  EXPECT_TRUE(FrameWordsAgree230b(read));
  // The last of the 32 bytes is changed, which shows that the comparison reaches the very end of
  // the read.
  read[31] = 0x12;
  EXPECT_FALSE(FrameWordsAgree230b(read));
  read.assign(7, 0);  // shorter than the two words: never whole
  EXPECT_FALSE(FrameWordsAgree230b(read));
  // An empty read must be refused before any word is loaded from it.
  EXPECT_FALSE(FrameWordsAgree230b({}));
}

// ---- Driver on the simulated cameras --------------------------------------------------------

struct Record {
  const char* name;
  // Index into Models(); it has to name the same camera as the model string and the link flag
  // beside it.
  size_t record;
  const char* model;
  const Row230b* row;
  bool usb3;
};
// gtest finds this by its name and prints the record's name for a failed parameter instead of the
// raw bytes of the struct.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"Ua07_M1144", 287, "SIM-M1144", &kUa07, true},   {"Ua07_M1144_USB2", 288, "SIM-M1144-USB2", &kUa07, false},
    {"Ua10_M4006", 293, "SIM-M4006", &kUa10, true},   {"Ua10_M4006_USB2", 294, "SIM-M4006-USB2", &kUa10, false},
    {"Ua31_M1152", 422, "SIM-M1152", &kUa31, true},   {"Ua31_M1152_USB2", 423, "SIM-M1152-USB2", &kUa31, false},
    {"Ua33_M1154", 426, "SIM-M1154", &kUa33, true},   {"Ua33_M1154_USB2", 427, "SIM-M1154-USB2", &kUa33, false},
};

// Runs each driver test once per record. Expected line lengths and exposures come from the same
// functions the arithmetic tests pin to literal numbers, so what is tested here is which arguments
// the driver passes and in which order its writes go out.
class Chip230bDriverTest : public cooled_a::testing::SensorWindowSimTest<CUa230b, Row230b>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  CUa230b& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  // The pixel format must be set before StartCamera, whose first write to 0x0200 already depends
  // on it. The failures are EXPECTs because an ASSERT cannot be used in a function that returns a
  // value.
  CUa230b& Started(uint8_t format) {
    CUa230b& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  // The stream goes first, then the driver, then the camera under both. cam is cleared because its
  // trace must not be read after this; a test that opens again calls this first.
  void Unplug() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
  bool Fixed() const { return GetParam().row->start == Start230b::kFixed; }
  bool Triggered() const { return GetParam().row->start == Start230b::kTrigger; }
  // Reads the board flag or the window width from the open driver, so call it after the open or
  // region change whose effect is being checked.
  uint32_t ExpectedLine(const CUa230b& d, uint16_t level, bool deep) const {
    if (Fixed()) return LineLengthUa10(level, GetParam().usb3, deep, d.board_flag());
    return LineLength230b(level, GetParam().usb3, deep, d.window_width(), Triggered());
  }
};

TEST_P(Chip230bDriverTest, OpensOnItsChipIdWithTheVersionByteOrWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  // Ties the table's link flag to the catalogue, since every later USB 2 or USB 3 expectation
  // rests on it.
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CUa230b& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  size_t version_requests = 0;
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kVendorRequest)) version_requests += op.request == 0x10;
  if (Fixed()) {
    EXPECT_EQ(version_requests, 0u);
    EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // one read: two requests
    EXPECT_TRUE(d.board_flag());  // the version word 0x0200
    // Before a start the line length is a fixed initial value, the same on both links; here it is
    // 3750, and 640 for the window boards, although level 0 on USB 2 would give 6144 at full
    // width.
    EXPECT_EQ(d.line_length(), 3750u);
  } else {
    EXPECT_EQ(version_requests, 1u);
    EXPECT_EQ(Reads(0, 0xFEFF), 0u);
    EXPECT_EQ(d.device_version(), 0);  // the simulated firmware is the old one
    EXPECT_EQ(d.line_length(), 640u);
  }
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);  // read anew at each call
  EXPECT_EQ(version, Fixed() ? 0x0200 : 0x0100);
  // With another chip id in the sensor the poll must run to its time-out and answer that error,
  // and the open must not have written a single register by then.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x287A, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

TEST_P(Chip230bDriverTest, StartsAtBothDepthsWithFrames) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    CUa230b& d = Started(format);
    // The depth switch is compared by its first write; the sensor's own register 0x0200, checked
    // further down, is a separate address space and holds standby.
    EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
    EXPECT_EQ(Reg(0x8000), ExpectedLine(d, d.m_speed, deep));
    if (Fixed()) {
      size_t resets = 0;
      for (const camsim::Op& op : cam->trace().Since(0, OpKind::kVendorRequest)) resets += op.request == 0x25;
      EXPECT_EQ(resets, 1u);  // the hardware reset
      EXPECT_EQ(Sensor(0x0205), 0x20u);                  // the board's clock table
      EXPECT_EQ(Sensor(0x02A9), 0x30u);
      EXPECT_EQ(Reg(0x2000), 0u);
      EXPECT_EQ(ValuesOf(0, 0x0A00), Values{1});
      EXPECT_TRUE(ValuesOf(0, 0xA200).empty());
    } else {
      EXPECT_EQ(Sensor(0x02D7), 0x00u);
      EXPECT_EQ(Sensor(0x0831), 0x10u);
      EXPECT_EQ(Sensor(0x0458), Triggered() ? 0x00u : 0x10u);
      EXPECT_EQ(Reg(0xA200), 1920u);
      EXPECT_EQ(Reg(0xA400), 1200u);
      EXPECT_EQ(Reg(0xA600), 8u);
      EXPECT_EQ(Reg(0xA800), GetParam().row->window_constant);
      // 0x0A00 takes a frame count: 0 stops the stream and 0xFFFF lets it run on. The trigger
      // start runs, stops and runs again, hence six writes, while Ua10's board gets a plain 1.
      EXPECT_EQ(ValuesOf(0, 0x0A00), Triggered() ? (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}) : (Values{0, 0xFFFF}));
      if (!Triggered()) {
        EXPECT_EQ(ValuesOf(0, 0x0C00), Values{0});  // no fan level
      }
    }
    EXPECT_EQ(SensorValues(0, 0x0200), (Values{1, 0}));  // standby, then out of it
    // The 10 ms exposure of the start.
    const ShutterTiming x = Exposure230b(10000, Fixed() ? kLineClockUa10Board : kLineClock230b, d.line_length(),
                                         Fixed() ? 1254 : 1260);
    if (!Fixed()) {
      // The two 16-bit registers are joined again, high half from 0x4000, to compare with the
      // frame length.
      EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
    }
    // The simulated Ua10 board, which has no window registers, sends 8-bit frames only.
    if (!Fixed() || !deep) {
      EXPECT_EQ(ReadFrames(d, 2, 1920, 1200, deep ? 2 : 1, buffer_, 4).size(), 2u);
    }
    const size_t mark = cam->trace().Mark();
    d.StopCamera();
    EXPECT_EQ(SensorValues(mark, 0x0200), Values{1});
    // Stopping differs by member: Ua10 writes one 0, the trigger members two, and Ua07 none, so
    // there the standby write just checked is the sensor's stop.
    EXPECT_EQ(ValuesOf(mark, 0x0A00), Fixed() ? Values{0} : Triggered() ? (Values{0, 0}) : Values{});
    if (!Fixed()) {
      EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{0});
    }
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    // Needed so that the second depth opens a fresh camera with an empty trace; the checks from
    // position 0 above count everything since the open.
    Unplug();
  }
}

TEST_P(Chip230bDriverTest, ExposureGainSpeedDepthAndRegion) {
  CUa230b& d = Started(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(100000), S_OK);
  const ShutterTiming x = Exposure230b(100000, Fixed() ? kLineClockUa10Board : kLineClock230b, d.line_length(),
                                       Fixed() ? 1254 : 1260);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
  // The expected value uses the driver's current line length, which depends on link and speed. The
  // low byte of the count-back must be written exactly once, between the 1 and the 0 of 0x020C.
  EXPECT_EQ(SensorValues(mark, 0x029A), Values{x.shutter & 0xFF});
  EXPECT_EQ(SensorValues(mark, 0x020C), (Values{1, 0}));
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_EQ(Sensor(0x0404), 120u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{ExpectedLine(d, 0, false)});
  // The format is changed before SetHighBitDepth, as in a start. The depth change must also send a
  // new line length, because deep lines take longer.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{ExpectedLine(d, 0, true)});
  d.m_pixel_format = 0;
  // Back to 8 bits, since the region part below expects 8-bit line lengths and one byte per pixel.
  d.SetHighBitDepth(false);
  mark = cam->trace().Mark();
  const RoiRect aligned = d.AlignRoi({3, 5, 100, 20});
  d.WriteRoiRegisters(aligned);
  if (Fixed()) {
    // No region of interest: the sensor base's empty answer, nothing written.
    EXPECT_EQ((std::vector<int32_t>{aligned.left, aligned.top, aligned.right, aligned.bottom}),
              (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  } else {
    EXPECT_EQ(Reg(0xA200), 208u);
    EXPECT_EQ(Reg(0xA400), 64u);
    EXPECT_EQ(Reg(0xA600), 8u);
    EXPECT_EQ(Sensor(0x0303, mark), 4u);
    // The height of 64 plus the 16 extra lines; the mark makes sure the value comes from this
    // region change and not from the start.
    EXPECT_EQ(Sensor(0x0307, mark), 80u);
    EXPECT_EQ(d.window_width(), 208u);
    EXPECT_EQ(d.window_height(), 64u);
    // The speed follows the width: on USB 2 the line of a 208-wide window.
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{ExpectedLine(d, 0, false)});
    EXPECT_EQ(ReadFrames(d, 1, 208, 64, 1, buffer_, 4).size(), 1u);
    // Four zeros restore the full window without going through AlignRoi.
    d.WriteRoiRegisters({0, 0, 0, 0});
    EXPECT_EQ(Reg(0xA200), 1920u);
  }
  // 1234 is a marker: a refused temperature call must leave the caller's variable untouched.
  int16_t tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
  EXPECT_EQ(tenths, 1234);
  // No still readout of its own: the still switch sends nothing.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Chip230bDriverTest, SoftwareTriggerOnTheTriggerMembersOnly) {
  CUa230b& d = Started(0);
  size_t mark = cam->trace().Mark();
  if (!Triggered()) {
    EXPECT_EQ(d.SoftwareTrigger(3), E_NOTIMPL);
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
    return;
  }
  // The mode is stored before the call, and the argument holds the opposite value: 1 stored with 0
  // passed stops the stream, and further down 0 stored with 1 passed sets it running.
  d.m_trigger_mode.store(1);
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  EXPECT_EQ(StreamResets(mark), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  // The trigger writes a 0 and then the number of frames asked for, and exactly that many must
  // arrive.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  EXPECT_EQ(ReadFrames(d, 3, 1920, 1200, 1, buffer_, 4).size(), 3u);
  // A start in trigger mode leaves the stream off after its first run.
  d.StopCamera();
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF, 0, 0}));
  d.m_trigger_mode.store(0);
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Ua07's start switches the fan on when the pipeline keeps a fan level; Ua10's board
// (the version word's high byte 2 or 3) chooses its clock table, line lengths and clock.
TEST_P(Chip230bDriverTest, FanLevelAndBoardChoices) {
  if (GetParam().row->start == Start230b::kStreaming) {
    CUa230b& d = OpenRecord();
    // The fan level must be in place before StartCamera, which copies it to 0x0C00; with the
    // default level the same start writes 0.
    d.m_fan_speed = 1;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{1});
    return;
  }
  if (!Fixed()) GTEST_SKIP() << "no fan word, one board";
  // The simulated camera's usual word is 0x0200, so these three add the other accepted high byte,
  // 3, and its neighbours 1 and 4 on either side of the accepted pair.
  for (const uint16_t version : {uint16_t(0x0100), uint16_t(0x0300), uint16_t(0x0400)}) {
    SCOPED_TRACE(::testing::Message() << "version 0x" << std::hex << version);
    const bool board = version == 0x0300;
    CUa230b& d = OpenWithVersion(GetParam().record, GetParam().model, *GetParam().row, version);
    EXPECT_EQ(d.board_flag(), board);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(Sensor(0x02A9, mark), board ? 0x30u : 0x18u);
    // A write to 0x0221 is found in the clock table for the clear flag and not in the other, so it
    // tells the two tables apart even where their values might agree.
    EXPECT_EQ(SensorValues(mark, 0x0221), board ? Values{} : Values{0x01});
    EXPECT_EQ(ValuesOf(mark, 0x8000).back(), LineLengthUa10(d.m_speed, GetParam().usb3, false, board));
    ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);
    const ShutterTiming x = Exposure230b(1000000, board ? kLineClockUa10Board : kLineClockUa10, d.line_length(), 1254);
    EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
    Unplug();
  }
}

// Ua33 answers a refused streaming call of its start; Ua31 goes on and answers 0.
TEST_P(Chip230bDriverTest, ARefusedStreamingCallOfTheTriggerStart) {
  if (!Triggered()) GTEST_SKIP() << "no trigger start";
  // A first start shows how many requests come before the first frame count.
  CUa230b& first = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(first.StartCamera(0), S_OK);
  uint32_t before = 0;
  // Counts the requests up to the first write of 0x0A00, including the one that carried it, as the
  // trace holds a request ahead of the register write it causes.
  for (const camsim::Op& op : cam->trace().Since(mark)) {
    if (op.kind == OpKind::kRegisterWrite && op.address == 0x0A00) break;
    before += op.kind == OpKind::kVendorRequest;
  }
  // A count of 0 would make before - 1 below wrap to 4294967295, and the fault would never strike.
  ASSERT_GT(before, 0u);
  Unplug();
  // The second start has to begin from a fresh open, like the first, or the counted position would
  // no longer point at the same request.
  CUa230b& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_after = before - 1;  // the request that wrote 0x0A00 is the one after them
  // One request is refused and the following ones pass, which is what lets Ua31 finish its start.
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  const HRESULT hr = d.StartCamera(0);
  cam->SetFaults({});
  if (GetParam().row->answers_trigger) {
    EXPECT_TRUE(FAILED(hr));
    EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());  // nothing after the refused call
  } else {
    EXPECT_EQ(hr, S_OK);
    // Of the usual six values the first pair, 0 and 0xFFFF, is missing: the refused 0 also kept
    // its call from sending the 0xFFFF after it.
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));  // the other calls still went
  }
}

// The record's name becomes the test's suffix, so names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Records, Chip230bDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The frame words check on newer firmware --------------------------------------------------

const Record kWindowRecords[] = {
    {"Ua07_M1144", 287, "SIM-M1144", &kUa07, true},
    {"Ua31_M1152_USB2", 423, "SIM-M1152-USB2", &kUa31, false},
    {"Ua33_M1154", 426, "SIM-M1154", &kUa33, true},
};

// Covers one record each of Ua07, Ua31 and Ua33, the members whose open reads the version byte;
// that byte is what makes device_version() 1 here and 0 in the tests above.
class Chip230bFrameWordsTest : public testing::FrameWordsSimTest<CUa230b, Row230b>,
                               public ::testing::WithParamInterface<Record> {};

TEST_P(Chip230bFrameWordsTest, AWholeFrameStartsTheBufferAndATornOneIsDropped) {
  CUa230b& d = OpenNewFirmware(GetParam().record, GetParam().model, *GetParam().row);
  EXPECT_EQ(d.device_version(), 1);
  ExpectWholeFramesKeptAndTornDropped(d);
}

INSTANTIATE_TEST_SUITE_P(Records, Chip230bFrameWordsTest, ::testing::ValuesIn(kWindowRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
