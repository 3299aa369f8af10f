// Cameras 128A and 1288 and the group's shared mechanisms: the arithmetic against the
// camera's numbers (exposure lines, frame, shutter, exposure, wait and loop-period counts
// at 74.25 MHz with the 12-line margin, precise 0 and line length 0, gain codes with the
// floor, window, frame slots, line lengths and readout waits, frame-rate bounds, strobe
// counted against the frame timing, region grid, capability bits by version), then the
// drivers on their simulated cameras over both records: open on chip id 0x432A (a wrong id
// refused), start in 8-bit and deep samples with stamped frames, bandwidth answering its
// first failed write, a region counted from the right edge, trigger modes (an unknown one
// still restarting the stream), a count of 3, the cancel, strobe, the sequencer, realtime,
// the processor of 1288, the thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/sim_test_1519_12da.h"
#include "models/uncooled_f/two_readout_sim_test.h"
#include "models/uncooled_f/port_sensor_model.h"

namespace ostrel::models::uncooled_f {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Values;

using uncooled_f::testing::Flat;

// ---- Arithmetic -------------------------------------------------------------------------------

TEST(Model128AArithmetic, ExposureLinesFrameShutterAndCounts) {
  const struct {
    const char* name;
    ExposureInputs128A in;
    Exposure128A want;  // lines, frame, shutter, exposure, loop, readout, min wait, wait
  } cases[] = {
      // 742,500,000 / (640 x 100) = 11601 lines; 9995 us = 1159.6 lines, rounded.
      {"10 ms at H 640, 10 fps", {10000, 640, 100, 1172, 1100, 74.0371},
       {1160, 11601, 10441, 499750, 5000000, 517171, 9076, 17171}},
      {"1288's divisor 74.25", {10000, 640, 100, 1172, 1100, 74.25},
       {1160, 11601, 10441, 499750, 5000000, 517171, 9050, 17171}},
      {"lines at frame - 12: the frame is lines + 12, shutter 12", {99898, 640, 100, 1172, 1100, 74.0371},
       {11589, 11601, 12, 4994650, 5000000, 517171, 9076, 9076}},
      {"one line fewer: shutter 13, the frame kept", {99889, 640, 100, 1172, 1100, 74.0371},
       {11588, 11601, 13, 4994200, 5000000, 517171, 9076, 9076}},
      {"past the frame: stretched", {200005, 640, 100, 1172, 1100, 74.0371},
       {23203, 23215, 12, 10000000, 5000000, 517171, 9076, 9076}},
      {"0xFFFFF3 lines or more: the longest frame", {0xFFFFFFFFu, 640, 100, 1172, 1100, 74.0371},
       {498283315, 0xFFFFFF, 12, 0xFFFFFFFFu, 5000000, 517171, 9076, 9076}},
      {"USB 2 line length", {10000, 3320, 100, 1172, 1100, 74.25},
       {224, 2236, 2012, 499750, 5000000, 2682828, 46949, 2182828}},
      {"precise 0: the shortest frame, no loop period", {1000, 640, 0, 1172, 1100, 74.0371},
       {115, 1172, 1057, 49750, 0, 517171, 9076, 467171}},
      {"line length 0: one line, the shortest frame, no waits", {1000, 0, 100, 1172, 1100, 74.0371},
       {1, 1172, 1171, 49750, 5000000, 0, 0, 0}},
      // Below 5 us the 32-bit difference would wrap to a frame of minutes.
      {"3 us: one line, no exposure count", {3, 640, 100, 1172, 1100, 74.0371},
       {1, 11601, 11600, 0, 5000000, 517171, 9076, 517021}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf128A(c.in), c.want);
  }
  EXPECT_EQ(FrameLength128A(640, 100, 1172), 11601u);
  EXPECT_EQ(FrameLength128A(640, 10000, 1172), 1172u);
  EXPECT_EQ(FrameLength128A(640, 0, 1172), 1172u);
  EXPECT_EQ(FrameLength128A(0, 100, 1172), 1172u);
}

// The 21 pairs in the camera's order, shutter and frame inside the sensor hold.
TEST(Model128AArithmetic, TheExposureBurst) {
  const Exposure128A e{.lines = 1, .frame = 0x012345, .shutter = 0x0A1B2C, .exposure = 0x00051234,
                       .loop = 0x004C4B40, .readout = 0, .min_wait = 0, .wait = 0x00014321};
  const std::vector<uint16_t> want = {
      0x1002, 0x3401, 0x1004, 0x402C, 0x1004, 0x411B, 0x1004, 0x420A, 0x1002, 0xD445, 0x1002, 0xD523,
      0x1002, 0xD601, 0x1002, 0x3400, 0xEC05, 0x0005, 0xEC06, 0x1234, 0xEC26, 250,    0xEC24, 0x0001,
      0xEC25, 0x4321, 0xEC35, 0x004C, 0xEC36, 0x4B40, 0xEC30, 0x000A, 0xEC31, 0x1B2C, 0xEC1C, 0x0002,
      0xEC1D, 0x0003, 0xEC20, 0x0004, 0xEC21, 0x0005};
  EXPECT_EQ(Flat(ExposureList128A(e, 0x00020003, 0x00040005)), want);
}

TEST(Model128AArithmetic, GainCodesInTenthsOfADecibelWithTheFloor) {
  const struct {
    uint32_t gain;
    uint16_t low, high;
  } cases[] = {{100, 0x1400, 0x1500}, {200, 0x143C, 0x1500}, {1000, 0x14C8, 0x1500},
               {6300, 0x1467, 0x1501}, {99, 0x1400, 0x1500}, {0, 0x1400, 0x1500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(Flat(GainList128A(c.gain)), (std::vector<uint16_t>{0x1002, 0x3401, 0x1007, c.low, 0x1007, c.high,
                                                                 0x1002, 0x3400}));
  }
}

// The sensor window 16 columns and 8 rows larger, the output width one unit more.
TEST(Model128AArithmetic, WindowRows) {
  EXPECT_EQ(Flat(WindowList128A(1584, 1100, 0, 0)),
            (std::vector<uint16_t>{0x1003, 0x0403, 0x1003, 0x2000, 0x1003, 0x2100, 0x1003, 0x2200, 0x1003, 0x2300,
                                   0x1003, 0x2440, 0x1003, 0x2506, 0x1003, 0x2654, 0x1003, 0x2704, 0xA200, 397,
                                   0xA400, 1100, 0xA600, 1, 0xA800, 0x23}));
  const std::vector<uint16_t> offset = Flat(WindowList128A(256, 32, 1344, 1068));
  EXPECT_EQ(offset[3], 0x2040);  // 1344 = 0x540
  EXPECT_EQ(offset[5], 0x2105);
  EXPECT_EQ(offset[7], 0x222C);  // 1068 = 0x42C
  EXPECT_EQ(offset[9], 0x2304);
}

TEST(Model128AArithmetic, FrameSlotsOfTheFrameMemory) {
  const struct {
    const char* name;
    uint32_t w, h;
    bool deep, realtime;
    FrameSlots128A want;
    std::vector<uint16_t> rows;
  } cases[] = {
      {"full frame, 8 bits", 1600, 1100, false, false, {1764096, 289},
       {0xB600, 289, 0xB800, 0xEB00, 0xBA00, 0x001A, 0xBC00, 0x4B00, 0xBE00, 0x1E63}},
      {"full frame, deep", 1600, 1100, true, false, {3524096, 144},
       {0xB600, 144, 0xB800, 0xC600, 0xBA00, 0x0035, 0xBC00, 0x6000, 0xBE00, 0x1E3F}},
      {"realtime keeps the newest frame only", 1600, 1100, false, true, {1764096, 289},
       {0xB600, 0, 0xB800, 0xEB00, 0xBA00, 0x001A, 0xBC00, 0x4B00, 0xBE00, 0x1E63}},
      {"the smallest window", 256, 32, false, false, {12288, 41665},
       {0xB600, 41665, 0xB800, 0x3000, 0xBA00, 0, 0xBC00, 0x3000, 0xBE00, 0x1E84}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameSlots128A s = FrameSlotsOf128A(c.w, c.h, c.deep);
    EXPECT_EQ(s, c.want);
    EXPECT_EQ(Flat(FrameSlotList128A(s, c.realtime)), c.rows);
  }
}

// Line length by level: even, between 2 and 0xFFFE; the readout wait by record and depth.
TEST(Model128AArithmetic, LineLengthsReadoutWaitsAndFrameRateBounds) {
  const struct {
    bool usb3, deep;
    uint32_t base;
    uint16_t wait;
  } bases[] = {{true, false, 640, 20}, {true, true, 640, 1000}, {false, false, 3320, 9000}, {false, true, 6640, 21000}};
  for (const auto& c : bases) {
    SCOPED_TRACE(::testing::Message() << c.usb3 << c.deep);
    EXPECT_EQ(LineLengthBase128A(c.usb3, c.deep), c.base);
    EXPECT_EQ(ReadoutWait128A(c.usb3, c.deep), c.wait);
  }
  EXPECT_EQ(LineLengthFor(640, 100), 640u);
  EXPECT_EQ(LineLengthFor(640, 33), 1940u);   // 1939 is odd
  EXPECT_EQ(LineLengthFor(6640, 1), 0xFFFEu);
  EXPECT_EQ(LineLengthFor(0, 100), 2u);
  EXPECT_EQ(Flat(BandwidthList128A(1940, 20)),
            (std::vector<uint16_t>{0x1002, 0x3401, 0x1002, 0xD894, 0x1002, 0xD907, 0x1002, 0x3400, 0xEC28, 20}));
  const struct {
    const char* name;
    FrameBounds128A b;
    uint32_t max, min;
  } bounds[] = {
      {"video", {false, 1100, 640, 1176, 640}, 986, 1},
      {"loop trigger", {true, 1100, 640, 1176, 640}, 966, 0},
      {"line length 0", {false, 1100, 0, 1176, 640}, 0, 1},
      {"base 0: the slowest rate the frame allows", {false, 1100, 640, 1176, 0}, 986, 1},
  };
  for (const auto& c : bounds) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PreciseMax128A(c.b), c.max);
    EXPECT_EQ(PreciseMin128A(c.b), c.min);
  }
}

// In video mode the pre-delay counts back from the exposure start and the delay stops one
// microsecond short of a frame period; in a trigger mode both are the times as asked.
TEST(Model128AArithmetic, StrobeCountedAgainstTheFrameTiming) {
  const StrobeTimingF video{.shutter = 10441, .frame = 11601, .line_length = 640};
  StrobeTimingF trigger = video;
  trigger.trigger = true;
  const struct {
    const char* name;
    uint32_t us;
    const StrobeTimingF* t;
    uint32_t pre, delay;
  } cases[] = {
      // E = (10441 + 4) x 640 / 74.25 = 90030 us; F = 11601 x 640 / 74.25 = 99995 us.
      {"video, 100 us", 100, &video, (90030 - 100) * 50, 5000},
      {"video, at the exposure start", 90030, &video, 1, 90030 * 50},
      {"video, a frame period or more", 200000, &video, 1, 99994 * 50},
      {"trigger, as asked", 100, &trigger, 5000, 5000},
      {"trigger, long", 200000, &trigger, 10000000, 10000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StrobePreDelayTicksF(c.us, *c.t), c.pre);
    EXPECT_EQ(StrobeDelayTicksF(c.us, *c.t), c.delay);
  }
  // No frame timing yet (line length 0): nothing to count against, nothing capped.
  const StrobeTimingF none{.shutter = 12, .frame = 0, .line_length = 0};
  EXPECT_EQ(StrobePreDelayTicksF(100, none), 1u);
  EXPECT_EQ(StrobeDelayTicksF(100, none), 5000u);
}

TEST(Model128AArithmetic, RegionsOnTheGridOfAtLeast256By32) {
  const struct {
    RoiRect in, want;
  } cases[] = {
      {{0, 0, 0, 0}, {0, 0, 1600, 1100}},
      {{16, 0, 1600, 1100}, {16, 0, 1600, 1100}},
      {{1590, 0, 1600, 10}, {1344, 0, 1600, 32}},  // at the right edge: grown leftwards
      {{5, 3, 37, 61}, {0, 0, 256, 64}},
      {{100, 1090, 1000, 1099}, {96, 1068, 1008, 1100}},
  };
  for (const auto& c : cases) uncooled_a::testing::ExpectRect(AlignRoiF(c.in, 1600, 1100), c.want);
}

TEST(Model128AArithmetic, SequencerListsAndCapabilityBitsByVersion) {
  EXPECT_EQ(Flat(SequencerExposureListF(kGroupFIo, 2, 10005)),
            (std::vector<uint16_t>{0xEC52, 2, 0xEC41, 0x0007, 0xEC42, 0xA120}));  // 500,000 ticks
  EXPECT_EQ(Flat(SequencerExposureListF(kGroupFIo, 1, 3)), (std::vector<uint16_t>{0xEC52, 1, 0xEC41, 0, 0xEC42, 0}));
  EXPECT_EQ(Flat(uncooled_a::SequencerGainList(kGroupFIo, 3, 200)), (std::vector<uint16_t>{0xEC52, 3, 0xEC40, 61}));
  const struct {
    const PortSensorRow* row;
    uint16_t version;
    uint32_t caps;
  } cases[] = {{&RowCPid128A(), 0x0100, 0},          {&RowCPid128A(), 0x0108, 0x1},
               {&RowCPid128A(), 0x0200, 0x30000003}, {&RowCPid128A(), 0x0206, 0x30000043},
               {&RowCPid128A(), 0x0705, 0x30000043}, {&RowCPid1288(), 0x03FF, 0x30000043},
               {&RowCPid1288(), 0x0400, 0x3000006B}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " " << std::hex << c.version);
    EXPECT_EQ(CapsOfVersion(c.row->caps, c.version), c.caps);
  }
  EXPECT_EQ(GroupFIoRow(50.0, 0x40).continuous, uncooled_a::ContinuousRule::kCountRegister);
  EXPECT_EQ(GroupFIoRow(50.0, 0x3).continuous, uncooled_a::ContinuousRule::kLeaveTriggerMode);
}

