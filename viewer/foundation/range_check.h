// The integer range checks of a dialog's data exchange.
#pragma once

class QWidget;

namespace kestrix {

// A dialog's range check while it stores its values: false while it loads them; out
// of range shows "ids_intminmax" with the bounds (warning icon) and fails; otherwise
// stores the value.
bool CheckIntRange(QWidget* dialog, bool loading, int* destination, int value, int minimum, int maximum);
bool CheckUIntRange(QWidget* dialog, bool loading, unsigned* destination, unsigned value, unsigned minimum,
                    unsigned maximum);

}  // namespace kestrix
