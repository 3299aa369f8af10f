// The colour cameras with on-camera processing on the 0x334B / 0x334C sensor (Oc03,
// Oc14, Oc15): their arithmetic against the cameras' numbers (exposure by clock
// generation with zero line lengths and the long-exposure halving, speeds, windows,
// regions, black level), then the driver on each record's simulated camera: open on
// either id, a wrong id and an unreadable version word, start at every index and depth
// with the processor set-up and stamped frames, a refused start, speed (a refused write
// answered), format, gain, conversion gain or black level, region, still switch, stop.
// The cameras have no frame-rate control: no precise value reaches their arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "models/onboard_isp/chip_334b_isp.h"
#include "models/common/pair_sensor_sim_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip334bArithmetic, ExposureByMemberClockAndIndex) {
  // Three Oc03 cases show the count-back. 10 us gives 600 / 636 = 0.94 lines, raised to 6, and
  // shutter 2250 - 6 = 2244, the base being 2 x 1080 + 90. With 64 rows the base is only 218, so
  // 943 lines stretch the frame to 943 + 6 = 949 and the shutter stops at the margin. A zero line
  // length expects the member's minimum of lines, 6 here and 1 for Oc15 and Oc14, with nothing
  // divided by it.
  const struct {
    const char* name;
    const Row334b* row;
    uint32_t t, l;
    uint16_t version;
    uint8_t index;
    uint32_t h;
    Timing334b want;
  } cases[] = {
      {"Oc03 10 us raised to 6 lines", &kOc03, 10, 636, 0x0500, 0, 1080, {6, 2250, 2244, 636}},
      {"Oc03 older clock 69.518", &kOc03, 1000, 644, 0x0400, 0, 1080, {108, 2250, 2142, 644}},
      {"Oc03 line length 0", &kOc03, 100000, 0, 0x0500, 0, 1080, {6, 2250, 2244, 0}},
      {"Oc03 a 64-row window", &kOc03, 10000, 636, 0x0500, 0, 64, {943, 949, 6, 636}},
      {"Oc15 2,000,000 lines halved once", &kOc15, 2000000, 60, 0x0500, 0, 2160, {1000000, 1000006, 6, 120}},
      {"Oc15 0xFFFF9 lines halved", &kOc15, 0xFFFF9, 60, 0x0500, 0, 2160, {0x7FFFC, 0x80002, 6, 120}},
      {"Oc15 binned base 2250", &kOc15, 100, 1328, 0x0500, 1, 1080, {5, 2250, 2245, 1328}},
      {"Oc15 line length 0", &kOc15, 100, 0, 0x0400, 0, 2160, {1, 2250, 2249, 0}},
      {"Oc14 integer lines", &kOc14, 1000, 1504, 0x0400, 0, 2160, {40, 2250, 2210, 1504}},
      {"Oc14 0xFFFF9 lines kept", &kOc14, 0xFFFF9, 60, 0x0500, 0, 2160, {0xFFFF9, 0xFFFFE, 5, 60}},
      {"Oc14 line length 0", &kOc14, 100000, 0, 0x0500, 0, 2160, {1, 2250, 2249, 0}},
      {"Oc14 lines past 32 bits", &kOc14, 0xFFFFFFFFu, 1, 0x0500, 1, 1080, {1, 2250, 2249, 1}},
  };
  // The halving limit 0xFFFF8 is 1,048,568. 2,000,000 lines on Oc15 become 1,000,000 with the line
  // length doubled from 60 to 120, which keeps the time; the odd 0xFFFF9 loses half a line. Oc14
  // expects the same 0xFFFF9 unhalved, with its own margin of 5 in the frame length. The whole
  // struct is compared, so a right line count beside a wrong line length still fails.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure334b(*c.row, c.t, c.l, c.version, c.index, c.h), c.want);
  }
  // Each value has different digits in every byte, so a swapped byte or register shows up. The
  // 20-bit shutter 0x6789A must split into 0x9A, 0x78 and 0x06 from the lowest address up, and the
  // 16-bit line length into two bytes.
  const HwList l = ExposureList334b(kOc14.map, {1, 0x12345, 0x6789A, 0x1234});
  // The order counts as much as the values: the 1 at 0x3001 comes before the first timing byte and
  // the 0 after the last, so the group stays bracketed.
  const std::vector<HwTriple> want = {{kTargetSensor34, 0x3001, 1},    {kTargetSensor34, 0x3058, 0x9A},
                                      {kTargetSensor34, 0x3059, 0x78}, {kTargetSensor34, 0x305A, 0x06},
                                      {kTargetSensor34, 0x3030, 0x45}, {kTargetSensor34, 0x3031, 0x23},
                                      {kTargetSensor34, 0x3032, 0x01}, {kTargetSensor34, 0x3034, 0x34},
                                      {kTargetSensor34, 0x3035, 0x12}, {kTargetSensor34, 0x3001, 0}};
  EXPECT_EQ(l.triples(), want);
}

