// The virtual clock for tests: time that moves only when every thread of the test
// waits, so a protocol wait of seconds costs microseconds and a frame due at 33 ms is
// never seen before 33 ms.
//
// The model
// ---------
// * Participants. The threads of a test (the caller, grab, pipeline, callback and
//   event threads, a simulator's frame source or transfer-completion thread) are the
//   participants of the virtual clock. They are:
//     - the thread that installs the clock (VirtualClockScope), for the scope's life;
//     - every thread started through win::Thread (thread.h) while the clock is
//       installed: the starter counts it as a runnable participant before the thread
//       can run (for a suspended start: at Resume), and it stops counting when its
//       entry has returned;
//     - any other thread for the life of a ParticipantScope it creates, or a thread
//       that binds a ClockParticipant reserved for it by its starter (use this for a
//       std::thread: reserving on the starter closes the gap in which the new thread
//       exists but is not yet counted).
// * Waits. A participant waits through the clock: SleepMs/SleepNs, Event waits and
//   WaitForMultiple, ConditionVariable waits, Thread::Join. While it waits it is
//   "blocked"; otherwise, whatever it does (computing, holding or waiting for a
//   std::mutex, reading TickCount), it is "runnable".
// * Wake-ups move no time. Setting an event, notifying a condition variable or ending
//   a thread wakes its waiters at the current virtual time, and the waker marks each
//   woken participant runnable, under the same lock, before the waker can go on, let
//   alone block. So "Set(event); Sleep(100)" on one thread cannot let time jump before
//   the thread woken by the event has run and blocked again.
// * Time jumps only when every participant is blocked: then it moves to the earliest
//   deadline among the participants' waits, and every wait due by then (participant
//   or not) times out. Time never moves backwards and never passes a deadline that
//   has not yet been served. When every participant waits without a deadline, time
//   stands still (as a real program would hang).
// * Non-participants (threads the test did not register: a library's own thread, a
//   plain std::thread) may wait through the clock too. Events wake them as anyone.
//   They never move time and never count in the "all blocked" rule; a timed wait of
//   theirs ends when virtual time reaches its deadline, or when the same span of real
//   time has passed, whichever comes first - so a non-participant never deadlocks the
//   test, but it gets no causality guarantee: time may jump while it runs. Prefer
//   registering threads; use the scaled clock (scaled_clock.h) where that is not
//   possible.
// * Blocking outside the clock. A participant that blocks where the clock cannot see
//   (std::thread::join, a pipe read, a libusb call) looks runnable and holds time
//   still. Bracket such a call with a ForeignWaitScope: inside it the thread counts as
//   blocked without a deadline. A std::mutex held across a clock wait is the same
//   hazard (the thread waiting for the mutex looks runnable): do not sleep holding a
//   lock. As a last resort, when a participant's timed wait is pending, not every
//   participant is blocked and no thread has touched the clock's waits for
//   Options::stall_real_ns of real time, in which the process either sat idle (used
//   under 1/20 of that time in CPU time) or used a whole stall span of CPU time, the
//   clock writes a line to stderr and moves time to the earliest deadline anyway -
//   never sooner than a real clock would have. A process that computes on a loaded
//   machine, getting some CPU but not much, is not stalled and keeps its time.
// * Busy-wait loops (polling TickCount without any wait, or with Sleep(0)) never see
//   time move on this clock; give them the scaled clock.
// * End of the scope. The installing thread stops participating and the previous
//   clock comes back. Join the test's threads before that; any wait still pending on
//   this clock then times out at once, time moving to its deadline. The clock object
//   itself stays allocated until the process exits.
//
// Lock: all state below is guarded by the dispatcher mutex of wait_core.h; the
// current time is an atomic so that reading the clock takes no lock.
#pragma once

#include "win/clock.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace win {

class ClockParticipant;

class VirtualClock final : public Clock, public std::enable_shared_from_this<VirtualClock> {
 public:
  struct Options {
    // SteadyNs at installation. Not 0, so that code treating a zero tick as "unset"
    // behaves; tests of TickCount's wrap can start near 2^32 ms.
    uint64_t start_steady_ns = 1000000000u;
    // SystemTicks at installation: 2024-01-01 00:00:00 UTC.
    int64_t start_system_ticks = 17040672000000000;
    // Real time without any wait activity after which a pending timed wait is served
    // anyway (see "Blocking outside the clock"; a busy process must also have used
    // this much CPU time); 0 disables this.
    uint64_t stall_real_ns = 5000000000u;
  };

  static std::shared_ptr<VirtualClock> Create(const Options& options);
  static std::shared_ptr<VirtualClock> Create() { return Create(Options{}); }
  // The installed clock when it is a virtual clock, else nullptr.
  static VirtualClock* Installed();

  uint64_t SteadyNs() override;
  int64_t SystemTicks() override;

