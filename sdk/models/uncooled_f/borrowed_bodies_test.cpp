// The bodies the group-F drivers take from other groups, pinned by the registers they
// write and the values they answer, under the names the group-F drivers use for them:
// the real-time words by FPGA version, the capability words by version, the frame-rate
// bounds at worked values and zero divisors, and the frame-memory set-ups of groups 2
// and D. The values are worked out by hand from the documented formulas, never taken
// from the bodies.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "base/sensor/sensor_service.h"
#include "base/sensor/sensor_test_support.h"
#include "models/common/cm2809_driver.h"
#include "models/common/cm2812_driver.h"
#include "models/common/cm2814_timing.h"
#include "models/common/ddr_frames.h"
#include "models/common/family_5440_io.h"
#include "models/frame/hw_list.h"
#include "models/common/model_12a7.h"
#include "models/common/service_aliases.h"
#include "models/common/model_13c6.h"
#include "models/common/model_1408.h"

namespace ostrel::models::uncooled_f {
namespace {

using ostrel::testing::FakePort;

// ---- Real-time words ---------------------------------------------------------------------
// The base's 0xB000 = flag (every group-F model that keeps it); the cooled group-B word
// 0xB600 = 0 / ring count (148B, 1489); group D's version switch (1227, 1225, 12A5: 0xB000
// up to and at 0x0500, 0xB600 above); group E's (1223, 1221: 0xB000 below 0x0700).

struct RealtimeCase {
  const char* name;
  HRESULT (*write)(RegisterPort&, uint16_t version, uint8_t on, uint16_t ring);
  uint16_t version;
  uint8_t on;
  uint16_t reg, value;
};

HRESULT BaseWord(RegisterPort& p, uint16_t, uint8_t on, uint16_t) { return UsbSetRealtime(p, on); }
HRESULT CooledBWord(RegisterPort& p, uint16_t, uint8_t on, uint16_t ring) { return SetRealtimeFrameSize(p, on, ring); }
HRESULT GroupDWord(RegisterPort& p, uint16_t version, uint8_t on, uint16_t ring) {
  const auto [reg, value] = uncooled_d::RealtimeWrite12A7(version, on, ring);
  return p.WriteRegister(reg, value);
}
HRESULT GroupEWord(RegisterPort& p, uint16_t version, uint8_t on, uint16_t ring) {
  return uncooled_e::DdrRealtimeRev1792(p, version, on, ring);
}

TEST(BorrowedRealtimeWords, RegisterAndValueByVersionAndFlag) {
  const RealtimeCase cases[] = {
      {"SetRealtime base on", BaseWord, 0x0700, 1, 0xB000, 1},
      {"SetRealtime base off", BaseWord, 0x0700, 0, 0xB000, 0},
      {"SetRealtime 148B on", CooledBWord, 0, 1, 0xB600, 0},
      {"SetRealtime 148B off: the ring count", CooledBWord, 0, 0, 0xB600, 37},
      {"SetRealtime 12A5 at 0x04FF", GroupDWord, 0x04FF, 1, 0xB000, 1},
      {"SetRealtime 12A5 at exactly 0x0500", GroupDWord, 0x0500, 1, 0xB000, 1},
      {"SetRealtime 12A5 at exactly 0x0500 off", GroupDWord, 0x0500, 0, 0xB000, 0},
      {"SetRealtime 12A5 at 0x0501 on", GroupDWord, 0x0501, 1, 0xB600, 0},
      {"SetRealtime 12A5 at 0x0501 off", GroupDWord, 0x0501, 0, 0xB600, 37},
      {"SetRealtime 1223 at 0x06FF", GroupEWord, 0x06FF, 1, 0xB000, 1},
      {"SetRealtime 1223 at 0x06FF off", GroupEWord, 0x06FF, 0, 0xB000, 0},
      {"SetRealtime 1223 at 0x0700 on", GroupEWord, 0x0700, 1, 0xB600, 0},
      {"SetRealtime 1223 at 0x0700 off", GroupEWord, 0x0700, 0, 0xB600, 37},
  };
  for (const RealtimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakePort port;
    EXPECT_EQ(c.write(port, c.version, c.on, 37), S_OK);
    ASSERT_EQ(port.ops.size(), 1u);
    EXPECT_EQ(port.ops[0].kind, "w");
    EXPECT_EQ(std::make_pair(port.ops[0].reg, port.ops[0].value), std::make_pair(c.reg, uint32_t(c.value)));
    // The write's failure is the answer.
    FakePort refusing;
    refusing.fail_at = 0;
    EXPECT_EQ(c.write(refusing, c.version, c.on, 37), E_GEN_FAILURE);
  }
}

// ---- Capability words --------------------------------------------------------------------

TEST(BorrowedCaps, Group1223WordByVersionWithTheUsbBaseBits) {
  constexpr uint64_t kBit56 = 1ull << 56;
  struct Case {
    uint16_t version;
    uint64_t flags;
    uint8_t revision_byte;
    uint32_t want;
  };
  const Case cases[] = {
      {0x0107, 0, 0, 0x800},
      {0x0108, 0, 0, 0x801},
      {0x06FF, 0, 0, 0x801},
      {0x0700, 0, 0, 0x30000803},
      {0x0700, kBit56, 0, 0x30010803},
      {0x0700, 0, 0x37, 0x30000803},
      {0x0700, 0, 0x38, 0x30020803},
      {0x0000, kBit56, 0x38, 0x30800},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uncooled_e::GetCapsRev1792(c.version, c.flags, c.revision_byte), c.want)
        << std::hex << c.version << " " << c.flags << " " << int(c.revision_byte);
  }
}

TEST(BorrowedCaps, The1291BoardsWordsWithTheUsbBaseBits) {
  constexpr uint64_t kBit56 = 1ull << 56;
  // 1293, 128F, 1291: 0x5; 154C: 0x30000007; each plus 0x10000 (bit 56), 0x20000 (byte >= 0x38).
  const auto map_a = uncooled_d::GetCapsOf<0x5>;
  const auto map_b = uncooled_d::GetCapsOf<group2::kCapsBodyB>;
  EXPECT_EQ(map_a(0, 0), 0x5u);
  EXPECT_EQ(map_a(kBit56, 0x38), 0x30005u);
  EXPECT_EQ(map_b(0, 0x37), 0x30000007u);
  EXPECT_EQ(map_b(kBit56, 0), 0x30010007u);
  EXPECT_EQ(map_b(0, 0x38), 0x30020007u);
}

// ---- Frame-rate bounds -------------------------------------------------------------------

TEST(BorrowedFrameRateBounds, WorkedValuesAndZeroDivisors) {
  struct Case {
    const char* name;
    uint32_t got, want;
  };
  const Case cases[] = {
      // 1227 / 1225: 490,050,000 / (1100 x 690) = 645.65; / (690 x 65520) + 1 = 10.84 + 1.
      {"GetMaxFrameRate 1227", cooled_b::PreciseMax5440(1100, 690), 645},
      {"GetMinFrameRate 1227", cooled_b::PreciseMin5440(690), 11},
      {"GetMaxFrameRate 1227 line 0", cooled_b::PreciseMax5440(1100, 0), 0},
      {"GetMaxFrameRate 1227 frame 0", cooled_b::PreciseMax5440(0, 690), 0},
      {"GetMinFrameRate 1227 base 0", cooled_b::PreciseMin5440(0), 1},
      // 128F / 1291: 720,000,000 / (1200 x 65532) + 1 = 9.16 + 1; base 1: 10,986.99 + 1.
      {"GetMinFrameRate 1291", group2::MinFrameRate65532(720000000, 1200), 10},
      {"GetMinFrameRate 1291 base 1", group2::MinFrameRate65532(720000000, 1), 10987},
      {"GetMinFrameRate 1291 base 0", group2::MinFrameRate65532(720000000, 0), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// ---- Frame timing of camera 154C -------------------------------------------------------

TEST(BorrowedFrameTiming, Timing2IsTiming1ButMode0DeepOnUsb3TakesTheLowNoiseBase) {
  struct Case {
    uint8_t mode;
    bool usb3, deep, low_noise;
    uint8_t percent;
    uint32_t full, line;
    uint16_t transfer;
  };
  const Case cases[] = {
      {0, true, true, true, 100, 5000, 5000, 2000},   {0, true, true, false, 100, 2500, 2500, 2000},
      {0, true, true, true, 50, 5000, 10000, 2000},   {0, true, true, false, 3, 2500, 65534, 2000},
      {0, true, false, true, 100, 1200, 1200, 500},   // 8 bits: timing 1's base, low noise or not
      {0, false, true, true, 100, 28800, 28800, 24000},  // USB 2: timing 1's
      {1, true, true, true, 100, 1200, 1200, 2000},   {2, false, false, false, 100, 2952, 2952, 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.mode) << " usb3 " << c.usb3 << " deep " << c.deep << " low noise "
                                      << c.low_noise << " " << int(c.percent) << " %");
    const group2::Cm2809FrameTiming t = group2::FrameTiming2Of({.mode = c.mode,
                                                                .window_height = 4168,
                                                                .usb3 = c.usb3,
                                                                .deep = c.deep,
                                                                .low_noise = c.low_noise,
                                                                .percent = c.percent});
    EXPECT_EQ(t.min_frame, 4168u + 56);
    EXPECT_EQ(t.full_line, c.full);
    EXPECT_EQ(t.line_length, c.line);
    EXPECT_EQ(t.transfer, c.transfer);
  }
}

// ---- Thermometers ------------------------------------------------------------------------

TEST(BorrowedThermometers, The128AFamilysSensorReadsAt0x3E8AAndTheLaterFpgasAt0x128A) {
  struct Case {
    const char* name;
    HRESULT (*read)(RegisterPort&, int16_t*);
    uint16_t low, high;
  };
  // 128A, 1288, 1286: group E's reading; 148B, 1489: the one at 0x128A.
  const Case cases[] = {{"GetTemperature 128A", uncooled_e::ReadTemp3E8A, 0x3E8A, 0x3E8B},
                        {"GetTemperature 148B", uncooled_d::ReadTemp128A, 0x128A, 0x128B}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePort port;
    // raw 0x02F0 = 752: (246.312 - 752 x 0.304) x 10 = 177.04 -> 177 (0.1 degC); only low bytes count.
    port.regs[c.low] = 0x77F0;
    port.regs[c.high] = 0x1102;
    int16_t t = 0;
    ASSERT_EQ(c.read(port, &t), S_OK);
    EXPECT_EQ(t, 177);
    ASSERT_EQ(port.ops.size(), 4u);
    EXPECT_EQ(std::make_pair(port.ops[0].reg, port.ops[0].value), std::make_pair(uint16_t(0x1007), 0x8831u));
    EXPECT_EQ(std::make_pair(port.ops[1].reg, port.ops[1].value), std::make_pair(uint16_t(0x1007), 0x8830u));
    EXPECT_EQ(port.ops[2].reg, c.low);
    EXPECT_EQ(port.ops[3].reg, c.high);
    // A refused read keeps the caller's value.
    FakePort refusing;
    refusing.fail_at = 2;
    int16_t kept = -5;
    EXPECT_EQ(c.read(refusing, &kept), E_GEN_FAILURE);
    EXPECT_EQ(kept, -5);
  }
}

// ---- Frame memory ------------------------------------------------------------------------

std::vector<HwTriple> Fpga(std::initializer_list<std::pair<uint16_t, uint16_t>> pairs) {
  std::vector<HwTriple> out;
  for (const auto& [reg, value] : pairs) out.push_back({kTargetFpga, reg, value});
  return out;
}

TEST(BorrowedFrameMemory, ConfigDdrFrames3RingAndBlocks) {
  struct Case {
    uint32_t w, h;
    bool deep, realtime;
    uint16_t kept;
    std::vector<HwTriple> ring, packing;
  };
  // 1920 x 1080: 2,077,696-byte slots, 245 of them; blocks (p + 64) / 1024 = 2025, rest 4.
  // Deep: 4,151,296-byte slots, 122; (p + 32) / 512 = 4050 (0xFD2), rest 32 / 8 = 4.
  // 6224 x 4168 deep: 51,887,360-byte slots, 8; 50,667 blocks (0xC5EB), rest 20.
  const Case cases[] = {
      {1920, 1080, false, false, 245,
       Fpga({{0xB600, 245}, {0xB800, 0xB400}, {0xBA00, 0x1F}, {0xBC00, 0x4400}, {0xBE00, 0x1E57}}),
       Fpga({{0x5A00, 4}, {0x5C00, 0x07E9}, {0x5E00, 0}})},
      {1920, 1080, true, true, 122,
       Fpga({{0xB600, 0}, {0xB800, 0x5800}, {0xBA00, 0x3F}, {0xBC00, 0xF000}, {0xBE00, 0x1E2F}}),
       Fpga({{0x5A00, 4}, {0x5C00, 0x0FD2}, {0x5E00, 0}})},
      {6224, 4168, true, false, 8,
       Fpga({{0xB600, 8}, {0xB800, 0xBD00}, {0xBA00, 0x317}, {0xBC00, 0xE800}, {0xBE00, 0x18BD}}),
       Fpga({{0x5A00, 20}, {0x5C00, 0xC5EB}, {0x5E00, 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " deep " << c.deep << " realtime " << c.realtime);
    const group2::DdrFrames3 d = group2::ConfigDdrFrames3(c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(d.ring_frames, c.kept);  // kept also with the real-time flag set
    EXPECT_EQ(d.ring.triples(), c.ring);
    EXPECT_EQ(d.packing.triples(), c.packing);
  }
}

TEST(BorrowedFrameMemory, ConfigDdrFrames4RingFrom0x0500ThenPackingWritesInEveryVersion) {
  struct Case {
    uint16_t w, h;
    bool deep, realtime;
    uint16_t version;
    std::vector<uint16_t> bulk;  // empty: no ring
    uint16_t word, rows;
  };
  // 1920 x 1200: 2,308,096-byte slots, 220; 1 whole block, rest (896 / 16 = 56) -> 0x3801,
  // 1200 x 2 rows. Deep: 4,612,096 bytes, 110; 3 blocks of 512, rest 384 / 8 = 48 -> 0x3003.
  // 1936 deep below 0x0500: 3 blocks, (1936 / 8) mod 64 = 50 -> 0x3203, 1096 x 4 rows.
  const Case cases[] = {
      {1920, 1200, false, false, 0x0500,
       {0xB600, 220, 0xB800, 0x3800, 0xBA00, 0x23, 0xBC00, 0x2000, 0xBE00, 0x1E44}, 0x3801, 2400},
      {1920, 1200, true, true, 0x0500, {0xB600, 0, 0xB800, 0x6000, 0xBA00, 0x46, 0xBC00, 0x4000, 0xBE00, 0x1E3D},
       0x3003, 4800},
      {1936, 1096, true, false, 0x04FF, {}, 0x3203, 4384},
      {1920, 1200, false, false, 0x04FF, {}, 0x3801, 2400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " deep " << c.deep << " version " << std::hex << c.version);
    FakePort port;
    uint16_t depth = 0xEEEE;
    EXPECT_EQ(uncooled_d::ConfigDdrFrames4(
                  port, {.width = c.w, .height = c.h, .deep = c.deep, .realtime = c.realtime, .fpga_version = c.version},
                  depth),
              S_OK);
    size_t at = 0;
    if (!c.bulk.empty()) {
      ASSERT_EQ(port.ops.size(), 3u);
      EXPECT_EQ(port.ops[0].kind, "bulk");
      EXPECT_EQ(port.ops[0].words, c.bulk);
      EXPECT_EQ(depth, c.bulk[1] != 0 ? c.bulk[1] : 110);
      at = 1;
    } else {
      ASSERT_EQ(port.ops.size(), 2u);
      EXPECT_EQ(depth, 0xEEEE);  // no ring: nothing kept
    }
    EXPECT_EQ(std::make_pair(port.ops[at].reg, port.ops[at].value), std::make_pair(uint16_t(0x5C00), uint32_t(c.word)));
    EXPECT_EQ(std::make_pair(port.ops[at + 1].reg, port.ops[at + 1].value),
              std::make_pair(uint16_t(0x5E00), uint32_t(c.rows)));
  }
}

TEST(BorrowedFrameMemory, ConfigDdrFrames4AnswersTheLastPackingWriteNotTheRing) {
  // The ring's burst fails: the packing still goes out and answers.
  FakePort ring_refused;
  ring_refused.fail_at = 0;
  uint16_t depth = 0;
  EXPECT_EQ(uncooled_d::ConfigDdrFrames4(ring_refused, {.width = 1920, .height = 1200, .fpga_version = 0x0500}, depth),
            S_OK);
  ASSERT_EQ(ring_refused.ops.size(), 2u);
  EXPECT_EQ(ring_refused.ops[1].reg, 0x5E00u);
  // The last write fails: its failure is the answer.
  FakePort last_refused;
  last_refused.fail_at = 2;
  EXPECT_EQ(uncooled_d::ConfigDdrFrames4(last_refused, {.width = 1920, .height = 1200, .fpga_version = 0x0500}, depth),
            E_GEN_FAILURE);
}

}  // namespace
}  // namespace ostrel::models::uncooled_f
