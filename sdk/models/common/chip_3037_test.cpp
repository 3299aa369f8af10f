// The 0x3037 cameras (Ua17, Ua19, Ua34, Ua35): their arithmetic against the cameras'
// numbers (exposure in both read-outs, on the sensor and the FPGA members, past the
// frame and at its caps, with a zero exposure and a zero line length; the gain; line
// lengths), then the driver on every record's simulated camera: an open that reads
// nothing of the sensor, starts at every index in 8 bits and deep after the reset and
// the identification, frames, exposure and speed, the still switch of the sensor
// members, the frame count of the trigger members, stop, and a sensor that never
// answers its ready value.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/frame_step.h"
#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_i2c.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/chip_3037.h"
#include "models/common/sensor_i2c_sim_test.h"
#include "models/common/variant_sim_test_support.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::Pairs;
using testing::PairsOf;
using testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip3037Arithmetic, ExposureOnTheSensorAndTheFpgaMembers) {
  const struct {
    const char* name;
    Model3037 model;
    uint32_t t, l;
    uint8_t index;
    double binned;
    ShutterTiming want;
  } cases[] = {
      {"Ua17 full, 10 ms at L 1680", Model3037::kUa17, 10000, 1680, 0, 0, {325, 2145, 1820}},
      {"Ua17 binned: half the lines, doubled", Model3037::kUa17, 10000, 1680, 1, 0, {324, 2520, 2196}},
      {"Ua17 longer than the frame", Model3037::kUa17, 100000, 1680, 0, 0, {3250, 3258, 8}},
      {"Ua17 frame length capped at 17 bits", Model3037::kUa17, 4000000000u, 420, 0, 0, {520000000, 0x1FFFF, 8}},
      {"Ua19 exposure 0", Model3037::kUa19, 0, 3360, 0, 0, {1, 2145, 2144}},
      {"Ua19 line length 0", Model3037::kUa19, 10000, 0, 1, 0, {1, 2520, 2519}},
      {"Ua34 the last count-back line", Model3037::kUa34, 2137000, 31169, 0, 15.5845, {2137, 2145, 8}},
      {"Ua34 the first long exposure", Model3037::kUa34, 2138000, 31169, 0, 15.5845, {2138, 2146, 8}},
      {"Ua34 frame length capped at 32 bits", Model3037::kUa34, 140000000, 1, 1, 15.5845,
       {0xFFFFFFFFu, 0xFFFFFFFFu, 8}},
      {"Ua34 lines past 32 bits count as 0", Model3037::kUa34, 0xFFFFFFFFu, 1, 0, 15.5845, {1, 2145, 2144}},
      {"Ua34 line length 0", Model3037::kUa34, 10000, 0, 0, 15.5845, {1, 2145, 2144}},
      {"Ua34 exposure 0", Model3037::kUa34, 0, 900, 1, 15.5845, {1, 2520, 2519}},
      {"Ua35 binned at 7.792", Model3037::kUa35, 10000, 480, 1, 7.792, {324, 2520, 2196}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure3037(c.model, c.t, c.l, c.index, c.binned), c.want);
  }
  EXPECT_EQ(PairsOf(SensorTimingList3037({325, 2145, 1820})),
            (Pairs{{0x3007, 1}, {0x302C, 0x61}, {0x302D, 0x08}, {0x302E, 0}, {0x3034, 0x1C}, {0x3035, 0x07},
                   {0x3036, 0}, {0x3007, 0}}));
  EXPECT_EQ(PairsOf(SensorTimingList3037({1, 0x1FFFF, 8})),
            (Pairs{{0x3007, 1}, {0x302C, 0xFF}, {0x302D, 0xFF}, {0x302E, 1}, {0x3034, 8}, {0x3035, 0},
                   {0x3036, 0}, {0x3007, 0}}));
  EXPECT_EQ(PairsOf(ShutterList3037(0x12345)), (Pairs{{0x3034, 0x45}, {0x3035, 0x23}, {0x3036, 1}, {0x3007, 0}}));
}

