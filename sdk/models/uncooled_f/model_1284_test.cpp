// Camera 1284: the arithmetic against the camera's numbers (exposure lines, frame, shutter,
// exposure and wait counts with the 12- and 14-line margins, precise 0 and line length 0,
// the window of each readout, frame slots in 16-bit words below FPGA 0x0700 and in bytes
// from it, line lengths and readout waits, the sensor's trigger switch), then the driver on
// its simulated camera over both records: open on chip id 0x428A (a wrong one refused),
// start at both readouts in 8 bits and deep with the colour processor and stamped frames,
// frame slots and realtime on both sides of 0x0206 and 0x0700, bandwidth answering its
// first failed write, a region counted from the bottom edge, trigger modes under the legacy
// stop (the sensor switched only when coming from video, an unknown mode still restarting
// the stream), a count of 3, the cancel, continuous, the stream-start priming, the
// sequencer, the thermometer, stop.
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
#include "models/uncooled_f/port_sensor_model.h"
#include "models/uncooled_f/two_readout_sim_test.h"

namespace ostrel::models::uncooled_f {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Values;

using uncooled_f::testing::Flat;

// The counts 1284's burst sends: lines, frame, shutter, exposure, wait.
struct Exposure1284Counts {
  uint32_t lines, frame, shutter, exposure, wait;
  friend bool operator==(const Exposure1284Counts&, const Exposure1284Counts&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Exposure1284Counts& c) {
    return os << c.lines << ' ' << c.frame << ' ' << c.shutter << ' ' << c.exposure << ' ' << c.wait;
  }
};
Exposure1284Counts CountsOf(const Exposure128A& e) { return {e.lines, e.frame, e.shutter, e.exposure, e.wait}; }

// ---- Arithmetic -------------------------------------------------------------------------------

TEST(Model1284Arithmetic, ExposureLinesFrameShutterAndCounts) {
  const struct {
    const char* name;
    ExposureInputs1286 in;
    Exposure1284Counts want;
  } cases[] = {
      // 742,500,000 / (640 x 100) = 11601; Tread = 2260 x 640 x 50 / 74.25 = 974,006, less 500,000.
      {"10 ms at H 640, 10 fps", {10000, 640, 100, 2256, 2200, false}, {1160, 11601, 10441, 499750, 474006}},
      {"lines at frame - 12: the frame is lines + 12, shutter 12", {99893, 640, 100, 2256, 2200, false},
       {11589, 11601, 12, 4994400, 7326}},
      {"one line fewer: shutter 13", {99892, 640, 100, 2256, 2200, false}, {11588, 11601, 13, 4994350, 7326}},
      {"0xFFFFF3 lines or more: the longest frame", {0xFFFFFFFFu, 640, 100, 2256, 2200, false},
       {498283315, 0xFFFFFF, 12, 0xFFFFFFFFu, 7326}},
      // Binned: Tmin = 480 x 19 x 50 / 74.25 = 6141; the stretched shutter takes the margin 14.
      {"binned, 10 ms: the shortest wait", {10000, 480, 100, 1156, 1100, true}, {1546, 15468, 13922, 499750, 6141}},
      {"binned, lines at frame - 12", {99920, 480, 100, 1156, 1100, true}, {15456, 15468, 14, 4995750, 6141}},
      {"precise 0: the shortest frame", {10000, 640, 0, 2256, 2200, false}, {1160, 2256, 1096, 499750, 474006}},
      {"line length 0: one line, the shortest frame, no waits", {10000, 0, 100, 2256, 2200, false},
       {1, 2256, 2255, 499750, 0}},
      {"3 us: one line, no exposure count", {3, 640, 100, 2256, 2200, false}, {1, 11601, 11600, 0, 973856}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountsOf(ExposureOf1286(c.in)), c.want);
  }
  const Exposure128A e{.lines = 1, .frame = 0x012345, .shutter = 0x0A1B2C, .exposure = 0x00051234, .wait = 0x00014321};
  EXPECT_EQ(Flat(ExposureList1286(e, false, 0, 0)),
            (std::vector<uint16_t>{0x1002, 0x3401, 0x1004, 0x402C, 0x1004, 0x411B, 0x1004, 0x420A, 0x1002,
                                   0xD445, 0x1002, 0xD523, 0x1002, 0xD601, 0x1002, 0x3400, 0xEC05, 0x0005,
                                   0xEC06, 0x1234, 0xEC26, 250, 0xEC24, 0x0001, 0xEC25, 0x4321}));
}

// The readout by resolution index: the window rows, the shortest frame, the line length at
// 100 % and the readout wait by record and depth.
TEST(Model1284Arithmetic, ReadoutModesByResolutionIndex) {
  // Full: 3200 + 16 = 0xC90, 2200 + 8 = 0x8A0; y 1100 = 0x44C.
  EXPECT_EQ(Flat(WindowList1286({}, false, 3200, 1100, 0, 1100)),
            (std::vector<uint16_t>{0x1003, 0x0403, 0x1003, 0x2000, 0x1003, 0x2100, 0x1003, 0x224C, 0x1003, 0x2304,
                                   0x1003, 0x2490, 0x1003, 0x250C, 0x1003, 0x2654, 0x1003, 0x2704, 0xA200, 800,
                                   0xA400, 1100, 0xA600, 2, 0xA800, 0x14}));
  EXPECT_EQ(Flat(WindowList1286({}, true, 512, 400, 100, 20)),
            (std::vector<uint16_t>{0x1003, 0x0400, 0x1003, 0x0500, 0xA200, 128, 0xA400, 400, 0xA600, 27, 0xA800, 36}));
  EXPECT_EQ(MinFrame1286(false, 2200), 2256u);
  EXPECT_EQ(MinFrame1286(true, 400), 1156u);  // binned: whatever the window
  const struct {
    bool binned, usb3, deep;
    uint32_t base;
  } bases[] = {{false, true, false, 640}, {false, true, true, 1280},   {true, true, false, 480},  {true, true, true, 632},
               {false, false, false, 6580}, {false, false, true, 13160}, {true, false, false, 3568}, {true, false, true, 7136}};
  for (const auto& b : bases) {
    SCOPED_TRACE(::testing::Message() << b.binned << b.usb3 << b.deep);
    EXPECT_EQ(LineLengthBase1286(b.usb3, b.binned, b.deep), b.base);
  }
  EXPECT_EQ(ReadoutWait1286(true, false), 40u);
  EXPECT_EQ(ReadoutWait1286(true, true), 1000u);
  EXPECT_EQ(ReadoutWait1286(false, false), 2000u);
  EXPECT_EQ(ReadoutWait1286(false, true), 4000u);
}

// Below FPGA 0x0700 the memory of 256,000,000 words takes w x h / 2 words (8 bits) + 2056 a
// frame, from it 512,000,000 bytes take w x h bytes (x 2 deep) + 4096.
TEST(Model1284Arithmetic, FrameSlotsInWordsThenBytes) {
  const struct {
    uint16_t version;
    bool deep;
    FrameSlots128A want;
  } cases[] = {{0x06FF, false, {3522056, 71}},
               {0x06FF, true, {7042056, 35}},
               {0x0700, false, {7044096, 71}},
               {0x0700, true, {14084096, 35}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.version << " deep " << c.deep);
    EXPECT_EQ(FrameSlotsOf1286(3200, 2200, c.deep, c.version < kBytesFrom1286), c.want);
  }
}

TEST(Model1284Arithmetic, SensorTriggerSwitchAndSetUpTable) {
  EXPECT_EQ(Flat(SensorTriggerList1286(true, false)),
            (std::vector<uint16_t>{0x1002, 0x0001, 0x1002, 0x0C01, 0x1002, 0x3401, 0x1006, 1, 0x1004, 0x3033, 0x1002,
                                   0x3400, 0x1002, 0x0000, 0xFFFF, 10, 0x1002, 0x0C00, 0xEC00, 1}));
  const std::span<const ListTriple> t = SetUpTable1286();
  ASSERT_EQ(t.size(), 152u);
  EXPECT_EQ(t[0].reg, 0x1004);
  EXPECT_EQ(t[0].value, 0x0005);
  EXPECT_EQ(t[1].value, 0x030F);
  EXPECT_EQ(t[2].value, 0x0555);
  EXPECT_EQ(t[150].value, 0xF600);
  EXPECT_EQ(t[151].reg, 0x1013);
  EXPECT_EQ(t[151].value, 0xF8FB);
}

// ---- Driver ---------------------------------------------------------------------------------------

using Record1284 = uncooled_f::testing::RecordF<PortSensorRow>;

const Record1284 kRecords1284[] = {{"M1284", 934, "SIM-M1284", &RowCPid1284(), true},
                                   {"M1284_USB2", 935, "SIM-M1284-USB2", &RowCPid1284(), false}};

class Model1284DriverTest : public uncooled_f::testing::TwoReadoutSimTest<CPortSensorModel, PortSensorRow> {
 protected:
  using Base = uncooled_f::testing::TwoReadoutSimTest<CPortSensorModel, PortSensorRow>;
  // Started with the stream start, where this camera sets the stream going.
  CPortSensorModel& StartedIn(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CPortSensorModel& d = Base::StartedIn(resolution, format, trigger);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  CPortSensorModel& StartedAt(uint16_t version) {
    CPortSensorModel& d = OpenWithVersion(GetParam().record, GetParam().model, RowCPid1284(), version);
    d.m_status = S_OK;
    d.PlbFirstOpen2();
    stream_ = Stream();
    EXPECT_EQ(d.StartCamera(0), S_OK);
    return d;
  }
};

TEST_P(Model1284DriverTest, OpensOnItsChipIdWithTheCapabilityByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M1284"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPortSensorModel& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.GetCaps(), 0x30020003u);  // the revision byte 60 adds the base's 0x20000
  EXPECT_EQ(d.line_length(), 640u);
  EXPECT_EQ(d.min_frame(), 2256u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid1284(), 0x428B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1284DriverTest, StartsAtBothReadoutsInBothDepthsWithStampedFrames) {
  const struct {
    uint8_t resolution, format;
  } starts[] = {{0, 0}, {0, 2}, {1, 0}, {1, 2}};
  for (const auto& s : starts) {
    SCOPED_TRACE(::testing::Message() << "resolution " << int(s.resolution) << " format " << int(s.format));
    const bool deep = s.format != 0;
    const bool binned = s.resolution == 1;
    const uint32_t w = binned ? 1584 : 3200, h = binned ? 1100 : 2200;
    CPortSensorModel& d = StartedIn(s.resolution, s.format);
    EXPECT_EQ(Requests(0, 0xDA), 0u);  // every table one register at a time
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(Sensor(0x0400), 0x05u);  // the set-up's first row
    EXPECT_EQ(Sensor(0x13F8), 0xFBu);  // and its last
    EXPECT_EQ(Sensor(0x0710), 0x01u);  // the readout's last
    EXPECT_EQ(SensorWord(0x02E2, 2), binned ? 0x0A0Eu : 0x080Cu);  // the readout's line length
    EXPECT_EQ(ValuesOf(0, 0x2000), Values{binned ? 1u : 0u});        // FPGA 0x0700
    EXPECT_EQ(Reg(0xA200), w / 4);
    EXPECT_EQ(Reg(0xA400), h);
    EXPECT_EQ(Reg(0xB600), FrameSlotsOf1286(w, h, deep, false).slots);
    EXPECT_EQ(Sensor(0x020C), 0x00u);  // master start
    EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});  // Bayer 4, demosaic 2
    EXPECT_EQ(ValuesOf(0, 0xF600), Values{2});
    EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(d.min_frame(), binned ? 1156u : 2256u);
    EXPECT_EQ(SensorWord(0x02D8, 2), LineLengthBase1286(GetParam().usb3, binned, deep));
    EXPECT_EQ(Reg(0xEC28), ReadoutWait1286(GetParam().usb3, deep));
    ASSERT_EQ(d.SetPrecise(20), S_OK);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(Requests(mark, 0xDA), 1u);
    const Exposure128A e = ExposureOf1286({10000, d.line_length(), d.m_precise, d.min_frame(), h, binned});
    EXPECT_EQ(SensorWord(0x02D4, 3), e.frame);
    EXPECT_EQ(SensorWord(0x0440, 3), e.shutter);
    EXPECT_EQ(Engine(0xEC24, 0xEC25), e.wait);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x0714), Values{60});
    ExpectFrames(d, 2, w, h, s.format);
    mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x0200), Values{1});
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

