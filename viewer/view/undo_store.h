#pragma once
// The application's undo store: one linear history of picture snapshots per
// view, found by the view's address, and the list the undo pane shows of the
// active view's history. No widgets: the pane is reached through UndoListSink.
// Everything runs on the user-interface thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/dib.h"

namespace kestrix {

enum UndoStepKind : int {
  kUndoSnapshot = 0,
  kUndoSegmentSplit = 1,
  kUndoSegmentStart = 2,
  // A measurement edit: the measurements only, on the picture of the nearest picture
  // step before it (no snapshot: measurement edits are many, pictures large).
  kUndoMeasurements = 3,
};

struct UndoStep {
  int kind = kUndoSnapshot;
  int serial = 0;
  uint64_t size = 0;  // bytes of `data`; 0 for segmentation steps and an unfilled first step
  Dib data;           // owned snapshot; empty for segmentation steps and an unfilled first step
  int originX = 0;
  int originY = 0;
  std::string name;  // at most 79 characters
  // The view's measurement image when the step was taken; empty: none kept.
  std::vector<uint8_t> measurements;
};

// What the store asks of the view that owns a history.
struct UndoCallbacks {
  // Makes a step the owner's state; non-zero on success.
  std::function<int(void* owner, const UndoStep& step)> apply{};
  // Puts a snapshot back as the owner's picture; non-zero on success.
  std::function<int(void* owner, const Dib* data)> revert{};
  // Opens a copy of a snapshot in a new image window.
  std::function<void(const Dib& data)> openAsNew{};
  // A copy of the owner's current picture, empty when it has none.
  std::function<Dib(void* owner)> snapshot{};
  // The owner's measurement image a new step keeps (empty: none).
  std::function<std::vector<uint8_t>(void* owner)> measurements{};
  // A step was removed on request (reason 1).
  std::function<void(void* owner, int reason, int serial)> stepRemoved{};
};

struct UndoHistory {
  void* owner = nullptr;
  int current = -1;
  std::string title;
  std::vector<UndoStep> steps;
  UndoCallbacks callbacks;

  bool HasSegmentationStep() const;
  // The picture step whose picture shows at step `index`: the nearest snapshot step at
  // or before it (-1: none).
  int PictureStepAt(int index) const;
};

// The pane's list as the store fills it.
class UndoListSink {
 public:
  virtual ~UndoListSink() = default;
  virtual void Clear() = 0;
  virtual void InsertRow(int row, int number, const std::string& name) = 0;
  virtual void DeleteRow(int row) = 0;
  virtual void SetNumber(int row, int number) = 0;
  // Exactly `row` checked, every other row unchecked (-1: none).
  virtual void SetCheckedRow(int row) = 0;
  virtual void SetSingleSelection(bool single) = 0;
  virtual std::vector<int> SelectedRows() const = 0;
};

class UndoStore {
 public:
  // Snapshots are copied through `allocate`; an empty answer is a failed allocation.
  using Allocator = std::function<Dib(size_t bytes)>;
  UndoStore();
  explicit UndoStore(Allocator allocate);

  void SetListSink(UndoListSink* sink) { sink_ = sink; }  // not owned; null: no pane

  // The owner's history, or a shared empty one whose owner is null.
  UndoHistory& FindUndoHistory(void* owner);
  // A new, empty history for the owner, replacing the one it had.
  void CreateUndoHistory(const std::string& title, void* owner, UndoCallbacks callbacks);
  void RemoveUndoHistory(void* owner);
  // Makes `owner` the pane owner and refills the list (null: empties it).
  void ShowUndoHistory(void* owner);
  void* PaneOwner() const { return paneOwner_; }

  // 1 when a step was added. Kind 0 takes a non-empty snapshot (copied); the
  // first step of a history records no snapshot until one is needed. Serial 0
  // takes the next value of the store's counter.
  int PushUndoStep(void* owner, const std::string& name, const Dib* data, int kind, int serial);
  // Fills an unfilled opening step with the current picture before a command changes it.
  void EnsureOriginalSnapshot(void* owner, const Dib& currentPicture);
  int RevertToCurrentUndoStep(void* owner);
  void DropLastUndoStep(void* owner);
  void SetSerialCounter(int value) { serialCounter_ = value; }
  // A segmentation ended: its start step and every later step go.
  void DropSegmentationSteps(void* owner);

  // The pane's commands on the pane owner's history.
  bool CanUndo();
  bool CanRedo();
  bool CanRemove();
  bool CanOpenAsNew();
  void Undo();
  void Redo();
  void RemoveSelected();
  void OpenCurrentAsNew();
  // A check-box click or double-click on a row.
  void JumpTo(int row);
  // The snapshot a drag of `row` offers, or null when the row has none.
  const Dib* DragSnapshot(int row);

 private:
  UndoHistory* Owned(void* owner);
  UndoHistory* PaneHistory() { return paneOwner_ ? Owned(paneOwner_) : nullptr; }
  bool OnPane(const UndoHistory& h) const { return sink_ && paneOwner_ && h.owner == paneOwner_; }
  void RefreshChecks(const UndoHistory& h);
  void RefreshSelectionStyle(const UndoHistory& h);
  void RemoveStep(UndoHistory& h, int index);
  bool FillFirstSnapshot(UndoHistory& h);
  Dib CopyOf(const Dib& data);
  // Makes step `to` the owner's state coming from step `from`: a measurement step
  // first brings back its picture step when another picture shows.
  int ApplyStep(UndoHistory& h, int from, int to);

  std::vector<std::unique_ptr<UndoHistory>> histories_;
  UndoHistory none_;
  void* paneOwner_ = nullptr;
  UndoListSink* sink_ = nullptr;
  Allocator allocate_;
  int serialCounter_ = 0;
};

// The application's store; null until start-up makes it, and every function
// below then does nothing and answers failure.
UndoStore* TheUndoStore();
void SetTheUndoStore(UndoStore* store);

// The entries the processing dialogs are given.
int PushUndoStep(void* owner, const std::string& name, const Dib* data, int kind, int serial);
int RevertToCurrentUndoStep(void* owner);
void DropLastUndoStep(void* owner);

}  // namespace kestrix
