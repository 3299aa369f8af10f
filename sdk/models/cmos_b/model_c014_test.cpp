// Cameras C014 and 3014: the exposure, line-length, window and gain arithmetic as tables,
// then the driver on its simulated cameras: the start on both boards and records, the
// chip id it waits for, exposure across the line-length doubling and back, the FPGA
// window of 3014's second board on both sides of its version range, frames and the
// still's two reads, the bin/skip change, the still switch, stop (the golden traces per
// record and board run from golden/model_c014.scenario).
#include "models/cmos_b/model_c014.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "catalogue/trace_capture.h"
#include "models/cmos_b/model_1186.h"
#include "models/frame/driver_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {
namespace {

using PairsC014 = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr size_t kRecordC014 = 1110, kRecordD014 = 1111, kRecord3014 = 1167, kRecord4014 = 1168;
constexpr size_t kRecord3BB4 = 1169, kRecord4BB4 = 1170;
constexpr HRESULT kIdTimeoutC014 = HRESULT(0x8007001F);

PairsC014 RowsOfC014(const HwList& list) {
  PairsC014 out;
  for (const HwTriple& t : list.triples()) {
    if (t.target != kTargetWait) out.emplace_back(t.reg, t.value);
  }
  return out;
}

// ---- Arithmetic --------------------------------------------------------------------------

TEST(ModelC014Arithmetic, ExposureLinesDoublingAndTheZeroLine) {
  struct Case {
    uint32_t time;
    bool second;
    uint32_t line;
    ExposureC014 want;
  } cases[] = {
      {2000000, false, 5700, {33624, 5700}},       // fits 16 bits
      {2000000, false, 1800, {53238, 3600}},       // 106,477 halved once
      {2000000, true, 1500, {32999, 6000}},        // k 99: 131,999 halved twice
      {10000, true, 4500, {219, 4500}},            // (990,000 - 1340) / 4500
      {10, false, 4500, {0, 4500}},                // below the offset
      {100, false, 1800, {4, 1800}},               // the shortest exposure
      {2000000, false, 0, {0, 0}},                 // no line to count in
      {0xFFFFFFFF, true, 1341, {0x9731, 0xA7A000}},  // the longest time, the shortest line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(ExposureOfC014(c.time, c.second, c.line), c.want);
  }
  // The line length is written only where it differs from the one written last.
  EXPECT_EQ(RowsOfC014(ExposureListC014({53238, 3600}, 1800)), (PairsC014{{0x300C, 3600}, {0x3012, 53238}}));
  EXPECT_EQ(RowsOfC014(ExposureListC014({100, 1800}, 1800)), (PairsC014{{0x3012, 100}}));
}

TEST(ModelC014Arithmetic, LineLengthByRecordLevelIndexBinSkipAndBoard) {
  struct Case {
    bool usb3;
    uint16_t level;
    uint8_t index;
    bool skip, second;
    uint32_t line;
  } cases[] = {
      {true, 0, 0, false, false, 5700},  {true, 0, 1, true, false, 3600},   {true, 0, 2, false, false, 3300},
      {true, 0, 2, true, false, 2400},   {true, 1, 2, true, false, 2100},   {true, 2, 2, false, false, 2400},
      {true, 2, 2, false, true, 2700},   {true, 2, 2, true, false, 1950},   {true, 2, 2, true, true, 1800},
      {true, 3, 2, true, false, 1800},   {true, 3, 2, true, true, 1500},    {true, 3, 2, false, true, 2400},
      {true, 3, 0, false, true, 4500},   {false, 0, 0, false, false, 15000}, {false, 1, 1, false, true, 7800},
      {false, 2, 2, true, true, 5400},   {false, 3, 2, false, false, 6000}, {false, 3, 2, true, false, 4500},
      {true, 4, 0, false, false, 4500},  {false, 9, 1, false, false, 4500}, {true, 0, 3, false, false, 4500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.usb3 << " level " << c.level << " index " << int(c.index) << " skip "
                                    << c.skip << " second " << c.second);
    EXPECT_EQ(LineLengthC014(c.usb3, c.level, c.index, c.skip, c.second), c.line);
  }
}

TEST(ModelC014Arithmetic, WindowsByIndexBinSkipAndBoard) {
  struct Case {
    uint8_t index;
    bool skip, second;
    WindowC014 want;
  } cases[] = {
      {0, false, false, {288, 4383, 32, 3317, 4096, 3286, 0x0241, 3432}},
      {0, true, true, {286, 4385, 32, 3317, 4100, 3286, 0x0241, 3432}},
      {1, false, false, {288, 4381, 32, 3317, 2048, 1644, 0x06C3, 1844}},
      {1, true, false, {288, 4381, 32, 3317, 2048, 1644, 0x02C3, 1844}},
      {1, false, true, {286, 4383, 32, 3317, 2052, 1644, 0x06C3, 1844}},
      {2, false, false, {288, 4377, 32, 3313, 1024, 822, 0x07C7, 1000}},
      {2, true, true, {286, 4379, 32, 3313, 1028, 822, 0x03C7, 1000}},
      {3, false, false, {0, 640, 0, 480, 640, 480, 0x0241, 640}},  // read from the origin
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.index));
    EXPECT_EQ(WindowOfC014(c.index, c.skip, c.second, 640, 480), c.want);
  }
  EXPECT_EQ(RowsOfC014(WindowListC014(cases[1].want)),
            (PairsC014{{0x0100, 0}, {0x0104, 0x0100}, {0x0344, 286}, {0x0348, 4385}, {0x0346, 32}, {0x034A, 3317},
                       {0x0400, 0}, {0x0404, 0x0010}, {0x034C, 4100}, {0x034E, 3286}, {0x3040, 0x0241},
                       {0x300A, 3432}, {0x0104, 0}}));
}

