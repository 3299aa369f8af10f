/*
 * Loads, checks and saves the user's custom columns, rows and calculation scripts, and keeps
 * generated statistic rows apart from stored ones. Each parser reads JSON records and then drops
 * incomplete ones. Calculations point at columns, rows and user types by GUID, resolved while
 * reading, so those lists must be loaded first. Statistic rows are put in front of the custom rows
 * after a load and filtered out before a save.
 */
#include "custom_sheet_lists.h"

#include <algorithm>

#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr int32_t kColumns[] = {3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
// 0 and 44 are absent: KeepCalculation handles custom rows and user types separately, because they
// need a resolved reference.
constexpr int32_t kObjectTypes[] = {2,  3,  4,  5,  19, 20, 27, 28, 29, 30, 6,  33, 7,  32, 31, 8,  34, 40, 10,
                                    23, 11, 18, 12, 13, 14, 15, 16, 17, 21, 22, 24, 25, 35, 36, 37, 38, 42, 43};
// This is the text "null", not a JSON null, so the field stays a string for RequiredString. It
// resolves to nothing as long as no record has that GUID.
constexpr const char kNoReference[] = "null";

template <class Record>
Record ReadNamedRecord(const Json& v) {
  RequireObject(v);
  // Fields beyond guid and name keep their defaults, so a column read from a file starts with
  // `shown` false.
  Record r;
  r.guid = RequiredString(v, "guid");
  r.name = Utf8ToWide(RequiredString(v, "name"));
  return r;
}

template <class Record>
void DropUnnamed(std::vector<Record>& list) {
  std::erase_if(list, [](const Record& r) { return r.name.isEmpty() || r.guid.empty(); });
}

template <class Record>
Json NamedRecordsToJson(const std::vector<Record>& list) {
  Json array = Json::array();
  for (const Record& r : list) array.push_back({{"guid", r.guid}, {"name", WideToUtf8(r.name)}});
  return array;
}

// The GUID text of the first record of `list` with the given one; empty when none.
template <class List>
std::string Resolve(const List& list, const std::string& guid) {
  // An empty result stands for both an absent list and an unknown GUID; KeepCalculation then drops
  // a calculation that needed the reference.
  if (!list) return {};
  const auto it = std::ranges::find_if(*list, [&guid](const auto& r) { return r.guid == guid; });
  return it == list->end() ? std::string() : it->guid;
}

bool Contains(std::span<const int32_t> values, int32_t v) { return std::ranges::find(values, v) != values.end(); }

// Run this after references are resolved. Column 7 is refused because it is not in kColumns, and
// column 0 passes only with a custom column found.
bool KeepCalculation(const CustomCalculation& c) {
  if (c.guid.empty() || c.code.empty()) return false;
  if (!(Contains(kColumns, c.column) || (c.column == 0 && !c.customColumn.empty()))) return false;
  // 44 and 0 are tested first, since the lookup in kObjectTypes would refuse both.
  if (c.objectType == kUserTypeObject) return !c.userType.empty();
  if (c.objectType == kCustomRowObject) return !c.customRow.empty();
  return Contains(kObjectTypes, c.objectType);
}

}  // namespace

std::span<const int32_t> CalculationColumns() { return kColumns; }
std::span<const int32_t> CalculationObjectTypes() { return kObjectTypes; }

bool IsStatisticRowGuid(std::string_view guid) {
  return std::ranges::any_of(kStatisticRows, [guid](const StatisticRow& r) { return guid == r.guid; });
}

void AddStatisticRows(std::vector<CustomRowType>& rows, const StatisticOptions& options) {
  // Collected first and inserted in one go, which keeps the order of kStatisticRows. With only the
  // first and third options on, the result is count, max, then the old rows.
  std::vector<CustomRowType> front;
  for (size_t i = 0; i < kStatisticRows.size(); ++i) {
    if (options[i]) front.push_back({kStatisticRows[i].guid, xlate_qstring(kStatisticRows[i].name_key)});
  }
  rows.insert(rows.begin(), front.begin(), front.end());
}

void SyncStatisticRows(CustomRowList& rows, const StatisticOptions& options) {
  if (rows) {
    // Old statistic rows go first, so repeated calls do not pile them up.
    std::erase_if(*rows, [](const CustomRowType& r) { return IsStatisticRowGuid(r.guid); });
    if (rows->empty()) rows.reset();
  }
  // Leaving here keeps an absent list absent; continuing would make it an empty one.
  if (std::ranges::none_of(options, [](bool on) { return on; })) return;
  if (!rows) rows.emplace();
  AddStatisticRows(*rows, options);
}

PresetRead ParseCustomColumns(std::vector<CustomColumnType>& target, std::span<const uint8_t> bytes) {
  const PresetRead read =
      ParsePresetRecords<CustomColumnType>(kCustomColumnsFile, bytes, ReadNamedRecord<CustomColumnType>, target);
  DropUnnamed(target);
  return read;
}

