// Camera 1511: its arithmetic against the camera's numbers (short exposures and their
// restore, the 24-line margin, precise 0 and line length 0; line lengths with their
// tuning word; windows in both trigger families and HDR; multi-window lists; the
// self-trigger record with its refusals and saturated counts; start tables), then the
// driver on its simulated camera over both records: open on chip id 0x425A, start,
// stamped frames, bandwidth, the short path on the wire, pixel formats, region and
// multi-window, self-trigger and low power, software trigger 3, strobe, sequencer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/bridge_test_support.h"
#include "models/uncooled_c/model_1511.h"

namespace ostrel::models::uncooled_c {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// The value of the last row to `reg` whose high byte is `address`.
uint32_t PageValue(const HwList& l, uint16_t reg, uint8_t address) {
  // Starts from 0xFFFF, which no single data byte can equal, so a result of 0xFFFF means the list
  // holds no row for that address. The loop runs to the end instead of stopping at the first
  // match, so a later row to the same address wins, as it would on the sensor. Example: a row with
  // value 0x1225 answers address 0x12 with 0x25.
  uint32_t v = 0xFFFF;
  for (const HwTriple& t : l.triples()) {
    if (t.reg == reg && (t.value >> 8) == address) v = t.value & 0xFF;
  }
  return v;
}
// Joins three consecutive addresses, lowest byte first: 0x85, 0x1C and 0x00 give 0x001C85 = 7301.
// An absent row puts its 0xFFFF marker into the sum, so a missing byte shows up as a wrong number
// and not as a zero.
uint32_t Page3Bytes(const HwList& l, uint16_t reg, uint8_t first) {
  return PageValue(l, reg, first) | PageValue(l, reg, uint8_t(first + 1)) << 8 | PageValue(l, reg, uint8_t(first + 2)) << 16;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model1511Arithmetic, ShortExposuresAndTheMargin) {
  // At 50 ticks per microsecond the expected ticks are (t - 1) * 50 with a floor of 1: 3 us gives
  // 100, 5 us gives 200, and both 0 and 1 us give 1. The floor keeps the count from reaching zero
  // or wrapping below it at t = 0.
  const struct {
    uint32_t t;
    uint8_t a, b;
    uint64_t ticks;
  } shorts[] = {{0, 0x00, 0x01, 1}, {1, 0x49, 0x4A, 1}, {2, 0x39, 0x3A, 50}, {3, 0x25, 0x26, 100}, {4, 0x13, 0x14, 150},
                {5, 0x00, 0x01, 200}};
  for (const auto& c : shorts) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(ShortExposureWords1511(c.t), (std::array<uint8_t, 2>{c.a, c.b}));
    EXPECT_EQ(ShortExposureTicks1511(c.t, 50), c.ticks);
    const HwList l = ShortExposureList1511(c.t, false);
    ASSERT_EQ(l.triples().size(), 18u);
    // A row to 0x1005 whose value is 0x12xx is the same write that the driver tests below read
    // back as sensor register 0x0512: the low byte of the target is the page, the high byte of the
    // value the address in it.
    EXPECT_EQ(PageValue(l, 0x1005, 0x12), c.a);
    EXPECT_EQ(PageValue(l, 0x1005, 0x92), c.b);
    EXPECT_EQ(PageValue(l, 0x1005, 0x33), 0x0Fu);
  }
  // The restore list has the same 18 rows as a short one, so what tells them apart is the values.
  // 0x00 and 0x01 are also the words of a 5 us exposure, hence the extra checks on 0xB2 and 0x86.
  const HwList restore = ShortExposureList1511(100, true);
  ASSERT_EQ(restore.triples().size(), 18u);
  EXPECT_EQ(PageValue(restore, 0x1005, 0x12), 0u);
  EXPECT_EQ(PageValue(restore, 0x1005, 0x92), 1u);
  EXPECT_EQ(PageValue(restore, 0x1005, 0xB2), 1u);
  EXPECT_EQ(PageValue(restore, 0x1013, 0x86), 0x49u);
  // The normal path with the 24-line margin: precise 0 and line length 0 never divide.
  const struct {
    const char* name;
    ExposureInputs150F in;
    uint32_t lines, vmax, shs;
  } cases[] = {
      {"10 ms, RAW8 at 100 %", {10000, 338, 300, 1216, 1240, 24}, 2189, 7301, 5112},
      {"longer than the frame: lines + 24", {2000000, 338, 300, 1216, 1240, 24}, 438088, 438112, 24},
      {"precise 0", {10000, 338, 0, 1216, 1240, 24}, 2189, 2189 + 24, 24},
      {"line length 0", {10000, 0, 300, 1216, 1240, 24}, 1, 1216, 1215},
      {"the frame length stops at 24 bits", {0xFFFFFFFFu, 338, 300, 1216, 1240, 24}, 0, 0xFFFFFF, 24},
  };
  // In each case shs is vmax minus the exposed lines, wherever the lines are stated: 7301 - 2189 =
  // 5112. When the exposure outgrows the frame, the frame stretches to lines + 24 and shs rests at
  // 24. One line in the shortest frame of 1216 leaves 1215. At the 24-bit ceiling shs still keeps
  // the margin of 24.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure150F e = ExposureOf150F(c.in);
    // A table entry of 0 means the line count is not checked: in the saturating case only the
    // clamped frame length and the shutter matter.
    if (c.lines != 0) {
      EXPECT_EQ(e.lines, c.lines);
    }
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
  }
}