TEST(ModelC014Arithmetic, GainCodesPerChannelFromTheFloor) {
  struct Case {
    uint16_t gain;
    uint16_t green, blue, red;
  } cases[] = {
      {300, 0x3069, 0x3078, 0x407C},
      {100, 0x1069, 0x1078, 0x2052},  // blue 115 -> v 120, red 158 -> v 165
      {50, 0x1069, 0x1069, 0x1069},   // below unity: every channel at the floor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(RowsOfC014(GainListC014(c.gain)), (PairsC014{{0x0104, 0x0100}, {0x3056, c.green}, {0x3058, c.blue},
                                                           {0x305A, c.red}, {0x305C, c.green}, {0x0104, 0}}));
  }
}

TEST(ModelC014Arithmetic, GainToCode3StagesAndFloor) {
  struct Case {
    uint16_t gain, code;
  } cases[] = {
      {0, 0x10AE},    {99, 0x10AE},   {100, 0x10AE},  // v 92 -> 0x1080 + 46: the floor
      {136, 0x10BE},  {137, 0x10BF},                  // v 125, 126
      {139, 0x111F},  {274, 0x113F},                  // v 127 -> 0x1100 + 31; v 252
      {275, 0x119F},  {300, 0x11A2},                  // v 253 -> 0x1180 + 31; v 276
      {547, 0x11BE},  {548, 0x11BF},                  // v 503, 504
      {549, 0x121F},  {1096, 0x123F},                 // v 505 -> 0x1200 + 31; v 1008
      {1097, 0x105C}, {65535, 0x105C},                // beyond the stages
  };
  for (const Case& c : cases) EXPECT_EQ(GainToCode3(c.gain), c.code) << c.gain;
}

