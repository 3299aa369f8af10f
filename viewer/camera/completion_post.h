// The camera library finishes one-shot calls (white balance once, black balance once,
// the gain initialisation) and reports automatic-exposure changes on a thread of its
// own, handing back the context it was given. The dialog that started the call may be
// gone by then, so the context is a record that outlives every dialog and names its
// dialog only while the dialog wants completions: the test "is it still there" and the
// post are one step under the record's lock, and the dialog clears the record before
// it goes (or when a new camera is attached, whose completions start afresh).
#pragma once

#include <QObject>

#include <memory>

class QEvent;

namespace kestrix::camera {

class CompletionPost {
 public:
  explicit CompletionPost(QObject* target);
  ~CompletionPost();
  CompletionPost(const CompletionPost&) = delete;
  CompletionPost& operator=(const CompletionPost&) = delete;

  // The context to hand to the library: it names the target until Detach.
  void* Arm();
  // From here on completions of the calls armed before post nothing.
  void Detach();

  // Any thread: posts the event to the target the context names, or drops it when
  // the target detached. True when posted.
  static bool Post(void* context, std::unique_ptr<QEvent> event);

 private:
  struct Record;
  // Records are never freed: the library may answer a context at any later time. A
  // dialog takes a new one only after it detached, so the pool grows with camera
  // attachments, not with calls.
  static Record* NewRecord();
  QObject* target_;
  Record* record_ = nullptr;  // owned by the process-wide pool
};

}  // namespace kestrix::camera
