// The 3840 x 2160 camera on the 0x485A board (CModel1302): its arithmetic against the
// camera's numbers (exposure with line length 0, the count-back edge and the saturated
// frame length; line lengths by version, mode, depth and USB; frame units; black level;
// window rows; regions; the trailer's counter and time stamp), then the driver on both
// records' simulated cameras: open with the version word, start at both modes and
// depths with stamped frames, exposure, gain, speed, conversion gain, black level,
// fan, realtime, thermometer, region, depth, trigger mode with its one-frame start and
// a software trigger of 3, stop.
#include "models/uncooled_b/model_1302.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/frame/raw_frame.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using camsim::Space;
using Values = std::vector<uint32_t>;
using Pair = std::pair<uint32_t, uint32_t>;

// Keeps the order of the list and only the register and value of each row, so a comparison through
// it fails on a swapped, lost or extra row but says nothing about what else a triple holds.
std::vector<Pair> PairsOf(const HwList& l) {
  std::vector<Pair> out;
  for (const HwTriple& t : l.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model1302Arithmetic, ExposureCountsBackFromTheModesFrame) {
  // Lines are t x K / L + 0.5 truncated, and the shutter is the frame minus the lines. For 10000
  // us at 34.783 and L 716 that is 485.8 + 0.5, so 486 lines and 2250 - 486 = 1764. The unbinned
  // frame is the height plus 90: 2160 gives 2250 and 372 gives 462. Once the lines reach the frame
  // minus 6 the shutter stays at 6 and the frame becomes lines + 6.
  const struct {
    uint32_t t;
    double k;
    uint32_t l, h;
    uint8_t mode;
    uint32_t lines, shutter, frame;
  } kCases[] = {
      {10000, 34.783, 716, 2160, 0, 486, 1764, 2250},
      {0, 32.0, 676, 2160, 0, 1, 2249, 2250},              // no exposure is one line
      {10000, 32.0, 0, 2160, 0, 1, 2249, 2250},            // line length 0 divides nothing
      {10000, 34.783, 0, 1080, 1, 1, 2249, 2250},          // line length 0 binned
      {70109, 32.0, 1000, 2160, 0, 2243, 7, 2250},         // last count-back line
      {70125, 32.0, 1000, 2160, 0, 2244, 6, 2250},         // from base - 6 the frame grows
      {1000, 32.0, 468, 372, 0, 68, 394, 462},             // a window counts from its height
      {1000, 32.0, 468, 372, 1, 68, 2182, 2250},           // binned: 2250 whatever the window
      {3600000000u, 34.783, 234, 1080, 1, 535123077, 6, 535123083},  // the longest exposure
      {0xFFFFFFFCu, 32.0, 32, 2160, 0, 0xFFFFFFFCu, 6, 0xFFFFFFFFu}, // frame length saturates
      {4294967295u, 34.783, 34, 2160, 0, 1, 2249, 2250},   // past 32 bits counts as none
  };
  // Each row is checked twice, as numbers and as the sensor writes made from them, so a right
  // shutter that is split wrongly into bytes still fails.
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "t " << c.t << " K " << c.k << " L " << c.l << " mode " << int(c.mode));
    const Exposure1302 x = ExposureOf1302(c.t, c.k, c.l, c.h, c.mode);
    EXPECT_EQ(x.timing.lines, c.lines);
    EXPECT_EQ(x.timing.shutter, c.shutter);
    EXPECT_EQ(x.timing.frame, c.frame);
    // The shutter is sent low byte first in 20 bits, the last byte masked to four. 1764 is 0x6E4
    // and goes out as 0xE4, 0x06, 0x00. The 1 and 0 into 0x3001 must enclose the three bytes. The
    // frame length is not in this list; the driver tests look for it in 0x4000 and 0x5000.
    const uint32_t s = c.shutter;
    EXPECT_EQ(PairsOf(x.sensor), (std::vector<Pair>{{0x3001, 1},
                                                    {0x3050, s & 0xFF},
                                                    {0x3051, (s >> 8) & 0xFF},
                                                    {0x3052, (s >> 16) & 0x0F},
                                                    {0x3001, 0}}));
  }
  // The two neighbouring version words pin the exact step at which the clock changes, so a
  // comparison that is off by one swaps the results.
  EXPECT_DOUBLE_EQ(SensorClock1302(0x0102), 34.783);
  EXPECT_DOUBLE_EQ(SensorClock1302(0x0103), 32.0);
}

