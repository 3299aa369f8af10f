// The 0x3010 cameras (Ua09, Ua32): their arithmetic against the cameras' numbers
// (exposure of both models at both indexes with the count-back edge, exposures below
// Ua09's offset, a zero line length and counts past 32 bits, the frame caps, gain with
// its floor, line lengths, Ua32's halved line register, read-out words, start tables),
// then the driver on every record's simulated camera: the identification (Ua09 at
// start, Ua32 at open; another answer fails them after 2 s without a sensor write),
// start at both indexes and depths with frames, exposure, gain, speed, depth, Ua32's
// trigger (software trigger 3 and the mode switch), Ua09's still switch with the scaled
// exposure, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "base/log/trace_log.h"
#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/frame/gain_codes.h"
#include "models/uncooled_a/chip_3010.h"
#include "models/common/sony_i2c_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {
namespace {

using testing::Pairs;
using testing::PairsOf;

constexpr Model3010 kUa09m = Model3010::kUa09;
constexpr Model3010 kUa32m = Model3010::kUa32;

TEST(Chip3010Arithmetic, ExposureCountsBackBelowTheFrame) {
  const struct {
    const char* name;
    Model3010 model;
    uint32_t t, l;
    uint8_t index;
    ShutterTiming want;
  } cases[] = {
      {"Ua09 10 ms at L 4500", kUa09m, 10000, 4500, 0, {334, 1320, 985}},
      {"Ua09 the last count-back line", kUa09m, 2643, 301, 0, {1319, 1320, 0}},
      {"Ua09 the first long exposure", kUa09m, 2645, 301, 0, {1320, 1321, 0}},
      {"Ua09 binned, the last count-back line", kUa09m, 1323, 301, 1, {659, 660, 0}},
      {"Ua09 1 s", kUa09m, 1000000, 3120, 0, {48236, 48237, 0}},
      {"Ua09 the frame cap", kUa09m, 0xFFFFFFFFu, 3120, 0, {207177108, 0x1FFFF, 0}},
      {"Ua09 below the 3.85 us offset", kUa09m, 0, 3750, 0, {1, 1320, 1318}},
      {"Ua09 below the offset at a short line", kUa09m, 3, 100, 0, {1, 1320, 1318}},
      {"Ua09 line length 0", kUa09m, 10000, 0, 0, {1, 1320, 1318}},
      {"Ua09 lines past 32 bits", kUa09m, 0xFFFFFFFFu, 1, 0, {1, 1320, 1318}},
      {"Ua32 10 ms at L 3750", kUa32m, 10000, 3750, 0, {394, 1320, 925}},
      {"Ua32 10 ms binned", kUa32m, 10000, 3750, 1, {394, 660, 265}},
      {"Ua32 no frame cap below 32 bits", kUa32m, 0xFFFFFFFFu, 3750, 0, {169195681, 169195682, 0}},
      {"Ua32 line length 0", kUa32m, 10000, 0, 1, {1, 660, 658}},
      {"Ua32 lines past 32 bits", kUa32m, 0xFFFFFFFFu, 1, 0, {1, 1320, 1318}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure3010(c.model, c.t, c.l, c.index), c.want);
  }
  EXPECT_EQ(PairsOf(ExposureList3010Ua09({334, 0x1ABCD, 985})),
            (Pairs{{0x3001, 1}, {0x3018, 0xCD}, {0x3019, 0xAB}, {0x301A, 1}, {0x3020, 0xD9}, {0x3021, 0x03},
                   {0x3022, 0}, {0x3001, 0}}));
  EXPECT_EQ(PairsOf(ShutterList3010Ua32(0x1D903)), (Pairs{{0x3020, 0x03}, {0x3021, 0xD9}, {0x3022, 1}}));
  EXPECT_EQ(PairsOf(FrameList3010Ua32(0x12345678)), (Pairs{{0x4000, 0x1234}, {0x5000, 0x5678}, {0x1002, 0x0100}}));
}

TEST(Chip3010Arithmetic, GainCodesInStepsOfATenthOfTheDecade) {
  const struct {
    uint32_t gain;
    uint16_t want;
  } cases[] = {{100, 0}, {200, 20}, {1000, 66}, {100000, 200}, {50, 0}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(GainCodeOf(kThirdDbGain, c.gain), c.want) << c.gain;
}

TEST(Chip3010Arithmetic, LineLengths) {
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } cases[] = {
      {0, true, 0, false, 4500}, {0, true, 0, true, 5250},    {2, true, 0, false, 3120},
      {1, true, 1, true, 4500},  {2, true, 1, false, 3600},   {0, false, 0, true, 19000},
      {1, false, 0, false, 8500}, {0, false, 1, true, 15000}, {2, false, 1, false, 3750},
      {3, true, 0, true, 3750},  {9, false, 1, true, 3750},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " usb3 " << c.usb3 << " index " << int(c.index)
                                    << " deep " << c.deep);
    EXPECT_EQ(LineLength3010(c.level, c.usb3, c.index, c.deep), c.want);
  }
  EXPECT_EQ(PairsOf(LineList3010Ua09(4500)), (Pairs{{0x3001, 1}, {0x301B, 0x94}, {0x301C, 0x11}, {0x3001, 0}}));
  EXPECT_EQ(LineRegister3010Ua32(4500, 1), 2250);
  EXPECT_EQ(LineRegister3010Ua32(4500, 0), 4500);
  EXPECT_EQ(LineRegister3010Ua32(3751, 1), 1875);
}

