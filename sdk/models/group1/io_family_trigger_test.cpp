// Trigger-mode changes and trigger counts of the I/O-family driver on simulated
// cameras: the ordered writes of each shape, the software-pulse rule, cancel and
// loop trigger, and a stream that is always resumed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "models/group1/io_family_driver_fixture.h"
#include "win/clock.h"

namespace ostrel {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::IoDriverTest;
using Script = std::vector<std::string>;

struct TriggerTest : IoDriverTest {
  // Pauses ("pause 1"), FPGA register writes ("ec00=1") and stream resets ("reset")
  // since `mark`, in order.
  Script Since(size_t mark) const {
    Script out;
    char text[32];
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      if (op.kind == OpKind::kVendorRequest && op.request == 0x89) {
        std::snprintf(text, sizeof(text), "pause %u", unsigned(op.wire_value));
      } else if (op.kind == OpKind::kRegisterWrite && op.space == Space::kRegister) {
        std::snprintf(text, sizeof(text), "%04x=%x", unsigned(op.address), unsigned(op.value));
      } else {
        continue;
      }
      out.emplace_back(text);
    }
    return out;
  }
  static int Count(const Script& s, const std::string& line) { return int(std::count(s.begin(), s.end(), line)); }
  static bool EndsResumed(const Script& s) {
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
      if (it->rfind("pause", 0) == 0) return *it == "pause 0";
    }
    return true;
  }
};

// The switch into software trigger on D1, then external with and without the combined
// flag, then back to video, written as the camera sees them.
TEST_F(TriggerTest, ShapeAModeChanges) {
  IoFamilyDriver& d = OpenMember(1);
  const Script flush = {"b200=1", "b200=0"};
  const auto with_flush = [&](Script s) {
    s.insert(s.end(), flush.begin(), flush.end());
    return s;
  };
  struct Case {
    uint8_t mode, mixed;
    Script middle;  // between pause 1 and the closing flush
  };
  const Case cases[] = {
      {1, 0, {"0100=0", "b200=1", "b200=0", "ec00=1", "ec01=5"}},
      {2, 1, {"0100=0", "b200=1", "b200=0", "ec00=1", "ec29=1"}},
      {2, 0, {"0100=0", "b200=1", "b200=0", "ec00=1", "ec29=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode) * 10 + c.mixed);
    d.m_trigger_mode = c.mode;
    d.m_mixed_trigger = c.mixed;
    const size_t mark = cam->trace().Mark();
    const uint64_t before = win::SteadyNs();
    d.SetTriggerMode(0);
    Script want = {"pause 1"};
    for (const auto& l : with_flush(c.middle)) want.push_back(l);
    want.push_back("pause 0");
    EXPECT_EQ(Since(mark), want);
    EXPECT_GE(win::SteadyNs() - before, 20000000u);  // 10 ms after pausing and after resuming
  }
  // Back to video: the leave half, no combined trigger, sequencer off, exposure again.
  d.m_device_open = 1;
  d.m_trigger_mode = 0;
  const size_t mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  const Script s = Since(mark);
  ASSERT_GE(s.size(), 8u);
  EXPECT_EQ(Script(s.begin(), s.begin() + 7), (Script{"pause 1", "b200=1", "b200=0", "0100=ffff", "ec00=0", "ec29=0", "ec50=0"}));
  EXPECT_TRUE(EndsResumed(s));
  EXPECT_EQ(Count(s, "ec52=0"), 1);  // entry 0 sent again
}

TEST_F(TriggerTest, ShapeBAndD9KeepsItsPortsBetweenTriggerModes) {
  IoFamilyDriver& d = OpenMember(9);
  d.m_trigger_mode = 2;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(1);  // software -> external: no port sequence
  Script s = Since(mark);
  EXPECT_EQ(Count(s, "1002=c01"), 0);
  EXPECT_EQ(Count(s, "ec29=0"), 1);
  EXPECT_TRUE(EndsResumed(s));
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);  // video -> external: the ports switch
  s = Since(mark);
  EXPECT_EQ(Count(s, "1002=c01"), 1);
  EXPECT_EQ(Count(s, "ec00=1"), 1);
  // A stored mode that is neither video nor a trigger mode: pause and resume only.
  d.m_trigger_mode = 7;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(Since(mark), (Script{"pause 1", "pause 0"}));
}

TEST_F(TriggerTest, CountAndSoftwarePulse) {
  struct Case {
    int d;
    uint8_t mode, mixed;
    int pulses;
  };
  const Case cases[] = {
      {1, 1, 0, 1},  // software mode: one pulse
      {1, 2, 0, 0},  // external without the combined flag: the count only
      {1, 2, 1, 1},  // external with it: software pulses trigger too
      {2, 1, 0, 1},  {3, 1, 0, 1},  {16, 1, 0, 1}, {4, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d * 100 + c.mode * 10 + c.mixed);
    IoFamilyDriver& d = OpenMember(c.d);
    d.m_trigger_mode = c.mode;
    d.m_mixed_trigger = c.mixed;
    (void)d.SetTriggerSource(c.mode == 1 ? 5 : 0);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SoftwareTrigger(3), S_OK);
    const Script s = Since(mark);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front(), "ec03=3");
    EXPECT_EQ(Count(s, "ec0a=1"), c.pulses);
    EXPECT_EQ(s.size(), 1u + 3u * unsigned(c.pulses));  // a pulse is 0, 1, 0
    driver.reset();
  }
}

