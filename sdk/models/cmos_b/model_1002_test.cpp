// The 0x2402-sensor cameras on their simulated camera: the start (chip id, reset, start-up
// table, the whole region with clocking and window) and its refusal of another sensor
// after five reads with nothing written (the private flag taking any id); frames; the
// long-exposure switch re-clocking the sensor; gain and black level words; the trigger's
// hold-only request for a count of 0, a counted trigger and the hold after a triggered
// frame; the first push's flow request by row; 640 x 480; stop.
#include "models/cmos_b/model_1002.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/log/trace_log.h"
#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using Writes1002 = std::vector<std::pair<uint32_t, uint32_t>>;

// The start's answer once its chip id reads are used up. SoftwareTrigger(1) answers it too on rows
// with a trigger, because a counted trigger starts the sensor again.
constexpr HRESULT kChipIdTimeout1002 = HRESULT(0x8007001F);
// Place in Models() of the one record opened here; the tests change the row and keep the record.
constexpr size_t kRecord1002 = 770;

// Register writes {address, value} since `mark`.
Writes1002 WritesSince(camsim::SimCamera& cam, size_t mark) {
  // Order and repeats are kept, so comparing two lists also checks the sequence of the writes.
  Writes1002 out;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
    out.emplace_back(op.address, op.value);
  }
  return out;
}
// Frame-flow requests {wValue, wIndex} since `mark`.
Writes1002 FlowSince(camsim::SimCamera& cam, size_t mark) {
  Writes1002 out;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kVendorRequest)) {
    // A 0x22 request that reads from the camera is passed over; only those sent to it steer the
    // flow.
    if (op.request == 0x22 && !op.in) out.emplace_back(op.wire_value, op.wire_index);
  }
  return out;
}
// The {register, value} words of a table without its sleeps.
Writes1002 WordsOf(std::span<const uint16_t> words) {
  Writes1002 out;
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    // 0xFFFF in the register's place marks a sleep, which sends nothing and so cannot appear in
    // the trace.
    if (words[i] != 0xFFFF) out.emplace_back(words[i], words[i + 1]);
  }
  return out;
}
// Finds part as one unbroken run: a foreign write in between makes it fail, and an empty part is
// found at once. Two calls on the same list do not tell which run came first.
bool Contains(const Writes1002& all, const Writes1002& part) {
  if (part.size() > all.size()) return false;
  for (size_t i = 0; i + part.size() <= all.size(); ++i) {
    if (std::equal(part.begin(), part.end(), all.begin() + long(i))) return true;
  }
  return false;
}
size_t ChipReads(camsim::SimCamera& cam, size_t mark) {
  size_t n = 0;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterRead)) {
    // The space is compared as well, since address 0x3000 outside the sensor is not the chip id.
    if (op.space == camsim::Space::kSensor && op.address == 0x3000) ++n;
  }
  return n;
}

