#include "object_names.h"

#include "layer.h"
#include "layer_container.h"
#include "measure_types.h"
#include "measurement_module.h"
#include "mobj.h"

namespace kestrix {

namespace {

QString PrefixOfSlot(const MeasurementState& state, int slot) {
  if (slot <= 0 || state.prefixes == nullptr) return {};
  return state.prefixes->GetNamePrefix(slot);
}

}  // namespace

QString NamePrefixOf(const Mobj& object) {
  return PrefixOfSlot(object.Settings(), NamePrefixSlotOfType(object.GetMeasureType()));
}

std::vector<QString> CurrentNamePrefixes(const CLayerContainer* container) {
  std::vector<QString> prefixes;
  if (container == nullptr || container->services.state == nullptr) return prefixes;
  prefixes.reserve(kNamePrefixSlots + 1);
  for (int slot = 0; slot <= kNamePrefixSlots; ++slot) prefixes.push_back(PrefixOfSlot(*container->services.state, slot));
  return prefixes;
}

QString Mobj::GetName() const {
  if (!name.isEmpty()) return name;
  if (Settings().defaults.Auto_Name == 0 || layer == nullptr) return {};
  const QString prefix = NamePrefixOf(*this);
  if (prefix.isEmpty()) return {};
  const int number = layer->NameNumber(layer->IndexOf(this));
  if (number <= 0) return {};
  return prefix + QString::number(number);
}

QString Mobj::GetTypeName() const { return GetMeasureTypeName(GetMeasureType()); }

void Mobj::SetName(const QString& text) {
  name = text.left(kMaxNameLength);
  if (layer != nullptr) layer->NamesChanged();
}

}  // namespace kestrix
