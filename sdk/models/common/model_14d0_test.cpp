// The frame-memory cameras 14D0 and 14AB on the 0x2210 sensor: the arithmetic against
// the cameras' numbers (the exposure that lengthens the line beyond the longest frame,
// with a zero line length and the 48-bit frame period; the timing by member and mode;
// line lengths; gain codes with the floor; black level; window words; start tables;
// regions), then the driver on all four records' simulated cameras: open, start at both
// indexes and depths with the sensor started again and stamped frames, exposure, gain,
// speed, black level, depth, the trigger-mode switch and the two-frame software trigger,
// the flush without a stream reset, realtime, regions, stop. These cameras have neither
// a frame-rate control nor a conversion gain: no precise value reaches the arithmetic,
// so the zero-divisor rows are the line length's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/sensor/capability.h"
#include "models/common/pair_sensor_sim_test.h"
#include "models/common/uncooled_sim_test.h"
#include "models/frame/gain_codes.h"
#include "models/common/model_14d0.h"

namespace ostrel::models::uncooled_b {

void PrintTo(const Exposure2210& e, std::ostream* out) {
  *out << "{f " << e.line << ", n " << e.lines << ", v " << e.frame << ", P " << e.period << "}";
}
void PrintTo(const GainCodes2210& g, std::ostream* out) {
  *out << std::hex << "{0x" << int(g.coarse) << ", 0x" << int(g.fine) << "}" << std::dec;
}

namespace {

using Values = std::vector<uint32_t>;

constexpr Timing2210 k14D0Full{144000000, 1106, 2222};
constexpr Timing2210 k14D0Binned{144000000, 560, 2200};
constexpr Timing2210 k14ABFast{378400000, 1196, 2100};
constexpr Timing2210 k14ABFull{229333333, 1106, 2222};
constexpr Timing2210 k14ABBinned{229333333, 560, 2200};
constexpr LineTime2210 kFloor = LineTime2210::kFloorPlus72;
constexpr LineTime2210 kRound = LineTime2210::kRounded;

// ---- Arithmetic -------------------------------------------------------------------------

// Worked by hand from the cameras' rules: e and l are the longest frame's time per clock
// of line length and at L, f the line, n = t / (line time), v the frame, P the period.
TEST(Model14D0Arithmetic, ExposureLengthensTheLineBeyondTheLongestFrame) {
  const struct {
    const char* name;
    uint32_t time_us;
    uint32_t line;
    Timing2210 timing;
    LineTime2210 rule;
    Exposure2210 want;
  } cases[] = {
      // 14D0 at index 0, speed 2: e 447, l 994114, line time 15 us.
      {"short: the frame stays m0, n unclamped", 1000, 2222, k14D0Full, kFloor, {2222, 66, 1106, 462453}},
      {"0 us", 0, 2222, k14D0Full, kFloor, {2222, 0, 1106, 462453}},
      {"speed 0: line time 62 us", 100000, 8888, k14D0Full, kFloor, {8888, 1612, 1612, 2693064}},
      {"t = l: the line kept, v at its top", 994114, 2222, k14D0Full, kFloor, {2222, 66274, 0xFFFB, 27303519}},
      {"one past l: the line grows by one, made even", 994115, 2222, k14D0Full, kFloor,
       {2224, 66274, 0xFFFB, 27328095}},
      {"10 s: f 22370", 10000000, 2222, k14D0Full, kFloor, {22370, 64516, 64516, 270621075}},
      {"1000 s: the period past 32 bits", 1000000000, 2222, k14D0Full, kFloor,
       {2237136, 64366, 64366, 27000833310ull}},
      {"the longest time", 0xFFFFFFFFu, 2222, k14D0Full, kFloor, {9608426, 64368, 64368, 115971299713ull}},
      {"USB 2 line, 1 s", 1000000, 22220, k14D0Full, kFloor, {22220, 6493, 6493, 27068126}},
      {"index 1: m0 560", 1000, 2200, k14D0Binned, kFloor, {2200, 66, 560, 232650}},
      {"line length 0, 0 us: no division", 0, 0, k14D0Full, kFloor, {0, 0, 1106, 0}},
      {"line length 0, 1000 us: line time 0, no division", 1000, 0, k14D0Full, kFloor, {4, 0, 1106, 832}},
      // 14AB: rounded line times.
      {"14AB fast readout", 1000, 2100, k14ABFast, kRound, {2100, 166, 1196, 179809}},
      {"14AB deep or triggered", 1000, 2222, k14ABFull, kRound, {2222, 100, 1106, 290377}},
      {"14AB index 1, 20 ms", 20000, 2200, k14ABBinned, kRound, {2200, 2000, 2000, 519059}},
      {"14AB 10 s", 10000000, 2100, k14ABFast, kRound, {58824, 64516, 64516, 270808036}},
      {"14AB 1000 s", 1000000000, 2222, k14ABFull, kRound, {3558720, 64441, 64441, 27000986292ull}},
      {"14AB line length 0, 5 us", 5, 0, k14ABFast, kRound, {2, 0, 1196, 171}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf2210(c.time_us, c.line, c.timing, c.rule), c.want);
  }
}

// Over the whole range the frame stays within [m0, 0xFFFB], the line is even and never
// shorter than L, and longer exactly where the exposure outlasts the longest frame.
TEST(Model14D0Arithmetic, ALongExposureGrowsTheLineNeverTheFrame) {
  const struct {
    Timing2210 timing;
    LineTime2210 rule;
    uint32_t line;
    uint32_t l;  // the longest frame's time at that line
  } members[] = {{k14D0Full, kFloor, 2222, 994114}, {k14ABFast, kRound, 2100, 357039}, {k14ABBinned, kRound, 8800, 2493073}};
  for (const auto& m : members) {
    SCOPED_TRACE(::testing::Message() << "D " << m.timing.clock_hz << ", L " << m.line);
    std::vector<uint64_t> times = {0, m.l, m.l + 1};
    for (uint64_t t = 1; t <= 0xFFFFFFFFull; t = t * 3 + 7) times.push_back(t);
    for (const uint64_t t : times) {
      const Exposure2210 e = ExposureOf2210(uint32_t(t), m.line, m.timing, m.rule);
      EXPECT_GE(e.frame, m.timing.min_frame) << t;
      EXPECT_LE(e.frame, 0xFFFBu) << t;
      EXPECT_EQ(e.line % 2, 0u) << t;
      EXPECT_EQ(e.line > m.line, t > m.l) << t;
    }
  }
}

TEST(Model14D0Arithmetic, ExposureListCarriesLineFrameLinesAndThe48BitPeriod) {
  using Row = std::pair<uint16_t, uint16_t>;
  const auto rows = [](const HwList& l) {
    std::vector<std::pair<uint16_t, Row>> v;
    for (const HwTriple& t : l.triples()) v.push_back({t.target, {t.reg, t.value}});
    return v;
  };
  const uint16_t s = kTargetSensor2210;
  const uint16_t f = kTargetFpga;
  // 10 s at 14D0's index 0: f 22370 (0x5762), n = v = 64516 (0xFC04), P 0x10215993.
  EXPECT_EQ(rows(ExposureList2210({22370, 64516, 64516, 0x10215993})),
            (std::vector<std::pair<uint16_t, Row>>{{s, {0x320C, 0x2B}}, {s, {0x320D, 0xB1}}, {s, {0x322E, 0xFC}},
                                                   {s, {0x322F, 0x04}}, {s, {0x3230, 0}},    {s, {0x3231, 4}},
                                                   {s, {0x320E, 0xFC}}, {s, {0x320F, 0x08}}, {s, {0x3E00, 0x0F}},
                                                   {s, {0x3E01, 0xC0}}, {s, {0x3E02, 0x40}}, {f, {0x0700, 0}},
                                                   {f, {0x0500, 0x1021}}, {f, {0x0600, 0x5993}}, {s, {0x0100, 1}}}));
  // 1000 s: the sensor's line stops at 0x1FFFF; the period keeps its bits 32-47.
  const HwList longest = ExposureList2210({2237136, 64366, 64366, 27000833310ull});
  ASSERT_EQ(longest.triples().size(), 15u);
  EXPECT_EQ(longest.triples()[0].value, 0xFFu);
  EXPECT_EQ(longest.triples()[1].value, 0xFFu);
  EXPECT_EQ(longest.triples()[11].value, 6u);  // 27000833310 = 0x6_4960_051E
  EXPECT_EQ(longest.triples()[12].value, 0x4960u);
  EXPECT_EQ(longest.triples()[13].value, 0x051Eu);
  // A period past 48 bits is the largest 48-bit count, not its low bits.
  const HwList saturated = ExposureList2210({2, 1, 1106, 0x1000000000001ull});
  EXPECT_EQ((Values{saturated.triples()[11].value, saturated.triples()[12].value, saturated.triples()[13].value}),
            (Values{0xFFFF, 0xFFFF, 0xFFFF}));
}

TEST(Model14D0Arithmetic, TimingByMemberAndModeAndLineLengths) {
  const struct {
    const char* name;
    Timing2210 (*timing)(const Mode2210&);
    Mode2210 mode;
    Timing2210 want;
  } cases[] = {
      {"14D0 index 0", &Timing14D0, {0, false, false}, k14D0Full},
      {"14D0 index 0 deep, triggered", &Timing14D0, {0, true, true}, k14D0Full},
      {"14D0 index 1", &Timing14D0, {1, false, false}, k14D0Binned},
      {"14AB index 0, 8 bits, video", &Timing14AB, {0, false, false}, k14ABFast},
      {"14AB index 0 deep", &Timing14AB, {0, true, false}, k14ABFull},
      {"14AB index 0 triggered", &Timing14AB, {0, false, true}, k14ABFull},
      {"14AB index 1", &Timing14AB, {1, false, false}, k14ABBinned},
      {"14AB index 1 deep", &Timing14AB, {1, true, true}, k14ABBinned},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Timing2210 t = c.timing(c.mode);
    EXPECT_EQ((Values{t.clock_hz, t.min_frame, t.base_line}),
              (Values{c.want.clock_hz, c.want.min_frame, c.want.base_line}));
  }
  const struct {
    uint32_t c;
    uint16_t level;
    bool usb3;
    uint32_t want;
  } lines[] = {{2222, 0, true, 8888}, {2222, 1, true, 4444}, {2222, 2, true, 2222}, {2222, 9, true, 2222},
               {2100, 2, true, 2100}, {2200, 0, false, 88000}, {2222, 0, false, 88880}, {2100, 2, false, 21000}};
  for (const auto& l : lines) {
    SCOPED_TRACE(::testing::Message() << "c " << l.c << ", speed " << l.level << (l.usb3 ? "" : ", USB 2"));
    EXPECT_EQ(LineLength2210(l.c, l.level, l.usb3), l.want);
  }
}

TEST(Model14D0Arithmetic, GainCodesFromUnityWithTheFloor) {
  const struct {
    uint32_t gain;
    GainCodes2210 want;
  } cases[] = {
      {100, {0x03, 0x40}},  {352, {0x03, 0x46}},  {2620, {0x07, 0x40}}, {139, {0x03, 0x40}},
      {140, {0x03, 0x41}},  {2619, {0x03, 0x7E}}, {5140, {0x23, 0x40}}, {7660, {0x27, 0x40}},
      {10180, {0x2F, 0x40}}, {12700, {0x3F, 0x40}}, {15000, {0x3F, 0x79}}, {65535, {0x3F, 0x7C}},
      // Below unity counts as unity: no code below 0x40.
      {0, {0x03, 0x40}},    {50, {0x03, 0x40}},   {99, {0x03, 0x40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeOf(kCoarseFine2210, c.gain), c.want);
  }
}

TEST(Model14D0Arithmetic, BlackLevelWindowsAndTables) {
  const struct {
    int32_t level;
    bool deep;
    uint16_t mask;
    std::array<uint16_t, 2> want;
  } blacks[] = {{0x3FF, true, 0xFF, {0xFF, 0x03}}, {0x20, false, 0xFF, {0x00, 0x02}}, {0xFFF, false, 0xFF, {0xF0, 0xFF}},
                {0xFFF, false, 3, {0xF0, 0x03}},   {0x1FFF, true, 3, {0xFF, 0x03}}};
  for (const auto& b : blacks) {
    SCOPED_TRACE(::testing::Message() << b.level << (b.deep ? " deep" : "") << " mask " << b.mask);
    EXPECT_EQ(BlackLevel2210(b.level, b.deep, b.mask), b.want);
  }

  const auto words = [](const HwList& l) {
    Values v;
    for (const HwTriple& t : l.triples()) {
      EXPECT_EQ(t.target, kTargetFpga);
      v.push_back(uint32_t(t.reg) << 16 | t.value);
    }
    return v;
  };
  EXPECT_EQ(words(WindowList14D0(0, 1024, 512, 64, 8)), (Values{0x08000100, 0x09000200, 0x0A000010, 0x0B000009}));
  EXPECT_EQ(words(WindowList14D0(1, 1024, 512, 64, 8)), (Values{0x08000100, 0x09000200, 0x0A000010, 0x0B000008}));
  EXPECT_EQ(words(WindowList14AB(0, 1920, 1080, 0, 0)), (Values{0x080001E0, 0x09000438, 0x0A000000, 0x0B000000}));

  const struct {
    const char* name;
    std::span<const HwTriple> (*table)(const Mode2210&);
    Mode2210 mode;
    size_t rows;
  } tables[] = {
      {"14D0 index 0", &StartTable14D0, {0, false, false}, 293}, {"14D0 index 0 deep", &StartTable14D0, {0, true, false}, 293},
      {"14D0 index 1", &StartTable14D0, {1, false, false}, 290}, {"14D0 index 1 deep", &StartTable14D0, {1, true, true}, 290},
      {"14AB fast", &StartTable14AB, {0, false, false}, 337},    {"14AB index 0 deep", &StartTable14AB, {0, true, false}, 293},
      {"14AB index 1", &StartTable14AB, {1, false, false}, 290},
  };
  std::vector<const HwTriple*> seen;
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    const std::span<const HwTriple> rows = t.table(t.mode);
    ASSERT_EQ(rows.size(), t.rows);
    const HwTriple head[] = {{kTargetSensor2210, 0x0103, 1}, {kTargetSensor2210, 0x0100, 0},
                             {kTargetSensor2210, 0x36E9, 0x80}, {kTargetSensor2210, 0x36F9, 0x80}};
    const HwTriple tail[] = {{kTargetSensor2210, 0x4827, 0x42}, {kTargetSensor2210, 0x4818, 0},
                             {kTargetSensor2210, 0x4819, 0x80}};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(rows[i], head[i]);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(rows[rows.size() - 3 + i], tail[i]);
    // The placeholders keep to a bank no body writes.
    for (size_t i = 4; i < rows.size() - 3; ++i) {
      EXPECT_EQ(rows[i].target, kTargetSensor2210);
      EXPECT_TRUE(rows[i].reg >= 0x3300 && rows[i].reg < 0x3600) << i;
    }
    for (const HwTriple* other : seen) EXPECT_NE(other, rows.data());
    seen.push_back(rows.data());
  }
  // 14AB in a trigger mode at 8 bits takes the deep table.
  EXPECT_EQ(StartTable14AB({0, false, true}).data(), StartTable14AB({0, true, false}).data());
  EXPECT_EQ(StartTable14AB({1, true, true}).data(), StartTable14AB({1, false, false}).data());
}

TEST(Model14D0Arithmetic, RegionsKeep256By32AtBothIndexes) {
  const struct {
    const char* name;
    RoiRect in;
    uint8_t index;
    RoiRect want;
  } cases[] = {
      {"rounded out to 16 x 4", {17, 13, 1017, 513}, 0, {16, 12, 1024, 516}},
      {"all zero: index 0's whole frame", {0, 0, 0, 0}, 0, {0, 0, 1920, 1080}},
      {"all zero: index 1's whole frame", {0, 0, 0, 0}, 1, {0, 0, 960, 540}},
      {"grown to 256 x 32", {100, 100, 120, 110}, 0, {96, 100, 352, 132}},
      {"grown at index 1 too", {17, 13, 40, 20}, 1, {16, 12, 272, 44}},
      {"toward the top left at index 1's corner", {940, 530, 950, 536}, 1, {704, 504, 960, 536}},
  };
  for (const FrameMemory2210Row* row : {&kCModel14D0, &kCModel14AB}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const RoiGrid& grid = c.index == 1 ? row->binned_grid : row->full_grid;
      const FrameMemorySize s = row->sizes[c.index];
      uncooled_a::testing::ExpectRect(AlignRegion(c.in, grid, s.width, s.height), c.want);
    }
  }
}

// ---- Driver on the simulated camera -------------------------------------------------------

using Record = onboard_isp::testing::PairRecord<FrameMemory2210Row>;
const Record kRecords[] = {{"M14D0", 446, "SIM-M14D0", &kCModel14D0, true},
                           {"M14D0_USB2", 447, "SIM-M14D0-USB2", &kCModel14D0, false},
                           {"M14AB", 448, "SIM-M14AB", &kCModel14AB, true},
                           {"M14AB_USB2", 449, "SIM-M14AB-USB2", &kCModel14AB, false}};

constexpr FrameMemorySize kSizes[] = {{1920, 1080}, {960, 540}};

class Model14D0DriverTest : public onboard_isp::testing::PairSensorSimTest<CFrameMemory2210, FrameMemory2210Row> {
 protected:
  Values LegacySteps(size_t mark) const {
    Values v;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest))
      if (op.request == 0x01) v.push_back(op.wire_value);
    return v;
  }
  uint32_t SensorFrame() const { return I2c(0x320E) << 8 | I2c(0x320F); }
  uint32_t SensorLine() const { return (I2c(0x320C) << 9) | (I2c(0x320D) << 1); }
  uint64_t Period() const { return uint64_t(Reg(0x0700)) << 32 | Reg(0x0500) << 16 | Reg(0x0600); }
  uint32_t Lines() const { return I2c(0x3E00) << 12 | I2c(0x3E01) << 4 | I2c(0x3E02) >> 4; }
  // The camera holds the exposure `t` makes at the driver's line length and mode.
  void ExpectTheExposure(CFrameMemory2210& d, uint32_t t) {
    const Exposure2210 e =
        ExposureOf2210(t, d.line_length(), d.member().timing(d.mode()), d.member().line_time);
    EXPECT_EQ(SensorFrame(), e.frame + 4);
    EXPECT_EQ(SensorLine(), std::min<uint32_t>(e.line, 0x1FFFF) & ~1u);
    EXPECT_EQ(Lines(), e.lines);
    EXPECT_EQ(Period(), e.period);
    EXPECT_EQ(I2c(0x0100), 1u);
  }
  uint32_t LineOf(CFrameMemory2210& d, uint16_t level) const {
    return LineLength2210(d.member().timing(d.mode()).base_line, level, P().usb3);
  }
  // Two frames with the 68-byte trailer, counted, and stamped in ticks of 100 MHz: the
  // simulator's own period (33 ms) apart.
  void ExpectStampedFrames(CFrameMemory2210& d, uint32_t w, uint32_t h, bool deep) {
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, 68u);
      EXPECT_EQ(f.info.flag & 3u, 3u);
    }
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1500.0);
  }
  // The restart after `mark` (a start's window and speed before it): bLegacyInit 0
  // first and 3 last, frames stopped twice with the depth between, the readout mode and
  // the mode's start table, the trigger input's mode and the sensor streaming, then the
  // mode's own stream start and the closing flush (a start's 0xEE00 after it).
  void ExpectTheRestart(CFrameMemory2210& d, size_t mark, bool start) {
    using Write = std::pair<uint32_t, uint32_t>;
    const Mode2210 m = d.mode();
    EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
    auto fpga = Writes(mark);
    const auto first = std::find(fpga.begin(), fpga.end(), Write{0x0100, 0});
    ASSERT_NE(first, fpga.end());
    fpga.erase(fpga.begin(), first);
    ASSERT_GE(fpga.size(), 6u);
    EXPECT_EQ(fpga[0], (Write{0x0100, 0}));
    EXPECT_EQ(fpga[1], (Write{0x0200, m.deep ? 1u : 0u}));
    EXPECT_EQ(fpga[2], (Write{0x0100, 0}));
    EXPECT_EQ(fpga[3], (Write{0x0400, m.index}));
    if (start) {
      EXPECT_EQ(fpga.back(), (Write{0xEE00, 1}));
      fpga.pop_back();
    }
    EXPECT_EQ(fpga[fpga.size() - 2], (Write{0xB200, 1}));
    EXPECT_EQ(fpga.back(), (Write{0xB200, 0}));
    const std::span<const HwTriple> table = d.member().start_table(m);
    EXPECT_EQ(SensorWrites(mark, table[4].reg), Values{table[4].value});  // this mode's table
    EXPECT_EQ(SensorWrites(mark, 0x4819), Values{0x80});
    EXPECT_EQ(SensorWrites(mark, 0x3222), Values{m.trigger ? 2u : 0u});
    if (m.trigger) {
      EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
      EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0}));  // frames come from the trigger
    } else {
      EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
      EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0, 0xFFFF}));
    }
    EXPECT_EQ(ValuesOf(mark, 0xEE00), start ? (Values{1, 1}) : Values{1});
    EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0, 1, 0}));
    EXPECT_EQ(StreamResets(mark), 0u);
    ExpectTheExposure(d, d.PlbGetExpoTime());
  }
};

