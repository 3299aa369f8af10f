/*
 * Keeps one list of steps per owner pointer and moves a current index along it; the steps after
 * current are the redo steps, which the next successful push deletes. Changes to the history on
 * the pane are mirrored to the list sink, so a step and its row must keep the same index. Undo,
 * redo and jumps set current first and then hand the step to the owner's apply callback through
 * ApplyStep. The opening step is recorded without its picture, which has to be filled in before a
 * command changes the owner's picture.
 */
#include "view/undo_store.h"

#include <algorithm>
#include <cstring>

namespace kestrix {

namespace {

UndoStore* g_store = nullptr;

// 79 characters at most; a cut never splits a UTF-8 sequence.
std::string StepName(const std::string& name) {
  size_t characters = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. For 100 plain letters
    // the count reaches 80 at i = 79, so the first 79 are kept; 79 two-byte characters keep all
    // 158 bytes.
    if ((uint8_t(name[i]) & 0xC0) != 0x80 && ++characters > 79) return name.substr(0, i);
  }
  return name;
}

}  // namespace

bool UndoHistory::HasSegmentationStep() const {
  return std::any_of(steps.begin(), steps.end(),
                     [](const UndoStep& s) { return s.kind == kUndoSegmentSplit || s.kind == kUndoSegmentStart; });
}

int UndoHistory::PictureStepAt(int index) const {
  // An index past the end starts at the last step; a negative one skips the loop and gives -1.
  for (int i = std::min(index, int(steps.size()) - 1); i >= 0; --i) {
    if (steps[size_t(i)].kind == kUndoSnapshot) return i;
  }
  return -1;
}

int UndoStore::ApplyStep(UndoHistory& h, int from, int to) {
  if (!h.callbacks.apply || to < 0 || to >= int(h.steps.size())) return 0;
  // With the kinds snapshot, measurements, measurements, snapshot, measurements, going from step 2
  // to step 4 applies step 3 and then step 4; going from 2 to 1 applies step 1 alone, as both lie
  // on step 0. The picture step goes first because it can carry older measurements, which the
  // second call must replace.
  if (h.steps[size_t(to)].kind == kUndoMeasurements) {
    const int picture = h.PictureStepAt(to);
    if (picture >= 0 && picture != h.PictureStepAt(from)) h.callbacks.apply(h.owner, h.steps[size_t(picture)]);
  }
  return h.callbacks.apply(h.owner, h.steps[size_t(to)]);
}

UndoStore::UndoStore() : UndoStore([](size_t bytes) { return Dib::allocate(bytes); }) {}

UndoStore::UndoStore(Allocator allocate) : allocate_(std::move(allocate)) {}

// Each history is a separate heap object, so the pointer survives the adding of other histories;
// it ends when this owner's history is replaced or removed.
UndoHistory* UndoStore::Owned(void* owner) {
  if (!owner) return nullptr;
  for (auto& h : histories_) {
    if (h->owner == owner) return h.get();
  }
  return nullptr;
}

UndoHistory& UndoStore::FindUndoHistory(void* owner) {
  UndoHistory* h = Owned(owner);
  if (h) return *h;
  // Reset on each miss, so nothing a caller wrote into the shared history is seen by the next one.
  none_ = UndoHistory{};
  return none_;
}

void UndoStore::CreateUndoHistory(const std::string& title, void* owner, UndoCallbacks callbacks) {
  if (!owner) return;
  const bool shown = sink_ && paneOwner_ == owner;
  std::erase_if(histories_, [owner](const auto& h) { return h->owner == owner; });
  auto h = std::make_unique<UndoHistory>();
  h->owner = owner;
  h->title = title;
  h->callbacks = std::move(callbacks);
  histories_.push_back(std::move(h));
  // The old steps' rows must not outlive their steps.
  if (shown) ShowUndoHistory(owner);
}

void UndoStore::RemoveUndoHistory(void* owner) {
  if (!Owned(owner)) return;
  std::erase_if(histories_, [owner](const auto& h) { return h->owner == owner; });
  if (paneOwner_ == owner) {
    paneOwner_ = nullptr;
    if (sink_) sink_->Clear();
  }
}

