// Strobe delays set through the I/O control on one thread while another pushes
// exposures (as auto exposure does on the pipeline thread): every strobe value the
// camera receives is one that a single consistent snapshot gives, and after both
// stop the registers hold the last time set.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "models/group1/driver_test_support.h"
#include "models/group1/io_family_driver.h"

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

}  // namespace
}  // namespace ostrel
