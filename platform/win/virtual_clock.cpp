/*
 * Keeps a simulated time that jumps to the next deadline as soon as all participating threads are
 * blocked. A wait enters through Block, which links its deadline and counts the caller as blocked;
 * when the last participant blocks, AdvanceIfIdleLocked moves the time and times out the waits
 * that are due, and OnWaitEndedLocked takes them out of the books. Counts, timed list and time
 * changes are guarded by the one dispatch mutex, which the methods ending in Locked expect to be
 * held. Participants are counted by Reserve, tied to a thread by Bind and given up by Leave. A
 * scope installs the clock and at its end releases it, after which timed waits finish without
 * delay.
 */
#include "win/virtual_clock.h"

#include "win/wait_core.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace win {
namespace {

using detail::WaitBlock;
using detail::WaitCore;
using detail::WaitState;

// The virtual clock the calling thread participates in (kept alive by the
// ClockParticipant that bound it).
thread_local VirtualClock* t_participating = nullptr;

// About 146 years. Half the signed 64-bit range is left over, so adding the span to the present
// steady_clock reading cannot overflow.
constexpr uint64_t kLongestRealWaitNs = uint64_t(1) << 62;

// A quiet stretch in which the process used less than 1/20 of the real time in CPU
// time counts as idle for the stall safeguard.
constexpr uint64_t kIdleCpuShare = 20;

// CPU time summed over all threads of the process, so it can grow faster than real time.
uint64_t ProcessCpuNs() {
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
  return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

}  // namespace

// --- VirtualClock ------------------------------------------------------------------

VirtualClock::VirtualClock(const Options& options)
    : options_(options), now_(options.start_steady_ns), system_at_start_(options.start_system_ticks) {}

std::shared_ptr<VirtualClock> VirtualClock::Create(const Options& options) {
  return std::shared_ptr<VirtualClock>(new VirtualClock(options));
}

// Null when the installed clock is of another kind.
VirtualClock* VirtualClock::Installed() { return dynamic_cast<VirtualClock*>(&CurrentClock()); }

uint64_t VirtualClock::SteadyNs() { return now_.load(std::memory_order_acquire); }

// One tick is 100 ns, so 1 ms of steady time adds 10000 ticks to the base.
int64_t VirtualClock::SystemTicks() {
  const uint64_t elapsed = now_.load(std::memory_order_acquire) - options_.start_steady_ns;
  return system_at_start_.load(std::memory_order_relaxed) + int64_t(elapsed / 100u);
}

// Shifts the base and leaves steady time alone, so no pending deadline moves. Setting 5000 after 1
// ms stores 5000 - 10000 = -5000, and the next reading gives -5000 + 10000 = 5000.
void VirtualClock::SetSystemTicks(int64_t ticks) {
  const uint64_t elapsed = now_.load(std::memory_order_acquire) - options_.start_steady_ns;
  system_at_start_.store(ticks - int64_t(elapsed / 100u), std::memory_order_relaxed);
}

void VirtualClock::Advance(uint64_t ns) {
  std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
  const uint64_t now = now_.load(std::memory_order_relaxed);
  // Compared by subtraction because now + ns could wrap. The cap stays one below kNoDeadline, so
  // the time never equals the value that means no deadline.
  now_.store(ns >= kNoDeadline - now ? kNoDeadline - 1 : now + ns, std::memory_order_release);
  ++activity_;
  ExpireDueLocked();
}

uint32_t VirtualClock::Participants() const {
  std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
  return participants_;
}

uint32_t VirtualClock::BlockedParticipants() const {
  std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
  return blocked_;
}

uint32_t VirtualClock::PendingTimedWaits() const {
  std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
  return timed_count_;
}

uint64_t VirtualClock::StallAdvances() const {
  std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
  return stall_advances_;
}

// A place that is reserved but not yet bound does not show here, though it already counts in
// Participants.
bool VirtualClock::CallerParticipates() const { return t_participating == this; }

void VirtualClock::Block(WaitBlock& block, std::unique_lock<std::mutex>& dispatch,
                         uint64_t deadline_ns) {
  // Keeps the clock alive until this wait has ended, whatever happens to its scope.
  const std::shared_ptr<VirtualClock> keep = shared_from_this();
  const bool participant = t_participating == this;
  ++activity_;

  if (deadline_ns != kNoDeadline) {
    // After release nobody paces the time any more, so a timed wait carries the clock to its own
    // deadline and ends just below.
    if (released_ && deadline_ns > now_.load(std::memory_order_relaxed)) {
      now_.store(deadline_ns, std::memory_order_release);
    }
    // A wait already due ends before it is linked or counted, and time does not move for it.
    if (deadline_ns <= now_.load(std::memory_order_relaxed)) {
      WaitCore::TimeOut(block);
      return;
    }
    LinkTimedLocked(block);
  }
  if (participant) {
    block.counted = true;
    ++blocked_;
    // This may end the caller's own wait. A lone participant sleeping 100 ms makes blocked and
    // participants both 1, time jumps, and the loop below finds the state changed without ever
    // sleeping. The caller must be linked and counted first, or its deadline would be missed.
    AdvanceIfIdleLocked();
  }

  // A non-participant's timed wait also ends after the same span of real time.
  const auto real_start = std::chrono::steady_clock::now();
  uint64_t real_span = 0;
  if (!participant && deadline_ns != kNoDeadline) {
    real_span = deadline_ns - now_.load(std::memory_order_relaxed);
    if (real_span > kLongestRealWaitNs) real_span = kLongestRealWaitNs;
  }
  const auto real_deadline = real_start + std::chrono::nanoseconds(real_span);
  const bool watch_stall = participant && deadline_ns != kNoDeadline && options_.stall_real_ns != 0;
  uint64_t quiet_activity = activity_ - 1;  // differs: the first round starts a quiet stretch
  uint64_t quiet_cpu = 0;
  auto quiet_real = real_start;

  while (block.state == WaitState::kWaiting) {
    if (!participant && deadline_ns != kNoDeadline) {
      // The state is checked again because another thread may have ended the wait between the
      // time-out and retaking the mutex.
      if (block.cv.wait_until(dispatch, real_deadline) == std::cv_status::timeout &&
          block.state == WaitState::kWaiting) {
        WaitCore::TimeOut(block);
      }
    } else if (watch_stall) {
      // Wait activity since the last round starts a new quiet stretch, with CPU and real time
      // measured afresh.
      if (activity_ != quiet_activity) {
        quiet_activity = activity_;
        quiet_cpu = ProcessCpuNs();
        quiet_real = std::chrono::steady_clock::now();
      }
      if (block.cv.wait_for(dispatch, std::chrono::nanoseconds(options_.stall_real_ns)) ==
              std::cv_status::timeout &&
          block.state == WaitState::kWaiting && activity_ == quiet_activity) {
        // A quiet stretch is a stall when the process sat idle (someone is blocked
        // outside the clock) or spent a whole stall span of CPU time (someone spins or
        // computes without waiting). A process that computes but gets little CPU - a
        // loaded machine - is neither, and keeps its time: serving its waits early
        // would fail them for the load alone.
        const uint64_t cpu = ProcessCpuNs() - quiet_cpu;
        const auto real = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::steady_clock::now() - quiet_real)
                                       .count());
        // With a stall span of 2 s and 2 s of quiet, less than 0.1 s of CPU counts as idle and 2 s
        // or more as spinning; 0.5 s is neither, and the wait goes on. The starting marks are kept
        // then, so at that rate the CPU sum reaches 2 s after four rounds and time moves after
        // all.
        if (cpu >= options_.stall_real_ns || cpu < real / kIdleCpuShare) {
          StallAdvanceLocked();
        }
      }
    } else {
      block.cv.wait(dispatch);
    }
  }
  // Whoever ended the wait settled the count (OnWaitEndedLocked).
}

