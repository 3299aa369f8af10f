// The 5440 x 3648 class of the boards with the I/O block on its simulated cameras, all
// four rows on both records (USB 3 and USB 2): open, start at every readout mode and
// both depths with frames of the full window and the 100.04 MHz time stamps, bandwidth
// and depth, exposure and gain, a region, the trigger engine (count, re-arm, continuous
// run), the sequencer of the first board, the still switch, cooling, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/family_5440_io.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

// One simulated camera: record is its index in Models(), key the family name that entry must
// carry, and row the sensor row. The USB 3 and USB 2 records of a model share the row and differ
// in the link.
struct Record {
  const char* name;
  const char* key;
  size_t record;
  const char* model;
  const Sensor5440Row* row;
  bool usb3;
};
// googletest finds this by the type's namespace and prints the name in failure messages; without
// it the struct would be dumped as raw bytes, pointers included.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

// The first column ends up in the test names, so it must be unique and hold only letters, digits
// and underscores; the dashes stay in the model strings.
const Record kRecords[] = {
    {"M13F0", "M13F0", 269, "SIM-M13F0", &kTB07, true},  {"M13F0_USB2", "M13F0", 270, "SIM-M13F0-USB2", &kTB07, false},
    {"M13F2", "M13F2", 271, "SIM-M13F2", &kTB08, true},  {"M13F2_USB2", "M13F2", 272, "SIM-M13F2-USB2", &kTB08, false},
    {"M1422", "M1422", 997, "SIM-M1422", &kTB42, true},  {"M1422_USB2", "M1422", 998, "SIM-M1422-USB2", &kTB42, false},
    {"M1420", "M1420", 1001, "SIM-M1420", &kTB44, true}, {"M1420_USB2", "M1420", 1002, "SIM-M1420-USB2", &kTB44, false},
};

constexpr uint8_t kDeepFormat = 2;

class Family5440IoDriverTest : public cooled_a::testing::SensorWindowSimTest<CTb5440Io, Sensor5440Row>,
                               public ::testing::WithParamInterface<Record> {
 protected:
  // The reference is good only until the fixture's driver is reset, so a test that opens more than
  // once must take a new one each time.
  CTb5440Io& OpenRecord() { return Open(GetParam().record, GetParam().model, row()); }
  const Sensor5440Row& row() const { return *GetParam().row; }
};

TEST_P(Family5440IoDriverTest, OpensOnItsChipIdWithTheVersionWord) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  CTb5440Io& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  uint16_t version = 0;
  // Taken before the call, so that reads made while opening don't count as the fresh read expected
  // of the later board.
  const size_t later_reads = Reads(0, 0xFEFF);
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  if (row().later) {
    EXPECT_GT(Reads(0, 0xFEFF), later_reads);  // read each time on the later board
  } else {
    EXPECT_EQ(version, 0x0103);
    // Each bit of the mask must be set; other capability bits are not looked at.
    EXPECT_EQ(d.GetCaps() & 0x30000803u, 0x30000803u);
  }
  EXPECT_EQ(d.GetIspState().count, row().isp_still ? 2u : 0u);
}

