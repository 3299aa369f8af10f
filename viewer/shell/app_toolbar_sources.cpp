/*
 * Answers the toolbar's queries by building value lists from the application's live tables at each
 * call, and writes the toolbar's choices back as indexes. Nothing is cached here, so a later query
 * reads whatever the tables then hold.
 */
#include "app_toolbar_sources.h"
#include "utf16_units.h"


namespace kestrix {

MeasurementState BuiltInUnitsOnly() {
  MeasurementState m;
  FillBuiltInUnitTexts(m.units);
  return m;
}

UnitsTable UnitsTableOf(const UnitSettings& units) {
  UnitsTable view;
  view.entries = units.table;
  view.current = units.CurrentUnit;
  return view;
}

std::optional<ObjectiveCalibration> CurrentObjectiveCalibration(const NosepieceState& nosepiece) {
  const Objective* o = nosepiece.Current();
  if (!o) return std::nullopt;
  return ObjectiveCalibration{o->name.toStdU16String(), o->xy};
}

CalibrationTables AppToolbarSources::Calibration() const {
  CalibrationTables tables;
  // Without a table the nosepiece part keeps its default, yet the index below is still copied.
  if (measure_.nosepiece.table) tables.nosepiece = *measure_.nosepiece.table;
  tables.current_objective = measure_.nosepiece.CurrentObjective;
  const int count = magnifications_.Count();
  for (int i = 0; i < count; ++i)
    tables.magnifications.push_back({QStringOfUnits(magnifications_.Name(i)),
                                     QStringOfUnits(magnifications_.Unit(i))});
  tables.current_magnification = magnifications_.current;
  return tables;
}

void AppToolbarSources::SetCurrentObjective(int index) {
  const auto& table = measure_.nosepiece.table;
  // The sign test must precede the cast, since -1 as size_t would be huge. A rejected index
  // neither changes the state nor reaches the hook.
  if (table && table->IsActive() && index >= 0 && size_t(index) < table->vec.size()) {
    measure_.nosepiece.CurrentObjective = index;
    if (objective_chosen_) objective_chosen_(index);
  }
}

QStringList AppToolbarSources::Targets() const {
  QStringList names;
  for (const std::u16string& name : targets_.names()) names << QStringOfUnits(name);
  return names;
}

void AppToolbarSources::SetCurrentMagnification(int index) {
  if (index == -1 || (index >= 0 && index < magnifications_.Count())) magnifications_.current = index;
}

// Qualified because the member's name hides the free function.
void AppToolbarSources::SetCurrentUnit(int index) { kestrix::SetCurrentUnit(measure_, index); }

}  // namespace kestrix
