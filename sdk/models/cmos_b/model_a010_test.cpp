// Cameras A010, F010, F800, F900 and 1188: gain codes, lines, window and line-length
// arithmetic; and on their simulated cameras the start (presence, reset, clock and start
// tables, the region), the presence that never comes, the exposure by mode, gain, the
// deferred speed and bin/skip, regions, the still switch and its failures, stop and start
// again, and frames of the window's size.
#include "models/cmos_b/model_a010.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "catalogue/trace_capture.h"
#include "models/cmos_b/gain_to_range_code.h"
#include "models/common/gain_to_code.h"
#include "models/frame/driver_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {
namespace {

using WritesA010 = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr size_t kRecordA010 = 1095, kRecordF010 = 1120, kRecordF800 = 1118, kRecordF900 = 1119,
                 kRecord1188 = 1047;
constexpr HRESULT kPresenceTimeoutA010 = HRESULT(0x8007001F);

TEST(GainA010, RangeCodesAtEachBoundary) {
  struct Case {
    uint16_t percent;
    uint16_t code;
  } cases[] = {
      {100, 0x1069},  // b = 105
      {800, 0x7078},  // b = 840
      {900, 0x0069},  // b = 945: past the last range
      {120, 0x107E},  // b = 126, the last of range 1
      {121, 0x203F},  // b = 127, the first of range 2
      {846, 0x707E},  // b = 888, the last code
      {847, 0x0069},  // b = 889
      {0, 0x1000},
      {65535, 0x0069},  // b wraps to 16 bits: 68811 -> 3275, still past the ranges
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(GainToRangeCode(c.percent), c.code);
  }
}

// The four gains are g, 1.15 g, 1.58 g and g in the row's code, under the hold; below
// 100 % the gain counts as 100 %.
TEST(GainA010, ColourRowsByCodeFormWithTheFloor) {
  struct Case {
    const RowA010* row;
    uint16_t percent;
    std::array<uint16_t, 4> codes;
  } cases[] = {
      {&RowCModelA010(), 100, {0x1069, 0x1078, 0x2052, 0x1069}},
      {&RowCModelA010(), 50, {0x1069, 0x1078, 0x2052, 0x1069}},
      {&RowCModelF010(), 0, {0x1069, 0x1078, 0x2052, 0x1069}},
      {&RowCModelA010(), 500, {0x5069, 0x5078, 0x7076, 0x5069}},
      {&RowCModelF800(), 100, {0x1069, 0x1078, 0x10D2, 0x1069}},
      {&RowCModelF900(), 30, {0x1069, 0x1078, 0x10D2, 0x1069}},
      {&RowCModel1188(), 300,
       {cmos_a::GainToCode(300), cmos_a::GainToCode(345), cmos_a::GainToCode(474), cmos_a::GainToCode(300)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->label << " " << c.percent << " %");
    const auto rows = GainRowsA010(*c.row, c.percent);
    EXPECT_EQ((std::array<uint16_t, 4>{rows[3], rows[5], rows[7], rows[9]}), c.codes);
    EXPECT_EQ((std::array<uint16_t, 8>{rows[0], rows[1], rows[2], rows[4], rows[6], rows[8], rows[10], rows[11]}),
              (std::array<uint16_t, 8>{0x0104, 0x0100, 0x3056, 0x3058, 0x305A, 0x305C, 0x0104, 0}));
  }
}

TEST(ExposureA010, LinesRoundAndStayAt16BitsWithTheLineLengthZeroRow) {
  struct Case {
    uint32_t time, clock;
    uint16_t line, lines;
  } cases[] = {
      {10000, 96, 6400, 150},                     // (960000 + 3200) / 6400
      {10000, 72, 7608, (720000 + 3804) / 7608},  // 1188's clock
      {1000, 96, 0, 0},                           // no line length: no lines
      {2000000, 96, 2928, 0xFFFF},                // 65574 lines: stays at the longest
      {2000000, 72, 2096, 0xFFFF},                // 1188 at index 2 skipping, level 5: 68702 lines
      {0xFFFFFFFFu, 96, 1, 0xFFFF},
      {0, 96, 6400, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.time << " us over " << c.line);
    EXPECT_EQ(LinesA010(c.time, c.clock, c.line), c.lines);
  }
  EXPECT_EQ(ExposureLineA010(1732, 1, false), 3464) << "binning below index 0 doubles the line";
  EXPECT_EQ(ExposureLineA010(1732, 1, true), 1732);
  EXPECT_EQ(ExposureLineA010(6400, 0, false), 6400);
  EXPECT_EQ(ExposureLineA010(40000, 2, false), uint16_t(80000)) << "16 bits, as the sensor class keeps it";
}

// Window, read mode, frame and line length by row, index, mode and level.
TEST(WindowA010, WindowAndLineLengthByIndexModeAndLevel) {
  struct Case {
    const RowA010* row;
    uint8_t index;
    bool skip;
    uint16_t level, left, top, w, h;
    WindowA010 win;
  } cases[] = {
      // A010 index 0, a 200-wide region: 2 W + c(0, v).
      {&RowCModelA010(), 0, false, 0, 10, 20, 200, 100, {82, 281, 28, 127, 0x0041, 0x0121, 243, 6400}},
      {&RowCModelA010(), 0, false, 5, 10, 20, 200, 100, {82, 281, 28, 127, 0x0041, 0x0121, 243, 2232}},
      {&RowCModelA010(), 0, false, 9, 10, 20, 200, 100, {82, 281, 28, 127, 0x0041, 0x0121, 243, 2232}},
      // Index 1, level 5: binning floors at W / 2 + 1632, skipping at W / 2 + 1648.
      {&RowCModelA010(), 1, false, 5, 10, 20, 200, 100, {100, 497, 56, 253, 0x04C3, 0x0222, 326, 1732}},
      {&RowCModelA010(), 1, true, 5, 10, 20, 200, 100, {100, 497, 56, 253, 0x00C3, 0x0121, 326, 1748}},
      {&RowCModelA010(), 2, false, 0, 0, 0, 896, 684, {80, 3657, 12, 2741, 0x05C7, 0x0222, 900, 7792}},
      {&RowCModelA010(), 2, true, 5, 0, 0, 896, 684, {80, 3657, 12, 2741, 0x01C7, 0x0121, 900, 3000}},
      // Index 0 full frame at level 5: 2 x 3584 + 1832.
      {&RowCModelA010(), 0, true, 5, 0, 0, 3584, 2748, {72, 3655, 8, 2755, 0x0041, 0x0121, 2891, 9000}},
      // 1188 index 2, level 5: 2 x 896 + 208 = 2000, raised to 448 + 1648 when skipping.
      {&RowCModel1188(), 2, true, 5, 0, 0, 896, 684, {80, 3657, 12, 2741, 0x01C7, 0x0121, 900, 2096}},
      // A narrow region at index 0: raised to 1648.
      {&RowCModel1188(), 0, false, 5, 0, 0, 64, 64, {72, 135, 8, 71, 0x0041, 0x0121, 207, 1648}},
      {&RowCModelF800(), 1, false, 2, 0, 0, 1600, 1200, {156, 3353, 104, 2501, 0x04C3, 0x0222, 1426, 5200}},
      {&RowCModelF900(), 0, false, 0, 0, 0, 3488, 2616, {120, 3607, 74, 2689, 0x0041, 0x0121, 2759, 14976}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->label << " index " << int(c.index) << " skip " << c.skip
                                      << " level " << c.level);
    const WindowA010 w = WindowOfA010(*c.row, c.index, c.skip, c.level, c.left, c.top, c.w, c.h);
    EXPECT_EQ((std::array<uint16_t, 8>{w.x_start, w.x_end, w.y_start, w.y_end, w.read_mode, w.mode_3016,
                                       w.frame_length, w.line_length}),
              (std::array<uint16_t, 8>{c.win.x_start, c.win.x_end, c.win.y_start, c.win.y_end, c.win.read_mode,
                                       c.win.mode_3016, c.win.frame_length, c.win.line_length}));
  }
}

TEST(TablesA010, RawCurveRisesThroughItsFixedPoints) {
  const auto curve = RawCurveA010();
  EXPECT_TRUE(std::is_sorted(curve.begin(), curve.end()));
  EXPECT_EQ((std::array<uint8_t, 8>{curve[0], curve[3], curve[4], curve[6], curve[7], curve[128], curve[255], 0}),
            (std::array<uint8_t, 8>{0, 0, 1, 1, 2, 0x7F, 0xFF, 0}));
  EXPECT_EQ(ClockTableA010().size(), 20u);
  EXPECT_EQ(ClockTable1188()[5], 0x0004);
  EXPECT_EQ(ClockTableA010()[5], 0x0006);
}

class ModelA010SimTest : public ostrel::testing::DriverSimTest<CModelA010, RowA010> {
 protected:
  WritesA010 WritesSince(size_t mark) {
    WritesA010 out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      out.emplace_back(op.address, op.value);
    }
    return out;
  }
  static WritesA010 Pairs(std::span<const uint16_t> words) {
    WritesA010 out;
    for (size_t i = 0; i + 1 < words.size(); i += 2) {
      if (words[i] != kSleepMarker) out.emplace_back(words[i], words[i + 1]);
    }
    return out;
  }
  static bool Has(const WritesA010& w, uint32_t reg, uint32_t value) {
    return std::find(w.begin(), w.end(), std::pair<uint32_t, uint32_t>{reg, value}) != w.end();
  }
  static uint32_t Last(const WritesA010& w, uint32_t reg) {
    for (auto it = w.rbegin(); it != w.rend(); ++it)
      if (it->first == reg) return it->second;
    return 0xFFFFFFFFu;
  }
  // The region's writes of `win` for `w` x `h`.
  static WritesA010 RegionWrites(const WindowA010& win, uint16_t w, uint16_t h) {
    WritesA010 out;
    const HwList rows = WindowListA010(win, w, h);
    for (const HwTriple& t : rows.triples()) out.emplace_back(t.reg, t.value);
    out.emplace_back(0x300C, win.line_length);
    out.emplace_back(0x0104, 0);
    return out;
  }
  CModelA010& OpenA010() { return Open(kRecordA010, "SIM-MA010", RowCModelA010()); }
  CModelA010& Open1188() { return Open(kRecord1188, "SIM-M1188", RowCModel1188()); }
  // `name`'s camera with the sensor's register 0x0000 answering `id`.
  CModelA010& OpenWithPresence(const char* name, size_t record, const RowA010& row, uint16_t id) {
    profile_ = *camsim::FindProfile(name);
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    for (camsim::Responder& r : answers_) {
      if (r.space == camsim::Space::kSensor) r.value = id;
    }
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModelA010>(row, Models().at(record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }

  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

// Reset, clock table, start table, then the whole frame of the index with the line length
// of the level and mode, and the exposure over it.
TEST_F(ModelA010SimTest, StartAtEachIndexWritesResetClockStartAndTheRegion) {
  struct Case {
    bool is_1188;
    uint8_t index;
    bool skip;
    uint16_t level;
  } cases[] = {{false, 0, false, 0}, {false, 1, false, 5}, {false, 2, true, 3}, {true, 0, false, 5},
               {true, 1, true, 0},   {true, 2, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.is_1188 ? "1188" : "A010") << " index " << int(c.index));
    CModelA010& d = c.is_1188 ? Open1188() : OpenA010();
    d.m_skip = c.skip ? 1 : 0;
    d.m_speed = c.level;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    const OstrelResolution& res = d.Cam::m_model->info.res[c.index];
    const uint16_t w = uint16_t(res.width), h = uint16_t(res.height);
    WritesA010 expected;
    if (!c.is_1188) expected.emplace_back(0x0103, 0x0100);
    for (const auto& p : Pairs(d.row().clock)) expected.push_back(p);
    for (const auto& p : Pairs(StartTableA010())) expected.push_back(p);
    const WindowA010 win = WindowOfA010(d.row(), c.index, c.skip, c.level, 0, 0, w, h);
    for (const auto& p : RegionWrites(win, w, h)) expected.push_back(p);
    const uint16_t lines =
        LinesA010(d.PlbGetExpoTime(), d.row().clock_per_us, ExposureLineA010(win.line_length, c.index, c.skip));
    expected.emplace_back(0x3012, lines);
    EXPECT_EQ(WritesSince(mark), expected);
    EXPECT_EQ(d.line_length(), win.line_length);
    EXPECT_EQ(d.m_roi_changed.load(), 0);
    EXPECT_EQ(cam->UnknownRequests(), 0u);
    driver.reset();
    sim.Unplug(*cam);
  }
}

// A sensor that never answers 0x2C ends the start after 2 s with the time-out line and
// nothing written; the first byte alone counts.
TEST_F(ModelA010SimTest, APresenceThatNeverComesEndsTheStartAfterTwoSeconds) {
  CModelA010& d = OpenWithPresence("SIM-MA010", kRecordA010, RowCModelA010(), 0x2D00);
  TraceCapture trace;
  const size_t mark = cam->trace().Mark();
  const uint64_t start = win::TickCount64();
  EXPECT_EQ(d.StartCamera(0), kPresenceTimeoutA010);
  EXPECT_GE(win::TickCount64() - start, 2000u);
  EXPECT_LT(win::TickCount64() - start, 4000u);
  EXPECT_TRUE(trace.Contains("StartSensor: chipid timeout"));
  EXPECT_TRUE(WritesSince(mark).empty());
  driver.reset();
  sim.Unplug(*cam);

  CModelA010& other = OpenWithPresence("SIM-MF800", kRecordF800, RowCModelF800(), 0x2C77);
  EXPECT_EQ(other.StartCamera(1), S_OK) << "any second byte";
}

// Reads that fail are asked again; the start goes on once the sensor answers.
TEST_F(ModelA010SimTest, PresenceReadsThatFailAreAskedAgain) {
  CModelA010& d = Open1188();
  const size_t mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 6, .stall_after = 0});  // three reads, each with its retry
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const auto requests = cam->trace().Since(mark, camsim::OpKind::kVendorRequest);
  const auto reads = std::count_if(requests.begin(), requests.end(), [](const camsim::Op& op) {
    return op.request == 0x0A;
  });
  EXPECT_EQ(reads, 7) << "three failed reads, each retried once, then the answered one";
  EXPECT_TRUE(Has(WritesSince(mark), 0x0306, 0x0030)) << "1188's clock table followed";
}

TEST_F(ModelA010SimTest, ExposureCountsInTheDoubledLineOnlyWhenBinning) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    CModelA010& d = OpenA010();
    d.m_skip = skip ? 1 : 0;
    d.m_speed = 5;
    ASSERT_EQ(d.StartCamera(1), S_OK);
    d.WriteRoiRegisters({10, 20, 210, 120});
    ASSERT_EQ(d.line_length(), skip ? 1748 : 1732);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    const uint16_t line = skip ? 1748 : 3464;
    EXPECT_EQ(WritesSince(mark), (WritesA010{{0x3012, (960000u + line / 2) / line}}));
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(ModelA010SimTest, GainWritesOneHeldList) {
  CModelA010& d = OpenA010();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetExpoGainInternal(800), S_OK);
  EXPECT_EQ(WritesSince(mark), (WritesA010{{0x0104, 0x0100}, {0x3056, 0x7078}, {0x3058, 0x0069},
                                           {0x305A, 0x0069}, {0x305C, 0x7078}, {0x0104, 0}}));
}

