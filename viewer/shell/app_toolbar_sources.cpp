#include "app_toolbar_sources.h"

#include "xlate_qt.h"

namespace kestrix {

UnitsTable PixelOnlyUnits() {
  UnitsTable units;
  units.entries[0] = {true, 1, xlate_qstring("ids_pixel"), QStringLiteral("px")};
  return units;
}

CalibrationTables AppToolbarSources::Calibration() const {
  CalibrationTables tables;
  const int count = magnifications_.Count();
  for (int i = 0; i < count; ++i)
    tables.magnifications.push_back({QString::fromStdU16String(magnifications_.Name(i)),
                                     QString::fromStdU16String(magnifications_.Unit(i))});
  tables.current_magnification = magnifications_.current;
  return tables;
}

QStringList AppToolbarSources::Targets() const {
  QStringList names;
  for (const std::u16string& name : targets_.names()) names << QString::fromStdU16String(name);
  return names;
}

void AppToolbarSources::SetCurrentMagnification(int index) {
  if (index == -1 || (index >= 0 && index < magnifications_.Count())) magnifications_.current = index;
}

void AppToolbarSources::SetCurrentUnit(int index) {
  if (index >= 0 && index < kUnitCount && units_.entries[size_t(index)].in_use) units_.current = index;
}

}  // namespace kestrix