TEST(Chip3010Arithmetic, ReadoutWordsAndStartTables) {
  EXPECT_EQ(PairsOf(ReadoutList3010Ua09(0)),
            (Pairs{{0x3005, 0x11}, {0x3006, 0}, {0x3018, 0x28}, {0x3019, 0x05}, {0x301A, 0}}));
  EXPECT_EQ(PairsOf(ReadoutList3010Ua09(1)),
            (Pairs{{0x3005, 0x10}, {0x3006, 0x22}, {0x3018, 0x94}, {0x3019, 0x02}, {0x301A, 0}}));
  EXPECT_TRUE(PairsOf(ReadoutList3010Ua09(2)).empty());
  EXPECT_EQ(PairsOf(ReadoutSensorList3010Ua32(1)), (Pairs{{0x3005, 0x10}, {0x3006, 0x22}}));
  EXPECT_EQ(PairsOf(ReadoutCameraList3010Ua32(0)), (Pairs{{0x4000, 0}, {0x5000, 1320}}));
  EXPECT_EQ(PairsOf(ReadoutCameraList3010Ua32(1)), (Pairs{{0x4000, 0}, {0x5000, 660}}));
  EXPECT_TRUE(PairsOf(ReadoutCameraList3010Ua32(2)).empty());

  const auto s1 = StartList1Of3010();
  ASSERT_EQ(s1.size(), 2u * 104);
  EXPECT_EQ((std::array<uint16_t, 4>{s1[0], s1[1], s1[2], s1[3]}), (std::array<uint16_t, 4>{0x3001, 1, 0x311D, 0x0A}));
  EXPECT_EQ((std::array<uint16_t, 4>{s1[204], s1[205], s1[206], s1[207]}),
            (std::array<uint16_t, 4>{0x3001, 0, 0xFFFF, 20}));
  EXPECT_EQ(StartList2Of3010().size(), 8u);
  EXPECT_EQ(RunListOf3010(kUa09m).size(), 16u);
  EXPECT_EQ(RunListOf3010(kUa09m)[0], 0x3049);
  EXPECT_EQ(RunListOf3010(kUa32m).size(), 12u);
  EXPECT_EQ(RunListOf3010(kUa32m)[0], 0x300A);
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using camsim::OpKind;
using Values = std::vector<uint32_t>;

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Row3010* row;
  uint16_t pid;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"Ua09_M3723", 291, "SIM-M3723", &kUa09, 0x3723, true},
    {"Ua09_M3723_USB2", 292, "SIM-M3723-USB2", &kUa09, 0x4723, false},
    {"Ua32_M400C", 424, "SIM-M400C", &kUa32, 0x400C, true},
    {"Ua32_M400C_USB2", 425, "SIM-M400C-USB2", &kUa32, 0x400D, false},
};

