// The 1920 x 1080 cameras 115E, 1160 and 117A (rows of CBoard230bModel): the arithmetic
// against the cameras' numbers (line lengths by speed, depth and link; the exposure with line
// length 0, the count-back edge, the stretched and the saturated frame; gain codes with
// the floor and 117A's held form; window words; conversion-gain words; regions), then
// the driver on all six records' simulated cameras: open and a wrong or neighbouring
// chip id, start at 8 bits and deep with frames, exposure, gain, speed, black level,
// conversion gain, thermometer, regions with frames, the depth restart, trigger mode
// with a count of 3, the still switch that writes nothing, refused writes, stop.
#include "models/uncooled_b/model_115e.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/uncooled_sim_test.h"
#include "models/uncooled_b/frame_count_test_support.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;
using Pair = std::pair<uint32_t, uint32_t>;
using uncooled_a::ShutterTiming;
using uncooled_a::testing::ExpectRect;

// Keeps the triples' order and takes only register and value from each, so comparing two results
// checks the sequence of writes as well as their contents.
std::vector<Pair> PairsOf(const HwList& l) {
  std::vector<Pair> out;
  for (const HwTriple& t : l.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model115EArithmetic, LineLengthsBySpeedDepthAndLink) {
  // The 8-bit and deep lengths differ for levels 0 to 2, so those levels check both columns of the
  // table. Levels 3 and 9 check that anything past the last row takes the fixed 1080 and never
  // indexes the table. The USB 2 cases multiply by eight after that choice: level 1 at 8 bits
  // gives 360 x 8 = 2880.
  const struct {
    uint16_t level;
    bool deep, usb3;
    uint32_t line;
  } kCases[] = {
      {0, true, false, 8640},  // 1080 eight times on USB 2
      {0, false, true, 520},   {0, true, true, 1080},   {1, false, true, 360},  {1, true, true, 730},
      {2, false, true, 260},   {2, true, true, 540},    {2, true, false, 4320}, {1, false, false, 2880},
      {3, false, true, 1080},  {3, true, true, 1080},   // past 2: 1080 at either depth
      {3, false, false, 8640}, {3, true, false, 8640},  {9, false, true, 1080},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(LineLength115E(c.level, c.deep, c.usb3), c.line)
        << "level " << c.level << " deep " << c.deep << " usb3 " << c.usb3;
  }
}

TEST(Model115EArithmetic, ExposureCountsBackFromTheWindowHeightPlus40) {
  // Wanted values are lines, frame and shutter. The first case counts 71.006 + 0.5, cut to 71
  // lines; the frame is 1080 + 40 = 1120 and the shutter 1120 - 71 = 1049. The shutter never goes
  // below the margin of 8, so 1112 lines still fit in 1120, while 1113 need a frame of 1113 + 8 =
  // 1121. In the last case 4294967287 lines plus 8 make exactly 0xFFFFFFFF, the largest frame that
  // 32 bits hold.
  const struct {
    uint32_t t, l, h;
    ShutterTiming want;
  } kCases[] = {
      {1000, 520, 1080, {71, 1120, 1049}},  // 1000 x 36.923 / 520 + 0.5
      {1000, 520, 500, {71, 540, 469}},     // the window's height sets the frame
      {0, 520, 1080, {1, 1120, 1119}},      // no exposure is one line
      {10000, 0, 1080, {1, 1120, 1119}},    // line length 0 divides nothing
      {0xFFFFFFFFu, 1, 1080, {1, 1120, 1119}},  // past 32 bits: no count, then one line
      {1112000, 36923, 1080, {1112, 1120, 8}},  // H + 32: still counted back
      {1113000, 36923, 1080, {1113, 1121, 8}},  // from H + 33 the frame grows
      {1000000000u, 520, 1080, {71005769, 71005777, 8}},
      {3489668191u, 30, 1080, {0xFFFFFFF7u, 0xFFFFFFFFu, 8}},  // the frame saturates
  };
  for (const auto& c : kCases) {
    // One row is enough here: the clock, the rounding, the pad of 40 and the margin of 8 are set
    // in Row115E and are the same for all three cameras.
    const ShutterTiming x = Exposure230b(kCModel115E, c.t, c.l, 0, c.h);
    EXPECT_EQ(x, c.want) << "t " << c.t << " L " << c.l << " H " << c.h << ": " << x.lines << " " << x.frame
                         << " " << x.shutter;
  }
  // The shutter goes out low byte first, and the top byte is cut to two bits by the row's mask of
  // 3: 0x3ABCD becomes 0xCD, 0xAB, 3. The frame is split into its high and low 16 bits. Both sit
  // between hold and release, so the order of the pairs matters as much as their values; the line
  // count itself is not written.
  EXPECT_EQ(PairsOf(HeldExposureList(kCModel115E, {.lines = 5, .frame = 0x12345678, .shutter = 0x3ABCD})),
            (std::vector<Pair>{{0x3001, 1},
                               {0x3020, 0xCD},
                               {0x3021, 0xAB},
                               {0x3022, 3},
                               {0x4000, 0x1234},
                               {0x5000, 0x5678},
                               {0x3001, 0}}));
}

TEST(Model115EArithmetic, GainCodesInSteps03dBFlooredAt100Percent) {
  // The code is cut, not rounded: 1000 % gives log10(10) x 200 / 3 = 66.67, so 66, and 200 % gives
  // 20.07, so 20. Gains of 50 and 0 are raised to 100 % before the logarithm and give 0. The
  // largest 16-bit gain gives 187, which still fits in eight bits.
  const struct {
    uint32_t gain, code;
  } kCases[] = {{1000, 66}, {100, 0}, {200, 20}, {50, 0}, {0, 0}, {65535, 187}};
  for (const auto& c : kCases) {
    EXPECT_EQ(PairsOf(kCModel115E.gain(c.gain)), (std::vector<Pair>{{0x3014, c.code}})) << c.gain;
    EXPECT_EQ(PairsOf(kCModel1160.gain(c.gain)), (std::vector<Pair>{{0x3014, c.code}})) << c.gain;
    // 117A carries bits 8 and 9 of the code at 0x3015. No code here reaches 256, so that register
    // is written as 0, but it must still be written between hold and release.
    EXPECT_EQ(PairsOf(kCModel117A.gain(c.gain)),
              (std::vector<Pair>{{0x3001, 1}, {0x3014, c.code}, {0x3015, 0}, {0x3001, 0}}))
        << c.gain;
  }
}

TEST(Model115EArithmetic, WindowWordsByMember) {
  // The sensor's words, then the camera's.
  const auto words = [](const Board230bRow& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
    // Calls through the row's function pointer instead of SensorWindow115E or SensorWindow117A
    // directly, so a row wired to the wrong window function fails here too.
    std::vector<Pair> out = PairsOf(row.sensor_window(w, h, x, y));
    const std::vector<Pair> camera = PairsOf(CameraWindow230b(row, w, h, x, y, 0));
    out.insert(out.end(), camera.begin(), camera.end());
    return out;
  };
  // The sensor words carry offsets that the camera words do not: the height goes out as 1080 + 8 =
  // 0x440, split into 0x40 and 4, and the width as 1920 + 32 = 0x7A0, split into 0xA0 and 7. The
  // camera gets the plain height and 1920 / 8 = 240 column units.
  EXPECT_EQ(words(kCModel115E, 1920, 1080, 0, 0),
            (std::vector<Pair>{{0x303C, 8},
                               {0x303D, 0},
                               {0x303E, 0x40},
                               {0x303F, 4},
                               {0x3040, 0},
                               {0x3041, 0},
                               {0x3042, 0xA0},
                               {0x3043, 7},
                               {0xA200, 240},
                               {0xA400, 1080},
                               {0xA600, 2},
                               {0xA800, 13}}));
  // The same layout four registers lower: y is 10 + 8 = 18, the height 120 + 8 = 128, x is 1592 =
  // 0x638, and the width 320 + 32 = 0x160. The region is narrower than 117A's minimum of 400 x
  // 304, which shows that the window functions do not enforce the grid; that is left to the
  // alignment.
  EXPECT_EQ(words(kCModel117A, 320, 120, 1592, 10),
            (std::vector<Pair>{{0x3038, 18},
                               {0x3039, 0},
                               {0x303A, 128},
                               {0x303B, 0},
                               {0x303C, 0x38},
                               {0x303D, 6},
                               {0x303E, 0x60},
                               {0x303F, 1},
                               {0xA200, 40},
                               {0xA400, 120},
                               {0xA600, 2},
                               {0xA800, 17}}));
  // Eleven bits a pair: the twelfth of an x past 2047 is not written.
  EXPECT_EQ(words(kCModel115E, 8, 8, 0x0FFF, 0)[5], (Pair{0x3041, 7}));
}

TEST(Model115EArithmetic, ConversionGainWordsByDepth) {
  // Bit 4 follows the conversion gain and bit 0 the depth, so whoever changes one has to write the
  // other again with it.
  EXPECT_EQ(ConversionGainWord115E(1, true), 0x11);
  EXPECT_EQ(ConversionGainWord115E(0, true), 0x01);
  EXPECT_EQ(ConversionGainWord115E(1, false), 0x10);
  EXPECT_EQ(ConversionGainWord115E(0, false), 0x00);
  EXPECT_EQ(ConversionGainWord115E(2, true), 0x11);  // HDR counts as not zero
}

TEST(Model115EArithmetic, RegionsOnTheGridAndAtLeastTheMembersMinimum) {
  // Edges are snapped to the grid first and the minimum size is applied afterwards. In the first
  // case the right edge 1910 goes up to 1912, and the left edge becomes 1912 - 320 = 1592 because
  // 320 columns do not fit to the right of 1896. The height of 0 grows downwards to 120. For 117A
  // a region ending at row 1080 grows up to 1080 - 304 = 776.
  const struct {
    const Board230bRow* row;
    RoiRect in, want;
  } kCases[] = {
      {&kCModel115E, {1900, 0, 1910, 0}, {1592, 0, 1912, 120}},  // no room right: grown to the left
      {&kCModel115E, {0, 0, 0, 0}, {0, 0, 1920, 1080}},
      {&kCModel115E, {1, 11, 50, 51}, {0, 10, 320, 130}},  // odd top down, odd bottom up, grown right
      {&kCModel115E, {800, 400, 1200, 600}, {800, 400, 1200, 600}},
      {&kCModel1160, {1900, 0, 1910, 0}, {1592, 0, 1912, 120}},
      {&kCModel117A, {0, 0, 8, 2}, {0, 0, 400, 304}},
      {&kCModel117A, {0, 1070, 400, 1080}, {0, 776, 400, 1080}},  // no room below: grown upwards
      {&kCModel117A, {0, 0, 0, 0}, {0, 0, 1920, 1080}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " " << c.in.left << "," << c.in.top << ","
                                      << c.in.right << "," << c.in.bottom);
    ExpectRect(AlignRoi230b(*c.row, c.in, 0), c.want);
  }
}

// The start tests expect exactly one value for registers such as 0x3005 and 0x3009. A row for one
// of them in the table would add a second write, and its value would depend on the order of the
// start steps.
TEST(Model115EArithmetic, StartTableHoldsNoRegisterTheDriverWrites) {
  static_assert(std::size(kStartTable115E) == 2 * 41);
  EXPECT_EQ(kStartTable115E[0], 0x300F);
  // Addresses sit at even indices, so index 80 is the address of the last of the 41 rows; the loop
  // below steps by two for the same reason and never compares a value.
  EXPECT_EQ(kStartTable115E[80], 0x33B3);
  for (size_t i = 0; i < std::size(kStartTable115E); i += 2) {
    for (const uint16_t own : {0x3000, 0x3001, 0x3003, 0x3005, 0x3007, 0x3009, 0x300A, 0x300B, 0x3014, 0x3020,
                               0x303C, 0x3040, 0x3046}) {
      EXPECT_NE(kStartTable115E[i], own) << "row " << i / 2;
    }
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::CountRecord<Board230bRow>;

// Each row appears once as a USB 3 and once as a USB 2 record. The two share every sensor write;
// the flag changes the expected line length by the factor of eight.
const Record kRecords[] = {
    {"M115E", 762, "SIM-M115E", &kCModel115E, true},  {"M115E_USB2", 763, "SIM-M115E-USB2", &kCModel115E, false},
    {"M1160", 764, "SIM-M1160", &kCModel1160, true},  {"M1160_USB2", 765, "SIM-M1160-USB2", &kCModel1160, false},
    {"M117A", 766, "SIM-M117A", &kCModel117A, true},  {"M117A_USB2", 767, "SIM-M117A-USB2", &kCModel117A, false},
};

// Every test on this fixture runs once per record, so expectations that differ by camera are
// chosen with Is117A() and those that differ by link with the record's USB 3 flag.
class Model115EDriverTest : public uncooled_a::testing::UncooledSimTest<CBoard230bModel, Board230bRow>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CBoard230bModel& OpenRecord() { return Open(GetParam().record, GetParam().model, Row()); }
  const Board230bRow& Row() const { return *GetParam().row; }
  // Compares the address of the row, so it holds only while the records point at the shared row
  // objects and not at copies.
  bool Is117A() const { return &Row() == &kCModel117A; }
  // Format and trigger mode are set as plain members before StartCamera, so the start itself has
  // to pick them up and no separate switch adds writes to the trace. The result is checked with
  // EXPECT because ASSERT needs a function that returns void.
  CBoard230bModel& StartedAt(uint8_t format, uint8_t trigger = 0) {
    CBoard230bModel& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    return d;
  }
  // The sensor registers written since `mark`, in order.
  std::vector<uint32_t> I2cOrder(size_t mark) const {
    // Values are dropped and repeated addresses kept, so front() and back() tell which register
    // was written first and last.
    std::vector<uint32_t> out;
    for (const auto& [address, value] : Writes(mark, camsim::Space::kSonyI2c)) out.push_back(address);
    return out;
  }
};

TEST_P(Model115EDriverTest, OpensOnItsChipIdAndAWrongOrNeighbouringOneWritesNothing) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  EXPECT_TRUE(FollowsFamily230bFrame(Row().frame));
  CBoard230bModel& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);  // no version word
  // 1008 is the row's initial line length: it is what the driver reports after opening, before a
  // start has written 0x8000.
  EXPECT_EQ(d.line_length(), 1008u);
  EXPECT_EQ(d.mode0_height(), 1080u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  // The neighbour is the chip id of the other sensor in this group, which a loose comparison would
  // be most likely to accept. The second wrong id differs from the right one in a single bit.
  const uint16_t neighbour = Is117A() ? 0x290A : 0x385A;
  for (const uint16_t wrong : {neighbour, uint16_t(Row().frame.chip_id ^ 0x0100)}) {
    // 0x8007001F is the HRESULT form of Win32 error 31, ERROR_GEN_FAILURE.
    EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), wrong, 0xFFFF), HRESULT(0x8007001F));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
    Unplug();
  }
}

