// Values of the user's column scripts for the measurement sheet: evaluating a
// definition for an object, a combination or a whole layer, the texts of a result,
// and the caches that keep repaints from running a script again. An object's cache
// is keyed by column; a combination's by the definition's GUID text, which its label
// reads too (a column has one definition per preset, found the same way each time).
#pragma once

#include <QString>

#include "column_layout.h"
#include "custom_sheet_lists.h"
#include "mobj.h"

struct CCombination;

namespace kestrix {

class CLayer;
struct MeasurementState;

// The column a definition fills: its custom column, else its built-in column
// (zero when it names neither).
ColumnKey ColumnOf(const CustomCalculation& definition);

// A result as text: a text as it is, a number in the decimals setting (an angle
// definition's number in the angle unit), a truth value "ids_true" or "ids_false",
// anything else (nothing included) "ids_typemis".
QString ScriptValueToText(const MeasurementState& settings, const CustomCalculation& definition,
                          const LuaResult& result);
// The same for a list cell: a text result is cut to 127 characters.
QString FormatScriptValue(const MeasurementState& settings, const CustomCalculation& definition,
                          const LuaResult& result);

// ---- Objects.
// Runs the definition over the object and caches text and result under `key`;
// false (nothing cached) when the object is not complete or the script failed.
bool EvaluateLuaColumn(Mobj& object, const CustomCalculation& definition, const ColumnKey& key);
const QString* FindScriptText(const Mobj& object, const ColumnKey& key);
bool GetScriptText(const Mobj& object, QString& cell, const ColumnKey& key);
// True only for a cached number.
bool GetScriptValue(const Mobj& object, double& out, const ColumnKey& key);
// The first definition for objects of this one's measurement type that fills
// `key`; null when there is none.
const CustomCalculation* FindObjectDefinition(const Mobj& object, const ColumnKey& key);
// The cached text (with `useCache`), else the matching definition's value, "ids_na"
// when it cannot be had. False when no definition fills the column.
bool FormatScriptColumn(Mobj& object, const ColumnKey& key, QString& cell, bool useCache);
bool GetScriptColumnValue(Mobj& object, double& out, const ColumnKey& key, bool useCache);

// ---- Combinations (their preset's definitions, run over the members in order).
bool EvaluateLuaColumn(CCombination& combination, const CustomCalculation& definition);
const CustomCalculation* FindCombinationDefinition(const CCombination& combination, const ColumnKey& key);
bool FormatScriptColumn(CCombination& combination, const ColumnKey& key, QString& cell, bool useCache);
bool GetScriptColumnValue(CCombination& combination, double& out, const ColumnKey& key, bool useCache);

// ---- Layers.
// Runs a statistic row's definition over every object of the layer that can have a
// row (members of combinations included) into `cell`; false when there is none.
bool EvaluateStatisticScript(CLayer& layer, QString& cell, const CustomCalculation& definition);

}  // namespace kestrix
