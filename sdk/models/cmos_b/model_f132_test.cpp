// The table-driven 0x2402 cameras (F132, 6122) on their simulated camera: the start (chip
// id, reset, clock and set-up tables, window, the speed) at both resolutions with frames;
// another sensor's id failing the start with 0x8007001F after five reads and nothing
// written (the private flag taking any id); gain words from what the sensor reads; 6122's
// clocking by level; the still switch at level 0 and back; stop.
#include "models/cmos_b/model_f132.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using WritesF132 = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr HRESULT kChipIdTimeoutF132 = HRESULT(0x8007001F);
constexpr size_t kRecordF132 = 1112;
constexpr size_t kRecord6122 = 1179;

// Register writes of every space in the order the camera saw them. Waits and reads leave no entry,
// so the sequences below are shorter than the row lists that cause them.
WritesF132 WritesSinceF132(camsim::SimCamera& cam, size_t mark) {
  WritesF132 out;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
    out.emplace_back(op.address, op.value);
  }
  return out;
}
// Counts only sensor-space reads of 0x3000, so an equal address in another space does not add to
// the number of id attempts.
size_t ChipReadsF132(camsim::SimCamera& cam, size_t mark) {
  size_t n = 0;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterRead)) {
    if (op.space == camsim::Space::kSensor && op.address == 0x3000) ++n;
  }
  return n;
}

struct CaseF132 {
  const char* key;
  size_t record;
  // A function that returns the row, not the row itself; each open calls it.
  const RowF132& (*row)();
};
const CaseF132 kCamerasF132[] = {{"SIM-MF132", kRecordF132, RowCModelF132}, {"SIM-M6122", kRecord6122, RowCModel6122}};

