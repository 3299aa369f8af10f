// Camera 1007 (1280 x 960, binned or skipping half mode): its arithmetic against the
// camera's numbers (exposure by mode, path and skip flag with a zero line length and
// past 32 bits, gain, black level by the sensor's conversion bit, the conversion-gain
// word, line lengths on both links, window words, regions, the start table), then the
// driver on both records' simulated cameras: the open with the frame-marker byte before
// the chip id, starts at both indexes, depths and half modes with frames, exposure,
// gain, speed, conversion gain (a refused write is answered), black level with a
// malformed and a refused read of 0x3044, the bin/skip switch, regions, the trigger,
// stop and dropped torn frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/uncooled_b/frame_count_test_support.h"
#include "models/uncooled_b/model_1007.h"
#include "models/common/variant_sim_test_support.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using uncooled_a::ShutterTiming;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model1007Arithmetic, ExposureByModePathAndSkip) {
  // Lines are the time x the mode's clock / the line length, rounded: 1000 us x 58.89378 / 1008 =
  // 58.4, so 58. A short exposure keeps the base frame and its third number is frame - lines - 1:
  // 1000 - 58 - 1 = 941. From 544 lines on, the half mode's base of 550 gives way to lines + 8,
  // and the third number stays 8. The rows on either side of that switch are 543 and 544 lines.
  // The last row shows lines + 8 held at 0xFFFFFFFF instead of wrapping.
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t mode;
    bool deep, skip;
    uint32_t height;
    ShutterTiming want;
  } cases[] = {
      {"binned, 543 lines: below the base", 31837, 360, 1, false, false, 960, {543, 550, 6}},
      {"binned, 544 lines: start 8", 31896, 360, 1, false, false, 960, {544, 552, 8}},
      {"binned, deep the same clock", 1000, 360, 1, true, false, 960, {17, 550, 532}},
      {"full frame, 8 bits", 1000, 1008, 0, false, false, 960, {58, 1000, 941}},
      {"full frame, deep", 1000, 800, 0, true, false, 960, {31, 1000, 968}},
      {"full frame counts from the window's height", 1000, 1008, 0, false, false, 120, {58, 160, 101}},
      {"skipping, 8 bits", 1000, 432, 1, false, true, 960, {68, 550, 481}},
      {"skipping, deep", 1000, 720, 1, true, true, 960, {34, 550, 515}},
      {"a higher index counts from 1100", 1000, 360, 2, false, false, 960, {17, 1100, 1082}},
      {"0 us is one line", 0, 1008, 0, false, false, 960, {1, 1000, 998}},
      {"line length 0 divides nothing", 1000, 0, 0, false, false, 960, {1, 1000, 998}},
      {"line length 0, binned", 1000, 0, 1, false, false, 960, {1, 550, 548}},
      {"lines past 32 bits count as one", 0xFFFFFFFFu, 1, 0, false, false, 960, {1, 1000, 998}},
      {"1000 s", 1000000000u, 180, 1, false, false, 960, {34079994, 34080002, 8}},
      {"the frame saturates at 32 bits", 700144756u, 1, 1, false, false, 960, {4294967291u, 0xFFFFFFFFu, 8}},
  };
  // The height is passed for each case because only the full frame counts back from it: 120 rows
  // give 120 + 40 = 160, while the half modes keep 550 whatever the height.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureDirect(kCModel1007, c.t, c.l, c.mode, c.deep, c.skip, c.height), c.want);
  }
  // 0x1ABCD is split low byte first over three registers, 0xCD, 0xAB and 1, between the 1 and the
  // 0 written to 0x3001. Pairs are compared in order, so a byte moved outside that bracket fails.
  EXPECT_EQ(PairsOf(kCModel1007.shutter(0x1ABCD)),
            (Pairs{{0x3001, 1}, {0x3020, 0xCD}, {0x3021, 0xAB}, {0x3022, 1}, {0x3001, 0}}));
}