PresetRead ParseCustomRows(std::vector<CustomRowType>& target, std::span<const uint8_t> bytes) {
  const PresetRead read =
      ParsePresetRecords<CustomRowType>(kCustomRowsFile, bytes, ReadNamedRecord<CustomRowType>, target);
  DropUnnamed(target);
  // Statistic rows are made from the options, never read.
  std::erase_if(target, [](const CustomRowType& r) { return IsStatisticRowGuid(r.guid); });
  return read;
}

PresetRead ParseLuaScripts(std::vector<CustomCalculation>& target, std::span<const uint8_t> bytes,
                           const CalculationTargets& targets) {
  const auto read_one = [&targets](const Json& v) {
    RequireObject(v);
    CustomCalculation c;
    c.guid = RequiredString(v, "guid");
    c.column = RequiredInt(v, "mtype");
    c.kind = ValueKindFromJson(RequiredMember(v, "e"));
    c.objectType = MeasureTypeFromJson(RequiredMember(v, "draw"));
    // `mguid` and `rguid` are required only for the matching object type, and `cguid` only when
    // the column is 0. Otherwise the field is not looked at and the reference stays empty.
    if (c.objectType == kUserTypeObject) c.userType = Resolve(targets.user_types, RequiredString(v, "mguid"));
    else if (c.objectType == kCustomRowObject) c.customRow = Resolve(targets.rows, RequiredString(v, "rguid"));
    if (c.column == 0) c.customColumn = Resolve(targets.columns, RequiredString(v, "cguid"));
    c.code = RequiredString(v, "code");
    return c;
  };
  const PresetRead read = ParsePresetRecords<CustomCalculation>(kCalculationsFile, bytes, read_one, target);
  // With no custom column list, for instance, a script with mtype 0 has an empty customColumn and
  // is dropped.
  std::erase_if(target, [](const CustomCalculation& c) { return !KeepCalculation(c); });
  return read;
}

Json CustomColumnsToJson(const std::vector<CustomColumnType>& list) { return NamedRecordsToJson(list); }
Json CustomRowsToJson(const std::vector<CustomRowType>& list) { return NamedRecordsToJson(list); }

Json LuaScriptsToJson(const std::vector<CustomCalculation>& list) {
  const auto ref = [](const std::string& guid) { return guid.empty() ? std::string(kNoReference) : guid; };
  Json array = Json::array();
  for (const CustomCalculation& c : list) {
    array.push_back({{"cguid", ref(c.customColumn)},
                     {"code", c.code},
                     {"draw", MeasureTypeToJson(c.objectType)},
                     {"e", ValueKindToJson(c.kind)},
                     {"guid", c.guid},
                     {"mguid", ref(c.userType)},
                     {"mtype", c.column},
                     {"rguid", ref(c.customRow)}});
  }
  return array;
}

void LoadCustomColumnFile(CustomColumnList& list, const QString& path, SettingsFileReport* report) {
  LoadPresetList(list, path, report, ParseCustomColumns);
}

bool SaveCustomColumnFile(const CustomColumnList& list, const QString& path, SettingsFileReport* report) {
  return SavePresetList(list, kCustomColumnsFile, path, report, CustomColumnsToJson);
}

void LoadCustomRowFile(CustomRowList& list, const StatisticOptions& options, const QString& path,
                       SettingsFileReport* report) {
  LoadPresetList(list, path, report, ParseCustomRows);
  // Enabled statistic rows are added even when the load yields no custom rows.
  SyncStatisticRows(list, options);
}

bool SaveCustomRowFile(const CustomRowList& list, const QString& path, SettingsFileReport* report) {
  // Filtering a copy leaves the caller's list with its statistic rows. An absent list stays
  // absent, and one holding only statistic rows becomes empty.
  std::optional<std::vector<CustomRowType>> custom;
  if (list) {
    custom.emplace();
    std::ranges::copy_if(*list, std::back_inserter(*custom),
                         [](const CustomRowType& r) { return !IsStatisticRowGuid(r.guid); });
  }
  return SavePresetList(custom, kCustomRowsFile, path, report, CustomRowsToJson);
}

void LoadLuaScriptFile(CustomCalculationList& list, const CalculationTargets& targets, const QString& path,
                       SettingsFileReport* report) {
  // The loader's parser takes only a list and bytes, so the lambda supplies the targets.
  LoadPresetList(list, path, report, [&targets](std::vector<CustomCalculation>& fresh, std::span<const uint8_t> b) {
    return ParseLuaScripts(fresh, b, targets);
  });
}

bool SaveLuaScriptFile(const CustomCalculationList& list, const QString& path, SettingsFileReport* report) {
  return SavePresetList(list, kCalculationsFile, path, report, LuaScriptsToJson);
}

}  // namespace kestrix
