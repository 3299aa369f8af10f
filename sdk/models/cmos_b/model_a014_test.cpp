// Cameras A014, F014 and FC15 on their simulated cameras: the board the camera reports at
// open and what it changes (set-up, clock, window, line length, exposure factor, two reads
// of a still); the start's sequence; an id that never comes; a failing clock row on each
// board; bin/skip; the still switch and back; FC15's crops and speed levels; stop.
#include "models/cmos_b/model_a014.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "catalogue/trace_capture.h"
#include "models/cmos_b/register_writes_test_support.h"
#include "models/frame/driver_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {
namespace {

// Indexes for Models().at(). Each is paired with its own camera name and row in the A014, F014 and
// FC15 helpers below, and the three must change together, or the driver would run one camera's row
// on another's record.
constexpr size_t kRecordA014 = 1096, kRecordF014 = 1121, kRecordFC15 = 1097;

// Each test opens a driver on a freshly plugged camera through OpenOn, marks the trace, calls the
// driver and compares what was written after the mark. The patched profile and its answers are
// members, so they outlive OpenOn and stay valid as long as the camera is plugged in.
class ModelA014SimTest : public ostrel::testing::DriverSimTest<CModelA014, RowA014> {
 protected:
  // `name`'s camera, reporting the second board when `second`, its sensor id `id`.
  CModelA014& OpenOn(const char* name, size_t record, const RowA014& row, bool second, uint16_t id = 0x2E01,
                     int32_t stall_request = -1) {
    // The profile is copied, and its responders are copied again below, so the board flag and
    // sensor id set here never reach the shared catalogue entry that the next test looks up.
    profile_ = *camsim::FindProfile(name);
    profile_.device_flag = second ? 1 : 0;
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    for (camsim::Responder& r : answers_) {
      if (r.space == camsim::Space::kSensor && r.address == 0x0000) r.value = id;
    }
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    // The stall covers the open only: it is set before OpenUSB and cleared once PlbFirstOpen2 has
    // run. Tests that want a fault during the start must set their own afterwards. The default of
    // -1 names no request.
    cam->SetFaults({.stall_request = stall_request});
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModelA014>(row, Models().at(record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    cam->SetFaults({});
    return *driver;
  }
  CModelA014& A014(bool second) { return OpenOn("SIM-MA014", kRecordA014, RowCModelA014(), second); }
  CModelA014& F014(bool second) { return OpenOn("SIM-MF014", kRecordF014, RowCModelF014(), second); }
  CModelA014& FC15() { return OpenOn("SIM-MFC15", kRecordFC15, RowCModelFC15(), false); }
  // Counts vendor requests 0x2F that carry exactly this value. Requests with another value are
  // passed over.
  size_t ModeRequestsSince(size_t mark, uint16_t value) {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      if (op.request == 0x2F && op.wire_value == value) ++n;
    }
    return n;
  }
  // The driver goes first because it was opened on this camera's path. Afterwards the reference
  // from OpenOn and `cam` must not be used until the next OpenOn sets them again, which is why
  // loops call this as their last step.
  void Replug() {
    driver.reset();
    sim.Unplug(*cam);
  }

  camsim::Profile profile_{};
  std::vector<camsim::Responder> answers_;
};

// Four opens separate the flag from the row: flag 0 gives the first board, flag 1 the second, FC15
// the second although its flag is 0, and flag 1 with request 0x2E stalled the first.
TEST_F(ModelA014SimTest, TheOpenLearnsTheBoardFromTheCamera) {
  EXPECT_FALSE(A014(false).second_board());
  Replug();
  EXPECT_TRUE(A014(true).second_board());
  Replug();
  EXPECT_TRUE(FC15().second_board()) << "the second board's set-up always";
  Replug();
  EXPECT_FALSE(OpenOn("SIM-MA014", kRecordA014, RowCModelA014(), true, 0x2E01, 0x2E).second_board())
      << "a failed flag request counts as the first board";
}

// Live frames wait the records' longest exposure (2 s) and 3 s more.
TEST_F(ModelA014SimTest, FramesWaitTheLongestExposureAndThreeSeconds) {
  for (const bool second : {false, true}) {
    CModelA014& d = A014(second);
    EXPECT_EQ(d.FrameRead().wait_ms, 5000u);
    // This checks the plan alone; the frames really taken for a still are counted in
    // AStillReadsTwoFramesOnTheSecondBoardAndOneOnTheFirst.
    EXPECT_EQ(d.FrameRead().still_reads, second ? 2 : 1);
    Replug();
  }
  EXPECT_EQ(FC15().FrameRead().still_reads, 1) << "FC15 always reads once";
}

// The expected list shows 0x0306 twice: 128 from the clock set-up, then 80 from speed level 0. The
// window adds up too: columns 288 to 4383 are 4096 and rows 32 to 3319 are 3288, the sizes written
// to 0x034C and 0x034E.
TEST_F(ModelA014SimTest, FirstBoardStartWritesSetUpClockWindowThenSpeedExposureAndStream) {
  CModelA014& d = A014(false);
  // The level must be in place before the start, which writes that level's 0x0306 and line length;
  // level 0 gives 80 and 13000.
  d.m_speed = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const WritesCmosB w = WritesSinceCmosB(*cam, mark);
  const WritesCmosB start = {
      {0x0103, 0x0100}, {0x30E8, 0x8000}, {0x0112, 0x0C0C}, {0x301A, 0x0010}, {0x3064, 0x0805}, {0x301E, 0x00A8},
      {0x31AE, 0x0301}, {0x3176, 0x4000}, {0x0100, 0},      {0x0104, 0x0100}, {0x0300, 8},      {0x0302, 1},
      {0x0308, 8},      {0x030A, 2},      {0x0304, 4},      {0x0306, 128},    {0x0104, 0},      {0x0100, 0},
      {0x0104, 0x0100}, {0x0344, 288},    {0x0348, 4383},   {0x0346, 32},     {0x034A, 3319},   {0x3040, 0x0041},
      {0x3016, 0x0111}, {0x0400, 0},      {0x0404, 0x0010}, {0x034C, 4096},   {0x034E, 3288},   {0x300A, 3434},
      {0x0104, 0},      {0x301A, 0x10DE}, {0x0100, 0},      {0x0306, 80},     {0x300C, 13000},  {0x0100, 0x0100}};
  // Stops the test before the prefix comparison, which would otherwise build its range past the
  // end of a short list. Only a prefix is compared, because the exposure that follows depends on
  // the driver's current time and is worked out separately.
  ASSERT_GE(w.size(), start.size());
  EXPECT_EQ(WritesCmosB(w.begin(), w.begin() + long(start.size())), start);
  const uint32_t lines = LinesA014(d.PlbGetExpoTime(), 60, 13000, RoundingA014::kNearest);
  EXPECT_TRUE(HasRunCmosB(w, {{0x3012, lines}, {0x0100, 0}, {0x0100, 0x0100}})) << "exposure, then the restart";
  EXPECT_EQ(ModeRequestsSince(mark, 0), 0u) << "the first board sends no mode request";
  EXPECT_EQ(d.line_length(), 13000u);

  mark = cam->trace().Mark();
  // 10800 us x 60 / 13000 is 49.8, rounded to 50 lines. The list must match whole, so a change of
  // exposure writes 0x3012 and nothing else, with no restart.
  ASSERT_EQ(d.SetExpoTimeInternal(10800), S_OK);
  EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x3012, 50}}));
}