TEST(Model1302Arithmetic, LineLengthsByVersionModeDepthAndUsb) {
  // Deep samples are not simply twice the 8-bit length: at version 0x103 on USB 3, level 0 goes
  // from 676 to 1368, not 1352, while level 1 goes from 444 to 888. The lengths therefore have to
  // be looked up by depth. Levels past 2 fall back to 500, and in the full mode on USB 2 that
  // fallback doubles to 1000 for deep samples, while the binned deep row on USB 3 keeps 500.
  const struct {
    uint16_t level;
    uint8_t mode;
    bool deep, usb3;
    uint16_t version;
    uint32_t line;
  } kCases[] = {
      {0, 0, false, true, 0x102, 716}, {1, 0, false, true, 0x102, 476}, {2, 0, false, true, 0x102, 358},
      {0, 0, true, true, 0x102, 1432}, {1, 0, true, true, 0x102, 952},  {2, 0, true, true, 0x102, 716},
      {0, 0, false, true, 0x103, 676}, {1, 0, false, true, 0x103, 444}, {2, 0, false, true, 0x103, 326},
      {0, 0, true, true, 0x103, 1368}, {1, 0, true, true, 0x103, 888},  {2, 0, true, true, 0x103, 652},
      {0, 1, false, true, 0x102, 468}, {1, 1, true, true, 0x103, 312},  {2, 1, false, true, 0x200, 234},
      {0, 0, false, false, 0x103, 15040}, {1, 0, false, false, 0x102, 10120}, {2, 0, false, false, 0x103, 6800},
      {0, 0, true, false, 0x103, 30080},  {0, 1, false, false, 0x103, 3520},  {1, 1, false, false, 0x103, 2352},
      {2, 1, true, false, 0x103, 3520},
      {3, 0, false, true, 0x103, 500}, {7, 1, true, true, 0x102, 500}, {3, 0, false, false, 0x103, 500},
      {3, 0, true, false, 0x103, 1000},  // 500 doubled as well
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(LineLength1302(c.level, c.mode, c.deep, c.usb3, c.version), c.line)
        << "level " << c.level << " mode " << int(c.mode) << " deep " << c.deep << " usb3 " << c.usb3
        << " version " << c.version;
  }
}

TEST(Model1302Arithmetic, FrameUnitsAndBlackLevel) {
  // Units are whole blocks of 512 bytes, and the rest is the remaining bytes / 8 + 8. 312 x 372 in
  // 8 bits is 116064 bytes: 226 blocks and 352 bytes over, hence 352 / 8 + 8 = 52. A size that
  // divides evenly, and an empty one, still gives a rest of 8. The 0xFFFF square in deep samples
  // is 8589672450 bytes, which a 32-bit product would wrap.
  const struct {
    uint32_t w, h;
    bool deep;
    FrameUnits1302 units;
  } kUnits[] = {
      {3840, 2160, false, {16200, 8}}, {3840, 2160, true, {32400, 8}}, {312, 372, false, {226, 52}},
      {1920, 1080, true, {8100, 8}},   {0, 0, false, {0, 8}},          {0, 0, true, {0, 8}},
      {0xFFFF, 0xFFFF, true, {16776704, 8}},  // the product in 64 bits, units past 16 bits
  };
  for (const auto& c : kUnits) {
    EXPECT_EQ(FrameUnitsOf1302(c.w, c.h, c.deep), c.units) << c.w << " x " << c.h << " deep " << c.deep;
  }
  // In 8 bits the level is multiplied by 8; in deep samples it is halved and the fraction dropped,
  // so 2047 gives 1023.
  EXPECT_EQ(BlackLevel1302(10, false), 80u);
  EXPECT_EQ(BlackLevel1302(100, false), 800u);
  EXPECT_EQ(BlackLevel1302(10, true), 5u);
  EXPECT_EQ(BlackLevel1302(2047, true), 1023u);
}

