// The 1600 x 1100 bridged-sensor pair's arithmetic as tables of cases, without a
// device: exposure (short set-up, normal path, zero divisors), gain, bandwidth, frame
// rate bounds, strobe delays, window, ring and the multi-window list.
#include "models/group2/cm2802_driver.h"
#include "models/frame/gain_codes.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

namespace ostrel::models::group2 {
namespace {

// Checks the functions that turn exposure, gain, bandwidth and window settings into numbers and
// register lists; they are called directly with plain values. Cm2802ExposureOf feeds the timer
// list, and the same timing structure goes into the self-trigger list, so its cases come first.
// Many words on the ports carry a selector in the high byte and one byte of the value in the low
// byte: 1057 is 0x0421 and goes out as 0x4021, 0x4104, 0x4200. Times in ticks count 50 to the
// microsecond. PortWords and Last pick the words under test out of a list.
constexpr uint16_t kF = kTargetFpga;

// Keeps the order of the writes and their repeats, so a comparison also fixes the sequence on that
// port; words on other ports in between are not seen.
std::vector<uint16_t> PortWords(const HwList& list, uint16_t port) {
  std::vector<uint16_t> words;
  for (const HwTriple& t : list.triples()) {
    if (t.reg == port) words.push_back(t.value);
  }
  return words;
}

// Gives the value a register is left with after the whole list. A register that is never written
// gives nullopt, which compares unequal to any number, 0 included.
std::optional<uint16_t> Last(const HwList& list, uint16_t reg) {
  std::optional<uint16_t> v;
  for (const HwTriple& t : list.triples()) {
    if (t.reg == reg) v = t.value;
  }
  return v;
}

// On the normal path the first 5 us are the offset, 250 ticks, and the rest is exposure: 1000 us
// gives 995 x 50 = 49750. The frame is the larger of the minimum frame and lines + 24, and the
// shutter is the frame less the lines: 1172 - 115 = 1057.
TEST(Cm2802Exposure, ShortSetUpNormalPathAndZeroDivisors) {
  struct Case {
    const char* what;
    Cm2802Timing timing;
    uint32_t time_us;
    Cm2802Exposure expected;
  };
  // A precise of 1800 is 180.0 frames per second. Its period of 5555 us, cut to whole
  // microseconds, gives the 277750 loop ticks expected in the cases.
  const Cm2802Timing mono{.line_length = 640, .min_frame = 1172, .precise = 1800, .short_form = true};
  Cm2802Timing mono_short = mono;
  // Marks the short set-up as active, so that a longer exposure has to report restore.
  mono_short.short_now = true;
  Cm2802Timing colour = mono;
  // Differs from the mono timing in this flag alone, which is what sends 1 us down the normal
  // path.
  colour.short_form = false;
  const Case cases[] = {
      {"5 us: short codes, offset 50 ticks, exposure 200", mono, 5,
       {.short_path = true, .code_a = 0x1200, .code_b = 0x9201, .exposure_ticks = 200, .offset_ticks = 50,
        .shutter = 24, .loop_ticks = 277750}},
      {"1 us", mono, 1,
       {.short_path = true, .code_a = 0x1249, .code_b = 0x924A, .exposure_ticks = 1, .offset_ticks = 50,
        .shutter = 24, .loop_ticks = 277750}},
      {"3 us", mono, 3,
       {.short_path = true, .code_a = 0x1225, .code_b = 0x9226, .exposure_ticks = 100, .offset_ticks = 50,
        .shutter = 24, .loop_ticks = 277750}},
      {"6 us leaves the short set-up first", mono_short, 6,
       {.restore = true, .exposure_ticks = 50, .offset_ticks = 250, .lines = 1, .frame_length = 1172, .shutter = 1171,
        .loop_ticks = 277750}},
      {"1000 us at 180 fps", mono, 1000,
       {.exposure_ticks = 49750, .offset_ticks = 250, .lines = 115, .frame_length = 1172, .shutter = 1057,
        .loop_ticks = 277750}},
      {"1 s: the frame grows to lines + 24", mono, 1000000,
       {.exposure_ticks = 49999750, .offset_ticks = 250, .lines = 115682, .frame_length = 115706, .shutter = 24,
        .loop_ticks = 277750}},
      // The colour model has no short set-up: below 5 us the offset time would be
      // negative; it counts as 0 ticks and the shortest exposure.
      {"colour, 1 us", colour, 1,
       {.exposure_ticks = 0, .offset_ticks = 250, .lines = 1, .frame_length = 1172, .shutter = 1171,
        .loop_ticks = 277750}},
      {"precise 0: the minimum frame, no loop period", {.line_length = 640, .min_frame = 1172, .precise = 0}, 1000,
       {.exposure_ticks = 49750, .offset_ticks = 250, .lines = 115, .frame_length = 1172, .shutter = 1057}},
      {"line length 0: the minimum frame, one line", {.line_length = 0, .min_frame = 1172, .precise = 1800}, 1000,
       {.exposure_ticks = 49750, .offset_ticks = 250, .lines = 1, .frame_length = 1172, .shutter = 1171,
        .loop_ticks = 277750}},
  };
  // Compares whole structures, so a field not named in a case must come out as its default: the
  // short cases must give no lines or frame length, and the ordinary ones no restore.
  for (const Case& c : cases) EXPECT_EQ(Cm2802ExposureOf(c.timing, c.time_us), c.expected) << c.what;
}

TEST(Cm2802Exposure, RegisterLists) {
  const std::vector<uint16_t> short_words = {0x1200, 0x1300, 0x32FF, 0x330F, 0x9201, 0x9300, 0xB2FF, 0xB30F};
  // The last argument selects between entering the short set-up and going back from it.
  const HwList s = Cm2802ShortList(0x1200, 0x9201, false);
  EXPECT_EQ(s.triples().size(), 18u);
  EXPECT_EQ(PortWords(s, 0x1005), short_words);
  EXPECT_EQ(PortWords(s, 0x1010), (std::vector<uint16_t>{0x924A, 0x9300, 0xF24A, 0xF300}));
  EXPECT_EQ(PortWords(s, 0x1002), (std::vector<uint16_t>{0x3401, 0x3400}));
  // Going back ignores the codes passed in: 0x1249 and 0x924A still produce 0x1200 and 0x9201.
  EXPECT_EQ(PortWords(Cm2802ShortList(0x1249, 0x924A, true), 0x1005),
            (std::vector<uint16_t>{0x1200, 0x1300, 0x3200, 0x3300, 0x9201, 0x9300, 0xB201, 0xB300}));

  const std::vector<HwTriple> shutter = {{kF, 0x1002, 0x3401}, {kF, 0x1004, 0x4021}, {kF, 0x1004, 0x4104},
                                         {kF, 0x1004, 0x4200}, {kF, 0x1002, 0xD484}, {kF, 0x1002, 0xD504},
                                         {kF, 0x1002, 0xD600}, {kF, 0x1002, 0x3400}};
  // Both numbers go out as three bytes inside one open and close pair: 1057 on selectors 0x40 to
  // 0x42, and 1156, or 0x0484, on 0xD4 to 0xD6.
  EXPECT_EQ(Cm2802ShutterList(1057, 1156).triples(), shutter);

  const Cm2802Timing mono{.line_length = 640, .min_frame = 1172, .precise = 1800, .short_form = true};
  // Long values are split into a high and a low word: 277750 is 4 x 65536 + 0x3CF6, in 0xEC35 and
  // 0xEC36. The exposure of 49750 fits in the low word, so 0xEC05 is 0.
  const std::vector<HwTriple> timers = {{kF, 0xEC05, 0},      {kF, 0xEC06, 49750}, {kF, 0xEC26, 250},
                                        {kF, 0xEC0C, 0x7},    {kF, 0xEC25, 0xE342}, {kF, 0xEC35, 4},
                                        {kF, 0xEC36, 0x3CF6}, {kF, 0xEC30, 0},     {kF, 0xEC31, 1057}};
  EXPECT_EQ(Cm2802TimerList(mono, Cm2802ExposureOf(mono, 1000)).triples(), timers);
}

// The 5 us offset is taken off before the conversion to ticks. The result stops at 0 because the
// subtraction would wrap round in unsigned arithmetic for shorter times: 6 us gives 50, 4 us gives
// 0.
TEST(Cm2802Exposure, SequencerTimesOfFiveMicrosecondsOrLessAreZeroTicks) {
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {1, 0}, {4, 0}, {5, 0}, {6, 50}, {1000, 49750}};
  for (const auto& [t, ticks] : cases) EXPECT_EQ(Cm2802SequencerTicks(t), ticks) << t;
}

TEST(Cm2802Gain, DecibelStepCodes) {
  // Codes are tenths of a decibel: 1000 % is ten times, 20 dB, code 200, and twice is about 6.0
  // dB, code 60. Gains below 100 %, and 0 with them, give code 0.
  const std::pair<uint32_t, int32_t> cases[] = {{100, 0}, {1000, 200}, {200, 60}, {50, 0}, {0, 0}, {1600, 240}};
  for (const auto& [g, code] : cases) EXPECT_EQ(GainCodeOf(kTenthDbGain, g), code) << g;
  const std::vector<HwTriple> list = {{kF, 0x1002, 0x3401}, {kF, 0x1007, 0x14C8}, {kF, 0x1007, 0x1500}, {kF, 0x1002, 0x3400}};
  EXPECT_EQ(Cm2802GainList(200).triples(), list);
  // 300 is 0x12C, so its upper bits go into the second word as 0x1501.
  EXPECT_EQ(Last(Cm2802GainList(300), 0x1007), 0x1501);
}

// The line length is the base line x 100 / percent, raised to an even number and held at 0xFFFE,
// the largest even value of 16 bits.
TEST(Cm2802Bandwidth, LineLengthAndTimingCode) {
  EXPECT_EQ(Cm2802BaseLine(true, 0, false), 338u);
  EXPECT_EQ(Cm2802BaseLine(true, 2, false), 564u);
  EXPECT_EQ(Cm2802BaseLine(false, 0, false), 3344u);
  EXPECT_EQ(Cm2802BaseLine(false, 2, false), 6688u);
  // The third argument is the colour model's; only with it does format 8 triple the 8-bit line, 3
  // x 338 = 1014.
  EXPECT_EQ(Cm2802BaseLine(true, 8, true), 1014u);
  EXPECT_EQ(Cm2802BaseLine(true, 8, false), 338u);
  EXPECT_EQ(Cm2802LineLength(338, 50), 676u);
  EXPECT_EQ(Cm2802LineLength(338, 100), 338u);
  // 3344 x 100 / 1 is 334400, far past 16 bits, so the limit applies.
  EXPECT_EQ(Cm2802LineLength(3344, 1), 0xFFFEu);
  EXPECT_EQ(Cm2802LineLength(339, 100), 340u);  // odd values raised
  // The codes do not rise steadily with the length, so the pairs sample different bands; 395 and
  // 396 sit on either side of one boundary. Long lines such as 676 get the same code as 338.
  const std::pair<uint32_t, uint16_t> codes[] = {{338, 0x2B00}, {395, 0x2B14}, {396, 0x2B26}, {420, 0x2B2E},
                                                 {435, 0x2B08}, {445, 0x2B11}, {455, 0x2B1B}, {465, 0x2B27},
                                                 {475, 0x2B30}, {676, 0x2B00}, {0xFFFE, 0x2B00}};
  for (const auto& [l, code] : codes) EXPECT_EQ(Cm2802TimingCode(l), code) << l;
  // 676 is 0x02A4, sent as 0xD8A4 and 0xD902; the timing code follows in the same burst.
  const std::vector<HwTriple> list = {{kF, 0x1002, 0x3401}, {kF, 0x1002, 0xD8A4}, {kF, 0x1002, 0xD902},
                                      {kF, 0x1008, 0x2A00}, {kF, 0x1008, 0x2B00}, {kF, 0x1002, 0x3400}};
  EXPECT_EQ(Cm2802BandwidthList(676).triples(), list);
  EXPECT_EQ(Cm2802MinFrame(1100, 0, true), 1216u);
  // Format 17 lengthens the minimum frame only when the last argument is true; otherwise it stays
  // at 1216.
  EXPECT_EQ(Cm2802MinFrame(1100, 17, true), 2328u);
  EXPECT_EQ(Cm2802MinFrame(1100, 17, false), 1216u);
}

// Rates are in tenths of a frame per second. The first argument chooses the frame length that
// limits the rate: 1172 lines allow 98.7, and 1196 lines allow 96.7.
TEST(Cm2802FrameRate, BoundsByFormAndZeroDivisors) {
  EXPECT_EQ(Cm2802MaxPrecise(false, 1196, 640, 1172), 987u);
  EXPECT_EQ(Cm2802MaxPrecise(true, 1196, 640, 1172), 967u);
  // A line length of 0 gives a rate of 0 in place of a division by zero.
  EXPECT_EQ(Cm2802MaxPrecise(false, 1196, 0, 1172), 0u);
  EXPECT_EQ(Cm2802MinPrecise(false, 640, 338), 1u);
  // The lower bound is held at 1 in this form, also with a zero line length; in the other form it
  // is 0.
  EXPECT_EQ(Cm2802MinPrecise(false, 640, 0), 1u);
  EXPECT_EQ(Cm2802MinPrecise(true, 640, 338), 0u);
}

TEST(Cm2802Strobe, DelaysStayInsideTheFrameInVideoMode) {
  // With the flag true the delay is simply converted, 100 us x 50 = 5000. With it false the result
  // depends on the shutter and the line length as well.
  EXPECT_EQ(Cm2802Strobe0Ticks(100, true, 1057, 640), 5000u);
  EXPECT_EQ(Cm2802Strobe0Ticks(100, false, 1057, 640), 453580u);
  // A delay of 10000 us is too long for this frame and gives the smallest value, 1, where a plain
  // subtraction would run below zero.
  EXPECT_EQ(Cm2802Strobe0Ticks(10000, false, 1057, 640), 1u);
  EXPECT_EQ(Cm2802Strobe1Ticks(100, false, 1172, 640), 5000u);
  // The frame of 1172 lines lasts 10131 us here, so a delay of 20000 us is cut to 10130 us, or
  // 506500 ticks.
  EXPECT_EQ(Cm2802Strobe1Ticks(20000, false, 1172, 640), 10130u / 1 * 50u);  // limited to M - 1 = 10130
  // A long frame: frame length x line length passes 32 bits; 58 s lies inside it.
  EXPECT_EQ(Cm2802Strobe1Ticks(58000000, false, 0xFFFFFF, 0xFFFE), 2900000000u);
  // With the flag true the frame sets no limit, so even zero lengths leave the delay alone. The
  // 2900000000 ticks fit in 32 unsigned bits but not in a signed integer.
  EXPECT_EQ(Cm2802Strobe1Ticks(58000000, true, 0, 0), 2900000000u);
}

// The sensor is given a slightly larger window than the image: 1600 columns become 1608 (0x648) on
// the mono model and 1616 (0x650) on the colour one. The registers 0x0800 and 0x0900 keep the
// image's own size.
TEST(Cm2802Window, WordsByRowFormatAndMode) {
  const HwList full = Cm2802WindowList(kCM2802, 1600, 1100, 0, 0, 0, false);
  EXPECT_EQ(full.triples().size(), 13u);
  EXPECT_EQ(PortWords(full, 0x1003),
            (std::vector<uint16_t>{0x0403, 0x2000, 0x2100, 0x2200, 0x2300, 0x2448, 0x2506, 0x2660, 0x2704}));
  EXPECT_EQ(Last(full, 0x0800), 400);
  EXPECT_EQ(Last(full, 0x0900), 1100);
  EXPECT_EQ(Last(full, 0x0A00), 1);
  EXPECT_EQ(Last(full, 0x0B00), 32);

  const HwList wide = Cm2802WindowList(kCM2802, 1600, 1100, 0, 0, 17, false);
  // Wide format 17 adds 16 rows to the 1120 of the 8-bit window.
  EXPECT_EQ(PortWords(wide, 0x1003)[7], 0x2670);  // 1136
  EXPECT_EQ(PortWords(wide, 0x1003)[8], 0x2704);
  EXPECT_EQ(Last(wide, 0x0B00), 20);

  // Self-trigger mode moves the window to other selectors: the same values go out with 0x4000
  // added, 0x20 becoming 0x60.
  const HwList self = Cm2802WindowList(kCM2802, 1600, 1100, 0, 0, 0, true);
  EXPECT_EQ(PortWords(self, 0x1003),
            (std::vector<uint16_t>{0x0403, 0x6000, 0x6100, 0x6200, 0x6300, 0x6448, 0x6506, 0x6660, 0x6704}));

  // 1096 rows: 1120 on the mono model, 1104 on the colour one (which also ignores the
  // self-trigger mode and the wide formats).
  EXPECT_EQ(PortWords(Cm2802WindowList(kCM2802, 1600, 1096, 0, 0, 0, false), 0x1003)[7], 0x2660);
  const HwList colour = Cm2802WindowList(kCM2803, 1600, 1096, 0, 0, 17, true);
  EXPECT_EQ(PortWords(colour, 0x1003),
            (std::vector<uint16_t>{0x0403, 0x2000, 0x2100, 0x2200, 0x2300, 0x2450, 0x2506, 0x2650, 0x2704}));
  EXPECT_EQ(Last(colour, 0x0B00), 32);

  // Start coordinates: x to 13 bits, y to 12.
  const HwList moved = Cm2802WindowList(kCM2802, 256, 32, 0x123, 0x456, 0, false);
  // 0x123 splits into 0x23 and 0x01, and 0x456 into 0x56 and 0x04. Index 0 is the mode word, so
  // the coordinates begin at 1.
  EXPECT_EQ(PortWords(moved, 0x1003)[1], 0x2023);
  EXPECT_EQ(PortWords(moved, 0x1003)[2], 0x2101);
  EXPECT_EQ(PortWords(moved, 0x1003)[3], 0x2256);
  EXPECT_EQ(PortWords(moved, 0x1003)[4], 0x2304);
}

// A slot is the image plus 4096 bytes: 1600 x 1100 + 4096 = 1764096 with one byte per pixel,
// 3524096 with two and 5284096 with three. The colour model goes by the format and ignores the
// depth flag, as its case with deep set and format 0 shows.
TEST(Cm2802Ring, RingByDepthOrByFormat) {
  struct Case {
    const Cm2802Row* row;
    bool deep;
    uint8_t format;
    uint8_t realtime;
    uint32_t slot;
    uint16_t length;
    // Equals the ring length except in real-time mode, where the register gets 0 while the layout
    // keeps its 289 slots.
    uint16_t b600;
  };
  const Case cases[] = {
      {&kCM2802, false, 0, 0, 1764096, 289, 289}, {&kCM2802, true, 2, 0, 3524096, 144, 144},
      {&kCM2803, false, 8, 0, 5284096, 95, 95},    {&kCM2803, false, 2, 0, 3524096, 144, 144},
      {&kCM2803, true, 0, 0, 1764096, 289, 289},   {&kCM2802, false, 0, 1, 1764096, 289, 0},
  };
  for (const Case& c : cases) {
    const RingRegisters r = Cm2802Ring(*c.row, 1600, 1100, c.deep, c.format, c.realtime);
    EXPECT_EQ(r.layout.slot_bytes, c.slot) << c.row->label << " " << int(c.format);
    EXPECT_EQ(r.layout.depth, c.length);
    EXPECT_EQ(Last(r.bulk, 0xB600), c.b600);
    EXPECT_EQ(r.packing.size(), 4u);  // no 0x5E00
  }
  const RingRegisters mono = Cm2802Ring(kCM2802, 1600, 1100, false, 0, 0);
  // 0xB800 and 0xBA00 hold the slot size as low and high word: 0x1AEB00 is 1764096.
  EXPECT_EQ(Last(mono.bulk, 0xB800), 0xEB00);
  EXPECT_EQ(Last(mono.bulk, 0xBA00), 0x1A);
  // The size of the whole ring, again low word first: 289 x 1764096 = 509823744, or 0x1E634B00.
  EXPECT_EQ(Last(mono.bulk, 0xBC00), 0x4B00);
  EXPECT_EQ(Last(mono.bulk, 0xBE00), 0x1E63);
  EXPECT_EQ(mono.packing, (std::vector<uint16_t>{0x5A00, 0x3400, 0x5C00, 1718}));
}

// The sensor's coordinates run from the opposite corner, so a window starts at 1600 less its right
// edge and 1100 less its bottom edge. Window 1 ends at 768 and 256, hence 832 and 844. The last
// window is also made 16 columns and 8 rows larger.
TEST(Cm2802Windows, TwoWindowsAndTheLimitOfEight) {
  const RoiRect rects[] = {{0, 0, 256, 64}, {512, 128, 768, 256}};
  const RoiRect bounding = {0, 0, 768, 256};
  std::vector<uint16_t> pairs;
  ASSERT_EQ(Cm2802RoiListPairs(rects, bounding, pairs), S_OK);
  // A flat list of register and value in turn. Each window has its own eight selectors, from 0x20
  // and from 0x28, and the closing registers describe the 768 x 256 output, with the width again
  // divided by 4.
  const std::vector<uint16_t> expected = {
      0x1002, 0x0C01, 0x1002, 0x0001, 0x1002, 0x3401, 0x1003, 0x040F, 0x1003, 0x0500,
      // window 0: x 1600 - 256 = 1344, y 1100 - 64 = 1036, width 256, height 64
      0x1003, 0x2040, 0x1003, 0x2105, 0x1003, 0x220C, 0x1003, 0x2304, 0x1003, 0x2400, 0x1003, 0x2501, 0x1003, 0x2640,
      0x1003, 0x2700, 0x1002, 0x3400, 0x1002, 0x0000,
      // window 1, the last: x 832, y 844, width 256 + 16, height 128 + 8
      0x1003, 0x2840, 0x1003, 0x2903, 0x1003, 0x2A4C, 0x1003, 0x2B03, 0x1003, 0x2C10, 0x1003, 0x2D01, 0x1003, 0x2E88,
      0x1003, 0x2F00, 0x1002, 0x3400, 0x1002, 0x0000,
      0x0800, 192, 0x0900, 256, 0x0A00, 1, 0x0B00, 0x20, 0x1002, 0x0C00};
  EXPECT_EQ(pairs, expected);

  // Eight equal windows are accepted: this function checks the number of windows and leaves
  // overlap to others.
  std::vector<RoiRect> eight(8, RoiRect{0, 0, 256, 32});
  ASSERT_EQ(Cm2802RoiListPairs(eight, bounding, pairs), S_OK);
  // Two bits are set per window, low byte in the 0x04 word and high byte in the 0x05 word: two
  // windows give 0x0F, eight give 0xFFFF. The vector still held the earlier list, so this also
  // shows that it is refilled from the start.
  EXPECT_EQ(pairs[7], 0x04FF);
  EXPECT_EQ(pairs[9], 0x05FF);
  std::vector<uint16_t> untouched;
  std::vector<RoiRect> nine(9, RoiRect{0, 0, 256, 32});
  // Nine windows are refused before anything is put in the vector, and an empty list is refused
  // too.
  EXPECT_EQ(Cm2802RoiListPairs(nine, bounding, untouched), E_INVALIDARG);
  EXPECT_TRUE(untouched.empty());
  EXPECT_EQ(Cm2802RoiListPairs({}, bounding, untouched), E_INVALIDARG);
}

// The list is complete in itself: it opens the burst, writes one word and closes it again.
TEST(Cm2802LowPower, OneBurstByMode) {
  const struct {
    bool on;
    uint16_t word;
  } cases[] = {{true, 0x983F}, {false, 0x9820}};
  for (const auto& c : cases) {
    const std::vector<HwTriple> expected = {{kF, 0x1002, 0x3401}, {kF, 0x1007, c.word}, {kF, 0x1002, 0x3400}};
    EXPECT_EQ(Cm2802LowPowerList(c.on).triples(), expected) << c.on;
  }
}

// A self-trigger record as the pipeline base keeps it: little-endian window, two
// thresholds, exposure, gain and two counts.
std::array<uint8_t, 36> SelfTriggerRecord(std::array<uint32_t, 4> window, std::array<uint32_t, 2> thresholds,
                                          uint32_t time_us, uint16_t gain, std::array<uint16_t, 2> counts) {
  std::array<uint8_t, 36> r{};
  // Writes the lowest byte first whatever the host's byte order. The fields end at byte 33, so the
  // last two bytes stay 0.
  auto put = [&r](size_t at, uint32_t v, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) r[at + i] = uint8_t(v >> (8 * i));
  };
  for (size_t i = 0; i < 4; ++i) put(4 * i, window[i], 4);
  put(16, thresholds[0], 4);
  put(20, thresholds[1], 4);
  put(24, time_us, 4);
  put(28, gain, 2);
  put(30, counts[0], 2);
  put(32, counts[1], 2);
  return r;
}

