// Ua12: its arithmetic against the camera's numbers (exposure in both readout modes
// with a zero exposure, a zero line length and past the frame; gain; line lengths),
// then the driver on both records' simulated cameras: an open that reads nothing of the
// sensor, starts at both indexes in 8 bits and deep after the two-register
// identification (a status other than 8 logged and taken), frames, exposure, gain and
// speed, stop, and a sensor that never identifies itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/frame_step.h"
#include "catalogue/model_catalogue.h"
#include "models/group2/variant_sim_test_support.h"
#include "models/uncooled_a/chip_230b_test_support.h"
#include "models/uncooled_a/ua12.h"
#include "models/uncooled_a/sensor_i2c_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::Pairs;
using testing::PairsOf;
using testing::Values;

// No camera is involved here. The expected values are written out as numbers, not computed, and
// the driver tests below form their own expectations with these same functions, so they lean on
// this test.
TEST(Ua12Arithmetic, ExposureGainAndLineLengths) {
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t index;
    // Lines, frame length and shutter, in that order. At index 0 the shutter counts back from
    // 1920, as 1920 - 162 = 1758, until it reaches 10 at 1910 lines and stays there. Index 1
    // counts back from 1780: 1780 - 223 = 1557.
    ShutterTiming want;
  } cases[] = {
      {"10 ms at L 3360", 10000, 3360, 0, {162, 1920, 1758}},
      {"index 1: 30.5 and 1780", 10000, 3360, 1, {223, 1780, 1557}},
      {"the last count-back line", 117580, 3360, 0, {1909, 1920, 11}},
      {"the first long exposure", 117590, 3360, 0, {1910, 1920, 10}},
      {"frame length capped at 17 bits", 0xFFFFFFFFu, 3360, 0, {69745667, 0x1FFFF, 10}},
      {"exposure 0", 0, 3360, 0, {1, 1920, 1919}},
      {"line length 0", 10000, 0, 1, {1, 1780, 1779}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureUa12(c.t, c.l, c.index), c.want);
  }
  // The frame 1920 is 0x780 and goes out low byte first from 0x3018; 0x3103 takes the frame less
  // one, 1919 = 0x77F; the shutter 1758 is 0x6DE. The writes of 1 and 0 to 0x3001 bracket the
  // rest.
  EXPECT_EQ(PairsOf(ExposureListUa12({162, 1920, 1758})),
            (Pairs{{0x3001, 1}, {0x3103, 0x7F}, {0x3104, 0x07}, {0x3105, 0}, {0x3018, 0x80}, {0x3019, 0x07},
                   {0x301A, 0}, {0x301E, 0xDE}, {0x301F, 0x06}, {0x3020, 0}, {0x3001, 0}}));
  EXPECT_EQ(PairsOf(GainListUa12(100)), (Pairs{{0x3001, 1}, {0x3014, 0}, {0x3015, 0}, {0x3001, 0}}));
  // Gain 1000 is a factor of 10, or 20 dB, and gives code 200; gain 100 gives code 0.
  EXPECT_EQ(PairsOf(GainListUa12(1000)), (Pairs{{0x3001, 1}, {0x3014, 200}, {0x3015, 0}, {0x3001, 0}}));
  const struct {
    uint16_t level;
    bool usb3, deep;
    // Level 9 takes 5600 and not level 2's 4480, so a high level is not clamped to 2. On USB 2 the
    // deep line is twice the 8-bit one.
    uint32_t want;
  } lines[] = {{0, true, false, 3360}, {1, true, true, 2240},  {2, true, true, 1120},
               {2, false, true, 8960}, {2, false, false, 4480}, {9, false, false, 5600}};
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2") << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLengthUa12(c.level, c.usb3, c.deep), c.want);
  }
  EXPECT_EQ(PairsOf(LineListUa12(8960)), (Pairs{{0x3001, 1}, {0x301B, 0x00}, {0x301C, 0x23}, {0x3001, 0}}));
}

struct Record {
  const char* name;
  size_t record;
  const char* model;
};
// gtest finds this by argument-dependent lookup; without it a failing case would print the record
// as raw bytes.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"Ua12_M4008", 297, "SIM-M4008"}, {"Ua12_M4008_USB2", 298, "SIM-M4008-USB2"}};

class Ua12DriverTest : public testing::SensorI2cSimTest<CUa12, RowUa12>, public ::testing::WithParamInterface<Record> {
 protected:
  using Base = testing::SensorI2cSimTest<CUa12, RowUa12>;
  CUa12& OpenRecord() { return Open(GetParam().record, GetParam().model, kUa12); }
  // The 17 bits are spread over three registers, low byte first, and only bit 0 of the third
  // counts.
  uint32_t FrameLength() const { return I2c(0x3018) | I2c(0x3019) << 8 | (I2c(0x301A) & 1) << 16; }
  uint32_t Shutter() const { return I2c(0x301E) | I2c(0x301F) << 8 | (I2c(0x3020) & 1) << 16; }
};

