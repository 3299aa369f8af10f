// The 6224 x 4168 pair on its simulated cameras, all four records: open on the chip id,
// start in every readout mode with frames paced and stamped, the colour camera's image
// processor and fixed black level, bandwidth with the frame-rate bounds, exposure, gain,
// conversion gain and black level through the sensor windows, region, the still switch
// at the highest frame rate, the long-exposure drive with its 2n - 1 counts, the trigger
// engine, cooler, fan, heater and thermometer; refused writes answered.
#include "models/cooled_c/sensor_6224.h"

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

const Record kRecords[] = {
    {"M1412", 520, "SIM-M1412", true},
    {"M1412_USB2", 521, "SIM-M1412-USB2", false},
    {"M1410", 522, "SIM-M1410", true},
    {"M1410_USB2", 523, "SIM-M1410-USB2", false},
};

class Sensor6224DriverTest : public testing::GroupCSimTest<CCooledC15, Sensor6224Row> {
 protected:
  bool Colour() const { return GetParam().record >= 522; }
  const Sensor6224Row& TheRow() const override { return Colour() ? kC16 : kC15; }
  // The camera paces frames in lines of its 72 MHz line clock.
  double Clock() const override { return 72.0; }
  void ExpectNoUnknownRequest() const { EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u); }
};

TEST_P(Sensor6224DriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CCooledC15& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0406);
  EXPECT_EQ(d.colour(), Colour());
  EXPECT_EQ(d.GetCaps() & 0x30000807u, 0x30000007u);
  EXPECT_EQ(d.line_length(), 1200u);
  EXPECT_EQ(d.min_frame(), 4224u);
  ExpectNoUnknownRequest();
}

TEST_P(Sensor6224DriverTest, AWrongChipIdFailsTheOpenWithNothingWritten) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x585A), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Sensor6224DriverTest, StartsInEveryReadoutWithFramesPacedAndStamped) {
  struct Case {
    uint8_t mode, format;
    uint32_t width, height, readout, column, top_mono, top_colour;
  };
  const Case cases[] = {{0, 0, 6224, 4168, 0x00, 6, 45, 44},
                        {0, 2, 6224, 4168, 0x00, 6, 45, 44},
                        {1, 0, 3104, 2084, 0x05, 6, 23, 22},
                        {2, 0, 2064, 1386, 0x07, 4, 23, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " format " << int(c.format));
    const bool deep = c.format != 0;
    CCooledC15& d = Started(c.mode, c.format);
    EXPECT_EQ(Reg(0x0400), c.mode);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Reg(0x1F04), 0xEEu);
    EXPECT_EQ(Sensor(0x0001), c.readout);
    EXPECT_EQ(Sensor(0x0002), c.mode == 0 && deep ? 0x80u : 0x54u);
    EXPECT_EQ(Sensor(0x0A7B), 0u);  // every table's last row
    if (c.mode == 0) {
      EXPECT_EQ(Reg(0x1F02), deep ? 3u : 1u);
    }
    EXPECT_EQ(Reg(0x0800), c.width / 4);
    EXPECT_EQ(Reg(0x0900), c.height);
    EXPECT_EQ(Reg(0x0A00), c.column);
    EXPECT_EQ(Reg(0x0B00), Colour() ? c.top_colour : c.top_mono);
    // The colour camera's fixed black level 0x0200 and image processor (Bayer 4,
    // demosaic 2); the monochrome camera's black level from the pipeline.
    EXPECT_EQ(Sensor(0x0043), Colour() ? 0x02u : uint32_t(BlackLevelList6224C(d.GetBlackLevel(), deep).triples()[1].value & 0xFF));
    EXPECT_EQ(ValuesOf(0, 0xF400), Colour() ? Values{4} : Values{});
    // The bandwidth's line length, minimum frame and ring.
    EXPECT_EQ(d.min_frame(), c.height + 56);
    const uint32_t line = LineLengthFor(BaseLine6224(Usb3(), c.mode, deep, false, c.width), 100);
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(Reg(0x0700), line);
    EXPECT_EQ(Reg(0x1A00), deep ? 2000u : 400u);
    EXPECT_EQ(Reg(0xB600), d.ring_frames());
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(Reg(0xEC00), 0u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, c.width, c.height, deep ? 2 : 1, buffer_),
                                              FramePeriodUs());
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0});
    EXPECT_EQ(Sensor(0x0000, mark), 1u);  // standby
    ExpectNoUnknownRequest();
    Unplug();
  }
}

