// The 1600 x 1100 pair on its simulated cameras, all four records: open on the chip id
// with the firmware byte, start at both depths with frames paced and stamped, the colour
// camera's image processor, bandwidth and frame-rate bounds, exposure and gain through the
// sensor ports, conversion gain, region, depth while held, trigger engine, cooler, fan,
// heater and thermometer, stop; refused writes answered.
#include "models/cooled_c/sensor_1600.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/group_c_sim_test.h"
#include "models/common/io_family_timing.h"

namespace ostrel::models::cooled_c {
namespace {

using camsim::OpKind;
using testing::Record;
using testing::Values;
using testing::WriteList;

// The record number matters beyond the lookup: the fixture treats 496 and up as colour, and the
// first five characters of the name must equal the record's family.
const Record kRecords[] = {
    {"M14EF", 494, "SIM-M14EF", true},
    {"M14EF_USB2", 495, "SIM-M14EF-USB2", false},
    {"M14ED", 496, "SIM-M14ED", true},
    {"M14ED_USB2", 497, "SIM-M14ED-USB2", false},
};

class Sensor1600DriverTest : public testing::GroupCSimTest<CCooledC02, Sensor1600Row> {
 protected:
  bool Colour() const { return GetParam().record >= 496; }
  // Monochrome and colour share one class, so the row passed in is what makes the camera a colour
  // one.
  const Sensor1600Row& TheRow() const override { return Colour() ? kC03 : kC02; }
  double Clock() const override { return kClock1600; }
};

TEST_P(Sensor1600DriverTest, OpensOnItsChipIdWithTheFirmwareByte) {
  EXPECT_EQ(std::string(Models().at(GetParam().record)->family), std::string(GetParam().name).substr(0, 5));
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CCooledC02& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0103);
  EXPECT_EQ(d.colour(), Colour());
  // The mask also covers bit 0x800, which must be clear, so the check fails on an extra low-noise
  // capability as well as on a missing bit of kCaps.
  EXPECT_EQ(d.GetCaps() & 0x30000803u, 0x30000003u);
  EXPECT_EQ(d.SetLowNoiseInternal(1), E_NOTIMPL);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// 0x8007001F is the HRESULT form of ERROR_GEN_FAILURE. The open has to stop at the chip id, before
// the firmware byte is read and before a register is written.
TEST_P(Sensor1600DriverTest, AWrongChipIdFailsTheOpenWithNothingWritten) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x428A), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

// Both depths run on a freshly opened camera, which is why each pass ends by unplugging; otherwise
// values left by the first pass could satisfy the second.
TEST_P(Sensor1600DriverTest, StartsAtBothDepthsWithFramesPacedAndStamped) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    CCooledC02& d = Started(0, format);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    // Sensor() is indexed by the port's low byte, then the sensor register: 0x0400 is port 0x1004,
    // register 0x00.
    EXPECT_EQ(Sensor(0x0400), 0x05u);  // the table's first row: port 0x1004, register 0x00
    EXPECT_EQ(Sensor(0x0426), 0x93u);  // the set-up burst
    EXPECT_EQ(Sensor(0x0798), 0x3Fu);  // the closing burst
    EXPECT_EQ(Reg(0x0800), 400u);
    EXPECT_EQ(Reg(0x0900), 1100u);
    EXPECT_EQ(Reg(0x0B00), 0x23u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(Reg(0xEC00), 0u);
    // The colour camera sets up its image processor (Bayer 4, demosaic 2); the
    // monochrome one never does.
    EXPECT_EQ(ValuesOf(0, 0xF400), Colour() ? Values{4} : Values{});
    EXPECT_EQ(ValuesOf(0, 0xF600), Colour() ? Values{2} : Values{});
    // 1100 rows plus the 76 the sensor adds.
    EXPECT_EQ(d.min_frame(), 1176u);
    // Only USB 2 lengthens the line with the depth; USB 3 keeps 436 for both.
    const uint32_t line = Usb3() ? 436 : (deep ? 6640 : 3320);
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(Reg(0x0700), line);
    EXPECT_EQ(Reg(0xB600), d.ring_frames());
    // The exposure is set before reading, so the frame period the frames are checked against is a
    // known one.
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 1600, 1100, deep ? 2 : 1, buffer_), FramePeriodUs());
    // The mark limits the checks that follow to what StopCamera itself sends.
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    // 0x1002 = 1: port 0x1002's sensor register 0x00 = 1.
    EXPECT_EQ(Sensor(0x0200, mark), 1u);
    // Sensor port writes do not count here, as the check above has just seen one; stopping touches
    // no other register.
    EXPECT_TRUE(Writes(mark).empty());
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