TEST(Model1007Arithmetic, GainAndBlackLevel) {
  // The expected codes fit 200 x log10(gain / 100): 200 % gives 60 and 1000 % gives 200. 65535 %
  // gives 563 = 0x233, which is the case that puts something in the high register. Gains below 100
  // %, zero included, stay at code 0 and do not go negative.
  const struct {
    uint32_t gain, low, high;
  } gains[] = {{100, 0, 0}, {200, 60, 0}, {1000, 200, 0}, {50, 0, 0}, {0, 0, 0}, {65535, 0x33, 2}};
  for (const auto& c : gains) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(kCModel1007.gain(c.gain)), (Pairs{{0x3001, 1}, {0x3014, c.low}, {0x3015, c.high}, {0x3001, 0}}));
  }
  // The four scales in turn: 10 x 4 = 0x28, 10 x 16 = 0xA0, 300 unchanged = 0x12C and 300 / 4 = 75
  // = 0x4B. Two rows pass 255 so that bit 8 has to reach 0x300B: 300 deep, and 20 x 16 = 320 =
  // 0x140.
  const struct {
    int32_t level;
    bool deep, bit;
    uint32_t low, high;
  } levels[] = {{10, false, false, 0x28, 0}, {10, false, true, 0xA0, 0}, {300, true, true, 0x2C, 1},
                {300, true, false, 0x4B, 0}, {20, false, true, 0x40, 1},  {0, false, false, 0, 0}};
  for (const auto& c : levels) {
    SCOPED_TRACE(::testing::Message() << c.level << (c.deep ? " deep" : "") << (c.bit ? " bit set" : ""));
    EXPECT_EQ(PairsOf(BlackLevelList1007(c.level, c.deep, c.bit)),
              (Pairs{{0x3001, 1}, {0x300A, c.low}, {0x300B, c.high}, {0x3001, 0}}));
  }
}

TEST(Model1007Arithmetic, ConversionGainWordByMode) {
  // The word is 0x10 for a non-zero gain, plus 1 where the mode has the conversion bit. The
  // seventh row sets skip in mode 0 and still expects 0x01, because the full frame looks at the
  // depth alone. The last row uses gain 2 to show that a non-zero gain counts as on whatever its
  // size.
  const struct {
    int32_t cg;
    uint8_t mode;
    bool deep, skip;
    uint16_t want;
  } cases[] = {{1, 1, false, false, 0x11}, {1, 1, false, true, 0x10}, {0, 1, false, false, 0x01},
               {0, 1, true, true, 0x00},   {1, 0, false, false, 0x10}, {1, 0, true, false, 0x11},
               {0, 0, true, true, 0x01},   {2, 1, true, false, 0x11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cg << " mode " << int(c.mode) << c.deep << c.skip);
    EXPECT_EQ(ConversionGainWord1007(c.cg, c.mode, c.deep, c.skip), c.want);
  }
}

TEST(Model1007Arithmetic, LineLengthsOnBothLinks) {
  // The half modes and USB 3 read fixed tables, while USB 2's full frame is computed from the
  // width. Width 1280 divides evenly and hides the rounding, so 1002 is there to show it: 1002 x
  // 18 / 5 = 3607, cut to 3604 as a multiple of 4, which deep samples keep and 8 bits cut again to
  // 3600, a multiple of 6. The rows with levels 3 and 9 expect 600 because a level above 2 returns
  // before a table is indexed.
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t mode;
    bool deep, skip;
    uint32_t width, want;
  } cases[] = {
      {0, true, 0, false, false, 1280, 960},   {2, true, 0, false, false, 1280, 480},
      {1, true, 0, true, false, 1280, 600},    {0, true, 1, false, false, 1280, 360},
      {1, true, 1, true, false, 1280, 270},    {0, true, 1, false, true, 1280, 432},
      {2, true, 1, true, true, 1280, 360},     {0, false, 1, true, false, 1280, 360},
      {1, false, 1, false, true, 1280, 828},   {0, false, 1, true, true, 1280, 2160},
      {0, false, 0, false, false, 1280, 4608}, {0, false, 0, true, false, 1280, 4608},
      {1, false, 0, false, false, 1280, 3456}, {2, false, 0, true, false, 1280, 2304},
      {0, false, 0, false, false, 1002, 3600}, {0, false, 0, true, false, 1002, 3604},
      {3, true, 0, false, false, 1280, 600},   {9, false, 1, true, true, 1280, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2") << " mode "
                                      << int(c.mode) << (c.deep ? " deep" : "") << (c.skip ? " skip" : "")
                                      << " W " << c.width);
    EXPECT_EQ(LineLength1007(c.level, c.usb3, c.mode, c.deep, c.skip, c.width), c.want);
  }
}

