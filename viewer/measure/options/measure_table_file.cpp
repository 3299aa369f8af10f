/*
 * Turns the preset lists and the column layout into one table and back. For writing, each list
 * becomes the bytes of its own preset file, stored as a JSON array of numbers beside three slot
 * arrays. For reading, everything is parsed into a local candidate; the helpers throw a Refusal at
 * the first bad part and ReadMeasureTable turns it into a result. ImportMeasureTable changes the
 * live lists and layout only after that succeeds, then saves the preset files and has the panes
 * rebuilt.
 */
#include "measure_table_file.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <set>

#include "screen_dpi.h"

namespace kestrix {

namespace {

using Entries = std::array<uint32_t, kLayoutSlots>;

// The five embedded lists: their member name and what the reason calls them.
constexpr char kUserTypesKey[] = "meatype";
constexpr char kColumnsKey[] = "coltype";
constexpr char kRowsKey[] = "rowtype";
constexpr char kCalculationsKey[] = "luaobj";
constexpr char kColumnPresetsKey[] = "colpreset";

// The cast to uint8_t keeps bytes above 127 positive: 0xFF becomes 255. Where char is signed it
// would otherwise be written as -1, which MemberBytes refuses.
Json ByteArray(const std::string& bytes) {
  Json array = Json::array();
  for (const char c : bytes) array.push_back(uint8_t(c));
  return array;
}

// An absent list is written as an empty array, which EmbeddedList turns back into an absent list.
template <class List, class ToBytes>
Json ListBytes(const List& list, ToBytes to_bytes) {
  return list ? ByteArray(to_bytes(*list)) : Json::array();
}

// A slot's id as the registry stores it; a custom column no longer in the list is 0.
uint32_t RegistryId(const ColumnKey& id, const CustomColumnList& columns) {
  // A built-in id is stored as it is. A custom one is stored as its position in the list with the
  // custom bit set, so the first column gives 2147483648 and the second 2147483649. The number has
  // a meaning only together with the column list of the same table.
  if (!id.IsCustom()) return uint32_t(id.builtin);
  if (!columns) return 0;
  const auto it = std::ranges::find_if(*columns, [&id](const CustomColumnType& c) { return c.guid == id.custom; });
  return it == columns->end() ? 0 : kCustomColumnBit | uint32_t(it - columns->begin());
}

// Thrown by Refuse and caught in ReadMeasureTable. It does not derive from std::exception, so a
// handler for that type would not catch it.
struct Refusal {
  QString reason;
};

// Being noreturn, it lets callers go on as if the check had passed, as Member does when it
// dereferences the iterator.
[[noreturn]] void Refuse(QString reason) { throw Refusal{std::move(reason)}; }

QString Quoted(const char* key) { return QStringLiteral("'%1'").arg(QLatin1String(key)); }

// The reference points into `object`, which has to outlive it. Callers may rely on an array, but
// not on its length or on the type of its entries.
const Json& Member(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) Refuse(Quoted(key) + QStringLiteral(" is missing"));
  if (!it->is_array()) Refuse(Quoted(key) + QStringLiteral(" is not an array"));
  return *it;
}

// One of the 128-entry arrays: unsigned 32-bit numbers only.
Entries SlotEntries(const Json& object, const char* key) {
  const Json& array = Member(object, key);
  // The length is checked before the loop, so that each index below is valid.
  if (array.size() != kLayoutSlots)
    Refuse(QStringLiteral("%1 holds %2 entries, not %3").arg(Quoted(key)).arg(array.size()).arg(kLayoutSlots));
  Entries out{};
  for (size_t i = 0; i < kLayoutSlots; ++i) {
    const Json& v = array[i];
    // The type is tested before the value is read. -3 is refused as a signed number, and
    // 4294967296 is refused because it would become 0 in the cast. The reason counts entries from
    // 1, so index 4 is reported as entry 5.
    if (!v.is_number_unsigned() || v.get<uint64_t>() > UINT32_MAX)
      Refuse(QStringLiteral("%1 entry %2 is not an unsigned 32-bit number").arg(Quoted(key)).arg(i + 1));
    out[i] = uint32_t(v.get<uint64_t>());
  }
  return out;
}

// The reverse of ByteArray. The string may hold zero bytes, so its size counts and not a
// terminator.
std::string MemberBytes(const Json& object, const char* key) {
  const Json& array = Member(object, key);
  std::string out;
  out.reserve(array.size());
  for (const Json& v : array) {
    if (!v.is_number_unsigned() || v.get<uint64_t>() > 255) Refuse(Quoted(key) + QStringLiteral(" is not an array of bytes"));
    out.push_back(char(v.get<uint64_t>()));
  }
  return out;
}

// An embedded list: none when its array is empty or gives no records; any other
// outcome than a clean parse refuses the table.
template <class Record, class Parse>
std::optional<std::vector<Record>> EmbeddedList(const Json& object, const char* key, const char* what, Parse parse) {
  const std::string bytes = MemberBytes(object, key);
  if (bytes.empty()) return std::nullopt;
  std::vector<Record> records;
  const PresetRead read = parse(records, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  // The reason of the parser is added in brackets if it gave one; an outcome without a reason
  // still refuses the table.
  if (!read.parsed()) {
    QString reason = QStringLiteral("%1 is not a preset of %2").arg(Quoted(key), QLatin1String(what));
    if (!read.reason.isEmpty()) reason += QStringLiteral(" (%1)").arg(read.reason);
    Refuse(reason);
  }
  if (records.empty()) return std::nullopt;
  return records;
}

// Lists the failures from index `from` on, one per line. The import uses this to leave out
// failures that were in the report before it began.
QString FailedWrites(const SettingsFileReport& report, size_t from) {
  QStringList lines;
  for (size_t i = from; i < report.unwritten.size(); ++i)
    lines << QStringLiteral("%1: %2").arg(report.unwritten[i].path, report.unwritten[i].reason);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

std::string MeasureTableBytes(const UserMeasureTypeList& user_types, const CustomColumnList& columns,
                              const CustomRowList& rows, const CustomCalculationList& calculations,
                              const ColumnPresetList& column_presets, const MeasureListLayout& layout) {
  Json table = Json::object();
  table[kUserTypesKey] = ListBytes(user_types, [](const auto& l) {
    return PresetFileBytes(kUserTypesFile, UserMeasureTypesToJson(l));
  });
  table[kColumnsKey] =
      ListBytes(columns, [](const auto& l) { return PresetFileBytes(kCustomColumnsFile, CustomColumnsToJson(l)); });
  // The statistic rows travel with the custom rows.
  table[kRowsKey] = ListBytes(rows, [](const auto& l) { return PresetFileBytes(kCustomRowsFile, CustomRowsToJson(l)); });
  table[kCalculationsKey] =
      ListBytes(calculations, [](const auto& l) { return PresetFileBytes(kCalculationsFile, LuaScriptsToJson(l)); });
  table[kColumnPresetsKey] = ListBytes(column_presets, [](const auto& l) { return SerializeColumnPresets(l); });
  Json order = Json::array(), visible = Json::array(), width = Json::array();
  for (size_t i = 0; i < kLayoutSlots; ++i) {
    // Slot 0 is always written as 0. A custom column missing from the list also gives 0, but its
    // visible flag and width are still written, so the three arrays keep the same length.
    order.push_back(i == 0 ? 0u : RegistryId(layout.ids[i], columns));
    visible.push_back(layout.visible[i]);
    width.push_back(layout.widths[i]);
  }
  table["order"] = std::move(order);
  table["visible"] = std::move(visible);
  table["width"] = std::move(width);
  std::string out(reinterpret_cast<const char*>(kMeasureTableFile.guid.data()), kMeasureTableFile.guid.size());
  // The indent -1 gives one line without spaces, and text stays UTF-8 instead of being escaped.
  // With `replace`, an invalid UTF-8 sequence in a string is substituted; the default handler
  // would throw.
  out += table.dump(-1, ' ', false, Json::error_handler_t::replace);
  return out;
}

MeasureTableResult ReadMeasureTable(std::span<const uint8_t> bytes, int dpi, MeasureTableContents* out) {
  Json table;
  const PresetRead read = ParsePresetValue(kMeasureTableFile, bytes, &table);
  // Two outcomes share one message for the user. The second is recognised by its text, so the
  // wording has to stay the same here and in the parser.
  if (read.outcome == PresetRead::Outcome::kIgnored || read.reason == QLatin1String("wrong file kind"))
    return {false, QStringLiteral("not a measure table file")};
  if (!read.parsed()) return {false, read.reason};
  if (!table.is_object()) return {false, QStringLiteral("not a measure table file: the JSON is not an object")};
  // Everything that may call Refuse stays inside this block, since nothing further out catches a
  // Refusal.
  try {
    const Entries order_read = SlotEntries(table, "order");
    const Entries visible = SlotEntries(table, "visible");
    const Entries widths = SlotEntries(table, "width");
    MeasureTableContents c;
    // Calculations refer to the table's own rows, types and columns.
    c.rows = EmbeddedList<CustomRowType>(table, kRowsKey, "custom rows", ParseCustomRows);
    c.user_types = EmbeddedList<UserMeasureType>(table, kUserTypesKey, "measurement types", ParseUserMeasureTypes);
    c.columns = EmbeddedList<CustomColumnType>(table, kColumnsKey, "custom columns", ParseCustomColumns);
    if (c.columns) {
      std::set<std::string> guids;
      for (const CustomColumnType& column : *c.columns) {
        // Columns are looked up by guid and the first match wins, so a second column with the same
        // guid could not be told apart in the layout.
        if (!guids.insert(column.guid).second) Refuse(Quoted(kColumnsKey) + QStringLiteral(" holds one column twice"));
      }
    }
    // Built from the candidate's lists and not the live ones, so the rows, types and columns have
    // to be read before the calculations.
    const CalculationTargets targets{c.user_types, c.columns, c.rows};
    c.calculations = EmbeddedList<CustomCalculation>(
        table, kCalculationsKey, "calculations",
        [&targets](std::vector<CustomCalculation>& list, std::span<const uint8_t> b) {
          return ParseLuaScripts(list, b, targets);
        });
    c.column_presets = EmbeddedList<ColumnPreset>(table, kColumnPresetsKey, "column presets", ParseColumnPresets);
    Entries order = order_read;
    // In a built-in slot, 0 means the column that belongs there: order[5] = 0 becomes 5. Slot 0 is
    // skipped because its own number is 0 already, and slots from kBuiltInColumnCount on keep 0 as
    // empty.
    for (uint32_t i = 1; i < uint32_t(kBuiltInColumnCount); ++i) {
      if (order[i] == 0) order[i] = i;
    }
    if (!ApplyMeasureListLayout(c.layout, order, widths, visible, c.columns, dpi))
      Refuse(QStringLiteral("'order' does not fit the table's columns"));
    // Titles are not part of the table. They are worked out from the ids and the columns just
    // read, so this has to follow the layout.
    ResolveMeasureListTitles(c.layout, c.columns);
    *out = std::move(c);
  } catch (const Refusal& r) {
    // The candidate is local and `out` is assigned as the last step, so there is nothing to undo
    // here.
    return {false, r.reason};
  }
  return {true, {}};
}

MeasureTableResult ExportMeasureTable(const MeasurementState& state, const MeasureListLayout& layout,
                                      const QString& path) {
  // The lists come from the live state, but the layout is the caller's, so a page can export an
  // arrangement it has not applied yet.
  const MeasurementPresets& p = state.presets;
  const std::string bytes = MeasureTableBytes(p.UserMeasureTypeList, p.CustomColumnList, p.CustomRowList,
                                              p.CustomCalculationList, p.ColumnPresetList, layout);
  SettingsFileReport report;
  if (!WriteSettingsFile(path, bytes, &report)) return {false, FailedWrites(report, 0)};
  return {true, {}};
}

MeasureTableResult ImportMeasureTable(MeasurementState& state, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {false, QStringLiteral("cannot be opened: %1").arg(file.errorString())};
  // Turns a large file away before memory is taken for it.
  if (file.size() > kMaxSettingsFileBytes)
    return {false, QStringLiteral("larger than %1 bytes").arg(kMaxSettingsFileBytes)};
  // Asks for one byte more than allowed. If the file has grown since size() was called, that extra
  // byte shows up in the second check instead of being cut off silently.
  const QByteArray bytes = file.read(kMaxSettingsFileBytes + 1);
  if (bytes.size() > kMaxSettingsFileBytes)
    return {false, QStringLiteral("larger than %1 bytes").arg(kMaxSettingsFileBytes)};

  // The widths the user dragged belong to the live layout the table may be refused over.
  if (state.panes) state.panes->SaveColumnWidths();
  CacheScreenDpi();
  MeasureTableContents c;
  const MeasureTableResult read = ReadMeasureTable(
      std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), ScreenDpiX, &c);
  // Up to here no list and no layout slot has been replaced by the table. Past this line there is
  // no way back, even if a file cannot be written.
  if (!read.ok) return read;

  MeasurementPresets& p = state.presets;
  p.CustomRowList = std::move(c.rows);
  // The options are stored as integers, and anything but 0 counts as on. The table may carry the
  // statistic rows of another installation, and the sync brings them in line with the options
  // here.
  StatisticOptions statistics{};
  for (size_t i = 0; i < statistics.size(); ++i) statistics[i] = state.defaults.statistics[i] != 0;
  SyncStatisticRows(p.CustomRowList, statistics);
  p.UserMeasureTypeList = std::move(c.user_types);
  p.CustomColumnList = std::move(c.columns);
  p.CustomCalculationList = std::move(c.calculations);
  p.ColumnPresetList = std::move(c.column_presets);
  state.layout = std::move(c.layout);

  // The report may already hold earlier failures, so its length is noted to tell this import's
  // failures from those.
  const size_t before = state.file_report.unwritten.size();
  SettingsFileReport* report = &state.file_report;
  // Saved after all lists are in place, and each save is tried even if one before it failed.
  SaveCustomRowFile(p.CustomRowList, state.files.PathOf(kCustomRowsFile.extension), report);
  SaveUserMeasureTypeFile(p.UserMeasureTypeList, state.files.PathOf(kUserTypesFile.extension), report);
  SaveCustomColumnFile(p.CustomColumnList, state.files.PathOf(kCustomColumnsFile.extension), report);
  SaveLuaScriptFile(p.CustomCalculationList, state.files.PathOf(kCalculationsFile.extension), report);
  SaveColumnPresetFile(p.ColumnPresetList, state.files.PathOf(kColumnPresetsFile.extension), report);

  if (state.panes) {
    state.panes->CreateColumns();
    state.panes->ResetMeasureRows();
  }
  // `ok` stays true, because the lists are in use; the reason only tells which files do not match
  // them.
  if (state.file_report.unwritten.size() > before)
    return {true, QStringLiteral("imported, but not saved:\n") + FailedWrites(state.file_report, before)};
  return {true, {}};
}

}  // namespace kestrix
