/*
 * Drives the cooling and board bodies through a recording fake port under a virtual clock and
 * compares register writes, their order, their timing and the answered results. Most tests walk
 * the whole row table and choose the expected value by model number through In(), so changing a
 * row means changing the matching list here. Failures are injected by setting fail_at to the
 * zero-based index of a port operation: that operation is refused and leaves no record, and later
 * ones go through again. Cooler checks often take their registers from the row itself, and the
 * switch-on cases pin them as literals.
 */
#include "models/common/group_b_board_controls.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/sensor/sensor_test_support.h"
#include "models/frame/gain_codes.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cooled_b {
namespace {

using testing::FakePort;
using Writes = std::vector<std::pair<uint16_t, uint32_t>>;

// Membership test behind the expectation tables. A label in none of the lists falls through to the
// last arm of the caller's conditional, so a forgotten number silently gets the default
// expectation.
bool In(std::string_view label, std::initializer_list<int> numbers) {
  for (int n : numbers) {
    // Pads to two digits: 7 becomes "TB07" and 12 becomes "TB12". Without the padding, "TB7" would
    // match no row and the single-digit models would drop out of every list.
    const std::string name = (n < 10 ? "TB0" : "TB") + std::to_string(n);
    if (label == name) return true;
  }
  return false;
}

// A camera whose read-out register answers `raw` whatever was written to it (priming
// writes do not change a thermometer).
struct ReadOutPort : FakePort {
  // Reads of this register are replaced by `raw`; a body reading another register gets the base
  // port's own value, which is how a wrong register shows up.
  uint16_t reg = 0;
  uint16_t raw = 0;
  HRESULT ReadRegister(uint16_t r, uint16_t* value) override {
    // The base read runs first so that the access is still recorded and an injected failure still
    // applies; the value is replaced only after a success.
    const HRESULT hr = FakePort::ReadRegister(r, value);
    if (SUCCEEDED(hr) && r == reg) *value = raw;
    return hr;
  }
};

// The clock scope is a member, so it is in place before each test body and every test gets its
// own. Elapsed times can therefore be compared for equality rather than within a tolerance.
struct BoardControlsTest : ::testing::Test {
  win::VirtualClockScope clock;
};

TEST_F(BoardControlsTest, OneRowPerModelInOrder) {
  // ASSERT rather than EXPECT, because the loop indexes 48 rows and must not run on a shorter
  // table.
  ASSERT_EQ(BoardControlRows().size(), 48u);
  for (size_t i = 0; i < 48; ++i) {
    const std::string label = (i + 1 < 10 ? "TB0" : "TB") + std::to_string(i + 1);
    EXPECT_EQ(BoardControlRows()[i].label, label);
    // Compares addresses: the lookup has to hand out the table's own row, not an equal copy, and a
    // duplicated label earlier in the table would fail here.
    EXPECT_EQ(BoardControlRowOf(label), &BoardControlRows()[i]);
  }
  EXPECT_EQ(BoardControlRowOf("TB49"), nullptr);
  EXPECT_EQ(BoardControlRowOf(""), nullptr);
}

// The record's cooling defaults as the member table lists them.
TEST_F(BoardControlsTest, DefaultsOfTheRecords) {
  for (const BoardControlRow& row : BoardControlRows()) {
    SCOPED_TRACE(std::string(row.label));
    // Read in the tenths of a degree that SetTECTarget takes, 200 is 20.0 degrees and 100 is 10.0.
    const bool target200 = In(row.label, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 21, 25, 29, 32, 34, 35, 48});
    EXPECT_EQ(row.default_target, target200 ? 200 : 100);
    const bool heater4 = In(row.label, {16, 19, 22, 24, 26, 27, 47});
    const bool heater2 = In(row.label, {10, 11, 12, 13, 14, 15, 17, 18, 21, 29, 32, 42, 44, 46});
    // The two heater lists share no number, so the order of the conditional does not matter. Rows
    // in neither list expect level 0.
    EXPECT_EQ(row.default_heater, heater4 ? 4 : heater2 ? 2 : 0);
    // Ties the default level to the presence of a heater: a row with an enable register but
    // default level 0, or the reverse, fails here.
    EXPECT_EQ(row.heater_enable != 0, heater4 || heater2);
    // Rows outside these lists, TB10 for example, expect the limit 61.
    const uint16_t drive = In(row.label, {1, 2, 48})      ? 53
                           : In(row.label, {3, 5})        ? 15
                           : In(row.label, {4, 6, 9})     ? 16
                           : In(row.label, {7, 8})        ? 11
                                                          : 61;
    EXPECT_EQ(row.drive_max, drive);
  }
}