TEST(ModelC014Arithmetic, SensorClockSpeedAndLineLengthBy3BB4Resolution) {
  EXPECT_EQ(ExposureOf3BB4(2000000, 0, 4500), (ExposureC014{27999, 4500}));  // (126,000,000 - 1340) / 4500
  EXPECT_EQ(ExposureOf3BB4(2000000, 3, 1800), (ExposureC014{41666, 7200}));  // 166,665 halved twice
  EXPECT_EQ(ExposureOf3BB4(2000000, 9, 1800), ExposureOf3BB4(2000000, 3, 1800));
  EXPECT_EQ(ExposureOf3BB4(100, 0, 4500), (ExposureC014{1, 4500}));  // 6300 - 1340: one line
  EXPECT_EQ(ExposureOf3BB4(20, 0, 4500), (ExposureC014{0, 4500}));   // below the offset
  EXPECT_EQ(ExposureOf3BB4(2000000, 1, 0), (ExposureC014{0, 0}));
  struct Case {
    bool usb3;
    uint8_t index;
    bool skip;
    uint32_t line;
  } cases[] = {{true, 0, false, 4500}, {false, 0, true, 11500}, {true, 1, true, 2500}, {true, 1, false, 3000},
               {false, 1, true, 6000}, {false, 1, false, 6000}, {true, 2, true, 1800}, {true, 2, false, 3600},
               {false, 2, true, 2500}, {false, 2, false, 3600}, {true, 3, false, 0}};
  for (const Case& c : cases) EXPECT_EQ(LineLength3BB4(c.usb3, c.index, c.skip), c.line) << int(c.index);
  EXPECT_EQ(SensorClock3BB4(0), 42);
  EXPECT_EQ(SensorClock3BB4(3), 100);
  EXPECT_EQ(SensorClock3BB4(4), 0) << "no clock write above level 3";
}

TEST(ModelC014Arithmetic, FpgaWindowVersionRange) {
  for (uint16_t v : {0x0500, 0x0A00, 0x0FFF}) EXPECT_TRUE(FpgaWindowC014(v)) << v;
  for (uint16_t v : {0x0000, 0x04FF, 0x1000, 0xFFFF}) EXPECT_FALSE(FpgaWindowC014(v)) << v;
}

// ---- Driver ------------------------------------------------------------------------------

const camsim::Profile& ProfileC014(const std::string& name, uint16_t pid) {
  for (const camsim::FactsFolder& folder : camsim::FactsFolders()) {
    for (const camsim::Profile& p : folder.profiles) {
      if (camsim::NameWithoutOwnId(p.model) == name && p.product_id == pid) return p;
    }
  }
  ADD_FAILURE() << name << " under " << pid;
  return *camsim::FindProfile("SIM-MC014");
}

