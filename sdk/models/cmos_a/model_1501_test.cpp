// Camera 1501: its arithmetic as tables of cases (exposure lines, line length and shutter;
// gain codes; line lengths by speed level; window, mode and black-level lists; the region
// grid; the start-up tables), then the driver on its simulated camera: the open with its
// identity, the start at each resolution and link, the failures that end a start, the
// exposure's line length kept only once the sensor took it, speed, depth, black level,
// regions counted from the right-hand edge, the still switch; then through the exported C
// API: open, stream frames of each resolution, settings while streaming, no trigger input.
#include "models/cmos_a/model_1501.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "catalogue/model_catalogue.h"
#include "models/frame/camera_fixture.h"
#include "models/frame/driver_test_support.h"
#include "ostrel.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::Op;
using camsim::OpKind;
using camsim::Space;

// These are positions in Models(), not ids: OpenOn passes them to Models().at(). An entry inserted
// ahead of them in the catalogue shifts both, and the golden trace records, which use 690 and 691
// too.
constexpr size_t kRecordUsb3 = 690;  // 0x1501
constexpr size_t kRecordUsb2 = 691;  // 0x1502
// The tests compare this exact value, so a failed open that returns another error code does not
// pass as an identity failure.
constexpr HRESULT kIdTimeout = HRESULT(0x8007001F);

using Triples = std::vector<HwTriple>;