TEST_F(ModelA014SimTest, F014TruncatesWhereA014Rounds) {
  CModelA014& d = F014(false);
  d.m_speed = 0;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // 10000 us gives 46.2 lines, which is 46 under either rule. 10800 us gives 49.8 and tells them
  // apart: 49 here, 50 on A014.
  for (const auto& [time, lines] : {std::pair{10000u, 46u}, std::pair{10800u, 49u}}) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(time), S_OK);
    EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x3012, lines}})) << time;
  }
}

// The window starts two columns earlier than on the first board, 286 against 288, and the read
// mode and line length are those of binning, so m_skip has to be cleared before the start.
TEST_F(ModelA014SimTest, SecondBoardStartsWithItsSetUpModeRequestAndWiderWindow) {
  CModelA014& d = A014(true);
  d.m_speed = 0;
  d.m_skip = 0;  // binning
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  const WritesCmosB w = WritesSinceCmosB(*cam, mark);
  EXPECT_TRUE(HasRunCmosB(w, {{0x0103, 0x0100}, {0x0100, 0}, {0x31C6, 0x8006}, {0x0112, 0x0C0C}, {0x31C0, 0},
                              {0x3140, 0x2214}, {0x304A, 0x0010}, {0x0100, 0}, {0x0104, 0x0100}, {0x0300, 4},
                              {0x0302, 2}, {0x0308, 12}, {0x030A, 2}, {0x0304, 8}, {0x0306, 48}, {0x0104, 0}}));
  EXPECT_TRUE(HasRunCmosB(w, {{0x0344, 286}, {0x0348, 4383}, {0x0346, 32}, {0x034A, 3317}, {0x3040, 0x06C3},
                              {0x0400, 0}, {0x0404, 0x0010}, {0x034C, 2052}, {0x034E, 1644}, {0x300A, 1800},
                              {0x0104, 0}, {0x301A, 0x001E}, {0x300C, 8400}}));
  EXPECT_EQ(ModeRequestsSince(mark, 1), 1u);
  EXPECT_EQ(d.line_length(), 8400u);
  // Counting from 0 takes in the open as well as the start, so neither may send an operation that
  // the simulated camera marks as unknown.
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_F(ModelA014SimTest, SecondBoardBinSkipSwitchChangesLineLengthAndReadMode) {
  CModelA014& d = A014(true);
  d.m_speed = 0;
  d.m_skip = 1;
  ASSERT_EQ(d.StartCamera(1), S_OK);
  EXPECT_EQ(d.line_length(), 4200u);
  d.m_skip = 0;
  const size_t mark = cam->trace().Mark();
  (void)d.SetBinSkipMode(0);
  const WritesCmosB w = WritesSinceCmosB(*cam, mark);
  ASSERT_FALSE(w.empty());
  // Ties the stop of the stream to the very first write, ahead of the read mode and line length.
  // The three runs below are each looked for in the whole list, so their order among themselves is
  // not checked.
  EXPECT_EQ(w.front(), (std::pair<uint32_t, uint32_t>{0x0100, 0}));
  EXPECT_TRUE(HasRunCmosB(w, {{0x3040, 0x06C3}}));
  EXPECT_TRUE(HasRunCmosB(w, {{0x300C, 8400}}));
  EXPECT_TRUE(HasRunCmosB(w, {{0x0100, 0x0100}}));
  EXPECT_EQ(d.line_length(), 8400u);
}

// A faster level has a shorter line, so the line count must grow to keep 30000 us. With a line of
// 8400 clocks, for example, 30000 x 36 / 8400 is 128.6, written as 129.
TEST_F(ModelA014SimTest, SecondBoardExposureIsTheSameAtEveryLevel) {
  CModelA014& d = A014(true);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // Starts at the largest value so that level 0 passes the comparison; from then on each level's
  // line must be strictly shorter than the one before.
  uint32_t previous_line = 0xFFFFFFFF;
  for (uint16_t level = 0; level < 6; ++level) {
    SCOPED_TRACE(level);
    ASSERT_EQ(d.SetSpeedInternal(level, true), S_OK);
    EXPECT_LT(d.line_length(), previous_line);
    previous_line = d.line_length();
    // The level was set through SetSpeedInternal directly, so the test brings m_speed into step
    // itself before asking for an exposure.
    d.m_speed = level;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(30000), S_OK);
    const uint32_t lines = LinesA014(30000, 36, d.line_length(), RoundingA014::kNearest);
    EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x3012, lines}}));
  }
}

