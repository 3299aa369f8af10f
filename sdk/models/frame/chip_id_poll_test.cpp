// The chip-id wait at open against simulated cameras, on the virtual clock: the three
// poll shapes give up after the documented reads and time, a matching camera passes
// at once, and the slow-device flag lets any answer through.
#include "models/frame/chip_id_poll.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/log/trace_log.h"
#include "base/usb/usb_test_support.h"
#include "camsim/group1_profiles.h"
#include "win/clock.h"

namespace ostrel {
namespace {

using camsim::OpKind;
using camsim::Space;

constexpr FamilyAOpen kOpenA1 = {0xFF00, {0x676C, 100, 0, 0}};
constexpr FamilyAOpen kOpenA3 = {0xFF00, {0x428A, 100, 30, 0}, false, 0xFEFF};
constexpr FamilyAOpen kOpenA5 = {0xFFFF, {0x585C, 100, 0, 0}, true, 0xFEFF};

// A camera whose chip-id register answers `answer` instead of the model's id.
constexpr std::array<camsim::Responder, 2> kWrongRegisterId = {{
    {Space::kRegister, 0xFF00, camsim::ResponderKind::kConstant, 0x1234},
    {Space::kFpga, 0xFFFF, camsim::ResponderKind::kConstant, 0x1234},
}};

struct ChipIdTest : CUsbSimTest {
  camsim::SimCamera& PlugAs(const char* model, std::span<const camsim::Responder> responders = {}) {
    profile = *camsim::FindProfile(model);
    if (!responders.empty()) profile.responders = responders;
    profile.ready_delay_ms = 0;  // the open's own check answers at once: time is the poll's
    return sim.Plug(profile);
  }
  size_t Reads(camsim::SimCamera& cam, Space space, uint32_t address) {
    size_t n = 0;
    for (const camsim::Op& op : cam.trace().Since(0, OpKind::kRegisterRead)) n += op.space == space && op.address == address;
    return n;
  }
  void TearDown() override {
    g_private_flag.store(0);
    CUsbSimTest::TearDown();
  }
  camsim::Profile profile;
};

TEST_F(ChipIdTest, WrongChipIdGivesUpInEachShape) {
  struct Shape {
    const char* what;
    const char* model;
    bool fpga;
    const FamilyAOpen* open;
    size_t reads;
    uint64_t min_ms, max_ms;
  };
  // Register reads are issued twice, 1 ms apart, and count as one chip-id read each.
  const Shape shapes[] = {
      {"family A: every 100 ms for 2 s", "SIM-M15D3", false, &kOpenA1, 20, 2000, 2100},
      {"A3: 30 ms more after a mismatch", "SIM-M15CE", false, &kOpenA3, 16, 2000, 2150},
      {"generic CMOS: 50 ms, at most 30 reads", "SIM-M15D0", true, nullptr, 30, 1500, 1600},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.what);
    camsim::SimCamera& cam = PlugAs(s.model, kWrongRegisterId);
    auto usb = Make(sim.Path(cam));
    uint16_t version = 0;
    const uint64_t start = win::SteadyMs();
    const HRESULT hr = s.fpga ? OpenGenericCmos(*usb, 0x174A, version) : OpenFamilyA(*usb, *s.open, version);
    const uint64_t elapsed = win::SteadyMs() - start;
    EXPECT_EQ(hr, E_GEN_FAILURE);
    const size_t reads = s.fpga ? Reads(cam, Space::kFpga, 0xFFFF) : Reads(cam, Space::kRegister, 0xFF00) / 2;
    EXPECT_EQ(reads, s.reads);
    EXPECT_GE(elapsed, s.min_ms);
    EXPECT_LE(elapsed, s.max_ms);
    // Nothing after the give-up: no version read.
    EXPECT_EQ(Reads(cam, Space::kRegister, 0xFEFF) + Reads(cam, Space::kFpga, 0xFEFF), 0u);
  }
}

TEST_F(ChipIdTest, MatchingCameraPassesAndReadsItsVersion) {
  struct Case {
    const char* model;
    bool fpga;
    const FamilyAOpen* open;
    uint16_t version;
    uint8_t feature;
  };
  const Case cases[] = {
      {"SIM-M15D3", false, &kOpenA1, 0, 0},        // version read on every call instead
      {"SIM-M15CE", false, &kOpenA3, 1056, 0},
      {"SIM-M15BA", false, &kOpenA5, 0x0102, 56},  // firmware byte first
      {"SIM-M15D0", true, nullptr, 0x0101, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    camsim::SimCamera& cam = PlugAs(c.model);
    auto usb = Make(sim.Path(cam));
    uint16_t version = 0;
    const uint64_t start = win::SteadyMs();
    const HRESULT hr = c.fpga ? OpenGenericCmos(*usb, 0x174A, version) : OpenFamilyA(*usb, *c.open, version);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(usb->feature_level(), c.feature);
    EXPECT_LT(win::SteadyMs() - start, 200u);
  }
}

TEST_F(ChipIdTest, SlowDeviceFlagAcceptsAnyChipIdAfterTheFirstRead) {
  g_private_flag.store(kFlagSlowDevice);
  camsim::SimCamera& cam = PlugAs("SIM-M15CE", kWrongRegisterId);
  auto usb = Make(sim.Path(cam));
  uint16_t version = 0;
  EXPECT_EQ(OpenFamilyA(*usb, kOpenA3, version), S_OK);
  EXPECT_EQ(Reads(cam, Space::kRegister, 0xFF00), 2u);
  EXPECT_EQ(Reads(cam, Space::kRegister, 0xFEFF), 2u);
}

TEST_F(ChipIdTest, ChipIdThatAppearsLatePasses) {
  int reads = 0;
  const std::vector<uint16_t> answers = {0, 0x1111, 0x676C};
  EXPECT_EQ(PollChipId({0x676C, 100, 0, 0}, [&] { return answers[size_t(reads++)]; }), S_OK);
  EXPECT_EQ(reads, 3);
}

}  // namespace
}  // namespace ostrel