TEST(Model1511Arithmetic, LineLengthsAndTheirTuning) {
  // The length is base * 100 / percent, cut to a whole number and then raised to even: 338 at 89 %
  // is 379.7, cut to 379, raised to 380; at 80 % it is 422.5, cut to 422 and already even. USB 2
  // at 1 % would be 668800, so it stops at 0xFFFE, the largest even 16-bit value.
  const struct {
    bool usb3;
    uint8_t format, percent;
    uint32_t line;
    uint8_t tuning;
  } cases[] = {{true, 0, 100, 338, 0x00},  {true, 2, 100, 564, 0x00}, {true, 0, 80, 422, 0x2E},
               {true, 0, 75, 450, 0x1B},   {true, 0, 89, 380, 0x14},  {true, 0, 85, 398, 0x26},
               {true, 0, 72, 470, 0x30},   {true, 0, 70, 482, 0x00},  {false, 0, 100, 3344, 0x00},
               {false, 2, 100, 6688, 0x00}, {false, 2, 1, 0xFFFE, 0x00}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3 " : "USB 2 ") << int(c.format) << " " << int(c.percent));
    const uint32_t l = LineLengthFor(BaseLine1511(c.usb3, c.format), c.percent);
    EXPECT_EQ(l, c.line);
    EXPECT_EQ(LineTuning1511(l), c.tuning);
    // The tuning word sits in the fifth row of the list, with 0x2B as its address byte. A change
    // in the order of the rows breaks this index even if the value is right.
    EXPECT_EQ(PairsOf(LineLengthList1511(l))[4], (std::array<uint32_t, 2>{0x1008, 0x2B00u | c.tuning}));
  }
  // The borders of the tuned range: 379 is still untuned while 380 above has 0x14, and 479 keeps
  // 0x30 while 480 falls back to 0.
  EXPECT_EQ(LineTuning1511(379), 0x00);
  EXPECT_EQ(LineTuning1511(479), 0x30);
  EXPECT_EQ(LineTuning1511(480), 0x00);
  // Without HDR the shortest frame is the height plus 116: 1100 gives 1216, and the 600-row region
  // in the driver test gives 716. The HDR value is not simply twice that, 2328 against 2432, so it
  // needs its own check.
  EXPECT_EQ(VmaxMin1511(1100, false), 1216u);
  EXPECT_EQ(VmaxMin1511(1100, true), 2328u);
}

