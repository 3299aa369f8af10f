// Black-level writes and temperature decodes of the I/O family as tables of worked
// examples, and the members that have each control.
#include "models/common/io_family_sensor_controls.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace ostrel {
namespace {

// A plain copy of one register write with a defaulted ==, so that whole lists compare in one
// expectation.
struct Write {
  uint16_t target, reg, value;
  friend bool operator==(const Write&, const Write&) = default;
};

// Keeps the order of the writes: the expected vectors compare element by element, so swapping a
// hold row with a data row fails the test.
std::vector<Write> Rows(const HwList& l) {
  std::vector<Write> out;
  for (const HwTriple& t : l.triples()) out.push_back({t.target, t.reg, t.value});
  return out;
}

constexpr uint16_t F = kTargetFpga, S = kTargetSensor34;

// The first cases pin the scaling and the byte split: 16 x 4 = 0x40 for the 8-bit D1 case, 256 >>
// 4 = 0x10 for D11, 10 x 6 = 0x3C for D6. The gain forms turn level x gain into a code between a
// hold and a release row. 10 x 100 = 1000 is ten times the 100 % base, 20 dB, hence code 200
// (0xC8) in 0.1 dB steps.
TEST(IoSensorControls, BlackLevelWrites) {
  struct Case {
    const char* what;
    BlackForm form;
    uint16_t b;
    bool high_depth;
    uint16_t gain;
    // Expected grouping: true for one block, false when the driver sends the rows singly and
    // answers the last result.
    bool bulk;
    std::vector<Write> writes;
  };
  const Case cases[] = {
      {"D1 8-bit on a deeper sensor", BlackForm::kSensor30E2, 16, false, 100, true, {{S, 0x30E2, 0x40}, {S, 0x30E3, 0}}},
      {"D1 high depth, bit 8 kept", BlackForm::kSensor30E2, 0x1FF, true, 100, true, {{S, 0x30E2, 0xFF}, {S, 0x30E3, 1}}},
      {"D11 high depth 256", BlackForm::kSensor30DCShift4, 256, true, 100, false, {{S, 0x30DC, 0x10}, {S, 0x30DD, 0}}},
      {"D11 8-bit 0x3FF", BlackForm::kSensor30DCShift4, 0x3FF, false, 100, false, {{S, 0x30DC, 0xFF}, {S, 0x30DD, 3}}},
      {"D16 8-bit 100 -> 400", BlackForm::kSensor30DCShift2, 100, false, 100, false, {{S, 0x30DC, 0x90}, {S, 0x30DD, 1}}},
      {"D16 high depth 400 -> 100", BlackForm::kSensor30DCShift2, 400, true, 100, false, {{S, 0x30DC, 100}, {S, 0x30DD, 0}}},
      {"D6 8-bit 10 x 6", BlackForm::kPort1002, 10, false, 100, false, {{F, 0x1002, 0x0A3C}, {F, 0x1002, 0x0B00}}},
      {"D6 high depth 1024 >> 2", BlackForm::kPort1002, 1024, true, 100, false, {{F, 0x1002, 0x0A00}, {F, 0x1002, 0x0B01}}},
      {"D10", BlackForm::kPort1007, 0x1234, false, 100, true, {{F, 0x1007, 0xB434}, {F, 0x1007, 0xB512}}},
      {"D13 10 at 100 %", BlackForm::kGainPort, 10, false, 100, true,
       {{F, 0x1002, 0x0801}, {F, 0x1004, 0x08C8}, {F, 0x1004, 0x0900}, {F, 0x1002, 0x0800}}},
      {"D13 product above 2510", BlackForm::kGainPort, 30, false, 100, true,
       {{F, 0x1002, 0x0801}, {F, 0x1004, 0x0817}, {F, 0x1004, 0x0901}, {F, 0x1002, 0x0800}}},
      // 656 x 100 = 65,600 would wrap in 16 bits to 64 (code -390): it limits instead.
      {"D13 product past 16 bits", BlackForm::kGainPort, 656, false, 100, true,
       {{F, 0x1002, 0x0801}, {F, 0x1004, 0x0817}, {F, 0x1004, 0x0901}, {F, 0x1002, 0x0800}}},
      {"D13 black level 0", BlackForm::kGainPort, 0, false, 100, true,
       {{F, 0x1002, 0x0801}, {F, 0x1004, 0x0800}, {F, 0x1004, 0x0900}, {F, 0x1002, 0x0800}}},
      {"D17 2 at 1000 %", BlackForm::kGainSensor, 2, false, 1000, true,
       {{S, 0x3001, 1}, {S, 0x3072, 86}, {S, 0x3073, 0}, {S, 0x3001, 0}}},
      {"D17 product above 5000", BlackForm::kGainSensor, 100, false, 100, true,
       {{S, 0x3001, 1}, {S, 0x3072, 113}, {S, 0x3073, 0}, {S, 0x3001, 0}}},
      {"D17 black level 0", BlackForm::kGainSensor, 0, false, 1000, true,
       {{S, 0x3001, 1}, {S, 0x3072, 0}, {S, 0x3073, 0}, {S, 0x3001, 0}}},
  };
  // The trace puts the case text into a failure message, since the cases share the same two
  // expectations.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BlackLevelWrites w = BlackLevelList(c.form, c.b, c.high_depth, c.gain);
    EXPECT_EQ(w.bulk, c.bulk);
    EXPECT_EQ(Rows(w.list), c.writes);
  }
}