// Speed and bin/skip write nothing; the next region takes them.
TEST_F(ModelA010SimTest, SpeedAndBinSkipOnlyMarkTheRegion) {
  CModelA010& d = OpenA010();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetSpeed(d.m_speed, false), 1) << "unchanged";
  EXPECT_EQ(d.m_roi_changed.load(), 0);
  d.m_speed = 0;
  EXPECT_EQ(d.SetSpeed(5, false), S_OK);
  EXPECT_EQ(d.m_roi_changed.load(), 1);
  d.m_roi_changed = 0;
  d.m_skip = 1;
  EXPECT_EQ(d.SetBinSkipMode(1), S_OK);
  EXPECT_EQ(d.m_roi_changed.load(), 1);
  EXPECT_TRUE(WritesSince(mark).empty());
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 0, 0});
  const WritesA010 w = WritesSince(mark);
  EXPECT_TRUE(Has(w, 0x3040, 0x00C3));
  EXPECT_EQ(Last(w, 0x300C), 2u * 1792 + 916) << "level 5 at index 1";
}

TEST_F(ModelA010SimTest, RegionWritesWindowThenLineLengthThenTheExposure) {
  CModelA010& d = OpenA010();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi({10, 20, 210, 120}), S_OK);
  WritesA010 expected = RegionWrites(WindowOfA010(d.row(), 0, false, d.m_speed, 10, 20, 200, 100), 200, 100);
  expected.emplace_back(0x3012, LinesA010(d.PlbGetExpoTime(), 96, d.line_length()));
  EXPECT_EQ(WritesSince(mark), expected);
  EXPECT_EQ(Reg(0x034C), 200u);
  EXPECT_EQ(Reg(0x034E), 100u);
}