TEST(Model1511Arithmetic, WindowsMultiWindowAndTheStartTables) {
  // Free run: page 3 from 0x20, w + 8, h up to 16; HDR + 16 rows and 0x0B00 = 0x14.
  HwList w = SensorWindowList1511(800, 600, 800, 0, false, false);
  // The mask drops the third byte: address 0x22 already belongs to the vertical start, and only
  // 0x20 and 0x21 hold the horizontal one.
  EXPECT_EQ(Page3Bytes(w, 0x1003, 0x20) & 0xFFFF, 800u);
  EXPECT_EQ(PageValue(w, 0x1003, 0x24) | PageValue(w, 0x1003, 0x25) << 8, 808u);
  EXPECT_EQ(PageValue(w, 0x1003, 0x26) | PageValue(w, 0x1003, 0x27) << 8, 608u);
  EXPECT_EQ(PairsOf(w).back(), (std::array<uint32_t, 2>{0x0B00, 0x0020}));
  w = SensorWindowList1511(800, 600, 0, 0, true, false);
  // 600 rows go up to 608, the next multiple of 16, and HDR adds its 16 after that rounding: 624.
  EXPECT_EQ(PageValue(w, 0x1003, 0x26) | PageValue(w, 0x1003, 0x27) << 8, 624u);
  EXPECT_EQ(PairsOf(w).back(), (std::array<uint32_t, 2>{0x0B00, 0x0014}));
  // Self-trigger mode: the second window's registers 0x60-0x67.
  w = SensorWindowList1511(800, 600, 800, 0, false, true);
  // 0xFFFF is the helper's mark for a missing row: in this mode the list must leave the first
  // window's registers alone. The start 800 is 0x0320, so 0x60 holds 0x20; the height 608 is
  // 0x0260, so 0x67 holds 0x02.
  EXPECT_EQ(PageValue(w, 0x1003, 0x20), 0xFFFFu);
  EXPECT_EQ(PageValue(w, 0x1003, 0x60), 0x20u);
  EXPECT_EQ(PageValue(w, 0x1003, 0x67), 0x02u);

  // Two windows side by side: mask 0x000F, k 0 and 8, the last + 16 / + 8 only.
  const RoiRect two[] = {{0, 0, 800, 600}, {800, 0, 1600, 600}};
  const HwList m = MultiWindowPairs1511(two, {0, 0, 1600, 600});
  const Pairs p = PairsOf(m);
  EXPECT_EQ((Pairs(p.begin(), p.begin() + 5)),
            (Pairs{{0x1002, 0x0C01}, {0x1002, 0x0001}, {0x1002, 0x3401}, {0x1003, 0x040F}, {0x1003, 0x0500}}));
  // Starts are counted from the far edges of the 1600 x 1100 sensor, so the left window of the
  // output gets 800 and the right one gets 1600 - 1600 = 0. Each window's entry takes 8 addresses,
  // which puts the second at 0x28.
  EXPECT_EQ(PageValue(m, 0x1003, 0x20) | PageValue(m, 0x1003, 0x21) << 8, 800u);  // 1600 - 800
  EXPECT_EQ(PageValue(m, 0x1003, 0x22) | PageValue(m, 0x1003, 0x23) << 8, 500u);  // 1100 - 600
  EXPECT_EQ(PageValue(m, 0x1003, 0x24) | PageValue(m, 0x1003, 0x25) << 8, 800u);
  EXPECT_EQ(PageValue(m, 0x1003, 0x26) | PageValue(m, 0x1003, 0x27) << 8, 600u);
  EXPECT_EQ(PageValue(m, 0x1003, 0x28) | PageValue(m, 0x1003, 0x29) << 8, 0u);
  EXPECT_EQ(PageValue(m, 0x1003, 0x2C) | PageValue(m, 0x1003, 0x2D) << 8, 816u);
  EXPECT_EQ(PageValue(m, 0x1003, 0x2E) | PageValue(m, 0x1003, 0x2F) << 8, 608u);
  // The closing rows carry the bounding size, not that of one window: 1600 / 4 = 400 and 600 rows.
  EXPECT_EQ((Pairs(p.end() - 7, p.end())), (Pairs{{0x1002, 0x3400}, {0x1002, 0x0000}, {0x0800, 400}, {0x0900, 600},
                                                  {0x0A00, 1}, {0x0B00, 0x0020}, {0x1002, 0x0C00}}));
  // Each window takes two mask bits, so two windows make 0x0F, and eight fill both mask bytes,
  // 0x04FF and 0x05FF. That is where the limit of eight windows comes from.
  const RoiRect eight[8] = {};
  EXPECT_EQ(PairsOf(MultiWindowPairs1511(eight, {}))[3], (std::array<uint32_t, 2>{0x1003, 0x04FF}));
  EXPECT_EQ(PairsOf(MultiWindowPairs1511(eight, {}))[4], (std::array<uint32_t, 2>{0x1003, 0x05FF}));

  const std::span<const HwTriple> t = StartTable1511();
  ASSERT_EQ(t.size(), 164u);
  EXPECT_EQ(t[0], BridgeTriple(2, 0x10, 0x81));
  EXPECT_EQ(t[1], BridgeTriple(2, 0x11, 0x0E));
  EXPECT_EQ(t[2], BridgeTriple(2, 0x12, 0x20));
  EXPECT_EQ(t.back(), BridgeTriple(0x19, 0x3C, 0x5F));
  for (const HwTriple& r : t) EXPECT_NE(r.target, kTargetWait);  // no pause row
  EXPECT_EQ(PairsOf(StartFixedList1511(false, false)).size(), 19u);
  // 0x26 is the word that the driver test sees in sensor register 0x0400 after the switch to
  // format 17; a plain start leaves 0x24 there.
  EXPECT_EQ(PairsOf(StartFixedList1511(true, true))[1], (std::array<uint32_t, 2>{0x1004, 0x0026}));
  EXPECT_EQ(PairsOf(LowPowerList1511(true))[1], (std::array<uint32_t, 2>{0x1007, 0x983F}));
  EXPECT_EQ(PairsOf(LowPowerList1511(false))[1], (std::array<uint32_t, 2>{0x1007, 0x9820}));
  EXPECT_EQ(SelfTriggerSwitch1511().size(), 11u);
}

