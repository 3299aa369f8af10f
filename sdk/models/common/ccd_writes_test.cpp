#include "models/common/ccd_writes.h"

#include <gtest/gtest.h>

#include "models/common/ccd_sim_test_support.h"

namespace ostrel::models::ccd {
namespace {

using camsim::OpKind;
using camsim::Space;

using CcdWritesTest = CcdSimTest;

// Each target reaches its register space; the plain front-end write follows the packed
// flag while the packed one ignores it.
TEST_F(CcdWritesTest, EachTargetReachesItsRegisters) {
  ccd->m_packed_afe = 0;
  const CcdWrite list[] = {Afe(0x62, 7), AfePacked(0x64, 0x3000), Pause(10), Fpga(9, 1)};
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(SendCcdWrites(*ccd, list), S_OK);
  const auto writes = WritesSince(mark);
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0], std::make_tuple(Space::kAfe, 0x62u, 7u));
  EXPECT_EQ(writes[1], std::make_tuple(Space::kAfe, 0x64u, 0x3000u));
  EXPECT_EQ(std::get<0>(writes[2]), Space::kFpga);
  EXPECT_EQ(std::get<1>(writes[2]), 9u);
  const auto requests = cam->trace().Since(mark, OpKind::kVendorRequest);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].length, 0u);  // the legacy form: no data stage
  EXPECT_EQ(requests[1].length, 5u);  // the packed form
}

// A failed checked write ends the list with its result; an unchecked one is dropped
// and the writes after it still go out. (A request without data: one with a data stage
// is sent twice before it counts as failed.)
TEST_F(CcdWritesTest, OnlyCheckedFailuresEndTheList) {
  ccd->m_packed_afe = 0;
  struct Case {
    bool first_checked;
    bool fails;
    size_t writes_after_failure;
  };
  for (const Case c : {Case{true, true, 0}, Case{false, false, 2}}) {
    SCOPED_TRACE(c.first_checked);
    const CcdWrite list[] = {Afe(99, 4096, c.first_checked), Fpga(0, 1054), Fpga(1, 0)};
    const size_t mark = cam->trace().Mark();
    cam->SetFaults({.stall_next = kFailFpgaWrite});
    const HRESULT hr = SendCcdWrites(*ccd, list);

    EXPECT_EQ(FAILED(hr), c.fails);
    EXPECT_EQ(WritesSince(mark).size(), c.writes_after_failure);
  }
}

// The 32-bit registers of the CSonyCcd cameras carry the whole value in two halves; sent
// through a base without a front end, a front-end write is refused and ends the list.
TEST_F(CcdWritesTest, ThirtyTwoBitRegistersAndNoFrontEndOnOtherBases) {
  CUsb& usb = *ccd;
  const CcdWrite list[] = {Reg32(0x0138, 0xA2F07), Pause(1), Reg32(0x4000, 0x12345678, false)};
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(SendCcdWrites(usb, list), S_OK);
  EXPECT_EQ(WritesSince(mark, Space::kCcd32),
            (std::vector<std::pair<uint32_t, uint32_t>>{{0x0138, 0xA2F07}, {0x4000, 0x12345678}}));

  const CcdWrite with_afe[] = {Afe(0x62, 7), Reg32(0x1000, 1)};
  mark = cam->trace().Mark();
  EXPECT_EQ(SendCcdWrites(usb, with_afe), E_UNEXPECTED);
  EXPECT_TRUE(WritesSince(mark).empty());
}

}  // namespace
}  // namespace ostrel::models::ccd
