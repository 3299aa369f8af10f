// The step-list interpreter on a simulated camera: what each kind of step sends, what
// each result policy does with a failure, the closing section that releases a held
// stream on every exit, and the guarded zero write of the counted trigger.
#include "models/frame/step_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/frame/hw_list.h"
#include "models/frame/step_list_test_support.h"

namespace ostrel {
namespace {

using namespace step;
using testing::StepListSimTest;

// The device goes in twice because StepDevice is both the sensor the steps write to and the
// StepHooks they call back. Tests that plug a second camera use this; the fixture's Run always
// takes the fixture's own device.
HRESULT RunOn(testing::StepDevice& d, const std::vector<Step>& steps) { return RunSteps(d, d, StepList{steps}); }

// The first field of a row picks its target: the second row, with 0xFFFF in both leading fields,
// is a 5 ms pause made by the camera, and the third reaches sensor register 0x3000 as an I2C
// write.
constexpr ListTriple kBulk[] = {{kTargetFpga, 0x0200, 1}, {0xFFFF, 0xFFFF, 5}, {0x0134, 0x3000, 0x12}};
constexpr ListTriple kPairsTable[] = {Pair(0x0D00, 2), Pair(0x0E00, 0)};
// Run row by row from the host, so the Sleep row appears as a gap on the virtual clock and not as
// a camera wait.
constexpr ListTriple kHostTable[] = {Pair(0x1000, 2), Sleep(10), Pair(0x1000, 0)};
// The value of row 1 comes from the resolution index.
constexpr ListTriple kSourced[] = {Pair(0x0400, 0x10), {0, 0x0401, 0x10, step_src::kResolution}};

// One list and the whole log it must produce; an extra, absent or reordered line fails the case.
struct KindCase {
  const char* what;
  std::vector<Step> steps;
  const char* ran;
};

// Address packing differs by form. Sensor8(0x3012, 0x44) puts the high address byte into the
// register (0x1000 + 0x30) and the low one above the data (0x1244), while SensorShort(0x12,
// 0x1234) adds the short address to 0x1000 and leaves the data whole. SetFpgaReg takes the value
// before the register and waits 20 ms ahead of the write and 100 ms after it.
TEST_F(StepListSimTest, EachKindSendsItsRequest) {
  const KindCase cases[] = {
      {"FPGA register by WriteRegister", {Write(0x0100, 0)}, "W reg 0x0100 0x0000\n"},
      {"guarded form: the same framing", {Guarded(0x0A00, 0)}, "W reg 0x0A00 0x0000\n"},
      {"bWriteFPGA", {Fpga(0x0A00, 0xFFFF)}, "W fpga 0x0A00 0xFFFF\n"},
      {"WriteSonyI2C", {I2c(0x3000, 0x13)}, "W i2c 0x3000 0x0013\n"},
      {"sensor window 16-bit address, 8-bit data", {Sensor8(0x3012, 0x44)}, "W reg 0x1030 0x1244\n"},
      {"sensor window 8-bit address, 16-bit data", {SensorShort(0x12, 0x1234)}, "W reg 0x1012 0x1234\n"},
      {"page form", {Page(2, 0x03, 0x01)}, "W reg 0x1002 0x0301\n"},
      {"sensor register pair", {SensorPair(0x3012, 0x55)}, "W reg 0x1012 0x0055\nW reg 0x1130 0x0055\n"},
      // The request returns once the camera has waited: the host sees the 5 ms first.
      {"bulk triples with a camera-side pause", {Triples(kBulk)},
       "+5 ms\nlist 3\nW reg 0x0200 0x0001\ncamera wait 5 ms\nW i2c 0x3000 0x0012\nend list\n"},
      {"bulk pairs", {BulkPairs(kPairsTable)}, "list 2\nW reg 0x0D00 0x0002\nW reg 0x0E00 0x0000\nend list\n"},
      {"host pairs with a host sleep", {Table(kHostTable)}, "W reg 0x1000 0x0002\n+10 ms\nW reg 0x1000 0x0000\n"},
      {"host sleep", {Wait(25)}, "+25 ms\n"},
      {"stream pause", {Pause(1)}, "request 0x89 value 1\n"},
      {"legacy start step", {LegacyInit(3)}, "request 0x01 value 3\n"},
      {"stream reset", {StreamReset()}, "request 0x2A value 0\n"},
      {"SetFpgaReg (value, register)", {SetFpgaReg(0, 0x4000)}, "+20 ms\nW reg 0x4000 0x0000\n+100 ms\n"},
      {"the model's trigger", {Trigger(0)}, "trigger 0\n"},
      {"the model's flush", {DdrFlush()}, "ddr flush\n"},
      {"a named body", {Body(step_body::kExpoGain)}, "body expo gain\n"},
      {"a source added to the value", {Step{.kind = StepKind::kWrite, .reg = 0x0400, .value = 0x10,
                                            .src = step_src::kResolution}},
       "W reg 0x0400 0x0012\n"},
      {"table rows with sources", {Table(kSourced)}, "W reg 0x0400 0x0010\nW reg 0x0401 0x0012\n"},
  };
  // Only the cases with a kResolution source depend on this: 0x10 + 2 gives 0x12, while the first
  // row of kSourced has no source and stays 0x10. StepDevice::Source answers 0 for kResolution, so
  // the 2 does not come through that hook.
  resolution = 2;
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Ran restarts the log and drops the HRESULT, so the cases do not affect each other's gaps and
    // a failure shows only through the lines it leaves out.
    EXPECT_EQ(Ran({c.steps}), c.ran);
  }
}

TEST_F(StepListSimTest, BranchesOnVersionTriggerAndUsb3) {
  // The last argument of When is the number of following steps that depend on it. At version
  // 0x0400 the first condition holds and 0x4600 is written, then the second fails and skips two
  // steps. At 0x03FF the first skips one step and lands on the second, which holds. The write to
  // 0x8E00 lies past both ranges and runs either way.
  const std::vector<Step> by_version = {When(step_src::kVersion, Cond::kAtLeast, 0x0400, 1), Write(0x4600, 0),
                                        When(step_src::kVersion, Cond::kBelow, 0x0400, 2), Write(0x4700, 0),
                                        Write(0x4701, 0), Write(0x8E00, 0)};
  struct Case {
    uint16_t version;
    const char* ran;
  } cases[] = {{0x0400, "W reg 0x4600 0x0000\nW reg 0x8E00 0x0000\n"},
               {0x03FF, "W reg 0x4700 0x0000\nW reg 0x4701 0x0000\nW reg 0x8E00 0x0000\n"}};
  for (const Case& c : cases) {
    device->version = c.version;
    EXPECT_EQ(Ran({by_version}), c.ran) << std::hex << c.version;
  }
  const std::vector<Step> in_video = {When(step_src::kVideo, Cond::kNonZero, 0, 1), Write(0x0100, 0xFFFF)};
  EXPECT_EQ(Ran({in_video}), "W reg 0x0100 0xFFFF\n");
  // The video source follows the trigger mode: non-zero in mode 0, zero in mode 1, so the same
  // list now skips its only write.
  device->m_trigger_mode = 1;
  EXPECT_EQ(Ran({in_video}), "");
  // The test record is no USB 3 record.
  const std::vector<Step> on_usb3 = {When(step_src::kUsb3, Cond::kNonZero, 0, 1), Write(0x0100, 1), Write(0x0100, 2)};
  // The false condition skips exactly one step, so the write of 1 is left out and the write of 2
  // remains.
  EXPECT_EQ(Ran({on_usb3}), "W reg 0x0100 0x0002\n");
}

TEST_F(StepListSimTest, ReadsIntoMembersAndPollsWithTriesAndPauses) {
  // The responder answers 3 on every read, so a poll for 3 succeeds at once and a poll for 1 can
  // only run out of tries.
  constexpr camsim::Responder kState[] = {{camsim::Space::kRegister, 0x7E00, camsim::ResponderKind::kConstant, 3}};
  camsim::Profile profile = testing::kStepListProfile;
  profile.responders = kState;
  camsim::SimCamera& other = sim.Plug(profile);
  // A resolution index of its own keeps this second device apart from the fixture's.
  int index = 0;
  testing::StepDevice d(&index, &record, sim.Path(other), log);
  ASSERT_EQ(d.bOpenUSB(true, false), S_OK);

  // The second argument is the member id, which StepDevice::Member maps to members[2].
  EXPECT_EQ(RunOn(d, {Read(0x7E00, 2)}), S_OK);
  EXPECT_EQ(d.members[2], 3);
  // Awaiting 3: the first read matches.
  const size_t mark = other.trace().Mark();
  // Arguments in order: register, awaited state, tries, pause in ms, name, and the member that
  // receives the state.
  EXPECT_EQ(RunOn(d, {Poll(0x7E00, 3, 10, 2, "InitSensor", 1)}), S_OK);
  EXPECT_EQ(other.trace().CountSince(mark, camsim::OpKind::kRegisterRead), 2u);  // one read is two requests
  // Awaiting 1, which never comes: ten reads, nine pauses of 2 ms, the time-out answer.
  d.members[1] = 0;
  const uint64_t start = win::SteadyMs();
  const size_t mark2 = other.trace().Mark();
  // The write after the poll is there to show that a time-out ends the list; the count of zero
  // register writes below proves it was not reached.
  EXPECT_EQ(RunOn(d, {Poll(0x7E00, 1, 10, 2, "InitSensor", 1), Write(0x1F11, 0)}), int32_t(0x8007001Fu));
  EXPECT_EQ(other.trace().CountSince(mark2, camsim::OpKind::kRegisterRead), 20u);
  EXPECT_EQ(other.trace().CountSince(mark2, camsim::OpKind::kRegisterWrite), 0u);
  // The member was cleared before the poll, so 3 shows that the state is stored even when it is
  // not the awaited one.
  EXPECT_EQ(d.members[1], 3);  // the last state read
  // Each read waits 1 ms between its two requests.
  EXPECT_EQ(win::SteadyMs() - start, 9u * 2u + 10u);
}

// The training loop: each attempt's writes, the read, the confirmation after an interim
// or awaited state; a failed read counts as 0 and the attempts are bounded.
TEST_F(StepListSimTest, TrainingWritesEachAttemptConfirmsAndGivesUpAfterItsAttempts) {
  // The value is 0 plus the depth source, so the row writes 1 only on a device whose deep flag is
  // set.
  constexpr ListTriple kAttempt[] = {{0, 0x7000, 0, step_src::kDepth}, Sleep(2)};
  constexpr ListTriple kConfirm[] = {Pair(0x1041, 0x3B32), Sleep(2)};
  constexpr ListTriple kRestart[] = {Pair(0x7400, 0xFFFF), Pair(0x7000, 1), Sleep(10)};
  // One host read is two requests: every state stands twice.
  static constexpr uint16_t kOneThenThree[] = {1, 1, 3, 3};
  static constexpr uint16_t kThreeAtOnce[] = {3, 3};
  static constexpr uint16_t kStaysZero[] = {0};
  // Eight zeros are four host reads, so the fifth read, the last one allowed, finds the 1.
  static constexpr uint16_t kOneOnFifth[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  // Ten zeros use up all five attempts, and the 1 behind them must stay unread.
  static constexpr uint16_t kOneOnSixth[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  // The reads field counts host reads, not requests. In the first case there are two reads but one
  // attempt write and one confirmation: the loop reads again after the interim 1 without starting
  // a new attempt.
  const struct Case {
    const char* what;
    std::span<const uint16_t> states;
    Step training;
    HRESULT result;
    size_t reads, attempt_writes, confirms;
  } cases[] = {
      {"1 then 3 in one attempt", kOneThenThree, Training(0x7E00, 3, 10, kAttempt, "InitSensor", kConfirm, 1), S_OK, 2,
       1, 1},
      {"3 at once, confirmed", kThreeAtOnce, Training(0x7E00, 3, 10, kAttempt, "InitSensor", kConfirm, 1), S_OK, 1, 1,
       1},
      {"a state that stays 0", kStaysZero, Training(0x7E00, 3, 10, kAttempt, "InitSensor", kConfirm, 1),
       int32_t(0x8007001Fu), 10, 10, 0},
      {"1 on the fifth attempt", kOneOnFifth, Training(0x7E00, 1, 5, kRestart, "InitSensor"), S_OK, 5, 5, 0},
      {"1 only on a sixth attempt, never made", kOneOnSixth, Training(0x7E00, 1, 5, kRestart, "InitSensor"),
       int32_t(0x8007001Fu), 5, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const camsim::Responder states[] = {
        {camsim::Space::kRegister, 0x7E00, camsim::ResponderKind::kSequence, 0, c.states}};
    camsim::Profile profile = testing::kStepListProfile;
    profile.responders = states;
    // Each case plugs a camera of its own, so its state sequence starts at the first entry.
    camsim::SimCamera& other = sim.Plug(profile);
    int index = 0;
    testing::StepDevice d(&index, &record, sim.Path(other), log);
    // Makes the depth source answer 1; without it kAttempt would write 0 to 0x7000 and the count
    // of attempt writes would be 0.
    d.deep = true;
    ASSERT_EQ(d.bOpenUSB(true, false), S_OK);
    const size_t mark = other.trace().Mark();
    EXPECT_EQ(RunOn(d, {c.training}), c.result);
    EXPECT_EQ(other.trace().CountSince(mark, camsim::OpKind::kRegisterRead), 2 * c.reads);
    // Counts by address and value together, from the mark on, so writes made while opening the
    // device do not enter the count.
    const auto writes = [&](uint16_t reg, uint16_t value) {
      size_t n = 0;
      for (const camsim::Op& op : other.trace().Since(mark))
        if (op.kind == camsim::OpKind::kRegisterWrite && op.address == reg && op.value == value) ++n;
      return n;
    };
    EXPECT_EQ(writes(0x7000, 1), c.attempt_writes);  // the depth flag, or the restart's 1
    // The restart cases pass no confirmation table and expect 0 here.
    EXPECT_EQ(writes(0x1041, 0x3B32), c.confirms);
  }
}

// The four policies cover both questions: does the list go on, and does it report the failure.
// kKeep does both, kReturn only reports, kIgnore only goes on, and kEnd stops the list with
// success.
TEST_F(StepListSimTest, ResultPolicyDecidesWhatAFailureDoes) {
  struct Case {
    OnFail policy;
    bool fails;
    bool goes_on;
  } cases[] = {{OnFail::kKeep, true, true},
               {OnFail::kReturn, true, false},
               {OnFail::kIgnore, false, true},
               {OnFail::kEnd, false, false}};
  // The sensor request stalls: the I2C step fails.
  cam->SetFaults({.stall_request = 0x26});
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.policy));
    Step failing = I2c(0x3000, 1);
    failing.fail = c.policy;
    // The last write ignores its result on purpose. With the default policy its success would
    // replace the failure held by kKeep, and that case would look like kIgnore.
    const std::vector<Step> steps = {Write(0x0100, 1), failing, Write(0x0100, 2, OnFail::kIgnore)};
    log.Start();
    const HRESULT hr = Run({steps});
    EXPECT_EQ(FAILED(hr), c.fails) << std::hex << hr;
    EXPECT_EQ(log.Render(), c.goes_on ? "W reg 0x0100 0x0001\nW reg 0x0100 0x0002\n" : "W reg 0x0100 0x0001\n");
  }
  // A kept failure is overwritten by a later step that reports.
  const std::vector<Step> kept_then_write = {I2c(0x3000, 1), Write(0x0100, 3)};
  EXPECT_EQ(Run({kept_then_write}), S_OK);
}

TEST_F(StepListSimTest, AHeldStreamIsReleasedOnEveryExitAndTheFailureReturned) {
  struct Hold {
    const char* what;
    Step hold, release;
    const char* held;
    const char* released;
  } holds[] = {
      {"Pause", Pause(1), Pause(0), "request 0x89 value 1\n", "request 0x89 value 0\n"},
      {"bLegacyInit", LegacyInit(0), LegacyInit(3), "request 0x01 value 0\n", "request 0x01 value 3\n"},
      {"stream hold 0xB200", Write(0xB200, 1), Write(0xB200, 0), "W reg 0xB200 0x0001\n", "W reg 0xB200 0x0000\n"},
      {"0x5200", Write(0x5200, 0), Write(0x5200, 1), "W reg 0x5200 0x0000\n", "W reg 0x5200 0x0001\n"},
  };
  for (const Hold& h : holds) {
    SCOPED_TRACE(h.what);
    // The I2C step stands between the hold and an ordinary write: when it stalls, the write to
    // 0x0100 must not appear, yet the release must.
    const std::vector<Step> steps = {h.hold, Step{.kind = StepKind::kSonyI2c, .reg = 0x3000, .value = 1,
                                                  .fail = OnFail::kReturn},
                                     Write(0x0100, 0xFFFF)};
    const std::vector<Step> release = {h.release};
    cam->SetFaults({.stall_request = 0x26});
    log.Start();
    const HRESULT failed = Run({steps, release});
    // The release step succeeds here, but its S_OK must not replace the failure that ended the
    // list.
    EXPECT_TRUE(FAILED(failed));
    EXPECT_EQ(log.Render(), std::string(h.held) + h.released);

    // Without a failure the list runs to its end, then releases.
    cam->SetFaults({});
    log.Start();
    EXPECT_EQ(Run({steps, release}), S_OK);
    EXPECT_EQ(log.Render(), std::string(h.held) + "W i2c 0x3000 0x0001\nW reg 0x0100 0xFFFF\n" + h.released);
  }
}

TEST_F(StepListSimTest, ReleaseRunsOnlyOnceTheHoldWasReachedAndRunsWhole) {
  const Step failing = {.kind = StepKind::kSonyI2c, .reg = 0x3000, .value = 1, .fail = OnFail::kReturn};
  const std::vector<Step> fails_before_hold = {failing, Pause(1), Write(0x0100, 0xFFFF)};
  const std::vector<Step> release = {Pause(0)};
  cam->SetFaults({.stall_request = 0x26});
  log.Start();
  // The third field is the index of the hold step. The list fails at step 0, before Pause(1) at
  // index 1, so nothing is held and the release must not run.
  EXPECT_TRUE(FAILED(Run({fails_before_hold, release, 1})));
  EXPECT_EQ(log.Render(), "");
  // After a failure every release step runs, also past one that fails itself.
  const std::vector<Step> hold_then_fail = {LegacyInit(0), failing};
  const std::vector<Step> two_releases = {I2c(0x3000, 0x13), LegacyInit(3)};
  log.Start();
  // The first release step stalls on the same I2C fault and leaves no line in the log; the legacy
  // step after it still has to run.
  EXPECT_TRUE(FAILED(Run({hold_then_fail, two_releases})));
  EXPECT_EQ(log.Render(), "request 0x01 value 0\nrequest 0x01 value 3\n");
}

TEST_F(StepListSimTest, GuardedZeroWriteComesBeforeTheCount) {
  // Steps to run between the zero write and the count; the waits make their place in the order
  // visible in the log.
  const std::vector<Step> rev4 = {Wait(1), StreamReset(), Wait(1), Write(0xB200, 1, OnFail::kReturn), Wait(1),
                                  Write(0xB200, 0, OnFail::kReturn), Wait(1)};
  log.Start();
  EXPECT_EQ(TriggerFrames(*device, *device, 0x0A00, 5), S_OK);
  EXPECT_EQ(log.Render(), "W reg 0x0A00 0x0000\nW reg 0x0A00 0x0005\n");
  log.Start();
  // The count 0xFFFF gets the same treatment as an ordinary one: zero first, then the steps
  // between, then the count.
  EXPECT_EQ(TriggerFrames(*device, *device, 0x0100, 0xFFFF, rev4), S_OK);
  EXPECT_EQ(log.Render(),
            "W reg 0x0100 0x0000\n+1 ms\nrequest 0x2A value 0\n+1 ms\nW reg 0xB200 0x0001\n+1 ms\n"
            "W reg 0xB200 0x0000\n+1 ms\nW reg 0x0100 0xFFFF\n");
}

TEST_F(StepListSimTest, AFailingZeroWriteReturnsItsFailureAndNeverWritesTheCount) {
  const size_t mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1});
  const HRESULT hr = TriggerFrames(*device, *device, 0x0A00, 5);
  EXPECT_TRUE(FAILED(hr));
  // The stalled request was the zero write itself, so no register write is recorded at all,
  // neither the zero nor the 5.
  EXPECT_EQ(cam->trace().CountSince(mark, camsim::OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x0A00), 0u);
  // A failing step between the writes ends it the same way.
  cam->SetFaults({.stall_request = 0x2A});
  log.Start();
  const std::vector<Step> reset = {StreamReset()};
  EXPECT_TRUE(FAILED(TriggerFrames(*device, *device, 0x0100, 7, reset)));
  // The stalled reset still has a line because the log notes request 0x2A when the camera sees it,
  // whatever its outcome. What matters is that no write of 7 follows.
  EXPECT_EQ(log.Render(), "W reg 0x0100 0x0000\nrequest 0x2A value 0\n");
}

TEST_F(StepListSimTest, GuardedWriteOnLegacyFirmwareCarriesTheOneByteInStage) {
  camsim::Profile legacy = testing::kStepListProfile;
  // One below the 0x0100 of the shared profile, which is enough to make the device use the legacy
  // framing.
  legacy.bcd_device = 0x00FF;
  camsim::SimCamera& old = sim.Plug(legacy);
  int index = 0;
  testing::StepDevice d(&index, &record, sim.Path(old), log);
  ASSERT_EQ(d.bOpenUSB(true, false), S_OK);
  const size_t mark = old.trace().Mark();
  EXPECT_EQ(TriggerFrames(d, d, 0x0A00, 1), S_OK);
  const std::vector<camsim::Op> writes = old.trace().Since(mark, camsim::OpKind::kRegisterWrite);
  // Must stop the test on a mismatch, since the checks below index both entries.
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_TRUE(writes[0].legacy_form);
  EXPECT_EQ(writes[0].value, 0u);
  EXPECT_EQ(writes[1].value, 1u);
}

}  // namespace
}  // namespace ostrel