TEST(Model1511Arithmetic, SelfTriggerRecordsAreCheckedAndTheirCountsSaturate) {
  SelfTrigger1511 s{.x = 100, .y = 100, .width = 200, .height = 100, .level_a = 0x123, .level_b = 0xFFF,
                    .time_us = 10000, .gain = 200, .count_a = 10, .count_b = 65535};
  std::optional<HwList> l = SelfTriggerList1511(s, 338, 300, 1216);
  ASSERT_TRUE(l.has_value());
  ASSERT_EQ(l->triples().size(), 36u);
  // x, y down to 8 and 16; width up to 32, height up to 16: the size as it stands.
  EXPECT_EQ(PageValue(*l, 0x1003, 0x20) | PageValue(*l, 0x1003, 0x21) << 8, 96u);
  // 100 lies between multiples of 16: the start goes down to 96 while the height goes up to 112,
  // so the rounded window begins no later than the one asked for.
  EXPECT_EQ(PageValue(*l, 0x1003, 0x22), 96u);
  EXPECT_EQ(PageValue(*l, 0x1003, 0x24) | PageValue(*l, 0x1003, 0x25) << 8, 224u);
  EXPECT_EQ(PageValue(*l, 0x1003, 0x26), 112u);
  EXPECT_EQ(PageValue(*l, 0x1006, 0x18) | PageValue(*l, 0x1006, 0x19) << 8, 0x123u);
  // Counts scale with the rounded window, not the requested one: 10 * 224 * 112 / 1000 = 250,
  // where 200 x 100 would give 200.
  EXPECT_EQ(Page3Bytes(*l, 0x1006, 0x1C), 10u * 224 * 112 / 1000);
  EXPECT_EQ(Page3Bytes(*l, 0x1006, 0x20), 65535u * 224 * 112 / 1000);
  // The same time, line length, precise rate and shortest frame as the first exposure case above,
  // so the same shutter 5112 and frame length 7301 must come out, each written to two places.
  EXPECT_EQ(Page3Bytes(*l, 0x1004, 0x40), 5112u);
  EXPECT_EQ(Page3Bytes(*l, 0x1004, 0x44), 5112u);
  EXPECT_EQ(Page3Bytes(*l, 0x1002, 0xD4), 7301u);
  EXPECT_EQ(Page3Bytes(*l, 0x1006, 0x14), 7301u);
  // A gain of 200 % is 20 * log10(2) = 6.02 dB, held as 60 tenths.
  EXPECT_EQ(PageValue(*l, 0x1007, 0x14), 60u);
  EXPECT_EQ(PageValue(*l, 0x1007, 0x16), 60u);
  // The full frame at a count of 65535: 115 million, past 32-bit products of the count,
  // saturated at the 24 bits the sensor holds.
  s = {.x = 0, .y = 0, .width = 1600, .height = 1100, .time_us = 10000, .gain = 0, .count_a = 65535, .count_b = 1};
  l = SelfTriggerList1511(s, 338, 300, 1216);
  ASSERT_TRUE(l.has_value());
  EXPECT_EQ(Page3Bytes(*l, 0x1006, 0x1C), 0xFFFFFFu);
  EXPECT_EQ(Page3Bytes(*l, 0x1006, 0x20), 1u * 1600 * 1104 / 1000);  // 1100 rows rounded up to 1104
  EXPECT_EQ(PageValue(*l, 0x1007, 0x14), 0u);  // gain 0 counts as 100 %: no logarithm of 0
  // Refused: a window past the sensor's edge, levels beyond 12 bits.
  EXPECT_FALSE(SelfTriggerList1511({.x = 1500, .width = 200, .height = 16}, 338, 300, 1216).has_value());
  EXPECT_FALSE(SelfTriggerList1511({.y = 1090, .width = 32, .height = 20}, 338, 300, 1216).has_value());
  // x + width would wrap to 24 in 32 bits and look as if it fitted, so this case fails if the edge
  // check is ever done with a plain 32-bit sum.
  EXPECT_FALSE(SelfTriggerList1511({.x = 0xFFFFFFF8u, .width = 32, .height = 16}, 338, 300, 1216).has_value());
  // 0x1000 is the first value past 12 bits; the record at the top of this test has 0xFFF accepted.
  EXPECT_FALSE(SelfTriggerList1511({.width = 32, .height = 16, .level_a = 0x1000}, 338, 300, 1216).has_value());
  EXPECT_FALSE(SelfTriggerList1511({.width = 32, .height = 16, .level_b = 0x1000}, 338, 300, 1216).has_value());
  // precise 0 and line length 0: the shortest frame, no division.
  l = SelfTriggerList1511({.width = 32, .height = 16, .time_us = 10000}, 0, 0, 1216);
  ASSERT_TRUE(l.has_value());
  EXPECT_EQ(Page3Bytes(*l, 0x1002, 0xD4), 1216u);
  EXPECT_EQ(Page3Bytes(*l, 0x1004, 0x40), 1215u);
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
// GoogleTest finds this by its name and signature and uses it to print the parameter in messages;
// without it the struct would appear as raw bytes.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

// The numbers are indexes into Models(), so a change in the catalogue's order moves them. The
// first test checks the family name at each index to catch that.
const Record kRecords[] = {{"M1511", 464, "SIM-M1511", true}, {"M1511_USB2", 465, "SIM-M1511-USB2", false}};

// Packs the 34-byte record that SetSelfTrigger takes: seven 32-bit values in bytes 0 to 27, then
// gain, count_a and count_b at 28, 30 and 32. Copying field by field keeps the layout free of the
// struct's own padding.
std::array<uint8_t, 34> SettingsOf(const SelfTrigger1511& s) {
  std::array<uint8_t, 34> b{};
  const uint32_t v[7] = {s.x, s.y, s.width, s.height, s.level_a, s.level_b, s.time_us};
  std::memcpy(b.data(), v, sizeof v);
  std::memcpy(b.data() + 28, &s.gain, 2);
  std::memcpy(b.data() + 30, &s.count_a, 2);
  std::memcpy(b.data() + 32, &s.count_b, 2);
  return b;
}

class Model1511DriverTest : public testing::BridgeSimTest<CModel1511>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CModel1511& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel1511); }
  // Opens the record anew on each call, so a test that needs several starts has to call Unplug()
  // between them, as the loop over the formats does.
  CModel1511& StartedAt(uint8_t format) { return Started(OpenRecord(), 0, format); }
};

