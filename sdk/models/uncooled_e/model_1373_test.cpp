// Camera 1373: the 3840 x 2160 driver logic over 1373's row: its arithmetic against the
// camera's numbers (exposure at 30 MHz with the rest of the frame (V + 2250) x L, precise 0
// and line length 0, a sequencer step's six-line margin with its 32-bit frame, the gain
// code without the conversion gain's factor, line lengths by record, mode and depth, the
// window words on this FPGA's map), then the driver on its simulated camera over both
// records: open on chip id 0x485A (a wrong one refused), start at both readouts in 8-bit and
// deep samples with its own sensor rows one by one and stamped frames of the programmed
// size, bandwidth, a region, no still switch, software trigger with a count of 3, strobe,
// the sequencer, the board thermometer, stop; nothing reaches the other map's registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/frame/gain_codes.h"
#include "models/common/model_1519.h"
#include "models/common/sim_test_1519_12da.h"

namespace ostrel::models::uncooled_e {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

const Timing1519& Timing1373() { return RowCPid1373().timing; }

ExposureInputs1519 At1373(uint32_t t, uint32_t line, uint32_t precise, uint8_t mode = 0) {
  return {.time_us = t, .line_length = line, .precise = precise, .min_frame = 2250, .mode = mode, .timing = Timing1373()};
}

TEST(Model1373Arithmetic, ExposureAt30MHzWithTheRestOfTheFrame) {
  const struct {
    const char* name;
    ExposureInputs1519 in;
    Exposure1519 want;
  } cases[] = {
      // X = 300,000; n = 967.7 + 0.5 -> 968; V = 300,000,000 / 31,000 = 9677; U = (9677 + 2250) x 310.
      {"10 ms at L 310, 10 fps", At1373(10000, 310, 100), {300000, 968, 9677, 8709, 2699790, 3697370}},
      {"lines at frame - 6: shutter 6, the frame kept", At1373(99934, 310, 100), {2998020, 9671, 9677, 6, 1860, 3697370}},
      {"past the frame: lines + 6", At1373(400000, 310, 100), {12000000, 38710, 38716, 6, 1860, 12699460}},
      {"the second readout's rest is the same 2250 lines", At1373(10000, 216, 100, 1),
       {300000, 1389, 13888, 12499, 2699784, 3485808}},
      {"precise 0: the shortest frame", At1373(10000, 310, 0), {300000, 968, 2250, 1282, 397420, 1395000}},
      {"line length 0: one line, the shortest frame, no rest", At1373(10000, 0, 100), {300000, 1, 2250, 2249, 0, 0}},
      {"the frame and ticks stop at 32 bits", At1373(0xFFFFFFFFu, 30, 100),
       {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 6, 180, 128849086350ull}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf1519(c.in), c.want);
  }
  EXPECT_EQ(FrameLength1519(310, 100, 2250, Timing1373()), 9677u);
  EXPECT_EQ(FrameLength1519(0, 100, 2250, Timing1373()), 2250u);
  EXPECT_EQ(FrameLength1519(310, 0, 2250, Timing1373()), 2250u);
  // The shutter inside the sensor hold, then nine FPGA rows on this board's map.
  EXPECT_EQ(PairsOf(ExposureList1519({.ticks = 0x12345678, .lines = 1, .frame = 0x12345, .shutter = 0x0A0B0C,
                                      .start = 0x00ABCDEF, .rest = 0x123456789ABCull},
                                     RowCPid1373().map)),
            (Pairs{{0x3001, 1},
                   {0x3050, 0x0C},
                   {0x3051, 0x0B},
                   {0x3052, 0x0A},
                   {0x3001, 0},
                   {0x4000, 0x0001},
                   {0x5000, 0x2345},
                   {0xEC05, 0x1234},
                   {0xEC06, 0x5678},
                   {0xEC2A, 0x00AB},
                   {0xEC2B, 0xCDEF},
                   {0xEC24, 0x1234},
                   {0xEC29, 0x5678},
                   {0xEC25, 0x9ABC}}));
}

TEST(Model1373Arithmetic, SequencerStepsCountBackSixLines) {
  const struct {
    const char* name;
    ExposureInputs1519 in;
    uint32_t lines, frame, offset;
  } cases[] = {
      {"10 ms", At1373(10000, 310, 100), 968, 9677, 8709},
      {"lines at frame - 6: offset 6, the frame kept", At1373(99934, 310, 100), 9671, 9677, 6},
      {"past the frame: lines + 6", At1373(400000, 310, 100), 38710, 38716, 6},
      {"lines 0xFFFFFFFF: the frame held at 32 bits", At1373(0xFFFFFFFFu, 30, 100), 0xFFFFFFFFu, 0xFFFFFFFFu, 6},
      {"precise 0", At1373(10000, 310, 0), 968, 2250, 1282},
      {"line length 0", At1373(10000, 0, 100), 1, 2250, 2249},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure1519 e = StepExposureOf1519(c.in);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.offset);
  }
  // The frame's low half before its high half, at 0xEC44 / 0xEC45; L x offset at 0xEC38 / 0xEC39.
  EXPECT_EQ(PairsOf(SequencerExposureList1519(2, {.ticks = 0x30004, .frame = 0x10002, .shutter = 6, .start = 1860},
                                              RowCPid1373().map)),
            (Pairs{{0xEC52, 2}, {0xEC41, 3}, {0xEC42, 4}, {0xEC43, 6}, {0xEC45, 1}, {0xEC44, 2}, {0xEC38, 0},
                   {0xEC39, 1860}}));
}

