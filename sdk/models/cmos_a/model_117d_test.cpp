// Cameras 117D and 117C: the arithmetic against the cameras' numbers (exposure lines, frame
// length and shutter by readout with line length 0 and the saturated frame; gain codes of
// both laws with the floor; line lengths by speed and readout; window rows; region
// alignment and centring), then each class on its simulated camera: open on its FPGA
// identity (a wrong one, or one with a bad status byte, refused), start at every readout,
// frames of the window's geometry, exposure, gain, speed, a region, the still form, stop;
// the gain answering its first failed write with both writes sent; a failed start row
// ending the start.
#include "models/cmos_a/model_117d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/cmos_a/bridge_sensor_test_support.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_a {
namespace {

using testing::Concat;
using testing::FpgaWrites;
using testing::Pairs;
using testing::PairsOf;

// The value is above the largest signed 32-bit integer, so it needs the explicit cast to HRESULT.
// Its top bit is set, which makes FAILED() true for it.
constexpr HRESULT kChipIdTimeout = HRESULT(0x8007001F);
// Both constants index Models(), so a record inserted ahead of them in that table means changing
// them here too.
constexpr size_t kRecord117D = 416;
constexpr size_t kRecord117C = 417;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model117DArithmetic, ExposureLinesFrameAndShutterByReadout) {
  const Row117D& d = RowCModel117D();
  const Row117D& c = RowCModel117C();
  // The lines are time x 36 / line length, rounded to nearest: 1 s at 2160 gives 36000000 / 2160 =
  // 16666.67, so 16667. A line length of 36 makes one line last one microsecond, so those two
  // cases can name their line count directly as the time.
  const struct {
    const char* name;
    const Row117D& row;
    uint8_t r;
    uint32_t h, line, time;
    // The shutter is the frame less the lines, so a longer exposure has a smaller shutter: 4462 -
    // 234 = 4228. It never goes under 12. With 3987 lines in a 4000-line frame 13 are left; 3988 +
    // 12 meets 4000 exactly, and past that the frame has to grow with the lines.
    uint32_t lines, frame, shutter;
  } cases[] = {
      {"0 us: the minimum of 4 lines", d, 0, 2160, 1900, 0, 4, 4462, 4458},
      {"below 4 lines: 4", d, 0, 2160, 1900, 100, 4, 4462, 4458},
      {"line length 0: no line, then 4", d, 0, 2160, 0, 10000, 4, 4462, 4458},
      {"10 ms at 1540: (360000 + 770) / 1540", d, 0, 2160, 1540, 10000, 234, 4462, 4228},
      {"the frame follows the window height", d, 0, 1000, 1540, 10000, 234, 2142, 1908},
      {"readout 1: 4000 lines", d, 1, 1944, 1280, 10000, 281, 4000, 3719},
      {"readout 2: 3560 lines", d, 2, 1728, 1560, 10000, 231, 3560, 3329},
      {"readout 3: at least 4462 lines", d, 3, 2160, 2160, 10000, 167, 4462, 4295},
      {"readout 3, 1 s: the frame is lines + 12", d, 3, 2160, 2160, 1000000, 16667, 16679, 12},
      {"the last line inside the frame", d, 1, 1944, 36, 3987, 3987, 4000, 13},
      {"one more: the frame stretches", d, 1, 1944, 36, 3988, 3988, 4000, 12},
      {"lines at 0xFFFFFFF3 and up: the frame saturates", d, 0, 2160, 1, 119304647, 4294967292u, 0xFFFFFFFFu, 12},
      {"a count past 32 bits gives 0 lines, then 4", d, 0, 2160, 1, 0xFFFFFFFFu, 4, 4462, 4458},
      {"117C binned: 2226 lines", c, 1, 1080, 1000, 10000, 360, 2226, 1866},
      {"117C full: twice the height + 142", c, 0, 2160, 1800, 10000, 200, 4462, 4262},
  };
  // The two largest times pin the 32-bit limits. 119304647 x 36 = 4294967292 still fits, but
  // adding 12 would wrap, so the frame holds at 0xFFFFFFFF and the shutter at 12 although their
  // difference is 3. At 0xFFFFFFFF us the count itself no longer fits, and the exposure falls to
  // the 4-line minimum.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Exposure117D e = ExposureOf117D(k.row, k.r, k.h, k.line, k.time);
    EXPECT_EQ(e.lines, k.lines);
    EXPECT_EQ(e.frame, k.frame);
    EXPECT_EQ(e.shutter, k.shutter);
    // Order matters in this comparison: shutter low byte, shutter high byte, then the frame's high
    // and low halves. A shutter of 4458 is 0x116A and goes out as 0x0C6A and 0x0D11; the frame of
    // 4462 goes out as 0 and 0x116E.
    EXPECT_EQ(PairsOf(e.list), (Pairs{{0x1000, 0x0C00 | (k.shutter & 0xFF)},
                                      {0x1000, 0x0D00 | ((k.shutter >> 8) & 0xFF)},
                                      {0x4000, k.frame >> 16},
                                      {0x5000, k.frame & 0xFFFF}}));
  }
}

