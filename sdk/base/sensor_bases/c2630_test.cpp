// The C2630 sensor base itself (not a test subclass) on simulated C2630 cameras: the
// legacy steps' fixed waits on first-revision firmware, the bulk-stop poll of newer
// firmware after step 4 and in the legacy end, and a bulk-stop query that fails.
#include "base/sensor_bases/c2630.h"

#include <gtest/gtest.h>

#include "base/usb/usb_test_support.h"
#include "base/usb/vendor_request.h"
#include "camsim/profile.h"
#include "win/clock.h"

namespace ostrel {
namespace {

using camsim::OpKind;

struct C2630BaseTest : CUsbSimTest {
  std::unique_ptr<C2630> Open(const camsim::Profile& profile) {
    cam = &sim.Plug(profile);
    record.blocksize = 32768;
    auto c = std::make_unique<C2630>(&resolution, uint8_t(1), &record, nullptr, sim.Path(*cam), 10u, uint8_t(1));
    EXPECT_EQ(c->bOpenUSB(true, false), S_OK);
    return c;
  }
  // Vendor requests with `code` since `mark`.
  size_t Requests(size_t mark, uint8_t code) {
    size_t n = 0;
    for (const auto& op : cam->trace().Since(mark, OpKind::kVendorRequest)) n += op.request == code;
    return n;
  }
  camsim::SimCamera* cam = nullptr;
};

// The simulator's C2630 with a firmware revision of its own.
const camsim::Profile& Revision(uint16_t bcd) {
  static camsim::Profile first = *camsim::FindProfile("SIM2630");
  static camsim::Profile newer = [] {
    camsim::Profile p = *camsim::FindProfile("SIM2630");
    p.bcd_device = 0x0002;
    return p;
  }();
  return bcd == 1 ? first : newer;
}

TEST_F(C2630BaseTest, FirstRevisionWaitsFixedTimesAtEachStep) {
  auto c = Open(Revision(1));
  ASSERT_EQ(c->revision(), 1u);
  struct Case {
    uint8_t step;
    uint64_t ms;
  };
  for (const Case k : {Case{2, 20}, Case{3, 10}, Case{4, 150}}) {
    const size_t mark = cam->trace().Mark();
    const uint64_t t0 = win::SteadyMs();
    EXPECT_EQ(c->bLegacyInit(k.step), S_OK);
    EXPECT_EQ(win::SteadyMs() - t0, k.ms) << int(k.step);
    const auto ops = cam->trace().Since(mark, OpKind::kVendorRequest);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].request, 0x01);
    EXPECT_EQ(ops[0].wire_value, k.step);
  }
  const uint64_t t0 = win::SteadyMs();
  EXPECT_EQ(c->bLegacyFini(), S_OK);
  EXPECT_EQ(win::SteadyMs() - t0, 150u);
}

TEST_F(C2630BaseTest, NewerRevisionPollsTheBulkStop) {
  auto c = Open(Revision(2));
  ASSERT_EQ(c->revision(), 2u);
  size_t mark = cam->trace().Mark();
  uint64_t t0 = win::SteadyMs();
  EXPECT_EQ(c->bLegacyInit(4), S_OK);
  EXPECT_EQ(Requests(mark, 0x37), 1u);  // stopped at the first answer
  EXPECT_EQ(win::SteadyMs() - t0, 10u);
  // A camera that never answers the query: 100 polls of 10 ms each, then on.
  camsim::Faults f;
  f.stall_request = 0x37;
  cam->SetFaults(f);
  for (const bool fini : {false, true}) {
    mark = cam->trace().Mark();
    t0 = win::SteadyMs();
    EXPECT_EQ(fini ? c->bLegacyFini() : c->bLegacyInit(4), S_OK) << fini;
    // Each failing query goes out twice (the request and its one retry).
    EXPECT_EQ(Requests(mark, 0x37), 200u) << fini;
    EXPECT_EQ(win::SteadyMs() - t0, 1000u) << fini;
  }
}

// The C2630 protocol's FPGA read carries no done status: any third byte is taken.
TEST_F(C2630BaseTest, FpgaReadTakesTheAnswerWhateverItsThirdByte) {
  camsim::Profile profile = Revision(2);
  profile.fpga_status = 5;
  auto c = Open(profile);
  uint16_t value = 0xFFFF;
  EXPECT_EQ(bReadFPGA(c.get(), 0x0042, &value), S_OK);
  EXPECT_NE(value, 0xFFFF);
}

}  // namespace
}  // namespace ostrel
