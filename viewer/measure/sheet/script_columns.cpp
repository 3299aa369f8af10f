/*
 * Runs the user's Lua column scripts and turns their results into cell texts, numbers and property
 * rows. For an object or a combination, the column key is matched to a definition in the presets,
 * its script runs over the member objects, and the outcome goes into that object's or
 * combination's valueCache, from which the cell is read. The cache holds the whole text, which is
 * cut to the cell's limit on reading. A layer's statistic script is not cached and runs on each
 * call. A failed run stores nothing, so it is tried again on the next request.
 */
#include "script_columns.h"

#include <algorithm>
#include <vector>

#include "combination.h"
#include "layer.h"
#include "lua_values.h"
#include "measurement_module.h"
#include "property_set.h"
#include "row_model.h"
#include "units_table.h"
#include "value_formats.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Counted in UTF-16 units, as QString sizes are, so a character outside the basic plane takes two
// of them.
constexpr int kCellTextLimit = 127;

const CustomCalculationList& DefinitionsOf(const Mobj& object) {
  return object.Settings().presets.CustomCalculationList;
}

// Null both for an empty combination and for a first member that is not an Mobj; in either case
// there are no settings to look definitions up in.
const Mobj* FirstMember(const CCombination& c) {
  return c.members.empty() ? nullptr : dynamic_cast<const Mobj*>(c.members.front());
}

// Text within the cell's limit, never ending inside a surrogate pair.
QString CutToCell(QString text) {
  if (text.size() <= kCellTextLimit) return text;
  qsizetype n = kCellTextLimit;
  // With a pair at indexes 126 and 127, n starts at 127 and at(126) is the high half, so n drops
  // to 126 and the whole pair goes.
  if (text.at(n - 1).isHighSurrogate()) --n;
  text.truncate(n);
  return text;
}

}  // namespace

// A custom column wins when both are set. The two Find...Definition functions turn down a zero
// key, so a definition that names no column is not matched by accident.
ColumnKey ColumnOf(const CustomCalculation& definition) {
  return definition.customColumn.empty() ? ColumnKey::BuiltIn(definition.column)
                                         : ColumnKey::Custom(definition.customColumn);
}

QString ScriptValueToText(const MeasurementState& settings, const CustomCalculation& definition,
                          const LuaResult& result) {
  if (const auto* text = std::get_if<std::string>(&result)) return QString::fromStdString(*text);
  if (const auto* number = std::get_if<double>(&result)) {
    double v = *number;
    // Only the text is converted: v is a copy, so the number cached beside the text stays as the
    // script returned it, and GetScriptValue hands out that unconverted number.
    if (definition.kind == ValueKind::kAngle) v *= AngleFactor(settings.units.AngleUnit);
    return FormatValue(v, int(settings.defaults.Decimal), settings.decimal_separator);
  }
  if (const auto* truth = std::get_if<bool>(&result)) return xlate_qstring(*truth ? "ids_true" : "ids_false");
  return xlate_qstring("ids_typemis");
}

QString FormatScriptValue(const MeasurementState& settings, const CustomCalculation& definition,
                          const LuaResult& result) {
  QString text = ScriptValueToText(settings, definition, result);
  return std::holds_alternative<std::string>(result) ? CutToCell(std::move(text)) : text;
}

// ---- Objects.

bool EvaluateLuaColumn(Mobj& object, const CustomCalculation& definition, const ColumnKey& key) {
  if (!object.bComplete) return false;
  const Mobj* one = &object;
  // A single object is passed as a list of one, so a script reads o[1] here just as it does for
  // the first member of a combination.
  LuaRun run = RunLuaColumn(std::span(&one, 1), definition.code);
  if (!run.ran) return false;
  CachedValue& entry = object.valueCache[key];
  // The text must be made before the next line, which moves the result out of run.
  entry.text = ScriptValueToText(object.Settings(), definition, run.result);
  entry.result = std::move(run.result);
  return true;
}

// The pointer leads into the object's cache, so copy the text before anything clears or rewrites
// the entry.
const QString* FindScriptText(const Mobj& object, const ColumnKey& key) {
  const auto it = object.valueCache.find(key);
  return it == object.valueCache.end() ? nullptr : &it->second.text;
}

