// The 0x294A camera with eight readout modes (Ua28): its arithmetic against the camera's
// numbers (exposure with the long-exposure pair, the frame cap and a zero line length,
// gain with its floor, line lengths by level, link, mode and depth, line packing, the
// windows of every mode, regions, black level, unsharp mask, the still switch's exposure),
// then the driver on its simulated camera over both records: open with the version byte
// and word (the wrong chip times out), start at every mode and depth with frames and
// their counters, exposure, gain, speed, depth, region, conversion gain, low noise,
// realtime, denoise, the still switch, the board thermometer, stop and close.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/chip_294a.h"
#include "models/common/uncooled_sim_test.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using testing::Pairs;
using testing::PairsOf;
using testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip294aArithmetic, ExposureCountsBackLongExposesAndCaps) {
  // Each row gives microseconds, clock, line length, mode index and window height, then the
  // expected lines, frame, shutter and long-exposure flag. The first row traces as 1000 * 54 /
  // 4000 = 13.5, rounded to 14 lines; the frame is 5616 + 100 = 5716 and the shutter 5716 - 14 =
  // 5702. A zero line length and a line count past 32 bits both fall back to the 4-line minimum.
  const struct {
    const char* name;
    uint32_t t;
    double k;
    uint32_t l;
    uint8_t index;
    uint32_t h;
    // The shutter counts back from the end of the frame, so it shrinks as the exposure grows. At
    // index 0 it stops at 12: from 5704 lines on, the frame becomes lines + 12 instead, as in 6000
    // lines giving 6012. The half modes start from h / 2 + 100 (2808 gives 1504) and the small
    // rows from h + 120 (1080 gives 1200), and both stop at 8.
    Timing294a want;
  } cases[] = {
      {"index 0, 1000 us at L 4000", 1000, 54.0, 4000, 0, 5616, {14, 5716, 5702, false}},
      {"0 us: at least 4 lines", 0, 54.0, 4000, 0, 5616, {4, 5716, 5712, false}},
      {"line length 0", 1000, 54.0, 0, 0, 5616, {4, 5716, 5712, false}},
      {"lines past 32 bits", 0xFFFFFFFFu, 54.0, 1, 0, 5616, {4, 5716, 5712, false}},
      {"the last count-back line", 5703, 54.0, 54, 0, 5616, {5703, 5716, 13, false}},
      {"the first longer frame", 5704, 54.0, 54, 0, 5616, {5704, 5716, 12, false}},
      {"longer than the frame", 6000, 54.0, 54, 0, 5616, {6000, 6012, 12, false}},
      {"20 bits of frame below the cap", 0xFFF6, 54.0, 54, 0, 5616, {0xFFF6, 0x10002, 12, false}},
      {"the frame capped", 0xFFF7, 54.0, 54, 0, 5616, {0xFFF7, 0xFFFF, 12, false}},
      {"0xFFFF lines still short", 0xFFFF, 54.0, 54, 0, 5616, {0xFFFF, 0xFFFF, 12, false}},
      {"one line more: long exposure", 0x10000, 54.0, 54, 0, 5616, {0x10000, 65, 12, true}},
      {"10 s at L 4000", 10000000, 54.0, 4000, 0, 5616, {135000, 135, 12, true}},
      {"half mode", 100, 54.0, 54, 1, 2808, {100, 1504, 1404, false}},
      {"half mode, long frame", 2000, 54.0, 54, 3, 2778, {2000, 2008, 8, false}},
      {"small mode", 1000, 54.0, 54, 6, 1080, {1000, 1200, 200, false}},
      {"small mode longer than the frame", 2000, 54.0, 54, 7, 720, {2000, 2008, 8, false}},
      {"low-noise clock", 1000, 41.94, 4000, 0, 5616, {10, 5716, 5706, false}},
  };
  // The trace carries the row's name, since all rows share one expectation and a failure would
  // otherwise not tell which row broke.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure294a(c.t, c.k, c.l, c.index, c.h), c.want);
  }
  // The slower clock needs both low noise and version 0x0401 or later. 0x0400 is the last version
  // that keeps 54 even with low noise on.
  EXPECT_EQ(LineClock294a(0x0401, true), 41.94);
  EXPECT_EQ(LineClock294a(0x0400, true), 54.0);
  EXPECT_EQ(LineClock294a(0x0600, false), 54.0);
  // A long exposure writes 0x03E7, that is 999, into the pair 0x300E/0x300F, and its frame is the
  // line count divided by 1000: 135000 gives 135. Values go out low byte first, between 0x302B = 1
  // and 0x302B = 0.
  EXPECT_EQ(PairsOf(ExposureList294a({135000, 135, 12, true})),
            (Pairs{{0x302B, 1}, {0x302C, 12}, {0x302D, 0}, {0x300E, 0xE7}, {0x300F, 3}, {0x30A9, 135}, {0x30AA, 0},
                   {0x30AB, 0}, {0x302B, 0}}));
  // A short exposure writes zeros to the long-exposure pair, which clears what an earlier long one
  // left there. The frame 0x10002 needs the third byte at 0x30AB.
  EXPECT_EQ(PairsOf(ExposureList294a({0xFFF6, 0x10002, 0x1234, false})),
            (Pairs{{0x302B, 1}, {0x302C, 0x34}, {0x302D, 0x12}, {0x300E, 0}, {0x300F, 0}, {0x30A9, 0x02},
                   {0x30AA, 0x00}, {0x30AB, 0x01}, {0x302B, 0}}));
}