// Only the identity's high byte counts; one that never comes ends the start after 3 s
// with the time-out line, and nothing is written.
TEST_F(ModelA014SimTest, TheSensorIdDecidesTheStart) {
  // `logged` is the id expected in the time-out line: the last one read, or 0xFFFF where no read
  // succeeds, even though the camera holds a valid 0x2E01.
  struct Case {
    const char* what;
    uint16_t id;
    bool reads_fail;
    HRESULT hr;
    uint16_t logged;
  } cases[] = {{"0x2E05", 0x2E05, false, S_OK, 0},
               {"0x2EFF", 0x2EFF, false, S_OK, 0},
               {"0x2D01", 0x2D01, false, E_GEN_FAILURE, 0x2D01},
               {"0x0000", 0x0000, false, E_GEN_FAILURE, 0x0000},
               {"every read fails", 0x2E01, true, E_GEN_FAILURE, 0xFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CModelA014& d = OpenOn("SIM-MA014", kRecordA014, RowCModelA014(), false, c.id);
    TraceCapture trace;
    // Set after OpenOn has finished, so the open succeeds and just the start's reads by request
    // 0x0A fail.
    if (c.reads_fail) cam->SetFaults({.stall_request = 0x0A});
    const size_t mark = cam->trace().Mark();
    const uint64_t start = win::TickCount64();
    EXPECT_EQ(d.StartCamera(0), c.hr);
    if (FAILED(c.hr)) {
      // Three of the five cases fail, and each must use up its full 3 s, so this test takes more
      // than 9 s by this clock.
      EXPECT_GT(win::TickCount64() - start, 3000u);
      char line[64];
      std::snprintf(line, sizeof line, "InitSensor: chipid timeout, chipid = 0x%04x", unsigned(c.logged));
      // One line for the whole wait, not one for each failed try.
      EXPECT_EQ(trace.Count(line), 1u);
      EXPECT_TRUE(WritesSinceCmosB(*cam, mark).empty());
    }
    Replug();
  }
}

// A failing first clock row ends A014's start, and F014's on the first board; on the
// second board F014 goes on with the rest of the start.
TEST_F(ModelA014SimTest, AFailingClockRowEndsTheStartExceptOnF014sSecondBoard) {
  struct Case {
    const char* what;
    bool f014;
    bool second;
    bool started;
  } cases[] = {{"A014 first board", false, false, false},
               {"A014 second board", false, true, false},
               {"F014 first board", true, false, false},
               {"F014 second board", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CModelA014& d = c.f014 ? F014(c.second) : A014(c.second);
    // The poll's read, the reset, the set-up's six or seven writes, 0x0100 and 0x0104.
    camsim::Faults faults;
    // First board: 11 transfers pass and the twelfth, 0x0300 = 8, stalls. Second board: 10 pass
    // and the eleventh, 0x0300 = 4, stalls. A write added to or taken from a set-up table moves
    // the stall to another row, so these sums must follow the tables.
    faults.stall_after = c.second ? 1 + 1 + 6 + 2 : 1 + 1 + 7 + 2;
    // A single stall, so on F014's second board the writes after the failing row go through.
    faults.stall_next = 1;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    const HRESULT hr = d.StartCamera(0);
    const WritesCmosB w = WritesSinceCmosB(*cam, mark);
    EXPECT_EQ(SUCCEEDED(hr), c.started) << std::hex << hr;
    EXPECT_EQ(HasRunCmosB(w, {{0x0300, c.second ? 4u : 8u}}), false) << "the failing row";
    // This value of 0x301A comes after the window, so finding it shows that the start got past the
    // clock. The first board's set-up also writes 0x301A, but with 0x0010, which does not match.
    EXPECT_EQ(HasRunCmosB(w, {{0x301A, c.second ? 0x001Eu : 0x10DEu}}), c.started);
    Replug();
  }
}

TEST_F(ModelA014SimTest, StillSwitchRunsLevelZeroThenBack) {
  CModelA014& d = A014(false);
  ASSERT_EQ(d.StartCamera(2), S_OK);
  // The live level is moved to 3 first, so that the 80 and 13000 expected of the still can only be
  // level 0's.
  d.m_speed = 3;
  ASSERT_EQ(d.SetSpeedInternal(3, true), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  WritesCmosB w = WritesSinceCmosB(*cam, mark);
  EXPECT_TRUE(HasRunCmosB(w, {{0x0100, 0}, {0x0306, 80}, {0x300C, 13000}, {0x0100, 0x0100}}));
  EXPECT_TRUE(HasRunCmosB(w, {{0x034C, 4096}, {0x034E, 3288}, {0x300A, 3434}, {0x0104, 0}, {0x0100, 0x0100}}));
  // A line count holds for one line length only, so the switch to the 13000-clock line has to
  // write 0x3012 again to keep the exposure time.
  const uint32_t lines = LinesA014(d.PlbGetExpoTime(), 60, 13000, RoundingA014::kNearest);
  EXPECT_TRUE(HasRunCmosB(w, {{0x3012, lines}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(2, 0, 0), S_OK);
  w = WritesSinceCmosB(*cam, mark);
  EXPECT_TRUE(HasRunCmosB(w, {{0x0306, 128}, {0x300C, 3500}})) << "level 3 at the 4x reduction again";
  EXPECT_EQ(d.index(), 2);
}

TEST_F(ModelA014SimTest, AStillReadsTwoFramesOnTheSecondBoardAndOneOnTheFirst) {
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second);
    CModelA014& d = A014(second);
    ASSERT_EQ(d.StartCamera(2), S_OK);
    ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
    {
      // The inner block ends the stream's life before StopCamera and Replug, because the stream
      // refers to the camera that Replug unplugs.
      camsim::FrameStream stream(*cam, SmallFrames({1024, 822, camsim::PixelEncoding::kRaw8, 8}));
      stream.Start();
      std::vector<uint8_t> buffer(size_t(1024) * 822 + 16, 0);
      PlbFrame live;
      live.data = buffer.data();
      ASSERT_EQ(d.ReadFrame(live, 1024, 822, nullptr), 1);
      // Marked after the live frame has been read, so the count below holds only frames taken for
      // the still.
      const size_t mark = cam->trace().Mark();
      PlbFrame still;
      still.data = buffer.data();
      still.still = 1;
      ASSERT_EQ(d.ReadFrame(still, 1024, 822, nullptr), 1);
      EXPECT_EQ(cam->trace().CountSince(mark, camsim::OpKind::kFrame), second ? 2u : 1u);
      stream.Stop();
    }
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    // Stopping is the reset write alone, the same one that opens every start.
    EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x0103, 0x0100}}));
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    Replug();
  }
}

