/*
 * Changes which objects are selected, redraws those affected and tells the measurement panes.
 * Select, SelectList and SelectAt copy the old list, clear and refill it, then compare the two, so
 * the panes hear about the net result and not the steps between. The remaining methods take
 * objects out or move the selected objects and the label of a combination.
 */
#include "selection.h"

#include <algorithm>

#include "handles_hit_tests.h"
#include "layer.h"
#include "layer_container.h"
#include "mobj.h"

namespace kestrix {

bool CSelection::Contains(const Mobj* object) const {
  return std::find(selected.begin(), selected.end(), object) != selected.end();
}

// Compares the two lists as sets: sorted copies without duplicates, so a new order alone is no
// change. From {a, b} to {b, a} nothing is sent.
void CSelection::NotifyIfChanged(const std::vector<Mobj*>& before) {
  std::vector<Mobj*> a = before, b = selected;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  a.erase(std::unique(a.begin(), a.end()), a.end());
  b.erase(std::unique(b.begin(), b.end()), b.end());
  if (a == b || container == nullptr) return;
  NotifyMeasurementPanes(*container, kSelectionChangedEvent, view);
  if (!selected.empty()) NotifyMeasurementPanes(*container, kSelectionNotEmptyEvent, nullptr);
}

void CSelection::Select(Mobj* object, bool notify, bool keep, bool wholeCombination) {
  // Copied before Clear empties the list; without it there would be nothing to compare with.
  const std::vector<Mobj*> before = selected;
  if (!keep) Clear();
  if (object != nullptr) {
    CCombination* combination =
        wholeCombination && object->layer != nullptr ? object->layer->FindCombinationOf(object) : nullptr;
    if (combination != nullptr && !combination->members.empty()) {
      for (IPropertyObject* member : combination->members) {
        auto* m = static_cast<Mobj*>(member);
        if (Contains(m)) continue;
        selected.push_back(m);
        m->InvalidateView();
      }
    } else {
      selected.push_back(object);
      object->InvalidateView();
    }
  }
  if (notify) NotifyIfChanged(before);
}

void CSelection::SelectList(const std::vector<Mobj*>& objects) {
  // A list whose objects are all selected changes nothing, even when more are selected: {a} leaves
  // {a, b} as it is. An empty list also ends here.
  if (std::all_of(objects.begin(), objects.end(), [this](const Mobj* o) { return Contains(o); })) return;
  const std::vector<Mobj*> before = selected;
  Clear();
  for (Mobj* o : objects) {
    if (Contains(o)) continue;
    selected.push_back(o);
    o->InvalidateView();
  }
  NotifyIfChanged(before);
}

int32_t CSelection::SelectAt(Mobj* object, QPoint image) {
  const std::vector<Mobj*> before = selected;
  Clear();
  if (object == nullptr) {
    activePart = -1;
    NotifyIfChanged(before);
    // Clear does not touch focused, so the index returned is the one from before the call.
    return focused;
  }
  CCombination* combination = object->layer != nullptr ? object->layer->FindCombinationOf(object) : nullptr;
  if (combination != nullptr && !combination->members.empty()) {
    selected.push_back(object);
    activePart = -1;
  } else {
    const int part = object->HitTestPart(image);
    activePart = part;
    // A point that hits no part leaves the object unselected, and -1 is returned.
    if (part >= 0) selected.push_back(object);
  }
  object->InvalidateView();
  NotifyIfChanged(before);
  return activePart;
}

void CSelection::Clear() {
  // Each object is still used here, so it has to be alive; one about to be destroyed must leave
  // the list beforehand.
  for (Mobj* o : selected) {
    o->InvalidateView();
    if (CLayerContainer* c = o->Container()) c->relayout = true;
  }
  selected.clear();
}

// Sends no event to the panes. The object is redrawn after its removal, so it must still exist
// during the call.
void CSelection::Deselect(const Mobj* object) {
  if (object == nullptr) return;
  const auto removed = std::erase(selected, object);
  if (removed == 0) return;
  const_cast<Mobj*>(object)->InvalidateView();
  if (container != nullptr) container->relayout = true;
}

bool CSelection::MoveSelected(QPoint offset, uint32_t keyFlags) {
  if (selected.empty()) return false;
  for (Mobj* o : selected) o->Move(offset, keyFlags);
  return true;
}

void CSelection::MoveCombinationLabel(QPoint& offset, int position) {
  // The sign is tested first because a negative position would become a huge index in the cast.
  if (position < 0 || size_t(position) >= selected.size() || selected[size_t(position)] == nullptr) return;
  Mobj* member = selected[size_t(position)];
  CCombination* c = member->layer != nullptr ? member->layer->FindCombinationOf(member) : nullptr;
  if (c == nullptr || c->labelRect.isEmpty() || container == nullptr) return;
  RectI allowed = container->imageRect;
  // The label is compared in view coordinates, so the image rectangle is converted before the
  // offset is limited.
  container->ImageToViewRect(allowed);
  const RectI label{c->labelRect.left(), c->labelRect.top(), c->labelRect.right(), c->labelRect.bottom()};
  ClampOffsetToRect(offset, label, allowed);
  if (offset.isNull()) return;
  c->labelOffset += offset;
  if (!c->members.empty()) static_cast<Mobj*>(c->members.front())->Invalidate();
}

}  // namespace kestrix