TEST_P(Model14D0DriverTest, OpensOnTheChipIdAndReadsTheVersionWordOnDemand) {
  CFrameMemory2210& d = OpenRecord();
  const ModelRecord& r = *Models().at(P().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, P().usb3);
  EXPECT_EQ(&d.frame_row(), &R().frame);
  EXPECT_EQ(d.frame_row().chip_id, 0x2210);
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
  EXPECT_EQ(d.line_length(), 500u);
  EXPECT_EQ(d.ring_count(), 0u);
  EXPECT_EQ(d.GetCaps() & kCapReload, kCapReload);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0102);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // read when asked, as two requests
  Unplug();
  // 1487's chip id is not these cameras'.
  EXPECT_EQ(OpenWithChipId(P().record, P().model, R(), 0x662C), HRESULT(0x8007001F));
  EXPECT_GE(Reads(0, 0xFF00), 20u);
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
}

TEST_P(Model14D0DriverTest, StartsAtEveryIndexAndDepthWithTheSensorStartedAgain) {
  for (uint8_t index = 0; index < 2; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const FrameMemorySize s = kSizes[index];
      CFrameMemory2210& d = Started(index, format);
      const bool deep = d.PlbIsHighDepth();
      EXPECT_EQ(deep, format != 0);
      // The window first (the sensor untouched until the restart), 0xEE00 last.
      EXPECT_EQ(Writes(0)[0], (std::pair<uint32_t, uint32_t>{0x0800, s.width / 4u}));
      EXPECT_EQ(Writes(0).back(), (std::pair<uint32_t, uint32_t>{0xEE00, 1}));
      EXPECT_EQ(ValuesOf(0, 0x0B00).front(), index == 0 && P().row == &kCModel14D0 ? 1u : 0u);
      EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0A00)}), (Values{s.width / 4u, s.height, 0}));
      EXPECT_EQ(d.window_height(), s.height);
      EXPECT_EQ(Reg(0xB600), FrameRingOf(s.width, s.height, deep, false).count);
      EXPECT_EQ(d.line_length(), LineOf(d, d.m_speed));
      ExpectTheRestart(d, 0, true);
      ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
      ExpectTheExposure(d, 1000);
      EXPECT_EQ(SensorFrame(), d.member().timing(d.mode()).min_frame + 4);
      ExpectStampedFrames(d, s.width, s.height, deep);
      // The stop: frames stopped, nothing else.
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x0100, 0}}));
      EXPECT_TRUE(Writes(mark, camsim::Space::kSonyI2c).empty());
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