// Adds to the shared driver fixture an open by camera case, an open with a changed chip id, and a
// close that lets one test run through both cameras.
class ModelF132SimTest : public ostrel::testing::DriverSimTest<CModelF132, RowF132> {
 protected:
  CModelF132& OpenCase(const CaseF132& c) { return Open(c.record, c.key, c.row()); }
  // Changes the id in a copy of the profile, so the one FindProfile returns keeps its own answer
  // for other tests. The id has to be the profile's first responder, as entry 0 is the one
  // overwritten. The camera is plugged in before the driver is made because the driver's path
  // comes from it.
  CModelF132& OpenWithChipIdF132(const CaseF132& c, uint16_t id) {
    profile_ = *camsim::FindProfile(c.key);
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    answers_[0].value = id;
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModelF132>(c.row(), Models().at(c.record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  // The driver goes first, so that it is never left holding a camera that has been unplugged.
  void Close() {
    driver.reset();
    sim.Unplug(*cam);
  }
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

// Each camera is opened once and started, read and stopped at both resolutions in turn, so the
// second start also shows that a stopped camera can start again with the full sequence.
TEST_F(ModelF132SimTest, StartAtBothResolutionsThenFramesAndStop) {
  for (const CaseF132& c : kCamerasF132) {
    SCOPED_TRACE(c.key);
    CModelF132& d = OpenCase(c);
    const struct {
      uint8_t index;
      uint32_t width, height;
      WritesF132 window;
    } resolutions[] = {
        {0, 1280, 960, {{0x3004, 0}, {0x3008, 1279}, {0x3002, 2}, {0x3006, 961}, {0x300A, 1000}, {0x3032, 0}}},
        {1, 640, 480, {{0x3004, 0}, {0x3008, 1281}, {0x3002, 2}, {0x3006, 963}, {0x300A, 1000}, {0x3032, 2}}},
    };
    for (const auto& r : resolutions) {
      SCOPED_TRACE(int(r.index));
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(r.index), S_OK);
      // A matching id ends the polling at the first read.
      EXPECT_EQ(ChipReadsF132(*cam, mark), 1u);
      const WritesF132 w = WritesSinceF132(*cam, mark);
      // The part of the start that does not depend on the resolution. The only value that differs
      // between the cameras is the divider, taken from the row; the window and a closing 0x301A
      // write are appended for each resolution.
      WritesF132 head = {{0x301A, 1},    {0x301A, 0x10D8}, {0x3030, 0x28},   {0x302E, 2},     {0x302C, 2},
                         {0x302A, c.row().divider},        {0x301A, 0x10DE}, {0x301A, 0x10D8}, {0x3082, 0x29},
                         {0x301E, 0},    {0x3044, 0},      {0x30D4, 0xE007}, {0x3012, 0x2A0}, {0x3064, 0x1802},
                         {0x301A, 0x10DC}};
      head.insert(head.end(), r.window.begin(), r.window.end());
      head.push_back({0x301A, 0x10DC});
      // Asks for at least two writes past the fixed part, which leaves room for the speed step and
      // its exposure. Their values are not compared here, as they depend on the level.
      ASSERT_GE(w.size(), head.size() + 2);
      EXPECT_EQ(WritesF132(w.begin(), w.begin() + long(head.size())), head);
      EXPECT_EQ(w.back().first, 0x3012u) << "the speed step ends with the exposure";

      camsim::FrameStream stream(*cam, SmallFrames({.width = r.width, .height = r.height}));
      stream.Start();
      // One byte for each pixel of the resolution under test.
      std::vector<uint8_t> buffer(size_t(r.width) * r.height, 0);
      PlbFrame f;
      f.data = buffer.data();
      ASSERT_EQ(d.ReadFrame(f, r.width, r.height, nullptr), 1);
      stream.Stop();
      const size_t stop = cam->trace().Mark();
      ASSERT_EQ(d.StopCamera(), S_OK);
      // The stop is a single write, the same one that opens the start sequence.
      EXPECT_EQ(WritesSinceF132(*cam, stop), (WritesF132{{0x301A, 1}}));
    }
    // Counted from mark 0, so the open and both runs are covered as well as the last start.
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    Close();
  }
}

// The id is one above the accepted 0x2402. Five reads have four gaps, 4 x 30 = 120 ms; a further
// wait after the last read would make it 150 and fail the exact comparison.
TEST_F(ModelF132SimTest, AnotherSensorFailsTheStartAfterFiveReadsWithNothingWritten) {
  for (const CaseF132& c : kCamerasF132) {
    SCOPED_TRACE(c.key);
    CModelF132& d = OpenWithChipIdF132(c, 0x2403);
    const size_t mark = cam->trace().Mark();
    const uint64_t start = win::SteadyMs();
    EXPECT_EQ(d.StartCamera(0), kChipIdTimeoutF132);
    EXPECT_EQ(ChipReadsF132(*cam, mark), 5u);
    EXPECT_EQ(win::SteadyMs() - start, 4u * 30) << "30 ms between reads";
    EXPECT_EQ(WritesSinceF132(*cam, mark), WritesF132{});
    Close();
  }
}

// The flag is global to the process, so its old value is put back at the end. The start is checked
// with EXPECT and not ASSERT because a failing ASSERT would return before that and leave the flag
// set for later tests.
TEST_F(ModelF132SimTest, ThePrivateFlagTakesAnyChipId) {
  CModelF132& d = OpenWithChipIdF132(kCamerasF132[0], 0x1234);
  const uint32_t before = g_private_flag.load();
  // Sets one bit and keeps whatever other flags were on.
  g_private_flag.store(before | kFlagSlowDevice);
  EXPECT_EQ(d.StartCamera(0), S_OK);
  g_private_flag.store(before);
}

TEST_F(ModelF132SimTest, GainReadsBothCoarseRegistersThenWritesTheFactorCodes) {
  CModelF132& d = OpenCase(kCamerasF132[0]);
  // The simulated sensor reads 0 at both registers: bit 8 of 0x3EE4 is set over it.
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(150), S_OK);
  // 0x30B0 goes back as the 0 that was read, and 0x3EE4 as 0 with 0x100 added. The four factor
  // codes for 150 % follow.
  EXPECT_EQ(WritesSinceF132(*cam, mark), (WritesF132{{0x30B0, 0},
                                                     {0x3EE4, 0x100},
                                                     {0x3056, 48},
                                                     {0x305C, 48},
                                                     {0x305A, 57},
                                                     {0x3058, 62}}));
  std::vector<uint32_t> reads;
  for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterRead)) reads.push_back(op.address);
  // One read of each register and no more, in the same order as the writes that depend on them.
  EXPECT_EQ(reads, (std::vector<uint32_t>{0x30B0, 0x3EE4}));
}

