#include "capture/live_event_router.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace kestrix {
namespace {

// Records the engine events it receives.
class EventTarget : public QObject {
 public:
  bool event(QEvent* e) override {
    if (auto* engine = dynamic_cast<EngineEvent*>(e)) {
      got.push_back(engine->wparam);
      return true;
    }
    return QObject::event(e);
  }
  std::vector<uint64_t> got;
};

// The main frame's part: targeted events go through the router.
class MainFrameStandIn : public QObject {
 public:
  explicit MainFrameStandIn(LiveEventRouter& router) : router_(router) {}
  bool event(QEvent* e) override {
    if (auto* engine = dynamic_cast<EngineEvent*>(e)) {
      (router_.Deliver(*engine) ? delivered : dropped) += 1;
      return true;
    }
    return QObject::event(e);
  }
  int delivered = 0;
  int dropped = 0;

 private:
  LiveEventRouter& router_;
};

TEST(LiveEventRouter, EventsFromEngineThreadsReachOnlyLiveTargets) {
  LiveEventRouter router;
  MainFrameStandIn main(router);
  EventTarget view;
  auto frame = std::make_unique<EventTarget>();
  router.Register(7, &view);
  router.Register(9, frame.get());

  // Two engine threads post to both targets, as the sink does.
  const auto post = [&](uint64_t target) {
    for (uint64_t i = 0; i < 200; ++i) QCoreApplication::postEvent(&main, new EngineEvent(2124, i, 0, target));
  };
  std::thread a(post, 7);
  std::thread b(post, 9);
  a.join();
  b.join();
  // The frame closes before its events are handled: they are dropped.
  frame.reset();
  QCoreApplication::sendPostedEvents(&main);
  EXPECT_EQ(view.got.size(), 200u);
  EXPECT_EQ(view.got.back(), 199u);
  EXPECT_EQ(main.delivered, 200);
  EXPECT_EQ(main.dropped, 200);

  // An unregistered target and one never registered get nothing.
  router.Unregister(7);
  QCoreApplication::postEvent(&main, new EngineEvent(2124, 1, 0, 7));
  QCoreApplication::postEvent(&main, new EngineEvent(2124, 1, 0, 3));
  QCoreApplication::sendPostedEvents(&main);
  EXPECT_EQ(view.got.size(), 200u);
  EXPECT_EQ(main.dropped, 202);
}

}  // namespace
}  // namespace kestrix
