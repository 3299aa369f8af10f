// The lists of the main toolbar's combo boxes and what choosing in them means, over
// the calibration, units and target tables (owned by the measurement settings and
// the calibration lists; read here as plain data).
#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "measure/settings/objective_turret.h"
#include "measure/settings/units_table.h"

namespace kestrix {

struct Magnification {
  QString name;
  QString unit;
};
inline constexpr int kMaxMagnifications = 1024;

struct CalibrationTables {
  NosepieceTable nosepiece;
  int current_objective = -1;  // index into nosepiece.vec
  std::vector<Magnification> magnifications;  // the list ends at the first empty name
  int current_magnification = -1;
};

// The toolbar's read-only view of the live units table.
struct UnitsTable {
  std::array<UnitEntry, kUnitCount> entries{};
  int current = 0;
};

// Calibration combo: objectives (when the nosepiece table is active), magnification
// names, then `na`.
QStringList CalibrationItems(const CalibrationTables& tables, const QString& na);
// The item to select.
int CalibrationSelection(const CalibrationTables& tables);
// What choosing item `item` makes current: an objective, or a magnification index
// (-1 for the "not available" item and items past the list).
struct CalibrationChoice {
  bool objective = false;
  int index = -1;
};
CalibrationChoice ChooseCalibration(const CalibrationTables& tables, int item);
// The unit text of the current calibration (empty: none).
QString CurrentCalibrationUnit(const CalibrationTables& tables);

// Unit combo: entry 0, then each following entry in use, as "name (abbreviation)"
// when the two differ; item i is unit i.
QStringList UnitItems(const UnitsTable& units);
// The unit entry (1..23, in use) whose abbreviation equals `unit` exactly (the last
// such entry).
std::optional<int> UnitByAbbreviation(const UnitsTable& units, const QString& unit);

// Astronomy target combo: the target names then `na`; "NA" or an unknown name
// selects the last item; choosing an item past the names gives "NA".
inline constexpr char kNoTarget[] = "NA";
QStringList TargetItems(const QStringList& targets, const QString& na);
int TargetSelection(const QStringList& targets, const QString& current);
QString ChooseTarget(const QStringList& targets, int item);

// Image-type combo: text keys and the English names stored in the profile.
inline constexpr std::array<const char*, 5> kImageTypeKeys = {"ids_lightf", "ids_biasf", "ids_darkf",
                                                              "ids_flatf", "ids_tricolor"};
inline constexpr char kDefaultImageType[] = "Light Frame";
// The item whose text equals the stored one, else the first.
int ImageTypeSelection(const QStringList& items, const QString& stored);

// The zoom combo's fixed items.
inline constexpr std::array<const char*, 12> kZoomItems = {"10%",  "20%",  "25%",  "33%",  "50%",  "67%",
                                                           "75%",  "100%", "150%", "200%", "300%", "400%"};

}  // namespace kestrix