// Below 0x0206 no frame slots and realtime at 0xB000; to 0x06FF the slots in 16-bit words
// and no readout mode word; from 0x0700 bytes and the mode word.
TEST_P(Model1284DriverTest, TheVersionDecidesSlotsTheirUnitAndRealtime) {
  const struct {
    uint16_t version;
    bool slots;
    uint16_t count;
    bool mode_word;
  } cases[] = {{0x0205, false, 0, false}, {0x0206, true, 71, false}, {0x06FF, true, 71, false}, {0x0700, true, 71, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.version);
    CPortSensorModel& d = StartedAt(c.version);
    EXPECT_EQ(ValuesOf(0, 0xB600).empty(), !c.slots);
    EXPECT_EQ(d.frame_slots(), c.count);
    EXPECT_EQ(ValuesOf(0, 0x2000).empty(), !c.mode_word);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetRealtime(1), S_OK);
    ASSERT_EQ(d.SetRealtime(0), S_OK);
    if (c.slots) {
      EXPECT_EQ(ValuesOf(mark, 0xB600), (Values{0, c.count}));
    } else {
      EXPECT_EQ(ValuesOf(mark, 0xB000), (Values{1, 0}));
    }
    Unplug();
  }
}

TEST_P(Model1284DriverTest, BandwidthAnswersItsFirstFailedWrite) {
  CPortSensorModel& d = StartedIn();
  ASSERT_EQ(d.SetPrecise(20), S_OK);
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_request = 0x0B;  // every register write
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());  // no exposure from the frame rate
}