  // Moves time forward by `ns` at once (from the calling thread, whatever the
  // others do) and times out every wait due by then.
  void Advance(uint64_t ns);
  // Sets the wall time; steady time is unchanged. System time then moves with
  // steady time.
  void SetSystemTicks(int64_t ticks);

  // Introspection for tests.
  uint32_t Participants() const;
  uint32_t BlockedParticipants() const;
  // Waits with a deadline not yet served (participants and others).
  uint32_t PendingTimedWaits() const;
  // Whether the calling thread is a participant of this clock.
  bool CallerParticipates() const;
  // Times the stall safeguard moved time.
  uint64_t StallAdvances() const;

  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;

 protected:
  void Block(detail::WaitBlock& block, std::unique_lock<std::mutex>& dispatch,
             uint64_t deadline_ns) override;
  void OnWaitEndedLocked(detail::WaitBlock& block) override;

 private:
  friend class ClockParticipant;
  friend class ForeignWaitScope;
  friend class VirtualClockScope;

  explicit VirtualClock(const Options& options);

  void LinkTimedLocked(detail::WaitBlock& block);
  void UnlinkTimedLocked(detail::WaitBlock& block);
  // Times out every wait whose deadline has come.
  void ExpireDueLocked();
  // The jump rule: while every participant is blocked, move to the earliest deadline
  // of a participant's wait and expire what is due.
  void AdvanceIfIdleLocked();
  // The stall safeguard, run by a blocked participant that saw no activity.
  void StallAdvanceLocked();
  void ReleaseLocked();

  const Options options_;
  std::atomic<uint64_t> now_;
  std::atomic<int64_t> system_at_start_;  // SystemTicks when now_ == start_steady_ns
  // Guarded by the dispatcher mutex.
  uint32_t participants_ = 0;
  uint32_t blocked_ = 0;
  uint32_t timed_count_ = 0;
  detail::WaitBlock* timed_head_ = nullptr;
  uint64_t activity_ = 0;  // counts wait starts and ends, for the stall safeguard
  uint64_t stall_advances_ = 0;
  bool released_ = false;
};

// One participating thread's place in the installed virtual clock's count. Empty
// (and harmless) when no virtual clock is installed.
class ClockParticipant {
 public:
  ClockParticipant() = default;
  ClockParticipant(ClockParticipant&& other) noexcept;
  ClockParticipant& operator=(ClockParticipant&& other) noexcept;
  ~ClockParticipant() { Leave(); }

  // Counts one more runnable participant of the installed virtual clock from now
  // on. Call on the thread that starts the new thread, before it can run.
  static ClockParticipant Reserve();
  // Makes the calling thread the participant this place was reserved for. On a
  // thread that already participates in the same clock it gives the place back.
  void Bind();
  // Stops counting (time may then jump if all others are blocked). A bound place is
  // left on its own thread.
  void Leave();
  explicit operator bool() const { return clock_ != nullptr; }

 private:
  std::shared_ptr<VirtualClock> clock_;
  bool bound_ = false;
  VirtualClock* previous_ = nullptr;  // the thread's participation before Bind
};

// Makes the calling thread a participant of the installed virtual clock for the
// scope's life (nothing when none is installed or it already participates).
class ParticipantScope {
 public:
  ParticipantScope() : place_(ClockParticipant::Reserve()) { place_.Bind(); }
  ParticipantScope(const ParticipantScope&) = delete;
  ParticipantScope& operator=(const ParticipantScope&) = delete;

 private:
  ClockParticipant place_;
};

// Counts the calling participant as blocked (without deadline) while it blocks
// outside the clock. Nothing for non-participants.
class ForeignWaitScope {
 public:
  ForeignWaitScope();
  ~ForeignWaitScope();
  ForeignWaitScope(const ForeignWaitScope&) = delete;
  ForeignWaitScope& operator=(const ForeignWaitScope&) = delete;

 private:
  std::shared_ptr<VirtualClock> clock_;
};

// Installs a new virtual clock process-wide and makes the calling thread a
// participant, for the scope's life.
class VirtualClockScope {
 public:
  VirtualClockScope() : VirtualClockScope(VirtualClock::Options{}) {}
  explicit VirtualClockScope(const VirtualClock::Options& options);
  ~VirtualClockScope();
  VirtualClockScope(const VirtualClockScope&) = delete;
  VirtualClockScope& operator=(const VirtualClockScope&) = delete;

  VirtualClock& clock() { return *clock_; }
  VirtualClock* operator->() { return clock_.get(); }

 private:
  std::shared_ptr<VirtualClock> clock_;
  Clock* previous_ = nullptr;
  ClockParticipant installer_;
};

// Keeps a clock allocated until the process exits (for scope objects: a stray thread
// may still read a clock after its scope has ended).
void RetireClock(std::shared_ptr<Clock> clock);

}  // namespace win
