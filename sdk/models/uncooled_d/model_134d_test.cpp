// Cameras 134D and 134F on the 0x541A boards' design: the rows' arithmetic against the
// cameras' numbers (exposure with the 3 us and 2.46 us offsets, the 10 / 14 line margins
// and the 24-bit cap, precise 0 and line length 0; the readout lines from the window
// height; line lengths and frame-length minima by model, index, depth and interface; the
// timing word; windows and mode lists at every index of both models; start table B),
// then the drivers on their simulated cameras over every record: open (a wrong chip id
// times out), start at every resolution in 8 bits and deep with counted, stamped frames,
// bandwidth, exposure and gain on the wire, a region, software trigger with a count of 3,
// strobe delay and duration, the sequencer, stop, no unknown request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/io_line_541a_driver_scenario.h"
#include "models/uncooled_d/model_134d.h"

namespace ostrel::models::uncooled_d {
namespace {

using camsim::OpKind;
using uncooled_a::Exposure541a;
using uncooled_a::Exposure541aInputs;
using uncooled_a::Row541a;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

uint64_t Pair32Of134D(const HwList& l, uint16_t high, uint16_t low) {
  uint64_t h = 0, lo = 0;
  for (const HwTriple& t : l.triples()) {
    if (t.reg == high) h = t.value;
    if (t.reg == low) lo = t.value;
  }
  return h << 16 | lo;
}

// ---- Arithmetic ---------------------------------------------------------------------------

TEST(Model134DArithmetic, ExposureTable) {
  struct Case {
    const char* what;
    Exposure541aInputs in;
    uint32_t offset, lines, frame, start;
    uint64_t ticks, readout, loop;
  };
  // Index 0 at 100 % over USB 3 in 8 bits: line length 1068, frame minimum 4712 (H + 120).
  const auto full = [](uint32_t t, uint32_t l, uint32_t p, bool trigger = false) {
    return Exposure541aInputs{t, l, p, 4712, 5312, 4592, 0, trigger};
  };
  const Case cases[] = {
      {"10 ms at 10 fps", full(10000, 1068, 100), 3, 695, 6952, 6257, 499850, 3388832, 5000000},
      {"at or below the offset: 1 us of ticks, one line", full(2, 1068, 100), 1, 1, 6952, 6951, 50, 3388832, 5000000},
      {"precise 0: the minimum, no loop period", full(10000, 1068, 0), 3, 695, 4712, 4017, 499850, 3388832, 0},
      // As across the I/O family's design, a line length of 0 counts as one clock: no division.
      {"line length 0", full(10000, 0, 100), 3, 742277, 7425000, 6682723, 499850, 3173, 5000000},
      {"past the frame: lines + 10, start at 10", full(2000000, 1068, 100), 3, 139045, 139055, 10, 99999850, 3388832,
       5000000},
      {"trigger at index 1: four lines of offset, lines + 14, readout 2350",
       {2000000, 574, 100, 2388, 2640, 2288, 1, true}, 33, 258707, 258721, 14, 99998350, 908350, 5000000},
      {"trigger at or below its 19 us offset", full(20, 1068, 100, true), 19, 1, 6952, 6951, 50, 3388832, 5000000},
      {"300 s: frame length at 24 bits, ticks saturated", full(300000000, 1068, 100), 3, 20856741, 0xFFFFFF, 10,
       0xFFFFFFFF, 3388832, 5000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ExposureResult r = Exposure541a(RowCPid134D(), c.in);
    EXPECT_EQ(r.offset, c.offset);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.frame_length, c.frame);
    EXPECT_EQ(r.shutter, c.start);
    EXPECT_EQ(Pair32Of134D(r.list, 0xEC05, 0xEC06), c.ticks);
    EXPECT_EQ(Pair32Of134D(r.list, 0xEC24, 0xEC25), c.readout);
    EXPECT_EQ(Pair32Of134D(r.list, 0xEC35, 0xEC36), c.loop);
    EXPECT_EQ(Pair32Of134D(r.list, 0xEC30, 0xEC31), c.start);
  }
}

TEST(Model134DArithmetic, GainCodesInTenthsOfADecibelFromAFloorOf100) {
  struct Case {
    uint32_t gain, code;
  };
  const Case cases[] = {{100, 0}, {150, 35}, {200, 60}, {1000, 200}, {10000, 400}, {50, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(uncooled_a::GainList541a(c.gain)), (Pairs{{0x1002, 0x3401},
                                                               {0x1007, 0x1400 | (c.code & 0xFF)},
                                                               {0x1007, 0x1500 | (c.code >> 8)},
                                                               {0x1002, 0x3400}}));
  }
}

TEST(Model134DArithmetic, LineLengthsMinimaAndTimingWord) {
  const Row541a& d = RowCPid134D();
  const Row541a& f = RowCPid134F();
  struct Case {
    const char* what;
    const Row541a* row;
    bool usb3;
    uint8_t index;
    bool deep, skipping;
    uint32_t height, base, minimum;
  };
  const Case cases[] = {
      {"full, USB 3", &d, true, 0, false, false, 4592, 1067, 4712},
      {"full, USB 3 deep", &d, true, 0, true, false, 4592, 2134, 4712},
      {"full, USB 2", &d, false, 0, false, false, 4592, 12670, 4712},
      {"full, USB 2 deep: doubled", &d, false, 0, true, false, 4592, 25340, 4712},
      {"index 1 binning: H + 100", &d, true, 1, false, false, 2288, 573, 2388},
      {"index 1 skipping: 2740", &d, true, 1, true, true, 2288, 1146, 2740},
      {"index 2 binning: 2H + 100", &d, false, 2, false, false, 1144, 6804, 2388},
      {"index 2 skipping", &d, false, 2, true, true, 1144, 13608, 2740},
      {"134F index 1: 2760", &f, true, 1, false, true, 2288, 573, 2760},
      {"134F index 2", &f, true, 2, false, true, 1144, 573, 2760},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(uncooled_a::BaseLine541a(*c.row, c.usb3, c.index, c.deep), c.base);
    EXPECT_EQ(uncooled_a::MinFrame541a(*c.row, c.index, c.skipping, c.height), c.minimum);
  }
  // The timing word rides three places of page 8 with the line length: 1068 at index 0
  // -> g 4, h 0x28; 574 at index 1 -> 2, 0x40.
  EXPECT_EQ(PairsOf(uncooled_a::BandwidthList541a(d, 1068, 0)),
            (Pairs{{0x1002, 0x3401}, {0x1002, 0xD82C}, {0x1002, 0xD904}, {0x1002, 0x3400}, {0x1008, 0x4C73},
                   {0x1008, 0x4E28}, {0x1008, 0x4F04}, {0x1008, 0x7473}, {0x1008, 0x7628}, {0x1008, 0x7704},
                   {0x1008, 0x9C73}, {0x1008, 0x9E28}, {0x1008, 0x9F04}}));
  EXPECT_EQ(PairsOf(uncooled_a::BandwidthList541a(d, 574, 1))[5], (std::array<uint32_t, 2>{0x1008, 0x4E40}));
  EXPECT_EQ(PairsOf(uncooled_a::BandwidthList541a(d, 574, 0))[5], (std::array<uint32_t, 2>{0x1008, 0x4E29}));
}

TEST(Model134DArithmetic, WindowsByIndexAndSkip) {
  struct Case {
    const char* what;
    uint8_t index;
    bool skipping;
    uint32_t w, h, x, y;
    Pairs list, apart;
  };
  const Case cases[] = {
      {"full: sensor window W + 16, H + 40", 0, false, 5312, 4592, 0, 0,
       {{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2200}, {0x1003, 0x2300}, {0x1003, 0x24D0},
        {0x1003, 0x2514}, {0x1003, 0x2618}, {0x1003, 0x2712}, {0x0800, 1328}, {0x0900, 4592}, {0x0A00, 2},
        {0x0B00, 76}},
       {}},
      {"index 1 binning: H + 20, crop apart", 1, false, 2640, 2288, 0, 0,
       {{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2200}, {0x1003, 0x2300}, {0x1003, 0x2460},
        {0x1003, 0x250A}, {0x1003, 0x2604}, {0x1003, 0x2709}, {0x0800, 660}, {0x0900, 2288}},
       {{0x0A00, 2}, {0x0B00, 46}}},
      {"index 2 binning: doubled", 2, false, 1312, 1144, 16, 8,
       {{0x1003, 0x0403}, {0x1003, 0x2020}, {0x1003, 0x2100}, {0x1003, 0x2210}, {0x1003, 0x2300}, {0x1003, 0x2450},
        {0x1003, 0x250A}, {0x1003, 0x2604}, {0x1003, 0x2709}, {0x0800, 328}, {0x0900, 1144}},
       {{0x0A00, 0}, {0x0B00, 20}}},
      {"index 1 skipping: x / 4 + 3, y + 46", 1, true, 2640, 2288, 100, 8,
       {{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 660}, {0x0900, 2288}}, {{0x0A00, 28}, {0x0B00, 54}}},
      {"index 2 skipping: x / 4, y + 20", 2, true, 1312, 1144, 100, 8,
       {{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 328}, {0x0900, 1144}}, {{0x0A00, 25}, {0x0B00, 28}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uncooled_a::WindowLists541a w = uncooled_a::SensorWindow541a(RowCPid134D(), c.index, c.skipping, c.w, c.h,
                                                                       c.x, c.y);
    EXPECT_EQ(PairsOf(w.list), c.list);
    EXPECT_EQ(PairsOf(w.apart), c.apart);
  }
  struct IspCase {
    const char* what;
    uint8_t index;
    uint32_t w, h, x, y;
    Pairs apart, list;
  };
  const IspCase isp[] = {
      {"134F full: the FPGA crops columns", 0, 5312, 4592, 16, 8, {},
       {{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2208}, {0x1003, 0x2300}, {0x1003, 0x24DC},
        {0x1003, 0x2514}, {0x1003, 0x2618}, {0x1003, 0x2712}, {0x0800, 1328}, {0x0900, 4592}, {0x0A00, 6},
        {0x0B00, 75}}},
      {"134F index 1", 1, 2640, 2288, 16, 8, {{0x1003, 0x0400}, {0x1003, 0x0500}},
       {{0x0800, 660}, {0x0900, 2288}, {0x0A00, 6}, {0x0B00, 54}}},
      {"134F index 2: the FPGA halves the 2 x 2 readout", 2, 1312, 1144, 16, 8, {{0x1003, 0x0400}, {0x1003, 0x0500}},
       {{0x0800, 656}, {0x0900, 2288}, {0x0A00, 10}, {0x0B00, 62}}},
  };
  for (const IspCase& c : isp) {
    SCOPED_TRACE(c.what);
    const onboard_isp::WindowListsIsp541a w = onboard_isp::SensorWindowIsp541a(IspRowCPid134F(), c.index, c.w, c.h, c.x, c.y);
    EXPECT_EQ(PairsOf(w.apart), c.apart);
    EXPECT_EQ(PairsOf(w.list), c.list);
  }
}

TEST(Model134DArithmetic, ModeListsAndStartTables) {
  EXPECT_EQ(PairsOf(ReadoutModeList1359(RowCPid134D(), 0, false)),
            (Pairs{{0x1002, 0x3C00}, {0x1002, 0xD0D0}, {0x1002, 0xD114}, {0x1002, 0xD2D0}, {0x1002, 0xD314},
                   {0x1002, 0xE202}, {0x1002, 0xE304}, {0x1002, 0xE502}, {0x1002, 0xE606}, {0x1004, 0x3E33},
                   {0x1007, 0x2119}, {0x1007, 0x22B2}, {0x1007, 0x4686}, {0x0400, 0}, {0x0D00, 0}, {0x0E00, 0}}));
  EXPECT_EQ(PairsOf(ReadoutModeList1359(RowCPid134D(), 2, false)),
            (Pairs{{0x1002, 0x3C10}, {0x1002, 0xD0D0}, {0x1002, 0xD108}, {0x1002, 0xD2D0}, {0x1002, 0xD308},
                   {0x1002, 0xE204}, {0x1002, 0xE30C}, {0x1002, 0xE504}, {0x1002, 0xE610}, {0x1004, 0x3E4B},
                   {0x1007, 0x21C9}, {0x1007, 0x22B0}, {0x1007, 0x4632}, {0x1F03, 0x0478}, {0x0400, 3},
                   {0x0D00, 1}, {0x0E00, 4}}));
  const Pairs skip1 = PairsOf(ReadoutModeList1359(RowCPid134D(), 1, true));
  ASSERT_EQ(skip1.size(), 17u);
  EXPECT_EQ(skip1[0], (std::array<uint32_t, 2>{0x1002, 0x3C08}));
  EXPECT_EQ(skip1[1], (std::array<uint32_t, 2>{0x1002, 0xD068}));
  EXPECT_EQ(skip1[13], (std::array<uint32_t, 2>{0x1F03, 0x08F0}));
  EXPECT_EQ(skip1[14], (std::array<uint32_t, 2>{0x0400, 1}));
  EXPECT_EQ(PairsOf(ReadoutModeList1359(RowCPid134D(), 2, true)).back(), (std::array<uint32_t, 2>{0x0E00, 0}));
  EXPECT_EQ(PairsOf(onboard_isp::ReadoutModeListIsp541a(IspRowCPid134F(), 2)),
            (Pairs{{0x1002, 0x3C08}, {0x1002, 0xD068}, {0x1002, 0xD10A}, {0x1002, 0xD268}, {0x1002, 0xD30A},
                   {0x1002, 0xE204}, {0x1002, 0xE308}, {0x1002, 0xE502}, {0x1002, 0xE60C}, {0x1004, 0x3E4B},
                   {0x1007, 0x210D}, {0x1007, 0x22B1}, {0x1007, 0x4643}, {0x1008, 0x0D04}, {0x0400, 3},
                   {0x0D00, 1}, {0x0E00, 1}}));

  const auto b = StartTableB134D();
  ASSERT_EQ(b.size(), 329u);
  EXPECT_EQ(b.front(), (HwTriple{kTargetFpga, 0x1002, 0x04A8}));
  EXPECT_EQ(b.back(), (HwTriple{kTargetFpga, 0x101A, 0xBC85}));
  for (size_t i = 1; i < b.size(); ++i) EXPECT_LE(b[i - 1].reg, b[i].reg) << i;  // window order
  // Table A and C as the cameras receive them (the design's 4496 x 4496 tables).
  const Row541a& d = RowCPid134D();
  ASSERT_EQ(d.table_a.size(), 19u);
  EXPECT_EQ(d.table_a[3], (HwTriple{kTargetFpga, 0x1002, 0x1817}));
  EXPECT_EQ(d.table_a[18], (HwTriple{kTargetWait, kTargetWait, 10}));
  ASSERT_EQ(d.table_c.size(), 15u);
  EXPECT_EQ(d.table_c[6], (HwTriple{kTargetFpga, 0x1006, 0x0000}));
  EXPECT_EQ(d.table_c[13], (HwTriple{kTargetFpga, 0x1008, 0x0D04}));
  EXPECT_EQ(d.table_c[14], (HwTriple{kTargetFpga, 0x100B, 0x0400}));
}

// ---- Drivers on the simulated cameras --------------------------------------------------------

struct Size134D {
  uint32_t width, height;
};
constexpr std::array<Size134D, 3> kSizes134D = {{{5312, 4592}, {2640, 2288}, {1312, 1144}}};

struct Record134D {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record134D& r, std::ostream* out) { *out << r.name; }

// One scenario for both classes on their first record and its USB 2 twin.
template <class Driver>
class Model134Test : public uncooled_d::testing::IoLine541aSimTest<Driver>,
                     public ::testing::WithParamInterface<Record134D> {
 protected:
  void RunScenario(const Row1359& row) {
    const Record134D& p = GetParam();
    for (uint8_t resolution = 0; resolution < 3; ++resolution) {
      for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
        SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
        const Size134D s = kSizes134D[resolution];
        Driver& d = this->Started(this->Open(p.record, p.model, row), resolution, format);
        // The colour camera halves index 2 once more: it is given the 2 x 2 readout's size.
        const bool halved = row.colour != nullptr && resolution == 2;
        EXPECT_EQ(this->Reg(0x0800), halved ? s.width / 2 : s.width / 4);
        EXPECT_EQ(this->Reg(0x0900), halved ? s.height * 2 : s.height);
        EXPECT_EQ(this->Reg(0xEE00), 1u);
        EXPECT_EQ(d.base_line(), uncooled_a::BaseLine541a(row, p.usb3, resolution, format != 0));
        if (!halved) {  // the simulated camera sends what 0x0800 / 0x0900 say, not halved
          const std::vector<PlbFrame> frames =
              this->ReadFrames(d, 2, s.width, s.height, format != 0 ? 2 : 1, this->buffer_, 68);
          ASSERT_EQ(frames.size(), 2u);
          EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
          EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
        }
        EXPECT_EQ(this->cam->trace().CountSince(0, OpKind::kUnknown), 0u);
        d.StopCamera();
        this->Unplug();
      }
    }
    Driver& d = this->Started(this->Open(p.record, p.model, row), 0, 0);
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    // Bandwidth: half the rate, twice the line.
    ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
    EXPECT_EQ(d.line_length(), uncooled_a::BaseLine541a(row, p.usb3, 0, false) * 2);
    ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
    // A region: the camera's output window follows.
    d.WriteRoiRegisters(RoiRect{1024, 200, 2048, 400});
    EXPECT_EQ(this->Reg(0x0800), 1024u / 4);
    EXPECT_EQ(this->Reg(0x0900), 200u);
    d.WriteRoiRegisters(RoiRect{0, 0, 0, 0});
    EXPECT_EQ(this->Reg(0x0800), 5312u / 4);
    // Software trigger with a count of 3, the strobe kept for the next exposure, the
    // sequencer, video again, stop, and a wrong chip id.
    this->ExpectTriggerStrobeAndSequencer(d);
    this->ExpectVideoStopAndAWrongChipId(d, p.record, p.model, row);
  }
};

using Model134DDriverTest = Model134Test<CPid1359>;

// A cancel whose trigger switch is refused answers the failure and still resumes the
// stream: the pause, then its release, nothing flushed between.
TEST_P(Model134DDriverTest, ARefusedCancelStillResumesTheStream) {
  CPid1359& d = Started(Open(GetParam().record, GetParam().model, RowCPid134D()), 0, 0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  camsim::Faults faults;
  faults.stall_request = 0x22;  // the triple lists: the trigger switch
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  Values pauses;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
    if (op.request == 0x89) pauses.push_back(op.wire_value);
  }
  EXPECT_EQ(pauses, (Values{1, 0}));
  EXPECT_TRUE(ValuesOf(mark, 0xB200).empty());  // no flush after the failed step
}
using Model134FDriverTest = Model134Test<CPid1359>;

TEST_P(Model134DDriverTest, FullScenario) { RunScenario(RowCPid134D()); }
TEST_P(Model134FDriverTest, FullScenario) { RunScenario(RowCPid134F()); }

// The monochrome camera's index-2 mode list is its own: the camera started at index 2
// receives the quarter readout's sensor rows and FPGA word, at index 1 the half's.
TEST(Model134DDriverModes, IndexTwoHasItsOwnSensorRows) {
  EXPECT_NE(PairsOf(ReadoutModeList1359(RowCPid134D(), 2, false))[2],
            PairsOf(ReadoutModeList1359(RowCPid134D(), 1, false))[2]);
}

TEST_P(Model134DDriverTest, EachReducedIndexStartsWithItsOwnSensorRows) {
  struct Case {
    uint8_t index;
    uint32_t sensor_d1, fpga_1f03;  // page 2's 0xD1 row and the FPGA's 0x1F03 word
  };
  for (const Case c : {Case{1, 0xD10A, 0x08F0}, Case{2, 0xD108, 0x0478}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index));
    Started(Open(GetParam().record, GetParam().model, RowCPid134D()), c.index, 0);
    const Values page2 = ValuesOf(0, 0x1002);
    const auto has = [&](uint32_t v) { return std::find(page2.begin(), page2.end(), v) != page2.end(); };
    EXPECT_TRUE(has(c.sensor_d1));
    EXPECT_FALSE(has(c.index == 1 ? 0xD108u : 0xD10Au));
    EXPECT_EQ(ValuesOf(0, 0x1F03).back(), c.fpga_1f03);
    Unplug();
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Model134DDriverTest,
                         ::testing::Values(Record134D{"M134D", 564, "SIM-M134D", true},
                                           Record134D{"M134D_USB2", 565, "SIM-M134D-USB2", false}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Records, Model134FDriverTest,
                         ::testing::Values(Record134D{"M134F", 566, "SIM-M134F", true},
                                           Record134D{"M134F_USB2", 567, "SIM-M134F-USB2", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A long exposure at index 2 lengthens the frame by 14 lines as at index 1, video mode
// included: (2,000,000 - 3) x 74.25 / 574 + 0.5 -> 258,710 lines past the 12,935-line
// frame of 10 fps, so VMAX 258,724 and the shutter at 14; the 2350 readout lines.
TEST(Model134DArithmetic, ALongExposureAtIndexTwoAddsFourteenLines) {
  const ExposureResult r = Exposure541a(RowCPid134D(), {2000000, 574, 100, 2388, 1312, 1144, 2, false});
  EXPECT_EQ(r.offset, 3u);
  EXPECT_EQ(r.lines, 258710u);
  EXPECT_EQ(r.frame_length, 258724u);
  EXPECT_EQ(r.shutter, 14u);
  EXPECT_EQ(Pair32Of134D(r.list, 0xEC05, 0xEC06), 99999850u);
  EXPECT_EQ(Pair32Of134D(r.list, 0xEC24, 0xEC25), 908350u);  // 50 x 574 x 2350 / 74.25
}

// The still switch on the first record: the sensor in standby around the 2 x 2 readout
// and its window, the exposure carried by the modes' factors (a quarter at index 1 when
// binning, none on the colour camera, which only skips), the sensor running again
// (0x0000, then 0x1000), frames of the still's size stamped at the divisor of 100 (the
// simulated frames are 33 ms apart); leaving the still restores the full frame and the
// exposure as it was.
template <class Driver>
class Model134StillTest : public Model134Test<Driver> {
 protected:
  void RunStillSwitch(const Row1359& row, uint32_t factor) {
    const Record134D& p = this->GetParam();
    Driver& d = this->Started(this->Open(p.record, p.model, row), 0, 0);
    this->ExpectTheStillSwitch(d, {5312, 4592}, {2640, 2288}, factor);
  }
};
using Model134DStillTest = Model134StillTest<CPid1359>;
using Model134FStillTest = Model134StillTest<CPid1359>;
TEST_P(Model134DStillTest, TheStillSwitchCarriesTheExposureAndTheWindow) { RunStillSwitch(RowCPid134D(), 4); }
TEST_P(Model134FStillTest, TheStillSwitchCarriesTheExposureAndTheWindow) { RunStillSwitch(RowCPid134F(), 1); }
INSTANTIATE_TEST_SUITE_P(First, Model134DStillTest, ::testing::Values(Record134D{"M134D", 564, "SIM-M134D", true}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(First, Model134FStillTest, ::testing::Values(Record134D{"M134F", 566, "SIM-M134F", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
