// The 0x273A camera (Ua06): its arithmetic against the camera's numbers (exposure in
// both modes with a zero line length, line lengths by link, mode and depth, regions in
// both modes, the still switch's exposure), then the driver on both records' simulated
// cameras: open with the version byte, start in both modes and depths with frames,
// exposure, gain, speed, depth switch, regions counted from the bottom, the still switch
// into the full mode and back, temperature, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/common/chip_273a.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip273aArithmetic, ExposureInBothModes) {
  // The expected triples are lines, frame length and shutter. For the 32-line window, 100 us x
  // 73.84 / 288 is 25.64, rounded to 26 lines; the frame is 32 + 46 = 78 and the shutter 78 - 26 =
  // 52. A zero time, a zero line length and a count past 32 bits all come out as 1 line.
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t mode;
    uint32_t h;
    ShutterTiming want;
  } cases[] = {
      {"0 us, mode 0", 0, 736, 0, 1080, {1, 1126, 1125}},
      {"1000 us at 576", 1000, 576, 0, 1080, {128, 1126, 998}},       // 128.19 + 0.5
      {"past the frame", 10000, 576, 0, 1080, {1282, 1297, 15}},      // 1281.94 + 0.5
      {"mode 1 keeps 586 whatever H", 1000, 480, 1, 1080, {154, 586, 432}},
      {"mode 1 past its frame", 10000, 240, 1, 32, {3077, 3092, 15}},
      {"a 32-line window in mode 0", 100, 288, 0, 32, {26, 78, 52}},
      {"line length 0", 10000, 0, 0, 1080, {1, 1126, 1125}},
      {"line length 0, mode 1", 10000, 0, 1, 540, {1, 586, 585}},
      {"lines past 32 bits", 0xFFFFFFFFu, 1, 0, 1080, {1, 1126, 1125}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure273a(c.t, c.l, c.mode, c.h), c.want);
  }
}

TEST(Chip273aArithmetic, LineLengthsByLinkModeAndDepth) {
  // USB 2 deep values are doubled from the 8-bit column, as 2 x 1500 = 3000 at level 2 in mode 1.
  // The level 3 rows check the fallback past the table, where USB 3 stays at 660 even when deep.
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t mode;
    bool deep;
    uint32_t want;
  } cases[] = {
      {0, true, 0, false, 576},  {0, true, 0, true, 1152}, {0, true, 1, false, 480}, {0, true, 1, true, 792},
      {1, true, 0, true, 768},   {1, true, 1, true, 528},  {2, true, 0, false, 288}, {2, true, 1, true, 396},
      {0, false, 0, false, 5760}, {0, false, 0, true, 11520}, {1, false, 1, false, 2040}, {2, false, 1, true, 3000},
      {3, true, 0, true, 660},   {3, false, 0, false, 660}, {3, false, 1, true, 1320},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.level << (c.usb3 ? " USB 3" : " USB 2") << " mode " << int(c.mode)
                                      << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength273a(c.level, c.usb3, c.mode, c.deep), c.want);
  }
}

TEST(Chip273aArithmetic, RegionsAndTheStillExposure) {
  // In mode 0 the region at 1430, 1070 first rounds to 1424, 1068, then grows to 520 x 32. There
  // is no room to the right or below, so it extends to 920 and 1048. In mode 1 the region at 10,
  // 10 is rounded to 16 x 12 and stays that small.
  const struct {
    uint8_t mode;
    RoiRect in, want;
  } cases[] = {
      {1, {3, 3, 101, 101}, {0, 0, 104, 104}},   {0, {3, 3, 101, 101}, {0, 0, 520, 104}},
      {0, {0, 0, 0, 0}, {0, 0, 1440, 1080}},     {0, {1430, 1070, 1440, 1080}, {920, 1048, 1440, 1080}},
      {1, {10, 10, 20, 20}, {8, 8, 24, 20}},
  };
  for (const auto& c : cases) {
    const RoiRect got = AlignRoi273a(c.in, c.mode);
    // Compared as vectors so that a failure prints all four edges.
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
  EXPECT_EQ(StillExposure273a(10000, 0), 40000u);
  EXPECT_EQ(StillExposure273a(10000, 1), 2500u);
  EXPECT_EQ(StillExposure273a(0x7FFFFFFF, 0), 0xFFFFFFFFu);  // saturated, never wrapped short
}

// ---- Driver on the simulated cameras --------------------------------------------------------

struct Record {
  // Becomes the suffix of the test's name.
  const char* name;
  // Index into the model catalogue, which must point at the entry whose link matches usb3; the
  // open test checks this.
  size_t record;
  const char* model;
  bool usb3;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"Ua06_M11CE", 285, "SIM-M11CE", true}, {"Ua06_M11CE_USB2", 286, "SIM-M11CE-USB2", false}};

