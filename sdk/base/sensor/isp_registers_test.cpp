// Camera-side ISP: register writes, gamma upload, denoise tables and the level range.
#include "base/sensor/isp_registers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/sensor/isp_denoise.h"
#include "base/sensor/isp_level_range.h"
#include "base/sensor/roi_write.h"
#include "base/sensor/sensor_service.h"
#include "base/sensor/sensor_test_support.h"
#include "catalogue/model_record.h"

namespace ostrel {
namespace {

using Writes = std::vector<std::pair<uint16_t, uint32_t>>;

TEST(IspRegisters, InitWritesEnableGammaBayerAndMethodInOrder) {
  testing::FakePort port;
  ASSERT_EQ(IspInit(port, IspEnableValue(0, false), 2, 3), S_OK);
  EXPECT_EQ(port.Writes(), (Writes{{0xF200, 1}, {0xFA00, 1}, {0xF400, 2}, {0xF600, 3}}));
  testing::FakePort failing;
  failing.fail_at = 1;
  EXPECT_EQ(IspInit(failing, 1, 2, 3), E_GEN_FAILURE);
  EXPECT_EQ(failing.Writes(), (Writes{{0xF200, 1}}));
}

TEST(IspRegisters, EnableFollowsTheIspSettingThenRawMode) {
  EXPECT_EQ(IspEnableValue(1, true), 1);
  EXPECT_EQ(IspEnableValue(-1, false), 0);
  EXPECT_EQ(IspEnableValue(0, false), 1);
  EXPECT_EQ(IspEnableValue(7, true), 0);
}

TEST(IspRegisters, WhiteBalanceAndMatrixGoAsOneTableEach) {
  testing::FakePort port;
  ASSERT_EQ(IspSetWB(port, 0x10100, 256, -1), S_OK);
  EXPECT_EQ(port.ops.back().words, (std::vector<uint16_t>{0xD400, 0x0100, 0xD600, 256, 0xD800, 0xFFFF}));
  const double m[9] = {1.0, -0.5, 0.0, 0.25, 1.5, -1.0, 40.0, -40.0, 0.9999};
  ASSERT_EQ(IspSetMatrix(port, m), S_OK);
  const std::vector<uint16_t>& t = port.ops.back().words;
  ASSERT_EQ(t.size(), 18u);
  const int16_t expected[9] = {1023, -511, 0, 255, 1534, -1023, int16_t(40920), int16_t(-40920), 1022};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(t[2 * i], 0x6000 + 0x200 * i);
    EXPECT_EQ(int16_t(t[2 * i + 1]), expected[i]) << i;
  }
}

TEST(IspRegisters, WindowsGoAsBulkAboveFeatureLevel50) {
  testing::FakePort port;
  port.feature_level = 50;
  ASSERT_EQ(IspSetWindow(port, kIspAwbWindowRegisters, 101, 43, 640, 480), S_OK);
  EXPECT_EQ(port.ops.back().kind, "list");
  EXPECT_EQ(port.ops.back().words, (std::vector<uint16_t>{0x3200, 25, 0x3400, 640, 0x3600, 10, 0x3800, 480}));
  port.feature_level = 51;
  ASSERT_EQ(IspSetWindow(port, kIspAeWindowRegisters, 8, 8, 16, 16), S_OK);
  EXPECT_EQ(port.ops.back().kind, "bulk");
  EXPECT_EQ(port.ops.back().words, (std::vector<uint16_t>{0x7200, 2, 0x7400, 16, 0x7600, 2, 0x7800, 16}));
}

TEST(IspGamma, UploadsChunksOf1024Entries) {
  struct Case {
    uint8_t depth;
    std::vector<uint16_t> indices;
  };
  const Case cases[] = {{8, {0x2200}}, {12, {0x2200, 0x2400, 0x2600, 0x2800}}, {16, {0x2200, 0x2201, 0x2202}}};  // 16 bits: 64 chunks, consecutive indices
  for (const Case& c : cases) {
    std::vector<uint16_t> curve(std::max<size_t>(1024, size_t(1) << c.depth));
    for (size_t i = 0; i < curve.size(); ++i) curve[i] = uint16_t(i * 7);
    testing::FakePort port;
    ASSERT_EQ(IspSetGamma(port, curve.data(), c.depth), S_OK);
    const size_t chunks = std::max<size_t>(1, curve.size() / 1024);
    ASSERT_EQ(port.ops.size(), chunks) << int(c.depth);
    for (size_t i = 0; i < chunks; ++i) {
      if (i < c.indices.size()) {
        EXPECT_EQ(port.ops[i].reg, c.indices[i]);
      }
      EXPECT_EQ(port.ops[i].request, 0xD9);
      ASSERT_EQ(port.ops[i].data.size(), 2048u);
      uint16_t last = 0;
      std::memcpy(&last, port.ops[i].data.data() + 2046, 2);
      EXPECT_EQ(last, curve[i * 1024 + 1023]);
    }
  }
}

TEST(IspGamma, StopsAtTheFirstFailingChunkAndRefusesDeepTables) {
  std::vector<uint16_t> curve(4096);
  testing::FakePort port;
  port.fail_at = 1;
  EXPECT_EQ(IspSetGamma(port, curve.data(), 12), E_GEN_FAILURE);
  EXPECT_EQ(port.ops.size(), 1u);
  EXPECT_EQ(IspSetGamma(port, curve.data(), 17), E_INVALIDARG);
}

TEST(Denoise, StrengthBandsGiveGaussianTables) {
  DenoiseRangeTable range;
  DenoiseSpatialTable spatial;
  ASSERT_EQ(CalcDenoiseCoef(10, range, spatial), S_OK);
  EXPECT_EQ(range[0], 15);
  EXPECT_EQ(range[1], 9);  // truncate(15 exp(-1/2))
  EXPECT_EQ(range[2], 2);
  EXPECT_EQ(range[63], 0);
  EXPECT_EQ(spatial[0], 15);
  EXPECT_EQ(spatial[1], 9);
  EXPECT_EQ(spatial[6], 5);  // (1, 1): truncate(15 exp(-1))
  ASSERT_EQ(CalcDenoiseCoef(255, range, spatial), S_OK);
  EXPECT_EQ(range[40], int16_t(15.0 * std::exp(-1600.0 / 3200.0)));
  EXPECT_EQ(spatial[24], int16_t(15.0 * std::exp(-32.0 / 392.0)));
  ASSERT_EQ(CalcDenoiseCoef(11, range, spatial), S_OK);  // first strength of band (2, 1)
  EXPECT_EQ(range[2], int16_t(15.0 * std::exp(-4.0 / 8.0)));
}

TEST(Denoise, StrengthZeroIsOff) {
  DenoiseRangeTable range;
  DenoiseSpatialTable spatial;
  range.fill(3);
  spatial.fill(3);
  EXPECT_EQ(CalcDenoiseCoef(0, range, spatial), 8);
  EXPECT_EQ(range[0], 15);
  EXPECT_EQ(spatial[0], 15);
  EXPECT_EQ(std::count(range.begin(), range.end(), 0), 63);
  EXPECT_EQ(std::count(spatial.begin(), spatial.end(), 0), 24);
}

TEST(LevelRangeAuto, SingleBinGivesThatLevelForBothEnds) {
  std::array<float, 256> h{};
  h[128] = 1.0f;
  uint8_t low[4] = {9, 9, 9, 9};
  uint8_t high[4] = {9, 9, 9, 9};
  CalcLevelRangeAuto({h.data(), h.data(), h.data(), h.data()}, low, high);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(low[c], 128);
    EXPECT_EQ(high[c], 128);
  }
}