TEST(Model128AArithmetic, TheSetUpTable) {
  const std::span<const ListTriple> t = SetUpTable128A();
  ASSERT_EQ(t.size(), 164u);
  EXPECT_EQ(t[0].reg, 0x1004);
  EXPECT_EQ(t[0].value, 0x0005);
  EXPECT_EQ(t[1].reg, 0x1017);
  EXPECT_EQ(t[2].value, 0x0555);
  EXPECT_EQ(t[162].value, 0xF600);
  EXPECT_EQ(t[163].reg, 0x1013);
  EXPECT_EQ(t[163].value, 0xF8FB);
}

TEST(Model128AArithmetic, SensorTriggerRows) {
  EXPECT_EQ(Flat(SensorTriggerList128A(true, true)),
            (std::vector<uint16_t>{0x1002, 0x0001, 0x1002, 0x0C01, 0x1002, 0x3401, 0x1006, 1, 0x1004, 0x3033, 0x1002,
                                   0x3400, 0x1002, 0x0000, 0xEC00, 1}));
  EXPECT_EQ(Flat(SensorTriggerList128A(false, false)),
            (std::vector<uint16_t>{0x1002, 0x0001, 0x1002, 0x0C01, 0x1002, 0x3401, 0x1006, 0, 0x1004, 0x3031, 0x1002,
                                   0x3400, 0x1002, 0x0000}));
}