TEST_P(Sensor6224DriverTest, BandwidthFrameRateExposureGainAndBlackLevel) {
  CCooledC15& d = Started();
  const uint32_t line = d.line_length();
  EXPECT_EQ(d.GetMaxFrameRate(), kPreciseTicks6224 / (4224 * line));
  EXPECT_EQ(d.GetMinFrameRate(), kPreciseTicks6224 / (d.min_line() * 32767) + 1);
  ASSERT_EQ(d.SetPrecise(d.GetMaxFrameRate() / 2), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const uint32_t v = cooled_b::FrameLength6224(line, d.m_precise, 4168, 0);
  EXPECT_GT(v, 4224u);
  EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), v);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 50000u);
  EXPECT_EQ(Reg(0xEC66), 4224u);
  const uint32_t lines = (1000 * 72 + line / 2) / line;
  EXPECT_EQ(Reg(0xEC62) << 16 | Reg(0xEC63), lines + 1);
  EXPECT_EQ(Reg(0x1F0A) << 16 | Reg(0x1F0B), v);
  EXPECT_EQ(Sensor(0x0018) | Sensor(0x0019) << 8, (v - lines) / 2);
  if (!Colour()) {
    EXPECT_EQ(d.shutter_value(), (v - lines) / 2);
  }
  ASSERT_EQ(d.SetExpoGainInternal(800), S_OK);
  EXPECT_EQ(Sensor(0x0030), 0x00u);
  EXPECT_EQ(Sensor(0x0031), 0x0Eu);
  EXPECT_EQ(Sensor(0x004F), 0x04u);
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Sensor(0x002F) & 1u, 1u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 800), S_OK);
  const uint32_t word = 0x410 + (!Colour() && d.PlbGetCG() != 0 ? 1 : 0);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {0xEC42, word}, {0xEC43, 3585}}));
  if (!Colour()) {
    ASSERT_EQ(d.SetBlackLevel(64), S_OK);  // b = 64 x 256 at 8 bits
    EXPECT_EQ(Sensor(0x0042), 0x00u);
    EXPECT_EQ(Sensor(0x0043), 0x40u);
    EXPECT_EQ(Sensor(0x0045), 0x40u);
  }
  // 50 %: twice the line; the frame rate applied again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(Reg(0x0700), LineLengthFor(d.min_line(), 50));
  EXPECT_FALSE(ValuesOf(mark, 0x0600).empty());
  ExpectNoUnknownRequest();
}

TEST_P(Sensor6224DriverTest, RegionAndTheStillSwitchAtTheHighestRate) {
  CCooledC15& d = Started();
  EXPECT_EQ(d.AlignRoi({0, 0, 64, 100}), (RoiRect{0, 0, 96, 100}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({1600, 800, 3200, 1600}));
  EXPECT_EQ(Sensor(0x00A8, mark), 100u);  // left / 16
  EXPECT_EQ(Reg(0x0800), 400u);
  EXPECT_EQ(Reg(0x0900), 800u);
  EXPECT_EQ(d.min_frame(), 856u);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 1600, 800, 1, buffer_), FramePeriodUs());
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 1556u);
  // The 2 x 2 readout: the gate held, the sensor in standby around the table and gain;
  // the monochrome camera's still runs at its highest rate, the pipeline's rate kept.
  const uint32_t precise = d.m_precise;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF}));
  EXPECT_EQ(Reg(0x0400), 1u);
  EXPECT_EQ(Reg(0x0800), 776u);
  EXPECT_EQ(Reg(0x0900), 2084u);
  EXPECT_EQ(d.m_precise, precise);
  if (!Colour()) {
    EXPECT_EQ(Reg(0x0700), LineLengthFor(BaseLine6224(Usb3(), 1, false, false, 3104), d.m_bandwidth));
  }
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, 3104, 2084, 1, buffer_), FramePeriodUs());
  ExpectNoUnknownRequest();
}

TEST_P(Sensor6224DriverTest, TriggerEngineAndTheLongExposureDrive) {
  CCooledC15& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0E), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 6224, 4168, 1, buffer_), FramePeriodUs());
  // 5 s enters the long-exposure drive and sends the count 3 as 5; just below leaves it.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(5000000), S_OK);
  EXPECT_TRUE(d.long_exposure());
  EXPECT_EQ(Sensor(0x0003, mark), 0x11u);
  EXPECT_EQ(ValuesOf(mark, 0xEC69), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x1F03), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{5});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(4999999), S_OK);
  EXPECT_FALSE(d.long_exposure());
  EXPECT_EQ(Sensor(0x0003, mark), 0x10u);
  EXPECT_EQ(Sensor(0x01EE, mark), 0x01u);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  // A count of 0 is refused before anything is written.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  // Stop: the engine off and armed again with the stream paused.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  // External: the monochrome camera sets the sensor's shutter for the edge.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{1});
  EXPECT_EQ(Reg(0xEC00), 1u);
  if (!Colour()) {
    EXPECT_EQ(Sensor(0x0018, mark), d.shutter_value() & 0xFF);
  }
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  ExpectNoUnknownRequest();
}

TEST_P(Sensor6224DriverTest, CoolerFanHeaterThermometerAndRealTime) { ExpectTheFixedCooler(OpenRecord()); }

TEST_P(Sensor6224DriverTest, RefusedWritesAreAnswered) {
  CCooledC15& d = Started();
  camsim::Faults bulk;
  bulk.stall_request = 0x22;
  camsim::Faults single;
  single.stall_next = 1;
  // The line length refused after the ring's two bulk requests, 0x1A00 taken: still a
  // failure.
  camsim::Faults line = single;
  line.stall_after = 2;
  struct Case {
    const char* name;
    camsim::Faults faults;
    HRESULT (*call)(CCooledC15&);
  };
  const Case cases[] = {
      {"bandwidth: the ring", bulk, [](CCooledC15& c) { return c.SetBandwidth(100, true); }},
      {"bandwidth: the line length", line, [](CCooledC15& c) { return c.SetBandwidth(100, false); }},
      {"start-up", bulk, [](CCooledC15& c) { return c.InitSensor(); }},
      {"exposure", bulk, [](CCooledC15& c) { return c.SetExpoTimeInternal(1000); }},
      {"gain", bulk, [](CCooledC15& c) { return c.SetExpoGainInternal(200); }},
      {"trigger stop", single, [](CCooledC15& c) { return c.SoftwareTrigger(0); }},
      {"start", single, [](CCooledC15& c) { return c.StartSensor(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cam->SetFaults(c.faults);
    EXPECT_TRUE(FAILED(c.call(d)));
    cam->SetFaults({});
  }
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor6224DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_c