TEST_P(Model115EDriverTest, StartsAt8BitsAndDeepWithFrames) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(int(format));
    const bool deep = format != 0;
    CBoard230bModel& d = StartedAt(format);
    const std::vector<uint32_t> order = I2cOrder(0);
    ASSERT_FALSE(order.empty());
    // Counting from 0 takes in the open as well, so this also shows that opening writes no sensor
    // register before the master stop.
    EXPECT_EQ(order.front(), 0x3003u);  // the master stop first
    EXPECT_EQ(I2cValues(0, 0x3003), Values{1});
    // Only 117A picks this timing row by depth: 0x28 at 8 bits and 0x18 deep. The other two write
    // 0x18 from their table at either depth.
    EXPECT_EQ(I2cValues(0, 0x305C), (Values{Is117A() && !deep ? 0x28u : 0x18u}));
    EXPECT_EQ(I2cValues(0, 0x3007), Values{0x40});
    EXPECT_EQ(I2cValues(0, 0x3005), (Values{deep ? 1u : 0u}));
    // The same two values go to different registers: 117A adds the depth to 0xF0 at 0x3044, while
    // the others take 0xF0 or 0xF1 from the readout list for 0x3046.
    EXPECT_EQ(I2cValues(0, Is117A() ? 0x3044 : 0x3046), (Values{deep ? 0xF1u : 0xF0u}));
    EXPECT_EQ(I2cValues(0, 0x3009), (Values{ConversionGainWord115E(d.PlbGetCG(), deep)}));
    // The start-up table's rows, and only 115E and 1160 write it.
    EXPECT_EQ(I2cValues(0, 0x33B3), (Is117A() ? Values{} : Values{0x04}));
    EXPECT_EQ(I2cValues(0, 0x310B), (Is117A() ? Values{0x07} : Values{}));
    EXPECT_EQ(ValuesOf(0, 0x0200), (Values{deep ? 1u : 0u}));
    EXPECT_EQ(ValuesOf(0, 0xA200), Values{240});
    EXPECT_EQ(ValuesOf(0, 0xA400), Values{1080});
    EXPECT_EQ(ValuesOf(0, 0xA800), (Values{Is117A() ? 17u : 13u}));
    // The expected length is computed from the speed the driver holds, so the test does not depend
    // on which speed it starts with. Reading it back from the register and from line_length()
    // checks that the two agree.
    EXPECT_EQ(Reg(0x8000), LineLength115E(d.m_speed, deep, GetParam().usb3));
    EXPECT_EQ(d.line_length(), Reg(0x8000));
    EXPECT_EQ(I2cValues(0, 0x3000), Values{0});
    EXPECT_EQ(order.back(), 0x3000u);  // out of standby last
    // The count register is cleared before the new count goes out; 0xFFFF is the value used for
    // free-running frames.
    EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
    EXPECT_EQ(ReadFrames(d, 2, 1920, 1080, deep ? 2 : 1, buffer_, 4).size(), 2u);
    d.StopCamera();
    Unplug();
  }
}

