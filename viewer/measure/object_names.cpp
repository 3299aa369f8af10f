/*
 * Works out an object's name on demand: a name set by the user wins, otherwise the layer composes
 * one, and the result is not stored in the object.
 */
#include "object_names.h"

#include "layer.h"
#include "layer_container.h"
#include "measure_types.h"
#include "measurement_module.h"
#include "mobj.h"

namespace kestrix {

namespace {

// A slot of 0 or less marks a type without a prefix.
QString PrefixOfSlot(const MeasurementState& state, int slot) {
  if (slot <= 0 || state.prefixes == nullptr) return {};
  return state.prefixes->GetNamePrefix(slot);
}

}  // namespace

QString NamePrefixOf(const Mobj& object) {
  return PrefixOfSlot(object.Settings(), NamePrefixSlotOfType(object.GetMeasureType()));
}

QString Mobj::GetName() const {
  if (!name.isEmpty()) return name;
  if (Settings().defaults.Auto_Name == 0 || layer == nullptr) return {};
  return layer->AutomaticName(*this);
}

QString Mobj::GetTypeName() const { return GetMeasureTypeName(GetMeasureType()); }

void Mobj::SetName(const QString& text) {
  // An empty text brings the automatic name back.
  name = text.left(kMaxNameLength);
  if (layer != nullptr) layer->NamesChanged();
}

}  // namespace kestrix
