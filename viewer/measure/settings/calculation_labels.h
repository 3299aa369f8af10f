// The custom calculations as the property grid lists them among label items.
#pragma once

#include <vector>

#include "calculation_label.h"
#include "custom_sheet_lists.h"

namespace kestrix {

// One entry per calculation, in list order: applied to a user measurement type (its
// combinations list it) or to one measurement type (its objects do); one for a custom
// row applies to neither. Named by its custom column, or by its built-in column's
// translated title.
std::vector<CalculationLabel> CalculationLabelsOf(const CustomCalculationList& calculations,
                                                  const CustomColumnList& columns);

}  // namespace kestrix
