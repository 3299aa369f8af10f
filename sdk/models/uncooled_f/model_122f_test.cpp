// Cameras 122F and 1231: the arithmetic against the camera's numbers (exposure lines, frame,
// shutter, exposure and readout counts at 74.25 MHz with the 14- and 26-line margins,
// precise 0 and line length 0, the window of each readout, the region grid, the shortest
// frame, line lengths and readout waits, frame-rate bounds, the sensor's trigger switch),
// then the drivers on their simulated cameras over both records: open on chip id 0x342A (a
// wrong id refused), start at both readouts in 8-bit and deep samples with stamped frames,
// bandwidth answering its first failed write, a region counted from the bottom edge,
// trigger modes (an unknown one still restarting the stream), a count of 3, the cancel,
// continuous, strobe, the sequencer, the colour processor of 1231, the thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/cooled_model.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/sim_test_1519_12da.h"
#include "models/uncooled_f/model_122f.h"
#include "models/uncooled_f/two_readout_sim_test.h"

namespace ostrel::models::uncooled_f {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Values;

using uncooled_f::testing::Flat;

// ---- Arithmetic -------------------------------------------------------------------------------

TEST(Model122FArithmetic, ExposureLinesFrameShutterAndCounts) {
  const struct {
    const char* name;
    ExposureInputs122F in;
    Exposure122F want;  // lines, frame, shutter, exposure, readout
  } cases[] = {
      // 742,500,000 / (1251 x 100) = 5935 lines; 9969 us x 74.25 / 1251 = 591.7 lines, rounded.
      // Readout 1251 x 50 x 4910 / 74.25 = 4,136,303 ticks.
      {"10 ms at H 1251, 10 fps", {10000, 1251, 100, 2256, false}, {592, 5935, 5343, 498450, 4136303}},
      {"lines at frame - 14: the frame is lines + 14, shutter 14", {99783, 1251, 100, 2256, false},
       {5921, 5935, 14, 4987600, 4136303}},
      {"one line fewer: shutter 15, the frame kept", {99782, 1251, 100, 2256, false},
       {5920, 5935, 15, 4987550, 4136303}},
      {"past the frame: stretched", {1000000, 1251, 100, 2256, false}, {59351, 59365, 14, 49998450, 4136303}},
      {"0xFFFFF1 lines or more: the longest frame", {0xFFFFFFFFu, 1251, 100, 2256, false},
       {254917122, 0xFFFFFF, 14, 0xFFFFFFFFu, 4136303}},
      // Binned: 742,500,000 / (645 x 100) = 11511; the margin 26, readout n = 2500.
      {"binned, 10 ms", {10000, 645, 100, 2494, true}, {1148, 11511, 10363, 498450, 1085858}},
      {"binned, lines at frame - 26", {99796, 645, 100, 2494, true}, {11485, 11511, 26, 4988250, 1085858}},
      {"binned, one line fewer", {99795, 645, 100, 2494, true}, {11484, 11511, 27, 4988200, 1085858}},
      {"USB 2 line length", {10000, 15012, 100, 2256, false}, {49, 2256, 2207, 498450, 49635636}},
      {"precise 0: the shortest frame", {10000, 1251, 0, 2256, false}, {592, 2256, 1664, 498450, 4136303}},
      {"line length 0: one line, the shortest frame, no readout", {10000, 0, 100, 2256, false},
       {1, 2256, 2255, 498450, 0}},
      // Below 31 us the 32-bit difference would wrap to a frame of minutes.
      {"20 us: one line, no exposure count", {20, 1251, 100, 2256, false}, {1, 5935, 5934, 0, 4136303}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf122F(c.in), c.want);
  }
}

// The 13 pairs in the camera's order, shutter and frame inside the sensor hold.
TEST(Model122FArithmetic, TheExposureBurst) {
  const Exposure122F e{.lines = 1, .frame = 0x012345, .shutter = 0x0A1B2C, .exposure = 0x00051234,
                       .readout = 0x003F1D6F};
  EXPECT_EQ(Flat(ExposureList122F(e)),
            (std::vector<uint16_t>{0x1002, 0x3401, 0x1004, 0x402C, 0x1004, 0x411B, 0x1004, 0x420A, 0x1002,
                                   0xD445, 0x1002, 0xD523, 0x1002, 0xD601, 0x1002, 0x3400, 0xEC05, 0x0005,
                                   0xEC06, 0x1234, 0xEC26, 1550, 0xEC24, 0x003F, 0xEC25, 0x1D6F}));
}

TEST(Model122FArithmetic, WindowsOfBothReadouts) {
  // 6464 + 16 = 0x1950, 4852 + 8 = 0x12FC; x 0x123 = 291, y 852 = 0x354.
  EXPECT_EQ(Flat(WindowList122F(6464, 4000, 0x123, 852, 8)),
            (std::vector<uint16_t>{0x1003, 0x2023, 0x1003, 0x2101, 0x1003, 0x2254, 0x1003, 0x2303, 0x1003,
                                   0x2450, 0x1003, 0x2519, 0x1003, 0x26A8, 0x1003, 0x270F, 0xA200, 1616,
                                   0xA400, 4000, 0xA600, 2, 0xA800, 8}));
  EXPECT_EQ(Flat(WindowList122F(32, 32, 0, 0, 10)).back(), 10);
  EXPECT_EQ(Flat(BinnedWindowList122F(3216, 2426, 0, 0)),
            (std::vector<uint16_t>{0xA200, 804, 0xA400, 2426, 0xA600, 2, 0xA800, 10}));
  EXPECT_EQ(Flat(BinnedWindowList122F(512, 400, 100, 20)),
            (std::vector<uint16_t>{0xA200, 128, 0xA400, 400, 0xA600, 27, 0xA800, 30}));
}

TEST(Model122FArithmetic, RegionsOnTheGridOfAtLeast32By32InTheFullReadout) {
  const struct {
    RoiRect in;
    bool binned;
    RoiRect want;
  } cases[] = {
      {{0, 0, 0, 0}, false, {0, 0, 6464, 4852}},
      {{16, 0, 32, 100}, false, {16, 0, 48, 100}},
      {{6432, 0, 6448, 100}, false, {6416, 0, 6448, 100}},  // at the right edge: grown leftwards
      {{5, 3, 37, 61}, false, {0, 0, 48, 64}},
      {{100, 4850, 200, 4851}, false, {96, 4820, 208, 4852}},  // at the bottom: grown upwards
      {{8, 0, 24, 8}, true, {0, 0, 32, 8}},                    // binned: rounded only
      {{0, 0, 0, 0}, true, {0, 0, 0, 0}},
      {{17, 5, 3216, 2426}, true, {16, 4, 3216, 2428}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom
                                      << " binned " << c.binned);
    uncooled_a::testing::ExpectRect(AlignRoi122F(c.in, c.binned), c.want);
  }
}

// The shortest frame, the line length at 100 % and the readout wait by readout, record and
// depth; the frame-rate bounds of the 742.5 M numerator.
TEST(Model122FArithmetic, ShortestFramesLineLengthsWaitsAndBounds) {
  const struct {
    bool binned, usb3, deep;
    uint32_t base;
    uint16_t wait;
  } cases[] = {{false, true, false, 1251, 20},   {false, true, true, 2502, 1400},  {false, false, false, 15012, 2000},
               {false, false, true, 30024, 16000}, {true, true, false, 645, 20},    {true, false, true, 15480, 16000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "binned " << c.binned << " usb3 " << c.usb3 << " deep " << c.deep);
    EXPECT_EQ(LineLengthBase122F(c.binned, c.usb3, c.deep), c.base);
    EXPECT_EQ(ReadoutWait122F(c.usb3, c.deep), c.wait);
  }
  EXPECT_EQ(MinFrame122F(false, 4852), 4904u);
  EXPECT_EQ(MinFrame122F(false, 32), 84u);
  EXPECT_EQ(MinFrame122F(true, 100), 2494u);  // binned: whatever the window
  EXPECT_EQ(LineLengthFor(1251, 100), 1252u);  // odd: one more
  EXPECT_EQ(LineLengthFor(30024, 1), 0xFFFEu);
}

// The readout by resolution index: the output, the FPGA's window words, the shortest frame
// and the line length at 100 % on USB 3, the line packing in 8 bits and deep.
TEST(Model122FArithmetic, ReadoutModesByResolutionIndex) {
  const struct {
    bool binned;
    uint32_t w, h;
    std::vector<uint16_t> window;  // 0xA200, 0xA400, 0xA600, 0xA800 of the whole readout
    uint32_t min_frame, base;
    LinePackingValues eight, deep;
  } cases[] = {
      // 6464 = 6 x 1024 + 320 (20 units of 16); deep 12 x 512 + 320 (40 units of 8).
      {false, 6464, 4852, {1616, 4852, 2, 8}, 4904, 1251, {6, 20, 0x1406, 33964}, {12, 40, 0x280C, 63076}},
      // 3216 = 3 x 1024 + 144 (9); deep 6 x 512 + 144 (18).
      {true, 3216, 2426, {804, 2426, 2, 10}, 2494, 645, {3, 9, 0x0903, 9704}, {6, 18, 0x1206, 16982}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "binned " << c.binned);
    const std::vector<uint16_t> rows =
        Flat(c.binned ? BinnedWindowList122F(c.w, c.h, 0, 0) : WindowList122F(c.w, c.h, 0, 0, 8));
    std::vector<uint16_t> fpga;
    for (size_t i = 0; i + 1 < rows.size(); i += 2) {
      if (rows[i] >= 0xA200) fpga.push_back(rows[i + 1]);
    }
    EXPECT_EQ(fpga, c.window);
    EXPECT_EQ(MinFrame122F(c.binned, c.h), c.min_frame);
    EXPECT_EQ(LineLengthBase122F(c.binned, true, false), c.base);
    EXPECT_EQ(LinePacking(c.w, c.h, false), c.eight);
    EXPECT_EQ(LinePacking(c.w, c.h, true), c.deep);
  }
}

TEST(Model122FArithmetic, SensorTriggerSwitchAndSetUpTable) {
  EXPECT_EQ(Flat(SensorTriggerList122F(true)),
            (std::vector<uint16_t>{0x1002, 0x0001, 0x1002, 0x1001, 0x1002, 0x3401, 0x1004, 0x301B, 0x1006, 1,
                                   0x1002, 0x3400, 0x1002, 0x0000, 0xFFFF, 30, 0x1002, 0x1000, 0xEC00, 1}));
  EXPECT_EQ(Flat(SensorTriggerList122F(false))[7], 0x3019);
  const std::span<const ListTriple> t = SetUpTable122F();
  ASSERT_EQ(t.size(), 44u);
  EXPECT_EQ(t[0].reg, 0x1005);
  EXPECT_EQ(t[0].value, 0x102E);
  EXPECT_EQ(t[42].reg, 0x1019);
  EXPECT_EQ(t[42].value, 0xF307);
  EXPECT_EQ(t[43].reg, 0xFFFF);  // 5 ms
  EXPECT_EQ(t[43].value, 5);
}

TEST(Model122FArithmetic, CapabilityBitsAndSequencerByVersion) {
  const struct {
    const Row122F* row;
    uint16_t version;
    uint32_t caps;
  } cases[] = {{&RowCPid122F(), 0x0107, 0},          {&RowCPid122F(), 0x0108, 0x1},
               {&RowCPid122F(), 0x0200, 0x30000003}, {&RowCPid1231(), 0x0107, 0},
               {&RowCPid1231(), 0x0108, 0x1},        {&RowCPid1231(), 0x0700, 0x1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " " << std::hex << c.version);
    EXPECT_EQ(CapsOfVersion(c.row->caps, c.version), c.caps);
  }
  // trunc((10031 - 31) x 50) = 500,000 ticks; below 31 us nothing.
  EXPECT_EQ(Flat(SequencerExposureFromF(50.0, 2, 10031, 31)),
            (std::vector<uint16_t>{0xEC52, 2, 0xEC41, 0x0007, 0xEC42, 0xA120}));
  EXPECT_EQ(Flat(SequencerExposureFromF(50.0, 1, 20, 31)), (std::vector<uint16_t>{0xEC52, 1, 0xEC41, 0, 0xEC42, 0}));
}

// ---- Driver ---------------------------------------------------------------------------------------

using Record122F = uncooled_f::testing::RecordF<Row122F>;

const Record122F kRecords122F[] = {
    {"M122F", 946, "SIM-M122F", &RowCPid122F(), true},
    {"M122F_USB2", 947, "SIM-M122F-USB2", &RowCPid122F(), false},
    {"M1231", 948, "SIM-M1231", &RowCPid1231(), true},
    {"M1231_USB2", 949, "SIM-M1231-USB2", &RowCPid1231(), false},
};

class Model122FDriverTest : public uncooled_f::testing::TwoReadoutSimTest<CPid122F, Row122F> {
 protected:
  bool Is122F() const { return GetParam().row == &RowCPid122F(); }
};

TEST_P(Model122FDriverTest, OpensOnItsChipIdWithTheCapabilityByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(Is122F() ? "M122F" : "M1231"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid122F& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  // The revision byte 60 adds the base's 0x20000.
  EXPECT_EQ(d.GetCaps(), Is122F() ? 0x30020003u : 0x20001u);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.line_length(), 1251u);
  EXPECT_EQ(d.min_frame(), 2256u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0210);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x342B, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
  // The sensor is given 3 s to answer, not the 2 s of most models.
  std::vector<uint64_t> polls;
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kRegisterRead)) {
    if (op.address == 0xFFFF) polls.push_back(op.time_ns);
  }
  ASSERT_GE(polls.size(), 2u);
  EXPECT_GE(polls.back() - polls.front(), 2900000000u);
  EXPECT_LT(polls.back() - polls.front(), 3200000000u);
}

