// The 1600 x 1100 first-board class on its simulated cameras, both rows on both records
// (USB 3 and USB 2): open, start at both depths with frames of the full window and the
// 100 MHz time stamps, bandwidth and depth, a region, the counted trigger and the
// continuous run, the colour row's still switch, cooling on the thermal model, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/family_1600_first.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

// One simulated camera to run the whole suite on. The key is the family name that the model table
// must give for that record, and it is the same for the USB 3 and USB 2 records of a row.
struct Record {
  const char* name;
  const char* key;
  size_t record;
  const char* model;
  const Sensor1600Row* row;
  bool usb3;
};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Record. Without
// it a failing case would print the struct as raw bytes.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M147B", "M147B", 261, "SIM-M147B", &kTB03, true},
    {"M147B_USB2", "M147B", 262, "SIM-M147B-USB2", &kTB03, false},
    {"M147D", "M147D", 263, "SIM-M147D", &kTB04, true},
    {"M147D_USB2", "M147D", 264, "SIM-M147D-USB2", &kTB04, false},
};

constexpr uint8_t kDeepFormat = 2;

// The base already brings the test fixture, so the parameter comes in through WithParamInterface
// and not through TestWithParam, which would add a second ::testing::Test.
class Family1600FirstDriverTest : public cooled_a::testing::SensorWindowSimTest<CTb1600First, Sensor1600Row>,
                                  public ::testing::WithParamInterface<Record> {
 protected:
  CTb1600First& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
};

TEST_P(Family1600FirstDriverTest, OpensOnItsChipIdWithTheVersionWord) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  CTb1600First& d = OpenRecord();
  // Both reads are counted before ReadFpgaVersion is called, so they come from the open itself.
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0103);
  // Bits 0, 1, 6, 28 and 29 must all be set; other capability bits are not checked.
  EXPECT_EQ(d.GetCaps() & 0x30000043u, 0x30000043u);
  EXPECT_EQ(d.GetIspState().count, GetParam().row->colour ? 2u : 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family1600FirstDriverTest, StartsAtBothDepthsAndStreamsTheFullWindow) {
  for (const uint8_t format : {uint8_t(0), kDeepFormat}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    CTb1600First& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    const bool deep = format != 0;
    // The mark limits the later checks to what this start writes, leaving out the traffic of the
    // open.
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
    // Reg and Sensor look at separate register spaces that share numbers: 0x0200 here is the bit
    // depth, while the sensor's own 0x0200 below is standby.
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Reg(0x0800), 400u);
    EXPECT_EQ(Reg(0x0900), 1100u);
    // The same ring sizes and packing words as the frame ring arithmetic gives for 1600 x 1100.
    EXPECT_EQ(Reg(0xB600), deep ? 144u : 289u);
    EXPECT_EQ(Reg(0x5A00), deep ? 0x0803u : 0x2401u);
    EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
    EXPECT_EQ(Sensor(0x0200, mark), 0x00u);  // the sensor out of standby
    EXPECT_EQ(Sensor(0x0426, mark), 0x93u);
    // At 100 percent, depth changes the line length on USB 2 only, where two bytes a pixel double
    // 3320 to 6640.
    EXPECT_EQ(d.line_length(), GetParam().usb3 ? 640u : deep ? 6640u : 3320u);
    EXPECT_EQ(d.frame_length_min(), 1176u);
    EXPECT_EQ(Sensor(0x02D8, mark), d.line_length() & 0xFF);
    // The colour row sets up its image processor: Bayer 4, demosaic 1.
    EXPECT_EQ(ValuesOf(mark, 0xF400), GetParam().row->colour ? Values{4} : Values{});
    EXPECT_EQ(ValuesOf(mark, 0xF600), GetParam().row->colour ? Values{1} : Values{});
    const std::vector<PlbFrame> frames = ReadFrames(d, 3, 1600, 1100, deep ? 2 : 1, buffer_);
    cooled_a::testing::ExpectFramesInSequence(frames, 33000);
    d.StopCamera();
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    // The next pass opens a camera again, so the stream and the driver let go of this one before
    // it is unplugged.
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_P(Family1600FirstDriverTest, ExposureGainAndTheFrameRateBounds) {
  CTb1600First& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  d.m_precise = 100;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // The expected values use the driver's own line length, so the same checks hold on USB 3 and USB
  // 2.
  const Exposure1600 x = ExposureOf1600(10000, {.line_length = d.line_length(), .frame_min = 1176,
                                                .window_height = 1100, .precise = 100});
  EXPECT_EQ(d.shutter_lines(), x.shutter);
  EXPECT_EQ(d.frame_length(), x.frame);
  EXPECT_EQ(Sensor(0x0440, mark), x.shutter & 0xFF);
  EXPECT_EQ(Sensor(0x02D4, mark), x.frame & 0xFF);
  EXPECT_EQ(Reg(0xEC06), x.ticks & 0xFFFF);
  // These fixed numbers hold for a line length of 640, which USB 2 does not reach.
  if (GetParam().usb3) {
    EXPECT_EQ(x.frame, 11568u);
    EXPECT_EQ(d.GetMaxFrameRate(), 983u);
  }
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(5000), S_OK);
  // 5000 percent is code 339, or 0x0153, split low byte first.
  EXPECT_EQ(Sensor(0x0714, mark), 0x53u);
  EXPECT_EQ(Sensor(0x0715, mark), 0x01u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Sensor(0x0710, mark), 0x01u);
}

