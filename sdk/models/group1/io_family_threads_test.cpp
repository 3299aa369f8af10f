// Strobe delays set through the I/O control on one thread while another pushes
// exposures (as auto exposure does on the pipeline thread): every strobe value the
// camera receives is one that a single consistent snapshot gives, and after both
// stop the registers hold the last time set.
#include <gtest/gtest.h>

#include <set>
#include <vector>
#include <thread>

#include "models/frame/driver_test_support.h"
#include "models/common/io_family_driver.h"

namespace ostrel {
namespace {

using camsim::OpKind;
using camsim::Space;

struct IoThreadsTest : testing::DriverSimTest<IoFamilyDriver, IoFamilyRow> {};

TEST_F(IoThreadsTest, StrobeTimesWhileExposing) {
  IoFamilyDriver& d = Open(24, "SIM-M10C6", IoRow(3));  // a member with the microsecond strobe writers
  const uint32_t exposure = d.PlbGetExpoTime();
  constexpr int32_t kTimes[] = {100, 200, 300};
  // The shutter line the exposure leaves; the strobe writer counts back from it.
  ExposureInputs in;
  in.time_us = exposure;
  in.line_length = d.line_length();
  in.min_frame = d.min_frame();
  in.tick_factor = 50.0;
  in.window_width = 1616;
  in.window_height = 1240;
  const ExposureResult r = ComputeExposure(d.row().exposure, in);
  std::set<uint32_t> valid;
  for (const int32_t t : kTimes) {
    valid.insert(StrobeDelay0Ticks(74.0371, 50.0, false, r.shutter, in.line_length, uint32_t(t)) & 0xFFFF);
  }
  valid.insert(StrobeDelay0Ticks(74.0371, 50.0, false, r.shutter, in.line_length, 0) & 0xFFFF);  // before any set

  const size_t mark = cam->trace().Mark();
  std::thread io([&] {
    for (int i = 0; i < 60; ++i) EXPECT_EQ(d.IoControl(0, 36, kTimes[i % 3], nullptr), S_OK);
  });
  std::thread expo([&] {
    for (int i = 0; i < 60; ++i) EXPECT_EQ(d.SetExpoTimeInternal(exposure), S_OK);
  });
  io.join();
  expo.join();
  EXPECT_EQ(d.SetExpoTimeInternal(exposure), S_OK);
  size_t seen = 0;
  uint32_t last = 0;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) {
    if (op.space != Space::kRegister || op.address != 0xEC1D) continue;
    ++seen;
    last = op.value;
    EXPECT_TRUE(valid.contains(op.value)) << op.value;
  }
  EXPECT_GE(seen, 120u);
  EXPECT_EQ(last, StrobeDelay0Ticks(74.0371, 50.0, false, r.shutter, in.line_length, uint32_t(kTimes[59 % 3])) & 0xFFFF);
}

// Triggers fired on a caller's thread while another changes the exposure: every
// trigger is answered and reaches the camera as its count and one pulse. (The
// simulated camera serves the entries of a bulk list one by one, so the order of
// writes across the two threads is not looked at.)
TEST_F(IoThreadsTest, TriggersWhileExposing) {
  IoFamilyDriver& d = Open(18, "SIM-M15B4", IoRow(1));
  d.m_trigger_mode = 1;
  const uint32_t exposure = d.PlbGetExpoTime();
  const size_t mark = cam->trace().Mark();
  constexpr int kTriggers = 40;
  std::thread trigger([&] {
    for (int i = 0; i < kTriggers; ++i) EXPECT_EQ(d.SoftwareTrigger(uint16_t(1 + i % 2)), S_OK);
  });
  std::thread expo([&] {
    for (int i = 0; i < kTriggers; ++i) EXPECT_EQ(d.SetExpoTimeInternal(exposure + uint32_t(i)), S_OK);
  });
  trigger.join();
  expo.join();
  int rises = 0, falls = 0, counts = 0, exposures = 0;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) {
    if (op.space != Space::kRegister) continue;
    if (op.address == 0xEC0A) (op.value == 1 ? rises : falls) += 1;
    if (op.address == 0xEC03) counts += op.value == uint32_t(1 + counts % 2) ? 1 : 0;
    if (op.address == 0xEC30) ++exposures;
  }
  EXPECT_EQ(rises, kTriggers);
  EXPECT_EQ(falls, 2 * kTriggers);
  EXPECT_EQ(counts, kTriggers);  // 1, 2, 1, 2 ... in the order the trigger thread sent them
  EXPECT_EQ(exposures, kTriggers);
}

}  // namespace
}  // namespace ostrel