// ---- Driver ---------------------------------------------------------------------------------------

using Record128A = uncooled_f::testing::RecordF<PortSensorRow>;

const Record128A kRecords128A[] = {
    {"M128A", 916, "SIM-M128A", &RowCPid128A(), true, 0x0705},
    {"M128A_USB2", 917, "SIM-M128A-USB2", &RowCPid128A(), false, 0x0705},
    {"M1288", 918, "SIM-M1288", &RowCPid1288(), true, 0x0400},
    {"M1288_USB2", 919, "SIM-M1288-USB2", &RowCPid1288(), false, 0x0400},
};

class Model128ADriverTest : public uncooled_f::testing::TwoReadoutSimTest<CPortSensorModel, PortSensorRow> {
 protected:
  bool Is128A() const { return GetParam().row == &RowCPid128A(); }
};

TEST_P(Model128ADriverTest, OpensOnItsChipIdWithTheCapabilityByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(Is128A() ? "M128A" : "M1288"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPortSensorModel& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  // The revision byte 60 adds the base's 0x20000.
  EXPECT_EQ(d.GetCaps(), Is128A() ? 0x30020043u : 0x3002006Bu);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.line_length(), 640u);
  EXPECT_EQ(d.min_frame(), 1172u);
  EXPECT_EQ(d.FrameSlots(), Is128A());
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, GetParam().version);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x432B, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model128ADriverTest, StartsInBothDepthsWithStampedFrames) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    CPortSensorModel& d = StartedIn(0, format);
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(Sensor(0x0400), 0x05u);  // the set-up's first row
    EXPECT_EQ(Sensor(0x13F8), 0xFBu);  // and its last
    EXPECT_EQ(Sensor(0x0420), 0x50u);  // the port extra
    EXPECT_EQ(Sensor(0x0710), 0x01u);  // the readout set-up's last
    EXPECT_EQ(SensorWord(0x02E2, 2), 0x0C0Cu);  // the default line length
    EXPECT_EQ(Reg(0xA200), 1600u / 4 + 1);
    EXPECT_EQ(Reg(0xA400), 1100u);
    EXPECT_EQ(SensorWord(0x0324, 2), 1616u);
    EXPECT_EQ(SensorWord(0x0326, 2), 1108u);
    EXPECT_EQ(Reg(0x5C00), deep ? 0x0803u : 0x2401u);
    EXPECT_EQ(Reg(0x5E00), deep ? 4u * 1100 : 2u * 1100);
    EXPECT_EQ(Sensor(0x020C), 0x00u);  // master start
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(Reg(0xEC32), 1u);
    if (Is128A()) {
      EXPECT_EQ(Reg(0xB600), deep ? 144u : 289u);  // frame slots
    } else {
      EXPECT_EQ(ValuesOf(0, 0xF400), Values{1});  // Bayer 1, demosaic 1 from 0x0400
      EXPECT_EQ(ValuesOf(0, 0xF600), Values{1});
      EXPECT_EQ(Reg(0x9200), 2u);
    }
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(d.min_frame(), 1176u);
    EXPECT_EQ(SensorWord(0x02D8, 2), LineLengthBase128A(GetParam().usb3, deep));
    EXPECT_EQ(Reg(0xEC28), ReadoutWait128A(GetParam().usb3, deep));
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(Requests(mark, 0xDA), 1u);  // one pair request
    // The frame rate as the pipeline bounds it (USB 2 deep allows 9.5 fps at most).
    const uint32_t precise = d.m_precise;
    const Exposure128A e =
        ExposureOf128A({10000, d.line_length(), precise, d.min_frame(), 1100, GetParam().row->wait_divisor});
    EXPECT_EQ(SensorWord(0x02D4, 3), e.frame);
    EXPECT_EQ(SensorWord(0x0440, 3), e.shutter);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), 499750u);
    EXPECT_EQ(Engine(0xEC30, 0xEC31), e.shutter);
    EXPECT_EQ(Engine(0xEC35, 0xEC36), uint64_t(10000000 / precise) * 50);
    EXPECT_EQ(Engine(0xEC24, 0xEC25), e.wait);
    EXPECT_EQ(Reg(0xEC26), 250u);
    EXPECT_EQ(d.frame_length(), e.frame);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x0714), Values{60});
    ExpectFrames(d, 3, 1600, 1100, format);
    ExpectTheStopInStandbyAndUnplug(d);
  }
}