TEST(Model1302Arithmetic, WindowRowsOfBothModes) {
  // In the full mode the sensor gets the window as low and high bytes, with 48 added to each size:
  // 3840 + 48 is 0x0F30 and 2160 + 48 is 0x08A0. The camera's own width register counts groups of
  // four pixels, 3840 / 4 = 960.
  EXPECT_EQ(PairsOf(WindowList1302(3840, 2160, 0, 0, 0)),
            (std::vector<Pair>{{0x303C, 0},
                               {0x303D, 0},
                               {0x303E, 0x30},
                               {0x303F, 0x0F},
                               {0x3044, 0},
                               {0x3045, 0},
                               {0x3046, 0xA0},
                               {0x3047, 0x08},
                               {0xA200, 960},
                               {0xA400, 2160},
                               {0xA600, 9},
                               {0xA800, 14}}));
  // The list writes the x it is given. Counting it from the right edge is the driver's job: 3528
  // is 3840 - 312, the mirrored place of a 312 wide window at column 0.
  const HwList crop = WindowList1302(312, 372, 3528, 300, 0);
  EXPECT_EQ(PairsOf(crop).at(0), Pair(0x303C, 3528 & 0xFF));
  EXPECT_EQ(PairsOf(crop).at(1), Pair(0x303D, 3528 >> 8));
  EXPECT_EQ(PairsOf(crop).at(7), Pair(0x3047, (372 + 48) >> 8));
  // Binned, the list has no sensor rows at all, so the offsets go to the camera registers alone:
  // (100 + 4) / 4 = 26 and 20 + 6 = 26.
  EXPECT_EQ(PairsOf(WindowList1302(1920, 1080, 100, 20, 1)),
            (std::vector<Pair>{{0xA200, 480}, {0xA400, 1080}, {0xA600, 26}, {0xA800, 26}}));
}

TEST(Model1302Arithmetic, RegionsRoundAndGrowInTheFullMode) {
  // The full mode never yields less than 312 x 372 in these cases: 10..100 by 11..40 starts at 0,
  // 8 and ends at 312, 380. At the far corner there is no room to the right or below, so the start
  // moves instead, to 3840 - 312 = 3528 and 2160 - 372 = 1788. An all-zero region becomes the
  // whole frame in the full mode but stays all zero when binned.
  const struct {
    RoiRect in;
    uint8_t mode;
    RoiRect out;
  } kCases[] = {
      {{10, 11, 100, 40}, 0, {0, 8, 312, 380}},
      {{0, 0, 0, 0}, 0, {0, 0, 3840, 2160}},
      {{3800, 2100, 3840, 2160}, 0, {3528, 1788, 3840, 2160}},  // grown toward the side with room
      {{10, 11, 100, 40}, 1, {0, 8, 120, 40}},                   // binned: only rounded
      {{0, 0, 0, 0}, 1, {0, 0, 0, 0}},
  };
  for (const auto& c : kCases) {
    const RoiRect r = AlignRoi1302(c.in, c.mode);
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int32_t>{c.out.left, c.out.top, c.out.right, c.out.bottom}))
        << "mode " << int(c.mode) << " in " << c.in.left << "," << c.in.top << "," << c.in.right << ","
        << c.in.bottom;
  }
}

TEST(Model1302Arithmetic, StartTablesHaveTheirRowsAndTellingValues) {
  // The sizes catch a lost or extra row. The values are fetched by position, so a row put in
  // before index 13 of table A or index 9 of table B also breaks these checks, even when its
  // content is right.
  EXPECT_EQ(StartTableA1302(0).size(), 26u);
  EXPECT_EQ(StartTableA1302(0)[13], 0xC0);
  EXPECT_EQ(StartTableA1302(1)[13], 0x9B);
  EXPECT_EQ(CommonTable1302().size(), 56u);
  EXPECT_EQ(StartTableB1302(0).size(), 74u);
  EXPECT_EQ(StartTableB1302(1).size(), 80u);
  EXPECT_EQ(StartTableB1302(0)[9], 0x04);  // 0x301C
  EXPECT_EQ(StartTableB1302(1)[9], 0x00);
}