// The two overloads bring run-time lists and constant tables to one vector type, so that a single
// EXPECT_EQ compares target, register, value and order at once.
Triples Of(const HwList& l) { return l.triples(); }
Triples Of(std::span<const ListTriple> t) {
  Triples out;
  for (const ListTriple& r : t) out.push_back({r.target, r.reg, r.value});
  return out;
}
// The target is part of the compared triple. A 16-bit sensor write and an 8-bit one to the same
// register are therefore different expectations, unless both sides first pass through Decoded().
constexpr HwTriple S16(uint16_t reg, uint16_t value) { return {kSensor16Of1501, reg, value}; }
constexpr HwTriple S8(uint16_t reg, uint16_t value) { return {kSensor8Of1501, reg, value}; }
constexpr HwTriple Fpga(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
// The line-length, timing, gain, mode and window lists keep their sensor writes between these two.
// In the window list the FPGA writes come after the release. The black-level list uses neither and
// brackets its write with 0x301A instead.
const HwTriple kHold = S16(0x0104, 0x0100), kRelease = S16(0x0104, 0);

// ---- Exposure -------------------------------------------------------------------------------

struct ExposureCase {
  const char* what;
  // The inputs carry both the line length now in the sensor and the speed level's own, because the
  // result depends on which of the two the shutter fits.
  ExposureInputs1501 in;
  // at_base and at_current are the unclipped line counts at the two lengths and may pass 65535.
  // shutter and line_length are what the driver goes on to send.
  Exposure1501 out;
};

// The fast link counts 1232 clocks a microsecond, and lines are clocks / line length rounded to
// nearest. For 3 s that is 3696000000 clocks: 73920 lines at 50000 do not fit 16 bits, so the line
// becomes 3696000000 / 65530 = 56402 and the shutter 65530. The speed's own length wins whenever
// it fits: 10 ms gives 246 lines at 50000, although 218 would fit at 56402.
TEST(Model1501Arithmetic, ExposureKeepsTheLineWhileTheShutterFitsAndLengthensItBeyond) {
  // The rows form a sequence in places: the third and fourth start from the 56402 that the second
  // one produced. The last row is near a limit of its own, since 1232 * 3480000 = 4287360000 stays
  // just below 2^32.
  const ExposureCase cases[] = {
      {"1 s at 50000 on the fast link: 24640 lines at the speed's line length",
       {.time_us = 1000000, .line_length = 50000, .base_line = 50000, .row_base = 3840, .fast_link = true},
       {.at_base = 24640, .at_current = 24640, .frame = 4115, .line_length = 50000, .shutter = 24640}},
      {"3 s: past 65535 lines at both lengths, the line lengthened to 56402 for 65530 lines",
       {.time_us = 3000000, .line_length = 50000, .base_line = 50000, .row_base = 3840, .fast_link = true},
       {.at_base = 73920, .at_current = 73920, .frame = 4115, .line_length = 56402, .shutter = 65530}},
      {"3 s again at the lengthened line: it fits there, the line stays",
       {.time_us = 3000000, .line_length = 56402, .base_line = 50000, .row_base = 3840, .fast_link = true},
       {.at_base = 73920, .at_current = 65530, .frame = 4115, .line_length = 56402, .shutter = 65530}},
      {"10 ms after the long exposure: back to the speed's line length",
       {.time_us = 10000, .line_length = 56402, .base_line = 50000, .row_base = 3840, .fast_link = true},
       {.at_base = 246, .at_current = 218, .frame = 4115, .line_length = 50000, .shutter = 246}},
      {"the USB 2 link counts 268 clocks a microsecond",
       {.time_us = 1000000, .line_length = 64000, .base_line = 64000, .row_base = 3840},
       {.at_base = 4188, .at_current = 4188, .frame = 4115, .line_length = 64000, .shutter = 4188}},
      {"the binned readout's frame is its rows + 500",
       {.time_us = 1000000, .line_length = 40000, .base_line = 40000, .row_base = 1920, .resolution = 1,
        .fast_link = true},
       {.at_base = 30800, .at_current = 30800, .frame = 2420, .line_length = 40000, .shutter = 30800}},
      {"exposure 0: no line",
       {.time_us = 0, .line_length = 50000, .base_line = 50000, .row_base = 3840, .fast_link = true},
       {.at_base = 0, .at_current = 0, .frame = 4115, .line_length = 50000, .shutter = 0}},
      {"line lengths 0: no division, 0 lines at line length 0",
       {.time_us = 1000000, .line_length = 0, .base_line = 0, .row_base = 3840, .fast_link = true},
       {.at_base = 0, .at_current = 0, .frame = 4115, .line_length = 0, .shutter = 0}},
      {"line length 0 with a speed level set: the speed's line length",
       {.time_us = 1000, .line_length = 0, .base_line = 20000, .row_base = 3840, .fast_link = true},
       {.at_base = 62, .at_current = 0, .frame = 4115, .line_length = 20000, .shutter = 62}},
      {"the longest exposure of the record still fits 16 bits of line length",
       {.time_us = 3480000, .line_length = 50000, .base_line = 50000, .row_base = 3840, .fast_link = true},
       {.at_base = 85747, .at_current = 85747, .frame = 4115, .line_length = 65426, .shutter = 65530}},
  };
  // The whole result struct is compared, so a wrong intermediate count fails even where the
  // shutter happens to be right. frame stays at rows + 275 (or + 500 binned) however long the
  // shutter is.
  for (const ExposureCase& c : cases) EXPECT_EQ(ExposureOf1501(c.in), c.out) << c.what;
}

TEST(Model1501Arithmetic, ExposureListsHoldTheirRegisters) {
  // The line length travels in a list of its own, apart from frame and shutter. That lets the
  // driver skip it when the line is unchanged, and lets one list fail without the other.
  EXPECT_EQ(Of(LineLengthList1501(56402)), (Triples{kHold, S16(0x0342, 56402), kRelease}));
  // The register takes the low 16 bits.
  EXPECT_EQ(Of(LineLengthList1501(0x10005)), (Triples{kHold, S16(0x0342, 5), kRelease}));
  // Only frame and shutter are set here because they are the only fields that reach the list. The
  // line length left at 0 must not appear in it.
  const Exposure1501 e{.frame = 4115, .shutter = 65530};
  EXPECT_EQ(Of(TimingList1501(e)), (Triples{kHold, S16(0x0340, 4115), S16(0x0202, 65530), kRelease}));
}

// ---- Gain, speed ---------------------------------------------------------------------------------

TEST(Model1501Arithmetic, GainCodeIsAFifty3rdOfADecadeFromFullScaleOnAndFloorsAt100Percent) {
  // The code rises by 53 for each tenfold gain: 100 gives 0, 1000 gives 53, 10000 gives 106. Gains
  // below 100, zero included, give code 0 rather than a negative value that would wrap in 16 bits.
  const struct {
    uint32_t gain;
    uint16_t code;
  } cases[] = {{100, 0}, {150, 9}, {200, 16}, {1000, 53}, {1600, 64}, {10000, 106}, {99, 0}, {50, 0}, {0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(GainCodeOf(kThreeEighthsDbGain, c.gain), c.code) << c.gain;
    // The list is checked against the same code as the bare conversion, which ties GainList1501 to
    // the kThreeEighthsDbGain scale.
    EXPECT_EQ(Of(GainList1501(c.gain)), (Triples{kHold, S16(0x3062, c.code), kRelease})) << c.gain;
  }
}

TEST(Model1501Arithmetic, LineLengthByLevelLinkResolutionAndDepth) {
  struct Row {
    // Levels 0 to 2 have a length for each link, resolution and depth. From 3 up, 9 and 0xFFFF
    // included, the length is 20000 in each combination, so an out-of-range level gives the
    // shortest full-readout line instead of reading past a table.
    uint16_t level;
    bool fast;
    // Named by resolution and sample depth; the link is the row's fast flag. The 8-bit length is
    // the shorter one in the rows below level 3 and equal from there on.
    uint16_t full_deep, full_8, binned_deep, binned_8;
  };
  const Row rows[] = {{0, true, 50000, 42000, 40000, 24000}, {0, false, 64000, 50000, 55000, 45000},
                      {1, true, 44400, 30000, 32000, 18000}, {1, false, 63000, 45000, 48000, 38000},
                      {2, true, 38600, 21000, 18000, 12000}, {2, false, 62000, 40000, 40000, 30000},
                      {3, true, 20000, 20000, 20000, 20000}, {3, false, 20000, 20000, 20000, 20000},
                      {9, true, 20000, 20000, 20000, 20000}, {0xFFFF, false, 20000, 20000, 20000, 20000}};
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "level " << r.level << (r.fast ? " fast" : " USB 2"));
    EXPECT_EQ(LineLengthOf1501(r.level, r.fast, 0, true), r.full_deep);
    EXPECT_EQ(LineLengthOf1501(r.level, r.fast, 0, false), r.full_8);
    EXPECT_EQ(LineLengthOf1501(r.level, r.fast, 1, true), r.binned_deep);
    EXPECT_EQ(LineLengthOf1501(r.level, r.fast, 1, false), r.binned_8);
  }
}

// ---- Window, mode, black level ------------------------------------------------------------------

