/*
 * Turns a layer's objects and combinations into one ordered sequence of sheet rows. WalkRows
 * visits the objects in layer order, derives the rows from the combinations and the "ShowSubobj"
 * setting, and hands each to a callback that can end the walk. Collecting the rows and looking up
 * a row or an object all go through this walk, so their numbering agrees. The entries hold plain
 * pointers into the layer and are good only while its objects and combinations stay in place.
 */
#include "row_model.h"

#include <algorithm>

#include "layer.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "mobj.h"

namespace kestrix {

namespace {

bool Lists(const CCombination& c, const Mobj* object) {
  return std::find(c.members.begin(), c.members.end(), static_cast<const IPropertyObject*>(object)) !=
         c.members.end();
}

bool IsLastMember(const CCombination& c, const Mobj* object) {
  return !c.members.empty() && c.members.back() == static_cast<const IPropertyObject*>(object);
}

// Calls `visit(entry)` for every row in order; stops when it answers false.
template <typename Visit>
void WalkRows(CLayer& layer, Visit visit) {
  const bool showMembers = ShowsMemberRows(layer);
  for (size_t i = 0; i < layer.objects.size(); ++i) {
    Mobj* object = layer.objects[i].get();
    const int position = int(i);
    if (showMembers) {
      if (KindHasRow(object->GetKind()) && !visit(RowEntry{object, nullptr, position})) return;
      // Combinations that end on the same object follow it in list order, and they do so even when
      // the object's kind has no row.
      for (CCombination& c : layer.combinations) {
        if (HasRow(c) && IsLastMember(c, object) && !visit(RowEntry{nullptr, &c, position})) return;
      }
      continue;
    }
    // The first keyed combination holding the object decides.
    const auto owner = std::find_if(layer.combinations.begin(), layer.combinations.end(),
                                    [object](const CCombination& c) { return c.HasKey() && Lists(c, object); });
    // With members hidden and a combination of [a, b], a gives no row and b gives the
    // combination's, or none when HasRow is false.
    if (owner == layer.combinations.end()) {
      if (KindHasRow(object->GetKind()) && !visit(RowEntry{object, nullptr, position})) return;
    } else if (HasRow(*owner) && IsLastMember(*owner, object)) {
      if (!visit(RowEntry{nullptr, &*owner, position})) return;
    }
  }
}

}  // namespace

bool ShowsMemberRows(const CLayer& layer) {
  const CLayerContainer* c = layer.container;
  return c == nullptr || c->services.state == nullptr || c->services.state->defaults.ShowSubobj != 0;
}

void CollectRowEntries(CLayer& layer, std::vector<RowEntry>& out) {
  out.reserve(out.size() + layer.objects.size());
  WalkRows(layer, [&out](const RowEntry& e) {
    out.push_back(e);
    return true;
  });
}

Mobj* GetRowObject(CLayer& layer, int row, CCombination* combination) {
  if (row < 0) return nullptr;
  int at = 0;
  RowEntry found;
  WalkRows(layer, [&](const RowEntry& e) {
    // For row 2 the entries numbered 0 and 1 are passed over and the third is kept. If the rows
    // run out first, `found` stays empty.
    if (at++ < row) return true;
    found = e;
    return false;
  });
  if (found.combination != nullptr && combination != nullptr) *combination = *found.combination;
  return found.object;
}

int GetCombinationRow(CLayer& layer, int position) {
  if (position < 0 || size_t(position) >= layer.objects.size()) return -1;
  const Mobj* object = layer.objects[size_t(position)].get();
  const auto holder = std::find_if(layer.combinations.begin(), layer.combinations.end(),
                                   [object](const CCombination& c) { return HasRow(c) && Lists(c, object); });
  if (holder == layer.combinations.end()) return -1;
  int row = 0, result = -1;
  WalkRows(layer, [&](const RowEntry& e) {
    // Compared by address, as both come from the same list. With members hidden, an earlier keyed
    // combination can claim the closing object; the row then never comes up and -1 remains.
    if (e.combination == &*holder) {
      result = row;
      return false;
    }
    ++row;
    return true;
  });
  return result;
}

bool IsCombinationMember(const CLayer& layer, const Mobj* object) {
  return std::any_of(layer.combinations.begin(), layer.combinations.end(),
                     [object](const CCombination& c) { return c.HasKey() && Lists(c, object); });
}

int GetOwnRow(CLayer& layer, int position) {
  const bool showMembers = ShowsMemberRows(layer);
  int row = 0, result = -1;
  WalkRows(layer, [&](const RowEntry& e) {
    // Positions never decrease along the walk, so a greater one means that this object made no
    // row.
    if (e.position > position) return false;
    if (e.position == position) {
      // Shown members own their object row; a combination row after it is not theirs.
      if (e.object != nullptr || !showMembers) result = row;
      return false;
    }
    ++row;
    return true;
  });
  return result;
}

}  // namespace kestrix
