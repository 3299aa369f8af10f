// Camera 10C1: its numbers on Ua04's arithmetic (the binned clock at index 1, the frame
// stretched past its last seven lines, a line length of 0, regions, line lengths by
// link and depth), then the driver on both records' simulated cameras: an open that
// reads nothing, the version word read on every call, starts at both indexes in 8 bits
// and deep with frames and the four-byte trailer, exposure, gain and region, the
// bin/skip switch without the skip register, a sensor that never identifies itself,
// stop and close.
#include "models/uncooled_c/model_10c1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/frame/camera_fixture.h"
#include "models/uncooled_a/chip_230b_test_support.h"
#include "models/uncooled_a/sony_i2c_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {
namespace {

using camsim::OpKind;
using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;

TEST(Model10C1Arithmetic, ExposureRegionsAndLineLengths) {
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t index;
    bool skip;
    ShutterTiming want;
  } exposures[] = {
      {"index 1 binned: 1000 us at 360 (6.1525)", 1000, 360, 1, false, {17, 550, 532}},
      {"index 1 skipped (24.61)", 1000, 360, 1, true, {68, 550, 481}},
      {"index 0: 993 lines still count back", 40830, 1012, 0, false, {993, 1000, 6}},
      {"index 0: 994 lines stretch the frame", 40870, 1012, 0, false, {994, 1002, 8}},
      {"line length 0", 10000, 0, 0, false, {1, 1000, 998}},
      {"exposure 0", 0, 1008, 0, false, {1, 1000, 998}},
  };
  for (const auto& c : exposures) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(uncooled_a::Exposure3054(kCModel10C1, c.t, c.l, c.index, c.skip, 960), c.want);
  }
  const struct {
    RoiRect in;
    uint8_t index;
    RoiRect want;
  } regions[] = {{{0, 0, 0, 0}, 0, {0, 0, 1280, 960}}, {{1, 3, 101, 7}, 0, {0, 2, 320, 122}},
                 {{5, 3, 101, 51}, 1, {4, 2, 104, 52}}};
  for (const auto& c : regions) EXPECT_EQ(uncooled_a::AlignRoi3054(c.in, c.index), c.want);
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool skip, deep;
    uint32_t width, want;
  } lines[] = {
      {0, false, 0, false, false, 1280, 1920}, {0, false, 0, false, true, 1280, 3840},
      {2, true, 0, false, false, 1000, 360},   {1, true, 0, false, false, 1280, 540},
      {0, true, 1, true, false, 640, 720},     {0, false, 1, false, true, 640, 432},
      {3, true, 0, false, false, 1280, 408},
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " usb3 " << c.usb3 << " index " << int(c.index));
    EXPECT_EQ(uncooled_a::LineLength3054(kCModel10C1, c.level, c.usb3, c.index, c.skip, c.deep, c.width), c.want);
  }
}

struct Record10C1 {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record10C1& r, std::ostream* out) { *out << r.name; }

const Record10C1 kRecords10C1[] = {{"M10C1", 858, "SIM-M10C1", true}, {"M10C1_USB2", 859, "SIM-M10C1-USB2", false}};

class Model10C1DriverTest : public uncooled_a::testing::SonyI2cSimTest<CModel10C1, uncooled_a::Row3054>,
                            public ::testing::WithParamInterface<Record10C1> {
 protected:
  CModel10C1& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel10C1); }
  const OstrelResolution& Size(uint8_t r) const { return Models().at(GetParam().record)->info.res[r]; }
};

TEST_P(Model10C1DriverTest, OpensWithoutReadsAndReadsTheVersionWordOnEveryCall) {
  ASSERT_EQ(Models().at(GetParam().record)->pid0, GetParam().usb3 ? 0x10C1 : 0x10CE);
  CModel10C1& d = OpenRecord();
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterRead), 0u);
  EXPECT_EQ(Requests(0, 0x27), 0u);
  EXPECT_EQ(I2cWrites(0), 0u);
  for (int call = 0; call < 2; ++call) {
    const size_t mark = cam->trace().Mark();
    uint16_t version = 0;
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0100);
    EXPECT_EQ(Reads(mark, 0xFEFF), 2u);  // a register read is two requests
  }
  EXPECT_EQ(d.ReadFpgaVersion(nullptr), E_POINTER);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model10C1DriverTest, AnotherIdentificationFailsTheStartAfterTwoSeconds) {
  CModel10C1& d = *(OpenWithAnswers(GetParam().record, GetParam().model, kCModel10C1, 0x3054, 0x66) == S_OK
                        ? driver.get()
                        : nullptr);
  const size_t mark = cam->trace().Mark();
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
  EXPECT_GE(win::SteadyMs() - start, 2000u);
  EXPECT_GE(Requests(mark, 0x27), 60u);
  EXPECT_EQ(I2cWrites(mark), 0u);
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(I2cWrites(mark), 0u);
}