TEST_F(BoardControlsTest, CapabilitiesPerRowAndVersionWord) {
  // (own bits at version 0, own bits at version 0xFFFF)
  auto expected = [](std::string_view l) -> std::pair<uint32_t, uint32_t> {
    if (In(l, {1, 2, 5, 6})) return {0x30000003, 0x30000003};
    if (In(l, {3, 4, 9})) return {0x30000043, 0x30000043};
    if (In(l, {7, 8, 12})) return {0x30000803, 0x30000803};
    if (In(l, {11})) return {0x30004803, 0x30004803};
    // These rows report nothing at version 0 and gain the bit only through caps_versioned, so the
    // pair differs. Where both halves are equal, the bits do not depend on the version word.
    if (In(l, {13, 32})) return {0, 0x40};
    if (In(l, {28, 30})) return {0, 0x1};
    if (In(l, {16, 19, 24})) return {0x40001, 0x40001};
    if (In(l, {17, 18, 27})) return {0x5, 0x5};
    if (In(l, {48})) return {0x28, 0x28};
    if (In(l, {10, 14, 15, 20, 21, 22, 25, 26, 29, 42, 44, 46, 47})) return {0x1, 0x1};
    return {0, 0};
  };
  for (const BoardControlRow& row : BoardControlRows()) {
    SCOPED_TRACE(std::string(row.label));
    const auto [low, high] = expected(row.label);
    // Model flags and revision byte are both 0 here, which keeps the USB base's bits out and
    // leaves just the row's own.
    EXPECT_EQ(GetCaps(row, 0, 0, 0), low);
    EXPECT_EQ(GetCaps(row, 0, 0, 0xFFFF), high);
    // The USB base's bits join whatever the row adds.
    EXPECT_EQ(GetCaps(row, 1ULL << 56, 56, 0), low | 0x10000 | 0x20000);
    // 55 is one below the revision threshold and the record bit is clear, so neither base bit may
    // appear.
    EXPECT_EQ(GetCaps(row, 0, 55, 0), low);
  }
  // The version bits appear only above their version word.
  EXPECT_EQ(GetCaps(*BoardControlRowOf("TB13"), 0, 0, 0x040A), 0u);
  // Together with the line before, this fixes the comparison as strictly greater: 0x040A itself
  // gives nothing, one more gives 0x40.
  EXPECT_EQ(GetCaps(*BoardControlRowOf("TB13"), 0, 0, 0x040B), 0x40u);
  EXPECT_EQ(GetCaps(*BoardControlRowOf("TB28"), 0, 0, 0x0101), 0u);
  EXPECT_EQ(GetCaps(*BoardControlRowOf("TB30"), 0, 0, 0x0102), 0x1u);
}

TEST_F(BoardControlsTest, TargetAsTwosComplementAfterTheRowsPause) {
  for (const BoardControlRow& row : BoardControlRows()) {
    SCOPED_TRACE(std::string(row.label));
    const uint16_t reg = In(row.label, {1, 2, 48})                                              ? 0x4600
                         : In(row.label, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21,
                                          24, 29, 32, 42, 44, 46}) ? 0x4300
                         : In(row.label, {20, 22, 25, 26, 27})                                 ? 0x4800
                                                                                                : 0x2600;
    // The 40 ms rows make two pauses of 20; the clock sees just the sum.
    const uint64_t pause = In(row.label, {10, 11, 12, 13, 21, 29, 32}) ? 40 : 20;
    // Negative targets check the two's complement: -500 is 65536 - 500 = 65036 = 0xFE0C, and -153
    // is 65383 = 0xFF67.
    for (const auto& [target, word] : {std::pair<int16_t, uint16_t>{-500, 0xFE0C}, {400, 0x0190}, {-153, 0xFF67}}) {
      FakePort port;
      const uint64_t start = win::SteadyMs();
      ASSERT_EQ(SetTECTarget(port, row, target), S_OK);
      EXPECT_EQ(port.Writes(), (Writes{{reg, word}}));
      // Measured at the write, not at the return, so a pause placed after the write would fail.
      EXPECT_EQ(port.ops[0].ms - start, pause);
    }
    FakePort refusing;
    refusing.fail_at = 0;
    EXPECT_EQ(SetTECTarget(refusing, row, 0), E_GEN_FAILURE);
  }
}