// The full readout counts rows from the bottom edge: {0, 0, 3200, 1100} writes y = 1100.
TEST_P(Model1284DriverTest, RegionsOfBothReadouts) {
  CPortSensorModel& d = StartedIn();
  ASSERT_EQ(d.SetPrecise(20), S_OK);
  d.WriteRoiRegisters({0, 0, 3200, 2200});
  EXPECT_EQ(SensorWord(0x0322, 2), 0u);
  d.WriteRoiRegisters({0, 0, 3200, 1100});
  EXPECT_EQ(SensorWord(0x0322, 2), 1100u);
  EXPECT_EQ(d.min_frame(), 1156u);
  d.WriteRoiRegisters(d.AlignRoi({16, 8, 272, 40}));
  EXPECT_EQ(Reg(0xA200), 64u);
  EXPECT_EQ(Reg(0xA400), 32u);
  ExpectFrames(d, 2, 256, 32, 0);
  Unplug();
  CPortSensorModel& b = StartedIn(1);
  const size_t mark = cam->trace().Mark();
  b.WriteRoiRegisters(b.AlignRoi({100, 20, 612, 420}));
  EXPECT_EQ(ValuesOf(mark, 0xA600), Values{96u / 4 + 2});
  EXPECT_EQ(ValuesOf(mark, 0xA800), Values{36});
  EXPECT_EQ(b.min_frame(), 1156u);
  ExpectFrames(b, 2, 528, 400, 0);
}