// The expected lengths are table values, not one base scaled. At version 0x0400 on USB 3, Oc03
// goes from 644 to only 680 when deep, so depth does not simply double the line. Oc15 has five
// speeds, 0 to 4, and its level 5 checks what a level past the table gives: 500.
TEST(Chip334bArithmetic, LineLengthsByVersionLinkIndexAndDepth) {
  const struct {
    const Row334b* row;
    uint16_t level, version;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } cases[] = {
      {&kOc03, 0, 0x0500, true, 0, false, 636},  {&kOc03, 0, 0x0500, false, 0, true, 6076},
      {&kOc03, 0, 0x0400, true, 0, true, 680},   {&kOc03, 0, 0x0400, true, 0, false, 644},
      {&kOc03, 2, 0x0400, false, 0, false, 1760}, {&kOc03, 3, 0x0500, false, 0, true, 1000},
      {&kOc03, 3, 0x0500, true, 0, true, 500},   {&kOc14, 0, 0x0500, true, 0, true, 3008},
      {&kOc14, 0, 0x0400, true, 1, true, 880},   {&kOc14, 1, 0x0500, false, 0, true, 20240},
      {&kOc14, 2, 0x0500, false, 1, false, 1760}, {&kOc15, 4, 0x0500, false, 0, true, 12000},
      {&kOc15, 4, 0x0400, true, 0, false, 680},  {&kOc15, 0, 0x0400, false, 1, false, 12000},
      {&kOc15, 3, 0x0500, true, 1, true, 530},   {&kOc15, 5, 0x0500, false, 1, false, 500},
  };
  // The trace spells out every input of the lookup, because a bare pair of line lengths would not
  // tell which table row was wrong.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " level " << c.level << " version " << std::hex
                                      << c.version << (c.usb3 ? " USB 3" : " USB 2") << " index " << int(c.index)
                                      << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength334b(*c.row, c.level, c.usb3, c.version, c.index, c.deep), c.want);
  }
}

// The last write to a register wins, as it would on the sensor. A register that was never written
// gives 0xFFFF, which no byte can equal, so a missing pair cannot pass for a written 0.
uint32_t SensorOf(const HwList& l, uint16_t reg) {
  uint32_t v = 0xFFFF;
  for (const HwTriple& t : l.triples())
    if (t.reg == reg) v = t.value;
  return v;
}
// Joins the byte at `low` with the one above it. If both are missing the result is 0xFFFFFF,
// beyond any 16-bit word, so the comparison fails.
uint32_t Word(const HwList& l, uint16_t low) { return SensorOf(l, low + 1) << 8 | SensorOf(l, low); }