TEST_P(Model115EDriverTest, ARefusedStartTableEndsTheStartAndATriggerModeReleasesNothing) {
  CBoard230bModel& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_after = 4;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  size_t mark = cam->trace().Mark();
  // A refused row in a table marked kReturn ends the step list at once. The depth path at 0x0200,
  // the release at 0x3000 and the frame count at 0x0A00 all come later in the list, so none of
  // them may appear in the trace.
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0200).empty());
  EXPECT_TRUE(I2cValues(mark, 0x3000).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
  // The second start runs on the same open camera, so it also shows that a failed start leaves the
  // driver able to start again. In a trigger mode the sensor still leaves standby, but the step
  // that would start the frames is skipped.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3000), Values{0});
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
}

TEST_P(Model115EDriverTest, ExposureGainSpeedBlackLevelConversionGainAndThermometer) {
  CBoard230bModel& d = StartedAt(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // The row of 115E gives the right numbers for 1160 and 117A too, as the exposure arithmetic is
  // common to them. At a line length of 520, for example, 10000 microseconds are 710 lines and the
  // shutter is 1120 - 710 = 410, written as 0x9A and 1.
  const ShutterTiming x = Exposure230b(kCModel115E, 10000, d.line_length(), 0, 1080);
  EXPECT_EQ(Frame(), x.frame);
  EXPECT_EQ(I2cValues(mark, 0x3020), Values{x.shutter & 0xFF});
  EXPECT_EQ(I2cValues(mark, 0x3021), Values{x.shutter >> 8});
  EXPECT_EQ(I2cValues(mark, 0x3001), (Values{1, 0}));  // held, then released
  EXPECT_EQ(I2cOrder(mark).back(), 0x3001u);
  // A long exposure stretches the frame past 16 bits, the shutter stays at 8.
  ASSERT_EQ(d.SetExpoTimeInternal(100000000), S_OK);
  EXPECT_EQ(Frame(), Exposure230b(kCModel115E, 100000000, d.line_length(), 0, 1080).frame);
  // The high word is not zero on any record: even at the longest line length, 8640, 100 seconds
  // are about 427000 lines, well past 65535.
  EXPECT_GT(Reg(0x4000), 0u);
  EXPECT_EQ(I2c(0x3020), 8u);

  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);  // floored: no log of 0
  EXPECT_EQ(I2cValues(mark, 0x3014), (Values{66, 0}));
  EXPECT_EQ(I2cValues(mark, 0x3015), (Is117A() ? Values{0, 0} : Values{}));

  // Level 3 has no row in the line table and takes 1080, or 8640 on USB 2. It is the only step in
  // this loop where the line gets longer.
  for (const uint16_t level : {0, 1, 2, 3}) {
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(Reg(0x8000), LineLength115E(level, false, GetParam().usb3)) << level;
  }

  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x300A), Values{40});  // x 4 at 8 bits
  EXPECT_EQ(I2cValues(mark, 0x300B), Values{0});

  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  // The depth bit stays 0 because the camera was started at 8 bits.
  EXPECT_EQ(I2cValues(mark, 0x3009), (Values{0x10, 0x00}));

  int16_t tenths = 0;
  EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model115EDriverTest, DepthChangeRestartsTheSensorWithTheConversionGain) {
  CBoard230bModel& d = StartedAt(0);
  size_t mark = cam->trace().Mark();
  // The member is set before the call, as the restart runs the start steps again and these take
  // the depth from the driver's state.
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(I2cValues(mark, 0x3003), Values{1});
  // The restart writes the whole word for the new depth, so the conversion gain chosen earlier is
  // kept and not reset.
  EXPECT_EQ(I2cValues(mark, 0x3009), (Values{ConversionGainWord115E(d.PlbGetCG(), true)}));
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(Requests(mark, 0x01), 2u);  // the legacy stop and start
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  // 0x11 and not 0x10: changing the conversion gain after the restart must keep the depth bit.
  EXPECT_EQ(I2cValues(mark, 0x3009), Values{0x11});
  EXPECT_EQ(ReadFrames(d, 1, 1920, 1080, 2, buffer_, 4).size(), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x300A), Values{10});  // unchanged deep
}