TEST(Chip3037Arithmetic, GainCodesOfTheSensorFamily) {
  const struct {
    uint32_t gain;
    uint16_t want;
  } cases[] = {{100, 0}, {200, 60}, {1000, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeOf(kTenthDb0142Gain, c.gain), c.want);
  }
}

TEST(Chip3037Arithmetic, LineLengthsByLevelPortIndexAndDepth) {
  const struct {
    const Row3037* row;
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } cases[] = {
      {&kUa17, 0, true, 0, false, 1680},  {&kUa17, 0, true, 0, true, 2044},   {&kUa17, 1, true, 1, true, 560},
      {&kUa17, 2, false, 0, false, 5880}, {&kUa17, 1, false, 1, true, 5040},  {&kUa17, 5, true, 0, false, 3750},
      {&kUa19, 2, true, 0, true, 2520},   {&kUa19, 1, false, 2, false, 2520}, {&kUa34, 0, false, 0, true, 12000},
      {&kUa34, 2, true, 1, false, 240},   {&kUa34, 7, false, 0, true, 1800},  {&kUa35, 2, true, 0, false, 940},
      {&kUa35, 0, true, 0, true, 2400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " level " << c.level << (c.usb3 ? " USB 3" : " USB 2")
                                      << " index " << int(c.index) << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength3037(*c.row, c.level, c.usb3, c.index, c.deep), c.want);
  }
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Row3037* row;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"Ua17_M10F8", 307, "SIM-M10F8", &kUa17},      {"Ua17_M10F8_USB2", 308, "SIM-M10F8-USB2", &kUa17},
    {"Ua19_M4000", 310, "SIM-M4000", &kUa19},      {"Ua19_M4000_USB2", 311, "SIM-M4000-USB2", &kUa19},
    {"Ua34_M1150", 428, "SIM-M1150", &kUa34},      {"Ua34_M1150_USB2", 429, "SIM-M1150-USB2", &kUa34},
    {"Ua35_M1100", 430, "SIM-M1100", &kUa35},      {"Ua35_M1100_USB2", 431, "SIM-M1100-USB2", &kUa35},
};

class Chip3037DriverTest : public testing::SensorI2cSimTest<CUa3037, Row3037>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  using Base = testing::SensorI2cSimTest<CUa3037, Row3037>;
  const Record& R() const { return GetParam(); }
  bool Fpga() const { return FpgaTiming3037(R().row->model); }
  CUa3037& OpenRecord() { return Open(R().record, R().model, *R().row); }
  CUa3037& Started(uint8_t resolution, uint8_t format) { return Base::Started(OpenRecord(), resolution, format); }
  // The frame length and the line length the camera holds, wherever the member keeps them.
  uint32_t FrameLength() const {
    if (Fpga()) return Reg(0x4000) << 16 | Reg(0x5000);
    return I2c(0x302C) | I2c(0x302D) << 8 | (I2c(0x302E) & 1) << 16;
  }
  uint32_t LineLength() const { return Fpga() ? Reg(0x8000) : (I2c(0x302F) | I2c(0x3030) << 8); }
  uint32_t Shutter() const { return I2c(0x3034) | I2c(0x3035) << 8 | (I2c(0x3036) & 1) << 16; }
};

TEST_P(Chip3037DriverTest, OpensWithoutReadingTheSensor) {
  CUa3037& d = OpenRecord();
  EXPECT_EQ(Requests(0, 0x27), 0u);
  EXPECT_EQ(Requests(0, 0x25), 0u);
  EXPECT_TRUE(Writes(0, Space::kSonyI2c).empty());
  EXPECT_EQ(d.line_length(), kInitialLine3037);
  // The version word is read at every call.
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0100);
  EXPECT_EQ(Reads(0, 0xFEFF), 4u);  // two reads of two requests each
  EXPECT_EQ(d.ReadFpgaVersion(nullptr), E_POINTER);
}

