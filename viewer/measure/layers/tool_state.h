// What the measurement tools hold that objects ask about: the current and previous
// tool type, the object each tool type is building, the object under the pointer and
// the select tool's drag. One per program, inside LayerServices.
#pragma once

#include <array>
#include <functional>

class QWidget;

namespace kestrix {

class Mobj;

// Tool types run from 0 to below this bound.
inline constexpr int kToolTypeCount = 64;

// The select tool's drag modes during which its selection is being moved.
inline constexpr int kSelectDragMove = 2;
inline constexpr int kSelectDragHandle = 3;
inline constexpr int kSelectDragLabel = 4;

struct ToolState {
  int currentTool = 0;
  int previousTool = 0;
  std::array<Mobj*, kToolTypeCount> building{};  // not owned; null when none
  Mobj* tracked = nullptr;                        // the object under the pointer
  QWidget* creationView = nullptr;                // where a creation is under way
  bool selectDragging = false;
  int selectMode = 0;  // 2..4 while dragging the selection

  // The tool instances forget the object too (set by the tools while they exist).
  std::function<void(const Mobj*)> forgetInTools;

  // Clears every reference to `object` (objects call it first when they die).
  void ForgetToolObject(const Mobj* object);
  // A tool is building or tracking `object`.
  bool HoldsObject(const Mobj* object) const;
  // The select tool drags its selection (move, handle or label).
  bool DraggingSelection() const {
    return selectDragging && selectMode >= kSelectDragMove && selectMode <= kSelectDragLabel;
  }
};

}  // namespace kestrix