TEST_P(Model115EDriverTest, RegionsAreWindowedAndReadAndAllZeroIsTheFullFrame) {
  CBoard230bModel& d = StartedAt(0);
  const RoiRect r = d.AlignRoi({1900, 0, 1910, 0});
  // Both regions end at column 1912; the left edge follows from the minimum width, 1912 - 400 =
  // 1512 for 117A and 1912 - 320 = 1592 for the others.
  ExpectRect(r, Is117A() ? RoiRect{1512, 0, 1912, 304} : RoiRect{1592, 0, 1912, 120});
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
  EXPECT_EQ(ValuesOf(mark, 0xA200), Values{w / 8});
  EXPECT_EQ(ValuesOf(mark, 0xA400), Values{h});
  // The low byte of x is the fifth register of the sensor window, hence the base + 4: 1592 = 0x638
  // gives 0x38, and 1512 = 0x5E8 gives 0xE8.
  EXPECT_EQ(I2cValues(mark, uint16_t(Is117A() ? 0x3038 + 4 : 0x303C + 4)), Values{uint32_t(r.left) & 0xFF});
  EXPECT_EQ(ValuesOf(mark, 0x8000).size(), 1u);  // the speed again
  EXPECT_EQ(d.mode0_height(), h);
  // The frame is based on the region's height, for example 120 + 40 = 160 lines while the exposure
  // fits, so leaving the old exposure registers in place would keep the full-height frame time.
  EXPECT_EQ(Frame(), Exposure230b(kCModel115E, d.PlbGetExpoTime(), d.line_length(), 0, h).frame);  // the exposure follows
  EXPECT_EQ(ReadFrames(d, 2, w, h, 1, buffer_, 4).size(), 2u);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({});
  EXPECT_EQ(ValuesOf(mark, 0xA200), Values{240});
  EXPECT_EQ(ValuesOf(mark, 0xA400), Values{1080});
  EXPECT_EQ(ReadFrames(d, 1, 1920, 1080, 1, buffer_, 4).size(), 1u);
}

