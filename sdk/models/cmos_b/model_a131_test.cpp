// The 8-bit-address 1.3 MP and VGA cameras: their exposure, gain and clocking arithmetic
// as tables of cases, and each row on its simulated camera: the start's writes by the
// row's own request codes, the clocking request, frames, stop, 6035's refusal of another
// sensor at the first read, and the start answering a failed legacy step.
#include "models/cmos_b/model_a131.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cmos_b {
namespace {

using WritesA131 = std::vector<std::pair<uint32_t, uint32_t>>;

// Both refusal tests expect this one result: a chip id that reads wrong and a chip id that cannot
// be read end the start alike.
constexpr HRESULT kChipIdTimeoutA131 = HRESULT(0x8007001F);

// Keeps each triple's register and value in list order, so comparing the result checks the order
// of the writes as well as their values.
WritesA131 RowsOf(const HwList& list) {
  WritesA131 out;
  for (const HwTriple& t : list.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

// The count is time x clocks, plus half a line, divided by the line length, which rounds to the
// nearest line. At 24 clocks a microsecond 10,000 us is 240,000 clocks: 241,154 / 2308 gives 104.
TEST(ModelA131Arithmetic, ExposureLinesByRowIndexAndLevel) {
  const struct {
    const RowA131* row;
    uint8_t index;
    uint16_t level;
    uint32_t time_us;
    // This is the 16-bit register value, so a longer count is expected wrapped and not clamped:
    // 20,797,227 lines leave 22,315.
    uint16_t lines;
  } cases[] = {
      {&RowCModelA131(), 0, 0, 10000, 104},  // (240,000 + 1154) / 2308
      {&RowCModelA131(), 0, 1, 10000, 208},  // 48 clocks a microsecond
      {&RowCModelA131(), 0, 5, 10000, 104},  // other levels take level 0's clock
      {&RowCModel6131(), 0, 0, 10000, 81},   // (240,000 + 1488) / 2977
      {&RowCModel6131(), 0, 1, 10000, 155},  // (240,000 + 776) / 1553
      {&RowCModelF130(), 0, 0, 10000, 36},   // / 6704
      {&RowCModelF130(), 1, 1, 10000, 72},   // / 3352, whatever the index
      {&RowCModelF130(), 2, 2, 10000, 143},  // / 1676
      {&RowCModelF130(), 0, 7, 10000, 143},  // above level 2: level 2's
      {&RowCModel6035(), 0, 0, 10000, 68},   // / 3536
      {&RowCModel6035(), 0, 2, 10000, 136},  // / 1768
      {&RowCModel6035(), 1, 0, 10000, 106},  // / 2256
      {&RowCModel6035(), 1, 2, 10000, 213},  // / 1128
      {&RowCModelA131(), 0, 0, 0, 0},
      {&RowCModelA131(), 0, 0, 1, 0},        // 24 + 1154 < 2308
      {&RowCModelA131(), 0, 0, 49, 1},       // 1176 + 1154 rounds up
      // 2000 s: 20,797,227 lines, written as its low 16 bits.
      {&RowCModelA131(), 0, 0, 2000000000, uint16_t(20797227u)},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.row->label << " index " << int(k.index) << " level " << k.level
                                      << " t " << k.time_us);
    EXPECT_EQ(ExposureLinesA131(*k.row, k.index, k.level, k.time_us), k.lines);
  }
}

// The helper takes {clocks a microsecond, line length} and counts in 64 bits. The second case is a
// time whose clocks come to about 24 lines more than 0xFFFFFFFF, so it sits just past the bound,
// and the answer is 0 lines rather than a wrapped count.
TEST(ModelA131Arithmetic, ShutterLinesGuardTheLineLengthAndThe32BitBound) {
  EXPECT_EQ(ShutterLinesA131(10000, {24, 0}), 0u) << "line length 0 writes no exposure";
  EXPECT_EQ(ShutterLinesA131(0xFFFFFFFFull * 2308 / 24 + 2308, {24, 2308}), 0u) << "past 32 bits";
  EXPECT_EQ(ShutterLinesA131(10000, {48, 2308}), 208u);
}

// Up to 320 % A131's cases equal gain / 5, so 155 gives 31 and 320 gives 64. At 325 the code jumps
// to 96 and climbs again to 128 at 640, and past that it falls back to the unity code 20. 6131
// leaves the straight law earlier, at 160 (80 instead of 32), and stays at 96 from 310 upwards.
TEST(ModelA131Arithmetic, GlobalGainCodes) {
  const struct {
    uint16_t gain;
    uint16_t a131;
    uint16_t m6131;
  } cases[] = {
      {100, 20, 20}, {155, 31, 31}, {160, 32, 80},  {200, 40, 84}, {300, 60, 94},
      {310, 62, 96}, {320, 64, 96}, {325, 96, 96},  {400, 104, 96}, {640, 128, 96},
      {645, 20, 96}, {700, 20, 96}, {65535, 20, 96},
      // Below unity counts as unity (the law's q = 0 would read 64 on 6131).
      {0, 20, 20},   {4, 20, 20},   {50, 20, 20},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.gain);
    EXPECT_EQ(GainCodeOf(kGlobalGainCodeA131, k.gain), k.a131);
    EXPECT_EQ(GainCodeOf(kGlobalGainCode6131, k.gain), k.m6131);
    // The list must carry the code of the row's own law in one write to 0x35, so a row tied to the
    // wrong gain table fails here even when both tables are right.
    EXPECT_EQ(RowsOf(GainListA131(RowCModelA131(), k.gain)), (WritesA131{{0x35, k.a131}}));
    EXPECT_EQ(RowsOf(GainListA131(RowCModel6131(), k.gain)), (WritesA131{{0x35, k.m6131}}));
  }
}

// Each of the four registers scales the gain by its own factor before coding it. On 6035 at 100 %
// register 0x2C codes 145 % (58) and 0x2D codes 130 % (52), while 0x2B and 0x2E code the plain 100
// % (40). F130 has paged registers, so its list begins by selecting page 0 through 0xF0.
TEST(ModelA131Arithmetic, FourGainListsInOrder) {
  const struct {
    const RowA131* row;
    uint16_t gain;
    WritesA131 rows;
  } cases[] = {
      {&RowCModelF130(), 100, {{0xF0, 0}, {0x2B, 44}, {0x2C, 62}, {0x2D, 60}, {0x2E, 44}}},
      {&RowCModel6035(), 100, {{0x2B, 40}, {0x2C, 58}, {0x2D, 52}, {0x2E, 40}}},
      // F130 300 %: q = 132 -> 194; 0x2C from 423 (q 186 -> 221); 0x2D from 414 (q 182 -> 219).
      {&RowCModelF130(), 300, {{0xF0, 0}, {0x2B, 194}, {0x2C, 221}, {0x2D, 219}, {0x2E, 194}}},
      // F130 800 %: q = 352 -> 472; 0x2C from 1128 (q 496 -> 508); 0x2D from 1104 (q 485 -> 505).
      {&RowCModelF130(), 800, {{0xF0, 0}, {0x2B, 472}, {0x2C, 508}, {0x2D, 505}, {0x2E, 472}}},
      // 6035 1280 %: q = 512 is still quartered; 0x2C and 0x2D pass the top: unity.
      {&RowCModel6035(), 1280, {{0x2B, 512}, {0x2C, 40}, {0x2D, 40}, {0x2E, 512}}},
      // Below unity counts as unity.
      {&RowCModel6035(), 10, {{0x2B, 40}, {0x2C, 58}, {0x2D, 52}, {0x2E, 40}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.row->label << " " << k.gain);
    EXPECT_EQ(RowsOf(GainListA131(*k.row, k.gain)), k.rows);
  }
}

// With q = x x 0.44 on F130, q up to 127 is the code itself, q from 128 gives 128 + q / 2 and q
// from 256 gives 384 + q / 4. So 291 has q 128 and code 192, and 582 has q 256 and code 448. The
// pairs of neighbouring x sit on either side of each band edge. 6035 uses 0.4, has a lowest q of
// 32 and still accepts 512, where F130 stops at 511.
TEST(ModelA131Arithmetic, QuadCodeBands) {
  const QuadGainA131& f130 = RowCModelF130().quad;
  const QuadGainA131& v6035 = RowCModel6035().quad;
  const struct {
    const QuadGainA131* quad;
    uint32_t x;
    uint16_t code;
  } cases[] = {
      {&f130, 0, 44},      {&f130, 3, 1},       {&f130, 289, 127},  {&f130, 291, 192},
      {&f130, 580, 255},   {&f130, 582, 448},   {&f130, 1163, 511}, {&f130, 1164, 44},
      {&v6035, 79, 40},    {&v6035, 80, 32},    {&v6035, 1280, 512}, {&v6035, 1283, 40},
      {&f130, 0x10000 + 100, 44},  // x is 16 bits: 0x10064 reads as 100
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.x);
    EXPECT_EQ(QuadCodeA131(*k.quad, k.x), k.code);
  }
}

// ---- On the simulated cameras ------------------------------------------------------------

struct SimCaseA131 {
  const RowA131* row;
  size_t record;
  const char* profile;
  // WritesSince compares every register write with this request, so a row that sends the right
  // values by another camera's request still fails.
  uint8_t write_request;
};
// The tests pick entries by position, [3] being 6035, so a new camera goes at the end.
const SimCaseA131 kSimCasesA131[] = {
    {&RowCModelA131(), 1092, "SIM-MA131", 0x13},
    {&RowCModel6131(), 1180, "SIM-M6131", 0x13},
    {&RowCModelF130(), 1113, "SIM-MF130", 0x13},
    {&RowCModel6035(), 1177, "SIM-M6035", 0x0B},
};

class ModelA131SimTest : public ostrel::testing::DriverSimTest<CModelA131, RowA131> {
 protected:
  CModelA131& OpenCase(const SimCaseA131& k) { return Open(k.record, k.profile, *k.row); }
  // Opens 6035 on a simulated sensor whose register 0x00 answers `id`. The profile and its
  // responders are copied into the fixture first, so the changed answer does not reach the profile
  // that FindProfile returned.
  CModelA131& OpenWithChipId(uint16_t id) {
    profile_ = *camsim::FindProfile("SIM-M6035");
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    for (camsim::Responder& r : answers_) {
      // The space is tested as well as the address, since a responder of another space may also
      // sit at 0x00.
      if (r.space == camsim::Space::kSensor && r.address == 0x00) r.value = id;
    }
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModelA131>(RowCModel6035(), Models().at(1177), config.get(), sim.Path(*cam));
    // This is an EXPECT because a gtest ASSERT can only stand in a function that returns void.
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  // Sensor writes since `mark`, each checked to come by `request`.
  WritesA131 WritesSince(size_t mark, uint8_t request) {
    WritesA131 out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      EXPECT_EQ(op.request, request) << "register " << op.address;
      out.emplace_back(op.address, op.value);
    }
    return out;
  }
  // Clocking requests (0x0A out, no data) since `mark`: their indexes.
  std::vector<uint16_t> ClockingSince(size_t mark) {
    std::vector<uint16_t> out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      // The direction matters: stalling 0x0A is also how a later test keeps 6035's chip id from
      // arriving, so inward transfers of this request are not clocking.
      if (op.request == 0x0A && !op.in) out.push_back(op.wire_index);
    }
    return out;
  }
  camsim::Profile profile_;
  // Both are members so that they outlive OpenWithChipId, which hands them to the plugged camera.
  std::vector<camsim::Responder> answers_;
};

