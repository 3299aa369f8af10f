/*
 * Copies the live settings anew on each call, so later changes to them appear the next time the
 * dialog asks.
 */
#include "resolution_providers.h"

#include <algorithm>

namespace kestrix {

std::vector<ResolutionUnit> MeasurementResolutionProviders::Units() const {
  std::vector<ResolutionUnit> units;
  for (const UnitEntry& e : state_.units.table)
    units.push_back({.name = e.name, .abbreviation = e.Symbol(), .ratio = e.ratio, .inUse = e.inUse != 0});
  return units;
}

int MeasurementResolutionProviders::DecimalsIndex() const {
  // Limits the index to 6: a stored 9 answers 6.
  return int(std::min<uint32_t>(state_.defaults.Decimal, 6));
}

std::vector<MagnificationPreset> MeasurementResolutionProviders::Magnifications() const {
  // Calling an empty std::function would throw.
  return magnifications_ ? magnifications_() : std::vector<MagnificationPreset>{};
}

}  // namespace kestrix