TEST(Model1007Arithmetic, WindowWordsRegionsAndStartTable) {
  // Four values, each low byte first: top 260 = 0x104, height 120 + 16 = 0x88, left 300 = 0x12C
  // and width 320 + 16 = 0x150. The sensor's window is 16 larger than the region both ways.
  EXPECT_EQ(PairsOf(kCModel1007.sensor_window(320, 120, 300, 260)),
            (Pairs{{0x3038, 4}, {0x3039, 1}, {0x303A, 0x88}, {0x303B, 0}, {0x303C, 0x2C}, {0x303D, 1},
                   {0x303E, 0x50}, {0x303F, 1}}));
  // In the full frame the sensor has already cut the region out, so the camera's origin stays at
  // column 8 and row 22 although the region starts at 300, 260.
  EXPECT_EQ(PairsOf(CameraWindowDirect(kCModel1007, 320, 120, 300, 260, 0)),
            (Pairs{{0xA200, 320}, {0xA400, 120}, {0xA600, 8}, {0xA800, 22}}));
  // In the half mode the camera's own window does the cutting, so the origin moves with the
  // region: column 8 + 100 = 108 and row 12 + 10 = 22. That this 22 equals the full frame's fixed
  // row is a coincidence of the chosen top.
  EXPECT_EQ(PairsOf(CameraWindowDirect(kCModel1007, 200, 100, 100, 10, 1)),
            (Pairs{{0xA200, 200}, {0xA400, 100}, {0xA600, 108}, {0xA800, 22}}));
  // An empty rectangle means the whole frame. The second case rounds the corner down to 0, 4 and
  // grows to the least size, 320 x 120. The third would grow past the sensor's edge, so it is
  // moved back to 960, 840 and keeps its size.
  const struct {
    RoiRect in;
    uint8_t mode;
    RoiRect want;
  } cases[] = {
      {{0, 0, 0, 0}, 0, {0, 0, 1280, 960}},
      {{3, 5, 100, 21}, 0, {0, 4, 320, 124}},
      {{1270, 950, 1280, 960}, 0, {960, 840, 1280, 960}},
      {{3, 5, 101, 21}, 1, {0, 4, 104, 22}},  // the half modes: the rounding only
  };
  for (const auto& c : cases) {
    const RoiRect got = AlignRoiDirect(kCModel1007, c.in, c.mode);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
  const std::span<const uint16_t> t = kCModel1007.start_table;
  // An assertion that stops the test, because the next two checks step four words in from each end
  // and need a table at least that long. The table is flat, register then value, so 41 rows are 82
  // words.
  ASSERT_EQ(t.size(), 2 * 41u);
  EXPECT_EQ((std::vector<uint16_t>(t.begin(), t.begin() + 4)), (std::vector<uint16_t>{0x300F, 0x00, 0x3012, 0x2C}));
  EXPECT_EQ((std::vector<uint16_t>(t.end() - 4, t.end())), (std::vector<uint16_t>{0x305F, 0x10, 0xFFFF, 10}));
  // Steps by two to look at the registers and skip the values. The listed registers are written by
  // the driver's own steps; a table row for one of them would add a write and break the exact
  // value lists the driver tests below expect, such as a single 1 in 0x3003.
  for (size_t i = 0; i < t.size(); i += 2) {
    for (const uint16_t own : {0x3000, 0x3001, 0x3003, 0x3005, 0x3006, 0x3007, 0x3009, 0x300A, 0x3014, 0x3020,
                               0x3038, 0x3044}) {
      EXPECT_NE(t[i], own) << "row " << i / 2;
    }
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::CountRecord<DirectSensorRow>;

// Both records share one row and differ in the link, which the last field gives. Since the row is
// the same, a difference between the two runs comes from the link, above all in the line lengths.
const Record kRecords[] = {
    {"M1007", 1071, "SIM-M1007", &kCModel1007, true},
    {"M1007_USB2", 1072, "SIM-M1007-USB2", &kCModel1007, false},
};

// Runs the driver against a simulated camera and checks the register traffic it leaves in the
// trace. Tests take a mark before an action and compare the values written since, in order, so an
// extra or repeated write fails as surely as a missing one.
class Model1007DriverTest : public testing::FrameCountSimTest<CDirectSensorModel, DirectSensorRow> {
 protected:
  // Asks the same function the driver's row uses, so it shows that the driver passes the right
  // link, mode and depth; the numbers themselves are pinned by LineLengthsOnBothLinks. The width
  // is fixed at the full 1280, so after a region change a test has to call LineLength1007 with the
  // new width itself.
  uint32_t ExpectedLine(uint16_t level, uint8_t mode, bool deep, bool skip) const {
    return LineLength1007(level, GetParam().usb3, mode, deep, skip, kWidth1007);
  }
  // The record's camera with 0x3044 answering `answer` (status in the high byte).
  CDirectSensorModel& OpenWith3044(uint16_t answer) {
    // Works on a copy, so the change to the responders stays out of the shared profile and the
    // other tests. The copy and its list are fixture members and so outlast this function.
    profile_ = *camsim::FindProfile(GetParam().model);
    responders_.assign(profile_.responders.begin(), profile_.responders.end());
    // One constant answer carries both parts: 0x05E1 is status 5 with the value 0xE1, whose bit 0
    // is set.
    responders_.push_back({camsim::Space::kSonyI2c, 0x3044, camsim::ResponderKind::kConstant, answer});
    profile_.responders = responders_;
    // The camera is plugged in after the responder is in place, and the driver is built by hand
    // here so that it opens this altered profile. The camera is opened but not started, so a test
    // on it has no start-up writes to 0x3044 to account for.
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CDirectSensorModel>(kCModel1007, Models().at(GetParam().record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    return *driver;
  }
  camsim::Profile profile_{};
  std::vector<camsim::Responder> responders_;
};

TEST_P(Model1007DriverTest, OpensWithTheFrameMarkerByteBeforeTheChipId) {
  const ModelRecord& r = *Models().at(GetParam().record);
  // Ties the link written in kRecords to the catalogue's flag; the expected line lengths depend on
  // the former.
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CDirectSensorModel& d = OpenRecord();
  // Positions count from 1, so that 0 can mean not seen. Each keeps the first match, since later
  // requests of the same kind say nothing about the order at open.
  size_t flag_at = 0, chip_at = 0, i = 0;
  for (const camsim::Op& op : cam->trace().Since(0)) {
    ++i;
    if (op.kind == OpKind::kVendorRequest && op.request == 0x10 && flag_at == 0) flag_at = i;
    if (op.kind == OpKind::kRegisterRead && op.address == 0xFFFF && chip_at == 0) chip_at = i;
  }
  // Without these two checks the comparison below would pass with the marker request absent,
  // because 0 is less than any position found.
  ASSERT_NE(flag_at, 0u);
  ASSERT_NE(chip_at, 0u);
  EXPECT_LT(flag_at, chip_at);
  EXPECT_FALSE(d.frame_marker());  // the simulated firmware answers 0
  EXPECT_EQ(d.line_length(), kInitialLineDirect);
  // The 0x230B neighbour fails the open with nothing written.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x230B, 0xFFFF),
            HRESULT(0x8007001F));
  // The chip id is checked before anything is configured, so a camera with another id is left as
  // it was found. An open that began writing first would show up here.
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

TEST_P(Model1007DriverTest, StartsAtBothIndexesDepthsAndHalfModesWithFrames) {
  // Each row gives what the trace must hold for one mode and depth. The binned rows expect two
  // conversion words: 0x12 with the mode's rows, then 0x11 once the first 100 ms run is under way.
  // The other modes get theirs once. Binned 8 bits is the one case with path 3, bit 1 added to bit
  // 0.
  const struct {
    uint8_t index, format;
    bool skip;
    uint32_t path, mode_word, conversion;  // 0x0200, 0x3006, 0x3044; 0x3009 below
    Values cg_words;
  } cases[] = {
      {0, 0, false, 0, 0x00, 0xE0, {0x10}},       {0, 2, false, 1, 0x00, 0xE1, {0x11}},
      {1, 0, false, 3, 0x22, 0xE1, {0x12, 0x11}}, {1, 2, false, 1, 0x22, 0xE1, {0x12, 0x11}},
      {1, 0, true, 0, 0x33, 0xE0, {0x10}},        {1, 2, true, 1, 0x33, 0xE1, {0x10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format)
                                      << (c.skip ? " skip" : " bin"));
    const bool deep = c.format != 0;
    CDirectSensorModel& d = OpenRecord();
    // The choice between binning and skipping has to be stored before the start, which picks the
    // mode's rows by it.
    d.m_skip.store(c.skip ? 1 : 0);
    // The loop reopens a camera within one test, so the reader's state from the previous case has
    // to be cleared by hand.
    stream_ = Stream();
    d.m_pixel_format = c.format;
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    ASSERT_EQ(d.StartSensor(), S_OK);
    EXPECT_EQ(I2cValues(0, 0x3003), Values{1});
    EXPECT_EQ(I2cValues(0, 0x305F), Values{0x10});  // the start table went
    EXPECT_EQ(I2cValues(0, 0x3054), Values{0x67});
    EXPECT_EQ(I2cValues(0, 0x3000), Values{0});
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{c.path});
    // The common head clears 0x2000 once for each mode; the half modes clear it again after the 10
    // ms pause, hence two zeros.
    EXPECT_EQ(ValuesOf(0, 0x2000), c.index == 0 ? Values{0} : (Values{0, 0}));
    EXPECT_EQ(I2cValues(0, 0x3006), Values{c.mode_word});
    EXPECT_EQ(I2cValues(0, 0x3044), Values{c.conversion});
    EXPECT_EQ(I2cValues(0, 0x3009), c.cg_words);  // the record's conversion gain is on
    const uint32_t w = c.index == 0 ? 1280 : 640, h = c.index == 0 ? 960 : 480;
    EXPECT_EQ(Reg(0xA200), w);
    EXPECT_EQ(Reg(0xA400), h);
    EXPECT_EQ(Reg(0xA600), 8u);
    EXPECT_EQ(Reg(0xA800), c.index == 0 ? 22u : 12u);
    // 1280 + 16 = 1296 = 0x510, and this register takes the low byte, 0x10. The half modes leave
    // the sensor's window alone, so no write is expected there.
    EXPECT_EQ(I2cValues(0, 0x303E), c.index == 0 ? Values{(1280 + 16) & 0xFF} : Values{});
    const uint32_t line = ExpectedLine(d.m_speed, c.index, deep, c.skip);
    EXPECT_EQ(Reg(0x8000), line);
    const ShutterTiming x = ExposureDirect(kCModel1007, 1000, line, c.index, deep, c.skip, 960);
    // The frame length is split over two registers, the upper 16 bits in 0x4000 and the lower in
    // 0x5000. The value expected is that of a 1000 us exposure at the line length just checked.
    EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
    // Each trigger step writes 0 and then its count, so the three steps of the start, 0xFFFF, 0
    // and 0xFFFF, leave six values. The last pair is sent in video mode alone.
    EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));
    EXPECT_EQ(ValuesOf(0, 0x0C00), Values{d.m_fan_speed != 0 ? 1u : 0u});
    // The simulated camera takes any non-zero 0x0200 for two-byte samples, so the
    // binned 8-bit path (0x0200 = 3) is not read here.
    if (c.path != 3) {
      EXPECT_EQ(ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 4).size(), 2u);
    }
    const size_t mark = cam->trace().Mark();
    d.StopCamera();
    // The stop has a single trigger step with count 0, which by the same pattern leaves two zeros.
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
    EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{0});
    EXPECT_EQ(I2cValues(mark, 0x3003), Values{1});
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Model1007DriverTest, ExposureGainSpeedConversionGainAndFan) {
  CDirectSensorModel& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(100000), S_OK);
  const ShutterTiming x = ExposureDirect(kCModel1007, 100000, d.line_length(), 0, false, false, 960);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
  EXPECT_EQ(I2cValues(mark, 0x3020), Values{x.shutter & 0xFF});
  EXPECT_EQ(I2cValues(mark, 0x3001), (Values{1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  ASSERT_EQ(d.SetExpoGainInternal(50), S_OK);  // below unity: unity's code
  // 1000 % is code 200 and 50 % falls to code 0, one write each.
  EXPECT_EQ(I2cValues(mark, 0x3014), (Values{200, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{ExpectedLine(0, 0, false, false)});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  // The full frame at 8 bits has no conversion bit, so the words are 0x00 and 0x10 without the 1
  // that deep samples would add.
  EXPECT_EQ(I2cValues(mark, 0x3009), (Values{0x00, 0x10}));
  // A refused write is answered, not reported as made.
  camsim::Faults faults;
  // Makes the simulated camera refuse the sensor write request. The fault stays until it is
  // cleared, so it is lifted straight after the check; otherwise the steps that follow would run
  // against it too.
  faults.stall_request = 0x26;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetConversionGain(1)));
  cam->SetFaults({});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{0});
  // A marker value, which shows that the refused call leaves the caller's variable as it was.
  int16_t tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);  // no thermometer
  EXPECT_EQ(tenths, 1234);
  // The depth switch: the legacy stop and start, then the whole start-up on the new path.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(I2cValues(mark, 0x3003), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(I2cValues(mark, 0x3044), Values{0xE1});
  // Looks at the last line length written and not the whole list, since the switch may pass
  // through more than one on its way; the one that counts is the deep path's.
  EXPECT_EQ(ValuesOf(mark, 0x8000).back(), ExpectedLine(d.m_speed, 0, true, false));
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// In the binned mode conversion gain 1 writes 0x11; skipping, 0x10.
TEST_P(Model1007DriverTest, ConversionGainInTheHalfModes) {
  // The flag is changed directly and no switch is made, which shows that the conversion word is
  // worked out from the flag at the time of the call and not remembered from the start.
  CDirectSensorModel& d = Started(1, 0);
  d.m_skip.store(0);  // the record skips by default
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3009), Values{0x11});
  d.m_skip.store(1);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3009), Values{0x10});
}