// The trailer's counter 20 bytes and its tick count 12 bytes before the end; a tick
// count of 1000 is a time stamp of 10.
TEST(Model1302Arithmetic, TheTrailerCarriesCounterAndTimeStamp) {
  // The form is looked up by version word and may come back null, so the ASSERT has to stand
  // before the dereference below.
  const TrailerForm* form = TrailerFor(kCModel1302.frame.trailer, 0x0103);
  ASSERT_NE(form, nullptr);
  // 100 bytes stand for the frame and 68 follow it. The offsets count from the end of the read, so
  // the same positions hold whatever the frame size is.
  std::vector<uint8_t> read(100 + 68, 0);
  const size_t end = read.size();
  // Both numbers are stored low byte first: 1000 is 0x03E8, so 0xE8 goes in at 12 before the end
  // and 0x03 at 11.
  read[end - 20] = 0x34, read[end - 19] = 0x12;         // counter 0x1234
  read[end - 12] = 1000 & 0xFF, read[end - 11] = 1000 >> 8;  // 1000 ticks
  PlbFrameInfo info{};
  ASSERT_TRUE(DecodeTrailer(*form, read, 100, 0, info));
  EXPECT_EQ(info.seq, 0x1234u);
  EXPECT_EQ(info.timestamp, 10u);
  EXPECT_EQ(info.flag & 3u, 3u);  // counter and time stamp valid
  // 199 / 100 is 1.99. Rounding to nearest would give 2, so this value tells truncation from
  // rounding where 1000 could not.
  read[end - 12] = 199, read[end - 11] = 0;  // truncated
  ASSERT_TRUE(DecodeTrailer(*form, read, 100, 0, info));
  EXPECT_EQ(info.timestamp, 1u);
}

// ---- Driver on the simulated cameras --------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  // The expected link type is written down here rather than taken from the catalogue, so the open
  // test can hold the catalogue's USB 3 flag against it.
  bool usb3;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Record. Without it a failing parameter is printed as raw bytes.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

// The numbers are positions in the model catalogue, so a record inserted ahead of them shifts
// both. The family check in the open test shows such a shift.
const Record kRecords[] = {
    {"M1302", 714, "SIM-M1302", true},
    {"M1302_USB2", 715, "SIM-M1302-USB2", false},
};

class Model1302DriverTest : public cooled_a::testing::SensorWindowSimTest<CModel1302, Row1302>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CModel1302& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel1302); }
  // Format and trigger mode are set before StartCamera because the start itself acts on them: it
  // writes the depth register, and in trigger mode it releases a single frame. The checks are
  // EXPECT and not ASSERT because a fatal assertion needs a function that returns void.
  CModel1302& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CModel1302& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  // Gives the last value written since the mark. With no write it gives 0xFFFF, which no
  // single-byte expectation can equal, so a missing write fails the comparison instead of passing
  // as 0.
  uint32_t SensorReg(uint32_t reg, size_t mark = 0) const {
    const Values v = SensorWrites(mark, reg);
    return v.empty() ? 0xFFFF : v.back();
  }
  // Filters by address space as well as address, since the trace also carries the camera's own
  // register writes. The order of the writes is kept, which lets the tests check the 1 and 0
  // around a sensor update.
  Values SensorWrites(size_t mark, uint32_t reg) const {
    Values out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite))
      if (op.space == Space::kSonyI2c && op.address == reg) out.push_back(op.value);
    return out;
  }
  bool Usb3() const { return GetParam().usb3; }
};

TEST_P(Model1302DriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_STREQ(r.family, "M1302");
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, Usb3());
  CModel1302& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.version(), 0x0103);
  EXPECT_DOUBLE_EQ(d.clock(), 32.0);
  // This is the line length held before a start has chosen one; it is not the result of a speed
  // level.
  EXPECT_EQ(d.line_length(), 1000u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  // A wrong chip id times out with 0x8007001F and writes nothing.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCModel1302, 0x485B, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

// An older board's version word chooses the early clock and its own line lengths.
TEST_P(Model1302DriverTest, TheVersionWordChoosesClockAndLineLength) {
  // The version is fixed at the open, so the older board needs its own open. Setting level 0
  // explicitly makes the expected length independent of the speed the driver starts with.
  CModel1302& d = OpenWithVersion(GetParam().record, GetParam().model, kCModel1302, 0x0102);
  EXPECT_EQ(d.version(), 0x0102);
  EXPECT_DOUBLE_EQ(d.clock(), 34.783);
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  // Only USB 3 shows the version here: level 0 is 716 for 0x0102 and 676 for 0x0103, while USB 2
  // has 15040 for both.
  EXPECT_EQ(Reg(0x8000), Usb3() ? 716u : 15040u);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Reg(0x5000), ExposureOf1302(10000, 34.783, d.line_length(), 2160, 0).timing.frame & 0xFFFF);
}