TEST_P(Chip3037DriverTest, StartsAtEveryIndexAndDepthAfterTheResetAndTheReadyValue) {
  const ModelRecord& record = *Models().at(R().record);
  const bool usb3 = (record.info.flag & kFlagUsb3) != 0;
  for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      CUa3037& d = Started(resolution, format);
      const bool deep = d.PlbIsHighDepth();
      const uint32_t w = resolution == 0 ? 3072 : 1536, h = resolution == 0 ? 2048 : 1024;
      // The reset, then the ready value, before the first sensor write.
      const auto ops = cam->trace().Since(0);
      size_t reset = ops.size(), ready = ops.size(), first_write = ops.size();
      for (size_t i = 0; i < ops.size(); ++i) {
        if (reset == ops.size() && ops[i].kind == OpKind::kVendorRequest && ops[i].request == 0x25) reset = i;
        if (ready == ops.size() && ops[i].kind == OpKind::kRegisterRead && ops[i].space == Space::kSonyI2c &&
            ops[i].address == 0x3037)
          ready = i;
        if (first_write == ops.size() && ops[i].kind == OpKind::kRegisterWrite && ops[i].space == Space::kSonyI2c)
          first_write = i;
      }
      EXPECT_LT(reset, ready);
      EXPECT_LT(ready, first_write);
      // Standby, start table and run list reached the sensor.
      EXPECT_EQ(I2cValues(0, 0x3009), Values{1});
      EXPECT_EQ(I2c(0x33DA), 0x06u);
      EXPECT_EQ(I2c(0x33B9), 0x00u);
      EXPECT_EQ(I2cValues(0, 0x3000), (Values{6, 0}));
      EXPECT_EQ(I2c(0x305E), Fpga() ? 0u : 0x0Au);
      EXPECT_EQ(I2c(0x300D), resolution != 0 ? 5u : 2u);
      // Ua34 keeps 0x3101 at 0x30 in both modes.
      EXPECT_EQ(I2c(0x3101), resolution != 0 && R().row->model != Model3037::kUa34 ? 0x31u : 0x30u);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{resolution});
      EXPECT_EQ(LineLength(), LineLength3037(*R().row, d.m_speed, usb3, resolution, deep));
      EXPECT_EQ(d.line_length(), LineLength());
      if (Fpga()) {
        // 600 ms of streaming, stopped, then streaming again in video mode.
        EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));
      } else {
        EXPECT_TRUE(ValuesOf(0, 0x0A00).empty());
        EXPECT_EQ(I2cValues(0, 0x3008), Values{0});
      }
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const ShutterTiming want =
          Exposure3037(R().row->model, 10000, d.line_length(), resolution, R().row->binned_clock);
      EXPECT_EQ(FrameLength(), want.frame);
      EXPECT_EQ(Shutter(), want.shutter);
      SendFrames(w, h, deep);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 4);
      EXPECT_EQ(frames.size(), 2u);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Fpga() ? Values{0, 0} : Values{}));
      EXPECT_EQ(I2cValues(mark, 0x3009), Values{1});
      EXPECT_EQ(I2cValues(mark, 0x3037), Values{8});
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Chip3037DriverTest, ExposureGainAndSpeed) {
  CUa3037& d = Started(0, 0);
  const bool usb3 = (Models().at(R().record)->info.flag & kFlagUsb3) != 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(LineLength(), LineLength3037(*R().row, 0, usb3, 0, false));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(FrameLength(), 2145u);
  EXPECT_EQ(Shutter(), 2144u);
  EXPECT_EQ(I2cValues(mark, 0x3007), (Values{1, 0}));
  // Longer than the frame: shutter 8, frame length lines + 8.
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  const ShutterTiming longer = Exposure3037(R().row->model, 2000000, d.line_length(), 0, R().row->binned_clock);
  EXPECT_GT(longer.lines, 2145u);
  EXPECT_EQ(FrameLength(), longer.lines + 8);
  EXPECT_EQ(Shutter(), 8u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x301F), Values{60});
  EXPECT_EQ(I2cValues(mark, 0x3020), Values{0});
  // The depth re-applies the line length of the new depth.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(LineLength(), LineLength3037(*R().row, d.m_speed, usb3, 0, d.PlbIsHighDepth()));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The sensor members switch to the binned read-out for a still at speed 0 with the video