// The black level's scale follows bit 0 of 0x3044 as read: the written path's bit, a
// malformed answer's value taken all the same, a refused read counting as bit clear.
TEST_P(Model1007DriverTest, BlackLevelFollowsTheSensorsConversionBit) {
  {
    CDirectSensorModel& d = Started(0, 0);  // 0x3044 = 0xE0
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBlackLevel(10), S_OK);
    EXPECT_EQ(I2cValues(mark, 0x300A), Values{0x28});
    Unplug();
  }
  {
    // Each block starts its own camera and unplugs it, so the depth and the conversion bit come
    // from a fresh start. Here the bit is set and the samples are deep, so 10 is written
    // unchanged.
    CDirectSensorModel& d = Started(0, 2);  // 0x3044 = 0xE1: deep as it is
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBlackLevel(10), S_OK);
    EXPECT_EQ(I2cValues(mark, 0x300A), Values{10});
    camsim::Faults faults;
    // Refuses the sensor read request this time, so 0x3044 cannot be read. The bit then counts as
    // clear and the deep level is divided: 10 / 4 = 2. The call still answers S_OK.
    faults.stall_request = 0x27;
    cam->SetFaults(faults);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBlackLevel(10), S_OK);
    cam->SetFaults({});
    EXPECT_EQ(I2cValues(mark, 0x300A), Values{10 / 4});
    Unplug();
  }
  // The collector has to exist before the call whose message it counts.
  ostrel::testing::CollectedTrace lines;
  CDirectSensorModel& d = OpenWith3044(0x05E1);  // status 5, bit set
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  // 10 x 16 = 160: 8-bit samples with the bit set. The non-zero status is reported in the trace
  // once, yet the value that came with it decides the scale.
  EXPECT_EQ(I2cValues(mark, 0x300A), Values{160});
  EXPECT_EQ(lines.Count("bReadSonyI2C: err, 0xe1"), 1u);
}