class ModelC014SimTest : public ostrel::testing::DriverSimTest<CModelC014, RowC014> {
 protected:
  // Plugs the profile `name` under `pid` with `answers` in place of its own and opens
  // `record` on it.
  CModelC014& OpenC014(size_t record, const RowC014& row, const std::string& name, uint16_t pid,
                       std::vector<camsim::Responder> answers = {}) {
    profile_ = ProfileC014(name, pid);
    responders_.clear();
    for (const camsim::Responder& r : profile_.responders) {
      bool replaced = false;
      for (const camsim::Responder& a : answers) replaced = replaced || (a.space == r.space && a.address == r.address);
      if (!replaced) responders_.push_back(r);
    }
    responders_.insert(responders_.end(), answers.begin(), answers.end());
    profile_.responders = responders_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModelC014>(row, Models().at(record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  PairsC014 Writes(size_t mark, camsim::Space space) const {
    PairsC014 out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      if (op.space == space) out.emplace_back(op.address, op.value);
    }
    return out;
  }
  PairsC014 SensorWrites(size_t mark) const { return Writes(mark, camsim::Space::kRegister); }
  PairsC014 FpgaWrites(size_t mark) const { return Writes(mark, camsim::Space::kFpga); }
  static bool HasRun(const PairsC014& all, const PairsC014& run) {
    return std::search(all.begin(), all.end(), run.begin(), run.end()) != all.end();
  }

  camsim::Profile profile_;
  std::vector<camsim::Responder> responders_;
};

struct StartCaseC014 {
  const char* name;
  size_t record;
  const RowC014& (*row)();
  const char* profile;
  uint16_t pid;
  bool second;
};

class ModelC014StartTest : public ModelC014SimTest, public ::testing::WithParamInterface<StartCaseC014> {};

// Every record and board starts at every resolution: the set-up and clock of the board
// and link, the window with the board's columns, the run word, the level's line length,
// streaming on; and no request the camera does not know.
TEST_P(ModelC014StartTest, StartsEveryResolutionWithTheBoardsSetUpClockAndWindow) {
  const StartCaseC014& c = GetParam();
  CModelC014& d = OpenC014(c.record, c.row(), c.profile, c.pid);
  ASSERT_EQ(d.second_board(), c.second);
  const bool usb3 = d.usb3();
  EXPECT_EQ(usb3, c.record == kRecordC014 || c.record == kRecord3014);
  for (uint8_t index = 0; index < 3; ++index) {
    SCOPED_TRACE(int(index));
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(index), S_OK);
    const PairsC014 w = SensorWrites(mark);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w.front(), (std::pair<uint32_t, uint32_t>{0x0103, 0x0100}));
    const PairsC014 setup = c.second ? PairsC014{{0x0100, 0}, {0x31C6, 0x8006}, {0x0112, 0x0C0C}, {0x31C0, 0x06DB},
                                                 {0x3140, 0x2214}, {0x304A, 0x0010}}
                                     : PairsC014{{0x0112, 0x0C0C}, {0x301A, 0x0010}, {0x3064, 0x0805}, {0x31AE, 0x0301}};
    EXPECT_TRUE(HasRun(w, setup));
    EXPECT_TRUE(HasRun(w, RowsOfC014(ClockListC014(usb3, c.second))));
    const PairsC014 clock_tail = c.second ? PairsC014{{0x0306, 66}} : usb3 ? PairsC014{{0x0306, 115}} : PairsC014{{0x0306, 128}};
    EXPECT_TRUE(HasRun(w, clock_tail));
    const OstrelResolution& r = d.PlBase::m_model->info.res[index];
    const WindowC014 window = WindowOfC014(index, d.m_skip != 0, c.second, uint16_t(r.width), uint16_t(r.height));
    EXPECT_TRUE(HasRun(w, RowsOfC014(WindowListC014(window))));
    EXPECT_TRUE(HasRun(w, {{0x301A, c.second ? 0x001Eu : 0x10DEu}}));
    const uint32_t line = LineLengthC014(usb3, d.m_speed, index, d.m_skip != 0, c.second);
    EXPECT_TRUE(HasRun(w, {{0x300C, line}}));
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(PairsC014(w.end() - 2, w.end()), (PairsC014{{0x0100, 0}, {0x0100, 0x0100}}));
    const PairsC014 fpga = FpgaWrites(mark);
    if (c.second) {
      EXPECT_TRUE(HasRun(fpga, {{0x0000, window.width / 4u - 3}}));
    } else {
      EXPECT_TRUE(fpga.empty());
    }
    ASSERT_EQ(d.StopCamera(), S_OK);
  }
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

const StartCaseC014 kBoardsC014[] = {
    {"C014", kRecordC014, RowCModelC014, "SIM-MC014", 0xC014, false},
    {"CB14", kRecordC014, RowCModelC014, "SIM-MC014", 0xCB14, true},
    {"D014", kRecordD014, RowCModelC014, "SIM-MC014-USB2", 0xD014, false},
    {"DB14", kRecordD014, RowCModelC014, "SIM-MC014-USB2", 0xDB14, true},
    {"S3014", kRecord3014, RowCModel3014, "SIM-M3014", 0x3014, false},
    {"S3B14", kRecord3014, RowCModel3014, "SIM-M3014", 0x3B14, true},
    {"S4014", kRecord4014, RowCModel3014, "SIM-M3014-USB2", 0x4014, false},
    {"S4B14", kRecord4014, RowCModel3014, "SIM-M3014-USB2", 0x4B14, true},
};
const StartCaseC014 kBoards3BB4[] = {
    {"S3BB4", kRecord3BB4, RowCModel3BB4, "SIM-M3BB4", 0x3BB4, true},
    {"S4BB4", kRecord4BB4, RowCModel3BB4, "SIM-M3BB4-USB2", 0x4BB4, true},
};
std::string NameOfC014(const ::testing::TestParamInfo<StartCaseC014>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(RecordsAndBoards, ModelC014StartTest, ::testing::ValuesIn(kBoardsC014), NameOfC014);

class Model3BB4StartTest : public ModelC014SimTest, public ::testing::WithParamInterface<StartCaseC014> {};

// 3BB4 starts every resolution with its own table, the second board's window cropped by
// the FPGA, the line length of the resolution with the FPGA's columns, the run word
// 0x001C, then the forced speed's sensor clock and the exposure.
TEST_P(Model3BB4StartTest, StartsEveryResolutionWithItsTableWindowLineLengthAndClock) {
  const StartCaseC014& c = GetParam();
  CModelC014& d = OpenC014(c.record, c.row(), c.profile, c.pid);
  ASSERT_TRUE(d.fpga_window()) << "version 0x0500, read at every open";
  EXPECT_EQ(d.FrameRead().trailer->extra_bytes, 52u);
  const bool usb3 = d.usb3();
  d.m_speed = 1;
  for (uint32_t skip : {0u, 1u}) {
    d.m_skip = skip;
    for (uint8_t index = 0; index < 3; ++index) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " skip " << skip);
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(index), S_OK);
      const PairsC014 w = SensorWrites(mark);
      ASSERT_FALSE(w.empty());
      EXPECT_EQ(w.front(), (std::pair<uint32_t, uint32_t>{0x0103, 0x0100}));
      EXPECT_TRUE(HasRun(w, {{0x0100, 0}, {0x31C6, 0x0002}, {0x0112, 0x0C0C}, {0x31C0, 0x06DB}, {0x0100, 0x0100},
                             {0x0100, 0}, {0x0104, 0x0100}, {0x0300, 4}, {0x0302, 1}, {0x0308, 12}, {0x030A, 1},
                             {0x0304, 8}, {0x0306, 42}, {0x0104, 0}}));
      const OstrelResolution& r = d.PlBase::m_model->info.res[index];
      const WindowC014 window = WindowOfC014(index, skip != 0, true, uint16_t(r.width), uint16_t(r.height));
      PairsC014 tail = RowsOfC014(WindowListC014(window, false));
      tail.insert(tail.end(), {{0x300C, LineLength3BB4(usb3, index, skip != 0)}, {0x301A, 0x001C}, {0x0100, 0},
                               {0x0306, 60}, {0x0100, 0x0100}});
      EXPECT_TRUE(HasRun(w, tail));
      EXPECT_EQ(w.back().first, 0x3012u) << "the forced speed ends with the exposure";
      EXPECT_EQ(FpgaWrites(mark), (PairsC014{{0xA200, r.width / 4}, {0xA400, r.height}, {0xA600, 1}, {0xA800, 0},
                                             {0x0000, (r.width + 4) / 4 - 3}}));
      EXPECT_EQ(d.line_length(), LineLength3BB4(usb3, index, skip != 0));
      ASSERT_EQ(d.StopCamera(), S_OK);
    }
  }
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model3BB4StartTest, ::testing::ValuesIn(kBoards3BB4), NameOfC014);