TEST_P(Model10C1DriverTest, StartsAtBothIndexesAndDepthsWithFrames) {
  for (uint8_t r = 0; r < 2; ++r) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(r) << " format " << int(format));
      const bool deep = format != 0;
      CModel10C1& d = OpenRecord();
      d.m_pixel_format = format;
      DeepFrames(deep);
      ASSERT_EQ(d.StartCamera(r), S_OK);
      EXPECT_EQ(I2cValues(0, 0x3054), Values{0x67});  // the second start list
      EXPECT_EQ(I2cValues(0, 0x3044), Values{0xE1});
      EXPECT_EQ(I2c(0x3016), 0x09u);
      EXPECT_EQ(I2c(0x329B), 0xF1u);
      EXPECT_EQ(I2c(0x30B8), 0x10u);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      // No version word: 0x2000 stays 0 at index 1 and there is no skip register.
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{0});
      EXPECT_TRUE(ValuesOf(0, 0x5200).empty());
      EXPECT_EQ(Reg(0xA200), Size(r).width / 4);
      EXPECT_EQ(Reg(0xA400), Size(r).height);
      const uint32_t l =
          uncooled_a::LineLength3054(kCModel10C1, d.m_speed, GetParam().usb3, r, d.skip(), deep, 1280);
      EXPECT_EQ(Reg(0x8000), l);
      const ShutterTiming t = uncooled_a::Exposure3054(kCModel10C1, 200, l, r, d.skip(), 960);
      EXPECT_EQ(I2c(0x3020), t.shutter & 0xFF);
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));
      ASSERT_NE(d.FrameRead().trailer, nullptr);
      EXPECT_EQ(d.FrameRead().trailer->length, 4u);
      std::vector<uint8_t> buffer;
      const size_t mark = cam->trace().Mark();
      EXPECT_EQ(ReadFrames(d, 2, Size(r).width, Size(r).height, deep ? 2 : 1, buffer, 4).size(), 2u);
      EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 2u);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model10C1DriverTest, ExposureGainRegionBinSkipAndStop) {
  CModel10C1& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const ShutterTiming t = uncooled_a::Exposure3054(kCModel10C1, 10000, d.line_length(), 0, false, 960);
  EXPECT_EQ(I2c(0x3020), t.shutter & 0xFF);
  EXPECT_EQ(Frame(), t.frame);
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(I2c(0x3014), 60u);
  const RoiRect a = d.AlignRoi({1, 3, 101, 7});
  uncooled_a::testing::ExpectRect(a, {0, 2, 320, 122});
  d.WriteRoiRegisters(a);
  EXPECT_EQ(Reg(0xA200), 80u);
  EXPECT_EQ(Reg(0xA400), 120u);
  EXPECT_EQ(d.window_width(), 320u);
  // The bin/skip switch at index 1 rewrites the mode words, never the skip register.
  ASSERT_EQ(d.StartCamera(1), S_OK);
  mark = cam->trace().Mark();
  d.m_skip = 0;
  EXPECT_EQ(d.SetBinSkipMode(0), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3006), Values{0x22});
  EXPECT_TRUE(ValuesOf(mark, 0x5200).empty());
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  EXPECT_EQ(I2cValues(mark, 0x3003), Values{1});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model10C1DriverTest, ::testing::ValuesIn(kRecords10C1),
                         [](const ::testing::TestParamInfo<Record10C1>& info) { return info.param.name; });

// ---- Through the exported C API -----------------------------------------------------------

using Model10C1CameraTest = DriverCameraFixture;

// No trigger input: the external mode is refused, the software mode is the camera
// object's emulation (the records carry no trigger flag).
TEST_F(Model10C1CameraTest, TheTriggerOptionIsRefused) {
  for (const Record10C1& r : kRecords10C1) {
    EXPECT_EQ(Models().at(r.record)->info.flag & 0x80000, 0u);
    ExpectOnlyTheSoftwareTriggerMode(r.record, r.model);
  }
}

}  // namespace
}  // namespace ostrel::models::uncooled_c