void UndoStore::RefreshChecks(const UndoHistory& h) {
  if (OnPane(h)) sink_->SetCheckedRow(h.current);
}

void UndoStore::RefreshSelectionStyle(const UndoHistory& h) {
  if (OnPane(h)) sink_->SetSingleSelection(h.HasSegmentationStep());
}

void UndoStore::ShowUndoHistory(void* owner) {
  if (sink_) sink_->Clear();
  // Recorded even when the owner has no history yet; CreateUndoHistory then fills the list as soon
  // as one is made.
  paneOwner_ = owner;
  UndoHistory* h = Owned(owner);
  if (!h || !sink_) return;
  sink_->SetSingleSelection(h->HasSegmentationStep());
  for (size_t i = 0; i < h->steps.size(); ++i) sink_->InsertRow(int(i), int(i) + 1, h->steps[i].name);
  sink_->SetCheckedRow(h->current);
}

Dib UndoStore::CopyOf(const Dib& data) {
  Dib copy = allocate_(data.size());
  if (!copy.empty()) std::memcpy(copy.data(), data.data(), data.size());
  return copy;
}

// Each return of 0 comes before the redo steps are removed, so a refused push leaves steps, rows
// and current as they were.
int UndoStore::PushUndoStep(void* owner, const std::string& name, const Dib* data, int kind, int serial) {
  if (kind == kUndoSnapshot && (!data || data->empty() || data->size() == 0)) return 0;
  UndoHistory* h = Owned(owner);
  if (!h) return 0;
  UndoStep step;
  step.kind = kind;
  // A first step records no snapshot: it is taken when a command first needs it.
  if (kind == kUndoSnapshot && !h->steps.empty()) {
    step.data = CopyOf(*data);
    if (step.data.empty()) return 0;  // nothing recorded, the redo steps kept
    step.size = step.data.size();
  }
  // A measurement step lies on the picture shown now; the opening step's picture,
  // not yet taken, must be there to come back to from a later picture.
  if (kind == kUndoMeasurements && h->steps.empty()) return 0;
  if (kind == kUndoMeasurements) FillFirstSnapshot(*h);
  // Read before the redo steps go, since dropping them can take away the last segmentation step
  // just as the push can add the first.
  const bool hadSegmentation = h->HasSegmentationStep();
  while (int(h->steps.size()) > h->current + 1) RemoveStep(*h, int(h->steps.size()) - 1);
  // Current becomes the index of the new step: with 4 steps and current 1, steps 3 and 2 have gone
  // and the new one lands at 2.
  h->current += 1;
  step.serial = serial != 0 ? serial : ++serialCounter_;
  step.name = StepName(name);
  // Asked for at push time whatever the kind, so the owner must already hold its new measurements.
  if (h->callbacks.measurements) step.measurements = h->callbacks.measurements(owner);
  h->steps.push_back(std::move(step));
  if (hadSegmentation != h->HasSegmentationStep()) RefreshSelectionStyle(*h);
  if (OnPane(*h)) {
    const int row = int(h->steps.size()) - 1;
    sink_->InsertRow(row, row + 1, h->steps.back().name);
    sink_->SetCheckedRow(h->current);
  }
  return 1;
}

// Does not touch current; a caller that removes a step at or before it must correct it.
void UndoStore::RemoveStep(UndoHistory& h, int index) {
  if (OnPane(h)) sink_->DeleteRow(index);
  h.steps.erase(h.steps.begin() + index);
}

bool UndoStore::FillFirstSnapshot(UndoHistory& h) {
  if (h.steps.empty()) return false;
  UndoStep& first = h.steps.front();
  if (!first.data.empty()) return true;
  if (!h.callbacks.snapshot) return false;
  // This is the picture as it is now, which is the opened one only while no command has changed
  // it.
  first.data = h.callbacks.snapshot(h.owner);
  first.size = first.data.size();
  return !first.data.empty();
}