// A refused write is answered and the frame rate is not set again.
TEST_P(Model128ADriverTest, BandwidthAnswersItsFirstFailedWrite) {
  CPortSensorModel& d = StartedIn();
  ASSERT_EQ(d.SetPrecise(50), S_OK);
  ASSERT_EQ(d.SetBandwidth(33, true), S_OK);
  EXPECT_EQ(SensorWord(0x02D8, 2), GetParam().usb3 ? 1940u : 10060u);
  size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_request = 0xDA;  // the line-length burst
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());  // no exposure from the frame rate
  // The depth switch under the stream hold: the line length follows at the kept level.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Requests(mark, 0x2A), 1u);  // the stream reset
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  ExpectFrames(d, 2, 1600, 1100, 2);
}

// {16, 0, 1600, 1100}: width 1584 at offset 0, counted from the right edge; the shortest
// frame is the height + 76.
TEST_P(Model128ADriverTest, ARegionCountsFromTheRightEdge) {
  CPortSensorModel& d = StartedIn();
  d.WriteRoiRegisters(d.AlignRoi({16, 0, 1600, 1100}));
  EXPECT_EQ(SensorWord(0x0320, 2), 0u);
  EXPECT_EQ(SensorWord(0x0324, 2), 1600u);
  EXPECT_EQ(Reg(0xA200), 397u);
  ExpectFrames(d, 2, 1584, 1100, 0);
  d.WriteRoiRegisters(d.AlignRoi({1590, 0, 1600, 10}));
  EXPECT_EQ(SensorWord(0x0320, 2), 0u);
  EXPECT_EQ(Reg(0xA200), 65u);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(d.min_frame(), 108u);
  if (Is128A()) {
    EXPECT_EQ(Reg(0xB600), 41665u);
  }
  ExpectFrames(d, 2, 256, 32, 0);
  d.WriteRoiRegisters({0, 0, 1000, 400});
  EXPECT_EQ(SensorWord(0x0320, 2), 600u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), 401u);
  EXPECT_EQ(d.min_frame(), 1176u);
}

