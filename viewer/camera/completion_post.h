// The camera library finishes one-shot calls (white balance once, black balance once,
// the gain initialisation) and reports automatic-exposure changes on a thread of its
// own, handing back the context it was given. The dialog that started the call may be
// gone by then, so the context is a record that outlives every dialog and names its
// dialog only while the dialog wants completions: the test "is it still there" and the
// post are one step under the record's lock, and the dialog clears the record before
// it goes (or when a new camera is attached, whose completions start afresh).
#pragma once

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <memory>

namespace kestrix::camera {

// What the one-shot balances post to their dialog: 1025 the new temperature and
// tint (values 0 and 1), 1026 the three gains of the gain initialisation, 1027 the
// three black offsets.
inline constexpr QEvent::Type kTempTintDoneEvent = QEvent::Type(1025);
inline constexpr QEvent::Type kWbGainsDoneEvent = QEvent::Type(1026);
inline constexpr QEvent::Type kBlackBalanceDoneEvent = QEvent::Type(1027);
class CompletionEvent : public QEvent {
 public:
  CompletionEvent(QEvent::Type type, int32_t a, int32_t b, int32_t c = 0) : QEvent(type), values{a, b, c} {}
  int32_t values[3];
};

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
  // The completion functions handed to the library with an armed context.
  static void TempTintDone(int32_t temperature, int32_t tint, void* context);
  static void WbGainsDone(const int32_t gain[3], void* context);
  static void BlackBalanceDone(const uint16_t offsets[3], void* context);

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