TEST(LevelRangeAuto, ChannelsShareTheWidestRange) {
  std::array<float, 256> a{};
  std::array<float, 256> b{};
  std::array<float, 256> flat{};
  a[20] = 0.5f;
  a[200] = 0.5f;
  b[40] = 0.5f;
  b[230] = 0.5f;
  uint8_t low[4] = {50, 50, 50, 50};
  uint8_t high[4] = {60, 60, 60, 60};
  // The flat (all zero) histogram never stops: its channel keeps 50 / 60.
  CalcLevelRangeAuto({a.data(), b.data(), flat.data(), a.data()}, low, high);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(low[c], 20);
    EXPECT_EQ(high[c], 230);
  }
}

struct RecordingTarget final : HwLevelRangeTarget {
  std::vector<std::string> calls;
  void SetPipelineLevels(const uint8_t* low, const uint8_t* high) override {
    calls.push_back("levels " + std::to_string(low[0]) + "-" + std::to_string(high[3]));
  }
  void RebuildLut() override { calls.push_back("lut"); }
  void RaiseEvent(uint32_t code) override { calls.push_back("event " + std::to_string(code)); }
  void StoreLevelRange(uint8_t low, uint8_t high) override {
    calls.push_back("store " + std::to_string(low) + "-" + std::to_string(high));
  }
};