TEST_P(Model1302DriverTest, StartsAtBothModesAndDepthsWithFramesPacedAndStamped) {
  struct Mode {
    uint8_t index;
    uint32_t width, height, mode_byte, h311c;
  };
  // The last two columns are the sensor values that tell the modes apart, for 0x301C and 0x311C.
  for (const Mode& m : {Mode{0, 3840, 2160, 0x04, 0xC0}, Mode{1, 1920, 1080, 0x00, 0x9B}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CModel1302& d = Started(m.index, format);
      // These lists count from mark 0 and so include the open. An exact list also fails on a
      // repeated write, which a look at the last value would miss.
      EXPECT_EQ(ValuesOf(0, 0x2000), (Values{0, m.index}));
      EXPECT_EQ(SensorWrites(0, 0x311C), (Values{m.h311c, m.h311c}));  // tables A and B
      EXPECT_EQ(SensorReg(0x301C), m.mode_byte);
      EXPECT_EQ(SensorReg(0x36A4), 0x41u);  // the common table's last row
      EXPECT_EQ(SensorWrites(0, 0x3000), Values{0});
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(Reg(0xA200), m.width / 4);
      EXPECT_EQ(Reg(0xA400), m.height);
      EXPECT_EQ(Reg(0xA600), m.index == 0 ? 9u : 1u);
      EXPECT_EQ(Reg(0xA800), m.index == 0 ? 14u : 6u);
      // The unit count is 32 bits wide and split over two registers, low half in 0x5C00 and high
      // half in 0x5E00. The full frames here need at most 32400, so the high half is 0, but it
      // still has to be written.
      const FrameUnits1302 u = FrameUnitsOf1302(m.width, m.height, deep);
      EXPECT_EQ(Reg(0x5A00), u.rest);
      EXPECT_EQ(Reg(0x5C00), u.units & 0xFFFF);
      EXPECT_EQ(Reg(0x5E00), u.units >> 16);
      EXPECT_EQ(d.line_length(), LineLength1302(d.m_speed, m.index, deep, Usb3(), 0x0103));
      EXPECT_EQ(Reg(0x8000), d.line_length());
      EXPECT_EQ(Reg(0x1D00), 3000u);
      EXPECT_EQ(ValuesOf(0, 0x0A00), Values{0xFFFF});  // streaming only from the start
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      EXPECT_TRUE(ValuesOf(0, 0x0C00).empty());  // the start sets no fan
      // 312 x 372 is the smallest region of the full mode, and the binned mode leaves it as it is,
      // so both modes read frames of the same size. The exposure is set after the region because
      // its frame length counts from the window's height.
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 312, 372}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const uint32_t w = Reg(0xA200) * 4, h = Reg(0xA400);
      EXPECT_EQ(w, 312u);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, w, h, deep ? 2 : 1, buffer_);
      // The frame period is frame length x line length / clock, with the frame length joined from
      // its two registers. At line length 676, 10000 us are 473 lines, which stretches the frame
      // from 462 to 479, and 479 x 676 / 32 is about 10119 us.
      const double period_us = double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 32.0;
      cooled_a::testing::ExpectFramesInSequence(frames, period_us);
      // The mark leaves out the 0 that the start wrote to 0x3000, so exactly one standby write may
      // follow.
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(SensorWrites(mark, 0x3000), Values{1});  // standby
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      // The next pass counts its writes from mark 0 and expects exact lists, which hold only when
      // this pass's writes are not in the trace.
      Unplug();
    }
  }
}

