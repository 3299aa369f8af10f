/*
 * Computes the numbers behind the measurement sheet and fills its rows. A row's value comes from
 * the object's own getters or, failing that, from a column script; the values of a layer are
 * gathered into a list and reduced to a mean, extreme, deviation or count. Statistic rows that are
 * not built in run their own scripts instead. When a sheet is collected, each layer adds its
 * objects and combinations first and its statistic rows after them, with scripts run afresh and
 * not read from the cache.
 */
#include "statistic_rows.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "combination.h"
#include "layer.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "mobj.h"
#include "script_columns.h"
#include "units_table.h"
#include "value_formats.h"

namespace kestrix {

namespace {

// Columns whose own value the objects answer; the others come from scripts only.
enum : int32_t {
  kDiameter = 3, kArea = 4, kLength = 5, kAngle = 6, kDistance = 9, kWidth = 10, kHeight = 11,
  kEccentricity = 12, kRadius = 16, kHollowness = 17, kLengthDifference = 18, kLengthRatio = 19,
  kPerimeter = 20, kCurveLength = 21, kMeanIntensity = 24, kNcrRatio = 25,
};

bool OneOf(int kind, std::initializer_list<int> kinds) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); }

// Three outcomes: a value, no value but a script may supply one, or no value with scripts shut out
// as well.
struct Direct {
  std::optional<double> value;
  bool fallback = true;  // false: the object gives no value at all
};

// Turns a division by zero into "no value", because a single infinity or NaN would spoil the sum
// over a whole column.
std::optional<double> Finite(double v) { return std::isfinite(v) ? std::optional<double>(v) : std::nullopt; }

template <typename Get>
std::optional<double> Single(Get get) {
  double v = 0;
  return get(&v) ? std::optional<double>(v) : std::nullopt;
}

Direct DirectValue(Mobj& o, int32_t column, bool useCache) {
  const int kind = o.GetKind();
  double pair[2] = {0, 0};
  switch (column) {
    case kDiameter:
      // An empty Direct keeps `fallback` true, so for these kinds a script can still fill the
      // column.
      if (OneOf(kind, {12, 13})) return {};
      if (auto r = Single([&](double* v) { return o.GetRadius(v); })) return {*r * 2};
      return {};
    case kArea: return {Single([&](double* v) { return o.GetArea(v); })};
    case kLength:
      // With `fallback` false the column stays empty for these kinds even if a script is defined
      // for it.
      if (OneOf(kind, {8, 9, 14})) return {std::nullopt, false};
      return {Single([&](double* v) { return o.GetLength(v); })};
    case kAngle: return {Single([&](double* v) { return o.GetAngle(v); })};
    case kDistance: return {Single([&](double* v) { return o.GetDistance(v); })};
    case kWidth: return {Single([&](double* v) { return o.GetWidth(v); })};
    case kHeight: return {Single([&](double* v) { return o.GetHeight(v); })};
    case kEccentricity: return {Single([&](double* v) { return o.GetEccentricity(v); })};
    case kRadius:
      if (OneOf(kind, {12, 13})) return {};
      return {Single([&](double* v) { return o.GetRadius(v); })};
    case kHollowness:
    case kNcrRatio: {
      if (!o.GetAreaPair(pair)) return {};
      const double lo = std::min(pair[0], pair[1]), hi = std::max(pair[0], pair[1]);
      // Areas of 20 and 80, in either order, give a hollowness of 100 * 20 / 80 = 25 and a ratio
      // of 20 / (80 - 20) = 0.33. Equal areas make the ratio divide by zero, which Finite turns
      // into no value.
      return {Finite(column == kHollowness ? 100 * lo / hi : lo / (hi - lo))};
    }
    case kLengthDifference:
    case kLengthRatio: {
      double s = 0, l = 0;
      if (!o.GetSecondLength(&s) || !o.GetLength(&l)) return {};
      // The ratio depends on which length is which, the difference does not: with s = 40 and l =
      // 50 the ratio is 1.25, and the difference is 100 * (50 - 40) / 50 = 20.
      if (column == kLengthRatio) return {Finite(l / s)};
      const double hi = std::max(s, l);
      return {Finite(100 * (hi - std::min(s, l)) / hi)};
    }
    case kPerimeter:
      // The perimeter is read through GetLength, so the list of kinds decides whether that length
      // may count as one; for the rest neither getter nor script is asked.
      if (!OneOf(kind, {3, 5, 6, 10, 12, 13, 21, 22, 26, 29, 30})) return {std::nullopt, false};
      return {Single([&](double* v) { return o.GetLength(v); })};
    case kCurveLength:
      if (!OneOf(kind, {16, 17, 19})) return {std::nullopt, false};
      return {Single([&](double* v) { return o.GetLength(v); })};
    case kMeanIntensity: return {Single([&](double* v) { return o.GetMeanIntensity(v, useCache); })};
    default: return {};
  }
}

