// Oc05: its arithmetic against the camera's numbers (exposure at both indexes around
// the frame-length bound, with a zero line length; the shutter and frame-length rows;
// line lengths by level, link and index; regions and windows; the gain floor), then the
// driver on both records' simulated cameras: open with the chip id, version byte and
// word; start at both indexes and depths with the processor set-up last; frames with time
// stamps and sequence numbers; the version range across its bounds; the processor's
// enable decision at each start; a refused processor write; exposure, gain, speed and
// depth; regions and the still switch; stop. The camera has no frame-rate control: no
// precise value reaches its arithmetic.
#include "models/onboard_isp/oc05.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "models/common/pair_sensor_sim_test.h"
#include "models/common/ua12.h"

namespace ostrel::models::onboard_isp {
namespace {

using camsim::OpKind;
using camsim::Space;
using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;
using WriteList = std::vector<std::pair<uint32_t, uint32_t>>;

std::vector<HwTriple> Rows(const HwList& l) { return l.triples(); }
constexpr HwTriple S(uint16_t reg, uint16_t value) { return {kTargetSensor34, reg, value}; }
constexpr HwTriple C(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Oc05Arithmetic, ExposureAtBothIndexes) {
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t index;
    uint32_t h;
    ShutterTiming want;
  } cases[] = {
      {"index 1 takes 0.917 x 27 clocks", 20000, 330, 1, 1080, {1501, 1511, 10}},  // 1500.6 + 0.5; 1637 at 27
      {"index 1 short", 10000, 510, 1, 1080, {485, 1180, 695}},                     // 485.47 + 0.5
      {"index 0 short", 10000, 510, 0, 1536, {529, 1636, 1107}},                    // 529.41 + 0.5
      {"lines = H + 90: VMAX lines + 10", 1626, 27, 0, 1536, {1626, 1636, 10}},
      {"lines = H + 89: counted back", 1625, 27, 0, 1536, {1625, 1636, 11}},
      {"a 320-row window", 1000, 330, 0, 320, {82, 420, 338}},
      {"one second at index 1", 1000000, 420, 1, 1080, {58950, 58960, 10}},
      {"0 us: one line", 0, 330, 0, 1536, {1, 1636, 1635}},
      {"line length 0", 100000, 0, 0, 1536, {1, 1636, 1635}},
      {"line length 0, index 1", 100000, 0, 1, 1080, {1, 1180, 1179}},
      {"lines past 32 bits", 0xFFFFFFFFu, 1, 0, 1536, {1, 1636, 1635}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOc05(c.t, c.l, c.index, c.h), c.want);
  }
}

TEST(Oc05Arithmetic, ShutterAndFrameLengthRows) {
  EXPECT_EQ(Rows(ExposureListOc05({1626, 1636, 10})),
            (std::vector<HwTriple>{S(0x3001, 1), S(0x301E, 10), S(0x301F, 0), S(0x3020, 0), C(0x4000, 0),
                                   C(0x5000, 1636), S(0x3001, 0)}));
  // SHS keeps one bit above its two bytes; VMAX spans both camera registers.
  EXPECT_EQ(Rows(ExposureListOc05({1, 0x12345678, 0x3ABCD})),
            (std::vector<HwTriple>{S(0x3001, 1), S(0x301E, 0xCD), S(0x301F, 0xAB), S(0x3020, 1), C(0x4000, 0x1234),
                                   C(0x5000, 0x5678), S(0x3001, 0)}));
}

TEST(Oc05Arithmetic, LineLengthsByLevelLinkAndIndex) {
  const struct {
    uint16_t level;
    uint32_t usb3[2], usb2[2];  // index 0, 1
  } cases[] = {{0, {540, 660}, {2700, 2640}}, {1, {390, 510}, {1950, 2040}}, {2, {330, 420}, {1650, 1680}},
               {3, {330, 330}, {1650, 1320}}, {9, {330, 330}, {1650, 1320}}};
  for (const auto& c : cases) {
    for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
      SCOPED_TRACE(::testing::Message() << "level " << c.level << ", index " << int(index));
      EXPECT_EQ(LineLengthOc05(c.level, true, index), c.usb3[index]);
      EXPECT_EQ(LineLengthOc05(c.level, false, index), c.usb2[index]);
    }
  }
}