// Only the first and last writes of each start are pinned here, the full sequence being left to
// the golden traces. The clocking list is empty for 6035, whose speed goes to sensor register 0x0A
// instead of a vendor request.
TEST_F(ModelA131SimTest, EachRowStartsStreamsAndStopsByItsOwnRequests) {
  const struct {
    const SimCaseA131* sim;
    uint8_t resolution;
    uint32_t width, height;
    WritesA131 head;  // the first writes of the start
    WritesA131 tail;  // its last writes
    std::vector<uint16_t> clocking;  // at level 0
    WritesA131 stop;
  } cases[] = {
      {&kSimCasesA131[0], 0, 1280, 1024,
       {{0x0D, 1}, {0x0D, 0}, {0x01, 12}, {0x02, 20}, {0x03, 0x3FF}, {0x04, 0x4FF}, {0x05, 803}, {0x06, 0x1F},
        {0x20, 0x1104}},
       {{0x20, 0x1104}}, {0}, {{0x00, 3}}},
      {&kSimCasesA131[1], 0, 1280, 1024,
       {{0x0D, 1}, {0x0D, 0}, {0x29, 1}, {0x3F, 0}, {0x40, 6}, {0x4A, 0x60}, {0x4E, 0x0C}, {0x5F, 0}},
       {{0x20, 0x9104}, {0x05, 1472}}, {0}, {{0x00, 3}}},
      {&kSimCasesA131[2], 1, 640, 512,
       {{0xF0, 0}, {0x0D, 9}, {0x0D, 0x29}, {0x0D, 8}, {0x30, 0x400}, {0x5F, 0}, {0xF0, 1}, {0x06, 0x10}},
       {{0xC8, 0x9F0B}, {0xF0, 0}, {0x01, 8}, {0x03, 0x400}, {0x04, 0x500}, {0x20, 12}, {0x05, 1028}}, {1},
       {{0xF0, 0}, {0x0D, 1}}},
      {&kSimCasesA131[3], 1, 320, 240, {{0x0D, 1}, {0x0D, 0}, {0x07, 0x3002}},
       {{0x07, 0x3002}, {0x20, 0x1018}, {0x20, 0x1018}, {0x0A, 2}}, {}, {{0x0D, 1}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.sim->row->label);
    CModelA131& d = OpenCase(*k.sim);
    // The start ends by forcing the speed stored here, so it has to be level 0 for the expected
    // clocking and tail to hold.
    d.m_speed = 0;
    size_t mark = cam->trace().Mark();
    const uint64_t start = win::SteadyMs();
    ASSERT_EQ(d.StartCamera(k.resolution), S_OK);
    // The start may not return before the row's wait after a speed change has passed.
    EXPECT_GE(win::SteadyMs() - start, uint64_t(k.sim->row->speed_wait_ms));
    WritesA131 w = WritesSince(mark, k.sim->write_request);
    // The pipeline's speed step applies the exposure last.
    ASSERT_FALSE(w.empty());
    // The exposure's value depends on the pipeline's current time, so only its register is checked
    // before it is dropped.
    EXPECT_EQ(w.back().first, 0x09u);
    w.pop_back();
    // On a paged row the exposure is preceded by its own page select. That goes too, after the
    // exposure, so that what remains ends with the start's own tail.
    if (k.sim->row->page) {
      EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0xF0, 0}));
      w.pop_back();
    }
    // Without these two checks a short trace would send the iterator arithmetic below outside the
    // vector.
    ASSERT_GE(w.size(), k.head.size());
    ASSERT_GE(w.size(), k.tail.size());
    EXPECT_EQ(WritesA131(w.begin(), w.begin() + long(k.head.size())), k.head);
    EXPECT_EQ(WritesA131(w.end() - long(k.tail.size()), w.end()), k.tail);
    EXPECT_EQ(ClockingSince(mark), k.clocking);

    camsim::FrameStream stream(*cam, SmallFrames({.width = k.width, .height = k.height}));
    stream.Start();
    std::vector<uint8_t> buffer(size_t(k.width) * k.height, 0);
    for (int i = 0; i < 2; ++i) {
      PlbFrame f;
      f.data = buffer.data();
      ASSERT_EQ(d.ReadFrame(f, k.width, k.height, nullptr), 1);
    }
    stream.Stop();

    mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(WritesSince(mark, k.sim->write_request), k.stop);
    // Counting from 0 rather than from `mark` covers the open as well.
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    // The driver goes before its camera is unplugged, and the next case plugs and opens a fresh
    // pair.
    driver.reset();
    sim.Unplug(*cam);
  }
}

