// The driver's trigger-mode change and trigger count: three shapes of each, chosen by
// member. A stream paused here is always resumed.
#include "base/usb/vendor_request.h"
#include "models/common/io_family_driver.h"
#include "models/common/step_chain.h"
#include "win/clock.h"

namespace ostrel {

namespace {

// Selects the order of steps in SetTriggerMode. kA and kD20 share one branch and differ only in
// their waits and in the DdrFlush before the resume, while kB has a branch of its own.
enum class ModeShape : uint8_t { kA, kB, kD20 };
// Selects how SoftwareTrigger handles the counts 0xFFFF and 0. kG writes a gate register, kH works
// through the trigger switch alone, and kL also uses the burst count and a capability bit.
enum class CountShape : uint8_t { kG, kH, kL };

constexpr uint16_t kLineModeSoftware = 5;
constexpr uint32_t kCapLoopTrigger = 0x40;

ModeShape ModeShapeOf(int d) {
  switch (d) {
    case 1: case 2: case 6: case 11: case 15: case 16: case 17: case 18: case 21: return ModeShape::kA;
    case 20: return ModeShape::kD20;
    default: return ModeShape::kB;
  }
}

// Independent of the mode shape: D20 has its own mode shape but counts as kG here, and D2 is kA
// there but kH here.
CountShape CountShapeOf(int d) {
  switch (d) {
    case 1: case 6: case 11: case 15: case 16: case 17: case 18: case 20: case 21: return CountShape::kG;
    case 2: return CountShape::kH;
    default: return CountShape::kL;
  }
}

// The wait between leaving and re-entering trigger mode in a loop-trigger cancel.
uint32_t CancelWaitMs(int d) {
  switch (d) {
    case 4: case 5: case 10: case 19: return 50;
    case 14: return 100;
    default: return 1;
  }
}

}  // namespace

// The three writes to 0xEC0A must stay in the order 0, 1, 0, so that the register goes up from a
// known 0 and ends at 0. D16 and D21 send the same pairs through the bulk register call, whose
// size is in bytes: six 16-bit values, 12.
HRESULT IoFamilyDriver::TriggerPulse() {
  const int d = Member();
  if (d == 16 || d == 21) {
    const uint16_t pairs[] = {0xEC0A, 0, 0xEC0A, 1, 0xEC0A, 0};
    return bWriteRegBulk(this, sizeof(pairs), pairs);
  }
  return Send(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
}

// With another trigger source and the mixed flag at 0, nothing is sent and the answer is S_OK.
HRESULT IoFamilyDriver::PulseRule() {
  if (m_trigger_source != kLineModeSoftware && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  return TriggerPulse();
}

// The exposure is sent again only if the write to 0xEC50 succeeded, and the result returned is
// that of the write alone.
HRESULT IoFamilyDriver::SequencerOffAndResend() {
  const HRESULT hr = WriteRegister(this, 0xEC50, 0);
  if (SUCCEEDED(hr)) (void)CallExpoProcBoth();
  return hr;
}

// The new mode must already be stored in m_trigger_mode; previous is the mode before it and
// matters to D9 only. Results of the steps are dropped, so the closing Pause(0) runs even after a
// failed write.
void IoFamilyDriver::SetTriggerMode(uint8_t previous) {
  const uint8_t t = m_trigger_mode.load(std::memory_order_relaxed);
  const uint16_t combined = m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0;
  const int d = Member();
  const ModeShape shape = ModeShapeOf(d);
  (void)Pause(1);
  if (shape != ModeShape::kD20) win::SleepMs(10);
  // Mode 1 selects the software source, while mode 2 writes the mixed flag, reduced to 0 or 1, to
  // 0xEC29.
  const auto enter = [&](bool do_switch) {
    if (do_switch) (void)ApplyTriggerSwitch(1);
    if (t == 1) {
      (void)SetTriggerSource(kLineModeSoftware);
    } else {
      (void)WriteRegister(this, 0xEC29, combined);
    }
  };
  switch (shape) {
    case ModeShape::kA:
    case ModeShape::kD20:
      if (t == 1 || t == 2) {
        enter(true);
      } else if (t == 0) {
        (void)ApplyTriggerSwitch(0);
        (void)WriteRegister(this, 0xEC29, 0);
        (void)SequencerOffAndResend();
      }
      if (shape == ModeShape::kD20) {
        win::SleepMs(50);
      } else {
        (void)DdrFlush();
      }
      (void)Pause(0);
      if (shape == ModeShape::kA) win::SleepMs(10);
      return;
    case ModeShape::kB:
      // Unlike kA, a return to mode 0 resumes the stream first and then clears the trigger
      // registers, resends the exposure and turns the switch off.
      if (t == 0) {
        (void)DdrFlush();
        (void)Pause(0);
        (void)WriteRegister(this, 0xEC29, 0);
        (void)WriteRegister(this, 0xEC50, 0);
        (void)CallExpoProcBoth();
        (void)ApplyTriggerSwitch(0);
        if (d == 13) (void)WriteRegister(this, 0xEC00, 0);
        return;
      }
      if (t == 1 || t == 2) enter(d != 9 || previous == 0);  // D9 re-runs its ports only from video
      // Other stored modes pause and resume without other writes: the stream is never
      // left paused.
      if (t == 1 || t == 2) {
        (void)CallExpoProcBoth();
        (void)DdrFlush();
      }
      win::SleepMs(10);
      if (d == 13 && (t == 1 || t == 2)) (void)WriteRegister(this, 0xEC00, 1);
      (void)Pause(0);
      return;
  }
}

// Counts 1 to 0xFFFE set the burst count and then follow PulseRule: 3 gives SetBurstCount(3) and
// at most one pulse. 0xFFFF and 0 take the paths by shape.
HRESULT IoFamilyDriver::SoftwareTrigger(uint16_t count) {
  const int d = Member();
  const CountShape shape = CountShapeOf(d);
  if (count != 0 && count != 0xFFFF) {
    // A failed count or pulse is answered on every member: otherwise a trigger would
    // report success for a frame that never comes.
    const HRESULT hr = SetBurstCount(count);
    if (FAILED(hr)) return hr;
    return PulseRule();
  }
  if (count == 0xFFFF) {
    switch (shape) {
      case CountShape::kG: {
        const uint16_t gate = d == 20 ? 0x0100 : m_row.gate;
        return StepChain()
            .Then([&] { return DdrFlush(); })
            .Then([&] { return WriteRegister(this, gate, 0xFFFF); })
            .Then([&] { return WriteRegister(this, 0xEC00, 0); })
            .result();
      }
      case CountShape::kH: return ApplyTriggerSwitch(0);
      case CountShape::kL:
        // Without the capability bit the trigger switch is turned off instead, and no pulse
        // follows.
        if ((GetCaps() & kCapLoopTrigger) == 0) return ApplyTriggerSwitch(0);
        return StepChain().Then([&] { return WriteRegister(this, 0xEC03, 0xFFFF); }).Then([&] { return PulseRule(); }).result();
    }
  }
  // Cancel: the pending trigger is dropped and the camera armed again with an empty ring.
  const bool d14 = d == 14;
  // Only a count of 0 gets here, because every shape returns from the 0xFFFF switch above.
  StepChain c;
  c.Then([&] { return Pause(1); }).Wait(d14 ? 0 : 10);
  switch (shape) {
    case CountShape::kG: {
      const uint16_t gate = d == 20 ? 0x0100 : m_row.gate;
      c.Then([&] { return DdrFlush(); })
          .Then([&] { return WriteRegister(this, gate, 0xFFFF); })
          .Then([&] { return WriteRegister(this, 0xEC00, 0); })
          .Wait(1)
          .Then([&] { return ApplyTriggerSwitch(1); })
          .Wait(d == 20 ? 0 : 1);
      break;
    }
    case CountShape::kH:
      c.Then([&] { return ApplyTriggerSwitch(0); }).Wait(1).Then([&] { return ApplyTriggerSwitch(1); }).Wait(1);
      break;
    case CountShape::kL:
      // The burst count goes back to 1 while the trigger switch is off, and the member's wait
      // passes before it is turned on again; on D14 that is 100 ms, with no wait around the
      // pauses.
      c.Then([&] { return ApplyTriggerSwitch(0); })
          .Then([&] { return SetBurstCount(1); })
          .Wait(CancelWaitMs(d))
          .Then([&] { return ApplyTriggerSwitch(1); });
      break;
  }
  c.Then([&] { return DdrFlush(); }).Then([&] { return Pause(0); }).Wait(d14 ? 0 : 10);
  // A failed step must not leave the stream paused.
  if (FAILED(c.result())) (void)Pause(0);
  return c.result();
}

}  // namespace ostrel
