// Camera 12DA: its arithmetic against the camera's numbers (exposure clocks, lines, frame,
// shutter and shortest frame at 50.629 clocks a microsecond with the 6-line margin, precise
// 0 and line length 0, clock saturation, gain codes with the gain floor, line lengths and
// transfer words by record and depth, window, depth and packing rows, the region grid, the
// start table), then the driver on its simulated camera over both records: open on chip id
// 0x462A with the capability byte (a wrong id refused), start in 8-bit and deep samples with
// stamped frames, bandwidth answering its first failed write, a region counted from the right
// edge, trigger modes, a count of 3 and the cancel that always starts the stream again,
// strobe, the sequencer, the thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/frame/gain_codes.h"
#include "models/common/sim_test_1519_12da.h"
#include "models/uncooled_f/model_12da.h"

namespace ostrel::models::uncooled_f {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Values;

// A list's rows as register, value, register, value ...
std::vector<uint16_t> Flat(const HwList& list) {
  std::vector<uint16_t> out;
  for (const HwTriple& t : list.triples()) out.insert(out.end(), {t.reg, t.value});
  return out;
}

// ---- Arithmetic -------------------------------------------------------------------------------

TEST(Model12DAArithmetic, ExposureClocksLinesFrameAndShutter) {
  const struct {
    const char* name;
    ExposureInputs12DA in;
    Exposure12DA want;
  } cases[] = {
      // 506,250,000 / (354 x 100) = 14300 lines; 10 ms = 506,290 clocks = 1430.2 lines.
      {"10 ms at L 354, 10 fps", {10000, 354, 100, 1172}, {506290, 1430, 14300, 12870, 4555980, 414888}},
      {"lines at frame - 6: shutter 6, frame lines + 6", {99945, 354, 100, 1172},
       {5060115, 14294, 14300, 6, 2124, 414888}},
      {"one line fewer: shutter 7, the frame kept", {99940, 354, 100, 1172},
       {5059862, 14293, 14300, 7, 2478, 414888}},
      {"past the frame: lines + 6", {200000, 354, 100, 1172}, {10125800, 28604, 28610, 6, 2124, 414888}},
      {"0 us: 0 lines counted as 1", {0, 354, 100, 1172}, {0, 1, 14300, 14299, 5061846, 414888}},
      {"the shortest frame from the bound", {1000, 354, 10000, 1172}, {50629, 143, 1172, 1029, 364266, 414888}},
      {"precise 0: the shortest frame", {1000, 354, 0, 1172}, {50629, 143, 1172, 1029, 364266, 414888}},
      {"line length 0: one line, the shortest frame", {1000, 0, 100, 1172}, {50629, 1, 1172, 1171, 0, 0}},
      {"the clocks stop at 32 bits", {0xFFFFFFFFu, 354, 100, 1172},
       {0xFFFFFFFFu, 614265252, 614265258, 6, 2124, 414888}},
      // 4,294,967,291 lines: the frame would pass 32 bits and stops at 0xFFFFFFFF.
      {"the frame stops at 32 bits", {4241607864u, 50, 100, 1172},
       {0xFFFFFFFFu, 4294967291u, 0xFFFFFFFFu, 6, 300, 58600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf12DA(c.in), c.want);
  }
  EXPECT_EQ(FrameLength12DA(354, 100, 1172), 14300u);
  EXPECT_EQ(FrameLength12DA(354, 0, 1172), 1172u);
  EXPECT_EQ(FrameLength12DA(0, 100, 1172), 1172u);
}

// The 14 rows in the camera's order, the shutter inside the hold; a step's 8.
TEST(Model12DAArithmetic, ExposureAndStepRows) {
  const Exposure12DA e{.clocks = 0x00012345, .lines = 10, .frame = 0x00023456, .shutter = 0x0A1B2C,
                       .start = 0x0003ABCD, .shortest = 0x0000123456789ABCull};
  const std::vector<uint16_t> want = {0x1002, 0x0101, 0x1002, 0x202C, 0x1002, 0x211B, 0x1002, 0x220A,
                                      0x1002, 0x0100, 0x4000, 0x0002, 0x5000, 0x3456, 0xEC05, 0x0001,
                                      0xEC06, 0x2345, 0xEC30, 0x0003, 0xEC31, 0xABCD, 0xEC24, 0x1234,
                                      0xEC26, 0x5678, 0xEC25, 0x9ABC};
  EXPECT_EQ(Flat(ExposureList12DA(e)), want);
  const std::vector<uint16_t> step = {0xEC52, 2,      0xEC41, 0x0001, 0xEC42, 0x2345, 0xEC43, 0x1B2C,
                                      0xEC45, 0x0002, 0xEC44, 0x3456, 0xEC38, 0x0003, 0xEC39, 0xABCD};
  EXPECT_EQ(Flat(SequencerExposureList12DA(2, e)), step);
}

TEST(Model12DAArithmetic, GainCodesWithTheFloor) {
  const struct {
    uint32_t gain;
    uint16_t code;
  } cases[] = {{100, 0}, {200, 20}, {1000, 66}, {5000, 113}, {99, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeOf(kThirdDbGain, c.gain), c.code);
  }
}

TEST(Model12DAArithmetic, LineLengthsAndTransferWordsByRecordAndDepth) {
  const struct {
    bool usb3, deep;
    uint32_t base;
    uint16_t word;
  } cases[] = {{true, false, 354, 100}, {true, true, 706, 1500}, {false, false, 2740, 13000}, {false, true, 5480, 31000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.usb3 << c.deep);
    EXPECT_EQ(LineLengthBase12DA(c.usb3, c.deep), c.base);
    EXPECT_EQ(TransferWord12DA(c.usb3, c.deep), c.word);
    EXPECT_EQ(LineLengthFor(c.base, 100), c.base);
  }
  EXPECT_EQ(LineLengthFor(354, 11), 3218u);   // odd 3218.18 -> 3218
  EXPECT_EQ(LineLengthFor(5480, 1), 65534u);  // capped
}

TEST(Model12DAArithmetic, WindowDepthReadoutAndTriggerRows) {
  // The sensor window 32 columns and 10 rows larger; the output in units of 4.
  EXPECT_EQ(Flat(WindowList12DA(1920, 1080, 920, 4)),
            (std::vector<uint16_t>{0x1002, 0x3A08, 0x1002, 0x3C04, 0x1002, 0x3D00, 0x1002, 0x3E42, 0x1002, 0x3F04,
                                   0x1002, 0x4098, 0x1002, 0x4103, 0x1002, 0x42A0, 0x1002, 0x4307, 0xA200, 480,
                                   0xA400, 1080, 0xA600, 2, 0xA800, 8}));
  EXPECT_EQ(Flat(DepthList12DA(true)),
            (std::vector<uint16_t>{0x0200, 1, 0x1002, 0x0001, 0x1002, 0x0501, 0x1002, 0x46F1, 0x1003, 0x2900, 0x1003,
                                   0x7C00, 0x1003, 0xEC0E, 0x1002, 0x0000}));
  EXPECT_EQ(Flat(DepthList12DA(false)),
            (std::vector<uint16_t>{0x0200, 0, 0x1002, 0x0001, 0x1002, 0x0500, 0x1002, 0x46F0, 0x1003, 0x291D, 0x1003,
                                   0x7C12, 0x1003, 0xEC37, 0x1002, 0x0000}));
  const std::vector<uint16_t> readout = Flat(ReadoutList12DA(true));
  ASSERT_EQ(readout.size(), 24u);
  EXPECT_EQ(readout[1], 0x0501);
  EXPECT_EQ(readout[5], 0x0910);  // the high conversion gain
  EXPECT_EQ(readout[15], 0x46F1);
  EXPECT_EQ(readout[23], 0xEC0E);
  EXPECT_EQ(Flat(TriggerRows12DA(true)),
            (std::vector<uint16_t>{0x1002, 0x0001, 0x0A00, 0x0000, 0x1002, 0x0000}));
  EXPECT_EQ(Flat(TriggerRows12DA(false)),
            (std::vector<uint16_t>{0x1002, 0x0001, 0x0A00, 0xFFFF, 0x1002, 0x0000}));
  // The start table: its length and the camera's first and last pairs.
  const std::span<const ListTriple> t = StartTable12DA();
  ASSERT_EQ(t.size(), 50u);
  EXPECT_EQ(t.front().reg, 0x1002);
  EXPECT_EQ(t.front().value, 0x0F00);
  EXPECT_EQ(t.back().reg, 0x1005);
  EXPECT_EQ(t.back().value, 0xB304);
}

TEST(Model12DAArithmetic, RegionsOnTheGridOfAtLeast368By304) {
  const struct {
    RoiRect in, want;
  } cases[] = {
      {{0, 0, 0, 0}, {0, 0, 1920, 1080}},
      {{10, 3, 20, 5}, {0, 0, 368, 304}},
      {{1900, 1070, 1910, 1078}, {1552, 776, 1920, 1080}},  // grown towards the other side
      {{100, 100, 1000, 900}, {96, 100, 1008, 900}},
  };
  for (const auto& c : cases) uncooled_a::testing::ExpectRect(AlignRoi12DA(c.in), c.want);
}

// ---- Driver ---------------------------------------------------------------------------------------

struct Record12DA {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record12DA& r, std::ostream* out) { *out << r.name; }

const Record12DA kRecords12DA[] = {{"M12DA", 803, "SIM-M12DA", true}, {"M12DA_USB2", 804, "SIM-M12DA-USB2", false}};

class Model12DADriverTest : public uncooled_e::testing::SimTest1519<CPid12DA, Row12DA>,
                            public ::testing::WithParamInterface<Record12DA> {
 protected:
  CPid12DA& OpenRecord() { return Open(GetParam().record, GetParam().model, RowCPid12DA()); }
  CPid12DA& StartedIn(uint8_t format = 0, uint8_t trigger = 0) {
    CPid12DA& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    return d;
  }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
};

TEST_P(Model12DADriverTest, OpensOnItsChipIdWithTheCapabilityByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M12DA"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid12DA& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.GetCaps() & kCaps12DA, kCaps12DA);
  EXPECT_EQ(d.m_clock_factor, 50.629);
  EXPECT_EQ(d.line_length(), 354u);
  EXPECT_EQ(d.min_frame(), 1172u);
  EXPECT_EQ(d.GetMaxFrameRate(), 506250000u / (1172 * 354));
  EXPECT_EQ(d.GetMinFrameRate(), 2u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0400);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid12DA(), 0x462B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model12DADriverTest, StartsInBothDepthsWithStampedFrames) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    CPid12DA& d = StartedIn(format);
    EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0x0000, 0xFFFF}));  // trigger mode, then video
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(Sensor(0x025C), 0x0Cu);  // the set-up's first row
    EXPECT_EQ(Sensor(0x0680), 0x92u);  // and its last
    EXPECT_EQ(Sensor(0x0205), deep ? 1u : 0u);
    EXPECT_EQ(Sensor(0x020F), 0x00u);   // the start table's first row
    EXPECT_EQ(Sensor(0x05B3), 0x04u);   // and its last
    EXPECT_EQ(Sensor(0x0200), 0x00u);   // operating
    EXPECT_EQ(Reg(0xA200), 480u);
    EXPECT_EQ(Reg(0xA400), 1080u);
    EXPECT_EQ(Sensor(0x0242) | (Sensor(0x0243) << 8), 1952u);
    // Whole blocks of 1024 (512 deep) pixels per line, the rest in 16-byte units.
    EXPECT_EQ(Reg(0x5C00), deep ? 0x3003u : 0x3801u);
    EXPECT_EQ(Reg(0x5E00), deep ? 4u * 1080 : 2u * 1080);
    EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});  // Bayer 4, demosaic 4
    EXPECT_EQ(ValuesOf(0, 0xF600), Values{4});
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(Reg(0xEC00), 0u);
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(d.min_frame(), 1176u);
    EXPECT_EQ(Reg(0x8000), LineLengthBase12DA(GetParam().usb3, deep));
    EXPECT_EQ(Reg(0xEC28), TransferWord12DA(GetParam().usb3, deep));
    EXPECT_EQ(d.GetMinFrameRate(), GetParam().usb3 && !deep ? 2u : 1u);
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(Requests(mark, 0xDA), 1u);  // one pair request
    const Exposure12DA e = ExposureOf12DA({10000, d.line_length(), d.m_precise, d.min_frame()});
    EXPECT_EQ(Engine(0x4000, 0x5000), e.frame);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), 506290u);
    EXPECT_EQ(Sensor(0x0220) | Sensor(0x0221) << 8 | Sensor(0x0222) << 16, e.shutter);
    EXPECT_EQ(SensorValues(mark, 0x0201), (Values{1, 0}));  // hold, release
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x0214), Values{20});
    ExpectFrames(d, 3, 1920, 1080, format);
    mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