TEST_P(Family1600FirstDriverTest, BandwidthDepthAndAFailedRequest) {
  CTb1600First& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBandwidth(50, false), S_OK);
  // Half the bandwidth doubles the line: 640 to 1280, and 3320 to 6640.
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 1280u : 6640u);
  d.m_pixel_format = kDeepFormat;
  // The line lengths expected after the depth switch are those of 50 percent, so the stored
  // bandwidth has to match.
  d.m_bandwidth = 50;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  // The depth switch pulses 0xB200 once and resets the stream once. On USB 2 the line doubles
  // again, from 6640 to 13280, and the ring shrinks to the deep size.
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 1280u : 13280u);
  EXPECT_EQ(Reg(0xB600), 144u);
  // A refused request is answered, no longer taken for success.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(100, false)));
  // The faults are lifted before the fixture tears the driver down.
  cam->SetFaults({});
}

TEST_P(Family1600FirstDriverTest, ARegionProgramsTheWindowFromTheRightEdge) {
  CTb1600First& d = OpenRecord();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  // 800 and 600 already sit on the 16-column and 4-row steps, so the alignment leaves the region
  // alone.
  const RoiRect aligned = d.AlignRoi({0, 0, 800, 600});
  EXPECT_EQ(aligned, (RoiRect{0, 0, 800, 600}));
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ(Reg(0x0800), 200u);
  EXPECT_EQ(Reg(0x0900), 600u);
  EXPECT_EQ(Sensor(0x0320, mark), 0x20u);  // x offset 800
  EXPECT_EQ(Sensor(0x0321, mark), 0x03u);
  // The shortest frame is 76 lines more than the window height: 600 + 76 here, 1100 + 76 for the
  // full window.
  EXPECT_EQ(d.frame_length_min(), 676u);
  EXPECT_GE(StreamResets(mark), 1u);  // the frame memory flushed
  const std::vector<PlbFrame> frames = ReadFrames(d, 3, 800, 600, 1, buffer_);
  cooled_a::testing::ExpectFramesInSequence(frames, 33000);
}

TEST_P(Family1600FirstDriverTest, CountedTriggerStopAndContinuousRun) {
  CTb1600First& d = OpenRecord();
  // The mode is set before StartCamera, so the camera starts in trigger mode and the flush during
  // StartSensor has to ask for its frames.
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  EXPECT_EQ(ValuesOf(mark, 0xEC03).front(), 2u);  // the two flushed frames
  mark = cam->trace().Mark();
  // A count goes to 0xEC03 first, and the 0, 1, 0 pulse on 0xEC0A then fires it.
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  mark = cam->trace().Mark();
  // A count of 0 stops the run: 0xEC03 goes back to 1 and 0xEC00 is switched off and on again.
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  mark = cam->trace().Mark();
  // 0xFFFF runs continuously. It takes the same path as a count, with the value written unchanged.
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  d.m_trigger_source = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());  // an external source: no pulse
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family1600FirstDriverTest, StillSwitchOnlyOnTheColourRow) {
  CTb1600First& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  // The second argument selects still mode and the register takes its inverse: 1 writes 0, and 0
  // writes 1. The other row answers S_OK but writes nothing and leaves the stream running.
  EXPECT_EQ(ValuesOf(mark, 0xF200), GetParam().row->colour ? Values{0} : Values{});
  EXPECT_EQ(StreamResets(mark), GetParam().row->colour ? 1u : 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xF200), GetParam().row->colour ? Values{1} : Values{});
}

TEST_P(Family1600FirstDriverTest, CoolerFanAndThermometerOnTheThermalModel) {
  CTb1600First& d = OpenRecord();
  sim.Personality(*cam)->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  EXPECT_EQ(ValuesOf(mark, 0x4000), (Values{0, 0}));  // primed: the cooler is off
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  // Targets are tenths of a degree in 16-bit two's complement: -10.0 degrees is -100, or 0xFF9C.
  EXPECT_EQ(Reg(0x4300), 0xFF9Cu);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_EQ(d.cooler_flag(), 1);
  EXPECT_EQ(ValuesOf(0, 0x4800).back(), GetParam().row->colour ? 16u : 15u);
  EXPECT_TRUE(sim.Personality(*cam)->Thermal().cooler_on);
  EXPECT_TRUE(sim.Personality(*cam)->Thermal().fan_running);
  // The thermal model needs time to cool. The reading must then be below zero without passing the
  // -10.0 degree target.
  win::SleepMs(120000);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0x4000).empty());  // no priming while it cools
  EXPECT_LT(tenths, 0);
  EXPECT_GE(tenths, -100);
  EXPECT_GE(d.GetTecVoltage(), 0);
  // Stopping the fan also switches the cooler off, so the cooler does not run without it.
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(d.cooler_flag(), 0);
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().cooler_on);
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().fan_running);
  EXPECT_EQ(d.SetHeat(2), E_NOTIMPL);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  mark = cam->trace().Mark();
  d.StopCamera();
  EXPECT_EQ(Sensor(0x0200, mark), 0x01u);  // standby
  // The stop touches the sensor alone: the standby write is there, and the other register space
  // sees no write.
  EXPECT_TRUE(Writes(mark).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family1600FirstDriverTest, AChipIdThatNeverComesFailsTheOpen) {
  const uint64_t start = win::SteadyMs();
  // 0x8007001F is the HRESULT form of ERROR_GEN_FAILURE. The open keeps waiting for the right id
  // for at least two seconds before it gives up, and no sensor write goes out in that time.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x1234), HRESULT(0x8007001F));
  EXPECT_GE(win::SteadyMs() - start, 2000u);
  EXPECT_EQ(Writes(0, camsim::Space::kSensor).size(), 0u);
}

// GoogleTest accepts only letters, digits and underscores here and needs unique names, so the
// suffix comes from name and not from the hyphenated model.
INSTANTIATE_TEST_SUITE_P(Records, Family1600FirstDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