class Chip3010DriverTest : public testing::SonyI2cSimTest<CUa3010, Row3010>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  const Row3010& Row() const { return *GetParam().row; }
  Model3010 M() const { return Row().model; }
  bool Ua09() const { return M() == Model3010::kUa09; }
  CUa3010& OpenRecord() { return Open(GetParam().record, GetParam().model, Row()); }
  const OstrelResolution& Size(uint8_t r) const { return Models().at(GetParam().record)->info.res[r]; }
  HRESULT OpenWithId(uint8_t id) {
    return OpenWithAnswers(GetParam().record, GetParam().model, Row(), kChipIdReg3010, id);
  }
  // Frames of index `r`'s size: the cameras have no window registers, the read-out
  // mode sets the size.
  void Frames(uint8_t r, bool deep) {
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.frame.geometry.width = Size(r).width;
    settings.frame.geometry.height = Size(r).height;
    if (deep) {
      settings.frame.geometry.encoding = camsim::PixelEncoding::kRaw16;
      settings.frame.geometry.bits = 16;
    }
    stream_ = std::make_unique<camsim::FrameStream>(*cam, settings);
  }
};

TEST_P(Chip3010DriverTest, OpensWithTheIdentificationWhereTheModelChecksIt) {
  ASSERT_EQ(Models().at(GetParam().record)->pid0, GetParam().pid);
  CUa3010& d = OpenRecord();
  EXPECT_EQ(Requests(0, 0x27), Ua09() ? 0u : 1u);
  EXPECT_EQ(I2cWrites(0), 0u);
  EXPECT_EQ(d.line_length(), 3750u);
  const size_t mark = cam->trace().Mark();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);  // read at each call
  EXPECT_EQ(version, 0x0100);
  EXPECT_EQ(Reads(mark, 0xFEFF), 2u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Ua32's open and Ua09's start read 0x3010 every 30 ms; past 2 s they fail with nothing
// written to the sensor.
TEST_P(Chip3010DriverTest, AnotherIdentificationFailsAfterTwoSeconds) {
  const uint64_t start = win::SteadyMs();
  const HRESULT open = OpenWithId(0x38);
  if (Ua09()) {
    ASSERT_EQ(open, S_OK);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(driver->StartCamera(0), HRESULT(0x8007001F));
    EXPECT_EQ(driver->StopCamera(), S_OK);  // leaves the unidentified sensor alone
    EXPECT_EQ(I2cWrites(mark), 0u);
  } else {
    EXPECT_EQ(open, HRESULT(0x8007001F));
  }
  EXPECT_GE(win::SteadyMs() - start, 2000u);
  EXPECT_GE(Requests(0, 0x27), 60u);
  EXPECT_LE(Requests(0, 0x27), 72u);
  EXPECT_EQ(I2cWrites(0), 0u);
}

// With the private flag 0x80000 Ua32's open takes whatever the first read gave; Ua09's
// start still waits for its sensor.
TEST_P(Chip3010DriverTest, ThePrivateFlagAcceptsAnyIdentificationAtUa32sOpen) {
  if (Ua09()) GTEST_SKIP() << "Ua09 checks its sensor at start";
  const uint32_t before = g_private_flag.load();
  g_private_flag.store(before | kFlagSlowDevice);
  EXPECT_EQ(OpenWithId(0x38), S_OK);
  g_private_flag.store(before);
  EXPECT_EQ(Requests(0, 0x27), 1u);
}

TEST_P(Chip3010DriverTest, StartsAtBothIndexesAndDepthsWithFrames) {
  for (uint8_t r = 0; r < 2; ++r) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(r) << " format " << int(format));
      const bool deep = format != 0;
      CUa3010& d = OpenRecord();
      d.m_pixel_format = format;
      Frames(r, deep);
      ASSERT_EQ(d.StartCamera(r), S_OK);
      EXPECT_EQ(I2c(0x32EC), 0xF0u);  // the first list's last register row
      EXPECT_EQ(I2c(0x3044), 0x61u);
      EXPECT_EQ(I2c(0x3005), r == 0 ? 0x11u : 0x10u);
      EXPECT_EQ(I2c(0x3006), r == 0 ? 0x00u : 0x22u);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{r});
      const uint32_t l = LineLength3010(d.m_speed, GetParam().usb3, r, deep);
      EXPECT_EQ(d.line_length(), l);
      if (Ua09()) {
        EXPECT_EQ(I2c(0x301B) | I2c(0x301C) << 8, l);
        EXPECT_EQ(I2c(0x3049), 0x0Au);
        EXPECT_EQ(I2cValues(0, 0x3002), Values{0});
        EXPECT_TRUE(ValuesOf(0, 0x0A00).empty());
      } else {
        EXPECT_EQ(Reg(0x8000), r == 1 ? l / 2 : l);  // the exposure divides by the whole one
        EXPECT_TRUE(I2cValues(0, 0x3049).empty());
        EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));
        const ShutterTiming t = Exposure3010(M(), 10000, l, r);
        EXPECT_EQ(I2c(0x3020), t.shutter & 0xFF);
        EXPECT_EQ(Frame(), t.frame);
      }
      std::vector<uint8_t> buffer;
      const size_t mark = cam->trace().Mark();
      EXPECT_EQ(ReadFrames(d, 2, Size(r).width, Size(r).height, deep ? 2 : 1, buffer, 4).size(), 2u);
      EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 2u);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Chip3010DriverTest, ExposureGainSpeedAndDepth) {
  CUa3010& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.m_pixel_format = 0;
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  const uint32_t l = GetParam().usb3 ? 4500 : 9500;
  EXPECT_EQ(d.line_length(), l);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const ShutterTiming t = Exposure3010(M(), 10000, l, 0);
  if (Ua09() && GetParam().usb3) {
    EXPECT_EQ(t, (ShutterTiming{334, 1320, 985}));
  }
  EXPECT_EQ(I2c(0x3020), t.shutter & 0xFF);
  EXPECT_EQ(I2c(0x3021), t.shutter >> 8);
  if (Ua09()) {
    EXPECT_EQ(I2cValues(mark, 0x3001), (Values{1, 0}));
    EXPECT_EQ(I2c(0x3018) | I2c(0x3019) << 8, t.frame);
  } else {
    EXPECT_EQ(ValuesOf(mark, 0x1002), (Values{0x0101, 0x0100}));
    EXPECT_EQ(Frame(), t.frame);
  }
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(I2c(0x3014), 20u);
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);  // the floor
  EXPECT_EQ(I2c(0x3014), 0u);
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 5250u : 19000u);
}