TEST(Model1501Arithmetic, WindowListsAddressTheSensorInFullResolutionPixels) {
  // The sensor is given 4 columns and 8 rows more than the window: sizes 5124 and 3848, inclusive
  // ends 5123 and 3847. The FPGA is told the plain window, its width in units of 4 pixels, so 5120
  // becomes 1280.
  EXPECT_EQ(Of(WindowList1501(0, 5120, 3840, 0, 0)),
            (Triples{kHold, S16(0x0344, 0), S16(0x0348, 5123), S16(0x0346, 0), S16(0x034A, 3847), S16(0x034C, 5124),
                     S16(0x034E, 3848), kRelease, Fpga(0x0800, 1280), Fpga(0x0900, 3840), Fpga(0x0A00, 1),
                     Fpga(0x0B00, 1)}));
  // A window touching the right edge: 4800 + 320 + 4 - 1 = 5123, the same end as the full frame.
  // Rows go the same way, 100 + 372 + 8 - 1 = 479.
  EXPECT_EQ(Of(WindowList1501(0, 320, 372, 4800, 100)),
            (Triples{kHold, S16(0x0344, 4800), S16(0x0348, 5123), S16(0x0346, 100), S16(0x034A, 479), S16(0x034C, 324),
                     S16(0x034E, 380), kRelease, Fpga(0x0800, 80), Fpga(0x0900, 372), Fpga(0x0A00, 1),
                     Fpga(0x0B00, 1)}));
  // In the binned readout sizes stay in output pixels while addresses are doubled. The end is
  // start + 2 * size - 3, here 2 * 2564 - 3 = 5125 and 2 * 1928 - 3 = 3853.
  EXPECT_EQ(Of(WindowList1501(1, 2560, 1920, 0, 0)),
            (Triples{kHold, S16(0x0344, 0), S16(0x0348, 5125), S16(0x0346, 0), S16(0x034A, 3853), S16(0x034C, 2564),
                     S16(0x034E, 1928), kRelease, Fpga(0x0800, 640), Fpga(0x0900, 1920), Fpga(0x0A00, 1),
                     Fpga(0x0B00, 1)}));
  // With an offset the start doubles as well: 16 becomes 32, and the end is 32 + 2 * 324 - 3 =
  // 677. Rows give 16 + 2 * 380 - 3 = 773.
  EXPECT_EQ(Of(WindowList1501(1, 320, 372, 16, 8)),
            (Triples{kHold, S16(0x0344, 32), S16(0x0348, 677), S16(0x0346, 16), S16(0x034A, 773), S16(0x034C, 324),
                     S16(0x034E, 380), kRelease, Fpga(0x0800, 80), Fpga(0x0900, 372), Fpga(0x0A00, 1),
                     Fpga(0x0B00, 1)}));
  // An unknown resolution gives an empty list, without even the hold, so nothing is left open in
  // the sensor.
  EXPECT_TRUE(Of(WindowList1501(2, 320, 372, 0, 0)).empty());
}

TEST(Model1501Arithmetic, ModeListsSetIncrementsAndTheBinning) {
  EXPECT_EQ(Of(ModeList1501(0)),
            (Triples{kHold, S16(0x0380, 1), S16(0x0382, 1), S16(0x0384, 1), S16(0x0386, 1), kRelease}));
  // Steps of 1 and 3 alternate, so two pixels are read out of every four addresses. This is why a
  // binned window ends 3 short of twice its size: the last pair starts 4 before that point and its
  // second pixel is 1 further. The two 8-bit writes come first, inside the same hold.
  EXPECT_EQ(Of(ModeList1501(1)), (Triples{kHold, S8(0x0900, 1), S8(0x0901, 0x22), S16(0x0380, 1), S16(0x0382, 3),
                                          S16(0x0384, 1), S16(0x0386, 3), kRelease}));
}

TEST(Model1501Arithmetic, BlackLevelIsScaledBy16For8BitTransfer) {
  const struct {
    uint16_t level;
    bool deep;
    uint16_t value;
  } cases[] = {{5, true, 5}, {5, false, 0x50}, {0, false, 0}, {0x0FFF, false, 0xFFF0}, {0x1001, false, 0x0010}};
  for (const auto& c : cases) {
    // 0x301A goes to 0 before the level and back to 8 after it. A list that stopped in between
    // would leave that register at 0.
    EXPECT_EQ(Of(BlackLevelList1501(c.level, c.deep)), (Triples{S16(0x301A, 0), S16(0x36DE, c.value), S16(0x301A, 8)}))
        << c.level << (c.deep ? " deep" : " 8-bit");
  }
}

// ---- Region ------------------------------------------------------------------------------------------

TEST(Model1501Arithmetic, RegionSnapsToItsGridAndGrowsToTheSmallestWindow) {
  // Snapping comes first: left and right go outwards to multiples of 16, top and bottom to
  // multiples of 4. Only then is a window under 312 x 372 enlarged, so an enlarged width need not
  // lie on the grid: {100, 100, 101, 101} snaps to 96..112 and ends at 96 + 312 = 408.
  const struct {
    const char* what;
    uint8_t resolution;
    // Growth goes right and down while that stays inside the readout, otherwise left and up from
    // the snapped far edge. 5100..5110 snaps to 5088..5120 and becomes 5120 - 312 = 4808; rows
    // 3830..3835 snap to 3828..3836 and become 3836 - 372 = 3464.
    RoiRect in, out;
  } cases[] = {
      {"all zero: the whole readout", 0, {0, 0, 0, 0}, {0, 0, 5120, 3840}},
      {"all zero, binned", 1, {0, 0, 0, 0}, {0, 0, 2560, 1920}},
      {"a large region only snaps", 0, {17, 5, 1000, 999}, {16, 4, 1008, 1000}},
      {"a small one grows right and down to 312 x 372", 0, {100, 100, 101, 101}, {96, 100, 408, 472}},
      {"at the right and bottom edges it grows left and up", 0, {5100, 3830, 5110, 3835}, {4808, 3464, 5120, 3836}},
      {"311 wide grows, 312 does not", 0, {0, 0, 311, 372}, {0, 0, 320, 372}},
      {"371 high grows", 0, {0, 0, 320, 371}, {0, 0, 320, 372}},
      {"binned readout, same minimum", 1, {8, 8, 20, 20}, {0, 8, 312, 380}},
      {"binned, at its right edge", 1, {2540, 1900, 2560, 1920}, {2248, 1548, 2560, 1920}},
  };
  for (const auto& c : cases) {
    // The readout's size comes from the resolution, so the same all-zero request gives 5120 x 3840
    // at 0 and 2560 x 1920 at 1.
    const RoiRect r = AlignRoi1501(c.in, c.resolution);
    EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}),
              std::vector<int32_t>({c.out.left, c.out.top, c.out.right, c.out.bottom}))
        << c.what;
  }
}

// ---- Tables ------------------------------------------------------------------------------------------

