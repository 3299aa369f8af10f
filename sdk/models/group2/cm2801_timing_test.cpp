// The 4128 x 2808 model's timing, gain, region, readout-mode and ring arithmetic as
// tables of cases, without a device; and the register lists of the bodies later models
// share (black level on 0x3042, the real-time ring word, the ring and its packing).
#include "models/frame/gain_codes.h"
#include "models/group2/cm2801_driver.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ostrel::models::group2 {
namespace {

// The two targets that the expected triples name: the sensor behind its own bus and the FPGA. A
// register number means nothing without its target, so lookups and comparisons carry both.
constexpr uint16_t kS = kTargetSensor20;
constexpr uint16_t kF = kTargetFpga;

// The value the last triple for (target, reg) carries, if any.
std::optional<uint16_t> Last(const HwList& list, uint16_t target, uint16_t reg) {
  // Starts empty so that a register the list leaves alone (std::nullopt) can be told from one
  // written with 0. The binned-by-2 case below relies on this for 0x3133.
  std::optional<uint16_t> v;
  for (const HwTriple& t : list.triples()) {
    // No early exit: when a register is written twice, the later write is the one that stays in
    // the device. In the gain list 0x302B is written 1 and then 0, so this would return 0.
    if (t.target == target && t.reg == reg) v = t.value;
  }
  return v;
}

// Each expected result lists exposure ticks, exposure lines, frame length, shutter row and the
// half-height or fixed term, in that order. Ticks run at 48 per microsecond and the line time is
// in the same ticks, so lines are time * 48 / line time, rounded, with a floor of 4.
TEST(Cm2801Exposure, LinesShutterAndFrameLengthByResolution) {
  struct Case {
    const char* what;
    Cm2801Timing timing;
    uint32_t time_us;
    Cm2801Exposure expected;
  };
  // In the full readout the term is 2808 / 2 = 1404 and the shortest frame is 1404 + 75 = 1479.
  // Normally the shutter row is frame minus lines, 1479 - 4 = 1475. One second needs 48,000,000 /
  // 3600 = 13333 lines, more than the frame holds, so the frame becomes 13333 + 5 and the shutter
  // row stays at its minimum of 5.
  const Case cases[] = {
      {"10 us at line time 3600: 480 ticks, 0.13 line, the minimum of 4",
       {.line_time = 3600, .window_height = 2808, .resolution = 0}, 10, {480, 4, 1479, 1475, 1404}},
      {"longer than the frame: the frame grows to lines + minimum row",
       {.line_time = 3600, .window_height = 2808, .resolution = 0}, 1000000, {48000000, 13333, 13338, 5, 1404}},
      {"global reset keeps the minimum shutter row",
       {.line_time = 3600, .window_height = 2808, .resolution = 0, .global_reset = true}, 10, {480, 4, 1479, 5, 1404}},
      {"window 4096 x 2160", {.line_time = 1800, .window_height = 2160, .resolution = 1}, 10000,
       {480000, 267, 1155, 888, 1080}},
      {"binned by 2: frame = height + 172, term = height",
       {.line_time = 640, .window_height = 1080, .resolution = 2}, 1000, {48000, 75, 1252, 1177, 1080}},
      {"binned by 3: fixed frame 1200, minimum row 7", {.line_time = 458, .window_height = 720, .resolution = 3}, 10,
       {480, 4, 1200, 1196, 1200}},
      {"the longest exposure the records allow", {.line_time = 458, .window_height = 720, .resolution = 3}, 0xFFFFFFFFu,
       {206158430160ull, 450127577, 450127584, 7, 1200}},
      // Zero-divisor rule: before a speed set the line time is 0; the shortest exposure.
      {"line time 0", {.line_time = 0, .window_height = 2808, .resolution = 0}, 50000, {2400000, 4, 1479, 1475, 1404}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cm2801ExposureOf(c.timing, c.time_us), c.expected) << c.what;
  }
}

// Checks the exact order as well as the values, because the shutter bytes must sit between 0x302B
// = 1 and 0x302B = 0 to take effect together.
TEST(Cm2801Exposure, RegisterListCarriesEveryValueInSixteenBitParts) {
  const Cm2801Timing timing{.line_time = 3600, .window_height = 2808, .resolution = 0};
  const Cm2801Exposure e = Cm2801ExposureOf(timing, 1000000);  // 48,000,000 ticks, shutter 5
  // 48,000,000 ticks are 0x02DC6C00, split over 0xEC06 and 0xEC10. 0xEC0C and 0xEC25 join to
  // 0x4D1FC0 = 5,054,400, which is the line time 3600 times the term 1404, and 18000 in 0xEC31 is
  // 3600 * 5.
  const std::vector<HwTriple> expected = {
      {kS, 0x302B, 1},      {kS, 0x302C, 5},         {kS, 0x302D, 0},       {kS, 0x302B, 0},
      {kF, 0x0500, 0},      {kF, 0x0600, 13338},     {kF, 0xEC05, 0},       {kF, 0xEC06, 0x02DC},
      {kF, 0xEC10, 0x6C00}, {kF, 0xEC30, 0},         {kF, 0xEC31, 18000},   {kF, 0xEC24, 0},
      {kF, 0xEC0C, 0x4D},   {kF, 0xEC25, 0x1FC0},    {kF, 0xEC62, 0},       {kF, 0xEC63, 13333},
      {kF, 0xEC64, 0},      {kF, 0xEC65, 5},         {kF, 0xEC66, 1404},
  };
  EXPECT_EQ(Cm2801ExposureList(timing, e).triples(), expected);
}

TEST(Cm2801Exposure, SequencerEntryCarriesTicksShutterAndFrame) {
  const Cm2801Timing timing{.line_time = 3600, .window_height = 2808, .resolution = 0};
  // Flat register and value pairs rather than triples. The first pair puts the step number 3 in
  // 0xEC52, ahead of the values that belong to that step.
  const std::vector<uint16_t> expected = {0xEC52, 3,      0xEC44, 0,      0xEC45, 0x02DC, 0xEC46, 0x6C00, 0xEC48, 5,
                                          0xEC49, 0,      0xEC4A, 13338,  0xEC40, 0,      0xEC41, 18000};
  EXPECT_EQ(Cm2801SequencerTimePairs(3, timing, Cm2801ExposureOf(timing, 1000000)), expected);
}

TEST(Cm2801Gain, CodeIsTheElevenBitFractionOfTheAttenuation) {
  // The code is 2048 * (1 - 100 / gain), cut to a whole number: 200 gives 1024, 400 gives 1536 and
  // 16000 gives 2035.2, so 2035. Gains below 100, zero included, give 0 instead of a negative
  // fraction or a division by zero.
  const std::pair<uint32_t, uint16_t> cases[] = {{100, 0}, {200, 1024}, {400, 1536}, {1600, 1920},
                                                 {16000, 2035}, {50, 0}, {0, 0}};
  for (const auto& [gain, code] : cases) EXPECT_EQ(GainCodeOf(kInverseFraction11Bit, gain), code) << gain;
  const std::vector<HwTriple> expected = {{kS, 0x302B, 1}, {kS, 0x300A, 0}, {kS, 0x300B, 4}, {kS, 0x302B, 0}};
  EXPECT_EQ(Cm2801GainList(1024).triples(), expected);
  // 2035 is 0x7F3, so the low byte 0xF3 goes to 0x300A and the upper three bits, 7, to 0x300B.
  EXPECT_EQ(Last(Cm2801GainList(2035), kS, 0x300A), 0xF3);
  EXPECT_EQ(Last(Cm2801GainList(2035), kS, 0x300B), 7);
}

TEST(Cm2801Speed, LineTimeBySpeedRecordResolutionAndDepth) {
  struct Case {
    uint16_t speed;
    bool usb3;
    uint8_t resolution;
    bool deep;
    uint32_t line_time;
  };
  // Line times are in 48 MHz ticks, so a larger number is a slower readout. Besides the speed, the
  // USB 3 flag, the resolution and the sample depth each select a different entry; the last case
  // shows that an index past the table is held at the last speed.
  const Case cases[] = {
      {0, true, 0, true, 7200},   {0, true, 1, false, 3600}, {0, true, 2, true, 2200},   {0, true, 3, false, 1400},
      {1, true, 0, false, 1800},  {2, true, 2, false, 640},  {2, true, 3, true, 458},    {0, false, 0, true, 63000},
      {0, false, 1, false, 25500}, {1, false, 1, true, 33600}, {2, false, 2, false, 3300}, {2, false, 3, true, 3000},
      {9, true, 0, false, 1080},  // beyond the table: the last speed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cm2801LineTime(c.speed, c.usb3, c.resolution, c.deep), c.line_time)
        << c.speed << " " << c.usb3 << " " << int(c.resolution) << " " << c.deep;
  }
}

TEST(Cm2801Speed, SensorClockValueByResolution) {
  // The deep full readout takes the sensor value 2500 = 0x09C4, written low byte first to three
  // register pairs (0x3084, 0x3086 and 0x30AC). The FPGA gets the line time itself, and only the
  // sensor writes are bracketed by 0x302B.
  const std::vector<HwTriple> full_deep = {{kF, 0x0700, 7200}, {kS, 0x302B, 1}, {kS, 0x3084, 0xC4}, {kS, 0x3085, 0x09},
                                           {kS, 0x3086, 0xC4}, {kS, 0x3087, 0x09}, {kS, 0x30AC, 0xC4}, {kS, 0x30AD, 0x09},
                                           {kS, 0x302B, 0}};
  EXPECT_EQ(Cm2801SpeedList(7200, 0, true).triples(), full_deep);
  // The sensor value does not follow the line time in this mode: 1280 is 0x0500 although the line
  // time passed in is 3600.
  EXPECT_EQ(Last(Cm2801SpeedList(3600, 1, false), kS, 0x3084), 0x00);  // 1280
  EXPECT_EQ(Last(Cm2801SpeedList(3600, 1, false), kS, 0x3085), 0x05);
  EXPECT_EQ(Last(Cm2801SpeedList(640, 2, false), kS, 0x30AC), 0x80);  // the line time itself
  EXPECT_EQ(Last(Cm2801SpeedList(640, 2, false), kS, 0x30AD), 0x02);
  EXPECT_EQ(Last(Cm2801SpeedList(458, 3, false), kS, 0x3086), 0x1C);  // 540
  EXPECT_EQ(Last(Cm2801SpeedList(458, 3, true), kS, 0x3087), 0x04);   // 1080
}

TEST(Cm2801Region, AlignsToSixteenByFourAndGrowsToTheSmallestWindow) {
  struct Case {
    const char* what;
    RoiRect in;
    int32_t width, height;
    RoiRect out;
  };
  // Left and top snap down and right and bottom snap up, so 17..301 becomes 16..304. A region
  // below 128 x 64 then grows to that size; at the right edge it grows leftwards instead, 4128 -
  // 128 = 4000, and at the bottom upwards, 2808 - 64 = 2744, which keeps it inside the sensor.
  const Case cases[] = {
      {"100 wide at the left edge grows to the right", {0, 0, 100, 10}, 4128, 2808, {0, 0, 128, 64}},
      {"near the right and bottom edges grows the other way", {4100, 2800, 4128, 2808}, 4128, 2808,
       {4000, 2744, 4128, 2808}},
      {"edges snapped", {17, 5, 301, 199}, 4128, 2808, {16, 4, 304, 200}},
      {"all zero is the full frame", {0, 0, 0, 0}, 2048, 1080, {0, 0, 2048, 1080}},
  };
  for (const Case& c : cases) EXPECT_EQ(Cm2801AlignRoi(c.in, c.width, c.height), c.out) << c.what;
}

TEST(Cm2801Region, WindowRegistersByResolution) {
  // The full window spelled out, so that order and fixed words are covered too. Two-byte values go
  // low byte first: 0x3130 and 0x3131 hold 0x0B2E = 2862, which is 2808 + 54, while the FPGA takes
  // the width in groups of four pixels, 4128 / 4 = 1032.
  const std::vector<HwTriple> full = {
      {kS, 0x3034, 0},    {kS, 0x3035, 1},    {kS, 0x3036, 0x30},  {kS, 0x3037, 0},     {kS, 0x3038, 0xA8},
      {kS, 0x3039, 0x10}, {kS, 0x30DD, 1},    {kS, 0x30E0, 1},     {kS, 0x30E1, 0},     {kS, 0x30DE, 0},
      {kS, 0x30DF, 0},    {kS, 0x30E2, 0},    {kS, 0x312F, 8},     {kS, 0x3130, 0x2E},  {kS, 0x3131, 0x0B},
      {kS, 0x3132, 0x26}, {kS, 0x3133, 0x0B}, {kF, 0x0800, 1032},  {kF, 0x0900, 2808},  {kF, 0x0A00, 2},
      {kF, 0x0B00, 15}};
  EXPECT_EQ(Cm2801WindowList(0, 4128, 2808, 0, 0).triples(), full);

  // A region of the 4096 x 2160 window: x counted from the right, y and the rows left
  // over in quarters.
  const HwList r1 = Cm2801WindowList(1, 256, 400, 1000, 800);
  // x 1000 moves by 48 to 1048 = 0x0418, and the right end is 1000 + 256 + 128 = 1384 = 0x0568;
  // each is split into a low and a high byte.
  EXPECT_EQ(Last(r1, kS, 0x3036), (1000 + 48) & 0xFF);
  EXPECT_EQ(Last(r1, kS, 0x3037), (1000 + 48) >> 8);
  EXPECT_EQ(Last(r1, kS, 0x3038), (1000 + 256 + 128) & 0xFF);
  EXPECT_EQ(Last(r1, kS, 0x30E0), 200);
  // The rows left out are 2160 - 400 = 1760, a quarter of which is 440 = 0x01B8. It passes eight
  // bits, so both halves are checked.
  EXPECT_EQ(Last(r1, kS, 0x30DE), (2160 - 400) / 4 & 0xFF);
  EXPECT_EQ(Last(r1, kS, 0x30DF), ((2160 - 400) / 4) >> 8);
  EXPECT_EQ(Last(r1, kS, 0x3130), 424 & 0xFF);
  EXPECT_EQ(Last(r1, kF, 0x0A00), 7);
  EXPECT_EQ(Last(r1, kF, 0x0B00), 11);

  // Binned by 2: halves, 0x3132 alone, the FPGA start from x.
  const HwList r2 = Cm2801WindowList(2, 512, 200, 64, 100);
  // This mode divides by two where the one above divides by four: y 100 gives 50, and the rows
  // left out, 1080 - 200 = 880, give 440.
  EXPECT_EQ(Last(r2, kS, 0x3035), 0);
  EXPECT_EQ(Last(r2, kS, 0x30E0), 50);
  EXPECT_EQ(Last(r2, kS, 0x30DE), 440 & 0xFF);
  EXPECT_EQ(Last(r2, kS, 0x30DF), 1);
  EXPECT_EQ(Last(r2, kS, 0x30E2), 3);
  EXPECT_EQ(Last(r2, kS, 0x3132), 216);
  // An absent write, not a zero: 200 + 16 = 216 fits one byte, and in this mode the list has no
  // write to the high register.
  EXPECT_EQ(Last(r2, kS, 0x3133), std::nullopt);
  EXPECT_EQ(Last(r2, kF, 0x0A00), 64 / 4 + 8);

  // Binned by 3: the FPGA window alone.
  const std::vector<HwTriple> bin3 = {{kF, 0x0800, 64}, {kF, 0x0900, 128}, {kF, 0x0A00, 36}, {kF, 0x0B00, 71}};
  EXPECT_EQ(Cm2801WindowList(3, 256, 128, 128, 60).triples(), bin3);
}

TEST(Cm2801ReadoutMode, RowsByResolutionAndDepth) {
  struct Case {
    uint8_t resolution;
    bool deep;
    size_t rows;  // FPGA 0x0400 and the sensor rows
    uint16_t r3005, r3600, r30e2;
  };
  // 0xFFFF in the last column stands for a list without any write to 0x30E2; value_or below turns
  // the missing value into it. Only the two binned modes write that register, and their lists are
  // longer, 38 rows against 25.
  const Case cases[] = {
      {0, false, 25, 0x06, 0x7D, 0xFFFF}, {0, true, 25, 0x0B, 0x90, 0xFFFF}, {1, false, 25, 0x06, 0x90, 0xFFFF},
      {2, false, 38, 0x26, 0x90, 0x03},   {3, true, 38, 0x35, 0x90, 0x05},
  };
  for (const Case& c : cases) {
    const HwList list = Cm2801ModeList(c.resolution, c.deep);
    EXPECT_EQ(list.triples().size(), c.rows) << int(c.resolution);
    EXPECT_EQ(list.triples().front(), (HwTriple{kF, 0x0400, c.resolution}));
    EXPECT_EQ(Last(list, kS, 0x3005), c.r3005) << int(c.resolution);
    EXPECT_EQ(Last(list, kS, 0x3600), c.r3600) << int(c.resolution);
    EXPECT_EQ(Last(list, kS, 0x30E2).value_or(0xFFFF), c.r30e2) << int(c.resolution);
  }
}

TEST(Cm2801Ring, FrameMemoryRingAndPackingOfAWindow) {
  struct Case {
    uint32_t w, h;
    bool deep;
    uint8_t realtime;
    uint16_t length;
    std::vector<HwTriple> bulk;
    std::vector<uint16_t> packing;
  };
  // A slot is the frame's bytes plus 4096: 4128 * 2808 + 4096 = 11,595,520 = 0xB0EF00, held by
  // 0xBA00 (176) and 0xB800. 0xBE00 and 0xBC00 hold slot times length, here times 43. The packing
  // count is bytes / 16 + 4 = 724,468, sent as its low six bits (52) in a high byte and the rest,
  // 11319, in the next word.
  const Case cases[] = {
      {4128, 2808, false, 0, 43,
       {{kF, 0xB600, 43}, {kF, 0xB800, 0xEF00}, {kF, 0xBA00, 176}, {kF, 0xBC00, 9472}, {kF, 0xBE00, 7608}},
       {0x5A00, 52 << 8, 0x5C00, 11319, 0x5E00, 0}},
      {4128, 2808, true, 0, 21,
       {{kF, 0xB600, 21}, {kF, 0xB800, 52736}, {kF, 0xBA00, 353}, {kF, 0xBC00, 58880}, {kF, 0xBE00, 7429}},
       {0x5A00, 36 << 8, 0x5C00, 22639, 0x5E00, 0}},
      // Real-time mode writes 0 while the length is kept for the real-time switch.
      {4128, 2808, false, 1, 43,
       {{kF, 0xB600, 0}, {kF, 0xB800, 0xEF00}, {kF, 0xBA00, 176}, {kF, 0xBC00, 9472}, {kF, 0xBE00, 7608}},
       {0x5A00, 52 << 8, 0x5C00, 11319, 0x5E00, 0}},
  };
  for (const Case& c : cases) {
    const RingRegisters r = Cm2801Ring(c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(r.layout.depth, c.length);
    EXPECT_EQ(r.bulk.triples(), c.bulk);
    EXPECT_EQ(r.packing, c.packing);
  }
}

// The shared ring form without the high packing word, on the 1600 x 1100 sensor.
TEST(SharedBodies, RingOfTheFullSixteenHundredWindow) {
  // The arguments are the frame's bytes, its count of 16-byte units, the real-time mode and the
  // switch for the high packing word. With that switch off, 0x5E00 is missing from the packing
  // pairs. 110,000 + 4 units split into 1718 * 64 + 52, and 52 << 8 is 0x3400.
  const RingRegisters r = RingRegistersOf(1600 * 1100, 1600 * 1100 / 16, 0, false);
  EXPECT_EQ(r.layout.slot_bytes, 1764096u);
  EXPECT_EQ(r.layout.depth, 289);
  const std::vector<HwTriple> bulk = {
      {kF, 0xB600, 289}, {kF, 0xB800, 0xEB00}, {kF, 0xBA00, 0x1A}, {kF, 0xBC00, 0x4B00}, {kF, 0xBE00, 0x1E63}};
  EXPECT_EQ(r.bulk.triples(), bulk);
  EXPECT_EQ(r.packing, (std::vector<uint16_t>{0x5A00, 0x3400, 0x5C00, 1718}));
}

TEST(SharedBodies, BlackLevelOn3042AndTheRealtimeWord) {
  struct Case {
    int32_t level;
    bool deep;
    uint16_t value;
  };
  // In 8-bit formats the level is multiplied by 4 (10 gives 40); in deep formats it is divided by
  // 16 and cut (400 gives 25, 10 gives 0).
  const Case cases[] = {{10, false, 40}, {10, true, 0}, {400, true, 25}, {100, false, 0x90}, {4095, true, 0xFF}};
  for (const Case& c : cases) {
    const std::vector<HwTriple> expected = {{kS, 0x3042, c.value}};
    EXPECT_EQ(BlackLevel3042List(c.level, c.deep).triples(), expected) << c.level << " " << c.deep;
  }
  // Any mode but 0 gives a ring word of 0, whatever the length; mode 0 gives back the length it
  // was handed.
  EXPECT_EQ(RealtimeRingWord(0, 43), 43);
  EXPECT_EQ(RealtimeRingWord(1, 43), 0);
  EXPECT_EQ(RealtimeRingWord(2, 289), 0);
}

}  // namespace
}  // namespace ostrel::models::group2