TEST(Model1373Arithmetic, GainLineLengthsAndWindows) {
  // 66.67 x log10(g x 0.01); the conversion gain does not enter; below 100 % as 100 %.
  EXPECT_FALSE(RowCPid1373().gain_follows_cg);
  for (const auto& [gain, code] : {std::pair{100u, 0}, {200u, 20}, {1000u, 66}, {50u, 0}, {0u, 0}}) {
    EXPECT_EQ(GainCodeOf(kThirdDbGain, gain), code) << gain;
  }
  EXPECT_EQ(PairsOf(GainList1519(RowCPid1373().gain_reg, 0x7FF)),
            (Pairs{{0x3001, 1}, {0x3084, 0xFF}, {0x3085, 0x07}, {0x3001, 0}}));
  const struct {
    bool usb3;
    uint8_t mode;
    bool deep;
    uint8_t percent;
    uint32_t line;
  } lines[] = {{true, 0, false, 100, 310},   {true, 0, true, 100, 620},    {true, 1, false, 100, 216},
               {true, 1, true, 100, 216},    {false, 0, false, 100, 3580}, {false, 0, true, 100, 7160},
               {false, 1, false, 100, 900},  {false, 1, true, 100, 1800},  {true, 0, false, 50, 620},
               {true, 0, false, 0, 31000},   {false, 0, true, 1, 0xFFFE},  {true, 1, false, 7, 3086}};
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3" : "USB 2") << " mode " << int(c.mode)
                                      << (c.deep ? " deep " : " 8-bit ") << int(c.percent) << " %");
    EXPECT_EQ(LineLengthFor(LineLengthBase1519(c.usb3, c.mode, c.deep, Timing1373()), c.percent), c.line);
  }
  // 300,000,000 / (shortest frame x line length); 0 for a line length of 0.
  EXPECT_EQ(MaxPreciseOf(Timing1373().numerator, 2250, 310), 430u);
  EXPECT_EQ(MaxPreciseOf(Timing1373().numerator, 2250, 0), 0u);
  EXPECT_EQ(MinPreciseOf(Timing1373().numerator, 310, 0xFFFFFFFE), 1u);
  // The full readout: the sensor window and the FPGA words at 0xA200 ... 0xA800, x word 8.
  EXPECT_EQ(PairsOf(WindowList1519(RowCPid1373(), 0, 304, 372, 3536, 8)),
            (Pairs{{0x303C, 0xD0}, {0x303D, 0x0D}, {0x303E, 0x60}, {0x303F, 0x01}, {0x3044, 8}, {0x3045, 0}, {0x3046, 0xA4},
                   {0x3047, 0x01}, {0xA200, 76}, {0xA400, 372}, {0xA600, 8}, {0xA800, 21}}));
  EXPECT_EQ(PairsOf(WindowList1519(RowCPid1373(), 1, 320, 100, 96, 40)),
            (Pairs{{0xA200, 80}, {0xA400, 100}, {0xA600, 25}, {0xA800, 51}}));
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record1373 {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record1373& r, std::ostream* out) { *out << r.name; }