// Speed by the sensor clock with the line length untouched (no clock above level 3);
// gain by its own code; the still at the level-0 clock and its run word.
TEST_F(ModelC014SimTest, Camera3BB4SpeedGainAndStill) {
  CModelC014& d = OpenC014(kRecord3BB4, RowCModel3BB4(), "SIM-M3BB4", 0x3BB4);
  d.m_skip = 1;
  ASSERT_EQ(d.StartCamera(2), S_OK);
  ASSERT_EQ(d.line_length(), 1800u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(2, false), S_OK);
  ASSERT_EQ(d.SetSpeedInternal(5, false), S_OK);
  EXPECT_EQ(SensorWrites(mark), (PairsC014{{0x0100, 0}, {0x0306, 80}, {0x0100, 0x0100}, {0x0100, 0}, {0x0100, 0x0100}}));
  EXPECT_EQ(d.line_length(), 1800u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(300), S_OK);
  EXPECT_EQ(SensorWrites(mark), RowsOfC014(GainListC014(300, GainToCode3)));
  d.m_speed = 3;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  EXPECT_EQ(SensorWrites(mark), (PairsC014{{0x300C, 7200}, {0x3012, 41666}})) << "150 clocks at level 3";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  const PairsC014 w = SensorWrites(mark);
  ASSERT_GE(w.size(), 5u);
  EXPECT_EQ(PairsC014(w.begin(), w.begin() + 4), (PairsC014{{0x300C, 4500}, {0x0100, 0}, {0x0306, 42}, {0x0100, 0x0100}}));
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x301A, 0x001C}));
  EXPECT_TRUE(HasRun(FpgaWrites(mark), {{0x0000, 1022}}));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

