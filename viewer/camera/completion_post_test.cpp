// One-shot completions come from the library's thread, possibly after their dialog
// went: they reach the dialog while it listens and are dropped once it detached,
// including when the detach races the completion.
#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "completion_post.h"

namespace kestrix::camera {
namespace {

constexpr QEvent::Type kDone = QEvent::Type(1025);

class Counter : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != kDone) return QObject::event(e);
    ++received;
    return true;
  }
  int received = 0;
};

bool PostFromLibraryThread(void* context) {
  bool posted = false;
  std::thread([&] { posted = CompletionPost::Post(context, std::make_unique<QEvent>(kDone)); }).join();
  return posted;
}

TEST(CompletionPost, ReachesTheTargetUntilItDetaches) {
  Counter target;
  CompletionPost post(&target);
  void* context = post.Arm();
  EXPECT_EQ(post.Arm(), context) << "re-arming while armed keeps the context the library holds";
  EXPECT_TRUE(PostFromLibraryThread(context));
  QCoreApplication::processEvents();
  EXPECT_EQ(target.received, 1);

  post.Detach();
  EXPECT_FALSE(PostFromLibraryThread(context));
  QCoreApplication::processEvents();
  EXPECT_EQ(target.received, 1);

  // A new camera's calls get a new context; the old one stays silent.
  void* fresh = post.Arm();
  EXPECT_NE(fresh, context);
  EXPECT_FALSE(PostFromLibraryThread(context));
  EXPECT_TRUE(PostFromLibraryThread(fresh));
  QCoreApplication::processEvents();
  EXPECT_EQ(target.received, 2);
}

TEST(CompletionPost, ACompletionAfterTheDialogIsGonePostsNothing) {
  void* context = nullptr;
  {
    Counter target;
    CompletionPost post(&target);
    context = post.Arm();
  }
  EXPECT_FALSE(PostFromLibraryThread(context));
  EXPECT_FALSE(CompletionPost::Post(nullptr, std::make_unique<QEvent>(kDone)));
}

// The dialog goes while the library's thread keeps completing: every post lands on
// a live target or is dropped (ThreadSanitizer and ASan watch the target's end).
TEST(CompletionPost, DestructionRacingCompletionsIsClean) {
  for (int round = 0; round < 20; ++round) {
    auto target = std::make_unique<Counter>();
    auto post = std::make_unique<CompletionPost>(target.get());
    void* context = post->Arm();
    std::atomic<bool> started{false};
    std::atomic<int> posted{0};
    std::thread library([&] {
      started = true;
      for (int i = 0; i < 200; ++i)
        if (CompletionPost::Post(context, std::make_unique<QEvent>(kDone))) ++posted;
    });
    while (!started) std::this_thread::yield();
    post.reset();  // the dialog's end: detach first, then the window goes
    target.reset();
    library.join();
    EXPECT_FALSE(CompletionPost::Post(context, std::make_unique<QEvent>(kDone)));
    EXPECT_LE(posted.load(), 200);
  }
  QCoreApplication::processEvents();
}

// Keeps what each completion carried.
class Receiver : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() < kTempTintDoneEvent || e->type() > kBlackBalanceDoneEvent) return QObject::event(e);
    const auto* done = static_cast<CompletionEvent*>(e);
    got.push_back({int(e->type()), done->values[0], done->values[1], done->values[2]});
    return true;
  }
  std::vector<std::array<int32_t, 4>> got;
};

TEST(CompletionPost, EachBalanceCompletionCarriesItsResultsToItsDialog) {
  Receiver target;
  CompletionPost post(&target);
  void* context = post.Arm();
  const int32_t gains[3] = {-127, 5, 127};
  const uint16_t offsets[3] = {0, 255, 4095};
  std::thread([&] {
    CompletionPost::TempTintDone(4800, 1200, context);
    CompletionPost::WbGainsDone(gains, context);
    CompletionPost::BlackBalanceDone(offsets, context);
    CompletionPost::WbGainsDone(nullptr, context);  // a broken answer is dropped
  }).join();
  QCoreApplication::processEvents();
  const std::vector<std::array<int32_t, 4>> want = {
      {1025, 4800, 1200, 0}, {1026, -127, 5, 127}, {1027, 0, 255, 4095}};
  EXPECT_EQ(target.got, want);

  post.Detach();
  std::thread([&] { CompletionPost::TempTintDone(5000, 1000, context); }).join();
  QCoreApplication::processEvents();
  EXPECT_EQ(target.got.size(), 3u);
}

}  // namespace
}  // namespace kestrix::camera