// exposure, and back; the FPGA members keep their mode.
TEST_P(Chip3037DriverTest, StillSwitch) {
  CUa3037& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  if (Fpga()) {
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
    return;
  }
  const bool usb3 = (Models().at(R().record)->info.flag & kFlagUsb3) != 0;
  EXPECT_EQ(d.index(), 1);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{1});
  EXPECT_EQ(I2cValues(mark, 0x300D), Values{5});
  EXPECT_EQ(I2c(0x3101), 0x31u);
  EXPECT_EQ(LineLength(), LineLength3037(*R().row, 0, usb3, 1, false));
  const ShutterTiming still = Exposure3037(R().row->model, d.PlbGetExpoTime(), d.line_length(), 1, 0);
  EXPECT_EQ(FrameLength(), still.frame);
  EXPECT_EQ(Shutter(), still.shutter);
  EXPECT_EQ(I2cValues(mark, 0x3008), Values{0});
  SendFrames(1536, 1024, false);
  EXPECT_EQ(ReadFrames(d, 1, 1536, 1024, 1, buffer_, 4).size(), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{0});
  EXPECT_EQ(I2cValues(mark, 0x300D), Values{2});
  EXPECT_EQ(LineLength(), LineLength3037(*R().row, d.m_speed, usb3, 0, false));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The FPGA members count frames in 0x0A00: a software trigger of 3 writes 0 then 3; the
// mode switch stops the stream in trigger mode and streams again in video mode.
TEST_P(Chip3037DriverTest, TriggerFramesOnTheFpgaMembers) {
  if (!Fpga()) GTEST_SKIP() << "no trigger input";
  CUa3037& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  d.m_trigger_mode.store(1);
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  EXPECT_EQ(StreamResets(mark), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  d.m_trigger_mode.store(0);
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  // A refused zero write ends the trigger before the count.
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(2)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
}

// A sensor that never reads 7: the start ends after 2 s with 0x8007001F and one
// time-out line naming the last value, the sensor never written, and the stop leaves
// it alone too.
TEST_P(Chip3037DriverTest, ASensorThatNeverAnswersFailsTheStart) {
  const camsim::Responder wrong[] = {{Space::kSonyI2c, 0x3037, camsim::ResponderKind::kConstant, 0x0805}};
  camsim::Profile profile = *camsim::FindProfile(R().model);
  std::vector<camsim::Responder> answers(std::begin(wrong), std::end(wrong));
  answers.insert(answers.end(), profile.responders.begin(), profile.responders.end());
  profile.responders = answers;
  cam = &sim.Plug(profile);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CUa3037>(*R().row, Models().at(R().record), config.get(), sim.Path(*cam));
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  ostrel::testing::CollectedTrace lines;
  const size_t mark = cam->trace().Mark();
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(driver->StartCamera(0), HRESULT(0x8007001F));
  const uint64_t elapsed = win::SteadyMs() - start;
  EXPECT_GE(elapsed, 2030u);
  EXPECT_LE(elapsed, 2100u);
  EXPECT_EQ(lines.Count("InitSensor: chipid timeout, chipid = 0x0005\n"), 1u);
  EXPECT_EQ(lines.Count("bReadSonyI2C: err, 0x05\n"), 0u);  // status 8: read done
  EXPECT_GT(Requests(mark, 0x27), 60u);
  EXPECT_TRUE(Writes(mark, Space::kSonyI2c).empty());
  driver->StopCamera();
  EXPECT_TRUE(Writes(mark, Space::kSonyI2c).empty());
  // A refused reset request ends the start with its failure before any read.
  camsim::Faults faults;
  faults.stall_request = 0x25;
  cam->SetFaults(faults);
  const size_t again = cam->trace().Mark();
  EXPECT_TRUE(FAILED(driver->StartCamera(0)));
  cam->SetFaults({});
  EXPECT_EQ(Requests(again, 0x27), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Chip3037DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