TEST_P(Model128ADriverTest, TriggerModesCountsStrobeAndSequencer) {
  CPortSensorModel& d = StartedIn();
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ExpectSensorTriggerEntered(d, 0x0600);
  size_t mark = ExpectCountOfThree(d);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);  // the pulse as one pair request
  ExpectFrames(d, 3, 1600, 1100, 0);
  // The cancel: off, a count of 1, on, the flush, under the legacy stop.
  mark = ExpectTheCancel(d);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  // Continuous with the loop trigger: the count register 0xFFFF and the pulse.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  ExpectAZeroCountRefused(d);
  // Strobe in a trigger mode: as asked.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), 0u);
  // The sequencer: a step's exposure and gain code + 1 as pair requests.
  mark = ExpectSequencerStepOne(d);
  EXPECT_EQ(Engine(0xEC41, 0xEC42), 499750u);
  EXPECT_EQ(Reg(0xEC40), 61u);
  EXPECT_EQ(Requests(mark, 0xDA), 2u);
  // The sequencer off, external trigger with the mixed flag, then video: the sensor's
  // trigger off, the mixed flag and the sequencer off, exposure again, frames.
  ExpectSequencerOffExternalThenVideoBySensor(d, 0x0600, 1600, 1100);
}

// A mode the camera does not know changes nothing, and the stream is started again.
TEST_P(Model128ADriverTest, AnUnknownTriggerModeStillRestartsTheStream) {
  CPortSensorModel& d = StartedIn();
  ExpectAnUnknownTriggerModeRestartsTheStream(d, 1600, 1100);
}

