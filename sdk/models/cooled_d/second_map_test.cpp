// The second FPGA register map's lists and shared bodies against the cameras' numbers:
// the frame ring and its transfer layout (with and without the ring registers), the
// exposure and sequencer lists, the denoise and sharpening registers, the fan, real-time
// and line-period writes with their failures.
#include "models/cooled_d/second_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "base/sensor/isp_denoise.h"
#include "base/sensor/sensor_test_support.h"
#include "models/frame/testing/hw_rows.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cooled_d {
namespace {

using Pairs = ostrel::testing::Rows;
Pairs PairsOf(const HwList& l) {
  return ostrel::testing::RowsOf(l, kTargetFpga);
}
Pairs WritesOf(const ostrel::testing::FakePort& port) {
  Pairs out;
  for (const ostrel::testing::PortOp& op : port.ops) {
    if (op.kind == "w") out.emplace_back(op.reg, uint16_t(op.value));
    if (op.kind == "list") {
      for (size_t i = 0; i + 1 < op.words.size(); i += 2) {
        if (op.words[i] != kSleepMarker) out.emplace_back(op.words[i], op.words[i + 1]);
      }
    }
  }
  return out;
}

TEST(SecondMap, FrameRingAndTransferLayoutByDepthRealTimeAndVersion) {
  struct Case {
    uint32_t w, h;
    bool deep, realtime;
    uint16_t version;
    uint16_t frames;
    Pairs ring, packing;
  };
  const Case cases[] = {
      // 24,498,560 samples + 4096 a frame: 19 frames in 512,000,000 bytes.
      {6064,
       4040,
       false,
       false,
       0x0200,
       19,
       {{0xE200, 19}, {0xE300, 0xE180}, {0xE400, 373}, {0xE500, 0xBC80}, {0xE600, 7103}},
       {{0x5A00, 28}, {0x5C00, 0x5D74}, {0x5E00, 0}}},
      {6064,
       4040,
       true,
       false,
       0x0301,
       9,
       {{0xE200, 9}, {0xE300, 0xB300}, {0xE400, 747}, {0xE500, 0x4B00}, {0xE600, 6729}},
       {{0x5A00, 52}, {0x5C00, 0xBAE8}, {0x5E00, 0}}},
      // Real time keeps the count for the switch back but writes 0.
      {1000,
       500,
       true,
       true,
       0x0200,
       508,
       {{0xE200, 0}, {0xE300, 0x5240}, {0xE400, 15}, {0xE500, 0x3700}, {0xE600, 7783}},
       {{0x5A00, 40}, {0x5C00, 0x3D0}, {0x5E00, 0}}},
      // Below version 0x200 the FPGA has no ring registers: only the layout.
      {1000, 500, true, false, 0x01FF, 0, {}, {{0x5A00, 40}, {0x5C00, 0x3D0}, {0x5E00, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.w << " x " << c.h << " deep " << c.deep << " version " << c.version);
    const SecondMapRing r = RingOfSecondMap(c.w, c.h, c.deep, c.realtime, c.version);
    EXPECT_EQ(r.frames, c.frames);
    EXPECT_EQ(PairsOf(r.ring), c.ring);
    EXPECT_EQ(PairsOf(r.packing), c.packing);
  }
}

TEST(SecondMap, ExposureListsCarryEveryWordOnItsRegister) {
  // ticks 0x0001'2345'6789, F 0x0002'0010, S 0x0123, line period 1000, frame less 0.3 s
  // wrapped (a short frame).
  const SecondMapExposure x{.ticks = 0x000123456789ull,
                            .lines = 5,
                            .frame = 0x00020010,
                            .shutter = 0x0123,
                            .frame_less_300ms = 0xFFFFFFFFFFF00000ull};
  const uint64_t m = 766000;  // 766 line periods
  const uint32_t s = 0x0123 * 1000;
  const Pairs three = {{0x1000, 0x0523},
                       {0x1000, 0x0601},
                       {0x4000, 0x0002},
                       {0x5000, 0x0010},
                       {0xEC05, 0x0001},
                       {0xEC06, 0x2345},
                       {0xEC10, 0x6789},
                       {0xEC2A, uint16_t(s >> 16)},
                       {0xEC2B, uint16_t(s)},
                       {0xEC24, 0},
                       {0xEC29, uint16_t(m >> 16)},
                       {0xEC25, uint16_t(m)},
                       {0x4400, 0xFFFF},
                       {0x4500, 0xFFF0},
                       {0x4600, 0x0000}};
  EXPECT_EQ(PairsOf(ExposureListSecondMap(x, 1000, 0x05)), three);

  // Two tick words: bits 16-31 and 0-15 on 0xEC05 / 0xEC06, no 0xEC10; the shutter on the
  // sensor's other address.
  Pairs two = three;
  two[0] = {0x1000, 0x1623};
  two[1] = {0x1000, 0x1701};
  two[4] = {0xEC05, 0x2345};
  two[5] = {0xEC06, 0x6789};
  two.erase(two.begin() + 6);
  EXPECT_EQ(PairsOf(ExposureListSecondMap(x, 1000, 0x16, ExposureWords::kTwo)), two);

  const Pairs step = {{0xEC52, 4},
                      {0xEC41, 0x2345},
                      {0xEC42, 0x6789},
                      {0xEC43, 0x0123},
                      {0xEC45, 0x0002},
                      {0xEC44, 0x0010},
                      {0xEC38, uint16_t(s >> 16)},
                      {0xEC39, uint16_t(s)}};
  EXPECT_EQ(PairsOf(SequencerExposureListSecondMap(4, x, 1000)), step);
  EXPECT_EQ(PairsOf(FrameLengthList(0x12345678)), (Pairs{{0x4000, 0x1234}, {0x5000, 0x5678}}));
}

TEST(SecondMap, SequencerGainWithTheGainFloor) {
  // 0x1000 - 409500 / g; below 100 % counts as 100 %.
  const std::pair<uint32_t, uint16_t> cases[] = {
      {100, 0x1000 - 4095}, {200, 0x1000 - 2047}, {0, 0x1000 - 4095}, {10000, 0x1000 - 40}};
  for (const auto& [gain, code] : cases) {
    SCOPED_TRACE(gain);
    EXPECT_EQ(PairsOf(SequencerGainListSecondMap(3, gain)),
              (Pairs{{0xEC52, 3}, {0xEC53, code}, {0xEC54, code}}));
  }
}

TEST(SecondMap, DenoiseTakesTheFirstMapsValuesOnItsOwnRegisters) {
  for (const uint8_t strength : {uint8_t(0), uint8_t(7), uint8_t(200)}) {
    SCOPED_TRACE(int(strength));
    DenoiseRangeTable w{};
    DenoiseSpatialTable q{};
    (void)CalcDenoiseCoef(strength, w, q);
    const Pairs expect = {
        {0x3000, w[0]},  {0x9100, w[1]},  {0x9200, w[2]},  {0x9300, w[3]},    {0x9400, w[4]},
        {0x9500, w[5]},  {0x9600, w[6]},  {0x9700, w[7]},  {0x9800, w[8]},    {0x9900, w[9]},
        {0x9A00, w[10]}, {0x9B00, w[13]}, {0x9C00, w[16]}, {0x9D00, w[19]},   {0x9E00, w[22]},
        {0x9F00, w[25]}, {0xC300, w[28]}, {0xC100, w[31]}, {0xC200, w[36]},   {0xB300, w[41]},
        {0xC400, w[46]}, {0xB500, w[51]}, {0xC600, q[0]},  {0xB700, q[1]},    {0xB800, q[6]},
        {0xB900, q[10]}, {0xBA00, q[11]}, {0xBB00, q[12]}, {0xC500, strength}};
    EXPECT_EQ(PairsOf(DenoiseListSecondMap(strength)), expect);
  }
  EXPECT_EQ(PairsOf(SharpenListSecondMap(300)), (Pairs{{0xBC00, 100}, {0xBD00, 100}}));
  EXPECT_EQ(PairsOf(SharpenListSecondMap(800)),
            (Pairs{{0xBC00, 10}, {0xBD00, 10}}));  // 266 kept to 8 bits
}

TEST(SecondMap, FanLevelsAndTheCoolerStop) {
  win::VirtualClockScope clock;
  struct Case {
    int32_t level;
    Pairs writes;
  };
  const Case cases[] = {
      {1, {{0xB100, 0}, {0x2B00, 450}}},
      {2, {{0xB100, 0}, {0x2B00, 300}}},
      {3, {{0xB100, 0}, {0x2B00, 150}}},
      {4, {{0xB100, 0}, {0x2B00, 0}}},
      {5, {{0xB100, 0}, {0x2B00, 150}}},
      {9, {{0xB100, 0}, {0x2B00, 150}}},
      // Level 0 switches the cooler off with the fan.
      {0, {{0x4700, 0}, {0xE000, 0}, {0xF000, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    ostrel::testing::FakePort port;
    uint8_t mode = 1;
    EXPECT_EQ(SetFanSecondMap(port, mode, c.level), S_OK);
    EXPECT_EQ(WritesOf(port), c.writes);
    EXPECT_EQ(mode, c.level == 0 ? 0 : 1);
  }
  // A failed write is answered: the cooler switch-off ends the stop; the level is still
  // written after a failed fan-control write.
  ostrel::testing::FakePort off;
  off.fail_at = 0;
  uint8_t mode = 1;
  EXPECT_EQ(SetFanSecondMap(off, mode, 0), E_GEN_FAILURE);
  EXPECT_TRUE(WritesOf(off).empty());
  ostrel::testing::FakePort on;
  on.fail_at = 0;
  EXPECT_EQ(SetFanSecondMap(on, mode, 1), E_GEN_FAILURE);
  EXPECT_EQ(WritesOf(on), (Pairs{{0x2B00, 450}}));
}

TEST(SecondMap, RealTimeByFpgaVersionAndTheLinePeriod) {
  struct Case {
    uint16_t version;
    bool on;
    Pairs writes;
  };
  // Below version 0x200 the early flag is set whatever is asked (the camera's rule).
  const Case cases[] = {{0x01FF, true, {{0xB000, 1}}},
                        {0x01FF, false, {{0xB000, 1}}},
                        {0x0200, true, {{0xE200, 0}}},
                        {0x0200, false, {{0xE200, 19}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.version << " " << c.on);
    ostrel::testing::FakePort port;
    EXPECT_EQ(SetRealtimeSecondMap(port, c.version, c.on, 19), S_OK);
    EXPECT_EQ(WritesOf(port), c.writes);
  }

  ostrel::testing::FakePort port;
  EXPECT_EQ(WriteLinePeriod(port, 4400, 2000), S_OK);
  EXPECT_EQ(WritesOf(port), (Pairs{{0x8000, 4400}, {0xEC28, 2000}}));
  // A refused line period is answered although 0xEC28 went through.
  ostrel::testing::FakePort failing;
  failing.fail_at = 0;
  EXPECT_EQ(WriteLinePeriod(failing, 4400, 400), E_GEN_FAILURE);
  EXPECT_EQ(WritesOf(failing), (Pairs{{0xEC28, 400}}));
}

}  // namespace
}  // namespace ostrel::models::cooled_d
