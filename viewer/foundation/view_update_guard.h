#pragma once
// Dialogs that run a modal dialog over an image view clear the view's popup-cleanup
// flag first (so closing transient windows skips it) and must set it back however
// the modal dialog ends.

// What an image view offers for that.
class PopupCleanupView {
 public:
  virtual void SetPopupCleanup(bool enabled) = 0;

 protected:
  ~PopupCleanupView() = default;
};

// Sets the flag of *view back to true; nothing when the pointer is null.
inline void ReenableViewUpdates(PopupCleanupView** view) {
  if (view && *view) (*view)->SetPopupCleanup(true);
}

// Calls ReenableViewUpdates when the scope ends, also by an exception.
class ReenableViewUpdatesGuard {
 public:
  explicit ReenableViewUpdatesGuard(PopupCleanupView** view) : view_(view) {}
  ~ReenableViewUpdatesGuard() { ReenableViewUpdates(view_); }
  ReenableViewUpdatesGuard(const ReenableViewUpdatesGuard&) = delete;
  ReenableViewUpdatesGuard& operator=(const ReenableViewUpdatesGuard&) = delete;

 private:
  PopupCleanupView** view_;
};