TEST(Chip334bArithmetic, WindowsOfEachMember) {
  // Oc03: twice the counts with the sensor's margins.
  const HwList oc03 = SensorWindow334b(Window334b::kOc03, 1920, 1080, 0, 0, 0);
  EXPECT_EQ(oc03.triples().size(), 8u);
  // Start words carry a margin of 10 even at column and row 0. The end words are 2 x 1920 + 48 =
  // 3888 and 2 x 1080 + 20 = 2180.
  EXPECT_EQ(Word(oc03, 0x303C), 10u);
  EXPECT_EQ(Word(oc03, 0x303E), 2u * 1920 + 48);
  EXPECT_EQ(Word(oc03, 0x3044), 10u);
  EXPECT_EQ(Word(oc03, 0x3046), 2u * 1080 + 20);
  // Eight rows must give 36 by the same formula, with no lower limit applied to small heights.
  EXPECT_EQ(Word(SensorWindow334b(Window334b::kOc03, 120, 8, 4, 2, 0), 0x3046), 2u * 8 + 20);  // below 14 rows
  // Oc15 at index 0 plainly; no sensor window at index 1.
  const HwList oc15 = SensorWindow334b(Window334b::kOc15, 312, 372, 24, 8, 0);
  // Oc15's counts are not doubled: the start is the column itself, and the sizes gain 48, so 312
  // becomes 360 and 372 becomes 420.
  EXPECT_EQ(Word(oc15, 0x303C), 24u);
  EXPECT_EQ(Word(oc15, 0x303E), 360u);
  EXPECT_EQ(Word(oc15, 0x3046), 420u);
  EXPECT_TRUE(SensorWindow334b(Window334b::kOc15, 1920, 1080, 0, 0, 1).triples().empty());
  EXPECT_TRUE(SensorWindow334b(Window334b::kOc14, 1920, 1080, 0, 0, 1).triples().empty());
  // Oc14: the twenty pairs; the top rows switch 0x30C6 and 0x30CE off, g capped at 4640.
  const struct {
    uint32_t y, h;
    uint32_t c6, ce, g;
  } rows[] = {{0, 2160, 0, 0, 4640}, {100, 372, 18, 100, 1360}, {48, 372, 0, 0, 1256}, {50, 372, 18, 100, 1260}};
  // The rows at 48 and 50 sit on either side of the switch: 48 still expects zeros, 50 expects 18
  // and 100. At 372 rows g is 2 x y + 1160, so y = 100 gives 1360, while the full 2160 rows land
  // on the cap.
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << "y " << r.y << " h " << r.h);
    const HwList l = SensorWindow334b(Window334b::kOc14, 3840, r.h, 0, r.y, 0);
    ASSERT_EQ(l.triples().size(), 20u);
    EXPECT_EQ(SensorOf(l, 0x30C6), r.c6);
    EXPECT_EQ(SensorOf(l, 0x30CE), r.ce);
    EXPECT_EQ(Word(l, 0x30D8), r.g);
    // Two row starts one count apart: y = 100 gives 376 here and 377 in the next check.
    EXPECT_EQ(Word(l, 0x3074), 2 * r.y + 176);
    EXPECT_EQ(Word(l, 0x308E), 2 * r.y + 177);
    EXPECT_EQ(Word(l, 0x3308), r.h + 16);
  }
  EXPECT_EQ(Word(SensorWindow334b(Window334b::kOc14, 312, 372, 24, 0, 0), 0x302C), 72u);
  // 328 is the width 312 plus 16, unlike the start at 0x302C, which adds 48 to the column 24. A
  // right edge would have been at least 24 + 312 = 336.
  EXPECT_EQ(Word(SensorWindow334b(Window334b::kOc14, 312, 372, 24, 0, 0), 0x302E), 328u);
  // The FPGA crop: {0xA200, 0xA400, 0xA600, 0xA800}.
  const auto crop = [](Window334b f, uint8_t index, uint32_t x, uint32_t y, uint16_t version, uint8_t revision) {
    const HwList l = CameraWindow334b(f, 1920, 1080, x, y, index, version, revision);
    Values v;
    for (const HwTriple& t : l.triples()) v.push_back(t.value);
    return v;
  };
  EXPECT_EQ(crop(Window334b::kOc03, 0, 8, 8, 0x0500, 2), (Values{480, 1080, 2, 2}));
  EXPECT_EQ(crop(Window334b::kOc15, 0, 8, 8, 0x0500, 1), (Values{480, 1080, 1, 12}));
  // Only the revision differs from the case before, yet both offsets change, so the revision must
  // reach this calculation for Oc15.
  EXPECT_EQ(crop(Window334b::kOc15, 0, 8, 8, 0x0500, 2), (Values{480, 1080, 8, 10}));
  EXPECT_EQ(crop(Window334b::kOc14, 0, 8, 8, 0x0500, 2), (Values{480, 1080, 1, 12}));
  EXPECT_EQ(crop(Window334b::kOc15, 1, 24, 8, 0x0500, 2), (Values{480, 1080, 7, 12}));
  EXPECT_EQ(crop(Window334b::kOc14, 1, 24, 8, 0x0400, 2), (Values{480, 1080, 7, 12}));
  // Column 24 gives 24 / 4 = 6 here but 7 at version 0x0400: the version word moves Oc14's binned
  // crop by one unit of four pixels.
  EXPECT_EQ(crop(Window334b::kOc14, 1, 24, 8, 0x0500, 2), (Values{480, 1080, 6, 12}));
}

