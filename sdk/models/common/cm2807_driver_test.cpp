// The 3840 x 2160 pair's driver on simulated cameras, both records of each member (USB 3
// and USB 2): open with its tail reads, start at each resolution and depth, frames of
// the programmed window, bandwidth, region, software trigger, stop, and a chip id that
// never matches.
#include "models/common/cm2807_driver.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "models/common/cm2807_test_support.h"
#include "win/clock.h"

namespace ostrel::models::group2 {
namespace {

using camsim::OpKind;
using camsim::Space;

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Cm2807Row* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

const Record kRecords[] = {
    {"M15AE", 74, "SIM-M15AE", &kCM2807, true},
    {"M15AE_USB2", 75, "SIM-M15AE-USB2", &kCM2807, false},
    {"M15B0", 76, "SIM-M15B0", &kCM2808, true},
    {"M15B0_USB2", 77, "SIM-M15B0-USB2", &kCM2808, false},
};

class Cm2807DriverTest : public testing::SensorPairSimTest<Cm2807Driver, Cm2807Row>,
                         public ::testing::WithParamInterface<Record> {
 protected:
  Cm2807Driver& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
};

TEST_P(Cm2807DriverTest, OpenReadsChipIdVariantWordAndVersion) {
  // The record is the member's own: USB 3 flag as listed.
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  Cm2807Driver& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xF700), 1u);
  EXPECT_GE(Reads(0, 0xF500), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0401);
  EXPECT_EQ(d.variant(), 0x00010000u);
  // Capability word: the row's constant (the FPGA is below 1029: no extra bit).
  EXPECT_EQ(d.GetCaps() & 0xFFFF0000u & ~0x30000u, 0x30000000u);
  EXPECT_EQ(d.GetCaps() & 0xFFFFu, 0x0803u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Each resolution in 8 bits and in a deep format: the camera sends the programmed
// window at the programmed depth, the counter runs on and the stamps count 100 ticks
// per microsecond.
TEST_P(Cm2807DriverTest, StartsAtEveryResolutionAndDepth) {
  struct Case {
    uint8_t index;
    uint8_t format;
    uint32_t width, height, bytes;
  };
  for (const Case& c :
       {Case{0, 0, 3840, 2160, 1}, Case{1, 0, 1920, 1080, 1}, Case{1, 2, 1920, 1080, 2}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    Cm2807Driver& d = OpenRecord();
    Stream();
    d.m_pixel_format = c.format;
    ASSERT_GE(d.StartCamera(c.index), 0);
    ASSERT_GE(d.StartSensor(), 0);
    EXPECT_EQ(Reg(0x0800), c.width / 4);
    EXPECT_EQ(Reg(0x0900), c.height);
    EXPECT_EQ(Reg(0x0400), c.index);
    EXPECT_EQ(Reg(0x0200), c.bytes == 2 ? 1u : 0u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(Reg(0x1F0B), 300u);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, c.width, c.height, c.bytes);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_EQ(frames[0].info.flag & 3u, 3u);
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
    for (const camsim::Op& op : cam->trace().Since(0, OpKind::kFrame))
      EXPECT_EQ(op.length, buffer.size());
    // Stop: sensor standby, then 20 ms.
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Writes(mark, Space::kSonyI2c),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0x3000, 1}}));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    stream.reset();
    driver.reset();
  }
}

TEST_P(Cm2807DriverTest, BandwidthWritesTheLineLength) {
  Cm2807Driver& d = OpenRecord();
  ASSERT_GE(d.StartCamera(0), 0);
  struct Case {
    uint8_t percent;
    uint32_t usb3, usb2;
  } cases[] = {{100, 240, 2700}, {50, 480, 5400}, {1, 24000, 65534}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.percent));
    const size_t mark = cam->trace().Mark();
    d.m_bandwidth = c.percent;
    (void)d.SetBandwidth(c.percent, true);
    const uint32_t line = GetParam().usb3 ? c.usb3 : c.usb2;
    EXPECT_EQ(Reg(0x0700), line);
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(d.min_frame(), 2250u);
    EXPECT_EQ(d.GetMaxFrameRate(), 240000000u / (2250u * line));
    // The ring is set up again before the line length.
    const auto writes = Writes(mark);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front().first, 0xB600u);
  }
}

// Each further pixel format of the record while running: deep formats switch the
// sample size and double the line length; back to 8 bits restores both.
TEST_P(Cm2807DriverTest, PixelFormatSwitchWhileRunning) {
  Cm2807Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  d.m_bandwidth = 100;
  (void)d.SetBandwidth(100, true);
  const uint32_t line8 = d.line_length();
  int switched = 0;
  for (uint8_t format = 1; format < 19; ++format) {
    if (!d.IsSupported(format)) continue;
    SCOPED_TRACE(int(format));
    d.PutPixelFormat(format, true);
    ++switched;
    const bool deep = d.PlbIsHighDepth();
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(d.line_length(), deep ? 2 * line8 : line8);
    EXPECT_EQ(Reg(0xB200), 0u);  // the frame memory released again
  }
  EXPECT_GE(switched, 1);
  d.PutPixelFormat(0, true);
  EXPECT_EQ(Reg(0x0200), 0u);
  EXPECT_EQ(d.line_length(), line8);
}

