// Cameras 1176 and 1178 (720 x 540 on the 0x287A sensor): their arithmetic against the
// cameras' numbers (exposure with a zero line length, past 32 bits and at the 32-bit
// edge, gain, black level, line lengths, window words, regions, the start and depth
// rows, the sensor thermometer's conversion with its saturation), then the driver on
// all four records' simulated cameras: the open on chip id 0x287A, the start at 8 bits
// and deep with frames, exposure, gain, speed, black level, the depth switch without a
// restart, regions, the sensor thermometer (a refused pulse, a read not done, a hostile
// reading), the trigger, stop and a refused start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "base/sensor/sensor_temperature.h"
#include "models/uncooled_b/frame_count_test_support.h"
#include "models/uncooled_b/model_1176.h"
#include "models/common/variant_sim_test_support.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using uncooled_a::ShutterTiming;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model1176Arithmetic, ExposureCountsBackFromTheWindow) {
  const struct {
    const char* name;
    uint32_t t, l, height;
    ShutterTiming want;
  } cases[] = {
      {"1 ms at the deep USB 3 line", 1000, 384, 540, {188, 586, 398}},
      {"570 lines: the last below the frame less 15", 570, 72, 540, {570, 586, 16}},
      {"571 lines: shutter 15, frame lines + 15", 571, 72, 540, {571, 586, 15}},
      {"572 lines stretch the frame", 572, 72, 540, {572, 587, 15}},
      {"a smaller window shortens the frame", 1000, 384, 32, {188, 203, 15}},
      {"a 32-line window", 100, 384, 32, {19, 78, 59}},
      {"0 us is one line", 0, 234, 540, {1, 586, 585}},
      {"line length 0 divides nothing", 1000, 0, 540, {1, 586, 585}},
      {"lines past 32 bits count as one", 0xFFFFFFFFu, 1, 540, {1, 586, 585}},
      {"1000 s", 1000000000u, 234, 540, {307692308, 307692323, 15}},
      {"the frame saturates at 32 bits", 954437174u, 16, 540, {4294967283u, 0xFFFFFFFFu, 15}},
      {"just below the saturation", 954437173u, 16, 540, {4294967279u, 4294967294u, 15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure230b(kCModel1176, c.t, c.l, 0, c.height), c.want);
  }
  EXPECT_EQ(PairsOf(HeldExposureList(kCModel1176, {100, 0x12345678, 0xFABCDE})),
            (Pairs{{0x3008, 1}, {0x308D, 0xDE}, {0x308E, 0xBC}, {0x308F, 0xA}, {0x4000, 0x1234}, {0x5000, 0x5678},
                   {0x3008, 0}}));
}

TEST(Model1176Arithmetic, GainBlackLevelAndLineLengths) {
  // 0.1 dB steps; below unity (0 included) unity's code, never a negative logarithm.
  const struct {
    uint32_t gain, low, high;
  } gains[] = {{100, 0, 0}, {200, 60, 0}, {1000, 200, 0}, {50, 0, 0}, {0, 0, 0}, {3000, 0x27, 1}};
  for (const auto& c : gains) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(GainList1176(c.gain)), (Pairs{{0x3008, 1}, {0x3204, c.low}, {0x3205, c.high}, {0x3008, 0}}));
  }
  EXPECT_EQ(PairsOf(BlackLevelList1176(0xABC)), (Pairs{{0x3008, 1}, {0x3254, 0xBC}, {0x3255, 0x0A}, {0x3008, 0}}));
  EXPECT_EQ(PairsOf(BlackLevelList1176(0x1FFF)), (Pairs{{0x3008, 1}, {0x3254, 0xFF}, {0x3255, 0x0F}, {0x3008, 0}}));
  const struct {
    uint16_t level;
    bool usb3, deep;
    uint32_t want;
  } lines[] = {{0, true, false, 936},  {0, true, true, 1536},  {1, true, false, 468},   {1, true, true, 768},
               {2, true, false, 234},  {2, true, true, 384},   {3, true, true, 234},    {0, false, false, 2944},
               {0, false, true, 5888}, {1, false, false, 1936}, {1, false, true, 3872}, {2, false, false, 1472},
               {2, false, true, 2944}, {3, false, true, 234},  {9, false, false, 234}};
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2")
                                      << (c.deep ? " deep" : " 8 bits"));
    EXPECT_EQ(LineLength1176(c.level, c.usb3, c.deep), c.want);
  }
}