class Chip273aDriverTest : public cooled_a::testing::SensorWindowSimTest<CUa06, Row273a>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  CUa06& OpenRecord() { return Open(GetParam().record, GetParam().model, kUa06); }
  // The pixel format is set before StartCamera because the start list asks for the depth while it
  // runs. The checks are EXPECT, since ASSERT cannot be used in a function that returns a value.
  CUa06& Started(uint8_t resolution, uint8_t format) {
    CUa06& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  // Stream and driver are released before the simulated camera they use goes away. The next open
  // then begins with a fresh trace, so counts taken from position 0 cover a single start.
  void Unplug() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
  bool Usb3() const { return GetParam().usb3; }
};

TEST_P(Chip273aDriverTest, OpensOnItsChipIdWithTheVersionByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, Usb3());
  CUa06& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  size_t version_requests = 0;
  // Adds 1 for each operation whose request is 0x10, the version byte.
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kVendorRequest)) version_requests += op.request == 0x10;
  EXPECT_EQ(version_requests, 1u);
  EXPECT_EQ(d.GetCaps() & 0x20000u, 0x20000u);  // the byte reads 56
  // No speed has been applied yet, so this is still the member's initial value.
  EXPECT_EQ(d.line_length(), 736u);
  EXPECT_EQ(d.window_height(), 1080u);
  // A camera answering with another chip id must fail to open, and the next check shows that no
  // sensor page 2 word was sent to it.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kUa06, 0x287A, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(ValuesOf(0, 0x1002).empty());
}