// Both readouts in both depths: the set-up, the readout's mode, the window, streaming; the
// bandwidth, the exposure and gain at the pipeline's frame rate; frames stamped 33 ms apart.
TEST_P(Model122FDriverTest, StartsAtBothReadoutsInBothDepthsWithStampedFrames) {
  const struct {
    uint8_t resolution, format;
  } starts[] = {{0, 0}, {0, 2}, {1, 0}, {1, 2}};
  for (const auto& s : starts) {
    SCOPED_TRACE(::testing::Message() << "resolution " << int(s.resolution) << " format " << int(s.format));
    const bool deep = s.format != 0;
    const bool binned = s.resolution == 1;
    const uint32_t w = binned ? 3216 : 6464, h = binned ? 2426 : 4852;
    CPid122F& d = StartedIn(s.resolution, s.format);
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(Sensor(0x0510), 0x2Eu);  // the set-up's first row
    EXPECT_EQ(Sensor(0x19F3), 0x07u);  // and its last
    EXPECT_EQ(Sensor(0x0425), 0x16u);  // port 0x1004's table
    EXPECT_EQ(Sensor(0x07B4), Is122F() ? 0x10u : 0x00u);  // the readout's end
    EXPECT_EQ(ValuesOf(0, 0x2000), Values{binned ? 1u : 0u});
    EXPECT_EQ(Sensor(0x023C), binned ? (Is122F() ? 0x02u : 0x11u) : 0x00u);
    EXPECT_EQ(Reg(0xA200), w / 4);
    EXPECT_EQ(Reg(0xA400), h);
    EXPECT_EQ(Reg(0xA800), binned ? 10u : GetParam().row->window_a800);
    if (!binned) {
      EXPECT_EQ(SensorWord(0x0324, 2), 6480u);
    }
    const LinePackingValues p = LinePacking(w, h, deep);
    EXPECT_EQ(Reg(0x5C00), p.word);
    EXPECT_EQ(Reg(0x5E00), p.rows);
    EXPECT_EQ(Sensor(0x0200), 0x00u);  // out of standby
    EXPECT_EQ(Reg(0xEE00), 1u);
    if (!Is122F()) {
      EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});  // Bayer 4, demosaic 2
    }
    if (!Is122F()) {
      EXPECT_EQ(ValuesOf(0, 0xF600), Values{2});
    }
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(d.min_frame(), binned ? 2494u : 4904u);
    EXPECT_EQ(SensorWord(0x02D8, 2), LineLengthFor(LineLengthBase122F(binned, GetParam().usb3, deep), 100));
    EXPECT_EQ(Reg(0xEC28), ReadoutWait122F(GetParam().usb3, deep));
    ASSERT_EQ(d.SetPrecise(20), S_OK);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(Requests(mark, 0xDA), 1u);  // one pair request
    const Exposure122F e = ExposureOf122F({10000, d.line_length(), d.m_precise, d.min_frame(), binned});
    EXPECT_EQ(SensorWord(0x02D4, 3), e.frame);
    EXPECT_EQ(SensorWord(0x0440, 3), e.shutter);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), 498450u);
    EXPECT_EQ(Engine(0xEC24, 0xEC25), e.readout);
    EXPECT_EQ(Reg(0xEC26), 1550u);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x0714), Values{60});
    ExpectFrames(d, 2, w, h, s.format);
    ExpectTheStopInStandbyAndUnplug(d);
  }
}

