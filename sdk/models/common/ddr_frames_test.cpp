#include "models/common/ddr_frames.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/sensor/sensor_test_support.h"

namespace ostrel::models::uncooled_d {
namespace {

using ostrel::testing::FakePort;
using Writes = std::vector<std::pair<uint16_t, uint32_t>>;

TEST(ConfigDdrFrames4, RingAndPackingOfTheWindow) {
  struct Case {
    const char* what;
    DdrFramesInputs in;
    uint16_t depth;  // kept in the member (77: untouched)
    Writes writes;
  };
  // 1920 x 1200: slot 2,308,096 bytes (0x233800), 220 slots, ring 507,781,120 bytes
  // (0x1E442000); at high depth 4,612,096 (0x466000), 110, 507,330,560 (0x1E3D4000).
  const Case cases[] = {
      {"8 bits",
       {1920, 1200, false, false, 0x0500},
       220,
       {{0xB600, 220},
        {0xB800, 0x3800},
        {0xBA00, 0x23},
        {0xBC00, 0x2000},
        {0xBE00, 0x1E44},
        {0x5C00, 0x3801},
        {0x5E00, 2400}}},
      {"high depth",
       {1920, 1200, true, false, 0x0500},
       110,
       {{0xB600, 110},
        {0xB800, 0x6000},
        {0xBA00, 0x46},
        {0xBC00, 0x4000},
        {0xBE00, 0x1E3D},
        {0x5C00, 0x3003},
        {0x5E00, 4800}}},
      {"real time: no ring count",
       {1920, 1200, false, true, 0x0500},
       220,
       {{0xB600, 0},
        {0xB800, 0x3800},
        {0xBA00, 0x23},
        {0xBC00, 0x2000},
        {0xBE00, 0x1E44},
        {0x5C00, 0x3801},
        {0x5E00, 2400}}},
      {"firmware 1279: packing only",
       {1920, 1200, false, false, 1279},
       77,
       {{0x5C00, 0x3801}, {0x5E00, 2400}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePort port;
    uint16_t depth = 77;
    EXPECT_EQ(ConfigDdrFrames4(port, c.in, depth), S_OK);
    EXPECT_EQ(depth, c.depth);
    EXPECT_EQ(port.Writes(), c.writes);
    if (c.in.fpga_version >= kFrameMemoryVersion) {
      EXPECT_EQ(port.Count("bulk"), 1u);  // the ring in one request
    }
  }
}

// A camera whose ring comes with a later version takes its rows one write each: none
// below that version, all five from it, and the packing in both.
TEST(ConfigDdrFrames4, ALaterRingVersionAndRowByRowRows) {
  const Writes ring{{0xB600, 220}, {0xB800, 0x3800}, {0xBA00, 0x23}, {0xBC00, 0x2000}, {0xBE00, 0x1E44}};
  for (const uint16_t version : {uint16_t(1791), uint16_t(1792)}) {
    SCOPED_TRACE(version);
    FakePort port;
    uint16_t depth = 77;
    const DdrFramesInputs in{.width = 1920, .height = 1200, .fpga_version = version, .ring_from = 1792,
                             .ring_row_by_row = true};
    EXPECT_EQ(ConfigDdrFrames4(port, in, depth), S_OK);
    Writes want = version >= 1792 ? ring : Writes{};
    want.insert(want.end(), {{0x5C00, 0x3801}, {0x5E00, 2400}});
    EXPECT_EQ(port.Writes(), want);
    EXPECT_EQ(depth, version >= 1792 ? 220 : 77);
    EXPECT_EQ(port.Count("bulk"), 0u);
    EXPECT_EQ(port.Count("list"), version >= 1792 ? 1u : 0u);
  }
}

TEST(ConfigDdrFrames4, OnlyTheLastPackingWriteIsReported) {
  struct Case {
    int fail_at;  // 0 ring, 1 first packing write, 2 last packing write
    HRESULT hr;
    size_t answered;  // requests the port answered
  };
  const Case cases[] = {{0, S_OK, 2}, {1, S_OK, 2}, {2, E_GEN_FAILURE, 2}};
  for (const Case& c : cases) {
    FakePort port;
    port.fail_at = c.fail_at;
    uint16_t depth = 0;
    EXPECT_EQ(ConfigDdrFrames4(port, {1920, 1200, false, false, 0x0500}, depth), c.hr) << c.fail_at;
    EXPECT_EQ(port.ops.size(), c.answered) << c.fail_at;
  }
}

}  // namespace
}  // namespace ostrel::models::uncooled_d