bool GetScriptText(const Mobj& object, QString& cell, const ColumnKey& key) {
  const QString* text = FindScriptText(object, key);
  if (text == nullptr) return false;
  cell = CutToCell(*text);
  return true;
}

bool GetScriptValue(const Mobj& object, double& out, const ColumnKey& key) {
  const auto it = object.valueCache.find(key);
  if (it == object.valueCache.end()) return false;
  const auto* number = std::get_if<double>(&it->second.result);
  if (number == nullptr) return false;
  out = *number;
  return true;
}

const CustomCalculation* FindObjectDefinition(const Mobj& object, const ColumnKey& key) {
  const CustomCalculationList& definitions = DefinitionsOf(object);
  if (!definitions || key.IsZero()) return nullptr;
  const int type = object.GetMeasureType();
  const auto it = std::find_if(definitions->begin(), definitions->end(), [&](const CustomCalculation& c) {
    // Definitions with a userType or a customRow serve combinations and statistic rows, so they
    // are passed over even when objectType matches. The first match in list order wins.
    return c.userType.empty() && c.customRow.empty() && c.objectType == type && ColumnOf(c) == key;
  });
  return it == definitions->end() ? nullptr : &*it;
}

bool FormatScriptColumn(Mobj& object, const ColumnKey& key, QString& cell, bool useCache) {
  if (useCache && GetScriptText(object, cell, key)) return true;
  const CustomCalculation* definition = FindObjectDefinition(object, key);
  if (definition == nullptr) return false;
  // When the run fails, the || stops before the cache is read, so an older entry cannot show up as
  // the new value. The function still returns true, because a definition does claim the column.
  if (!EvaluateLuaColumn(object, *definition, key) || !GetScriptText(object, cell, key)) {
    cell = xlate_qstring("ids_na");
  }
  return true;
}

bool GetScriptColumnValue(Mobj& object, double& out, const ColumnKey& key, bool useCache) {
  // Only a cached number counts as a hit; with a cached text or truth value the script runs, and
  // its result must again be a number.
  if (useCache && GetScriptValue(object, out, key)) return true;
  const CustomCalculation* definition = FindObjectDefinition(object, key);
  return definition != nullptr && EvaluateLuaColumn(object, *definition, key) && GetScriptValue(object, out, key);
}

bool Mobj::BuildProperties(CPropertySet& set, bool useCachedValues) {
  const CustomCalculationList& definitions = DefinitionsOf(*this);
  if (!definitions || (set.mode & CPropertySet::kResults) == 0) return true;
  const CustomColumnList& columns = Settings().presets.CustomColumnList;
  for (const CustomCalculation& c : *definitions) {
    // The same filter as in FindObjectDefinition, but each matching definition gets a row of its
    // own here, not just the first for a column.
    if (!c.userType.empty() || !c.customRow.empty() || c.objectType != GetMeasureType()) continue;
    QString caption;
    ColumnKey key;
    const CustomColumnType* column = nullptr;
    // A custom column that is not in the column list leaves `column` null; the definition then
    // falls back on its built-in column, or gives no row if that is zero.
    if (!c.customColumn.empty() && columns) {
      const auto it = std::find_if(columns->begin(), columns->end(),
                                   [&c](const CustomColumnType& t) { return t.guid == c.customColumn; });
      if (it != columns->end()) column = &*it;
    }
    if (column != nullptr) {
      caption = column->name;
      key = ColumnKey::Custom(column->guid);
    } else if (c.column != 0) {
      const char* title = BuiltInColumnTitleKey(c.column);
      caption = title != nullptr ? xlate_qstring(title) : QString();
      key = ColumnKey::BuiltIn(c.column);
    } else {
      continue;  // fills no column
    }
    QString text;
    if (bComplete) {
      const QString* cached = useCachedValues ? FindScriptText(*this, key) : nullptr;
      // An empty cached text counts as no value, so the script runs again.
      if (cached != nullptr && !cached->isEmpty()) {
        text = *cached;
      } else if (EvaluateLuaColumn(*this, c, key)) {
        if (const QString* fresh = FindScriptText(*this, key)) text = *fresh;
      }
    }
    set.AddNameValueRow(caption, text.isEmpty() ? xlate_qstring("ids_na") : text, 29);
  }
  return true;
}

