// Camera 10C1: its numbers on Ua04's arithmetic (the binned clock at index 1, the frame
// stretched past its last seven lines, a line length of 0, regions, line lengths by
// link and depth), then the driver on both records' simulated cameras: an open that
// reads nothing, the version word read on every call, starts at both indexes in 8 bits
// and deep with frames and the four-byte trailer, exposure, gain and region, the
// bin/skip switch without the skip register, a sensor that never identifies itself,
// stop and close. Camera 1596 the same way: its clock, bits and line lengths, the
// bridge's rows, and its driver with the identification at 0xFF00, the lists as the
// camera takes them and its refused writes.
#include "models/uncooled_c/model_10c1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/frame/camera_fixture.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/sony_i2c_sim_test.h"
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

class Model10C1DriverTest : public uncooled_a::testing::SonyI2cSimTest<uncooled_a::CUa3054, uncooled_a::Row3054>,
                            public ::testing::WithParamInterface<Record10C1> {
 protected:
  uncooled_a::CUa3054& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel10C1); }
  const OstrelResolution& Size(uint8_t r) const { return Models().at(GetParam().record)->info.res[r]; }
};

TEST_P(Model10C1DriverTest, OpensWithoutReadsAndReadsTheVersionWordOnEveryCall) {
  ASSERT_EQ(Models().at(GetParam().record)->pid0, GetParam().usb3 ? 0x10C1 : 0x10CE);
  uncooled_a::CUa3054& d = OpenRecord();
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
  uncooled_a::CUa3054& d = *(OpenWithAnswers(GetParam().record, GetParam().model, kCModel10C1, 0x3054, 0x66) == S_OK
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
      uncooled_a::CUa3054& d = OpenRecord();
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
  uncooled_a::CUa3054& d = OpenRecord();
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

// ---- Camera 1596: the same sensor through the FPGA's bridge ---------------------------------

using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using WriteList = std::vector<std::pair<uint32_t, uint32_t>>;

// The bridge's FPGA row of sensor register `reg`: 0x1000 + page, address low byte << 8 | data.
constexpr std::pair<uint32_t, uint32_t> Bridged(uint16_t reg, uint8_t data) {
  return {0x1000u + uint32_t((reg >> 8) - 0x2E), uint32_t((reg & 0xFF) << 8 | data)};
}

TEST(Model1596Arithmetic, ExposureRegionsAndLineLengths) {
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t index;
    ShutterTiming want;
  } exposures[] = {
      {"index 1: 1000 us at 720 (24.609)", 1000, 720, 1, {34, 550, 515}},
      {"index 0: 1000 us at 816", 1000, 816, 0, {30, 1000, 969}},
      {"index 0: 993 lines still count back", 32927, 816, 0, {993, 1000, 6}},
      {"index 0: 994 lines stretch the frame", 32960, 816, 0, {994, 1002, 8}},
      {"15 s at 408", 15000000, 408, 0, {904743, 904751, 8}},
      {"8 us, the shortest, at 408: one line", 8, 408, 0, {1, 1000, 998}},
      {"line length 0", 10000, 0, 0, {1, 1000, 998}},
      {"line length 0 at index 1", 10000, 0, 1, {1, 550, 548}},
  };
  for (const auto& c : exposures) {
    SCOPED_TRACE(c.name);
    // No bin/skip choice: the skip flag changes nothing.
    EXPECT_EQ(uncooled_a::Exposure3054(kCModel1596, c.t, c.l, c.index, false, 960), c.want);
    EXPECT_EQ(uncooled_a::Exposure3054(kCModel1596, c.t, c.l, c.index, true, 960), c.want);
  }
  // The shutter's bits 16-23 and the gain code's bits 8-15 are kept whole.
  EXPECT_EQ(PairsOf(ShutterList3054(0x123456, kCModel1596.sensor)),
            (Pairs{{0x3001, 1}, {0x3020, 0x56}, {0x3021, 0x34}, {0x3022, 0x12}, {0x3001, 0}}));
  const struct {
    uint32_t gain, low, high;
  } gains[] = {{50, 0, 0}, {100, 0, 0}, {200, 60, 0}, {30000, 0xEF, 1}};
  for (const auto& c : gains) {
    SCOPED_TRACE(::testing::Message() << "gain " << c.gain);
    EXPECT_EQ(PairsOf(GainList3054(c.gain, kCModel1596.sensor)),
              (Pairs{{0x3001, 1}, {0x3014, c.low}, {0x3015, c.high}, {0x3001, 0}}));
  }
  // x, y, w + 16, h + 16 with three high bits each.
  EXPECT_EQ(PairsOf(SensorWindow3054(320, 122, 1000, 770, kCModel1596.sensor)),
            (Pairs{{0x303C, 0xE8}, {0x303D, 3}, {0x3038, 0x02}, {0x3039, 3}, {0x303E, 0x50}, {0x303F, 1},
                   {0x303A, 0x8A}, {0x303B, 0}}));
  // Index 1 is the half-size read-out whatever the version word.
  EXPECT_EQ(PairsOf(uncooled_a::ReadoutCameraList3054(kCModel1596, 1, false, 0)),
            (Pairs{{0x2000, 1}, {0x4000, 0}, {0x5000, 1000}}));
  EXPECT_EQ(PairsOf(uncooled_a::ReadoutSensorList3054(kCModel1596, 1, false)),
            (Pairs{{0x3005, 1}, {0x3006, 0x33}, {0x3007, 0}, {0x3009, 0x11}}));
  const struct {
    RoiRect in;
    uint8_t index;
    RoiRect want;
  } regions[] = {{{0, 0, 0, 0}, 0, {0, 0, 1280, 960}}, {{1, 3, 101, 7}, 0, {0, 2, 320, 122}},
                 {{1200, 900, 1210, 905}, 0, {892, 786, 1212, 906}}, {{5, 3, 101, 51}, 1, {4, 2, 104, 52}}};
  for (const auto& c : regions) EXPECT_EQ(uncooled_a::AlignRoi3054(c.in, c.index), c.want);
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t width, want;
  } lines[] = {
      {0, false, 0, false, 1280, 4200}, {0, false, 0, true, 1280, 8400}, {2, true, 0, false, 1000, 360},
      {1, true, 0, false, 1280, 520},   {0, true, 0, false, 1280, 816},  {0, true, 1, false, 640, 720},
      {2, true, 1, true, 640, 360},     {1, false, 0, false, 1280, 3152}, {2, false, 1, true, 640, 1920},
      {3, false, 0, false, 1280, 408},  {3, false, 0, true, 1280, 816},  {3, false, 1, true, 640, 816},
      {3, true, 0, true, 1280, 408},
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " usb3 " << c.usb3 << " index " << int(c.index)
                                      << " deep " << c.deep);
    EXPECT_EQ(uncooled_a::LineLength3054(kCModel1596, c.level, c.usb3, c.index, false, c.deep, c.width), c.want);
  }
}