TEST_P(Model14D0DriverTest, ExposureGainSpeedAndBlackLevel) {
  CFrameMemory2210& d = Started(0, 0);
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(d.line_length(), LineOf(d, level));
    EXPECT_EQ(ValuesOf(mark, 0xB600).size(), 1u);  // the ring follows
    ExpectTheExposure(d, d.PlbGetExpoTime());
  }
  EXPECT_EQ(d.line_length(), d.member().timing(d.mode()).base_line * (P().usb3 ? 1u : 10u));
  // Ten seconds: the line grows, the frame stays within the sensor's.
  ASSERT_EQ(d.SetExpoTimeInternal(10000000), S_OK);
  ExpectTheExposure(d, 10000000);
  EXPECT_GT(SensorLine(), d.line_length());
  EXPECT_LE(SensorFrame() - 4, 0xFFFBu);
  // 1000 s: the period's bits 32-47 reach 0x0700.
  ASSERT_EQ(d.SetExpoTimeInternal(1000000000), S_OK);
  ExpectTheExposure(d, 1000000000);
  EXPECT_EQ(Reg(0x0700), 6u);
  // Gains.
  const struct {
    uint16_t gain;
    uint32_t coarse, fine;
  } gains[] = {{100, 0x03, 0x40}, {352, 0x03, 0x46}, {2620, 0x07, 0x40}, {15000, 0x3F, 0x79}};
  for (const auto& g : gains) {
    SCOPED_TRACE(g.gain);
    ASSERT_EQ(d.SetExpoGainInternal(g.gain), S_OK);
    EXPECT_EQ((Values{I2c(0x3E08), I2c(0x3E09)}), (Values{g.coarse, g.fine}));
  }
  // Black level at 8 bits: v << 4, the high byte masked by the member.
  ASSERT_EQ(d.SetBlackLevel(0x3F), S_OK);
  EXPECT_EQ((Values{I2c(0x3908), I2c(0x3907)}), (Values{0xF0, 0x03}));
  ASSERT_EQ(d.SetBlackLevel(0xFFF), S_OK);
  EXPECT_EQ(I2c(0x3907), P().row == &kCModel14D0 ? 0xFFu : 0x03u);
  // No conversion gain on these cameras: nothing written.
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetConversionGain(2), E_NOTIMPL);
  EXPECT_TRUE(cam->trace().Since(mark, camsim::OpKind::kRegisterWrite).empty());
  ExpectStampedFrames(d, 1920, 1080, false);
  EXPECT_EQ(Unknown(), 0u);
}

