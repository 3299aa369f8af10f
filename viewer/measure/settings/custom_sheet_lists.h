// What the user adds to the measurement sheet: custom columns (".jco"), custom rows
// (".jro", with the statistic rows generated in front of them from the options and
// never stored) and custom calculations, scripts that fill one column for one kind
// of row (".jlu"). Records refer to each other by GUID text.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "label_presets.h"
#include "preset_container.h"

namespace kestrix {

struct CustomColumnType {
  std::string guid;
  QString name;
  bool shown = false;  // part of the measurement list's layout (not stored)
  friend bool operator==(const CustomColumnType&, const CustomColumnType&) = default;
};

struct CustomRowType {
  std::string guid;
  QString name;
  friend bool operator==(const CustomRowType&, const CustomRowType&) = default;
};

struct CustomCalculation {
  ValueKind kind = ValueKind::kReal;
  std::string guid;
  std::string code;            // the script, UTF-8
  int32_t column = 0;          // built-in column kind, or 0 for customColumn
  int32_t objectType = 0;      // measurement type; 44 a user type, 0 a custom row
  std::string customColumn;    // GUID texts of the records referred to; empty: none
  std::string userType;
  std::string customRow;
  // Fills a column: a custom one or a built-in one.
  bool FillsColumn() const { return !customColumn.empty() || column != 0; }
  friend bool operator==(const CustomCalculation&, const CustomCalculation&) = default;
};

using CustomColumnList = std::optional<std::vector<CustomColumnType>>;
using CustomRowList = std::optional<std::vector<CustomRowType>>;
using CustomCalculationList = std::optional<std::vector<CustomCalculation>>;

inline constexpr int32_t kUserTypeObject = 44;  // a calculation's object type for a user type
inline constexpr int32_t kCustomRowObject = 0;  // ... for a custom row

// The built-in columns a calculation may fill, and the types it may apply to directly.
std::span<const int32_t> CalculationColumns();
std::span<const int32_t> CalculationObjectTypes();

// The statistic rows: GUID text, name key and option, in list order (count first).
struct StatisticRow {
  const char* guid;
  const char* name_key;
  const char* option;
};
inline constexpr std::array<StatisticRow, 6> kStatisticRows = {{
    {"d03e285c-b110-44b0-b434-d05b24832546", "ids_count", "StaCount"},
    {"90b9e544-33fa-4be6-9a79-63098687fa88", "ids_mean", "StaMean"},
    {"cdf723dc-2708-47a8-8984-bbbefc1d9f22", "ids_max", "StaMax"},
    {"7b6ece56-a36c-405a-8187-4b28217d3969", "ids_min", "StaMin"},
    {"33b6c512-a57c-4175-832f-992eb2e25234", "ids_starddev", "StaPopulation"},
    {"d310811c-a204-46aa-bfa1-ad206415bd74", "ids_samstarddev", "StaSample"},
}};
// Which statistic rows are on, in the order of kStatisticRows.
using StatisticOptions = std::array<bool, 6>;

bool IsStatisticRowGuid(std::string_view guid);
// Inserts the enabled statistic rows at the front of `rows` (count first).
void AddStatisticRows(std::vector<CustomRowType>& rows, const StatisticOptions& options);
// Removes every statistic row and adds the enabled ones; absent when nothing is left.
void SyncStatisticRows(CustomRowList& rows, const StatisticOptions& options);

PresetRead ParseCustomColumns(std::vector<CustomColumnType>& target, std::span<const uint8_t> bytes);
PresetRead ParseCustomRows(std::vector<CustomRowType>& target, std::span<const uint8_t> bytes);
// References resolve against the lists given (absent lists resolve nothing).
struct CalculationTargets {
  const UserMeasureTypeList& user_types;
  const CustomColumnList& columns;
  const CustomRowList& rows;
};
PresetRead ParseLuaScripts(std::vector<CustomCalculation>& target, std::span<const uint8_t> bytes,
                           const CalculationTargets& targets);

Json CustomColumnsToJson(const std::vector<CustomColumnType>& list);
Json CustomRowsToJson(const std::vector<CustomRowType>& list);
Json LuaScriptsToJson(const std::vector<CustomCalculation>& list);

void LoadCustomColumnFile(CustomColumnList& list, const QString& path, SettingsFileReport* report);
bool SaveCustomColumnFile(const CustomColumnList& list, const QString& path, SettingsFileReport* report);
// Ends with SyncStatisticRows.
void LoadCustomRowFile(CustomRowList& list, const StatisticOptions& options, const QString& path,
                       SettingsFileReport* report);
// Writes the custom rows only; deletes the file when there are none.
bool SaveCustomRowFile(const CustomRowList& list, const QString& path, SettingsFileReport* report);
void LoadLuaScriptFile(CustomCalculationList& list, const CalculationTargets& targets, const QString& path,
                       SettingsFileReport* report);
bool SaveLuaScriptFile(const CustomCalculationList& list, const QString& path, SettingsFileReport* report);

}  // namespace kestrix
