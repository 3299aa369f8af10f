// Which objects of a container are selected, in selection order, with the view's
// zoom and scroll origin; owned by the container, it only points at the objects.
#pragma once

#include <QPoint>
#include <cstdint>
#include <vector>

class QWidget;

namespace kestrix {

class CLayerContainer;
class Mobj;

struct CSelection {
  QWidget* view = nullptr;                // not owned
  CLayerContainer* container = nullptr;   // the owner
  int32_t zoomNumerator = 1;
  int32_t zoomDenominator = 1;
  int32_t originX = 0;
  int32_t originY = 0;
  std::vector<Mobj*> selected;  // not owned; in selection order
  int32_t focused = -1;
  int32_t activePart = -1;

  // Unless `keep`, clears first; then the object (with `wholeCombination`, every
  // member of its combination not yet selected). With `notify` and a changed set,
  // tells 14 and, when not empty, 15.
  void Select(Mobj* object, bool notify, bool keep, bool wholeCombination);
  // Exactly these objects (each once); nothing when all are selected already.
  void SelectList(const std::vector<Mobj*>& objects);
  // Selects the object at the part under `image` (a combination member whole, part
  // -1); the active part, or with a null object the focused index after clearing.
  int32_t SelectAt(Mobj* object, QPoint image);
  void Clear();
  void Deselect(const Mobj* object);
  bool MoveSelected(QPoint offset, uint32_t keyFlags);
  // Ends a mouse edit of the object (null: of every selected object; with two or
  // more one event 12 for all).
  void CommitEdit(Mobj* object);
  // Moves the label of the combination of the selected object at `position`, kept
  // inside the picture; `offset` is what was applied.
  void MoveCombinationLabel(QPoint& offset, int position);
  bool Contains(const Mobj* object) const;

 private:
  void NotifyIfChanged(const std::vector<Mobj*>& before);
};

}  // namespace kestrix
