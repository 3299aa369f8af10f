#pragma once
// What a modal adjustment command (curves, range, threshold) keeps while its dialog
// runs: the picture as the command found it, so every preview starts from it and
// never accumulates, the target view with its refresh, and whether an edit has been
// recorded as an undo step. The running command owns the one object; one command
// runs at a time.
#include <functional>
#include <string>

#include "imaging/dib.h"

class AdjustCommandState {
 public:
  using Refresh = std::function<void(void* view)>;

  // Saves a copy of the picture in `slot`; false (and nothing kept) for an empty
  // picture or when the copy cannot be made.
  bool Begin(kestrix::Dib& slot, void* view, Refresh refresh);

  kestrix::Dib& Picture() { return *slot_; }
  const kestrix::Dib& Saved() const { return saved_; }
  size_t SavedSize() const { return saved_.size(); }
  void* View() const { return view_; }

  // Puts the saved copy back as the picture; false when it could not.
  bool RestoreSaved();
  void RefreshView() const;
  // Records the picture as a new undo step of the view (through the processing
  // hooks) and marks the command as having recorded one.
  bool Record(const std::string& name);
  // Cancel: the view's current undo step back as its picture, then a refresh.
  void RevertToCurrentStep() const;

  // 1 once an edit has been recorded, else 0: the command's answer.
  int Result() const { return recorded_ ? 1 : 0; }

 private:
  kestrix::Dib* slot_ = nullptr;  // the view's picture; not owned
  kestrix::Dib saved_;
  void* view_ = nullptr;
  Refresh refresh_;
  bool recorded_ = false;
};