// The count drops when the wait is ended, not when the thread wakes up. In between the thread
// counts as runnable, so time cannot jump past it. The flags make sure that only what Block
// recorded is undone.
void VirtualClock::OnWaitEndedLocked(WaitBlock& block) {
  if (block.counted) {
    block.counted = false;
    --blocked_;
  }
  if (block.timed) UnlinkTimedLocked(block);
  ++activity_;
}

// New waits go to the head and the list is not sorted, so finding the earliest deadline takes a
// full scan.
void VirtualClock::LinkTimedLocked(WaitBlock& block) {
  block.timed = true;
  block.timed_prev = nullptr;
  block.timed_next = timed_head_;
  if (timed_head_ != nullptr) timed_head_->timed_prev = &block;
  timed_head_ = &block;
  ++timed_count_;
}

// A block without predecessor is the head, so the head pointer moves on instead.
void VirtualClock::UnlinkTimedLocked(WaitBlock& block) {
  if (block.timed_prev != nullptr) {
    block.timed_prev->timed_next = block.timed_next;
  } else {
    timed_head_ = block.timed_next;
  }
  if (block.timed_next != nullptr) block.timed_next->timed_prev = block.timed_prev;
  block.timed = false;
  block.timed_prev = block.timed_next = nullptr;
  --timed_count_;
}