// The still: the fixed full window, its own line length; the first failure is answered
// and the restart write still goes out.
TEST_F(ModelA010SimTest, StillSwitchWritesTheDefaultWindowAndAnswersTheFirstFailure) {
  CModelA010& d = OpenA010();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  WritesA010 w = WritesSince(mark);
  const WritesA010 window = {{0x0104, 0x0100}, {0x0344, 72},     {0x0348, 3655},  {0x0346, 8},
                             {0x034A, 2755},   {0x3040, 0x0041}, {0x3016, 0x0121}, {0x0400, 0},
                             {0x0404, 0x0010}, {0x034C, 3584},   {0x034E, 2748},  {0x300C, 13168},
                             {0x300A, 2891},   {0x0104, 0}};
  ASSERT_EQ(w.size(), window.size() + 2);
  EXPECT_EQ(WritesA010(w.begin(), w.begin() + long(window.size())), window);
  EXPECT_EQ(w[window.size()], (std::pair<uint32_t, uint32_t>{0x3012, LinesA010(d.PlbGetExpoTime(), 96, 13168)}));
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x301A, 0x10DE}));
  EXPECT_EQ(d.line_length(), 13168);

  // Back to live video: the region is marked, the restart written.
  d.m_roi_changed = 0;
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  EXPECT_EQ(WritesSince(mark), (WritesA010{{0x301A, 0x10DE}}));
  EXPECT_EQ(d.m_roi_changed.load(), 1);

  // The window's second list fails (a failure of its first list is not looked at): that
  // failure is answered, the exposure and restart still written.
  mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1, .stall_after = 7});
  EXPECT_TRUE(FAILED(d.SwitchStill(0, 1, 0)));
  w = WritesSince(mark);
  ASSERT_EQ(w.size(), 9u) << "six window rows, 0x3016, the exposure, the restart";
  EXPECT_EQ(w[7].first, 0x3012u);
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x301A, 0x10DE}));
  mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1, .stall_after = 0});
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK) << "the first list's failure";

  // Only the restart fails: its failure is answered.
  mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1, .stall_after = 15});
  EXPECT_TRUE(FAILED(d.SwitchStill(0, 1, 0)));
  EXPECT_EQ(WritesSince(mark).size(), window.size() + 1);
}