// Ua32: software trigger n writes 0x0A00 = 0, then n; the mode switch counts by the
// stored mode. Ua09 has no trigger input.
TEST_P(Chip3010DriverTest, SoftwareTriggerAndTheModeSwitch) {
  CUa3010& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  const HRESULT hr = d.SoftwareTrigger(3);
  if (Ua09()) {
    EXPECT_EQ(hr, E_NOTIMPL);
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
    return;
  }
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));  // the trigger's own two writes
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  // A refused first write is answered and the count never written.
  mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(5)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
}

// Ua09: a still at index 1 begun from video at index 0 takes a quarter of the video
// exposure at the level-0 line length, then back with the speed of the current level; Ua32 changes
// nothing.
TEST_P(Chip3010DriverTest, StillSwitchAndStop) {
  CUa3010& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.PlbSetExpoTime(40000), S_OK);
  const uint32_t video = d.PlbGetExpoTime();  // the pipeline's real exposure
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  if (Ua09()) {
    EXPECT_EQ(d.index(), 1);
    EXPECT_EQ(I2cValues(mark, 0x3003), Values{1});
    EXPECT_EQ(I2c(0x3006), 0x22u);
    const uint32_t l = LineLength3010(0, GetParam().usb3, 1, false);
    EXPECT_EQ(d.line_length(), l);
    // A quarter of the area, a quarter of the time.
    const ShutterTiming t = Exposure3010(M(), video / 4, l, 1);
    ASSERT_EQ(I2cValues(mark, 0x3020).size(), 1u);
    EXPECT_EQ(I2cValues(mark, 0x3020).front(), t.shutter & 0xFF);
    EXPECT_EQ(I2cValues(mark, 0x3000), Values{0});
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
    EXPECT_EQ(I2c(0x3005), 0x11u);
    EXPECT_EQ(d.line_length(), LineLength3010(d.m_speed, GetParam().usb3, 0, false));
  } else {
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  }
  mark = cam->trace().Mark();
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3003), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Ua09() ? Values{} : (Values{0, 0}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Chip3010DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return info.param.name; });

}  // namespace
}  // namespace ostrel::models::uncooled_a