const Record1373 kRecords1373[] = {{"M1373", 821, "SIM-M1373", true}, {"M1373_USB2", 822, "SIM-M1373-USB2", false}};

// Registers of the other board's map that this one must never receive.
constexpr uint16_t kOtherMap1373[] = {0x0100, 0x0400, 0x0500, 0x0600, 0x0700, 0x0800, 0x0900, 0x0B00,
                                      0xEC10, 0xEC0C, 0xEC31, 0xEC46, 0xEC48, 0x1F0B, 0x5A00};

class Model1373DriverTest : public testing::SimTest1519<CPid1519, Row1519>,
                            public ::testing::WithParamInterface<Record1373> {
 protected:
  CPid1519& OpenRecord() { return Open(GetParam().record, GetParam().model, RowCPid1373()); }
  CPid1519& StartedAt(uint8_t resolution, uint8_t format = 0, uint8_t trigger = 0) {
    CPid1519& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  uint32_t Word(uint16_t low) const { return I2c(low) | I2c(low + 1) << 8; }
  uint32_t Line(uint8_t mode, bool deep) const {
    return LineLengthFor(LineLengthBase1519(GetParam().usb3, mode, deep, Timing1373()), 100);
  }
  void ExpectNothingOnTheOtherMap() {
    for (const uint16_t reg : kOtherMap1373) EXPECT_TRUE(ValuesOf(0, reg).empty()) << std::hex << reg;
    EXPECT_EQ(Requests(0, 0x22) + Requests(0, 0xDA) + Requests(0, 0xDB), 0u);  // row by row only
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  }
};

TEST_P(Model1373DriverTest, OpensOnItsChipIdWithTheCapabilityByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M1373"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid1519& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.GetCaps() & kCaps1519, kCaps1519);
  EXPECT_EQ(d.GetCaps() & 0x40, 0u);
  EXPECT_EQ(d.m_clock_factor, 30.0);
  EXPECT_EQ(d.line_length(), 310u);
  EXPECT_EQ(d.reference_line(), 310u);
  EXPECT_EQ(d.min_frame(), 2250u);
  EXPECT_EQ(d.GetMaxFrameRate(), 430u);
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  EXPECT_EQ(d.GetIspState().count, 0u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid1373(), uint16_t(0x485A ^ 1)),
            HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
}

TEST_P(Model1373DriverTest, StartsAtBothReadoutsAndDepthsWithStampedFrames) {
  for (uint8_t resolution = 0; resolution < 2; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << " format " << int(format));
      const bool deep = format != 0;
      CPid1519& d = StartedAt(resolution, format);
      const uint32_t w = ModeWidth1519(resolution), h = ModeHeight1519(resolution);
      // The readout select 0 first, then the readout's own; both mode tables of the readout.
      EXPECT_EQ(ValuesOf(0, 0x2000), (Values{0, resolution}));
      EXPECT_EQ(I2cValues(0, 0x311C), resolution == 0 ? (Values{0xC0, 0xC0}) : (Values{0x9B, 0x9B}));
      EXPECT_EQ(I2c(0x3D18), resolution == 0 ? 0xB7u : 0x9Fu);
      EXPECT_EQ(I2c(0x3D29), 0u);
      EXPECT_EQ(I2cValues(0, 0x30D5), resolution == 0 ? Values{} : Values{0x02});
      EXPECT_EQ(I2c(0x36A4), 0x41u);  // the common rows' last
      EXPECT_EQ(I2c(0x30DC), 0x10u);
      EXPECT_EQ(I2c(0x30A4), 0x20u);
      EXPECT_EQ(I2c(0x3034), 0u);
      EXPECT_EQ(I2cValues(0, 0x3000), (Values{1, 0}));  // operating after the final rows
      EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});         // Bayer 4, demosaic 2
      EXPECT_EQ(ValuesOf(0, 0xF600), Values{2});
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ((Values{Reg(0xA200), Reg(0xA400), Reg(0xA600), Reg(0xA800)}),
                resolution == 0 ? (Values{w / 4, h, 8, 21}) : (Values{w / 4, h, 1, 11}));
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);  // free running
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(Reg(0xEC00), 0u);
      EXPECT_TRUE(ValuesOf(0, 0x4000).empty());  // the start writes no exposure
      ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
      EXPECT_EQ(d.min_frame(), 2250u);
      EXPECT_EQ(Reg(0x8000), Line(resolution, deep));
      if (GetParam().usb3 && resolution == 1) {
        EXPECT_EQ(Reg(0x8000), 216u);
      }
      if (!GetParam().usb3 && resolution == 0 && deep) {
        EXPECT_EQ(Reg(0x8000), 7160u);
      }
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const Exposure1519 e = ExposureOf1519(At1373(10000, d.line_length(), d.m_precise, resolution));
      EXPECT_EQ(Engine(0x4000, 0x5000), e.frame);
      EXPECT_EQ(Engine(0xEC05, 0xEC06), 300000u);
      EXPECT_EQ(Engine(0xEC2A, 0xEC2B), e.start);
      EXPECT_EQ(Engine(0xEC24, 0xEC29) << 16 | Reg(0xEC25), uint64_t(e.frame + 2250) * d.line_length());
      EXPECT_EQ(I2c(0x3050) | I2c(0x3051) << 8 | I2c(0x3052) << 16, e.shutter);
      // The ring, then the per-line packing at 0x5C00 / 0x5E00.
      const uint32_t bytes = w * h * (deep ? 2 : 1) + 4096;
      EXPECT_EQ(Reg(0xB600), 512000000u / bytes - 1);
      const LinePackingValues packing = LinePacking(w, h, deep);
      EXPECT_EQ(Reg(0x5C00), packing.word);
      EXPECT_EQ(Reg(0x5E00), packing.rows);
      if (resolution == 0) {
        EXPECT_EQ((Values{Reg(0x5C00), Reg(0x5E00)}), deep ? (Values{0x2007, 17280}) : (Values{0x3003, 8640}));
      }
      ExpectFrames(d, 3, w, h, format);
      const size_t stop = cam->trace().Mark();
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(I2cValues(stop, 0x3000), Values{1});  // standby
      ExpectNothingOnTheOtherMap();
      Unplug();
    }
  }
}