TEST(Model1596Arithmetic, SensorPairsBecomeBridgeRowsByPage) {
  const uint16_t pairs[] = {0x3003, 0x01, 0x3128, 0x1E, 0x320C, 0xCF, 0xFFFF, 10, 0x30FF, 0xFF};
  EXPECT_EQ(PairsOf(uncooled_a::BridgedList3054(kCModel1596, pairs)),
            (Pairs{{0x1002, 0x0301}, {0x1003, 0x281E}, {0x1004, 0x0CCF}, {0xFFFF, 10}, {0x1002, 0xFFFF}}));
  EXPECT_EQ(uncooled_a::BridgedList3054(kCModel1596, pairs).triples()[3].target, kTargetWait);
  // 10C1 reaches its sensor over the sensor's own bus.
  EXPECT_EQ(kCModel10C1.bridge, nullptr);
}

const Record10C1 kRecords1596[] = {{"M1596", 860, "SIM-M1596", true}, {"M1596_USB2", 861, "SIM-M1596-USB2", false}};

class Model1596DriverTest : public uncooled_a::testing::SonyI2cSimTest<uncooled_a::CUa3054, uncooled_a::Row3054>,
                            public ::testing::WithParamInterface<Record10C1> {
 protected:
  uncooled_a::CUa3054& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel1596); }
  const OstrelResolution& Size(uint8_t r) const { return Models().at(GetParam().record)->info.res[r]; }
  // What sensor register `reg` received through the bridge since `mark`.
  Values BridgedValues(size_t mark, uint16_t reg) const {
    return SensorValues(mark, uint32_t((reg >> 8) - 0x2E) << 8 | (reg & 0xFF));
  }
  // A camera whose FPGA answers `id` at 0xFF00 (and nothing else), opened; the fixture
  // keeps the profile the camera views.
  uncooled_a::CUa3054& OpenWithIdentity(uint16_t id) {
    identity_[0] = {camsim::Space::kRegister, 0xFF00, camsim::ResponderKind::kConstant, id};
    profile_ = *camsim::FindProfile(GetParam().model);
    profile_.responders = identity_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<uncooled_a::CUa3054>(kCModel1596, Models().at(GetParam().record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  // Two frames of index `r`'s size with the 12 bytes behind each, and nothing the
  // camera does not know since the open.
  void ExpectTwoFrames(uncooled_a::CUa3054& d, uint8_t r, bool deep) {
    ASSERT_NE(d.FrameRead().trailer, nullptr);
    EXPECT_EQ(d.FrameRead().trailer->length, 12u);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(ReadFrames(d, 2, Size(r).width, Size(r).height, deep ? 2 : 1, buffer_, 12).size(), 2u);
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 2u);
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  }

 private:
  camsim::Responder identity_[1] = {};
  camsim::Profile profile_{};
};

TEST_P(Model1596DriverTest, OpensWithTheVersionWordAndAnswersItOnEveryCall) {
  ASSERT_EQ(Models().at(GetParam().record)->pid0, GetParam().usb3 ? 0x1596 : 0x1597);
  uncooled_a::CUa3054& d = OpenRecord();
  EXPECT_EQ(Reads(0, 0xFE00), 2u);  // a register read is two requests
  EXPECT_EQ(Reads(0, 0xFF00), 0u);  // the identification waits for the start
  EXPECT_TRUE(Writes(0).empty());
  const size_t mark = cam->trace().Mark();
  for (int call = 0; call < 2; ++call) {
    uint16_t version = 0;
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0210);
  }
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterRead), 0u);
  EXPECT_EQ(d.ReadFpgaVersion(nullptr), E_POINTER);
  // No I/O part: the base's answers.
  EXPECT_EQ(d.SoftwareTrigger(3), HRESULT(0x80004001));
  EXPECT_EQ(d.SetBandwidth(50, true), HRESULT(0x80004001));
  EXPECT_EQ(d.SetSequencerMode(1), HRESULT(0x80004001));
  EXPECT_EQ(d.GetMaxFrameRate(), 0u);
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The sensor is held in standby before the wait; nothing else reaches it when the FPGA
// never answers 0x230B, not even at stop.
TEST_P(Model1596DriverTest, AnotherIdentificationFailsTheStartAfterTwoSeconds) {
  uncooled_a::CUa3054& d = OpenWithIdentity(0x230A);
  const size_t mark = cam->trace().Mark();
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
  EXPECT_GE(win::SteadyMs() - start, 2000u);
  EXPECT_GE(Reads(mark, 0xFF00), 2u * 60u);
  EXPECT_EQ(Writes(mark), (WriteList{Bridged(0x3003, 1)}));
  const size_t stop = cam->trace().Mark();
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Writes(stop), (WriteList{{0x0A00, 0}, {0x0A00, 0}}));
}