// The switch-on sequence of each form, in order and with its timing.
TEST_F(BoardControlsTest, SwitchOnSequencesOfTheForms) {
  struct Case {
    std::string_view label;
    Writes writes;
    uint64_t ms;     // time of the switch writes (SetFpgaReg's 20 ms before and 100 ms after)
    size_t pauses;   // 20 ms pauses inside the start table, which the port plays
  };
  // 240 ms is two switch writes, off and on, at 20 + 100 ms each. TB07 writes its switch plainly
  // and takes 0 ms, yet its table still carries four pauses; TB10 has neither. The pauses inside
  // the table do not move the clock, so they are counted apart.
  const Case cases[] = {
      {"TB01", {{0x4200, 0}, {0xD200, 0}, {0xD000, 0}, {0xA000, 50}, {0x4200, 1}}, 240, 4},
      {"TB04", {{0x4200, 0}, {0x4900, 0}, {0x4400, 0}, {0x4800, 16}, {0x4200, 1}}, 240, 4},
      {"TB07", {{0x4200, 0}, {0x4900, 0}, {0x4400, 0}, {0x4800, 11}, {0x4200, 1}}, 0, 4},
      {"TB10", {{0x4200, 0}, {0x4900, 0}, {0x4400, 0}, {0x4800, 48}, {0x4200, 1}}, 0, 0},
      {"TB22", {{0x4700, 0}, {0xB100, 0}, {0xD000, 0}, {0xA000, 48}, {0x4700, 1}}, 240, 4},
      {"TB23", {{0x2700, 0}, {0xB000, 0}, {0xD000, 0}, {0xA000, 48}, {0x2700, 1}}, 240, 4},
      {"TB25", {{0x4700, 0}, {0xB000, 0}, {0xD000, 0}, {0xA000, 48}, {0x4700, 1}}, 240, 4},
      {"TB48", {{0x4000, 0}, {0xD200, 0}, {0xD000, 0}, {0xA000, 50}, {0x4000, 1}}, 240, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label));
    FakePort port;
    uint8_t flag = 0;
    const uint64_t start = win::SteadyMs();
    ASSERT_EQ(SetTec(port, *BoardControlRowOf(c.label), flag, true), S_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(port.Writes(), c.writes);
    EXPECT_EQ(win::SteadyMs() - start, c.ms);
    size_t pauses = 0;
    for (const auto& op : port.ops) {
      // A table is a flat list of register and value pairs, hence the step of 2; a pause is a pair
      // with the marker in the register place and the milliseconds as its value. The bound i + 1
      // also copes with an operation that carries no words.
      for (size_t i = 0; i + 1 < op.words.size(); i += 2) pauses += op.words[i] == kSleepMarker && op.words[i + 1] == 20;
    }
    EXPECT_EQ(pauses, c.pauses);
  }
}