TEST(Chip294aArithmetic, GainCodes) {
  // Gain is in percent and the codes fit 2048 * (1 - 100 / gain), cut to a whole number: 200 gives
  // 1024 = 0x400, 400 gives 1536 = 0x600, and 10000 gives 2027 = 0x7EB. Anything below 100, zero
  // included, gets code 0, so zero never reaches the division as a divisor that matters to the
  // result.
  const struct {
    uint32_t gain;
    uint32_t low, high;
  } cases[] = {{100, 0, 0}, {200, 0x00, 0x04}, {400, 0x00, 0x06}, {50, 0, 0}, {0, 0, 0}, {10000, 0xEB, 0x07}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(GainList294a(c.gain)), (Pairs{{0x302B, 1}, {0x300A, c.low}, {0x300B, c.high}, {0x302B, 0}}));
  }
}

TEST(Chip294aArithmetic, LineLengthsAndPacking) {
  // The expected length depends on all four inputs together, so the rows mix them. Values outside
  // the normal range still get a usable length: level 9 answers 736 as level 3 does, and index 9
  // answers 2240.
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } cases[] = {{0, true, 0, false, 4000},   {0, true, 4, true, 8000},   {0, false, 1, true, 48000},
               {0, false, 6, true, 9840},   {0, true, 6, true, 1440},   {1, true, 5, false, 1756},
               {1, false, 7, true, 3000},   {2, false, 0, false, 11700}, {2, false, 2, false, 10500},
               {2, false, 4, true, 24000},  {2, true, 3, true, 2200},   {3, true, 0, true, 736},
               {9, false, 1, false, 736},   {0, false, 9, false, 2240}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " other") << " index "
                                      << int(c.index) << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength294a(c.level, c.usb3, c.index, c.deep), c.want);
  }
  // The same 16-bit length goes into three register pairs, low byte first, within one 0x302B
  // group.
  EXPECT_EQ(PairsOf(LineLengthList294a(0x1234)), (Pairs{{0x302B, 1}, {0x3084, 0x34}, {0x3085, 0x12}, {0x3086, 0x34},
                                                        {0x3087, 0x12}, {0x30AC, 0x34}, {0x30AD, 0x12}, {0x302B, 0}}));
  // 8176 columns: 7 blocks and 63 units at 8 bits, 15 and 62 deep (whose count passes 16 bits).
  EXPECT_EQ(PairsOf(LinePackingList294a(8176, 5616, false)), (Pairs{{0x5A00, 63 * 256 + 7}, {0x5C00, 44928}, {0x5E00, 0}}));
  // Deep pixels take two bytes, so a row is 16352 bytes: 15 blocks of 1024 and 992 / 16 = 62
  // units. The started block counts as a whole one, giving 5616 * 16 = 89856 blocks, split into a
  // low word of 24320 and a high word of 1.
  EXPECT_EQ(PairsOf(LinePackingList294a(8176, 5616, true)),
            (Pairs{{0x5A00, 62 * 256 + 15}, {0x5C00, 89856 & 0xFFFF}, {0x5E00, 1}}));
  // 2048 bytes fill exactly two blocks, so there is no remainder to round up and the count is 1080
  // * 2.
  EXPECT_EQ(PairsOf(LinePackingList294a(2048, 1080, false)), (Pairs{{0x5A00, 2}, {0x5C00, 2160}, {0x5E00, 0}}));
}

