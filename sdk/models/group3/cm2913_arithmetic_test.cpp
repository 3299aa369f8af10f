// The arithmetic of CM2913, CM2920 and CM2921 as register lists: exposure (lines, frame
// and shutter lengths, FPGA timer words), gain codes, line length by bandwidth, frame-rate
// bounds, the frame ring, windows, region alignment, the multi-region burst, the
// sequencer entries, the thermometer and the denoise table.
#include "models/group3/cm2913_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "models/frame/gain_codes.h"
#include "models/group3/list_test_support.h"

namespace ostrel::models::group3 {
namespace {

using testing::PairValue;

// The sensor value a window row (0x10HH, (LL << 8) | D) writes to sensor register LL.
uint32_t SensorByte(const HwList& l, uint16_t reg, uint8_t low) {
  // The first match is returned. A missing row gives all ones, which leaves bits set above the 16
  // or 24 bits that the callers assemble from it, so an absent write fails the comparison instead
  // of reading as zero.
  for (const HwTriple& t : l.triples()) {
    if (t.reg == reg && (t.value >> 8) == low) return t.value & 0xFF;
  }
  return 0xFFFFFFFF;
}
// The value of the last write to `reg` in the list.
uint32_t Value(const HwList& l, uint16_t reg) {
  // There is no early exit, since a register such as 0x1002 is written several times in one list
  // and the last write is the one that stays. All ones mean that the list never writes the
  // register.
  uint32_t v = 0xFFFFFFFF;
  for (const HwTriple& t : l.triples()) {
    if (t.reg == reg) v = t.value;
  }
  return v;
}
// Joins the shutter from its three sensor bytes, low byte first. 3537 is 0x0DD1 and arrives as
// 0xD1, 0x0D and 0x00.
uint32_t Shutter(const HwList& l) {
  return SensorByte(l, 0x1004, 0x40) | SensorByte(l, 0x1004, 0x41) << 8 | SensorByte(l, 0x1004, 0x42) << 16;
}
uint32_t Frame(const HwList& l) {
  return SensorByte(l, 0x1002, 0xD4) | SensorByte(l, 0x1002, 0xD5) << 8 | SensorByte(l, 0x1002, 0xD6) << 16;
}

// One row of inputs and expected results. The field e is the exposure in FPGA clock ticks
// (registers 0xEC05 and 0xEC06), r the frame period in the same ticks (0xEC35 and 0xEC36).
struct ExposureCase {
  const char* what;
  Cm2913Timing timing;
  uint32_t time_us;
  uint32_t lines, frame, shutter;
  uint64_t e, r;
};

// The 10 ms row by hand: 9992 us x 74.25 / 490 + 0.5 gives 1514 lines, 742500000 / (490 x 300) a
// frame of 5051, and the shutter is 5051 - 1514 = 3537. The timers hold 9992 x 50 = 499600 ticks
// and 33333 x 50 = 1666650.
TEST(Cm2913Arithmetic, ExposureProgramsLinesFrameShutterAndTimers) {
  const Cm2913Timing k490{.line_length = 490, .precise = 300, .min_frame = 1628, .window_height = 1536};
  Cm2913Timing even = k490;
  even.even_frame = true;
  even.precise = 299;  // 742500000 / (490 x 299) = 5067.9: odd
  // The lengths 1038 and 1040 sit on either side of the rounding edge for 15 us: 7 x 74.25 / 1038
  // + 0.5 is just over 1, while the same sum with 1040 stays just under 1 and has to be raised to
  // one line.
  Cm2913Timing long_line = k490;
  long_line.line_length = 1040;
  Cm2913Timing line_1038 = long_line;
  line_1038.line_length = 1038;
  Cm2913Timing no_line = k490;
  no_line.line_length = 0;
  Cm2913Timing no_rate = k490;
  no_rate.precise = 0;
  const ExposureCase cases[] = {
      {"10 ms", k490, 10000, 1514, 5051, 3537, 499600, 1666650},
      {"2 s extends the frame", k490, 2000000, 303060, 303112, 52, 99999600, 1666650},
      {"one line at line length 1038", line_1038, 15, 1, 2384, 2383, 350, 1666650},
      // Rounded to no lines, the camera would take the longest exposure of the frame.
      {"no lines become one", long_line, 15, 1, 2379, 2378, 350, 1666650},
      {"below the 8 us offset", k490, 5, 1, 5051, 5050, 0, 1666650},
      {"even frame length", even, 10000, 1514, 5068, 3554, 499600, 50 * 33444},
      {"line length 0", no_line, 10000, 1, 1628, 1627, 499600, 1666650},
      {"precise 0: the minimum frame", no_rate, 10000, 1514, 1628, 114, 499600, 0},
      {"saturated lines reach the frame limit", {.line_length = 2, .precise = 300, .min_frame = 1628}, 600000000,
       0xFFFFFFFF, 0xFFFFFF, 52, 0xFFFFFFFF, 1666650},
  };
  for (const ExposureCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Cm2913Exposure e = Cm2913ExposureOf(c.timing, c.time_us);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
    EXPECT_EQ(Frame(e.list), c.frame & 0xFFFFFF);
    EXPECT_EQ(Shutter(e.list), c.shutter);
    EXPECT_EQ(PairValue(e.list, 0xEC05, 0xEC06), c.e);
    EXPECT_EQ(PairValue(e.list, 0xEC35, 0xEC36), c.r);
    // Fifteen writes: hold, three shutter bytes, three frame bytes, release, then seven timer
    // words. Checking the first entry and entry 7 proves that hold and release enclose the sensor
    // bytes.
    ASSERT_EQ(e.list.triples().size(), 15u);
    EXPECT_EQ(e.list.triples().front().value, 0x3409);
    EXPECT_EQ(e.list.triples()[7].value, 0x3408);
  }
}

// The timer frame comes from the window, 1536 + 92 = 1628, and not from the frame length of 5051
// that the same timing programs. Binned readout takes the fixed binned_frame instead, whatever the
// window height.
TEST(Cm2913Arithmetic, TimerFrameFollowsTheReadout) {
  Cm2913Timing t{.line_length = 490, .precise = 300, .min_frame = 1628, .window_height = 1536};
  Cm2913Exposure e = Cm2913ExposureOf(t, 10000);
  EXPECT_EQ(e.timer_frame, 1628u);
  EXPECT_EQ(PairValue(e.list, 0xEC24, 0xEC25), uint64_t(490.0 * 50.0 * 1628 / 74.25));
  // Eight microseconds at the 50 MHz clock that the timing has when no io_clock is given.
  EXPECT_EQ(Value(e.list, 0xEC26), 400u);
  t.binned = true;
  t.binned_frame = 1116;
  e = Cm2913ExposureOf(t, 10000);
  EXPECT_EQ(e.timer_frame, 1116u);
}

// A gain of 150 percent is 20 x log10(1.5) = 3.52 dB, so code 35, and 1000 percent is 20 dB, code
// 200. Gains of 50 and 0 end at code 0 rather than going negative.
TEST(Cm2913Arithmetic, GainCodesInTenthDecibels) {
  struct Case {
    uint32_t gain;
    uint16_t code;
  };
  for (const Case& c : {Case{100, 0}, Case{150, 35}, Case{1000, 200}, Case{1500, 235}, Case{50, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeOf(kTenthDbGain, c.gain), c.code);
    const HwList l = Cm2913GainList(c.gain);
    ASSERT_EQ(l.triples().size(), 4u);
    EXPECT_EQ(l.triples()[1].value, 0x1400 | (c.code & 0xFF));
    EXPECT_EQ(l.triples()[2].value, 0x1500 | (c.code >> 8));
  }
  // A sequencer entry stores the gain code plus one, so 200 becomes 201. The entry number has to
  // come first, because it selects where the gain goes.
  EXPECT_EQ(Cm2913SequencerGainList(3, 1000).triples()[1].value, 201);
  EXPECT_EQ(Cm2913SequencerGainList(3, 1000).triples()[0].value, 3);
}

// A base of 489 clocks at 50 percent gives 978, and at 100 percent 489 is rounded up to the even
// 490. The binned row sets deep as well, to show that depth does not lengthen a binned line on USB
// 3.
TEST(Cm2913Arithmetic, LineLengthByBandwidthDepthAndPort) {
  struct Case {
    const char* what;
    const Cm2913Model* model;
    bool usb3, binned, deep;
    uint32_t percent, line;
  };
  const Case cases[] = {
      {"CM2913 100 %", &kCM2913.model, true, false, false, 100, 490},
      {"CM2913 50 %", &kCM2913.model, true, false, false, 50, 978},
      {"CM2913 deep", &kCM2913.model, true, false, true, 100, 800},
      {"CM2913 binned", &kCM2913.model, true, true, true, 100, 490},
      {"USB 2 at 1 % is clamped", &kCM2913.model, false, false, false, 1, 65534},
      {"USB 2 deep", &kCM2913.model, false, false, true, 100, 11548},
      {"USB 2 binned", &kCM2913.model, false, true, false, 100, 2762},
      {"bandwidth 0: the slowest line", &kCM2913.model, true, false, false, 0, 65534},
      {"CM2920 8-bit", &kCM2920.model, true, false, false, 100, 560},
      {"CM2920 deep", &kCM2920.model, true, false, true, 100, 976},
      {"CM2921 deep", &kCM2921.model, true, false, true, 100, 964},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Cm2913LineLength(Cm2913BaseLine(*c.model, c.usb3, c.binned, c.deep), c.percent), c.line);
  }
  // 978 is 0x03D2, so the two writes are 0xD8D2 and 0xD903.
  const HwList l = Cm2913LineList(978);
  EXPECT_EQ(l.triples()[1].value, 0xD800 | (978 & 0xFF));
  EXPECT_EQ(l.triples()[2].value, 0xD900 | (978 >> 8));
}

TEST(Cm2913Arithmetic, FrameRateBounds) {
  // 742500000 / (1628 x 490) is 930.8, cut to 930. The bounds are in tenths of a frame per second,
  // so this is 93.0.
  EXPECT_EQ(Cm2913MaxPrecise(false, 1628, 1628, 490), 930u);
  EXPECT_EQ(Cm2913MaxPrecise(true, 1628, 1628, 490), uint32_t(10000000.0 / (1628.0 * 490 / 74.25 + 1)));
  // In trigger mode the divisor is above 60000000, so the quotient is under 1 and the bound is 0.
  // The free-running bound below adds 1 after the division and therefore cannot be 0.
  EXPECT_EQ(Cm2913MinPrecise(true, 490, 489), 0u);
  EXPECT_EQ(Cm2913MinPrecise(false, 490, 489), 1u);
  EXPECT_EQ(Cm2913MinPrecise(false, 490, 0), 1u);
  EXPECT_EQ(Cm2913MaxPrecise(false, 1628, 1628, 0), 0xFFFFFFFFu);
}

// A slot is the image plus 4104 bytes: 2048 x 1536 + 4104 = 3149832, and 128 x 8 + 4104 = 5128.
TEST(Cm2913Arithmetic, FrameRingOfAWindow) {
  struct Case {
    uint32_t w, h;
    bool deep, realtime;
    uint16_t count;
    uint32_t size;
  };
  for (const Case& c : {Case{2048, 1536, false, false, 161, 3149832}, Case{2048, 1536, true, false, 80, 6295560},
                        Case{2048, 1536, false, true, 161, 3149832}, Case{128, 8, false, false, 34306, 5128}}) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " deep " << c.deep);
    const Cm2913Ring r = Cm2913RingOf(c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(r.count, c.count);
    ASSERT_EQ(r.frames.triples().size(), 5u);
    // Real-time mode writes a depth of 0 while the returned count stays 161, because the driver
    // still needs the true depth later.
    EXPECT_EQ(r.frames.triples()[0].value, c.realtime ? 0 : c.count);
    EXPECT_EQ(r.frames.triples()[1].value, c.size & 0xFFF8);
    EXPECT_EQ(r.frames.triples()[2].value, c.size >> 16);
    EXPECT_EQ(PairValue(r.frames, 0xBE00, 0xBC00), uint64_t(c.count) * c.size);
    // The block registers split the image plus 64 bytes into 512-byte blocks and a rest in units
    // of 8 bytes. For 3145792 bytes that is 6144 blocks and a rest of 64, written as 8.
    const uint64_t b = uint64_t(c.w) * c.h * (c.deep ? 2 : 1) + 64;
    EXPECT_EQ(r.blocks.triples()[0].value, (b % 512) / 8);
    EXPECT_EQ(PairValue(r.blocks, 0x5E00, 0x5C00), b / 512);
  }
}

// Binned readout leaves the sensor window alone and crops in the FPGA, so the row offset is 4 + 24
// = 28. At full readout the sensor itself starts at row 300 and sends 1536 + 8 lines, and the FPGA
// offset stays at 24.
TEST(Cm2913Arithmetic, WindowAtFullAndBinnedReadout) {
  const HwList binned = Cm2913WindowList(true, 1024, 768, 16, 4);
  EXPECT_EQ(binned.triples().size(), 4u);
  EXPECT_EQ(Value(binned, 0xA200), 256u);
  EXPECT_EQ(Value(binned, 0xA800), 28u);
  const HwList full = Cm2913WindowList(false, 2048, 1536, 64, 300);
  ASSERT_EQ(full.triples().size(), 14u);
  EXPECT_EQ(SensorByte(full, 0x1003, 0x22) | SensorByte(full, 0x1003, 0x23) << 8, 300u);
  EXPECT_EQ(SensorByte(full, 0x1003, 0x26) | SensorByte(full, 0x1003, 0x27) << 8, 1544u);
  EXPECT_EQ(Value(full, 0xA600), 16u);
  EXPECT_EQ(Value(full, 0xA800), 24u);
}

TEST(Cm2913Arithmetic, RegionAlignment) {
  struct Case {
    RoiRect in, out;
  };
  // The first region moves left from 13 to 8 and grows to the minimum of 128 x 8. The third would
  // pass the right and bottom edges once grown, so it is shifted back to 1920 and 1528. An empty
  // region means the full frame.
  for (const Case& c : {Case{{13, 5, 100, 9}, {8, 5, 136, 13}}, Case{{0, 0, 0, 0}, {0, 0, 2048, 1536}},
                        Case{{2000, 1530, 2048, 1536}, {1920, 1528, 2048, 1536}},
                        Case{{100, 100, 400, 300}, {96, 100, 400, 300}}}) {
    SCOPED_TRACE(::testing::Message() << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom);
    EXPECT_EQ(Cm2913AlignRoi(c.in, 2048, 1536), c.out);
  }
}

TEST(Cm2913Arithmetic, MultiRegionBurst) {
  const RoiRect three[] = {{0, 0, 128, 100}, {0, 100, 128, 200}, {0, 200, 128, 300}};
  const HwList l = Cm2913RegionList(three, {0, 0, 128, 300});
  // Five writes of set-up and masks, eight for each region, seven to release the sensor and set
  // the FPGA crop.
  ASSERT_EQ(l.triples().size(), 5u + 8 * 3 + 7);
  // Each region takes two enable bits, so three regions give 0x3F, and eight fill both mask bytes.
  EXPECT_EQ(l.triples()[3].value, 0x043F);
  EXPECT_EQ(l.triples()[4].value, 0x0500);
  // Region 1 starts at left + 96 and counts rows from line 2048 upwards.
  EXPECT_EQ(l.triples()[5 + 8].value, 0x2800 | 96);
  EXPECT_EQ(l.triples()[5 + 8 + 2].value, 0x2A00 | ((2048 - 200) & 0xFF));
  EXPECT_EQ(l.triples()[5 + 8 + 3].value, 0x2B00 | ((2048 - 200) >> 8));
  // The last region carries 8 extra lines, the others none.
  EXPECT_EQ(l.triples()[5 + 6].value, 0x2600 | 100);
  EXPECT_EQ(l.triples()[5 + 16 + 6].value, 0x3600 | 108);
  EXPECT_EQ(Value(l, 0xA400), 300u);
  EXPECT_EQ(l.triples().back().value, 0x0C00);

  std::vector<RoiRect> eight;
  for (int i = 0; i < 8; ++i) eight.push_back({0, 20 * i, 128, 20 * i + 20});
  const HwList full = Cm2913RegionList(eight, {0, 0, 128, 160});
  ASSERT_FALSE(full.triples().empty());
  EXPECT_EQ(full.triples()[3].value, 0x04FF);
  EXPECT_EQ(full.triples()[4].value, 0x05FF);
  // A ninth region has no registers: nothing is sent rather than a wrapped mask.
  eight.push_back({0, 160, 128, 180});
  EXPECT_TRUE(Cm2913RegionList(eight, {0, 0, 128, 180}).triples().empty());
  EXPECT_TRUE(Cm2913RegionList({}, {0, 0, 128, 180}).triples().empty());
}

TEST(Cm2913Arithmetic, SequencerExposureTicks) {
  struct Case {
    uint32_t time;
    uint64_t ticks;
  };
  // Past 32 bits the ticks saturate.
  for (const Case& c : {Case{1008, 50000}, Case{8, 0}, Case{5, 0}, Case{100000000, 0xFFFFFFFF}}) {
    SCOPED_TRACE(c.time);
    const HwList l = Cm2913SequencerExpoList(2, c.time, 50.0);
    ASSERT_EQ(l.triples().size(), 3u);
    EXPECT_EQ(l.triples()[0].value, 2);
    EXPECT_EQ(PairValue(l, 0xEC41, 0xEC42), c.ticks);
  }
}

TEST(Cm2913Arithmetic, ThermometerReading) {
  // 0xCC holds 25 in its upper five bits and a half in bit 2. In the next row all eight
  // whole-degree bits are set, and the sign bit takes 256 off: 255 - 256 = -1.
  EXPECT_DOUBLE_EQ(Cm2913TemperatureOf(0xCC, 0x00), 25.5);
  EXPECT_DOUBLE_EQ(Cm2913TemperatureOf(0xF8, 0x0F), -1.0);
  EXPECT_DOUBLE_EQ(Cm2913TemperatureOf(0x07, 0x00), 0.875);
  EXPECT_DOUBLE_EQ(Cm2913TemperatureOf(0x00, 0x08), -256.0);
}

TEST(Cm2913Arithmetic, BlackLevelDenoiseAndStartTables) {
  const HwList eight = Cm2913BlackLevelList(10, false);
  // An 8-bit level is scaled by 16, so 10 becomes 160. A deep level goes out as given: 300 is
  // 0x012C, split into 0x2C and 0x01.
  EXPECT_EQ(eight.triples()[0].value, 0xC000 | 160);
  EXPECT_EQ(eight.triples()[1].value, 0xC100);
  const HwList deep = Cm2913BlackLevelList(300, true);
  EXPECT_EQ(deep.triples()[0].value, 0xC000 | (300 & 0xFF));
  EXPECT_EQ(deep.triples()[1].value, 0xC101);

  const HwList off = Cm2913DenoiseList(0);
  ASSERT_EQ(off.triples().size(), 29u);
  EXPECT_EQ(off.triples().back().reg, 0xF800);
  EXPECT_EQ(off.triples().back().value, 8);
  EXPECT_EQ(Cm2913DenoiseList(50).triples().back().value, 0);

  const auto rows = [](const Cm2913Model& m) {
    std::vector<std::pair<uint16_t, uint16_t>> out;
    const auto t = Cm2913StartTableB(m);
    for (size_t i = 0; i + 1 < t.size(); i += 2) out.emplace_back(t[i], t[i + 1]);
    return out;
  };
  const auto b13 = rows(kCM2913.model);
  const auto b20 = rows(kCM2920.model);
  ASSERT_EQ(b13.size(), 89u);
  ASSERT_EQ(b20.size(), 87u);
  EXPECT_EQ(b13.front(), (std::pair<uint16_t, uint16_t>{0x1002, 0xF780}));
  EXPECT_EQ(b20.back(), (std::pair<uint16_t, uint16_t>{0x101C, 0xD1CC}));
  // These two rows are the whole difference in length between the tables, 89 against 87, so each
  // must occur once in the long table and not at all in the short one.
  const std::pair<uint16_t, uint16_t> extra[] = {{0x1018, 0x6F2F}, {0x101B, 0x0702}};
  for (const auto& row : extra) {
    EXPECT_EQ(std::count(b13.begin(), b13.end(), row), 1);
    EXPECT_EQ(std::count(b20.begin(), b20.end(), row), 0);
  }
  EXPECT_EQ(Cm2913StartTableB(kCM2921.model).size(), 2u * 87);
}

}  // namespace
}  // namespace ostrel::models::group3
