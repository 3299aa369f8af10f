// The Cd14 camera's arithmetic against the camera's numbers: exposure lines, frame length
// and start line in one- and two-line mode, the exposure and sequencer words, gain with
// its digital factor, line lengths by readout, level, link, depth and low noise, the
// window words, packing and frame ring, regions, the trigger-output delays, the humidity
// and temperature pairs and the readout tables.
#include "models/cooled_d/cd14.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/cooled_d/large_9568.h"

namespace ostrel::models::cooled_d {
namespace {

using Rows = std::vector<HwTriple>;
// Registers and values are both 16 bits wide, so a wider quantity appears in the expected lists as
// two or three consecutive triples.
constexpr HwTriple F(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
// A sensor write travels as an FPGA write: the page selects the register and the value holds the
// address in its high byte and the data in its low byte. P(1, 0x87, 0x04) is register 0x1001 with
// value 0x8704.
constexpr HwTriple P(uint8_t page, uint8_t address, uint8_t data) {
  return {kTargetFpga, uint16_t(0x1000 + page), uint16_t(address << 8 | data)};
}

// The line count is the exposure in ticks divided by the line length, rounded down. The start line
// counts back from the frame's end until too few lines remain; then the frame grows and the start
// stays at 3. In two-line mode 6393 lines still give (6396 - 6393) / 2 = 1, while 6394 lines
// stretch the frame to 6400.
TEST(Cd14Arithmetic, ExposureLinesFrameAndStartLine) {
  struct Case {
    const char* what;
    // The exposure is in microseconds and the line length in ticks, 72 to a microsecond: 10000 *
    // 72 / 3600 = 200 lines, and with a line of 2320 ticks 310.3 becomes 310.
    uint32_t t, line;
    // Height in rows of the readout, not of the sensor: index 1 with 3168 rows and index 0 with
    // 6336 both reach a frame of 6396 lines.
    uint32_t h;
    uint8_t index;
    bool low_noise;
    uint32_t lines, frame, start;
  };
  const Case cases[] = {
      // Index 0, V = 6336 + 60: two-line mode without low noise, one-line mode with it.
      {"index 0: (V - n) / 2", 10000, 3600, 6336, 0, false, 200, 6396, 3098},
      {"index 0 low noise: V - n", 10000, 3600, 6336, 0, true, 200, 6396, 6196},
      {"two-line: V - 3 lines still counts back", 319650, 3600, 6336, 0, false, 6393, 6396, 1},
      {"two-line: V - 2 lines stretch the frame to n + 6", 319700, 3600, 6336, 0, false, 6394, 6400, 3},
      {"two-line: longer than the frame", 400000, 3600, 6336, 0, false, 8000, 8006, 3},
      {"one-line: V - 2 lines still count back", 319700, 3600, 6336, 0, true, 6394, 6396, 2},
      {"one-line: V - 1 lines stretch the frame to n + 3", 319750, 3600, 6336, 0, true, 6395, 6398, 3},
      {"index 1: V = 2h + 60, one-line", 10000, 3600, 3168, 1, false, 200, 6396, 6196},
      {"index 2: V = h + 60, one-line", 10000, 2320, 3168, 2, false, 310, 3228, 2918},
      {"index 3: two-line", 10000, 1180, 2112, 3, false, 610, 2172, 781},
      {"index 4: V = 2h + 60, one-line", 10000, 2320, 1584, 4, false, 310, 3228, 2918},
      {"index 5: V = 2h + 60, two-line", 10000, 1180, 1056, 5, false, 610, 2172, 781},
      {"0 us: at least two lines in two-line mode", 0, 3600, 6336, 0, false, 2, 6396, 3197},
      {"0 us: at least one line in one-line mode", 0, 3600, 3168, 1, false, 1, 6396, 6395},
      {"line length 0: no lines, never a division", 10000, 0, 6336, 0, false, 2, 6396, 3197},
      {"line length 0 in one-line mode", 10000, 0, 3168, 1, false, 1, 6396, 6395},
      {"lines past 32 bits count as none", 0xFFFFFFFFu, 1, 6336, 0, false, 2, 6396, 3197},
      {"a frame past 32 bits saturates", 0xFFFFFFFFu, 72, 6336, 0, false, 0xFFFFFFFFu, 0xFFFFFFFFu, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ExposureCd14 x = ExposureOfCd14(c.t, c.line, c.h, c.index, c.low_noise);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.start, c.start);
    // The cast widens before multiplying, since the longest exposure in the table times 72 needs
    // more than 32 bits.
    EXPECT_EQ(x.ticks, uint64_t(c.t) * 72);
    // 21600000 ticks are 300 ms at 72 a microsecond. For 3600 ticks and 6396 lines the result is
    // 23025600 - 21600000 = 1425600. The arithmetic is unsigned, so for shorter frames, or a line
    // length of 0, the expected value is the difference modulo 2^64.
    EXPECT_EQ(x.frame_less_300ms, uint64_t(c.line) * c.frame - 21600000ull);
  }
}

// Wide values go out high word first, but the sensor's start line goes low byte first: 3098 is
// 0x0C1A, so address 0x16 takes 0x1A and 0x17 takes 0x0C. The derived words can be checked by
// hand: 170 * 65536 + 11680 is the start line times the line length, 3098 * 3600; 36000 is ten
// lines; 21 * 65536 + 49344 is the frame time less 300 ms, 1425600.
TEST(Cd14Arithmetic, ExposurePairsCarryFrameTimeStartTicksAndPeriod) {
  const ExposureCd14 x = ExposureOfCd14(10000, 3600, 6336, 0, false);
  EXPECT_EQ(ExposurePairsCd14(10000, x, 3600).triples(),
            (Rows{F(0x4000, 0), F(0x5000, 6396), F(0x4100, 0), F(0x4200, 10000), P(0, 0x16, 0x1A), P(0, 0x17, 0x0C),
                  F(0xEC05, 0), F(0xEC06, 10), F(0xEC09, 0xFC80), F(0xEC2A, 170), F(0xEC2B, 11680), F(0xEC24, 0),
                  F(0xEC29, 0), F(0xEC25, 36000), F(0xEC62, 0), F(0xEC63, 200), F(0xEC64, 0), F(0xEC65, 3098),
                  F(0x4400, 0), F(0x4500, 21), F(0x4600, 49344)}));
  // A minute: the 48-bit tick count keeps its top word.
  const ExposureCd14 minute = ExposureOfCd14(60000000, 3600, 6336, 0, false);
  // The checks below pick rows by position, so they depend on the order of the full list above:
  // rows 6 to 8 are the tick count, 1 * 2^32 + 381 * 65536 + 63488 = 4320000000.
  const Rows rows = ExposurePairsCd14(60000000, minute, 3600).triples();
  EXPECT_EQ(rows[6], F(0xEC05, 1));
  EXPECT_EQ(rows[7], F(0xEC06, 381));
  EXPECT_EQ(rows[8], F(0xEC09, 63488));
}

// The step number is written first, to 0xEC52, ahead of the values for that step. The frame length
// has its high word in 0xEC45 and its low word in 0xEC44, so the addresses run against the word
// order of the neighbouring pairs.
TEST(Cd14Arithmetic, SequencerStepsSaturateTheirTwoTickWords) {
  const ExposureCd14 x = ExposureOfCd14(10000, 3600, 6336, 0, false);
  EXPECT_EQ(SequencerExposureCd14(3, 10000, x, 3600).triples(),
            (Rows{F(0xEC52, 3), F(0xEC74, 0), F(0xEC75, 10000), F(0xEC41, 10), F(0xEC42, 0xFC80), F(0xEC43, 3098),
                  F(0xEC45, 0), F(0xEC44, 6396), F(0xEC7D, 0), F(0xEC7E, 200), F(0xEC38, 170), F(0xEC39, 11680)}));
  // 60 s is 4,320,000,000 ticks: past two words, it saturates instead of wrapping to 25 ms.
  const ExposureCd14 minute = ExposureOfCd14(60000000, 3600, 6336, 0, false);
  const Rows rows = SequencerExposureCd14(1, 60000000, minute, 3600).triples();
  EXPECT_EQ(rows[3], F(0xEC41, 0xFFFF));
  EXPECT_EQ(rows[4], F(0xEC42, 0xFFFF));
}

// Up to 6300 the whole gain is analogue. Above that a factor of 2, then 4 from 12601, takes part
// of it, and the analogue value is the gain divided by the factor, rounded down: 6301 / 2 = 3150.
// At 12801 the factor is 1 again and the analogue value is the full 12801.
TEST(Cd14Arithmetic, GainFactorAnalogueValueAndCode) {
  struct Case {
    uint32_t g;
    GainCd14 want;
  };
  const Case cases[] = {
      {100, {1, 100, 0}},       {200, {1, 200, 2048}},    {6300, {1, 6300, 4030}},  {6301, {2, 3150, 3965}},
      {6400, {2, 3200, 3968}},  {12600, {2, 6300, 4030}}, {12601, {4, 3150, 3965}}, {12700, {4, 3175, 3967}},
      {12800, {4, 3200, 3968}}, {12801, {1, 12801, 4064}},
      // Below 100 % the law takes 100 %: no division by a gain of 0.
      {50, {1, 50, 0}},         {0, {1, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(GainOfCd14(c.g), c.want) << c.g;
  // Code 3968 is 0x0F80 and goes out twice, low byte first, to 0x2E/0x2F and 0x30/0x31. Register
  // 0x4300 takes the requested gain of 6400, not the analogue 3200. The digital factor is absent
  // from this list and has its own word, tested below.
  EXPECT_EQ(GainPairsCd14(6400).triples(),
            (Rows{P(0, 0x2E, 0x80), P(0, 0x2F, 0x0F), P(0, 0x30, 0x80), P(0, 0x31, 0x0F), F(0x4300, 6400)}));
  // The high byte 0x3E is the sensor address and the low byte rises by 0x10 for each doubling. A
  // factor of 8 is accepted here although no gain in the table above leads to it.
  for (const auto& [factor, word] : {std::pair{1, 0x3E00}, {2, 0x3E10}, {4, 0x3E20}, {8, 0x3E30}}) {
    EXPECT_EQ(DigitalGainWordCd14(factor), uint16_t(word)) << factor;
  }
  // A refused factor yields an empty optional rather than a nearby valid word, so a caller can
  // tell it from the word for factor 1.
  for (const int32_t refused : {0, 3, 5, 16, -1}) EXPECT_FALSE(DigitalGainWordCd14(refused)) << refused;
}

// At indices 0 and 1 the length scales with the width, gains 48 ticks and then meets a floor. Half
// of 9552 columns at 8 bits gives 1800 + 48 = 1848; 128 columns would give 48 + 48 = 96, so the
// floor of 640 applies. The floor depends on depth and low noise. The rows for indices 2 to 5
// expect fixed values by level, link and depth.
TEST(Cd14Arithmetic, LineLengthsByReadoutLevelLinkDepthAndLowNoise) {
  struct Case {
    const char* what;
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep, low_noise;
    uint32_t width, line;
  };
  const Case cases[] = {
      {"index 0, whole width, 8 bits: 3600 + 48", 0, true, 0, false, false, 9552, 3648},
      {"index 0 deep", 0, true, 0, true, false, 9552, 7248},
      {"index 0 deep with low noise", 0, true, 0, true, true, 9552, 11648},
      {"index 0 level 1 deep with low noise", 1, true, 0, true, true, 9552, 7762},
      {"index 0 level 2, 8 bits with low noise", 2, true, 0, false, true, 9552, 1848},
      {"index 0 half the width", 0, true, 0, false, false, 4776, 1848},
      {"index 0 narrow: floor 640", 0, true, 0, false, false, 128, 640},
      {"index 0 narrow deep: floor 2820", 0, true, 0, true, false, 128, 2820},
      {"index 0 narrow with low noise: floor 1180", 0, true, 0, false, true, 128, 1180},
      {"index 0 narrow deep with low noise: floor 5630", 0, true, 0, true, true, 128, 5630},
      {"index 0 width 0", 0, true, 0, false, false, 0, 640},
      {"index 0 other link", 0, false, 0, false, false, 9552, 36048},
      {"index 0 other link deep with low noise", 2, false, 0, true, true, 9552, 36048},
      {"index 1 deep", 0, true, 1, true, false, 4776, 11648},
      {"index 1 level 2, 8 bits", 2, true, 1, false, false, 4776, 1848},
      {"index 1 narrow: floor 1180", 2, true, 1, false, false, 128, 1180},
      {"index 1 narrow deep: floor 5630", 2, true, 1, true, false, 128, 5630},
      {"index 2 level 0", 0, true, 2, false, false, 100, 2320},
      {"index 4 level 9 as 2, deep", 9, true, 4, true, false, 100, 2320},
      {"index 3 level 1", 1, true, 3, false, false, 100, 784},
      {"index 5 other link deep level 2", 2, false, 5, true, false, 100, 11800},
      {"index 2 other link level 1", 1, false, 2, false, false, 100, 15420},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LineLengthCd14(c.level, c.usb3, c.index, c.deep, c.low_noise, c.width), c.line) << c.what;
  }
}

// Sensor values are split low byte first over two addresses. For index 0 the column offset is 8528
// / 16 = 533 = 0x0215, the width 1024 + 40 = 0x0428, the row offset 5824 + 37 = 0x16E5 and the
// height 512 + 10 = 0x020A. The FPGA takes the width in fours, 1024 / 4 = 256, and the height in
// rows.
TEST(Cd14Arithmetic, WindowWordsPerReadout) {
  // A 1024 x 512 region at the top left of index 0: offsets from the right and bottom.
  EXPECT_EQ(WindowListCd14(0, 1024, 512, 9552 - 1024, 6336 - 512).triples(),
            (Rows{P(0, 0xA5, 0x01), P(1, 0x87, 0x04), P(0, 0xA6, 0x15), P(0, 0xA7, 0x02), P(1, 0x8C, 0x28),
                  P(1, 0x8D, 0x04), P(0, 0x06, 0xE5), P(0, 0x07, 0x16), P(0, 0x08, 0x0A), P(0, 0x09, 0x02),
                  F(0xA200, 256), F(0xA400, 512), F(0xA600, 7), F(0xA800, 0x2E)}));
  // Index 1: x / 8, 2w + 40, 2y + 37, 2h + 10.
  EXPECT_EQ(WindowListCd14(1, 4776, 3168, 0, 0).triples(),
            (Rows{P(0, 0xA5, 0x01), P(1, 0x87, 0x04), P(0, 0xA6, 0), P(0, 0xA7, 0), P(1, 0x8C, 0x78),
                  P(1, 0x8D, 0x25), P(0, 0x06, 37), P(0, 0x07, 0), P(0, 0x08, 0xCA), P(0, 0x09, 0x18),
                  F(0xA200, 1194), F(0xA400, 3168), F(0xA600, 4), F(0xA800, 0x15)}));
  // The binned readouts crop in the camera: rows only in the sensor.
  struct Case {
    uint8_t index;
    // Expected sensor row offset and height, then 0xA600 and 0xA800. The column offset reaches
    // only the FPGA, in fours after a margin that depends on the readout: index 2 gives (40 + 16)
    // / 4 = 14.
    uint16_t y, h, a, b;
  };
  const Case cases[] = {{2, 2 * 10 + 31, 100 + 10, (40 + 16) / 4, 0x1D},
                        {3, 3 * 10 + 31, 100 + 10, (40 + 12) / 4, 0x19},
                        {4, 4 * 10 + 31, 2 * 100 + 10, (40 + 12) / 4, 0x0D},
                        {5, 6 * 10 + 31, 2 * 100 + 10, (40 + 8) / 4, 0x0B}};
  for (const Case& c : cases) {
    // The region's row offset, height and their sums are kept small enough for one byte, the
    // largest being 2 * 100 + 10 = 210, so the high bytes at 0x07 and 0x09 can be expected as
    // plain zeros.
    EXPECT_EQ(WindowListCd14(c.index, 256, 100, 40, 10).triples(),
              (Rows{P(0, 0xA5, 0), P(1, 0x87, 0), P(0, 0x06, uint8_t(c.y)), P(0, 0x07, 0), P(0, 0x08, uint8_t(c.h)),
                    P(0, 0x09, 0), F(0xA200, 64), F(0xA400, 100), F(0xA600, c.a), F(0xA800, c.b)}))
        << int(c.index);
  }
}

// Padding counts the missing columns in fours, rounded down, and enters the frame size: 1002 deep
// columns with padding 1 make (1002 + 4) * 2 = 2012 bytes a row.
TEST(Cd14Arithmetic, PackingAndFrameRing) {
  struct Case {
    const char* what;
    uint32_t w, h;
    bool deep;
    // 0x5C00 and 0x5E00 are the low and high words of the frame size in units of 1024 bytes,
    // rounded down: the deep whole sensor is 9552 * 6336 * 2 / 1024 = 118206 = 65536 + 52670.
    std::array<uint16_t, 4> packing;  // 0x5B00, 0x5A00, 0x5C00, 0x5E00
    uint16_t frames;
    // Two 32-bit values, low word first: the space for one frame, which is its bytes plus 4096,
    // and that space times the frame count. At 8 bits the whole sensor needs 60521472 + 4096 =
    // 60525568 bytes, and seven frames need 423678976.
    std::array<uint16_t, 4> ring;  // 0xE300-0xE600
  };
  const Case cases[] = {
      {"the whole sensor at 8 bits", 9552, 6336, false, {0, 12, 59103, 0}, 7, {35840, 923, 54272, 6464}},
      {"the whole sensor deep", 9552, 6336, true, {0, 12, 52670, 1}, 3, {2048, 1847, 6144, 5541}},
      {"8 columns short of 16: padding 2", 1000, 100, false, {2, 40, 98, 0}, 4880, {39360, 1, 56320, 7810}},
      {"deep, 6 columns short of 8: padding 1", 1002, 100, true, {1, 43, 196, 0}, 2492, {8688, 3, 23616, 7806}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DdrFramesCd14 d = DdrFramesOfCd14(c.w, c.h, c.deep, false);
    EXPECT_EQ(d.packing.triples(), (Rows{F(0x5B00, c.packing[0]), F(0x5A00, c.packing[1]), F(0x5C00, c.packing[2]),
                                         F(0x5E00, c.packing[3])}));
    EXPECT_EQ(d.frames, c.frames);
    EXPECT_EQ(d.ring.triples(), (Rows{F(0xE200, c.frames), F(0xE300, c.ring[0]), F(0xE400, c.ring[1]),
                                      F(0xE500, c.ring[2]), F(0xE600, c.ring[3])}));
    // Real time is signalled by a frame count of 0 in the ring's first triple, so that triple has
    // to stay at the front of the list.
    EXPECT_EQ(DdrFramesOfCd14(c.w, c.h, c.deep, true).ring.triples().front(), F(0xE200, 0)) << "real time";
  }
}

// The left edge rounds down and the right edge up, so the requested columns stay inside; the rows
// keep their values. The step is 16 columns at index 0, 8 at index 1 and 4 at the binned readouts
// shown. An all-zero rectangle selects the whole readout.
TEST(Cd14Arithmetic, RegionsAlignToTheReadoutsColumnStep) {
  struct Case {
    uint8_t index;
    // Edges are left, top, right, bottom, not a width and height. The minimum is 128 x 32: 100 to
    // 120 grows to 100 to 228, while a region at the right edge, 1592, grows left to 1464.
    RoiRect in, out;
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0}, {0, 0, 9552, 6336}},
      {3, {0, 0, 0, 0}, {0, 0, 3184, 2112}},
      {0, {17, 5, 300, 100}, {16, 5, 304, 100}},
      {1, {17, 5, 300, 100}, {16, 5, 304, 100}},
      {1, {9, 5, 301, 100}, {8, 5, 304, 100}},
      {2, {9, 5, 301, 100}, {8, 5, 304, 100}},
      {4, {10, 5, 302, 100}, {8, 5, 304, 100}},
      // Too narrow and too low: grown toward the side with more room.
      {2, {100, 0, 120, 10}, {100, 0, 228, 32}},
      {5, {1580, 1050, 1592, 1056}, {1464, 1024, 1592, 1056}},
  };
  for (const Case& c : cases) EXPECT_EQ(AlignRoiCd14(c.in, c.index), c.out) << int(c.index) << " " << c.in.left;
}

TEST(Cd14Arithmetic, TriggerOutputDelaysFitThirtyTwoBitsOrAreRefused) {
  // The delay in ticks is split high word first: 1000 * 72 = 72000 = 1 * 65536 + 6464.
  EXPECT_EQ(DelayListCd14(DelayCd14::kExposurePre, 1000)->triples(), (Rows{F(0xEC70, 1), F(0xEC71, 6464)}));
  // A delay of 0 is valid and still writes both words, so it clears an earlier delay; it must not
  // be confused with a refusal, which gives no list.
  EXPECT_EQ(DelayListCd14(DelayCd14::kExposurePost, 0)->triples(), (Rows{F(0xEC72, 0), F(0xEC73, 0)}));
  // 59,652,323 us is 4,294,967,256 ticks, the last that fit; one more does not.
  EXPECT_EQ(DelayListCd14(DelayCd14::kLinePre, 59652323)->triples(), (Rows{F(0xEC79, 0xFFFF), F(0xEC7A, 0xFFD8)}));
  EXPECT_FALSE(DelayListCd14(DelayCd14::kLinePost, 59652324).has_value());
  // The product has to be formed in more than 32 bits before the range check, or a wrapped value
  // could pass as a short delay.
  EXPECT_FALSE(DelayListCd14(DelayCd14::kExposurePre, 0xFFFFFFFFu).has_value());
  EXPECT_EQ(DelayListCd14(DelayCd14::kLinePost, 2)->triples(), (Rows{F(0xEC7B, 0), F(0xEC7C, 144)}));
}

// Humidity fills the high word and the temperature, in tenths of a degree, the low word. The
// temperature must enter as an unsigned word: -52 is 0xFFCC, and sign extension would fill the
// humidity bits with ones.
TEST(Cd14Arithmetic, HumidityAndTemperaturePairs) {
  EXPECT_EQ(HumidityTemperatureOfCd14(0xFFCC, 41), int32_t(41u << 16 | 0xFFCCu));  // -5.2 degC, 41 %
  EXPECT_EQ(HumidityTemperatureOfCd14(235, 55), int32_t(55u << 16 | 235u));
  EXPECT_EQ(HumidityTemperatureOfCd14(0x8000, 0), int32_t(0x8000));  // the coldest word
  // Humidity with its top bit set makes the combined result negative, so a reader has to take the
  // halves as words and not test the sign.
  EXPECT_EQ(HumidityTemperatureOfCd14(0, 0xFFFF), int32_t(0xFFFF0000u));
}

// A table is a flat run of register and value words, so 154 pairs are 308 words, with registers at
// even positions and values at odd ones.
TEST(Cd14Arithmetic, ReadoutTablesAndTheirTellingRows) {
  struct Case {
    uint8_t index;
    bool deep, low_noise;
    size_t pairs;
    uint16_t first, second;
  };
  const Case cases[] = {
      {0, true, false, 154, 0x1000, 0x0100},  {0, false, false, 154, 0x1000, 0x0180},
      {0, true, true, 154, 0x1000, 0x0004},   {0, false, true, 154, 0x1000, 0x0004},
      {1, true, false, 154, 0x1000, 0x0004},  {1, false, false, 154, 0x1000, 0x0004},
      {2, false, false, 156, 0x1000, 0x0004}, {4, true, true, 156, 0x1000, 0x0004},
      {3, false, false, 156, 0x1000, 0x0004}, {5, true, false, 156, 0x1000, 0x0004},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.index) << " deep " << c.deep << " low noise " << c.low_noise);
    const std::span<const uint16_t> t = ReadoutTableCd14(c.index, c.deep, c.low_noise);
    // The size is asserted, not just expected, because the lines below index from both ends of the
    // span.
    ASSERT_EQ(t.size(), 2 * c.pairs);
    EXPECT_EQ(t[0], c.first);
    EXPECT_EQ(t[1], c.second);
    EXPECT_EQ(t[t.size() - 2], 0x100A);
    EXPECT_EQ(t[t.size() - 1], 0x9601);
  }
  // The sensor's own rows at both ends, as the camera has them.
  struct Rows {
    // This local struct hides the triple list alias of the same name for the rest of the test.
    uint8_t index;
    bool deep, low_noise;
    std::vector<uint16_t> head, tail;  // data words of page 0 at the start, of page 10 at the end
  };
  const Rows rows[] = {
      {0, true, false, {0x0100, 0x6730, 0xA900, 0xCC8A}, {0x5F12, 0x8803, 0x9601}},
      {0, false, false, {0x0180, 0x6700, 0xA902, 0xCC7E}, {0x5F12, 0x8803, 0x9601}},
      {0, true, true, {0x0004, 0x0101, 0x0210, 0x0300}, {0x8711, 0x8803, 0x9601}},
      {0, false, true, {0x0004, 0x0181, 0x0210, 0x0300}, {0x8705, 0x8803, 0x9601}},
      {2, false, false, {0x0004, 0x0185, 0x0210, 0x0300, 0x0A01, 0x0C18, 0x1602, 0x1909}, {0x8705, 0x8803, 0x9601}},
      {3, false, false, {0x0004, 0x0189, 0x0210, 0x0300, 0x0A01, 0x0C18, 0x1603, 0x1909}, {0x8705, 0x8803, 0x9601}},
  };
  for (const Rows& r : rows) {
    SCOPED_TRACE(::testing::Message() << int(r.index) << " deep " << r.deep << " low noise " << r.low_noise);
    const std::span<const uint16_t> t = ReadoutTableCd14(r.index, r.deep, r.low_noise);
    for (size_t k = 0; k < r.head.size(); ++k) {
      EXPECT_EQ(t[2 * k], 0x1000);
      EXPECT_EQ(t[2 * k + 1], r.head[k]) << k;
    }
    // Position of the first tail row, counted in pairs and not in words; the loops double it to
    // reach the register word.
    const size_t from = t.size() / 2 - r.tail.size();
    for (size_t k = 0; k < r.tail.size(); ++k) {
      EXPECT_EQ(t[2 * (from + k)], 0x100A);
      EXPECT_EQ(t[2 * (from + k) + 1], r.tail[k]) << k;
    }
    // No placeholder writes a register the camera's own rows set.
    for (size_t k = r.head.size(); k < from; ++k) {
      // Two rows clash only if page and address both match, the address being the high byte of the
      // value. A head word 0x0210 claims address 0x02 on page 0; the same address on another page
      // is no clash.
      const bool page0 = t[2 * k] == 0x1000, page10 = t[2 * k] == 0x100A;
      for (uint16_t own : r.head) EXPECT_FALSE(page0 && (t[2 * k + 1] >> 8) == (own >> 8)) << k;
      for (uint16_t own : r.tail) EXPECT_FALSE(page10 && (t[2 * k + 1] >> 8) == (own >> 8)) << k;
    }
  }
  // Index 1 reads the low-noise full tables; B and C differ in their mode byte.
  EXPECT_EQ(ReadoutTableCd14(1, true, false)[3], 0x0101);
  // Position 3 is the value of the second pair: address 0x01 with the mode byte, 0x01 deep and
  // 0x81 at 8 bits for index 1.
  EXPECT_EQ(ReadoutTableCd14(1, false, false)[3], 0x0181);
  EXPECT_EQ(ReadoutTableCd14(2, false, false)[3], 0x0185);
  EXPECT_EQ(ReadoutTableCd14(3, false, false)[3], 0x0189);
}

}  // namespace
}  // namespace ostrel::models::cooled_d