// 100 % on USB 3 at 8 bits: 354 and 0xEC28 = 100; USB 2 deep: 5480 and 31000. A refused
// write is answered and the frame rate is not set again.
TEST_P(Model12DADriverTest, BandwidthAnswersItsFirstFailedWrite) {
  CPid12DA& d = StartedIn();
  ASSERT_EQ(d.SetPrecise(50), S_OK);
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  EXPECT_EQ(Reg(0x8000), GetParam().usb3 ? 354u : 2740u);
  EXPECT_EQ(Reg(0xEC28), GetParam().usb3 ? 100u : 13000u);
  size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_after = 2;  // the packing words go through, the line length is refused
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0xEC28).size(), 1u);  // the transfer word still written
  EXPECT_TRUE(ValuesOf(mark, 0x4000).empty());   // no exposure from the frame rate
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x0200), (Values{1, 0}));  // standby around the depth rows
  EXPECT_EQ(Reg(0x8000), GetParam().usb3 ? 706u : 5480u);  // at the kept bandwidth
  EXPECT_EQ(Reg(0xEC28), GetParam().usb3 ? 1500u : 31000u);
  ExpectFrames(d, 2, 1920, 1080, 2);
}

// A region: the sensor window counted from the right edge, the output and the packing follow,
// the shortest frame is its height + 96.
TEST_P(Model12DADriverTest, ARegionCountsFromTheRightEdge) {
  CPid12DA& d = StartedIn();
  d.WriteRoiRegisters(d.AlignRoi({10, 3, 20, 5}));
  EXPECT_EQ(Sensor(0x0240) | Sensor(0x0241) << 8, 1920u - 368);
  EXPECT_EQ(Sensor(0x023C), 0u);
  EXPECT_EQ(Reg(0xA200), 92u);
  EXPECT_EQ(Reg(0xA400), 304u);
  EXPECT_EQ(Reg(0x5C00), 0x1700u);
  EXPECT_EQ(Reg(0x5E00), 304u);
  EXPECT_EQ(d.min_frame(), 400u);
  ExpectFrames(d, 2, 368, 304, 0);
  d.WriteRoiRegisters({0, 0, 1000, 400});
  EXPECT_EQ(Sensor(0x0240) | Sensor(0x0241) << 8, 920u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Sensor(0x0240) | Sensor(0x0241) << 8, 0u);
  EXPECT_EQ(Reg(0xA200), 480u);
  EXPECT_EQ(d.min_frame(), 1176u);
}