// The left edge goes down to a multiple of 8, the width up to one of 32 and the height up to one
// of 16, while the top is kept: 13, 40, 100 x 20 becomes 8, 40, 128 x 32. The thresholds are then
// taken per mille of the enlarged area, not of the one asked for.
TEST(Cm2802SelfTrigger, RecordFieldsAlignmentTimingAndGain) {
  struct Case {
    const char* what;
    Cm2802Timing timing;
    std::array<uint8_t, 36> record;
    std::vector<uint16_t> window;      // port 0x1003
    std::vector<uint16_t> sensing;     // port 0x1006: counts, the two areas, frame length
    std::vector<uint16_t> shutter;     // port 0x1004
    std::vector<uint16_t> frame;       // port 0x1002 between the burst's open and close
    std::vector<uint16_t> gain;        // port 0x1007
  };
  const Cm2802Timing mono{.line_length = 640, .min_frame = 1172, .precise = 1800, .short_form = true};
  // Low and high byte of x, y, width and height, without the mode word that starts an ordinary
  // window list.
  const std::vector<uint16_t> window_8_40_128_32 = {0x2008, 0x2100, 0x2228, 0x2300, 0x2480, 0x2500, 0x2620, 0x2700};
  // 128 x 32 = 4096 pixels: 500 and 250 per mille are 2048 and 1024.
  const std::vector<uint16_t> areas_4096 = {0x1C00, 0x1D08, 0x1E00, 0x2000, 0x2104, 0x2200};
  auto sensing = [](std::vector<uint16_t> counts_areas, std::vector<uint16_t> frame) {
    counts_areas.insert(counts_areas.end(), frame.begin(), frame.end());
    return counts_areas;
  };
  // Puts the counts in front as two bytes each, 3 as 0x03, 0x00 and 300 as 0x2C, 0x01, then the
  // two areas and the frame length.
  auto counts_3_300 = [&](std::vector<uint16_t> frame) {
    std::vector<uint16_t> w = {0x1803, 0x1900, 0x1A2C, 0x1B01};
    w.insert(w.end(), areas_4096.begin(), areas_4096.end());
    return sensing(w, frame);
  };
  const Case cases[] = {
      {"left down to 8, width up to 32, height up to 16; 1000 us at 180 fps; gain 1000 % is code 200", mono,
       SelfTriggerRecord({13, 40, 100, 20}, {500, 250}, 1000, 1000, {3, 300}), window_8_40_128_32,
       counts_3_300({0x1494, 0x1504, 0x1600}), {0x4021, 0x4104, 0x4200, 0x4421, 0x4504, 0x4600},
       {0xD494, 0xD504, 0xD600}, {0x14C8, 0x1500, 0x16C8, 0x1700}},
      {"5 us takes the normal path even on the mono model; gain 100 % is code 0", mono,
       SelfTriggerRecord({13, 40, 100, 20}, {500, 250}, 5, 100, {3, 300}), window_8_40_128_32,
       counts_3_300({0x1494, 0x1504, 0x1600}), {0x4093, 0x4104, 0x4200, 0x4493, 0x4504, 0x4600},
       {0xD494, 0xD504, 0xD600}, {0x1400, 0x1500, 0x1600, 0x1700}},
      {"1 s: the frame grows to lines + 24, shutter 24", mono,
       SelfTriggerRecord({13, 40, 100, 20}, {500, 250}, 1000000, 150, {3, 300}), window_8_40_128_32,
       counts_3_300({0x14FA, 0x15C3, 0x1601}), {0x4018, 0x4100, 0x4200, 0x4418, 0x4500, 0x4600},
       {0xD4FA, 0xD5C3, 0xD601}, {0x1423, 0x1500, 0x1623, 0x1700}},
      {"precise 0: the minimum frame", {.line_length = 640, .min_frame = 1172, .precise = 0},
       SelfTriggerRecord({13, 40, 100, 20}, {500, 250}, 1000, 100, {3, 300}), window_8_40_128_32,
       counts_3_300({0x1494, 0x1504, 0x1600}), {0x4021, 0x4104, 0x4200, 0x4421, 0x4504, 0x4600},
       {0xD494, 0xD504, 0xD600}, {0x1400, 0x1500, 0x1600, 0x1700}},
      {"line length 0: the minimum frame, one line", {.line_length = 0, .min_frame = 1172, .precise = 1800},
       SelfTriggerRecord({13, 40, 100, 20}, {500, 250}, 1000, 100, {3, 300}), window_8_40_128_32,
       counts_3_300({0x1494, 0x1504, 0x1600}), {0x4093, 0x4104, 0x4200, 0x4493, 0x4504, 0x4600},
       {0xD494, 0xD504, 0xD600}, {0x1400, 0x1500, 0x1600, 0x1700}},
      {"the full sensor: 1600 x 1104 = 1766400 pixels, a threshold past the area saturates 24 bits", mono,
       SelfTriggerRecord({7, 0x456, 1590, 1100}, {1000, 0xFFFFFFFF}, 1000, 100, {1000, 1}),
       {0x2000, 0x2100, 0x2256, 0x2304, 0x2440, 0x2506, 0x2650, 0x2704},
       sensing({0x18E8, 0x1903, 0x1A01, 0x1B00, 0x1C00, 0x1DF4, 0x1E1A, 0x20FF, 0x21FF, 0x22FF},
               {0x1494, 0x1504, 0x1600}),
       {0x4021, 0x4104, 0x4200, 0x4421, 0x4504, 0x4600}, {0xD494, 0xD504, 0xD600}, {0x1400, 0x1500, 0x1600, 0x1700}},
  };
  for (const Case& c : cases) {
    const HwList l = Cm2802SelfTriggerList(c.timing, Cm2802SelfTriggerOf(c.record.data()));
    // 36 is the open and close, 8 window words, 13 sensing words, 6 for the shutter, 3 for the
    // frame length and 4 for the gain. It must hold before the first and last words are looked at.
    ASSERT_EQ(l.triples().size(), 36u) << c.what;
    EXPECT_EQ(l.triples().front(), (HwTriple{kF, 0x1002, 0x3401})) << c.what;
    EXPECT_EQ(l.triples().back(), (HwTriple{kF, 0x1002, 0x3400})) << c.what;
    std::vector<uint16_t> frame = PortWords(l, 0x1002);
    // The open and close words use port 0x1002 as well, so they are cut off to leave the three
    // frame-length words.
    frame = std::vector<uint16_t>(frame.begin() + 1, frame.end() - 1);
    EXPECT_EQ(PortWords(l, 0x1003), c.window) << c.what;
    EXPECT_EQ(PortWords(l, 0x1006), c.sensing) << c.what;
    // The shutter is sent twice, on selectors 0x40 and 0x44, and the gain twice, on 0x14 and 0x16;
    // both copies must agree.
    EXPECT_EQ(PortWords(l, 0x1004), c.shutter) << c.what;
    EXPECT_EQ(frame, c.frame) << c.what;
    EXPECT_EQ(PortWords(l, 0x1007), c.gain) << c.what;
  }
}

// The table above looks at one port at a time and cannot see how the ports are interleaved; this
// test fixes that.
TEST(Cm2802SelfTrigger, BurstOrder) {
  const Cm2802Timing mono{.line_length = 640, .min_frame = 1172, .precise = 1800};
  const auto record = SelfTriggerRecord({13, 40, 100, 20}, {500, 250}, 1000, 1000, {3, 300});
  std::vector<uint16_t> ports;
  const HwList list = Cm2802SelfTriggerList(mono, Cm2802SelfTriggerOf(record.data()));
  for (const HwTriple& t : list.triples()) {
    // Runs of writes to the same port are folded into one entry, so 36 writes come down to eight
    // steps.
    if (ports.empty() || ports.back() != t.reg) ports.push_back(t.reg);
  }
  // Window, sensing words, shutter row, frame length on both ports, gain.
  EXPECT_EQ(ports, (std::vector<uint16_t>{0x1002, 0x1003, 0x1006, 0x1004, 0x1002, 0x1006, 0x1007, 0x1002}));
}

}  // namespace
}  // namespace ostrel::models::group2