TEST(Model1501Arithmetic, PllTablesDifferOnlyInTheLinksMultiplierAndDividers) {
  const Triples fast = Of(PllTable1501(true)), other = Of(PllTable1501(false));
  ASSERT_EQ(fast.size(), 21u);
  ASSERT_EQ(other.size(), 21u);
  EXPECT_EQ(fast.front(), kHold);
  EXPECT_EQ(fast.back(), kRelease);
  // Row numbers count the hold as row 0. Adding or moving a row in the PLL tables means
  // renumbering these as well as the rows checked after the loop.
  const struct {
    size_t row;
    HwTriple fast, other;
  } differ[] = {{2, S16(0x0306, 0x4D), S16(0x0306, 0x1C)},
                {3, S16(0x0300, 6), S16(0x0300, 0x0A)},
                {6, S16(0x030E, 0x1DB), S16(0x030E, 0x192)}};
  // Each row is visited, not just the three listed, so an accidental difference between the links'
  // tables fails too.
  for (size_t i = 0; i < fast.size(); ++i) {
    const auto d = std::find_if(std::begin(differ), std::end(differ), [i](const auto& x) { return x.row == i; });
    if (d == std::end(differ)) {
      EXPECT_EQ(fast[i], other[i]) << "row " << i;
    } else {
      EXPECT_EQ(fast[i], d->fast) << "row " << i;
      EXPECT_EQ(other[i], d->other) << "row " << i;
    }
  }
  // The 8-bit rows of the output clocks.
  EXPECT_EQ(fast[9], S8(0x0800, 0x10));
  EXPECT_EQ(fast[19], S8(0x082C, 0x13));
}

TEST(Model1501Arithmetic, BaseTableHasTheCamerasEndsAndPlaceholdersNoOtherWriteTouches) {
  const Triples t = Of(BaseTable1501());
  ASSERT_EQ(t.size(), 672u);
  EXPECT_EQ(t.size() * 6, 4032u);
  EXPECT_EQ((Triples{t[0], t[1], t[2]}), (Triples{S16(0x4000, 0x0114), S16(0x4002, 0x1A25), S16(0x4004, 0x3DFF)}));
  EXPECT_EQ((Triples{t[670], t[671]}), (Triples{S16(0x44E4, 0x8000), S16(0x44E6, 0x503F)}));
  // Every other write of the driver's, in any table or list.
  std::vector<uint16_t> used;
  // Only the register addresses matter here, so the arguments are arbitrary. ModeList1501(1)
  // stands for both modes because it writes the registers of mode 0 and two more.
  for (const Triples& l : {Of(PllTable1501(true)), Of(StreamingTable1501()), Of(ModeList1501(1)),
                           Of(WindowList1501(0, 5120, 3840, 0, 0)), Of(GainList1501(200)), Of(BlackLevelList1501(1, true)),
                           Of(TimingList1501({})), Of(LineLengthList1501(1))})
    for (const HwTriple& r : l) used.push_back(r.reg);
  // StartCamera sends this register in a short list of its own just before the streaming table,
  // and none of the builders above produces it. It is therefore added by hand.
  used.push_back(0x44D6);
  for (const HwTriple& r : t) {
    EXPECT_EQ(r.target, kSensor16Of1501);
    EXPECT_GE(r.reg, 0x3060);
    EXPECT_LE(r.reg, 0x551E);
    // A register found in both places would make the result depend on the order of sending, and a
    // restart, which sends the base table again, would overwrite a setting made since.
    EXPECT_EQ(std::count(used.begin(), used.end(), r.reg), 0) << std::hex << r.reg;
  }
}

TEST(Model1501Arithmetic, StreamingTableSetsTenBitFourLanesAndTheMirror) {
  const Triples t = Of(StreamingTable1501());
  ASSERT_EQ(t.size(), 23u);
  EXPECT_EQ(t.front(), kHold);
  EXPECT_EQ(t.back(), kRelease);
  // These rows are looked up by content, not position, so the table may be reordered between its
  // hold and release without breaking the test.
  for (const HwTriple& want : {S16(0x0112, 0x0A0A), S8(0x0114, 3), S8(0x0101, 1), S16(0x3060, 0xFF01)})
    EXPECT_NE(std::find(t.begin(), t.end(), want), t.end()) << std::hex << want.reg;
}

// ---- On the simulated camera ---------------------------------------------------------------------

class Model1501Test : public ostrel::testing::DriverSimTest<CModel1501, FrameRow> {
 protected:
  // Plugs the profile, builds the driver on it and opens it. The steps after the open run only on
  // success, so a test that expects a failure gets a driver on which nothing but OpenUSB has run.
  // The configuration is a fixture member because the driver is given a bare pointer to it.
  CModel1501& OpenOn(const camsim::Profile& profile, size_t record, HRESULT expected = S_OK) {
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel1501>(RowCModel1501(), Models().at(record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), expected);
    if (expected == S_OK) {
      driver->m_status = S_OK;
      driver->PlbFirstOpen2();
    }
    return *driver;
  }
  CModel1501& OpenStandard(size_t record = kRecordUsb3) {
    // Any record other than kRecordUsb3 is given the USB 2 profile, so a further record needs its
    // own case here.
    return OpenOn(*camsim::FindProfile(record == kRecordUsb3 ? "SIM-M1501" : "SIM-M1501-USB2"), record);
  }
  // The control requests since `mark` as the camera saw them.
  std::vector<Op> Requests(size_t mark) const { return cam->trace().Since(mark, OpKind::kVendorRequest); }
  // The triple lists of the bulk requests since `mark`, by what the camera decoded.
  std::vector<Triples> Lists(size_t mark) const {
    std::vector<Triples> lists;
    bool inside = false;
    for (const Op& op : cam->trace().Since(mark)) {
      if (op.kind == OpKind::kBulkListBegin && op.request == 0x22) {
        lists.emplace_back();
        inside = true;
      } else if (op.kind == OpKind::kBulkListEnd) {
        inside = false;
      } else if (inside && op.kind == OpKind::kRegisterWrite) {
        const uint16_t target = op.space == Space::kRegister ? kTargetFpga : kSensor16Of1501;
        lists.back().push_back({target, uint16_t(op.address), uint16_t(op.value)});
      }
    }
    return lists;
  }
  // Register writes of request `request` since `mark` as {address, value}.
  std::vector<std::pair<uint32_t, uint32_t>> Writes(size_t mark, uint8_t request) const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite))
      if (op.request == request) out.emplace_back(op.address, op.value);
    return out;
  }
  // The index among the control requests since `mark` of the one that carried the
  // `nth` (from 0) decoded operation `pred` picks.
  template <class Pred>
  size_t RequestCarrying(size_t mark, Pred pred, size_t nth) const {
    size_t requests = 0;
    for (const Op& op : cam->trace().Since(mark)) {
      if (op.kind == OpKind::kVendorRequest) ++requests;
      // nth is lowered only when pred holds, since && stops early otherwise. With nth = 1 the
      // first match is passed over and the second returned.
      if (pred(op) && nth-- == 0) return requests - 1;
    }
    // Nothing matched: the largest size_t, which no real request index reaches.
    return size_t(-1);
  }
  // Sensor triples as the camera decoded them: both sensor kinds land in one space.
  static Triples Decoded(const Triples& sent) {
    Triples out = sent;
    for (HwTriple& t : out)
      if (t.target != kTargetFpga) t.target = kSensor16Of1501;
    return out;
  }
};