// The crop's own fields supply most expected values, so this checks where each lands and what is
// added to it. The output widths are written out here separately, and both x_end and the width go
// out 4 larger.
TEST_F(ModelA014SimTest, FC15StartsEachCropWithItsModeRequestAndWindow) {
  const uint16_t widths[] = {1280, 1280, 1100, 1100, 1100, 1024, 1024, 1024};
  for (uint8_t index = 0; index < 8; ++index) {
    SCOPED_TRACE(int(index));
    CModelA014& d = FC15();
    d.m_speed = 1;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(index), S_OK);
    const WritesCmosB w = WritesSinceCmosB(*cam, mark);
    const CropA014& crop = RowCModelFC15().crops[index];
    EXPECT_EQ(ModeRequestsSince(mark, crop.mode), 1u);
    EXPECT_TRUE(HasRunCmosB(w, {{0x0103, 0x0100}, {0x0100, 0}, {0x31C6, 0x8006}}));
    EXPECT_TRUE(HasRunCmosB(w, {{0x0304, 8}, {0x0306, 64}, {0x0104, 0}}));
    EXPECT_TRUE(HasRunCmosB(w, {{0x0344, crop.x_start}, {0x0348, crop.x_end + 4u}}));
    // 65 is 64 + 1, so k lands at bit 0 and again at bit 6: a k of 3 gives 0x00C3, and 0x02C3 with
    // the fixed 0x200.
    EXPECT_TRUE(HasRunCmosB(w, {{0x3040, crop.k * 65u + 0x200}}));
    EXPECT_TRUE(HasRunCmosB(w, {{0x034C, widths[index] + 4u}}));
    EXPECT_TRUE(HasRunCmosB(w, {{0x300A, crop.frame_length}, {0x0104, 0}, {0x301A, 0x001E}, {0x300C, 1650}}));
    EXPECT_EQ(d.line_length(), 1650u);
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    Replug();
  }
}

TEST_F(ModelA014SimTest, FC15ExposureSpeedAndNoStillSwitch) {
  CModelA014& d = FC15();
  ASSERT_EQ(d.StartCamera(4), S_OK);
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  EXPECT_EQ(d.line_length(), 1800u);
  d.m_speed = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // 10000 x 48 / 1800 is 266.7. Adding half a line, 900, before the division rounds it to 267
  // where plain division would give 266.
  EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x3012, (10000u * 48 + 900) / 1800}}));
  ASSERT_EQ(d.SetSpeedInternal(7, true), S_OK);
  // FC15's line length does not keep falling as the level rises: level 7 has 4500 clocks against
  // 1800 at level 0.
  EXPECT_EQ(d.line_length(), 4500u);
  mark = cam->trace().Mark();
  // The switch answers success without doing anything, so the camera stays on crop 4 with its
  // speed and exposure untouched.
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_TRUE(WritesSinceCmosB(*cam, mark).empty());
  EXPECT_EQ(d.index(), 4);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