// Each pass opens a camera of its own, so no register value left by one mode can satisfy the
// checks of the next.
TEST_P(Family5440IoDriverTest, StartsAtEveryModeAndDepthAndStreamsTheFullWindow) {
  struct Case {
    uint8_t mode, format;
  };
  for (const Case c : {Case{0, 0}, Case{0, kDeepFormat}, Case{1, 0}, Case{2, kDeepFormat}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " format " << int(c.format));
    CTb5440Io& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = c.format;
    const bool deep = c.format != 0;
    const Mode5440 m = ModeOf5440(c.mode);
    // Set before StartCamera, so the lists below cover both start steps together; 0xEE00 must be
    // written exactly once over the two.
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.mode), S_OK);
    ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Reg(0x0800), m.width / 4);
    EXPECT_EQ(Reg(0x0900), m.height);
    EXPECT_EQ(Reg(0x0400), c.mode);
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(Sensor(0x0001, mark), 0x11u);  // released
    EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
    EXPECT_EQ(d.frame_length_min(), m.frame_min);
    // Expected from the driver's own bandwidth setting rather than from a fixed number, which
    // keeps this check independent of the default.
    EXPECT_EQ(d.line_length(), LineLength5440(LineLengthBase5440(c.mode, GetParam().usb3, deep), d.m_bandwidth));
    EXPECT_EQ(Reg(0x0700), d.line_length());
    // An empty list means the register must not be written at all on rows without isp_init, which
    // is stricter than expecting a default value.
    EXPECT_EQ(ValuesOf(mark, 0xF400), row().isp_init ? Values{4} : Values{});
    EXPECT_EQ(ValuesOf(mark, 0xF600), row().isp_init ? Values{2} : Values{});
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, m.width, m.height, deep ? 2 : 1, buffer_);
    cooled_a::testing::ExpectFramesInSequence(frames, 33000);
    d.StopCamera();
    EXPECT_EQ(Reg(0x0100), 0u);
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    // Taken down in reverse: the stream first, then the driver that fed it, then the camera.
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_P(Family5440IoDriverTest, ExposureGainBandwidthAndDepth) {
  CTb5440Io& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  d.m_precise = 190;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // These numbers belong to the 690-tick line of USB 3. The tick count in 0xEC10 does not depend
  // on the line, so it is checked on both links.
  if (GetParam().usb3) {
    EXPECT_EQ(Reg(0x0600), 3737u);
    EXPECT_EQ(Sensor(0x000B, mark), 3028u & 0xFF);
    EXPECT_EQ(d.GetMaxFrameRate(), 190u);
    EXPECT_EQ(d.GetMinFrameRate(), 11u);
  }
  EXPECT_EQ(Reg(0xEC10), 490050u & 0xFFFF);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Sensor(0x000A, mark), 0x04u);
  ASSERT_EQ(d.SetBandwidth(50, false), S_OK);
  // Half the bandwidth doubles the line: 690 becomes 1380 on USB 3, and 8193 becomes 16386 on USB
  // 2.
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 1380u : 16386u);
  d.m_pixel_format = kDeepFormat;
  // Back to 100 % before the depth changes; at 50 % the deep line would come out at 2760 instead
  // of 1380 on USB 3.
  d.m_bandwidth = 100;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  // 0xB200 has to go up first and be down again at the end of the depth change; the values between
  // are not fixed here.
  EXPECT_EQ(ValuesOf(mark, 0xB200).front(), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xB200).back(), 0u);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 1380u : 16386u);
  // Two bytes a pixel leave room for 11 frames where 8-bit frames had 24, which shows that the
  // ring was set up again for the new depth.
  EXPECT_EQ(Reg(0xB600), 11u);
  // A refused request is answered, no longer taken for success.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(100, false)));
  // The faults are cleared before the fixture takes the camera down.
  cam->SetFaults({});
}

TEST_P(Family5440IoDriverTest, ARegion) {
  CTb5440Io& d = OpenRecord();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  EXPECT_EQ(d.AlignRoi({5340, 100, 5440, 200}), (RoiRect{5184, 100, 5440, 200}));
  // Written directly, not through AlignRoi: 864 - 64 = 800 wide is 200 groups of four, and 700 -
  // 100 = 600 lines. The column is (64 + 92) / 4 = 39.
  d.WriteRoiRegisters({64, 100, 864, 700});
  EXPECT_EQ(Reg(0x0800), 200u);
  EXPECT_EQ(Reg(0x0900), 600u);
  EXPECT_EQ(Reg(0x0A00), (64u + 92) / 4);
  EXPECT_EQ(Reg(0x0B00), 100u + row().v0);
  const std::vector<PlbFrame> frames = ReadFrames(d, 2, 800, 600, 1, buffer_);
  cooled_a::testing::ExpectFramesInSequence(frames, 33000);
}

