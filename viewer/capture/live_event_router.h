#pragma once
// Hands the capture engine's targeted events to the live frame or view they are
// meant for. The engine posts from its own threads; the events reach the main
// frame on the user-interface thread, which gives them to the router. A target
// that has gone (unregistered, or its object destroyed) gets nothing: its events
// are dropped, never delivered to freed memory. User-interface thread only.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>

#include "shell/capture_engine_start.h"

namespace kestrix {

class LiveEventRouter {
 public:
  void Register(uint64_t target, QObject* receiver);
  void Unregister(uint64_t target);
  // Sends a copy of the event to its target; false when the event was dropped.
  bool Deliver(const EngineEvent& event);

 private:
  std::map<uint64_t, QPointer<QObject>> targets_;
};

}  // namespace kestrix
