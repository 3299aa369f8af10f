// The full-HD camera 12DE, a row of CBoard230bModel: the arithmetic against the camera's numbers (line
// lengths by speed, depth and link; the exposure with its shutter one line short, line
// length 0, the count-back edge and the saturated frame; the gain cap and floor; window
// words; the start-up table), then the driver on both records' simulated cameras: open
// and a wrong or neighbouring chip id, start at 8 bits and deep with frames and the frame
// release cleared first, exposure, gain, speed, black level, conversion gain,
// thermometer, regions with frames, the depth restart, trigger mode with a count of 3,
// refused writes, stop.
#include "models/uncooled_b/model_12de.h"

#include <gtest/gtest.h>


#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/uncooled_sim_test.h"
#include "models/uncooled_b/frame_count_test_support.h"
#include "models/uncooled_b/model_115e.h"
#include "models/uncooled_b/model_14c2.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;
using Pair = std::pair<uint32_t, uint32_t>;
using uncooled_a::ShutterTiming;
using uncooled_a::testing::ExpectRect;

// Only the register and the value of a triple are kept, in list order. A comparison on the result
// therefore checks the order of the writes as well as their words, but nothing else a triple
// carries.
std::vector<Pair> PairsOf(const HwList& l) {
  std::vector<Pair> out;
  for (const HwTriple& t : l.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model12DEArithmetic, LineLengthsBySpeedDepthAndLink) {
  // The expected lengths are written out as numbers so that the table in the source is checked and
  // not repeated. Level 5 has to land on the last row (280 or 576), and the USB 2 cases carry the
  // factor of nine: 560 x 9 = 5040.
  const struct {
    uint16_t level;
    bool deep, usb3;
    uint32_t line;
  } kCases[] = {
      {2, true, false, 5184},  // 576 nine times on USB 2
      {5, true, false, 5184},  // past 2 as 2
      {5, false, true, 280},   {0, false, true, 560}, {0, true, true, 1152}, {1, false, true, 400},
      {1, true, true, 800},    {2, false, true, 280}, {0, false, false, 5040},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(LineLength12DE(c.level, c.deep, c.usb3), c.line)
        << "level " << c.level << " deep " << c.deep << " usb3 " << c.usb3;
  }
}

// The cases walk the two branches of the exposure. While the count leaves at least 8 lines of the
// frame (height + 40), the shutter is frame - lines - 1; from 7 lines on, the frame grows to lines
// + 7 and the shutter stays at 7. Both give 7 at the border, 1120 - 1112 - 1 and the fixed 7, so
// the shutter does not jump there.
TEST(Model12DEArithmetic, ExposureShutterIsOneLineShortOfTheCountBack) {
  const auto Exposure12DE = [](uint32_t t, uint32_t l, uint32_t h) { return Exposure230b(kCModel12DE, t, l, 0, h); };
  const struct {
    uint32_t t, l, h;
    ShutterTiming want;
  } kCases[] = {
      {1000, 280, 1080, {171, 1120, 948}},  // (48000 + 140) / 280; 1120 - 171 - 1
      {1000, 280, 400, {171, 440, 268}},    // the window's height sets the frame
      {0, 280, 1080, {1, 1120, 1118}},
      {10000, 0, 1080, {1, 1120, 1118}},            // line length 0 divides nothing
      {0xFFFFFFFFu, 1, 1080, {1, 1120, 1118}},      // past 32 bits: no count, then one line
      {1112, 48, 1080, {1112, 1120, 7}},            // V - 8: still counted back
      {1113, 48, 1080, {1113, 1120, 7}},            // from V - 7: lines + 7, shutter 7
      {1114, 48, 1080, {1114, 1121, 7}},
      {89478485, 1, 1080, {0xFFFFFFF0u, 0xFFFFFFF7u, 7}},
      {626349396, 7, 1080, {0xFFFFFFF7u, 0xFFFFFFFFu, 7}},  // saturated from 0xFFFFFFF7 lines
  };
  // The last case depends on the rounding and on a product wider than 32 bits: 626349396 x 48 + 3
  // = 30064771011, and divided by 7 that is 0xFFFFFFF7. Without the added half line the count
  // would be 0xFFFFFFF6, one short of the saturation.
  for (const auto& c : kCases) {
    const ShutterTiming x = Exposure12DE(c.t, c.l, c.h);
    EXPECT_EQ(x, c.want) << "t " << c.t << " L " << c.l << " H " << c.h << ": " << x.lines << " " << x.frame
                         << " " << x.shutter;
  }
  // The shutter goes out low byte first over three registers, the frame length high half first
  // over two, all between hold and release. The line count of 5 appears nowhere, because only the
  // frame and the shutter reach the camera. The second release is not part of this list; the
  // driver test below sees it on the bus.
  EXPECT_EQ(PairsOf(HeldExposureList(kCModel12DE, {.lines = 5, .frame = 0x12345678, .shutter = 0xFABCD})),
            (std::vector<Pair>{{0x3001, 1},
                               {0x3020, 0xCD},
                               {0x3021, 0xAB},
                               {0x3022, 0x0F},
                               {0x4000, 0x1234},
                               {0x5000, 0x5678},
                               {0x3001, 0}}));
}

// Ten times the gain adds 66 or 67 codes: 100 gives 0, 1000 gives 66 and 10000 gives 133. Gains
// below 100 stay at code 0, and the largest 32-bit value must end at the cap and not wrap to a
// small code.
TEST(Model12DEArithmetic, GainCodeCappedAt238AndFlooredAt100Percent) {
  const struct {
    uint32_t gain, code;
  } kCases[] = {{1000, 66}, {100, 0}, {10000, 133}, {0, 0}, {50, 0}, {400000, 238}, {0xFFFFFFFFu, 238}};
  for (const auto& c : kCases)
    EXPECT_EQ(PairsOf(GainList14C2(c.gain)), (std::vector<Pair>{{0x3014, c.code}})) << c.gain;
}

TEST(Model12DEArithmetic, WindowWordsAndStartTable) {
  // Each word is split into a low byte and the bits above it: 1080 + 16 = 1096 = 0x448 gives 0x48
  // and 4, and 1920 + 20 = 1940 = 0x794 gives 0x94 and 7.
  EXPECT_EQ(PairsOf(SensorWindow12DE(1920, 1080, 0, 0)),
            (std::vector<Pair>{{0x303A, 0x0A},
                               {0x303C, 0},
                               {0x303D, 0},
                               {0x303E, 0x48},
                               {0x303F, 4},
                               {0x3040, 0},
                               {0x3041, 0},
                               {0x3042, 0x94},
                               {0x3043, 7}}));
  // The camera's own window counts columns in units of 8, so 1920 becomes 240, while the rows stay
  // at 1080. Position 0, 0 maps to column 1 and row 11, the row's full_column and full_row.
  EXPECT_EQ(PairsOf(CameraWindow230b(kCModel12DE, 1920, 1080, 0, 0, 0)),
            (std::vector<Pair>{{0xA200, 240}, {0xA400, 1080}, {0xA600, 1}, {0xA800, 11}}));
  // The arguments are x then y, but the list writes y first. Entry 1 must therefore hold the low
  // byte of y = 960 = 0x3C0 and not that of x = 1600.
  EXPECT_EQ(PairsOf(SensorWindow12DE(320, 120, 1600, 960))[1], (Pair{0x303C, 0xC0}));

  const std::span<const uint16_t> t = StartTable12DE();
  // The size is asserted, not just expected, because the row lookups below index up to word 101
  // and must not run past the end of the span.
  ASSERT_EQ(t.size(), 2 * 51u);
  const auto row = [&](size_t i) { return Pair{t[2 * i], t[2 * i + 1]}; };
  EXPECT_EQ(row(1), (Pair{0x3010, 0x21}));
  EXPECT_EQ(row(2), (Pair{0x3011, 0x02}));
  EXPECT_EQ(row(4), (Pair{0x3013, 0x00}));
  EXPECT_EQ(row(9), (Pair{0x309C, 0x21}));
  // Rows 22 to 31 check the seam of the inserted block: 0x317E stays in front, the eight further
  // rows fill 23 to 30, and 115E's table goes on at 31. A row added before this point moves all
  // these indices.
  EXPECT_EQ(row(22), (Pair{0x317E, 0x00}));
  EXPECT_EQ(row(23), (Pair{0x3257, 0x03}));
  EXPECT_EQ(row(30), (Pair{0x3276, 0x02}));
  EXPECT_EQ(row(31), (Pair{0x32B8, 0x50}));
  EXPECT_EQ(row(50), (Pair{0x33B3, 0x04}));
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::CountRecord<Board230bRow>;

// Both records run on the same camera row and differ in the link. The last field is the expected
// USB 3 flag; it is compared with the catalogue in the first driver test and then selects the
// expected line lengths.
const Record kRecords[] = {{"M12DE", 768, "SIM-M12DE", &kCModel12DE, true},
                           {"M12DE_USB2", 769, "SIM-M12DE-USB2", &kCModel12DE, false}};

class Model12DEDriverTest : public uncooled_a::testing::UncooledSimTest<CBoard230bModel, Board230bRow>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CBoard230bModel& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel12DE); }
  // The format is set after the open and before the start, because the start list takes its depth
  // path from it. A failed start is only expected against, since a gtest ASSERT cannot be used in
  // a function that returns a value.
  CBoard230bModel& StartedAt(uint8_t format) {
    CBoard230bModel& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    return d;
  }
  size_t I2cWritesSince(size_t mark) const { return Writes(mark, camsim::Space::kSonyI2c).size(); }
  // The first write of any space since `mark`: {space, address, value}.
  std::tuple<camsim::Space, uint32_t, uint32_t> FirstWrite(size_t mark) const {
    // With no write since the mark, the answer is address 0xFFFF, which differs from
    // kReleaseCleared, so a start that writes nothing fails the comparison.
    const auto ops = cam->trace().Since(mark, OpKind::kRegisterWrite);
    if (ops.empty()) return {camsim::Space::kRegister, 0xFFFF, 0xFFFF};
    return {ops.front().space, ops.front().address, ops.front().value};
  }
};
constexpr std::tuple<camsim::Space, uint32_t, uint32_t> kReleaseCleared{camsim::Space::kRegister, 0x0A00, 0};