TEST(Model1176Arithmetic, WindowAndRegions) {
  EXPECT_EQ(PairsOf(SensorWindow1176(720, 540, 0, 0)),
            (Pairs{{0x3310, 0}, {0x3311, 0}, {0x3312, 0}, {0x3313, 0}, {0x3314, 0xE0}, {0x3315, 2}, {0x3316, 0x24},
                   {0x3317, 2}}));
  EXPECT_EQ(PairsOf(CameraWindow230b(kCModel1176, 720, 540, 0, 0, 0)),
            (Pairs{{0xA200, 180}, {0xA400, 540}, {0xA600, 2}, {0xA800, 11}}));
  EXPECT_EQ(PairsOf(SensorWindow1176(260, 32, 460, 508)),
            (Pairs{{0x3310, 0xCC}, {0x3311, 1}, {0x3312, 0xFC}, {0x3313, 1}, {0x3314, 0x14}, {0x3315, 1}, {0x3316, 40},
                   {0x3317, 0}}));
  EXPECT_EQ(PairsOf(CameraWindow230b(kCModel1178, 260, 32, 460, 508, 0)),
            (Pairs{{0xA200, 65}, {0xA400, 32}, {0xA600, 2}, {0xA800, 12}}));
  const struct {
    RoiRect in, want;
  } regions[] = {
      {{0, 0, 0, 0}, {0, 0, 720, 540}},
      {{0, 10, 0, 20}, {0, 8, 260, 40}},            // grid, then the smallest width and height
      {{710, 530, 720, 540}, {460, 508, 720, 540}},  // grown toward the side with room
      {{101, 102, 499, 301}, {100, 100, 500, 304}},  // the grid of 4 on every edge
  };
  for (const auto& c : regions) {
    const RoiRect got = AlignRoi230b(kCModel1176, c.in, 0);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
}

// trunc((246.312 - raw x 0.304) x 10), saturated to 16 bits: a raw value the sensor
// never gives comes out at -32768, which no plausible-range check takes, where the
// plain 16-bit cast of 0xFFFF's -196763 would read a believable -15.5 degrees.
TEST(Model1176Arithmetic, SensorThermometerSaturatesInsteadOfWrapping) {
  const struct {
    uint16_t raw;
    int16_t want;
  } cases[] = {{810, 0}, {0, 2463}, {728, 250}, {1000, -576}, {11500, -32496},
               {11600, -32768}, {0xFFFF, -32768}, {0x8000, -32768}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(SensorTemperatureFromRaw(c.raw), c.want);
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::CountRecord<Board230bRow>;

const Record kRecords[] = {
    {"M1176", 758, "SIM-M1176", &kCModel1176, true},
    {"M1176_USB2", 759, "SIM-M1176-USB2", &kCModel1176, false},
    {"M1178", 760, "SIM-M1178", &kCModel1178, true},
    {"M1178_USB2", 761, "SIM-M1178-USB2", &kCModel1178, false},
};

class Model1176DriverTest : public testing::FrameCountSimTest<CBoard230bModel, Board230bRow> {
 protected:
  // The stream's start: the start-up, then the sensor part's trigger restart, which
  // these cameras leave to the base (it answers 1).
  CBoard230bModel& Started(uint8_t format) {
    CBoard230bModel& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.StartSensor(), S_FALSE);
    return d;
  }
  // The record's camera with its thermometer bytes answering `low` and `high` (status in
  // the high byte where set).
  CBoard230bModel& OpenWithThermometer(uint32_t low, uint32_t high) {
    profile_ = *camsim::FindProfile(GetParam().model);
    // The profile's other answers (the chip id's among them) stay.
    responders_.clear();
    for (const camsim::Responder& r : profile_.responders)
      if (r.address != 0x301E && r.address != 0x301F) responders_.push_back(r);
    responders_.push_back({camsim::Space::kSonyI2c, 0x301E, camsim::ResponderKind::kConstant, low});
    responders_.push_back({camsim::Space::kSonyI2c, 0x301F, camsim::ResponderKind::kConstant, high});
    profile_.responders = responders_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CBoard230bModel>(*GetParam().row, Models().at(GetParam().record), config.get(),
                                          sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    return *driver;
  }
  // The sensor registers request 0x27 read since `mark`, in order.
  std::vector<uint32_t> SensorReads(size_t mark) const {
    std::vector<uint32_t> out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
      if (op.request == 0x27) out.push_back(op.wire_index);
    return out;
  }
  uint32_t ExpectedLine(uint16_t level, bool deep) const { return LineLength1176(level, GetParam().usb3, deep); }
  camsim::Profile profile_{};
  std::vector<camsim::Responder> responders_;
};

TEST_P(Model1176DriverTest, OpensOnItsChipIdAndAWrongOneWritesNothing) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_STREQ(r.family, GetParam().row == &kCModel1176 ? "M1176" : "M1178");
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  EXPECT_TRUE(FollowsFamily230bFrame(GetParam().row->frame));
  CBoard230bModel& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(d.line_length(), kInitialLine1176);
  EXPECT_EQ(d.mode0_height(), kHeight1176);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  // The 0x273A neighbour fails the open with nothing written.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x273A, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

TEST_P(Model1176DriverTest, StartsAtBothDepthsWithFrames) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    const uint32_t d300c = deep ? 1 : 2;
    CBoard230bModel& d = Started(format);
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(I2cValues(0, 0x3089), Values{0x80});
    EXPECT_EQ(I2cValues(0, 0x308C), Values{0x0C});
    EXPECT_EQ(I2cValues(0, 0x300C), (Values{d300c, d300c}));  // in the set-up list and once more
    EXPECT_EQ(I2cValues(0, 0x3016), (Values{d300c, d300c}));
    EXPECT_EQ(I2cValues(0, 0x3182), Values{deep ? 4u : 1u});
    EXPECT_EQ(I2cValues(0, 0x3005), Values{0x21});
    EXPECT_EQ(I2cValues(0, 0x3300), Values{0x03});
    EXPECT_EQ(I2cValues(0, 0x3314), Values{(720 + 16) & 0xFF});
    EXPECT_EQ(Reg(0xA200), 180u);
    EXPECT_EQ(Reg(0xA400), 540u);
    EXPECT_EQ(Reg(0xA600), 2u);
    EXPECT_EQ(Reg(0xA800), GetParam().row->full_row);
    EXPECT_EQ(Reg(0x8000), ExpectedLine(d.m_speed, deep));
    EXPECT_EQ(I2cValues(0, 0x3000), Values{0});
    EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
    EXPECT_EQ(ReadFrames(d, 2, 720, 540, deep ? 2 : 1, buffer_, 4).size(), 2u);
    const size_t mark = cam->trace().Mark();
    d.StopCamera();
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
    EXPECT_EQ(I2cValues(mark, 0x3000), Values{1});
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Model1176DriverTest, ExposureGainSpeedAndBlackLevel) {
  CBoard230bModel& d = Started(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const ShutterTiming x = Exposure230b(kCModel1176, 1000, d.line_length(), 0, 540);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
  EXPECT_EQ(I2cValues(mark, 0x308D), Values{x.shutter & 0xFF});
  EXPECT_EQ(I2cValues(mark, 0x3008), (Values{1, 0}));
  const auto ops = cam->trace().Since(mark);
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.back().address, 0x3008u);  // the release after the frame length
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);  // a long one: shutter 15, frame past 16 bits
  EXPECT_EQ(I2cValues(mark, 0x308D), Values{15});
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), Exposure230b(kCModel1176, 2000000, d.line_length(), 0, 540).frame);
  mark = cam->trace().Mark();
  for (const uint16_t gain : {200, 50, 0}) ASSERT_EQ(d.SetExpoGainInternal(gain), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3204), (Values{60, 0, 0}));
  mark = cam->trace().Mark();
  for (uint16_t level = 0; level < 4; ++level) ASSERT_EQ(d.SetSpeed(level, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), (Values{ExpectedLine(0, false), ExpectedLine(1, false), ExpectedLine(2, false), 234}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(0x123), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3254), Values{0x23});
  EXPECT_EQ(I2cValues(mark, 0x3255), Values{0x01});
  // No conversion gain and no bin/skip readout: the sensor base's answers, nothing sent.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetConversionGain(1), E_NOTIMPL);
  EXPECT_EQ(static_cast<Cam&>(d).SetBinSkipMode(1), E_NOTIMPL);  // the driver's slot, if any
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A depth change rewrites the depth rows and the line length inside the legacy stop and
// start; the sensor is not started again.
TEST_P(Model1176DriverTest, DepthSwitchRewritesOnlyTheDepthRows) {
  CBoard230bModel& d = Started(0);
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(I2cValues(mark, 0x3182), Values{4});
  EXPECT_EQ(I2cValues(mark, 0x300C), Values{1});
  EXPECT_EQ(I2cValues(mark, 0x3016), Values{1});
  EXPECT_EQ(I2cValues(mark, 0x3008).front(), 1u);
  EXPECT_TRUE(I2cValues(mark, 0x3089).empty());
  EXPECT_TRUE(I2cValues(mark, 0x3005).empty());
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{ExpectedLine(d.m_speed, true)});
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(ReadFrames(d, 1, 720, 540, 2, buffer_, 4).size(), 1u);
  d.m_pixel_format = 0;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(false);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{0});
  EXPECT_EQ(I2cValues(mark, 0x3182), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{ExpectedLine(d.m_speed, false)});
  EXPECT_EQ(ReadFrames(d, 1, 720, 540, 1, buffer_, 4).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The start's set-up list and the depth switch's rows in the order they go, at 8 bits
// and deep.
TEST_P(Model1176DriverTest, StartAndDepthRowsGoInTheirOrder) {
  constexpr camsim::Space kI2c = camsim::Space::kSonyI2c, kFpga = camsim::Space::kRegister;
  using Writes = std::vector<camsim::SpacedWrite>;
  // The writes from the first of `first` on, as many as `want` holds.
  const auto from = [](const Writes& all, const camsim::SpacedWrite& first, size_t n) {
    const auto at = std::find(all.begin(), all.end(), first);
    return Writes(at, at + std::min<ptrdiff_t>(ptrdiff_t(n), all.end() - at));
  };
  const struct {
    bool deep;
    Writes start, depth;
  } cases[] = {
      {true,
       {{kI2c, 0x300C, 1}, {kI2c, 0x300D, 0x28}, {kI2c, 0x3010, 0x4A}, {kI2c, 0x3011, 2}, {kI2c, 0x3016, 1},
        {kI2c, 0x30AF, 0x0D}, {kI2c, 0x3182, 4}, {kI2c, 0x321A, 0}, {kI2c, 0x3005, 0x21}, {kI2c, 0x300C, 1},
        {kI2c, 0x3016, 1}},
       {{kI2c, 0x3008, 1}, {kFpga, 0x0200, 1}, {kI2c, 0x3182, 4}, {kI2c, 0x300C, 1}, {kI2c, 0x3016, 1},
        {kI2c, 0x3008, 0}}},
      {false,
       {{kI2c, 0x300C, 2}, {kI2c, 0x300D, 0x28}, {kI2c, 0x3010, 0x4A}, {kI2c, 0x3011, 2}, {kI2c, 0x3016, 2},
        {kI2c, 0x30AF, 0x0D}, {kI2c, 0x3182, 1}, {kI2c, 0x321A, 0}, {kI2c, 0x3005, 0x21}, {kI2c, 0x300C, 2},
        {kI2c, 0x3016, 2}},
       {{kI2c, 0x3008, 1}, {kFpga, 0x0200, 0}, {kI2c, 0x3182, 1}, {kI2c, 0x300C, 2}, {kI2c, 0x3016, 2},
        {kI2c, 0x3008, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deep ? "deep" : "8 bits");
    CBoard230bModel& d = Started(c.deep ? 2 : 0);
    EXPECT_EQ(from(cam->trace().WritesSince(0), c.start.front(), c.start.size()), c.start);
    // The switch to the other depth and back.
    d.m_pixel_format = c.deep ? 0 : 2;
    d.SetHighBitDepth(!c.deep);
    d.m_pixel_format = c.deep ? 2 : 0;
    const size_t mark = cam->trace().Mark();
    d.SetHighBitDepth(c.deep);
    EXPECT_EQ(from(cam->trace().WritesSince(mark), c.depth.front(), c.depth.size()), c.depth);
    Unplug();
  }
}

TEST_P(Model1176DriverTest, RegionsFollowTheWindow) {
  CBoard230bModel& d = Started(0);
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({0, 10, 0, 20}));
  EXPECT_EQ(I2cValues(mark, 0x3312), Values{8});
  EXPECT_EQ(I2cValues(mark, 0x3314), Values{(260 + 16) & 0xFF});
  EXPECT_EQ(Reg(0xA200), 65u);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(d.mode0_height(), 32u);
  EXPECT_FALSE(ValuesOf(mark, 0x5000).empty());  // the exposure re-applied
  ASSERT_EQ(d.SetExpoTimeInternal(100), S_OK);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), 32u + 46);
  EXPECT_EQ(ReadFrames(d, 1, 260, 32, 1, buffer_, 4).size(), 1u);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 180u);
  EXPECT_EQ(d.mode0_height(), 540u);
  EXPECT_EQ(I2cValues(mark, 0x3316), Values{(540 + 8) & 0xFF});
}