// On 6131 level 1 lowers register 0x05 from the start's 1472 to 48. That is 1424 less, exactly the
// drop in line length from 2977 to 1553 that the arithmetic cases use. A131 and F130 change the
// clocking index instead, and F130's runs one above the level.
TEST_F(ModelA131SimTest, ExposureGainAndSpeedReachTheSensor) {
  const struct {
    const SimCaseA131* sim;
    uint16_t level;
    WritesA131 exposure;  // 10,000 us at `level`
    WritesA131 gain;      // 200 %
    WritesA131 speed_writes;
    std::vector<uint16_t> clocking;
  } cases[] = {
      {&kSimCasesA131[0], 1, {{0x09, 208}}, {{0x35, 40}}, {}, {1}},
      {&kSimCasesA131[1], 1, {{0x09, 155}}, {{0x35, 84}}, {{0x05, 48}}, {0}},
      {&kSimCasesA131[2], 2, {{0xF0, 0}, {0x09, 143}}, {{0xF0, 0}, {0x2B, 88}, {0x2C, 124}, {0x2D, 121}, {0x2E, 88}},
       {}, {3}},
      {&kSimCasesA131[3], 1, {{0x09, 90}}, {{0x2B, 80}, {0x2C, 116}, {0x2D, 104}, {0x2E, 80}}, {{0x0A, 1}}, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.sim->row->label);
    CModelA131& d = OpenCase(*k.sim);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    size_t mark = cam->trace().Mark();
    // Calling the internal step directly bypasses the pipeline's SetSpeed, so no exposure write
    // follows and an empty list of writes is a valid expectation.
    ASSERT_EQ(d.SetSpeedInternal(k.level, true), S_OK);
    EXPECT_EQ(WritesSince(mark, k.sim->write_request), k.speed_writes);
    EXPECT_EQ(ClockingSince(mark), k.clocking);
    // The exposure below is expected at this level: A131 needs 208 lines at level 1 where level 0
    // gives 104.
    d.m_speed = k.level;
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(WritesSince(mark, k.sim->write_request), k.exposure);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
    EXPECT_EQ(WritesSince(mark, k.sim->write_request), k.gain);
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(ModelA131SimTest, Camera6035RefusesAnotherSensorAtTheFirstRead) {
  // Besides another sensor's id, the all-zeros and all-ones readings have to be refused too.
  for (uint16_t id : {uint16_t(0x8242), uint16_t(0x0000), uint16_t(0xFFFF)}) {
    SCOPED_TRACE(id);
    CModelA131& d = OpenWithChipId(id);
    // The mark is taken after the open, so only reads made by the start are counted.
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.StartCamera(0), kChipIdTimeoutA131);
    size_t reads = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterRead)) {
      if (op.space == camsim::Space::kSensor && op.address == 0x00) ++reads;
    }
    EXPECT_EQ(reads, 1u) << "no retry";
    EXPECT_EQ(WritesSince(mark, 0x0B), WritesA131{}) << "nothing written after the refusal";
    EXPECT_TRUE(ClockingSince(mark).empty());
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(ModelA131SimTest, Camera6035WhoseChipIdNeverComesIsRefusedWithNothingWritten) {
  CModelA131& d = OpenCase(kSimCasesA131[3]);
  // The stall is set after the open, so the open succeeds and the start is the step that meets it.
  cam->SetFaults({.stall_request = 0x0A});
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StartCamera(0), kChipIdTimeoutA131);
  EXPECT_EQ(WritesSince(mark, 0x0B), WritesA131{});
}