// A refused sensor window list is answered, not hidden behind the speed that follows it.
TEST_P(Model115EDriverTest, ARefusedWindowListIsAnswered) {
  CBoard230bModel& d = StartedAt(0);
  camsim::Faults faults;
  faults.stall_after = 1;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  // WriteWindow goes on to the speed after the refusal, so it has to keep the earlier failure;
  // answering with the result of the last write would report success.
  EXPECT_TRUE(FAILED(d.WriteWindow(320, 120, 0, 0)));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0x8000).size(), 1u);  // the speed still follows
  EXPECT_EQ(d.WriteWindow(1920, 1080, 0, 0), S_OK);
}

TEST_P(Model115EDriverTest, TriggerModeCountAndStop) {
  CBoard230bModel& d = StartedAt(0);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  // The expected count follows m_trigger_mode and not the argument: with 1 in the member the count
  // is set to 0, and below, with 0 in the member, it is 0xFFFF. The member must therefore be set
  // before the call.
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  EXPECT_EQ(StreamResets(mark), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  // The count of 3 has to yield all three frames from one software trigger, without a further
  // call.
  EXPECT_EQ(ReadFrames(d, 3, 1920, 1080, 1, buffer_, 4).size(), 3u);
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  // No still readout: the switch writes nothing.
  mark = cam->trace().Mark();
  // The rows leave their binned, skipped and switch step lists empty, so there is nothing to send
  // and the call still succeeds.
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  mark = cam->trace().Mark();
  d.StopCamera();
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));  // the count of 0
  // Stopping also puts the sensor into its master stop, the same register that the start writes
  // first.
  EXPECT_EQ(I2cValues(mark, 0x3003), Values{1});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The name function puts the record into each test's name; without it gtest would number the
// instances 0 to 5.
INSTANTIATE_TEST_SUITE_P(Records, Model115EDriverTest, ::testing::ValuesIn(kRecords),
                         testing::CountRecordName<Board230bRow>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