TEST_P(Cm2807DriverTest, RegionChangesTheFrame) {
  Cm2807Driver& d = OpenRecord();
  Stream();
  ASSERT_GE(d.StartCamera(0), 0);
  ASSERT_GE(d.StartSensor(), 0);
  const RoiRect aligned = d.AlignRoi({100, 200, 1380, 1000});
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ(d.window_width(), 1296u);
  EXPECT_EQ(d.window_height(), 800u);
  EXPECT_EQ(Reg(0x0800), 1296u / 4);
  EXPECT_EQ(Reg(0x0900), 800u);
  EXPECT_EQ(I2c(0x303C) | I2c(0x303D) << 8, 3840u - 1392u);  // counted from the right edge
  EXPECT_EQ(d.min_frame(), 890u);
  (void)ReadFrames(d, 1, 1296, 800, 1);
  const auto frames = cam->trace().Since(0, OpKind::kFrame);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().length, buffer.size());
}

TEST_P(Cm2807DriverTest, SoftwareTriggerCountThreeGivesThreeFrames) {
  Cm2807Driver& d = OpenRecord();
  Stream();
  d.m_trigger_mode = 1;
  ASSERT_GE(d.StartCamera(1), 0);
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Reg(0xEC03), 3u);
  (void)ReadFrames(d, 3, 1920, 1080, 1);
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
  EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
}

TEST_P(Cm2807DriverTest, ABurstCountOfZeroIsRefusedBeforeAnyWrite) {
  Cm2807Driver& d = OpenRecord();
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
}

TEST_P(Cm2807DriverTest, AFailedRearmStillResumesTheStream) {
  ExpectAFailedRearmResumesTheStream(OpenRecord());
}

// The FPGA version and the board variant word read at open choose the thermometer
// (on-board 0x1F09 from version 1024 unless the variant is 1), the packing form (three
// registers from 1026) and, on the monochrome member, the capability bit of 1029.
TEST_P(Cm2807DriverTest, VersionAndVariantChooseThermometerPackingAndCaps) {
  struct Case {
    uint16_t version;
    uint32_t variant;
    bool board_thermometer;
    bool packing3;
  } cases[] = {{0x0401, 0x00010000, false, false},
               {0x0401, 0x00000001, true, false},
               {0x03FF, 0x00010000, true, false},
               {0x0402, 0, false, true},
               {0x0405, 0, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "version " << c.version << " variant " << c.variant);
    const std::vector<camsim::Responder> answers = {
        {Space::kRegister, 0xFF00, camsim::ResponderKind::kConstant, 0x585A},
        {Space::kRegister, 0xFE00, camsim::ResponderKind::kConstant, c.version},
        {Space::kRegister, 0xF700, camsim::ResponderKind::kConstant, c.variant >> 16},
        {Space::kRegister, 0xF500, camsim::ResponderKind::kConstant, c.variant & 0xFFFF},
        {Space::kRegister, 0x1F09, camsim::ResponderKind::kConstant, 0x8000}};
    camsim::Profile profile = *camsim::FindProfile(GetParam().model);
    profile.responders = answers;
    cam = &sim.Plug(profile);
    cam->SetTemperatureEighths(20 * 8);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<Cm2807Driver>(*GetParam().row, Models().at(GetParam().record),
                                            config.get(), sim.Path(*cam));
    ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
    Cm2807Driver& d = *driver;
    EXPECT_EQ(d.version(), c.version);
    EXPECT_EQ(d.variant(), c.variant);
    size_t mark = cam->trace().Mark();
    int16_t tenths = 0;
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(tenths, c.board_thermometer ? 200 : 425);
    EXPECT_EQ(Reads(mark, 0x1F09) > 0, !c.board_thermometer);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    bool wrote_5e00 = false;
    for (const auto& w : Writes(mark)) wrote_5e00 = wrote_5e00 || w.first == 0x5E00;
    EXPECT_EQ(wrote_5e00, c.packing3);
    const bool caps_bit = GetParam().row->caps_new_fpga != 0 && c.version >= 1029;
    EXPECT_EQ((d.GetCaps() & 0x08000000u) != 0, caps_bit);
    driver.reset();
  }
}

// A thermometer read the camera refuses is returned, the output untouched.
TEST_P(Cm2807DriverTest, AFailedThermometerReadIsReturned) {
  Cm2807Driver& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_next = 4;
  cam->SetFaults(faults);
  int16_t tenths = 0x1234;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  EXPECT_EQ(tenths, 0x1234);
}

TEST_P(Cm2807DriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x5858), E_GEN_FAILURE);
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0, Space::kSonyI2c).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2807DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ostrel::models::group2