TEST(Oc05Arithmetic, RegionsAndWindows) {
  const struct {
    const char* name;
    uint8_t index;
    RoiRect in, want;
  } cases[] = {
      {"all zero: the whole frame", 0, {0, 0, 0, 0}, {0, 0, 2048, 1536}},
      {"small: grown right and down", 0, {8, 8, 100, 40}, {8, 8, 408, 328}},
      {"at the far corner: grown left and up", 0, {2000, 1500, 2048, 1536}, {1648, 1216, 2048, 1536}},
      {"left and right 0", 0, {0, 100, 0, 600}, {0, 100, 400, 600}},
      {"rounded out to the grid", 0, {3, 3, 401, 323}, {0, 0, 408, 324}},
      {"index 1 only rounds", 1, {3, 3, 101, 101}, {0, 0, 104, 104}},
      {"index 1 keeps all zero", 1, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RoiRect got = AlignRoiOc05(c.in, c.index);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
  EXPECT_EQ(Rows(WindowListOc05(0, 400, 320, 8, 1208)),
            (std::vector<HwTriple>{S(0x3036, 0x0C), S(0x303C, 8), S(0x303D, 0), S(0x3038, 0xB8), S(0x3039, 0x04),
                                   S(0x303E, 0xB0), S(0x303F, 0x01), S(0x303A, 0x60), S(0x303B, 0x01),
                                   C(0xA200, 50), C(0xA400, 320), C(0xA600, 2), C(0xA800, 15)}));
  EXPECT_EQ(Rows(WindowListOc05(1, 1920, 1080, 40, 8)),
            (std::vector<HwTriple>{C(0xA200, 240), C(0xA400, 1080), C(0xA600, 6), C(0xA800, 27)}));
}

// The documented law takes log10 of the gain as it comes: 50 % would write 0xFFC4 and 0 %
// the logarithm of 0. Below 100 % counts as 100 %.
TEST(Oc05Arithmetic, GainCodesWithTheFloor) {
  const struct {
    uint32_t gain;
    uint16_t low, high;
  } cases[] = {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {200, 60, 0}, {5000, 0x53, 0x01}, {65535, 0x33, 0x02}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gain << " %");
    const std::vector<HwTriple> rows = Rows(uncooled_a::GainListUa12(c.gain));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(std::vector<uint16_t>({rows[1].reg, rows[1].value, rows[2].reg, rows[2].value}),
              std::vector<uint16_t>({0x3014, c.low, 0x3015, c.high}));
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::PairRecord<RowOc05>;

const Record kRecords[] = {{"Oc05_M113A", 338, "SIM-M113A", &kOc05, true},
                           {"Oc05_M113A_USB2", 339, "SIM-M113A-USB2", &kOc05, false}};

class Oc05DriverTest : public testing::PairSensorSimTest<COc05, RowOc05> {
 protected:
  // Opened on the camera `model` plays for this record, started at `index` in 8 bits.
  COc05& StartedOn(const char* model, uint8_t index) {
    COc05& d = Open(P().record, model, R());
    stream_ = Stream();
    d.m_pixel_format = RAW8;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    return d;
  }
  uint32_t Vmax() const { return Reg(0x4000) << 16 | Reg(0x5000); }
  uint32_t Shs() const { return I2c(0x3020) << 16 | I2c(0x301F) << 8 | I2c(0x301E); }
};

TEST_P(Oc05DriverTest, OpensOnItsChipIdWithTheVersionByteAndWord) {
  COc05& d = OpenRecord();
  ExpectTheOpen(d);
  EXPECT_TRUE(d.in_range());
  EXPECT_EQ(d.line_length(), 330u);
  EXPECT_EQ(d.window_height(), 1536u);
  EXPECT_EQ(OpenWithChipId(P().record, P().model, R(), 0x123B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0, Space::kSonyI2c).empty());
}

TEST_P(Oc05DriverTest, AnUnreadableVersionWordFailsTheOpen) { ExpectAnUnreadableVersionWordFailsTheOpen(); }

TEST_P(Oc05DriverTest, StartsAtBothIndexesAndDepthsWithTheProcessorSetUpLast) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const bool deep = format != RAW8;
      const bool full = index == 0;
      COc05& d = Started(index, format);
      EXPECT_EQ(d.StartSensor(), S_OK);
      EXPECT_EQ(SensorWrites(0, 0x3003), Values{1});
      EXPECT_EQ(I2c(0x316D), full ? 0x0Au : 0x09u);  // the readout's table
      EXPECT_EQ(I2c(0x3171), full ? 0x18u : 0x16u);
      EXPECT_EQ(I2c(0x3012), 0x0Eu);  // the 70-pair set-up, first and last rows
      EXPECT_EQ(I2c(0x333D), 0x03u);
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(I2c(0x3130), 0x89u);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{index});
      EXPECT_EQ(SensorWrites(0, 0x3007), Values{full ? 0x41u : 0x11u});
      EXPECT_EQ(SensorWrites(0, 0x3009), Values{full ? 0u : 1u});
      // The whole window of the index: the sensor's only at index 0.
      EXPECT_EQ(SensorWrites(0, 0x303E), full ? Values{(2048 + 32) & 0xFF} : Values{});
      EXPECT_EQ(SensorWrites(0, 0x303B), full ? Values{(1536 + 32) >> 8} : Values{});
      EXPECT_EQ(Reg(0xA200), full ? 256u : 240u);
      EXPECT_EQ(Reg(0xA400), full ? 1536u : 1080u);
      EXPECT_EQ(Reg(0xA600), full ? 2u : 1u);
      EXPECT_EQ(Reg(0xA800), full ? 15u : 19u);
      EXPECT_EQ(d.window_height(), full ? 1536u : 1080u);
      EXPECT_EQ(Reg(0x8000), LineLengthOc05(d.m_speed, P().usb3, index));
      EXPECT_EQ(SensorWrites(0, 0x3000), Values{0});
      EXPECT_EQ(SensorWrites(0, 0x3044), (Values{0xF5, 0xB5}));
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
      // The stream runs before the processor is set up; 0xEE00 is the last write.
      EXPECT_EQ(LastWrites(6), (WriteList{{0x0A00, 0xFFFF}, {0xF200, 1}, {0xFA00, 1}, {0xF400, 4}, {0xF600, 4},
                                       {0xEE00, 1}}));
      EXPECT_EQ(ValuesOf(0, 0xFC00), Values{1});  // the processor defaults
      EXPECT_EQ(ValuesOf(0, 0xF800), Values{1});
      // A small window, then frames one programmed period apart in the camera's ticks
      // (the simulator delivers on whole milliseconds; a wrong clock is 7 ms off).
      const RoiRect region = d.AlignRoi({0, 0, 400, 320});
      d.WriteRoiRegisters(region);
      ASSERT_EQ(d.SetExpoTimeInternal(100000), S_OK);
      const ShutterTiming x = ExposureOc05(100000, d.line_length(), index, d.window_height());
      EXPECT_EQ(Vmax(), x.frame);
      EXPECT_EQ(Shs(), x.shutter);
      const uint32_t w = uint32_t(region.right - region.left), h = uint32_t(region.bottom - region.top);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, w, h, deep ? 2 : 1, buffer_, 60);
      ASSERT_EQ(frames.size(), 3u);
      EXPECT_EQ(frames[1].info.flag & 3u, 3u);
      EXPECT_EQ(frames[1].trailer_length, 60u);
      EXPECT_EQ(frames[2].info.seq, frames[1].info.seq + 1);
      const double period_us = double(x.frame) * d.line_length() / 27.0;
      EXPECT_NEAR(double(frames[2].info.timestamp - frames[1].info.timestamp), period_us, 1000.0);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
      EXPECT_EQ(SensorWrites(mark, 0x3003), Values{1});
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

TEST_P(Oc05DriverTest, AWholeSecondReadoutFrameIsTwoBytesAPixelAndTheTrailer) { ExpectAWholeDeepFrame(1); }

// Below 0x0200 and from 0x1000 the firmware sends the 52-byte trailer without time
// stamp or sequence number and gets the legacy codes without 0xEE00; 0x0FFF is current.
TEST_P(Oc05DriverTest, TheVersionRangeAcrossItsBounds) {
  if (!P().usb3) GTEST_SKIP() << "the firmware variants are USB 3 cameras";
  const struct {
    const char* model;
    bool in_range;
  } cases[] = {{"SIM-M113A-V0100", false},
               {"SIM-M113A-V01FF", false},
               {"SIM-M113A", true},
               {"SIM-M113A-V0FFF", true},
               {"SIM-M113A-V1000", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    COc05& d = StartedOn(c.model, 0);
    EXPECT_EQ(d.in_range(), c.in_range);
    const uint32_t code = c.in_range ? 4 : 1;
    EXPECT_EQ(ValuesOf(0, 0xF400), Values{code});
    EXPECT_EQ(ValuesOf(0, 0xF600), Values{code});
    EXPECT_EQ(ValuesOf(0, 0xEE00), c.in_range ? Values{1} : Values{});
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 400, 320}));
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 400, 320, 1, buffer_, 60);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, c.in_range ? 60u : 52u);
      EXPECT_EQ(f.info.flag & 3u, c.in_range ? 3u : 0u);
      if (!c.in_range) {
        EXPECT_EQ(f.info.timestamp, 0u);
      }
    }
    Unplug();
  }
}