// The sensor's thermometer: the 0x301D pulse, then the low and the high byte.
TEST_P(Model1176DriverTest, ReadsTheSensorsOwnThermometer) {
  {
    CBoard230bModel& d = OpenRecord();
    cam->SetTemperatureEighths(200);  // 25.0 degrees: raw 728
    const size_t mark = cam->trace().Mark();
    int16_t tenths = 1234;
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(tenths, 250);
    EXPECT_EQ(I2cValues(mark, 0x301D), (Values{1, 0}));
    EXPECT_EQ(SensorReads(mark), (std::vector<uint32_t>{0x301E, 0x301F}));
    EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
    // A refused pulse answers and reads nothing.
    camsim::Faults faults;
    faults.stall_request = 0x26;
    cam->SetFaults(faults);
    const size_t refused = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
    cam->SetFaults({});
    EXPECT_TRUE(SensorReads(refused).empty());
    EXPECT_EQ(tenths, 250);
    Unplug();
  }
  {
    // The low byte's read not done (status 5): E_FAIL, logged, the high byte never read.
    ostrel::testing::CollectedTrace lines;
    CBoard230bModel& d = OpenWithThermometer(0x05D8, 0x02);
    const size_t mark = cam->trace().Mark();
    int16_t tenths = 1234;
    EXPECT_EQ(d.GetTemperature(&tenths), E_FAIL);
    EXPECT_EQ(tenths, 1234);
    EXPECT_EQ(SensorReads(mark), (std::vector<uint32_t>{0x301E}));
    EXPECT_EQ(lines.Count("bReadSonyI2C: err, 0xd8"), 1u);
    Unplug();
  }
  {
    // The high byte's read not done: E_FAIL after both reads.
    CBoard230bModel& d = OpenWithThermometer(0xD8, 0x0502);
    int16_t tenths = 1234;
    EXPECT_EQ(d.GetTemperature(&tenths), E_FAIL);
    EXPECT_EQ(tenths, 1234);
    Unplug();
  }
  // A hostile reading saturates: the camera object's range check then refuses it.
  CBoard230bModel& d = OpenWithThermometer(0xFF, 0xFF);
  int16_t tenths = 1234;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, INT16_MIN);
}

// Into software trigger: the count 0 and a stream reset; a count of 3 releases three
// frames; a start in trigger mode leaves the stream off; back to video it runs.
TEST_P(Model1176DriverTest, TriggerModeAndSoftwareTrigger) {
  CBoard230bModel& d = Started(0);
  d.m_trigger_mode.store(1);
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  EXPECT_EQ(StreamResets(mark), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  EXPECT_EQ(ReadFrames(d, 3, 720, 540, 1, buffer_, 4).size(), 3u);
  d.StopCamera();
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
  d.m_trigger_mode.store(0);
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(ReadFrames(d, 1, 720, 540, 1, buffer_, 4).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused clock row ends the start with the failure: no set-up, window or frame count.
TEST_P(Model1176DriverTest, ARefusedClockRowFailsTheStart) {
  CBoard230bModel& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_after = 2;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  const HRESULT hr = d.StartCamera(0);
  cam->SetFaults({});
  EXPECT_TRUE(FAILED(hr));
  EXPECT_TRUE(I2cValues(mark, 0x3005).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xA200).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1176DriverTest, ::testing::ValuesIn(kRecords), testing::CountRecordName<Board230bRow>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