TEST_P(Family5440IoDriverTest, TriggerEngine) {
  CTb5440Io& d = OpenRecord();
  // The mode has to be in place before StartCamera, whose last step arms the engine or releases
  // the frames according to it.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(Reg(0xEC00), 1u);  // armed at the end of the start-up
  EXPECT_EQ(Reg(0x0100), 0u);
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC01), 5u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  // The pulse must return to 0, or the next one would not start from a low level.
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  // Count 0 re-arms: the engine goes off and on again within one call, and no frame count is
  // involved.
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_GE(StreamResets(mark), 2u);  // flushed twice on the way
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  d.SetTriggerMode(2);
  EXPECT_EQ(Reg(0xEC29), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());  // external, not mixed: the count only
  mark = cam->trace().Mark();
  // 0xFFFF means running without end: the frames are released and the engine is switched off, even
  // though the trigger mode is still 2.
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// On the later board the calls must answer E_NOTIMPL, so that a caller can tell a missing
// sequencer from a failed write.
TEST_P(Family5440IoDriverTest, SequencerOnTheFirstBoardOnly) {
  CTb5440Io& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.m_precise = 190;
  if (row().later) {
    EXPECT_EQ(d.SetSequencerMode(1), E_NOTIMPL);
    EXPECT_EQ(d.SetSequencerGain(0, 100), E_NOTIMPL);
    return;
  }
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{1});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 100), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC52), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC43), Values{1});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(3, 10000), S_OK);
  // Checked as the very first write, since ValuesOf looks at one register and cannot show the
  // order between two.
  EXPECT_EQ(Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0xEC52, 3}));  // the step first
  EXPECT_EQ(ValuesOf(mark, 0xEC46), Values{490050 & 0xFFFF});
}

TEST_P(Family5440IoDriverTest, StillSwitchRestartsTheMode) {
  CTb5440Io& d = OpenRecord();
  // Starts in mode 1, so that the change to mode 0 and the return are both real changes of window:
  // 1360 is 5440 / 4 and 684 is 2736 / 4.
  ASSERT_EQ(d.StartCamera(1), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 1), S_OK);
  EXPECT_EQ(d.m_resolution, 0);
  EXPECT_EQ(Reg(0x0400), 0u);
  EXPECT_EQ(Reg(0x0800), 1360u);
  EXPECT_EQ(Sensor(0x0000, mark), 0x00u);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(ValuesOf(mark, 0xF200), row().isp_still ? Values{0} : Values{});  // a raw still: processor off
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  EXPECT_EQ(Reg(0x0800), 684u);
  EXPECT_EQ(ValuesOf(mark, 0xF200), row().isp_still ? Values{1} : Values{});
}

TEST_P(Family5440IoDriverTest, CoolerFanAndThermometer) {
  CTb5440Io& d = OpenRecord();
  sim.Personality(*cam)->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  // The target is in tenths of a degree and goes out as a 16-bit two's complement number: -100, or
  // -10.0 degrees, is 65536 - 100 = 0xFF9C.
  EXPECT_EQ(Reg(0x4300), 0xFF9Cu);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  if (!row().later) {
    EXPECT_EQ(ValuesOf(0, 0x4800).back(), 11u);
  }
  EXPECT_TRUE(sim.Personality(*cam)->Thermal().cooler_on);
  win::SleepMs(120000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  // The bounds allow for a cooler still on its way: below zero, but never colder than the target
  // of -10.0 degrees.
  EXPECT_LT(tenths, 0);
  EXPECT_GE(tenths, -100);
  // Stopping the fan must take the cooler down with it, in the driver's flag as well as in the
  // camera.
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(d.cooler_flag(), 0);
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().cooler_on);
  // Compares two truth values: the call must be unimplemented on the first board and must give
  // some other answer on the later one.
  EXPECT_EQ(d.SetHeat(2) == E_NOTIMPL, !row().later);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family5440IoDriverTest, AChipIdThatNeverComesFailsTheOpen) {
  // 0x8007001F is the Win32 error 31, a device that does not work, wrapped as an HRESULT. The
  // sensor space must stay unwritten, since set-up values must not reach a chip that was not
  // recognised.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, row(), 0x1234), HRESULT(0x8007001F));
  EXPECT_EQ(Writes(0, camsim::Space::kSensor).size(), 0u);
}

// Runs each test once for each of the eight records and names it after the record instead of a
// bare index.
INSTANTIATE_TEST_SUITE_P(Records, Family5440IoDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