// A precise value of 0 reaching the exposure runs the shortest frame.
TEST_P(Model122FDriverTest, APreciseOfZeroRunsTheShortestFrame) {
  CPid122F& d = StartedIn();
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  d.m_precise = 0;
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(SensorWord(0x02D4, 3), 4904u);
  EXPECT_EQ(d.GetMaxFrameRate(), 742500000u / (4904 * d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
}

// A refused write is answered and the frame rate is not set again.
TEST_P(Model122FDriverTest, BandwidthAnswersItsFirstFailedWrite) {
  CPid122F& d = StartedIn();
  ASSERT_EQ(d.SetPrecise(20), S_OK);
  ASSERT_EQ(d.SetBandwidth(33, true), S_OK);
  EXPECT_EQ(SensorWord(0x02D8, 2), LineLengthFor(GetParam().usb3 ? 1251 : 15012, 33));
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_request = 0x0B;  // every register write
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());  // no exposure from the frame rate
}

// Depth: 122F writes it and sets the bandwidth again; 1231 does so under the legacy stop.
TEST_P(Model122FDriverTest, TheDepthSwitchSetsTheLineLengthAgain) {
  CPid122F& d = StartedIn();
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(20), S_OK);
  d.m_pixel_format = 2;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(LegacySteps(mark), Is122F() ? Values{} : (Values{0, 3}));
  EXPECT_EQ(SensorWord(0x02D8, 2), LineLengthBase122F(false, GetParam().usb3, true));
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 512, 256}));
  ExpectFrames(d, 2, 512, 256, 2);
}

