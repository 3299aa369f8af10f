/*
 * Tests the selection rules and the lifetime of a stitching job. Gate stands for the stitching
 * library and holds the worker until the test opens it, while Messages stands for the main frame's
 * queue and keeps the worker's reference until the test takes it. With both, the job tests fix the
 * order in which command, dialog and message let go, and count the deletions through on_destroyed.
 */
#include "process_selected.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

// Gives a 4 by 4 picture of the wanted depth; 8 and 24 bits have filled fixtures, other depths a
// blank one.
Dib Picture(int bits) {
  if (bits == 8) return fixtures::Grey8Filled(4, 4, 1);
  if (bits == 24) return fixtures::Rgb24Filled(4, 4, 1, 2, 3);
  return fixtures::Blank(4, 4, bits);
}

TEST(SelectedImages, CandidatesByRule) {
  struct Case {
    std::vector<int> bits;  // 0: a view without a picture
    SelectionRule rule;
    std::vector<size_t> taken;
  } cases[] = {
      {{24, 24, 8}, SelectionRule::StitchOrHdr, {0, 1}},
      {{8, 24, 24}, SelectionRule::StitchOrHdr, {0}},
      {{0, 8, 24, 8}, SelectionRule::StitchOrHdr, {1, 3}},
      {{48, 48}, SelectionRule::StitchOrHdr, {0, 1}},
      {{48, 36}, SelectionRule::StitchOrHdr, {0}},
      {{32, 24, 8}, SelectionRule::StitchOrHdr, {1}},  // a 32-bit picture cannot be stitched
      {{48, 48}, SelectionRule::Mosaic, {}},
      {{8, 48, 24}, SelectionRule::Mosaic, {0, 2}},
      {{8, 24, 48, 24}, SelectionRule::Edf, {1, 3}},
  };
  for (const Case& c : cases) {
    std::vector<Dib> pictures;
    for (int b : c.bits) pictures.push_back(b ? Picture(b) : Dib());
    std::vector<OpenImageEntry> views;
    // The pointers are taken only once `pictures` is complete, because a push_back that
    // reallocates would leave earlier ones dangling.
    for (const Dib& d : pictures) views.push_back({"v", &d, 1.0, false});
    EXPECT_EQ(CollectCandidates(views, c.rule), c.taken) << ::testing::PrintToString(c.bits) << int(c.rule);
  }
}

TEST(SelectedImages, CommonCalibrationAndCapturedFlag) {
  const Dib a = Picture(24), b = Picture(24);
  std::vector<OpenImageEntry> views{{"a", &a, 0.5, true}, {"b", &b, 0.5, true}};
  EXPECT_EQ(CommonResolution(views, {0, 1}), 0.5);
  EXPECT_TRUE(AllCaptured(views, {0, 1}));
  // One differing view is enough: 0.5 against 0.25 falls back to 0, and one picture not captured
  // clears the flag.
  views[1].resolution = 0.25;
  views[1].captured = false;
  EXPECT_EQ(CommonResolution(views, {0, 1}), 0);
  EXPECT_FALSE(AllCaptured(views, {0, 1}));
}

// A stitch that waits until the test lets it finish (or is cancelled).
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  void Open() {
    std::lock_guard l(m);
    open = true;
    cv.notify_all();
  }
  StitchFunction Stitch() {
    // The function keeps a pointer to the gate, so the gate must outlive the worker that runs it.
    return [this](const StitchOptions&, std::vector<Dib>& copies, const std::function<void(int)>& progress,
                  const std::function<bool()>& cancelled) {
      progress(50);
      std::unique_lock l(m);
      // A cancel alone does not notify `cv`; the question is asked again when Open wakes the wait.
      cv.wait(l, [&] { return open || cancelled(); });
      // Cancel wins even when the gate is open, so a cancelled job gets an empty result.
      return cancelled() ? Dib() : copies.front().clone();
    };
  }
};

// The main frame's message queue: the worker's reference waits here until handled.
struct Messages {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::shared_ptr<StitchImageContext>> queue;
  void Post(std::shared_ptr<StitchImageContext> c) {
    std::lock_guard l(m);
    queue.push_back(std::move(c));
    cv.notify_all();
  }
  std::shared_ptr<StitchImageContext> Take() {
    std::unique_lock l(m);
    cv.wait(l, [&] { return !queue.empty(); });
    // Takes the newest entry; each test queues a single job, so the order plays no part.
    auto c = std::move(queue.back());
    queue.pop_back();
    return c;
  }
};

