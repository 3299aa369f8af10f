// The 8176 x 5616 family (cameras 13CE and 1406): its arithmetic against hand-worked
// numbers (exposure lines, frame length, shutter, ticks and the rest of the frame with
// line length 0 and the tick cap, the FPGA pairs of both register maps, gain and sequencer
// codes with the gain floor, line lengths by speed, link, mode and depth, the crop words,
// regions, the still switch's exposure factors), then the driver on its simulated cameras
// over the four records: open on the chip id (a wrong one refused), start at every mode in
// 8 bits and deep with counted, stamped frames, speed, region, trigger count 3, continuous
// and re-arm, strobe, sequencer, the still switch with its two reads and a failed start-up
// answered, the thermometer, stop, and no unknown request.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/sony_i2c_sim_test.h"
#include "models/uncooled_e/model_13ce.h"

namespace ostrel::models::uncooled_e {
namespace {

using camsim::OpKind;
using uncooled_a::testing::ExpectRect;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// ---- Arithmetic ---------------------------------------------------------------------------

TEST(Model13ceArithmetic, ExposureByModelAndMode) {
  const struct {
    const char* name;
    const Row13ce* row;
    uint32_t t, l;
    uint8_t mode;
    uint32_t h;
    Exposure13ce want;
  } cases[] = {
      {"13CE 10 ms at L 1048", &kRow13ce, 10000, 1048, 0, 5616, {458, 5716, 5258, 480000, 5510384, 6095168}},
      {"13CE 1 s: the frame grows, shutter 12", &kRow13ce, 1000000, 1048, 0, 5616,
       {45802, 45814, 12, 48000000, 12576, 48117872}},
      {"the last counted-back line", &kRow13ce, 5703, 48, 0, 5616, {5703, 5716, 13, 273744, 624, 279168}},
      {"the first longer frame", &kRow13ce, 5704, 48, 0, 5616, {5704, 5716, 12, 273792, 576, 279168}},
      {"binned: H / 2 + 100, margin 8", &kRow13ce, 1000, 1130, 1, 2808, {42, 1504, 1462, 48000, 1652060, 1812520}},
      {"mode 6: 1200 lines", &kRow13ce, 1000, 642, 6, 1080, {75, 1200, 1125, 48000, 722250, 834600}},
      {"mode 6: 1200 lines whatever the window", &kRow13ce, 1000, 642, 6, 5616,
       {75, 1200, 1125, 48000, 722250, 834600}},
      {"0 us: at least 4 lines", &kRow13ce, 0, 1048, 0, 5616, {4, 5716, 5712, 0, 5986176, 6095168}},
      {"line length 0 divides nothing", &kRow13ce, 10000, 0, 0, 5616, {4, 5716, 5712, 480000, 0, 0}},
      {"ticks saturate at 32 bits", &kRow13ce, 0xFFFFFFFFu, 1048, 0, 5616,
       {196716059, 196716071, 12, 0xFFFFFFFFu, 12576, 206158547208ull}},
      {"1406 10 ms: V = L (u + F + 2400) - ticks", &kRow1406, 10000, 1048, 0, 5616,
       {477, 5716, 5239, 500000, 5490472, 13995936}},
      {"1406 1 s", &kRow1406, 1000000, 1048, 0, 5616, {47710, 47722, 12, 50000000, 12576, 8518224}},
      {"1406 mode 6", &kRow1406, 1000, 650, 6, 1080, {77, 1200, 1123, 50000, 729950, 3070000}},
      {"1406 line length 0: no rest, never a wrapped one", &kRow1406, 10000, 0, 0, 5616,
       {4, 5716, 5712, 500000, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf13ce(*c.row, c.t, c.l, c.mode, c.h), c.want);
  }
  EXPECT_EQ(RestLines1406(4), 4420u);
  EXPECT_EQ(RestLines1406(8), 0u);
}

TEST(Model13ceArithmetic, ExposureAndSequencerRegistersOfBothMaps) {
  const Exposure13ce e13ce = ExposureOf13ce(kRow13ce, 10000, 1048, 0, 5616);
  EXPECT_EQ(PairsOf(ExposureList13ce(kRow13ce, e13ce)),
            (Pairs{{0x4000, 0}, {0x5000, 0x1654}, {0xEC05, 7}, {0xEC06, 0x5300}, {0xEC2A, 0x54}, {0xEC2B, 0x14F0},
                   {0xEC24, 0}, {0xEC29, 0x5D}, {0xEC25, 0x140}}));
  const Exposure13ce e1406 = ExposureOf13ce(kRow1406, 10000, 1048, 0, 5616);
  EXPECT_EQ(PairsOf(ExposureList13ce(kRow1406, e1406)),
            (Pairs{{0x0500, 0}, {0x0600, 0x1654}, {0xEC06, 7}, {0xEC10, 0xA120}, {0xEC30, 0x53}, {0xEC31, 0xC728},
                   {0xEC24, 0}, {0xEC0C, 0xD5}, {0xEC25, 0x8FA0}}));
  // Past 32 bits the rest carries its top word.
  const Exposure13ce longest = ExposureOf13ce(kRow13ce, 0xFFFFFFFFu, 1048, 0, 5616);
  EXPECT_EQ(PairsOf(ExposureList13ce(kRow13ce, longest))[6], (std::array<uint32_t, 2>{0xEC24, 0x30}));
  EXPECT_EQ(PairsOf(SequencerExposureList13ce(kRow13ce, 2, e13ce)),
            (Pairs{{0xEC52, 2}, {0xEC41, 7}, {0xEC42, 0x5300}, {0xEC43, 5258}, {0xEC45, 0}, {0xEC44, 0x1654},
                   {0xEC38, 0x54}, {0xEC39, 0x14F0}}));
  EXPECT_EQ(PairsOf(SequencerExposureList13ce(kRow1406, 2, e1406)),
            (Pairs{{0xEC52, 2}, {0xEC44, 7}, {0xEC46, 0xA120}, {0xEC48, 5239}, {0xEC49, 0}, {0xEC4A, 0x1654},
                   {0xEC40, 0x53}, {0xEC41, 0xC728}}));
}

TEST(Model13ceArithmetic, GainAndSequencerGainCodes) {
  const struct {
    uint32_t gain;
    uint16_t code;
  } cases[] = {{100, 0}, {0, 0}, {50, 0}, {200, 1024}, {400, 1536}, {1000, 1843}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(uncooled_a::GainList294a(c.gain)),
              (Pairs{{0x302B, 1}, {0x300A, c.code & 0xFFu}, {0x300B, uint32_t(c.code >> 8)}, {0x302B, 0}}));
    EXPECT_EQ(PairsOf(SequencerGainList13ce(kRow13ce, 3, c.gain)), (Pairs{{0xEC52, 3}, {0xEC53, c.code}}));
    EXPECT_EQ(PairsOf(SequencerGainList13ce(kRow1406, 3, c.gain)), (Pairs{{0xEC52, 3}, {0xEC43, c.code}}));
  }
}

TEST(Model13ceArithmetic, LineLengthsBySpeedLinkModeAndDepth) {
  const struct {
    const Row13ce* row;
    uint16_t speed;
    bool usb3;
    uint8_t mode;
    bool deep;
    uint32_t line;
  } cases[] = {
      {&kRow13ce, 0, true, 0, false, 4000},   {&kRow13ce, 0, true, 4, true, 8000},
      {&kRow13ce, 0, false, 5, true, 52800},  {&kRow13ce, 0, true, 6, true, 1440},
      {&kRow13ce, 1, true, 3, false, 1464},   {&kRow13ce, 1, false, 7, true, 3000},
      {&kRow13ce, 2, true, 0, false, 1048},   {&kRow13ce, 2, true, 0, true, 2096},
      {&kRow13ce, 2, true, 1, true, 2260},    {&kRow13ce, 2, true, 2, true, 1096},
      {&kRow13ce, 2, true, 4, true, 1096},    {&kRow13ce, 2, true, 5, false, 1172},
      {&kRow13ce, 2, true, 6, true, 642},     {&kRow13ce, 2, true, 7, false, 460},
      {&kRow13ce, 2, true, 9, false, 460},    {&kRow13ce, 2, false, 0, false, 11700},
      {&kRow13ce, 2, false, 4, true, 24000},  {&kRow13ce, 2, false, 2, false, 10500},
      {&kRow1406, 2, true, 2, true, 1600},    {&kRow1406, 2, true, 4, true, 1500},
      {&kRow1406, 2, true, 6, false, 650},    {&kRow1406, 2, true, 7, false, 475},
      {&kRow1406, 2, true, 7, true, 500},     {&kRow1406, 2, true, 0, true, 2096},
      {&kRow1406, 2, false, 7, true, 2240},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->label << " speed " << c.speed << (c.usb3 ? " USB 3" : " USB 2")
                                      << " mode " << int(c.mode) << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength13ce(*c.row, c.speed, c.usb3, c.mode, c.deep), c.line);
  }
  // Speed 3 and above: 736 in every mode, on both links, at both depths.
  for (const Row13ce* row : {&kRow13ce, &kRow1406})
    for (uint8_t mode = 0; mode < 9; ++mode)
      for (const bool usb3 : {true, false}) {
        EXPECT_EQ(LineLength13ce(*row, 3, usb3, mode, false), 736u);
        EXPECT_EQ(LineLength13ce(*row, 7, usb3, mode, true), 736u);
      }
}

TEST(Model13ceArithmetic, CropWordsRegionsAndStillFactors) {
  EXPECT_EQ(PairsOf(CameraWindow13ce(kRow13ce, 0, 8176, 5616, 0, 0)),
            (Pairs{{0xA200, 2044}, {0xA400, 5616}, {0xA600, 13}, {0xA800, 31}}));
  EXPECT_EQ(PairsOf(CameraWindow13ce(kRow1406, 0, 8176, 5616, 0, 0)),
            (Pairs{{0x0800, 2044}, {0x0900, 5616}, {0x0A00, 15}, {0x0B00, 31}}));
  EXPECT_EQ(PairsOf(CameraWindow13ce(kRow1406, 4, 8176, 4320, 0, 0)),
            (Pairs{{0x0800, 2044}, {0x0900, 4320}, {0x0A00, 17}, {0x0B00, 31}}));
  EXPECT_EQ(PairsOf(CameraWindow13ce(kRow13ce, 6, 1024, 512, 100, 20)),
            (Pairs{{0xA200, 256}, {0xA400, 512}, {0xA600, 27}, {0xA800, 28}}));
  EXPECT_EQ(PairsOf(CameraWindow13ce(kRow1406, 7, 1024, 512, 100, 20)),
            (Pairs{{0x0800, 256}, {0x0900, 512}, {0x0A00, 26}, {0x0B00, 28}}));
  EXPECT_TRUE(CameraWindow13ce(kRow13ce, 8, 1024, 512, 0, 0).triples().empty());
  // Mode 1: the width of 96 kept, the height of 12 widened downwards to 64.
  ExpectRect(uncooled_a::AlignRoi294a({100, 10, 150, 20}, 1, 4080, 2808), {96, 8, 192, 72});
  ExpectRect(uncooled_a::AlignRoi294a({0, 0, 0, 0}, 5, 4096, 2160), {0, 0, 4096, 2160});
  ExpectRect(uncooled_a::AlignRoi294a({8, 5600, 40, 5616}, 0, 8176, 5616), {0, 5552, 96, 5616});
  // A still from mode 1 with the high conversion gain to mode 0 scales by 4.56 / 1.125.
  EXPECT_EQ(StillExposure294a(10000, 1, 0, true), 40533u);
  EXPECT_EQ(StillExposure294a(10000, 1, 0, false), 8888u);
  EXPECT_EQ(StillExposure294a(10000, 0, 6, true), 2467u);
  EXPECT_EQ(StillExposure294a(10000, 2, 4, true), 10000u);
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record13ce {
  const char* name;
  size_t record;
  const char* model;
  const Row13ce* row;
  bool usb3;
};
void PrintTo(const Record13ce& r, std::ostream* out) { *out << r.name; }

const Record13ce kRecords13ce[] = {{"M13CE", 584, "SIM-M13CE", &kRow13ce, true},
                                   {"M13CE_USB2", 585, "SIM-M13CE-USB2", &kRow13ce, false},
                                   {"M1406", 586, "SIM-M1406", &kRow1406, true},
                                   {"M1406_USB2", 587, "SIM-M1406-USB2", &kRow1406, false}};

struct ModeSize13ce {
  uint32_t width, height;
};
constexpr ModeSize13ce kModes13ce[8] = {{8176, 5616}, {4080, 2808}, {7408, 5556}, {3696, 2778},
                                        {8176, 4320}, {4096, 2160}, {2048, 1080}, {1360, 720}};

class Model13ceDriverTest : public uncooled_a::testing::SonyI2cSimTest<CPid13CE, Row13ce>,
                            public ::testing::WithParamInterface<Record13ce> {
 protected:
  const Row13ce& R() const { return *GetParam().row; }
  bool Is1406() const { return R().frame_memory; }
  CPid13CE& OpenRecord() { return Open(GetParam().record, GetParam().model, R()); }
  CPid13CE& StartedAt(uint8_t mode, uint8_t format = 0) {
    CPid13CE& d = OpenRecord();
    DeepFrames(format != 0);
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(mode), S_OK);
    EXPECT_TRUE(SUCCEEDED(d.StartSensor()));
    return d;
  }
  uint32_t Reg32(uint16_t high, uint16_t low) const { return Reg(high) << 16 | Reg(low); }
  uint32_t Shutter() const { return I2c(0x302C) | I2c(0x302D) << 8; }
  uint32_t Line() const { return I2c(0x3084) | I2c(0x3085) << 8; }
  uint16_t Crop(size_t i) const { return R().window_regs[i]; }
  void ExpectFrames(CPid13CE& d, size_t n, uint32_t w, uint32_t h, uint8_t format) {
    const std::vector<PlbFrame> frames = ReadFrames(d, n, w, h, format == 0 ? 1 : 2, buffer_, 68);
    ASSERT_EQ(frames.size(), n);
    for (size_t i = 1; i < n; ++i) {
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      EXPECT_GT(frames[i].info.timestamp, frames[i - 1].info.timestamp);
    }
  }
};

TEST_P(Model13ceDriverTest, OpensOnItsChipIdWithTheCapabilityByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(Is1406() ? "M1406" : "M13CE"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid13CE& d = OpenRecord();
  const uint32_t chip_reg = Is1406() ? 0xFF00 : 0xFFFF, version_reg = Is1406() ? 0xFE00 : 0xFEFF;
  EXPECT_GE(Reads(0, chip_reg), 1u);
  EXPECT_GE(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, version_reg), 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, Is1406() ? 0x0120 : 0x0110);
  EXPECT_EQ(d.GetCaps() & kCaps13ce, kCaps13ce);
  EXPECT_EQ(d.m_clock_factor, R().io.ticks_per_us);
  EXPECT_EQ(d.line_length(), kInitialLine13ce);
  EXPECT_EQ(d.window_width(), 8176u);
  EXPECT_EQ(d.window_height(), 5616u);
  EXPECT_EQ(d.GetMaxFrameRate(), 0u);
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, R(), uint16_t(R().chip_id ^ 0x0101), chip_reg),
            HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, version_reg), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model13ceDriverTest, StartsInEveryModeAndDepthWithCountedStampedFrames) {
  for (uint8_t mode = 0; mode < 8; ++mode) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << ", format " << int(format));
      const bool deep = format != 0;
      const ModeSize13ce m = kModes13ce[mode];
      CPid13CE& d = StartedAt(mode, format);
      EXPECT_EQ(ValuesOf(0, R().mode_reg), Values{mode});
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      // Standby, the eleven pairs, the wake, the start table's first and last rows, the
      // mode table's first row, the stream's writes.
      EXPECT_EQ(I2cValues(0, 0x3000), (Values{0x13, 0x12, 0x02, 0x00}));
      EXPECT_EQ(I2c(0x31E8), 0x20u);
      EXPECT_EQ(I2c(0x3A43), 0u);
      EXPECT_EQ(I2c(0x308C), 0x61u);
      EXPECT_EQ(I2c(0x3EFC), 0x10u);
      EXPECT_EQ(I2c(0x3005), mode < 6 ? 0x06u : mode == 6 ? 0x26u : 0x35u);
      EXPECT_EQ(I2cValues(0, 0x35E5), (Values{0x92, 0x9A}));
      EXPECT_EQ(I2cValues(0, 0x3033), Values{0x10});
      EXPECT_EQ(I2c(0x3017), 0xABu);
      const bool full = mode == 0 || mode == 2 || mode == 4;
      EXPECT_EQ(I2c(0x3092), full || d.PlbGetCG() != 0 ? 1u : 0u);
      EXPECT_EQ(Reg(Crop(0)), m.width / 4);
      EXPECT_EQ(Reg(Crop(1)), m.height);
      EXPECT_EQ(I2cValues(0, 0x30E0).size(), mode < 6 ? 1u : 0u);  // the sensor window, modes 0-5
      EXPECT_EQ(d.window_height(), m.height);
      EXPECT_EQ(Reg(R().gate), 0xFFFFu);
      EXPECT_EQ(Reg(0xEE00), 1u);
      const uint32_t l = LineLength13ce(R(), d.m_speed, GetParam().usb3, mode, deep);
      EXPECT_EQ(d.line_length(), l);
      EXPECT_EQ(Reg(R().line_reg), l);
      EXPECT_EQ(Line(), l);
      EXPECT_EQ(ValuesOf(0, 0x1E00).empty(), !R().line_timer);
      if (Is1406()) {
        const uint64_t bytes = uint64_t(m.width) * m.height * (deep ? 2 : 1) + 4096;
        EXPECT_EQ(Reg(0xB600), 512000000u / bytes - 1);
        EXPECT_EQ(d.ring_depth(), Reg(0xB600));
      }
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const Exposure13ce e = ExposureOf13ce(R(), 10000, l, mode, m.height);
      EXPECT_EQ(Reg32(R().exposure_regs[0], R().exposure_regs[1]), e.frame);
      EXPECT_EQ(Reg32(R().exposure_regs[2], R().exposure_regs[3]), e.ticks);
      EXPECT_EQ(Shutter(), e.shutter);
      ExpectFrames(d, 2, m.width, m.height, format);
      const size_t mark = cam->trace().Mark();
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(Writes(mark, camsim::Space::kSonyI2c), (group2::testing::WriteList{{0x3033, 0x10}}));
      EXPECT_TRUE(Writes(mark).empty());
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model13ceDriverTest, SpeedDepthGainRegionAndSensorSettings) {
  CPid13CE& d = StartedAt(0);
  ASSERT_EQ(d.SetSpeed(3, true), S_OK);
  EXPECT_EQ(d.line_length(), 736u);
  EXPECT_EQ(Reg(R().line_reg), 736u);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(Line(), GetParam().usb3 ? 4000u : 40000u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x300B), Values{4});
  EXPECT_EQ(I2cValues(mark, 0x302B), (Values{1, 0}));
  // Depth: the depth word, then the deep line length and packing.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, R().line_reg), Values{GetParam().usb3 ? 8000u : 60000u});
  if (Is1406()) {
    // 8176 x 5616 / 8 + 4 = 5739556 sixteen-byte units: 89680 blocks and 36.
    EXPECT_EQ(ValuesOf(mark, 0x5A00), Values{36 << 8});
    EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{89680 & 0xFFFF});
    EXPECT_EQ(ValuesOf(mark, 0x5E00), Values{1});
  } else {
    EXPECT_EQ(ValuesOf(mark, 0x5A00), Values{62 * 256 + 15});
    EXPECT_EQ(ValuesOf(mark, 0x5E00), Values{1});
  }
  ExpectFrames(d, 1, 8176, 5616, 2);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // The region {16, 0, 1016, 500}: 1008 x 500 at 7152 columns from the right.
  const RoiRect aligned = d.AlignRoi({16, 0, 1016, 500});
  ExpectRect(aligned, {16, 0, 1024, 500});
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ(Reg(Crop(0)), 1008u / 4);
  EXPECT_EQ(Reg(Crop(1)), 500u);
  EXPECT_EQ(I2c(0x3036) | I2c(0x3037) << 8, 7152u + 96);
  EXPECT_EQ(d.window_width(), 1008u);
  ExpectFrames(d, 2, 1008, 500, 0);
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(Crop(0)), 8176u / 4);
  EXPECT_EQ(d.window_height(), 5616u);
  // The full modes keep the high conversion gain: nothing written, 1 answered.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetConversionGain(0), S_FALSE);
  EXPECT_TRUE(Writes(mark, camsim::Space::kSonyI2c).empty());
  ASSERT_EQ(d.SetBlackLevel(100), S_OK);
  EXPECT_EQ(I2c(0x3042), 144u);  // (100 x 16) >> 2, low byte
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoiseInternal(1), S_OK);
  EXPECT_FALSE(I2cValues(mark, 0x302C).empty());  // the exposure and gain again, nothing else
  EXPECT_FALSE(I2cValues(mark, 0x300A).empty());
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), Is1406() ? 0u : 1u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), Is1406() ? d.ring_depth() : 0u);
  // The board thermometer; an unreadable one fails and leaves the caller's value.
  cam->SetTemperatureEighths(200);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 250);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model13ceDriverTest, TriggerStrobeAndSequencer) {
  CPid13CE& d = StartedAt(0);
  // Software trigger: the gate closed, the flush, 0xEC00 = 1, the software source.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, R().gate), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(Requests(mark, 0x01), 2u);  // the legacy steps 0 and 3
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(Requests(mark, 0xDA), Is1406() ? 1u : 0u);  // 1406 sends the pulse as one request
  ExpectFrames(d, 3, 8176, 5616, 0);
  // Continuous: the count register and one pulse on the software source.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());
  // Re-arm: left and armed again with the kept count (the last count, not the continuous).
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, R().gate), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0, 1, 0, 1, 0}));
  // Strobe through the I/O part in its clock's ticks.
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  ASSERT_EQ(d.SetStrobeDuration(2000), S_OK);
  const uint32_t tick = uint32_t(R().io.ticks_per_us);
  EXPECT_EQ(Reg32(0xEC1C, 0xEC1D), 100 * tick);
  EXPECT_EQ(Reg32(0xEC1E, 0xEC1F), 2000 * tick);
  // The sequencer: on, a step's exposure and gain row by row, off with the exposure again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{1, 1}));
  const Exposure13ce e = ExposureOf13ce(R(), 20000, d.line_length(), 0, 5616);
  EXPECT_EQ(Reg32(R().sequencer_regs[0], R().sequencer_regs[1]), e.ticks);
  EXPECT_EQ(Reg(R().sequencer_regs[2]), e.shutter);
  EXPECT_EQ(Reg(R().sequencer_gain), 1024u);
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_FALSE(I2cValues(mark, 0x302C).empty());
  // External trigger with the mixed flag on the board's register.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, R().io.mixed), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  // Video again: trigger off, the gate open, mixed flag and sequencer off, the exposure.
  d.m_trigger_mode = 0;
  d.m_mixed_trigger = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(I2cValues(mark, 0x3008), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, R().gate), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, R().io.mixed), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(I2cValues(mark, 0x302C).empty());
  ExpectFrames(d, 2, 8176, 5616, 0);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A re-arm whose flush is refused still resumes the frame output, and answers the failure.
