#include "models/cmos_b/cmosq_writes.h"

#include <gtest/gtest.h>

#include "base/usb/usb_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using camsim::OpKind;

class CmosWritesTest : public CUsbSimTest {
 protected:
  void SetUp() override {
    cam = sim.Plug("SIMCMOS");
    cmos = std::make_unique<CCmos>(&resolution, uint8_t(1), &record, nullptr, sim.Path(*cam), 4u, uint8_t(0));
    ASSERT_EQ(cmos->bOpenUSB(true, false), S_OK);
  }
  std::vector<std::pair<uint32_t, uint32_t>> WritesSince(size_t mark) const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) out.emplace_back(op.address, op.value);
    return out;
  }
  camsim::SimCamera* cam = nullptr;
  std::unique_ptr<CCmos> cmos;
};

// A word sequence's pause entries become sleeps, the rest writes that end the list.
TEST_F(CmosWritesTest, WordSequencesKeepTheirPausesAndOrder) {
  const uint16_t words[] = {0x0D, 1, 0xFFFF, 30, 0x0D, 0};
  const CmosWrites writes = WritesOfWords(words);
  EXPECT_EQ(writes, (CmosWrites{Reg(0x0D, 1), Sleep(30), Reg(0x0D, 0)}));
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(SendCmosWrites(*cmos, writes), S_OK);
  const auto ops = cam->trace().Since(mark, OpKind::kRegisterWrite);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_GE(ops[1].time_ns - ops[0].time_ns, 30000000u);
}

// A failed checked write ends the list with its result; an unchecked failure is dropped
// and the later writes still go out.
TEST_F(CmosWritesTest, OnlyCheckedFailuresEndTheList) {
  struct Case {
    bool first_checked;
    bool fails;
    size_t writes_after;
  };
  for (const Case c : {Case{true, true, 0}, Case{false, false, 2}}) {
    SCOPED_TRACE(c.first_checked);
    const CmosWrite list[] = {Reg(0x0100, 0, c.first_checked), Reg(0x300C, 4500), Reg(0x0100, 0x100)};
    const size_t mark = cam->trace().Mark();
    cam->SetFaults({.stall_next = 1});
    EXPECT_EQ(FAILED(SendCmosWrites(*cmos, list)), c.fails);
    EXPECT_EQ(WritesSince(mark).size(), c.writes_after);
  }
}

// The bare vendor request carries its index and no data.
TEST_F(CmosWritesTest, VendorOutCarriesItsIndex) {
  AllowUnknownRequests();
  const CmosWrite list[] = {VendorOut(0x0A, 3)};
  const size_t mark = cam->trace().Mark();
  SendCmosWrites(*cmos, list);
  const auto requests = cam->trace().Since(mark, OpKind::kVendorRequest);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].request, 0x0A);
  EXPECT_EQ(requests[0].wire_index, 3);
  EXPECT_EQ(requests[0].length, 0u);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
