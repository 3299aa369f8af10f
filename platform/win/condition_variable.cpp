/*
 * Keeps waiting threads in a doubly linked list, oldest first, guarded by the process-wide
 * dispatcher mutex. A waiter links itself, releases the caller's lock, blocks, then unlinks
 * itself; notifiers only end waits and leave the list alone.
 */
#include "win/condition_variable.h"

#include "win/wait_core.h"

#include <cassert>

namespace win {
namespace detail {

// Lives on the waiting thread's stack, so others may touch it only under the dispatcher mutex
// while it is linked.
struct ConditionWaiter {
  WaitBlock block;
  ConditionWaiter* prev = nullptr;
  ConditionWaiter* next = nullptr;
  bool linked = false;
};

}  // namespace detail

using detail::ConditionWaiter;
using detail::WaitCore;
using detail::WaitState;

ConditionVariable::~ConditionVariable() {
#ifndef NDEBUG
  std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
  assert(first_ == nullptr && "a ConditionVariable was destroyed while a thread waited on it");
#endif
}

// If the oldest waiter has timed out but is still linked, the next one gets the notification, so
// it is not lost.
void ConditionVariable::NotifyOne() {
  std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
  for (ConditionWaiter* waiter = first_; waiter != nullptr; waiter = waiter->next) {
    if (WaitCore::Wake(waiter->block)) return;  // false: timed out, not yet gone
  }
}

void ConditionVariable::NotifyAll() {
  std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
  // Reading next after a wake is sound: the woken thread needs this mutex to unlink.
  for (ConditionWaiter* waiter = first_; waiter != nullptr; waiter = waiter->next) {
    WaitCore::Wake(waiter->block);
  }
}

bool ConditionVariable::WaitUntilImpl(void* user_lock, void (*unlock)(void*), void (*relock)(void*),
                                      uint64_t deadline_ns) {
  Clock& clock = CurrentClock();
  ConditionWaiter waiter;
  WaitState state;
  {
    // Linked before the caller's lock is released: a notifier that changed the state
    // under that lock afterwards finds this waiter.
    std::unique_lock<std::mutex> lock(WaitCore::DispatchMutex());
    waiter.prev = last_;
    if (last_ != nullptr) {
      last_->next = &waiter;
    } else {
      first_ = &waiter;
    }
    last_ = &waiter;
    waiter.linked = true;
    unlock(user_lock);

    state = WaitCore::Block(clock, waiter.block, lock, deadline_ns);

    if (waiter.prev != nullptr) {
      waiter.prev->next = waiter.next;
    } else {
      first_ = waiter.next;
    }
    if (waiter.next != nullptr) {
      waiter.next->prev = waiter.prev;
    } else {
      last_ = waiter.prev;
    }
  }
  // Taken only after the dispatcher mutex is released; otherwise a thread notifying under the
  // caller's lock could deadlock with this one.
  relock(user_lock);
  return state == WaitState::kWoken;
}

}  // namespace win
