// Trigger-mode changes and trigger counts of the I/O-family driver on simulated
// cameras: the ordered writes of each shape, the software-pulse rule, cancel and
// loop trigger, and a stream that is always resumed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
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
  // The story since `mark`, one line per step: "pause 1"; "flush" (0xB200 pulsed, with
  // its own request and waits); writes of the trigger, gate, sequencer and port
  // registers ("ec00=1"); "expo" for a run of other writes (the exposure and gain sent
  // again); "cam 10" for a wait inside a bulk list; "+10" for host waits between steps.
  Script Story(size_t mark) const {
    static constexpr uint32_t kShown[] = {0x0100, 0x0A00, 0xEC00, 0xEC01, 0xEC03, 0xEC0A, 0xEC29,
                                          0xEC50, 0x1002, 0x1004, 0x1006};
    Script out;
    const auto add = [&out](const std::string& line) {
      if (line != "expo" || out.empty() || out.back() != "expo") out.push_back(line);
    };
    bool in_flush = false;
    uint64_t last = 0;
    char text[32];
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      const uint64_t gap_ms = last == 0 ? 0 : (op.time_ns - last) / 1000000;
      last = op.time_ns;
      if (gap_ms != 0 && !in_flush && op.kind != OpKind::kCameraWait) add("+" + std::to_string(gap_ms));
      if (op.kind == OpKind::kVendorRequest && op.request == 0x89) {
        add(op.wire_value != 0 ? "pause 1" : "pause 0");
      } else if (op.kind == OpKind::kCameraWait) {
        add("cam " + std::to_string(op.value));
      } else if (op.kind == OpKind::kRegisterWrite && op.space == Space::kRegister && op.address == 0xB200) {
        in_flush = op.value != 0;
        if (in_flush) add("flush");
      } else if (op.kind == OpKind::kRegisterWrite && op.space == Space::kRegister &&
                 std::find(std::begin(kShown), std::end(kShown), op.address) != std::end(kShown)) {
        std::snprintf(text, sizeof(text), "%04x=%x", unsigned(op.address), unsigned(op.value));
        add(text);
      } else if (op.kind == OpKind::kRegisterWrite) {
        add("expo");
      }
    }
    return out;
  }
  std::string StoryText(size_t mark) const {
    std::string text;
    for (const auto& l : Story(mark)) text += (text.empty() ? "" : " ") + l;
    return text;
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

// Video -> software -> external with the combined flag -> video, one member of each
// mode shape and switch form, as the camera sees it (the Story notation). Shape A
// pauses, switches, sets the line mode or the combined flag and flushes before it
// resumes; shape B re-sends the exposure, flushes and waits 10 ms more (D13 enables
// 0xEC00 itself, last); D20 resumes after 50 ms without a flush. Leaving trigger mode
// always switches the sequencer off and re-sends the exposure.
TEST_F(TriggerTest, ModeSwitchGoldenTraces) {
  struct Case {
    int d;
    const char* story[3];  // entering software, then external + combined, then video
  };
  const Case cases[] = {
      {1,
       {"pause 1 +10 0100=0 flush +1 ec00=1 ec01=5 flush +1 pause 0",
        "pause 1 +10 0100=0 flush +1 ec00=1 ec29=1 flush +1 pause 0",
        "pause 1 +10 flush +1 0100=ffff ec00=0 ec29=0 ec50=0 expo flush +1 pause 0"}},
      {2,
       {"pause 1 +10 0100=0 ec00=1 ec01=5 flush +1 pause 0",
        "pause 1 +10 0100=0 ec00=1 ec29=1 flush +1 pause 0",
        "pause 1 +10 0100=ffff ec00=0 ec29=0 ec50=0 expo cam 5 +5 expo flush +1 pause 0"}},
      {6,
       {"pause 1 +10 0a00=0 flush +1 ec00=1 ec01=5 flush +1 pause 0",
        "pause 1 +10 0a00=0 flush +1 ec00=1 ec29=1 flush +1 pause 0",
        "pause 1 +10 flush +1 0a00=ffff ec00=0 ec29=0 ec50=0 1002=101 1002=1400 1002=1500 1002=100 expo flush +1 pause 0"}},
      {3,
       {"pause 1 +10 1002=1 1002=c01 1002=3401 1006=1 1004=3033 1002=3400 1002=0 +10 1002=c00 ec00=1 ec01=5 1002=3401 expo 1002=3400 expo flush +11 pause 0",
        "pause 1 +10 1002=1 1002=c01 1002=3401 1006=1 1004=3033 1002=3400 1002=0 +10 1002=c00 ec00=1 ec29=1 1002=3401 expo 1002=3400 expo flush +11 pause 0",
        "pause 1 +10 flush +1 pause 0 ec29=0 ec50=0 1002=3401 expo 1002=3400 expo 1002=1 1002=c01 1002=3401 1006=0 1004=3031 1002=3400 1002=0 +10 1002=c00 ec00=0"}},
      {4,
       {"pause 1 +10 1002=1 1002=1001 1002=f801 1006=a 1002=f800 1002=0 ec00=1 cam 10 +10 1002=1000 ec01=5 1002=f801 expo 1002=f800 expo flush +11 pause 0",
        "pause 1 +10 1002=1 1002=1001 1002=f801 1006=a 1002=f800 1002=0 ec00=1 cam 10 +10 1002=1000 ec29=1 1002=f801 expo 1002=f800 expo flush +11 pause 0",
        "pause 1 +10 flush +1 pause 0 ec29=0 ec50=0 1002=f801 expo 1002=f800 expo 1002=1 1002=1001 1002=f801 1006=0 1002=f800 1002=0 ec00=0 cam 10 +10 1002=1000"}},
      {5,
       {"pause 1 +10 1002=1 1002=1001 1006=a 1002=0 cam 5 +5 1002=1000 ec00=1 ec01=5 1002=3401 expo 1002=3400 expo flush +11 pause 0",
        "pause 1 +10 1002=1 1002=1001 1006=a 1002=0 cam 5 +5 1002=1000 ec00=1 ec29=1 1002=3401 expo 1002=3400 expo flush +11 pause 0",
        "pause 1 +10 flush +1 pause 0 ec29=0 ec50=0 1002=3401 expo 1002=3400 expo 1002=1 1002=1001 1006=0 1002=0 cam 5 +5 1002=1000 ec00=0"}},
      {9,
       {"pause 1 +10 1002=1 1002=c01 1002=3401 1006=1 1004=3033 1002=3400 1002=0 +10 1002=c00 ec00=1 ec01=5 1002=3401 expo 1002=3400 expo flush +11 pause 0",
        "pause 1 +10 ec29=1 1002=3401 expo 1002=3400 expo flush +11 pause 0",
        "pause 1 +10 flush +1 pause 0 ec29=0 ec50=0 1002=3401 expo 1002=3400 expo 1002=1 1002=c01 1002=3401 1006=0 1004=3031 1002=3400 1002=0 +10 1002=c00 ec00=0"}},
      {12,
       {"pause 1 +10 1002=a01 1002=1 1002=b01 1002=ae01 1002=0 1002=a00 +10 ec00=1 ec01=5 1002=801 1004=400 1004=500 1002=800 expo flush +11 pause 0",
        "pause 1 +10 1002=a01 1002=1 1002=b01 1002=ae01 1002=0 1002=a00 +10 ec00=1 ec29=1 1002=801 1004=400 1004=500 1002=800 expo flush +11 pause 0",
        "pause 1 +10 flush +1 pause 0 ec29=0 ec50=0 1002=801 1004=400 1004=500 1002=800 expo 1002=a01 1002=1 1002=b00 1002=ae00 1002=0 1002=a00 +10 ec00=0"}},
      {13,
       {"pause 1 +10 1002=a01 1002=1 1002=b01 1002=ae01 1002=0 1002=a00 +10 ec01=5 1002=801 1004=817 1004=901 1002=800 1002=801 1004=400 1004=500 1002=800 expo flush +11 ec00=1 pause 0",
        "pause 1 +10 1002=a01 1002=1 1002=b01 1002=ae01 1002=0 1002=a00 +10 ec29=1 1002=801 1004=817 1004=901 1002=800 1002=801 1004=400 1004=500 1002=800 expo flush +11 ec00=1 pause 0",
        "pause 1 +10 flush +1 pause 0 ec29=0 ec50=0 1002=801 1004=817 1004=901 1002=800 1002=801 1004=400 1004=500 1002=800 expo 1002=a01 1002=1 1002=b00 1002=ae00 1002=0 1002=a00 +10 ec00=0"}},
      {20,
       {"pause 1 0100=0 flush +1 ec00=1 ec01=5 +50 pause 0",
        "pause 1 0100=0 flush +1 ec00=1 ec29=1 +50 pause 0",
        "pause 1 flush +1 0100=ffff ec00=0 ec29=0 ec50=0 expo cam 5 +5 expo +50 pause 0"}},
  };
  for (const Case& c : cases) {
    IoFamilyDriver& d = OpenMember(c.d);
    d.m_device_open = 1;
    uint8_t previous = 0;
    for (uint8_t step = 0; step < 3; ++step) {
      const uint8_t mode = step == 2 ? 0 : step + 1;
      SCOPED_TRACE("D" + std::to_string(c.d) + " mode " + std::to_string(mode));
      d.m_trigger_mode = mode;
      d.m_mixed_trigger = mode == 2 ? 1 : 0;
      const size_t mark = cam->trace().Mark();
      d.SetTriggerMode(previous);
      previous = mode;
      EXPECT_EQ(StoryText(mark), c.story[step]);
    }
    driver.reset();
  }
}

// Trigger of 3, cancel and continuous in software-trigger mode, one member of each count
// shape and wait: G (D1; D20 without the second 1 ms; D21 pulsing by request 0xDA), H
// (D2, no flush in its switch) and L (D3 1 ms, D14 100 ms without the 10 ms waits, D4
// 50 ms): cancel leaves and re-enters trigger mode between a pause and a flush; the
// continuous count opens the gate (G, H) or loops the trigger (L).
TEST_F(TriggerTest, CountGoldenTraces) {
  struct Case {
    int d;
    uint8_t pulse_request;  // the vendor request that carries the pulse
    const char* story[3];   // count 3, cancel, continuous
  };
  const Case cases[] = {
      {1, 0x22,
       {"ec03=3 ec0a=0 ec0a=1 ec0a=0",
        "pause 1 +10 flush +1 0100=ffff ec00=0 +1 0100=0 flush +1 ec00=1 +1 flush +1 pause 0",
        "flush +1 0100=ffff ec00=0"}},
      {20, 0x22,
       {"ec03=3 ec0a=0 ec0a=1 ec0a=0",
        "pause 1 +10 flush +1 0100=ffff ec00=0 +1 0100=0 flush +1 ec00=1 flush +1 pause 0",
        "flush +1 0100=ffff ec00=0"}},
      {21, 0xDA,
       {"ec03=3 ec0a=0 ec0a=1 ec0a=0",
        "pause 1 +10 flush +1 0100=ffff ec00=0 +1 0100=0 flush +1 ec00=1 +1 flush +1 pause 0",
        "flush +1 0100=ffff ec00=0"}},
      {2, 0x22,
       {"ec03=3 ec0a=0 ec0a=1 ec0a=0",
        "pause 1 +10 0100=ffff ec00=0 +1 0100=0 ec00=1 +1 flush +1 pause 0",
        "0100=ffff ec00=0"}},
      {3, 0x22,
       {"ec03=3 ec0a=0 ec0a=1 ec0a=0",
        "pause 1 +10 1002=1 1002=c01 1002=3401 1006=0 1004=3031 1002=3400 1002=0 +10 1002=c00 ec00=0 ec03=1 +1 1002=1 1002=c01 1002=3401 1006=1 1004=3033 1002=3400 1002=0 +10 1002=c00 ec00=1 flush +1 pause 0",
        "ec03=ffff ec0a=0 ec0a=1 ec0a=0"}},
      {14, 0x22,
       {"ec03=3 ec0a=0 ec0a=1 ec0a=0",
        "pause 1 1002=1 1002=1001 1006=0 1002=0 cam 5 +5 1002=1000 ec00=0 ec03=1 +100 1002=1 1002=1001 1006=a 1002=0 cam 5 +5 1002=1000 ec00=1 flush +1 pause 0",
        "ec03=ffff ec0a=0 ec0a=1 ec0a=0"}},
      {4, 0x22,
       {"ec03=3 ec0a=0 ec0a=1 ec0a=0",
        "pause 1 +10 1002=1 1002=1001 1002=f801 1006=0 1002=f800 1002=0 ec00=0 cam 10 +10 1002=1000 ec03=1 +50 1002=1 1002=1001 1002=f801 1006=a 1002=f800 1002=0 ec00=1 cam 10 +10 1002=1000 flush +1 pause 0",
        "ec03=ffff ec0a=0 ec0a=1 ec0a=0"}},
  };
  for (const Case& c : cases) {
    IoFamilyDriver& d = OpenMember(c.d);
    d.m_trigger_mode = 1;
    (void)d.SetTriggerSource(5);
    const uint16_t counts[] = {3, 0, 0xFFFF};
    for (size_t step = 0; step < 3; ++step) {
      SCOPED_TRACE("D" + std::to_string(c.d) + " count " + std::to_string(counts[step]));
      const size_t mark = cam->trace().Mark();
      EXPECT_EQ(d.SoftwareTrigger(counts[step]), S_OK);
      EXPECT_EQ(StoryText(mark), c.story[step]);
      if (step == 0) {
        const auto lists = cam->trace().Since(mark, OpKind::kBulkListBegin);
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0].request, c.pulse_request);
      }
    }
    EXPECT_EQ(d.m_trigger_mode.load(), 1);  // the stored mode stays
    driver.reset();
  }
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