bool HasIntensityImage(const CLayer* layer) { return layer != nullptr && layer->container != nullptr && layer->container->statsImage != nullptr; }

// The container's state comes first, then the settings of the first object. Null is left for a
// layer that has neither, and callers then produce nothing.
const MeasurementState* SettingsOf(const CLayer& layer) {
  if (layer.container != nullptr && layer.container->services.state != nullptr) return layer.container->services.state;
  return layer.objects.empty() ? nullptr : &layer.objects.front()->Settings();
}

}  // namespace

std::optional<double> ColumnValueOf(const RowEntry& row, const ColumnKey& key, bool useCache) {
  const bool builtIn = !key.IsCustom();
  double v = 0;
  std::optional<double> value;
  const Mobj* anyObject = row.object;
  if (row.combination != nullptr && !row.combination->members.empty()) {
    // The first member stands in for the combination when settings or the image are needed. If it
    // is not an Mobj the pointer becomes null and the row has no value.
    anyObject = dynamic_cast<const Mobj*>(row.combination->members.front());
  }
  if (anyObject == nullptr) return std::nullopt;
  // Checked before any getter or script, so without an image even a script for this column gives
  // no value.
  if (builtIn && key.builtin == kMeanIntensity && !HasIntensityImage(anyObject->layer)) return std::nullopt;
  if (row.object != nullptr) {
    Direct direct = builtIn ? DirectValue(*row.object, key.builtin, useCache) : Direct{};
    value = direct.value;
    if (!value && direct.fallback && GetScriptColumnValue(*row.object, v, key, useCache)) value = v;
  } else {
    const CustomCalculationList& definitions = anyObject->Settings().presets.CustomCalculationList;
    if (definitions && !definitions->empty() && GetScriptColumnValue(*row.combination, v, key, useCache)) value = v;
  }
  // Done last so that a script's number for the built-in angle column is converted just like the
  // object's own. Custom columns are not converted here.
  if (value && builtIn && key.builtin == kAngle) *value *= AngleFactor(anyObject->Settings().units.AngleUnit);
  return value;
}

void CollectColumnValues(CLayer& layer, const ColumnKey& key, bool useCache, std::vector<double>& values) {
  std::vector<RowEntry> rows;
  CollectRowEntries(layer, rows);
  values.reserve(values.size() + layer.objects.size());
  for (const RowEntry& r : rows) {
    // Rows without a value are left out, so the count statistic counts values, not rows.
    if (const std::optional<double> v = ColumnValueOf(r, key, useCache)) values.push_back(*v);
  }
}

std::optional<Statistic> StatisticOfRow(std::string_view rowKey) {
  for (size_t i = 0; i < kStatisticRows.size(); ++i) {
    // The index in the table is cast to the enum, so kStatisticRows must keep the order of
    // Statistic.
    if (rowKey == kStatisticRows[i].guid) return Statistic(i);
  }
  return std::nullopt;
}

QString FormatStatistic(Statistic statistic, const std::vector<double>& values, const MeasurementState& settings) {
  const size_t n = values.size();
  const auto text = [&settings](double v) {
    return FormatValue(v, int(settings.defaults.Decimal), settings.decimal_separator);
  };
  // The count is a whole number and skips the decimals setting; with no values it is empty text,
  // not "0".
  if (statistic == Statistic::kCount) return n > 0 ? QString::number(n) : QString();
  if (n == 0) return {};
  double sum = 0;
  for (const double v : values) sum += v;
  switch (statistic) {
    case Statistic::kMean: return text(sum / double(n));
    case Statistic::kMax: {
      // Starting from a real value and not from 0 keeps the result right when all values are
      // negative.
      double best = values.front();
      for (const double v : values) best = v > best ? v : best;
      return text(best);
    }
    case Statistic::kMin: {
      double best = values.front();
      for (const double v : values) best = v < best ? v : best;
      return text(best);
    }
    case Statistic::kDeviation:
    case Statistic::kSampleDeviation: {
      const bool sample = statistic == Statistic::kSampleDeviation;
      // One value would make the divisor n - 1 zero.
      if (sample && n < 2) return {};
      const double mean = sum / double(n);
      double squares = 0;
      for (const double v : values) squares += (v - mean) * (v - mean);
      // For 2, 4 and 6 the mean is 4 and the squares add up to 8: the deviation is sqrt(8 / 3) =
      // 1.63, the sample deviation sqrt(8 / 2) = 2.
      return text(std::sqrt(squares / double(sample ? n - 1 : n)));
    }
    case Statistic::kCount: break;
  }
  return {};
}

