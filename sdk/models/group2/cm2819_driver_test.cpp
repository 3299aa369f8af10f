// The 1200 x 1536 camera's driver: its register arithmetic by tables of cases, and the
// driver on the simulated camera of both records (USB 3 and its USB 2 twin).
#include "models/group2/cm2819_driver.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/sensor/isp_denoise.h"
#include "camsim/frame_stream.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::group2 {
namespace {

using camsim::OpKind;
using camsim::Space;

using Rows = std::vector<std::pair<uint16_t, uint16_t>>;

// Only register and value survive; the target each triple also carries is dropped. A comparison
// through this helper therefore checks order, count and contents of a list, but not which device a
// row addresses.
Rows RowsOf(const HwList& list) {
  Rows rows;
  for (const HwTriple& t : list.triples()) rows.emplace_back(t.reg, t.value);
  return rows;
}

// Exposure: line length, lines, frame length and the FPGA exposure ticks (L x lines).
TEST(Cm2819Arithmetic, Exposure) {
  struct Case {
    const char* name;
    uint32_t line_length, precise, time_us;
    uint32_t new_line, lines, frame;
    uint16_t ticks_high, ticks_low;
  };
  // The first case traces as 10,000 us x 10 ticks = 100,000, over 1800 = 55.6, rounded to 56
  // lines. The frame is the larger of 383 and lines + 20, so 556 lines give 576. The ticks are
  // built from the rounded lines: 56 x 1800 = 100,800 = 0x189C0, split into 1 and 0x89C0. The
  // switch to 46800 comes where lines + 20 would pass 65535: 65515 lines just fit.
  const Case cases[] = {
      {"precise 145, 10 ms", 1800, 145, 10000, 1800, 56, 383, 1, 0x89C0},
      {"precise 0 counts as 145", 1800, 0, 10000, 1800, 56, 383, 1, 0x89C0},
      {"line length 0, short exposure takes 1800", 0, 145, 10000, 1800, 56, 383, 1, 0x89C0},
      {"line length 0, long exposure takes the long line", 0, 0, 20000000, 46800, 4274, 4294, 3052, 7328},
      {"longer than the frame stretches it by 20", 1800, 145, 100000, 1800, 556, 576, 15, 17760},
      {"just below 11.79 s keeps 1800", 1800, 145, 11792699, 1800, 65515, 65535, 1799, 27736},
      {"at 11.79 s a whole line count keeps 1800", 1800, 145, 11792700, 1800, 65515, 65535, 1799, 27736},
      {"past it a rounded-down count takes 46800", 1800, 145, 11792750, 46800, 2520, 2540, 1799, 36736},
      {"a long line falls back below 11.79 s", 46800, 145, 10000, 1800, 56, 383, 1, 0x89C0},
      // 46800 x 854701 passes 32 bits: the ticks saturate rather than wrap to a short exposure.
      {"4000 s saturates the ticks", 1800, 145, 4000000000u, 46800, 854701, 854721, 0xFFFF, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2819Exposure e = Cm2819ExposureOf(kCm2819, {c.line_length, c.precise}, c.time_us);
    EXPECT_EQ(e.line_length, c.new_line);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame_lines, c.frame);
    // Frame length goes first, then lines, then line length, each high byte before low byte. The
    // vector comparison is ordered, so a driver that writes the same registers in another order
    // fails here.
    EXPECT_EQ(RowsOf(e.sensor), (Rows{{0x9010, (c.frame >> 8) & 0xFF},
                                      {0x9011, c.frame & 0xFF},
                                      {0x900C, (c.lines >> 8) & 0xFF},
                                      {0x900D, c.lines & 0xFF},
                                      {0x900E, c.new_line >> 8},
                                      {0x900F, c.new_line & 0xFF},
                                      {0x901D, 2}}));
    EXPECT_EQ(RowsOf(e.fpga), (Rows{{0xEC05, c.ticks_high}, {0xEC06, c.ticks_low}}));
  }
}

// The bound is 100,000,000 / (363 x line length), rounded down: 653,400 gives 153 and 1,306,800
// gives 76. A line length of 0 must be caught before the division.
TEST(Cm2819Arithmetic, FrameRateBounds) {
  EXPECT_EQ(Cm2819MaxPrecise(kCm2819, 1800), 153u);
  EXPECT_EQ(Cm2819MaxPrecise(kCm2819, 3600), 76u);
  EXPECT_EQ(Cm2819MaxPrecise(kCm2819, 0), 0u);  // no line length yet: no bound to offer
}

// Gain: analogue step 16000 / g - 1 up to 400 %, then a digital factor of 512 per 400 %.
TEST(Cm2819Arithmetic, Gain) {
  struct Case {
    uint32_t gain, step, fine;
  };
  // Gains below 100, including 0, count as 100, so the step never passes 159. Above 400 the step
  // stays at 39 and the factor grows as 512 x gain / 400, rounded down: 401 gives 513 and 800
  // gives 1024. At 10000 that would be 12800, and the result is held at 8191.
  for (const Case& c : {Case{100, 159, 512}, Case{0, 159, 512}, Case{50, 159, 512}, Case{400, 39, 512},
                        Case{401, 39, 513}, Case{800, 39, 1024}, Case{10000, 39, 8191}}) {
    SCOPED_TRACE(c.gain);
    const Cm2819Gain g = Cm2819GainOf(c.gain);
    // The lead list is the same for every gain: it puts the digital factor at 2 x 256 + 0 = 512,
    // the neutral value, whatever the sensor list then sets.
    EXPECT_EQ(RowsOf(g.lead), (Rows{{0x90C0, 2}, {0x90C1, 0}, {0x9096, 5}}));
    EXPECT_EQ(RowsOf(g.sensor), (Rows{{0x9091, c.step}, {0x90C0, c.fine >> 8}, {0x90C1, c.fine & 0xFF}, {0x901D, 2}}));
  }
}

TEST(Cm2819Arithmetic, BlackLevel) {
  struct Case {
    uint32_t level;
    bool deep;
    uint16_t high, low;
  };
  // The pair is a 16-bit product, high byte first: the level over 4, rounded down, times 255.
  // Level 12 gives 3 x 255 = 765 = 2 x 256 + 0xFD. The deep case carries the same level shifted
  // left by 8 and must give the same pair. 1023 and 1024 straddle a step of the division: 255 x
  // 255 against 256 x 255.
  for (const Case& c : {Case{12, false, 2, 0xFD}, Case{12 << 8, true, 2, 0xFD}, Case{0, false, 0, 0},
                        Case{1023, false, 254, 1}, Case{1024, false, 255, 0}}) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(RowsOf(Cm2819BlackLevel(c.level, c.deep)), (Rows{{0x90C4, c.high}, {0x90C5, c.low}, {0x901D, 1}}));
  }
}