TEST_P(Ua12DriverTest, StartsAtBothIndexesAndDepthsAfterTheIdentification) {
  const bool usb3 = (Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0;
  for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      // Declared before the open and anew in each round, so the count of error lines below covers
      // just this camera.
      ostrel::testing::CollectedTrace lines;
      CUa12& opened = OpenRecord();
      EXPECT_EQ(Requests(0, 0x27), 0u);  // nothing read at open
      EXPECT_TRUE(Writes(0, Space::kSonyI2c).empty());
      CUa12& d = Started(opened, resolution, format);
      const bool deep = d.PlbIsHighDepth();
      // Both registers read before the first sensor write; the first 0x3485 read's
      // status 5 logged, its value taken.
      const auto ops = cam->trace().Since(0);
      // Starts past the end, so a start that never writes the sensor fails the EXPECT_LT below.
      // Reads are counted up to the first write.
      size_t first_write = ops.size(), reads = 0;
      for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].kind == OpKind::kRegisterWrite && ops[i].space == Space::kSonyI2c) {
          first_write = i;
          break;
        }
        reads += ops[i].kind == OpKind::kRegisterRead && ops[i].space == Space::kSonyI2c;
      }
      EXPECT_EQ(reads, 2u);
      EXPECT_LT(first_write, ops.size());
      EXPECT_EQ(lines.Count("bReadSonyI2C: err, 0x01\n"), 1u);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{resolution});
      EXPECT_EQ(I2cValues(0, 0x3003), Values{1});
      EXPECT_EQ(I2c(0x3171), 0x20u);  // list A
      EXPECT_EQ(I2c(0x333D), 0x03u);  // list B's last row
      EXPECT_EQ(I2c(0x3049), 0x0Au);  // list C
      // This compares the whole sequence of written values, so order and number count: 0x3044 gets
      // 0xF6 and then 0xB6. In the same way 0x3000 must end at 0.
      EXPECT_EQ(I2cValues(0, 0x3044), (Values{0xF6, 0xB6}));
      EXPECT_EQ(I2cValues(0, 0x3000), (Values{1, 0}));
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(I2c(0x301B) | I2c(0x301C) << 8, LineLengthUa12(d.m_speed, usb3, deep));
      EXPECT_EQ(d.line_length(), LineLengthUa12(d.m_speed, usb3, deep));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const ShutterTiming want = ExposureUa12(10000, d.line_length(), resolution);
      EXPECT_EQ(FrameLength(), want.frame);
      EXPECT_EQ(Shutter(), want.shutter);
      EXPECT_EQ(I2c(0x3103) | I2c(0x3104) << 8, want.frame - 1);
      const uint32_t w = resolution == 0 ? 2048 : 1920, h = resolution == 0 ? 1536 : 1080;
      SendFrames(w, h, deep);
      EXPECT_EQ(ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 4).size(), 2u);
      // Marked after the frames, so the list below holds the stop's writes alone.
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(mark, Space::kSonyI2c), (group2::testing::WriteList{{0x3003, 1}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Ua12DriverTest, GainSpeedDepthAndVersion) {
  CUa12& d = Started(OpenRecord(), 0, 0);
  const bool usb3 = (Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3014), Values{200});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(2, true), S_OK);
  EXPECT_EQ(d.line_length(), usb3 ? 1120u : 4480u);
  EXPECT_EQ(I2cValues(mark, 0x3001), (Values{1, 0, 1, 0}));  // line length, then the exposure again
  // The format is set before the depth switch, so the two agree when the driver writes 0x0200 and
  // works out the line length again.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.line_length(), LineLengthUa12(2, usb3, d.PlbIsHighDepth()));
  mark = cam->trace().Mark();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0100);
  EXPECT_EQ(Reads(mark, 0xFEFF), 2u);  // read at the call
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// 0x3485 never reads 0x01: the start ends after 2 s with 0x8007001F and one line naming
// both values; the sensor is never written, nor by the stop.
TEST_P(Ua12DriverTest, ASensorThatNeverIdentifiesItselfFailsTheStart) {
  const camsim::Responder wrong[] = {{Space::kSonyI2c, 0x3485, camsim::ResponderKind::kConstant, 0x02}};
  // A copy, so the answer changed here stays out of the profile that FindProfile returns.
  camsim::Profile profile = *camsim::FindProfile(GetParam().model);
  // The wrong answer goes ahead of the profile's own responders and has to win over them: the chip
  // id logged below ends in 0x0002.
  std::vector<camsim::Responder> answers(std::begin(wrong), std::end(wrong));
  answers.insert(answers.end(), profile.responders.begin(), profile.responders.end());
  profile.responders = answers;
  cam = &sim.Plug(profile);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CUa12>(kUa12, Models().at(GetParam().record), config.get(), sim.Path(*cam));
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  ostrel::testing::CollectedTrace lines;
  const size_t mark = cam->trace().Mark();
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(driver->StartCamera(0), HRESULT(0x8007001F));
  // The lower bound shows that the start keeps trying for the full 2 s; the upper one leaves 70 ms
  // for everything else in the start.
  EXPECT_GE(win::SteadyMs() - start, 2000u);
  EXPECT_LE(win::SteadyMs() - start, 2070u);
  EXPECT_EQ(lines.Count("InitSensor: chipid timeout, chipid = [0x0023, 0x0002]\n"), 1u);
  EXPECT_TRUE(Writes(mark, Space::kSonyI2c).empty());
  driver->StopCamera();
  // The mark is still the one from before the start, so this covers start and stop together.
  EXPECT_TRUE(Writes(mark, Space::kSonyI2c).empty());
}

// Each of the three driver tests runs once per record, six in all, with the record's name as
// suffix; gtest allows just letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Records, Ua12DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
