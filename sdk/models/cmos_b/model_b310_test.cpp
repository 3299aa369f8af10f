// Camera B310 on its simulated camera: the open's legacy step; the start's power-up,
// clock and start-up table, the window of each index and the forced speed's line length
// and exposure; a failing start write ends the start; exposure truncated at 20 clocks
// with the line length stretched and written back; gain codes of the extended table from
// the floor; speed by level and index; black level; frames of width x height; stop.
#include "models/cmos_b/model_b310.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "models/common/linear_tables.h"
#include "models/cmos_b/register_writes_test_support.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

constexpr size_t kRecordB310 = 1088;

class ModelB310SimTest : public ostrel::testing::DriverSimTest<CModelB310, RowB310> {
 protected:
  CModelB310& OpenB310() { return Open(kRecordB310, "SIM-MB310", RowCModelB310()); }
};

// The 3.1 MP cameras hand the pipeline their 8-bit linear table at construction.
TEST_F(ModelB310SimTest, TheLinearTableIsThePipelines) {
  // The check below compares addresses: the pipeline uses the shared table itself, not a copy of
  // it.
  const CModelB310& d = OpenB310();
  const std::span<const uint8_t, 256> table = LinearTable3m();
  EXPECT_EQ(d.m_linear8, table.data());
  const uint8_t head[] = {0, 0, 1, 1, 2, 2, 4, 5, 6, 8};
  EXPECT_TRUE(std::equal(std::begin(head), std::end(head), table.begin()));
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
  for (int v = 174; v < 256; ++v) EXPECT_EQ(table[size_t(v)], v) << "passes unchanged";
  EXPECT_EQ(table[173], 173);
  // 172 and 173 both give 173, which is where the curve meets the unchanged upper part.
  EXPECT_EQ(table[172], 173);
}

// Both indexes run on one open camera, so the second start also shows that a stop leaves nothing
// behind that changes the next start's writes.
TEST_F(ModelB310SimTest, StartPowersUpWritesTheTablesWindowThenTheForcedSpeed) {
  CModelB310& d = OpenB310();
  const WritesCmosB table = {{0x3021, 1},      {0x301A, 0x10D8}, {0x302A, 0x0A},   {0x302E, 0x06},
                            {0x3030, 0x64},   {0x302C, 0x01},   {0x301A, 0x10DE}, {0x301A, 0x00D8},
                            {0x30B0, 0},      {0x3064, 0x1902}, {0x31AC, 0x0C0C}, {0x3082, 0x0009},
                            {0x30BA, 0x06EC}, {0x3064, 0x1802}, {0x31AE, 0x0301}, {0x301A, 0x10D8},
                            {0x305E, 0x00A0}};
  const struct {
    uint8_t index;
    // The window's ends are inclusive: 2181 - 134 + 1 is 2048 columns and 1539 - 4 + 1 is 1536
    // rows. Index 1 steps over pairs, so (2179 - 134 + 3) / 2 gives 1024 columns and (1537 - 4 +
    // 3) / 2 gives 768 rows.
    WritesCmosB window;
  } cases[] = {
      {0, {{0x30A2, 1}, {0x30A6, 1}, {0x3004, 134}, {0x3008, 2181}, {0x3002, 4}, {0x3006, 1539}, {0x300A, 1630},
           {0x3040, 0}, {0x301A, 0x10DC}}},
      {1, {{0x30A2, 3}, {0x30A6, 3}, {0x3004, 134}, {0x3008, 2179}, {0x3002, 4}, {0x3006, 1537}, {0x300A, 830},
           {0x3040, 0x3000}, {0x301A, 0x10DC}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.index));
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    const WritesCmosB w = WritesSinceCmosB(*cam, mark);
    // Guards the slices below, which would otherwise run past the end of a short trace.
    ASSERT_GE(w.size(), table.size() + c.window.size());
    EXPECT_EQ(WritesCmosB(w.begin(), w.begin() + long(table.size())), table);
    EXPECT_EQ(WritesCmosB(w.begin() + long(table.size()), w.begin() + long(table.size() + c.window.size())), c.window);
    // The forced speed: its line length, the window's end word, then the exposure.
    const uint32_t line = SpeedLineB310(d.m_speed, c.index);
    EXPECT_TRUE(HasRunCmosB(w, {{0x300C, line}, {0x301A, 0x10DE}}));
    EXPECT_EQ(w.back().first, 0x3012u);
    EXPECT_EQ(d.line_length(), line);
    // Equal fields show that the start's exposure did not stretch the line.
    EXPECT_EQ(d.written_line_length(), line);
    const size_t stop = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(WritesSinceCmosB(*cam, stop), (WritesCmosB{{0x3021, 1}}));
  }
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_F(ModelB310SimTest, AFailingStartWriteEndsTheStart) {
  CModelB310& d = OpenB310();
  // The sixth write of the start (0x302C of the clock table) stalls.
  camsim::Faults faults;
  // Five transfers pass and only one stalls. Later writes would succeed again, so their absence
  // shows that the start itself stopped.
  faults.stall_after = 5;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  EXPECT_EQ(WritesSinceCmosB(*cam, mark),
            (WritesCmosB{{0x3021, 1}, {0x301A, 0x10D8}, {0x302A, 0x0A}, {0x302E, 0x06}, {0x3030, 0x64}}))
      << "nothing written after the failure";
}

TEST_F(ModelB310SimTest, ExposureTruncatesAtTwentyClocksAndStretchesTheLineLength) {
  CModelB310& d = OpenB310();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // Level 2 at index 0 gives a line length of 1600, which the numbers below rest on.
  ASSERT_EQ(d.SetSpeed(2, true), S_OK);
  ASSERT_EQ(d.line_length(), 1600u);
  size_t mark = cam->trace().Mark();
  // 10,000 us x 20 clocks / 1600 is exactly 125 lines. The line length is already on the sensor,
  // so the exposure is the only write.
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x3012, 125}}));
  mark = cam->trace().Mark();
  // 200,000,000 clocks / 1600 is 125,000 lines. One halving brings that to 62,500, which fits 16
  // bits, and the line doubles to 3200 to keep the time.
  ASSERT_EQ(d.SetExpoTimeInternal(10000000), S_OK);
  EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x300C, 3200}, {0x3012, 62500}})) << "the line doubled";
  // The next exposure divides by this field, so it must still hold the level's own 1600 and not
  // the stretched 3200.
  EXPECT_EQ(d.line_length(), 1600u) << "the field keeps its value";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x300C, 1600}, {0x3012, 125}})) << "written back";
}