TEST(Chip334bArithmetic, RegionsAndBlackLevel) {
  const struct {
    const Row334b* row;
    uint8_t index;
    RoiRect in, want;
  } cases[] = {
      {&kOc03, 0, {5, 5, 30, 30}, {0, 4, 120, 68}},
      {&kOc03, 0, {0, 0, 0, 0}, {0, 0, 1920, 1080}},
      {&kOc03, 0, {1900, 1070, 1920, 1080}, {1800, 1016, 1920, 1080}},
      {&kOc15, 0, {5, 5, 30, 30}, {0, 4, 312, 376}},
      {&kOc15, 1, {5, 5, 30, 30}, {0, 4, 48, 32}},
      {&kOc14, 0, {0, 0, 0, 0}, {0, 0, 3840, 2160}},
      {&kOc14, 1, {25, 3, 49, 9}, {24, 0, 72, 12}},
  };
  // Edges round outwards: {25, 3, 49, 9} becomes {24, 0, 72, 12}. At index 0 the minimum size
  // follows, so Oc03's 30 x 30 corner grows to 120 x 64. Near the bottom right there is no room to
  // grow, so the start moves back instead: 1920 - 120 = 1800 and 1080 - 64 = 1016. At index 1 the
  // same corner stays small, 48 columns by 28 rows.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " index " << int(c.index) << " {" << c.in.left << ", "
                                      << c.in.top << ", " << c.in.right << ", " << c.in.bottom << "}");
    const RoiRect got = AlignRoi334b(*c.row, c.in, c.index);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
  const struct {
    int32_t level;
    bool deep;
    uint16_t low, high;
  } levels[] = {{10, false, 40, 0}, {100, false, 144, 1}, {0, false, 0, 0}, {1024, true, 0, 1}, {256, true, 64, 0}};
  // The level is multiplied by 4 at 8 bits and divided by 4 at high depth, then split low byte
  // first. 100 becomes 400, or 0x190, which is 144 and 1; a deep 1024 becomes 256, which is 0 and
  // 1.
  for (const auto& b : levels) {
    SCOPED_TRACE(::testing::Message() << "level " << b.level << (b.deep ? " deep" : ""));
    EXPECT_EQ(BlackLevel334b(b.level, b.deep), (std::array<uint16_t, 2>{b.low, b.high}));
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::PairRecord<Row334b>;

// The number is the record's index in the model table, and the last field says whether the link is
// USB 3. That flag feeds the expected line lengths, so it must agree with the record.
const Record kRecords[] = {{"Oc03_M1304", 334, "SIM-M1304", &kOc03, true},
                           {"Oc03_M1304_USB2", 335, "SIM-M1304-USB2", &kOc03, false},
                           {"Oc14_M11FA", 356, "SIM-M11FA", &kOc14, true},
                           {"Oc14_M11FA_USB2", 357, "SIM-M11FA-USB2", &kOc14, false},
                           {"Oc15_M12CB", 358, "SIM-M12CB", &kOc15, true},
                           {"Oc15_M12CB_USB2", 359, "SIM-M12CB-USB2", &kOc15, false}};

// The members are told apart by the address of their row, so a copied row would match none of
// them. The word helpers read the simulated sensor's registers back through the member's own map,
// which lets one test body serve all three.
class Chip334bDriverTest : public testing::PairSensorSimTest<COc03, Row334b> {
 protected:
  bool Oc14() const { return &R() == &kOc14; }
  bool Oc03() const { return &R() == &kOc03; }
  size_t Indexes() const { return Oc03() ? 1 : 2; }
  uint32_t LineWord() const {
    const uint16_t reg = R().map.line;
    return I2c(uint16_t(reg + 1)) << 8 | I2c(reg);
  }
  // Three registers hold the 20 bits, lowest first; reading only two would lose any frame length
  // above 65,535 lines.
  uint32_t FrameWord() const {
    const uint16_t reg = R().map.frame;
    return I2c(uint16_t(reg + 2)) << 16 | I2c(uint16_t(reg + 1)) << 8 | I2c(reg);
  }
};

TEST_P(Chip334bDriverTest, OpensOnEitherIdAndKeepsTheVersionWord) {
  COc03& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  // The mark splits the trace, so the count below covers only what happens after the open. No new
  // read of 0xFEFF may follow it: the version comes from the word kept at open.
  const size_t mark = cam->trace().Mark();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0500);
  EXPECT_EQ(Reads(mark, 0xFEFF), 0u);
  // No speed has been set yet, so this is the member's initial value, not a table entry.
  EXPECT_EQ(d.line_length(), 1000u);
  Unplug();
  // An id one above the accepted pair fails with the Win32 general failure code. The checks after
  // it pin the order: the refusal comes before the version word is read and before anything is
  // written to the sensor.
  EXPECT_EQ(OpenWithChipId(P().record, P().model, R(), 0x334D, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
  Unplug();
  ExpectAnUnreadableVersionWordFailsTheOpen();
}

TEST_P(Chip334bDriverTest, StartsAtEveryIndexAndDepthWithTheProcessorAndStampedFrames) {
  const uint16_t codes = Oc03() ? 1 : 2;
  for (uint8_t index = 0; index < Indexes(); ++index) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const bool deep = format != RAW8;
      const OstrelResolution& res = Models().at(P().record)->info.res[index];
      COc03& d = Started(index, format);
      // Only the last depth write counts here, since the start may send the word more than once.
      EXPECT_EQ(ValuesOf(0, 0x0200).back(), deep ? 1u : 0u);
      // The first table's head at 0x3008 / 0x300C, out of standby, then the processor.
      EXPECT_EQ(I2c(Oc14() ? 0x300C : 0x3008), Oc14() ? 0x5Bu : 0x7Fu);
      EXPECT_EQ(SensorWrites(0, 0x3000), Values{0});
      EXPECT_EQ(SensorWrites(0, 0x3002), Values{0});
      if (&R() == &kOc15) {
        // The first write to 0x311C tells which opening table was sent, as its value differs
        // between index 0 and index 1.
        EXPECT_EQ(SensorWrites(0, 0x311C).front(), index == 0 ? 0xC0u : 0x9Bu);
      }
      if (&R() == &kOc15) {
        EXPECT_EQ(ValuesOf(0, 0x2000), (Values{0, index}));  // the mode register from 0x0500
      }
      if (Oc14()) {
        // Oc14 expects the same two writes at both indexes, unlike Oc15, whose second value
        // follows the index.
        EXPECT_EQ(ValuesOf(0, 0x2000), (Values{1, 0}));
      }
      EXPECT_EQ(Reg(0xA200), res.width / 4);
      EXPECT_EQ(Reg(0xA400), res.height);
      EXPECT_EQ(d.window_height(), res.height);
      EXPECT_EQ(LineWord(), LineLength334b(R(), d.m_speed, P().usb3, 0x0500, index, deep));
      // The processor's set-up must be the very end of the start, with 0xEE00 last. A register
      // write added after it would break this check.
      const auto tail = LastWrites(5);
      const std::vector<std::pair<uint32_t, uint32_t>> isp = {
          {0xF200, 1}, {0xFA00, 1}, {0xF400, codes}, {0xF600, codes}, {0xEE00, 1}};
      EXPECT_EQ(tail, isp);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      // The expectation is worked out from the line length the driver holds now, so it checks that
      // the exposure used the length set by the start and not the initial 1000.
      EXPECT_EQ(FrameWord(), Exposure334b(R(), 10000, d.line_length(), 0x0500, index, res.height).frame);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, res.width, res.height, deep ? 2 : 1, buffer_, 60);
      ASSERT_EQ(frames.size(), 2u);
      // The two low flag bits mark a frame whose trailer carried its stamps; the sequence and
      // timestamp comparisons below rely on them.
      for (const PlbFrame& f : frames) EXPECT_EQ(f.info.flag & 3u, 3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(SensorWrites(mark, 0x3002), Values{1});
      EXPECT_EQ(SensorWrites(mark, 0x3000), Values{1});
      EXPECT_EQ(Unknown(), 0u);
      // Each pass opens a fresh camera, so the traces counted from 0 hold one start only.
      Unplug();
    }
  }
}

