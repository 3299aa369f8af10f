// The units file reader on arbitrary bytes: never reads past them; a refused file
// leaves every built-in entry as it was and no user unit, pixels and degrees; an
// accepted one keeps the defined entries in front and the current unit among them.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "units_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrix;
  UnitSettings units;
  const UnitTable before = units.table;
  const QString problem = ReadUnitsFileBytes(std::span(data, size), units);
  for (int i = 0; i < kBuiltInUnitCount; ++i) {
    const UnitEntry& e = units.table[size_t(i)];
    if (e.kind != before[size_t(i)].kind || e.inUse != 1 || e.ratio != before[size_t(i)].ratio) std::abort();
  }
  if (!problem.isEmpty()) {
    if (units.AngleUnit != 1 || units.CurrentUnit != 0 || units.table[kBuiltInUnitCount].inUse != 0) std::abort();
    return 0;
  }
  const int defined = units.DefinedCount();
  for (int i = defined; i < kUnitCount; ++i) {
    if (units.table[size_t(i)].inUse != 0) std::abort();
  }
  if (units.CurrentUnit < 0 || units.CurrentUnit >= defined || units.AngleUnit < 0 || units.AngleUnit > 2) std::abort();
  for (int i = kBuiltInUnitCount; i < defined; ++i) {
    const UnitEntry& e = units.table[size_t(i)];
    if (e.name.isEmpty() || e.name.size() > kUnitNameMax || e.key.size() > kUnitSymbolMax ||
        !(e.ratio >= kMinUnitRatio && e.ratio <= kMaxUnitRatio))
      std::abort();
  }
  return 0;
}