TEST_F(Model1501Test, TheOpenChecksTheIdentityAndKeepsTheVersionWord) {
  CModel1501& d = OpenStandard();
  std::vector<uint32_t> reads;
  // Collected before the test calls ReadFpgaVersion itself, so the last read, 0xFE00, belongs to
  // the open.
  for (const Op& op : cam->trace().Since(0, OpKind::kRegisterRead)) reads.push_back(op.address);
  ASSERT_GE(reads.size(), 2u);
  EXPECT_EQ(reads.front(), 0xFF00u);
  EXPECT_EQ(reads.back(), 0xFE00u);
  const std::vector<Op> requests = Requests(0);
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const Op& op) { return op.request == 0x10 && op.in; }));
  uint16_t version = 0;
  EXPECT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0100);
  EXPECT_EQ(d.ReadFpgaVersion(nullptr), E_POINTER);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_F(Model1501Test, AnotherChipIdFailsTheOpenWithTheTimeOut) {
  camsim::Profile profile = *camsim::FindProfile("SIM-M1501");
  std::vector<camsim::Responder> answers(profile.responders.begin(), profile.responders.end());
  // One bit of the identity is flipped and the other responders are kept, so the identity alone
  // can be the reason the open fails.
  for (camsim::Responder& r : answers)
    if (r.space == Space::kRegister && r.address == 0xFF00) r.value = 0x676C ^ 0x0100;
  profile.responders = answers;
  OpenOn(profile, kRecordUsb3, kIdTimeout);
  // Nothing after the poll: no version read.
  for (const Op& op : cam->trace().Since(0, OpKind::kRegisterRead)) EXPECT_EQ(op.address, 0xFF00u);
}

struct StartCase {
  size_t record;
  uint8_t resolution;
  bool deep;
};

// Each parameter runs on its own fixture, so every case begins with a freshly opened camera.
class Model1501StartTest : public Model1501Test, public ::testing::WithParamInterface<StartCase> {};

TEST_P(Model1501StartTest, StandbyTablesModeWindowStreamingAndTheProcessor) {
  const StartCase& c = GetParam();
  CModel1501& d = OpenStandard(c.record);
  const bool fast = c.record == kRecordUsb3;
  // Set before the start because the start takes the depth from it: it decides the 0x0200 value
  // and which line length is sent. The PlbIsHighDepth check below confirms that the format was
  // understood as intended.
  d.m_pixel_format = c.deep ? 2 : 0;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(c.resolution), S_OK);
  ASSERT_EQ(d.PlbIsHighDepth(), c.deep);

  // The sensor requests 0x26: standby, standby again, streaming on.
  EXPECT_EQ(Writes(mark, 0x26), (std::vector<std::pair<uint32_t, uint32_t>>{{0x0100, 0}, {0x0100, 0}, {0x0100, 1}}));

  const Geometry1501 g = GeometryOf1501(c.resolution);
  const uint16_t line = LineLengthOf1501(d.m_speed, fast, c.resolution, c.deep);
  // line_length and base_line are the same because a start sends the speed's own length first and
  // counts the shutter at it. The exposure time is read from the driver, so the test does not
  // depend on its default.
  const Exposure1501 e = ExposureOf1501({.time_us = d.PlbGetExpoTime(), .line_length = line, .base_line = line,
                                         .row_base = g.height, .resolution = c.resolution, .fast_link = fast});
  const std::vector<Triples> lists = Lists(mark);
  // Exactly eight lists: PLL, base table, mode, window, line length, timing, the 0x44D6 list and
  // the streaming table. The order matters, since the streaming table must come after everything
  // that sets up the readout.
  ASSERT_EQ(lists.size(), 8u);
  EXPECT_EQ(lists[0], Decoded(Of(PllTable1501(fast))));
  EXPECT_EQ(lists[1], Decoded(Of(BaseTable1501())));
  EXPECT_EQ(lists[2], Decoded(Of(ModeList1501(c.resolution))));
  EXPECT_EQ(lists[3], Decoded(Of(WindowList1501(c.resolution, uint16_t(g.width), uint16_t(g.height), 0, 0))));
  // The window's speed: the line length, then the exposure at it.
  EXPECT_EQ(lists[4], Decoded(Of(LineLengthList1501(line))));
  EXPECT_EQ(lists[5], Decoded(Of(TimingList1501(e))));
  const size_t n = lists.size();
  EXPECT_EQ(lists[n - 2], Decoded(Of(std::span<const ListTriple>(
                              std::array<ListTriple, 3>{{{kSensor16Of1501, 0x0104, 0x0100},
                                                         {kSensor16Of1501, 0x44D6, 0xF206},
                                                         {kSensor16Of1501, 0x0104, 0}}}))));
  EXPECT_EQ(lists[n - 1], Decoded(Of(StreamingTable1501())));

  // The camera's own registers: depth, readout mode, the processor (on, gamma, Bayer 4,
  // demosaic 1), 0xEE00 last.
  std::vector<std::pair<uint32_t, uint32_t>> regs;
  // Narrowed to depth, readout mode and the processor range, so the window registers, checked
  // separately below, do not have to be placed in this sequence.
  for (const auto& w : Writes(mark, 0x0B))
    if (w.first == 0x0200 || w.first == 0x0400 || w.first >= 0xEE00) regs.push_back(w);
  // The frame's processor defaults (balance and matrix on) come first.
  EXPECT_EQ(regs, (std::vector<std::pair<uint32_t, uint32_t>>{{0xFC00, 1},
                                                              {0xF800, 1},
                                                              {0x0200, c.deep ? 1 : 0},
                                                              {0x0400, c.resolution},
                                                              {0xF200, 1},
                                                              {0xFA00, 1},
                                                              {0xF400, 4},
                                                              {0xF600, 1},
                                                              {0xEE00, 1}}));
  EXPECT_EQ(d.row_base(), g.height);
  EXPECT_EQ(Reg(0x0800) * 4, g.width);
  EXPECT_EQ(Reg(0x0900), g.height);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Five of the eight combinations. Each link still meets both resolutions and both depths.