QString StatisticCell(CLayer& layer, const CustomRowType& row, const ColumnKey& key, bool useCache,
                      bool lastDefinition) {
  const MeasurementState* settings = SettingsOf(layer);
  if (settings == nullptr) return {};
  // A row with a built-in GUID is settled here, and script definitions for it are not looked at.
  if (const std::optional<Statistic> statistic = StatisticOfRow(row.guid)) {
    std::vector<double> values;
    CollectColumnValues(layer, key, useCache, values);
    return FormatStatistic(*statistic, values, *settings);
  }
  const CustomCalculationList& definitions = settings->presets.CustomCalculationList;
  if (!definitions) return {};
  QString cell;
  for (const CustomCalculation& c : *definitions) {
    if (c.customRow != row.guid || ColumnOf(c) != key) continue;
    QString text;
    if (EvaluateStatisticScript(layer, text, c)) cell = text;
    // Without lastDefinition the first match decides. With it, later matches overwrite the cell,
    // and one whose script fails replaces an earlier good text with "ids_na".
    if (!lastDefinition) break;
  }
  return cell;
}

void CollectLayerSheet(CLayer& layer, MeasurementSheet& sheet) {
  const MeasurementState* settings = SettingsOf(layer);
  if (settings == nullptr) return;
  const MeasureListLayout& table = settings->layout;
  std::vector<RowEntry> rows;
  CollectRowEntries(layer, rows);
  const auto shown = [&table](size_t k) { return table.visible[k] != 0 && !table.ids[k].IsZero(); };
  int number = 0;
  for (const RowEntry& r : rows) {
    ObjectRow& block = sheet.rows.emplace_back();
    if (r.object != nullptr) {
      // The number is passed before it is raised, while the other rows print it after: an object
      // in front gets 0 and a combination behind it prints 2. The count starts over for each
      // layer.
      FormatObjectRow(*r.object, number++, block);
      continue;
    }
    block.cells[0] = QString::number(++number);
    for (size_t k = 1; k < kLayoutSlots; ++k) {
      if (!shown(k)) continue;
      QString cell;
      if (table.ids[k] == ColumnKey::BuiltIn(1)) {
        r.combination->GetName(cell);
      } else {
        // The return value is not needed: if no definition fills the column, `cell` stays empty.
        FormatScriptColumn(*r.combination, table.ids[k], cell, false);
      }
      block.cells[k] = cell.left(ObjectRow::kCellUnits);
    }
  }
  const CustomRowList& statistics = settings->presets.CustomRowList;
  // A layer without rows gets no statistic rows either, so it adds nothing to the sheet.
  if (!statistics || rows.empty()) return;
  for (const CustomRowType& s : *statistics) {
    ObjectRow& block = sheet.rows.emplace_back();
    block.cells[0] = QString::number(++number);
    block.cells[1] = s.name.left(ObjectRow::kCellUnits);
    for (size_t k = 1; k < kLayoutSlots; ++k) {
      if (!shown(k)) continue;
      const QString cell = StatisticCell(layer, s, table.ids[k], false, true);
      // Slot 1 already holds the row's name, so an empty statistic must not wipe it; in the other
      // slots an empty text does no harm.
      if (!cell.isEmpty() || k != 1) block.cells[k] = cell.left(ObjectRow::kCellUnits);
    }
  }
}

void CollectSheet(CLayerContainer& container, MeasurementSheet& sheet) {
  for (const auto& layer : container.layers) CollectLayerSheet(*layer, sheet);
  const MeasurementState* settings = container.services.state;
  double ratio = 0;
  if (settings != nullptr) {
    const UnitSettings& units = settings->units;
    // The clamp keeps the index inside the table: a CurrentUnit of -1 reads entry 0.
    ratio = units.table[size_t(std::clamp(units.CurrentUnit, 0, kUnitCount - 1))].ratio;
  }
  // Without settings the ratio is still 0, so the sheet counts as not calibrated whatever the
  // resolution.
  sheet.calibrated = container.resolution > DBL_EPSILON && ratio > 0 ? 1 : 0;
}

}  // namespace kestrix