TEST_P(Model1007DriverTest, BinSkipSwitchRewritesTheHalfMode) {
  CDirectSensorModel& d = Started(1, 0);
  d.m_skip.store(1);
  size_t mark = cam->trace().Mark();
  // The flag and the argument are kept equal here and in the switch back below. Skipping rewrites
  // its path and sensor rows without the clear of 0x2000 that a start makes.
  ASSERT_EQ(d.SetBinSkipMode(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{0});
  EXPECT_EQ(I2cValues(mark, 0x3006), Values{0x33});
  EXPECT_EQ(I2cValues(mark, 0x3009), Values{0x10});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{ExpectedLine(d.m_speed, 1, false, true)});
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(ReadFrames(d, 1, 640, 480, 1, buffer_, 4).size(), 1u);  // skipping at 8 bits reads
  d.m_skip.store(0);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBinSkipMode(0), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3006), Values{0x22});
  // Binning writes its conversion word twice, 0x12 with the rows and 0x11 after a first exposure
  // and 25 ms.
  EXPECT_EQ(I2cValues(mark, 0x3009), (Values{0x12, 0x11}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{ExpectedLine(d.m_speed, 1, false, false)});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1007DriverTest, RegionsInBothModes) {
  {
    CDirectSensorModel& d = Started(0, 0);
    const size_t mark = cam->trace().Mark();
    // The aligned region is 320 x 120 at 0, 4, hence the 336 & 0xFF and the 4 in the sensor's
    // registers below.
    d.WriteRoiRegisters(d.AlignRoi({3, 5, 100, 21}));
    EXPECT_EQ(I2cValues(mark, 0x303E), Values{(320 + 16) & 0xFF});
    EXPECT_EQ(I2cValues(mark, 0x3038), Values{4});
    EXPECT_EQ(Reg(0xA200), 320u);
    EXPECT_EQ(Reg(0xA400), 120u);
    EXPECT_EQ(d.mode0_width(), 320u);
    // USB 2's line follows the window's width.
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength1007(d.m_speed, GetParam().usb3, 0, false, false, 320)});
    EXPECT_EQ(ReadFrames(d, 1, 320, 120, 1, buffer_, 4).size(), 1u);
    // An all-zero rectangle restores the whole frame, so the width returns to 1280.
    d.WriteRoiRegisters({0, 0, 0, 0});
    EXPECT_EQ(Reg(0xA200), 1280u);
    Unplug();
  }
  CDirectSensorModel& d = Started(1, 2);
  const size_t mark = cam->trace().Mark();
  // This region already lies on the alignment steps, so it passes through as 200 x 100; the least
  // size of 320 x 120 does not apply to the half modes.
  d.WriteRoiRegisters(d.AlignRoi({100, 10, 300, 110}));
  EXPECT_TRUE(I2cValues(mark, 0x303E).empty());  // the half modes' window is the camera's
  EXPECT_EQ(Reg(0xA200), 200u);
  EXPECT_EQ(Reg(0xA400), 100u);
  EXPECT_EQ(Reg(0xA600), 108u);
  EXPECT_EQ(Reg(0xA800), 22u);
  EXPECT_EQ(d.mode1_width(), 200u);
  // Each mode remembers its own width. A region in the half mode must leave this one at 1280,
  // because USB 2's full-frame line is computed from it.
  EXPECT_EQ(d.mode0_width(), 1280u);
  EXPECT_EQ(ReadFrames(d, 1, 200, 100, 2, buffer_, 4).size(), 1u);
}