TEST_P(Chip273aDriverTest, StartsInBothModesAndDepthsWithFrames) {
  for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != 0;
      const uint32_t w = resolution == 0 ? 1440 : 720, h = resolution == 0 ? 1080 : 540;
      CUa06& d = Started(resolution, format);
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(Sensor(0x0289), 0x80u);
      // Address 0x0E of page 0x12, sent as register 0x1012 with value 0x0E48 or 0x0E58.
      EXPECT_EQ(Sensor(0x120E), deep ? 0x48u : 0x58u);
      // The 8-bit set sends address 0x65 three times and never 0x69, so 0xFFFF here stands for an
      // address that was not written.
      EXPECT_EQ(Sensor(0x0369), deep ? 0xB0u : 0xFFFFu);
      // The last row of the second setup table, which shows that the table ran to its end.
      EXPECT_EQ(Sensor(0x03D0), 0xF4u);
      EXPECT_EQ(Sensor(0x02B0), 0x00u);
      EXPECT_EQ(Sensor(0x020D), resolution == 0 ? 0x00u : 0x22u);
      EXPECT_EQ(Sensor(0x0222), 0xF0u);
      // Out of standby; stopping puts a 1 back here.
      EXPECT_EQ(Sensor(0x0200), 0u);
      EXPECT_EQ(Reg(0xA200), w / 8);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0xA600), resolution == 0 ? 1u : 1u);  // (0 + 8) / 8 in the 2 x 2 mode
      EXPECT_EQ(Reg(0xA800), resolution == 0 ? 14u : 12u);
      EXPECT_EQ(d.window_height(), 1080u);  // only the full mode's window sets it
      EXPECT_EQ(Reg(0x8000), LineLength273a(d.m_speed, Usb3(), resolution, deep));
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      // The height passed matters in the full mode alone, as mode 1 has a fixed V0.
      const ShutterTiming x = Exposure273a(10000, d.line_length(), resolution, 1080);
      // The frame length is split over two registers, the high 16 bits in 0x4000 and the low 16 in
      // 0x5000.
      EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
      // Deep samples take two bytes each, and four more bytes follow every frame.
      EXPECT_EQ(ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 4).size(), 2u);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
      EXPECT_EQ(Sensor(0x0200, mark), 1u);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Chip273aDriverTest, GainSpeedDepthRegionAndTemperature) {
  CUa06& d = Started(0, 0);
  ASSERT_EQ(d.SetExpoGainInternal(5000), S_OK);
  EXPECT_EQ(Sensor(0x0404), 0x53u);
  EXPECT_EQ(Sensor(0x0405), 0x01u);
  // Set first because SetHighBitDepth takes its nine words from the current format, not from its
  // argument.
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Sensor(0x12A2, mark), 0x0Au);
  // Address 0x6A appears in the deep set alone, so this write proves which set was sent.
  EXPECT_EQ(Sensor(0x036A, mark), 0x01u);
  EXPECT_EQ(StreamResets(mark), 0u);  // the short form: no stream reset
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{Usb3() ? 1152u : 11520u});
  // Rows count from the bottom in the full mode.
  mark = cam->trace().Mark();
  // Bottom 540 puts the sensor's first row at 1080 - 540 = 540, or 0x021C, sent as low byte 0x1C
  // and high byte 0x02.
  d.WriteRoiRegisters({0, 0, 1440, 540});
  EXPECT_EQ(Sensor(0x0512, mark), 540u & 0xFF);
  EXPECT_EQ(Sensor(0x0513, mark), 540u >> 8);
  EXPECT_EQ(Reg(0xA400), 540u);
  EXPECT_EQ(d.window_height(), 540u);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 1440, 1080});
  // With bottom at 1080 the first row is 0.
  EXPECT_EQ(Sensor(0x0512, mark), 0u);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 2463);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// From the 2 x 2 video mode at 10 ms into the full mode: the still frames get 40 ms
// in the full mode's window; back to video at 10 ms they get 2.5 ms in the 2 x 2 mode.
TEST_P(Chip273aDriverTest, StillSwitchRescalesTheExposure) {
  CUa06& d = Started(1, 0);
  d.m_expo_min = 10000;  // no pipeline object: the exposure range's lower bound is e
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(d.mode(), 0);
  EXPECT_EQ(Sensor(0x020D, mark), 0x00u);
  EXPECT_EQ(Reg(0xA200), 1440u / 8);
  // The line length is read after the switch, so it is the full mode's, the same one the list used
  // for its exposure step.
  const ShutterTiming still = Exposure273a(40000, d.line_length(), 0, 1080);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), still.frame);
  // Two zeros stop the stream around a wait, the third comes after standby ends, and 0xFFFF starts
  // it again.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
  EXPECT_EQ(Sensor(0x0200, mark), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.mode(), 1);
  EXPECT_EQ(Sensor(0x020D, mark), 0x22u);
  // 10000 / 4 = 2500 us; the height of 1080 has no effect in mode 1.
  const ShutterTiming video = Exposure273a(2500, d.line_length(), 1, 1080);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), video.frame);
  EXPECT_EQ(Sensor(0x028D, mark), video.shutter & 0xFF);
  // The end of the still frames switches the mode and the stream again.
  mark = cam->trace().Mark();
  // With still at 0 the exposure step is skipped, yet the stream is stopped and restarted in the
  // same way.
  ASSERT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The suffixes must be unique and free of hyphens, so the record's name is used and not its model
// string.
INSTANTIATE_TEST_SUITE_P(Records, Chip273aDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