TEST_P(Model1596DriverTest, StartsAtBothIndexesAndDepthsWithFrames) {
  for (uint8_t r = 0; r < 2; ++r) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(r) << " format " << int(format));
      const bool deep = format != 0;
      uncooled_a::CUa3054& d = OpenRecord();
      d.m_pixel_format = format;
      DeepFrames(deep);
      ASSERT_EQ(d.StartCamera(r), S_OK);
      EXPECT_EQ(I2cWrites(0), 0u);  // nothing over the sensor's own bus
      // Held before the identification, again after it, released after standby off.
      EXPECT_EQ(BridgedValues(0, 0x3003), (Values{1, 1, 0}));
      EXPECT_EQ(BridgedValues(0, 0x3000), Values{0});
      EXPECT_EQ(BridgedValues(0, 0x3016), Values{0x08});
      EXPECT_EQ(BridgedValues(0, 0x329B), Values{0xE1});
      EXPECT_EQ(BridgedValues(0, 0x31ED), Values{0x38});
      EXPECT_TRUE(BridgedValues(0, 0x30B8).empty());
      EXPECT_EQ(BridgedValues(0, 0x3054), Values{0x67});
      // The identification list's 0x3007, then the read-out mode's.
      EXPECT_EQ(BridgedValues(0, 0x3007), (Values{0x40, r == 0 ? 0x40u : 0u}));
      EXPECT_EQ(BridgedValues(0, 0x3006), Values{r == 0 ? 0u : 0x33u});
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{r});
      EXPECT_EQ(Reg(0xA200), Size(r).width / 4);
      EXPECT_EQ(Reg(0xA400), Size(r).height);
      const uint32_t l = uncooled_a::LineLength3054(kCModel1596, d.m_speed, GetParam().usb3, r, false, deep, 1280);
      EXPECT_EQ(Reg(0x8000), l);
      const ShutterTiming t = uncooled_a::Exposure3054(kCModel1596, 200, l, r, false, 960);
      EXPECT_EQ(BridgedValues(0, 0x3020).back(), t.shutter & 0xFF);
      EXPECT_EQ(Frame(), t.frame);
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));
      ExpectTwoFrames(d, r, deep);
      Unplug();
    }
  }
}