// The full readout counts rows from the bottom edge, the binned one from the top; the
// shortest frame follows the window height in the full readout only.
TEST_P(Model122FDriverTest, RegionsOfBothReadouts) {
  CPid122F& d = StartedIn();
  d.WriteRoiRegisters({0, 0, 6464, 4000});
  EXPECT_EQ(SensorWord(0x0322, 2), 852u);
  EXPECT_EQ(Reg(0xA400), 4000u);
  EXPECT_EQ(d.min_frame(), 4052u);
  d.WriteRoiRegisters(d.AlignRoi({5, 3, 37, 61}));
  EXPECT_EQ(SensorWord(0x0320, 2), 0u);
  EXPECT_EQ(SensorWord(0x0322, 2), 4852u - 64);
  EXPECT_EQ(Reg(0xA200), 12u);
  ExpectFrames(d, 2, 48, 64, 0);
  d.WriteRoiRegisters({});
  EXPECT_EQ(SensorWord(0x0322, 2), 0u);
  EXPECT_EQ(Reg(0xA200), 1616u);
  Unplug();
  CPid122F& b = StartedIn(1);
  size_t mark = cam->trace().Mark();
  b.WriteRoiRegisters(b.AlignRoi({100, 20, 612, 420}));
  EXPECT_EQ(ValuesOf(mark, 0xA600), Values{(96u + 8) / 4});
  EXPECT_EQ(ValuesOf(mark, 0xA800), Values{30});
  EXPECT_EQ(b.min_frame(), 2494u);
  ExpectFrames(b, 2, 528, 400, 0);
}

