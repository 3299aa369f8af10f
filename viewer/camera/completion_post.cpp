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
  QCoreApplication::postEvent(record->target, event.release());
  return true;
}

CompletionPost::Record* CompletionPost::NewRecord() {
  static std::mutex mutex;
  static std::vector<std::unique_ptr<CompletionPost::Record>> records;
  std::lock_guard<std::mutex> lock(mutex);
  records.push_back(std::make_unique<CompletionPost::Record>());
  return records.back().get();
}

}  // namespace kestrix::camera