TEST_P(Model12DADriverTest, TriggerModesCountsStrobeAndSequencer) {
  CPid12DA& d = StartedIn();
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ExpectSoftwareTriggerEntered(d, 0x0A00);
  // A count of 3 with the pulse register by register.
  size_t mark = ExpectCountOfThree(d);
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  ExpectCancelThenContinuous(d, 0x0A00, 1920, 1080);
  EXPECT_EQ(d.m_trigger_mode.load(), 1);  // continuous keeps the mode
  // A count of 0 refused by the I/O part writes nothing; an external count without the
  // mixed flag only sets the count.
  d.m_trigger_source = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{5});
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  ExpectStrobeTicks(d, 5062, 50629);  // 50.629 ticks a microsecond, as asked
  // The sequencer: a step's eight rows one by one, the gain code + 1.
  mark = ExpectSequencerStepOne(d);
  EXPECT_EQ(Engine(0xEC41, 0xEC42), 506290u);
  const Exposure12DA e = ExposureOf12DA({10000, d.line_length(), d.m_precise, d.min_frame()});
  EXPECT_EQ(Engine(0xEC45, 0xEC44), e.frame);
  EXPECT_EQ(Reg(0xEC43), e.shutter);
  EXPECT_EQ(Engine(0xEC38, 0xEC39), e.start);
  EXPECT_EQ(Reg(0xEC40), 21u);
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  ExpectSequencerOffExternalThenVideo(d, 0x0A00, 0x4000, 1920, 1080);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A start in software trigger mode arms the trigger with the kept source after 0xEE00.
TEST_P(Model12DADriverTest, AStartInTriggerModeArmsTheTrigger) { ExpectStartedArmed(StartedIn(0, 1), 0x0A00, 1920, 1080); }

