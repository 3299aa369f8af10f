/*
 * Carries results from a library thread to a QObject through Qt's event queue. Arm hands out a
 * record as context, the completion functions wrap their values in an event, and Post looks up the
 * target and queues the event under the record's lock. Detach clears the target under that same
 * lock.
 */
#include "completion_post.h"

#include <QCoreApplication>
#include <QEvent>

#include <mutex>
#include <vector>

namespace kestrix::camera {

struct CompletionPost::Record {
  std::mutex mutex;
  QObject* target = nullptr;
};

CompletionPost::CompletionPost(QObject* target) : target_(target) {}

// This object must go before its target, since the record points at the target until Detach.
CompletionPost::~CompletionPost() { Detach(); }

void* CompletionPost::Arm() {
  if (record_ == nullptr) {
    record_ = NewRecord();
    std::lock_guard<std::mutex> lock(record_->mutex);
    record_->target = target_;
  }
  return record_;
}

void CompletionPost::Detach() {
  if (record_ == nullptr) return;
  {
    // Waits for a Post in progress; once the lock is released, no later Post through this record
    // finds the target.
    std::lock_guard<std::mutex> lock(record_->mutex);
    record_->target = nullptr;
  }
  record_ = nullptr;
}

bool CompletionPost::Post(void* context, std::unique_ptr<QEvent> event) {
  if (context == nullptr || event == nullptr) return false;
  auto* record = static_cast<Record*>(context);
  std::lock_guard<std::mutex> lock(record->mutex);
  if (record->target == nullptr) return false;
  // postEvent takes ownership, hence the release; on the early returns the unique_ptr frees the
  // event.
  QCoreApplication::postEvent(record->target, event.release());
  return true;
}

void CompletionPost::TempTintDone(int32_t temperature, int32_t tint, void* context) {
  Post(context, std::make_unique<CompletionEvent>(kTempTintDoneEvent, temperature, tint));
}

void CompletionPost::WbGainsDone(const int32_t gain[3], void* context) {
  if (gain == nullptr) return;
  Post(context, std::make_unique<CompletionEvent>(kWbGainsDoneEvent, gain[0], gain[1], gain[2]));
}

void CompletionPost::BlackBalanceDone(const uint16_t offsets[3], void* context) {
  if (offsets == nullptr) return;
  Post(context, std::make_unique<CompletionEvent>(kBlackBalanceDoneEvent, offsets[0], offsets[1], offsets[2]));
}

CompletionPost::Record* CompletionPost::NewRecord() {
  static std::mutex mutex;
  static std::vector<std::unique_ptr<CompletionPost::Record>> records;
  std::lock_guard<std::mutex> lock(mutex);
  // Growing the vector moves the pointers, not the records, so contexts already handed out stay
  // valid.
  records.push_back(std::make_unique<CompletionPost::Record>());
  return records.back().get();
}

}  // namespace kestrix::camera