TEST_P(Model122FDriverTest, TriggerModesCountsCancelContinuousStrobeAndSequencer) {
  CPid122F& d = StartedIn();
  d.WriteRoiRegisters({0, 0, 256, 64});
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ExpectSensorTriggerEntered(d, 0x0600);
  size_t mark = ExpectCountOfThree(d);
  EXPECT_EQ(Requests(mark, 0xDA), 0u);  // the pulse one register at a time
  ExpectFrames(d, 3, 256, 64, 0);
  // The cancel: off, on, the flush, under the legacy stop.
  ExpectTheCancel(d);
  // Continuous: no loop trigger, so the sensor leaves its trigger mode.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  ExpectAZeroCountRefused(d);
  // The I/O part's strobe: the times in its ticks.
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  // The sequencer: a step's exposure (offset 31 us) and gain code + 1, one register at a time.
  mark = ExpectSequencerStepOne(d);
  EXPECT_EQ(Engine(0xEC41, 0xEC42), 498450u);
  EXPECT_EQ(Reg(0xEC40), 61u);
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  // The sequencer off, external trigger with the mixed flag, then video: the sensor's
  // trigger off, the mixed flag and the sequencer off, exposure again, frames.
  ExpectSequencerOffExternalThenVideoBySensor(d, 0x0600, 256, 64);
}

