#include "win/event.h"

#include "win/wait_core.h"

#include <array>
#include <cassert>

namespace win {
namespace detail {

// One waiter's entry in one event's list.
struct EventLink {
  EventLink* prev = nullptr;
  EventLink* next = nullptr;
  MultiWait* wait = nullptr;
  bool linked = false;
};

// One WaitForMultiple call in progress (on the waiter's stack).
struct MultiWait {
  WaitBlock block;
  std::span<Event* const> events;
  bool all = false;
  uint32_t result = WAIT_TIMEOUT;
  std::array<EventLink, MAXIMUM_WAIT_OBJECTS> links;

  // Takes what the wait asks for when it can be had now (dispatcher lock held).
  bool TrySatisfy() {
    if (all) {
      for (Event* e : events) {
        if (!e->signalled_) return false;
      }
      for (Event* e : events) {
        if (!e->manual_) e->signalled_ = false;
      }
      result = WAIT_OBJECT_0;
      return true;
    }
    for (size_t i = 0; i < events.size(); ++i) {
      Event* const e = events[i];
      if (e->signalled_) {
        if (!e->manual_) e->signalled_ = false;
        result = WAIT_OBJECT_0 + uint32_t(i);
        return true;
      }
    }
    return false;
  }

  void Link() {
    for (size_t i = 0; i < events.size(); ++i) {
      Event* const e = events[i];
      EventLink& link = links[i];
      link.wait = this;
      link.prev = e->last_;
      link.next = nullptr;
      if (e->last_ != nullptr) {
        e->last_->next = &link;
      } else {
        e->first_ = &link;
      }
      e->last_ = &link;
      link.linked = true;
    }
  }

  void Unlink() {
    for (size_t i = 0; i < events.size(); ++i) {
      EventLink& link = links[i];
      if (!link.linked) continue;
      Event* const e = events[i];
      if (link.prev != nullptr) {
        link.prev->next = link.next;
      } else {
        e->first_ = link.next;
      }
      if (link.next != nullptr) {
        link.next->prev = link.prev;
      } else {
        e->last_ = link.prev;
      }
      link.prev = link.next = nullptr;
      link.linked = false;
    }
  }
};

}  // namespace detail

using detail::WaitCore;
using detail::WaitState;

Event::Event(ResetMode mode, bool initially_set)
    : manual_(mode == ResetMode::kManual), signalled_(initially_set) {}

Event::~Event() {
#ifndef NDEBUG
  std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
  assert(first_ == nullptr && "an Event was destroyed while a thread waited on it");
#endif
}

void Event::Set() {
  std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
  signalled_ = true;
  // Serve waiters oldest first while the event stays signalled (an auto-reset event
  // is consumed by the first waiter it satisfies). A satisfied waiter leaves every
  // list, so the scan starts again from the front.
  bool served = true;
  while (signalled_ && served) {
    served = false;
    for (detail::EventLink* link = first_; link != nullptr; link = link->next) {
      detail::MultiWait& wait = *link->wait;
      // A wait the clock has just timed out stays linked until its thread runs.
      if (wait.block.state != WaitState::kWaiting) continue;
      if (wait.TrySatisfy()) {
        wait.Unlink();
        WaitCore::Wake(wait.block);  // marks it runnable before this thread goes on
        served = true;
        break;
      }
    }
  }
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
  signalled_ = false;
}

bool Event::IsSet() const {
  std::lock_guard<std::mutex> lock(WaitCore::DispatchMutex());
  return signalled_;
}

uint32_t Event::Wait(uint32_t timeout_ms) {
  Event* const self = this;
  return WaitForMultiple(std::span<Event* const>(&self, 1), false, timeout_ms);
}

uint32_t WaitForMultiple(std::span<Event* const> events, bool wait_all, uint32_t timeout_ms) {
  if (events.empty() || events.size() > MAXIMUM_WAIT_OBJECTS) return WAIT_FAILED;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i] == nullptr) return WAIT_FAILED;
    if (wait_all) {
      for (size_t j = 0; j < i; ++j) {
        if (events[j] == events[i]) return WAIT_FAILED;  // ERROR_INVALID_PARAMETER on Windows
      }
    }
  }

  detail::MultiWait wait;
  wait.events = events;
  wait.all = wait_all;
  Clock& clock = CurrentClock();
  std::unique_lock<std::mutex> lock(WaitCore::DispatchMutex());
  if (wait.TrySatisfy()) return wait.result;
  if (timeout_ms == 0) return WAIT_TIMEOUT;
  wait.Link();
  const WaitState state = WaitCore::Block(clock, wait.block, lock, DeadlineAfterMs(clock, timeout_ms));
  if (state == WaitState::kWoken) return wait.result;  // the waker unlinked it
  wait.Unlink();
  return WAIT_TIMEOUT;
}

}  // namespace win