// Stop resets (not 1188); a start after it looks for the sensor, resets and clocks again.
TEST_F(ModelA010SimTest, StopResetsAndTheNextStartRunsTheWholeStartAgain) {
  for (const bool is_1188 : {false, true}) {
    SCOPED_TRACE(is_1188);
    CModelA010& d = is_1188 ? Open1188() : OpenA010();
    ASSERT_EQ(d.StartCamera(2), S_OK);
    size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(WritesSince(mark), is_1188 ? WritesA010{} : (WritesA010{{0x0103, 0x0100}}));
    mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(2), S_OK);
    const auto requests = cam->trace().Since(mark, camsim::OpKind::kVendorRequest);
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const camsim::Op& op) { return op.request == 0x0A; }))
        << "the presence read";
    const WritesA010 w = WritesSince(mark);
    EXPECT_EQ(Has(w, 0x0103, 0x0100), !is_1188);
    EXPECT_TRUE(Has(w, 0x0306, is_1188 ? 0x0030 : 0x0018));
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(ModelA010SimTest, AFailingClockOrStartTableWriteEndsTheStartWithoutARegion) {
  for (const uint32_t failing : {1u, 5u, 12u}) {
    SCOPED_TRACE(failing);
    CModelA010& d = OpenA010();
    const size_t mark = cam->trace().Mark();
    // The presence read and the reset come first.
    cam->SetFaults({.stall_next = 1, .stall_after = 1 + failing});
    EXPECT_TRUE(FAILED(d.StartCamera(0)));
    const WritesA010 w = WritesSince(mark);
    EXPECT_FALSE(std::any_of(w.begin(), w.end(), [](const auto& p) { return p.first == 0x0344; }));
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(ModelA010SimTest, FramesAreTheWindowsSize) {
  for (const size_t record : {kRecordF010, kRecordF900}) {
    SCOPED_TRACE(record);
    CModelA010& d = record == kRecordF010 ? Open(kRecordF010, "SIM-MF010", RowCModelF010())
                                          : Open(kRecordF900, "SIM-MF900", RowCModelF900());
    ASSERT_EQ(d.StartCamera(2), S_OK);
    const OstrelResolution& res = d.Cam::m_model->info.res[2];
    EXPECT_EQ(Reg(0x034C), res.width);
    EXPECT_EQ(Reg(0x034E), res.height);
    ASSERT_EQ(d.VenReq({0, 0x8A, 0, 0}, nullptr, 0, nullptr, false), S_OK);
    camsim::FrameStream stream(*cam, SmallFrames({.width = res.width, .height = res.height}));
    stream.Start();
    std::vector<uint8_t> buffer(size_t(res.width) * res.height, 0);
    for (int i = 0; i < 2; ++i) {
      PlbFrame f;
      f.data = buffer.data();
      ASSERT_EQ(d.ReadFrame(f, res.width, res.height, nullptr), 1);
    }
    stream.Stop();
    EXPECT_EQ(cam->UnknownRequests(), 0u);
    driver.reset();
    sim.Unplug(*cam);
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_b