TEST_P(Model1373DriverTest, BandwidthRegionLevelsAndNoStillSwitch) {
  CPid1519& d = StartedAt(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(Reg(0x8000), GetParam().usb3 ? 620u : 7160u);
  EXPECT_TRUE(I2cValues(mark, 0x3084).empty());  // the bandwidth leaves the gain alone
  ASSERT_EQ(d.SetPrecise(50), S_OK);
  EXPECT_EQ(d.m_precise, std::min(50u, d.GetMaxFrameRate()));
  // A region counted from the right edge at the full readout; the shortest frame follows.
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 100, 100}));
  EXPECT_EQ(Word(0x303C), 3840u - 304);
  EXPECT_EQ(Word(0x303E), 304u + 48);
  EXPECT_EQ(Word(0x3046), 372u + 48);
  EXPECT_EQ((Values{Reg(0xA200), Reg(0xA400), Reg(0xA600), Reg(0xA800)}), (Values{76, 372, 8, 21}));
  EXPECT_EQ(d.min_frame(), 462u);
  ExpectFrames(d, 2, 304, 372, 0);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), 960u);
  ASSERT_EQ(d.SetBlackLevel(0x50), S_OK);
  EXPECT_EQ(Word(0x30DC), 0x140u);
  // Conversion gain at 0x3034 alone: the gain is not written again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3034), Values{1});
  EXPECT_TRUE(I2cValues(mark, 0x3030).empty());
  EXPECT_TRUE(I2cValues(mark, 0x3084).empty());
  // The gain ignores the conversion gain: 200 % is code 20 either way.
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(I2c(0x3084), 20u);
  EXPECT_EQ(I2cValues(mark, 0x3001), (Values{1, 0}));
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), 60u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
  EXPECT_TRUE(Writes(mark, camsim::Space::kSonyI2c).empty());
  ExpectNothingOnTheOtherMap();
}