TEST_P(Model1511DriverTest, OpensStartsAndStreamsInBothDepths) {
  CModel1511& d = OpenRecord();
  EXPECT_EQ(Models().at(GetParam().record)->family, std::string("M1511"));
  // Masking first and then comparing with the full mask demands every bit of kCaps1511; a bare
  // test of the AND would pass on any one of them.
  EXPECT_EQ(d.GetCaps() & kCaps1511, kCaps1511);
  const CapabilityList formats = d.GetCapabilityList();
  ASSERT_EQ(formats.count, 1);
  EXPECT_EQ(formats.values[0], 17);
  EXPECT_EQ(d.trigger_frame_lines(), 1220u);
  // Opening must identify the camera without a single write. The same holds below for a wrong chip
  // id, which is answered with 0x8007001F, the HRESULT form of ERROR_GEN_FAILURE.
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCModel1511, 0x432A), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(int(format));
    const bool deep = format != 0;
    CModel1511& s = StartedAt(format);
    // The first and last rows of the start table, so the table has arrived at both ends.
    EXPECT_EQ(Sensor(0x0210), 0x81u);
    EXPECT_EQ(Sensor(0x193C), 0x5Fu);
    EXPECT_EQ(Sensor(0x0798), 0x20u);  // low power off
    EXPECT_EQ(Sensor(0x02E2), 0x18u);
    EXPECT_EQ(Sensor(0x0400), 0x24u);
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(Reg(0x0800), 400u);
    EXPECT_EQ(Reg(0x0900), 1100u);
    EXPECT_EQ(Reg(0x0B00), 0x0020u);
    EXPECT_EQ(Sensor(0x0326) | Sensor(0x0327) << 8, 1104u);  // 1100 up to 16
    ASSERT_EQ(s.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(s.line_length(), BaseLine1511(GetParam().usb3, format));
    EXPECT_EQ(LineLength(), s.line_length());
    EXPECT_EQ(s.vmax_min(), 1216u);
    ASSERT_EQ(s.SetPrecise(100), S_OK);
    ASSERT_EQ(s.SetExpoTimeInternal(10000), S_OK);
    // The registers are compared with the driver's own shs() and vmax(): later calculations use
    // those, so they must not drift from what the sensor was told.
    EXPECT_EQ(StartLine(), s.shs());
    EXPECT_EQ(FrameLines(), s.vmax());
    EXPECT_EQ(s.trigger_frame_lines(), 1240u);
    ExpectStampedFramesThenStop(s, deep ? 2 : 1);
    Unplug();
  }
}