// Fractions are cut off, not rounded. At 200 % the first law gives (1 - 100 / 240) x 2048 =
// 1194.67, so 1194. The second law's quotient is negative and keeps its low 11 bits: -204800 / 300
// is -682, stored as 2048 - 682 = 1366, while -2048 at 100 % becomes 0.
TEST(Model117DArithmetic, GainCodesOfBothLawsWithTheFloor) {
  const struct {
    const char* name;
    const Row117D& row;
    uint16_t percent;
    uint16_t code;
  } cases[] = {
      {"117D 100 %: (1 - 1 / 1.2) x 2048", RowCModel117D(), 100, 341},
      {"117D 0 % counts as 100 %", RowCModel117D(), 0, 341},
      {"117D 50 % counts as 100 %", RowCModel117D(), 50, 341},
      {"117D 200 %", RowCModel117D(), 200, 1194},
      {"117D 1000 %", RowCModel117D(), 1000, 1877},
      {"117C 100 %: code 0", RowCModel117C(), 100, 0},
      {"117C 200 %: code 1024", RowCModel117C(), 200, 1024},
      {"117C 300 %: 2048 - 682", RowCModel117C(), 300, 1366},
      {"117C 0 % counts as 100 %", RowCModel117C(), 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Percentages under 100 must give the code of 100 %. Without that floor 0 % would divide by
    // zero in either law.
    EXPECT_EQ(GainCode117D(k.row, k.percent), k.code);
    // The high nibble pair of each value is the sensor register and the low byte its data. Codes
    // stay below 2048, so the second row carries at most 7: 1194 is 0x4AA and goes out as 0x0AAA,
    // 0x0B04.
    EXPECT_EQ(PairsOf(GainList117D(k.row, k.percent)),
              (Pairs{{0x1000, 0x0A00 | (k.code & 0xFF)}, {0x1000, 0x0B00 | (k.code >> 8)}}));
  }
  // Written out as literals, so the split into bytes is also checked without the shifts used in
  // the loop: 1024 is 0x400, low byte 0 and high bits 4.
  EXPECT_EQ(PairsOf(GainList117D(RowCModel117C(), 200)), (Pairs{{0x1000, 0x0A00}, {0x1000, 0x0B04}}));
}

// Levels 1 and 2 have their own lengths; 0, 3 and 9 all give the longest one, so an unknown level
// slows the camera instead of failing.
TEST(Model117DArithmetic, LineLengthBySpeedLevelAndReadout) {
  const struct {
    const Row117D& row;
    uint16_t level;
    std::vector<uint16_t> by_readout;  // r = 0, 1, 2, 3, 7
  } cases[] = {
      {RowCModel117D(), 1, {2000, 1680, 2000, 1380, 1380}}, {RowCModel117D(), 2, {1540, 1280, 1560, 1080, 1080}},
      {RowCModel117D(), 0, {3080, 2560, 3120, 2160, 2160}}, {RowCModel117D(), 3, {3080, 2560, 3120, 2160, 2160}},
      {RowCModel117C(), 1, {2560, 1400, 1400, 1400, 1400}}, {RowCModel117C(), 2, {1800, 1000, 1000, 1000, 1000}},
      {RowCModel117C(), 0, {3840, 2000, 2000, 2000, 2000}}, {RowCModel117C(), 9, {3840, 2000, 2000, 2000, 2000}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.row.label) + " level " + std::to_string(k.level));
    std::vector<uint16_t> got;
    // Readout 7 lies past the four columns of the table. It must answer what readout 3 does, which
    // shows that the index is limited before the lookup.
    for (uint8_t r : {0, 1, 2, 3, 7}) got.push_back(LineLength117D(k.row, k.level, r));
    EXPECT_EQ(got, k.by_readout);
  }
}