TEST_P(Model1302DriverTest, ExposureGainSpeedAndTheCameraControls) {
  CModel1302& d = Started();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const Exposure1302 x = ExposureOf1302(10000, 32.0, d.line_length(), 2160, 0);
  EXPECT_EQ(ValuesOf(mark, 0x5000), Values{x.timing.frame & 0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0x4000), Values{x.timing.frame >> 16});
  EXPECT_EQ(SensorWrites(mark, 0x3050), Values{x.timing.shutter & 0xFF});
  EXPECT_EQ(SensorWrites(mark, 0x3001), (Values{1, 0}));
  // An hour: the frame length in 32 bits.
  mark = cam->trace().Mark();
  // The exposure is now far longer than the frame, so the frame grows past 16 bits and the shutter
  // sits at its smallest value, 6.
  ASSERT_EQ(d.SetExpoTimeInternal(3600000000u), S_OK);
  const Exposure1302 hour = ExposureOf1302(3600000000u, 32.0, d.line_length(), 2160, 0);
  EXPECT_GT(hour.timing.frame, 0xFFFFu);
  EXPECT_EQ(ValuesOf(mark, 0x4000), Values{hour.timing.frame >> 16});
  EXPECT_EQ(SensorWrites(mark, 0x3050), Values{6});
  // Gain codes in 0.3 dB, floored at 100 %.
  const struct {
    uint16_t gain;
    uint32_t low, high;
  } kGains[] = {{100, 0, 0}, {0, 0, 0}, {200, 20, 0}, {1000, 66, 0}, {15000, 145, 0}};
  for (const auto& g : kGains) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(g.gain), S_OK);
    EXPECT_EQ(SensorWrites(mark, 0x3084), Values{g.low}) << "gain " << g.gain;
    EXPECT_EQ(SensorWrites(mark, 0x3085), Values{g.high}) << "gain " << g.gain;
    EXPECT_EQ(SensorWrites(mark, 0x3001), (Values{1, 0}));
  }
  // Level 3 lies past the table and must still be accepted, with the fallback length of 500. The
  // pacing value and the unit count do not depend on the level but are written again with every
  // speed.
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength1302(level, 0, false, Usb3(), 0x0103)}) << level;
    EXPECT_EQ(ValuesOf(mark, 0x1D00), Values{3000}) << level;
    EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{16200}) << level;
  }
  mark = cam->trace().Mark();
  // The sensor bit takes only 0 or 1, so setting 2 has to arrive as 1.
  ASSERT_EQ(d.SetConversionGain(2), S_OK);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x3034), (Values{1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(100), S_OK);
  // 100 becomes 800 in 8 bits, which is 0x320: 0x20 in the low register and 3 in the high one.
  EXPECT_EQ(SensorWrites(mark, 0x30DC), Values{800 & 0xFF});
  EXPECT_EQ(SensorWrites(mark, 0x30DD), Values{3});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(3), S_OK);  // the level itself
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0C00), (Values{3, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values{0x02});
  // The starting value is one the thermometer is not expected to give, so a call that succeeds
  // without storing anything is noticed.
  int16_t tenths = 1234;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NE(tenths, 1234);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(HRESULT(E_FAIL), HRESULT(0x80004005));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1302DriverTest, DepthAndMirroredRegionWithFrames) {
  CModel1302& d = Started();
  size_t mark = cam->trace().Mark();
  // The format is set first, as in the start. The depth change must also renew the line length and
  // the unit count, which doubles from 16200 to 32400; with either left over, the transfer would
  // not match the frame.
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength1302(d.m_speed, 0, true, Usb3(), 0x0103)});
  EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{32400});
  // The region rounded and grown, its x counted from the right.
  mark = cam->trace().Mark();
  const RoiRect aligned = d.AlignRoi({10, 11, 100, 40});
  EXPECT_EQ((std::vector<int32_t>{aligned.left, aligned.top, aligned.right, aligned.bottom}),
            (std::vector<int32_t>{0, 8, 312, 380}));
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ(d.window_width(), 312u);
  EXPECT_EQ(d.window_height(), 372u);
  // The window covers columns 0 to 311, so its mirrored start is 3840 - 312 = 3528, or 0x0DC8,
  // sent as 0xC8 and 0x0D. Rows are not mirrored: the top of 8 goes out unchanged.
  EXPECT_EQ(SensorReg(0x303C, mark), (3840u - 312u) & 0xFF);
  EXPECT_EQ(SensorReg(0x303D, mark), (3840u - 312u) >> 8);
  EXPECT_EQ(SensorReg(0x3044, mark), 8u);
  EXPECT_EQ(Reg(0xA200), 78u);
  EXPECT_EQ(Reg(0xA400), 372u);
  EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{FrameUnitsOf1302(312, 372, true).units});
  EXPECT_EQ(ReadFrames(d, 2, 312, 372, 2, buffer_).size(), 2u);
  // The exposure counts back from the window's height.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  // 1000 us are few lines at these line lengths, so the frame stays at its base for this window,
  // 372 + 90 = 462. With the full height it would be 2250.
  EXPECT_EQ(ValuesOf(mark, 0x5000), Values{ExposureOf1302(1000, 32.0, d.line_length(), 372, 0).timing.frame});
  // All zero: the whole frame from column 0 (3840 - 3840).
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(SensorReg(0x303C, mark), 0u);
  EXPECT_EQ(SensorReg(0x303D, mark), 0u);
  EXPECT_EQ(Reg(0xA200), 960u);
  EXPECT_EQ(Reg(0xA400), 2160u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1302DriverTest, BinnedRegionUsesTheCameraWindowOnly) {
  CModel1302& d = Started(1);
  const size_t mark = cam->trace().Mark();
  // 100..400 widens to 96..408, while the rows 20..300 stay. The height of 280 is below the full
  // mode's 372, which shows that nothing is grown here, and x is used as it is, not counted from
  // the right.
  d.WriteRoiRegisters(d.AlignRoi({100, 20, 400, 300}));
  EXPECT_TRUE(SensorWrites(mark, 0x303C).empty());
  EXPECT_EQ(Reg(0xA200), 312u / 4);  // 96 .. 408
  EXPECT_EQ(Reg(0xA600), (96u + 4) / 4);
  EXPECT_EQ(Reg(0xA800), 20u + 6);
  EXPECT_EQ(Reg(0xA400), 280u);
  EXPECT_EQ(ReadFrames(d, 1, 312, 280, 1, buffer_).size(), 1u);
}

