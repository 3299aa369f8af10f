/*
 * Checks that engine events posted from a second thread wait in the receiver's Qt queue until it
 * is drained, then arrive in posting order with message number, target and both parameters intact.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <thread>
#include <vector>

#include "capture_engine_start.h"

namespace kestrix {
namespace {

// Keeps the engine events it receives, in order.
class EventLog final : public QObject {
 public:
  struct Got {
    int type;
    uint64_t target;
    uint64_t wparam;
    int64_t lparam;
  };
  std::vector<Got> got;

 protected:
  bool event(QEvent* e) override {
    // Engine events are told by class, because their type is whatever message number they were
    // posted with.
    if (auto* engine_event = dynamic_cast<EngineEvent*>(e)) {
      got.push_back({int(e->type()), engine_event->target, engine_event->wparam, engine_event->lparam});
      return true;
    }
    return QObject::event(e);
  }
};

TEST(EngineEventSinkTest, PostToCarriesItsTargetToTheReceiver) {
  EventLog log;
  EngineEventSink sink(&log);
  const uint64_t view = 0x123456789ABCull;
  // From another thread, as the engine's frame thread posts.
  std::thread engine_thread([&] {
    sink.PostTo(view, 2124, 1, 1);
    // The -1 travels as the unsigned value 2^64 - 1 and must read as -1 again once cast back.
    sink.PostTo(view + 1, 1128, uint64_t(int64_t(-1)), 0);
    sink.Post(1128, 5, -7);
  });
  // After the join all three posts have been made, so an empty log shows that none was delivered
  // directly.
  engine_thread.join();
  EXPECT_TRUE(log.got.empty()) << "posted, not sent";
  QCoreApplication::sendPostedEvents(&log);
  // An assertion, since the lines below index three entries.
  ASSERT_EQ(log.got.size(), 3u);
  EXPECT_EQ(log.got[0].type, 2124);
  EXPECT_EQ(log.got[0].target, view);
  EXPECT_EQ(log.got[0].wparam, 1u);
  EXPECT_EQ(log.got[0].lparam, 1);
  EXPECT_EQ(log.got[1].type, 1128);
  EXPECT_EQ(log.got[1].target, view + 1);
  EXPECT_EQ(int64_t(log.got[1].wparam), -1);
  EXPECT_EQ(log.got[2].target, 0u) << "Post goes to the main frame itself";
  EXPECT_EQ(log.got[2].wparam, 5u);
  EXPECT_EQ(log.got[2].lparam, -7);
}

}  // namespace
}  // namespace kestrix
