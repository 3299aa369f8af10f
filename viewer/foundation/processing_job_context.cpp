/*
 * Runs a job on its own thread and reports through a post function guarded by a mutex. Start
 * launches Run, which calls the work, turns an exception into a failure text and then, under one
 * lock, marks the job finished, posts the end and wakes the waiters.
 */
#include "processing_job_context.h"

#include <chrono>
#include <exception>

ProcessingJobContext::~ProcessingJobContext() {
  // A context that outlives its dialog still ends its worker before it goes.
  RequestCancel();
  ClearWindow();
  Join();
}

void ProcessingJobContext::SetWindow(PostFn post) {
  std::lock_guard lock(mutex_);
  post_ = std::move(post);
}

void ProcessingJobContext::ClearWindow() {
  std::lock_guard lock(mutex_);
  post_ = nullptr;
}

void ProcessingJobContext::PostLocked(int percent, bool done) {
  // Called with mutex_ held, so post_ must not call Post, SetWindow or ClearWindow: the mutex is
  // not recursive.
  if (post_) post_(percent, done);
}

void ProcessingJobContext::Post(int percent) {
  std::lock_guard lock(mutex_);
  PostLocked(percent, false);
}

void ProcessingJobContext::Start() {
  // A worker that has ended but was not joined still counts as present, so a second Start does
  // nothing.
  if (worker_.joinable() || !work_) return;
  worker_ = std::thread([this] { Run(); });
}

void ProcessingJobContext::Run() {
  std::string failure;
  try {
    work_(*this);
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown error";
  }
  std::lock_guard lock(mutex_);
  failure_ = std::move(failure);
  finished_ = true;
  PostLocked(kEndPercent, true);
  finishedChanged_.notify_all();
}

bool ProcessingJobContext::WaitFinished(int ms) {
  std::unique_lock lock(mutex_);
  return finishedChanged_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return finished_; });
}

void ProcessingJobContext::Join() {
  // A thread cannot join itself, so a call from the worker returns at once.
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}
