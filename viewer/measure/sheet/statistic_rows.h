// The statistic rows below a layer's rows: each applies one statistic (count, mean,
// maximum, minimum, population and sample deviation, or a user row's script) to the
// values the layer's rows give in a column; and the measurement sheet, the rows of
// one layer or a whole container as the exports and the view's reports take them.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "column_layout.h"
#include "custom_sheet_lists.h"
#include "object_rows.h"
#include "row_model.h"

namespace kestrix {

class CLayer;
class CLayerContainer;
struct MeasurementState;

// Rows in order: object rows, combination rows and statistic rows alike, cell 0
// holding the row number.
struct MeasurementSheet {
  std::vector<ObjectRow> rows;
  int32_t calibrated = 0;  // 1 when the values are in a physical unit
};

// The value one row gives in a column: the object's own value, else its (or the
// combination's) script number; none when there is neither. `useCache` lets cached
// script numbers and region statistics stand.
std::optional<double> ColumnValueOf(const RowEntry& row, const ColumnKey& key, bool useCache);
// The values of the layer's rows in the column, in row order.
void CollectColumnValues(CLayer& layer, const ColumnKey& key, bool useCache, std::vector<double>& values);

enum class Statistic { kCount, kMean, kMax, kMin, kDeviation, kSampleDeviation };
// The built-in statistic of a statistic row key; none for a user row.
std::optional<Statistic> StatisticOfRow(std::string_view rowKey);
// The statistic's text over `values` ("%d" for a count above 0, else the decimals
// setting); empty when there is no result.
QString FormatStatistic(Statistic statistic, const std::vector<double>& values, const MeasurementState& settings);

// The text of a statistic row's cell in the column: a built-in statistic, or the
// user row's script (with `lastDefinition` every matching definition is run and the
// last one's text stands, else the first one's). Empty when there is nothing.
QString StatisticCell(CLayer& layer, const CustomRowType& row, const ColumnKey& key, bool useCache,
                      bool lastDefinition);

// Appends the layer's rows, its statistic rows included.
void CollectLayerSheet(CLayer& layer, MeasurementSheet& sheet);
// Every layer's rows in layer order, and the calibrated flag.
void CollectSheet(CLayerContainer& container, MeasurementSheet& sheet);

}  // namespace kestrix