// At the first readout the sensor crops and the FPGA origin stays at 3, 36 wherever the region
// lies. For x = 96, W = 240 the columns are 96 + 384 = 480 (0x1E0) and 96 + 240 + 408 = 744
// (0x2E8). The row start 580 is sent halved in 0xE0/0xE1 (290 = 0x122) and whole in 0xDE/0xDF
// (0x244).
TEST(Model117DArithmetic, WindowRowsByReadout) {
  const struct {
    const char* name;
    const Row117D& row;
    uint8_t r;
    uint16_t w, h, x, y;
    Pairs rows;
  } cases[] = {
      {"117D full frame: xs 384, xe 3480", RowCModel117D(), 0, 3072, 2160, 0, 0,
       {{0x1000, 0x3880}, {0x1000, 0x3901}, {0x1000, 0x3A98}, {0x1000, 0x3B0D}, {0x1000, 0xE000}, {0x1000, 0xE100},
        {0x1000, 0xDE00}, {0x1000, 0xDF00}, {0xA200, 512}, {0xA400, 2160}, {0xA600, 3}, {0xA800, 36}}},
      {"117D region: start row halved, the margin split", RowCModel117D(), 0, 240, 1000, 96, 580,
       {{0x1000, 0x38E0}, {0x1000, 0x3901}, {0x1000, 0x3AE8}, {0x1000, 0x3B02}, {0x1000, 0xE022}, {0x1000, 0xE101},
        {0x1000, 0xDE44}, {0x1000, 0xDF02}, {0xA200, 40}, {0xA400, 1000}, {0xA600, 3}, {0xA800, 36}}},
      {"117D readout 1: (x + 12) / 6, y + 30", RowCModel117D(), 1, 2592, 1944, 24, 8,
       {{0xA200, 432}, {0xA400, 1944}, {0xA600, 6}, {0xA800, 38}}},
      {"117D readout 3", RowCModel117D(), 3, 2160, 2160, 0, 0, {{0xA200, 360}, {0xA400, 2160}, {0xA600, 2}, {0xA800, 30}}},
      {"117C full frame: xs = x, xe = x + W + 24", RowCModel117C(), 0, 3840, 2160, 0, 0,
       {{0x1000, 0x3800}, {0x1000, 0x3900}, {0x1000, 0x3A18}, {0x1000, 0x3B0F}, {0x1000, 0xE000}, {0x1000, 0xE100},
        {0x1000, 0xDE00}, {0x1000, 0xDF00}, {0xA200, 640}, {0xA400, 2160}, {0xA600, 3}, {0xA800, 36}}},
      {"117C binned: W / 4, (x + 8) / 4, y + 18", RowCModel117C(), 1, 1920, 1080, 0, 0,
       {{0xA200, 480}, {0xA400, 1080}, {0xA600, 2}, {0xA800, 18}}},
      {"117C readout 2: none", RowCModel117C(), 2, 1920, 1080, 0, 0, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // At the other readouts no sensor row is written and the offset goes to the FPGA instead: x =
    // 24, y = 8 on 117D gives (24 + 12) / 6 = 6 and 8 + 30 = 38. An empty list is a valid answer,
    // expected for 117C at readout 2.
    EXPECT_EQ(PairsOf(WindowList117D(k.row, k.r, k.w, k.h, k.x, k.y)), k.rows);
  }
}

// Columns round outwards to multiples of 24 and rows to multiples of 4. At the first readout the
// width is then at least 240, and the rows are made symmetric about the middle of 2160: 101 to 201
// becomes 100 to 204, and the bottom moves to 2160 - 100 = 2060. Columns are not mirrored.
TEST(Model117DArithmetic, RegionsAreRoundedAndCentredInTheFullReadoutOnly) {
  const struct {
    const char* name;
    const Row117D& row;
    uint8_t r;
    RoiRect in, out;
  } cases[] = {
      {"rounded, widened to 240 and centred", RowCModel117D(), 0, {100, 101, 300, 201}, {96, 100, 336, 2060}},
      {"all zero: the full frame", RowCModel117D(), 0, {}, {0, 0, 3072, 2160}},
      {"117C all zero: its full frame", RowCModel117C(), 0, {}, {0, 0, 3840, 2160}},
      {"at the right and bottom edges: grown inwards, then centred", RowCModel117D(), 0, {3000, 2000, 3072, 2010},
       {2832, 148, 3072, 2012}},
      {"117C near its right edge", RowCModel117C(), 0, {3800, 1000, 3840, 1100}, {3600, 1000, 3840, 1160}},
      {"a zero width at the left: 240 wide", RowCModel117D(), 0, {0, 500, 0, 600}, {0, 500, 240, 1660}},
      {"other readouts: rounding only", RowCModel117D(), 1, {101, 5, 130, 7}, {96, 4, 144, 8}},
      {"other readouts keep an all-zero region", RowCModel117C(), 1, {}, {}},
      {"negative coordinates count as 0", RowCModel117D(), 1, {-10, -3, 300, 400}, {0, 0, 312, 400}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The right-edge case shows which side gives way: 3000 + 240 would pass 3072, so the right
    // edge stays and the left moves to 2832. Its rows 2000 to 2012 lie nearer the bottom, so the
    // top comes from there: 2160 - 2012 = 148.
    EXPECT_EQ(AlignRoi117D(k.row, k.r, k.in), k.out);
  }
}

TEST(Model117DArithmetic, StartTablesKeepTheirRowsAndWaits) {
  const std::span<const FpgaRow> start = StartTable117D();
  // An ASSERT, because the element checks below would read outside the table if it were shorter.
  ASSERT_EQ(start.size(), 16u);
  EXPECT_EQ(start.front(), (FpgaRow{0x1000, 0x0800}));
  EXPECT_EQ(start[8], (FpgaRow{0x1001, 0x2080}));
  EXPECT_EQ(start.back(), (FpgaRow{0x1000, 0xEE01}));
  const std::span<const FpgaRow> base = BaseTable117D();
  ASSERT_EQ(base.size(), kBaseRows117D);
  EXPECT_EQ(base[0], (FpgaRow{0x1000, 0x4C00}));
  EXPECT_EQ(base[2], (FpgaRow{0x1003, 0x1C1A}));
  // The two waits are rows of the table itself, so their positions are part of the sequence.
  // Inserting or removing a row ahead of them shifts them and fails here.
  EXPECT_EQ(base[25], FpgaWait(15));
  EXPECT_EQ(base[29], FpgaWait(10));
  EXPECT_EQ(base[50], (FpgaRow{0x1006, 0x6C00}));
  EXPECT_EQ(base[51], (FpgaRow{0x1006, 0x6D00}));
  // Covers rows 3 to 49, between the three at the head and the two at the end that are pinned
  // above.
  for (size_t i = 3; i < 50; ++i) {
    SCOPED_TRACE(i);
    // A wait row carries a delay instead of a register and value, so the register checks do not
    // apply to it.
    if (base[i].reg == kFpgaWaitRow) continue;
    // Placeholders keep off every register the driver writes itself.
    EXPECT_TRUE(base[i].reg == 0x1003 || base[i].reg == 0x1005 || base[i].reg == 0x1006);
    // The upper byte of the value is the register inside the group; placeholders have to sit at
    // 0x80 or higher.
    EXPECT_GE(base[i].value >> 8, 0x80);
  }
  // One XX, YY pair per readout is sent four times: here 0x3C and 0x11 go to 0x2C/0x2D and
  // 0x4A/0x4B in group 0x1003, then to 0xB6/0xB7 and 0xB8/0xB9 in group 0x1005.
  EXPECT_EQ(PairsOf(ClockList117D(RowCModel117D(), 1)),
            (Pairs{{0x1003, 0x2C3C}, {0x1003, 0x2D11}, {0x1003, 0x4A3C}, {0x1003, 0x4B11}, {0x1005, 0xB63C},
                   {0x1005, 0xB711}, {0x1005, 0xB83C}, {0x1005, 0xB911}}));
  EXPECT_EQ(PairsOf(ClockList117D(RowCModel117C(), 1)),
            (Pairs{{0x1003, 0x2C80}, {0x1003, 0x2D08}, {0x1003, 0x4A80}, {0x1003, 0x4B08}, {0x1005, 0xB680},
                   {0x1005, 0xB708}, {0x1005, 0xB880}, {0x1005, 0xB908}}));
  // The two cameras share the clock pair of their first readout, so a change to one row's first
  // column must be made in the other too.
  EXPECT_EQ(PairsOf(ClockList117D(RowCModel117C(), 0)), PairsOf(ClockList117D(RowCModel117D(), 0)));
}

// ---- On the simulated cameras --------------------------------------------------------------

struct Record117D {
  // Becomes the suffix of the generated test name, so it has to be unique and made of letters,
  // digits or underscores.
  const char* name;
  size_t record;
  const char* profile;
  const Row117D* row;
};
const Record117D kRecords[] = {{"M117D", kRecord117D, "SIM-M117D", &RowCModel117D()},
                               {"M117C", kRecord117C, "SIM-M117C", &RowCModel117C()}};

using DriverSimTestOf117D = ostrel::testing::DriverSimTest<CModel117D, Row117D>;

class Model117DSimTest : public ostrel::testing::DriverSimTest<CModel117D, Row117D>,
                         public ::testing::WithParamInterface<Record117D> {
 protected:
  CModel117D& OpenParam() { return Open(GetParam().record, GetParam().profile, *GetParam().row); }
  // The open of a camera whose FPGA identity answer is changed by `change`.
  HRESULT OpenChanged(void (*change)(camsim::Profile&, std::vector<camsim::Responder>&)) {
    profile_ = *camsim::FindProfile(GetParam().profile);
    // The answers are copied so that a test can alter them without touching the shared profile,
    // and are put back into the copy before the camera is plugged in with it.
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    change(profile_, answers_);
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel117D>(*GetParam().row, Models().at(GetParam().record), config.get(),
                                          sim.Path(*cam));
    // The result is handed back unchecked, since the callers expect this open to fail.
    return driver->OpenUSB(nullptr);
  }
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_P(Model117DSimTest, AWrongIdentityOrABadStatusByteFailsTheOpenAfterTwoSeconds) {
  // Relies on the identity being the first responder. Inverting changes all 16 bits, for example
  // 0x326A to 0xCD95, and the mask drops the upper bits that the inversion also sets.
  const auto flipped = [](camsim::Profile&, std::vector<camsim::Responder>& a) { a[0].value = ~a[0].value & 0xFFFF; };
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(OpenChanged(flipped), kChipIdTimeout);
  // A lower bound only: the open must keep waiting for the full 2 s and not give up at the first
  // wrong answer, while a slow machine may take longer.
  EXPECT_GE(win::SteadyMs() - start, 2000u);
  EXPECT_EQ(FpgaWrites(*cam, 0), Pairs{}) << "nothing written after a failed open";
  // The driver goes first: it was given a raw pointer to the config, which the next OpenChanged
  // replaces before it replaces the driver.
  driver.reset();
  sim.Unplug(*cam);
  // Here the identity value stays right and just the status byte is bad, so the open has to look
  // at both.
  const auto bad_status = [](camsim::Profile& p, std::vector<camsim::Responder>&) { p.fpga_status = 7; };
  EXPECT_EQ(OpenChanged(bad_status), kChipIdTimeout);
}

// Open, start at every readout with its mode, window, line length and frames of its size,
// exposure, gain, speed, a region, the still form, stop.
TEST_P(Model117DSimTest, Scenario) {
  CModel117D& d = OpenParam();
  const Row117D& row = *GetParam().row;
  for (uint8_t r = 0; r < row.resolutions; ++r) {
    SCOPED_TRACE(int(r));
    // The mark is taken just before the start, so the writes compared below belong to this readout
    // and not to the previous round.
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(r), S_OK);
    const Pairs written = FpgaWrites(*cam, mark);
    // The mode table first, the frame output switched on last.
    const Pairs mode = PairsOf(row.modes[r]);
    // Guards the iterator arithmetic that follows, which would run past the end of a shorter list.
    ASSERT_GE(written.size(), mode.size());
    EXPECT_EQ(Pairs(written.begin(), written.begin() + long(mode.size())), mode);
    EXPECT_EQ(Pairs(written.end() - 2, written.end()), (Pairs{{0x0A00, 0}, {0x0A00, 0xFFFF}}));
    EXPECT_EQ(d.line_length(), LineLength117D(row, d.m_speed, r));
    // The first check reads the driver's own copy, this one the register in the FPGA; they must
    // agree, because exposures are computed from the driver's copy.
    EXPECT_EQ(Fpga(0x8000), d.line_length());
    EXPECT_EQ(d.window_height(), row.sizes[r].height);
    // The readout's frames come at its size: the camera withholds a frame whose window
    // (0xA200 in units of 6 pixels at the full readout, of the row's unit at the others)
    // differs from it.
    const uint32_t w = row.sizes[r].width, h = row.sizes[r].height;
    camsim::FrameStream::Settings settings = SmallFrames({w, h, camsim::PixelEncoding::kRaw8, 8});
    // With the wrong unit the width would not match: 117C's binned readout writes 480, which is
    // 1920 pixels in units of 4 but 2880 in units of 6.
    settings.frame.width_unit = r == 0 ? 6 : row.reduced.unit;
    settings.geometry_source = camsim::GeometrySource::kRegistersStrict;
    {
      // The inner scope ends the stream before the camera is stopped.
      camsim::FrameStream stream(*cam, settings);
      stream.Start();
      std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
      PlbFrame f;
      f.data = buffer.data();
      ASSERT_EQ(d.ReadFrame(f, w, h, nullptr), 1);
      EXPECT_EQ(buffer, stream.ExpectedFrame(0, 0, 0));
    }
    (void)d.StopCamera();
  }
  // The loop ends stopped at the last readout. The settings below are compared with readout 0, so
  // it is started again.
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const uint32_t h = row.sizes[0].height;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // Equality of the whole list also shows that nothing besides the four exposure rows is sent.
  EXPECT_EQ(FpgaWrites(*cam, mark), PairsOf(ExposureOf117D(row, 0, h, d.line_length(), 10000).list));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(FpgaWrites(*cam, mark), PairsOf(GainList117D(row, 200)));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(1, true), S_OK);
  // A speed change alone writes the line length and does not repeat the exposure; the window path
  // further down does both.
  EXPECT_EQ(FpgaWrites(*cam, mark), (Pairs{{0x8000, LineLength117D(row, 1, 0)}}));
  // A region: aligned and centred, the window rows, then line length and exposure again.
  const RoiRect region = d.AlignRoi({100, 101, 300, 201});
  EXPECT_EQ(region, AlignRoi117D(row, 0, {100, 101, 300, 201}));
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(region);
  const Pairs window = PairsOf(WindowList117D(row, 0, uint16_t(region.right - region.left),
                                              uint16_t(region.bottom - region.top), uint16_t(region.left),
                                              uint16_t(region.top)));
  const Pairs after = FpgaWrites(*cam, mark);
  // One row more than the window is required, for the line length. The exposure rows that follow
  // it are not compared here.
  ASSERT_GE(after.size(), window.size() + 1);
  EXPECT_EQ(Pairs(after.begin(), after.begin() + long(window.size())), window);
  EXPECT_EQ(after[window.size()], (std::pair<uint32_t, uint32_t>{0x8000, d.line_length()}));
  // The height has to follow the region because the frame length comes from it: this region is
  // 2060 - 100 = 1960 lines high, so the next exposure starts from 2 x 1960 + 142 = 4062.
  EXPECT_EQ(d.window_height(), uint32_t(region.bottom - region.top));
  // The still form: output off twice, the last readout's mode and window, on again.
  const uint8_t still = uint8_t(row.resolutions - 1);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(still, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, still);
  const Pairs switched = FpgaWrites(*cam, mark);
  const Pairs mode = PairsOf(row.modes[still]);
  // The 4 stands for the two writes ahead of the mode table and the two at the very end, so the
  // slices compared below cannot overlap.
  ASSERT_GE(switched.size(), mode.size() + 4);
  EXPECT_EQ(Pairs(switched.begin(), switched.begin() + 2), (Pairs{{0x0A00, 0}, {0x0A00, 0}}));
  EXPECT_EQ(Pairs(switched.begin() + 2, switched.begin() + 2 + long(mode.size())), mode);
  EXPECT_EQ(Pairs(switched.end() - 2, switched.end()), (Pairs{{0x0A00, 0}, {0x0A00, 0xFFFF}}));
  EXPECT_EQ(d.window_height(), row.sizes[still].height);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(FpgaWrites(*cam, mark), (Pairs{{0x0A00, 0}, {0x0A00, 0}}));
  // Counts over the whole scenario: every request sent since the camera was plugged in must be one
  // the simulator knows.
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// Both gain writes go out; the first refused one is answered (the second's success would
// hide it otherwise).
TEST_P(Model117DSimTest, TheGainAnswersItsFirstFailedWriteAndSendsBoth) {
  CModel117D& d = OpenParam();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  // Set after the start, so the one refused request is the gain's low-byte write.
  cam->SetFaults({.stall_next = 1});
  EXPECT_TRUE(FAILED(d.SetExpoGainInternal(200)));
  const Pairs written = FpgaWrites(*cam, mark);
  ASSERT_FALSE(written.empty());
  // Looks at the last write only, so the check does not depend on whether the trace lists the
  // refused one. At 200 % it is 0x0B04 for both cameras.
  EXPECT_EQ(written.back(), PairsOf(GainList117D(*GetParam().row, 200)).back());
}

// A refused start-table row ends the start with its failure: neither the clock rows, the
// base table nor the frame output follow.
TEST_P(Model117DSimTest, AFailedStartRowEndsTheStart) {
  CModel117D& d = OpenParam();
  size_t mark = cam->trace().Mark();
  // This first start runs without faults and serves to count requests. The count holds for the
  // second start as long as both send the same requests ahead of the start table.
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The control requests before the start table's first row {0x1000, 0x0800}.
  uint32_t before = 0;
  for (const camsim::Op& op : cam->trace().Since(mark)) {
    if (op.kind == camsim::OpKind::kRegisterWrite && op.space == camsim::Space::kFpga && op.address == 0x1000 &&
        op.value == 0x0800) {
      break;
    }
    if (op.kind == camsim::OpKind::kVendorRequest) ++before;
  }
  mark = cam->trace().Mark();
  // The start table's first two rows are answered, its third refused.
  cam->SetFaults({.stall_next = 1, .stall_after = before + 2});
  // The start is repeated without a stop in between, so it runs from the state the counting start
  // left.
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  // Each register group marks a later stage. 0x1001 first appears at index 8 of the start table,
  // well after the refused third row. 0x1000 is not checked, because the rows that were answered
  // write to it.
  for (const auto& w : FpgaWrites(*cam, mark)) {
    EXPECT_NE(w.first, 0x0A00u) << "the frame output stays off";
    EXPECT_NE(w.first, 0x1006u) << "no base table";
    EXPECT_NE(w.first, 0x1001u) << "nor the rest of the start table";
    EXPECT_NE(w.first, 0x1003u) << "nor the clock rows";
  }
}

// 117C's record carries a second product id, 0x1220: that camera opens on the same
// identity and starts as the first.
TEST_F(DriverSimTestOf117D, TheSecondProductIdOf117COpensAndStarts) {
  camsim::Profile second = *camsim::FindProfile("SIM-M117C");
  // The product id is the one thing changed; identity and answers stay those of the first 117C.
  second.product_id = 0x1220;
  cam = &sim.Plug(second);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModel117D>(RowCModel117C(), Models().at(kRecord117C), config.get(), sim.Path(*cam));
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  // Open() looks a profile up by name and cannot take this altered copy, so the steps between the
  // open and the start are done by hand, in this order.
  driver->m_status = S_OK;
  driver->PlbFirstOpen2();
  EXPECT_EQ(driver->StartCamera(1), S_OK);
  EXPECT_EQ(Fpga(0x2000), 1u) << "the binned readout selected";
  // The binned readout counts width in units of 4 pixels, so the register holds 480.
  EXPECT_EQ(Fpga(0xA200) * 4, 1920u);
}

// Runs each TEST_P once per record, with the record's name in place of a plain index in the test
// name.
INSTANTIATE_TEST_SUITE_P(Records, Model117DSimTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record117D>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cmos_a