TEST_P(Model1596DriverTest, ExposureGainAndRegionAreEachOneListAndStopHoldsTheSensor) {
  uncooled_a::CUa3054& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const ShutterTiming t = uncooled_a::Exposure3054(kCModel1596, 10000, d.line_length(), 0, false, 960);
  EXPECT_EQ(Writes(mark),
            (WriteList{Bridged(0x3001, 1), Bridged(0x3020, uint8_t(t.shutter)), Bridged(0x3021, uint8_t(t.shutter >> 8)),
                       Bridged(0x3022, uint8_t(t.shutter >> 16)), Bridged(0x3001, 0), {0x4000, t.frame >> 16},
                       {0x5000, t.frame & 0xFFFF}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Writes(mark),
            (WriteList{Bridged(0x3001, 1), Bridged(0x3014, 60), Bridged(0x3015, 0), Bridged(0x3001, 0)}));
  const RoiRect a = d.AlignRoi({1, 3, 101, 7});
  uncooled_a::testing::ExpectRect(a, {0, 2, 320, 122});
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(a);
  const WriteList region = Writes(mark);
  ASSERT_GE(region.size(), 13u);
  EXPECT_EQ(WriteList(region.begin(), region.begin() + 13),
            (WriteList{Bridged(0x303C, 0), Bridged(0x303D, 0), Bridged(0x3038, 2), Bridged(0x3039, 0),
                       Bridged(0x303E, 0x50), Bridged(0x303F, 1), Bridged(0x303A, 0x88), Bridged(0x303B, 0),
                       {0xA200, 80}, {0xA400, 120}, {0xA600, 2}, {0xA800, 22}, {0x8000, d.line_length()}}));
  EXPECT_EQ(d.window_width(), 320u);
  EXPECT_EQ(d.window_height(), 120u);
  // The line length follows the narrower window, and the exposure the line length.
  EXPECT_EQ(d.line_length(), uncooled_a::LineLength3054(kCModel1596, d.m_speed, GetParam().usb3, 0, false, false, 320));
  EXPECT_EQ(ValuesOf(mark, 0x5000).size(), 1u);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}, {0x0A00, 0}, Bridged(0x3003, 1)}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused row ends the exposure's list and is answered: no frame length after it.
// A refused set-up row ends the start before the depth; a refused identification pair
// ends only its list, and the start goes on.
TEST_P(Model1596DriverTest, RefusedWrites) {
  uncooled_a::CUa3054& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_after = 2;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(20000)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x4000).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x5000).empty());
  ExpectARefusedStartTableWriteEndsTheStart(d, 0x0254);  // 0x3054 of the list after the depth
  // The hold, the two reads of 0xFF00, 0x3003 = 1, the 39 set-up rows and the depth.
  mark = cam->trace().Mark();
  faults.stall_after = 44;
  cam->SetFaults(faults);
  EXPECT_EQ(d.InitSensor(), S_OK);
  cam->SetFaults({});
  EXPECT_TRUE(BridgedValues(mark, 0x3054).empty());
  EXPECT_EQ(BridgedValues(mark, 0x3000), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1596DriverTest, ::testing::ValuesIn(kRecords1596),
                         [](const ::testing::TestParamInfo<Record10C1>& info) { return info.param.name; });

// ---- Through the exported C API -----------------------------------------------------------

// No trigger input and no trigger flag: the software mode is the camera object's
// emulation, and the external mode is refused (the trigger modes of every record are
// checked through the exported API by models_export_flow_test).
TEST(Model10C1Records, CarryNoTriggerFlag) {
  for (const Record10C1& r : kRecords10C1) EXPECT_EQ(Models().at(r.record)->info.flag & 0x180000, 0u) << r.model;
  for (const Record10C1& r : kRecords1596) EXPECT_EQ(Models().at(r.record)->info.flag & 0x180000, 0u) << r.model;
}

}  // namespace
}  // namespace ostrel::models::uncooled_c