TEST_P(Model1284DriverTest, TriggerModesCountsCancelContinuousAndTheSequencer) {
  CPortSensorModel& d = StartedIn();
  d.WriteRoiRegisters({0, 0, 256, 64});
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(SensorValues(mark, 0x0600), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  mark = ExpectCountOfThree(d);
  EXPECT_EQ(Requests(mark, 0xDA), 0u);  // the pulse one register at a time
  ExpectFrames(d, 3, 256, 64, 0);
  // From one trigger mode to the other the sensor's trigger stays as it is.
  d.m_trigger_mode = 2;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  mark = ExpectSequencerStepOne(d);
  EXPECT_EQ(Engine(0xEC41, 0xEC42), 499750u);  // (10,000 - 5) x 50
  EXPECT_EQ(Reg(0xEC40), 61u);
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  ExpectFrames(d, 2, 256, 64, 0);
  // A mode the camera does not know changes nothing; the stream is started again.
  d.m_trigger_mode = 3;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The stream start in a trigger mode: the sensor's trigger, one 100 us software-triggered
// frame, exposure and gain and the kept source again, the stream on; the flush answers.
// A refused pulse ends it with its failure before the stream is set going.
TEST_P(Model1284DriverTest, TheStreamStartPrimesATriggerMode) {
  CPortSensorModel& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 1;
  d.m_trigger_source = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), (Values{5, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC06).front(), 4750u);  // (100 - 5) x 50
  EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
  d.m_precise = 0;  // the frame's rule: the shortest frame, no division
  mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_after = 11;  // the trigger's nine writes, the source, the exposure; the pulse's first fails
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
}

TEST_P(Model1284DriverTest, TheThermometerAndAFailedSetUp) {
  CPortSensorModel& d = StartedIn();
  int16_t tenths = 1234;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NE(tenths, 1234);
  EXPECT_GE(Reads(0, 0x3E8A), 1u);
  Unplug();
  CPortSensorModel& f = OpenRecord();
  camsim::Faults faults;
  faults.stall_after = 10;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(f.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0x0200).empty());
  EXPECT_TRUE(ValuesOf(0, 0xA200).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1284DriverTest, ::testing::ValuesIn(kRecords1284),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
