// The exposure-to-lines conversion of a CCmos camera with a long-exposure mode: the
// count by state, depth and line length (line length 0, the stretched line, the holds at
// 0xFFFF), then the conversion on a fake of the camera's fields: the sensor stopped and
// restarted around one line-timing change per state change (not restarted in a trigger
// mode), its waits, 0x300C rewritten only when the line length changes, and refused
// writes answered.
#include "models/uncooled_b/cmos_long_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "win/clock.h"
#include "win/virtual_clock.h"

namespace ostrel::models::uncooled_b {
namespace {

TEST(CmosLongLines, CountsByStateDepthAndLineLength) {
  const struct {
    const char* name;
    uint32_t t, l;
    bool deep, long_exposure;
    CmosLineCount want;
  } cases[] = {
      {"8 bits: 42 t / L", 10000, 1000, false, false, {420, 1000}},
      {"deep: 21 t / L", 10000, 1000, true, false, {210, 1000}},
      {"truncated, not rounded", 10023, 1000, true, false, {210, 1000}},
      {"0xFFFF lines stay in L", 65535, 42, false, false, {0xFFFF, 42}},
      {"above 0xFFFF: the stretched line", 65536, 42, false, false, {42, 0xFFFE}},
      {"100 s at 8 bits in the stretched line", 100000000, 1000, false, false, {64088, 0xFFFE}},
      {"100 s deep", 100000000, 1000, true, false, {32044, 0xFFFE}},
      {"stretched and held at 0xFFFF", 0xFFFFFFFFu, 1000, false, false, {0xFFFF, 0xFFFE}},
      {"line length 0 divides nothing", 10000, 0, false, false, {0, 0}},
      {"long: (16 t + 3L / 2) / 3L", 200000000, 0xFFFE, false, true, {16277, 0xFFFE}},
      {"long, depth does not count", 200000000, 0xFFFE, true, true, {16277, 0xFFFE}},
      {"long in a short line", 150000000, 1000, false, true, {0xFFFF, 1000}},
      {"long held at 0xFFFF", 0xFFFFFFFFu, 0xFFFE, false, true, {0xFFFF, 0xFFFE}},
      {"long past 32 bits is held, not 0", 0xFFFFFFFFu, 1, false, true, {0xFFFF, 1}},
      {"long, line length 0", 200000000, 0, false, true, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CmosLongLinesOf(c.t, c.l, c.deep, c.long_exposure), c.want);
  }
}

using Writes = std::vector<std::pair<uint16_t, uint16_t>>;

// A CCmos camera's fields: its line timing writer leaves 0xFFFE in the long mode and
// 1000 + the speed value otherwise, and writes the line length to the sensor.
class FakeLongCmos final : public CmosLongLineFields {
 public:
  uint32_t line_length() const override { return line; }
  uint8_t resolution() const override { return 0; }
  bool high_depth() const override { return deep; }
  bool long_exposure() const override { return long_state; }
  uint32_t written_line_length() const override { return written; }
  void set_written_line_length(uint32_t value) override { written = value; }
  HRESULT WriteCmosRegister(uint16_t reg, uint16_t value) override {
    writes.push_back({reg, value});
    times.push_back(win::SteadyMs());
    return reg == refused ? E_FAIL : S_OK;
  }
  bool trigger_mode() const override { return trigger; }
  void set_long_exposure(bool on) override { long_state = on; }
  HRESULT WriteLineTiming(uint16_t speed, bool on) override {
    if (refuse_timing) return E_FAIL;
    line = on ? 0xFFFE : 1000u + speed;
    return WriteCmosRegister(0x300C, uint16_t(line));
  }
  uint32_t line = 1000;
  bool deep = false, long_state = false, trigger = false, refuse_timing = false;
  uint32_t written = 1000;
  uint16_t refused = 0;
  Writes writes;
  std::vector<uint64_t> times;
};

TEST(CmosLongLines, SwitchesTheLineTimingOncePerStateChange) {
  win::VirtualClockScope clock;
  FakeLongCmos cmos;
  uint16_t lines = 0;
  const struct {
    const char* name;
    uint32_t t;
    uint16_t lines;
    Writes writes;
    bool long_state;
    uint32_t written;
  } steps[] = {
      {"short: nothing switched, L unchanged", 10000, 420, {}, false, 1000},
      {"100 s is not long", 100000000, 64088, {{0x300C, 0xFFFE}}, false, 0xFFFE},
      {"above 100 s: stopped, long timing, restarted",
       200000000,
       16277,
       {{0x301A, 0x10D8}, {0x300C, 0xFFFE}, {0x301A, 0x10DE}},
       true,
       0xFFFE},
      {"still long: no switch", 300000000, 24415, {}, true, 0xFFFE},
      {"short again: the speed's timing, then 0x300C only as it changed",
       10000,
       415,
       {{0x301A, 0x10D8}, {0x300C, 1010}, {0x301A, 0x10DE}, {0x300C, 1010}},
       false,
       1010},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    cmos.writes.clear();
    cmos.times.clear();
    EXPECT_EQ(CmosLongExposureLines(cmos, s.t, 10, &lines), S_OK);
    EXPECT_EQ(lines, s.lines);
    EXPECT_EQ(cmos.writes, s.writes);
    EXPECT_EQ(cmos.long_state, s.long_state);
    EXPECT_EQ(cmos.written, s.written);
    if (s.writes.size() >= 3) {
      // 15 ms after the stop the timing, 20 ms after it the restart.
      EXPECT_EQ(cmos.times[1] - cmos.times[0], 15u);
      EXPECT_EQ(cmos.times[2] - cmos.times[1], 20u);
    }
  }
}

TEST(CmosLongLines, ATriggerModeKeepsTheSensorStoppedAndRefusalsAreAnswered) {
  win::VirtualClockScope clock;
  FakeLongCmos cmos;
  cmos.trigger = true;
  uint16_t lines = 0;
  EXPECT_EQ(CmosLongExposureLines(cmos, 200000000, 0, &lines), S_OK);
  EXPECT_EQ(cmos.writes, (Writes{{0x301A, 0x10D8}, {0x300C, 0xFFFE}}));
  EXPECT_TRUE(cmos.long_state);

  // A refused line timing keeps the state: the next exposure switches again.
  cmos = FakeLongCmos{};
  cmos.refuse_timing = true;
  EXPECT_EQ(CmosLongExposureLines(cmos, 200000000, 0, &lines), E_FAIL);
  EXPECT_FALSE(cmos.long_state);
  EXPECT_EQ(lines, 0xFFFF);  // counted in the short line: held
  cmos.refuse_timing = false;
  cmos.writes.clear();
  EXPECT_EQ(CmosLongExposureLines(cmos, 200000000, 0, &lines), S_OK);
  EXPECT_TRUE(cmos.long_state);
  EXPECT_EQ(lines, 16277);

  // A refused stop is answered; the switch still goes through.
  cmos = FakeLongCmos{};
  cmos.refused = 0x301A;
  EXPECT_EQ(CmosLongExposureLines(cmos, 200000000, 0, &lines), E_FAIL);
  EXPECT_TRUE(cmos.long_state);
  EXPECT_EQ(cmos.writes.size(), 3u);

  // A refused 0x300C is answered and not remembered, so the next count writes it again.
  cmos = FakeLongCmos{};
  cmos.refused = 0x300C;
  EXPECT_EQ(CmosLongExposureLines(cmos, 100000000, 0, &lines), E_FAIL);
  EXPECT_EQ(cmos.written, 1000u);
  cmos.refused = 0;
  cmos.writes.clear();
  EXPECT_EQ(CmosLongExposureLines(cmos, 100000000, 0, &lines), S_OK);
  EXPECT_EQ(cmos.writes, (Writes{{0x300C, 0xFFFE}}));
  EXPECT_EQ(CmosLongExposureLines(cmos, 10000, 0, nullptr), S_OK);  // no count asked for
}

}  // namespace
}  // namespace ostrel::models::uncooled_b