TEST_F(TriggerTest, FailedPulseIsAnswered) {
  // Every member answers a pulse the camera refused: a trigger must not report a frame
  // that never comes (D1's shared body answered 0 here).
  for (int member : {1, 3, 2}) {
    SCOPED_TRACE(member);
    IoFamilyDriver& d = OpenMember(member);
    d.m_trigger_mode = 1;
    (void)d.SetTriggerSource(5);
    cam->SetFaults({.stall_request = member == 16 ? 0xDA : 0x22});  // the pulse's transfer
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(1)));
    cam->SetFaults({});
    driver.reset();
  }
}

TEST_F(TriggerTest, CancelAndContinuous) {
  // Cancel drops what is pending and arms again; the stream ends resumed.
  struct Case {
    int d;
    Script core;  // the writes between the pause and the closing flush
  };
  const Case cases[] = {
      {1, {"b200=1", "b200=0", "0100=ffff", "ec00=0", "0100=0", "b200=1", "b200=0", "ec00=1"}},
      {2, {"0100=ffff", "ec00=0", "0100=0", "ec00=1"}},
      {4, {"1002=1", "1002=1001", "1002=f801", "1006=0", "1002=f800", "1002=0", "ec00=0", "1002=1000", "ec03=1",
           "1002=1", "1002=1001", "1002=f801", "1006=a", "1002=f800", "1002=0", "ec00=1", "1002=1000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    IoFamilyDriver& d = OpenMember(c.d);
    d.m_trigger_mode = 1;
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
    Script want = {"pause 1"};
    want.insert(want.end(), c.core.begin(), c.core.end());
    want.insert(want.end(), {"b200=1", "b200=0", "pause 0"});
    EXPECT_EQ(Since(mark), want);
    driver.reset();
  }
  // 0xFFFF: a loop-trigger member keeps triggering itself in trigger mode; a gate member
  // leaves trigger mode in the camera.
  IoFamilyDriver& d3 = OpenMember(3);
  d3.m_trigger_mode = 1;
  (void)d3.SetTriggerSource(5);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d3.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Since(mark), (Script{"ec03=ffff", "ec0a=0", "ec0a=1", "ec0a=0"}));
  driver.reset();
  IoFamilyDriver& d1 = OpenMember(1);
  d1.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  EXPECT_EQ(d1.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Since(mark), (Script{"b200=1", "b200=0", "0100=ffff", "ec00=0"}));
  EXPECT_EQ(d1.m_trigger_mode.load(), 1);
}

TEST_F(TriggerTest, FailedCancelStillResumes) {
  IoFamilyDriver& d = OpenMember(1);
  d.m_trigger_mode = 1;
  cam->SetFaults({.stall_request = 0x0B});  // register writes refused, pauses answered
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  const Script s = Since(mark);
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s.front(), "pause 1");
  EXPECT_EQ(s.back(), "pause 0");
}

}  // namespace
}  // namespace ostrel