INSTANTIATE_TEST_SUITE_P(ResolutionsLinksAndDepths, Model1501StartTest,
                         ::testing::Values(StartCase{kRecordUsb3, 0, false}, StartCase{kRecordUsb3, 1, false},
                                           StartCase{kRecordUsb3, 0, true}, StartCase{kRecordUsb2, 0, false},
                                           StartCase{kRecordUsb2, 1, true}));

// The failures that end a start: the PLL or the base table (both sent twice before they
// fail) or the processor's first write. Each is met alone, at the request a clean start
// sent it with.
TEST_F(Model1501Test, AFailingPllBaseTableOrProcessorEndsTheStartWithItsResult) {
  CModel1501& d = OpenStandard();
  // The camera is started once before measuring because the failing starts below are restarts too.
  // Their requests then line up with the indices taken from the second start.
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The first two lists of a start are the PLL table and the base table, the order that the start
  // test checks.
  const size_t pll = RequestCarrying(mark, [](const Op& op) { return op.kind == OpKind::kBulkListBegin; }, 0);
  const size_t base = RequestCarrying(mark, [](const Op& op) { return op.kind == OpKind::kBulkListBegin; }, 1);
  const size_t isp = RequestCarrying(
      mark, [](const Op& op) { return op.kind == OpKind::kRegisterWrite && op.address == 0xF200; }, 0);
  ASSERT_LT(pll, base);
  ASSERT_LT(base, isp);

  // The PLL and the base table need two stalls because a single one is cured by the second
  // attempt. The processor's write fails at the first stall, and by then the sensor is already
  // streaming, hence streaming_on.
  const struct {
    const char* what;
    size_t request;
    uint32_t stalls;
    int lists_sent;        // triple lists the camera took before the failure; -1: not counted
    bool streaming_on;     // 0x0100 = 1 reached the sensor
  } cases[] = {{"PLL", pll, 2, 0, false}, {"base table", base, 2, 1, false}, {"processor", isp, 1, -1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mark = cam->trace().Mark();
    // stall_after lets the requests before the chosen one pass, so the start runs normally up to
    // exactly that step.
    cam->SetFaults({.stall_next = c.stalls, .stall_after = uint32_t(c.request)});
    EXPECT_TRUE(FAILED(d.StartCamera(0)));
    if (c.lists_sent >= 0) {
      EXPECT_EQ(Lists(mark).size(), size_t(c.lists_sent));
    }
    const auto sensor = Writes(mark, 0x26);
    EXPECT_EQ(std::count(sensor.begin(), sensor.end(), std::make_pair(0x0100u, 1u)), c.streaming_on ? 1 : 0);
    // 0xEE00 is the last write of a clean start. Its absence shows that the start stopped at the
    // failure instead of carrying on to the end.
    const auto regs = Writes(mark, 0x0B);
    EXPECT_EQ(std::count_if(regs.begin(), regs.end(), [](const auto& w) { return w.first == 0xEE00; }), 0)
        << "frames never started";
    // Cleared on each pass so that no leftover stall reaches the next case or the clean start
    // after the loop.
    cam->SetFaults({});
  }
  EXPECT_EQ(d.StartCamera(0), S_OK) << "a clean start again";
}

// With the line-length list failing the sensor keeps its line, so the driver must too: the
// next exposure sends the line length again rather than counting the shutter for a line
// the sensor does not have. The failure is answered, the timing list still goes.
TEST_F(Model1501Test, TheLineLengthIsKeptOnlyOnceTheSensorTookIt) {
  CModel1501& d = OpenStandard();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // Fixes the speed's line length at 42000, whatever level the driver opened with; the numbers
  // below depend on it.
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  ASSERT_EQ(d.line_length(), 42000u);  // level 0, fast link, 8-bit
  // At 42000 the 3 s need 88000 lines, which do not fit. The lengthened line is 56402, as it is
  // from 50000, because it depends only on the clocks and 65530.
  const Exposure1501 long3s = ExposureOf1501(
      {.time_us = 3000000, .line_length = 42000, .base_line = 42000, .row_base = 3840, .fast_link = true});
  ASSERT_EQ(long3s.line_length, 56402u);

  size_t mark = cam->trace().Mark();
  // Two stalls use up both attempts at the line-length list, the first one sent. The timing list
  // that follows goes through.
  cam->SetFaults({.stall_next = 2});
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(3000000)));
  EXPECT_EQ(d.line_length(), 42000u);
  EXPECT_EQ(Lists(mark), (std::vector<Triples>{Decoded(Of(TimingList1501(long3s)))}));

  mark = cam->trace().Mark();
  // Works only because line_length() stayed at 42000: had the driver noted 56402 after the
  // failure, this call would find the shutter fitting and send the timing alone, leaving the
  // sensor on the short line.
  EXPECT_EQ(d.SetExpoTimeInternal(3000000), S_OK);
  EXPECT_EQ(Lists(mark),
            (std::vector<Triples>{Decoded(Of(LineLengthList1501(56402))), Decoded(Of(TimingList1501(long3s)))}));
  EXPECT_EQ(d.line_length(), 56402u);
  EXPECT_EQ(I2c(0x0342), 56402u);
  EXPECT_EQ(I2c(0x0202), 65530u);

  // The same exposure again fits the lengthened line: only the timing.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetExpoTimeInternal(3000000), S_OK);
  EXPECT_EQ(Lists(mark).size(), 1u);

  // A short one goes back to the speed's line length, the shutter counted at it.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const Exposure1501 short10ms = ExposureOf1501(
      {.time_us = 10000, .line_length = 56402, .base_line = 42000, .row_base = 3840, .fast_link = true});
  // Half a line length is added before the division to round to nearest: (12320000 + 21000) /
  // 42000 = 293.
  EXPECT_EQ(short10ms.shutter, (1232u * 10000 + 21000) / 42000);
  EXPECT_EQ(Lists(mark),
            (std::vector<Triples>{Decoded(Of(LineLengthList1501(42000))), Decoded(Of(TimingList1501(short10ms)))}));
  EXPECT_EQ(d.line_length(), 42000u);
}