TEST_P(Model12DEDriverTest, OpensOnItsChipIdAndAWrongOrNeighbouringOneWritesNothing) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  EXPECT_TRUE(FollowsFamily230bFrame(kCModel12DE.frame));
  CBoard230bModel& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  // No speed has been set yet, so the line length is still the row's initial_line and not a value
  // of the speed table.
  EXPECT_EQ(d.line_length(), 1008u);
  EXPECT_EQ(d.mode0_height(), 1080u);
  Unplug();
  for (const uint16_t wrong : {uint16_t(0x462C), uint16_t(0x472A)}) {
    // 0x8007001F is the HRESULT form of the Win32 error ERROR_GEN_FAILURE. The id has to be
    // refused before anything is configured, which is why the trace may hold no register write at
    // all.
    EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCModel12DE, wrong, 0xFFFF), HRESULT(0x8007001F));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
    Unplug();
  }
}

TEST_P(Model12DEDriverTest, StartsAt8BitsAndDeepWithTheFrameReleaseClearedFirst) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(int(format));
    const bool deep = format != 0;
    CBoard230bModel& d = StartedAt(format);
    EXPECT_EQ(FirstWrite(0), kReleaseCleared);  // before any sensor write
    // The first zero is the start list's own; the second belongs to the release, which writes 0
    // ahead of its value just as SoftwareTrigger(3) writes 0 and then 3 further down.
    EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0, 0xFFFF}));
    EXPECT_EQ(I2cValues(0, 0x3003), Values{1});
    // One or two registers stand for each table: 0x3444 for the timing rows, 0x3276 and 0x309C for
    // the start-up table's inserted and replaced rows, and 0x304B, the last set-up row, for a
    // set-up that ran to its end.
    EXPECT_EQ(I2cValues(0, 0x3444), Values{0x20});
    EXPECT_EQ(I2cValues(0, 0x3276), Values{0x02});
    EXPECT_EQ(I2cValues(0, 0x309C), Values{0x21});
    EXPECT_EQ(I2cValues(0, 0x304B), Values{0x00});
    // 0x10 for a conversion gain at either depth, never 115E's 0x11.
    EXPECT_EQ(I2cValues(0, 0x3009), (Values{d.PlbGetCG() != 0 ? 0x10u : 0x00u}));
    EXPECT_EQ(I2cValues(0, 0x3046), (Values{deep ? 0xF1u : 0xF0u}));
    EXPECT_EQ(I2cValues(0, 0x3005), (Values{deep ? 1u : 0u}));
    EXPECT_EQ(I2cValues(0, 0x3000), Values{0});
    EXPECT_EQ(ValuesOf(0, 0x0200), (Values{deep ? 1u : 0u}));
    EXPECT_EQ(ValuesOf(0, 0xA200), Values{240});
    EXPECT_EQ(ValuesOf(0, 0xA800), Values{11});
    // The expected length is computed from the stored speed, the depth and the link, so the same
    // line holds for both records and both formats.
    EXPECT_EQ(Reg(0x8000), LineLength12DE(d.m_speed, deep, GetParam().usb3));
    EXPECT_EQ(ReadFrames(d, 2, 1920, 1080, deep ? 2 : 1, buffer_, 4).size(), 2u);
    // A start while streaming stops the frames first too.
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(FirstWrite(mark), kReleaseCleared);
    d.StopCamera();
    // Each format needs a newly opened camera: the checks above count from mark 0 and expect exact
    // lists, so writes left from the previous format would break them.
    Unplug();
  }
}