TEST(Chip294aArithmetic, WindowsOfEveryMode) {
  // The column start is x + 96 and the column end is start + width + 88, here 96 + 8176 + 88 =
  // 8360 = 0x20A8. The last two pairs are the height plus 78 and plus 46: 5694 = 0x163E and 5662 =
  // 0x161E.
  EXPECT_EQ(PairsOf(SensorWindow294a(0, 8176, 5616, 0, 0)),
            (Pairs{{0x3034, 0}, {0x3035, 1}, {0x3036, 96}, {0x3037, 0}, {0x3038, 0xA8}, {0x3039, 0x20},
                   {0x30DD, 1}, {0x30E0, 0}, {0x30E1, 0}, {0x30DE, 0}, {0x30DF, 0}, {0x30E2, 0},
                   {0x312F, 0x20}, {0x3130, 0x3E}, {0x3131, 0x16}, {0x3132, 0x1E}, {0x3133, 0x16}}));
  // The region {16, 0, 1016, 500} at index 0: 1000 x 500, 7160 columns from the right.
  EXPECT_EQ(PairsOf(SensorWindow294a(0, 1000, 500, 7160, 0)),
            (Pairs{{0x3034, 0}, {0x3035, 1}, {0x3036, 0x58}, {0x3037, 0x1C}, {0x3038, 0x98}, {0x3039, 0x20},
                   {0x30DD, 1}, {0x30E0, 0}, {0x30E1, 0}, {0x30DE, 0x7F}, {0x30DF, 0x02}, {0x30E2, 0},
                   {0x312F, 0x20}, {0x3130, 0x42}, {0x3131, 0x02}, {0x3132, 0x22}, {0x3133, 0x02}}));
  // Index 1 adds a row to Y; every mode's own Z base, P and margins.
  const struct {
    uint8_t index;
    uint32_t w, h, x, y;
    // Row 3 shows how these come about: hs = 96 + 48 = 144, e = 144 + 3696 + 88 = 3928, ys = 40 /
    // 4 = 10, and z = (2778 - 2000) / 4 = 194 against the mode's full height of 2778. For index 1,
    // ys is 8 / 4 + 1 = 3. Indices 4 and 5 use 80 instead of 88 in e.
    uint32_t hs, e, ys, z, p, a, c, a600, a800;
  } cases[] = {
      {1, 4080, 2808, 0, 8, 48, 4216, 3, 0, 0x08, 2832, 2824, 7, 16},
      {2, 7408, 5556, 0, 0, 96, 7592, 0, 0, 0x20, 5604, 5572, 13, 31},
      {3, 3696, 2000, 96, 40, 144, 3928, 10, 194, 0x10, 2032, 2016, 7, 17},
      {4, 8176, 4320, 0, 0, 96, 8352, 0, 0, 0x20, 4368, 4336, 17, 31},
      {5, 4096, 2160, 0, 0, 48, 4224, 0, 0, 0x08, 2184, 2176, 7, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.index));
    const Pairs got = PairsOf(SensorWindow294a(c.index, c.w, c.h, c.x, c.y));
    // This is an assertion that ends the test, because the lines below index the list by position
    // up to 16 and would read past a shorter one.
    ASSERT_EQ(got.size(), 17u);
    EXPECT_EQ(got[2][1] | got[3][1] << 8, c.hs);
    EXPECT_EQ(got[4][1] | got[5][1] << 8, c.e);
    EXPECT_EQ(got[7][1] | got[8][1] << 8, c.ys);
    EXPECT_EQ(got[9][1] | got[10][1] << 8, c.z);
    EXPECT_EQ(got[12][1], c.p);
    EXPECT_EQ(got[13][1] | got[14][1] << 8, c.a);
    EXPECT_EQ(got[15][1] | got[16][1] << 8, c.c);
    EXPECT_EQ(PairsOf(CameraWindow294a(c.index, c.w, c.h, c.x, c.y)),
              (Pairs{{0xA200, c.w / 4}, {0xA400, c.h}, {0xA600, c.a600}, {0xA800, c.a800}}));
  }
  // The small modes: no sensor window, the crop codes from the offsets.
  EXPECT_TRUE(SensorWindow294a(6, 2048, 1080, 0, 0).triples().empty());
  EXPECT_EQ(PairsOf(CameraWindow294a(6, 1024, 512, 100, 10)),
            (Pairs{{0xA200, 256}, {0xA400, 512}, {0xA600, 27}, {0xA800, 18}}));
  EXPECT_EQ(PairsOf(CameraWindow294a(7, 1360, 720, 0, 0)), (Pairs{{0xA200, 340}, {0xA400, 720}, {0xA600, 1}, {0xA800, 8}}));
  // Index 8 is one past the last mode and gets an empty list rather than another mode's values.
  EXPECT_TRUE(CameraWindow294a(8, 1360, 720, 0, 0).triples().empty());
}

