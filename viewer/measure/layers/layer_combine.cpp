// Combining the selected objects of a layer and dissolving their combination.
#include <algorithm>

#include "layer.h"
#include "layer_container.h"
#include "mobj.h"

namespace kestrix {

void CLayer::CombineSelection(bool combine) {
  if (container == nullptr) return;
  const std::vector<Mobj*>& selected = container->selection.selected;
  if (combine) {
    CCombination made;
    made.bLabel = true;
    // Its label takes the label colour set now, as every object's does.
    if (container->services.state != nullptr) made.labelColor = container->services.state->defaults.Label_Color;
    for (Mobj* o : selected) made.members.push_back(o);
    combinations.push_back(std::move(made));
    return;
  }
  // Only the first member counts: with members A and B, selecting just B leaves the combination in
  // place. The objects stay in the layer, and pointers from FindCombinationOf are no longer good
  // afterwards.
  std::erase_if(combinations, [&](const CCombination& c) {
    return !c.members.empty() && std::find(selected.begin(), selected.end(), c.members.front()) != selected.end();
  });
}

bool CLayer::CanUncombine() const {
  if (container == nullptr || container->selection.selected.empty()) return false;
  const IPropertyObject* first = container->selection.selected.front();
  // The same choice as FindCombinationOf makes: the first combination in list order that holds the
  // object.
  const auto it = std::find_if(combinations.begin(), combinations.end(), [&](const CCombination& c) {
    return std::find(c.members.begin(), c.members.end(), first) != c.members.end();
  });
  if (it == combinations.end() || it->HasKey()) return false;
  std::vector<const IPropertyObject*> members(it->members.begin(), it->members.end());
  std::vector<const IPropertyObject*> chosen(container->selection.selected.begin(),
                                             container->selection.selected.end());
  // Both lists are sorted so that selection order does not matter. For members A and B, selecting
  // B then A passes, while A alone or A, B and C fails.
  std::sort(members.begin(), members.end());
  std::sort(chosen.begin(), chosen.end());
  return members == chosen;
}

}  // namespace kestrix
