/*
 * Builds one label per calculation in a single pass, filling only the target field its object type
 * selects and the name its column selects. An absent calculation list gives no labels.
 */
#include "calculation_labels.h"

#include "column_layout.h"
#include "xlate_qt.h"

namespace kestrix {

std::vector<CalculationLabel> CalculationLabelsOf(const CustomCalculationList& calculations,
                                                  const CustomColumnList& columns) {
  std::vector<CalculationLabel> labels;
  if (!calculations) return labels;
  for (const CustomCalculation& c : *calculations) {
    CalculationLabel label;
    label.key = c.guid;
    if (c.objectType == kUserTypeObject) {
      label.presetKey = c.userType;
    } else if (c.objectType != kCustomRowObject) {
      label.measureType = c.objectType;
    }
    // Column 0 means a custom column, found by guid; if none matches, the label keeps no name.
    if (c.column != 0) {
      label.columnCaption = xlate_qstring(BuiltInColumnTitleKey(c.column));
    } else if (columns) {
      for (const CustomColumnType& column : *columns) {
        if (column.guid == c.customColumn) {
          label.displayName = column.name;
          break;
        }
      }
    }
    labels.push_back(std::move(label));
  }
  return labels;
}

}  // namespace kestrix