void VirtualClock::ExpireDueLocked() {
  const uint64_t now = now_.load(std::memory_order_relaxed);
  WaitBlock* block = timed_head_;
  while (block != nullptr) {
    WaitBlock* const next = block->timed_next;  // TimeOut unlinks `block`
    if (block->deadline_ns <= now) WaitCore::TimeOut(*block);
    block = next;
  }
}

void VirtualClock::AdvanceIfIdleLocked() {
  // With no participants, 0 >= 0 would hold and time would run with nobody to pace it, hence the
  // test for zero. Two participants blocked until 100 and 500 move time to 100; that leaves one of
  // two blocked, and the loop ends. After release it repeats until no timed wait is left.
  while (released_ || (participants_ != 0 && blocked_ >= participants_)) {
    uint64_t earliest = kNoDeadline;
    for (WaitBlock* block = timed_head_; block != nullptr; block = block->timed_next) {
      // An outsider's deadline does not pull time forward before release, but its wait is served
      // when time passes it.
      if ((released_ || block->counted) && block->deadline_ns < earliest) earliest = block->deadline_ns;
    }
    if (earliest == kNoDeadline) return;  // all wait without deadline: time stands still
    if (earliest > now_.load(std::memory_order_relaxed)) now_.store(earliest, std::memory_order_release);
    ExpireDueLocked();  // serves at least the earliest participant, which is then runnable
  }
}

// Makes the same jump as an idle clock although some participant is not waiting. Where no
// participant has a deadline it does nothing and prints nothing.
void VirtualClock::StallAdvanceLocked() {
  uint64_t earliest = kNoDeadline;
  for (WaitBlock* block = timed_head_; block != nullptr; block = block->timed_next) {
    if (block->counted && block->deadline_ns < earliest) earliest = block->deadline_ns;
  }
  if (earliest == kNoDeadline) return;
  std::fprintf(stderr,
               "virtual clock: no wait activity for %g s of real time while %u of %u "
               "participants wait; moving time to the next deadline (is a participant "
               "blocked outside the clock, e.g. on a mutex held across a wait?)\n",
               double(options_.stall_real_ns) / 1e9, blocked_, participants_);
  ++stall_advances_;
  // Counts as activity, so other waits watching for a stall begin a new quiet stretch instead of
  // advancing again at once.
  ++activity_;
  if (earliest > now_.load(std::memory_order_relaxed)) now_.store(earliest, std::memory_order_release);
  ExpireDueLocked();
}

// Serves the timed waits still pending, in order of deadline; waits without one stay until they
// are signalled.
void VirtualClock::ReleaseLocked() {
  released_ = true;
  AdvanceIfIdleLocked();
}

// --- ClockParticipant ---------------------------------------------------------------