TEST_P(Chip334bDriverTest, ARefusedStartNeverSetsTheProcessorDone) { ExpectARefusedStartNeverSetsTheProcessorDone(0x26); }
TEST_P(Chip334bDriverTest, ARefusedBayerCodeFailsTheStart) { ExpectARefusedBayerCodeFailsTheStart(); }
TEST_P(Chip334bDriverTest, TheIspValueDecidesTheEnableAtEveryStart) {
  ExpectTheIspValueDecidesTheEnableAtEveryStart(Oc03() ? 1 : 2, Oc03() ? 1 : 2);
}
TEST_P(Chip334bDriverTest, AWholeDeepFrameIsPixelsAndTrailer) { ExpectAWholeDeepFrame(0); }

// Every member answers a speed write the sensor refused (Oc14 and Oc15 used to answer
// 0); the line length chosen is kept for the next start all the same.
TEST_P(Chip334bDriverTest, SpeedFormatGainAndARefusedSpeed) {
  COc03& d = Started(0, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  const uint32_t want = LineLength334b(R(), 1, P().usb3, 0x0500, 0, false);
  EXPECT_EQ(LineWord(), want);
  // One comparison for both cases: Oc03 must send no gain after a speed change, the other two must
  // send some.
  EXPECT_EQ(SensorWrites(mark, R().map.gain).empty(), Oc03());  // the others' gain again from 0x0500
  camsim::Faults faults;
  // Refuses the request that carries the sensor writes, so the speed fails at the sensor while the
  // driver has already chosen its line length.
  faults.stall_request = 0x26;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetSpeed(2, true)));
  cam->SetFaults({});
  EXPECT_EQ(d.line_length(), LineLength334b(R(), 2, P().usb3, 0x0500, 0, false));
  // A format change: the depth word, then the speed again.
  d.m_pixel_format = RAW12;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  // Level 2 is expected although its write was refused earlier: the level stays current and is
  // sent again with the new depth.
  EXPECT_EQ(LineWord(), LineLength334b(R(), 2, P().usb3, 0x0500, 0, true));
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  // A gain of 200 is twofold: 20 x log10(2) = 6.02 dB, and 6.02 / 0.3 rounds to 20.
  EXPECT_EQ(I2c(R().map.gain), 20u);  // 6 dB in 0.3 dB steps
  EXPECT_EQ(I2c(uint16_t(R().map.gain + 1)), 0u);
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);  // the gain floor: no logarithm of 0
  EXPECT_EQ(I2c(R().map.gain), 0u);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Chip334bDriverTest, ConversionGainOrBlackLevelAndTemperature) {
  COc03& d = Started(0, RAW8);
  const size_t mark = cam->trace().Mark();
  if (Oc14()) {
    // Each member refuses the setting it lacks with an error, so a caller can tell it from a
    // setting that was applied.
    EXPECT_TRUE(FAILED(d.SetConversionGain(1)));
    ASSERT_EQ(d.SetBlackLevel(100), S_OK);
    EXPECT_EQ(SensorWrites(mark, 0x3302).back(), 144u);
    EXPECT_EQ(SensorWrites(mark, 0x3303).back(), 1u);
  } else {
    EXPECT_TRUE(FAILED(d.SetBlackLevel(100)));
    ASSERT_EQ(d.SetConversionGain(2), S_OK);
    // Level 2 goes out as 1: anything but zero selects the high gain. On these maps 0x3034 is the
    // conversion gain, whereas on Oc14's map the same address holds the line length's low byte.
    EXPECT_EQ(SensorWrites(mark, 0x3034), Values{1});
    EXPECT_EQ(ValuesOf(mark, 0x8400), Oc03() ? Values{1} : Values{});
  }
  int16_t tenths = 0;
  EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
}

