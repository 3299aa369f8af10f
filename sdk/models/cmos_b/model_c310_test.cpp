// Cameras C310 and 3310 on their simulated camera: the start (power-up and clock table,
// window, line length, then the forced speed's clock and exposure) on both ports; frames
// with the newer firmware's byte; exposure across the line-length stretch and back; gain;
// speed; the still switch to the slowest clock and back; stop.
#include "models/cmos_b/model_c310.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using WritesC310 = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr size_t kRecordC310 = 1098;

WritesC310 WritesSinceC310(camsim::SimCamera& cam, size_t mark) {
  WritesC310 out;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
    out.emplace_back(op.address, op.value);
  }
  return out;
}
bool ContainsC310(const WritesC310& all, const WritesC310& part) {
  return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

WritesC310 ClockWritesC310(uint16_t multiplier) { return {{0x301A, 0x10D8}, {0x3030, multiplier}, {0x301A, 0x10DC}}; }
const WritesC310 kClockLevel0C310 = ClockWritesC310(120);

class ModelC310SimTest : public ostrel::testing::DriverSimTest<CModelC310, RowC310> {
 protected:
  CModelC310& OpenC310() { return Open(kRecordC310, "SIM-MC310", RowCModelC310()); }
};

TEST_F(ModelC310SimTest, StartWritesTheTablesWindowLineLengthThenClockAndExposure) {
  CModelC310& d = OpenC310();
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const WritesC310 w = WritesSinceC310(*cam, mark);
  const WritesC310 table = {{0x301A, 0x00D8}, {0x3021, 0x0100}, {0x301A, 0x10D8}, {0x30B0, 0},
                            {0x3064, 0x1902}, {0x31AC, 0x0C0C}, {0x3082, 0x0009}, {0x30BA, 0x06EC},
                            {0x3064, 0x1802}, {0x31AE, 0x0301}, {0x301A, 0x10D0}, {0x301E, 0},
                            {0x302A, 6},      {0x302E, 10},     {0x3030, 0x93},   {0x302C, 1}};
  ASSERT_GE(w.size(), table.size());
  EXPECT_EQ(WritesC310(w.begin(), w.begin() + long(table.size())), table);
  const uint32_t line = d.usb3() ? 1150 : 3000;
  WritesC310 rest = {{0x30A2, 1}, {0x30A6, 1},    {0x3004, 134}, {0x3008, 2181},   {0x3002, 6},
                     {0x3006, 1539}, {0x300A, 1560}, {0x3040, 0}, {0x301A, 0x10DE}, {0x300C, line}};
  const WritesC310 clock = ClockWritesC310(ClockMultiplierC310(d.m_speed));
  rest.insert(rest.end(), clock.begin(), clock.end());
  EXPECT_TRUE(ContainsC310(w, rest));
  EXPECT_EQ(w.back().first, 0x3012u) << "the forced speed ends with the exposure";
  EXPECT_EQ(d.line_length(), 2 * line);
  EXPECT_TRUE(d.newer_firmware()) << "revision 0x0100";
}

TEST_F(ModelC310SimTest, ExposureStretchesTheLineLengthPastSixteenBitsAndWritesItBack) {
  CModelC310& d = OpenC310();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  const uint32_t line = d.line_length();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const uint32_t lines = uint32_t((uint64_t(10000) * 80 + line / 2) / line);
  EXPECT_EQ(WritesSinceC310(*cam, mark), (WritesC310{{0x3012, lines}}));
  mark = cam->trace().Mark();
  const ShutterC310 s = ShutterOfC310(10000000, 0, line);
  ASSERT_GT(s.line, line);
  ASSERT_EQ(d.SetExpoTimeInternal(10000000), S_OK);
  EXPECT_EQ(WritesSinceC310(*cam, mark), (WritesC310{{0x300C, s.line / 2}, {0x3012, s.lines}}));
  EXPECT_EQ(d.line_length(), line) << "the field keeps its value";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(WritesSinceC310(*cam, mark), (WritesC310{{0x300C, line / 2}, {0x3012, lines}}));
}

TEST_F(ModelC310SimTest, GainAndSpeedWrites) {
  CModelC310& d = OpenC310();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(289), S_OK);
  ASSERT_EQ(d.SetExpoGainInternal(104), S_OK);
  EXPECT_EQ(WritesSinceC310(*cam, mark), (WritesC310{{0x3060, 30}, {0x3060, 7}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(2, false), S_OK);
  const WritesC310 w = WritesSinceC310(*cam, mark);
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(WritesC310(w.begin(), w.begin() + 3), (WritesC310{{0x301A, 0x10D8}, {0x3030, 147}, {0x301A, 0x10DC}}));
  EXPECT_EQ(w.back().first, 0x3012u) << "the exposure at 98 clocks per microsecond";
}

TEST_F(ModelC310SimTest, StillSwitchRunsTheSlowestClockAndItsEndRestoresTheLevel) {
  CModelC310& d = OpenC310();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeed(1, false), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  WritesC310 w = WritesSinceC310(*cam, mark);
  const uint32_t line = d.usb3() ? 1150 : 1500;
  WritesC310 want = {{0x300C, line}};
  want.insert(want.end(), kClockLevel0C310.begin(), kClockLevel0C310.end());
  ASSERT_GE(w.size(), want.size());
  EXPECT_EQ(WritesC310(w.begin(), w.begin() + long(want.size())), want);
  EXPECT_TRUE(ContainsC310(w, {{0x30A2, 3}, {0x30A6, 3}, {0x3004, 134}, {0x3008, 2179}, {0x3002, 6},
                               {0x3006, 1543}, {0x300A, 800}, {0x3040, 0}, {0x301A, 0x10DE}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  w = WritesSinceC310(*cam, mark);
  EXPECT_TRUE(ContainsC310(w, {{0x301A, 0x10D8}, {0x3030, 135}, {0x301A, 0x10DC}})) << "level 1 again";
}

TEST_F(ModelC310SimTest, FramesCarryTheNewerFirmwaresByteThenStop) {
  CModelC310& d = OpenC310();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  camsim::FrameStream stream(*cam);
  stream.Start();
  ASSERT_EQ(stream.FrameBytes(), size_t(2048) * 1534 + 1);
  std::vector<uint8_t> buffer(stream.FrameBytes() + 16, 0);
  for (int i = 0; i < 2; ++i) {
    PlbFrame f;
    f.data = buffer.data();
    ASSERT_EQ(d.ReadFrame(f, 2048, 1534, nullptr), 1);
  }
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(WritesSinceC310(*cam, mark), (WritesC310{{0x301A, 0x10C8}}));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
