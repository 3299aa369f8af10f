// Camera 6121: exposure lines by speed level and the shared global gain by table; on the
// simulated camera the open (nothing read from the sensor), the start from its one table
// whatever index it is given, the clock request and legacy step 3 after it, a failed
// table write ending the start, frames, exposure, gain and speed on the wire, and the
// stop that sends nothing. Then through the exported C API.
#include "models/cmos_b/model_6121.h"

#include <gtest/gtest.h>

#include <vector>

#include "models/cmos_b/model_a131.h"
#include "models/common/c2630_driver_test_support.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {
namespace {

using namespace cmos_a::testing;

constexpr size_t kRecord6121 = 1178;

TEST(Model6121Arithmetic, ExposureLinesBySpeedLevel) {
  struct Case {
    uint32_t time_us;
    uint16_t level;
    uint16_t lines;
  };
  const Case kCases[] = {
      {10000, 1, 208},  // (480000 + 1154) / 2308
      {10000, 0, 104},  // (240000 + 1154) / 2308
      {10000, 4, 208},  // any level but 0 runs the fast clock
      {0, 1, 0},        {1, 0, 0},       {25, 1, 1},  {24, 1, 0},
      {2000000, 1, 41594}, {2000000, 0, 20797},
      // The register keeps 16 bits of the longest exposure's 89,323,410 lines.
      {0xFFFFFFFF, 1, 63378},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.time_us << " us at level " << c.level);
    EXPECT_EQ(ExposureLines6121(c.time_us, c.level), c.lines);
  }
  EXPECT_EQ(ClocksPerUs6121(0), 24u);
  EXPECT_EQ(ClocksPerUs6121(1), 48u);
}

TEST(Model6121Arithmetic, TheStartTableHoldsItsGivenRows) {
  const Pairs rows = Rows(StartTable6121());
  ASSERT_EQ(rows.size(), 324u);
  EXPECT_EQ(Pairs(rows.begin(), rows.begin() + 6),
            (Pairs{{0x301A, 0x0059}, {0xFFFF, 100}, {0x301A, 0x10D8}, {0xFFFF, 10}, {0x3088, 0x8000}, {0x3086, 0x0025}}));
  size_t sequencer = 0;
  for (const auto& r : rows) sequencer += r.first == 0x3086 ? 1 : 0;
  EXPECT_EQ(sequencer, 276u);
  EXPECT_EQ(rows[5 + 4], (std::pair<uint32_t, uint32_t>{0x3086, 0x0D17}));
  EXPECT_EQ(Pairs(rows.end() - 18, rows.end()),
            (Pairs{{0x302A, 0x0008}, {0x302C, 0x0001}, {0x302E, 0x0004}, {0x3030, 0x0040}, {0xFFFF, 20},
                   {0x31D0, 0x0001}, {0x3004, 0x0004}, {0x3008, 0x0503}, {0x3002, 0x0006}, {0x3006, 0x03C5},
                   {0x3032, 0x0000}, {0x300A, 0x044C}, {0x300C, 0x0708}, {0x3032, 0x0000}, {0x3064, 0x1800},
                   {0x3070, 0x0000}, {0xFFFF, 100}, {0x301A, 0x10DC}}));
}

class Model6121Test : public C2630DriverTest<CModel6121, Row6121> {
 protected:
  CModel6121& Open6121() { return Open(kRecord6121, "SIM-M6121", RowCModel6121()); }
};