enum class Last { Dialog, Message, Command };

// Runs the same finished job three times, with a different holder releasing last, and expects one
// deletion each time, on the test's thread.
TEST(StitchJob, DeletedOnceWhoeverLetsGoLast) {
  for (Last last : {Last::Dialog, Last::Message, Last::Command}) {
    Gate gate;
    Messages messages;
    std::atomic<int> deletions{0};
    std::thread::id deleted_on;
    const Dib a = Picture(24), b = Picture(24);
    std::shared_ptr<StitchImageContext> command = StitchImageContext::Create(
        {&a, &b}, {}, true, 0.5, gate.Stitch(), [&](auto c) { messages.Post(std::move(c)); });
    ASSERT_TRUE(command);
    command->on_destroyed = [&] {
      ++deletions;
      deleted_on = std::this_thread::get_id();
    };
    std::vector<int> progress;
    std::mutex progress_mutex;
    // The stitch posts its progress from the worker's thread, so the list needs its own mutex.
    command->SetWindow([&](int percent, bool) {
      std::lock_guard l(progress_mutex);
      progress.push_back(percent);
    });
    std::shared_ptr<StitchImageContext> dialog = command;
    ASSERT_TRUE(command->StartWorker());
    gate.Open();
    std::shared_ptr<StitchImageContext> message = messages.Take();
    // The message is sent from inside Work, when the worker may still have steps to do; waiting
    // lets the end percent arrive before the list is compared.
    ASSERT_TRUE(message->WaitFinished(10'000));
    EXPECT_TRUE(message->result);
    EXPECT_EQ(message->resolution, 0.5);
    {
      std::lock_guard l(progress_mutex);
      EXPECT_EQ(progress, (std::vector<int>{50, ProcessingJobContext::kEndPercent}));
    }
    dialog->ClearWindow();
    // The swaps bring the chosen holder to the last place: Dialog gives command, message, dialog;
    // Command gives message, dialog, command; Message keeps the order as it stands.
    std::shared_ptr<StitchImageContext>* order[3] = {&command, &dialog, &message};
    if (last == Last::Dialog) std::swap(order[1], order[2]);
    if (last == Last::Command) std::swap(order[0], order[2]);
    for (auto* ref : order) {
      // Checked before each release, so the first two must leave the job alive and only the third
      // may delete it.
      EXPECT_EQ(deletions, 0);
      ref->reset();
    }
    EXPECT_EQ(deletions, 1) << int(last);
    EXPECT_EQ(deleted_on, std::this_thread::get_id());
  }
}

TEST(StitchJob, DialogLettingGoWhileTheWorkerRuns) {
  Gate gate;
  Messages messages;
  std::atomic<int> deletions{0};
  const Dib a = Picture(8), b = Picture(8);
  auto command = StitchImageContext::Create({&a, &b}, {}, false, 0, gate.Stitch(),
                                            [&](auto c) { messages.Post(std::move(c)); });
  ASSERT_TRUE(command);
  command->on_destroyed = [&] { ++deletions; };
  ASSERT_TRUE(command->StartWorker());
  command->RequestCancel();  // the dialog's Cancel, then it and the command let go
  gate.Open();               // wakes the stitch, which then sees the cancel
  command.reset();
  // Holds wherever the worker is by now: the reference is either still in the job or already in
  // the queue.
  EXPECT_EQ(deletions, 0) << "the worker's reference keeps the job";
  auto message = messages.Take();
  ASSERT_TRUE(message->WaitFinished(10'000));
  EXPECT_FALSE(message->result);
  EXPECT_TRUE(message->CancelRequested());
  message.reset();
  EXPECT_EQ(deletions, 1);
}

TEST(StitchJob, RefusedWithoutPictureOrHandOver) {
  const Dib a = Picture(24);
  const Dib empty;
  Gate gate;
  EXPECT_FALSE(StitchImageContext::Create({&a, &empty}, {}, false, 0, gate.Stitch(), [](auto) {}));
  EXPECT_FALSE(StitchImageContext::Create({&a, nullptr}, {}, false, 0, gate.Stitch(), [](auto) {}));
  // The pictures are good here, so the missing hand-over alone causes the refusal.
  EXPECT_FALSE(StitchImageContext::Create({&a, &a}, {}, false, 0, gate.Stitch(), nullptr));
}

}  // namespace
}  // namespace kestrix
