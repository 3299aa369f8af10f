/*
 * Maps each target number to one guarded pointer, a later registration replacing the earlier;
 * Deliver looks the number up and sends synchronously, so the receiver has handled the event
 * before true comes back.
 */
#include "capture/live_event_router.h"

#include <QCoreApplication>

namespace kestrix {

void LiveEventRouter::Register(uint64_t target, QObject* receiver) {
  if (target != 0 && receiver != nullptr) targets_[target] = receiver;
}

void LiveEventRouter::Unregister(uint64_t target) { targets_.erase(target); }

bool LiveEventRouter::Deliver(const EngineEvent& event) {
  const auto it = targets_.find(event.target);
  if (it == targets_.end()) return false;
  if (it->second.isNull()) {  // destroyed without unregistering
    targets_.erase(it);
    return false;
  }
  // The caller keeps its own event; the receiver sees this stack copy only during the call.
  EngineEvent copy(uint32_t(event.type()), event.wparam, event.lparam, event.target);
  QCoreApplication::sendEvent(it->second.data(), &copy);
  return true;
}

}  // namespace kestrix