// Level 0 gives 2400 at both indexes, while the faster levels run shorter lines at index 1.
// SetSpeedInternal is called past the pipeline, so the line length and the window's end word are
// the only writes.
TEST_F(ModelB310SimTest, SpeedByLevelAndIndex) {
  CModelB310& d = OpenB310();
  const struct {
    uint8_t index;
    uint16_t level;
    uint32_t line;
  } cases[] = {{0, 0, 2400}, {0, 1, 2000}, {0, 2, 1600}, {1, 0, 2400}, {1, 1, 1800}, {1, 2, 1500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << ", level " << c.level);
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeedInternal(c.level, true), S_OK);
    EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x300C, c.line}, {0x301A, 0x10DE}}));
    EXPECT_EQ(d.line_length(), c.line);
    (void)d.StopCamera();
  }
}

TEST_F(ModelB310SimTest, GainBlackLevelAndFrames) {
  CModelB310& d = OpenB310();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  // 50 % writes the same code as 100 %, the floor. 866 and 867 lie on either side of a step in the
  // table, from 48 to 56.
  for (const uint16_t gain : {uint16_t(50), uint16_t(100), uint16_t(289), uint16_t(325), uint16_t(866),
                              uint16_t(867)}) {
    ASSERT_EQ(d.SetExpoGainInternal(gain), S_OK);
  }
  EXPECT_EQ(WritesSinceCmosB(*cam, mark),
            (WritesCmosB{{0x3060, 6}, {0x3060, 6}, {0x3060, 30}, {0x3060, 32}, {0x3060, 48}, {0x3060, 56}}));
  mark = cam->trace().Mark();
  // A level of 5 goes out as 5 x 16 = 80.
  ASSERT_EQ(d.SetBlackLevel(5), S_OK);
  EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x301E, 80}})) << "8-bit levels in 12-bit units";

  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  camsim::FrameStream stream(*cam);
  stream.Start();
  // The buffer takes its size from the stream, so this ties it to the 2048 x 1536 that ReadFrame
  // is asked for.
  ASSERT_EQ(stream.FrameBytes(), size_t(2048) * 1536);
  std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
  for (int i = 0; i < 2; ++i) {
    PlbFrame f;
    f.data = buffer.data();
    // The first frame is read as live and the second as a still, and both must arrive at the same
    // size.
    f.still = uint8_t(i);
    ASSERT_EQ(d.ReadFrame(f, 2048, 1536, nullptr), 1);
  }
  stream.Stop();
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