TEST_P(Chip334bDriverTest, RegionAndStillSwitch) {
  COc03& d = Started(0, RAW8);
  const RoiRect r = d.AlignRoi({5, 5, 30, 30});
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  // After alignment the region is 120 x 64 on Oc03 and 312 x 372 on the others at index 0, so the
  // FPGA's width word is 30 or 78.
  const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
  EXPECT_EQ(Reg(0xA200), w / 4);
  EXPECT_EQ(Reg(0xA400), h);
  EXPECT_EQ(d.window_height(), h);
  const uint32_t full = Oc03() ? 1920 : 3840;
  if (Oc03()) {
    // Columns count from the right edge: with the region's right side at 120 this is 2 x (1920 -
    // 120) + 10 = 3610. Counting from the left would read out the opposite side of the sensor.
    EXPECT_EQ(I2c(0x303D) << 8 | I2c(0x303C), 2 * (full - uint32_t(r.right)) + 10);
  }
  if (&R() == &kOc15) {
    EXPECT_EQ(I2c(0x303D) << 8 | I2c(0x303C), full - uint32_t(r.right));
  }
  if (Oc14()) {
    EXPECT_EQ(I2c(0x302D) << 8 | I2c(0x302C), uint32_t(r.left) + 48);
  }
  // A region must send the speed again, because the exposure counts back from a base that depends
  // on the new height.
  EXPECT_FALSE(SensorWrites(mark, R().map.line).empty());  // the speed again
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  if (Oc03()) {
    EXPECT_EQ(d.index(), 0);  // one readout: nothing switched
    EXPECT_EQ(cam->trace().CountSince(mark, camsim::OpKind::kVendorRequest), 0u);
  } else {
    EXPECT_EQ(d.index(), 1);
    EXPECT_EQ(Reg(0xA200), 1920u / 4);
    EXPECT_EQ(Reg(0xA800), 4u);
    // Oc15 goes into standby and out again around its mode table, hence 1 then 0. Oc14 shows only
    // the 0 that belongs to the start.
    EXPECT_EQ(SensorWrites(mark, 0x3000), Oc14() ? Values{0} : (Values{1, 0}));  // no stop before a whole start
    // The later Oc14 boards run the whole start again, processor included.
    EXPECT_EQ(ValuesOf(mark, 0xEE00).size(), Oc14() ? 1u : 0u);
  }
  EXPECT_EQ(Unknown(), 0u);
}