// The constructor gives the pipeline the sensor's 8-bit linear table (samples of each
// stretch of it, which presses the dark end down).
TEST_F(ModelC014SimTest, ThePipelineHasTheSensorsLinearTable) {
  CModelC014& d = OpenC014(kRecord3BB4, RowCModel3BB4(), "SIM-M3BB4", 0x3BB4);
  ASSERT_NE(d.m_linear8, nullptr);
  const std::pair<int, int> samples[] = {{0, 0},    {9, 0},     {10, 1},    {31, 17},   {36, 21},  {63, 53},
                                         {95, 88},  {104, 96},  {159, 155}, {160, 155}, {191, 186}, {192, 187},
                                         {223, 222}, {224, 224}, {255, 255}};
  for (const auto& [in, out] : samples) EXPECT_EQ(d.m_linear8[in], out) << in;
}

// C014 and 3014 take any id of high byte 0x2E, 3BB4 only 0x2E01 (0x2E05 starts the
// others, not it); any other id ends the start after just over 3 s with 0x8007001F and
// the time-out line, nothing written after the wait.
TEST_F(ModelC014SimTest, TheChipIdEachRowTakes) {
  struct Case {
    size_t record;
    const RowC014& (*row)();
    const char* profile;
    uint16_t pid;
    uint32_t id;
    bool starts;
  } cases[] = {
      {kRecordC014, RowCModelC014, "SIM-MC014", 0xC014, 0x2E05, true},
      {kRecordC014, RowCModelC014, "SIM-MC014", 0xCB14, 0x2E00, true},
      {kRecord3014, RowCModel3014, "SIM-M3014", 0x3014, 0x2EFF, true},
      {kRecord3014, RowCModel3014, "SIM-M3014", 0x3014, 0x2E05, true},
      {kRecord3BB4, RowCModel3BB4, "SIM-M3BB4", 0x3BB4, 0x2E01, true},
      {kRecord3014, RowCModel3014, "SIM-M3014", 0x3014, 0x2F01, false},
      {kRecordC014, RowCModelC014, "SIM-MC014", 0xC014, 0x002E, false},
      {kRecord3BB4, RowCModel3BB4, "SIM-M3BB4", 0x3BB4, 0x2E05, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.profile << " id " << std::hex << c.id);
    CModelC014& d = OpenC014(c.record, c.row(), c.profile, c.pid,
                             {{camsim::Space::kSensor, 0x0000, camsim::ResponderKind::kConstant, c.id}});
    TraceCapture trace;
    const size_t mark = cam->trace().Mark();
    const uint64_t start = win::TickCount64();
    if (c.starts) {
      EXPECT_EQ(d.StartCamera(0), S_OK);
    } else {
      EXPECT_EQ(d.StartCamera(0), kIdTimeoutC014);
      EXPECT_GT(win::TickCount64() - start, 3000u);
      char line[64];
      std::snprintf(line, sizeof line, "InitSensor: chipid timeout, chipid = 0x%04x", c.id);
      EXPECT_TRUE(trace.Contains(line));
      EXPECT_TRUE(SensorWrites(mark).empty());
      EXPECT_TRUE(FpgaWrites(mark).empty());
    }
    driver.reset();
  }
  // A sensor that never answers shows as 0xFFFF.
  CModelC014& d = OpenC014(kRecordC014, RowCModelC014(), "SIM-MC014", 0xC014);
  cam->SetFaults({.stall_request = 0x0A});
  TraceCapture trace;
  EXPECT_EQ(d.StartCamera(0), kIdTimeoutC014);
  EXPECT_TRUE(trace.Contains("InitSensor: chipid timeout, chipid = 0xffff"));
}