TEST_P(Model12DEDriverTest, RefusedStartWritesEndTheStartAndATriggerModeReleasesNothing) {
  CBoard230bModel& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_next = 2;  // the frame release's zero
  cam->SetFaults(faults);
  size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  // The first write of the start list returns on failure, so the sensor's master stop and its
  // tables are never reached.
  EXPECT_EQ(I2cWritesSince(mark), 0u);
  // The same fault object is used again, so stall_next is still 2 and only the starting point
  // moves.
  faults.stall_after = 8;  // inside the timing rows
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  // A refused sensor table ends the start before the depth word and before the sensor leaves
  // standby, so neither 0x0200 nor 0x3000 may show up.
  EXPECT_TRUE(ValuesOf(mark, 0x0200).empty());
  EXPECT_TRUE(I2cValues(mark, 0x3000).empty());
  // In a trigger mode the start list skips its last release step. The sensor still leaves standby,
  // but frames wait for a trigger. The successful start also shows that the two refused ones left
  // nothing that blocks a later start.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});  // cleared, never released
  EXPECT_EQ(I2cValues(mark, 0x3000), Values{0});
}

TEST_P(Model12DEDriverTest, ExposureGainSpeedBlackLevelConversionGainAndThermometer) {
  CBoard230bModel& d = StartedAt(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const ShutterTiming x = Exposure230b(kCModel12DE, 1000, d.line_length(), 0, 1080);
  EXPECT_EQ(Frame(), x.frame);
  // This relation holds only while the exposure fits the frame. At 1000 microseconds even the
  // shortest line, 280 units, gives 171 lines, well inside 1120.
  EXPECT_EQ(x.shutter, x.frame - x.lines - 1);
  EXPECT_EQ(I2cValues(mark, 0x3020), Values{x.shutter & 0xFF});
  EXPECT_EQ(I2cValues(mark, 0x3001), (Values{1, 0, 0}));  // held, released, released again
  // A hundred seconds is past the frame at any speed and link: with the longest 8-bit line, 5040
  // units, it is still 952381 lines. The frame must grow and the shutter drop to its fixed 7.
  ASSERT_EQ(d.SetExpoTimeInternal(100000000), S_OK);
  EXPECT_EQ(Frame(), Exposure230b(kCModel12DE, 100000000, d.line_length(), 0, 1080).frame);
  EXPECT_EQ(I2c(0x3020), 7u);

  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3014), (Values{66, 0}));

  // Level 5 comes last on purpose: it stays stored, and the direct call after the loop relies on
  // it.
  for (const uint16_t level : {0, 1, 2, 5}) {
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(Reg(0x8000), LineLength12DE(level, false, GetParam().usb3)) << level;
  }
  // The speed slot called on its own counts the stored level, not its argument.
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  // The row sets line_of_stored_speed, so the result is level 5's 280 units (2520 on USB 2). Had
  // the argument 0 counted, it would be 560 or 5040.
  EXPECT_EQ(Reg(0x8000), LineLength12DE(5, false, GetParam().usb3));

  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  // Level 10 arrives at the sensor as 40, four units a level at 8 bits.
  EXPECT_EQ(I2cValues(mark, 0x300A), Values{40});

  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3009), (Values{0x10, 0x00}));

  int16_t tenths = 0;
  EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model12DEDriverTest, DepthRestartAndTheConversionGainAtHighDepth) {
  CBoard230bModel& d = StartedAt(0);
  size_t mark = cam->trace().Mark();
  // The pixel format is changed first and the depth call follows, so the restart finds the new
  // depth. It runs the start list once, hence the single 1 at 0x0200 and at 0x3005, and exactly
  // one stream reset.
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0A00).front(), 0u);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(I2cValues(mark, 0x3005), Values{1});
  EXPECT_EQ(StreamResets(mark), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3009), Values{0x10});  // not 0x11
  EXPECT_EQ(ReadFrames(d, 1, 1920, 1080, 2, buffer_, 4).size(), 1u);
}