// The frame-memory ring and line packing of a window.
TEST(Cm2819Arithmetic, RingAndPacking) {
  struct Case {
    uint32_t width, height;
    bool deep, realtime;
    uint16_t count;
    Rows bulk, packing;
  };
  // A slot is the frame's bytes plus 4096: 1200 x 1536 + 4096 = 1,847,296 = 28 x 65536 + 0x3000,
  // low half at 0xB800 and high half at 0xBA00. 0xBC00 and 0xBE00 hold count x slot the same way:
  // 276 x 1,847,296 = 7779 x 65536 + 49152. 0x5C00 is the frame in units of 1024 bytes, 1800, and
  // doubles with deep samples.
  const Case cases[] = {
      {1200, 1536, false, false, 276,
       {{0xB600, 276}, {0xB800, 0x3000}, {0xBA00, 28}, {0xBC00, 49152}, {0xBE00, 7779}},
       {{0x5A00, 4 << 8}, {0x5C00, 1800}, {0x5E00, 0}}},
      {1200, 1536, false, true, 276,
       {{0xB600, 0}, {0xB800, 0x3000}, {0xBA00, 28}, {0xBC00, 49152}, {0xBE00, 7779}},
       {{0x5A00, 4 << 8}, {0x5C00, 1800}, {0x5E00, 0}}},
      // 3,690,496-byte slots: 137 of them.
      {1200, 1536, true, false, 137,
       {{0xB600, 137}, {0xB800, 0x5000}, {0xBA00, 56}, {0xBC00, 53248}, {0xBE00, 7714}},
       {{0x5A00, 4 << 8}, {0x5C00, 3600}, {0x5E00, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.deep << c.realtime);
    const Cm2819Ring r = Cm2819RingOf(c.width, c.height, c.deep, c.realtime);
    // Real time zeroes only the count row at 0xB600. The returned count stays 276, so the ring's
    // size is still known while the memory is bypassed.
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(RowsOf(r.bulk), c.bulk);
    EXPECT_EQ(RowsOf(r.packing), c.packing);
  }
  // Width and left edge are written in units of four pixels (304 / 4 = 76, 896 / 4 = 224), height
  // and top edge in whole lines.
  EXPECT_EQ(RowsOf(Cm2819Window(304, 372, 896, 1164)), (Rows{{0x0800, 76}, {0x0900, 372}, {0x0A00, 224}, {0x0B00, 1164}}));
}

// Sequencer entries take 240,000,000 / (L x precise) with the minimum frame length as the
// floor; a precise value or line length of 0 answers that minimum instead of dividing.
TEST(Cm2819Arithmetic, SequencerExposure) {
  struct Case {
    const char* name;
    uint32_t line_length, precise, time_us;
    Rows rows;
  };
  // With precise 145 the frame is 240,000,000 / 261,000 = 919 lines, and 0xEC48 holds what the 56
  // exposed lines leave: 863. 0xEC40 and 0xEC41 are that rest in ticks, 863 x 1800 = 23 x 65536 +
  // 46072. The exposure itself goes out unrounded as 100,000 ticks in 0xEC44 and 0xEC46. When 1 s
  // needs 5556 lines the frame grows to 5564, a margin of 8 here and not the 20 of the direct
  // exposure.
  const Case cases[] = {
      {"precise 0", 1800, 0, 10000,
       {{0xEC52, 1}, {0xEC44, 1}, {0xEC46, 0x86A0}, {0xEC48, 307}, {0xEC49, 0}, {0xEC4A, 363}, {0xEC40, 8}, {0xEC41, 28312}}},
      {"line length 0", 0, 145, 10000,
       {{0xEC52, 1}, {0xEC44, 1}, {0xEC46, 0x86A0}, {0xEC48, 362}, {0xEC49, 0}, {0xEC4A, 363}, {0xEC40, 0}, {0xEC41, 0}}},
      {"precise 145", 1800, 145, 10000,
       {{0xEC52, 1}, {0xEC44, 1}, {0xEC46, 0x86A0}, {0xEC48, 863}, {0xEC49, 0}, {0xEC4A, 919}, {0xEC40, 23}, {0xEC41, 46072}}},
      {"longer than the frame", 1800, 145, 1000000,
       {{0xEC52, 1}, {0xEC44, 152}, {0xEC46, 0x9680}, {0xEC48, 8}, {0xEC49, 0}, {0xEC4A, 5564}, {0xEC40, 0}, {0xEC41, 14400}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RowsOf(Cm2819SequencerExposure(kCm2819, {c.line_length, c.precise}, 1, c.time_us)), c.rows);
  }
  // The analogue step alone, also above 400 %.
  EXPECT_EQ(RowsOf(Cm2819SequencerGain(2, 400)), (Rows{{0xEC52, 2}, {0xEC43, 39}}));
  // 16000 / 1000 - 1 = 15: unlike the direct gain, the step keeps falling past 400 because no
  // digital factor takes over. A gain of 0 again counts as 100.
  EXPECT_EQ(RowsOf(Cm2819SequencerGain(3, 1000)), (Rows{{0xEC52, 3}, {0xEC43, 15}}));
  EXPECT_EQ(RowsOf(Cm2819SequencerGain(4, 0)), (Rows{{0xEC52, 4}, {0xEC43, 159}}));
}

// ---- The driver on the simulated camera ---------------------------------------------------

struct Record {
  // The position in the model catalogue; it must match the profile beside it, since both go to the
  // same open.
  size_t index;
  const char* profile;
  uint32_t line_length;
};

class Cm2819SimTest : public ostrel::testing::DriverSimTest<Cm2819Driver, Cm2819Row>,
                      public ::testing::WithParamInterface<Record> {
 protected:
  Cm2819Driver& OpenRecord() { return Open(GetParam().index, GetParam().profile, kCm2819); }
};

TEST_P(Cm2819SimTest, OpensStartsStreamsTriggersAndStops) {
  Cm2819Driver& d = OpenRecord();
  // Open: chip id, then the revision byte and the version word.
  bool chip = false, version = false;
  // The chip flag latches first, so a version read counts only if a chip id read came before it. A
  // driver that reads the two the other way round fails.
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kRegisterRead)) {
    chip = chip || op.address == 0xFF00;
    version = version || (chip && op.address == 0xFE00);
  }
  EXPECT_TRUE(chip && version);
  EXPECT_EQ(d.version(), 0x0400);
  // Masking before the comparison demands each of these bits but lets the driver report more.
  EXPECT_EQ(d.GetCaps() & 0x30000823u, 0x30000823u);
  // The line length follows the link once the bandwidth is applied (the frame rate bound with it).
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  EXPECT_EQ(d.line_length(), GetParam().line_length);
  EXPECT_EQ(d.GetMaxFrameRate(), 100000000u / (363 * GetParam().line_length));

  struct Index {
    uint8_t index;
    uint32_t width, height;
  };
  for (const Index& ix : {Index{0, 1200, 1536}, Index{1, 592, 768}}) {
    SCOPED_TRACE(int(ix.index));
    // The mark is taken before the start, so the length check further down covers each frame the
    // camera sent in this pass, including those sent before the first read.
    const size_t mark = cam->trace().Mark();
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    camsim::FrameStream stream(*cam, settings);
    ASSERT_EQ(d.StartCamera(ix.index), S_OK);
    EXPECT_EQ(Reg(0x0400), ix.index);
    EXPECT_EQ(Reg(0x0800) * 4, ix.width);
    EXPECT_EQ(Reg(0x0900), ix.height);
    ASSERT_EQ(d.StartSensor(), S_OK);
    EXPECT_EQ(Reg(0xEC00), 0u);  // video mode
    // One byte a pixel plus 68, which is the exact length the sent frames are held to: 1,843,268
    // bytes at full size.
    std::vector<uint8_t> buffer(size_t(ix.width) * ix.height + 68);
    PlbFrame frames[2];
    // Both reads share one buffer, because only the frame information is compared afterwards.
    for (PlbFrame& f : frames) {
      f.data = buffer.data();
      ASSERT_EQ(d.ReadFrame(f, ix.width, ix.height, nullptr), 1);
    }
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame)) EXPECT_EQ(op.length, buffer.size());
    stream.Stop();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(I2c(0x901D), 0u);
  }

  // A region: the FPGA window and the frame shrink to it.
  {
    ASSERT_EQ(d.StartCamera(0), S_OK);
    // The rectangle is left, top, right, bottom. A 100 x 100 request grows to 304 x 372: the left
    // edge moves from 100 to 96, and the right and bottom edges move out to 400 and 472.
    const RoiRect roi = d.AlignRoi({100, 100, 200, 200});
    EXPECT_EQ(roi, (RoiRect{96, 100, 400, 472}));
    d.WriteRoiRegisters(roi);
    EXPECT_EQ(Reg(0x0800), 304u / 4);
    EXPECT_EQ(Reg(0x0900), 372u);
    EXPECT_EQ(Reg(0x0A00), 96u / 4);
    EXPECT_EQ(Reg(0x0B00), 100u);
    EXPECT_EQ(d.window_width(), 304u);
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    camsim::FrameStream stream(*cam, settings);
    ASSERT_EQ(d.StartSensor(), S_OK);
    std::vector<uint8_t> buffer(304 * 372 + 68);
    PlbFrame f;
    f.data = buffer.data();
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.ReadFrame(f, 304, 372, nullptr), 1);
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame)) EXPECT_EQ(op.length, buffer.size());

    // Software trigger with a count of 3: triggered readout, then exactly three frames.
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    EXPECT_EQ(Reg(0xEC00), 1u);
    EXPECT_EQ(I2c(0x9028), 0x22u);
    // Marking after the mode switch keeps the free-running frames sent earlier out of the count of
    // three.
    const size_t before = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(Reg(0xEC03), 3u);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(d.ReadFrame(f, 304, 372, nullptr), 1);
    // The wait gives a surplus fourth frame time to appear; without it the count could be taken
    // too early and pass.
    win::SleepMs(500);
    EXPECT_EQ(cam->trace().Since(before, OpKind::kFrame).size(), 3u);
    stream.Stop();
    EXPECT_EQ(d.StopCamera(), S_OK);
  }
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// Camera-side denoise: one list of 29 rows, the range weights from 0x8100, the spatial ones
// from 0x9700 and the mode value (8 for level 0) at 0x8000.
TEST_P(Cm2819SimTest, DenoiseList) {
  Cm2819Driver& d = OpenRecord();
  // Level 0 and one working level cover both mode values, 8 and 0. The coefficients are computed
  // again here, so the registers are checked against the shared calculation and not against fixed
  // numbers.
  for (const uint8_t level : {0, 3}) {
    SCOPED_TRACE(int(level));
    DenoiseRangeTable range{};
    DenoiseSpatialTable spatial{};
    const HRESULT mode = CalcDenoiseCoef(level, range, spatial);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetDenoise(level), S_OK);
    const std::vector<camsim::Op> lists = cam->trace().Since(mark, OpKind::kBulkListBegin);
    ASSERT_EQ(lists.size(), 1u);
    // The 29 rows are one mode, 22 range weights (0x8100 to 0x9600 in steps of 0x100) and 6
    // spatial weights (0x9700 to 0x9C00).
    EXPECT_EQ(lists[0].value, 29u);
    EXPECT_EQ(Reg(0x8000), uint32_t(mode));
    EXPECT_EQ(mode, level == 0 ? 8 : 0);
    EXPECT_EQ(Reg(0x8100), uint16_t(range[0]));
    // The range table is not sent whole: entries 0 to 10 would fill 0x8100 to 0x8B00 one for one,
    // then 0x8C00 takes entry 13 and the last register takes entry 51. These checks pin the places
    // where the index jumps.
    EXPECT_EQ(Reg(0x8B00), uint16_t(range[10]));
    EXPECT_EQ(Reg(0x8C00), uint16_t(range[13]));
    EXPECT_EQ(Reg(0x9600), uint16_t(range[51]));
    EXPECT_EQ(Reg(0x9700), uint16_t(spatial[0]));
    EXPECT_EQ(Reg(0x9900), uint16_t(spatial[6]));
    EXPECT_EQ(Reg(0x9C00), uint16_t(spatial[12]));
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2819SimTest,
                         ::testing::Values(Record{98, "SIM-M158F", 1800}, Record{99, "SIM-M158F-USB2", 3600}));

