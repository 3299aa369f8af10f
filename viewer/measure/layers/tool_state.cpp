#include "tool_state.h"

#include <algorithm>

namespace kestrix {

void ToolState::ForgetToolObject(const Mobj* object) {
  if (object == nullptr) return;
  if (forgetInTools) forgetInTools(object);
  bool held = false;
  for (Mobj*& built : building) {
    if (built == object) {
      built = nullptr;
      held = true;
    }
  }
  if (tracked == object) tracked = nullptr;
  // The creation window belongs to the object that was being built.
  if (held) creationView = nullptr;
}

bool ToolState::HoldsObject(const Mobj* object) const {
  if (object == nullptr) return false;
  return tracked == object || std::find(building.begin(), building.end(), object) != building.end();
}

}  // namespace kestrix