TEST_F(Model1501Test, SpeedDepthGainAndBlackLevelReachTheSensor) {
  CModel1501& d = OpenStandard();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // 7 lies beyond the defined levels and must give the same 20000 as level 3.
  for (const uint16_t level : {uint16_t(3), uint16_t(7)}) {
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(I2c(0x0342), 20000u) << level;
    EXPECT_EQ(d.base_line(), 20000u);
  }
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  EXPECT_EQ(I2c(0x0342), 30000u);

  // Deep transfer: the sample depth, then the speed's deep line length and the exposure.
  size_t mark = cam->trace().Mark();
  // The format is changed first and the depth call follows, because the depth in force is derived
  // from the format. The deep line length of 44400 and the unscaled black level of 5 both rely on
  // it.
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(Writes(mark, 0x0B).front(), std::make_pair(0x0200u, 1u));
  EXPECT_EQ(Lists(mark).front(), Decoded(Of(LineLengthList1501(44400))));
  EXPECT_EQ(d.line_length(), 44400u);

  ASSERT_EQ(d.SetBlackLevel(5), S_OK);
  EXPECT_EQ(I2c(0x36DE), 5u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // The same level 5 as before, sent again after the return to 8 bits, now arrives as 5 * 16 =
  // 0x50.
  ASSERT_EQ(d.SetBlackLevel(5), S_OK);
  EXPECT_EQ(I2c(0x36DE), 0x50u);
  EXPECT_EQ(I2c(0x301A), 8u);

  // 40 lies below the 100 percent floor and must still send a list, with code 0, so the sensor
  // does not keep the 53 from the gain before.
  for (const auto& [gain, code] : {std::pair{100, 0}, {1000, 53}, {40, 0}}) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(uint16_t(gain)), S_OK);
    EXPECT_EQ(Lists(mark), (std::vector<Triples>{Decoded(Of(GainList1501(uint32_t(gain))))}));
    EXPECT_EQ(I2c(0x3062), uint32_t(code)) << gain;
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_F(Model1501Test, ARegionCountsItsHorizontalStartFromTheRightEdge) {
  CModel1501& d = OpenStandard();
  const struct {
    uint8_t resolution;
    RoiRect asked;
    // x is the readout's width less the snapped right edge, while y is the plain top. {16, 8, 340,
    // 400} snaps to 16..352, so w is 336 and x is 2560 - 352 = 2208. In the binned cases x is in
    // output pixels and WindowList1501 doubles it.
    uint16_t w, h, x, y;
  } cases[] = {{0, {100, 100, 101, 101}, 312, 372, 5120 - 408, 100},
               {0, {0, 0, 0, 0}, 5120, 3840, 0, 0},
               {1, {16, 8, 340, 400}, 336, 392, 2560 - 352, 8},
               {1, {0, 0, 0, 0}, 2560, 1920, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "resolution " << int(c.resolution) << " x " << c.x);
    ASSERT_EQ(d.StartCamera(c.resolution), S_OK);
    const size_t mark = cam->trace().Mark();
    // WriteRoiRegisters is handed an aligned region, so the pair is called in this order. An
    // all-zero request becomes the full frame in AlignRoi, before the registers are computed.
    d.WriteRoiRegisters(d.AlignRoi(c.asked));
    const std::vector<Triples> lists = Lists(mark);
    ASSERT_GE(lists.size(), 2u);
    EXPECT_EQ(lists[0], Decoded(Of(WindowList1501(c.resolution, c.w, c.h, c.x, c.y))));
    // The speed follows: line length and exposure again.
    EXPECT_EQ(lists[1], Decoded(Of(LineLengthList1501(d.base_line()))));
    EXPECT_EQ(Reg(0x0800), uint32_t(c.w) / 4);
    EXPECT_EQ(Reg(0x0900), c.h);
  }
}

TEST_F(Model1501Test, TheStillSwitchStartsTheSensorAtItsResolutionThenExposureAndGain) {
  CModel1501& d = OpenStandard();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 1);
  EXPECT_EQ(d.row_base(), 1920u);
  const std::vector<Triples> lists = Lists(mark);
  // Guards the indexing below: the PLL, base, mode and window lists must all be there before
  // lists[3] is read.
  ASSERT_GE(lists.size(), 4u);
  EXPECT_EQ(lists[0], Decoded(Of(PllTable1501(true))));
  EXPECT_EQ(lists[2], Decoded(Of(ModeList1501(1))));
  EXPECT_EQ(lists[3], Decoded(Of(WindowList1501(1, 2560, 1920, 0, 0))));
  // After the streaming table: the exposure's timing and the gain.
  ASSERT_GE(lists.back().size(), 2u);
  // Entry 0 is the hold, so the gain register is entry 1. As this is the last list of all, the
  // gain comes after the exposure.
  EXPECT_EQ(lists.back()[1].reg, 0x3062);
  EXPECT_EQ(Reg(0x0900), 1920u);
  EXPECT_EQ(Writes(mark, 0x0B).back().first, 0xEE00u);
}