// The board reading joins the two low bytes: 0x03 and 0x84 make 900, which decodes to 2.0 degrees.
TEST(IoSensorControls, TemperatureDecodes) {
  // Worked examples and the readings of 20.0 degC (raw rounded down from the encoding).
  EXPECT_EQ(BoardTemperature(0x0003, 0x0084, 0), 20);
  EXPECT_EQ(BoardTemperature(0x0003, 0xFF84, 0), 20);  // only the low byte of the low read counts
  // The offset of -3 degrees is 30 tenths, yet the result falls by 29. That fits a fraction cut
  // toward zero after the offset is added.
  EXPECT_EQ(BoardTemperature(0x0003, 0x0084, -3), -9);
  // 900 gives 20 and 955 about 200, roughly 3.3 tenths per count, so the tolerance of 3 is about
  // one raw step.
  EXPECT_NEAR(BoardTemperature(955 >> 8, 955 & 0xFF, 0), 200, 3);
  EXPECT_EQ(PortOneStepTemperature(100), 303);
  // From 87 to 100 the result rises by about 103 tenths, near 8 per count; the tolerance is again
  // one raw step.
  EXPECT_NEAR(PortOneStepTemperature(87), 200, 8);
  EXPECT_EQ(PortTwoStepsTemperature(90), 291);
  EXPECT_NEAR(PortTwoStepsTemperature(78), 200, 8);
}

TEST(IoSensorControls, BoardTemperatureSaturatesWithAHostileOffset) {
  // Offsets from a damaged EEPROM: the tenths leave the 16-bit range.
  EXPECT_EQ(BoardTemperature(0xFF, 0xFF, 32767), 32767);
  // An offset of -32768 degrees is -327,680 tenths, which must stop at the lower bound and not
  // wrap to a positive value.
  EXPECT_EQ(BoardTemperature(0, 0, -32768), -32768);
  // No offset is involved here: at about 8 tenths per count the largest raw value alone passes the
  // 16-bit range.
  EXPECT_EQ(PortOneStepTemperature(0xFFFF), 32767);
}

// Pins which members leave the base class path. A member outside a set has the kNone form (or no
// low-noise flag), and the driver then calls CSonyCmos for that control.
TEST(IoSensorControls, MembersOfEachControl) {
  // Collects members into a set, so that a failure prints the numbers that are extra or absent.
  const auto members = [](auto has) {
    std::set<int> out;
    for (int d = 1; d <= 21; ++d) {
      if (has(SensorControlsOf(d))) out.insert(d);
    }
    return out;
  };
  EXPECT_EQ(members([](const SensorControlForms& f) { return f.cg != CgForm::kNone; }),
            (std::set<int>{1, 2, 3, 6, 7, 8, 9, 11, 15, 16, 17, 18, 20, 21}));
  EXPECT_EQ(members([](const SensorControlForms& f) { return f.black != BlackForm::kNone; }),
            (std::set<int>{1, 6, 10, 11, 13, 15, 16, 17, 21}));
  // Cooled members count here too, because kCooled is a temperature form of its own.
  EXPECT_EQ(members([](const SensorControlForms& f) { return f.temperature != TempForm::kNone; }),
            (std::set<int>{2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14, 19, 20, 21}));
  // For these two members the driver runs the start-up steps again when low noise changes.
  EXPECT_EQ(members([](const SensorControlForms& f) { return f.low_noise; }), (std::set<int>{2, 20}));
}

}  // namespace
}  // namespace ostrel