// Works on one opening at a time. A test that loops over rows destroys the driver and unplugs the
// camera itself before the next opening.
class Model1002SimTest : public ostrel::testing::DriverSimTest<CModel1002, Row1002> {
 protected:
  CModel1002& OpenRow(const Row1002& row) { return Open(kRecord1002, "SIM-M1002", row); }
  // Opens step by step, because the camera must be plugged in from a profile with another chip id.
  // The driver is built from the path of the plugged camera, so Plug comes first.
  CModel1002& OpenWithChipId(const Row1002& row, uint16_t id) {
    profile_ = *camsim::FindProfile("SIM-M1002");
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    // Relies on the first responder being the one that answers the chip id. The change is made in
    // the fixture's own vector, not in the profile that FindProfile hands out.
    answers_[0].value = id;
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel1002>(row, Models().at(kRecord1002), config.get(), sim.Path(*cam));
    // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which a function answering a
    // reference cannot do.
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_F(Model1002SimTest, StartChecksTheChipIdThenResetsTablesAndAppliesTheWholeRegion) {
  CModel1002& d = OpenRow(RowCModel1002());
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(ChipReads(*cam, mark), 1u) << "the first read answered 0x2402";
  const Writes1002 w = WritesSince(*cam, mark);
  Writes1002 head = {{0x301A, 0x0001}, {0x301A, 0x10D8}};
  const Writes1002 table = WordsOf(LongTable1002());
  EXPECT_EQ(table.size(), 311u - 3) << "311 pairs, three of them sleeps";
  head.insert(head.end(), table.begin(), table.end());
  // Guards the comparison below, whose end iterator would pass the end of a shorter list. The head
  // is 2 + 308 = 310 writes long.
  ASSERT_GE(w.size(), head.size());
  EXPECT_EQ(Writes1002(w.begin(), w.begin() + long(head.size())), head);
  // The whole frame at index 0: window 0..1279 x 0..959, 0x300A = 1000, then streaming.
  EXPECT_TRUE(Contains(w, {{0x3004, 0}, {0x3008, 1279}, {0x3002, 0}, {0x3006, 959}, {0x300A, 1000}, {0x3032, 0},
                           {0x301A, 0x10DE}}));
  // Includes the stop word 0x10D8, so the clocking must follow directly on a stopped sensor.
  EXPECT_TRUE(Contains(w, {{0x301A, 0x10D8}, {0x3030, 42}, {0x302E, 2}, {0x302C, 2}}));
  EXPECT_EQ(d.window_width(), 1280u);
  EXPECT_EQ(w.back().first, 0x3012u) << "the region ends with the exposure";
}

TEST_F(Model1002SimTest, AnotherSensorFailsTheStartAfterFiveReadsWithNothingWritten) {
  const Row1002* rows[] = {&RowCModel1002(), &RowCModelB135(), &RowCModelB122()};
  for (const Row1002* row : rows) {
    SCOPED_TRACE(row->label);
    // One off 0x2402, so a check of the high byte alone would let it pass.
    CModel1002& d = OpenWithChipId(*row, 0x2403);
    const size_t mark = cam->trace().Mark();
    const uint64_t start = win::SteadyMs();
    EXPECT_EQ(d.StartCamera(0), kChipIdTimeout1002);
    EXPECT_EQ(ChipReads(*cam, mark), 5u);
    // Five reads have four waits between them and none after the last. The equality is exact, so a
    // sleep anywhere else in the failing start would show.
    EXPECT_EQ(win::SteadyMs() - start, 4u * row->poll_wait_ms) << "the row's wait between reads";
    EXPECT_EQ(WritesSince(*cam, mark), Writes1002{});
    // 0x80004001 is E_NOTIMPL, the answer of rows without a trigger. The others try the start
    // again and meet the wrong chip id once more.
    EXPECT_EQ(d.SoftwareTrigger(1), row->trigger ? kChipIdTimeout1002 : HRESULT(0x80004001));
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(Model1002SimTest, ThePrivateFlagTakesAnyChipId) {
  CModel1002& d = OpenWithChipId(RowCModel1002(), 0x1234);
  // The flag is a global, so its old value is kept and put back; otherwise later tests would
  // accept a wrong id too. The EXPECT below still reaches the restore after a failure, where an
  // ASSERT would leave early.
  const uint32_t before = g_private_flag.load();
  g_private_flag.store(before | kFlagSlowDevice);
  EXPECT_EQ(d.StartCamera(0), S_OK);
  g_private_flag.store(before);
}

TEST_F(Model1002SimTest, FramesFlowAfterTheFirstPush) {
  CModel1002& d = OpenRow(RowCModel1002());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(FlowSince(*cam, mark), (Writes1002{{1, 0}})) << "flow, 8-bit samples";
  camsim::FrameStream stream(*cam);
  stream.Start();
  std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
  // One byte a sample: 1280 * 960 = 1228800 bytes, so the buffer holds the frame that ReadFrame is
  // asked for.
  ASSERT_EQ(buffer.size(), size_t(1280) * 960);
  for (int i = 0; i < 2; ++i) {
    PlbFrame f;
    f.data = buffer.data();
    ASSERT_EQ(d.ReadFrame(f, 1280, 960, nullptr), 1);
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  // The same two words that begin a start.
  EXPECT_EQ(WritesSince(*cam, mark), (Writes1002{{0x301A, 0x0001}, {0x301A, 0x10D8}}));
  // Mark 0 covers the whole trace, the open included.
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_F(Model1002SimTest, TheLongExposureSwitchStopsReclocksAndRestartsTheSensor) {
  CModel1002& d = OpenRow(RowCModel1002());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  // One microsecond past 100 s. The clocking words go between the stop 0x10D8 and the restart
  // 0x10DE; the exposure comes last because its line count depends on the new clocking.
  ASSERT_EQ(d.SetExpoTimeInternal(100000001), S_OK);
  EXPECT_TRUE(d.long_exposure());
  const Writes1002 w = WritesSince(*cam, mark);
  const Writes1002 want = {{0x301A, 0x10D8}, {0x3030, 32}, {0x302E, 2},  {0x302C, 6},
                           {0x302A, 12},     {0x300C, 0xFFFE}, {0x301A, 0x10DE}};
  // The + 1 leaves room for the exposure word after the restart.
  ASSERT_GE(w.size(), want.size() + 1);
  EXPECT_EQ(Writes1002(w.begin(), w.begin() + long(want.size())), want);
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x3012, 8138}));
  // Back below the threshold: the table's clocking again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_FALSE(d.long_exposure());
  EXPECT_TRUE(Contains(WritesSince(*cam, mark), {{0x3030, 42}, {0x302E, 2}, {0x302C, 2}, {0x302A, 6}}));
}

TEST_F(Model1002SimTest, GainAndBlackLevelWords) {
  CModel1002& d = OpenRow(RowCModel1002());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(WritesSince(*cam, mark), (Writes1002{{0x30B0, 0}, {0x3EE4, 0}, {0x305E, 32}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  // 0x305E is sent again although it still holds 32: the gain words go out as a set, without a
  // comparison with the last ones.
  EXPECT_EQ(WritesSince(*cam, mark), (Writes1002{{0x30B0, 0x30}, {0x3EE4, 0x100}, {0x305E, 32}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(5), S_OK);
  // The level reaches the register times 16: 5 gives 80.
  EXPECT_EQ(WritesSince(*cam, mark), (Writes1002{{0x301E, 80}}));
}

TEST_F(Model1002SimTest, RowsWithoutFineGainStopAt3EE4) {
  CModel1002& d = OpenRow(RowCModelB135());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(250), S_OK);
  EXPECT_EQ(WritesSince(*cam, mark), (Writes1002{{0x30B0, 0x10}, {0x3EE4, 0x100}}));
}

TEST_F(Model1002SimTest, TriggerHoldsCountsAndHoldsAgainAfterAFrame) {
  CModel1002& d = OpenRow(RowCModel1002());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(FlowSince(*cam, mark), (Writes1002{{0, 0}}));
  EXPECT_EQ(WritesSince(*cam, mark), Writes1002{}) << "only the hold request";
  // Set by hand with no new start; the counted trigger brings the sensor up itself, as the chip id
  // read below shows.
  d.m_trigger_mode.store(1);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(FlowSince(*cam, mark), (Writes1002{{0, 0}, {1, 0}})) << "hold, then flow";
  EXPECT_EQ(ChipReads(*cam, mark), 1u) << "the sensor is brought up again";
  EXPECT_EQ(WritesSince(*cam, mark).back(), (std::pair<uint32_t, uint32_t>{0x301A, 0x10DE}));
  camsim::FrameStream stream(*cam);
  stream.Start();
  std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
  PlbFrame f;
  f.data = buffer.data();
  // A fresh mark leaves out the trigger's own hold, so the one found below belongs to the frame.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReadFrame(f, 1280, 960, nullptr), 1);
  EXPECT_EQ(FlowSince(*cam, mark), (Writes1002{{0, 0}})) << "held again after the frame";
}

TEST_F(Model1002SimTest, FirstPushByRow) {
  // An empty list is an expectation too: on B122 the first push must send neither a register write
  // nor a flow request.
  const struct {
    const Row1002* row;
    Writes1002 writes;
    Writes1002 flow;
  } cases[] = {
      {&RowCModel1002(), {}, {{1, 0}}},
      {&RowCModelB121(), {}, {{0, 0}}},
      {&RowCModelB123(), {{0x301A, 0x10DE}}, {{0, 0}}},
      {&RowCModelB122(), {}, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.row->label);
    CModel1002& d = OpenRow(*k.row);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const size_t mark = cam->trace().Mark();
    // Other success codes, such as S_FALSE with its value 1, are accepted here.
    EXPECT_GE(d.StartSensor(), S_OK);
    EXPECT_EQ(WritesSince(*cam, mark), k.writes);
    EXPECT_EQ(FlowSince(*cam, mark), k.flow);
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(Model1002SimTest, TheHalfResolutionWindowAndItsEnding) {
  // The limits are inclusive: 0 to 1281 is 1282 columns and 0 to 961 is 962 rows, slightly more
  // than twice 640 x 480. CModel1003 moves both column limits by one, so its width is the same.
  const struct {
    const Row1002* row;
    Writes1002 tail;
  } cases[] = {
      {&RowCModel1002(), {{0x3004, 0}, {0x3008, 1281}, {0x3002, 0}, {0x3006, 961}, {0x300A, 520}, {0x3032, 2},
                          {0x301A, 0x10DE}}},
      {&RowCModel1003(), {{0x3004, 1}, {0x3008, 1282}, {0x3002, 0}, {0x3006, 961}, {0x300A, 520}, {0x3032, 2},
                          {0x301A, 0x10DE}}},
      {&RowCModelB124(), {{0x3004, 0}, {0x3008, 1281}, {0x3002, 0}, {0x3006, 961}, {0x300A, 520}, {0x3032, 2},
                          {0x301A, 0x10DE}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.row->label);
    CModel1002& d = OpenRow(*k.row);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(1), S_OK);
    EXPECT_TRUE(Contains(WritesSince(*cam, mark), k.tail));
    EXPECT_EQ(d.window_width(), 640u);
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(Model1002SimTest, B123sFirstPushAnswersItsRunStateFailureWithoutTheFlowRequest) {
  CModel1002& d = OpenRow(RowCModelB123());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  // Set after the start, which needs its own register writes. Request 0x0B carries those writes,
  // while the flow request 0x22 could still pass, so its absence below is the driver's choice.
  cam->SetFaults({.stall_request = 0x0B});
  const uint64_t start = win::SteadyMs();
  EXPECT_LT(d.StartSensor(), 0);
  EXPECT_LT(win::SteadyMs() - start, 300u) << "no sleep after the failure";
  EXPECT_EQ(FlowSince(*cam, mark), Writes1002{});
  cam->SetFaults({});
}

TEST_F(Model1002SimTest, AFailedStartUpTableWriteEndsTheStart) {
  CModel1002& d = OpenRow(RowCModel1004());
  const size_t mark = cam->trace().Mark();
  // Reads are not stalled, so the chip id check passes and the start gets as far as its writes.
  cam->SetFaults({.stall_request = 0x0B});
  EXPECT_LT(d.StartCamera(0), 0) << "the table's failure is answered";
  cam->SetFaults({});
  size_t writes = 0;
  // Counted as raw requests, because a stalled attempt must count although it sets no register.
  for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
    if (op.request == 0x0B) ++writes;
  }
  EXPECT_EQ(writes, 2u) << "the reset's write (its failure passed over) and the table's first, nothing after";
}

// Exposure to lines through the driver, for the first form (1002) and the second (B121):
// the writes of each step from the start's clocking (line length 2200 at speed 0 for the
// first form, 2300 for the second), the line length re-applied only when it changes.
TEST_F(Model1002SimTest, ExposureToLinesOfBothFormsAsRegisterWrites) {
  // Why the line grows: 10 ms is 190 lines of 2200, so 4 s would be about 76000, more than 16 bits
  // hold. With a line of 0xFFFE = 65534 the same time needs about 76000 * 2200 / 65534 = 2551
  // lines; the table's 2563 comes from not rounding 190 first.
  const struct {
    const char* name;
    const Row1002* row;
    std::vector<uint32_t> times;
    Writes1002 want;  // the writes of the last exposure
  } cases[] = {
      {"1002: 10 ms", &RowCModel1002(), {10000}, {{0x3012, 190}}},
      {"1002: past 65535 lines, 0x300C = 0xFFFE", &RowCModel1002(), {4000000}, {{0x300C, 0xFFFE}, {0x3012, 2563}}},
      {"1002: back to the table's line", &RowCModel1002(), {4000000, 10000}, {{0x300C, 2200}, {0x3012, 190}}},
      {"B121: 10 ms", &RowCModelB121(), {10000}, {{0x3012, 130}}},
      {"B121: reaching 0x10000 lines", &RowCModelB121(), {6000000}, {{0x300C, 0xFFFE}, {0x3012, 2747}}},
      {"B121: long exposure restarts the sensor", &RowCModelB121(), {89000001},
       {{0x301A, 0x10D8}, {0x3030, 32}, {0x302E, 2}, {0x302C, 6}, {0x302A, 12}, {0x300C, 0xFFFE},
        {0x301A, 0x10DE}, {0x3012, 7243}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    CModel1002& d = OpenRow(*k.row);
    // Must precede the start, which picks the clocking by speed; another level would give other
    // line counts.
    d.m_speed = 0;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    size_t mark = 0;
    for (uint32_t t : k.times) {
      // Moves with each exposure, so earlier times only prepare the line length that the last one
      // finds.
      mark = cam->trace().Mark();
      ASSERT_EQ(d.SetExpoTimeInternal(t), S_OK);
    }
    EXPECT_EQ(WritesSince(*cam, mark), k.want);
    driver.reset();
    sim.Unplug(*cam);
  }
}

// Deep samples arrive with their nibbles turned: turned back after the frame, except on
// B122, which keeps them as sent. A trigger-mode read has no time limit.
TEST_F(Model1002SimTest, DeepSamplesAreTurnedBackExceptOnB122) {
  const struct {
    const Row1002* row;
    bool turned_back;
  } cases[] = {{&RowCModel1002(), true}, {&RowCModelB121(), true}, {&RowCModelB122(), false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.row->label);
    CModel1002& d = OpenRow(*k.row);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const camsim::FrameGeometry sent{64, 32, camsim::PixelEncoding::kRaw16Rotated, 12};
    {
      // The block ends the stream before the driver is destroyed and the camera unplugged.
      camsim::FrameStream stream(*cam, SmallFrames(sent));
      stream.Start();
      std::vector<uint8_t> buffer(size_t(64) * 32 * 2);
      PlbFrame f;
      f.data = buffer.data();
      f.pixel_format = 2;
      ASSERT_EQ(d.ReadFrame(f, 64, 32, nullptr), 1);
      camsim::FrameGeometry plain = sent;
      // The expected bytes come from the same pattern; for B122 the encoding stays rotated, so an
      // unwanted turn fails the comparison.
      if (k.turned_back) plain.encoding = camsim::PixelEncoding::kRaw16;
      EXPECT_EQ(buffer, camsim::EncodePattern(plain, 0));
    }
    EXPECT_NE(d.FrameRead().wait_ms, kWaitForever);
    d.m_trigger_mode.store(1);
    EXPECT_EQ(d.FrameRead().wait_ms, kWaitForever);
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(Model1002SimTest, ThePipelineSpeedMarksTheRegionOnlyWhenItChanges) {
  CModel1002& d = OpenRow(RowCModel1002());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetSpeed(d.m_speed, false), 1) << "nothing changed";
  EXPECT_EQ(d.m_roi_changed.load(), 0);
  // Picks a level that is sure to differ: 2 when the speed is 3, otherwise 3.
  EXPECT_EQ(d.SetSpeed(uint16_t(d.m_speed == 3 ? 2 : 3), false), S_OK);
  EXPECT_EQ(d.m_roi_changed.load(), 1) << "the clocking follows with the region";
  // Neither call touches the sensor; the change waits behind m_roi_changed.
  EXPECT_EQ(WritesSince(*cam, mark), Writes1002{});
}

// B122 clocks with the 8-bit values whatever the pixel format; its neighbours take the
// deep column when the format is deep.
TEST_F(Model1002SimTest, B122KeepsTheEightBitClockingInADeepFormat) {
  // The two rows differ in 0x302A (8 against 16) and in the line length 0x300C (2300 against
  // 2700).
  const struct {
    const Row1002* row;
    Writes1002 clocking;
  } cases[] = {
      {&RowCModelB122(), {{0x3030, 40}, {0x302E, 2}, {0x302C, 2}, {0x302A, 8}, {0x300C, 2300}}},
      {&RowCModelB124(), {{0x3030, 40}, {0x302E, 2}, {0x302C, 2}, {0x302A, 16}, {0x300C, 2700}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.row->label);
    CModel1002& d = OpenRow(*k.row);
    d.m_pixel_format = 2;
    d.m_speed = 0;
    // Without this, B122 could pass merely because the record refuses deep samples.
    ASSERT_TRUE(d.PlbIsHighDepth()) << "the record takes deep samples";
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_TRUE(Contains(WritesSince(*cam, mark), k.clocking));
    driver.reset();
    sim.Unplug(*cam);
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_b