void UndoStore::EnsureOriginalSnapshot(void* owner, const Dib& currentPicture) {
  UndoHistory* h = Owned(owner);
  // Once a second step exists the owner's picture may no longer be the opened one, so only a lone,
  // unfilled step is filled.
  if (!h || h->steps.size() != 1 || !h->steps.front().data.empty() || currentPicture.empty()) return;
  UndoStep& first = h->steps.front();
  first.data = CopyOf(currentPicture);
  first.size = first.data.size();
}

int UndoStore::RevertToCurrentUndoStep(void* owner) {
  UndoHistory* h = Owned(owner);
  if (!h || !h->callbacks.revert || h->current < 0 || h->current >= int(h->steps.size())) return 0;
  const UndoStep& step = h->steps[size_t(h->current)];
  return h->callbacks.revert(owner, step.data.empty() ? nullptr : &step.data) != 0 ? 1 : 0;
}

void UndoStore::DropLastUndoStep(void* owner) {
  UndoHistory* h = Owned(owner);
  if (!h || h->steps.size() < 2) return;
  const int last = int(h->steps.size()) - 1;
  const bool moved = h->current == last;
  if (moved) {
    h->current -= 1;
    // Must run before pop_back. Afterwards PictureStepAt(last) would stop at the step now being
    // shown, both pictures would seem equal, and a measurement step would stay on the dropped
    // picture.
    ApplyStep(*h, last, h->current);
  }
  h->steps.pop_back();
  if (OnPane(*h)) sink_->DeleteRow(last);
  RefreshChecks(*h);
}

void UndoStore::DropSegmentationSteps(void* owner) {
  UndoHistory* h = Owned(owner);
  if (!h) return;
  const auto start = std::find_if(h->steps.begin(), h->steps.end(),
                                   [](const UndoStep& s) { return s.kind == kUndoSegmentStart; });
  if (start == h->steps.end()) return;
  const int first = int(start - h->steps.begin());
  while (int(h->steps.size()) > first) RemoveStep(*h, int(h->steps.size()) - 1);
  // If the start step was step 0, nothing is left and current becomes -1. The owner's apply
  // callback is not called here.
  if (h->current >= first) h->current = first - 1;
  RefreshChecks(*h);
  RefreshSelectionStyle(*h);
}

bool UndoStore::CanUndo() {
  const UndoHistory* h = PaneHistory();
  return h && h->current > 0;
}

bool UndoStore::CanRedo() {
  const UndoHistory* h = PaneHistory();
  return h && h->current + 1 < int(h->steps.size());
}

void UndoStore::Undo() {
  UndoHistory* h = PaneHistory();
  if (!h || h->current <= 0) return;
  h->current -= 1;
  ApplyStep(*h, h->current + 1, h->current);
  RefreshChecks(*h);
}

void UndoStore::Redo() {
  UndoHistory* h = PaneHistory();
  if (!h || h->current + 1 >= int(h->steps.size())) return;
  h->current += 1;
  const int applied = ApplyStep(*h, h->current - 1, h->current);
  if (applied != 0) RefreshChecks(*h);
}

void UndoStore::JumpTo(int row) {
  UndoHistory* h = PaneHistory();
  if (!h || row < 0 || row >= int(h->steps.size())) return;
  // Comes before the test for the current row, so that a click which cleared the current row's box
  // gets it checked again.
  if (sink_) sink_->SetCheckedRow(row);
  if (row == h->current) return;
  const int from = h->current;
  h->current = row;
  ApplyStep(*h, from, row);
}

bool UndoStore::CanRemove() {
  const UndoHistory* h = PaneHistory();
  if (!h || h->steps.size() < 2 || !sink_) return false;
  const size_t selected = sink_->SelectedRows().size();
  return h->HasSegmentationStep() ? selected == 1 : selected >= 1;
}