class Cm2819FaultTest : public ostrel::testing::DriverSimTest<Cm2819Driver, Cm2819Row> {};

TEST_F(Cm2819FaultTest, ChipIdThatNeverMatchesFailsTheOpen) {
  constexpr camsim::Responder kWrong[] = {{Space::kRegister, 0xFF00, camsim::ResponderKind::kConstant, 0xB01B}};
  camsim::Profile profile = *camsim::FindProfile("SIM-M158F");
  profile.responders = kWrong;
  // The camera and driver are set up by hand, because the profile is altered before plugging in
  // and the result of OpenUSB is itself what is tested.
  cam = &sim.Plug(profile);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<Cm2819Driver>(kCm2819, Models().at(98), config.get(), sim.Path(*cam));
  EXPECT_EQ(driver->OpenUSB(nullptr), E_GEN_FAILURE);
  // A camera that fails identification must not have been sent a single sensor write.
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kRegisterWrite)) EXPECT_NE(op.space, Space::kSonyI2c);
}

// A camera whose ready flag stays 0 fails the start after 2000 ms, without streaming.
TEST_F(Cm2819FaultTest, ReadyFlagThatNeverComesFailsTheStart) {
  constexpr camsim::Responder kNeverReady = {Space::kRegister, 0x1F10, camsim::ResponderKind::kConstant, 0};
  camsim::Profile profile = *camsim::FindProfile("SIM-M158F");
  // The other responders are copied unchanged, so the open still succeeds and only the ready flag
  // can fail the start.
  std::vector<camsim::Responder> responders(profile.responders.begin(), profile.responders.end());
  for (camsim::Responder& r : responders) {
    if (r.address == 0x1F10) r = kNeverReady;
  }
  profile.responders = responders;
  cam = &sim.Plug(profile);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<Cm2819Driver>(kCm2819, Models().at(98), config.get(), sim.Path(*cam));
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(driver->StartCamera(0), E_GEN_FAILURE);
  std::vector<uint64_t> reads;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterRead)) {
    // Reads within 5 ms of the last one kept count as the same poll, so the list holds distinct
    // polls.
    if (op.address == 0x1F10 && (reads.empty() || op.time_ns - reads.back() > 5000000)) reads.push_back(op.time_ns);
  }
  // The span needs two polls: front and back of an empty list are undefined, and one poll would
  // give a span of 0.
  ASSERT_GE(reads.size(), 2u);
  const uint64_t span_ms = (reads.back() - reads.front()) / 1000000;
  // The window of 100 ms either side of 2000 allows for timer jitter and for polls that do not
  // fall exactly on the limit.
  EXPECT_GE(span_ms, 1900u);
  EXPECT_LE(span_ms, 2100u);
  EXPECT_EQ(Reg(0xEE00), 0u);
}

}  // namespace
}  // namespace ostrel::models::group2