// A mode the camera does not know changes nothing, and the stream is started again.
TEST_P(Model122FDriverTest, AnUnknownTriggerModeStillRestartsTheStream) {
  CPid122F& d = StartedIn();
  d.WriteRoiRegisters({0, 0, 256, 64});
  ExpectAnUnknownTriggerModeRestartsTheStream(d, 256, 64);
}

// A cancel whose flush fails still starts the stream again: 122F answers the failure, 1231
// carries on past it and answers the rest.
TEST_P(Model122FDriverTest, AFailedFlushInTheCancelStillResumesTheStream) {
  CPid122F& d = StartedIn(0, 0, 1);
  camsim::Faults faults;
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  const HRESULT hr = d.SoftwareTrigger(0);
  cam->SetFaults({});
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  if (Is122F()) {
    EXPECT_TRUE(FAILED(hr));
  } else {
    EXPECT_EQ(hr, S_OK);
  }
}

// A start in a trigger mode enters it again inside the start-up, with the kept source.
TEST_P(Model122FDriverTest, AStartInTriggerModeArmsTheTrigger) {
  CPid122F& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 1;
  d.m_trigger_source = 5;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(d.StartSensor(), HRESULT(1));  // the base's answer: nothing more to do
  d.WriteRoiRegisters({0, 0, 256, 64});
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  ExpectFrames(d, 3, 256, 64, 0);
}

// A refused write of the set-up ends the start-up with its failure: no depth, no streaming.
TEST_P(Model122FDriverTest, AFailedSetUpEndsTheStartUp) {
  CPid122F& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_after = 10;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0x0200).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
}

TEST_P(Model122FDriverTest, RealtimeTheThermometerAndTheStillForm) {
  CPid122F& d = StartedIn();
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB000), Values{1});
  int16_t tenths = 1234;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NE(tenths, 1234);
  EXPECT_EQ(SensorValues(mark, 0x078C), (Values{0x31, 0x30}));
  EXPECT_GE(Reads(mark, 0x148E), 1u);
  EXPECT_GE(Reads(mark, 0x148F), 1u);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  // A reading that never comes is the answer and leaves the caller's value.
  camsim::Faults faults;
  faults.stall_request = 0x0A;  // every register read
  cam->SetFaults(faults);
  int16_t kept = -7;
  EXPECT_TRUE(FAILED(d.GetTemperature(&kept)));
  cam->SetFaults({});
  EXPECT_EQ(kept, -7);
  // The still form does nothing.
  const size_t still = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_TRUE(Writes(still).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model122FDriverTest, ::testing::ValuesIn(kRecords122F),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