// A cancel whose flush fails still starts the stream again and answers the failure.
TEST_P(Model128ADriverTest, AFailedCancelStillResumesTheStream) { ExpectFailedCancelResumes(StartedIn(0, 0, 1)); }

// The strobe set by the user survives the next exposure: the burst repeats it, counted
// against the new frame timing; a delay of a frame period or more stops 1 us short of it.
TEST_P(Model128ADriverTest, TheStrobeFollowsTheFrameTimingInVideoMode) {
  CPortSensorModel& d = StartedIn();
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  d.m_strobe_mode = true;
  ASSERT_EQ(d.SetStrobeDelayTime(1000000), S_OK);
  const uint32_t period = uint32_t(double(d.frame_length() * d.line_length()) / 74.25);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), uint64_t(period - 1) * 50);
  // Pre-delay 0: the whole time from the frame start to the exposure start.
  const uint32_t start0 = uint32_t(double((d.shutter_line() + 4) * d.line_length()) / 74.25);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), uint64_t(start0) * 50);
  ASSERT_EQ(d.SetStrobeDelayTime(start0), S_OK);  // a delay, in this mode
  d.m_strobe_mode = false;
  ASSERT_EQ(d.SetStrobeDelayTime(start0), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 1u);  // at the exposure start: one tick
  d.m_strobe_mode = false;
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  const uint32_t start = uint32_t(double((d.shutter_line() + 4) * d.line_length()) / 74.25);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), uint64_t(start - 100) * 50);
  ASSERT_EQ(d.SetExpoTimeInternal(20000), S_OK);
  const uint32_t later = uint32_t(double((d.shutter_line() + 4) * d.line_length()) / 74.25);
  EXPECT_NE(later, start);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), uint64_t(later - 100) * 50);
}