TEST(Chip294aArithmetic, RegionsAndSettings) {
  // Left and top round down to the grid, right and bottom round up, and then the minimum size
  // applies. In the second row 17 becomes 16, the 16 columns up to 32 are fewer than 96, so right
  // becomes 112; rows run on a grid of 4, so 5 to 70 becomes 4 to 72. At the right edge the
  // minimum is met by moving left to 8176 - 96 = 8080. An all-zero region means the whole window.
  const struct {
    const char* name;
    uint8_t index;
    int32_t w, h;
    RoiRect in, want;
  } cases[] = {
      {"all zero", 0, 8176, 5616, {0, 0, 0, 0}, {0, 0, 8176, 5616}},
      {"index 0 on 16 columns, 96 wide", 0, 8176, 5616, {17, 5, 30, 70}, {16, 4, 112, 72}},
      {"index 1 on 96 columns, 64 high", 1, 4080, 2808, {100, 3, 500, 50}, {96, 0, 576, 64}},
      {"grown leftward at the right edge", 0, 8176, 5616, {8100, 0, 8176, 64}, {8080, 0, 8176, 64}},
      {"index 6 on 16 columns", 6, 2048, 1080, {20, 10, 200, 100}, {16, 8, 208, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RoiRect got = AlignRoi294a(c.in, c.index, c.w, c.h);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
  // The threshold is a third of the setting, rounded down.
  EXPECT_EQ(UsmThreshold294a(10), 3);
  EXPECT_EQ(UsmThreshold294a(0xFFFF), 0x55);  // 21845 keeps its low byte
  // The flag chooses the scale: with it, 100 / 4 = 25; without it, 100 * 4 = 400 = 0x190, of which
  // only the low byte 0x90 = 144 is kept. The next line shows the same cut, 0x4040 to 0x40.
  EXPECT_EQ(BlackLevel294a(100, true), 25);
  EXPECT_EQ(BlackLevel294a(100, false), 144);
  EXPECT_EQ(BlackLevel294a(0x1010, false), 0x40);
  // Going from full to half multiplies by 1.125, and the high conversion gain divides by a further
  // 4.56: 100000 becomes 24671. The way back without that gain divides by 1.125, giving 88888.
  // Between the two small modes the time is unchanged.
  EXPECT_EQ(StillExposure294a(100000, 0, 1, true), uint32_t(100000 * 1.125 / 4.56));
  EXPECT_EQ(StillExposure294a(100000, 1, 0, false), uint32_t(100000 / 1.125));
  EXPECT_EQ(StillExposure294a(100000, 6, 7, true), 100000u);
  // The denoise list is 28 fixed-position pairs followed by the strength, which must come last at
  // 0xC500. The driver test below counts on the same 29 writes.
  const Pairs denoise = PairsOf(DenoiseList294a(40));
  ASSERT_EQ(denoise.size(), 29u);
  EXPECT_EQ(denoise.front()[0], 0x3000u);
  EXPECT_EQ(denoise[16][0], 0xC300u);
  EXPECT_EQ(denoise.back(), (std::array<uint32_t, 2>{0xC500, 40}));
  // The set-up and mode lists are flat runs of register, value, register, value, so their size is
  // twice the number of pairs and an odd position such as 21 holds a value.
  EXPECT_EQ(SetUpList294a().size(), 2 * 205u);
  EXPECT_EQ(SetUpList294a()[21], 0x61);  // (0x308C, 0x61), the last row the camera names
  const size_t pairs[] = {56, 24, 56, 35, 71, 35, 33, 33};
  // The sizes guard against a row lost or doubled when a table is edited; the values themselves
  // are only sampled in the start test.
  for (uint8_t i = 0; i < kModes294a; ++i) EXPECT_EQ(ModeList294a(i).size(), 2 * pairs[i]) << int(i);
  EXPECT_TRUE(ModeList294a(8).empty());
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
// GoogleTest finds this by argument lookup, so it has to stay in Record's namespace. Without it a
// failing parameter would print as raw bytes.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

// The names use underscores because they become part of the test names, where GoogleTest does not
// accept the hyphens of the model strings.
const Record kRecords[] = {{"Ua28_M1343", 328, "SIM-M1343", true}, {"Ua28_M1343_USB2", 329, "SIM-M1343-USB2", false}};

struct Mode {
  uint32_t width, height;
};
// Indexed by the resolution number, so the order must match the driver's modes. If kModes294a grew
// without new entries here, the extra ones would silently be 0 x 0.
constexpr Mode kModeSizes[kModes294a] = {{8176, 5616}, {4080, 2808}, {7408, 5556}, {3696, 2778},
                                         {8176, 4320}, {4096, 2160}, {2048, 1080}, {1360, 720}};

class Chip294aDriverTest : public testing::UncooledSimTest<CUa28, Row294a>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  CUa28& OpenRecord() { return Open(GetParam().record, GetParam().model, kUa28); }
  CUa28& StartedAt(uint8_t resolution, uint8_t format) { return Started(OpenRecord(), resolution, format); }
  // Reassembles the frame from three byte registers, low byte first, to compare with
  // Timing294a::frame. Shutter and Line do the same with two bytes.
  uint32_t Frame() const { return I2c(0x30A9) | I2c(0x30AA) << 8 | I2c(0x30AB) << 16; }
  uint32_t Shutter() const { return I2c(0x302C) | I2c(0x302D) << 8; }
  uint32_t Line() const { return I2c(0x3084) | I2c(0x3085) << 8; }
};

TEST_P(Chip294aDriverTest, OpensWithTheVersionByteAndWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M1343"));
  EXPECT_EQ(r.pid0, GetParam().usb3 ? 0x1343 : 0x1344);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CUa28& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // one read: two requests
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0600);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // the word kept at open
  EXPECT_EQ(d.feature_level(), 56);
  // The record has no bit 56; version byte 56 and version word 0x0600 add theirs.
  EXPECT_EQ(d.GetCaps(), 0x20028u);
  EXPECT_EQ(d.line_length(), kInitialLine294a);
  EXPECT_EQ(d.window_width(), 8176u);
  EXPECT_TRUE(Writes(0).empty());
  // The simulated camera is replaced before the second open, so the counts from position 0 below
  // belong to the new one. Its chip id has the bytes of 0x294A swapped; the open must fail before
  // it reads the version word or writes anything to the sensor.
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kUa28, 0x492A, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
}

TEST_P(Chip294aDriverTest, OldBoardsAnswerOnlyTheRecordsCapability) {
  // Both values lie just under their limits, 0x05FF below 0x0600 and 55 below 56, so neither adds
  // its capability bit.
  CUa28& d = OpenWithVersion(GetParam().record, GetParam().model, kUa28, 0x05FF);
  d.SetFeatureLevel(55);
  EXPECT_EQ(d.GetCaps(), 0u);
  // Below 0x0401 the start leaves the low-noise clock alone.
  Unplug();
  CUa28& old = OpenWithVersion(GetParam().record, GetParam().model, kUa28, 0x0400);
  stream_ = Stream();
  ASSERT_EQ(old.StartCamera(0), S_OK);
  EXPECT_TRUE(ValuesOf(0, 0xDF00).empty());
}

TEST_P(Chip294aDriverTest, StartsAtEveryModeAndDepthWithCountedFrames) {
  for (uint8_t resolution = 0; resolution < kModes294a; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != 0;
      const Mode m = kModeSizes[resolution];
      // Each pass opens a fresh camera and unplugs it at the end, so the lookups from position 0
      // see exactly one start and can expect a single value.
      CUa28& d = StartedAt(resolution, format);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{resolution});
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(ValuesOf(0, 0xDF00), Values{d.PlbIsLowNoise() ? 1u : 0u});
      // The set-up list's head and tail, the mode list's head, the stream's last writes.
      EXPECT_EQ(I2c(0x3047), resolution == 0 || resolution == 2 || resolution == 4 ? 0x02u : 0x01u);
      EXPECT_EQ(I2c(0x308C), 0x61u);
      // Position 1 of the mode list is the value of its first pair, which is register 0x3004.
      EXPECT_EQ(I2c(0x3004), ModeList294a(resolution)[1]);
      EXPECT_EQ(I2c(0x31E8), 0x20u);
      // The order counts as much as the final value: 0x3000 steps down to 0, and 0x3033 is set to
      // 0x30 before 0x20 lets the stream run. Stopping writes 0x30 alone.
      EXPECT_EQ(I2cValues(0, 0x3000), (Values{0x13, 0x12, 0x02, 0x00}));
      EXPECT_EQ(I2cValues(0, 0x3033), (Values{0x30, 0x20}));
      EXPECT_EQ(I2c(0x3017), 0xA8u);
      const bool full = GroupOf294a(resolution) == Group294a::kFull;
      // The full modes hold this register at 1 whatever the conversion gain setting; the other
      // modes follow the setting.
      EXPECT_EQ(I2c(0x3092), full || d.PlbGetCG() != 0 ? 1u : 0u);
      EXPECT_EQ(Reg(0xA200), m.width / 4);
      EXPECT_EQ(Reg(0xA400), m.height);
      EXPECT_EQ(d.window_height(), m.height);
      const uint32_t l = LineLength294a(d.m_speed, GetParam().usb3, resolution, deep);
      EXPECT_EQ(Reg(0x8000), l);
      EXPECT_EQ(Line(), l);
      EXPECT_EQ(Reg(0x1E00), 9000u);
      EXPECT_EQ(Reg(0xBE00), 14u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
      // The expectation is built from the driver's own low-noise state and the version 0x0600 that
      // the simulated camera reports, so it holds whichever clock the record starts with.
      const Timing294a t = Exposure294a(1000, LineClock294a(0x0600, d.PlbIsLowNoise()), l, resolution, m.height);
      EXPECT_EQ(Frame(), t.frame);
      EXPECT_EQ(Shutter(), t.shutter);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, m.width, m.height, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(mark, camsim::Space::kSonyI2c), (group2::testing::WriteList{{0x3033, 0x30}}));
      EXPECT_TRUE(Writes(mark).empty());
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Chip294aDriverTest, ExposureGainSpeedDepthAndRegion) {
  CUa28& d = StartedAt(0, 0);
  d.m_pixel_format = 0;
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 4000u : 40000u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(I2c(0x300A), 0u);
  EXPECT_EQ(I2c(0x300B), 4u);
  EXPECT_EQ(I2cValues(mark, 0x302B), (Values{1, 0}));
  // Past 0xFFFF lines the long-exposure pair and n / 1000 as the frame; back again.
  const uint32_t l = d.line_length();
  const double k = LineClock294a(0x0600, d.PlbIsLowNoise());
  // Picks a time worth 70000 lines whatever the line length and clock, so both records pass the
  // 0xFFFF limit. At 4000 and 54 that is 5185185 us, and the frame then becomes 70.
  const uint32_t long_t = uint32_t(70000.0 * l / k);
  ASSERT_EQ(d.SetExpoTimeInternal(long_t), S_OK);
  EXPECT_EQ(I2c(0x300E), 0xE7u);
  EXPECT_EQ(I2c(0x300F), 3u);
  EXPECT_EQ(Frame(), Exposure294a(long_t, k, l, 0, 5616).lines / 1000);
  EXPECT_EQ(Shutter(), 12u);
  // Returning to a short time must write zeros to 0x300E and 0x300F, or the sensor would keep the
  // long-exposure setting.
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(I2c(0x300E), 0u);
  EXPECT_EQ(I2c(0x300F), 0u);
  // Depth: the depth word, the deep line length and packing.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x5A00), Values{62 * 256 + 15});
  EXPECT_EQ(ValuesOf(mark, 0x5E00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{GetParam().usb3 ? 8000u : 60000u});
  EXPECT_EQ(ReadFrames(d, 1, 8176, 5616, 2, buffer_, 68).size(), 1u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // The region {16, 0, 1016, 500}: 1000 x 500 at 7160 columns from the right.
  mark = cam->trace().Mark();
  const RoiRect aligned = d.AlignRoi({16, 0, 1016, 500});
  EXPECT_EQ((std::vector<int32_t>{aligned.left, aligned.top, aligned.right, aligned.bottom}),
            (std::vector<int32_t>{16, 0, 1024, 500}));
  // Alignment and writing are separate steps: AlignRoi widens the right edge to 1024, but the
  // register write takes the rectangle as given and programs 1000 columns. The sensor offset
  // counts from the right, 8176 - 1016 = 7160.
  d.WriteRoiRegisters({16, 0, 1016, 500});
  EXPECT_EQ(Reg(0xA200), 1000u / 4);
  EXPECT_EQ(Reg(0xA400), 500u);
  EXPECT_EQ(I2c(0x3036) | I2c(0x3037) << 8, 7160u + 96);
  EXPECT_EQ(d.window_width(), 1000u);
  // A row of 1000 bytes fits in one started block of 1024, so the count equals the number of rows.
  EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{500 * 1});
  EXPECT_EQ(ReadFrames(d, 1, 1000, 500, 1, buffer_, 68).size(), 1u);
  // An all-zero rectangle restores the full window.
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 8176u / 4);
  EXPECT_EQ(d.window_height(), 5616u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Chip294aDriverTest, SensorSettingsByMode) {
  CUa28& d = StartedAt(0, 0);
  // The full modes keep the high conversion gain: nothing written, 1 answered.
  size_t mark = cam->trace().Mark();
  // S_FALSE reports that the call changed nothing, which the empty write list confirms.
  EXPECT_EQ(d.SetConversionGain(0), S_FALSE);
  EXPECT_TRUE(Writes(mark, camsim::Space::kSonyI2c).empty());
  ASSERT_EQ(d.SetBlackLevel(100), S_OK);
  EXPECT_EQ(I2c(0x3042), 144u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSharpen(10), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xBC00, 3}, {0xBD00, 3}}));
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(40), S_OK);
  EXPECT_EQ(Writes(mark).size(), 29u);
  EXPECT_EQ(Reg(0xC500), 40u);
  mark = cam->trace().Mark();
  // Changing low noise restarts the sensor, since the clock and line timing depend on it. That is
  // why 0xDF00 appears twice while 0xEE00, written only by the start, appears once.
  ASSERT_EQ(d.SetLowNoiseInternal(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xDF00).size(), 2u);  // the switch, then the start sequence's
  EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
  // A half mode takes the conversion gain.
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(I2c(0x3092), 1u);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(I2c(0x3092), 0u);
  // The board thermometer; an unreadable one fails and leaves the caller's value.
  cam->SetTemperatureEighths(200);  // 25 degrees
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 250);
  camsim::Faults faults;
  faults.stall_next = 4;
  cam->SetFaults(faults);
  tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), E_FAIL);
  EXPECT_EQ(tenths, 1234);
  cam->SetFaults({});
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// From a full mode streaming into a half mode and a small one: the stop word, the whole
// start for the new mode, and the exposure carried by the modes' factors.
TEST_P(Chip294aDriverTest, StillSwitchRestartsTheSensorInTheNewMode) {
  CUa28& d = StartedAt(0, 0);
  // Programs the stored exposure first, so that the switch starts from a sensor that already runs
  // with it.
  ASSERT_EQ(d.SetExpoTimeInternal(d.PlbGetExpoTime()), S_OK);
  size_t mark = cam->trace().Mark();
  // Computed before the switch, from the old mode's time and conversion gain, as the call may
  // change what the driver holds.
  const uint32_t t = StillExposure294a(d.PlbGetExpoTime(), 0, 1, d.PlbGetCG() != 0);
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 1);
  // The first 0x30 is the stop; the 0x30 and 0x20 after it belong to the start sequence of the new
  // mode.
  EXPECT_EQ(I2cValues(mark, 0x3033), (Values{0x30, 0x30, 0x20}));
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{1});
  EXPECT_EQ(Reg(0xA200), 4080u / 4);
  const Timing294a want = Exposure294a(t, LineClock294a(0x0600, d.PlbIsLowNoise()), d.line_length(), 1, 2808);
  EXPECT_EQ(Shutter(), want.shutter);
  EXPECT_EQ(Frame(), want.frame);
  EXPECT_EQ(ReadFrames(d, 1, 4080, 2808, 1, buffer_, 68).size(), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(7, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{7});
  EXPECT_EQ(Reg(0xA600), 1u);
  EXPECT_EQ(Reg(0xA800), 8u);
  EXPECT_EQ(ReadFrames(d, 1, 1360, 720, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A still request reads twice into the same buffer, the second read answering; a video
// request once.
TEST_P(Chip294aDriverTest, ARepeatedRequestReadsTwice) {
  CUa28& d = StartedAt(7, 0);
  // The 68 bytes beyond the 8-bit pixels are the same extra room that the other tests pass to
  // ReadFrames.
  buffer_.assign(size_t(1360) * 720 + 68, 0);
  PlbFrame frame;
  frame.data = buffer_.data();
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.ReadFrame(frame, 1360, 720, nullptr), 1);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 1u);
  const uint32_t first = frame.info.seq;
  frame.still = 1;
  mark = cam->trace().Mark();
  EXPECT_EQ(d.ReadFrame(frame, 1360, 720, nullptr), 1);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 2u);
  // The sequence number moves by two because the first of the two reads is overwritten by the
  // second.
  EXPECT_EQ(frame.info.seq, first + 2);
}

// A refused step of the start sequence ends it with its code: nothing after it is sent.
TEST_P(Chip294aDriverTest, ARefusedStartStepEndsTheStart) {
  CUa28& d = OpenRecord();
  stream_ = Stream();
  camsim::Faults faults;
  faults.stall_after = 3;  // the readout-mode and depth words go, then the sensor's standby
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  // These words come late in the start, so their absence shows that the sequence ended at the
  // refusal. The depth word was sent before it and stays in the trace.
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
  EXPECT_TRUE(ValuesOf(0, 0xBE00).empty());
  EXPECT_EQ(ValuesOf(0, 0x0200), Values{0});
  EXPECT_TRUE(I2cValues(0, 0x3000).empty());
  EXPECT_TRUE(I2cValues(0, 0x308C).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Chip294aDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