TEST_P(Model12DEDriverTest, RegionsTriggerAndStop) {
  CBoard230bModel& d = StartedAt(0);
  const RoiRect r = d.AlignRoi({1900, 0, 1910, 0});
  // The request is 10 wide and 0 high. It grows to 320 x 120, its right edge moves up from 1910 to
  // 1912, a multiple of 8, and the left edge follows at 1912 - 320 = 1592.
  ExpectRect(r, RoiRect{1592, 0, 1912, 120});
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  // The camera's window takes 320 / 8 = 40 columns, the sensor's the height plus 16, so 136 rows.
  // The stored height also becomes 120, and the exposure's frame length is built on it.
  EXPECT_EQ(ValuesOf(mark, 0xA200), Values{40});
  EXPECT_EQ(ValuesOf(mark, 0xA400), Values{120});
  EXPECT_EQ(I2cValues(mark, 0x3040), Values{1592 & 0xFF});
  EXPECT_EQ(I2cValues(mark, 0x303E), Values{136});
  EXPECT_EQ(d.mode0_height(), 120u);
  EXPECT_EQ(ReadFrames(d, 2, 320, 120, 1, buffer_, 4).size(), 2u);
  // An empty rectangle stands for the whole frame and brings the height back to 1080.
  d.WriteRoiRegisters({});
  EXPECT_EQ(d.mode0_height(), 1080u);

  // A refused window list is answered, not hidden behind the speed that follows it.
  camsim::Faults faults;
  faults.stall_after = 1;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.WriteWindow(320, 120, 0, 0)));
  cam->SetFaults({});

  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  // The stored mode is 1, so frames are stopped and not released, although the argument is 0: two
  // zeros and no 0xFFFF.
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  // The refused window above asked for 320 x 120, so the full window is written again before
  // frames of 1920 x 1080 are read. Exactly the three triggered frames must arrive.
  ASSERT_EQ(d.WriteWindow(1920, 1080, 0, 0), S_OK);
  EXPECT_EQ(ReadFrames(d, 3, 1920, 1080, 1, buffer_, 4).size(), 3u);
  mark = cam->trace().Mark();
  d.StopCamera();
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  EXPECT_EQ(I2cWritesSince(mark), 0u);  // no standby write
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model12DEDriverTest, ::testing::ValuesIn(kRecords),
                         testing::CountRecordName<Board230bRow>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