// 128A in a trigger mode primes the sensor with three short frames, then restores the
// kept count and source; 1288 enters the trigger mode again at the end of its start-up.
TEST_P(Model128ADriverTest, AStartInTriggerModeArmsTheTrigger) {
  CPortSensorModel& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 1;
  d.m_burst_count = 7;
  d.m_trigger_source = 5;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StartSensor(), Is128A() ? S_OK : HRESULT(1));
  if (Is128A()) {
    EXPECT_EQ(ValuesOf(mark, 0xEC03), (Values{3, 7}));
    EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
    EXPECT_EQ(ValuesOf(mark, 0xEC06).front(), 2250u);  // 50 us: (50 - 5) x 50 ticks
  } else {
    EXPECT_TRUE(Writes(mark).empty());
  }
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  ExpectFrames(d, 3, 1600, 1100, 0);
}

TEST_P(Model128ADriverTest, RealtimeSharpenDenoiseAndTheThermometer) {
  CPortSensorModel& d = StartedIn();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, Is128A() ? 0xB600 : 0xB000), Values{1 - (Is128A() ? 1u : 0u)});
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  if (Is128A()) {
    EXPECT_EQ(Reg(0xB600), 289u);
  }
  mark = cam->trace().Mark();
  const HRESULT sharpen = d.SetSharpen(300);
  const HRESULT denoise = d.SetDenoise(5);
  if (Is128A()) {
    EXPECT_TRUE(Writes(mark).empty());
  } else {
    ASSERT_EQ(sharpen, S_OK);
    ASSERT_EQ(denoise, S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x4A00), Values{100});
    EXPECT_EQ(ValuesOf(mark, 0x4C00), Values{100});
    EXPECT_EQ(ValuesOf(mark, 0x9400), Values{5});
    EXPECT_EQ(Requests(mark, 0xDA), 2u);
  }
  int16_t tenths = 1234;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NE(tenths, 1234);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
}

// A version word that never comes fails the open with the read's failure; nothing is
// written and the version stays unknown (so no capability bit and no frame slots).
TEST_P(Model128ADriverTest, AVersionWordThatNeverComesFailsTheOpen) {
  cam = &sim.Plug(*camsim::FindProfile(GetParam().model));
  camsim::Faults faults;
  faults.stall_after = 10;  // the USB open's six requests, the chip-id read (two), the byte, the version's first
  faults.stall_next = 64;
  cam->SetFaults(faults);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CPortSensorModel>(*GetParam().row, Models().at(GetParam().record), config.get(), sim.Path(*cam));
  EXPECT_TRUE(FAILED(driver->OpenUSB(nullptr)));
  cam->SetFaults({});
  EXPECT_GE(Reads(0, 0xFEFF), 1u);  // asked for, never answered
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_EQ(driver->version(), 0u);
  EXPECT_FALSE(driver->FrameSlots());
}

// A failed start-up burst ends the start-up with its result; the rows after it are not sent.
TEST_P(Model128ADriverTest, AFailedSetUpEndsTheStartUp) {
  CPortSensorModel& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_request = 0xDA;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0xA200).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model128ADriverTest, ::testing::ValuesIn(kRecords128A),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