ClockParticipant::ClockParticipant(ClockParticipant&& other) noexcept
    : clock_(std::move(other.clock_)), bound_(other.bound_), previous_(other.previous_) {
  // The moved shared_ptr leaves the source empty, so its Leave returns at once and the place is
  // given up only once.
  other.bound_ = false;
  other.previous_ = nullptr;
}

ClockParticipant& ClockParticipant::operator=(ClockParticipant&& other) noexcept {
  if (this != &other) {
    // The place held so far is given up first, which takes the dispatch mutex; the caller must not
    // hold it.
    Leave();
    clock_ = std::move(other.clock_);
    bound_ = other.bound_;
    previous_ = other.previous_;
    other.bound_ = false;
    other.previous_ = nullptr;
  }
  return *this;
}

// Counts a thread that need not exist yet: from here on time waits for it, until Leave. The place
// is empty when no virtual clock is installed or the clock is already released.
ClockParticipant ClockParticipant::Reserve() {
  ClockParticipant place;
  VirtualClock* const clock = VirtualClock::Installed();
  if (clock == nullptr) return place;
  std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
  if (clock->released_) return place;
  ++clock->participants_;
  place.clock_ = clock->shared_from_this();
  return place;
}

// Must run on the thread that is to take part, since it sets that thread's own pointer.
void ClockParticipant::Bind() {
  if (clock_ == nullptr || bound_) return;
  if (t_participating == clock_.get()) {
    // Already counted once: give this place back.
    {
      std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
      --clock_->participants_;
      // One place fewer may leave only blocked participants, so the clock has to be checked again.
      clock_->AdvanceIfIdleLocked();
    }
    clock_.reset();
    return;
  }
  previous_ = t_participating;
  t_participating = clock_.get();
  bound_ = true;
}

// A bound place must be left on the thread that bound it, because the pointer restored here is the
// calling thread's. Calling it again does nothing, as the clock reference is gone.
void ClockParticipant::Leave() {
  if (clock_ == nullptr) return;
  if (bound_) {
    t_participating = previous_;
    bound_ = false;
    previous_ = nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
    --clock_->participants_;
    ++clock_->activity_;
    // If the remaining participants are all blocked, this thread was what held time back.
    clock_->AdvanceIfIdleLocked();
  }
  clock_.reset();
}

// --- ForeignWaitScope ---------------------------------------------------------------

ForeignWaitScope::ForeignWaitScope() {
  // Marks a participant as blocked while it waits outside the clock, so the others' deadlines can
  // still be reached. For other threads the scope does nothing.
  if (t_participating == nullptr) return;
  clock_ = t_participating->shared_from_this();
  std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
  ++clock_->blocked_;
  ++clock_->activity_;
  clock_->AdvanceIfIdleLocked();
}

// A thread becoming runnable can only hold time back, so there is no need to look for an advance
// here.
ForeignWaitScope::~ForeignWaitScope() {
  if (clock_ == nullptr) return;
  std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
  --clock_->blocked_;
  ++clock_->activity_;
}

// --- VirtualClockScope --------------------------------------------------------------

VirtualClockScope::VirtualClockScope(const VirtualClock::Options& options)
    : clock_(VirtualClock::Create(options)) {
  previous_ = InstallClock(clock_.get());
  // Reserve looks up the installed clock, so it has to follow InstallClock.
  installer_ = ClockParticipant::Reserve();
  installer_.Bind();
}

VirtualClockScope::~VirtualClockScope() {
  // The previous clock is put back before the release, so new waits go there while those still
  // pending here are served.
  installer_.Leave();
  InstallClock(previous_);
  {
    std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
    clock_->ReleaseLocked();
  }
  RetireClock(std::move(clock_));
}

// Keeps the clock for the rest of the process, since threads may still hold a plain pointer to it.
// The mutex and the list are never deleted, so they also outlast the destruction of static
// objects.
void RetireClock(std::shared_ptr<Clock> clock) {
  static std::mutex* const mutex = new std::mutex();
  static auto* const retired = new std::vector<std::shared_ptr<Clock>>();
  std::lock_guard<std::mutex> lock(*mutex);
  retired->push_back(std::move(clock));
}

}  // namespace win