TEST_P(Oc05DriverTest, TheIspValueChoosesTheEnableAtEveryStart) { ExpectTheIspValueDecidesTheEnableAtEveryStart(4, 4); }

// The camera would stream in wrong colours after a successful start otherwise.
TEST_P(Oc05DriverTest, ARefusedProcessorWriteFailsTheStart) { ExpectARefusedBayerCodeFailsTheStart(); }

TEST_P(Oc05DriverTest, ExposureGainSpeedAndDepth) {
  COc05& d = Started(1, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(20000), S_OK);
  const ShutterTiming x = ExposureOc05(20000, d.line_length(), 1, 1080);
  EXPECT_EQ(Vmax(), x.frame);
  EXPECT_EQ(Shs(), x.shutter);
  EXPECT_EQ(SensorWrites(mark, 0x3001), (Values{1, 0}));
  // A refused sensor list ends the exposure before the frame length.
  camsim::Faults faults;
  faults.stall_request = 0x26;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(40000)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x4000).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x5000).empty());
  // Gains in tenths of a decibel inside the hold; below 100 % as 100 %.
  const struct {
    uint16_t gain;
    uint32_t low, high;
  } gains[] = {{5000, 0x53, 0x01}, {50, 0, 0}};
  for (const auto& g : gains) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(g.gain), S_OK);
    EXPECT_EQ(SensorWrites(mark, 0x3014), Values{g.low});
    EXPECT_EQ(SensorWrites(mark, 0x3015), Values{g.high});
    EXPECT_EQ(SensorWrites(mark, 0x3001), (Values{1, 0}));
  }
  d.StopCamera();
  // Speed at index 0: level 0 is 540 on USB 3 and 2700 on USB 2.
  ASSERT_EQ(d.StartCamera(0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{P().usb3 ? 540u : 2700u});
  EXPECT_EQ(d.line_length(), P().usb3 ? 540u : 2700u);
  // A format change writes the camera's sample depth and the speed; the sensor sees only
  // the exposure the pipeline base applies again after the speed.
  for (const bool deep : {true, false}) {
    SCOPED_TRACE(deep ? "to RAW12" : "to RAW8");
    d.m_pixel_format = deep ? RAW12 : RAW8;
    mark = cam->trace().Mark();
    d.SetHighBitDepth(deep);
    EXPECT_EQ(ValuesOf(mark, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{P().usb3 ? 540u : 2700u});
    for (const auto& [reg, value] : Writes(mark, Space::kSonyI2c))
      EXPECT_TRUE(reg == 0x3001 || (reg >= 0x301E && reg <= 0x3020)) << std::hex << reg;
  }
  EXPECT_EQ(Unknown(), 0u);
}

// At index 0 the sensor's rows count from the bottom; index 1 is cut by the camera
// alone. The still switch is the base's: nothing reaches the camera.
TEST_P(Oc05DriverTest, RegionsAndTheStillSwitch) {
  COc05& d = Started(0, RAW8);
  const RoiRect small = d.AlignRoi({8, 8, 100, 40});
  EXPECT_EQ((std::vector<int32_t>{small.left, small.top, small.right, small.bottom}),
            (std::vector<int32_t>{8, 8, 408, 328}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(small);
  EXPECT_EQ(SensorWrites(mark, 0x303C), Values{8});
  EXPECT_EQ(SensorWrites(mark, 0x3038), Values{(1536 - 328) & 0xFF});
  EXPECT_EQ(SensorWrites(mark, 0x3039), Values{(1536 - 328) >> 8});
  EXPECT_EQ(SensorWrites(mark, 0x303A), Values{(320 + 32) & 0xFF});
  EXPECT_EQ(Reg(0xA200), 50u);
  EXPECT_EQ(Reg(0xA400), 320u);
  EXPECT_EQ(d.window_height(), 320u);
  EXPECT_EQ(ValuesOf(mark, 0x8000).size(), 1u);  // the speed again
  // A region reaching the bottom starts at the sensor's row 0.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 1216, 400, 1536});
  EXPECT_EQ(SensorWrites(mark, 0x3038), Values{0});
  EXPECT_EQ(SensorWrites(mark, 0x3039), Values{0});
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 256u);
  EXPECT_EQ(d.window_height(), 1536u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 0);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  d.StopCamera();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({43, 10, 500, 400}));
  EXPECT_TRUE(SensorWrites(mark, 0x3036).empty());  // no sensor window at index 1
  EXPECT_TRUE(SensorWrites(mark, 0x303C).empty());
  EXPECT_EQ(ValuesOf(mark, 0xA200), Values{(504 - 40) / 8});
  EXPECT_EQ(ValuesOf(mark, 0xA600), Values{(40 + 8) / 8});
  EXPECT_EQ(ValuesOf(mark, 0xA800), Values{8 + 19});
  EXPECT_EQ(d.window_height(), 1080u);
  EXPECT_EQ(Unknown(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Oc05DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