std::vector<uint8_t> FrameWithTrailer(uint32_t w, uint32_t h, uint32_t bytes, uint8_t flag, uint8_t low,
                                      uint8_t high) {
  const size_t n = size_t(w) * h * bytes;
  std::vector<uint8_t> frame(n + 2130, 0);
  frame[n + kTrailerLevelValid] = flag;
  frame[n + kTrailerLevelLow] = low;
  frame[n + kTrailerLevelHigh] = high;
  return frame;
}

TEST(HwLevelRange, TrailerLevelsReachThePipeline) {
  const auto frame = FrameWithTrailer(8, 4, 2, 1, 10, 200);
  RecordingTarget target;
  EXPECT_TRUE(ApplyHwLevelRange(frame, 8, 4, 2, 0, target));
  EXPECT_EQ(target.calls, (std::vector<std::string>{"levels 10-200", "lut", "event 12", "store 10-200"}));
  RecordingTarget hw_model;
  EXPECT_TRUE(ApplyHwLevelRange(FrameWithTrailer(8, 4, 1, 3, 90, 90), 8, 4, 1, kModelFlagHwLevelRange, hw_model));
  EXPECT_EQ(hw_model.calls, (std::vector<std::string>{"levels 0-255", "event 12", "store 0-255"}));
}

TEST(HwLevelRange, NoFlagOrAShortTrailerChangesNothing) {
  RecordingTarget target;
  EXPECT_FALSE(ApplyHwLevelRange(FrameWithTrailer(8, 4, 1, 0, 10, 200), 8, 4, 1, 0, target));
  auto cut = FrameWithTrailer(8, 4, 1, 1, 10, 200);
  cut.resize(cut.size() - 1);  // ends just before the flag byte
  EXPECT_FALSE(ApplyHwLevelRange(cut, 8, 4, 1, 0, target));
  EXPECT_FALSE(ApplyHwLevelRange(std::span<const uint8_t>(), 8, 4, 1, 0, target));
  EXPECT_FALSE(ApplyHwLevelRange(cut, 0xFFFFFFFFu, 0xFFFFFFFFu, 2, 0, target));
  EXPECT_TRUE(target.calls.empty());
}

TEST(HwLevelRange, EnableIsOneBulkPair) {
  testing::FakePort port;
  ASSERT_EQ(UsbEnableLevelRange(port, 1), S_OK);
  EXPECT_EQ(port.ops.back().words, (std::vector<uint16_t>{0x4000, 1}));
  LevelRangeRegisters regs{};
  UsbLevelRangeRegisters(0, regs);
  EXPECT_EQ(regs, LevelRangeRegisters{});
  UsbLevelRangeRegisters(kModelFlagMono, regs);
  EXPECT_EQ(regs, kUsbLevelRangeRegisters);
}

TEST(ConversionGain, HdrFromModelDefaultOrPipelineFlags) {
  ModelRecord model;
  model.defcg = 2;
  EXPECT_TRUE(PlbIsCgHdr(model, nullptr));
  uint32_t flags = 1u << 9;
  EXPECT_FALSE(PlbIsCgHdr(model, &flags));  // without flag bit 26 the pipeline reports 0
  model.info.flag = kFlagCg;
  EXPECT_TRUE(PlbIsCgHdr(model, &flags));
  flags |= 1u << 6;
  EXPECT_EQ(ConversionGainOf(model, &flags), 3u);
  EXPECT_FALSE(PlbIsCgHdr(model, &flags));
}

}  // namespace
}  // namespace ostrel