TEST_P(Model1302DriverTest, TriggerModeOneFrameStartAndSoftwareTrigger) {
  CModel1302& d = Started();
  size_t mark = cam->trace().Mark();
  // The mode has to be stored before the call, because SetTriggerMode is given only the previous
  // mode.
  d.m_trigger_mode.store(1);
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  // The frame counter is cleared before the count is written, so each trigger begins from a
  // stopped state.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  EXPECT_EQ(ReadFrames(d, 3, 3840, 2160, 1, buffer_).size(), 3u);
  // A start in trigger mode releases one frame of 100 us, then restores the exposure.
  d.StopCamera();
  // The old stream is released first; a plain assignment would create the new one while the old
  // one still exists.
  stream_.reset();
  stream_ = Stream();
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  // Stop, one frame, stop again: the start lets exactly one frame through and then waits for a
  // trigger.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1, 0}));
  const Exposure1302 x100 = ExposureOf1302(100, 32.0, d.line_length(), 2160, 0);
  EXPECT_EQ(ValuesOf(mark, 0x5000).front(), x100.timing.frame & 0xFFFF);
  EXPECT_GE(ValuesOf(mark, 0x5000).size(), 2u);  // the caller's exposure again
  EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
  d.m_trigger_mode.store(0);
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused first start write fails the start before anything streams.
TEST_P(Model1302DriverTest, ARefusedStartTableFailsTheStart) {
  CModel1302& d = OpenRecord();
  // One write is refused after 0, 1 or 2 accepted ones, so each step of the start's opening
  // sequence fails in turn. The same open driver is used for all three, which also shows that a
  // failed start can be tried again.
  for (const uint32_t after : {0u, 1u, 2u}) {
    SCOPED_TRACE(::testing::Message() << "stall after " << after);
    camsim::Faults faults;
    faults.stall_after = after;  // 0x2000, table A, the common table
    faults.stall_next = 1;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.StartCamera(0)));
    cam->SetFaults({});
    // 0x3000 takes the sensor out of standby and 0xA200 belongs to the window. Neither may be
    // written once an earlier step has failed.
    EXPECT_TRUE(SensorWrites(mark, 0x3000).empty());
    EXPECT_TRUE(ValuesOf(mark, 0xA200).empty());
  }
}

// GoogleTest allows only letters, digits and underscores in these names, so the record's short
// name is used and not the model name with its hyphens.
INSTANTIATE_TEST_SUITE_P(Records, Model1302DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