// Every row: switching off clears the flag first and sends the cooler-off command; a
// failed write anywhere in a switch is answered and never leaves the cooler flagged on
// or its switch written to 1.
TEST_F(BoardControlsTest, EveryFailedSwitchWriteIsAnsweredAndLeavesTheCoolerOff) {
  for (const BoardControlRow& row : BoardControlRows()) {
    SCOPED_TRACE(std::string(row.label));
    FakePort port;
    uint8_t flag = 1;
    ASSERT_EQ(SetTec(port, row, flag, false), S_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(port.Writes(), (Writes{{row.set.s, 0}, {row.set.o, 0}}));
    // Switch-on: the switch-off, the start entries and the switch-on are separate calls
    // on some forms and one table on others; fail each call in turn.
    FakePort counting;
    uint8_t on = 0;
    // A clean run first, to learn how many port operations this row's form makes; the loop below
    // then refuses each one without having to know the form.
    ASSERT_EQ(SetTec(counting, row, on, true), S_OK);
    for (int k = 0; k < int(counting.ops.size()); ++k) {
      FakePort failing;
      failing.fail_at = k;
      // Starts at 1 so that the check proves the flag is cleared, not merely left unset.
      uint8_t f = 1;
      EXPECT_EQ(SetTec(failing, row, f, true), E_GEN_FAILURE) << k;
      EXPECT_EQ(f, 0) << k;
      // Looks at everything that went through despite the failure. A refused write is not
      // recorded, so refusing the last call, the switch-on itself, passes this check as well.
      for (const auto& [reg, value] : failing.Writes()) EXPECT_FALSE(reg == row.set.s && value == 1) << k;
    }
  }
}

TEST_F(BoardControlsTest, FanOffSwitchesTheCoolerOffFirstOnEveryRow) {
  for (const BoardControlRow& row : BoardControlRows()) {
    SCOPED_TRACE(std::string(row.label));
    FakePort port;
    uint8_t flag = 1;
    ASSERT_EQ(SetFanSpeed(port, row, flag, 0), S_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(port.Writes(), (Writes{{row.set.s, 0}, {row.set.f, 0}, {row.set.o, 0}}));
    FakePort on;
    flag = 1;
    // Turning the fan on leaves the cooler flag as it was and touches no cooler register.
    ASSERT_EQ(SetFanSpeed(on, row, flag, 1), S_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(on.Writes(), (Writes{{row.set.a, 0}}));
    // A refused cooler switch-off: the fail-fast forms stop there, the others still stop
    // the fan; the flag is clear either way.
    FakePort failing;
    // Operation 0 is the cooler's switch-off, the first write of the fan-off sequence.
    failing.fail_at = 0;
    flag = 1;
    const bool stops = row.fan == FanForm::kCommandTableFailFast || row.fan == FanForm::kQuick;
    EXPECT_EQ(SetFanSpeed(failing, row, flag, 0), stops ? E_GEN_FAILURE : S_OK);
    EXPECT_EQ(flag, 0);
    // A form that stops has written nothing at all; the others have gone on to the fan-off and
    // cooler-off commands, whose success is the S_OK expected above.
    EXPECT_EQ(failing.Writes().empty(), stops);
  }
  const uint64_t start = win::SteadyMs();
  FakePort port;
  uint8_t flag = 0;
  ASSERT_EQ(SetFanSpeed(port, *BoardControlRowOf("TB23"), flag, 0), S_OK);
  EXPECT_EQ(win::SteadyMs() - start, 140u);  // 20 and the switch's 120; the table's two 20 ms pauses are the port's
  // Fan-off and cooler-off travel in one table, each preceded by its own pause, with the fan's
  // command first.
  ASSERT_EQ(port.ops.back().words, (std::vector<uint16_t>{kSleepMarker, 20, 0xE000, 0, kSleepMarker, 20, 0xF000, 0}));
}

TEST_F(BoardControlsTest, HeaterLevelsAndTheSwitchOffResult) {
  for (const BoardControlRow& row : BoardControlRows()) {
    SCOPED_TRACE(std::string(row.label));
    FakePort port;
    if (row.heater_enable == 0) {
      EXPECT_EQ(SetHeat(port, row, 1), E_NOTIMPL);
      EXPECT_TRUE(port.ops.empty());
      continue;
    }
    // The written value falls as the level rises, down to 0 at level 4. A level outside the range,
    // 9 here, is treated as level 1 and gets 350. The value goes out before the enable, so the
    // heater is not enabled on an old value.
    for (const auto& [level, value] : {std::pair<int32_t, uint16_t>{1, 350}, {2, 250}, {3, 150}, {4, 0}, {9, 350}}) {
      FakePort p;
      ASSERT_EQ(SetHeat(p, row, level), S_OK);
      EXPECT_EQ(p.Writes(), (Writes{{row.heater_value, value}, {row.heater_enable, 1}})) << level;
    }
    // Level 0 writes the enable register alone. `port` has not been used yet for this row, so its
    // record holds just this write.
    ASSERT_EQ(SetHeat(port, row, 0), S_OK);
    EXPECT_EQ(port.Writes(), (Writes{{row.heater_enable, 0}}));
    // Switching off answers its write's result.
    FakePort failing;
    failing.fail_at = 0;
    EXPECT_EQ(SetHeat(failing, row, 0), E_GEN_FAILURE);
  }
}

TEST_F(BoardControlsTest, TemperaturePrimedOnlyWithTheCoolerOff) {
  for (const BoardControlRow& row : BoardControlRows()) {
    SCOPED_TRACE(std::string(row.label));
    const uint16_t reg = In(row.label, {1, 2, 22, 26, 27, 48})                                      ? 0x8800
                         : In(row.label, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21,
                                          24, 29, 32, 42, 44, 46}) ? 0x4000
                         : In(row.label, {20, 25})                                                 ? 0x6100
                                                                                                   : 0x6000;
    // Named by its exceptions: the listed rows ignore a refused priming write, and the remaining
    // ones end the read.
    const bool fail_fast = !In(row.label, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 26, 27, 29,
                                           32, 42, 44, 46, 47});
    struct Case {
      uint16_t raw;
      HRESULT hr;
      int16_t out;
    };
    // The raw word is taken as signed 16 bits: 0xFFFF is a valid -1, while 0x8000 is -32768 and
    // refused. -27300 is itself refused and -27299 is the lowest accepted. The 77 shows that `out`
    // is untouched on failure.
    for (const Case& c : {Case{200, S_OK, 200}, Case{0xFFFF, S_OK, -1}, Case{0x8000, E_FAIL, 77},
                          Case{uint16_t(-27300), E_FAIL, 77}, Case{uint16_t(-27299), S_OK, -27299}}) {
      for (uint8_t flag : {0, 1}) {
        ReadOutPort port;
        port.reg = reg;
        port.raw = c.raw;
        int16_t out = 77;
        EXPECT_EQ(GetTemperature(port, row, flag, &out), c.hr) << c.raw;
        EXPECT_EQ(out, c.out) << c.raw;
        // Priming is two writes of 0 to the very register that is read next; with the cooler on
        // there are none.
        EXPECT_EQ(port.Writes(), flag == 0 ? (Writes{{reg, 0}, {reg, 0}}) : Writes{}) << c.raw;
        EXPECT_EQ(port.Count("r"), 1u);
      }
    }
    // A refused priming: the fail-fast rows answer E_FAIL without reading.
    ReadOutPort failing;
    // Refuses the first priming write, so a row that tolerates it must still reach its read and
    // return 150.
    failing.fail_at = 0;
    failing.reg = reg;
    failing.raw = 150;
    int16_t out = 77;
    EXPECT_EQ(GetTemperature(failing, row, 0, &out), fail_fast ? E_FAIL : S_OK);
    EXPECT_EQ(out, fail_fast ? 77 : 150);
    EXPECT_EQ(failing.Count("r"), fail_fast ? 0u : 1u);
  }
}

TEST_F(BoardControlsTest, EveryRawTemperatureAboveTheLimitReadsUnchanged) {
  const BoardControlRow& row = *BoardControlRowOf("TB23");
  ReadOutPort port;
  port.reg = 0x6000;
  // The counter is 32 bits wide because an int16_t could never exceed 32767 and the loop would not
  // end.
  for (int32_t raw = -27299; raw <= 32767; ++raw) {
    port.raw = uint16_t(raw);
    // Drops the record of the previous pass, which would otherwise grow over some 60,000 readings.
    port.ops.clear();
    int16_t out = 0;
    ASSERT_EQ(GetTemperature(port, row, 1, &out), S_OK) << raw;
    ASSERT_EQ(out, raw);
  }
}

TEST_F(BoardControlsTest, DriveReadingByRowAndFirmware) {
  for (const BoardControlRow& row : BoardControlRows()) {
    SCOPED_TRACE(std::string(row.label));
    const uint16_t reg = In(row.label, {1, 2, 48})             ? 0x8200
                         : In(row.label, {20, 25})             ? 0x7300
                         : In(row.label, {22, 26, 27})         ? 0x8300
                                                               : 0x4600;
    // Only rows reading 0x4600 can switch register, and the listed ones keep it on every firmware.
    const bool legacy_form = reg == 0x4600 && !In(row.label, {3, 4, 5, 6, 7, 8, 9, 10, 13, 29, 32});
    // The two sides of the legacy boundary: 0x0100 is the first revision that is not legacy,
    // 0x00FF the last that is.
    for (uint16_t revision : {uint16_t(0x0100), uint16_t(0x00FF)}) {
      ReadOutPort port;
      port.revision = revision;
      const uint16_t read = legacy_form && revision < 0x0100 ? 0x7200 : reg;
      port.reg = read;
      port.raw = 1234;
      EXPECT_EQ(GetTecVoltage(port, row, 0), 1234);
      EXPECT_EQ(port.Writes(), (Writes{{read, 0}, {read, 0}})) << revision;
      ReadOutPort on;
      on.revision = revision;
      on.reg = read;
      on.raw = 1234;
      EXPECT_EQ(GetTecVoltage(on, row, 1), 1234);
      EXPECT_TRUE(on.Writes().empty());
      FakePort failing;
      failing.fail_at = 0;
      failing.revision = revision;
      // With the cooler on there is no priming write to absorb the refusal, so it has to surface
      // as -1.
      EXPECT_EQ(GetTecVoltage(failing, row, 1), -1);
    }
  }
}

TEST_F(BoardControlsTest, FlushAndRealtimeForms) {
  for (const BoardControlRow& row : BoardControlRows()) {
    SCOPED_TRACE(std::string(row.label));
    // TB37, TB40, TB41 and TB43 flush with the values reversed, 0 first and then 1. TB45 shares
    // the register of TB41 and TB43 but not their order.
    auto [reg, first, second] = In(row.label, {37, 40})   ? std::tuple<uint16_t, uint16_t, uint16_t>{0x5200, 0, 1}
                                : In(row.label, {41, 43}) ? std::tuple<uint16_t, uint16_t, uint16_t>{0xE800, 0, 1}
                                : In(row.label, {45})     ? std::tuple<uint16_t, uint16_t, uint16_t>{0xE800, 1, 0}
                                                          : std::tuple<uint16_t, uint16_t, uint16_t>{0xB200, 1, 0};
    FakePort port;
    const uint64_t start = win::SteadyMs();
    ASSERT_EQ(DdrFlush(port, row), S_OK);
    EXPECT_EQ(port.Writes(), (Writes{{reg, first}, {reg, second}}));
    ASSERT_EQ(port.ops.size(), 3u);
    EXPECT_EQ(port.ops[1].kind, "reset");
    // The first write falls at 0 ms, the reset at 1, the second write at 1 + 30 = 31, and the call
    // returns at 32.
    EXPECT_EQ(port.ops[1].ms - start, 1u);
    EXPECT_EQ(port.ops[2].ms - start, 31u);
    EXPECT_EQ(win::SteadyMs() - start, 32u);
    for (int k = 0; k < 3; ++k) {
      FakePort failing;
      failing.fail_at = k;
      EXPECT_EQ(DdrFlush(failing, row), E_GEN_FAILURE);
      EXPECT_EQ(failing.ops.size(), size_t(k));  // nothing after the failure
    }

    // A register listed here takes the flag as it is; 0 means either the ring form or no frame
    // memory, told apart below. 0xB600 occurs in both forms with opposite sense: switching on
    // writes 1 on TB23 but 0 on a ring row.
    const uint16_t rt = In(row.label, {14, 15, 22, 26, 27})                 ? 0xB000
                        : In(row.label, {20, 23, 25, 28, 30, 31, 33, 34, 35, 47}) ? 0xB600
                        : In(row.label, {37, 40})                            ? 0x5100
                        : In(row.label, {41, 43, 45})                        ? 0xEA00
                                                                             : 0;
    const bool ring = rt == 0 && !In(row.label, {36, 38, 39});
    for (uint8_t on : {0, 1}) {
      FakePort p;
      // The frame count matters just for ring rows being switched off; on a direct row 289 must
      // not reach the port.
      const HRESULT hr = SetRealtime(p, row, on, 289);
      if (ring || rt != 0) {
        EXPECT_EQ(hr, S_OK);
      }
      if (ring) {
        EXPECT_EQ(p.Writes(), (Writes{{0xB600, on != 0 ? 0u : 289u}}));
      } else if (rt != 0) {
        EXPECT_EQ(p.Writes(), (Writes{{rt, on}}));
      } else {
        EXPECT_EQ(hr, E_NOTIMPL);
        EXPECT_TRUE(p.ops.empty());
      }
    }
  }
}

TEST_F(BoardControlsTest, ReloadForms) {
  struct Case {
    std::string_view label;
    uint8_t trigger;
    int fail_at;
    HRESULT hr;
    Writes writes;
  };
  // A fail_at of -1 refuses nothing. The writes are those that went through, so the lone {0xB400,
  // 1} of TB16 means the 0 was refused and the 1 still sent.
  const Case cases[] = {
      {"TB10", 1, -1, S_OK, {{0xB400, 0}, {0xB400, 1}}},
      {"TB10", 0, -1, S_OK, {{0xB400, 0}}},
      {"TB10", 1, 0, E_GEN_FAILURE, {}},               // inherited: a failed first write ends it
      {"TB16", 1, 0, S_OK, {{0xB400, 1}}},             // own: the first write's result not looked at
      {"TB47", 2, 1, E_GEN_FAILURE, {{0xB400, 0}}},    // the second write answers
      {"TB16", 0, 0, E_GEN_FAILURE, {}},               // continuous video answers its one write
      {"TB23", 1, -1, E_NOTIMPL, {}},
      {"TB13", 1, -1, E_NOTIMPL, {}},
      {"TB48", 1, -1, E_NOTIMPL, {}},
  };
  for (const Case& c : cases) {
    FakePort port;
    port.fail_at = c.fail_at;
    EXPECT_EQ(ReloadSensor(port, *BoardControlRowOf(c.label), c.trigger), c.hr) << c.label;
    EXPECT_EQ(port.Writes(), c.writes) << c.label;
  }
}

TEST_F(BoardControlsTest, ToneCurveBlocksByForm) {
  // 65536 entries cover the largest depth, 16 bits, so no upload from this curve reads past its
  // end.
  std::vector<uint16_t> curve(65536);
  for (size_t i = 0; i < curve.size(); ++i) curve[i] = uint16_t(i);
  auto indexes = [](const FakePort& p) {
    std::vector<uint16_t> out;
    for (const auto& op : p.ops) {
      EXPECT_EQ(op.request, 0xD9);
      // Each block is 1024 entries of two bytes, 2048 bytes.
      EXPECT_EQ(op.data.size(), 2048u);
      out.push_back(op.reg);
    }
    return out;
  };
  std::vector<uint16_t> all64;
  for (uint16_t i = 0; i < 64; ++i) all64.push_back(uint16_t(0x2200 + i));
  for (const BoardControlRow& row : BoardControlRows()) {
    SCOPED_TRACE(std::string(row.label));
    const bool own = In(row.label, {15, 22, 24});
    const bool inherited = In(row.label, {4, 6, 8, 10, 12, 13, 20, 21, 25, 44, 46});
    FakePort p12;
    const HRESULT hr = IspSetGamma(p12, row, curve.data(), 12);
    if (!own && !inherited) {
      EXPECT_EQ(hr, E_NOTIMPL);
      EXPECT_TRUE(p12.ops.empty());
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    // Depth 12 is 4096 entries, so four blocks. The own form numbers them by 1, the inherited form
    // by 0x200.
    EXPECT_EQ(indexes(p12), own ? (std::vector<uint16_t>{0x2200, 0x2201, 0x2202, 0x2203})
                                : (std::vector<uint16_t>{0x2200, 0x2400, 0x2600, 0x2800}));
    FakePort p16;
    ASSERT_EQ(IspSetGamma(p16, row, curve.data(), 16), S_OK);
    // At depth 16 both forms count by 1: 65536 / 1024 = 64 blocks, 0x2200 to 0x223F.
    EXPECT_EQ(indexes(p16), all64);
    // A failed block is answered at once.
    FakePort failing;
    failing.fail_at = 1;
    EXPECT_EQ(IspSetGamma(failing, row, curve.data(), 12), E_GEN_FAILURE);
    EXPECT_EQ(failing.ops.size(), 1u);
    EXPECT_EQ(IspSetGamma(p12, row, nullptr, 12), E_POINTER);
    EXPECT_EQ(IspSetGamma(p12, row, curve.data(), 17), E_INVALIDARG);
  }
  // A table of fewer entries than a block goes out zero-padded, read no further than it is.
  const std::vector<uint16_t> small(256, 0x1234);
  FakePort port;
  ASSERT_EQ(IspSetGamma(port, *BoardControlRowOf("TB10"), small.data(), 8), S_OK);
  ASSERT_EQ(port.ops.size(), 1u);
  EXPECT_EQ(port.ops[0].reg, 0x2200);
  // 256 entries fill bytes 0 to 511, low byte first, so byte 510 is the low half of the last entry
  // and byte 512 the start of the padding.
  EXPECT_EQ(port.ops[0].data[510], 0x34);
  EXPECT_EQ(port.ops[0].data[512], 0);
}

TEST_F(BoardControlsTest, SequencerSteps) {
  // The first board's triples: step, high and low ticks at 5 us off, 40 ticks per us.
  FakePort triples;
  ASSERT_EQ(SetSequencerExpoTime(triples, *BoardControlRowOf("TB03"), 2, 200005, 40.0), S_OK);
  EXPECT_EQ(triples.Count("out"), 1u);
  EXPECT_EQ(triples.ops[0].request, 0x22);
  // Each triple is three 16-bit words, low byte first: 0x02BA, register, value. The step goes to
  // 0xEC52, the high tick word 0x007A to 0xEC44 and the low word 0x1200 to 0xEC46.
  const std::vector<uint8_t> expected = {0xBA, 0x02, 0x52, 0xEC, 0x02, 0x00, 0xBA, 0x02, 0x44,
                                         0xEC, 0x7A, 0x00, 0xBA, 0x02, 0x46, 0xEC, 0x00, 0x12};
  EXPECT_EQ(triples.ops[0].data, expected);  // 8,000,000 ticks = 0x007A1200
  FakePort gain;
  ASSERT_EQ(SetSequencerGain(gain, *BoardControlRowOf("TB06"), 1, 1000), S_OK);
  // A gain of 1000 is ten times the base of 100, 20 dB or 200 tenths, and the code is one more:
  // 201.
  const std::vector<uint8_t> gain_words = {0xBA, 0x02, 0x52, 0xEC, 0x01, 0x00, 0xBA, 0x02, 0x42,
                                           0xEC, 0x00, 0x00, 0xBA, 0x02, 0x43, 0xEC, 201, 0x00};
  EXPECT_EQ(gain.ops[0].data, gain_words);

  // The earlier first board's pairs, 15 us off.
  FakePort pairs;
  ASSERT_EQ(SetSequencerExpoTime(pairs, *BoardControlRowOf("TB01"), 3, 1015, 100.0), S_OK);
  // (1015 - 15) x 100 = 100000 ticks, split into high word 1 and low word 34464. 0xEC42 carries
  // ticks here, whereas a triples row writes it with the gain.
  EXPECT_EQ(pairs.Writes(), (Writes{{0xEC52, 3}, {0xEC41, 1}, {0xEC42, 100000 - 65536}}));
  FakePort pair_gain;
  ASSERT_EQ(SetSequencerGain(pair_gain, *BoardControlRowOf("TB02"), 4, 200), S_OK);
  EXPECT_EQ(pair_gain.Writes(), (Writes{{0xEC52, 4}, {0xEC40, 61}}));  // trunc(60.2) + 1

  for (std::string_view l : {"TB07", "TB10", "TB23", "TB48"}) {
    FakePort none;
    EXPECT_EQ(SetSequencerExpoTime(none, *BoardControlRowOf(l), 1, 1000, 40.0), E_NOTIMPL) << l;
    EXPECT_EQ(SetSequencerGain(none, *BoardControlRowOf(l), 1, 100), E_NOTIMPL) << l;
    EXPECT_TRUE(none.ops.empty());
  }
  FakePort mode;
  ASSERT_EQ(WriteSequencerMode(mode, 1), S_OK);
  EXPECT_EQ(mode.Writes(), (Writes{{0xEC50, 1}}));

  // Ticks never wrap: below the offset 0, past 32 bits saturated.
  EXPECT_EQ(StepTicks(4, 5, 40.0), 0u);
  // An exposure equal to the offset is the edge of the clamp.
  EXPECT_EQ(StepTicks(5, 5, 40.0), 0u);
  EXPECT_EQ(StepTicks(4000000000u, 5, 40.0), 0xFFFFFFFFu);
  EXPECT_EQ(StepTicks(107374188u, 5, 40.0), 0xFFFFFFFFu);
  // The last exposure that fits: 107374182 x 40 = 4294967280. One microsecond more gives
  // 4294967320, above 4294967295, and saturates.
  EXPECT_EQ(StepTicks(107374187u, 5, 40.0), 4294967280u);
  EXPECT_EQ(GainCodeOf(kSequencerTenthDbGain, 100), 1);
  EXPECT_EQ(GainCodeOf(kSequencerTenthDbGain, 0), 1);
  // A gain below 100 would give a negative number of decibels; it is held at code 1, the same as
  // 100.
  EXPECT_EQ(GainCodeOf(kSequencerTenthDbGain, 50), 1);
  // 10000 is a hundred times the base, 40 dB, so 400 tenths plus 1.
  EXPECT_EQ(GainCodeOf(kSequencerTenthDbGain, 10000), 401);
}

}  // namespace
}  // namespace ostrel::models::cooled_b