TEST_P(Model13ceDriverTest, AFailedReArmResumesTheFrameOutput) {
  CPid13CE& d = StartedAt(0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  camsim::Faults faults;
  faults.stall_after = 2;  // the legacy step and 0xEC00 = 0 go, the flush's hold does not
  faults.stall_next = 1;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, R().gate).empty());
  size_t steps = 0;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
    if (op.request == 0x01) ++steps;
  EXPECT_EQ(steps, 2u);  // step 0, then step 3 although the re-arm failed
}

TEST_P(Model13ceDriverTest, TheStillSwitchStartsTheNewModeAndReadsTwice) {
  CPid13CE& d = StartedAt(1);
  ASSERT_NE(d.PlbGetCG(), 0);  // the record's default: high
  size_t mark = cam->trace().Mark();
  const uint32_t t = StillExposure294a(d.PlbGetExpoTime(), 1, 0, true);
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(d.mode(), 0);
  EXPECT_EQ(ValuesOf(mark, R().mode_reg), Values{0});
  EXPECT_EQ(Reg(Crop(0)), 8176u / 4);
  EXPECT_EQ(Shutter(), ExposureOf13ce(R(), t, d.line_length(), 0, 5616).shutter);
  // A still request reads twice into the same buffer; the second read answers.
  buffer_.assign(size_t(8176) * 5616 + 68, 0);
  PlbFrame frame;
  frame.data = buffer_.data();
  ASSERT_EQ(d.ReadFrame(frame, 8176, 5616, nullptr), 1);
  const uint32_t first = frame.info.seq;
  frame.still = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReadFrame(frame, 8176, 5616, nullptr), 1);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 2u);
  EXPECT_EQ(frame.info.seq, first + 2);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A start-up refused in the still switch is answered, after the exposure went out.
TEST_P(Model13ceDriverTest, AFailedStartUpInTheStillSwitchIsAnswered) {
  CPid13CE& d = StartedAt(0);
  camsim::Faults faults;
  faults.stall_next = 1;  // the first write of the start-up
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SwitchStill(1, 1, 0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  EXPECT_FALSE(I2cValues(mark, 0x302C).empty());  // the exposure for the new mode
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(Reg(0xEE00), 1u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model13ceDriverTest, ::testing::ValuesIn(kRecords13ce),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