// A cancel whose flush fails still starts the stream again and answers the failure.
TEST_P(Model12DADriverTest, AFailedCancelStillResumesTheStream) { ExpectFailedCancelResumes(StartedIn(0, 1)); }

// A revision word that never comes fails the open with the read's failure; nothing is
// written and the revision stays unknown.
TEST_P(Model12DADriverTest, ARevisionWordThatNeverComesFailsTheOpen) {
  cam = &sim.Plug(*camsim::FindProfile(GetParam().model));
  camsim::Faults faults;
  faults.stall_after = 10;  // the USB open's six requests, the chip-id read (two), the byte, the revision's first
  faults.stall_next = 64;
  cam->SetFaults(faults);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CPid12DA>(RowCPid12DA(), Models().at(GetParam().record), config.get(), sim.Path(*cam));
  EXPECT_TRUE(FAILED(driver->OpenUSB(nullptr)));
  cam->SetFaults({});
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);  // asked for, never answered
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_EQ(driver->version(), 0u);
}

// A failed start-up row ends the start-up with its result; the rows after it are not sent.
TEST_P(Model12DADriverTest, AFailedSetUpEndsTheStartUp) {
  CPid12DA& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_request = 0xDA;  // the set-up's pair request
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0xA200).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
}

// The board's thermometer in tenths; an unreadable one fails and leaves the value.
TEST_P(Model12DADriverTest, TheBoardThermometer) {
  CPid12DA& d = OpenRecord();
  int16_t tenths = 1234;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NE(tenths, 1234);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
}

INSTANTIATE_TEST_SUITE_P(Records, Model12DADriverTest, ::testing::ValuesIn(kRecords12DA),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