// Oc14's version word chooses the trailer, the stamp clock, the still path and whether
// 0xEE00 is written: below 0x0201 and from 0x1000 the 52 bytes and no 0xEE00.
using Chip334bVersionTest = cooled_a::testing::SensorWindowSimTest<COc03, Row334b>;

// One record is opened with four version words, two inside the processor's range and two outside
// it. Both outer versions must still start and deliver frames.
TEST_F(Chip334bVersionTest, Oc14AcrossItsRange) {
  const struct {
    const char* model;
    bool in_range;
  } cases[] = {{"SIM-M11FA-V0200", false}, {"SIM-M11FA-V0400", true}, {"SIM-M11FA", true}, {"SIM-M11FA-V1000", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    COc03& d = Open(356, c.model, kOc14);
    stream_ = Stream();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.in_range(), c.in_range);
    EXPECT_EQ(ValuesOf(0, 0xEE00), c.in_range ? Values{1} : Values{});
    // The trailer length is passed in because it sets the size of each frame on the stream; with
    // the wrong one the frames would not be cut at their ends.
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 3840, 2160, 1, buffer_, c.in_range ? 60 : 52);
    ASSERT_EQ(frames.size(), 2u);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, c.in_range ? 60u : 52u);
      // The shorter trailer brings no stamps, so both flag bits must stay clear and not report a
      // made-up sequence or time.
      EXPECT_EQ(f.info.flag & 3u, c.in_range ? 3u : 0u);
    }
    Unplug();
  }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs each to be
// unique, so a new record's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Records, Chip334bDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
