// The 3.1 MP 8-bit-address sensor's cameras on their simulated camera: the start (start-up
// table, the whole region with window, read mode, clock, blanking and exposure) at every
// resolution and for every row's blanking table; frames of the resolution; exposure by the
// stored blanking and window width; gain; a deferred speed change; the region's alignment
// by row; the still switch at the slowest clock with the level-0 exposure and its return;
// the still window's first failure answered with its blanking still written; A312's
// trigger-mode read mode and its trigger pulse; stop.
#include "models/cmos_b/model_1186.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/usb/usb_requests.h"
#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using Writes1186 = std::vector<std::pair<uint32_t, uint32_t>>;

struct Record1186 {
  const char* model;
  size_t record;
  const Row1186& (*row)();
};
// Tests pick records by position: 0 is 1186, 1 is A310, 2 is F310 and 3 is A312, so a new record
// goes at the end.
const Record1186 kRecords1186[] = {
    {"SIM-M1186", 1051, RowCModel1186},
    {"SIM-MA310", 1093, RowCModelA310},
    {"SIM-MF310", 1115, RowCModelF310},
    {"SIM-MA312", 1094, RowCModelA312},
};

// Gives address and value pairs in the order written. Vendor requests and pauses are left out, and
// a stalled write leaves no entry, which the still window's failure test relies on.
Writes1186 WritesSince1186(camsim::SimCamera& cam, size_t mark) {
  Writes1186 out;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
    out.emplace_back(op.address, op.value);
  }
  return out;
}
// Looks for `part` as one unbroken run: a write in between makes it fail, so it checks order as
// well as values. An empty `part` is always found.
bool Contains1186(const Writes1186& all, const Writes1186& part) {
  if (part.size() > all.size()) return false;
  for (size_t i = 0; i + part.size() <= all.size(); ++i) {
    if (std::equal(part.begin(), part.end(), all.begin() + long(i))) return true;
  }
  return false;
}

class Model1186SimTest : public ostrel::testing::DriverSimTest<CModel1186, Row1186> {
 protected:
  // The scenarios start at the slowest level; the records' default is the fastest, 5.
  CModel1186& OpenRecord(const Record1186& r) {
    CModel1186& d = Open(r.record, r.model, r.row());
    // Pins the default level, so a changed default shows here and not as odd blanking values in
    // the scenarios.
    EXPECT_EQ(d.m_speed, 5);
    (void)d.SetSpeed(0, true);
    return d;
  }
  CModel1186& Open1186() { return OpenRecord(kRecords1186[0]); }
};

TEST_F(Model1186SimTest, StartWritesTheTableThenTheWholeWindowClockBlankingAndExposure) {
  CModel1186& d = Open1186();
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const Writes1186 w = WritesSince1186(*cam, mark);
  // The first nine writes are the start-up table, up to 0x49. The other nine are the region step:
  // first row and column, height and width less one (1535, 2047), read mode, clock and the two
  // blankings.
  const Writes1186 want_head = {{0x0A, 0x8000}, {0x0D, 1},      {0x0D, 0},      {0x01, 0x15},
                                {0x02, 0x21},   {0x20, 0},      {0x1E, 0x8040}, {0x4E, 0x30},
                                {0x49, 0},      {0x01, 20},     {0x02, 32},     {0x03, 1535},
                                {0x04, 2047},   {0x22, 0},      {0x23, 0},      {0x0A, 0x8002},
                                {0x05, 899},    {0x06, 100}};
  // Asserted, not expected, because the next line builds a range of this length from `w`.
  ASSERT_GE(w.size(), want_head.size());
  EXPECT_EQ(Writes1186(w.begin(), w.begin() + long(want_head.size())), want_head);
  // Only the address is compared, since the value depends on the exposure the pipeline holds.
  EXPECT_EQ(w.back().first, 0x09u) << "the region ends with the exposure";
  EXPECT_EQ(d.hblank(), 899);
  EXPECT_EQ(d.window_width(), 2048);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_F(Model1186SimTest, EveryRecordStartsAtEveryResolutionWithItsWindowAndBlanking) {
  // `mode` is expected in both 0x22 and 0x23. The last two columns are the horizontal blanking of
  // the two tables; the row's second_blanking flag picks one.
  const struct {
    uint8_t index;
    uint16_t width;
    uint16_t mode;
    uint16_t hb_1186, hb_a310;
  } cases[] = {{0, 2048, 0x00, 899, 153}, {1, 1024, 0x11, 349, 281}, {2, 680, 0x22, 349, 257}};
  for (const Record1186& r : kRecords1186) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(r.model) + " index " + std::to_string(c.index));
      CModel1186& d = OpenRecord(r);
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(c.index), S_OK);
      const Writes1186 w = WritesSince1186(*cam, mark);
      const uint16_t hb = r.row().second_blanking ? c.hb_a310 : c.hb_1186;
      EXPECT_TRUE(Contains1186(w, {{0x22, c.mode}, {0x23, c.mode}, {0x0A, 0x8002}, {0x05, hb}}));
      EXPECT_EQ(d.window_width(), c.width);
      EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
      // Ends this camera before the next round opens its own; `d` must not be used after it.
      driver.reset();
    }
  }
}