TEST_F(Model6121Test, TheOpenReadsNothingFromTheSensor) {
  Open6121();
  EXPECT_TRUE(SensorReads(*cam, 0).empty());
  EXPECT_TRUE(SensorWrites(*cam, 0).empty());
  EXPECT_EQ(LegacySteps(0), (std::vector<uint16_t>{}));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

// The one table, the clock of the level, 50 ms, legacy step 3 last; the index is not used.
TEST_F(Model6121Test, StartRunsItsTableTheClockAndLegacyStep3AtAnyIndex) {
  const struct {
    uint8_t index;
    uint16_t level;
  } cases[] = {{0, 1}, {3, 0}};
  CModel6121& d = Open6121();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.index) << " level " << c.level);
    d.m_speed = c.level;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    EXPECT_EQ(d.m_resolution, 0);
    const Pairs w = SensorWrites(*cam, mark);
    Pairs want = WrittenRows(StartTable6121());
    ASSERT_EQ(want.size(), 324u - 5u) << "five of the entries are pauses";
    want.push_back({0x3012, ExposureLines6121(d.PlbGetExpoTime(), c.level)});
    EXPECT_EQ(w, want);
    const std::vector<camsim::Op> clock = Requests(*cam, mark, 0x0A);
    ASSERT_EQ(clock.size(), 1u);
    EXPECT_EQ(clock[0].wire_index, c.level != 0 ? 1u : 0u);
    EXPECT_EQ(LegacySteps(mark), (std::vector<uint16_t>{3}));
    const std::vector<camsim::Op> all = cam->trace().Since(mark, camsim::OpKind::kVendorRequest);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().request, 0x01) << "legacy step 3 is the last request";
    EXPECT_EQ(all.back().wire_index, 15u);

    ExpectAFrameOf(d, 1280, 960);
    const size_t stop_mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_TRUE(cam->trace().Since(stop_mark, camsim::OpKind::kVendorRequest).empty()) << "the stop sends nothing";
  }
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_F(Model6121Test, AFailedTableWriteEndsTheStartBeforeClockAndLegacyStep) {
  CModel6121& d = Open6121();
  const size_t mark = cam->trace().Mark();
  cam->SetFaults({.stall_request = 0x0B});
  EXPECT_LT(d.StartCamera(0), 0);
  cam->SetFaults({});
  EXPECT_EQ(Requests(*cam, mark, 0x0B).size(), 1u) << "the table's first row only";
  EXPECT_TRUE(Requests(*cam, mark, 0x0A).empty());
  EXPECT_TRUE(LegacySteps(mark).empty());
}

TEST_F(Model6121Test, ExposureGainAndSpeedOnTheWire) {
  CModel6121& d = Open6121();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const struct {
    uint16_t level;
    uint32_t time_us;
    uint32_t lines;
  } exposures[] = {{1, 10000, 208}, {0, 10000, 104}, {1, 0, 0}};
  for (const auto& e : exposures) {
    d.m_speed = e.level;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(e.time_us), S_OK);
    EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x3012, e.lines}})) << e.time_us << " at " << e.level;
  }
  // A131's global gain at 0x35: g / 5 up to 64, halved past it, unity (20) beyond 128 and
  // below 100 %.
  const struct {
    uint16_t gain;
    uint32_t code;
  } gains[] = {{100, 20}, {50, 20}, {0, 20}, {300, 60}, {320, 64}, {325, 96}, {400, 104}, {700, 20}};
  for (const auto& g : gains) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(g.gain), S_OK);
    EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x35, g.code}})) << g.gain;
    EXPECT_EQ(g.code, GainCodeOf(kGlobalGainCodeA131, g.gain));
  }
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(5)}) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeedInternal(level, true), S_OK);
    const std::vector<camsim::Op> clock = Requests(*cam, mark, 0x0A);
    ASSERT_EQ(clock.size(), 1u);
    EXPECT_EQ(clock[0].wire_index, level != 0 ? 1u : 0u);
    EXPECT_EQ(clock[0].wire_value, 0u);
    EXPECT_TRUE(SensorWrites(*cam, mark).empty());
  }
  cam->SetFaults({.stall_request = 0x0A});
  EXPECT_TRUE(FAILED(d.SetSpeedInternal(1, true)));
  cam->SetFaults({.stall_request = 0x0B});
  EXPECT_TRUE(FAILED(d.SetExpoGainInternal(100)));
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(10000)));
  cam->SetFaults({});
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

class Model6121CameraTest : public C2630CameraTest {};

TEST_F(Model6121CameraTest, OpensStreamsAndStopsThroughTheCApi) {
  ExpectOpensStreamsAndStops({.record = kRecord6121,
                              .model = "SIM-M6121",
                              .width = 1280,
                              .height = 960,
                              .gain = 200,
                              .gain_writes = {{0x35, 40}},
                              .chip_reg = 0,
                              .wrong_id = 0,
                              .exposure_reg = 0x3012});
}

}  // namespace
}  // namespace ostrel::models::cmos_b