// Every depth and trigger-mode change runs the sensor's whole start-up again.
TEST_P(Model14D0DriverTest, DepthAndTriggerModeRestartTheSensor) {
  CFrameMemory2210& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  ExpectTheRestart(d, mark, false);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0xB600), FrameRingOf(1920, 1080, true, false).count);
  EXPECT_EQ(d.line_length(), LineOf(d, d.m_speed));
  ExpectStampedFrames(d, 1920, 1080, true);

  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  ExpectTheRestart(d, mark, false);
  // In a trigger mode the sensor's stream stops before an exposure list.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x0100), (Values{0, 1}));

  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  ExpectTheRestart(d, mark, false);
  EXPECT_EQ(Unknown(), 0u);
}

// The count asked for is not sent: every software trigger releases two frames.
TEST_P(Model14D0DriverTest, ASoftwareTriggerReleasesTwoFramesWhateverTheCount) {
  CFrameMemory2210& d = Started(1, 0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  for (const uint16_t count : {uint16_t(1), uint16_t(3), uint16_t(0xFFFF)}) {
    SCOPED_TRACE(count);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(count), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 2}));
    EXPECT_EQ(SensorWrites(mark, 0x0100), (Values{0, 1}));
    EXPECT_EQ(StreamResets(mark), 0u);
    EXPECT_TRUE(ValuesOf(mark, 0xB200).empty());
  }
  // The count's write answers.
  camsim::Faults faults;
  faults.stall_after = 3;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(1)));
  cam->SetFaults({});
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model14D0DriverTest, FlushWithoutAStreamResetAndRealtime) {
  CFrameMemory2210& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.DdrFlush(), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xB200, 1}, {0xB200, 0}}));
  EXPECT_EQ(StreamResets(mark), 0u);
  // A refused hold is answered and nothing follows it.
  camsim::Faults faults;
  faults.stall_request = 0x0B;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.DdrFlush()));
  cam->SetFaults({});
  EXPECT_TRUE(Writes(mark).empty());

  const uint16_t count = FrameRingOf(1920, 1080, false, false).count;
  EXPECT_EQ(d.ring_count(), count);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values{0});
  ASSERT_EQ(d.SetSpeed(d.m_speed, true), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values{count});
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model14D0DriverTest, RegionsAndTheWholeArea) {
  for (uint8_t index = 0; index < 2; ++index) {
    SCOPED_TRACE(int(index));
    CFrameMemory2210& d = Started(index, 0);
    const RoiRect aligned = d.AlignRoi({17, 13, 40, 20});
    uncooled_a::testing::ExpectRect(aligned, {16, 12, 272, 44});
    d.WriteRoiRegisters(aligned);
    const uint32_t offset = index == 0 && P().row == &kCModel14D0 ? 13 : 12;
    EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0A00), Reg(0x0B00)}), (Values{64, 32, 4, offset}));
    EXPECT_EQ(d.window_width(), 256u);
    EXPECT_EQ(d.window_height(), 32u);
    EXPECT_EQ(Reg(0xB600), FrameRingOf(256, 32, false, false).count);
    ExpectTheExposure(d, d.PlbGetExpoTime());
    ExpectStampedFrames(d, 256, 32, false);
    d.WriteRoiRegisters({});
    EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0A00)}), (Values{kSizes[index].width / 4u, kSizes[index].height, 0}));
    EXPECT_EQ(Unknown(), 0u);
    Unplug();
  }
}

// A start table the sensor refused fails the start: the stream is never started
// (neither 0x0100 = 0xFFFF nor 0xEE00), and the restart's close still releases the
// memory and sends the legacy start.
TEST_P(Model14D0DriverTest, ARefusedStartTableFailsTheStart) {
  CFrameMemory2210& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t before = RequestsBeforeWrite(mark, 0x0103);
  (void)d.StopCamera();
  camsim::Faults faults;
  faults.stall_after = uint32_t(before);
  faults.stall_next = 2;  // the table's request and the transport's one retry
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(SensorWrites(mark, 0x4819).empty());
  EXPECT_TRUE(SensorWrites(mark, 0x3222).empty());
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0}));
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(Unknown(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model14D0DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
