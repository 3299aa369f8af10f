/*
 * Translates between the tables behind the toolbar's combo boxes and the rows those boxes show.
 * The calibration list holds the active nosepiece's objectives, then the magnifications, then a
 * "not available" row. CalibrationItems, CalibrationSelection and ChooseCalibration all rely on
 * that order, so a change to one must be made in the others. Nothing here alters the tables;
 * results are returned to the caller.
 */
#include "toolbar_combos.h"

namespace kestrix {
namespace {

// The magnification names shown: up to the first empty one, at most the table size.
int ShownMagnifications(const CalibrationTables& tables) {
  // Names "10x", "20x", "", "40x" give 2: the entry after the gap is not shown.
  int count = 0;
  const int size = int(std::min<size_t>(tables.magnifications.size(), kMaxMagnifications));
  while (count < size && !tables.magnifications[size_t(count)].name.isEmpty()) ++count;
  return count;
}

// An inactive nosepiece counts as 0 even if it holds objectives, so the magnifications then start
// at row 0.
int ObjectiveCount(const CalibrationTables& tables) {
  return tables.nosepiece.IsActive() ? int(tables.nosepiece.vec.size()) : 0;
}

bool ValidObjective(const CalibrationTables& tables) {
  const int current = tables.current_objective;
  return tables.nosepiece.IsActive() && current >= 0 && current < int(tables.nosepiece.vec.size());
}

// Checks the current entry's own name, not the ones before it, so an entry after a gap still
// passes.
bool ValidMagnification(const CalibrationTables& tables) {
  const int current = tables.current_magnification;
  return current >= 0 && current < kMaxMagnifications && current < int(tables.magnifications.size()) &&
         !tables.magnifications[size_t(current)].name.isEmpty();
}

}  // namespace

QStringList CalibrationItems(const CalibrationTables& tables, const QString& na) {
  QStringList items;
  if (tables.nosepiece.IsActive()) {
    for (const Objective& o : tables.nosepiece.vec) items << o.name;
  }
  for (int i = 0; i < ShownMagnifications(tables); ++i) items << tables.magnifications[size_t(i)].name;
  items << na;
  return items;
}

int CalibrationSelection(const CalibrationTables& tables) {
  // A valid objective takes precedence over the magnification. Objectives come first, so its index
  // is also its row.
  if (ValidObjective(tables)) return tables.current_objective;
  const int na_item = ObjectiveCount(tables) + ShownMagnifications(tables);
  // A current entry behind an empty name is not in the list: "not available".
  if (!ValidMagnification(tables) || tables.current_magnification >= ShownMagnifications(tables)) return na_item;
  // With 3 objectives and current magnification 1 this is row 4.
  return ObjectiveCount(tables) + tables.current_magnification;
}

CalibrationChoice ChooseCalibration(const CalibrationTables& tables, int item) {
  const int objectives = ObjectiveCount(tables);
  if (item >= 0 && item < objectives) return {true, item};
  // With 3 objectives and 2 magnifications, row 4 gives magnification 1, while row 5, "not
  // available", gives index 2 and so -1.
  const int index = item - objectives;
  if (index < 0 || index >= ShownMagnifications(tables)) return {false, -1};
  return {false, index};
}

// Follows the precedence of CalibrationSelection; the unit is empty when neither current index is
// valid.
QString CurrentCalibrationUnit(const CalibrationTables& tables) {
  if (ValidObjective(tables)) return tables.nosepiece.vec[size_t(tables.current_objective)].unit;
  if (ValidMagnification(tables)) return tables.magnifications[size_t(tables.current_magnification)].unit;
  return {};
}

QStringList UnitItems(const UnitsTable& units) {
  // Entry 0 is listed whether or not it is in use. Stopping at the first unused entry keeps each
  // row number equal to its unit index.
  QStringList items{units.entries[0].name};
  for (int i = 1; i < kUnitCount && units.entries[size_t(i)].inUse; ++i) {
    const UnitEntry& u = units.entries[size_t(i)];
    items << (u.name == u.abbreviation ? u.name : u.name + " (" + u.abbreviation + ")");
  }
  return items;
}

std::optional<int> UnitByAbbreviation(const UnitsTable& units, const QString& unit) {
  // Every match is made current in turn, so the last one stays.
  std::optional<int> found;
  if (unit.isEmpty()) return found;
  // Starts at 1, so entry 0 is never the match.
  for (int i = 1; i < kUnitCount; ++i) {
    const UnitEntry& u = units.entries[size_t(i)];
    if (u.inUse && u.abbreviation == unit) found = i;
  }
  return found;
}

QStringList TargetItems(const QStringList& targets, const QString& na) { return QStringList(targets) << na; }

int TargetSelection(const QStringList& targets, const QString& current) {
  // The no-target marker selects the last row even if a target has that very name. With 3 targets
  // that is row 3, where TargetItems puts the "not available" text.
  const qsizetype at = current == QLatin1String(kNoTarget) ? -1 : targets.indexOf(current);
  return at < 0 ? int(targets.size()) : int(at);
}

QString ChooseTarget(const QStringList& targets, int item) {
  // The reverse of TargetSelection: the row after the last target, or -1 for no selection, gives
  // the marker.
  return item >= 0 && item < targets.size() ? targets[item] : QString(kNoTarget);
}

int ImageTypeSelection(const QStringList& items, const QString& stored) {
  // An unknown stored value falls back to the first row, and an empty list gives 0 as well.
  const qsizetype at = items.indexOf(stored);
  return at < 0 ? 0 : int(at);
}

}  // namespace kestrix