// Walks one running camera through its controls, so later steps build on the state left by earlier
// ones.
TEST_P(Sensor1600DriverTest, BandwidthFrameRateExposureGainAndDepth) {
  CCooledC02& d = Started();
  EXPECT_EQ(d.GetMaxFrameRate(), MaxPreciseOf(kPreciseTicks1600, 1176, d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  ASSERT_EQ(d.SetPrecise(50), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  // The expected values come from the line length and precise value the driver now holds, because
  // both differ between USB 2 and USB 3.
  const Exposure1600 e = ExposureOf1600(1000, d.line_length(), d.m_precise, 1176);
  EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), e.frame);
  // The shutter is spread over three sensor registers, low byte first.
  EXPECT_EQ(Sensor(0x0440) | Sensor(0x0441) << 8 | Sensor(0x0442) << 16, e.shutter);
  // (1000 - 5) x 50 = 49750 ticks, joined from the middle and low words.
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 49750u);
  EXPECT_EQ(Reg(0xEC62) << 16 | Reg(0xEC63), e.lines + 1);
  EXPECT_EQ(Reg(0xEC66), 1176u);
  EXPECT_EQ(Reg(0x1002), 0x3400u);  // the bracket closed
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  // 200 percent is code 60, which fits the low byte and leaves register 0x15 at 0.
  EXPECT_EQ(Sensor(0x0714), 60u);
  EXPECT_EQ(Sensor(0x0715), 0u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Sensor(0x0710, mark), 1u);  // port 0x1007 = 0x1001
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 200), S_OK);
  // A sequencer step stores the code plus one, so the same 200 percent reads 61 here and 60 in the
  // live gain above.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {0xEC42, 0}, {0xEC43, 61}}));
  // The depth while the stream is held: the line length follows on USB 2.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  // Register 0xB200 is raised and released around the depth change, and the stream is reset once,
  // so frames of the old depth do not mix with the new.
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(d.line_length(), Usb3() ? 436u : 6640u);
  // The cooler stage settles 40 ms before its target.
  const uint64_t before = win::SteadyMs();
  ASSERT_EQ(d.SetTECTarget(-50), S_OK);
  // Only a lower bound is checked, so a slow machine cannot fail the test.
  EXPECT_GE(win::SteadyMs() - before, 40u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor1600DriverTest, RegionThroughThePorts) {
  CCooledC02& d = Started();
  EXPECT_EQ(d.AlignRoi({0, 0, 100, 10}), (RoiRect{0, 0, 256, 32}));
  const size_t mark = cam->trace().Mark();
  // The request is 228 x 20 and grows to the minimum 256 x 32 with its left and top edges kept.
  d.WriteRoiRegisters(d.AlignRoi({272, 300, 500, 320}));  // {272, 300, 528, 332}
  EXPECT_EQ(Reg(0x0800), 64u);
  EXPECT_EQ(Reg(0x0900), 32u);
  // x = 272 is 0x0110, split into 0x10 and 0x01; y = 300 is 0x012C, whose low byte is 0x2C.
  EXPECT_EQ(Sensor(0x0320, mark), 0x10u);
  EXPECT_EQ(Sensor(0x0321, mark), 0x01u);
  EXPECT_EQ(Sensor(0x0322, mark), 0x2Cu);
  // The shortest frame follows the region's height, 32 + 76 = 108 lines, no longer the full 1176.
  EXPECT_EQ(d.min_frame(), 32u + 76);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 256, 32, 1, buffer_), FramePeriodUs());
  // An empty rectangle restores the full window, 1600 / 4 = 400 by 1100.
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 400u);
  EXPECT_EQ(Reg(0x0900), 1100u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// While the engine is armed 0x0100 is 0 and 0xEC00 is 1; free run is the reverse, 0xFFFF and 0.
// The steps move between these two states.
TEST_P(Sensor1600DriverTest, TriggerEngineCountedStoppedAndContinuous) {
  CCooledC02& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  // The software trigger is a pulse: low, high, low again, so that the next call has an edge to
  // give.
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 1600, 1100, 1, buffer_), FramePeriodUs());
  ASSERT_EQ(d.SetTriggerSource(0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{2});
  // With source 0 the count is still written but the pulse is not sent.
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  // 0 stops: the engine off, then armed again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  mark = cam->trace().Mark();
  // 0xFFFF means continuous, so it switches to free run instead of loading a count.
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  // The argument is the previous mode; the new one is read from m_trigger_mode, which is therefore
  // set first.
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{1});
  EXPECT_EQ(Reg(0xEC00), 1u);
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  // Leaving trigger mode also clears 0xEC29, set above for the mixed trigger, and 0xEC50, then
  // lets the stream run.
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor1600DriverTest, CoolerFanHeaterThermometerAndRealTime) { ExpectTheFixedCooler(OpenRecord()); }

// Each call must return a failure when the camera refuses its transfer, rather than report
// success.
TEST_P(Sensor1600DriverTest, RefusedWritesAreAnswered) {
  CCooledC02& d = Started();
  // Two kinds of refusal are needed: the calls that send register lists fail on request 0x22,
  // while those writing single registers fail on the next transfer.
  camsim::Faults bulk;
  bulk.stall_request = 0x22;
  camsim::Faults single;
  single.stall_next = 1;
  struct Case {
    const char* name;
    camsim::Faults faults;
    HRESULT (*call)(CCooledC02&);
  };
  const Case cases[] = {
      {"bandwidth: the ring", bulk, [](CCooledC02& c) { return c.SetBandwidth(100, true); }},
      {"start-up: the table", bulk, [](CCooledC02& c) { return c.InitSensor(); }},
      {"conversion gain", single, [](CCooledC02& c) { return c.SetConversionGain(0); }},
      {"exposure", bulk, [](CCooledC02& c) { return c.SetExpoTimeInternal(1000); }},
      {"gain", bulk, [](CCooledC02& c) { return c.SetExpoGainInternal(200); }},
      {"trigger stop", single, [](CCooledC02& c) { return c.SoftwareTrigger(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fault is set just before the call and cleared right after it, so that one case cannot
    // make the next one fail.
    cam->SetFaults(c.faults);
    EXPECT_TRUE(FAILED(c.call(d)));
    cam->SetFaults({});
  }
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
}

// The record names become test names, where gtest accepts only letters, digits and underscores;
// hence M14EF_USB2 without a hyphen.
INSTANTIATE_TEST_SUITE_P(Records, Sensor1600DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_c