TEST_F(ModelC014SimTest, ExposureDoublesTheLineLengthPastSixteenBitsAndWritesItBack) {
  CModelC014& d = OpenC014(kRecordC014, RowCModelC014(), "SIM-MC014", 0xC014);
  d.m_speed = 3;
  d.m_skip = 1;
  ASSERT_EQ(d.StartCamera(2), S_OK);
  ASSERT_EQ(d.line_length(), 1800u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  EXPECT_EQ(SensorWrites(mark), (PairsC014{{0x300C, 3600}, {0x3012, 53238}}));
  EXPECT_EQ(d.line_length(), 1800u) << "the level's line length stays";
  // Back to a short exposure: the level's line length is written again, then only lines.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(SensorWrites(mark), (PairsC014{{0x300C, 1800}, {0x3012, 531}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);
  EXPECT_EQ(SensorWrites(mark), (PairsC014{{0x3012, 53238}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(300), S_OK);
  EXPECT_EQ(SensorWrites(mark), RowsOfC014(GainListC014(300)));
  // A level above 3 runs at 4500; a failed write is answered and keeps C014's fields.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(7, false), S_OK);
  EXPECT_EQ(SensorWrites(mark), (PairsC014{{0x300C, 4500}}));
  cam->SetFaults({.stall_request = 0x0B});
  EXPECT_TRUE(FAILED(d.SetSpeedInternal(0, false)));
  EXPECT_EQ(d.line_length(), 4500u);
}

// 3014's second board crops by the FPGA window from version 0x0500 to 0x0FFF and its
// frames end with 52 bytes; 0x04FF and 0x1000 run as C014 and have no version to tell.
TEST_F(ModelC014SimTest, TheFpgaWindowHoldsWithinItsVersionRange) {
  struct Case {
    uint16_t version;
    bool window;
  } cases[] = {{0x0500, true}, {0x0FFF, true}, {0x04FF, false}, {0x1000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    CModelC014& d = OpenC014(kRecord3014, RowCModel3014(), "SIM-M3014", 0x3B14,
                             {{camsim::Space::kFpga, 0xFEFF, camsim::ResponderKind::kConstant, c.version}});
    EXPECT_EQ(d.fpga_version(), c.version);
    EXPECT_EQ(d.fpga_window(), c.window);
    uint16_t v = 0;
    EXPECT_EQ(d.ReadFpgaVersion(&v), c.window ? S_OK : E_NOTIMPL);
    d.m_skip = 0;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(1), S_OK);
    const PairsC014 fpga = FpgaWrites(mark);
    if (c.window) {
      EXPECT_EQ(v, c.version);
      EXPECT_EQ(fpga, (PairsC014{{0x2000, 1}, {0xA200, 512}, {0xA400, 1644}, {0xA600, 1}, {0xA800, 0}, {0x0000, 510}}));
      EXPECT_EQ(d.FrameRead().trailer->extra_bytes, 52u);
    } else {
      EXPECT_EQ(fpga, (PairsC014{{0x0000, 510}}));
      EXPECT_EQ(d.FrameRead().trailer, nullptr);
    }
    // The bin/skip change rewrites the window with the readout mode off meanwhile.
    const size_t bin = cam->trace().Mark();
    d.m_skip = 1;
    ASSERT_EQ(d.SetBinSkipMode(1), S_OK);
    EXPECT_TRUE(HasRun(SensorWrites(bin), {{0x3040, 0x02C3}}));
    if (c.window) {
      EXPECT_EQ(FpgaWrites(bin), (PairsC014{{0x2000, 1}, {0xA200, 512}, {0xA400, 1644}, {0xA600, 1}, {0xA800, 0},
                                            {0x0000, 510}, {0x2000, 0}, {0x2000, 1}}));
    }
    driver.reset();
  }
  // The first board reads no version at all.
  CModelC014& d = OpenC014(kRecord3014, RowCModel3014(), "SIM-M3014", 0x3014);
  EXPECT_EQ(d.fpga_version(), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

// Live frames are one read of width x height (+ 52 with the FPGA window); a still reads
// two and keeps the second.
TEST_F(ModelC014SimTest, FramesAndTheStillsTwoReads) {
  CModelC014& d = OpenC014(kRecord3014, RowCModel3014(), "SIM-M3014", 0x3B14);
  ASSERT_TRUE(d.fpga_window());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  camsim::FrameStream stream(*cam);
  stream.Start();
  ASSERT_EQ(stream.FrameBytes(), size_t(4096) * 3286 + 52);
  std::vector<uint8_t> buffer(stream.FrameBytes() + 16, 0);
  for (uint8_t still : {0, 1}) {
    SCOPED_TRACE(int(still));
    PlbFrame f;
    f.data = buffer.data();
    f.still = still;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.ReadFrame(f, 4096, 3286, nullptr), 1);
    EXPECT_EQ(cam->trace().CountSince(mark, camsim::OpKind::kFrame), still != 0 ? 2u : 1u);
  }
}

// The still switch runs level 0's line length with the exposure again, the still's
// window, and the run word; its end restores the level.
TEST_F(ModelC014SimTest, StillSwitchAndItsEndThenStop) {
  CModelC014& d = OpenC014(kRecordC014, RowCModelC014(), "SIM-MC014", 0xCB14);
  d.m_speed = 2;
  d.m_skip = 0;
  ASSERT_EQ(d.StartCamera(2), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  PairsC014 w = SensorWrites(mark);
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w.front(), (std::pair<uint32_t, uint32_t>{0x300C, 5700}));
  EXPECT_EQ(w[1].first, 0x3012u);
  ASSERT_TRUE(d.pipeline8());
  EXPECT_EQ(w[1].second, ExposureOfC014(PipelineExposure3m(d.pipeline8()), true, 5700).lines)
      << "the 8-bit pipeline's exposure at level 0";
  EXPECT_TRUE(HasRun(w, RowsOfC014(WindowListC014(WindowOfC014(0, false, true, 4096, 3286)))));
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x301A, 0x001E}));
  EXPECT_EQ(FpgaWrites(mark), (PairsC014{{0x0000, 1022}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(2, 0, 0), S_OK);
  EXPECT_TRUE(HasRun(SensorWrites(mark), {{0x300C, 2700}})) << "level 2, index 2 binned, second board";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(SensorWrites(mark), (PairsC014{{0x0100, 0}}));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
