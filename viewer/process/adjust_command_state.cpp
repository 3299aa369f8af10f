/*
 * Clones the picture in Begin, copies that clone back over the live picture on request, and leaves
 * recording and reverting to the processing hooks; without a slot from Begin, RestoreSaved and
 * Record answer false.
 */
#include "adjust_command_state.h"

#include <cstring>

#include "processing_hooks.h"

bool AdjustCommandState::Begin(kestrix::Dib& slot, void* view, Refresh refresh) {
  saved_ = slot.clone();
  if (!saved_) return false;
  slot_ = &slot;
  view_ = view;
  refresh_ = std::move(refresh);
  recorded_ = false;
  return true;
}

bool AdjustCommandState::RestoreSaved() {
  if (!slot_ || !saved_) return false;
  // A preview keeps the picture's size, so the copy goes over the same block.
  if (slot_->size() == saved_.size()) {
    std::memcpy(slot_->data(), saved_.data(), saved_.size());
    return true;
  }
  // Cloned, not moved, so the saved copy is still there for the next restore.
  kestrix::Dib copy = saved_.clone();
  if (!copy) return false;
  *slot_ = std::move(copy);
  return true;
}

void AdjustCommandState::RefreshView() const {
  if (refresh_) refresh_(view_);
}

bool AdjustCommandState::Record(const std::string& name) {
  const auto& push = kestrix::TheProcessingHooks().pushUndoStep;
  if (!slot_ || !push || !push(view_, name, *slot_)) return false;
  // Set after the hook has accepted the step, so a failed record does not change Result().
  recorded_ = true;
  return true;
}

void AdjustCommandState::RevertToCurrentStep() const {
  if (const auto& revert = kestrix::TheProcessingHooks().revertToCurrentUndoStep) revert(view_);
  RefreshView();
}