TEST_P(Model1007DriverTest, TriggerModeAndSoftwareTrigger) {
  CDirectSensorModel& d = Started(0, 0);
  ExpectTriggerSwitchAndCount(d, true, 1280, 960);
}

// The start table and the setup are the steps of kStart1007 that end the start when they fail; the
// sensor stop before them ignores a failure.
TEST_P(Model1007DriverTest, ARefusedStartTableFailsTheStart) { ExpectARefusedStartTableFailsTheStart(); }

INSTANTIATE_TEST_SUITE_P(Records, Model1007DriverTest, ::testing::ValuesIn(kRecords), testing::CountRecordName<DirectSensorRow>);

// ---- Frame words ------------------------------------------------------------------------------

using Model1007FrameWordsTest = testing::FrameWordsSimTest<CDirectSensorModel, DirectSensorRow>;

// The firmware simulated here answers the marker request with a non-zero byte, unlike the one in
// the open test, so frame_marker() is true and the driver can tell a whole frame from a torn one.
TEST_P(Model1007FrameWordsTest, AWholeFrameStartsTheBufferAndATornOneIsDropped) {
  CDirectSensorModel& d = OpenMarkedFirmware();
  EXPECT_TRUE(d.frame_marker());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ExpectWholeFramesKeptAndTornOnesDropped(d, 1280, 960);
  d.StopCamera();
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The same two records run again, because the marker belongs to the firmware and not to the link.
INSTANTIATE_TEST_SUITE_P(Records, Model1007FrameWordsTest, ::testing::ValuesIn(kRecords),
                         testing::CountRecordName<DirectSensorRow>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