// Ties the speed writes to the exposure that follows. At 10 ms camera 0 counts 480,000 clocks: 185
// lines of 2600 at level 0, 300 lines of 1600 at level 5. Camera 1 at level 2 has clock 32, so
// (320,000 + 850) / 1700 = 188.
TEST_F(ModelF132SimTest, SpeedAndExposureByCamera) {
  const struct {
    size_t camera;
    uint16_t level;
    uint32_t time_us;
    WritesF132 speed;
    uint32_t lines;
  } cases[] = {
      {0, 0, 10000, {{0x0100, 0}, {0x300C, 2600}, {0x0100, 0x0100}}, 185},
      {0, 5, 10000, {{0x0100, 0}, {0x300C, 1600}, {0x0100, 0x0100}}, 300},
      {1, 3, 10000,
       {{0x301A, 0x10D8}, {0x3030, 0x28}, {0x302E, 2}, {0x302C, 2}, {0x302A, 6}, {0x300C, 2100}, {0x301A, 0x10DE}},
       190},
      {1, 2, 10000,
       {{0x301A, 0x10D8}, {0x3030, 0x28}, {0x302E, 2}, {0x302C, 2}, {0x302A, 8}, {0x300C, 1700}, {0x301A, 0x10DE}},
       188},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(kCamerasF132[c.camera].key) + " level " + std::to_string(c.level));
    CModelF132& d = OpenCase(kCamerasF132[c.camera]);
    size_t mark = cam->trace().Mark();
    // Set beside the argument so that the exposure below is worked out for the same level as the
    // speed just written.
    d.m_speed = c.level;
    ASSERT_EQ(d.SetSpeedInternal(c.level, true), S_OK);
    EXPECT_EQ(WritesSinceF132(*cam, mark), c.speed);
    // A new mark keeps the speed writes out of the exposure's comparison, which expects one write
    // only.
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(c.time_us), S_OK);
    EXPECT_EQ(WritesSinceF132(*cam, mark), (WritesF132{{0x3012, c.lines}}));
    Close();
  }
}

// Level 5 has line length 1600 and level 0 has 2600, so the value in 0x300C tells which level is
// running. The still must show 2600 although m_speed is 5, and the return must show 1600, which
// proves that the still left m_speed alone.
TEST_F(ModelF132SimTest, AStillRunsAtLevelZeroAndVideoRestoresTheLevel) {
  CModelF132& d = OpenCase(kCamerasF132[0]);
  d.m_speed = 5;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  WritesF132 w = WritesSinceF132(*cam, mark);
  // Guards the indexing of w[3] and w[4] below; a shorter trace ends the test here.
  ASSERT_GE(w.size(), 5u);
  EXPECT_EQ(WritesF132(w.begin(), w.begin() + 3), (WritesF132{{0x0100, 0}, {0x300C, 2600}, {0x0100, 0x0100}}));
  EXPECT_EQ(w[3].first, 0x3012u) << "the exposure at level 0 before the window";
  EXPECT_EQ(w[4], (std::pair<uint32_t, uint32_t>{0x3004, 0}));
  // The switch ends on the write that also closes the window list.
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x301A, 0x10DC}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  w = WritesSinceF132(*cam, mark);
  ASSERT_GE(w.size(), 3u);
  EXPECT_EQ(WritesF132(w.begin(), w.begin() + 3), (WritesF132{{0x0100, 0}, {0x300C, 1600}, {0x0100, 0x0100}}));
}

}  // namespace
}  // namespace ostrel::models::cmos_b