// ---- Combinations.

bool EvaluateLuaColumn(CCombination& combination, const CustomCalculation& definition) {
  if (!combination.bLabel || combination.members.empty()) return false;
  std::vector<const Mobj*> members;
  members.reserve(combination.members.size());
  for (const IPropertyObject* m : combination.members) {
    const auto* o = dynamic_cast<const Mobj*>(m);
    // One member of another type fails the whole run, since leaving it out would shift the
    // positions by which the script addresses the members.
    if (o == nullptr) return false;
    members.push_back(o);
  }
  LuaRun run = RunLuaColumn(members, definition.code);
  if (!run.ran) return false;
  CCombination::CachedValue& entry = combination.valueCache[definition.guid];
  entry.text = ScriptValueToText(members.front()->Settings(), definition, run.result);
  const auto* number = std::get_if<double>(&run.result);
  // A result that is not a number resets the value, so a number from an earlier run cannot outlive
  // the text it belonged to.
  entry.value = number != nullptr ? std::optional<double>(*number) : std::nullopt;
  return true;
}

const CustomCalculation* FindCombinationDefinition(const CCombination& combination, const ColumnKey& key) {
  const Mobj* first = FirstMember(combination);
  // Definitions for plain objects have an empty userType, which an empty typeKey would equal; the
  // key is therefore asked for before the search.
  if (first == nullptr || !combination.HasKey() || key.IsZero()) return nullptr;
  const CustomCalculationList& definitions = DefinitionsOf(*first);
  if (!definitions) return nullptr;
  const auto it = std::find_if(definitions->begin(), definitions->end(), [&](const CustomCalculation& c) {
    return c.userType == combination.typeKey && ColumnOf(c) == key;
  });
  return it == definitions->end() ? nullptr : &*it;
}

bool FormatScriptColumn(CCombination& combination, const ColumnKey& key, QString& cell, bool useCache) {
  // The definition comes before the cache here, unlike for objects, because the cache is keyed by
  // its GUID.
  const CustomCalculation* definition = FindCombinationDefinition(combination, key);
  if (definition == nullptr) return false;
  if (useCache) {
    const auto cached = combination.valueCache.find(definition->guid);
    if (cached != combination.valueCache.end()) {
      cell = CutToCell(cached->second.text);
      return true;
    }
  }
  if (!EvaluateLuaColumn(combination, *definition)) {
    cell = xlate_qstring("ids_na");
    return true;
  }
  cell = CutToCell(combination.valueCache[definition->guid].text);
  return true;
}

bool GetScriptColumnValue(CCombination& combination, double& out, const ColumnKey& key, bool useCache) {
  const CustomCalculation* definition = FindCombinationDefinition(combination, key);
  if (definition == nullptr) return false;
  auto cached = combination.valueCache.find(definition->guid);
  if (!useCache || cached == combination.valueCache.end()) {
    if (!EvaluateLuaColumn(combination, *definition)) return false;
    // Looked up again because the old iterator may be end(), while the successful run has just
    // stored the entry.
    cached = combination.valueCache.find(definition->guid);
  }
  // A cached text or truth value ends here without another run, unlike in the object version.
  if (!cached->second.value) return false;
  out = *cached->second.value;
  return true;
}

// ---- Layers.

bool EvaluateStatisticScript(CLayer& layer, QString& cell, const CustomCalculation& definition) {
  std::vector<const Mobj*> objects;
  objects.reserve(layer.objects.size());
  for (const auto& o : layer.objects) {
    // This walks the layer's objects, not its combinations, so a member is counted once. bComplete
    // is not asked here.
    if (KindHasRow(o->GetKind())) objects.push_back(o.get());
  }
  if (objects.empty()) return false;
  const LuaRun run = RunLuaColumn(objects, definition.code);
  // A failed script still fills the cell and returns true; false is kept for a layer without row
  // objects, and then `cell` is left alone.
  cell = run.ran ? FormatScriptValue(objects.front()->Settings(), definition, run.result) : xlate_qstring("ids_na");
  return true;
}

}  // namespace kestrix