TEST_F(Model1186SimTest, FramesOfTheResolutionFlowAndTheStopHoldsTheReset) {
  CModel1186& d = Open1186();
  // The camera sends once the start writes the sensor's clock mode: no test hand starts it.
  camsim::FrameStream stream(*cam);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // One byte a pixel: 2048 x 1536 is 3145728 bytes.
  std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
  ASSERT_EQ(buffer.size(), size_t(2048) * 1536);
  // The second read shows that the first one left the stream at the start of a frame.
  for (int i = 0; i < 2; ++i) {
    PlbFrame f;
    f.data = buffer.data();
    ASSERT_EQ(d.ReadFrame(f, 2048, 1536, nullptr), 1);
  }
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  // The whole trace is one write, so the reset is set and not released again.
  EXPECT_EQ(WritesSince1186(*cam, mark), (Writes1186{{0x0D, 1}}));
}

TEST_F(Model1186SimTest, ExposureGainAndTheDeferredSpeed) {
  CModel1186& d = Open1186();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(WritesSince1186(*cam, mark), (Writes1186{{0x09, 36}})) << "(899 + 369 + 2048) x 4 clocks";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(500), S_OK);
  // One gain code goes to all four registers, 0x2B to 0x2E.
  EXPECT_EQ(WritesSince1186(*cam, mark), (Writes1186{{0x2B, 0x165}, {0x2C, 0x165}, {0x2D, 0x165}, {0x2E, 0x165}}));
  mark = cam->trace().Mark();
  // Cleared by hand, so the 1 expected below can only come from SetSpeed.
  d.m_roi_changed.store(0);
  EXPECT_EQ(d.SetSpeed(3, false), S_OK);
  EXPECT_EQ(WritesSince1186(*cam, mark), Writes1186{}) << "nothing until the next frame";
  EXPECT_EQ(d.m_roi_changed.load(), 1);
  EXPECT_EQ(d.SetSpeed(3, false), S_OK) << "1186 answers 0 for an unchanged level";
  (void)UpdateRoiSize(d, 0, 0);
  // The region step brings the level-3 clock and its blanking together, in one run.
  EXPECT_TRUE(Contains1186(WritesSince1186(*cam, mark), {{0x0A, 0x8000}, {0x05, 1299}, {0x06, 200}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // At level 3 a line is 1299 + 369 + 2048 = 3716 clocks, without the factor of 4. Adding half a
  // line, 1858, rounds to the nearest: 481858 / 3716 gives 129.
  EXPECT_EQ(WritesSince1186(*cam, mark), (Writes1186{{0x09, (480000 + 1858) / 3716}})) << "level 3: undivided";
}

TEST_F(Model1186SimTest, TheSiblingsAnswerOneForAnUnchangedSpeed) {
  CModel1186& d = OpenRecord(kRecords1186[1]);
  // OpenRecord left the level at 0, so both calls ask for the level already set and differ only in
  // `force`.
  EXPECT_EQ(d.SetSpeed(d.m_speed, false), 1);
  EXPECT_EQ(d.SetSpeed(d.m_speed, true), S_OK);
}

TEST_F(Model1186SimTest, RegionAlignmentByRow) {
  // The edges move outward at index 2: columns 7 to 6 and 13 to 18, rows 1 to 0 and 3 to 4.
  const RoiRect in{7, 1, 13, 3};
  CModel1186& d = Open1186();
  // The start sets the index by which the alignment picks its steps.
  ASSERT_EQ(d.StartCamera(2), S_OK);
  EXPECT_EQ(d.AlignRoi(in), (RoiRect{6, 0, 18, 4})) << "1186 at index 2: multiples of 6";
  driver.reset();
  CModel1186& f310 = OpenRecord(kRecords1186[2]);
  ASSERT_EQ(f310.StartCamera(2), S_OK);
  EXPECT_EQ(f310.AlignRoi(in), (RoiRect{6, 0, 18, 4})) << "F310 takes 1186's";
  driver.reset();
  CModel1186& a310 = OpenRecord(kRecords1186[1]);
  ASSERT_EQ(a310.StartCamera(2), S_OK);
  // Compared with the base's own answer and not with numbers, so the test holds whatever steps the
  // base uses.
  EXPECT_EQ(a310.AlignRoi(in), a310.CCmos::AlignRoi(in)) << "A310 takes the base's";
}

TEST_F(Model1186SimTest, AStillAtLevelThreeRunsTheSlowestClockWithTheLevelZeroExposure) {
  CModel1186& d = Open1186();
  // Level 3 comes first so that the level-0 clock, blanking and exposure below can't be left over
  // from the preview.
  ASSERT_EQ(d.SetSpeed(3, true), S_OK);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  const Writes1186 w = WritesSince1186(*cam, mark);
  EXPECT_TRUE(Contains1186(w, {{0x01, 0x14}, {0x02, 0x20}, {0x03, 0x5FF}, {0x04, 0x7FF}, {0x22, 0}, {0x23, 0},
                               {0x0A, 0x8002}, {0x05, 899}, {0x06, 100}}));
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x0B, 1}));
  // 13264 is the level-0 line at index 0, (899 + 369 + 2048) x 4 clocks, although the camera's own
  // level is still 3.
  const uint32_t level0 = ShutterLines3m(d.PlbGetExpoTime(), 13264);
  Writes1186 shutter;
  for (const auto& pair : w) {
    if (pair.first == 0x09) shutter.push_back(pair);
  }
  // Exactly one shutter write is expected, and the mask keeps the low 16 bits that 0x09 takes.
  EXPECT_EQ(shutter, (Writes1186{{0x09, level0 & 0xFFFF}})) << "the 8-bit pipeline's exposure at level 0";
  d.m_roi_changed.store(0);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(WritesSince1186(*cam, mark), Writes1186{}) << "the preview comes back with the next frame";
  EXPECT_EQ(d.m_roi_changed.load(), 1);
}

