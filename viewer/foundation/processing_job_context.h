#pragma once
// The context of a background processing job (stitching, HDR, focus stacking):
// the worker thread, the cancel flag it polls and the window its progress goes
// to. Qt-free, so the thread rules can be checked under ThreadSanitizer.
//
// Ownership: held by std::shared_ptr; the progress dialog holds one reference.
// Threads: the user-interface thread starts, cancels and joins the worker and
// sets or clears the window; the worker reads the cancel flag and posts
// progress. The window is read and changed only under mutex_, so a post never
// reaches a window that has been cleared (the dialog clears it before it goes).
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class ProcessingJobContext {
 public:
  // Delivers progress to the window: percent, and whether the job has ended.
  using PostFn = std::function<void(int percent, bool done)>;
  using Work = std::function<void(ProcessingJobContext&)>;
  // The percentage posted when the worker ends: above 100 closes the dialog.
  static constexpr int kEndPercent = 101;

  explicit ProcessingJobContext(Work work) : work_(std::move(work)) {}
  ~ProcessingJobContext();
  ProcessingJobContext(const ProcessingJobContext&) = delete;
  ProcessingJobContext& operator=(const ProcessingJobContext&) = delete;

  void SetWindow(PostFn post);
  void ClearWindow();
  // From the worker: sends the percentage to the window, if there is one.
  void Post(int percent);

  // Starts the worker. Its thread entry catches every exception and always
  // posts the end (kEndPercent, done) as its last act.
  void Start();
  bool HasWorker() const { return worker_.joinable(); }
  void RequestCancel() { cancel_.store(true); }
  bool CancelRequested() const { return cancel_.load(); }
  // Waits up to `ms` for the worker to end; true when it has.
  bool WaitFinished(int ms);
  void Join();
  // What the worker threw, if it threw (empty otherwise). Read after Join.
  const std::string& Failure() const { return failure_; }

 private:
  void Run();
  void PostLocked(int percent, bool done);

  Work work_;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::mutex mutex_;
  std::condition_variable finishedChanged_;
  bool finished_ = false;  // under mutex_
  PostFn post_;            // under mutex_
  std::string failure_;
};