TEST_P(Model1373DriverTest, TriggerModesCountsStrobeAndSequencer) {
  CPid1519& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ExpectSoftwareTriggerEntered(d, 0x0A00);
  // A count of 3 with the pulse written register by register.
  size_t mark = ExpectCountOfThree(d);
  EXPECT_EQ(Requests(mark, 0x22), 0u);
  mark = ExpectCancelThenContinuous(d, 0x0A00, 3840, 2160);
  EXPECT_TRUE(ValuesOf(mark, 0xEC03).empty());
  ExpectStrobeTicks(d, 3000, 30000);  // 30 ticks a microsecond
  mark = ExpectSequencerStepOne(d);
  const Exposure1519 step = StepExposureOf1519(At1373(10000, d.line_length(), d.m_precise));
  EXPECT_EQ(Engine(0xEC41, 0xEC42), 300000u);
  EXPECT_EQ(Reg(0xEC43), step.shutter);
  EXPECT_EQ(Engine(0xEC45, 0xEC44), step.frame);
  EXPECT_EQ(Engine(0xEC38, 0xEC39), uint64_t(d.line_length()) * step.shutter);
  EXPECT_EQ(ValuesOf(mark, 0xEC53), Values{20});  // 200 %, no conversion-gain factor
  EXPECT_TRUE(ValuesOf(mark, 0xEC46).empty());
  // The sequencer off writes the exposure again; external trigger with the mixed flag at
  // 0xEC30; video again clears it and the sequencer and writes the exposure again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0x4000).empty());
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC30), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  d.m_trigger_mode = 0;
  d.m_mixed_trigger = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC30), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0x4000).empty());
  ExpectFrames(d, 2, 3840, 2160, 0);
  EXPECT_EQ(d.StopCamera(), S_OK);
  ExpectNothingOnTheOtherMap();
}

// A start in software trigger mode arms the trigger before 0xEE00; a continuous count then
// leaves trigger mode and answers 0.
TEST_P(Model1373DriverTest, AStartInTriggerModeArmsTheTrigger) {
  CPid1519& d = StartedAt(0, 0, 1);
  EXPECT_TRUE(ValuesOf(0, 0x4000).empty());
  ExpectStartedArmed(d, 0x0A00, 3840, 2160);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
}

// The pulse goes register by register: a pulse write that fails is answered, and the
// writes after it are not sent.
TEST_P(Model1373DriverTest, AFailedPulseIsAnswered) {
  CPid1519& d = StartedAt(0, 0, 1);
  camsim::Faults faults;
  faults.stall_after = 1;  // the count's write goes through, the first pulse write stalls
  faults.stall_next = 1;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(3)));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
}

// No window write is looked at: with every sensor write failing, the FPGA still takes the
// region's words.
TEST_P(Model1373DriverTest, AFailedSensorWindowRowStillSetsTheFpgaWindow) {
  CPid1519& d = StartedAt(0);
  camsim::Faults faults;
  faults.stall_request = 0x26;
  cam->SetFaults(faults);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 100, 100}));
  cam->SetFaults({});
  EXPECT_EQ((Values{Reg(0xA200), Reg(0xA400), Reg(0xA600), Reg(0xA800)}), (Values{76, 372, 8, 21}));
  EXPECT_EQ(d.window_width(), 304u);
}

TEST_P(Model1373DriverTest, TheDepthChangesUnderTheStreamHold) {
  ExpectDeepUnderTheStreamHold(StartedAt(0), 0x8000, GetParam().usb3 ? 620u : 7160u);
}

TEST_P(Model1373DriverTest, AFailedCancelStillResumesTheStream) {
  const size_t mark = ExpectFailedCancelResumes(StartedAt(0, 0, 1));
  EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());
}

// The board's thermometer at every revision; a failed read leaves the caller's value.
TEST_P(Model1373DriverTest, TheThermometerIsTheBoards) {
  for (const uint16_t revision : {uint16_t(0x0210), uint16_t(1024), uint16_t(0xFFFF)}) {
    SCOPED_TRACE(revision);
    CPid1519& d = OpenWithVersion(GetParam().record, GetParam().model, RowCPid1373(), revision, 0xFEFF);
    cam->SetTemperatureEighths(8 * 25 + 4);
    const size_t mark = cam->trace().Mark();
    int16_t tenths = 1234;
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(tenths, 255);
    EXPECT_EQ(Reads(mark, 0x1F09), 0u);
    EXPECT_EQ(Requests(mark, 0x28), 1u);
    camsim::Faults faults;
    faults.stall_request = 0x28;
    cam->SetFaults(faults);
    tenths = 1234;
    EXPECT_EQ(d.GetTemperature(&tenths), HRESULT(0x80004005));
    cam->SetFaults({});
    EXPECT_EQ(tenths, 1234);
    Unplug();
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Model1373DriverTest, ::testing::ValuesIn(kRecords1373),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