TEST_P(Model1511DriverTest, TheShortPathAndItsRestore) {
  CModel1511& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const uint32_t vmax = d.vmax();
  size_t mark = cam->trace().Mark();
  // Goes from a normal exposure to a short one: 3 us takes the words 0x25 and 0x26 and (3 - 1) *
  // 50 = 100 ticks, as in the arithmetic table.
  ASSERT_EQ(d.SetExpoTimeInternal(3), S_OK);
  EXPECT_TRUE(d.short_exposure());
  EXPECT_EQ(SensorValues(mark, 0x0512), Values{0x25});
  EXPECT_EQ(SensorValues(mark, 0x0592), Values{0x26});
  EXPECT_EQ(Reg(0xEC26), 50u);  // 1 us of offset
  EXPECT_EQ(Engine(0xEC05, 0xEC06), 100u);
  EXPECT_EQ(Engine(0xEC30, 0xEC31), 24u);
  EXPECT_TRUE(SensorValues(mark, 0x02D4).empty());  // the frame length stays
  EXPECT_EQ(d.vmax(), vmax);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(100), S_OK);
  EXPECT_FALSE(d.short_exposure());
  EXPECT_EQ(SensorValues(mark, 0x0512), Values{0x00});  // the restore table, once
  EXPECT_EQ(SensorValues(mark, 0x0592), Values{0x01});
  // Back to the normal offset of 5 us, 5 * 50 = 250 ticks. The sequencer's step time in the last
  // test is short by the same 5 us.
  EXPECT_EQ(Reg(0xEC26), 250u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(200), S_OK);
  // The restore belongs to the step out of the short path. From one normal exposure to the next
  // the short words must not be sent again.
  EXPECT_TRUE(SensorValues(mark, 0x0512).empty());
  // A refused list is answered.
  camsim::Faults faults;
  faults.stall_request = 0x22;
  cam->SetFaults(faults);
  // One call for each path, normal and short, since each sends its own list and has to hand the
  // failure back.
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(2)));
  cam->SetFaults({});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1511DriverTest, PixelFormatsRegionsAndMultiWindow) {
  CModel1511& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  // HDR12HL: the sensor's HDR words, 0x0C00 = 1, the doubled shortest frame.
  d.m_pixel_format = 17;
  size_t mark = cam->trace().Mark();
  d.SetPixelFormat(17);
  EXPECT_EQ(SensorValues(mark, 0x0400), Values{0x26});
  EXPECT_EQ(SensorValues(mark, 0x0704), Values{0x78});
  EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xB200).front(), 1u);  // the stream held while the format changes
  EXPECT_EQ(ValuesOf(mark, 0xB200).back(), 0u);
  EXPECT_EQ(d.vmax_min(), 2328u);
  EXPECT_EQ(Reg(0x0B00), 0x0014u);
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetPixelFormat(2);
  EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{0});
  EXPECT_EQ(d.line_length(), BaseLine1511(GetParam().usb3, 2));
  d.m_pixel_format = 0;
  d.SetPixelFormat(0);
  EXPECT_EQ(Reg(0x0200), 0u);
  EXPECT_EQ(d.line_length(), BaseLine1511(GetParam().usb3, 0));
  // One region: as camera 150F, with this sensor's margins.
  d.WriteRoiRegisters({0, 0, 800, 600});
  EXPECT_EQ(Sensor(0x0320) | Sensor(0x0321) << 8, 800u);
  EXPECT_EQ(Sensor(0x0324) | Sensor(0x0325) << 8, 808u);
  // 600 + 116: the shortest frame follows the region's height, so a smaller region may run faster.
  EXPECT_EQ(d.vmax_min(), 716u);
  EXPECT_EQ(ReadFrames(d, 1, 800, 600, 1, buffer_, 68).size(), 1u);
  // Two windows in one row: 1600 x 200 out.
  const RoiRect two[] = {{0, 0, 800, 200}, {800, 0, 1600, 200}};
  RoiRect bounding{};
  // Fills `bounding`, which the write below needs; the check therefore comes first.
  ASSERT_EQ(d.CheckRoiList(&bounding, two, 2), S_OK);
  mark = cam->trace().Mark();
  d.WriteRoiListRegisters(two, 2, bounding);
  EXPECT_EQ(SensorValues(mark, 0x0304), Values{0x0F});
  EXPECT_EQ(Reg(0x0800), uint32_t(bounding.right - bounding.left) / 4);
  EXPECT_EQ(Reg(0x0900), uint32_t(bounding.bottom - bounding.top));
  EXPECT_EQ(d.window_width(), uint32_t(bounding.right - bounding.left));
  // The value shrinks as the output grows: 1600 x 200 gives 512000000 / 324096 - 1 = 1578, and the
  // full frame below gives 289.
  EXPECT_EQ(Reg(0xB600), 512000000u / (uint32_t(bounding.right - bounding.left) * uint32_t(bounding.bottom - bounding.top) + 4096) - 1);
  // Refused lists write nothing: nine windows, one off the sensor, a misaligned one.
  RoiRect nine[9];
  // Nine rows of 256 x 8 inside the sensor without overlap, so the refusal comes from the count.
  for (int i = 0; i < 9; ++i) nine[i] = {0, 8 * i, 256, 8 * i + 8};
  mark = cam->trace().Mark();
  EXPECT_EQ(d.CheckRoiList(&bounding, nine, 9), E_INVALIDARG);
  const RoiRect outside[] = {{0, 0, 800, 200}, {800, 0, 1608, 200}};
  EXPECT_EQ(d.CheckRoiList(&bounding, outside, 2), E_INVALIDARG);
  const RoiRect misaligned[] = {{4, 0, 804, 200}, {804, 0, 1596, 200}};
  EXPECT_EQ(d.CheckRoiList(&bounding, misaligned, 2), E_INVALIDARG);
  // Handed straight to the writer although the check has refused it: the writer must turn down
  // nine windows by itself. The empty trace below covers this call and the three checks.
  d.WriteRoiListRegisters(nine, 9, bounding);
  EXPECT_TRUE(Writes(mark).empty());
  // An empty list: the full frame and its ring.
  d.WriteRoiListRegisters(nullptr, 0, {});
  EXPECT_EQ(Reg(0x0800), 400u);
  EXPECT_EQ(Reg(0x0900), 1100u);
  EXPECT_EQ(Reg(0xB600), 512000000u / (1600 * 1100 + 4096) - 1);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1511DriverTest, SelfTriggerModeLowPowerTriggerStrobeAndSequencer) {
  CModel1511& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowPower(1), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0798), Values{0x3F});
  ASSERT_EQ(d.SetLowPower(0), S_OK);
  // Self-trigger mode: the sensor's switch; windows move to 0x60; the exposure leaves the
  // sensor's shutter and frame length alone.
  d.m_trigger_mode = 4;
  mark = cam->trace().Mark();
  // In these tests m_trigger_mode holds the new mode and the argument the one being left: 4 from 0
  // here, then 1 from 4, then 0 from 1. Set the field before the call.
  d.SetTriggerMode(0);
  EXPECT_EQ(SensorValues(mark, 0x0600), Values{0x02});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());  // no exposure again
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 800, 600});
  EXPECT_EQ(Sensor(0x0360, mark) | Sensor(0x0361, mark) << 8, 800u);
  EXPECT_TRUE(SensorValues(mark, 0x0320).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_TRUE(SensorValues(mark, 0x02D4).empty());
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  // The self-trigger record: its window, levels, counts, shutter and gain in one list.
  mark = cam->trace().Mark();
  const auto record = SettingsOf({.x = 0, .y = 0, .width = 256, .height = 64, .level_a = 100, .level_b = 200,
                                  .time_us = 10000, .gain = 200, .count_a = 5, .count_b = 6});
  ASSERT_EQ(d.SetSelfTrigger(record.data()), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0618), Values{100});
  EXPECT_EQ(SensorValues(mark, 0x0714), (Values{60}));
  EXPECT_EQ(SensorValues(mark, 0x0716), (Values{60}));
  // Refused records write nothing.
  mark = cam->trace().Mark();
  // Each bad record has one fault, so each refusal has one cause: 1500 + 256 passes column 1600,
  // and 5000 is more than the 4095 that 12 bits hold.
  auto bad = SettingsOf({.x = 1500, .width = 256, .height = 64, .time_us = 10000, .gain = 100});
  EXPECT_EQ(d.SetSelfTrigger(bad.data()), E_INVALIDARG);
  bad = SettingsOf({.width = 256, .height = 64, .level_a = 5000, .time_us = 10000, .gain = 100});
  EXPECT_EQ(d.SetSelfTrigger(bad.data()), E_INVALIDARG);
  EXPECT_EQ(d.SetSelfTrigger(nullptr), E_POINTER);
  EXPECT_TRUE(Writes(mark).empty());
  // Software trigger: the shared trigger-register word 0x61 + 2.
  d.WriteRoiRegisters({});
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(4);
  EXPECT_EQ(SensorValues(mark, 0x0430), Values{0x63});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  // The trigger register is taken low, high and low again, so the pulse starts from a known level
  // and does not stay raised.
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // The full size is right here only because the empty region above undid the 800 x 600 window.
  EXPECT_EQ(ReadFrames(d, 3, 1600, 1100, 1, buffer_, 68).size(), 3u);
  // In trigger mode the limit follows from trigger_frame_lines() and not from the video frame
  // length vmax().
  EXPECT_EQ(d.GetMaxFrameRate(), uncooled_a::TriggerPreciseMax(kPixelClock150F, d.trigger_frame_lines(), d.line_length()));
  // Strobe in trigger mode as given; the sequencer's steps.
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  ASSERT_EQ(d.SetStrobeDuration(200), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), 10000u);
  ASSERT_EQ(d.SetSequencerMode(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  // (20000 - 5) * 50 = 999750 ticks: the normal exposure offset is taken off each step's time,
  // while the strobe times above go out in full.
  EXPECT_EQ(Engine(0xEC44, 0xEC46), 19995u * 50);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  // For the same 200 % the self-trigger record expects 60, so the two expected values cannot be
  // swapped.
  EXPECT_EQ(Reg(0xEC43), 61u);
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(SensorValues(mark, 0x0430), Values{0x61});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Names each instance after its record, so a failure shows which connection broke. GoogleTest
// accepts only letters, digits and underscores here, which the names in kRecords must respect.
INSTANTIATE_TEST_SUITE_P(Records, Model1511DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