TEST_F(Model1186SimTest, TheStillWindowAnswersItsFirstFailureAndStillWritesTheBlanking) {
  CModel1186& d = Open1186();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  const size_t mark = cam->trace().Mark();
  // Lets one write through and stalls the next. The table therefore ends after 0x01, and the two
  // blanking writes that follow succeed because the single stall is used up.
  cam->SetFaults({.stall_next = 1, .stall_after = 1});
  EXPECT_TRUE(FAILED(d.SetStillWindow()));
  cam->SetFaults({});
  const Writes1186 w = WritesSince1186(*cam, mark);
  EXPECT_EQ(w, (Writes1186{{0x01, 0x14}, {0x05, 349}, {0x06, 150}})) << "the table ended; the blanking written";
  EXPECT_EQ(d.hblank(), 349);
  EXPECT_EQ(d.window_width(), 1024);
}

TEST_F(Model1186SimTest, A312ReadsOnTheTriggerAndPulsesOnceACount) {
  CModel1186& d = OpenRecord(kRecords1186[3]);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // Stored before the call because the sensor start reads the mode from this field, not from the
  // argument.
  d.m_trigger_mode.store(1);
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  Writes1186 w = WritesSince1186(*cam, mark);
  EXPECT_TRUE(Contains1186(w, {{0x1E, 0x8740}, {0x4E, 0x30}, {0x49, 0}}));
  size_t resets = 0;
  // Counts the vendor requests numbered 0x2A, the stream reset; each match adds 1.
  for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) resets += op.request == 0x2A;
  EXPECT_EQ(resets, 1u) << "the region resets the stream";
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(WritesSince1186(*cam, mark), Writes1186{});
  EXPECT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(WritesSince1186(*cam, mark), (Writes1186{{0x07, 0}, {0x07, 2}, {0x0B, 1}}));
  d.m_trigger_mode.store(2);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(1), 1) << "external trigger: nothing to pulse";
  EXPECT_EQ(WritesSince1186(*cam, mark), Writes1186{});
  // The trace must stay empty: the row's still_switch is off, so the call returns before any
  // write.
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(WritesSince1186(*cam, mark), Writes1186{}) << "A312 has no still switch";
}

TEST_F(Model1186SimTest, TheOthersHaveNoTrigger) {
  CModel1186& d = Open1186();
  // A row without the trigger passes the call to CCmos, whose answer this is.
  EXPECT_EQ(d.SoftwareTrigger(1), E_NOTIMPL);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