// Unlike a failed table, a failed legacy step does not cut the start short. The last 0x05 write
// and the exposure are both in the trace, and the failure comes back as the result.
TEST_F(ModelA131SimTest, TheStartAnswersAFailedLegacyStepOn6131) {
  CModelA131& d = OpenCase(kSimCasesA131[1]);
  d.m_speed = 0;
  cam->SetFaults({.stall_request = 0x01});
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0))) << "a camera that never streams is not started";
  const WritesA131 w = WritesSince(mark, 0x13);
  ASSERT_FALSE(w.empty());
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w[w.size() - 2], (std::pair<uint32_t, uint32_t>{0x05, 1472})) << "the steps before it all ran";
  EXPECT_EQ(w.back().first, 0x09u);
}

// Request 0x13 carries every register write of this row, so the very first table write fails and
// the start has to return before it reaches request 0x01.
TEST_F(ModelA131SimTest, AFailedStartTableEndsTheStart) {
  CModelA131& d = OpenCase(kSimCasesA131[0]);
  cam->SetFaults({.stall_request = 0x13});
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  size_t legacy = 0;
  for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
    if (op.request == 0x01) ++legacy;
  }
  EXPECT_EQ(legacy, 0u) << "no legacy step after the failed table";
}

}  // namespace
}  // namespace ostrel::models::cmos_b
