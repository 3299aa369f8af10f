// Values that relate two selected objects: the distances between their centres and
// lines, the angles between their lines, their areas and perimeters with mean and
// ratio. The pair of object kinds alone chooses what is computed.
#pragma once

#include <cstdint>

struct CPropertySet;

namespace kestrix {

class Mobj;

// One row of the pair table: objects of kinds `first` and `second` (in either order)
// are related by `relation`.
enum class Relation : uint8_t {
  kCentreDistance,
  kCentreToLine,
  kCentreToLines,
  kCentreToCentres,
  kLineToCentre,
  kLineToCentres,
  kLinesToCentre,
  kLinesToCentres,
  kCentresToLines,
  kCentrePairs,
  kAngles,
  kAreasPerimeters,
  kCentresAreasPerimeters,
  kCircles,
  kLines,
  kLineAngle,
  kLineAngles,
  kFirstLinesAngle,
  kFirstLineAngles,
  kNcr,
};
struct RelationPair {
  int first, second;
  Relation relation;
};

// The 1-based number of the first table row that pairs the two kinds (in either
// order), 0 when none does; `reversed` tells that kind b takes the row's first place.
int FindRelationRow(int kindA, int kindB, bool* reversed);
const RelationPair& RelationRow(int number);
inline constexpr int kRelationRowCount = 89;

// The rows relating a and b into `set` (value rows); false when the pair has no
// relation or a value it needs is missing, and the pane then shows none.
bool AddRelationRows(CPropertySet& set, const Mobj& a, const Mobj& b);

// False for a NaN or an infinity.
bool IsUsableNumber(double x);

}  // namespace kestrix