// ---- Through the exported C API -------------------------------------------------------------

void IgnoreEvent1501(unsigned, void*) {}

class Model1501CameraTest : public DriverCameraFixture {};

TEST_F(Model1501CameraTest, OpensStreamsEachReadoutAndTakesSettingsWhileStreaming) {
  camsim::SimCamera* plugged = nullptr;
  // Holds Ostrel_Close, so the camera is closed even when an ASSERT leaves the test early.
  CameraHandle handle(nullptr, &Ostrel_Close);
  OpenThroughApi(kRecordUsb3, "SIM-M1501", plugged, handle);
  ASSERT_TRUE(handle);
  camsim::SimCamera& cam = *plugged;
  HOstrel h = handle.get();
  // Frames of the window asked for below only: a programmed window of another size is
  // withheld.
  camsim::FrameStream::Settings settings;
  // Starts from the profile's own frame and changes only the size, so the other frame properties
  // stay those the simulated camera declares.
  settings.frame = *cam.profile().frame;
  settings.frame.geometry.width = 320;
  settings.frame.geometry.height = 372;
  settings.geometry_source = camsim::GeometrySource::kRegistersStrict;
  camsim::FrameStream stream(cam, settings);
  // No trigger input: the external trigger is refused, the camera stays in video mode.
  EXPECT_EQ(Ostrel_put_Option(h, 11, 2), HRESULT(0x80004001));
  // Starts at -1 so that a call which returned S_OK without writing the value could not pass for
  // mode 0.
  int32_t mode = -1;
  ASSERT_EQ(Ostrel_get_Option(h, 11, &mode), S_OK);
  EXPECT_EQ(mode, 0);

  // Each readout with a small region, which keeps the frames small; the region's start
  // is counted from the right-hand edge.
  const struct {
    // width is the readout's, used for the expected start. frame_lines is its rows plus 500 binned
    // or 275 full. level0_line is the 8-bit length at speed 0 on the fast link.
    uint32_t index, width, frame_lines, level0_line;
  } readouts[] = {{1, 2560, 1920 + 500, 24000}, {0, 5120, 3840 + 275, 42000}};
  // Room for four bytes a pixel, 476160 bytes, plus 4096 spare.
  std::vector<uint8_t> image(size_t(320) * 372 * 4 + 4096);
  (void)Ostrel_put_AutoExpoEnable(h, 0);
  for (const auto& r : readouts) {
    SCOPED_TRACE(::testing::Message() << "resolution " << r.index);
    // The readout is chosen before the region, because the region is aligned and counted against
    // the readout in force. The Ostrel_Stop at the end of the loop means this runs on a stopped
    // camera on the second pass as well.
    ASSERT_EQ(Ostrel_put_eSize(h, r.index), S_OK);
    ASSERT_EQ(Ostrel_put_Roi(h, 0, 0, 320, 372), S_OK);
    ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent1501, nullptr), S_OK);
    FrameInfo info{};
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image.data(), 0, 8, 0, &info), S_OK) << i;
      EXPECT_EQ(info.width, 320u);
      EXPECT_EQ(info.height, 372u);
    }
    EXPECT_EQ(cam.Register(Space::kSonyI2c, 0x034C), 324u);
    // With its left edge at 0 the region starts at width - 320 from the right. That is 4800 in the
    // full readout and 2240 * 2 = 4480 in the binned one, where the sensor counts full-resolution
    // pixels.
    EXPECT_EQ(cam.Register(Space::kSonyI2c, 0x0344), (r.width - 320) * (r.index == 1 ? 2 : 1));
    ASSERT_EQ(Ostrel_put_ExpoTime(h, 1000000), S_OK);
    EXPECT_EQ(cam.Register(Space::kSonyI2c, 0x0340), r.frame_lines);
    ASSERT_EQ(Ostrel_put_ExpoAGain(h, 1000), S_OK);
    EXPECT_EQ(cam.Register(Space::kSonyI2c, 0x3062), 53u);
    EXPECT_EQ(Ostrel_put_Speed(h, 0), S_OK);
    EXPECT_EQ(cam.Register(Space::kSonyI2c, 0x0342), r.level0_line);
    // Another frame is awaited after this change, which shows that the stream outlives the
    // exposure, gain and speed settings made above.
    EXPECT_EQ(Ostrel_put_Speed(h, 2), S_OK);
    ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image.data(), 0, 8, 0, &info), S_OK);
    EXPECT_EQ(Ostrel_Stop(h), S_OK);
  }
  // Closed before the totals are read, so the check for unknown operations also covers the closing
  // sequence.
  handle.reset();
  // Three frames plus one after the settings, for each of two readouts, make the 8 that were
  // pulled. The stream may have sent more, so this is a lower bound.
  EXPECT_GE(stream.FramesSent(), 8u);
  EXPECT_EQ(cam.trace().CountSince(0, OpKind::kUnknown), 0u);
  // Comes last because cam is a reference to the simulated camera, and its trace is still read
  // just above.
  sim.Unplug(cam);
}

}  // namespace
}  // namespace ostrel::models::cmos_a