void UndoStore::RemoveSelected() {
  UndoHistory* h = PaneHistory();
  if (!h || !CanRemove()) return;
  // The rows are made sorted, unique and in range for deletion by index: with 3 steps, 2, 0, 2, 9
  // becomes 0, 2.
  std::vector<int> rows = sink_->SelectedRows();
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::erase_if(rows, [h](int r) { return r < 0 || r >= int(h->steps.size()); });
  if (rows.empty()) return;

  const int frontKind = h->steps[size_t(rows.front())].kind;
  if (h->HasSegmentationStep() && (frontKind == kUndoSegmentSplit || frontKind == kUndoSegmentStart)) {
    const int row = rows.front();
    if (h->steps[size_t(row)].kind == kUndoSegmentStart) {
      // The start of a segmentation stays; the step before it is shown instead.
      if (row != 0) {
        h->current = row - 1;
        if (h->callbacks.apply) h->callbacks.apply(h->owner, h->steps[size_t(h->current)]);
      }
    } else {
      // Read now, because RemoveStep erases the step before the callback gets the number.
      const int serial = h->steps[size_t(row)].serial;
      RemoveStep(*h, row);
      if (h->current >= row && h->current != 0) h->current -= 1;
      if (h->callbacks.stepRemoved) h->callbacks.stepRemoved(h->owner, 1, serial);
    }
    RefreshChecks(*h);
    RefreshSelectionStyle(*h);
  } else {
    // The shown state changes when the current step goes, or the picture step under
    // a current measurement step.
    bool currentRemoved = false;
    // Going from the bottom up keeps the remaining row numbers valid. With rows 1 and 2 selected
    // and current 2, row 2 goes and current is 1, then row 1 goes and current is 0.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
      const int row = *it;
      if (row == 0) continue;  // the opened picture's step stays
      if (row == h->current || (row < h->current && h->steps[size_t(row)].kind == kUndoSnapshot)) currentRemoved = true;
      RemoveStep(*h, row);
      if (h->current >= row && h->current != 0) h->current -= 1;
    }
    // A from of -1 matches no picture step, so a current measurement step gets its picture applied
    // first.
    if (currentRemoved) ApplyStep(*h, -1, h->current);
    RefreshChecks(*h);
  }
  if (OnPane(*h)) {
    for (size_t i = 0; i < h->steps.size(); ++i) sink_->SetNumber(int(i), int(i) + 1);
  }
}

bool UndoStore::CanOpenAsNew() {
  const UndoHistory* h = PaneHistory();
  return h && h->current >= 0 && h->current < int(h->steps.size()) &&
         h->steps[size_t(h->current)].kind == kUndoSnapshot;
}

void UndoStore::OpenCurrentAsNew() {
  UndoHistory* h = PaneHistory();
  if (!h || !CanOpenAsNew()) return;
  FillFirstSnapshot(*h);
  const UndoStep& step = h->steps[size_t(h->current)];
  if (!step.data.empty() && h->callbacks.openAsNew) h->callbacks.openAsNew(step.data);
}

// The pointer leads into the step vector, so the next push or removal can end it.
const Dib* UndoStore::DragSnapshot(int row) {
  UndoHistory* h = PaneHistory();
  if (!h || row < 0 || row >= int(h->steps.size())) return nullptr;
  if (h->steps[size_t(row)].kind != kUndoSnapshot) return nullptr;
  FillFirstSnapshot(*h);
  const UndoStep& step = h->steps[size_t(row)];
  return step.data.empty() || step.size == 0 ? nullptr : &step.data;
}

UndoStore* TheUndoStore() { return g_store; }
// Not owned: set it back to null before the store is destroyed.
void SetTheUndoStore(UndoStore* store) { g_store = store; }

int PushUndoStep(void* owner, const std::string& name, const Dib* data, int kind, int serial) {
  return g_store ? g_store->PushUndoStep(owner, name, data, kind, serial) : 0;
}

int RevertToCurrentUndoStep(void* owner) { return g_store ? g_store->RevertToCurrentUndoStep(owner) : 0; }

void DropLastUndoStep(void* owner) {
  if (g_store) g_store->DropLastUndoStep(owner);
}

}  // namespace kestrix
